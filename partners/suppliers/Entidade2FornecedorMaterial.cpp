// The supplier's material dialog and the bulk grant of groups.
#include "partners/suppliers/Entidade2Fornecedor.h"

#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Two dialogs opened from the supplier form. One edits a single supplier-material row, the other
// grants the supplier one group, a whole family or everything. The first works on a cached
// dataset: the caller prepares it with the supplier, family, group and material, the edits bind to
// it, and saving writes the row and then refreshes the parent's grid. The second holds no dataset
// of its own; it reads two codes, where 0 stands for all, and hands them to a database function.
// Both take their searches from the shared F_PesquisaGlobal window and keep a reference to the
// supplier form, which must outlive them.
TF_Entidade2_Fornecedor_Material* F_Entidade2_Fornecedor_Material = nullptr;
// Each constructor sets its global pointer to the new dialog, and each destructor clears it.
TF_Entidade2_Fornecedor_Grupo_Adiciona* F_Entidade2_Fornecedor_Grupo_Adiciona = nullptr;

// ---- the material dialog ------------------------------------------------------------

TF_Entidade2_Fornecedor_Material::TF_Entidade2_Fornecedor_Material(TF_Entidade2_Fornecedor& fornecedor)
    : TF_DetalheProprio(&fornecedor, Q_Material), DS_Material(&Q_Material), DS_Unidades(&Q_Unidades), f_(fornecedor)
{
    setObjectName(u"F_Entidade2_Fornecedor_Material"_s);
    SetCaption(u"Material"_s);
    F_Entidade2_Fornecedor_Material = this;
    B_Novo->setVisible(true);
    // Reads go through the view because it supplies NOME_MATERIAL. The insert and update
    // statements below target the table itself and leave that name out, so it serves for display
    // only.
    Q_Material.SQL().SetText(u"SELECT SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL, NOME_MATERIAL,"
                             " CODIGO_UNIDADE_MEDIDA,\n       CODIGO_MATERIAL_FORNECEDOR, DESCRICAO, CATEGORIA, SUBCATEGORIA, GRUPO,"
                             " SUBGRUPO\n  FROM KORVA_MAT.V_MATERIAL_FORNECEDOR\n"
                             " WHERE CODIGO_FORNECEDOR = :FORNECEDOR AND CODIGO_MATERIAL = :MATERIAL"_s);
    // Edits stay in memory until they are applied, and Upd_Material supplies the statements for
    // that, since the rows come from a view.
    Q_Material.SetCachedUpdates(true);
    Q_Material.SetUpdateObject(&Upd_Material);
    Upd_Material.InsertSQL().SetText(
        u"INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL,"
        " CODIGO_UNIDADE_MEDIDA,\n CODIGO_MATERIAL_FORNECEDOR, DESCRICAO, CATEGORIA, SUBCATEGORIA, GRUPO, SUBGRUPO)\n"
        "VALUES (:SEQUENCIAL_MATERIAL_FORNECEDOR, :CODIGO_FORNECEDOR, :CODIGO_MATERIAL, :CODIGO_UNIDADE_MEDIDA,"
        " :CODIGO_MATERIAL_FORNECEDOR, :DESCRICAO, :CATEGORIA, :SUBCATEGORIA, :GRUPO, :SUBGRUPO)"_s);
    // The OLD_ parameter carries the key as it was read, so the right row is found even after
    // edits. CODIGO_FORNECEDOR is not in the SET list: an update never moves a row to another
    // supplier.
    Upd_Material.ModifySQL().SetText(
        u"UPDATE KORVA_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL = :CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA,\n"
        " CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR, DESCRICAO = :DESCRICAO, CATEGORIA = :CATEGORIA,"
        " SUBCATEGORIA = :SUBCATEGORIA,\n GRUPO = :GRUPO, SUBGRUPO = :SUBGRUPO"
        " WHERE SEQUENCIAL_MATERIAL_FORNECEDOR = :OLD_SEQUENCIAL_MATERIAL_FORNECEDOR"_s);
    Upd_Material.DeleteSQL().SetText(u"DELETE FROM KORVA_MAT.MATERIAL_FORNECEDOR"
                                     " WHERE SEQUENCIAL_MATERIAL_FORNECEDOR = :OLD_SEQUENCIAL_MATERIAL_FORNECEDOR"_s);
    // Runs when PreparaDetalhe calls Insert and gives the new row its key and supplier. It reads
    // fornecedor_ at that moment, so the member must be assigned before the insert.
    Q_Material.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "SEQUENCIAL_MATERIAL_FORNECEDOR").SetAsFloat(ProximoSequencial(u"KORVA_MAT.SQ_MATERIAL_FORNECEDOR"_s));
        Campo(q, "CODIGO_FORNECEDOR").SetAsFloat(double(fornecedor_));
    };
    // Maps the name of a database constraint to the text shown when a save violates it, here a
    // material the supplier already has.
    MensagensRestricao = {{u"mat0166_0001"_s, u"Este material já está cadastrado."_s}};
    // Searches materials of the family and group given to PreparaDetalhe. Both members are read
    // when the search runs, not when the lambda is built, so one dialog can be prepared again for
    // another group.
    auto pesquisaMaterial = [this]() -> QVariant {
        auto* p = F_PesquisaGlobal;
        p->Query.Close();
        p->Query.SQL().SetText(u"SELECT NOME \"Nome\", CODIGO_MATERIAL \"Código\" FROM KORVA_MAT.MATERIAL\n"
                               " WHERE CODIGO_FAMILIA = :FAMILIA AND CODIGO_GRUPO = :GRUPO AND UPPER(NOME) LIKE :WORDSEARCH"
                               " ORDER BY NOME"_s);
        p->Query.ParamByName(u"FAMILIA"_s).SetAsFloat(double(familia_));
        p->Query.ParamByName(u"GRUPO"_s).SetAsFloat(double(grupo_));
        // The result is the second selected column, the code; the name stands first in this list.
        // Reordering the SELECT means changing this number.
        p->ResultField = 2;
        p->WordSearch = true;
        return p->Open();
    };
    Campos = std::make_unique<LinhasCampos>(Client(), &DS_Material, std::initializer_list<CampoTela>{
        {.rotulo = u"Material"_s, .campo = u"CODIGO_MATERIAL"_s, .tipo = TipoCampo::Codigo, .nome = u"edtMaterial"_s, .largura = 80,
         .codigo = {.pesquisar = pesquisaMaterial, .aoSair = [this](CampoCodificado&) { saida(); }}},
        {.rotulo = u"Código Material no Fornecedor"_s, .campo = u"CODIGO_MATERIAL_FORNECEDOR"_s, .nome = u"edtCodigoFornecedor"_s,
         .largura = 160, .tamanho = 60},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"edtDescricao"_s, .tamanho = 40},
        {.rotulo = u"Categoria"_s, .campo = u"CATEGORIA"_s, .nome = u"edtCategoria"_s, .tamanho = 60},
        {.rotulo = u"Subcategoria"_s, .campo = u"SUBCATEGORIA"_s, .nome = u"edtSubcategoria"_s, .tamanho = 60},
        {.rotulo = u"Grupo"_s, .campo = u"GRUPO"_s, .nome = u"edtGrupo"_s, .tamanho = 60},
        {.rotulo = u"Subgrupo"_s, .campo = u"SUBGRUPO"_s, .nome = u"edtSubgrupo"_s, .tamanho = 60},
    });
    // F3 in any edit searches the material; leaving any runs the material's exit.
    for (const char* n : {"edtCodigoFornecedor", "edtDescricao", "edtCategoria", "edtSubcategoria", "edtGrupo", "edtSubgrupo"}) {
        auto* e = Campos->get<ui::DBEdit>(n);
        // The same exit handler serves these edits and the material code, so the name and the
        // default supplier code are settled whichever field the user leaves.
        e->OnExit = [this](QObject*) { saida(); };
        // WidgetShortcut limits F3 to the edit that has the focus. With a wider context the six
        // shortcuts on the same key would be ambiguous and none would fire normally.
        auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), e, nullptr, nullptr, Qt::WidgetShortcut);
        connect(f3, &QShortcut::activated, this, [this] {
            // The button's enabled state doubles as the permission to search. FormShow disables it
            // while a material is being modified, and F3 then does nothing.
            if (CampoCodificado* m = Campos->codificado(u"edtMaterial"_s); m->Botao->isEnabled()) m->Pesquisa();
        });
    }
    Q_Unidades.SQL().SetText(u"SELECT CODIGO_UNIDADE_MEDIDA, DESCRICAO FROM KORVA_MAT.UNIDADE_MEDIDA ORDER BY DESCRICAO"_s);
    // The combo shows DESCRICAO but stores CODIGO_UNIDADE_MEDIDA in the material row. Its list
    // stays empty until FormShow opens Q_Unidades.
    cbUnidade = Liga(new ui::DBLookupComboBox(Client()), &DS_Material, "CODIGO_UNIDADE_MEDIDA", "cbUnidade");
    cbUnidade->KeyField = u"CODIGO_UNIDADE_MEDIDA"_s;
    cbUnidade->ListField = u"DESCRICAO"_s;
    cbUnidade->SetListSource(&DS_Unidades);
    cbUnidade->setMinimumWidth(200);
    auto* linha = new QHBoxLayout;
    linha->addWidget(Rotulo(Client(), u"Unidade Medida"_s, cbUnidade));
    linha->addWidget(cbUnidade);
    linha->addStretch(1);
    ClientLayout()->addLayout(linha);
    // The client area may have its layout already: the rows go into it.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(760, 320); // a long material name shows whole beside its code
}

TF_Entidade2_Fornecedor_Material::~TF_Entidade2_Fornecedor_Material()
{
    Q_Unidades.Close();
    Q_Material.Close();
    // The comparison keeps an older dialog's destruction from clearing the pointer to a newer one.
    if (F_Entidade2_Fornecedor_Material == this) F_Entidade2_Fornecedor_Material = nullptr;
}

// Loads the row for the dialog and must run before it is shown, because FormShow reads Q_Material.
// The members are set first since OnNewRecord and the material search depend on them. The material
// code only filters the query; on an insert it is not copied into the new row.
void TF_Entidade2_Fornecedor_Material::PreparaDetalhe(qint64 fornecedor, qint64 familia, qint64 grupo, qint64 material, bool insere)
{
    fornecedor_ = fornecedor;
    familia_ = familia;
    grupo_ = grupo;
    // The query is closed before its parameters change so that Open runs it again with the new
    // values.
    Q_Material.Close();
    Q_Material.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(fornecedor));
    Q_Material.ParamByName(u"MATERIAL"_s).SetAsFloat(double(material));
    Q_Material.Open();
    if (insere) Q_Material.Insert();
}

void TF_Entidade2_Fornecedor_Material::FormShow()
{
    TF_DetalheProprio::FormShow();
    // Closing and reopening rereads the units each time the dialog is shown, so newly added ones
    // appear.
    Q_Unidades.Close();
    Q_Unidades.Open();
    CampoCodificado* m = Campos->codificado(u"edtMaterial"_s);
    // A material being modified keeps its code.
    m->Edit->SetReadOnly(f_.modifica);
    // A disabled edit cannot take the focus, which is why the last statement sends it to the
    // supplier's own code when modifying and to the material code when inserting.
    m->Edit->setEnabled(!f_.modifica);
    m->Botao->setEnabled(!f_.modifica);
    m->Descricao->setText(Campo(Q_Material, "NOME_MATERIAL").AsString());
    (f_.modifica ? Campos->controle(u"edtCodigoFornecedor"_s) : static_cast<QWidget*>(m->Edit))->setFocus();
}

// Brings the row in line with the material code: looks up the name, shows it, and fills a blank
// supplier code with the material's own. With material 57 and a supplier code of only spaces, the
// field becomes "57"; a code already typed is kept.
void TF_Entidade2_Fornecedor_Material::saida()
{
    CampoCodificado* m = Campos->codificado(u"edtMaterial"_s);
    const QVariant material = Valor(Q_Material, "CODIGO_MATERIAL");
    const QString nome = Vazio(material) ? QString()
                                         : RetornaCampo(u"KORVA_MAT.MATERIAL"_s, u"NOME"_s, u"CODIGO_MATERIAL"_s, {}, material).toString();
    m->Descricao->setText(nome);
    // The label is refreshed in any state, but fields may be written only while the row is being
    // edited or inserted and has a material.
    if (!Editando(Q_Material) || Vazio(material)) return;
    // Writing only on a difference avoids touching the row when the user merely passes through a
    // field.
    if (Campo(Q_Material, "NOME_MATERIAL").AsString() != nome) Campo(Q_Material, "NOME_MATERIAL").SetAsString(nome);
    if (Campo(Q_Material, "CODIGO_MATERIAL_FORNECEDOR").AsString().trimmed().isEmpty())
        Campo(Q_Material, "CODIGO_MATERIAL_FORNECEDOR").SetAsString(QString::number(Campo(Q_Material, "CODIGO_MATERIAL").AsInteger()));
}

// Writes the row first and refreshes the parent's grid afterwards, so the grid can read what was
// stored. The material code comes from the row, not from PreparaDetalhe, because on an insert the
// user picks it in the dialog.
bool TF_Entidade2_Fornecedor_Material::GravaMaterialFornecedor()
{
    GravaLinha(Q_Material);
    f_.AtualizaGridMaterial(fornecedor_, Campo(Q_Material, "CODIGO_MATERIAL").AsInteger());
    return true;
}

void TF_Entidade2_Fornecedor_Material::B_GravaClick(QObject*)
{
    // Dropping the focus makes the current edit finish: its text reaches the dataset and its exit
    // handler runs before the save. Otherwise the last field typed could be missed.
    SetActiveControl(nullptr);
    // The dialog closes only when the save reports success; otherwise it stays open with the
    // user's input.
    if (GravaComMensagem()) SetModalResult(ui::mrOk);
}

// ---- the bulk grant -----------------------------------------------------------------

TF_Entidade2_Fornecedor_Grupo_Adiciona::TF_Entidade2_Fornecedor_Grupo_Adiciona(TF_Entidade2_Fornecedor& fornecedor)
    : TFilter5(&fornecedor), f_(fornecedor)
{
    setObjectName(u"F_Entidade2_Fornecedor_Grupo_Adiciona"_s);
    SetCaption(u"Família / Grupo"_s);
    F_Entidade2_Fornecedor_Grupo_Adiciona = this;
    auto* g = new QGridLayout;
    // Builds one row of edit, search button and name label. The pointers are taken by reference so
    // the lambda fills the class members, and nome gives all three their object names: "Grupo"
    // yields edtGrupo, B_Grupo and lblGrupo.
    auto linha = [&](int r, const QString& rotulo, ui::NumericEdit*& e, ui::SpeedButton*& b, ui::Label*& l, const QString& nome,
                     const QString& vazio) {
        e = new ui::NumericEdit(Client(), 0);
        e->setObjectName(u"edt"_s + nome);
        e->setFixedWidth(90);
        b = BotaoPesquisa(Client(), u"B_"_s + nome);
        l = RotuloDescricao(Client(), u"lbl"_s + nome);
        l->setText(vazio);
        g->addWidget(Rotulo(Client(), rotulo, e), r, 0);
        g->addWidget(e, r, 1);
        g->addWidget(b, r, 2);
        g->addWidget(l, r, 3);
        PesquisaPorF3(e, b);
    };
    linha(0, u"Família"_s, edtFamilia, B_Familia, lblFamilia, u"Familia"_s, u"<Todas>"_s);
    linha(1, u"Grupo"_s, edtGrupo, B_Grupo, lblGrupo, u"Grupo"_s, u"<Todos>"_s);
    g->setColumnStretch(3, 1);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);
    // OnChange reacts while the user types and only switches the group controls; the name lookup,
    // which queries the database, waits for OnExit.
    edtFamilia->OnChange = [this](QObject*) { familiaMudou(); };
    edtFamilia->OnExit = [this](QObject*) { familiaExit(); };
    edtGrupo->OnExit = [this](QObject*) { grupoExit(); };
    connect(B_Familia, &QAbstractButton::clicked, this, [this] {
        const QVariant v = pesquisa(false);
        // An empty result means nothing was chosen, and the fields keep their values.
        if (Vazio(v)) return;
        edtFamilia->SetValue(v.toDouble());
        // Setting the value from code is not leaving the edit, so the exit handler is called
        // directly to show the name.
        familiaExit();
    });
    connect(B_Grupo, &QAbstractButton::clicked, this, [this] {
        // The group search filters by family, so it needs a positive family code first.
        if (edtFamilia->text().trimmed().isEmpty() || edtFamilia->Value() <= 0) {
            ui::Dialogs::MessageBox(u"O código da família não é válido."_s, u"Mensagem"_s, ui::MB_OK | ui::MB_ICONINFORMATION);
            edtFamilia->setFocus();
            return;
        }
        const QVariant v = pesquisa(true);
        if (Vazio(v)) return;
        edtGrupo->SetValue(v.toDouble());
        grupoExit();
    });
    resize(460, 150);
}

TF_Entidade2_Fornecedor_Grupo_Adiciona::~TF_Entidade2_Fornecedor_Grupo_Adiciona()
{
    if (F_Entidade2_Fornecedor_Grupo_Adiciona == this) F_Entidade2_Fornecedor_Grupo_Adiciona = nullptr;
}

void TF_Entidade2_Fornecedor_Grupo_Adiciona::FormShow()
{
    TFilter5::FormShow();
    // The group can be chosen only within a family, so it starts disabled until familiaMudou sees
    // a family code.
    Habilita(edtGrupo, false);
    Habilita(B_Grupo, false);
    edtFamilia->setFocus();
}

// Follows each change of the family code. The old name no longer applies, so the label falls back
// to <Todas> until familiaExit looks up the new one. Clearing the family also resets the group:
// with family 3 and group 5, emptying the family leaves group 0, so no group remains behind a
// disabled edit.
void TF_Entidade2_Fornecedor_Grupo_Adiciona::familiaMudou()
{
    const bool familia = !edtFamilia->text().trimmed().isEmpty() && edtFamilia->Value() != 0;
    lblFamilia->setText(u"<Todas>"_s);
    if (!familia) {
        edtGrupo->SetValue(0);
        lblGrupo->setText(u"<Todos>"_s);
    }
    Habilita(edtGrupo, familia);
    Habilita(B_Grupo, familia);
}

void TF_Entidade2_Fornecedor_Grupo_Adiciona::familiaExit()
{
    const qint64 familia = edtFamilia->text().trimmed().isEmpty() ? 0 : qint64(edtFamilia->Value());
    if (familia != 0) {
        lblFamilia->setText(RetornaCampo(u"KORVA_MAT.FAMILIA"_s, u"NOME"_s, u"CODIGO_FAMILIA"_s, {}, double(familia)).toString());
        return;
    }
    lblFamilia->setText(u"<Todas>"_s);
    Habilita(edtGrupo, false);
    Habilita(B_Grupo, false);
}

void TF_Entidade2_Fornecedor_Grupo_Adiciona::grupoExit()
{
    // Blank text counts as 0, which means all groups.
    const qint64 grupo = edtGrupo->text().trimmed().isEmpty() ? 0 : qint64(edtGrupo->Value());
    if (grupo <= 0) {
        lblGrupo->setText(u"<Todos>"_s);
        return;
    }
    db::Query q;
    q.SQL().SetText(u"SELECT NOME FROM KORVA_MAT.GRUPO WHERE CODIGO_FAMILIA = :FAMILIA AND CODIGO_GRUPO = :GRUPO"_s);
    q.ParamByName(u"FAMILIA"_s).SetAsFloat(edtFamilia->Value());
    q.ParamByName(u"GRUPO"_s).SetAsFloat(double(grupo));
    q.Open();
    lblGrupo->setText(q.IsEmpty() ? QString() : Campo(q, "NOME").AsString());
}

// Serves both search buttons: true lists groups of the chosen family, false lists families. Both
// use the same condition, so a family whose active groups have all been granted drops out of the
// family list.
QVariant TF_Entidade2_Fornecedor_Grupo_Adiciona::pesquisa(bool grupo)
{
    // Active groups the supplier has not been granted yet.
    const QString faltam = u"  FROM KORVA_MAT.GRUPO G\n"
                           " WHERE G.ATIVO = 1 AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_FORNECEDOR GF\n"
                           "        WHERE GF.CODIGO_FORNECEDOR = :FORNECEDOR AND GF.CODIGO_FAMILIA = G.CODIGO_FAMILIA"
                           " AND GF.CODIGO_GRUPO = G.CODIGO_GRUPO)\n"_s;
    auto* p = F_PesquisaGlobal;
    p->Query.Close();
    // The family list swaps the FROM line of the shared text for one with a join to FAMILIA. The
    // replacement matches that line exactly, so the two strings must be changed together or F
    // stays undefined. DISTINCT keeps a family with several missing groups to one entry.
    p->Query.SQL().SetText(
        grupo ? u"/*PRG # 7652*/ SELECT G.CODIGO_GRUPO \"Código\", G.NOME \"Grupo\"\n"_s + faltam +
                    u"   AND G.CODIGO_FAMILIA = :FAMILIA ORDER BY G.CODIGO_GRUPO"_s
              : u"/*PRG # 7652*/ SELECT DISTINCT F.CODIGO_FAMILIA \"Código\", F.NOME \"Familia\"\n"_s +
                    QString(faltam).replace(u"  FROM KORVA_MAT.GRUPO G\n"_s,
                                            u"  FROM KORVA_MAT.GRUPO G JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA\n"_s) +
                    u" ORDER BY 1"_s);
    p->Query.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(f_.Codigo()));
    // Only the group query contains :FAMILIA, so the parameter is set only for it.
    if (grupo) p->Query.ParamByName(u"FAMILIA"_s).SetAsFloat(edtFamilia->Value());
    // The code is the first column in both lists, unlike the material search.
    p->ResultField = 1;
    p->WordSearch = false;
    return p->Open();
}

// Calls the database function through a SELECT, so opening the query is what performs the grant;
// the returned value is not read. Callers pass 0 for group to cover a whole family and 0 for both
// codes to cover everything. The three arguments share one type, so a swapped order would compile
// unnoticed.
void TF_Entidade2_Fornecedor_Grupo_Adiciona::Incluir(qint64 familia, qint64 fornecedor, qint64 grupo)
{
    db::Query q;
    q.SQL().SetText(u"SELECT PKG_GRUPO_FORNECEDOR.INCLUIR(:P_CODIGO_FAMILIA, :P_CODIGO_FORNECEDOR, :P_CODIGO_GRUPO)"_s);
    q.ParamByName(u"P_CODIGO_FAMILIA"_s).SetAsFloat(double(familia));
    q.ParamByName(u"P_CODIGO_FORNECEDOR"_s).SetAsFloat(double(fornecedor));
    q.ParamByName(u"P_CODIGO_GRUPO"_s).SetAsFloat(double(grupo));
    q.Open();
}

// Chooses the extent of the grant from the two codes. Family 3 with group 5 is granted at once;
// family 3 with group 0 asks and then passes (3, supplier, 0); 0 and 0 asks and passes (0,
// supplier, 0).
void TF_Entidade2_Fornecedor_Grupo_Adiciona::SpeedButton2Click(QObject* sender)
{
    TFilter5::SpeedButton2Click(sender);
    // The base class handles the click first and decides the modal result; anything but mrOk ends
    // here with nothing granted.
    if (ModalResult() != ui::mrOk) return;
    const qint64 familia = edtFamilia->text().trimmed().isEmpty() ? 0 : qint64(edtFamilia->Value());
    const qint64 grupo = edtGrupo->text().trimmed().isEmpty() ? 0 : qint64(edtGrupo->Value());
    const qint64 fornecedor = f_.Codigo();
    if (familia > 0 && grupo > 0) {
        Incluir(familia, fornecedor, grupo);
    } else if (familia > 0) {
        // The question names the family by the label's text, which familiaExit fills.
        if (ui::Dialogs::MessageDlg(u"Deseja incluir todos os registros da familia \"%1\" ?"_s.arg(lblFamilia->text()),
                                    ui::MsgDlgType::Information, ui::mbYesNo) == ui::mrYes)
            Incluir(familia, fornecedor, 0);
    } else if (ui::Dialogs::MessageDlg(u"Deseja incluir todas as familias e grupos ?"_s, ui::MsgDlgType::Information, ui::mbYesNo) ==
               ui::mrYes) {
        Incluir(0, fornecedor, 0);
    }
    // The refresh runs on every path that gets this far, including a No to the question, and
    // passes the codes along with the supplier.
    f_.AtualizaGridFamiliaGrupo(fornecedor, familia, grupo);
}

} // namespace korva::partners
