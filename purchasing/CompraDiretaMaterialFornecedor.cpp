/*
 * Shows the materials registered for the supplier whose code is in Edit1 of the purchase screen,
 * and lets the user add, change and delete them. The list form holds the query, its write
 * statements and a read-only grid. The detail dialog is bound to the same data source, so it works
 * directly on the list's current row. Buttons, popup menu, double click and Enter all end in the
 * three B_...Click handlers, which hand the query to the dialog. FormCreate has to run before them
 * because it creates that dialog, and FormShow reloads the rows for the current supplier.
 */
#include "purchasing/CompraDiretaMaterialFornecedor.h"

#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "purchasing/CompraDireta.h"
#include "framework/Tela.h"

#include <QGridLayout>
#include <QHeaderView>

namespace korva::purchasing {

using platform::db::DataSetState;

// ---------------------------------------------------------------------------
// The record dialog
// ---------------------------------------------------------------------------

TF_Compra_Direta_Material_Fornecedor_Detalhe::TF_Compra_Direta_Material_Fornecedor_Detalhe(
    TF_Compra_Direta_Material_Fornecedor* lista, TF_Compra_Direta* tela)
    : TF_DetailGrid2(lista)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Material_Fornecedor_Detalhe"));
    SetCaption(QStringLiteral("Detalhes "));
    QWidget* c = Client();
    // The dialog has no dataset of its own: its controls point into a member of the list, so the
    // list must outlive it. FormDestroy of the list frees the dialog for that reason.
    db::DataSource* ds = &lista->DS_Fornecedor_Material;
    // A largura of 0 sets no fixed width, which lets the edit grow with the stretching grid
    // column.
    auto edit = [&](const char* name, const char* campo, int largura) {
        auto* e = framework::Liga(new ui::DBEdit(c), ds, campo, name);
        if (largura) e->setFixedWidth(largura);
        return e;
    };
    DBEdit1 = edit("DBEdit1", "CODIGO_MATERIAL", 90);
    b_material = new ui::SpeedButton(c);
    b_material->setObjectName(QStringLiteral("b_material"));
    b_material->SetHint(QStringLiteral("Pesquisa Material (F3)"));
    b_material->SetGlyph(QStringLiteral("localiza"));
    b_material->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without focus on click, the cursor stays in the edit and its OnExit does not run before the
    // search opens.
    b_material->setFocusPolicy(Qt::NoFocus);
    DBText1 = new ui::DBText(c);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->SetDataSource(ds);
    // The name is not typed by the user; CodigoMaterialExit writes this field whenever the code
    // may have changed.
    DBText1->SetDataField(QStringLiteral("NOME_MATERIAL"));
    QFont negrito = DBText1->font();
    negrito.setBold(true);
    DBText1->setFont(negrito);
    DBText1->setMinimumWidth(260);
    DBEdit2 = edit("DBEdit2", "DESCRICAO", 0);
    DBLookupComboBox1 = new ui::DBLookupComboBox(c);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->KeyField = QStringLiteral("CODIGO_UNIDADE_MEDIDA");
    DBLookupComboBox1->ListField = QStringLiteral("DESCRICAO");
    // The units come from the purchase screen's data source, so that screen must stay alive as
    // long as this dialog. The user picks by DESCRICAO while the row stores CODIGO_UNIDADE_MEDIDA.
    DBLookupComboBox1->SetListSource(&tela->DS_Unidade_Medida);
    DBLookupComboBox1->SetDataSource(ds);
    DBLookupComboBox1->SetDataField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    DBLookupComboBox1->setFixedWidth(220);
    DBEdit3 = edit("DBEdit3", "CODIGO_MATERIAL_FORNECEDOR", 220);
    DBEdit4 = edit("DBEdit4", "CATEGORIA", 0);
    DBEdit5 = edit("DBEdit5", "SUBCATEGORIA", 0);
    DBEdit6 = edit("DBEdit6", "GRUPO", 0);
    DBEdit7 = edit("DBEdit7", "SUBGRUPO", 0);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(7);
    auto* material = new QHBoxLayout;
    material->setSpacing(4);
    material->addWidget(DBEdit1);
    material->addWidget(b_material);
    material->addSpacing(6);
    material->addWidget(DBText1, 1);
    // Each label is placed with linha and its field with linha++, so the pair shares a row and the
    // next pair moves down. Material takes row 0, the maker's code row 3, and the loop below fills
    // rows 4 to 7.
    int linha = 0;
    g->addWidget(framework::Rotulo(c, QStringLiteral("Material"), DBEdit1), linha, 0);
    g->addLayout(material, linha++, 1);
    g->addWidget(framework::Rotulo(c, QStringLiteral("Descrição"), DBEdit2), linha, 0);
    g->addWidget(DBEdit2, linha++, 1);
    g->addWidget(framework::Rotulo(c, QStringLiteral("Unidade Medida"), DBLookupComboBox1), linha, 0);
    g->addWidget(DBLookupComboBox1, linha++, 1, Qt::AlignLeft);
    g->addWidget(framework::Rotulo(c, QStringLiteral("Código do Fabricante"), DBEdit3), linha, 0);
    g->addWidget(DBEdit3, linha++, 1, Qt::AlignLeft);
    const std::pair<const char*, ui::DBEdit*> classificacao[] = {
        {"Categoria", DBEdit4}, {"Subcategoria", DBEdit5}, {"Grupo", DBEdit6}, {"Subgrupo", DBEdit7}};
    for (const auto& [caption, e] : classificacao) {
        g->addWidget(framework::Rotulo(c, QString::fromUtf8(caption), e), linha, 0);
        g->addWidget(e, linha++, 1);
    }
    g->setColumnStretch(1, 1);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);
    resize(560, 330);

    b_material->OnClick = [this](QObject* s) { b_materialClick(s); };
    DBEdit1->OnExit = [this](QObject* s) { CodigoMaterialExit(s); };
    // The handler ignores its sender and reads CODIGO_MATERIAL from the row, so leaving this field
    // simply refreshes the material name again.
    DBEdit3->OnExit = [this](QObject* s) { CodigoMaterialExit(s); };
}

void TF_Compra_Direta_Material_Fornecedor_Detalhe::FormShow()
{
    // Set ahead of the base call so that it already has its value when the base FormShow runs.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
}

void TF_Compra_Direta_Material_Fornecedor_Detalhe::FormKeyPress(int& key)
{
    if (key == Qt::Key_F3) {
        QWidget* ativo = ActiveControl();
        // F3 opens the search only from the material code or the maker's code, and only while the
        // button is enabled. Elsewhere it falls through to the base class. Zeroing key marks it as
        // handled.
        if ((ativo == DBEdit1 || ativo == DBEdit3) && b_material->isEnabled()) {
            key = 0;
            b_material->Click();
            return;
        }
    }
    TF_DetailGrid2::FormKeyPress(key);
}

void TF_Compra_Direta_Material_Fornecedor_Detalhe::b_materialClick(QObject*)
{
    if (!MainTable) return;
    // Direct-purchase materials only; the typed words are matched in upper case.
    const QVariant codigo = framework::PesquisaCodigo(QStringLiteral(
        "SELECT /*PRG #1503*/ substr(nome, 1, 40) \"Nome\", codigo_material \"Código\"\n"
        "  FROM korva_mat.material\n"
        " WHERE upper(nome) like :WordSearch\n"
        "   AND FORMA_COMPRA = 'DI'\n"
        " ORDER BY nome"));
    // A search that gives no code leaves the row and its state untouched.
    if (!codigo.isValid() || codigo.isNull()) return;
    // A browsing row must enter edit before a field is written. CodigoMaterialExit also returns
    // early in other states, so without this the name would not follow the new code.
    if (MainTable->State() != DataSetState::Edit && MainTable->State() != DataSetState::Insert) MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(codigo);
    // Writing the field from code moves no focus and so triggers no OnExit; the name has to be
    // refreshed by a direct call.
    CodigoMaterialExit(DBEdit1);
}

void TF_Compra_Direta_Material_Fornecedor_Detalhe::CodigoMaterialExit(QObject*)
{
    if (!MainTable) return;
    // Merely tabbing through the fields of a row that is being browsed must not write to it.
    if (MainTable->State() != DataSetState::Edit && MainTable->State() != DataSetState::Insert) return;
    const db::Field& codigo = MainTable->FieldByName(QStringLiteral("CODIGO_MATERIAL"));
    // An empty code skips the lookup and gives an invalid value, which ends in Clear below. A
    // lookup that returns nothing ends the same way, so the name of a previous material never
    // stays beside a new code.
    const QVariant nome = codigo.IsNull() ? QVariant()
                                          : framework::RetornaCampo(QStringLiteral("Korva_Mat.Material"),
                                                                    QStringLiteral("NOME"),
                                                                    QStringLiteral("CODIGO_MATERIAL"), QString(),
                                                                    codigo.Value());
    // NOME_MATERIAL is for display only: neither the INSERT nor the UPDATE of the list writes it,
    // and on reopening it comes from the view again.
    db::Field& campo = MainTable->FieldByName(QStringLiteral("NOME_MATERIAL"));
    if (nome.isValid() && !nome.isNull()) campo.SetAsString(nome.toString());
    else campo.Clear();
}

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------

TF_Compra_Direta_Material_Fornecedor::TF_Compra_Direta_Material_Fornecedor(TF_Compra_Direta* tela, QWidget* owner)
    : TF_Single_Form(owner), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Material_Fornecedor"));
    SetCaption(QStringLiteral("Materiais por Fornecedor"));
    KeyPreview = true;

    Q_Fornecedor_Material.Name = QStringLiteral("Q_Fornecedor_Material");
    // Rows are read from a view but written to the table MATERIAL_FORNECEDOR by the statements
    // below. FormShow binds the supplier as a floating-point number, and the two casts bring it to
    // bigint for the comparison, for example 125.0 to 125.
    Q_Fornecedor_Material.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ *\n"
        "  FROM KORVA_MAT.V_MATERIAL_FORNECEDOR\n"
        " WHERE CODIGO_FORNECEDOR = CAST(CAST(:CODIGO_FORNECEDOR AS numeric) AS bigint)\n"
        " ORDER BY NOME_MATERIAL"));
    // Posted changes stay in the dataset's cache until they are applied; the update object then
    // supplies the SQL for each changed row.
    Q_Fornecedor_Material.SetCachedUpdates(true);
    // Parameters take their values from the fields of the same name, so a new column has to be
    // added here, in the UPDATE and in the view.
    Upd_Fornecedor_Material.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1503*/ INTO KORVA_MAT.MATERIAL_FORNECEDOR\n"
        "  (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL, DESCRICAO, CODIGO_UNIDADE_MEDIDA,\n"
        "   CODIGO_MATERIAL_FORNECEDOR, CATEGORIA, SUBCATEGORIA, GRUPO, SUBGRUPO)\n"
        "VALUES (:SEQUENCIAL_MATERIAL_FORNECEDOR, :CODIGO_FORNECEDOR, :CODIGO_MATERIAL, :DESCRICAO,\n"
        "   :CODIGO_UNIDADE_MEDIDA, :CODIGO_MATERIAL_FORNECEDOR, :CATEGORIA, :SUBCATEGORIA, :GRUPO, :SUBGRUPO)"));
    Upd_Fornecedor_Material.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1503*/ KORVA_MAT.MATERIAL_FORNECEDOR\n"
        "   SET CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR, CODIGO_MATERIAL = :CODIGO_MATERIAL, DESCRICAO = :DESCRICAO,\n"
        "       CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR,\n"
        "       CATEGORIA = :CATEGORIA, SUBCATEGORIA = :SUBCATEGORIA, GRUPO = :GRUPO, SUBGRUPO = :SUBGRUPO\n"
        " WHERE SEQUENCIAL_MATERIAL_FORNECEDOR = :OLD_SEQUENCIAL_MATERIAL_FORNECEDOR"));
    Upd_Fornecedor_Material.DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #1503*/ FROM KORVA_MAT.MATERIAL_FORNECEDOR\n"
        " WHERE SEQUENCIAL_MATERIAL_FORNECEDOR = :OLD_SEQUENCIAL_MATERIAL_FORNECEDOR"));
    Q_Fornecedor_Material.SetUpdateObject(&Upd_Fornecedor_Material);
    DS_Fornecedor_Material.SetDataSet(&Q_Fornecedor_Material);
    // The key from its sequence and the screen's supplier, whatever the row held.
    Q_Fornecedor_Material.OnNewRecord = [this](db::DataSet& d) {
        // The number is drawn when the new row starts, not when it is saved, so a cancelled insert
        // leaves a gap in the sequence.
        d.FieldByName(QStringLiteral("SEQUENCIAL_MATERIAL_FORNECEDOR"))
            .SetAsFloat(framework::ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_MATERIAL_FORNECEDOR")));
        // This is the same source FormShow uses for the query parameter; the new row matches the
        // listed supplier as long as Edit1 keeps its value while the list is open.
        d.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetAsFloat(tela_->Edit1->Value());
    };

    B_Adiciona = AddButton(QStringLiteral("B_Adiciona"), QStringLiteral("A&diciona"), QStringLiteral("Adiciona registro "),
                           QStringLiteral("novo"));
    B_Modifica = AddButton(QStringLiteral("B_Modifica"), QStringLiteral("M&odifica"), QStringLiteral("Modifica registro "),
                           QStringLiteral("altera"));
    B_Exclui = AddButton(QStringLiteral("B_Exclui"), QStringLiteral("E&xclui   "), QStringLiteral("Exclui registro "),
                         QStringLiteral("exclui"));
    B_Adiciona->OnClick = [this](QObject* s) { B_AdicionaClick(s); };
    B_Modifica->OnClick = [this](QObject* s) { B_ModificaClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };

    DBGrid2 = new ui::DBGrid(Client());
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(&DS_Fornecedor_Material);
    // Rows are changed only through the dialog, where the material code and name are kept in step.
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetColumns({ui::GridColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material"), 80),
                         ui::GridColumn(QStringLiteral("NOME_MATERIAL"), QStringLiteral("Nome"), 380)});
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->OnDblClick = [this](QObject*) { B_Modifica->Click(); };
    ClientLayout()->setContentsMargins(8, 8, 8, 8);
    ClientLayout()->addWidget(DBGrid2, 1);

    // Enter on the grid modifies (FormKeyPress): the menu only shows it.
    PopupMenu1 = new ui::PopupMenu(DBGrid2);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Adiciona1 = PopupMenu1->AddItem(QStringLiteral("Adiciona1"), QStringLiteral("A&diciona"), QStringLiteral("Insert"), this);
    // Qt draws the text after the tab in the shortcut column without binding a key. The empty
    // shortcut leaves Enter to FormKeyPress.
    Modifica1 = PopupMenu1->AddItem(QStringLiteral("Modifica1"), QStringLiteral("M&odifica\tEnter"), QString(), nullptr);
    Exclui1 = PopupMenu1->AddItem(QStringLiteral("Exclui1"), QStringLiteral("E&xclui"), QStringLiteral("Ctrl+Del"), this);
    Adiciona1->OnClick = [this](QObject*) { B_Adiciona->Click(); };
    Modifica1->OnClick = [this](QObject*) { B_Modifica->Click(); };
    Exclui1->OnClick = [this](QObject*) { B_Exclui->Click(); };
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt reports the position in viewport coordinates for a scroll area, so it is mapped from the
    // viewport; mapping from the grid would shift the menu by the header's size.
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(p)); });
    resize(600, 420);
}

TF_Compra_Direta_Material_Fornecedor::~TF_Compra_Direta_Material_Fornecedor() = default;

void TF_Compra_Direta_Material_Fornecedor::FormCreate()
{
    TF_Single_Form::FormCreate();
    // The click handlers use this pointer without testing it, so it must be set before any button,
    // key or menu item can reach them.
    F_Compra_Direta_Material_Fornecedor_Detalhe = ui::Form::Create<TF_Compra_Direta_Material_Fornecedor_Detalhe>(this, tela_);
}

void TF_Compra_Direta_Material_Fornecedor::FormShow()
{
    TF_Single_Form::FormShow();
    // Closing first makes Open run the query again with the new parameter, so every showing
    // reflects the supplier now in Edit1.
    Q_Fornecedor_Material.Close();
    Q_Fornecedor_Material.ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).SetAsFloat(tela_->Edit1->Value());
    Q_Fornecedor_Material.Open();
    // With the grid focused, Enter modifies the current row straight away, since FormKeyPress
    // checks for that focus.
    DBGrid2->setFocus();
}

void TF_Compra_Direta_Material_Fornecedor::FormDestroy()
{
    TF_Single_Form::FormDestroy();
    if (F_Compra_Direta_Material_Fornecedor_Detalhe) F_Compra_Direta_Material_Fornecedor_Detalhe->Free();
    // Clearing the pointer keeps a second call from freeing the dialog twice.
    F_Compra_Direta_Material_Fornecedor_Detalhe = nullptr;
}

void TF_Compra_Direta_Material_Fornecedor::FormKeyPress(int& key)
{
    // Enter is taken only while the grid has focus; in other controls it keeps the base form's
    // behaviour.
    if (key == Qt::Key_Return && DBGrid2->hasFocus()) {
        key = 0;
        B_Modifica->Click();
        return;
    }
    TF_Single_Form::FormKeyPress(key);
}

void TF_Compra_Direta_Material_Fornecedor::B_AdicionaClick(QObject*)
{
    // Unlike the other two handlers, this one needs no current row, so it also works on an empty
    // list.
    F_Compra_Direta_Material_Fornecedor_Detalhe->NovoRegistro(Q_Fornecedor_Material);
}

void TF_Compra_Direta_Material_Fornecedor::B_ModificaClick(QObject*)
{
    // An empty list has no row to edit; double click and Enter can still arrive here, so the test
    // sits in the handler.
    if (Q_Fornecedor_Material.IsEmpty()) return;
    F_Compra_Direta_Material_Fornecedor_Detalhe->AlteraRegistro(Q_Fornecedor_Material);
}

void TF_Compra_Direta_Material_Fornecedor::B_ExcluiClick(QObject*)
{
    // Ctrl+Del and the menu reach this even with no rows, and then there is nothing to delete.
    if (Q_Fornecedor_Material.IsEmpty()) return;
    F_Compra_Direta_Material_Fornecedor_Detalhe->ExcluiRegistro(Q_Fornecedor_Material);
}

} // namespace korva::purchasing
