/*
 * Keeps the ICMS groups and their rules: a list of groups, a form for one group with its rule
 * grid, a printed rule list and a dialog that copies a rule within its group. The list owns the
 * group query and the group form works on it by reference, while the rules have a cached query of
 * their own, filled by the key of the current group. A group gets its key from the database, so a
 * new one is stored and read back before its first rule opens. Deleting and copying go straight to
 * the table in a transaction, and the rules are then read again.
 */
#include "fiscal/GrupoIcms.h"

#include "fiscal/GrupoIcmsItem.h"
#include "framework/Globais.h"
#include "framework/Listagem.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DotAsComma.h"
#include "platform/ui/Edits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using db::DataSet;

namespace {

void mensagem(const QString& texto, ui::MsgDlgType tipo = ui::MsgDlgType::Information)
{
    ui::Dialogs::MessageDlg(texto, tipo, ui::mbOK);
}

// Runs a lookup whose single parameter must be called :valor and returns the first column of the
// first row. No row gives an empty string, which clears a caption and which SpeedButton5Click
// takes as "code not found".
QString descricao(const QString& sql, const QVariant& valor)
{
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(sql);
    q.ParamByName(u"valor"_s).SetValue(valor);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

} // namespace

void RegistraGrupoIcms()
{
    // Only the way to build the form is registered here; the form itself is created when the
    // function is called with its owner.
    RegistraCadastro(u"TF_Grupo_Icms"_s, u"Grupo Icms"_s, [](QWidget* dono) { return ui::Form::Create<TF_Grupo_Icms>(dono); });
}

// ---- the list ---------------------------------------------------------------------

namespace {
// A failed post of a group leaves none of the changes not yet applied to be sent later.
void Q_Grupo_IcmsPostError(DataSet& q) { q.CommitUpdates(); }
} // namespace

// The base class is built before the two members it is handed, so its constructor may keep the
// references but must not use the query or the source yet.
TF_Grupo_Icms::TF_Grupo_Icms(QWidget* owner)
    : TF_Cadastro(owner, Q_Grupo_Icms, DS_Grupo_Icms), Q_Grupo_Icms(u"Data_Base"_s), DS_Grupo_Icms(&Q_Grupo_Icms)
{
    setObjectName(u"F_Grupo_Icms"_s);
    SetCaption(u"Grupo Icms"_s);
    Q_Grupo_Icms.Name = u"Q_Grupo_Icms"_s;
    Q_Grupo_Icms.SQL().SetText(u"select * from (\n"
                                "SELECT SEQUENCIAL_GRUPO_ICMS, CODIGO_GRUPO_ICMS, DESCRICAO FROM KORVA_VEN.V_GRUPO_ICMS\n"
                                ") X\n"
                                "/* Clausula WHERE */\n"
                                "/* Clausula ORDER BY */\n"
                                "ORDER BY CODIGO_GRUPO_ICMS"_s);
    // Rows are read from a view and written to the table, so a post is held in the cache and sent
    // through the three statements of Upd_Grupo_Icms.
    Q_Grupo_Icms.SetCachedUpdates(true);
    Q_Grupo_Icms.SetUpdateObject(&Upd_Grupo_Icms);
    // The key is not among the inserted columns: the database gives it. The row in memory
    // therefore keeps 0 until it is read again, which GravaGrupoNovo relies on.
    Upd_Grupo_Icms.InsertSQL().SetText(
        u"insert into KORVA_VEN.GRUPO_ICMS (CODIGO_GRUPO_ICMS, DESCRICAO) values (:CODIGO_GRUPO_ICMS, :DESCRICAO)"_s);
    // OLD_ stands for the value as it was read, so the row is found by its stored key whatever the
    // form has changed.
    Upd_Grupo_Icms.ModifySQL().SetText(u"update KORVA_VEN.GRUPO_ICMS set CODIGO_GRUPO_ICMS = :CODIGO_GRUPO_ICMS, DESCRICAO = :DESCRICAO\n"
                                        " where SEQUENCIAL_GRUPO_ICMS = :OLD_SEQUENCIAL_GRUPO_ICMS"_s);
    Upd_Grupo_Icms.DeleteSQL().SetText(
        u"delete from KORVA_VEN.GRUPO_ICMS where SEQUENCIAL_GRUPO_ICMS = :OLD_SEQUENCIAL_GRUPO_ICMS"_s);
    // Not numbered until the database has it.
    Q_Grupo_Icms.OnNewRecord = [](DataSet& q) { Campo(q, "SEQUENCIAL_GRUPO_ICMS").SetAsInteger(0); };
    // A code once only, on insert and on change.
    Q_Grupo_Icms.BeforePost = [](DataSet& q) {
        // The table wants a code and a description: a row without one cannot be posted.
        for (const auto& [campo, rotulo] : {std::pair{"CODIGO_GRUPO_ICMS", u"Grupo Icms"_s}, std::pair{"DESCRICAO", u"Descrição"_s}})
            if (Campo(q, campo).AsString().trimmed().isEmpty()) {
                // Pending changes are dropped before the error is raised; otherwise the refused
                // row would stay in the cache and go out with the next one.
                Q_Grupo_IcmsPostError(q);
                platform::raise(u"O campo '%1' deve ter um valor"_s.arg(rotulo));
            }
        // A query of its own looks for the code, so the position and the editing state of the
        // group query stay untouched.
        db::Query outro(u"Data_Base"_s);
        outro.SQL().SetText(u"SELECT 1 FROM KORVA_VEN.GRUPO_ICMS WHERE CODIGO_GRUPO_ICMS = :CODIGO\n"
                             "   AND SEQUENCIAL_GRUPO_ICMS <> :CHAVE"_s);
        outro.ParamByName(u"CODIGO"_s).SetAsInteger(Campo(q, "CODIGO_GRUPO_ICMS").AsInteger());
        // The row's own key is left out of the search. Changing group 12 and keeping its code 7
        // finds nothing, while a new group with code 7 has key 0, which excludes no numbered row,
        // and so meets group 12.
        outro.ParamByName(u"CHAVE"_s).SetAsFloat(Campo(q, "SEQUENCIAL_GRUPO_ICMS").AsFloat());
        outro.Open();
        if (outro.IsEmpty()) return;
        mensagem(u"Atenção já existe Grupo de ICMS com o código "_s + Campo(q, "CODIGO_GRUPO_ICMS").AsString() +
                 u" ! Por favor verifique"_s);
        // The user has already read the message, so the post is stopped with the silent exception
        // instead of a second error text.
        throw platform::Abort();
    };
    DBGrid1 = Grade("DBGrid1", {{u"CODIGO_GRUPO_ICMS"_s, u"Grupo Icms"_s, 90}, {u"DESCRICAO"_s, u"Descrição"_s, 400}});
    // The group form receives this list and shares its query. F_Grupo_Icms_Detalhe casts to the
    // type made here, so both have to change together.
    CriaRegistro = [this] { return ui::Form::Create<TF_Grupo_Icms_Detalhe>(*this); };
    B_Print->setEnabled(true);
    resize(640, 460);
}

// An unchecked cast: it holds as long as CriaRegistro creates this type. A null Registro stays
// null, so callers must allow for no open form.
TF_Grupo_Icms_Detalhe* TF_Grupo_Icms::F_Grupo_Icms_Detalhe() const { return static_cast<TF_Grupo_Icms_Detalhe*>(Registro); }

// ---- the group form -------------------------------------------------------------------

namespace {

// The table columns a rule writes. The constructor of the group form builds both the insert and
// the modify statement from this one list, so a new column is added here once; its name must match
// the field, since the parameter is the column name with a colon before it.
const char* const kColunasRegra[] = {
    "SEQUENCIAL_ITEM_GRUPO_ICMS", "SEQUENCIAL_GRUPO_ICMS", "DESTINO", "SEQUENCIAL_CATEGORIA_PEDIDO",
    "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA", "ALIQUOTA", "REDUCAO", "OBSERVACAO", "GERA_COMISSAO",
    "GERA_CONTAS_RECEBER", "GERA_SAIDA_ESTOQUE", "REGIME_RICMS_DECRETO_49113", "DESCONTO_SUFRAMA", "IVA_INCISO",
    "DESCONTA_ICMS_ISENTO", "ALIQUOTA_DESCONTO_ICMS_ISENTO", "AGREGAR_IPI_ICMS", "ICMS_DIFERIDO",
    "CALCULA_ICMSST_RETIDO_ANT", "ALIQUOTA_FUNDEINFRA", "POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS",
    "DEDUZ_ICMS_BASE_COFINS", "DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_COFINS", "MARGEM_LUCRO", "REDUCAO_SUBSTITUICAO",
    "ANULACAO_PROPORCIONAL", "ICMS_INTERNO", "MARGEM_LUCRO_SSN", "REDUCAO_SUBSTITUICAO_SSN", "ANULACAO_PROPORCIONAL_SSN",
    "ICMS_INTERNO_SSN", "CALCULA_ICMSST_RETIDO_SSN", "MARGEM_LUCRO_SSC", "REDUCAO_SUBSTITUICAO_SSC",
    "ANULACAO_PROPORCIONAL_SSC", "ICMS_INTERNO_SSC", "CALCULA_ICMSST_RETIDO_SSC", "POSSUI_EXCEC_SIMPLES_NACIONAL",
    "CST_SIMPLES_NACIONAL", "ALIQUOTA_SIMPLES_NACIONAL", "REDUCAO_SIMPLES_NACIONAL", "OBSERVACAO_SIMPLES_NACIONAL",
    "RETENCAO_SIMPLES_NACIONAL", "PRESUMIDO_SIMPLES_NACIONAL", "ICMS_DIFERIDO_SIMPLES_NACIONAL", "CST_CONSUMIDOR_FINAL",
    "ALIQUOTA_CONSUMIDOR_FINAL", "REDUCAO_CONSUMIDOR_FINAL", "OBSERVACAO_CONSUMIDOR_FINAL",
    "ICMS_DIFERIDO_CONSUMIDOR_FINAL", "IVA", "ICMS_INTERNO_DESTINO", "ICMS_OPERACAO", "REDUCAO_ST_ANTECIPADO",
    "GERAR_TITULO_PAGAR_ICMSST_ANT", "TIPO_DOCUMENTO_ICMSST_ANTEC", "CODIGO_DAE", "ALIQUOTA_INTERNA_DEST_DIFAL",
    "ALIQ_INT_REDUCAO_DEST_DIFAL", "TIPO_FUNDO_POBREZA_DIFAL", "ALIQUOTA_FUNDO_POBREZA_DIFAL",
    "FORMA_DIFAL_CONSUMIDOR_FINAL", "FORMA_DIFAL_NAO_CONTRIBUINTE", "GERAR_TITULO_PAGAR_RETENCAO", "ALIQUOTA_RETENCAO",
    "EMPRESA_LOCAL_RETENCAO", "ESPECIE_RETENCAO", "FORNECEDOR_RETENCAO", "CONTA_CONTABIL_RETENCAO",
    "OBJETO_CUSTO_RETENCAO", "ALIQUOTA_CREDITO_PRESUMIDO", "ALIQUOTA_CREDITO_PRESUMIDO_MT",
    "ALIQUOTA_DESONERACAO_BENEFICIO", "ALIQUOTA_FUNDERSUL", "GERAR_TITULO_PAGAR_FUNDERSUL", "EMPRESA_LOCAL_FUNDERSUL",
    "ESPECIE_FUNDERSUL", "FORNECEDOR_FUNDERSUL", "CONTA_CONTABIL_FUNDERSUL", "OBJETO_CUSTO_FUNDERSUL",
    "OPERACAO_ST_DIEF", "OPERACAO_ST_DIEF_SEM"};

// What an empty parameter becomes inside the insert and the modify statements.
QString parametro(const QString& c, bool insere)
{
    // Gives the text that stands for the column's value. MARGEM_LUCRO becomes
    // COALESCE(:MARGEM_LUCRO, 0) in both statements, REDUCAO_ST_ANTECIPADO gets its COALESCE only
    // in the insert, and ALIQUOTA stays :ALIQUOTA, so that an empty rate is stored as null.
    const QString p = u":"_s + c;
    // These never reach the table as null, neither on insert nor on change.
    static const QStringList zeroSempre = {u"MARGEM_LUCRO"_s, u"REDUCAO_SUBSTITUICAO"_s, u"ICMS_INTERNO"_s,
                                           u"ANULACAO_PROPORCIONAL"_s, u"CALCULA_ICMSST_RETIDO_ANT"_s,
                                           u"POSSUI_EXCEC_SIMPLES_NACIONAL"_s};
    // Filled with zero on insert only; a later change that empties one of them stores the null.
    static const QStringList zeroInsere = {u"REDUCAO_ST_ANTECIPADO"_s, u"CALCULA_ICMSST_RETIDO_SSN"_s,
                                           u"CALCULA_ICMSST_RETIDO_SSC"_s};
    // The destination is stored without outer blanks and in capitals, " sp " as "SP". The copy
    // dialog compares DESTINO for equality with text prepared in the same way, so the two have to
    // agree.
    if (c == u"DESTINO"_s) return u"UPPER(TRIM(:DESTINO))"_s;
    if (zeroSempre.contains(c) || (insere && zeroInsere.contains(c))) return u"COALESCE(%1, 0)"_s.arg(p);
    // The letters used here and on the next line are the ones AfterInsert puts in a new rule. A
    // change that empties the field falls back to them, while an insert passes the field as it
    // stands.
    if (!insere && c == u"FORMA_DIFAL_NAO_CONTRIBUINTE"_s) return u"COALESCE(%1, 'U')"_s.arg(p);
    if (!insere && c == u"FORMA_DIFAL_CONSUMIDOR_FINAL"_s) return u"COALESCE(%1, 'N')"_s.arg(p);
    return p;
}

} // namespace

// Q_Grupo_Icms is a reference to the list's query, not a second one: moving, editing or reopening
// it here does the same to the list, which must outlive this form.
TF_Grupo_Icms_Detalhe::TF_Grupo_Icms_Detalhe(TF_Grupo_Icms& lista)
    : TF_DetailGrid2(&lista), Lista(lista), Q_Grupo_Icms(lista.Q_Grupo_Icms), Q_Item_Grupo_Icms(u"Data_Base"_s),
      DS_Item_Grupo_Icms(&Q_Item_Grupo_Icms)
{
    setObjectName(u"F_Grupo_Icms_Detalhe"_s);
    SetCaption(u"Grupo Icms Detalhe"_s);
    // The two edits are bound to the list's data source, so what is typed goes into the current
    // row of the list.
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.DS_Grupo_Icms, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"CODIGO_GRUPO_ICMS"_s, .nome = u"DBEdit1"_s, .largura = 90, .tamanho = 12},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 100},
    });
    ClientLayout()->addLayout(Campos->layout());
    FirstTabField = Campos->controle(u"DBEdit1"_s);

    // The rules.
    Q_Item_Grupo_Icms.Name = u"Q_Item_Grupo_Icms"_s;
    // The view adds names and descriptions, such as NOME, that the table statements below do not
    // write. The grid, the copy dialog and the formats in AfterOpen read their fields from this
    // select.
    Q_Item_Grupo_Icms.SQL().SetText(u"SELECT /*PRG# 4433*/ *\n"
                                     "  FROM KORVA_VEN.V_ITEM_GRUPO_ICMS\n"
                                     " WHERE SEQUENCIAL_GRUPO_ICMS = :sequencial_grupo_icms\n"
                                     "/* Clausula ORDER BY */\n"
                                     " ORDER BY DESTINO, SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_NATUREZA_OPERACAO,"
                                     " CODIGO_SITUACAO_TRIBUTARIA, NOME"_s);
    // As with the groups, rule edits wait in the cache and reach ITEM_GRUPO_ICMS through
    // Upd_Item_Grupo_Icms.
    Q_Item_Grupo_Icms.SetCachedUpdates(true);
    Q_Item_Grupo_Icms.SetUpdateObject(&Upd_Item_Grupo_Icms);
    // The three lists grow in one loop, so column names and values keep the same order, which an
    // insert needs to match them by position.
    QStringList colunas, insere, modifica;
    for (const char* c : kColunasRegra) {
        const QString n = QString::fromLatin1(c);
        colunas << n;
        insere << parametro(n, true);
        // The key is left out of the set list because it identifies the row in the where clause.
        // DESTINO, for example, adds "DESTINO = UPPER(TRIM(:DESTINO))".
        if (n != u"SEQUENCIAL_ITEM_GRUPO_ICMS"_s) modifica << n + u" = "_s + parametro(n, false);
    }
    Upd_Item_Grupo_Icms.InsertSQL().SetText(u"insert into KORVA_VEN.ITEM_GRUPO_ICMS (%1)\nvalues (%2)"_s.arg(
        colunas.join(u", "_s), insere.join(u", "_s)));
    Upd_Item_Grupo_Icms.ModifySQL().SetText(u"update KORVA_VEN.ITEM_GRUPO_ICMS\n   set "_s + modifica.join(u",\n       "_s) +
                                            u"\n where SEQUENCIAL_ITEM_GRUPO_ICMS = :OLD_SEQUENCIAL_ITEM_GRUPO_ICMS"_s);
    Upd_Item_Grupo_Icms.DeleteSQL().SetText(
        u"delete from KORVA_VEN.ITEM_GRUPO_ICMS where SEQUENCIAL_ITEM_GRUPO_ICMS = :OLD_SEQUENCIAL_ITEM_GRUPO_ICMS"_s);
    // The parameter is set at each opening from the group current at that moment, so nobody who
    // reopens the rules has to pass the key. For a group not yet stored it is 0.
    Q_Item_Grupo_Icms.BeforeOpen = [this](DataSet&) {
        Q_Item_Grupo_Icms.ParamByName(u"sequencial_grupo_icms"_s).SetAsFloat(Campo(Q_Grupo_Icms, "SEQUENCIAL_GRUPO_ICMS").AsFloat());
    };
    // Formats belong to the fields, so they are set once the query is open. They change what is
    // shown, not what is stored.
    Q_Item_Grupo_Icms.AfterOpen = [](DataSet& q) {
        // A 0 in the format prints a digit in any case and a # only where the number has one: 18
        // shows two decimals, 18.125 shows three.
        Campo(q, "ALIQUOTA").DisplayFormat = u",0.00########"_s;
        for (const char* c : {"REDUCAO", "REDUCAO_SUBSTITUICAO", "REDUCAO_ST_ANTECIPADO", "ICMS_DIFERIDO",
                              "ICMS_DIFERIDO_SIMPLES_NACIONAL", "ICMS_DIFERIDO_CONSUMIDOR_FINAL", "ALIQUOTA_FUNDEINFRA"})
            Campo(q, c).DisplayFormat = u",0.0000"_s;
        Campo(q, "ANULACAO_PROPORCIONAL").DisplayFormat = u",0.000"_s;
        // Stored with four places: the rate's two and the ones it holds beyond.
        Campo(q, "ALIQUOTA_FUNDERSUL").DisplayFormat = u",0.00##"_s;
        for (const char* c : {"MARGEM_LUCRO", "ICMS_INTERNO", "DESCONTO_SUFRAMA", "IVA", "ICMS_INTERNO_DESTINO", "ICMS_OPERACAO",
                              "ALIQUOTA_DESCONTO_ICMS_ISENTO", "ALIQUOTA_CREDITO_PRESUMIDO_MT", "ALIQUOTA_INTERNA_DEST_DIFAL",
                              "ALIQ_INT_REDUCAO_DEST_DIFAL", "ALIQUOTA_FUNDO_POBREZA_DIFAL", "ALIQUOTA_CONSUMIDOR_FINAL",
                              "REDUCAO_CONSUMIDOR_FINAL", "ALIQUOTA_DESONERACAO_BENEFICIO", "ALIQUOTA_SIMPLES_NACIONAL",
                              "REDUCAO_SIMPLES_NACIONAL", "RETENCAO_SIMPLES_NACIONAL", "PRESUMIDO_SIMPLES_NACIONAL",
                              "MARGEM_LUCRO_SSN", "REDUCAO_SUBSTITUICAO_SSN", "ANULACAO_PROPORCIONAL_SSN", "ICMS_INTERNO_SSN",
                              "MARGEM_LUCRO_SSC", "REDUCAO_SUBSTITUICAO_SSC", "ANULACAO_PROPORCIONAL_SSC", "ICMS_INTERNO_SSC"})
            Campo(q, c).DisplayFormat = u",0.00"_s;
    };
    // Unlike a group, a rule takes its key from the sequence as soon as it is inserted, and the
    // insert statement sends it. The group key must be real by now, which abreRegra ensures by
    // calling GravaGrupoNovo first.
    Q_Item_Grupo_Icms.AfterInsert = [this](DataSet& q) {
        Campo(q, "SEQUENCIAL_ITEM_GRUPO_ICMS").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_ITEM_GRUPO_ICMS"_s));
        Campo(q, "SEQUENCIAL_GRUPO_ICMS").SetAsInteger(Campo(Q_Grupo_Icms, "SEQUENCIAL_GRUPO_ICMS").AsInteger());
        // Flags and rates start at zero instead of null. ALIQUOTA is not in the list, so a new
        // rule has no rate until one is entered.
        for (const char* c :
             {"REDUCAO", "REDUCAO_ST_ANTECIPADO", "GERA_COMISSAO", "GERA_CONTAS_RECEBER", "GERA_SAIDA_ESTOQUE",
              "REGIME_RICMS_DECRETO_49113", "DESCONTO_SUFRAMA", "ALIQUOTA_RETENCAO", "GERAR_TITULO_PAGAR_RETENCAO", "IVA",
              "ICMS_INTERNO_DESTINO", "ICMS_OPERACAO", "GERAR_TITULO_PAGAR_ICMSST_ANT", "DESCONTA_ICMS_ISENTO",
              "ALIQUOTA_DESCONTO_ICMS_ISENTO", "AGREGAR_IPI_ICMS", "ALIQUOTA_CREDITO_PRESUMIDO_MT", "ALIQUOTA_INTERNA_DEST_DIFAL",
              "ALIQ_INT_REDUCAO_DEST_DIFAL", "ALIQUOTA_FUNDO_POBREZA_DIFAL", "ALIQUOTA_DESONERACAO_BENEFICIO", "ALIQUOTA_FUNDERSUL",
              "GERAR_TITULO_PAGAR_FUNDERSUL", "CALCULA_ICMSST_RETIDO_ANT", "POSSUI_EXCEC_SIMPLES_NACIONAL",
              "RETENCAO_SIMPLES_NACIONAL", "PRESUMIDO_SIMPLES_NACIONAL", "MARGEM_LUCRO_SSN", "REDUCAO_SUBSTITUICAO_SSN",
              "ANULACAO_PROPORCIONAL_SSN", "ICMS_INTERNO_SSN", "MARGEM_LUCRO_SSC", "REDUCAO_SUBSTITUICAO_SSC",
              "ANULACAO_PROPORCIONAL_SSC", "ICMS_INTERNO_SSC", "CALCULA_ICMSST_RETIDO_SSN", "CALCULA_ICMSST_RETIDO_SSC",
              "ICMS_DIFERIDO", "ICMS_DIFERIDO_SIMPLES_NACIONAL", "ICMS_DIFERIDO_CONSUMIDOR_FINAL",
              "POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS", "DEDUZ_FECP_BASE_PIS", "DEDUZ_ICMS_BASE_COFINS",
              "DEDUZ_FECP_BASE_COFINS", "ALIQUOTA_FUNDEINFRA"})
            Campo(q, c).SetAsInteger(0);
        // The next four letters are starting values the user can change. The last two are also
        // what the modify statement falls back to when those fields are emptied.
        Campo(q, "TIPO_FUNDO_POBREZA_DIFAL").SetAsString(u"G"_s);
        Campo(q, "TIPO_DOCUMENTO_ICMSST_ANTEC").SetAsString(u"G"_s);
        Campo(q, "FORMA_DIFAL_NAO_CONTRIBUINTE").SetAsString(u"U"_s);
        Campo(q, "FORMA_DIFAL_CONSUMIDOR_FINAL").SetAsString(u"N"_s);
    };
    // The checks of a rule live in its item form. The pointer is set only while abreRegra has that
    // form open; a post at another time goes through without them.
    Q_Item_Grupo_Icms.BeforePost = [this](DataSet& q) {
        if (F_Grupo_Icms_Item) F_Grupo_Icms_Item->AntesDeGravar(q);
    };

    auto* linha = new QHBoxLayout;
    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_Item_Grupo_Icms);
    // Cells cannot be typed in: a rule is changed through the item form, where AntesDeGravar gets
    // to see it before the post.
    DBGrid1->SetReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be marked at once, which is why the copy first makes sure that just one is.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->SetColumns({{u"DESTINO"_s, u"Destino"_s, 55},
                         {u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"Categoria Pedido"_s, 105},
                         {u"CODIGO_NATUREZA_OPERACAO"_s, u"Nat. Operação"_s, 90},
                         {u"CODIGO_SITUACAO_TRIBUTARIA"_s, u"Situação Trib."_s, 90},
                         {u"NOME"_s, u"Nome"_s, 200},
                         {u"ALIQUOTA"_s, u"Alíquota"_s, 65},
                         {u"REDUCAO"_s, u"Redução"_s, 65}});
    DBGrid1->OnDblClick = [this](QObject*) { b_modifica->Click(); };
    DBGrid1->OnTitleClick = [](ui::DBGrid& g, int coluna) { OrdenaPorColuna(g, coluna); };
    linha->addWidget(DBGrid1, 1);
    auto* botoes = new QVBoxLayout;
    b_adiciona = Botao(Client(), u"b_adiciona"_s, u"A&diciona"_s, u"novo"_s);
    b_modifica = Botao(Client(), u"b_modifica"_s, u"M&odifica"_s, u"altera"_s);
    b_exclui = Botao(Client(), u"b_exclui"_s, u"E&xclui"_s, u"exclui"_s);
    SpeedButton2 = Botao(Client(), u"SpeedButton2"_s, u"&Copiar"_s, u"copia"_s);
    SpeedButton1 = Botao(Client(), u"SpeedButton1"_s, u"&Imprime"_s, u"imprime"_s, 96, u"Imprime relatório de conferência"_s);
    for (auto* b : {b_adiciona, b_modifica, b_exclui, SpeedButton2, SpeedButton1}) botoes->addWidget(b);
    botoes->addStretch(1);
    linha->addLayout(botoes);
    ClientLayout()->addLayout(linha, 1);
    b_adiciona->OnClick = [this](QObject*) { b_adicionaClick(); };
    b_modifica->OnClick = [this](QObject*) { b_modificaClick(); };
    b_exclui->OnClick = [this](QObject*) { b_excluiClick(); };
    SpeedButton2->OnClick = [this](QObject*) { SpeedButton2Click(); };
    SpeedButton1->OnClick = [this](QObject*) { SpeedButton1Click(); };
    // The menu items press the buttons instead of calling the handlers, so both ways in share one
    // path.
    Adiciona1->OnClick = [this](QObject*) { b_adiciona->Click(); };
    Modifica1->OnClick = [this](QObject*) { b_modifica->Click(); };
    Exclui1->OnClick = [this](QObject*) { b_exclui->Click(); };
    resize(880, 520);
}

// The base class shows the form first, then the rules are read for the group now current. The
// parameters and the button states are taken again at each showing, so a form shown a second time
// follows the present settings.
void TF_Grupo_Icms_Detalhe::FormShow()
{
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    TF_DetailGrid2::FormShow();
    ReabreRegras();
    // A parameter that is empty or not a number turns into 0 here, and so do the two that follow.
    plano_contas_unificado = ParametroSistema(u"PLANO_CONTAS_UNIFICADO"_s).toInt();
    utiliza_credito_presumido = ParametroSistema(u"UTILIZA_CREDITO_PRESUMIDO"_s).toInt();
    utiliza_ICMS_ST_antecipado = ParametroSistema(u"UTILIZA_ICMS_ST_ANTECIPADO"_s).toInt();
    // Rights: deleting a rule needs the delete right, copying the insert right.
    b_adiciona->setEnabled(!NO_Insert || !NO_Update);
    // The NO_ flags deny a right, so a button is enabled when they are false. Being allowed to
    // delete but not to update (NO_Delete false, NO_Update true) still leaves this one off, since
    // a rule counts as part of the group being changed.
    b_exclui->setEnabled(!NO_Delete && !NO_Update);
    SpeedButton2->setEnabled(!NO_Insert && !NO_Update);
}

// Closing comes first because opening a query that is already open does nothing: BeforeOpen would
// not run and the rows of the former group would stay.
void TF_Grupo_Icms_Detalhe::ReabreRegras()
{
    Q_Item_Grupo_Icms.Close();
    Q_Item_Grupo_Icms.Open();
}

// Makes sure the group has a real key before a rule refers to it. Returns true when it has one or
// gets one here, and false when the stored group cannot be found again; the caller then gives up.
bool TF_Grupo_Icms_Detalhe::GravaGrupoNovo()
{
    // Zero is what OnNewRecord puts in, so any other key means that the database already has the
    // group.
    if (Campo(Q_Grupo_Icms, "SEQUENCIAL_GRUPO_ICMS").AsFloat() != 0) return true;
    // Read before the query is closed: afterwards the current row may be a different one, and the
    // code is the only handle on the new group.
    const QVariant codigo = Valor(Q_Grupo_Icms, "CODIGO_GRUPO_ICMS");
    Grava();
    Q_Grupo_Icms.Close();
    Q_Grupo_Icms.Open();
    // The code can stand in for the unknown key because BeforePost lets it exist only once.
    if (!Q_Grupo_Icms.Locate(u"codigo_grupo_icms"_s, codigo)) return false;
    // The form was editing when the store interrupted it. It goes back to that state so that the
    // group's fields go on accepting input.
    Q_Grupo_Icms.Edit();
    // The rules had been opened with key 0; this opening uses the key just assigned.
    ReabreRegras();
    return true;
}

// The common path of adding and changing. It stores a new group first, then runs the item form and
// keeps F_Grupo_Icms_Item set for as long as that form lives.
void TF_Grupo_Icms_Detalhe::abreRegra(bool nova)
{
    if (!GravaGrupoNovo()) return;
    // A change needs a current rule, while adding works on an empty list too.
    if (!nova && Q_Item_Grupo_Icms.IsEmpty()) return;
    auto* f = ui::Form::Create<TF_Grupo_Icms_Item>(*this);
    ui::FreeAtExit libera(f);
    F_Grupo_Icms_Item = f;
    // Clears the pointer on every way out, exceptions included. Being declared after libera it is
    // destroyed before it, so F_Grupo_Icms_Item is null by the time the form is freed and
    // BeforePost cannot reach a dead form.
    struct Limpa {
        TF_Grupo_Icms_Item*& f;
        ~Limpa() { f = nullptr; }
    } limpa{F_Grupo_Icms_Item};
    // If the rules are already in insert or edit, the request to add goes on with that open row
    // instead of starting another on top of it.
    if (nova && !Editando(Q_Item_Grupo_Icms))
        f->NovoRegistro(Q_Item_Grupo_Icms);
    else
        f->AlteraRegistro(Q_Item_Grupo_Icms);
}

void TF_Grupo_Icms_Detalhe::b_adicionaClick() { abreRegra(true); }
void TF_Grupo_Icms_Detalhe::b_modificaClick() { abreRegra(false); }

void TF_Grupo_Icms_Detalhe::b_excluiClick()
{
    // Without a current row there is no key to delete, so the question is not even asked.
    if (Q_Item_Grupo_Icms.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    // The key is taken here and captured by value, so the deletion does not depend on where the
    // grid stands.
    const double chave = Campo(Q_Item_Grupo_Icms, "SEQUENCIAL_ITEM_GRUPO_ICMS").AsFloat();
    // The rule and what hangs under it (the keys cascade), in one committed step.
    ExecutaEmTransacao(Q_Item_Grupo_Icms.database(), [chave] {
        db::Query q(u"Data_Base"_s);
        q.SQL().SetText(u"DELETE FROM KORVA_VEN.ITEM_GRUPO_ICMS WHERE SEQUENCIAL_ITEM_GRUPO_ICMS = :SEQUENCIAL_ITEM_GRUPO_ICMS"_s);
        q.ParamByName(u"SEQUENCIAL_ITEM_GRUPO_ICMS"_s).SetAsInteger(static_cast<int>(chave));
        q.ExecSQL();
    });
    // The row was deleted in the table behind the query's back, so it would stay in the grid until
    // the rules are read again.
    ReabreRegras();
}

void TF_Grupo_Icms_Detalhe::SpeedButton2Click()
{
    // A grid without a selection model counts as nothing selected.
    const auto selecionadas = DBGrid1->selectionModel() ? DBGrid1->selectionModel()->selectedRows().size() : 0;
    // The dialog copies the current row, so exactly one marked row leaves no doubt about which
    // rule is meant; with none or with three the user is asked to select one.
    if (selecionadas != 1 || Q_Item_Grupo_Icms.IsEmpty()) {
        mensagem(u"Selecione um registro!!!"_s);
        return;
    }
    auto* f = ui::Form::Create<TF_Grupo_Icms_Detalhe_Copiar>(*this);
    ui::FreeAtExit libera(f);
    f->ShowModal();
}

// ---- the printed rule list ---------------------------------------------------------------

namespace {

// Lays out the rule list: the constructor writes the queries and places the bands, then
// PreparaRelatorio sets the group and opens the main query. The handlers capture this and the
// bands point to the member queries, so the object must stay in place until the pages are made.
class RelatorioGrupoIcms : public TF_Relatorio_Default {
public:
    db::Query Q_Relatorio{u"Data_Base"_s};
    db::Query Q_R_ImpostosAgregados{u"Data_Base"_s};

    RelatorioGrupoIcms()
    {
        // The order has to begin with the group code and the destination, the two columns the
        // report groups by, or a header would come back each time the value returned. The joins
        // keep only rules whose category and tax situation exist. LPAD fills the situation code to
        // three places, so 40 prints as "040".
        Q_Relatorio.SQL().SetText(
            u"SELECT /*PRG# 4433*/ G.SEQUENCIAL_GRUPO_ICMS, G.CODIGO_GRUPO_ICMS, G.DESCRICAO DESC_GRUPO_ICMS, I.DESTINO,\n"
             "       TO_CHAR(I.SEQUENCIAL_CATEGORIA_PEDIDO, 'FM99999999') || ' - ' || C.DESCRICAO DESC_CATEGORIA,\n"
             "       I.SEQUENCIAL_CATEGORIA_PEDIDO, I.CODIGO_NATUREZA_OPERACAO,\n"
             "       LPAD(I.CODIGO_SITUACAO_TRIBUTARIA, 3, '0') || ' - ' || S.DESCRICAO DESC_SITUACAO_TRIBUTARIA,\n"
             "       I.CODIGO_SITUACAO_TRIBUTARIA, I.ALIQUOTA, I.REDUCAO, I.GERA_COMISSAO, I.GERA_CONTAS_RECEBER,\n"
             "       I.GERA_SAIDA_ESTOQUE, SUBSTR(I.OBSERVACAO, 1, 255) OBSERVACAO, I.SEQUENCIAL_ITEM_GRUPO_ICMS\n"
             "  FROM KORVA_VEN.GRUPO_ICMS G\n"
             "  JOIN KORVA_VEN.ITEM_GRUPO_ICMS I ON I.SEQUENCIAL_GRUPO_ICMS = G.SEQUENCIAL_GRUPO_ICMS\n"
             "  JOIN KORVA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = I.SEQUENCIAL_CATEGORIA_PEDIDO\n"
             "  JOIN KORVA_FIS.SITUACAO_TRIBUTARIA S ON S.CODIGO_SITUACAO_TRIBUTARIA = I.CODIGO_SITUACAO_TRIBUTARIA\n"
             " WHERE G.SEQUENCIAL_GRUPO_ICMS = :SEQUENCIAL_GRUPO_ICMS\n"
             " ORDER BY G.CODIGO_GRUPO_ICMS, I.DESTINO, I.SEQUENCIAL_CATEGORIA_PEDIDO, I.CODIGO_NATUREZA_OPERACAO"_s);
        // The additional taxes of one rule. The query is opened again for each printed line, with
        // the key of that line.
        Q_R_ImpostosAgregados.SQL().SetText(
            u"SELECT /*PRG# 4433*/ I.*, T.DESCRICAO DESCRICAO_TIPO_IMPOSTO\n"
             "  FROM KORVA_VEN.ITEM_GRUPO_ICMS_IMPOSTO I\n"
             "  JOIN KORVA_FIS.TIPO_IMPOSTO T ON T.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO\n"
             " WHERE I.SEQUENCIAL_ITEM_GRUPO_ICMS = :SEQUENCIAL_ITEM_GRUPO_ICMS\n"
             " ORDER BY I.ORDEM"_s);
        Relatorio.Title = u"Grupo ICMS"_s;
        // In millimetres: on a sheet 210 mm wide, two margins of 6.35 leave 197.3, the width the
        // columns below are laid out for.
        Relatorio.Margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
        Relatorio.DataSet = &Q_Relatorio;
        QRLabel1->Caption = u"Grupo ICMS"_s;
        QFont negrito = platform::report::reportFont();
        negrito.setBold(true);
        const QFont normal = platform::report::reportFont();

        // Columns in mm across the 197 mm of the page.
        QFont titulo = negrito;
        // Reduced in proportion to the report font, so a 10 point font gives 8.5 here and the
        // columns keep fitting if the base size changes.
        titulo.setPointSizeF(negrito.pointSizeF() * 0.85);
        QFont linha = normal;
        linha.setPointSizeF(normal.pointSizeF() * 0.85);
        // The header is 11 mm high: the group's own line begins at 1 and the column titles at 6,
        // ending at 10.5.
        auto& g1 = Relatorio.addGroup(u"CODIGO_GRUPO_ICMS"_s, 11);
        g1.header().Color = QColor::fromRgb(0xCF, 0xCF, 0xCF); // 13619151
        g1.header().addLabel(1, 1, 28, 4.5, u"Grupo ICMS:"_s, negrito);
        g1.header().addDataText(30, 1, 20, 4.5, Q_Relatorio, u"CODIGO_GRUPO_ICMS"_s, negrito);
        g1.header().addDataText(52, 1, 140, 4.5, Q_Relatorio, u"DESC_GRUPO_ICMS"_s, negrito);
        // The x and width of the text columns repeat those of the detail band, so title and value
        // share their edges: the rate ends at 100 + 16 = 116 in both. The check titles share the
        // centre of their boxes instead: 133.5 + 15 / 2 = 141 and 139.3 + 3.4 / 2 = 141. Moving
        // one side means moving the other.
        const struct { double x, w; const char16_t* t; Qt::Alignment a; } titulos[] = {
            {1, 44, u"Categoria", Qt::AlignLeft}, {46, 12, u"CFOP", Qt::AlignLeft}, {59, 40, u"S.Tribut.", Qt::AlignLeft},
            {100, 16, u"Alíquota", Qt::AlignRight}, {117, 16, u"Redução", Qt::AlignRight}, {133.5, 15, u"Comissão", Qt::AlignCenter},
            {148.5, 15, u"A Receber", Qt::AlignCenter}, {162.5, 15, u"Estoque", Qt::AlignCenter}, {177, 20, u"Observação", Qt::AlignLeft}};
        // The check-box columns' titles, smaller, centred over their boxes so that neighbours do not run together.
        QFont marca = titulo;
        // Taken from the title font that is already smaller: from 10 points, 8.5 and then 6.8.
        marca.setPointSizeF(titulo.pointSizeF() * 0.8);
        for (const auto& t : titulos)
            g1.header().addLabel(t.x, 6, t.w, 4.5, QString::fromUtf16(t.t), t.a == Qt::AlignCenter ? marca : titulo, t.a);

        // The second level: it starts anew for each destination inside the group, which the second
        // column of the sort keeps together.
        auto& g2 = Relatorio.addGroup(u"DESTINO"_s, 5.5);
        g2.header().Color = QColor::fromRgb(0xE2, 0xE2, 0xE2); // 14869218
        g2.header().addLabel(1, 0.5, 18, 4.5, u"Destino:"_s, negrito);
        g2.header().addDataText(20, 0.5, 20, 4.5, Q_Relatorio, u"DESTINO"_s, negrito);

        auto& d = Relatorio.addBand(platform::report::BandKind::Detail, 5);
        d.addDataText(1, 0.5, 44, 4, Q_Relatorio, u"DESC_CATEGORIA"_s, linha);
        d.addDataText(46, 0.5, 12, 4, Q_Relatorio, u"CODIGO_NATUREZA_OPERACAO"_s, linha);
        d.addDataText(59, 0.5, 40, 4, Q_Relatorio, u"DESC_SITUACAO_TRIBUTARIA"_s, linha);
        d.addDataText(100, 0.5, 16, 4, Q_Relatorio, u"ALIQUOTA"_s, linha, Qt::AlignRight);
        d.addDataText(117, 0.5, 16, 4, Q_Relatorio, u"REDUCAO"_s, linha, Qt::AlignRight);
        // Set before the query is opened, since PreparaRelatorio opens it only after this
        // constructor is done.
        Q_Relatorio.AfterOpen = [](DataSet& q) {
            Campo(q, "ALIQUOTA").DisplayFormat = Campo(q, "REDUCAO").DisplayFormat = u"0.00 %"_s;
        };
        Q_R_ImpostosAgregados.AfterOpen = [](DataSet& q) { Campo(q, "ALIQUOTA").DisplayFormat = u"0.00 %"_s; };
        // MarcaDe notes its column in the next free place of campos_, so these calls have to run
        // in the order of the indexes: marcas_[0] is filled from campos_[0], and so on.
        marcas_[0] = &MarcaDe(d, 139.3, u"GERA_COMISSAO"_s);
        marcas_[1] = &MarcaDe(d, 154.3, u"GERA_CONTAS_RECEBER"_s);
        marcas_[2] = &MarcaDe(d, 168.3, u"GERA_SAIDA_ESTOQUE"_s);
        auto& obs = d.addMemo(177, 0.5, 20, 4, {}, linha);
        observacao_ = &obs;
        // Runs before each rule is printed and fills what is not bound to a field: the note, the
        // three marks and the taxes of that rule.
        d.BeforePrint = [this](platform::report::Band&, bool&) {
            observacao_->Lines = QStringList{Campo(Q_Relatorio, "OBSERVACAO").AsString()};
            // The comparison is made on text, so a null or a 0 leaves the box empty just as any
            // value other than "1" does.
            for (int i = 0; i < 3; ++i) marcas_[i]->Caption = Campo(Q_Relatorio, campos_[i]).AsString() == u"1"_s ? u"X"_s : QString();
            // A new key takes effect only at the next opening, so the query is closed, given the
            // key of this line and opened again.
            Q_R_ImpostosAgregados.Close();
            Q_R_ImpostosAgregados.ParamByName(u"SEQUENCIAL_ITEM_GRUPO_ICMS"_s)
                .SetAsFloat(Campo(Q_Relatorio, "SEQUENCIAL_ITEM_GRUPO_ICMS").AsFloat());
            Q_R_ImpostosAgregados.Open();
            // Switched off for a rule without taxes, which would otherwise print the headings of
            // an empty table. The setting is made anew for each line, so it does not carry over.
            sub_->Enabled = !Q_R_ImpostosAgregados.IsEmpty();
        };
        // Assigned after the handler that uses it, which works because the handler reads the
        // member only when a line is printed.
        sub_ = &Relatorio.addSubDetail(4.5, &Q_R_ImpostosAgregados);
        auto& h = sub_->addHeader(9);
        h.addLabel(20, 0.5, 60, 4, u"Impostos Agregados"_s, titulo);
        h.addLabel(20, 4.5, 14, 4, u"Ordem"_s, titulo);
        h.addLabel(35, 4.5, 24, 4, u"Tipo Imposto"_s, titulo);
        h.addLabel(60, 4.5, 60, 4, u"Nome"_s, titulo);
        h.addLabel(122, 4.5, 20, 4, u"Aliquota"_s, titulo, Qt::AlignRight);
        sub_->detail().addDataText(20, 0.5, 14, 4, Q_R_ImpostosAgregados, u"ORDEM"_s, linha);
        sub_->detail().addDataText(35, 0.5, 24, 4, Q_R_ImpostosAgregados, u"CODIGO_TIPO_IMPOSTO"_s, linha);
        sub_->detail().addDataText(60, 0.5, 60, 4, Q_R_ImpostosAgregados, u"DESCRICAO_TIPO_IMPOSTO"_s, linha);
        sub_->detail().addDataText(122, 0.5, 20, 4, Q_R_ImpostosAgregados, u"ALIQUOTA"_s, linha, Qt::AlignRight);

        // The base report already has this label; it is only given the name of the database user.
        auto& rodape = *QRLabel4;
        rodape.Caption = u"Usuário: "_s + UsuarioBanco();
    }

private:
    // A check box: a small square with an X when the column holds "1".
    platform::report::Label& MarcaDe(platform::report::Band& b, double x, const QString& campo)
    {
        // The frame is fixed and drawn here, while the returned label lies over it with no text.
        // BeforePrint later sets that label to an X or to nothing.
        b.addRect(x, 0.7, 3.4, 3.4);
        campos_[campoN_++] = campo.toLatin1();
        return b.addLabel(x, 0.4, 3.4, 3.6, {}, platform::report::reportFont(), Qt::AlignCenter);
    }
    platform::report::Label* marcas_[3]{};
    // Owns the bytes of the column names, since Campo is given a plain character pointer and a
    // temporary would be gone by the time a line prints. It has as many places as marcas_, and
    // MarcaDe does not check the limit.
    QByteArray campos_[3];
    int campoN_ = 0;
    platform::report::Memo* observacao_ = nullptr;
    platform::report::SubDetail* sub_ = nullptr;
};

} // namespace

// Builds the report, fills it and returns the finished pages; the report and its queries end with
// this call. The group is read from the current rule, and with no rules the key 0 stands in so
// that the query can still be opened.
platform::report::PageModel TF_Grupo_Icms_Detalhe::PreparaRelatorio()
{
    RelatorioGrupoIcms r;
    r.Q_Relatorio.ParamByName(u"SEQUENCIAL_GRUPO_ICMS"_s).SetAsFloat(
        Q_Item_Grupo_Icms.IsEmpty() ? 0.0 : Campo(Q_Item_Grupo_Icms, "SEQUENCIAL_GRUPO_ICMS").AsFloat());
    r.Q_Relatorio.Open();
    return r.Prepara();
}

void TF_Grupo_Icms_Detalhe::SpeedButton1Click()
{
    // The preview is given the function and not a set of pages, so the pages are made when it
    // calls for them.
    VisualizaPaginas([this] { return PreparaRelatorio(); });
}

// ---- the copy ---------------------------------------------------------------------------

TF_Grupo_Icms_Detalhe_Copiar::TF_Grupo_Icms_Detalhe_Copiar(TF_Grupo_Icms_Detalhe& grupo) : TF_Single_Form(&grupo), Grupo(grupo)
{
    setObjectName(u"F_Grupo_Icms_Detalhe_Copiar"_s);
    SetCaption(u"Copiar Item Grupo ICMS"_s);
    // The source side is bound to the group's own rule query and so shows the row current in the
    // grid. All its fields are read-only, because typing there would edit the rule that is being
    // copied.
    db::DataSource* ds = &grupo.DS_Item_Grupo_Icms;
    auto* origem = new QGroupBox(u"Origem"_s, Client());
    auto* go = new QGridLayout(origem);
    // Each entry makes one line: a label, the field with the code and, when the third member is
    // not null, a field with its description.
    const struct { const char16_t* rotulo; const char* campo; const char* descricao; } linhas[] = {
        {u"Grupo ICMS", "SEQUENCIAL_ITEM_GRUPO_ICMS", nullptr},
        {u"Destino", "DESTINO", "DESCRICAO_DESTINO"},
        {u"Categoria Pedido", "SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO_CATEGORIA"},
        {u"Natureza Operação", "CODIGO_NATUREZA_OPERACAO", "NOME"},
        {u"Situação Tributária", "CODIGO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_TRIBUTARIA"},
        {u"Alíquota", "ALIQUOTA", nullptr}};
    int l = 0;
    for (const auto& x : linhas) {
        go->addWidget(Rotulo(origem, QString::fromUtf16(x.rotulo)), l, 0);
        auto* e = Liga(new ui::DBEdit(origem), ds, x.campo, "");
        e->SetReadOnly(true);
        e->setFixedWidth(90);
        go->addWidget(e, l, 1);
        if (x.descricao) {
            auto* d = Liga(new ui::DBEdit(origem), ds, x.descricao, "");
            d->SetReadOnly(true);
            go->addWidget(d, l, 2);
        }
        ++l;
    }
    auto* destino = new QGroupBox(u"Destino"_s, Client());
    auto* gd = new QGridLayout(destino);
    Edit1 = new ui::Edit(destino);
    Edit1->setObjectName(u"Edit1"_s);
    ui::SetCharCase(Edit1, ui::CharCase::Upper);
    nEdit2 = new ui::NumericEdit(destino, 0);
    nEdit2->setObjectName(u"nEdit2"_s);
    nEdit3 = new ui::Edit(destino);
    nEdit3->setObjectName(u"nEdit3"_s);
    // The field holds text and not a number because a CFOP is shown without needless decimals;
    // cfop turns the text back into a number.
    ui::DecimalOnly(nEdit3, 2); // "." typed becomes ","
    Edit2 = new ui::Edit(destino);
    Edit2->setObjectName(u"Edit2"_s);
    nEdit5 = new ui::NumericEdit(destino, 2);
    nEdit5->setObjectName(u"nEdit5"_s);
    ui::DotAsComma(nEdit5);
    Label14 = RotuloDescricao(destino, u"Label14"_s);
    Label15 = RotuloDescricao(destino, u"Label15"_s);
    Label16 = RotuloDescricao(destino, u"Label16"_s);
    Label17 = RotuloDescricao(destino, u"Label17"_s);
    // What one searchable line of the target needs. The table below has one entry per line, so
    // they share the layout and a single search handler.
    struct Pesquisa {
        const char16_t* rotulo;
        ui::Edit* edit;
        const char16_t* botao;
        ui::Label* descricao;
        const char16_t* sql;
    };
    // All four selects give the description first and the code second, so the handler can take the
    // result in the same way for each. Only active categories are offered, in keeping with
    // nEdit2Exit and the check made before copying.
    const Pesquisa pesquisas[] = {
        {u"Destino", Edit1, u"B_Destino", Label14,
         u"SELECT DESCRICAO \"Descrição\", CODIGO_REGIAO_UF \"Região UF\" FROM KORVA_FIS.REGIAO_UF ORDER BY 1"},
        {u"Categoria Pedido", nEdit2, u"B_Categoria", Label15,
         u"SELECT DESCRICAO \"Descrição\", SEQUENCIAL_CATEGORIA_PEDIDO \"Categoria Pedido\" FROM KORVA_VEN.CATEGORIA_PEDIDO"
         " WHERE ATIVA = 1 ORDER BY 1"},
        {u"Natureza Operação", nEdit3, u"B_Natureza", Label16,
         u"SELECT NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Natureza Operação\" FROM KORVA_MAT.NATUREZA_OPERACAO ORDER BY 2"},
        {u"Situação Tributária", Edit2, u"B_Situacao", Label17,
         u"SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO_TRIBUTARIA \"Situação Tributária\" FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
         " ORDER BY 2"},
    };
    l = 0;
    for (const Pesquisa& p : pesquisas) {
        gd->addWidget(Rotulo(destino, QString::fromUtf16(p.rotulo), p.edit), l, 0);
        p.edit->setFixedWidth(90);
        gd->addWidget(p.edit, l, 1);
        auto* b = BotaoPesquisa(destino, QString::fromUtf16(p.botao));
        gd->addWidget(b, l, 2);
        gd->addWidget(p.descricao, l, 3);
        PesquisaPorF3(p.edit, b);
        // The handler runs long after this constructor has returned and the table is gone, so it
        // captures copies of the text and of the edit pointer and no reference to the entry.
        const QString sql = QString::fromUtf16(p.sql);
        ui::Edit* e = p.edit;
        b->OnClick = [this, sql, e](QObject*) {
            e->setFocus(Qt::OtherFocusReason);
            const QVariant v = PesquisaCodigo(sql, false, 2);
            // No choice was made: the field keeps what it had.
            if (v.isNull()) return;
            // The CFOP is written with two decimals and a comma, so 5101 becomes "5101,00". The
            // other codes are taken as they come.
            e->SetText(e == nEdit3 ? QString::number(v.toDouble(), 'f', 2).replace(u'.', u',') : v.toString());
            // Setting the text does not count as leaving the field, so the exit handler is called
            // by hand to renew the description. It is assigned further down, but always before a
            // button can be pressed.
            e->OnExit(e);
        };
        ++l;
    }
    gd->addWidget(Rotulo(destino, u"Alíquota"_s, nEdit5), l, 0);
    nEdit5->setFixedWidth(90);
    gd->addWidget(nEdit5, l, 1);
    gd->addWidget(new QLabel(u"%"_s, destino), l, 2);
    gd->setColumnStretch(3, 1);
    Edit1->OnExit = [this](QObject*) { Edit1Exit(); };
    nEdit2->OnExit = [this](QObject*) { nEdit2Exit(); };
    nEdit3->OnExit = [this](QObject*) { nEdit3Exit(); };
    Edit2->OnExit = [this](QObject*) { Edit2Exit(); };
    SpeedButton5 = AddButton(u"SpeedButton5"_s, u"&Copiar"_s, u"Copiar"_s, u"copia"_s);
    SpeedButton5->OnClick = [this](QObject*) { SpeedButton5Click(); };
    ClientLayout()->addWidget(origem);
    ClientLayout()->addWidget(destino);
    ClientLayout()->addStretch(1);
    resize(620, 470);
}

// Starts the target with the values of the source rule, so the user changes only what is to
// differ. The descriptions come from the same row and need no lookup.
void TF_Grupo_Icms_Detalhe_Copiar::FormShow()
{
    TF_Single_Form::FormShow();
    db::Query& q = Grupo.Q_Item_Grupo_Icms;
    Edit1->SetText(Campo(q, "DESTINO").AsString());
    nEdit2->SetValue(Campo(q, "SEQUENCIAL_CATEGORIA_PEDIDO").AsFloat());
    // A CFOP reads as a code: its decimals only when it has a variant ("5101", "5101,01").
    QString natureza = Campo(q, "CODIGO_NATUREZA_OPERACAO").IsNull()
                           ? QString()
                           : QString::number(Campo(q, "CODIGO_NATUREZA_OPERACAO").AsFloat(), 'f', 2);
    // Two decimals are always printed, so zeros are cut only after a point: 5101.01 stays, 5101.10
    // becomes 5101.1 and 5101.00 becomes 5101. An empty text has no point and is left alone.
    if (natureza.contains(u'.')) {
        while (natureza.endsWith(u'0')) natureza.chop(1);
        // The point goes after the zeros and stops the loop before them: "5100.00" is cut to
        // "5100." and then to "5100", and keeps the zeros that belong to the code.
        if (natureza.endsWith(u'.')) natureza.chop(1);
    }
    nEdit3->SetText(natureza.replace(u'.', u','));
    Edit2->SetText(Campo(q, "CODIGO_SITUACAO_TRIBUTARIA").AsString());
    nEdit5->SetValue(Campo(q, "ALIQUOTA").AsFloat());
    Label14->SetCaption(Campo(q, "DESCRICAO_DESTINO").AsString());
    Label15->SetCaption(Campo(q, "DESCRICAO_CATEGORIA").AsString());
    Label16->SetCaption(Campo(q, "NOME").AsString());
    Label17->SetCaption(Campo(q, "DESCRICAO_SITUACAO_TRIBUTARIA").AsString());
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

void TF_Grupo_Icms_Detalhe_Copiar::Edit1Exit()
{
    // The statement trims and capitalises the value itself, so what is typed need not be tidy. An
    // unknown destination clears the description.
    Label14->SetCaption(descricao(u"SELECT DESCRICAO FROM KORVA_FIS.REGIAO_UF WHERE CODIGO_REGIAO_UF = UPPER(TRIM(:valor))"_s,
                                  Edit1->Text()));
}

void TF_Grupo_Icms_Detalhe_Copiar::nEdit2Exit()
{
    // An empty or zero field does not look anything up, and the previous description stays.
    if (nEdit2->Value() == 0) return;
    // An inactive category is treated like one that does not exist: its description is empty.
    Label15->SetCaption(descricao(
        u"SELECT DESCRICAO FROM KORVA_VEN.CATEGORIA_PEDIDO WHERE ATIVA = 1 AND SEQUENCIAL_CATEGORIA_PEDIDO = :valor"_s,
        nEdit2->Value()));
}

namespace {
// The CFOP as typed ("5101,00" or "5101.00"), or null.
QVariant cfop(const QString& texto)
{
    bool ok = false;
    const double v = QString(texto).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}
} // namespace

void TF_Grupo_Icms_Detalhe_Copiar::nEdit3Exit()
{
    const QString t = nEdit3->Text().trimmed();
    if (t.isEmpty() || t == u"0"_s) return;
    // Text that is no number becomes a null parameter, and a comparison with null matches no row,
    // so the description is cleared.
    Label16->SetCaption(descricao(u"SELECT NOME FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = :valor"_s, cfop(t)));
}

void TF_Grupo_Icms_Detalhe_Copiar::Edit2Exit()
{
    Label17->SetCaption(descricao(
        u"SELECT DESCRICAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :valor"_s, Edit2->Text().trimmed()));
}

// Checks the target, stores the copy and returns true only when it was stored. After a failed
// check the dialog stays open with the entries as they were, and the focus goes to the field at
// fault where there is one.
bool TF_Grupo_Icms_Detalhe_Copiar::SpeedButton5Click()
{
    db::Query& origem = Grupo.Q_Item_Grupo_Icms;
    if (!CategoriaPedidoAtiva(nEdit2->Value())) {
        nEdit2->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Brought to the form in which rules store the destination, so the search for an existing rule
    // compares like with like: " sp" is looked up as "SP".
    const QString destino = Edit1->Text().trimmed().toUpper();
    const QString cst = Edit2->Text().trimmed();
    // An empty tax situation is accepted and stored as null further down; only a code that was
    // typed has to exist.
    if (!cst.isEmpty() &&
        descricao(u"SELECT DESCRICAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :valor"_s, cst).isEmpty()) {
        ui::Dialogs::MessageDlg(kMensagemCstNaoEncontrada, ui::MsgDlgType::Error, ui::mbOK);
        Edit2->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The group comes from the source rule, so a copy stays in its own group.
    const QVariant grupo = Valor(origem, "SEQUENCIAL_GRUPO_ICMS");
    const QVariant natureza = cfop(nEdit3->Text());
    bool gravou = false;
    try {
        // Search and insert share one transaction, because the lock taken first lasts until it
        // ends. In separate steps a second copy could slip in between them.
        ExecutaEmTransacao(origem.database(), [&] {
            db::Query existe(u"Data_Base"_s);
            // The group's rules locked, so that two copies to one category and destination give one rule.
            existe.SQL().SetText(u"SELECT /*PRG# 7629*/ 1 FROM KORVA_VEN.GRUPO_ICMS WHERE SEQUENCIAL_GRUPO_ICMS = :GRUPO FOR UPDATE"_s);
            existe.ParamByName(u"GRUPO"_s).SetValue(grupo);
            // Opening the query is what takes the lock on the group row. The result itself is not
            // needed, and closing the query does not give the lock back.
            existe.Open();
            existe.Close();
            // A rule counts as present when group, category and destination agree. Rate, CFOP and
            // tax situation are not compared: a copy to the same category and destination with
            // only another CFOP is refused.
            existe.SQL().SetText(u"SELECT /*PRG# 7629*/ 1 FROM KORVA_VEN.ITEM_GRUPO_ICMS\n"
                                  " WHERE SEQUENCIAL_GRUPO_ICMS = :GRUPO AND SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA\n"
                                  "   AND DESTINO = :DESTINO"_s);
            existe.ParamByName(u"GRUPO"_s).SetValue(grupo);
            existe.ParamByName(u"CATEGORIA"_s).SetAsFloat(nEdit2->Value());
            existe.ParamByName(u"DESTINO"_s).SetAsString(destino);
            existe.Open();
            if (!existe.IsEmpty()) {
                mensagem(kMensagemRegraExiste);
                // Leaves the transaction without inserting and is caught below, where it ends as
                // false. The user has already been told why.
                throw platform::Abort();
            }
            db::Query insere(u"Data_Base"_s);
            // The new row mixes two origins: destination, CFOP, category, tax situation and rate
            // come from the dialog, the rest from the stored source row found by :ORIGEM. A column
            // not named here gets the table's default, so a new column that should be copied must
            // be added to both lists at the same position.
            insere.SQL().SetText(
                u"INSERT /*PRG# 7629*/ INTO KORVA_VEN.ITEM_GRUPO_ICMS\n"
                 " (SEQUENCIAL_ITEM_GRUPO_ICMS, DESTINO, SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO,\n"
                 "  SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, REDUCAO, OBSERVACAO, GERA_COMISSAO,\n"
                 "  GERA_CONTAS_RECEBER, GERA_SAIDA_ESTOQUE, REGIME_RICMS_DECRETO_49113, IVA_INCISO, ALIQUOTA_CONSUMIDOR_FINAL,\n"
                 "  REDUCAO_CONSUMIDOR_FINAL, OBSERVACAO_CONSUMIDOR_FINAL, MARGEM_LUCRO, REDUCAO_SUBSTITUICAO, ICMS_INTERNO,\n"
                 "  ANULACAO_PROPORCIONAL)\n"
                 "SELECT nextval('korva_ven.sq_item_grupo_icms'), :DESTINO, :GRUPO, :NATUREZA, :CATEGORIA, :CST, :ALIQUOTA,\n"
                 "       REDUCAO, OBSERVACAO, GERA_COMISSAO, GERA_CONTAS_RECEBER, GERA_SAIDA_ESTOQUE, REGIME_RICMS_DECRETO_49113,\n"
                 "       COALESCE(IVA_INCISO, ''), ALIQUOTA_CONSUMIDOR_FINAL, REDUCAO_CONSUMIDOR_FINAL,\n"
                 "       COALESCE(OBSERVACAO_CONSUMIDOR_FINAL, ''), COALESCE(MARGEM_LUCRO, 0), COALESCE(REDUCAO_SUBSTITUICAO, 0),\n"
                 "       COALESCE(ICMS_INTERNO, 0), COALESCE(ANULACAO_PROPORCIONAL, 0)\n"
                 "  FROM KORVA_VEN.ITEM_GRUPO_ICMS WHERE SEQUENCIAL_ITEM_GRUPO_ICMS = :ORIGEM"_s);
            insere.ParamByName(u"DESTINO"_s).SetAsString(destino);
            insere.ParamByName(u"GRUPO"_s).SetValue(grupo);
            insere.ParamByName(u"NATUREZA"_s).SetValue(natureza);
            insere.ParamByName(u"CATEGORIA"_s).SetAsFloat(nEdit2->Value());
            // A null and not an empty text, so the field means "no code" and is not looked up as
            // one.
            insere.ParamByName(u"CST"_s).SetValue(cst.isEmpty() ? QVariant() : QVariant(cst));
            insere.ParamByName(u"ALIQUOTA"_s).SetAsFloat(nEdit5->Value());
            insere.ParamByName(u"ORIGEM"_s).SetValue(Valor(origem, "SEQUENCIAL_ITEM_GRUPO_ICMS"));
            insere.ExecSQL();
        });
        gravou = true;
    } catch (const platform::Abort&) {
        return false;
    }
    // Closing only ends the modal display. The object is freed by SpeedButton2Click after
    // ShowModal returns, so Grupo can still be used on the next line to show the new rule in the
    // grid.
    Close();
    Grupo.ReabreRegras();
    return gravou;
}

} // namespace korva::fiscal
