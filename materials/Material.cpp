/*
 * Runs the list of materials, products and services: it builds the screen and its SQL in code,
 * searches, blocks, copies and deletes, and passes record editing to a form supplied through
 * CriaDetalhe. The type and situation shown live in the parameters of Q_Material, and a change of
 * either closes and reopens the query. BeforeOpen then adds the user's family/group pairs, and
 * AfterOpen and AfterScroll refresh formats and buttons. Because a material has one row per
 * product, the methods that may change products or blocking compare or reload the rows afterwards.
 */
#include "materials/Material.h"

#include "framework/Globais.h"
#include "framework/Listagem.h"
#include "framework/OperadorPesquisa.h"
#include "materials/CopiarMateriais.h"
#include "materials/MotivoBloqueio.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"
#include "purchasing/CompraDireta.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMetaObject>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

// Points to the list constructed last. Another list opened on top takes it over, and the
// destructor clears it only when it still points to the list being destroyed; an earlier list is
// not put back.
TF_Material* F_Material = nullptr;
// Makes the record form without this code knowing its class. FormCreate calls it unchecked, and an
// empty std::function throws std::bad_function_call, so it must be assigned before the first list
// is created.
std::function<TF_Material_DetalheBase*(QWidget*)> TF_Material::CriaDetalhe;

namespace {

const QString kTag = u"/*PRG# 1731*/"_s;

// The list's statement: one row per sales product (one for a material without),
// only the family/group pairs the user maintains. The rows are kept joined
// by the database (korva_mat.lista_material_guardada, as its view
// korva_mat.v_lista_material makes them), in the order of their index.
// The user's pairs come as arrays (kSqlGruposUsuario, read before each
// opening): values, not a join, so that the plan hashes them once; a row's
// pair is looked up by its key, or whole when it has none
// (korva_mat.par_mantido). A title
// click replaces the ordering after the marker: the rows are then read and
// sorted once, not read in this order first and sorted again.
const char* const kSqlMaterial =
    "SELECT /*PRG# 1731*/ M.*\n"
    "  FROM KORVA_MAT.LISTA_MATERIAL_GUARDADA M\n"
    " WHERE M.TIPO_MATERIAL = :tipo_material\n"
    "   AND M.SITUACAO = :SITUACAO\n"
    "   AND KORVA_MAT.PAR_MANTIDO(M.CODIGO_FAMILIA, M.CODIGO_GRUPO, CAST(:CHAVES_USUARIO AS bigint[]),\n"
    "                             CAST(:GRUPOS_USUARIO AS KORVA_MAT.FAMILIA_GRUPO[]))\n"
    "/* Clausula ORDER BY */\n"
    " ORDER BY M.CODIGO_MATERIAL, M.CODIGO_PRODUTO";

// The family/group pairs the user maintains: as keys where a pair has one,
// the others whole (none: nothing is listed). A row whose pair has a key is
// kept by its key alone, so the pairs' composites are built only for the
// rare codes beyond a key's range.
const char* const kSqlGruposUsuario =
    "SELECT /*PRG# 1731*/ CAST(COALESCE(array_agg(GU.CHAVE) FILTER (WHERE GU.CHAVE IS NOT NULL), '{}') AS varchar),\n"
    "       CAST(COALESCE(array_agg(CAST(ROW(GU.CODIGO_FAMILIA, GU.CODIGO_GRUPO) AS KORVA_MAT.FAMILIA_GRUPO))\n"
    "                     FILTER (WHERE GU.CHAVE IS NULL), '{}') AS varchar)\n"
    "  FROM (SELECT G.CODIGO_FAMILIA, G.CODIGO_GRUPO, KORVA_MAT.CHAVE_FAMILIA_GRUPO(G.CODIGO_FAMILIA, G.CODIGO_GRUPO) AS CHAVE\n"
    "          FROM KORVA_MAT.GRUPO_USUARIO G\n"
    "         WHERE G.USUARIO = TRIM(session_user) AND G.MANUTENCAO = 1) GU";

// The columns the update writes (the insert also writes the code and leaves ABC out).
const QStringList& colunasGravadas()
{
    // Split once and kept for the life of the program. Each name serves both as a column of
    // KORVA_MAT.MATERIAL and, with a colon in front, as a parameter, so a name added here has to
    // exist in the table and be supplied by the list's rows.
    static const QStringList c = QStringLiteral(
        "CODIGO_GRUPO,CODIGO_FAMILIA,CODIGO_MARCA,CODIGO_IDENTIFICACAO,CODIGO_UNIDADE_MEDIDA,NOME,ABC,XYZ,ENDERECAMENTO,"
        "CODIGO_BARRA,PADRAO_CODIGO_BARRA,ESTOQUE_MINIMO,ESTOQUE_MAXIMO,PERIODO_UTILIZACAO,LEAD_TIME,AGENDAMENTO_COMPRA,"
        "APLICACAO_DIRETA,CONSUMO_ABC,VALOR_RELATIVO,VALOR_ACUMULADO,QUANTIDADE_ACUMULADA,PERC_IND_QUANTIDADE,PERC_IND_VALOR,"
        "PER_ACU_QUANTIDADE,PER_ACU_VALOR,ULTIMA_CONFERENCIA,PRECO_REVENDA,TIPO_PRODUTO,CODIGO_ANTIGO,REDUCAO_ICMS,"
        "CLASSIFICACAO_FISCAL,SEQUENCIAL_PARAMETROS,CODIGO_ALMOXARIFADO,TIPO_MATERIAL,FORMA_COMPRA,PERMITIR_ALTERACAO_COMPRA,"
        "MINIMO_PARTICIPANTE,OBSERVACAO,PRECO_VISTA,PRECO_PRAZO,PRECO_ATACADO,ID_LAYOUT_EXP,CUSTO_MERCADO,PESO_LIQUIDO,"
        "PESO_BRUTO,COMPOSICAO1,COMPOSICAO2,COMPOSICAO3,RAZAO_SOCIAL_FABRICANTE,CGC_FABRICANTE,PAIS_ORIGEM,ARQUIVO1,"
        "ARQUIVO2,ARQUIVO3,ARQUIVO4,ARQUIVO5,LARGURA,UTILIZA_LOTE_VALIDADE,ID_CLASSIF_PIS_COFINS,ID_CLASSIFICACAO_COFINS,"
        "TIPO_DEVOLUCAO_DEFAULT,DURABILIDADE_EPI,TIPO_VALIDACAO_DURABILIDADE,ID_CLASSIFICACAO_FISCAL,SEQUENCIAL_GRUPO_ICMS,"
        "HABILITA_FATURAMENTO,ID_TIPO_ITEM_EFD,ID_GENERO_ITEM,CODIGO_EX_IPI,CODIGO_LST,ALIQUOTA_ICMS_INTERNO,"
        "ID_CLASSIFICACAO_ITEM_NFE,DESTACA_IPI_BASE_CALCULO_ICMS,CODIGO_PRODUTO_ANP,ANP_PERCENTUAL_MIXGN,PAPEL_IMUNE,"
        "NUMERO_RECOPI,DESCRICAO_PRODUTO_ANP,QUANTIDADE_SERVICO,TIPO_SERVICO,ID_CODIGO_ATIVIDADE,ID_GRUPO_PICKING,"
        "LOTE_ECONOMICO").split(u',');
    return c;
}

// Gives the expression that writes a column. NOME yields :NOME, LEAD_TIME yields
// NVL(CAST(:LEAD_TIME AS numeric), 0) and TIPO_MATERIAL yields NVL(CAST(:TIPO_MATERIAL AS
// varchar), 'M'). A null field is therefore stored as 0 or M in these columns, while in the others
// the null is sent as it is.
QString valorGravado(const QString& coluna)
{
    static const QStringList zero = {u"LEAD_TIME"_s, u"REDUCAO_ICMS"_s, u"PRECO_VISTA"_s, u"PRECO_PRAZO"_s,
                                     u"PRECO_ATACADO"_s, u"CUSTO_MERCADO"_s, u"DURABILIDADE_EPI"_s};
    const QString p = u':' + coluna;
    // A Null parameter has no type of its own: cast, or NVL cannot be chosen.
    if (zero.contains(coluna)) return u"NVL(CAST("_s + p + u" AS numeric), 0)"_s;
    if (coluna == u"TIPO_MATERIAL"_s) return u"NVL(CAST("_s + p + u" AS varchar), 'M')"_s;
    return p;
}

// One row ties a label of the search box to the list column it searches, separately for materials
// (m), products (p) and services (s). Data Criação thus reads data_criacao for materials and
// data_criacao_produto for products. A label that is not offered for a type still has a column
// there, so NomeCampo gets a name whatever the pair.
struct CampoBusca {
    const char* campo;
    const char* m;
    const char* p;
    const char* s;
};
// The last row is also what any field not listed falls to.
const CampoBusca kCamposBusca[] = {
    {"Código Material", "codigo_material", "codigo_produto", "codigo_material"},
    {"Código Produto", "codigo_material", "codigo_produto", "codigo_material"},
    {"Código Serviço", "codigo_material", "codigo_produto", "codigo_material"},
    {"Material", "nome", "descricao_produto", "nome"},
    {"Produto", "nome", "descricao_produto", "nome"},
    {"Serviço", "nome", "descricao_produto", "nome"},
    {"Código Familia", "codigo_familia", "codigo_familia", "codigo_familia"},
    {"Familia", "familia", "familia", "familia"},
    {"Código Grupo", "codigo_grupo", "codigo_grupo", "codigo_grupo"},
    {"Grupo", "grupo", "grupo", "grupo"},
    {"NCM", "codigo_ncm", "codigo_ncm", "codigo_ncm"},
    {"Almoxarifado", "nome_almoxarifado", "usuario_alteracao_produto", "grupo"},
    {"Marca", "descricao_marca", "usuario_alteracao_produto", "grupo"},
    {"Unidade Medida", "unidade_medida", "usuario_alteracao_produto", "grupo"},
    {"XYZ", "XYZ", "usuario_alteracao_produto", "grupo"},
    {"Classificacao Fiscal", "codigo_classificacao_fiscal", "usuario_alteracao_produto", "grupo"},
    {"Código Barra Produto", "usuario_alteracao", "codigo_barra_produto", "grupo"},
    {"Classificação Fiscal Produto", "usuario_alteracao", "Classificacao_Fiscal_Produto", "grupo"},
    {"Data Criação", "data_criacao", "data_criacao_produto", "grupo"},
    {"Usuário Criação", "usuario_criacao", "usuario_criacao_produto", "grupo"},
    {"Data Alteração", "data_alteracao", "data_alteracao_produto", "grupo"},
    {"Usuário Alteração", "usuario_alteracao", "usuario_alteracao_produto", "grupo"},
};

// The name label has to stay second in each of the three lists: FormShow and MudaTipo select index
// 1. A label must also be spelled exactly as in kCamposBusca, or NomeCampo falls to the table's
// last row and searches another column.
const QStringList kCamposM = {u"Código Material"_s, u"Material"_s, u"Código Familia"_s, u"Familia"_s,
                              u"Código Grupo"_s, u"Grupo"_s, u"NCM"_s, u"Almoxarifado"_s, u"Marca"_s,
                              u"Unidade Medida"_s, u"XYZ"_s, u"Classificacao Fiscal"_s, u"Data Criação"_s,
                              u"Usuário Criação"_s, u"Data Alteração"_s, u"Usuário Alteração"_s};
const QStringList kCamposP = {u"Código Produto"_s, u"Produto"_s, u"Código Familia"_s, u"Familia"_s,
                              u"Código Grupo"_s, u"Grupo"_s, u"NCM"_s, u"Código Barra Produto"_s,
                              u"Classificação Fiscal Produto"_s, u"Data Criação"_s, u"Usuário Criação"_s,
                              u"Data Alteração"_s, u"Usuário Alteração"_s};
const QStringList kCamposS = {u"Código Serviço"_s, u"Serviço"_s, u"Código Familia"_s, u"Familia"_s,
                              u"Código Grupo"_s, u"Grupo"_s, u"NCM"_s};

bool numerico(db::FieldType t)
{
    using T = db::FieldType;
    return t == T::Integer || t == T::LargeInt || t == T::Float || t == T::Currency;
}
bool dataHora(db::FieldType t)
{
    using T = db::FieldType;
    return t == T::Date || t == T::DateTime;
}

} // namespace

// ---- the record form's seam -------------------------------------------------------

TF_Material_DetalheBase::TF_Material_DetalheBase(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(u"F_Material_Detalhe"_s);
    SetCaption(u"Detalhes Suprimento"_s);
    OnCommit = [](bool) {};
}

// ---- the list ---------------------------------------------------------------------

TF_Material::TF_Material(QWidget* owner)
    : TF_EntryGrid2(owner), Q_Material(u"Data_Base"_s), DS_Material(&Q_Material), TB_Unidade_Medida(u"Data_Base"_s),
      DS_Unidade_Medida(&TB_Unidade_Medida), Q_Bloquear(u"Data_Base"_s)
{
    setObjectName(u"F_Material"_s);
    SetCaption(u"Suprimentos"_s);
    F_Material = this;
    Q_Material.Name = u"Q_Material"_s;
    Upd_Material.Name = u"Upd_Material"_s;
    DS_Material.Name = u"DS_Material"_s;
    TB_Unidade_Medida.Name = u"TB_Unidade_Medida"_s;
    DS_Unidade_Medida.Name = u"DS_Unidade_Medida"_s;
    Q_Bloquear.Name = u"Q_Bloquear"_s;
    Q_Material.SQL().SetText(QString::fromUtf8(kSqlMaterial));
    Q_Material.SetCachedUpdates(true);
    Q_Material.SetUpdateObject(&Upd_Material);
    TB_Unidade_Medida.SQL().SetText(u"SELECT * FROM KORVA_MAT.UNIDADE_MEDIDA ORDER BY CODIGO_UNIDADE_MEDIDA"_s);

    QStringList sets, cols, vals;
    // Builds both write statements from one list, so that update and insert cannot drift apart.
    // cols and vals grow together and must keep the same order, as the INSERT pairs them by
    // position. The skip for ABC comes after sets has taken it, which keeps ABC in the UPDATE.
    for (const QString& c : colunasGravadas()) {
        sets << c + u" = "_s + valorGravado(c);
        if (c == u"ABC"_s) continue;
        cols << c;
        vals << valorGravado(c);
    }
    // The row is matched by the code as it was read, and CODIGO_MATERIAL is not among the columns
    // set, so an update never renumbers a material.
    Upd_Material.ModifySQL().SetText(u"UPDATE "_s + kTag + u" KORVA_MAT.MATERIAL SET "_s + sets.join(u", "_s) +
                                     u" WHERE CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL"_s);
    Upd_Material.InsertSQL().SetText(u"INSERT "_s + kTag + u" INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, "_s +
                                     cols.join(u", "_s) + u") VALUES (:CODIGO_MATERIAL, "_s + vals.join(u", "_s) + u')');
    Upd_Material.DeleteSQL().SetText(u"DELETE "_s + kTag + u" FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL"_s);

    // The history row is selected from the chosen reason, which supplies its text and TIPO. An id
    // that matches no reason inserts nothing and raises no error; b_bloquearClick tells the two
    // cases apart by RowsAffected.
    Q_Bloquear.SQL().SetText(
        u"INSERT /*PRG# 1731*/ INTO KORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL\n"
        "  (ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL, DATA, MOTIVO, TIPO, USUARIO, ID_MOTIVO_BLOQUEIO_MATERIAL)\n"
        "SELECT nextval('korva_mat.sq_historico_bloqueio_material'), CAST(:CODIGO_MATERIAL AS bigint), sysdate(),\n"
        "       M.DESCRICAO, M.TIPO, TRIM(session_user), M.ID_MOTIVO_BLOQUEIO_MATERIAL\n"
        "  FROM KORVA_MAT.MOTIVO_BLOQUEIO_MATERIAL M\n"
        " WHERE M.ID_MOTIVO_BLOQUEIO_MATERIAL = CAST(:ID_MOTIVO_BLOQUEIO_MATERIAL AS bigint)"_s);

    b_bloquear = AddButton(u"b_bloquear"_s, u"&Bloquear"_s, u"Bloquear /Desbloquear Materiais"_s, u"bloquear"_s);
    SpeedButton1 = AddButton(u"SpeedButton1"_s, u"&Copiar"_s, u"Copiar Materiais"_s, u"copia"_s);
    b_bloquear->OnClick = [this](QObject* s) { b_bloquearClick(s); };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };

    auto* topo = new QHBoxLayout;
    auto* tipos = new ui::GroupBox(u"Tipo"_s, Client());
    auto* lt = new QVBoxLayout(tipos);
    RadioButton1 = new ui::RadioButton(u"Materiais"_s, tipos);
    RadioButton2 = new ui::RadioButton(u"Produtos"_s, tipos);
    RadioButton3 = new ui::RadioButton(u"Serviços"_s, tipos);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    RadioButton3->setObjectName(u"RadioButton3"_s);
    // Checked before the OnClick handlers are attached, so that this first choice cannot open the
    // query; FormShow does the first opening once the parameters are set.
    RadioButton1->setChecked(true);
    for (auto* r : {RadioButton1, RadioButton2, RadioButton3}) lt->addWidget(r);
    RadioButton1->OnClick = [this](QObject*) { MudaTipo(u"M"_s); };
    RadioButton2->OnClick = [this](QObject*) { MudaTipo(u"P"_s); };
    RadioButton3->OnClick = [this](QObject*) { MudaTipo(u"S"_s); };
    topo->addWidget(tipos);

    auto* busca = new ui::GroupBox(u"Pesquisa"_s, Client());
    auto* lb = new QGridLayout(busca);
    ComboBox1 = new ui::ComboBox(busca);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->SetItems(kCamposM);
    ComboBox2 = new ui::ComboBox(busca);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    ComboBox2->SetItems({u"Contendo"_s, u"Iniciado"_s, u"Finalizado"_s, u"="_s, u"<"_s, u"<="_s, u">"_s, u">="_s, u"<>"_s});
    Word_Search = new ui::Edit(busca);
    Word_Search->setObjectName(u"Word_Search"_s);
    B_Pesquisa = new ui::SpeedButton(busca);
    B_Pesquisa->setObjectName(u"B_Pesquisa"_s);
    B_Pesquisa->SetCaption(u"&Pesquisar"_s);
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    auto rotulo = [busca](const QString& t, QWidget* buddy) {
        auto* l = new ui::Label(t, busca);
        l->setBuddy(buddy);
        return l;
    };
    lb->addWidget(rotulo(u"&Campo"_s, ComboBox1), 0, 0);
    lb->addWidget(rotulo(u"&Operador"_s, ComboBox2), 0, 1);
    lb->addWidget(rotulo(u"Co&nteúdo"_s, Word_Search), 0, 2);
    lb->addWidget(ComboBox1, 1, 0);
    lb->addWidget(ComboBox2, 1, 1);
    lb->addWidget(Word_Search, 1, 2);
    lb->addWidget(B_Pesquisa, 1, 3);
    auto* caixa = new QHBoxLayout;
    RadioMaiuscula = new ui::RadioButton(u"&Maiúsculas"_s, busca);
    RadioMinuscula = new ui::RadioButton(u"Mi&núsculas"_s, busca);
    RadioIdentico = new ui::RadioButton(u"&Idêntico"_s, busca);
    RadioMaiuscula->setObjectName(u"RadioMaiuscula"_s);
    RadioMinuscula->setObjectName(u"RadioMinuscula"_s);
    RadioIdentico->setObjectName(u"RadioIdentico"_s);
    RadioMaiuscula->setChecked(true);
    for (auto* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) caixa->addWidget(r);
    caixa->addStretch(1);
    lb->addLayout(caixa, 2, 0, 1, 4);
    lb->setColumnStretch(2, 1);
    // Leaving the box runs the search as well, so a changed text takes effect without the button.
    // Left empty, it removes the filter.
    Word_Search->OnExit = [this](QObject* s) { B_PesquisaClick(s); };
    Word_Search->OnEnter = [this](QObject*) { Word_Search->selectAll(); };
    topo->addWidget(busca, 1);

    rgAtivosBloqueados = new ui::RadioGroup(u"Situação"_s, Client());
    rgAtivosBloqueados->setObjectName(u"rgAtivosBloqueados"_s);
    rgAtivosBloqueados->SetItems({u"Ativos"_s, u"Bloqueados"_s});
    rgAtivosBloqueados->SetItemIndex(0);
    rgAtivosBloqueados->OnClick = [this](QObject* s) { rgAtivosBloqueadosClick(s); };
    topo->addWidget(rgAtivosBloqueados);
    ClientLayout()->addLayout(topo);

    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DS_Material);
    // Printed, a column takes what its values need: the screen's widths cut
    // the descriptions and left columns off the page.
    framework::ListagemPeloConteudo(*DBGrid1);
    DBGrid1->OnTitleClick = [](ui::DBGrid& g, int coluna) { framework::OrdenaPorColuna(g, coluna); };
    DBGrid1->OnDblClick = [this](QObject*) {
        if (B_Altera->isEnabled()) B_Altera->Click();
    };
    DBGrid1->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& cores) {
        // TIPO B marks a blocked row, the same test that turns the button's caption to
        // Desbloquear.
        cores.Text = Q_Material.FieldByName(u"TIPO"_s).AsString() == u"B"_s ? QColor(Qt::red) : QColor(Qt::black);
    };
    ClientLayout()->addWidget(DBGrid1, 1);
    Grid = DBGrid1;
    colunasPorTipo(u"M"_s);

    MudarFoco1 = PopupMenu1->AddItem(u"MudarFoco1"_s, u"Alterar Foco"_s, u"Ctrl+Tab"_s, this);
    MudarFoco1->setVisible(false);
    MudarFoco1->OnClick = [this](QObject*) { SelectNext(); };
    Bloquear1 = PopupMenu1->AddItem(u"Bloquear1"_s, u"&Bloquear"_s, u"Ctrl+B"_s, this);
    Bloquear1->OnClick = [this](QObject*) { b_bloquear->Click(); };
    Copiar1 = PopupMenu1->AddItem(u"Copiar1"_s, u"&Copiar"_s, u"Ctrl+C"_s, this);
    Copiar1->OnClick = [this](QObject*) { SpeedButton1->Click(); };

    // Every opening (a search, an ordering, a reload) reads the pairs as they are then.
    Q_GruposUsuario.SQL().SetText(QString::fromUtf8(kSqlGruposUsuario));
    // Prepared once: its parse and plan took longer than its run.
    Q_GruposUsuario.KeepPlan = true;
    // Fills the two array parameters just before the SELECT runs. Column 0 of the pairs query goes
    // to CHAVES_USUARIO and column 1 to GRUPOS_USUARIO, so the order of its two columns matters.
    // Both come as text, {} for an empty array, which is why the parameters are strings and the
    // statement casts them.
    Q_Material.BeforeOpen = [this](db::DataSet&) {
        Q_GruposUsuario.Open();
        for (int i = 0; i < 2; ++i) {
            db::Param& p = Q_Material.ParamByName(i == 0 ? u"CHAVES_USUARIO"_s : u"GRUPOS_USUARIO"_s);
            p.SetDataType(db::FieldType::String);
            p.SetValue(Q_GruposUsuario.Fields(i).Value());
        }
        Q_GruposUsuario.Close();
    };
    Q_Material.AfterOpen = [this](db::DataSet& ds) {
        auto fmt = [&ds](const char* campo, const char* formato) {
            if (db::Field* f = ds.FindField(QString::fromLatin1(campo))) f->DisplayFormat = QString::fromUtf8(formato);
        };
        fmt("estoque_minimo", "##,###,##0.00");
        fmt("estoque_maximo", "##,###,##0.00");
        fmt("reducao_icms", "##0.00 %");
        fmt("preco_vista", ",0.00");
        fmt("preco_prazo", ",0.00");
        fmt("preco_atacado", ",0.00");
        fmt("custo_mercado", ",0.00000");
        fmt("peso_bruto", "#0.000");
        fmt("peso_liquido", "#0.000");
        fmt("largura", ",0.00");
        // Columns of no fixed scale: the places they hold stay visible.
        fmt("durabilidade_epi", "#,##0.###");
        fmt("lote_economico", "##,###,##0.000###");
        fmt("aliquota_icms_interno", "##0.00##");
        // An empty result turns printing off. The block caption is refreshed here as well as in
        // AfterScroll, so that it returns to Bloquear when no row is left.
        const bool linhas = !ds.IsEmpty();
        B_Print->setEnabled(linhas);
        Imprime1->setEnabled(linhas);
        ajustaBotaoBloqueio();
    };
    Q_Material.AfterScroll = [this](db::DataSet&) { ajustaBotaoBloqueio(); };
    Q_Material.AfterInsert = [this](db::DataSet&) { regrasNovaLinha(); };
    Q_Material.BeforeDelete = [this](db::DataSet&) { excluiDependentes(); };
    resize(1000, 600);
}

TF_Material::~TF_Material()
{
    if (F_Material == this) F_Material = nullptr;
}

// When the system parameter is 1 the screen shows an error and refuses to open: nothing is
// created, the flag goes false, and FormShow and FormDestroy return at once since the base
// FormCreate has not run. Otherwise the base comes first, then the units table, the main query and
// the record form.
void TF_Material::FormCreate()
{
    vAtivaCadProdutoSuprimento = true;
    if (framework::ParametroSistema(u"ATIVA_CAD_PRODUTO_SUPRIMENTO"_s).toInt() == 1) {
        ui::Dialogs::MessageDlg(u"É necessário configurar o sistema para ativar a utilização deste cadastro! Desative o "
                                "parâmetro \"Ativa Cadastro Produto/Suprimento\" nas Configurações do Sistema!"_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        vAtivaCadProdutoSuprimento = false;
        // Queued, so the form closes from the event loop after FormCreate has returned, not in the
        // middle of its own creation.
        QMetaObject::invokeMethod(this, [this] { Close(); }, Qt::QueuedConnection);
        return;
    }
    TF_EntryGrid2::FormCreate();
    TB_Unidade_Medida.Open();
    MainTable = &Q_Material;
    // Created without an owner, so FormDestroy has to free it.
    F_Material_Detalhe = CriaDetalhe(nullptr);
}

void TF_Material::FormDestroy()
{
    if (!vAtivaCadProdutoSuprimento) return;
    TF_EntryGrid2::FormDestroy();
    if (F_Material_Detalhe) F_Material_Detalhe->Free();
    F_Material_Detalhe = nullptr;
}

// Opens the list on materials, with the situation taken from the radio group: index 1 is B,
// blocked, and anything else, including no choice, is D. Both parameters have to be set before
// Open; the array parameters follow in BeforeOpen.
void TF_Material::FormShow()
{
    if (!vAtivaCadProdutoSuprimento) return;
    ComboBox1->SetItemIndex(1);
    ComboBox2->SetItemIndex(0);
    Q_Material.Close();
    Q_Material.ParamByName(u"tipo_material"_s).SetAsString(u"M"_s);
    Q_Material.ParamByName(u"SITUACAO"_s).SetAsString(rgAtivosBloqueados->ItemIndex() == 1 ? u"B"_s : u"D"_s);
    Q_Material.Open();
    ajustaBotaoBloqueio();
    TF_EntryGrid2::FormShow();
    B_Print->setEnabled(!Q_Material.IsEmpty());
    Imprime1->setEnabled(B_Print->isEnabled());
    // Read after the list is open, which is early enough: colunasPorTipo uses it for products
    // alone, and those are reached by a click.
    v_RamoAtividade = framework::RamoAtividadeEmpresa(framework::EmpresaAtual().toDouble());
}

// The query's parameter, not the radio buttons, is the record of the type shown. Before it is
// first set it is empty and counts as M.
QString TF_Material::TipoAtual() const
{
    QString t = const_cast<db::Query&>(Q_Material).ParamByName(u"tipo_material"_s).AsString();
    return t.isEmpty() ? u"M"_s : t;
}

void TF_Material::colunasPorTipo(const QString& tipo)
{
    const bool auditoriaMaterial = tipo == u"M"_s;
    // Services show neither audit group.
    const bool auditoriaProduto = tipo == u"P"_s;
    ui::GridColumn primeira;
    if (tipo == u"P"_s)
        primeira = {v_RamoAtividade == u"FRIG"_s ? u"CODIGO_PRODUTO_NUMERO"_s : u"CODIGO_PRODUTO"_s, u"Produto"_s, 80};
    else
        primeira = {u"CODIGO_MATERIAL"_s, tipo == u"S"_s ? u"Serviço"_s : u"Material"_s, 70};
    QList<ui::GridColumn> c = {primeira,
                               {u"NOME"_s, u"Nome"_s, 280},
                               {u"CODIGO_UNIDADE_MEDIDA"_s, u"Und"_s, 40},
                               {u"DESCRICAO_IDENTIFICACAO"_s, u"Identificação"_s, 150},
                               {u"FAMILIA"_s, u"Família"_s, 160},
                               {u"GRUPO"_s, u"Grupo"_s, 160},
                               {u"CODIGO_NCM"_s, u"NCM"_s, 80},
                               {u"CODIGO_ALMOXARIFADO"_s, u"Depósito"_s, 60},
                               {u"NOME_ALMOXARIFADO"_s, u"Almoxarifado"_s, 130}};
    const char* const audit[] = {"DATA_CRIACAO", "USUARIO_CRIACAO", "DATA_ALTERACAO", "USUARIO_ALTERACAO"};
    const QString titulos[] = {u"Data Criação"_s, u"Usuário Criação"_s, u"Data Alteração"_s, u"Usuário Alteração"_s};
    // Adds eight audit columns, the material's four and then the product's four: produto 1 with i
    // 0 gives DATA_CRIACAO_PRODUTO. The group that does not apply is present but hidden, so the
    // titles can repeat without two being seen at once.
    for (int produto = 0; produto < 2; ++produto) {
        for (int i = 0; i < 4; ++i) {
            ui::GridColumn col(QString::fromLatin1(audit[i]) + (produto ? u"_PRODUTO"_s : QString()), titulos[i], 110);
            col.Visible = produto ? auditoriaProduto : auditoriaMaterial;
            c << col;
        }
    }
    DBGrid1->SetColumns(c);
}

// Order matters: the parameter takes the new type before MudaQueries, which reads the type back
// through TipoAtual. The search boxes then get the labels of that type, with the name and Contendo
// selected, since a label such as Marca is not offered for products.
void TF_Material::MudaTipo(const QString& tipo)
{
    colunasPorTipo(tipo);
    Q_Material.ParamByName(u"tipo_material"_s).SetAsString(tipo);
    MudaQueries();
    ComboBox1->SetItems(tipo == u"M"_s ? kCamposM : tipo == u"P"_s ? kCamposP : kCamposS);
    ComboBox1->SetItemIndex(1);
    ComboBox2->SetItemIndex(0);
}

void TF_Material::MudaQueries()
{
    ui::HourGlass wait;
    const QString tipo = TipoAtual();
    Q_Material.Close();
    Q_Material.ParamByName(u"tipo_material"_s).SetAsString(tipo);
    Q_Material.ParamByName(u"SITUACAO"_s).SetAsString(rgAtivosBloqueados->ItemIndex() == 1 ? u"B"_s : u"D"_s);
    Q_Material.Open();
}

void TF_Material::rgAtivosBloqueadosClick(QObject*)
{
    const QString valor = rgAtivosBloqueados->ItemIndex() == 1 ? u"B"_s : u"D"_s;
    // A click on the choice already listed costs no new reading.
    if (valor == Q_Material.ParamByName(u"SITUACAO"_s).AsString()) return;
    ui::HourGlass wait;
    Q_Material.Close();
    Q_Material.ParamByName(u"SITUACAO"_s).SetAsString(valor);
    Q_Material.Open();
}

// Turns a label into a column name for the type. Marca with M gives descricao_marca, Código Barra
// Produto with P gives codigo_barra_produto, and an unknown label with S gives grupo from the last
// row. A type other than M and P is treated as a service.
QString TF_Material::NomeCampo(const QString& campo, const QString& tipo)
{
    const CampoBusca* achado = &kCamposBusca[std::size(kCamposBusca) - 1];
    // The labels are held as UTF-8 bytes: read as Latin-1, Código would not match the text of the
    // box.
    for (const CampoBusca& c : kCamposBusca)
        if (campo == QString::fromUtf8(c.campo)) achado = &c;
    if (tipo == u"M"_s) return QString::fromLatin1(achado->m);
    if (tipo == u"P"_s) return QString::fromLatin1(achado->p);
    return QString::fromLatin1(achado->s);
}

// Returns the comparison with :VALOR_PESQUISA as a fixed mark that B_PesquisaClick later replaces.
// The operator is written into the SQL text, so only the six known signs pass and any other text
// becomes =.
QString TF_Material::Predicado(const QString& operador)
{
    if (operador == u"Contendo"_s || operador == u"Iniciado"_s || operador == u"Finalizado"_s)
        return u"LIKE :VALOR_PESQUISA"_s;
    static const QStringList ops = {u"="_s, u"<"_s, u"<="_s, u">"_s, u">="_s, u"<>"_s};
    return (ops.contains(operador) ? operador : u"="_s) + u" :VALOR_PESQUISA"_s;
}

// Builds a condition from column, operator and value and hands it to AplicaFiltro with the value
// as a parameter. For materials, with Material, Contendo, Maiúsculas and the text parafuso, the
// value becomes %PARAFUSO% and the column nome; if ColunaComoTexto leaves nome as it is, the
// condition reads NOME_PESQUISA LIKE (SELECT KORVA.TEXTO_PESQUISA(:VALOR_PESQUISA)). A text that
// cannot be read as the column's kind ends in a warning, with the filter in force unchanged.
void TF_Material::B_PesquisaClick(QObject*)
{
    ui::HourGlass wait;
    if (Word_Search->Text().isEmpty()) {
        AplicaFiltro(QString());
        return;
    }
    QString valor = Word_Search->Text();
    // The case choice counts for comparisons such as = and <, which take the text as it is; LIKE
    // searches other than Idêntico ignore case anyway.
    if (RadioMaiuscula->isChecked()) valor = valor.toUpper();
    else if (RadioMinuscula->isChecked()) valor = valor.toLower();
    valor = valor.trimmed();
    const QString coluna = NomeCampo(ComboBox1->Text(), TipoAtual());
    const QString operador = ComboBox2->Text();
    const bool like = Predicado(operador).startsWith(u"LIKE"_s);
    // As in the search dialogs, the typed value matches itself only: its own % _ and \ are no wildcards.
    if (like) valor = framework::EscapaLike(valor);
    // Wildcards go on after the escaping, or they would be escaped too. ABC becomes %ABC%, ABC% or
    // %ABC for Contendo, Iniciado and Finalizado; the comparison operators add none.
    if (operador == u"Contendo"_s) valor = u'%' + valor + u'%';
    else if (operador == u"Iniciado"_s) valor = valor + u'%';
    else if (operador == u"Finalizado"_s) valor = u'%' + valor;

    // Numbers and dates: LIKE reads their text (dates as dd/mm/yyyy); a
    // comparison needs a value of the column's kind.
    const db::Field* f = Q_Material.FindField(coluna);
    // A column not found among the query's fields is compared as text.
    const db::FieldType tipo = f ? f->DataType() : db::FieldType::String;
    QString expressao = coluna;
    QString parametro = u":VALOR_PESQUISA"_s;
    if (like) {
        expressao = framework::ColunaComoTexto(coluna, tipo);
    } else if (numerico(tipo)) {
        bool ok = false;
        const double n = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(valor, &ok);
        if (!ok) valor.toDouble(&ok);
        if (!ok) {
            ui::Dialogs::MessageDlg(u"Informe um número para pesquisar o campo "_s + ComboBox1->Text() + u'.',
                                    ui::MsgDlgType::Warning, ui::mbOK);
            return;
        }
        valor = QString::number(n, 'g', 17);
        // The value is passed as text, so the cast is what makes the database compare numbers: as
        // text, 9 would be greater than 10.
        parametro = u"CAST(:VALOR_PESQUISA AS numeric)"_s;
    } else if (dataHora(tipo)) {
        // The text must be a real day in this form: 05/03/2024 passes, while 31/02/2024 is no date
        // and is refused.
        const QDate d = QDate::fromString(valor, u"dd/MM/yyyy"_s);
        if (!d.isValid()) {
            ui::Dialogs::MessageDlg(u"Informe uma data (dd/mm/aaaa) para pesquisar o campo "_s + ComboBox1->Text() + u'.',
                                    ui::MsgDlgType::Warning, ui::mbOK);
            return;
        }
        // ISO text, 2024-03-05 for 05/03/2024, is read the same under any date setting of the
        // database. Casting both sides to a day drops the time, so = finds a row stamped 14:30
        // that day and <= includes the whole day.
        valor = d.toString(Qt::ISODate);
        expressao = u"CAST("_s + coluna + u" AS pg_catalog.date)"_s;
        parametro = u"CAST(:VALOR_PESQUISA AS pg_catalog.date)"_s;
    }
    QString predicado = Predicado(operador);
    // A text search finds any case and accents, as the search dialogs do; "Idêntico" matches as typed.
    // The name is kept folded beside it: the same comparison, on a stored text,
    // against the value folded once (a sub-select), not once a row.
    if (like && !RadioIdentico->isChecked()) {
        if (expressao.compare(u"nome"_s, Qt::CaseInsensitive) == 0) {
            expressao = u"NOME_PESQUISA"_s;
            predicado.replace(u":VALOR_PESQUISA"_s, u"(SELECT KORVA.TEXTO_PESQUISA(:VALOR_PESQUISA))"_s);
        } else {
            predicado.replace(u"LIKE"_s, framework::kComparaTexto);
        }
    }
    // Comes last, after the folding above: it puts the cast around the parameter for numbers and
    // dates and changes nothing for text.
    predicado.replace(u":VALOR_PESQUISA"_s, parametro);
    const QString condicao = expressao + u' ' + predicado;
    AplicaFiltro(condicao, valor);
}

void TF_Material::ajustaBotaoBloqueio()
{
    const bool bloqueado = Q_Material.Active() && !Q_Material.IsEmpty() &&
                           Q_Material.FieldByName(u"TIPO"_s).AsString() == u"B"_s;
    b_bloquear->SetCaption(bloqueado ? u"Des&bloquear"_s : u"&Bloquear"_s);
}

// Rereads the list and goes back to the row the user was on. The keys are saved before Close;
// afterwards material and product are looked up together, and if that pair is gone, say because
// the product was deleted, a row of the same material is taken.
void TF_Material::ReabreLista()
{
    const bool havia = Q_Material.Active() && !Q_Material.IsEmpty();
    const QVariant material = havia ? Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).Value() : QVariant();
    const QVariant produto = havia ? Q_Material.FieldByName(u"CODIGO_PRODUTO"_s).Value() : QVariant();
    Q_Material.DisableControls();
    // Turns the controls back on when the method ends, also when Close or Open throws; otherwise
    // they would stay disabled.
    struct Liga {
        db::Query& q;
        ~Liga() { q.EnableControls(); }
    } liga{Q_Material};
    Q_Material.Close();
    Q_Material.Open();
    // One search over the rows; walking them would run the scroll events on each.
    if (havia && !Q_Material.Locate(u"CODIGO_MATERIAL;CODIGO_PRODUTO"_s, QVariantList{material, produto}))
        Q_Material.Locate(u"CODIGO_MATERIAL"_s, material);
}

// The record form may have given the material sales products or taken some
// (entering "Produtos" generates them): the list holds a row per product, so
// it reads them again when they differ from its rows of that material.
void TF_Material::acompanhaProdutos()
{
    // A list in edit or insert is left alone, since the reload closes the query under the open
    // row.
    if (!Q_Material.Active() || Q_Material.IsEmpty() || Q_Material.State() != db::DataSetState::Browse) return;
    const int iMaterial = Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).Index();
    const int iProduto = Q_Material.FieldByName(u"CODIGO_PRODUTO"_s).Index();
    const double material = Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).AsFloat();
    QStringList listados;
    // Reads the rows by index without moving the current one, so no scroll event runs. A material
    // without products has one row with a null product code, which is not counted; listados is
    // then empty, as is the result from the database.
    for (int i = 0; i < Q_Material.RecordCount(); ++i) {
        if (Q_Material.valueAt(i, iMaterial).toDouble() != material) continue;
        const QVariant p = Q_Material.valueAt(i, iProduto);
        if (!p.isNull()) listados << p.toString();
    }
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(u"SELECT /*PRG# 1731*/ CODIGO_PRODUTO FROM KORVA_VEN.PRODUTO WHERE CODIGO_MATERIAL = CAST(:m AS bigint)"_s);
    q.ParamByName(u"m"_s).SetAsFloat(material);
    q.Open();
    QStringList gravados;
    for (q.First(); !q.Eof(); q.Next()) gravados << q.FieldByName(u"CODIGO_PRODUTO"_s).AsString();
    // Sorted on both sides because the order of the products does not matter: A, B in the list and
    // B, A from the table are equal and cause no reload.
    listados.sort();
    gravados.sort();
    if (listados != gravados) ReabreLista();
}

// Returns 0 both when the company has no parameter row and when the setting is null, so a company
// that never chose counts as without workflow.
int TF_Material::UtilizaWorkflowProdutos()
{
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(u"SELECT /*PRG# 1731*/ NVL(UTILIZA_WORKFLOW_PRODUTOS, 0) UTILIZA FROM KORVA_MAT.PARAMETRO_MATERIAIS"
                    " WHERE CODIGO_EMPRESA = pkg_korva.get_empresa()"_s);
    q.Open();
    return q.IsEmpty() ? 0 : q.FieldByName(u"UTILIZA"_s).AsInteger();
}

// Offers the opposite of the row's state: B leads to an unblocking (D), anything else to a
// blocking (B). On OK the history insert runs; no statement here updates the material row itself.
// The list is then reread, and since it shows one situation at a time, the row may leave it.
void TF_Material::b_bloquearClick(QObject*)
{
    if (!Q_Material.Active() || Q_Material.IsEmpty()) return;
    auto* motivo = ui::Form::Create<TF_Motivo_Bloqueio>();
    ui::FreeAtExit libera(motivo);
    const QString acao = Q_Material.FieldByName(u"TIPO"_s).AsString() == u"B"_s ? u"D"_s : u"B"_s;
    // Taken now, because after ReabreLista the current row may be another material.
    const bool produto = Q_Material.FieldByName(u"TIPO_MATERIAL"_s).AsString() == u"P"_s;
    motivo->tipoMotivo = acao;
    bool registrado = false;
    if (motivo->ShowModal() == ui::mrOk) {
        Q_Bloquear.Close();
        Q_Bloquear.ParamByName(u"ID_MOTIVO_BLOQUEIO_MATERIAL"_s).SetAsFloat(motivo->edtMotivo->Value());
        Q_Bloquear.ParamByName(u"CODIGO_MATERIAL"_s).SetAsFloat(Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).AsFloat());
        Q_Bloquear.ExecSQL();
        registrado = Q_Bloquear.RowsAffected() != 0;
        ReabreLista();
    }
    ajustaBotaoBloqueio();
    // The notice appears when the unblocking of a product was really recorded and the company uses
    // the workflow. The workflow setting is tested last, so its query runs only when the other
    // conditions hold.
    if (produto && acao == u"D"_s && registrado && UtilizaWorkflowProdutos() == 1)
        ui::Dialogs::MessageDlg(u"Está ativo o Workflow para aprovação de desbloqueio. Esse processo deverá ser efetivado no Workflow."_s,
                                ui::MsgDlgType::Information, ui::mbOK);
}

void TF_Material::SpeedButton1Click(QObject*)
{
    const QString tipo = TipoAtual();
    const QString tela = tipo == u"M"_s ? u"Material"_s : tipo == u"P"_s ? u"Produto"_s : u"Serviço"_s;
    F_Copiar_Materiais = ui::Form::Create<TF_Copiar_Materiais>(nullptr, tela);
    F_Copiar_Materiais->ShowModal();
    // The copies made show in the list.
    ReabreLista();
}

// Gives a new row its starting values, run by AfterInsert and so in place before the user types.
// The code is drawn at this point, not on saving. tipo_material follows the type listed, so the
// new row belongs to the list it was added in.
void TF_Material::regrasNovaLinha()
{
    db::Query& q = Q_Material;
    const QString tipo = TipoAtual();
    q.FieldByName(u"CODIGO_MATERIAL"_s).SetAsFloat(framework::ProximoSequencial(u"KORVA_MAT.SQ_CODIGO_MATERIAL"_s));
    q.FieldByName(u"periodo_utilizacao"_s).SetAsString(u"C"_s);
    q.FieldByName(u"xyz"_s).SetAsString(u"X"_s);
    q.FieldByName(u"tipo_material"_s).SetAsString(tipo);
    // Services start with direct application on, materials and products with it off.
    q.FieldByName(u"aplicacao_direta"_s).SetAsInteger(tipo == u"S"_s ? 1 : 0);
    q.FieldByName(u"permitir_alteracao_Compra"_s).SetAsString(u"N"_s);
    q.FieldByName(u"forma_compra"_s).SetAsString(u"PC"_s);
    q.FieldByName(u"minimo_participante"_s).SetAsInteger(3);
    for (const char* c : {"estoque_minimo", "estoque_maximo", "preco_vista", "preco_prazo", "preco_atacado", "custo_mercado"})
        q.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
    q.FieldByName(u"utiliza_lote_validade"_s).SetAsString(u"N"_s);
    q.FieldByName(u"durabilidade_epi"_s).SetAsInteger(0);
    q.FieldByName(u"tipo_validacao_durabilidade"_s).SetAsString(u"M"_s);
    q.FieldByName(u"lote_economico"_s).SetAsInteger(1);
    for (const char* c : {"HABILITA_FATURAMENTO", "DESTACA_IPI_BASE_CALCULO_ICMS", "PAPEL_IMUNE"})
        q.FieldByName(QString::fromLatin1(c)).SetAsInteger(0);
    if (tipo == u"M"_s) q.FieldByName(u"padrao_codigo_barra"_s).SetAsString(u"UI"_s);
    // Reset for each new row, so that a value left by the previous record is not carried over. The
    // form is null until FormCreate has made it.
    if (F_Material_Detalhe) F_Material_Detalhe->EnviaWebHooks = u"N"_s;
}

// Inside the deletion's transaction: every sales product and stock row of the
// material; a failure aborts the deletion whole.
void TF_Material::excluiDependentes()
{
    const double material = Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).AsFloat();
    for (const QString& sql : {u"DELETE /*PRG# 1731*/ FROM KORVA_VEN.PRODUTO WHERE CODIGO_MATERIAL = CAST(:material AS bigint)"_s,
                               u"DELETE /*PRG# 1731*/ FROM KORVA_MAT.ESTOQUE WHERE CODIGO_MATERIAL = CAST(:material AS bigint)"_s}) {
        db::Query q(u"Data_Base"_s);
        q.SQL().SetText(sql);
        q.ParamByName(u"material"_s).SetAsFloat(material);
        q.ExecSQL();
    }
}

void TF_Material::B_NovoClick(QObject*)
{
    // Set before the form is handed the query, so that it already knows an insertion (I) from the
    // alteration (U) of B_AlteraClick when the record protocol starts.
    F_Material_Detalhe->Tipo_Operacao = u"I"_s;
    F_Material_Detalhe->NovoRegistro(Q_Material);
    acompanhaProdutos();
}

void TF_Material::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    if (Q_Material.IsEmpty()) return;
    F_Material_Detalhe->Tipo_Operacao = u"U"_s;
    F_Material_Detalhe->AlteraRegistro(Q_Material);
    acompanhaProdutos();
}

void TF_Material::B_ExcluiClick(QObject* sender)
{
    TF_EntryGrid2::B_ExcluiClick(sender);
    if (!Q_Material.Active() || Q_Material.IsEmpty()) return;
    // Kept before the deletion, since afterwards the current row may be another material.
    const double material = Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).AsFloat();
    F_Material_Detalhe->ExcluiRegistro(Q_Material);
    // The material's other rows (one per product) leave the list with it.
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(u"SELECT COUNT(*) N FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = CAST(:m AS bigint)"_s);
    q.ParamByName(u"m"_s).SetAsFloat(material);
    q.Open();
    // A deletion that was cancelled or failed leaves the count at 1 and the list alone. With the
    // count at 0, Locate looks for a leftover row: a material with three products loses one row by
    // the query's deletion, and the reload removes the other two.
    if (q.FieldByName(u"N"_s).AsInteger() == 0 && Q_Material.Locate(u"CODIGO_MATERIAL"_s, material)) ReabreLista();
}

void TF_Material::B_PrintClick(QObject* sender)
{
    Grid = DBGrid1;
    TF_EntryGrid2::B_PrintClick(sender);
}

// Gives the direct purchase screen the function with which it opens this list, so it has to run
// before that screen uses it.
void LigaCadastroMaterialCompras()
{
    purchasing::TF_Compra_Direta::AbreCadastroMaterial = [](purchasing::TF_Compra_Direta& tela) {
        TF_Material* lista = ui::Form::Create<TF_Material>(&tela);
        ui::FreeAtExit libera(lista);
        // The supplier is passed between creation and showing, so that it is set before the user
        // can work in the list.
        lista->v_codigo_fornecedor = tela.Edit1->Value();
        lista->ShowModal();
    };
}

} // namespace korva::materials
