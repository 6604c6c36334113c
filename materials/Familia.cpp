/*
 * Maintains product families in a list and a two-page record form. The insert and update
 * statements are generated from one column list, and the form binds its controls to the list's
 * query. Three code fields are joined columns: when such a code is found or emptied, a handler
 * sets or clears the reference that is really stored. Before each post, antesDeGravar can refuse a
 * record with gaps, using the form's ControleDoCampo to find the control to focus. The list also
 * sets the operation letter and the send flag in the form's WebHooks.
 */
#include "materials/Familia.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;

namespace {

// Columns of KORVA_MAT.FAMILIA that are written; a column added here enters both the insert and
// the update. The joined codes and descriptions of the select must stay out, since they come from
// other tables.
const QString kColunas = u"CODIGO_FAMILIA, NOME, CODIGO_IDENTIFICACAO, CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA, CODIGO_MARCA,"
                          " ID_TIPO_ITEM_EFD, SEQUENCIAL_LINHA, SEQUENCIAL_GRUPO_ICMS, ESPECIE_VOLUME, LEAD_TIME, FORMA_COMPRA,"
                          " CLASSIFICACAO_XYZ, APLICACAO_DIRETA, IMPRIME_INVENTARIO, LOTE_VALIDADE_COMPRA,"
                          " METODO_CONVERSAO_UNIDADE, UTILIZA_PRODUTO, OBRIGATORIO_CONTROLE_COTA, TIPO_PRODUTO, MARGEM_VENDA"_s;

// The mandatory defaults when products are registered from materials, in the order they are checked.
struct Obrigatorio {
    // Field of Q_Familia to test, and also the name ControleDoCampo looks for, so it has to equal
    // the DataField of a control.
    const char* campo;
    QString mensagem;
};
// Tipo EFD, Linha and Grupo ICMS are tested by the code the user types, not by the stored
// reference (ID_TIPO_ITEM_EFD and the two SEQUENCIAL fields), because the controls are bound to
// the codes.
const Obrigatorio kObrigatorios[] = {
    {"CODIGO_IDENTIFICACAO", u"Atenção! É Obrigatório informar a Identificação. Por favor verifique!"_s},
    {"CODIGO_MARCA", u"Atenção! É Obrigatório informar a Marca. Por favor verifique!"_s},
    {"CODIGO_UNIDADE_MEDIDA", u"Atenção! É Obrigatório informar a Unidade Medida. Por favor verifique!"_s},
    {"CODIGO_ALMOXARIFADO", u"Atenção! É Obrigatório informar o Almoxarifado. Por favor verifique!"_s},
    {"CODIGO_TIPO_EFD", u"Atenção! É Obrigatório informar o Tipo EFD. Por favor verifique!"_s},
    {"CODIGO_LINHA", u"Atenção! É Obrigatório informar a Linha Por favor verifique!"_s},
    {"CODIGO_GRUPO_ICMS", u"Atenção! É Obrigatório informar o Grupo ICMS. Por favor verifique!"_s},
    {"ESPECIE_VOLUME", u"Atenção! É Obrigatório informar a Espécie Volume. Por favor verifique!"_s},
};

// Text made only of spaces counts as empty; a value of 0 does not, as its text is "0".
bool vazio(const DataSet& q, const char* campo) { return Campo(q, campo).AsString().trimmed().isEmpty(); }

} // namespace

// Left joins keep a family in the list while some of its references are still null, which is the
// state ValidarAbrirModoEdicao looks for.
TF_Familia::TF_Familia(QWidget* owner)
    : TF_ListaRegistro(owner, {u"F_Familia"_s, u"Famílias"_s, u"Q_Familia"_s, u"Upd_Familia"_s, u"DS_Familia"_s},
                       u"SELECT F.*, A.NOME NOME_ALMOXARIFADO, I.DESCRICAO DESCRICAO_IDENTIFICACAO,\n"
                        "       U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA, M.DESCRICAO DESCRICAO_MARCA,\n"
                        "       L.CODIGO_LINHA, L.DESCRICAO DESCRICAO_LINHA, G.CODIGO_GRUPO_ICMS, G.DESCRICAO DESCRICAO_GRUPO_ICMS,\n"
                        "       T.CODIGO_TIPO_EFD, T.DESCRICAO DESCRICAO_TIPO_ITEM_EFD\n"
                        "  FROM KORVA_MAT.FAMILIA F\n"
                        "  LEFT JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = F.CODIGO_ALMOXARIFADO\n"
                        "  LEFT JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = F.CODIGO_IDENTIFICACAO\n"
                        "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = F.CODIGO_UNIDADE_MEDIDA\n"
                        "  LEFT JOIN KORVA_MAT.MARCA M ON M.CODIGO_MARCA = F.CODIGO_MARCA\n"
                        "  LEFT JOIN KORVA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = F.SEQUENCIAL_LINHA\n"
                        "  LEFT JOIN KORVA_VEN.GRUPO_ICMS G ON G.SEQUENCIAL_GRUPO_ICMS = F.SEQUENCIAL_GRUPO_ICMS\n"
                        "  LEFT JOIN KORVA_FIS.TIPO_ITEM_EFD T ON T.ID_TIPO_ITEM_EFD = F.ID_TIPO_ITEM_EFD\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY L.CODIGO_LINHA, F.CODIGO_FAMILIA"_s,
                       {{u"CODIGO_FAMILIA"_s, u"Código"_s, 80}, {u"NOME"_s, u"Nome"_s, 380}})
{
    // Builds the parameter list and the assignments side by side: NOME becomes ":NOME" in valores
    // and "NOME = :NOME" in sets.
    QStringList valores, sets;
    for (QString c : kColunas.split(u',')) {
        c = c.trimmed();
        valores << u":"_s + c;
        sets << c + u" = :"_s + c;
    }
    // CODIGO_FAMILIA is among the assigned columns, so the where clauses rely on its OLD_ value to
    // find the row.
    Comandos(u"insert into KORVA_MAT.FAMILIA (%1)\nvalues (%2)"_s.arg(kColunas, valores.join(u", "_s)),
             u"update KORVA_MAT.FAMILIA\n   set "_s + sets.join(u",\n       "_s) + u"\n where CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA"_s,
             u"delete from KORVA_MAT.FAMILIA where CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA"_s);
    // Defaults of a new family. The letters and digits have to match the valores of the form's
    // controls: "PC" selects Processo de Compra, and 1 ticks Imprimir Registro Inventário.
    Q_Familia.AfterInsert = [this](DataSet& q) {
        Campo(q, "CODIGO_FAMILIA").SetAsFloat(ProximoSequencial(u"korva_mat.sq_familia"_s));
        for (const char* c : {"LEAD_TIME", "APLICACAO_DIRETA", "LOTE_VALIDADE_COMPRA", "UTILIZA_PRODUTO", "OBRIGATORIO_CONTROLE_COTA"})
            Campo(q, c).SetAsInteger(0);
        Campo(q, "IMPRIME_INVENTARIO").SetAsInteger(1);
        Campo(q, "FORMA_COMPRA").SetAsString(u"PC"_s);
        Campo(q, "CLASSIFICACAO_XYZ").SetAsString(u"X"_s);
        Campo(q, "METODO_CONVERSAO_UNIDADE").SetAsString(u"E"_s);
        // A new family is flagged for sending at once, without waiting for the name comparison in
        // antesDeGravar.
        if (auto* d = F_Familia_Detalhe()) d->WebHooks.EnviaWebHooks = u"S"_s;
    };
    Q_Familia.BeforePost = [this](DataSet& q) { antesDeGravar(q); };
}

TF_DetailGrid2* TF_Familia::criaDetalhe() { return ui::Form::Create<TF_Familia_Detalhe>(*this); }
// The cast is unchecked and relies on Detalhe holding the form made by criaDetalhe; a null Detalhe
// stays null, which the record events test for.
TF_Familia_Detalhe* TF_Familia::F_Familia_Detalhe() const { return static_cast<TF_Familia_Detalhe*>(Detalhe); }

// The letter is set before the base call, so whatever runs inside it already finds "I".
void TF_Familia::B_NovoClick(QObject* sender)
{
    F_Familia_Detalhe()->WebHooks.Tipo_Operacao = u"I"_s;
    TF_ListaRegistro::B_NovoClick(sender);
}

// Calls TF_EntryGrid2 directly, passing over TF_ListaRegistro, and opens the form itself: this
// leaves room to set "U" before AlteraRegistro runs.
void TF_Familia::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    F_Familia_Detalhe()->WebHooks.Tipo_Operacao = u"U"_s;
    F_Familia_Detalhe()->AlteraRegistro(Q_Familia);
}

// Runs before each post of the list's query. The mandatory checks depend on the system parameter;
// the name comparison runs in both cases.
void TF_Familia::antesDeGravar(DataSet& q)
{
    if (ParametroSistema(u"ATIVA_CAD_PRODUTO_SUPRIMENTO"_s).toLongLong() == 1) {
        for (const Obrigatorio& o : kObrigatorios) {
            // Just the first gap is reported: the message is shown, the focus moves, and Abort
            // ends the loop and the post.
            if (!vazio(q, o.campo)) continue;
            ui::Dialogs::MessageDlg(o.mensagem, ui::MsgDlgType::Information, ui::mbOK);
            if (auto* d = F_Familia_Detalhe()) {
                QWidget* c = d->ControleDoCampo(QString::fromLatin1(o.campo));
                if (c && c->isEnabled()) {
                    d->PageControl1->FocusControl(c);
                }
            }
            throw platform::Abort();
        }
    }
    // Value against OldValue tells a real rename from other edits. The flag is raised here and not
    // lowered, so an "S" set by AfterInsert stays.
    if (Campo(q, "NOME").Value() != Campo(q, "NOME").OldValue())
        if (auto* d = F_Familia_Detalhe()) d->WebHooks.EnviaWebHooks = u"S"_s;
}

// Narrows the list's query to one family and opens the record form when a mandatory field is
// blank; an unknown code or a complete family returns with no form. The fields are those of
// antesDeGravar, but here they are tested without reading the system parameter.
void TF_Familia::ValidarAbrirModoEdicao(const QVariant& codigoFamilia)
{
    try {
        const QString sql = Q_Familia.SQL().Text();
        Q_Familia.Close();
        // The select becomes a subquery, so the outer condition can name CODIGO_FAMILIA without an
        // alias and without editing the inner text and its ORDER BY.
        Q_Familia.SQL().SetText(u"SELECT * FROM (\n"_s + sql + u"\n) X WHERE CODIGO_FAMILIA = :CODIGO_FAMILIA"_s);
        Q_Familia.ParamByName(u"CODIGO_FAMILIA"_s).SetValue(codigoFamilia);
        Q_Familia.Open();
        if (Q_Familia.IsEmpty()) return;
        bool falta = false;
        for (const Obrigatorio& o : kObrigatorios) falta = falta || vazio(Q_Familia, o.campo);
        if (!falta) return;
        TF_Familia_Detalhe* d = F_Familia_Detalhe();
        // From here the form is reduced to completing this family: no new record, code and name
        // locked, and just the page with the mandatory fields.
        d->B_Novo->setVisible(false);
        d->B_Novo->setEnabled(false);
        for (ui::DBEdit* e : {d->DBEdit12, d->DBEdit2}) {
            e->SetReadOnly(true);
            ui::SetColor(e, QColor(240, 240, 240));
        }
        // FormShow chooses its page by the visibility of TS_Geral, so hiding it also makes the
        // form open on TS_Informacoes.
        d->PageControl1->SetTabVisible(d->TS_Geral, false);
        d->PageControl1->SetActivePage(d->TS_Informacoes);
        d->WebHooks.Tipo_Operacao = u"U"_s;
        d->AlteraRegistro(Q_Familia);
    } catch (...) {
        // Completing a family is an offer; whatever fails here leaves the list as it is.
    }
}

TF_Familia_Detalhe::TF_Familia_Detalhe(TF_Familia& lista) : TF_DetailGrid2(&lista), lista_(lista)
{
    setObjectName(u"F_Familia_Detalhe"_s);
    SetCaption(u"Detalhes Família"_s);
    db::Query& q = lista.Q_Familia;
    db::DataSource* ds = &lista.Fonte;

    auto* topo = new QWidget(Client());
    DBEdit12 = Liga(new ui::DBEdit(topo), ds, "CODIGO_FAMILIA", "DBEdit12");
    DBEdit12->SetReadOnly(true);
    DBEdit12->setFocusPolicy(Qt::NoFocus);
    DBEdit12->setFixedWidth(90);
    ui::SetColor(DBEdit12, ui::clMenu());
    DBEdit2 = Liga(new ui::DBEdit(topo), ds, "NOME", "DBEdit2");
    DBEdit2->setMaxLength(60);
    Maiusculas(DBEdit2);
    auto* linhaTopo = new QHBoxLayout(topo);
    linhaTopo->setContentsMargins(0, 0, 0, 0);
    linhaTopo->addWidget(Rotulo(topo, u"Código"_s, DBEdit12));
    linhaTopo->addWidget(DBEdit12);
    linhaTopo->addSpacing(12);
    linhaTopo->addWidget(Rotulo(topo, u"Descrição"_s, DBEdit2));
    linhaTopo->addWidget(DBEdit2, 1);
    ClientLayout()->addWidget(topo);

    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    TS_Geral = PageControl1->AddSheet(u"TS_Geral"_s, u"Geral"_s);
    CamposGeral = std::make_unique<LinhasCampos>(TS_Geral, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Imprimir Registro Inventário"_s, .campo = u"IMPRIME_INVENTARIO"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox1"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Informa Lote Validade na Compra"_s, .campo = u"LOTE_VALIDADE_COMPRA"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox2"_s, .valores = {u"1"_s, u"0"_s}},
    });
    CamposGeral->layout()->setRowStretch(CamposGeral->layout()->rowCount(), 1);

    TS_Informacoes = PageControl1->AddSheet(u"TS_Informacoes"_s, u"Informações Iniciais"_s);
    auto* paginas = new QVBoxLayout(TS_Informacoes);
    auto* basicos = new ui::GroupBox(u"Dados Básicos"_s, TS_Informacoes);
    basicos->setObjectName(u"GroupBox1"_s);
    auto* produto = new ui::GroupBox(u"Dados Básicos para Produto"_s, TS_Informacoes);
    produto->setObjectName(u"GroupBox2"_s);
    paginas->addWidget(basicos);
    paginas->addWidget(produto);
    paginas->addStretch(1);

    // Lookup of a whole table without a search word. For KORVA_MAT.MARCA and CODIGO_MARCA it gives
    // SELECT DESCRICAO "Descrição", CODIGO_MARCA "Código" FROM KORVA_MAT.MARCA ORDER BY DESCRICAO;
    // note that %2 comes before %1 in the text. Fields that use it set porPalavra to false, as
    // there is no :wordsearch to fill.
    auto todos = [](const QString& tabela, const QString& codigo) {
        return u"SELECT DESCRICAO \"Descrição\", %2 \"Código\" FROM %1 ORDER BY DESCRICAO"_s.arg(tabela, codigo);
    };
    auto codigo = [](const QString& rotulo, const QString& campo, const QString& nome, Codificacao c, int largura = 80) {
        return CampoTela{.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Codigo, .nome = nome, .largura = largura,
                         .codigo = std::move(c)};
    };
    CamposBasicos = std::make_unique<LinhasCampos>(basicos, ds, std::initializer_list<CampoTela>{
        codigo(u"Identificação"_s, u"CODIGO_IDENTIFICACAO"_s, u"DBEdit3"_s,
               {.pesquisa = todos(u"KORVA_MAT.IDENTIFICACAO"_s, u"CODIGO_IDENTIFICACAO"_s), .tabela = u"KORVA_MAT.IDENTIFICACAO"_s,
                .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_IDENTIFICACAO"_s, .porPalavra = false}),
        codigo(u"Almoxarifado"_s, u"CODIGO_ALMOXARIFADO"_s, u"DBEdit4"_s,
               {.pesquisa = u"SELECT NOME \"Nome\", CODIGO_ALMOXARIFADO \"Código\" FROM KORVA_MAT.V_ALMOXARIFADO\n"
                             " WHERE UPPER(NOME) LIKE :wordsearch ORDER BY NOME"_s,
                .tabela = u"KORVA_MAT.V_ALMOXARIFADO"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_ALMOXARIFADO"_s,
                .desconhecido = u"Almoxarifado não cadastrado ou inativo no Sistema!"_s, .seDesconhecido = SeDesconhecido::Limpa}),
        codigo(u"Unidade Medida"_s, u"CODIGO_UNIDADE_MEDIDA"_s, u"DBEdit5"_s,
               {.pesquisa = todos(u"KORVA_MAT.UNIDADE_MEDIDA"_s, u"CODIGO_UNIDADE_MEDIDA"_s), .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s,
                .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_UNIDADE_MEDIDA"_s, .porPalavra = false}),
        {.rotulo = u"Lead Time"_s, .campo = u"LEAD_TIME"_s, .nome = u"DBEdit6"_s, .largura = 60},
        {.rotulo = u"Forma de Compra"_s, .campo = u"FORMA_COMPRA"_s, .tipo = TipoCampo::Opcoes, .nome = u"DBRadioGroup1"_s,
         .itens = {u"Processo de Compra"_s, u"Compra Direta"_s, u"Ambos"_s}, .valores = {u"PC"_s, u"DI"_s, u"A"_s}, .colunas = 3},
        {.rotulo = u"Classificação"_s, .campo = u"CLASSIFICACAO_XYZ"_s, .tipo = TipoCampo::Opcoes, .nome = u"DBRadioGroup2"_s,
         .itens = {u"X"_s, u"Y"_s, u"Z"_s}, .valores = {u"X"_s, u"Y"_s, u"Z"_s}, .colunas = 3},
        codigo(u"Marca"_s, u"CODIGO_MARCA"_s, u"DBEdit7"_s,
               {.pesquisa = todos(u"KORVA_MAT.MARCA"_s, u"CODIGO_MARCA"_s), .tabela = u"KORVA_MAT.MARCA"_s,
                .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_MARCA"_s, .porPalavra = false}),
        codigo(u"Tipo EFD"_s, u"CODIGO_TIPO_EFD"_s, u"DBEdit8"_s,
               {.pesquisa = todos(u"KORVA_FIS.TIPO_ITEM_EFD"_s, u"CODIGO_TIPO_EFD"_s), .tabela = u"KORVA_FIS.TIPO_ITEM_EFD"_s,
                .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_TIPO_EFD"_s, .desconhecido = u"Tipo EFD não localizado!"_s,
                .seDesconhecido = SeDesconhecido::Limpa, .porPalavra = false}),
        {.rotulo = u"Aplicação Direta"_s, .campo = u"APLICACAO_DIRETA"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox3"_s,
         .valores = {u"1"_s, u"0"_s}},
    });
    CamposProduto = std::make_unique<LinhasCampos>(produto, ds, std::initializer_list<CampoTela>{
        codigo(u"Linha"_s, u"CODIGO_LINHA"_s, u"DBEdit9"_s,
               {.pesquisa = todos(u"KORVA_VEN.LINHA"_s, u"CODIGO_LINHA"_s), .tabela = u"KORVA_VEN.LINHA"_s,
                .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_LINHA"_s, .desconhecido = u"Linha não localizada!"_s,
                .porPalavra = false}),
        codigo(u"Grupo ICMS"_s, u"CODIGO_GRUPO_ICMS"_s, u"DBEdit10"_s,
               {.pesquisa = todos(u"KORVA_VEN.GRUPO_ICMS"_s, u"CODIGO_GRUPO_ICMS"_s), .tabela = u"KORVA_VEN.GRUPO_ICMS"_s,
                .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_GRUPO_ICMS"_s, .desconhecido = u"Grupo ICMS não localizado!"_s,
                .seDesconhecido = SeDesconhecido::Limpa, .porPalavra = false}),
        {.rotulo = u"Espécie Volume"_s, .campo = u"ESPECIE_VOLUME"_s, .nome = u"DBEdit11"_s, .largura = 200, .tamanho = 30},
    });

    // A code entered by its text stores the reference beside it; emptied or
    // unknown, the reference goes too.
    struct Referencia {
        // Group that owns the control, needed because the three fields are spread over two groups.
        LinhasCampos* campos;
        const char* controle;
        const char* tabela;
        const char* chave;
        // Serves twice: as the column searched in the lookup table and as the field of the family
        // that holds the typed code.
        const char* codigo;
        // Field of the family that receives the value of chave; this one is written to the
        // database.
        const char* referencia;
        const char* descricao;
    } referencias[] = {
        {CamposBasicos.get(), "DBEdit8", "KORVA_FIS.TIPO_ITEM_EFD", "ID_TIPO_ITEM_EFD", "CODIGO_TIPO_EFD", "ID_TIPO_ITEM_EFD",
         "DESCRICAO_TIPO_ITEM_EFD"},
        {CamposProduto.get(), "DBEdit9", "KORVA_VEN.LINHA", "SEQUENCIAL_LINHA", "CODIGO_LINHA", "SEQUENCIAL_LINHA", "DESCRICAO_LINHA"},
        {CamposProduto.get(), "DBEdit10", "KORVA_VEN.GRUPO_ICMS", "SEQUENCIAL_GRUPO_ICMS", "CODIGO_GRUPO_ICMS",
         "SEQUENCIAL_GRUPO_ICMS", "DESCRICAO_GRUPO_ICMS"},
    };
    for (const Referencia& r : referencias) {
        CampoCodificado* c = r.campos->codificado(QString::fromLatin1(r.controle));
        // r is captured by value because the array ends with the constructor, while q belongs to
        // the list. With line code 10 whose SEQUENCIAL_LINHA is 57, RetornaCampo searches
        // KORVA_VEN.LINHA by CODIGO_LINHA = 10 and 57 goes into the family's SEQUENCIAL_LINHA.
        c->AoEncontrar = [&q, r](CampoCodificado& cod) {
            Campo(q, r.referencia).SetValue(RetornaCampo(QString::fromLatin1(r.tabela), QString::fromLatin1(r.chave),
                                                         QString::fromLatin1(r.codigo), {}, Valor(q, r.codigo)));
            Campo(q, r.descricao).SetAsString(cod.Descricao->Caption());
        };
        // Without this, an emptied code would leave the old reference in the record and the save
        // would write it.
        c->AoLimpar = [&q, r](CampoCodificado&) {
            Campo(q, r.referencia).Clear();
            Campo(q, r.descricao).Clear();
        };
    }
    FirstTabField = DBEdit2;
    resize(640, 520);
}

// Searches the three field groups in order, ignoring case, and gives null when no control has that
// field. The code and name at the top belong to no group, so they are not found here.
QWidget* TF_Familia_Detalhe::ControleDoCampo(const QString& campo) const
{
    for (auto* campos : {CamposGeral.get(), CamposBasicos.get(), CamposProduto.get()})
        for (QWidget* w : campos->ordem())
            if (auto* d = dynamic_cast<ui::DataAware*>(w); d && d->DataField().compare(campo, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

void TF_Familia_Detalhe::FormShow()
{
    DBEdit2->setFocus(Qt::OtherFocusReason);
    TF_DetailGrid2::FormShow();
    // Each showing starts on TS_Geral, or on TS_Informacoes when ValidarAbrirModoEdicao has hidden
    // the former.
    PageControl1->SetActivePage(PageControl1->TabVisible(TS_Geral) ? TS_Geral : TS_Informacoes);
}

} // namespace korva::materials
