/*
 * Builds the edit dialogs for the variations of one fiscal classification: IPI by CFOP, PIS/COFINS
 * by CFOP, PIS/COFINS by client and FCP by state. Each constructor lays out fields bound to a
 * query of the detail screen and hangs its insert, open and post handlers on that same query, so
 * fields and handlers share its current row. Leaving a coded field looks the code up and writes
 * its description into the row. Where there is a tax situation, SaiSituacao then opens, closes or
 * zeroes the fields that depend on it, both on leaving the field and on showing the dialog.
 * BeforePost makes the last checks and throws platform::Abort to refuse a row.
 */
#include "fiscal/ClassificacaoFiscalVariacoes.h"

#include "fiscal/ClassificacaoFiscalComum.h"
#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <QSqlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using namespace comum;
using db::DataSet;

namespace {

const QString kNaoEncontrada = u"Natureza de Operação não encontrada !"_s;
const QString kCfopRepetido = u"ATENÇÃO: CFOP já Cadastrado. Por favor Verifique"_s;

// Values are matched to $1, $2 and so on by their position in the list. The query comes back
// before its first row, so callers must call next() and see it succeed before they read a value.
QSqlQuery& consulta(const QString& sql, const QVariantList& valores)
{
    return db::Database::Get(u"Data_Base"_s).connection().run(sql, valores);
}

// A coded field whose description is a column of the row, shown in its place.
void descricaoNaLinha(LinhasCampos& campos, QWidget* pai, db::DataSource* ds, const QString& edit, const char* coluna)
{
    // The field's own description label is hidden because a DBText bound to the row takes over.
    // That way the text follows the current row without a new lookup. It is placed by the object
    // name of the search button, so the coded field must already exist in campos.
    CampoCodificado* c = campos.codificado(edit);
    c->Descricao->setVisible(false);
    auto* t = Liga(new ui::DBText(pai), ds, QString::fromLatin1(coluna), "");
    t->setObjectName(u"DBText_"_s + QString::fromLatin1(coluna));
    t->setMinimumWidth(260);
    campos.insereApos(c->Botao->objectName(), t);
}

// Bundles the two callbacks of a coded field: pesquisar opens the search and returns the chosen
// value, aoSair runs when the field is left and may throw Abort to refuse the code. Both are
// stored and run long after the constructor has ended, so they may capture constructor locals only
// by value.
CampoTela codigo(const QString& rotulo, const char* campo, const char* nome, std::function<void(CampoCodificado&)> aoSair,
                 std::function<QVariant()> pesquisar, int largura = 70)
{
    return CampoTela{.rotulo = rotulo, .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Codigo, .nome = QString::fromLatin1(nome),
                     .largura = largura, .codigo = Codificacao{.pesquisar = std::move(pesquisar), .aoSair = std::move(aoSair)}};
}

// With mesmaLinha the rate shares the line of the field before it, as COFINS does beside PIS. The
// "%" is a separate suffix widget, which a rule that hides the editor has to hide as well.
CampoTela taxa(const QString& rotulo, const char* campo, const char* nome, bool mesmaLinha = false)
{
    return CampoTela{.rotulo = rotulo, .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Valor, .nome = QString::fromLatin1(nome),
                     .largura = 90, .mesmaLinha = mesmaLinha, .sufixo = u"%"_s, .direita = true};
}

// The tag fills %1 as an SQL comment right after SELECT and does not change the result.
// :wordsearch stays in the text for the search to bind; it is compared with UPPER(NOME), so only
// upper-case text can match letters.
QString cfops(const char* tag)
{
    return u"SELECT %1 CODIGO_NATUREZA_OPERACAO \"CFOP\", NOME \"Descrição\" FROM KORVA_MAT.NATUREZA_OPERACAO\n"
           " WHERE UPPER(NOME) LIKE :wordsearch ORDER BY CODIGO_NATUREZA_OPERACAO"_s.arg(QString::fromLatin1(tag));
}

// Leaving a CFOP: its name into `coluna`; an unknown one keeps the focus.
void saiCfop(db::Query& q, const char* coluna, CampoCodificado& c)
{
    // editando(q) comes before the first write to the row, here and in the other exit handlers.
    editando(q);
    db::Field& cfop = Campo(q, "CODIGO_NATUREZA_OPERACAO");
    // An empty CFOP is accepted at this point: the old name is removed and the focus may move on.
    if (cfop.AsString().trimmed().isEmpty()) {
        Campo(q, coluna).Clear();
        return;
    }
    // The code is bound as a number, which is why the CFOP editors are limited to digits.
    QSqlQuery& n = consulta(u"SELECT NOME FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = $1"_s, {cfop.AsFloat()});
    if (!n.next()) {
        mensagem(kNaoEncontrada, ui::MsgDlgType::Warning);
        c.Edit->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    }
    Campo(q, coluna).SetValue(n.value(0));
}

// Another row of the classification in `tabela` holds the value of `coluna`.
bool repetido(db::Query& q, const QString& tabela, const QString& chave, const char* coluna)
{
    // Table and column names go in through arg(), since SQL cannot bind them, while the values are
    // bound. IS DISTINCT FROM leaves out the row being saved: with row 10 holding CFOP 5102, a
    // stored row 11 with 5102 in the same classification is a hit, but row 10 itself is not. A
    // null key still counts as distinct from every stored key, where <> would yield null and find
    // nothing. A null in the compared column matches no row, so an empty value is not reported as
    // repeated.
    QSqlQuery& r = consulta(u"SELECT 1 FROM %1 WHERE ID_CLASSIFICACAO_FISCAL = $1 AND %2 = $2 AND %3 IS DISTINCT FROM $3"_s.arg(
                                tabela, QString::fromLatin1(coluna), chave),
                            {Valor(q, "ID_CLASSIFICACAO_FISCAL"), Valor(q, coluna), Valor(q, chave.toLatin1().constData())});
    return r.next();
}

// Leaving an observation: an unknown id is cleared with its description.
void saiObservacao(db::Query& q, const char* id, const char* descricao, CampoCodificado& c)
{
    editando(q);
    if (Campo(q, id).AsString().trimmed().isEmpty()) {
        Campo(q, id).Clear();
        Campo(q, descricao).Clear();
        return;
    }
    // The lookup goes by the trimmed id and brings back the observation text, so an empty result
    // covers both an unknown id and an observation without text.
    const QVariant o = RetornaCampo(u"KORVA_FIS.OBSERVACAO_PIS_COFINS"_s, u"OBSERVACAO"_s, u"ID_OBSERVACAO_PIS_COFINS"_s, {},
                                    Campo(q, id).AsString().trimmed());
    if (framework::Vazio(o)) {
        mensagem(u"ATENÇÃO: Observação PIS/COFINS inválida!"_s, ui::MsgDlgType::Information);
        Campo(q, id).Clear();
        Campo(q, descricao).Clear();
        c.Edit->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    }
    // The row keeps at most the first 250 characters of the observation as its description.
    Campo(q, descricao).SetAsString(o.toString().left(250));
}

// The returned function holds q by reference and the two column names as bare pointers. The query
// must therefore outlive the field, and the names must be string literals or live as long.
std::function<QVariant()> pesquisaObservacao(db::Query& q, const char* id, const char* descricao)
{
    return [&q, id, descricao]() -> QVariant {
        const QVariant v = pesquisa(kObservacoes);
        // A search that brings nothing back also empties the row's observation, so giving up the
        // search works as a way to remove it.
        if (framework::Vazio(v)) {
            editando(q);
            Campo(q, id).Clear();
            Campo(q, descricao).Clear();
        }
        return v;
    };
}

// The two rate editors of a PIS/COFINS row: open unless the situation is
// exempt or taxed at rate zero, which zeroes them.
void regraAliquotas(db::Query& q, bool habilita, std::initializer_list<QWidget*> editores)
{
    // A null rate is replaced by zero as well as a non-zero one. Each field is tested before
    // editando, so a row whose rates are already zero is not put into edit just because the dialog
    // opened. For example, PIS 1.65 and COFINS 0 leads to one write, to PIS.
    if (!habilita)
        for (const char* f : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS"})
            if (Campo(q, f).IsNull() || Campo(q, f).AsFloat() != 0) {
                editando(q);
                Campo(q, f).SetAsFloat(0);
            }
    // The colour is set along with the enabled state, so a closed rate also looks closed.
    for (QWidget* w : editores) {
        w->setEnabled(habilita);
        ui::SetColor(w, habilita ? ui::clWindow() : ui::clMenu());
    }
}

// The rows go into the dialog's client area, above its stretch.
void poeCampos(TF_DetailGridBase* f, LinhasCampos& campos)
{
    // When the fields already sit in the client area's own layout there is nothing to add; without
    // the test a layout would be added to itself.
    if (campos.layout() != f->Client()->layout()) f->ClientLayout()->addLayout(campos.layout());
}

// Editor and search button are switched together. With only the editor closed, the search could
// still put a code into the row.
void habilitaCodigo(CampoCodificado* c, bool sim)
{
    c->Edit->setEnabled(sim);
    c->Botao->setEnabled(sim);
    ui::SetColor(c->Edit, sim ? ui::clWindow() : ui::clMenu());
}

} // namespace

// ---- IPI exceptions ----------------------------------------------------------------------------------------

TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::TF_Classificacao_Fiscal_Detalhe_IPI_CFOP(TF_Classificacao_Fiscal_Detalhe& detalhe)
    : TF_DetailGrid2(&detalhe), detalhe_(detalhe), q_(detalhe.Q_IPI_CFOP)
{
    // The handlers set below capture this but hang on a query of the detail screen. That query
    // must not insert, open or post once this dialog is gone, unless the handlers have been
    // replaced.
    setObjectName(u"F_Classificacao_Fiscal_Detalhe_IPI_CFOP"_s);
    SetCaption(u"Variações IPI por CFOP da Classificação Fiscal - Tabela TIPI"_s);
    db::DataSource* ds = &detalhe.DS_IPI_CFOP;
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        codigo(u"CFOP"_s, "CODIGO_NATUREZA_OPERACAO", "DBEdit_CFOP",
               [this](CampoCodificado& c) { saiCfop(q_, "DESCRICAO_CFOP", c); }, [] { return pesquisa(cfops("/*PRG #7424*/")); }),
        codigo(u"Situação Tributária"_s, "CODIGO_SITUACAO_IPI", "DBEdit_Situacao",
               [this](CampoCodificado&) {
                   // SaiSituacao reports failure with a return value, so FormShow can ignore it.
                   // Here the failure becomes an Abort, which refuses the exit from the field.
                   if (!SaiSituacao()) throw platform::Abort();
               },
               [] {
                   return pesquisa(u"SELECT /*PRG #7424*/ CODIGO_SITUACAO_IPI \"Código\", DESCRICAO \"Descrição\""
                                   " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI\n"
                                   " WHERE UPPER(DESCRICAO) LIKE :wordsearch ORDER BY CODIGO_SITUACAO_IPI"_s);
               }),
        {.rotulo = u"Tipo Tributação"_s, .campo = u"TIPO_TRIBUTACAO_IPI"_s, .tipo = TipoCampo::Opcoes, .nome = u"RG_TipoTributacao"_s,
         .itens = {u"Tributado"_s, u"Isento"_s, u"Outros"_s}, .valores = {u"1"_s, u"2"_s, u"3"_s}, .colunas = 3},
        taxa(u"Alíquota"_s, "ALIQUOTA_IPI", "DBEdit_Aliquota"),
        {.rotulo = u"Observações"_s, .campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo_Observacao"_s,
         .tamanho = 2000},
    });
    poeCampos(this, *Campos);
    // These pointers are looked up by object name, so the names must match those in the field list
    // above, and Campos must be built before any of them is used.
    CFOP = Campos->codificado(u"DBEdit_CFOP"_s);
    ui::DigitsOnly(CFOP->Edit);
    Situacao = Campos->codificado(u"DBEdit_Situacao"_s);
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_CFOP"_s, "DESCRICAO_CFOP");
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_Situacao"_s, "DESCRICAO_SITUACAO_IPI");
    RG_TipoTributacao = Campos->get<ui::DBRadioGroup>("RG_TipoTributacao");
    DBEdit_Aliquota = Campos->get<ui::DBCurrencyEdit>("DBEdit_Aliquota");
    // A click on the tax type applies the same rule as a change of situation, so the rate appears
    // or disappears at once.
    RG_TipoTributacao->OnClick = [this](QObject*) { RegraTipoTributacao(); };
    FirstTabField = CFOP->Edit;

    // The key is drawn at insert, before the user types anything, and the duplicate check later
    // uses it to leave this row out. A new row starts as type 2, exempt, with rate 0, which agrees
    // with the rate being hidden for that type.
    q_.AfterInsert = [this](DataSet& q) {
        Campo(q, "ID_CLASSIFICACAO_FISCAL_CFOP").SetAsFloat(ProximoSequencial(u"KORVA_FIS.SQ_CLASSIFICACAO_FISCAL_CFOP"_s));
        Campo(q, "ID_CLASSIFICACAO_FISCAL").SetValue(Valor(detalhe_.Classificacao(), "ID_CLASSIFICACAO_FISCAL"));
        Campo(q, "TIPO_TRIBUTACAO_IPI").SetAsInteger(2);
        Campo(q, "ALIQUOTA_IPI").SetAsFloat(0);
    };
    q_.AfterOpen = [](DataSet& q) { Campo(q, "ALIQUOTA_IPI").DisplayFormat = u"##0.00"_s; };
    // Runs before the row is written, and an Abort thrown here stops the save. The derived texts
    // are filled first and the duplicate check comes last.
    q_.BeforePost = [](DataSet& q) {
        // The stored text follows the type: 1 gives "(1) Tributado", 3 gives "(3) Outros", and
        // everything else, an unset type included, gives "(2) Isento".
        const int tipo = Campo(q, "TIPO_TRIBUTACAO_IPI").AsInteger();
        Campo(q, "DESCRICAO_TIPO_TRIBUTACAO_IPI").SetAsString(tipo == 1 ? u"(1) Tributado"_s : tipo == 3 ? u"(3) Outros"_s : u"(2) Isento"_s);
        // Types 2 and 3 cannot keep a rate: type 3 with 5.00 is saved with 0. Type 1 under a
        // situation taxed at rate zero is not covered here; RegraTipoTributacao zeroes that one
        // while the row is being edited.
        if (tipo == 2 || tipo == 3) Campo(q, "ALIQUOTA_IPI").SetAsFloat(0);
        // The list shows the observation's first 200 characters.
        Campo(q, "OBSERVACAO_REDUZIDA").SetValue(Campo(q, "OBSERVACAO").IsNull() ? QVariant()
                                                                                 : QVariant(Campo(q, "OBSERVACAO").AsString().left(200)));
        // The handler receives the base type, but it is attached to a db::Query, so the cast
        // holds.
        if (repetido(static_cast<db::Query&>(q), u"KORVA_FIS.CLASSIFICACAO_FISCAL_CFOP"_s, u"ID_CLASSIFICACAO_FISCAL_CFOP"_s,
                     "CODIGO_NATUREZA_OPERACAO")) {
            mensagem(kCfopRepetido, ui::MsgDlgType::Error);
            throw platform::Abort();
        }
    };
    resize(640, 330);
}

// Returns false only for a code that is not in the table; an empty code is valid and leaves the
// tax type for the user to choose. It runs when the field is left and again when the dialog is
// shown, so it must cope with a row that nobody has begun to edit.
bool TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::SaiSituacao()
{
    const QString codigo = Campo(q_, "CODIGO_SITUACAO_IPI").AsString().trimmed();
    if (codigo.isEmpty()) {
        // Cleared only if the row is already being edited, so merely showing a row without a
        // situation does not start an edit.
        if (Editando(q_)) Campo(q_, "DESCRICAO_SITUACAO_IPI").Clear();
        RG_TipoTributacao->setEnabled(true);
        // The flag must be reset before RegraTipoTributacao reads it; otherwise the zero-rate flag
        // of the previous situation would keep the rate hidden.
        Ipi.IpiTributadoAliquotaZero = 0;
        RegraTipoTributacao();
        return true;
    }
    const auto s = RetornaCampos(u"KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"_s, u"DESCRICAO,CODIGO_TIPO_TRIBUTACAO,TRIBUTADO_ALIQUOTA_ZERO"_s,
                                 u"CODIGO_SITUACAO_IPI"_s, {}, codigo);
    if (!s) {
        mensagem(u"Situação Tributária não cadastrada!"_s, ui::MsgDlgType::Error);
        Situacao->Edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QString tipo = s->ParamByName(u"CODIGO_TIPO_TRIBUTACAO"_s).AsString();
    const QString descricao = s->ParamByName(u"DESCRICAO"_s).AsString();
    // Written only when the text differs, so opening an unchanged row leaves it out of edit.
    if (Campo(q_, "DESCRICAO_SITUACAO_IPI").AsString() != descricao) {
        editando(q_);
        Campo(q_, "DESCRICAO_SITUACAO_IPI").SetAsString(descricao);
    }
    // The user may choose the type only when the situation does not prescribe one.
    RG_TipoTributacao->setEnabled(tipo.isEmpty());
    // An empty value turns into 0, meaning the situation does not force the rate to zero.
    Ipi.IpiTributadoAliquotaZero = s->ParamByName(u"TRIBUTADO_ALIQUOTA_ZERO"_s).AsString().toInt();
    // Only the types the radio group knows are copied to the row. For example, a situation of type
    // 2 chosen on a row of type 1 locks the group and sets the row to 2, after which the rule
    // below hides the rate and zeroes it.
    if ((tipo == u"1"_s || tipo == u"2"_s || tipo == u"3"_s) && Campo(q_, "TIPO_TRIBUTACAO_IPI").AsString() != tipo) {
        editando(q_);
        Campo(q_, "TIPO_TRIBUTACAO_IPI").SetAsInteger(tipo.toInt());
    }
    // Comes last because it reads both the type in the row and the flag set above.
    RegraTipoTributacao();
    return true;
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::RegraTipoTributacao()
{
    // The rate is shown for type 1 alone, and then only if the situation is not flagged as taxed
    // at rate zero. Type 1 with flag 1 therefore hides the rate, and a rate of 5 becomes 0 if the
    // row is being edited. A null rate is also turned into 0; a row not being edited is left as it
    // is.
    const QString tipo = Campo(q_, "TIPO_TRIBUTACAO_IPI").AsString();
    const bool mostra = tipo == u"1"_s && Ipi.IpiTributadoAliquotaZero == 0;
    DBEdit_Aliquota->setVisible(mostra);
    // The label and the "%" suffix are widgets of their own and must follow the editor, or they
    // would stay behind on an empty line. The suffix is found by the editor's name with "suf_" in
    // front.
    if (auto* r = Campos->rotulo(u"DBEdit_Aliquota"_s)) r->setVisible(mostra);
    if (auto* p = DBEdit_Aliquota->parentWidget()->findChild<QWidget*>(u"suf_DBEdit_Aliquota"_s)) p->setVisible(mostra);
    // Only this list's row is zeroed.
    if (Editando(q_) && !mostra && !(Campo(q_, "ALIQUOTA_IPI").AsFloat() == 0 && !Campo(q_, "ALIQUOTA_IPI").IsNull()))
        Campo(q_, "ALIQUOTA_IPI").SetAsFloat(0);
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::FormShow()
{
    TF_DetailGrid2::FormShow();
    // The result is ignored on purpose of opening: an unknown situation is reported, yet the
    // dialog still appears. The focus goes to the CFOP afterwards, because SaiSituacao may have
    // moved it to the situation.
    ui::guarded([this] { SaiSituacao(); });
    CFOP->Edit->setFocus(Qt::OtherFocusReason);
}

// ---- PIS/COFINS exceptions by CFOP -------------------------------------------------------------------------

TF_ClassificacaoFiscalDetalhePISCOFINSCFOP::TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(TF_Classificacao_Fiscal_Detalhe& detalhe,
                                                                                       bool fisica)
    : TF_DetailGrid2(&detalhe), detalhe_(detalhe), q_(fisica ? detalhe.Q_PC_CFOP_Fisica : detalhe.Q_PC_CFOP)
{
    // One class serves two lists, and fisica picks the query, data source, table, key and sequence
    // for it. These must be switched together: a key or sequence from the other list would break
    // both the numbering and the duplicate check.
    setObjectName(fisica ? u"F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica"_s : u"F_ClassificacaoFiscalDetalhePISCOFINSCFOP"_s);
    SetCaption(fisica ? u"Variações PIS/COFINS por CFOP da Classificação Fiscal - Consumidor Final/Pessoa Fisica"_s
                      : u"Variações PIS/COFINS por CFOP da Classificação Fiscal"_s);
    db::DataSource* ds = fisica ? &detalhe.DS_PC_CFOP_Fisica : &detalhe.DS_PC_CFOP;
    const QString tabela = fisica ? u"KORVA_FIS.CLASSIFICACAO_FISCAL_PC_FISICA"_s : u"KORVA_FIS.CLASSIFICACAO_FISCAL_PC"_s;
    const QString chave = fisica ? u"ID_CLASSIFICACAO_PC_FISICA"_s : u"ID_CLASSIFICACAO_PC"_s;
    const QString sequencia = fisica ? u"KORVA_FIS.SQ_CLASSIFICACAO_FISCAL_PC_FIS"_s : u"KORVA_FIS.SQ_CLASSIFICACAO_FISCAL_PC"_s;
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        codigo(u"CFOP"_s, "CODIGO_NATUREZA_OPERACAO", "DBEdit_CFOP",
               [this](CampoCodificado& c) { saiCfop(q_, "NATUREZA_OPERACAO", c); }, [] { return pesquisa(cfops("/*PRG #8787*/")); }),
        codigo(u"Situação Tributária"_s, "CODIGO_SITUACAO_PIS_COFINS", "DBEdit_Situacao",
               [this](CampoCodificado&) {
                   if (!SaiSituacao()) throw platform::Abort();
               },
               [this] {
                   // Only the situations of the CFOP's operation (incoming or outgoing).
                   const db::Field& cfop = Campo(q_, "CODIGO_NATUREZA_OPERACAO");
                   // A null CFOP is bound as 0, so the list stays empty unless a CFOP 0 is on
                   // file. SaiSituacao tests the same operation, so a situation picked here also
                   // passes there as long as the CFOP does not change.
                   return pesquisa(u"SELECT CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\"\n"
                                   "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS\n"
                                   " WHERE OPERACAO = (SELECT N.OPERACAO FROM KORVA_MAT.NATUREZA_OPERACAO N\n"
                                   "                    WHERE N.CODIGO_NATUREZA_OPERACAO = CAST(:CFOP AS numeric))\n"
                                   "   AND UPPER(DESCRICAO) LIKE :wordsearch\n"
                                   " ORDER BY CODIGO_SITUACAO_PIS_COFINS"_s,
                                   {{u"CFOP"_s, cfop.IsNull() ? 0.0 : std::trunc(cfop.AsFloat())}});
               }),
        taxa(u"Alíquota PIS"_s, "ALIQUOTA_PIS", "DBEdit_AliquotaPis"),
        taxa(u"Alíquota COFINS"_s, "ALIQUOTA_COFINS", "DBEdit_AliquotaCofins", true),
        codigo(u"Natureza Receita Não Tributada"_s, "CODIGO_NATUREZA_RECEITA", "DBEdit_Natureza",
               [this](CampoCodificado& c) {
                   // A nature code is looked up together with the situation, so the same code can
                   // mean different rows under different situations. What identifies the nature is
                   // the id stored in the row, and it has to be found again when the code changes.
                   editando(q_);
                   const QString natureza = Campo(q_, "CODIGO_NATUREZA_RECEITA").AsString().trimmed();
                   if (natureza.isEmpty()) {
                       Campo(q_, "ID_NATUREZA_RECEITA_PIS_COFINS").Clear();
                       Campo(q_, "DESC_NATUREZA_RECEITA_PC").Clear();
                       return;
                   }
                   QSqlQuery& n = consulta(u"SELECT ID_NATUREZA_RECEITA_PIS_COFINS, DESCRICAO FROM KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS"
                                           " WHERE CODIGO_SITUACAO_PIS_COFINS = $1 AND CODIGO_NATUREZA_RECEITA = $2"_s,
                                           {Campo(q_, "CODIGO_SITUACAO_PIS_COFINS").AsString(), natureza});
                   if (!n.next()) {
                       mensagem(u"Natureza Receita Não Tributada Não Cadastrada!"_s, ui::MsgDlgType::Error);
                       // The id and description go, but the typed code stays in the field so the
                       // user can correct it.
                       Campo(q_, "ID_NATUREZA_RECEITA_PIS_COFINS").Clear();
                       Campo(q_, "DESC_NATUREZA_RECEITA_PC").Clear();
                       c.Edit->setFocus(Qt::OtherFocusReason);
                       throw platform::Abort();
                   }
                   Campo(q_, "ID_NATUREZA_RECEITA_PIS_COFINS").SetValue(n.value(0));
                   Campo(q_, "DESC_NATUREZA_RECEITA_PC").SetValue(n.value(1));
               },
               [this] {
                   return pesquisa(u"SELECT CODIGO_NATUREZA_RECEITA \"Código\", DESCRICAO \"Descrição\","
                                   " ID_NATUREZA_RECEITA_PIS_COFINS \"ID\"\n"
                                   "  FROM KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS\n"
                                   " WHERE CODIGO_SITUACAO_PIS_COFINS = :SITUACAO AND UPPER(DESCRICAO) LIKE :wordsearch\n"
                                   " ORDER BY CODIGO_NATUREZA_RECEITA"_s,
                                   {{u"SITUACAO"_s, Campo(q_, "CODIGO_SITUACAO_PIS_COFINS").AsString()}});
               }),
        codigo(u"Observação PIS/COFINS"_s, "ID_OBSERVACAO_PIS_COFINS", "DBEdit_Observacao",
               [this](CampoCodificado& c) { saiObservacao(q_, "ID_OBSERVACAO_PIS_COFINS", "DESC_OBSERVACAO_PIS_COFINS", c); },
               pesquisaObservacao(q_, "ID_OBSERVACAO_PIS_COFINS", "DESC_OBSERVACAO_PIS_COFINS")),
    });
    // The layout is attached first; the lookups and description texts that follow work on fields
    // already built.
    poeCampos(this, *Campos);
    CFOP = Campos->codificado(u"DBEdit_CFOP"_s);
    ui::DigitsOnly(CFOP->Edit);
    Situacao = Campos->codificado(u"DBEdit_Situacao"_s);
    Natureza = Campos->codificado(u"DBEdit_Natureza"_s);
    Observacao = Campos->codificado(u"DBEdit_Observacao"_s);
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_CFOP"_s, "NATUREZA_OPERACAO");
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_Situacao"_s, "SITUACAO_TRIBUTARIA");
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_Natureza"_s, "DESC_NATUREZA_RECEITA_PC");
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_Observacao"_s, "DESC_OBSERVACAO_PIS_COFINS");
    DBEdit_AliquotaPis = Campos->get<ui::DBCurrencyEdit>("DBEdit_AliquotaPis");
    DBEdit_AliquotaCofins = Campos->get<ui::DBCurrencyEdit>("DBEdit_AliquotaCofins");
    ClientLayout()->addStretch(1);
    FirstTabField = CFOP->Edit;

    // chave and sequencia are captured by value because they are constructor locals and the
    // handler runs later.
    q_.AfterInsert = [this, chave, sequencia](DataSet& q) {
        // The temporary from toLatin1() lives until the end of the statement, long enough for this
        // call. Its constData() must not be kept in a variable.
        Campo(q, chave.toLatin1().constData()).SetAsFloat(ProximoSequencial(sequencia));
        Campo(q, "ID_CLASSIFICACAO_FISCAL").SetValue(Valor(detalhe_.Classificacao(), "ID_CLASSIFICACAO_FISCAL"));
        Campo(q, "ALIQUOTA_PIS").SetAsFloat(0);
        Campo(q, "ALIQUOTA_COFINS").SetAsFloat(0);
    };
    q_.AfterOpen = [](DataSet& q) {
        for (const char* f : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS"}) Campo(q, f).DisplayFormat = u"##0.00"_s;
    };
    // tabela and chave are captured by value for the same reason as in AfterInsert. The checks run
    // in order, and the first that fails shows its message and ends the save.
    q_.BeforePost = [this, tabela, chave](DataSet& q) {
        const QString situacao = Campo(q, "CODIGO_SITUACAO_PIS_COFINS").AsString().trimmed();
        // The grid's joined texts; an empty code shows nothing.
        if (situacao.isEmpty()) Campo(q, "CONCAT_SITUACAO").Clear();
        else Campo(q, "CONCAT_SITUACAO").SetAsString(situacao + u" - "_s + Campo(q, "SITUACAO_TRIBUTARIA").AsString());
        // Only the answer "O" makes the nature compulsory. RegraNatureza closes the field for "N",
        // and other answers leave it open but optional.
        if (detalhe_.obrigaNaturezaReceitaNTributada(situacao) == u"O"_s && framework::Vazio(Valor(q, "CODIGO_NATUREZA_RECEITA"))) {
            mensagem(detalhe_.MensagemErroNaturezaReceita, ui::MsgDlgType::Warning);
            Natureza->Edit->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
        const QString natureza = Campo(q, "CODIGO_NATUREZA_RECEITA").AsString().trimmed();
        if (natureza.isEmpty()) Campo(q, "CONCAT_NATUREZA_RECEITA_PC").Clear();
        else Campo(q, "CONCAT_NATUREZA_RECEITA_PC").SetAsString(natureza + u" - "_s + Campo(q, "DESC_NATUREZA_RECEITA_PC").AsString());
        // The situation can be changed after the nature was chosen, which leaves an id belonging
        // to the old one. The owner is read from the table and compared: a nature filed under
        // situation 04 is refused on a row that now says 06. A row without a nature id skips the
        // check.
        if (!framework::Vazio(Valor(q, "ID_NATUREZA_RECEITA_PIS_COFINS"))) {
            const QVariant dono = RetornaCampo(u"KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS"_s, u"CODIGO_SITUACAO_PIS_COFINS"_s,
                                               u"ID_NATUREZA_RECEITA_PIS_COFINS"_s, {}, Valor(q, "ID_NATUREZA_RECEITA_PIS_COFINS"));
            if (framework::Vazio(dono) || dono.toString() != situacao) {
                mensagem(u"ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária informada. Por favor Verifique"_s,
                         ui::MsgDlgType::Error);
                Natureza->Edit->setFocus(Qt::OtherFocusReason);
                throw platform::Abort();
            }
        }
        // Checked last, against the table chosen by fisica, so the same CFOP may appear once in
        // each of the two lists.
        if (repetido(static_cast<db::Query&>(q), tabela, chave, "CODIGO_NATUREZA_OPERACAO")) {
            mensagem(kCfopRepetido, ui::MsgDlgType::Error);
            throw platform::Abort();
        }
    };
    resize(680, 300);
}

// Returns false when the code is not found for the operation of the row's CFOP. On success it
// fills the description, then applies the rules for the rates and for the nature.
bool TF_ClassificacaoFiscalDetalhePISCOFINSCFOP::SaiSituacao()
{
    const QString codigo = Campo(q_, "CODIGO_SITUACAO_PIS_COFINS").AsString().trimmed();
    // Without a situation nothing forbids a rate, so both editors stay open.
    bool habilita = true;
    if (!codigo.isEmpty()) {
        const db::Field& cfop = Campo(q_, "CODIGO_NATUREZA_OPERACAO");
        // The CFOP takes part in the lookup, so the answer depends on it: a situation that exists
        // only for the other operation counts as not registered. A null CFOP is looked up as 0.
        QSqlQuery& s = consulta(u"SELECT S.DESCRICAO, S.CODIGO_TIPO_TRIBUTACAO, S.TRIBUTADO_ALIQUOTA_ZERO\n"
                                "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S\n"
                                " WHERE S.CODIGO_SITUACAO_PIS_COFINS = $1\n"
                                "   AND S.OPERACAO = (SELECT N.OPERACAO FROM KORVA_MAT.NATUREZA_OPERACAO N\n"
                                "                      WHERE N.CODIGO_NATUREZA_OPERACAO = CAST($2 AS numeric))"_s,
                                {codigo, cfop.IsNull() ? 0.0 : std::trunc(cfop.AsFloat())});
        if (!s.next()) {
            mensagem(u"Situação Tributária não cadastrada!"_s, ui::MsgDlgType::Error);
            Situacao->Edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (Campo(q_, "SITUACAO_TRIBUTARIA").AsString() != s.value(0).toString()) {
            editando(q_);
            Campo(q_, "SITUACAO_TRIBUTARIA").SetValue(s.value(0));
        }
        // Type 2 or the zero-rate flag is each enough to close the rates. Type 1 with flag 1 gives
        // false, so both rates become 0; type 1 with flag 0 leaves them open.
        habilita = s.value(1).toString() != u"2"_s && s.value(2).toString() != u"1"_s;
    } else if (!Campo(q_, "SITUACAO_TRIBUTARIA").IsNull()) {
        // The test on the description keeps a row that has neither code nor text from being put
        // into edit.
        editando(q_);
        Campo(q_, "SITUACAO_TRIBUTARIA").Clear();
    }
    regraAliquotas(q_, habilita, {DBEdit_AliquotaPis, DBEdit_AliquotaCofins});
    // After regraAliquotas, since only then is it known whether the rate is open to receive the
    // focus.
    if (DBEdit_AliquotaPis->isEnabled() && DBEdit_AliquotaPis->isVisible()) DBEdit_AliquotaPis->setFocus(Qt::OtherFocusReason);
    RegraNatureza();
    return true;
}

void TF_ClassificacaoFiscalDetalhePISCOFINSCFOP::RegraNatureza()
{
    // Every answer except "N" opens the field, so an optional nature can be typed too.
    const bool habilita = detalhe_.obrigaNaturezaReceitaNTributada(Campo(q_, "CODIGO_SITUACAO_PIS_COFINS").AsString()) != u"N"_s;
    habilitaCodigo(Natureza, habilita);
    // Nothing is written when the field is open or the row has no nature, which keeps an unchanged
    // row out of edit.
    if (habilita || (framework::Vazio(Valor(q_, "ID_NATUREZA_RECEITA_PIS_COFINS")) && framework::Vazio(Valor(q_, "CODIGO_NATUREZA_RECEITA")))) return;
    editando(q_);
    // Id, description and code are cleared together; an id left behind would still be saved, and
    // no open field would show it.
    for (const char* f : {"ID_NATUREZA_RECEITA_PIS_COFINS", "DESC_NATUREZA_RECEITA_PC", "CODIGO_NATUREZA_RECEITA"}) Campo(q_, f).Clear();
}

void TF_ClassificacaoFiscalDetalhePISCOFINSCFOP::FormShow()
{
    ui::guarded([this] { SaiSituacao(); });
    TF_DetailGrid2::FormShow();
    // Needed again because SaiSituacao returns early on an unknown situation, before it reaches
    // this rule. Without this call the nature field could keep the state of the row shown before.
    RegraNatureza();
    CFOP->Edit->setFocus(Qt::OtherFocusReason);
}

// ---- PIS/COFINS variations by client -----------------------------------------------------------------------

TF_ClassificacaoFiscalDetalheCliente::TF_ClassificacaoFiscalDetalheCliente(TF_Classificacao_Fiscal_Detalhe& detalhe)
    : TF_DetailGrid5(&detalhe), detalhe_(detalhe), q_(detalhe.Q_Cliente)
{
    setObjectName(u"F_ClassificacaoFiscalDetalheCliente"_s);
    SetCaption(u"Variações PIS/COFINS por Cliente da Classificação Fiscal "_s);
    db::DataSource* ds = &detalhe.DS_Cliente;
    // A search given up clears the code; the field's exit runs either way.
    const auto ouLimpa = [this](const QVariant& v, std::initializer_list<const char*> campos) {
        // ouLimpa is a constructor local, so the search callbacks below capture it by copy
        // together with this.
        if (!framework::Vazio(v)) return v;
        editando(q_);
        for (const char* f : campos) Campo(q_, f).Clear();
        return QVariant();
    };
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        codigo(u"Cliente"_s, "CODIGO_CLIENTE", "DBEdit_Cliente",
               [this](CampoCodificado& c) {
                   // An empty and an unknown client both clear code and name, but only the unknown
                   // one gives a message and holds the focus. The lookup is skipped for an empty
                   // code, which would otherwise be searched as a number.
                   editando(q_);
                   const QString cliente = Campo(q_, "CODIGO_CLIENTE").AsString().trimmed();
                   const QVariant razao = cliente.isEmpty() ? QVariant()
                                                            : RetornaCampo(u"KORVA_FIN.CLIENTE"_s, u"RAZAO_SOCIAL"_s,
                                                                           u"CODIGO_CLIENTE"_s, {}, Campo(q_, "CODIGO_CLIENTE").AsFloat());
                   if (cliente.isEmpty() || framework::Vazio(razao)) {
                       Campo(q_, "CODIGO_CLIENTE").Clear();
                       Campo(q_, "RAZAO_SOCIAL").Clear();
                       if (cliente.isEmpty()) return;
                       mensagem(u"ATENÇÃO: O cliente informado é inválido!"_s, ui::MsgDlgType::Information);
                       c.Edit->setFocus(Qt::OtherFocusReason);
                       throw platform::Abort();
                   }
                   Campo(q_, "RAZAO_SOCIAL").SetValue(razao);
               },
               [this, ouLimpa] {
                   // Clients that already have a variation in this classification are left out of
                   // the list. A code can still be typed by hand, so BeforePost needs its own
                   // check for duplicates.
                   return ouLimpa(pesquisa(u"SELECT C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Razão Social\"\n"
                                           "  FROM KORVA_FIN.CLIENTE C\n"
                                           " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIS.CLASSIFICACAO_FISCAL_CLIENTE V\n"
                                           "                    WHERE V.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
                                           "                      AND V.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL)\n"
                                           "   AND UPPER(C.RAZAO_SOCIAL) LIKE :wordsearch\n"
                                           " ORDER BY C.CODIGO_CLIENTE"_s,
                                           {{u"ID_CLASSIFICACAO_FISCAL"_s, Valor(q_, "ID_CLASSIFICACAO_FISCAL")}}),
                                  {"CODIGO_CLIENTE", "RAZAO_SOCIAL"});
               }, 90),
        codigo(u"Situação Tributária"_s, "CODIGO_SITUACAO_PIS_COFINS", "DBEdit_Situacao",
               [this](CampoCodificado&) {
                   if (!SaiSituacao()) throw platform::Abort();
               },
               [ouLimpa] { return ouLimpa(pesquisa(kSituacoesPisCofins), {"CODIGO_SITUACAO_PIS_COFINS", "DESC_SITUACAO_TRIBUTARIA"}); }),
        taxa(u"Alíquota PIS"_s, "ALIQUOTA_PIS", "DBEdit_AliquotaPis"),
        taxa(u"Alíquota COFINS"_s, "ALIQUOTA_COFINS", "DBEdit_AliquotaCofins", true),
        codigo(u"Natureza Receita Não Tributada"_s, "CODIGO_NATUREZA_RECEITA", "DBEdit_Natureza",
               [this](CampoCodificado& c) {
                   editando(q_);
                   const QString natureza = Campo(q_, "CODIGO_NATUREZA_RECEITA").AsString().trimmed();
                   // A null pointer stands for an emptied field, and a query without a row for an
                   // unknown code. Both clear the nature below, but only the second is reported
                   // and holds the focus.
                   QSqlQuery* n = nullptr;
                   if (!natureza.isEmpty())
                       n = &consulta(u"SELECT ID_NATUREZA_RECEITA_PIS_COFINS, SUBSTR(OBSERVACAO, 1, 250)"
                                     "  FROM KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS"
                                     " WHERE CODIGO_SITUACAO_PIS_COFINS = $1 AND CODIGO_NATUREZA_RECEITA = $2"_s,
                                     {Campo(q_, "CODIGO_SITUACAO_PIS_COFINS").AsString(), natureza});
                   if (!n || !n->next()) {
                       // Emptied or unknown: the row keeps no nature.
                       for (const char* f : {"ID_NATUREZA_RECEITA_PIS_COFINS", "CODIGO_NATUREZA_RECEITA", "OBS_NATUREZA_RECEITA"})
                           Campo(q_, f).Clear();
                       if (!n) return;
                       mensagem(u"ATENÇÃO: A Natureza Receita Não Tributada informada é inválida!"_s, ui::MsgDlgType::Information);
                       c.Edit->setFocus(Qt::OtherFocusReason);
                       throw platform::Abort();
                   }
                   Campo(q_, "ID_NATUREZA_RECEITA_PIS_COFINS").SetValue(n->value(0));
                   Campo(q_, "OBS_NATUREZA_RECEITA").SetValue(n->value(1));
               },
               [this, ouLimpa] {
                   // The list is limited to the row's situation, as in the lookup on exit. Giving
                   // up the search clears id, code and text together, so no id remains without its
                   // code.
                   return ouLimpa(pesquisa(u"SELECT CODIGO_NATUREZA_RECEITA \"Código\", SUBSTR(OBSERVACAO, 1, 250) \"Observação\","
                                           " DESCRICAO \"Descrição\"\n"
                                           "  FROM KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS\n"
                                           " WHERE CODIGO_SITUACAO_PIS_COFINS = :SITUACAO AND UPPER(DESCRICAO) LIKE :wordsearch\n"
                                           " ORDER BY CODIGO_NATUREZA_RECEITA"_s,
                                           {{u"SITUACAO"_s, Campo(q_, "CODIGO_SITUACAO_PIS_COFINS").AsString()}}),
                                  {"ID_NATUREZA_RECEITA_PIS_COFINS", "CODIGO_NATUREZA_RECEITA", "OBS_NATUREZA_RECEITA"});
               }),
        codigo(u"Observação PIS/COFINS"_s, "ID_OBSERVACAO_PIS_COFINS", "DBEdit_Observacao",
               [this](CampoCodificado& c) { saiObservacao(q_, "ID_OBSERVACAO_PIS_COFINS", "DESC_OBSERVACAO", c); },
               pesquisaObservacao(q_, "ID_OBSERVACAO_PIS_COFINS", "DESC_OBSERVACAO")),
    });
    poeCampos(this, *Campos);
    Cliente = Campos->codificado(u"DBEdit_Cliente"_s);
    ui::DigitsOnly(Cliente->Edit);
    Situacao = Campos->codificado(u"DBEdit_Situacao"_s);
    Natureza = Campos->codificado(u"DBEdit_Natureza"_s);
    Observacao = Campos->codificado(u"DBEdit_Observacao"_s);
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_Cliente"_s, "RAZAO_SOCIAL");
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_Situacao"_s, "DESC_SITUACAO_TRIBUTARIA");
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_Natureza"_s, "OBS_NATUREZA_RECEITA");
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_Observacao"_s, "DESC_OBSERVACAO");
    DBEdit_AliquotaPis = Campos->get<ui::DBCurrencyEdit>("DBEdit_AliquotaPis");
    DBEdit_AliquotaCofins = Campos->get<ui::DBCurrencyEdit>("DBEdit_AliquotaCofins");
    ClientLayout()->addStretch(1);
    FirstTabField = Cliente->Edit;

    // The key comes from the sequence at insert and the link from the classification shown in the
    // detail screen. Rates start at 0, so they need not be typed for a situation that closes them.
    q_.AfterInsert = [this](DataSet& q) {
        Campo(q, "ID_CF_CLIENTE").SetAsFloat(ProximoSequencial(u"korva_fis.sq_cf_cliente"_s));
        Campo(q, "ID_CLASSIFICACAO_FISCAL").SetValue(Valor(detalhe_.Classificacao(), "ID_CLASSIFICACAO_FISCAL"));
        Campo(q, "ALIQUOTA_PIS").SetAsFloat(0);
        Campo(q, "ALIQUOTA_COFINS").SetAsFloat(0);
    };
    q_.AfterOpen = [](DataSet& q) {
        for (const char* f : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS"}) Campo(q, f).DisplayFormat = u"##0.00"_s;
    };
    q_.BeforePost = [this](DataSet& q) {
        // para does not return: it shows the message, moves the focus and throws Abort. The checks
        // below can therefore follow one another without else, and each may rely on the earlier
        // ones having passed.
        const auto para = [](const QString& texto, QWidget* foco, ui::MsgDlgType tipo = ui::MsgDlgType::Information) {
            mensagem(texto, tipo);
            if (foco) foco->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        };
        // A client code of 0 is treated like a missing one.
        if (framework::Vazio(Valor(q, "CODIGO_CLIENTE")) || Campo(q, "CODIGO_CLIENTE").AsFloat() == 0)
            para(u"ATENÇÃO: É necessário informar o campo Cliente! Por favor verifique."_s, Cliente->Edit);
        if (framework::Vazio(Valor(q, "CODIGO_SITUACAO_PIS_COFINS")))
            para(u"ATENÇÃO: É necessário informar o campo Situacao Tributária! Por favor verifique."_s, Situacao->Edit);
        // Whether the nature is required is read from the editor's enabled state, which
        // SaiSituacao sets, so that method must have run since the situation last changed. Here an
        // open field is always compulsory, while the CFOP dialog also allows an optional one.
        if (Natureza->Edit->isEnabled()
            && (framework::Vazio(Valor(q, "ID_NATUREZA_RECEITA_PIS_COFINS")) || Campo(q, "ID_NATUREZA_RECEITA_PIS_COFINS").AsFloat() == 0))
            para(u"ATENÇÃO: É necessário informar o campo Natureza Receita Não Tributada! Por favor verifique."_s, Natureza->Edit);
        // An emptied rate is saved as 0 rather than null.
        for (const char* f : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS"})
            if (Campo(q, f).IsNull()) Campo(q, f).SetAsFloat(0);
        // Refused on a change too: the table holds one row per client.
        if (repetido(static_cast<db::Query&>(q), u"KORVA_FIS.CLASSIFICACAO_FISCAL_CLIENTE"_s, u"ID_CF_CLIENTE"_s, "CODIGO_CLIENTE"))
            para(u"ATENÇÃO: O Cliente informado já foi cadastrado! Selecione outro cliente ou altere o registro existente."_s, Cliente->Edit,
                 ui::MsgDlgType::Confirmation);
    };
    resize(680, 300);
}

// Works like its namesake in the CFOP dialog, but this row has no CFOP, so the situation is looked
// up by its code alone, whatever its operation.
bool TF_ClassificacaoFiscalDetalheCliente::SaiSituacao()
{
    const QString codigo = Campo(q_, "CODIGO_SITUACAO_PIS_COFINS").AsString().trimmed();
    bool habilita = true;
    if (!codigo.isEmpty()) {
        const auto s = RetornaCampos(u"KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"_s, u"DESCRICAO,CODIGO_TIPO_TRIBUTACAO,TRIBUTADO_ALIQUOTA_ZERO"_s,
                                     u"CODIGO_SITUACAO_PIS_COFINS"_s, {}, codigo);
        if (!s) {
            mensagem(u"Situação Tributária não cadastrada!"_s, ui::MsgDlgType::Information);
            // On an unknown code the old description is removed so it does not stand beside the
            // wrong code. The typed code itself stays for correction.
            editando(q_);
            Campo(q_, "DESC_SITUACAO_TRIBUTARIA").Clear();
            Situacao->Edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (Campo(q_, "DESC_SITUACAO_TRIBUTARIA").AsString() != s->ParamByName(u"DESCRICAO"_s).AsString()) {
            editando(q_);
            Campo(q_, "DESC_SITUACAO_TRIBUTARIA").SetAsString(s->ParamByName(u"DESCRICAO"_s).AsString());
        }
        // Both conditions must hold for the rates to stay open: the type is not 2 and the
        // zero-rate flag is not 1.
        habilita = s->ParamByName(u"CODIGO_TIPO_TRIBUTACAO"_s).AsString() != u"2"_s
                   && s->ParamByName(u"TRIBUTADO_ALIQUOTA_ZERO"_s).AsString() != u"1"_s;
    } else if (!Campo(q_, "DESC_SITUACAO_TRIBUTARIA").IsNull()) {
        editando(q_);
        Campo(q_, "DESC_SITUACAO_TRIBUTARIA").Clear();
    }
    regraAliquotas(q_, habilita, {DBEdit_AliquotaPis, DBEdit_AliquotaCofins});
    // An enabled nature field also makes the nature compulsory in BeforePost, so this line decides
    // more than the look of the field.
    const bool natureza = NaturezaReceitaObrigatoria(codigo) != u"N"_s;
    habilitaCodigo(Natureza, natureza);
    // The row is touched only if there is a nature to remove; then id, text and code go together.
    if (!natureza && (!framework::Vazio(Valor(q_, "ID_NATUREZA_RECEITA_PIS_COFINS")) || !framework::Vazio(Valor(q_, "CODIGO_NATUREZA_RECEITA")))) {
        editando(q_);
        for (const char* f : {"ID_NATUREZA_RECEITA_PIS_COFINS", "OBS_NATUREZA_RECEITA", "CODIGO_NATUREZA_RECEITA"}) Campo(q_, f).Clear();
    }
    return true;
}

void TF_ClassificacaoFiscalDetalheCliente::FormShow()
{
    // The situation rules run before the dialog is shown, so the rates and the nature already have
    // the right state. The return value is ignored, and an unknown situation does not keep the
    // dialog from opening.
    ui::guarded([this] { SaiSituacao(); });
    TF_DetailGrid5::FormShow();
    Cliente->Edit->setFocus(Qt::OtherFocusReason);
}

// ---- FCP rates per state -----------------------------------------------------------------------------------

TF_ClassificacaoFiscalDetalheFCP::TF_ClassificacaoFiscalDetalheFCP(TF_Classificacao_Fiscal_Detalhe& detalhe)
    : TF_DetailGrid5(&detalhe), detalhe_(detalhe), q_(detalhe.Q_FCP)
{
    setObjectName(u"F_ClassificacaoFiscalDetalheFCP"_s);
    SetCaption(u"Variações Fundo Combate Pobreza da Classificação Fiscal "_s);
    db::DataSource* ds = &detalhe.DS_FCP;
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"UF"_s, .campo = u"UF"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit_UF"_s, .largura = 50, .tamanho = 2,
         .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisar = [] {
                        return pesquisa(u"SELECT NOME \"Estado\", UF \"UF\" FROM KORVA_MAT.ESTADO\n"
                                        " WHERE UPPER(NOME) LIKE :wordsearch ORDER BY NOME"_s,
                                        {}, 2);
                    },
                    .aoSair = [this](CampoCodificado&) {
                        // An unknown state just has no name.
                        editando(q_);
                        // Unlike the other coded fields, this exit does not throw: a state that is
                        // not found only loses its name, and the focus moves on.
                        const QVariant nome = RetornaCampo(u"KORVA_MAT.ESTADO"_s, u"NOME"_s, u"UF"_s, {}, Campo(q_, "UF").AsString().trimmed());
                        if (framework::Vazio(nome)) Campo(q_, "NOME_ESTADO").Clear();
                        else Campo(q_, "NOME_ESTADO").SetValue(nome);
                    }}},
        taxa(u"Alíquota FCP"_s, "ALIQUOTA_FCP", "DBEdit_AliquotaFCP"),
        taxa(u"Somente se Alíquota ICMS igual"_s, "ALIQUOTA_ICMS", "DBEdit_AliquotaICMS"),
    });
    poeCampos(this, *Campos);
    UF = Campos->codificado(u"DBEdit_UF"_s);
    descricaoNaLinha(*Campos, Client(), ds, u"DBEdit_UF"_s, "NOME_ESTADO");
    ClientLayout()->addStretch(1);
    FirstTabField = UF->Edit;

    // This handler sets no row key, unlike the other dialogs. The duplicate check still works if
    // the key is null, because its comparison treats null as distinct from stored keys. The ICMS
    // rate is left unset, while the FCP rate starts at 0.
    q_.AfterInsert = [this](DataSet& q) {
        Campo(q, "ID_CLASSIFICACAO_FISCAL").SetValue(Valor(detalhe_.Classificacao(), "ID_CLASSIFICACAO_FISCAL"));
        Campo(q, "ALIQUOTA_FCP").SetAsFloat(0);
    };
    q_.AfterOpen = [](DataSet& q) {
        for (const char* f : {"ALIQUOTA_FCP", "ALIQUOTA_ICMS"}) Campo(q, f).DisplayFormat = u"##0.00"_s;
    };
    q_.BeforePost = [this](DataSet& q) {
        // The 0 given at insert does not pass here, so the user has to type a rate before the row
        // can be saved.
        if (Campo(q, "ALIQUOTA_FCP").IsNull() || Campo(q, "ALIQUOTA_FCP").AsFloat() == 0) {
            mensagem(u"ATENÇÃO: É necessário informar o campo \"% Aliquota\"! Por favor verifique."_s, ui::MsgDlgType::Information);
            throw platform::Abort();
        }
        // Refused on a change too: one row per classification and state.
        if (repetido(static_cast<db::Query&>(q), u"KORVA_FIS.CLASSIFICACAO_FISCAL_FCP"_s, u"ID_CLASSIFICACAO_FISCAL_FCP"_s, "UF")) {
            // The message names the classification by id and description, for example "(12)
            // Bebidas.", taken from the detail screen's current classification.
            db::Query& c = detalhe_.Classificacao();
            mensagem(u"ATENÇÃO: A UF informada já foi cadastrada para Classificação Fiscal: ("_s + Campo(c, "ID_CLASSIFICACAO_FISCAL").AsString()
                         + u") "_s + Campo(c, "DESCRICAO").AsString() + u"."_s,
                     ui::MsgDlgType::Warning);
            UF->Edit->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
    };
    resize(560, 220);
}

void TF_ClassificacaoFiscalDetalheFCP::FormShow()
{
    // No field here depends on another, so there are no rules to apply before the dialog is shown;
    // the focus is set last, after the base class has done its work.
    TF_DetailGrid5::FormShow();
    UF->Edit->setFocus(Qt::OtherFocusReason);
}

} // namespace korva::fiscal
