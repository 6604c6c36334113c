/*
 * Sample maintenance screens that put the framework's form, grid and field builders to work on the
 * korva.kit tables. The list form owns the queries and data sources; the record form and the item
 * form keep no data of their own and edit the list's current rows through a reference, so the list
 * must outlive both. Control runs from a list button to the record form, and from its item list to
 * the item form. Constructors wire controls and handlers, while FormCreate makes the next form
 * down, which must exist before a button is used.
 */
#include "tests/framework/KitSample.h"

#include "framework/Cadastros.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"

#include <QGroupBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::test {

using namespace korva::framework;

namespace {

// Initialised for its side effect: registration happens during static initialisation, before a
// screen is asked for. The form itself is built when the stored function is called with an owner.
const bool registrado = RegistraCadastro(u"TF_KitLista"_s, u"Exemplos do kit"_s,
                                         [](QWidget* dono) { return ui::Form::Create<TF_KitLista>(dono); });

} // namespace

// Prepares statements, hooks and grid without opening a query. The data sources take the addresses
// of the queries, so they are tied to this object.
TF_KitLista::TF_KitLista(QWidget* owner) : TF_EntryGrid2(owner), DS_Kit(&Q_Kit), DS_Item(&Q_Item)
{
    (void)registrado;
    setObjectName(u"F_KitLista"_s);
    SetCaption(u"Exemplos do kit"_s);
    resize(640, 360);
    // The group's description comes from a sub-select, so a kit without a group still appears,
    // with a null name. It is a display column and is therefore absent from the insert and update
    // statements below.
    Q_Kit.SQL().SetText(u"select codigo, nome, grupo, ativo, data, valor, tipo, obs,"
                        " (select descricao from korva.kit_grupo g where g.codigo = kit.grupo) grupo_nome"
                        " from korva.kit order by codigo"_s);
    Q_Kit.SetCachedUpdates(true);
    Q_Kit.SetUpdateObject(&Upd_Kit);
    Upd_Kit.InsertSQL().SetText(u"insert into korva.kit (codigo, nome, grupo, ativo, data, valor, tipo, obs)"
                                " values (:codigo, :nome, :grupo, :ativo, :data, :valor, :tipo, :obs)"_s);
    // The OLD_ parameter is the key before the edit. Changing code 5 to 8 sends codigo = 8 where
    // codigo = 5, so the original row is found even though its key changes.
    Upd_Kit.ModifySQL().SetText(u"update korva.kit set codigo = :codigo, nome = :nome, grupo = :grupo, ativo = :ativo,"
                                " data = :data, valor = :valor, tipo = :tipo, obs = :obs where codigo = :OLD_codigo"_s);
    Upd_Kit.DeleteSQL().SetText(u"delete from korva.kit where codigo = :OLD_codigo"_s);
    // New records start as "PR", which the record form offers as "A Prazo".
    Q_Kit.OnNewRecord = [](db::DataSet& q) { Campo(q, "tipo").SetAsString(u"PR"_s); };

    // The items follow the record shown.
    Q_Item.SQL().SetText(u"select codigo, linha, texto, unidade, grupo from korva.kit_item where codigo = :codigo order by linha"_s);
    // This link fills :codigo in the item query from the current kit record; the parameter name
    // must match the kit's column.
    Q_Item.SetDataSource(&DS_Kit);
    Q_Item.SetCachedUpdates(true);
    Q_Item.SetUpdateObject(&Upd_Item);
    Upd_Item.InsertSQL().SetText(u"insert into korva.kit_item (codigo, linha, texto, unidade, grupo)"
                                 " values (:codigo, :linha, :texto, :unidade, :grupo)"_s);
    // Unlike the kit's update, the key columns are not in the set list, so this statement cannot
    // move an item to another kit or line.
    Upd_Item.ModifySQL().SetText(u"update korva.kit_item set texto = :texto, unidade = :unidade, grupo = :grupo"
                                 " where codigo = :OLD_codigo and linha = :OLD_linha"_s);
    Upd_Item.DeleteSQL().SetText(u"delete from korva.kit_item where codigo = :OLD_codigo and linha = :OLD_linha"_s);
    // A row changed in the grid is written when it is posted.
    Q_Item.AfterPost = [](db::DataSet& q) {
        // The cast holds because this hook is set on Q_Item, which is a Query; it is needed to
        // reach the database whose transaction surrounds the write.
        ExecutaEmTransacao(static_cast<db::Query&>(q).database(), [&] { AplicaPendentes(q); });
    };
    // Feeds the group lookup of the item grid; the record form opens it when shown.
    Q_Grupo.SQL().SetText(u"select codigo, descricao from korva.kit_grupo order by codigo"_s);

    Grade = new ui::DBGrid(Client());
    Grade->setObjectName(u"Grade"_s);
    // Rows are changed in the record form, not in this grid.
    Grade->SetReadOnly(true);
    Grade->SetDataSource(&DS_Kit);
    Grade->SetColumns({{u"codigo"_s, u"Código"_s, 70}, {u"nome"_s, u"Nome"_s, 260}, {u"grupo"_s, u"Grupo"_s, 60},
                       {u"grupo_nome"_s, u"Descrição do Grupo"_s, 160}});
    // Goes through the button, so a double click takes the same road as pressing it.
    Grade->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    ClientLayout()->addWidget(Grade, 1);
    Grid = Grade;
}

// The record form takes a reference to this list and the addresses of its data sources, and the
// three button handlers use it without a null check, so it is made here.
void TF_KitLista::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    MainTable = &Q_Kit;
    F_KitCadastro = ui::Form::Create<TF_KitCadastro>(*this);
}

// The record form is freed after the base has finished. The check covers a form that was not
// created, and clearing the pointer keeps a second call from freeing it twice.
void TF_KitLista::FormDestroy()
{
    TF_EntryGrid2::FormDestroy();
    if (F_KitCadastro) F_KitCadastro->Free();
    F_KitCadastro = nullptr;
}

void TF_KitLista::B_NovoClick(QObject*) { F_KitCadastro->NovoRegistro(Q_Kit); }
void TF_KitLista::B_AlteraClick(QObject*) { F_KitCadastro->AlteraRegistro(Q_Kit); }
void TF_KitLista::B_ExcluiClick(QObject*) { F_KitCadastro->ExcluiRegistro(Q_Kit); }

TF_KitCadastro::TF_KitCadastro(TF_KitLista& lista) : TF_DetailGrid2(&lista), lista_(lista)
{
    setObjectName(u"F_KitCadastro"_s);
    SetCaption(u"Exemplo do kit"_s);
    auto* dados = new QGroupBox(u"Dados"_s, Client());
    // Each campo must be a column of the kit query, and each nome is the key by which controle()
    // finds the control later. Itens and valores pair by position: "À Vista" stores VI and "A
    // Prazo" stores PR.
    Campos = std::make_unique<LinhasCampos>(dados, &lista.DS_Kit, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"codigo"_s, .nome = u"E_Codigo"_s, .largura = 80},
        {.rotulo = u"Data"_s, .campo = u"data"_s, .tipo = TipoCampo::Data, .nome = u"E_Data"_s, .largura = 110, .mesmaLinha = true},
        {.rotulo = u"Nome"_s, .campo = u"nome"_s, .nome = u"E_Nome"_s, .tamanho = 60, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Grupo"_s, .campo = u"grupo"_s, .tipo = TipoCampo::Codigo, .nome = u"E_Grupo"_s, .largura = 70,
         .codigo = {.pesquisa = u"select descricao \"Descrição\", codigo \"Código\" from korva.kit_grupo"
                                " where descricao like :wordsearch order by codigo"_s,
                    .tabela = u"korva.kit_grupo"_s, .descricao = u"descricao"_s, .chave = u"codigo"_s,
                    .desconhecido = u"Grupo não cadastrado!"_s, .vazio = u"< Nenhum >"_s,
                    .campoDescricao = u"grupo_nome"_s}}, // the list shows it
        {.rotulo = u"Valor"_s, .campo = u"valor"_s, .tipo = TipoCampo::Valor, .nome = u"E_Valor"_s, .largura = 120},
        {.rotulo = u"Ativo"_s, .campo = u"ativo"_s, .tipo = TipoCampo::Marca, .nome = u"C_Ativo"_s, .mesmaLinha = true,
         .valores = {u"S"_s, u"N"_s}},
        {.rotulo = u"Tipo"_s, .campo = u"tipo"_s, .tipo = TipoCampo::Opcoes, .nome = u"R_Tipo"_s,
         .itens = {u"À Vista"_s, u"A Prazo"_s}, .valores = {u"VI"_s, u"PR"_s}, .colunas = 2},
        {.rotulo = u"Observação"_s, .campo = u"obs"_s, .tipo = TipoCampo::Memo, .nome = u"M_Obs"_s},
    });
    ClientLayout()->addWidget(dados);

    auto* itens = new QGroupBox(u"Itens"_s, Client());
    auto* linha = new QHBoxLayout(itens);
    G_Itens = new ui::DBGrid(itens);
    G_Itens->setObjectName(u"G_Itens"_s);
    G_Itens->SetDataSource(&lista.DS_Item);
    ui::GridColumn linhaItem{u"linha"_s, u"Linha"_s, 50}, texto{u"texto"_s, u"Texto"_s, 200};
    ui::GridColumn unidade{u"unidade"_s, u"Unid."_s, 60}, grupo{u"grupo"_s, u"Grupo"_s, 130};
    linhaItem.ReadOnly = true;
    linhaItem.Band = texto.Band = u"Item"_s;
    unidade.Band = grupo.Band = u"Classificação"_s;
    unidade.PickList = {u"KG"_s, u"UN"_s, u"CX"_s};
    // The cell keeps the group's code while the description is looked up in Q_Grupo.
    grupo.Lookup = {&lista.Q_Grupo, u"codigo"_s, u"descricao"_s};
    grupo.SearchButton = true;
    // This order fixes the column numbers that the handlers below test: 0 line, 1 text, 2 unit, 3
    // group. Moving a column means changing them too.
    G_Itens->SetColumns({linhaItem, texto, unidade, grupo});
    // The text is trimmed before the test, so blanks alone are refused as well.
    G_Itens->OnValidate = [](ui::DBGrid&, int coluna, const QVariant& valor) {
        if (coluna == 1 && valor.toString().trimmed().isEmpty()) throw platform::Error(u"Informe o texto do item!"_s);
    };
    // An empty unit may be left as it is; anything else must be in the pick list exactly, so "KG"
    // passes and "kg" does not.
    G_Itens->OnColExit = [this](ui::DBGrid& g, int coluna) {
        const QString u = Valor(lista_.Q_Item, "unidade").toString();
        if (coluna == 2 && !u.isEmpty() && !g.VisibleColumn(2)->PickList.contains(u)) throw platform::Error(u"Unidade inválida!"_s);
    };
    G_Itens->OnSearch = [this](ui::DBGrid&, int coluna) {
        if (coluna != 3) return;
        const QVariant codigo = PesquisaCodigo(u"select descricao \"Descrição\", codigo \"Código\" from korva.kit_grupo"
                                               " where descricao like :wordsearch order by codigo"_s);
        // A null code means that no group was chosen. Leaving before Edit keeps the row from
        // entering edit state for nothing.
        if (codigo.isNull()) return;
        lista_.DS_Item.Edit();
        Campo(lista_.Q_Item, "grupo").SetValue(codigo);
    };
    // Items with no group yet stand out.
    G_Itens->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& c) {
        if (!Campo(lista_.Q_Item, "grupo").IsNull()) return;
        c.Italic = true;
        c.Text = Qt::darkGray;
    };
    G_Itens->setMinimumHeight(110);
    linha->addWidget(G_Itens, 1);
    Itens = new ListaDependente(itens, G_Itens, lista.Q_Item);
    linha->addLayout(Itens->botoes());
    ClientLayout()->addWidget(itens, 1);
    // A new record is saved before its first item (the item needs its code).
    Itens->GravaPai = [this] {
        // A kit already stored needs no save. A new one is saved and then put back into editing,
        // so the user can go on with the record after adding the item.
        if (lista_.Q_Kit.State() != db::DataSetState::Insert) return true;
        Grava();
        Altera();
        return true;
    };
    // F_KitItem does not exist yet when this is assigned; it is read when the handler runs, after
    // FormCreate has made it.
    Itens->AbreRegistro = [this](bool novo) {
        if (novo) F_KitItem->NovoRegistro(lista_.Q_Item);
        else F_KitItem->AlteraRegistro(lista_.Q_Item);
    };
    resize(600, 540);
}

void TF_KitCadastro::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    // The record's save writes an item row still being edited in the grid.
    OnCommit = [this](bool exclusao) {
        // Posting also fires the AfterPost hook set by the list, which applies the row to the
        // database. A deletion skips this, as a half-edited item needs no saving then.
        if (!exclusao && Editando(lista_.Q_Item)) lista_.Q_Item.Post();
    };
    F_KitItem = ui::Form::Create<TF_KitItem>(lista_, this);
}

// Same order as in the list: base first, then the child form, then the pointer cleared.
void TF_KitCadastro::FormDestroy()
{
    TF_DetailGrid2::FormDestroy();
    if (F_KitItem) F_KitItem->Free();
    F_KitItem = nullptr;
}

void TF_KitCadastro::FormShow()
{
    // Both queries are opened on first show and left alone if already open, so showing the form
    // again does not reopen them.
    if (!lista_.Q_Item.Active()) lista_.Q_Item.Open();
    if (!lista_.Q_Grupo.Active()) lista_.Q_Grupo.Open();
    // A new record starts at the code, an existing one at the name. The choice is made before the
    // base FormShow, so the field is already set when that runs.
    FirstTabField = Campos->controle(MainTable && MainTable->State() == db::DataSetState::Insert ? u"E_Codigo"_s : u"E_Nome"_s);
    TF_DetailGrid2::FormShow();
}

TF_KitItem::TF_KitItem(TF_KitLista& lista, QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(u"F_KitItem"_s);
    SetCaption(u"Item do exemplo"_s);
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.DS_Item, std::initializer_list<CampoTela>{
        {.rotulo = u"Linha"_s, .campo = u"linha"_s, .nome = u"E_Linha"_s, .largura = 60},
        {.rotulo = u"Texto"_s, .campo = u"texto"_s, .nome = u"E_Texto"_s, .tamanho = 40},
    });
    // The hook sits on the list's query, so it also serves rows added outside this form. It copies
    // the kit's code into the new item, which the insert statement needs to tie the item to its
    // kit.
    lista.Q_Item.OnNewRecord = [&lista](db::DataSet& q) {
        Campo(q, "codigo").SetValue(Valor(lista.Q_Kit, "codigo"));
        Campo(q, "linha").SetAsInteger(q.RecordCount() + 1);
    };
    // Focus starts on the text because the line number is already filled in by the hook above.
    FirstTabField = Campos->controle(u"E_Texto"_s);
    resize(380, 160);
}

} // namespace korva::test
