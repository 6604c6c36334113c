/*
 * Maintains the fiscal classification table through a list form and a record form that work on the
 * same cached-update query. The record form keeps a reference to the list's query, so its field
 * rules write straight into the row the list holds, and the list's antesDeGravar checks that row
 * before each post. Six child queries hang from the classification's key and are loaded by
 * AbreListas when the record form is shown. The record form has to be built in order: queries,
 * then pages and grids, then the dialogs that attach to them. Most child lists save the
 * classification through GravaClassificacao before a child row is touched.
 */
#include "fiscal/ClassificacaoFiscal.h"

#include "fiscal/ClassificacaoFiscalAtualizaNcm.h"
#include "fiscal/ClassificacaoFiscalCest.h"
#include "fiscal/ClassificacaoFiscalComum.h"
#include "fiscal/ClassificacaoFiscalVariacoes.h"
#include "fiscal/ClassificacaoFiscalDetalheGeracaoFCP.h"
#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using namespace comum;
using db::DataSet;

// Used for both panels: antesDeGravar shows it when the nature is missing, and the record form
// keeps a copy in MensagemErroNaturezaReceita.
const QString kMensagemErroNaturezaReceita =
    u"Para Situação Tributária de PIS/Cofins de Saída \"Tributada com alíquota Zero\" ou \"Isenta\"  é obrigatório informar a Natureza Receita Não Tributada!"_s;

namespace {

// The columns the insert and update statements write, in this order.
const QString kColunas =
    u"ID_CLASSIFICACAO_FISCAL, DESCRICAO, CODIGO_CLASSIFICACAO, DESCRICAO_SIF, CODIGO_NCM, CODIGO_TIPO_TRIBUTACAO, ALIQUOTA_IPI,"
    " CODIGO_SITUACAO_IPI, ISENCAO_PIS_COFINS, CREDITO_PRESUMIDO_PIS_COFINS, CODIGO_SITUACAO_PIS_COFINS, ALIQUOTA_PIS,"
    " ALIQUOTA_COFINS, ID_NATUREZA_RECEITA_PIS_COFINS, ISENCAO_PIS_COFINS_FISICA, CREDITO_PRESUMIDO_PC_FISICA,"
    " CODIGO_SITUACAO_PC_FISICA, ALIQUOTA_PIS_FISICA, ALIQUOTA_COFINS_FISICA, ID_NATUREZA_RECEITA_PC_FISICA,"
    " ID_OBSERVACAO_PIS_COFINS, ID_OBSERVACAO_PC_FISICA, METODO_AJUSTE_PIS_COFINS_A, METODO_AJUSTE_PIS_COFINS_B,"
    " METODO_AJUSTE_PIS_COFINS_C, CODIGO_CEST, UNIDADE_TRIBUTAVEL, CODIGO_IBGE, DESCRICAO_IBGE, UNIDADE_MEDIDA_IBGE,"
    " INICIO_VIGENCIA, FIM_VIGENCIA, POSSUI_EXCECAO_REGRA_DIFAL, FORMA_CALCULO_DIFAL"_s;

// The lookup tables are joined with LEFT JOIN so that a classification without a situation, nature
// or observation still appears. NR, SP and OB serve the company columns; NRF, SPF and OBF serve
// the consumer ones. The aliases given here are the names Painel, the grids and the DBText
// controls use, so a rename has to be made in all of them. The joined and shortened columns are
// not in kColunas and are therefore not written back.
const QString kConsulta =
    u"SELECT * FROM (\n"
     "SELECT /*PRG #1500*/ CF.*, NR.CODIGO_NATUREZA_RECEITA, NR.DESCRICAO DESC_NATUREZA_RECEITA_PC,\n"
     "       NRF.CODIGO_NATUREZA_RECEITA CODIGO_NATUREZA_RECEITA_FISICA, NRF.DESCRICAO DESC_NAT_RECEITA_PC_FISICA,\n"
     "       SI.DESCRICAO DESCRICAO_SITUACAO_IPI, SP.DESCRICAO DESCRICAO_PIS_COFINS, SPF.DESCRICAO DESCRICAO_PIS_COFINS_FISICA,\n"
     "       SUBSTR(CF.DESCRICAO, 1, 255) DESCRICAO_REDUZIDA, SUBSTR(OB.OBSERVACAO, 1, 255) DESC_OBSERVACAO_PIS_COFINS,\n"
     "       SUBSTR(OBF.OBSERVACAO, 1, 255) DESC_OBSERVACAO_PC_FISICA\n"
     "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL CF\n"
     "  LEFT JOIN KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS NR ON NR.ID_NATUREZA_RECEITA_PIS_COFINS = CF.ID_NATUREZA_RECEITA_PIS_COFINS\n"
     "  LEFT JOIN KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS NRF ON NRF.ID_NATUREZA_RECEITA_PIS_COFINS = CF.ID_NATUREZA_RECEITA_PC_FISICA\n"
     "  LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_IPI SI ON SI.CODIGO_SITUACAO_IPI = CF.CODIGO_SITUACAO_IPI\n"
     "  LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP ON SP.CODIGO_SITUACAO_PIS_COFINS = CF.CODIGO_SITUACAO_PIS_COFINS\n"
     "  LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SPF ON SPF.CODIGO_SITUACAO_PIS_COFINS = CF.CODIGO_SITUACAO_PC_FISICA\n"
     "  LEFT JOIN KORVA_FIS.OBSERVACAO_PIS_COFINS OB ON OB.ID_OBSERVACAO_PIS_COFINS = CF.ID_OBSERVACAO_PIS_COFINS\n"
     "  LEFT JOIN KORVA_FIS.OBSERVACAO_PIS_COFINS OBF ON OBF.ID_OBSERVACAO_PIS_COFINS = CF.ID_OBSERVACAO_PC_FISICA\n"
     ") X\n"
     "/* Clausula WHERE */\n"
     "/* Clausula ORDER BY */\n"
     "ORDER BY ID_CLASSIFICACAO_FISCAL, CODIGO_CLASSIFICACAO, CODIGO_NCM"_s;

// Keeps only the ASCII digits, so "8471.30.12" and "84713012" both yield 8 digits for the length
// checks in antesDeGravar.
QString digitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

// One PIS/COFINS panel's columns (company or consumer).
struct Painel {
    // The panel's key, "J" or "F": desabilitaCampos compares against it, and the situation field's
    // exit check passes it to SaiSituacaoPisCofins.
    const char* letra;
    const char* situacao;
    const char* descricaoSituacao;
    const char* aliquotaPis;
    const char* aliquotaCofins;
    // The code is what the user types and sees. It comes from a join and is not stored; the
    // classification row stores idNatureza, so the two must be set and cleared together.
    const char* codigoNatureza;
    const char* idNatureza;
    const char* descricaoNatureza;
    // Unlike the nature, the observation is typed directly by its id, so one column serves both
    // the screen and the table.
    const char* idObservacao;
    const char* descricaoObservacao;
};
// Code below tells the panels apart by address, as in p == &kJuridica. Pass pointers or references
// to these two objects; a copy would be taken for the consumer panel.
const Painel kJuridica{"J", "CODIGO_SITUACAO_PIS_COFINS", "DESCRICAO_PIS_COFINS", "ALIQUOTA_PIS", "ALIQUOTA_COFINS",
                       "CODIGO_NATUREZA_RECEITA", "ID_NATUREZA_RECEITA_PIS_COFINS", "DESC_NATUREZA_RECEITA_PC",
                       "ID_OBSERVACAO_PIS_COFINS", "DESC_OBSERVACAO_PIS_COFINS"};
const Painel kFisica{"F", "CODIGO_SITUACAO_PC_FISICA", "DESCRICAO_PIS_COFINS_FISICA", "ALIQUOTA_PIS_FISICA",
                     "ALIQUOTA_COFINS_FISICA", "CODIGO_NATUREZA_RECEITA_FISICA", "ID_NATUREZA_RECEITA_PC_FISICA",
                     "DESC_NAT_RECEITA_PC_FISICA", "ID_OBSERVACAO_PC_FISICA", "DESC_OBSERVACAO_PC_FISICA"};
// Every letter other than "F" selects the company panel, "T" included, so a caller that means both
// panels has to loop over them instead.
const Painel& painel(const QString& letra) { return letra == u"F"_s ? kFisica : kJuridica; }

} // namespace

// Answers "O" when the situation calls for a nature of revenue and "N" when it does not. Only rows
// with OPERACAO = 'S' are looked up, so a blank code, an unknown code and a code of another
// operation all give "N". Unknown codes are reported by SaiSituacaoPisCofins, not here.
QString NaturezaReceitaObrigatoria(const QString& codigoSituacao)
{
    if (codigoSituacao.trimmed().isEmpty()) return u"N"_s;
    const auto campos = RetornaCampos(u"KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"_s, u"CODIGO_TIPO_TRIBUTACAO,TRIBUTADO_ALIQUOTA_ZERO"_s,
                                      u"CODIGO_SITUACAO_PIS_COFINS"_s, u"OPERACAO = 'S'"_s, codigoSituacao.trimmed());
    if (!campos) return u"N"_s;
    const QString tipo = campos->ParamByName(u"CODIGO_TIPO_TRIBUTACAO"_s).AsString();
    const QString zero = campos->ParamByName(u"TRIBUTADO_ALIQUOTA_ZERO"_s).AsString();
    // && binds tighter than ||, so the test reads (type 1 and zero rate) or type 2. Type 1 with
    // flag 1 gives "O", type 1 with flag 0 gives "N", type 2 gives "O" whatever the flag, and type
    // 3 gives "N".
    return (tipo == u"1"_s && zero == u"1"_s) || tipo == u"2"_s ? u"O"_s : u"N"_s;
}

// ---- the list ------------------------------------------------------------------------

TF_Classificacao_Fiscal::TF_Classificacao_Fiscal(QWidget* owner)
    : TF_Cadastro(owner, Q_Classificacao_Fiscal, DS_Classificacao_Fiscal), Q_Classificacao_Fiscal(u"Data_Base"_s),
      DS_Classificacao_Fiscal(&Q_Classificacao_Fiscal)
{
    setObjectName(u"F_Classificacao_Fiscal"_s);
    SetCaption(u"Classificação Fiscal - Tabela TIPI"_s);
    Q_Classificacao_Fiscal.Name = u"Q_Classificacao_Fiscal"_s;
    Q_Classificacao_Fiscal.SQL().SetText(kConsulta);
    // Posted changes are held in the query and written through UpdateSQL1, whose statements name
    // the single table to change; the select itself spans several joined tables.
    Q_Classificacao_Fiscal.SetCachedUpdates(true);
    Q_Classificacao_Fiscal.SetUpdateObject(&UpdateSQL1);
    QStringList valores, sets;
    // Both statements are generated from kColunas, so column and parameter order cannot drift
    // apart. DESCRICAO, for example, yields ":DESCRICAO" for the insert and "DESCRICAO =
    // :DESCRICAO" for the update. A new stored column needs adding to kColunas only, as far as
    // these statements go.
    for (QString c : kColunas.split(u',')) {
        c = c.trimmed();
        valores << u":"_s + c;
        sets << c + u" = :"_s + c;
    }
    UpdateSQL1.InsertSQL().SetText(u"insert into KORVA_FIS.CLASSIFICACAO_FISCAL (%1)\nvalues (%2)"_s.arg(kColunas, valores.join(u", "_s)));
    // The key is itself among the columns set, so the row is located by its OLD_ value instead of
    // by the value being written.
    UpdateSQL1.ModifySQL().SetText(u"update KORVA_FIS.CLASSIFICACAO_FISCAL\n   set "_s + sets.join(u",\n       "_s)
                                   + u"\n where ID_CLASSIFICACAO_FISCAL = :OLD_ID_CLASSIFICACAO_FISCAL"_s);
    UpdateSQL1.DeleteSQL().SetText(u"delete from KORVA_FIS.CLASSIFICACAO_FISCAL where ID_CLASSIFICACAO_FISCAL = :OLD_ID_CLASSIFICACAO_FISCAL"_s);
    // Gives a new row its key from the sequence as soon as it is inserted, before the user has
    // typed anything, along with the defaults below.
    Q_Classificacao_Fiscal.AfterInsert = [](DataSet& q) {
        Campo(q, "ID_CLASSIFICACAO_FISCAL").SetAsFloat(ProximoSequencial(u"KORVA_FIS.SQ_CLASSIFICACAO_FISCAL"_s));
        Campo(q, "CODIGO_TIPO_TRIBUTACAO").SetAsInteger(1);
        // The check boxes on the record form know only "1" and "0", so the flags start as 0 and
        // not as null.
        for (const char* c : {"ISENCAO_PIS_COFINS", "CREDITO_PRESUMIDO_PIS_COFINS", "CREDITO_PRESUMIDO_PC_FISICA",
                              "ISENCAO_PIS_COFINS_FISICA", "METODO_AJUSTE_PIS_COFINS_A", "METODO_AJUSTE_PIS_COFINS_B",
                              "METODO_AJUSTE_PIS_COFINS_C", "POSSUI_EXCECAO_REGRA_DIFAL"})
            Campo(q, c).SetAsInteger(0);
        // "U" is one of the two values RG_FormaCalculoDifal offers, the other being "D"; a new row
        // therefore opens with a choice already marked.
        Campo(q, "FORMA_CALCULO_DIFAL").SetAsString(u"U"_s);
    };
    Q_Classificacao_Fiscal.AfterOpen = [](DataSet& q) {
        for (const char* c : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ALIQUOTA_PIS_FISICA", "ALIQUOTA_COFINS_FISICA"})
            Campo(q, c).DisplayFormat = u"##0.00"_s;
    };
    // Runs before each post of the classification, whichever form started it. An Abort thrown by a
    // failed check keeps the row from being posted.
    Q_Classificacao_Fiscal.BeforePost = [this](DataSet& q) { antesDeGravar(q); };

    B_Print->setVisible(false);
    B_FCP = AddButton(u"B_FCP"_s, u"FCP - Fundo Combate Pobreza"_s,
                      u"Insere os registros referentes ao Fundo de Combate a Pobreza por faixa de Código de Classificação"_s,
                      u"executa"_s);
    B_CEST = AddButton(u"B_CEST"_s, u"CEST"_s, u"Corrigir Códigos CEST Divergentes"_s, u"executa"_s);
    B_NCM = AddButton(u"B_NCM"_s, u"NCM"_s, u"Atualizar tabela de NCM"_s, u"inverte"_s);
    B_FCP->OnClick = [this](QObject*) { B_FCPClick(); };
    B_CEST->OnClick = [this](QObject*) { B_CESTClick(); };
    B_NCM->OnClick = [this](QObject*) { B_NCMClick(); };

    DBGrid1 = Grade("DBGrid1", {{u"ID_CLASSIFICACAO_FISCAL"_s, u"Código"_s, 70},
                                {u"CODIGO_CLASSIFICACAO"_s, u"Classificação"_s, 90},
                                {u"CODIGO_NCM"_s, u"NCM"_s, 90},
                                {u"DESCRICAO_REDUZIDA"_s, u"Descrição"_s, 420},
                                {u"CODIGO_CEST"_s, u"Código CEST"_s, 90}});
    // The record form receives this list by reference and works on its query and data source, so
    // the list has to outlive it.
    CriaRegistro = [this] { return ui::Form::Create<TF_Classificacao_Fiscal_Detalhe>(*this); };
    resize(860, 480);
}

TF_Classificacao_Fiscal_Detalhe* TF_Classificacao_Fiscal::Detalhe() const
{
    // The cast is unchecked: it holds as long as Registro is the form CriaRegistro makes. A null
    // Registro stays null through the cast, which is why antesDeGravar tests the result.
    return static_cast<TF_Classificacao_Fiscal_Detalhe*>(Registro);
}

void TF_Classificacao_Fiscal::FormCreate()
{
    TF_Cadastro::FormCreate();
    // Created once with the list and reused on each click, whereas the CEST and NCM forms are
    // created and freed per click. B_FCPClick uses the pointer without a test, so this has to run
    // first.
    F_GeracaoFCP = ui::Form::Create<TF_ClassificacaoFiscalDetalheGeracaoFCP>();
}

void TF_Classificacao_Fiscal::FormShow()
{
    TF_Cadastro::FormShow();
    // The corrections change classifications: they need the update right
    // (the FCP generator checks its own rights).
    B_CEST->setEnabled(!NO_Update);
    B_NCM->setEnabled(!NO_Update);
}

void TF_Classificacao_Fiscal::FormDestroy()
{
    TF_Cadastro::FormDestroy();
    // Create was given no owner for this form, so the list frees it here. Clearing the pointer
    // keeps a second call from freeing it again.
    if (F_GeracaoFCP) F_GeracaoFCP->Free();
    F_GeracaoFCP = nullptr;
}

void TF_Classificacao_Fiscal::B_FCPClick()
{
    // Rights are read again on each click and handed over before the form is shown, because the
    // form object is reused and would otherwise keep those of the previous opening.
    const Direitos d = LeDireitos();
    F_GeracaoFCP->NO_Insert = d.NO_Insert;
    F_GeracaoFCP->NO_Update = d.NO_Update;
    F_GeracaoFCP->NO_Delete = d.NO_Delete;
    F_GeracaoFCP->ShowModal();
    // An edit still open on the list's row is dropped once the generator closes, so changes not
    // yet posted there are lost. Cancel is called only while the query is in fact being edited.
    if (Editando(Q_Classificacao_Fiscal)) Q_Classificacao_Fiscal.Cancel();
}

void TF_Classificacao_Fiscal::B_CESTClick()
{
    // The form lives for a single showing. The catch block frees it and throws again, so an
    // exception inside ShowModal leaves no form behind and still reaches the caller.
    auto* f = ui::Form::Create<TF_Classificacao_Fiscal_CEST>(this);
    try {
        f->ShowModal();
    } catch (...) {
        f->Free();
        throw;
    }
    f->Free();
}

void TF_Classificacao_Fiscal::B_NCMClick()
{
    auto* f = ui::Form::Create<TF_Classificacao_Fiscal_Atualiza_NCM>(this);
    // Must be set before ShowModal, as the form takes the list's insert right from here.
    f->NO_Insert = NO_Insert;
    try {
        f->ShowModal();
    } catch (...) {
        f->Free();
        throw;
    }
    f->Free();
}

// Fills in defaults and then checks the row, stopping at the first failure. The checks run in this
// order: NCM, CEST, the required nature for each panel, the nature's match with its situation, and
// the validity dates. The required-nature loop has to precede the match loop, because the latter
// skips panels with no nature.
void TF_Classificacao_Fiscal::antesDeGravar(DataSet& q)
{
    // Null when no record form exists. The data checks still run then; only the steps that post
    // child rows, turn pages or move the focus are skipped.
    TF_Classificacao_Fiscal_Detalhe* d = Detalhe();
    // Exception rows still being edited go with the classification.
    if (d)
        for (db::Query* filho : {&d->Q_IPI_CFOP, &d->Q_PC_CFOP, &d->Q_PC_CFOP_Fisica})
            if (Editando(*filho)) filho->Post();
    // Turns a missing IPI rate into 0, so the column is stored with a number. A rate that is
    // already 0 is simply written again.
    if (Campo(q, "ALIQUOTA_IPI").IsNull() || Campo(q, "ALIQUOTA_IPI").AsFloat() == 0) Campo(q, "ALIQUOTA_IPI").SetAsFloat(0);
    // Reports a failure and does not return: it shows the message, moves the focus to the field's
    // control if that exists and is enabled, and throws. The code after a call can thus rely on
    // the check having passed.
    auto para = [&](const QString& texto, ui::MsgDlgType tipo, const QString& campo = {}) {
        mensagem(texto, tipo);
        if (d && !campo.isEmpty())
            if (QWidget* c = d->ControleDoCampo(campo); c && c->isEnabled()) d->PageControl1->FocusControl(c);
        // GravaClassificacao catches this exception and turns it into false, which stops a child
        // row from being added to a classification that was not stored.
        throw platform::Abort();
    };
    const QString ncm = Campo(q, "CODIGO_NCM").AsString().trimmed();
    if (ncm.isEmpty()) para(u"Por favor informe o código NCM da Classificação Fiscal!"_s, ui::MsgDlgType::Error, u"CODIGO_NCM"_s);
    // Only digits are counted, so points do not matter: "8471.30.12" passes with 8 and "84" with
    // 2, while "8471" fails with 4.
    if (const auto n = digitos(ncm).size(); n != 8 && n != 2)
        para(u"Código NCM inválido, é necessário informar 8 ou 2 digitos!"_s, ui::MsgDlgType::Error, u"CODIGO_NCM"_s);
    const QString cest = Campo(q, "CODIGO_CEST").AsString().trimmed();
    // The CEST is optional, so a blank passes. When given it needs seven digits, as in
    // "28.038.00"; the points are not counted.
    if (!cest.isEmpty() && digitos(cest).size() != 7)
        para(u"Código CEST inválido, é necessário informar 7 digitos!"_s, ui::MsgDlgType::Error, u"CODIGO_CEST"_s);
    for (const Painel* p : {&kJuridica, &kFisica}) {
        // Tests the typed code, not the id. A panel with a blank situation gets "N" and passes
        // without a nature.
        if (NaturezaReceitaObrigatoria(Campo(q, p->situacao).AsString()) == u"O"_s && framework::Vazio(Valor(q, p->codigoNatureza))) {
            if (d) {
                d->MensagemErroNaturezaReceita = kMensagemErroNaturezaReceita;
                // The outer page has to be chosen first. Entering TS_PisCofins makes the handler
                // in montaPaginas select the company page, so choosing the consumer page
                // beforehand would be undone.
                d->PageControl1->SetActivePage(d->TS_PisCofins);
                d->PageControl2->SetActivePage(p == &kJuridica ? d->TS_Juridica : d->TS_Fisica);
            }
            para(kMensagemErroNaturezaReceita, ui::MsgDlgType::Warning, QString::fromLatin1(p->codigoNatureza));
        }
    }
    // Refreshes the shortened text that the list's grid shows, with the same 255-character limit
    // as the SUBSTR in kConsulta, so the grid is right without reading the row again.
    Campo(q, "DESCRICAO_REDUZIDA").SetAsString(Campo(q, "DESCRICAO").AsString().left(255));
    for (const Painel* p : {&kJuridica, &kFisica}) {
        // No nature is acceptable at this point, since the loop above has already stopped the
        // situations that require one.
        if (framework::Vazio(Valor(q, p->idNatureza))) continue;
        // Fetches the situation that the stored nature id belongs to. This catches a situation
        // that was changed after the nature had been chosen.
        const QVariant dono = RetornaCampo(u"KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS"_s, u"CODIGO_SITUACAO_PIS_COFINS"_s,
                                           u"ID_NATUREZA_RECEITA_PIS_COFINS"_s, {}, Valor(q, p->idNatureza));
        // Passes only when the nature exists and its situation equals the panel's. An id that
        // finds no row leaves dono empty and fails like a mismatch.
        if (!framework::Vazio(dono) && dono.toString() == Campo(q, p->situacao).AsString()) continue;
        if (d) {
            d->PageControl1->SetActivePage(d->TS_PisCofins);
            d->PageControl2->SetActivePage(p == &kJuridica ? d->TS_Juridica : d->TS_Fisica);
        }
        para(p == &kJuridica ? u"ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de PIS/COFINS informada. Por favor Verifique"_s
                             : u"ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de PIS/COFINS(Consumidor Final/Pessoa Física) informada. Por favor Verifique"_s,
             ui::MsgDlgType::Error, QString::fromLatin1(p->codigoNatureza));
    }
    const QVariant inicio = Valor(q, "INICIO_VIGENCIA"), fim = Valor(q, "FIM_VIGENCIA");
    // Compared only when both dates are present, so an open start or end is allowed. Equal dates
    // pass, giving a period that starts and ends at the same moment.
    if (!framework::Vazio(inicio) && !framework::Vazio(fim) && fim.toDateTime() < inicio.toDateTime())
        para(u"ATENÇÃO: Data de vigência inicial maior que a data de vigência final. Por favor Verifique"_s, ui::MsgDlgType::Error,
             u"FIM_VIGENCIA"_s);
}

// ---- the record form -----------------------------------------------------------------

TF_Classificacao_Fiscal_Detalhe::TF_Classificacao_Fiscal_Detalhe(TF_Classificacao_Fiscal& lista)
    : TF_DetailGrid2(&lista), Q_IPI_CFOP(u"Data_Base"_s), Q_Sem_IPI(u"Data_Base"_s), Q_PC_CFOP(u"Data_Base"_s),
      Q_PC_CFOP_Fisica(u"Data_Base"_s), Q_Cliente(u"Data_Base"_s), Q_FCP(u"Data_Base"_s), DS_IPI_CFOP(&Q_IPI_CFOP),
      DS_Sem_IPI(&Q_Sem_IPI), DS_PC_CFOP(&Q_PC_CFOP), DS_PC_CFOP_Fisica(&Q_PC_CFOP_Fisica), DS_Cliente(&Q_Cliente),
      DS_FCP(&Q_FCP), lista_(lista), q_(lista.Q_Classificacao_Fiscal)
{
    setObjectName(u"F_Classificacao_Fiscal_Detalhe"_s);
    SetCaption(u"Detalhes Classificação Fiscal - Tabela TIPI"_s);
    // Gives the six child queries their statements before any grid is bound to them. They are not
    // opened here: that waits for AbreListas, which knows the classification's key.
    montaListas();
    db::DataSource* ds = &lista.DS_Classificacao_Fiscal;

    // The nome of each entry is the key by which get and insereApos find the control afterwards.
    // Renaming one here without changing those calls breaks the lookup.
    CamposTopo = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_CLASSIFICACAO_FISCAL"_s, .nome = u"DBEdit1"_s, .largura = 90, .somenteLeitura = true},
        {.rotulo = u"Classificação"_s, .campo = u"CODIGO_CLASSIFICACAO"_s, .nome = u"DBEdit2"_s, .largura = 90, .mesmaLinha = true},
        {.rotulo = u"Código NCM"_s, .campo = u"CODIGO_NCM"_s, .nome = u"DBEdit3"_s, .largura = 110, .tamanho = 12, .mesmaLinha = true},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo1"_s},
        {.rotulo = u"Código CEST"_s, .campo = u"CODIGO_CEST"_s, .nome = u"DBEdit4"_s, .largura = 110, .tamanho = 12},
        {.rotulo = u"Unidade Trib(Exterior)"_s, .campo = u"UNIDADE_TRIBUTAVEL"_s, .tipo = TipoCampo::Lista, .nome = u"DBComboBox1"_s,
         .largura = 100, .mesmaLinha = true,
         .itens = {u""_s, u"KG"_s, u"1000UN"_s, u"PARES"_s, u"M2"_s, u"M3"_s, u"QUILAT"_s, u"DUZIA"_s, u"TON"_s, u"G"_s}},
        {.rotulo = u"Início Vigência"_s, .campo = u"INICIO_VIGENCIA"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit1"_s,
         .largura = 120},
        {.rotulo = u"Fim Vigência"_s, .campo = u"FIM_VIGENCIA"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit2"_s, .largura = 120,
         .mesmaLinha = true},
    });
    ClientLayout()->addLayout(CamposTopo->layout());
    DBEdit_Classificacao = CamposTopo->get<ui::DBEdit>("DBEdit2");
    DBEdit_NCM = CamposTopo->get<ui::DBEdit>("DBEdit3");
    DBEdit_CEST = CamposTopo->get<ui::DBEdit>("DBEdit4");
    DBEdit_CEST->setToolTip(u"Código Especificador da Substituição Tributária"_s);
    // Points may be typed in the NCM and CEST, which is why antesDeGravar counts digits instead of
    // characters. The classification code takes digits only.
    ui::DigitsAndPoints(DBEdit_NCM);
    ui::DigitsAndPoints(DBEdit_CEST);
    ui::DigitsOnly(DBEdit_Classificacao);
    // The key comes from the sequence in AfterInsert, so the control is read-only, skipped by the
    // focus and given the menu colour.
    CamposTopo->get<ui::DBEdit>("DBEdit1")->setFocusPolicy(Qt::NoFocus);
    ui::SetColor(CamposTopo->get<ui::DBEdit>("DBEdit1"), ui::clMenu());
    B_Pesquisa_CEST = BotaoPesquisa(Client(), u"B_Pesquisa_CEST"_s);
    CamposTopo->insereApos(u"DBEdit4"_s, B_Pesquisa_CEST);
    B_Pesquisa_CEST->OnClick = [this](QObject*) {
        DBEdit_CEST->setFocus(Qt::OtherFocusReason);
        // The union joins two ways of permitting an NCM. With NCM_INICIADO_POR 0 or null the codes
        // must be equal; with 1 the stored code is a prefix, so a stored 8471 matches 84713012
        // through LIKE '8471%'. The outer select applies the typed search text to both halves.
        const QVariant v = pesquisa(
            u"SELECT * FROM (\n"
             "SELECT C.CODIGO_CEST \"Código CEST\", SUBSTR(C.DESCRICAO, 1, 60) \"Descririção CEST\", P.CODIGO_NCM \"NCM\"\n"
             "  FROM KORVA_FIS.CEST C JOIN KORVA_FIS.CEST_NCM_PERMITIDO P ON P.ID_CEST = C.ID_CEST\n"
             " WHERE COALESCE(P.NCM_INICIADO_POR, 0) = 0 AND KORVA.SO_NUMERO(P.CODIGO_NCM) = KORVA.SO_NUMERO(:NCM)\n"
             "UNION\n"
             "SELECT SUBSTR(C.CODIGO_CEST, 1, 9), SUBSTR(C.DESCRICAO, 1, 60), P.CODIGO_NCM\n"
             "  FROM KORVA_FIS.CEST C JOIN KORVA_FIS.CEST_NCM_PERMITIDO P ON P.ID_CEST = C.ID_CEST\n"
             " WHERE P.NCM_INICIADO_POR = 1 AND KORVA.SO_NUMERO(:NCM) LIKE KORVA.SO_NUMERO(P.CODIGO_NCM) || '%'\n"
             ") X WHERE UPPER(\"Descririção CEST\") LIKE :wordsearch ORDER BY 1"_s,
            {{u"NCM"_s, Campo(q_, "CODIGO_NCM").AsString()}});
        // The row must be in edit mode before a field is written. An empty answer from the search
        // then clears the CEST instead of keeping the old one.
        editando(q_);
        if (framework::Vazio(v)) Campo(q_, "CODIGO_CEST").Clear();
        else Campo(q_, "CODIGO_CEST").SetAsString(v.toString());
    };
    // Order matters: montaPaginas creates the grids and the Lista_ objects, and ligaDialogos
    // dereferences them to attach dialogs and handlers.
    montaPaginas();
    ligaDialogos();
    FirstTabField = DBEdit_Classificacao;
    resize(900, 640);
}

void TF_Classificacao_Fiscal_Detalhe::montaListas()
{
    // One child list: its query, the object that writes it, and the four statements. modifica is
    // empty for Q_Sem_IPI, whose rows are only added and removed.
    struct Lista {
        db::Query* q;
        db::UpdateSQL* u;
        const char* nome;
        QString sql, insere, modifica, exclui;
    };
    // Each select filters on :ID_CLASSIFICACAO_FISCAL, the one parameter AbreListas sets. No
    // update statement changes that column, so a child stays with its classification. In the IPI
    // list DECODE's last argument is the default, so any type other than 1 and 3 reads "(2)
    // Isento". The FCP insert names no key of its own, which is why ligaDialogos reads that list
    // again after its dialog.
    const Lista listas[] = {
        {&Q_IPI_CFOP, &Upd_IPI_CFOP, "Q_IPI_CFOP",
         u"SELECT /*PRG #1501*/ C.*, DECODE(C.TIPO_TRIBUTACAO_IPI, 1, '(1) Tributado', 3, '(3) Outros', '(2) Isento')"
          " DESCRICAO_TIPO_TRIBUTACAO_IPI,\n"
          "       SUBSTR(C.OBSERVACAO, 1, 200) OBSERVACAO_REDUZIDA, N.NOME DESCRICAO_CFOP, S.DESCRICAO DESCRICAO_SITUACAO_IPI\n"
          "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL_CFOP C\n"
          "  LEFT JOIN KORVA_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = C.CODIGO_NATUREZA_OPERACAO\n"
          "  LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_IPI S ON S.CODIGO_SITUACAO_IPI = C.CODIGO_SITUACAO_IPI\n"
          " WHERE C.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL\n"
          "/* Clausula ORDER BY */\n"
          "ORDER BY C.CODIGO_NATUREZA_OPERACAO"_s,
         u"insert into KORVA_FIS.CLASSIFICACAO_FISCAL_CFOP (ID_CLASSIFICACAO_FISCAL_CFOP, ID_CLASSIFICACAO_FISCAL,"
          " CODIGO_NATUREZA_OPERACAO, TIPO_TRIBUTACAO_IPI, ALIQUOTA_IPI, OBSERVACAO, CODIGO_SITUACAO_IPI)\n"
          "values (:ID_CLASSIFICACAO_FISCAL_CFOP, :ID_CLASSIFICACAO_FISCAL, :CODIGO_NATUREZA_OPERACAO, :TIPO_TRIBUTACAO_IPI,"
          " :ALIQUOTA_IPI, :OBSERVACAO, :CODIGO_SITUACAO_IPI)"_s,
         u"update KORVA_FIS.CLASSIFICACAO_FISCAL_CFOP set CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,"
          " TIPO_TRIBUTACAO_IPI = :TIPO_TRIBUTACAO_IPI, ALIQUOTA_IPI = :ALIQUOTA_IPI, OBSERVACAO = :OBSERVACAO,"
          " CODIGO_SITUACAO_IPI = :CODIGO_SITUACAO_IPI\n"
          " where ID_CLASSIFICACAO_FISCAL_CFOP = :OLD_ID_CLASSIFICACAO_FISCAL_CFOP"_s,
         u"delete from KORVA_FIS.CLASSIFICACAO_FISCAL_CFOP where ID_CLASSIFICACAO_FISCAL_CFOP = :OLD_ID_CLASSIFICACAO_FISCAL_CFOP"_s},
        {&Q_Sem_IPI, &Upd_Sem_IPI, "Q_Sem_IPI",
         u"SELECT /*PRG #1501*/ S.*, C.RAZAO_SOCIAL\n"
          "  FROM KORVA_FIS.CLASSIFICACAO_FIS_SEM_IPI S JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
          " WHERE S.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL\n"
          " ORDER BY S.CODIGO_CLIENTE"_s,
         u"insert into KORVA_FIS.CLASSIFICACAO_FIS_SEM_IPI (ID_CLASSIFICACAO_FIS_SEM_IPI, CODIGO_CLIENTE, ID_CLASSIFICACAO_FISCAL)\n"
          "values (:ID_CLASSIFICACAO_FIS_SEM_IPI, :CODIGO_CLIENTE, :ID_CLASSIFICACAO_FISCAL)"_s,
         {},
         u"delete from KORVA_FIS.CLASSIFICACAO_FIS_SEM_IPI where ID_CLASSIFICACAO_FIS_SEM_IPI = :OLD_ID_CLASSIFICACAO_FIS_SEM_IPI"_s},
        {&Q_Cliente, &Upd_Cliente, "Q_Cliente",
         u"SELECT /*PRG #1501*/ V.*, C.RAZAO_SOCIAL, S.DESCRICAO DESC_SITUACAO_TRIBUTARIA, N.CODIGO_NATUREZA_RECEITA,\n"
          "       SUBSTR(N.OBSERVACAO, 1, 250) OBS_NATUREZA_RECEITA, SUBSTR(O.OBSERVACAO, 1, 250) DESC_OBSERVACAO\n"
          "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL_CLIENTE V\n"
          "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = V.CODIGO_CLIENTE\n"
          "  JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S ON S.CODIGO_SITUACAO_PIS_COFINS = V.CODIGO_SITUACAO_PIS_COFINS\n"
          "  LEFT JOIN KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS N ON N.ID_NATUREZA_RECEITA_PIS_COFINS = V.ID_NATUREZA_RECEITA_PIS_COFINS\n"
          "  LEFT JOIN KORVA_FIS.OBSERVACAO_PIS_COFINS O ON O.ID_OBSERVACAO_PIS_COFINS = V.ID_OBSERVACAO_PIS_COFINS\n"
          " WHERE V.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL\n"
          " ORDER BY V.CODIGO_CLIENTE"_s,
         u"insert into KORVA_FIS.CLASSIFICACAO_FISCAL_CLIENTE (ID_CF_CLIENTE, ID_CLASSIFICACAO_FISCAL, CODIGO_CLIENTE,"
          " CODIGO_SITUACAO_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS, ID_NATUREZA_RECEITA_PIS_COFINS, ID_OBSERVACAO_PIS_COFINS)\n"
          "values (:ID_CF_CLIENTE, :ID_CLASSIFICACAO_FISCAL, :CODIGO_CLIENTE, :CODIGO_SITUACAO_PIS_COFINS, :ALIQUOTA_PIS,"
          " :ALIQUOTA_COFINS, :ID_NATUREZA_RECEITA_PIS_COFINS, :ID_OBSERVACAO_PIS_COFINS)"_s,
         u"update KORVA_FIS.CLASSIFICACAO_FISCAL_CLIENTE set CODIGO_CLIENTE = :CODIGO_CLIENTE,"
          " CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS, ALIQUOTA_PIS = :ALIQUOTA_PIS, ALIQUOTA_COFINS = :ALIQUOTA_COFINS,"
          " ID_NATUREZA_RECEITA_PIS_COFINS = :ID_NATUREZA_RECEITA_PIS_COFINS, ID_OBSERVACAO_PIS_COFINS = :ID_OBSERVACAO_PIS_COFINS\n"
          " where ID_CF_CLIENTE = :OLD_ID_CF_CLIENTE"_s,
         u"delete from KORVA_FIS.CLASSIFICACAO_FISCAL_CLIENTE where ID_CF_CLIENTE = :OLD_ID_CF_CLIENTE"_s},
        {&Q_FCP, &Upd_FCP, "Q_FCP",
         u"SELECT /*PRG #1501*/ F.*, E.NOME NOME_ESTADO\n"
          "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL_FCP F JOIN KORVA_MAT.ESTADO E ON E.UF = F.UF\n"
          " WHERE F.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL\n"
          " ORDER BY F.UF"_s,
         u"insert into KORVA_FIS.CLASSIFICACAO_FISCAL_FCP (ID_CLASSIFICACAO_FISCAL, UF, ALIQUOTA_FCP, ALIQUOTA_ICMS)\n"
          "values (:ID_CLASSIFICACAO_FISCAL, :UF, :ALIQUOTA_FCP, :ALIQUOTA_ICMS)"_s,
         u"update KORVA_FIS.CLASSIFICACAO_FISCAL_FCP set UF = :UF, ALIQUOTA_FCP = :ALIQUOTA_FCP, ALIQUOTA_ICMS = :ALIQUOTA_ICMS\n"
          " where ID_CLASSIFICACAO_FISCAL_FCP = :OLD_ID_CLASSIFICACAO_FISCAL_FCP"_s,
         u"delete from KORVA_FIS.CLASSIFICACAO_FISCAL_FCP where ID_CLASSIFICACAO_FISCAL_FCP = :OLD_ID_CLASSIFICACAO_FISCAL_FCP"_s},
    };
    for (const Lista& l : listas) {
        l.q->Name = QString::fromLatin1(l.nome);
        l.q->SQL().SetText(l.sql);
        l.q->SetCachedUpdates(true);
        l.q->SetUpdateObject(l.u);
        l.u->InsertSQL().SetText(l.insere);
        l.u->ModifySQL().SetText(l.modifica);
        l.u->DeleteSQL().SetText(l.exclui);
    }
    // The two PIS/COFINS exception lists differ only in their table and key.
    struct ListaPc {
        db::Query* q;
        db::UpdateSQL* u;
        const char* nome;
        QString tabela, chave;
    };
    // The tables go in as %1 and the keys as %2 in the texts below. The select, which needs no
    // key, uses only %1.
    for (const ListaPc& l : {ListaPc{&Q_PC_CFOP, &Upd_PC_CFOP, "Q_PC_CFOP", u"KORVA_FIS.CLASSIFICACAO_FISCAL_PC"_s, u"ID_CLASSIFICACAO_PC"_s},
                             ListaPc{&Q_PC_CFOP_Fisica, &Upd_PC_CFOP_Fisica, "Q_PC_CFOP_Fisica",
                                     u"korva_fis.classificacao_fiscal_pc_fisica"_s, u"ID_CLASSIFICACAO_PC_FISICA"_s}}) {
        l.q->Name = QString::fromLatin1(l.nome);
        l.q->SQL().SetText(
            u"SELECT /*PRG #1501*/ P.*, N.NOME NATUREZA_OPERACAO, S.DESCRICAO SITUACAO_TRIBUTARIA,\n"
             "       P.CODIGO_SITUACAO_PIS_COFINS || ' - ' || S.DESCRICAO CONCAT_SITUACAO, R.CODIGO_NATUREZA_RECEITA,\n"
             "       R.DESCRICAO DESC_NATUREZA_RECEITA_PC, R.CODIGO_NATUREZA_RECEITA || ' - ' || R.DESCRICAO CONCAT_NATUREZA_RECEITA_PC,\n"
             "       SUBSTR(O.OBSERVACAO, 1, 250) DESC_OBSERVACAO_PIS_COFINS\n"
             "  FROM %1 P\n"
             "  JOIN KORVA_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = P.CODIGO_NATUREZA_OPERACAO\n"
             "  LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S ON S.CODIGO_SITUACAO_PIS_COFINS = P.CODIGO_SITUACAO_PIS_COFINS\n"
             "  LEFT JOIN KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS R ON R.ID_NATUREZA_RECEITA_PIS_COFINS = P.ID_NATUREZA_RECEITA_PIS_COFINS\n"
             "  LEFT JOIN KORVA_FIS.OBSERVACAO_PIS_COFINS O ON O.ID_OBSERVACAO_PIS_COFINS = P.ID_OBSERVACAO_PIS_COFINS\n"
             " WHERE P.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL\n"
             " ORDER BY P.CODIGO_NATUREZA_OPERACAO"_s.arg(l.tabela));
        l.q->SetCachedUpdates(true);
        l.q->SetUpdateObject(l.u);
        // The key is left out here and put in front as %2. The order must match the parameters
        // written out in the insert below, since values pair with columns by position.
        const QString colunas = u"ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_PIS_COFINS, ALIQUOTA_PIS,"
                                 " ALIQUOTA_COFINS, ID_NATUREZA_RECEITA_PIS_COFINS, ID_OBSERVACAO_PIS_COFINS"_s;
        // For the company list %2 gives "(ID_CLASSIFICACAO_PC, ID_CLASSIFICACAO_FISCAL, ...)" and
        // ":ID_CLASSIFICACAO_PC" as the first value.
        l.u->InsertSQL().SetText(u"insert into %1 (%2, %3)\nvalues (:%2, :ID_CLASSIFICACAO_FISCAL, :CODIGO_NATUREZA_OPERACAO,"
                                 " :CODIGO_SITUACAO_PIS_COFINS, :ALIQUOTA_PIS, :ALIQUOTA_COFINS, :ID_NATUREZA_RECEITA_PIS_COFINS,"
                                 " :ID_OBSERVACAO_PIS_COFINS)"_s.arg(l.tabela, l.chave, colunas));
        // The second %2 sits inside the parameter name, so the condition becomes
        // "ID_CLASSIFICACAO_PC = :OLD_ID_CLASSIFICACAO_PC".
        l.u->ModifySQL().SetText(u"update %1 set CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,"
                                 " CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS, ALIQUOTA_PIS = :ALIQUOTA_PIS,"
                                 " ALIQUOTA_COFINS = :ALIQUOTA_COFINS, ID_NATUREZA_RECEITA_PIS_COFINS = :ID_NATUREZA_RECEITA_PIS_COFINS,"
                                 " ID_OBSERVACAO_PIS_COFINS = :ID_OBSERVACAO_PIS_COFINS\n where %2 = :OLD_%2"_s.arg(l.tabela, l.chave));
        l.u->DeleteSQL().SetText(u"delete from %1 where %2 = :OLD_%2"_s.arg(l.tabela, l.chave));
    }
}

void TF_Classificacao_Fiscal_Detalhe::montaPaginas()
{
    db::DataSource* ds = &lista_.DS_Classificacao_Fiscal;
    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    TS_IPI = PageControl1->AddSheet(u"TS_IPI"_s, u"IPI"_s);
    TS_PisCofins = PageControl1->AddSheet(u"TS_PisCofins"_s, u"PIS/COFINS "_s);
    TS_FCP = PageControl1->AddSheet(u"TS_FCP"_s, u"FCP - Fundo Combate Pobreza"_s);
    TS_IBGE = PageControl1->AddSheet(u"TS_IBGE"_s, u"IBGE"_s);
    TS_DIFAL = PageControl1->AddSheet(u"TS_DIFAL"_s, u"DIFAL"_s);

    // Builds a read-only grid: the child rows are changed through the dialogs and buttons, not
    // typed over in place.
    auto grade = [](QWidget* pai, const char* nome, db::DataSource* fonte, QList<ui::GridColumn> colunas) {
        auto* g = new ui::DBGrid(pai);
        g->setObjectName(QString::fromLatin1(nome));
        g->SetReadOnly(true);
        g->SetDataSource(fonte);
        g->SetColumns(colunas);
        return g;
    };
    // A coded field whose description is a column of the row, written by its own exit check.
    auto codigo = [](const QString& rotulo, const char* campo, const char* nome, const QString& sql,
                     std::function<void(CampoCodificado&)> aoSair, std::function<QVariant()> pesquisar = {}) {
        Codificacao c{.pesquisa = sql, .pesquisar = std::move(pesquisar), .aoSair = std::move(aoSair)};
        // Without a search of its own the field runs its SQL as it stands. The text is captured by
        // copy because the function is called long after this method has returned. The nature
        // fields pass an empty SQL and must therefore bring their own search.
        if (!c.pesquisar) c.pesquisar = [sql] { return pesquisa(sql); };
        return CampoTela{.rotulo = rotulo, .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Codigo,
                         .nome = QString::fromLatin1(nome), .largura = 70, .codigo = std::move(c)};
    };

    // IPI.
    auto* ipi = new QVBoxLayout(TS_IPI);
    auto* camposIpi = new QWidget(TS_IPI);
    ipi->addWidget(camposIpi);
    // Leaving the situation field runs SaiSituacaoIpi, which may set the type and hide the rate
    // beside it.
    CamposIpi = std::make_unique<LinhasCampos>(camposIpi, ds, std::initializer_list<CampoTela>{
        codigo(u"Situação Tributária"_s, "CODIGO_SITUACAO_IPI", "DBEdit_SituacaoIpi",
               u"SELECT CODIGO_SITUACAO_IPI \"Código\", DESCRICAO \"Descrição\" FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI\n"
                " WHERE UPPER(DESCRICAO) LIKE :wordsearch ORDER BY CODIGO_SITUACAO_IPI"_s,
               [this](CampoCodificado&) { SaiSituacaoIpi(); }),
        {.rotulo = u"Tipo Tributação"_s, .campo = u"CODIGO_TIPO_TRIBUTACAO"_s, .tipo = TipoCampo::Opcoes, .nome = u"RG_TipoTributacao"_s,
         .itens = {u"Tributado"_s, u"Isento"_s, u"Outros"_s}, .valores = {u"1"_s, u"2"_s, u"3"_s}, .colunas = 3},
        {.rotulo = u"Alíquota"_s, .campo = u"ALIQUOTA_IPI"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit_AliquotaIpi"_s,
         .largura = 90, .sufixo = u"%"_s, .direita = true},
    });
    RG_TipoTributacao = CamposIpi->get<ui::DBRadioGroup>("RG_TipoTributacao");
    DBEdit_AliquotaIpi = CamposIpi->get<ui::DBCurrencyEdit>("DBEdit_AliquotaIpi");
    // A click on the type applies the same rule as a change of situation, so the rate appears or
    // vanishes at once.
    RG_TipoTributacao->OnClick = [this](QObject*) { RegraTipoTributacao(); };
    // The description is shown from the row's own column, which SaiSituacaoIpi writes. The coded
    // field's built-in description is hidden so that the text does not appear twice.
    auto* descIpi = Liga(new ui::DBText(camposIpi), ds, "DESCRICAO_SITUACAO_IPI", "DBText_SituacaoIpi");
    CamposIpi->codificado(u"DBEdit_SituacaoIpi"_s)->Descricao->setVisible(false);
    CamposIpi->insereApos(CamposIpi->codificado(u"DBEdit_SituacaoIpi"_s)->Botao->objectName(), descIpi);
    DBGrid_IPI_CFOP = grade(TS_IPI, "DBGrid_IPI_CFOP", &DS_IPI_CFOP,
                            {{u"CODIGO_NATUREZA_OPERACAO"_s, u"CFOP"_s, 70}, {u"DESCRICAO_SITUACAO_IPI"_s, u"Situação Tributária"_s, 200},
                             {u"DESCRICAO_TIPO_TRIBUTACAO_IPI"_s, u"Tipo Tributação"_s, 110},
                             {u"ALIQUOTA_IPI"_s, u"% Alíquota"_s, 80}, {u"OBSERVACAO_REDUZIDA"_s, u"Observação"_s, 240}});
    DBGrid_IPI_CFOP->OnTitleClick = [](ui::DBGrid& g, int c) { OrdenaPorColuna(g, c); };
    DBGrid_Sem_IPI = grade(TS_IPI, "DBGrid_Sem_IPI", &DS_Sem_IPI,
                           {{u"CODIGO_CLIENTE"_s, u"Código"_s, 80}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 300}});
    ipi->addWidget(new QLabel(u"Variações IPI por CFOP"_s, TS_IPI));
    Lista_IPI_CFOP = botoesLista(TS_IPI, ipi, DBGrid_IPI_CFOP, Q_IPI_CFOP, u"IPI_CFOP"_s, u"Variação IPI por CFOP"_s);
    ipi->addWidget(new QLabel(u"Clientes com Suspensão IPI"_s, TS_IPI));
    Lista_Sem_IPI = botoesLista(TS_IPI, ipi, DBGrid_Sem_IPI, Q_Sem_IPI, u"Sem_IPI"_s, u"Clientes com Suspensão IPI"_s);

    // PIS/COFINS: company, consumer, clients, adjustment methods.
    auto* pc = new QVBoxLayout(TS_PisCofins);
    PageControl2 = new ui::PageControl(TS_PisCofins);
    PageControl2->setObjectName(u"PageControl2"_s);
    pc->addWidget(PageControl2);
    TS_Juridica = PageControl2->AddSheet(u"TS_Juridica"_s, u"Pessoa Jurídica"_s);
    TS_Fisica = PageControl2->AddSheet(u"TS_Fisica"_s, u"Consumidor Final/Pessoa Física"_s);
    TS_Clientes = PageControl2->AddSheet(u"TS_Clientes"_s, u"Clientes"_s);
    TS_Apuracao = PageControl2->AddSheet(u"TS_Apuracao"_s, u"Apuração Pis/Cofins"_s);
    // Each time PIS/COFINS becomes the current page it starts on the company page. Code that wants
    // another inner page has to select the outer page first and the inner one afterwards, as
    // antesDeGravar does.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->ActivePage() == TS_PisCofins) PageControl2->SetActivePage(TS_Juridica);
    });
    // Builds the company and the consumer page from the same code. Control names differ in their
    // ending only, for example DBEdit_PisJ and DBEdit_PisF, and SaiSituacaoPisCofins puts the
    // names together in the same way.
    for (const Painel* p : {&kJuridica, &kFisica}) {
        const bool j = p == &kJuridica;
        const QString sufixo = j ? u"J"_s : u"F"_s;
        QWidget* pagina = j ? TS_Juridica : TS_Fisica;
        auto* layout = new QVBoxLayout(pagina);
        auto* campos = new QWidget(pagina);
        layout->addWidget(campos);
        // Captured by value in the exit check, which runs after this loop is over. The other
        // handlers capture p, a pointer to one of the two file-level constants, so it stays valid
        // as well.
        const QString letra = QString::fromLatin1(p->letra);
        auto linhas = std::make_unique<LinhasCampos>(campos, ds, std::initializer_list<CampoTela>{
            codigo(u"Situação Tributária"_s, p->situacao, j ? "DBEdit_SituacaoJ" : "DBEdit_SituacaoF", kSituacoesPisCofins,
                   [this, letra](CampoCodificado&) { SaiSituacaoPisCofins(letra); }),
            {.rotulo = u"Alíquota PIS"_s, .campo = QString::fromLatin1(p->aliquotaPis), .tipo = TipoCampo::Valor,
             .nome = u"DBEdit_Pis"_s + sufixo, .largura = 90, .sufixo = u"%"_s, .direita = true},
            {.rotulo = u"Alíquota COFINS"_s, .campo = QString::fromLatin1(p->aliquotaCofins), .tipo = TipoCampo::Valor,
             .nome = u"DBEdit_Cofins"_s + sufixo, .largura = 90, .mesmaLinha = true, .sufixo = u"%"_s, .direita = true},
            codigo(u"Natureza Receita Não Tributada"_s, p->codigoNatureza, j ? "DBEdit_NaturezaJ" : "DBEdit_NaturezaF", {},
                   [this, p](CampoCodificado& c) {
                       const QString natureza = Campo(q_, p->codigoNatureza).AsString().trimmed();
                       if (natureza.isEmpty()) {
                           // With the code gone the id must go too: the id is what gets stored,
                           // and a leftover would save a nature the user has removed.
                           Campo(q_, p->idNatureza).Clear();
                           Campo(q_, p->descricaoNatureza).Clear();
                           return;
                       }
                       // A nature code is looked up together with the panel's situation, so the
                       // same code under another situation does not count as found.
                       QSqlQuery& n = db::Database::Get(u"Data_Base"_s).connection().run(
                           u"SELECT ID_NATUREZA_RECEITA_PIS_COFINS, DESCRICAO FROM KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS"
                            " WHERE CODIGO_SITUACAO_PIS_COFINS = $1 AND CODIGO_NATUREZA_RECEITA = $2"_s,
                           {Campo(q_, p->situacao).AsString(), natureza});
                       const bool achou = n.next();
                       // The values are copied out first, because n refers to a query that belongs
                       // to the connection and the steps below go on to other work.
                       const QVariant id = achou ? n.value(0) : QVariant(), descricao = achou ? n.value(1) : QVariant();
                       editando(q_);
                       // An unknown code loses its id and description but stays in the field for
                       // correction. The focus returns there, and Abort stops whatever the exit
                       // from the field was leading to.
                       if (!achou) {
                           mensagem(u"Natureza Receita Não Tributada Não Cadastrada!"_s, ui::MsgDlgType::Error);
                           Campo(q_, p->idNatureza).Clear();
                           Campo(q_, p->descricaoNatureza).Clear();
                           c.Edit->setFocus(Qt::OtherFocusReason);
                           throw platform::Abort();
                       }
                       Campo(q_, p->idNatureza).SetValue(id);
                       Campo(q_, p->descricaoNatureza).SetValue(descricao);
                   },
                   [this, p]() -> QVariant {
                       // Offers only natures of the panel's current situation, the same limit the
                       // exit check applies, so a chosen code passes that check.
                       const QVariant v = pesquisa(u"SELECT CODIGO_NATUREZA_RECEITA \"Código\", DESCRICAO \"Descrição\","
                                                   " ID_NATUREZA_RECEITA_PIS_COFINS \"ID\"\n"
                                                   "  FROM KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS\n"
                                                   " WHERE CODIGO_SITUACAO_PIS_COFINS = :SITUACAO AND UPPER(DESCRICAO) LIKE :wordsearch\n"
                                                   " ORDER BY CODIGO_NATUREZA_RECEITA"_s,
                                                   {{u"SITUACAO"_s, Campo(q_, p->situacao).AsString()}});
                       // An empty answer removes the nature's id and description, so no earlier
                       // nature stays behind in the stored column.
                       if (framework::Vazio(v)) {
                           editando(q_);
                           Campo(q_, p->idNatureza).Clear();
                           Campo(q_, p->descricaoNatureza).Clear();
                       }
                       return v;
                   }),
            codigo(u"Observação PIS/COFINS"_s, p->idObservacao, j ? "DBEdit_ObservacaoJ" : "DBEdit_ObservacaoF", kObservacoes,
                   [this, p](CampoCodificado& c) {
                       const QString id = Campo(q_, p->idObservacao).AsString().trimmed();
                       if (id.isEmpty()) {
                           Campo(q_, p->descricaoObservacao).Clear();
                           return;
                       }
                       // Looks the text up by id alone; observations are not tied to a situation
                       // the way natures are.
                       const QVariant o = RetornaCampo(u"KORVA_FIS.OBSERVACAO_PIS_COFINS"_s, u"OBSERVACAO"_s,
                                                       u"ID_OBSERVACAO_PIS_COFINS"_s, {}, id);
                       editando(q_);
                       // Here the typed id is cleared as well, since it is itself the stored
                       // column and would otherwise refer to an observation that was not found.
                       if (framework::Vazio(o)) {
                           mensagem(u"ATENÇÃO: Observação PIS/COFINS inválida!"_s, ui::MsgDlgType::Information);
                           Campo(q_, p->idObservacao).Clear();
                           Campo(q_, p->descricaoObservacao).Clear();
                           c.Edit->setFocus(Qt::OtherFocusReason);
                           throw platform::Abort();
                       }
                       // Only the start of the text is kept, for display. The column is not in
                       // kColunas, so shortening it does not alter the stored observation.
                       Campo(q_, p->descricaoObservacao).SetAsString(o.toString().left(250));
                   },
                   [this, p]() -> QVariant {
                       const QVariant v = pesquisa(kObservacoes);
                       if (framework::Vazio(v)) {
                           editando(q_);
                           Campo(q_, p->idObservacao).Clear();
                           Campo(q_, p->descricaoObservacao).Clear();
                       }
                       return v;
                   }),
        });
        // Descriptions are the row's columns.
        for (const auto& [edit, coluna] : {std::pair{j ? "DBEdit_SituacaoJ" : "DBEdit_SituacaoF", p->descricaoSituacao},
                                           std::pair{j ? "DBEdit_NaturezaJ" : "DBEdit_NaturezaF", p->descricaoNatureza},
                                           std::pair{j ? "DBEdit_ObservacaoJ" : "DBEdit_ObservacaoF", p->descricaoObservacao}}) {
            // Replaces each coded field's own description with a text bound to the row's column,
            // placed after the search button. The texts then follow the row, including the values
            // the exit checks write.
            CampoCodificado* c = linhas->codificado(QString::fromLatin1(edit));
            c->Descricao->setVisible(false);
            auto* t = Liga(new ui::DBText(campos), ds, QString::fromLatin1(coluna), "");
            t->setObjectName(u"DBText_"_s + QString::fromLatin1(coluna));
            linhas->insereApos(c->Botao->objectName(), t);
        }
        auto* grid = grade(pagina, j ? "DBGrid_PC_CFOP" : "DBGrid_PC_CFOP_Fisica", j ? &DS_PC_CFOP : &DS_PC_CFOP_Fisica,
                           {{u"CODIGO_NATUREZA_OPERACAO"_s, u"CFOP"_s, 70}, {u"CONCAT_SITUACAO"_s, u"Situação Tributária"_s, 220},
                            {u"ALIQUOTA_PIS"_s, u"Alíquota PIS"_s, 80}, {u"ALIQUOTA_COFINS"_s, u"Alíquota COFINS"_s, 90},
                            {u"CONCAT_NATUREZA_RECEITA_PC"_s, u"Natureza Receita  Não Tributada"_s, 240}});
        layout->addWidget(new QLabel(u"Variação PIS/COFINS por CFOP"_s, pagina));
        (j ? Lista_PC_CFOP : Lista_PC_CFOP_Fisica) = botoesLista(pagina, layout, grid, j ? Q_PC_CFOP : Q_PC_CFOP_Fisica,
                                                                 j ? u"PC_CFOP"_s : u"PC_CFOP_Fisica"_s, u"Variação PIS/Cofins por CFOP"_s);
        (j ? DBGrid_PC_CFOP : DBGrid_PC_CFOP_Fisica) = grid;
        (j ? CamposJuridica : CamposFisica) = std::move(linhas);
    }
    auto* clientes = new QVBoxLayout(TS_Clientes);
    DBGrid_Cliente = grade(TS_Clientes, "DBGrid_Cliente", &DS_Cliente,
                           {{u"CODIGO_CLIENTE"_s, u"Código Cliente"_s, 90}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 220},
                            {u"DESC_SITUACAO_TRIBUTARIA"_s, u"Situação Tributária"_s, 180}, {u"ALIQUOTA_PIS"_s, u"Alíquota PIS"_s, 80},
                            {u"ALIQUOTA_COFINS"_s, u"Alíquota COFINS"_s, 90},
                            {u"OBS_NATUREZA_RECEITA"_s, u"Natureza Receita Não Tributada"_s, 200},
                            {u"DESC_OBSERVACAO"_s, u"Observação"_s, 200}});
    clientes->addWidget(new QLabel(u"Variação PIS/COFINS por Cliente"_s, TS_Clientes));
    Lista_Cliente = botoesLista(TS_Clientes, clientes, DBGrid_Cliente, Q_Cliente, u"Cliente"_s, u"Variação PIS/Cofins por Cliente"_s);
    // In valores the first entry is the checked value and the second the unchecked one, matching
    // the 0 that AfterInsert puts in these columns.
    CamposApuracao = std::make_unique<LinhasCampos>(TS_Apuracao, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Método de Calculo para Ajuste de PIS/COFINS - A"_s, .campo = u"METODO_AJUSTE_PIS_COFINS_A"_s,
         .tipo = TipoCampo::Marca, .nome = u"DBCheckBox_A"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Método de Calculo para Ajuste de PIS/COFINS - B"_s, .campo = u"METODO_AJUSTE_PIS_COFINS_B"_s,
         .tipo = TipoCampo::Marca, .nome = u"DBCheckBox_B"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Método de Calculo para Ajuste de PIS/COFINS - C"_s, .campo = u"METODO_AJUSTE_PIS_COFINS_C"_s,
         .tipo = TipoCampo::Marca, .nome = u"DBCheckBox_C"_s, .valores = {u"1"_s, u"0"_s}},
    });
    for (const char* n : {"DBCheckBox_A", "DBCheckBox_B", "DBCheckBox_C"})
        CamposApuracao->controle(QString::fromLatin1(n))->setToolTip(u"Método que será calculado o ajuste"_s);
    // An empty last row takes up the spare height, which keeps the fields together at the top of
    // the page.
    CamposApuracao->layout()->setRowStretch(CamposApuracao->layout()->rowCount(), 1);

    // FCP.
    auto* fcp = new QVBoxLayout(TS_FCP);
    DBGrid_FCP = grade(TS_FCP, "DBGrid_FCP", &DS_FCP,
                       {{u"UF"_s, u"Estado"_s, 70}, {u"ALIQUOTA_FCP"_s, u"% Alíquota"_s, 90},
                        {u"ALIQUOTA_ICMS"_s, u"Somente se Alíquota ICMS igual (%)"_s, 220}});
    Lista_FCP = botoesLista(TS_FCP, fcp, DBGrid_FCP, Q_FCP, u"FCP"_s, u"Variação Fundo de Combate a Pobreza"_s);

    // IBGE and DIFAL.
    CamposIbge = std::make_unique<LinhasCampos>(TS_IBGE, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Código IBGE"_s, .campo = u"CODIGO_IBGE"_s, .nome = u"DBEdit_CodigoIbge"_s, .largura = 120, .tamanho = 20},
        {.rotulo = u"Descrição IBGE"_s, .campo = u"DESCRICAO_IBGE"_s, .nome = u"DBEdit_DescricaoIbge"_s, .tamanho = 200,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Unidade Medida IBGE"_s, .campo = u"UNIDADE_MEDIDA_IBGE"_s, .nome = u"DBEdit_UnidadeIbge"_s, .largura = 120,
         .tamanho = 20, .caixa = Caixa::Maiusculas},
    });
    CamposIbge->layout()->setRowStretch(CamposIbge->layout()->rowCount(), 1);
    CamposDifal = std::make_unique<LinhasCampos>(TS_DIFAL, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Possui exceção para a regra de Cálculo do DIFAL"_s, .campo = u"POSSUI_EXCECAO_REGRA_DIFAL"_s,
         .tipo = TipoCampo::Marca, .nome = u"CB_ExcecaoDifal"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Forma Cálculo Difal"_s, .campo = u"FORMA_CALCULO_DIFAL"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"RG_FormaCalculoDifal"_s, .itens = {u"Base Única (Por Fora)"_s, u"Base Dupla (Por Dentro)"_s},
         .valores = {u"U"_s, u"D"_s}, .colunas = 2},
    });
    // Puts the hint in a new row below the fields; the -1 column span stretches it to the right
    // edge.
    CamposDifal->layout()->addWidget(
        new QLabel(u"* Marcar esse campo quando o NCM possuir exceção para regra de cálculo geral do DIFAL que fica no Cadastro de Fornecedor."_s,
                   TS_DIFAL),
        CamposDifal->layout()->rowCount(), 0, 1, -1);
    // rowCount is asked for again because the hint has just added a row, and the stretch belongs
    // below it.
    CamposDifal->layout()->setRowStretch(CamposDifal->layout()->rowCount(), 1);
    CB_ExcecaoDifal = CamposDifal->get<ui::DBCheckBox>("CB_ExcecaoDifal");
    RG_FormaCalculoDifal = CamposDifal->get<ui::DBRadioGroup>("RG_FormaCalculoDifal");
    // The form of calculation can be chosen only while the exception is marked. FormShow applies
    // the same rule, since loading a row is not a click.
    CB_ExcecaoDifal->OnClick = [this](QObject*) { HabilitaFormaCalculoDifal(CB_ExcecaoDifal->isChecked()); };
}

QWidget* TF_Classificacao_Fiscal_Detalhe::ControleDoCampo(const QString& campo) const
{
    // Looks through the seven field groups in turn and returns the first control bound to the
    // column, ignoring case, or null if there is none. Controls outside the groups, such as the
    // grids, are not found. All groups must exist, so it can be used only after montaPaginas.
    for (auto* campos : {CamposTopo.get(), CamposIpi.get(), CamposJuridica.get(), CamposFisica.get(), CamposApuracao.get(),
                         CamposIbge.get(), CamposDifal.get()})
        for (QWidget* w : campos->ordem())
            if (auto* d = dynamic_cast<ui::DataAware*>(w); d && d->DataField().compare(campo, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

QString TF_Classificacao_Fiscal_Detalhe::obrigaNaturezaReceitaNTributada(const QString& codigoSituacao)
{
    if (codigoSituacao.trimmed().isEmpty()) return u"N"_s;
    // Set for any situation that is not blank, even when the answer turns out to be "N"; the
    // message alone does not mean that a nature is missing.
    MensagemErroNaturezaReceita = kMensagemErroNaturezaReceita;
    return NaturezaReceitaObrigatoria(codigoSituacao);
}

// Opens or closes the nature field of one panel ("J" or "F") or of both ("T"), depending on
// whether the panel's situation requires a nature. A field that is closed also loses its value, so
// a nature from an earlier situation is not stored.
void TF_Classificacao_Fiscal_Detalhe::desabilitaCampos(const QString& letra)
{
    for (const Painel* p : {&kJuridica, &kFisica}) {
        if (letra != u"T"_s && letra != QString::fromLatin1(p->letra)) continue;
        LinhasCampos* campos = p == &kJuridica ? CamposJuridica.get() : CamposFisica.get();
        CampoCodificado* c = campos->codificado(p == &kJuridica ? u"DBEdit_NaturezaJ"_s : u"DBEdit_NaturezaF"_s);
        const bool habilita = obrigaNaturezaReceitaNTributada(Campo(q_, p->situacao).AsString()) != u"N"_s;
        c->Edit->setEnabled(habilita);
        c->Botao->setEnabled(habilita);
        ui::SetColor(c->Edit, habilita ? ui::clWindow() : ui::clMenu());
        // Starts an edit only when there is something to clear. FormShow calls this for each
        // record, and merely opening one should not mark it as changed.
        if (!habilita && (!framework::Vazio(Valor(q_, p->idNatureza)) || !framework::Vazio(Valor(q_, p->codigoNatureza)))) {
            editando(q_);
            for (const char* f : {p->idNatureza, p->codigoNatureza, p->descricaoNatureza}) Campo(q_, f).Clear();
        }
    }
}

void TF_Classificacao_Fiscal_Detalhe::HabilitaFormaCalculoDifal(bool habilita) { RG_FormaCalculoDifal->setEnabled(habilita); }

// Applies the chosen IPI situation to the row: its description, its type and, through
// RegraTipoTributacao, the rate. Returns false only for a code that is not registered, after
// moving the focus back to the field.
bool TF_Classificacao_Fiscal_Detalhe::SaiSituacaoIpi()
{
    const QString codigo = Campo(q_, "CODIGO_SITUACAO_IPI").AsString().trimmed();
    // A blank code changes nothing and leaves before the rate rule, which is why FormShow also
    // calls RegraTipoTributacao itself.
    if (codigo.isEmpty()) return true;
    const auto s = RetornaCampos(u"KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"_s, u"DESCRICAO,CODIGO_TIPO_TRIBUTACAO,TRIBUTADO_ALIQUOTA_ZERO"_s,
                                 u"CODIGO_SITUACAO_IPI"_s, {}, codigo);
    if (!s) {
        mensagem(u"Situação Tributária não cadastrada!"_s, ui::MsgDlgType::Error);
        CamposIpi->codificado(u"DBEdit_SituacaoIpi"_s)->Edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QString tipo = s->ParamByName(u"CODIGO_TIPO_TRIBUTACAO"_s).AsString();
    const auto escreve = [this](const char* f, const QVariant& v) {
        // Writes only a value that differs, so looking at a record whose data already agrees does
        // not put it in edit mode.
        if (Campo(q_, f).Value() == v) return;
        editando(q_);
        Campo(q_, f).SetValue(v);
    };
    escreve("DESCRICAO_SITUACAO_IPI", s->ParamByName(u"DESCRICAO"_s).AsString());
    // The type can be chosen by hand only when the situation does not prescribe one.
    RG_TipoTributacao->setEnabled(tipo.isEmpty());
    // Must be set before RegraTipoTributacao runs below, because that rule reads the flag from
    // here.
    Ipi.IpiTributadoAliquotaZero = s->ParamByName(u"TRIBUTADO_ALIQUOTA_ZERO"_s).AsString().toInt();
    // Other values, blank included, leave the row's type alone.
    if (tipo == u"1"_s || tipo == u"2"_s || tipo == u"3"_s) escreve("CODIGO_TIPO_TRIBUTACAO", tipo.toInt());
    RegraTipoTributacao();
    return true;
}

// Decides whether the IPI rate applies. It is shown for type 1 without the zero-rate flag; type 1
// with the flag and types 2 and 3 hide it and make it 0.
void TF_Classificacao_Fiscal_Detalhe::RegraTipoTributacao()
{
    const QString tipo = Campo(q_, "CODIGO_TIPO_TRIBUTACAO").AsString();
    const bool mostra = tipo == u"1"_s && Ipi.IpiTributadoAliquotaZero == 0;
    DBEdit_AliquotaIpi->setVisible(mostra);
    // The label and the "%" sign are separate widgets, so they are hidden along with the edit;
    // otherwise they would be left standing alone.
    if (auto* r = CamposIpi->rotulo(u"DBEdit_AliquotaIpi"_s)) r->setVisible(mostra);
    if (auto* p = DBEdit_AliquotaIpi->parentWidget()->findChild<QWidget*>(u"suf_DBEdit_AliquotaIpi"_s)) p->setVisible(mostra);
    // Writes 0 over a null or any other rate, but only if the row is already being edited. The
    // rule does not start an edit, so it can run while a record is just being viewed.
    if (Editando(q_) && (tipo == u"2"_s || tipo == u"3"_s || Ipi.IpiTributadoAliquotaZero == 1)
        && !(Campo(q_, "ALIQUOTA_IPI").AsFloat() == 0 && !Campo(q_, "ALIQUOTA_IPI").IsNull()))
        Campo(q_, "ALIQUOTA_IPI").SetAsFloat(0);
}

// Applies a panel's PIS/COFINS situation: fills in the description, opens or closes the two rates,
// and finally lets desabilitaCampos settle the nature. An unknown code returns false early and
// leaves the rates and the nature as they were.
bool TF_Classificacao_Fiscal_Detalhe::SaiSituacaoPisCofins(const QString& letra)
{
    const Painel& p = painel(letra);
    LinhasCampos* campos = letra == u"F"_s ? CamposFisica.get() : CamposJuridica.get();
    const QString sufixo = letra == u"F"_s ? u"F"_s : u"J"_s;
    auto* pis = campos->controle(u"DBEdit_Pis"_s + sufixo);
    auto* cofins = campos->controle(u"DBEdit_Cofins"_s + sufixo);
    const QString codigo = Campo(q_, p.situacao).AsString().trimmed();
    // With no situation nothing forbids a rate, so both stay open.
    bool habilita = true;
    if (!codigo.isEmpty()) {
        const auto s = RetornaCampos(u"KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"_s, u"DESCRICAO,CODIGO_TIPO_TRIBUTACAO,TRIBUTADO_ALIQUOTA_ZERO"_s,
                                     u"CODIGO_SITUACAO_PIS_COFINS"_s, {}, codigo);
        if (!s) {
            mensagem(u"Situação Tributária não cadastrada!"_s, ui::MsgDlgType::Error);
            editando(q_);
            Campo(q_, p.descricaoSituacao).Clear();
            campos->codificado(u"DBEdit_Situacao"_s + sufixo)->Edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // Compared first so that an unchanged description does not start an edit.
        if (Campo(q_, p.descricaoSituacao).AsString() != s->ParamByName(u"DESCRICAO"_s).AsString()) {
            editando(q_);
            Campo(q_, p.descricaoSituacao).SetAsString(s->ParamByName(u"DESCRICAO"_s).AsString());
        }
        // Rates are closed for type 2 and for a zero-rate situation. Type 1 with flag 0 leaves
        // them open; type 1 with flag 1 closes them.
        habilita = s->ParamByName(u"CODIGO_TIPO_TRIBUTACAO"_s).AsString() != u"2"_s
                   && s->ParamByName(u"TRIBUTADO_ALIQUOTA_ZERO"_s).AsString() != u"1"_s;
        // Closed rates are forced to 0, a null one included; a rate that is already 0 is left
        // alone, so no edit is started for it.
        if (!habilita)
            for (const char* f : {p.aliquotaPis, p.aliquotaCofins})
                if (Campo(q_, f).IsNull() || Campo(q_, f).AsFloat() != 0) {
                    editando(q_);
                    Campo(q_, f).SetAsFloat(0);
                }
    } else if (!Campo(q_, p.descricaoSituacao).IsNull()) {
        // Reached with a blank code and a description still in the row: the text of the removed
        // situation is taken out.
        editando(q_);
        Campo(q_, p.descricaoSituacao).Clear();
    }
    for (QWidget* w : {pis, cofins}) {
        w->setEnabled(habilita);
        ui::SetColor(w, habilita ? ui::clWindow() : ui::clMenu());
    }
    // Moves on to the first rate, but only if it can take the focus: it may be closed, or lie on a
    // page that is not showing.
    if (pis->isEnabled() && pis->isVisible()) pis->setFocus(Qt::OtherFocusReason);
    desabilitaCampos(letra);
    return true;
}

// Loads the six child lists for the current classification. Each query is closed before its
// parameter changes and then opened again, so that none keeps rows of the previous record.
void TF_Classificacao_Fiscal_Detalhe::AbreListas()
{
    const QVariant id = Valor(q_, "ID_CLASSIFICACAO_FISCAL");
    for (db::Query* l : {&Q_IPI_CFOP, &Q_Sem_IPI, &Q_PC_CFOP, &Q_PC_CFOP_Fisica, &Q_Cliente, &Q_FCP}) {
        l->Close();
        l->ParamByName(u"ID_CLASSIFICACAO_FISCAL"_s).SetValue(id);
        l->Open();
    }
}

// Stores the classification so that child rows can refer to it. Returns true when it is stored or
// there was nothing to store, and false when a check aborted the save. Other exceptions go on to
// the caller.
bool TF_Classificacao_Fiscal_Detalhe::GravaClassificacao()
{
    if (!Editando(q_)) return true;
    try {
        Grava();
    } catch (const platform::Abort&) {
        return false;
    }
    // Returns the row to edit mode, so the user can go on changing the classification after adding
    // a child.
    q_.Edit();
    return true;
}

void TF_Classificacao_Fiscal_Detalhe::FormShow()
{
    DBEdit_Classificacao->setFocus(Qt::OtherFocusReason);
    PageControl1->SetActivePage(TS_IPI);
    // The base form is shown first; the steps below then read the row and set the controls to
    // match it.
    TF_DetailGrid2::FormShow();
    desabilitaCampos(u"T"_s);
    AbreListas();
    ui::guarded([this] { SaiSituacaoIpi(); });
    // Needed even after SaiSituacaoIpi, which returns before applying this rule when the situation
    // is blank or unknown.
    RegraTipoTributacao();
    // Also with no situation: the rates a previous row disabled are free again.
    ui::guarded([this] { SaiSituacaoPisCofins(u"J"_s); });
    HabilitaFormaCalculoDifal(Campo(q_, "POSSUI_EXCECAO_REGRA_DIFAL").AsString() == u"1"_s);
    // Set again at the end because the situation checks above can move the focus to a field of
    // their own.
    DBEdit_Classificacao->setFocus(Qt::OtherFocusReason);
}

void TF_Classificacao_Fiscal_Detalhe::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid2::FormClose(action);
    // None means the form is staying open, so its lists must stay loaded.
    if (action == ui::CloseAction::None) return;
    for (db::Query* l : {&Q_IPI_CFOP, &Q_Sem_IPI, &Q_PC_CFOP, &Q_PC_CFOP_Fisica}) l->Close();
}

// ---- the child lists' buttons and dialogs --------------------------------------------

ListaDependente* TF_Classificacao_Fiscal_Detalhe::botoesLista(QWidget* pai, QVBoxLayout* v, ui::DBGrid* grade, db::Query& lista,
                                                              const QString& sufixo, const QString& objeto)
{
    // Lays out one child grid with its buttons on the right and returns the object that drives
    // them. The dialogs are not known yet at this point; ligaDialogos attaches them later.
    auto* linha = new QHBoxLayout;
    linha->addWidget(grade, 1);
    auto* l = new ListaDependente(pai, grade, lista, {.sufixo = sufixo, .atalhoModifica = u"Alt+Enter"_s, .atalhoExclui = u"Ctrl+Del"_s});
    l->Adiciona->SetHint(u"Inclui "_s + objeto);
    l->Modifica->SetHint(u"Altera "_s + objeto);
    l->Exclui->SetHint(u"Exclui "_s + objeto);
    // A child always refers to a stored classification.
    l->GravaPai = [this] { return GravaClassificacao(); };
    linha->addLayout(l->botoes());
    v->addLayout(linha, 1);
    return l;
}

void TF_Classificacao_Fiscal_Detalhe::ligaDialogos()
{
    // Each dialog receives this form by reference. They are created once here and reused for each
    // row of their list.
    F_IPI_CFOP = ui::Form::Create<TF_Classificacao_Fiscal_Detalhe_IPI_CFOP>(*this);
    F_PC_CFOP = ui::Form::Create<TF_ClassificacaoFiscalDetalhePISCOFINSCFOP>(*this);
    F_PC_CFOP_Fisica = ui::Form::Create<TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica>(*this);
    F_Cliente = ui::Form::Create<TF_ClassificacaoFiscalDetalheCliente>(*this);
    F_FCP = ui::Form::Create<TF_ClassificacaoFiscalDetalheFCP>(*this);
    // Connects a list to its dialog. excecao marks the three lists by CFOP, which also get their
    // own handling of failed deletions.
    const auto liga = [](ListaDependente* l, framework::TF_DetailGridBase* f, db::Query& q, bool excecao) {
        l->Registro = f;
        // f is copied into the handler, while q refers to a query that is a member of this form;
        // both remain usable after liga returns.
        l->AbreRegistro = [f, &q](bool novo) {
            if (novo) f->NovoRegistro(q);
            else f->AlteraRegistro(q);
        };
        if (!excecao) return;
        // An exception that cannot go says so; the list stays as it was.
        l->ExcluiRegistro = [f](db::Query& lista) {
            // Abort is passed on, as it means a deliberate stop. Any other failure ends here with
            // a message.
            try {
                f->ExcluiConfirmado(lista);
            } catch (const platform::Abort&) {
                throw;
            } catch (...) {
                mensagem(u"Problema ao excluir o registro"_s, ui::MsgDlgType::Error);
            }
        };
    };
    liga(Lista_IPI_CFOP, F_IPI_CFOP, Q_IPI_CFOP, true);
    liga(Lista_PC_CFOP, F_PC_CFOP, Q_PC_CFOP, true);
    liga(Lista_PC_CFOP_Fisica, F_PC_CFOP_Fisica, Q_PC_CFOP_Fisica, true);
    liga(Lista_Cliente, F_Cliente, Q_Cliente, false);
    liga(Lista_FCP, F_FCP, Q_FCP, false);
    // The database gives a new FCP row its key: the list is read again to have it.
    Lista_FCP->AbreRegistro = [this](bool novo) {
        // Takes the place of the handler liga has just set for this list, which would not read the
        // rows again.
        if (novo) F_FCP->NovoRegistro(Q_FCP);
        else F_FCP->AlteraRegistro(Q_FCP);
        // The state is remembered before the query closes, because the row is gone afterwards. It
        // serves to find the row again, since a new row's key is not known until the list has been
        // read.
        const QString uf = Campo(Q_FCP, "UF").AsString();
        Q_FCP.Close();
        Q_FCP.Open();
        Q_FCP.Locate(u"UF"_s, uf);
    };
    DBGrid_IPI_CFOP->OnDblClick = [this](QObject*) { Lista_IPI_CFOP->Altera(); };
    // Suspensions have no dialog: a client is chosen and stored at once.
    Lista_Sem_IPI->Modifica->setVisible(false);
    Lista_Sem_IPI->Modifica1->setVisible(false);
    // adicionaSuspensao calls GravaClassificacao itself, and only after a client has been picked,
    // so giving up the search does not force the classification to be saved.
    Lista_Sem_IPI->GravaPai = nullptr;
    Lista_Sem_IPI->AbreRegistro = [this](bool novo) {
        // Requests to change a row are ignored, since a suspension holds nothing but its client.
        if (novo) adicionaSuspensao();
    };
    // Double-clicking does nothing in this grid, as there is no dialog to open.
    DBGrid_Sem_IPI->OnDblClick = nullptr;
}

// Picks a client, stores the classification, then writes the suspension and shows it in the list.
void TF_Classificacao_Fiscal_Detalhe::adicionaSuspensao()
{
    // Clients that already have a suspension for this classification are left out, which keeps the
    // same client from being picked twice.
    const QVariant cliente = pesquisa(u"SELECT /*PRG #7424*/ C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Razão Social\"\n"
                                      "  FROM KORVA_FIN.CLIENTE C\n"
                                      " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIS.CLASSIFICACAO_FIS_SEM_IPI S\n"
                                      "                    WHERE S.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
                                      "                      AND S.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL)\n"
                                      "   AND UPPER(C.RAZAO_SOCIAL) LIKE :wordsearch\n"
                                      " ORDER BY C.CODIGO_CLIENTE"_s,
                                      {{u"ID_CLASSIFICACAO_FISCAL"_s, Valor(q_, "ID_CLASSIFICACAO_FISCAL")}});
    // The order counts: the search comes first, and the classification is saved only if a client
    // was chosen. If that save is stopped by a check, no suspension is written.
    if (framework::Vazio(cliente) || !GravaClassificacao()) return;
    // The list must be open before a row can be appended; AbreListas also supplies its key
    // parameter.
    if (!Q_Sem_IPI.Active()) AbreListas();
    // Post leaves the row in the query's cache and AplicaPendentes sends it to the database, so
    // both run inside one transaction.
    ExecutaEmTransacao(Q_Sem_IPI.database(), [&] {
        Q_Sem_IPI.Append();
        Campo(Q_Sem_IPI, "ID_CLASSIFICACAO_FIS_SEM_IPI").SetAsFloat(ProximoSequencial(u"KORVA_FIS.SQ_CLASSIFICACAO_FIS_SEM_IPI"_s));
        Campo(Q_Sem_IPI, "ID_CLASSIFICACAO_FISCAL").SetValue(Valor(q_, "ID_CLASSIFICACAO_FISCAL"));
        Campo(Q_Sem_IPI, "CODIGO_CLIENTE").SetValue(cliente);
        Q_Sem_IPI.Post();
        AplicaPendentes(Q_Sem_IPI);
    });
    // The company name comes from the join with the client table and was not filled in by Append.
    // Reading the list again brings it in, and Locate then returns to the new row.
    Q_Sem_IPI.Close();
    Q_Sem_IPI.Open();
    Q_Sem_IPI.Locate(u"CODIGO_CLIENTE"_s, cliente);
}

} // namespace korva::fiscal
