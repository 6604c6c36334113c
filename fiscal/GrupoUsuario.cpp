/*
 * Maintains the users of a group and their permissions in two ways: a dialog for one record, and a
 * dialog that grants one user the same permissions on many groups. In the second, the user name
 * and the radio filters reload a grid of groups, where those the user already has come ticked.
 * Ticks are a selection held in memory through cached updates, not a change to the permissions
 * table. Confirming checks the operator's rights and the user name, then calls a database function
 * for each ticked row, each call in its own transaction. The dialog then returns to its defaults,
 * ready for the next user.
 */
#include "fiscal/GrupoUsuario.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumns.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using db::DataSet;

namespace {

// Returns the first column of the first row, or an empty string when there is no row. The
// statement passed in must have a :USUARIO parameter, which receives the typed text without its
// outer spaces.
QString primeiro(const QString& sql, const QString& digitado)
{
    db::Query q;
    q.SQL().SetText(sql);
    q.ParamByName(u"USUARIO"_s).SetAsString(digitado.trimmed());
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// A text that no role name can be.
const QString kNinguem = u"\x01"_s;

} // namespace

// The join limits the match to roles that an employee row names. The result is the spelling stored
// in the database, not the typed one: " user1 " gives "USER1" if the role is stored that way.
// Should two roles differ only in case, the first in sort order is taken.
QString UsuarioFuncionario(const QString& digitado)
{
    // A blank name gives the same empty result as an unknown one, without a query, so callers need
    // only test isEmpty().
    if (digitado.trimmed().isEmpty()) return {};
    return primeiro(u"SELECT U.USERNAME FROM KORVA_RH.FUNCIONARIO F, ALL_USERS U\n"
                     " WHERE UPPER(U.USERNAME) = UPPER(:USUARIO) AND F.USERNAME = U.USERNAME\n"
                     " ORDER BY U.USERNAME LIMIT 1"_s,
                    digitado);
}

// The same match without the employee join, so a role that belongs to no employee is found too.
QString UsuarioBancoExistente(const QString& digitado)
{
    if (digitado.trimmed().isEmpty()) return {};
    return primeiro(u"SELECT U.USERNAME FROM ALL_USERS U WHERE UPPER(U.USERNAME) = UPPER(:USUARIO)\n"
                     " ORDER BY U.USERNAME LIMIT 1"_s,
                    digitado);
}

// ---- the record dialog --------------------------------------------------------------------------------

TF_Grupo_Detalhe_Usuario::TF_Grupo_Detalhe_Usuario(TF_Grupo_Detalhe& grupo) : TF_DetailGrid2(&grupo), grupo_(grupo)
{
    setObjectName(u"F_Grupo_Detalhe_Usuario"_s);
    SetCaption(u"Detalhe Grupo Usuário"_s);
    db::DataSource* ds = &grupo.DS_Usuario;
    // The 2 passed to the search is the position of USERNAME in its select list; the bulk dialog's
    // search has that column first and passes 1. Keep number and column order in step.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Usuário"_s, .campo = u"USUARIO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 180,
         .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisar = [] { return PesquisaCodigo2(u"SELECT user_id \"Código\", USERNAME \"Usuário\" FROM ALL_USERS"_s, 2, 1, Operador::Contendo); },
                    .aoSair = [](CampoCodificado&) {}, .nomeBotao = u"b_Usuario"_s}},
    });
    // The rows above whatever the client area holds already.
    if (Campos->layout() != Client()->layout()) ClientLayout()->insertLayout(0, Campos->layout());
    auto* opcoes = new ui::GroupBox(u"Opções:"_s, Client());
    opcoes->setObjectName(u"GroupBox1"_s);
    ClientLayout()->addWidget(opcoes);
    // The flags use the same data source as the user name, so both sets of fields edit one record.
    Opcoes = std::make_unique<LinhasCampos>(opcoes, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Autoriza Requisição"_s, .campo = u"AUTORIZA_REQUISICAO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Requisitar"_s, .campo = u"REQUISITAR"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox2"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Autoriza Solicitação"_s, .campo = u"CONFIRMA_COMPRA"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox3"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Manutenção"_s, .campo = u"MANUTENCAO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox4"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Permite Compra Direta"_s, .campo = u"PERMITE_COMPRA_DIRETA"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox5"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Solicita Compra"_s, .campo = u"SOLICITA_COMPRA"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox6"_s,
         .valores = {u"1"_s, u"0"_s}},
    });
    Usuario = Campos->codificado(u"DBEdit1"_s);
    ClientLayout()->addStretch(1);
    FirstTabField = Usuario->Edit;
    resize(420, 320);
}

// The user name can be entered only while the record is being inserted; on an existing record it
// is locked and just the flags can change. The state is read at each showing, so the query must
// already be in Insert when the dialog opens for a new user.
void TF_Grupo_Detalhe_Usuario::FormShow()
{
    const bool novo = grupo_.Q_Usuario.State() == db::DataSetState::Insert;
    Usuario->Edit->SetReadOnly(!novo);
    Habilita(Usuario->Edit, novo);
    // The button is locked together with the field, as its search is another way to put a name
    // there.
    Usuario->Botao->setEnabled(novo);
    TF_DetailGrid2::FormShow();
}

// ---- the bulk grant -------------------------------------------------------------------------------------

TF_GrupoAdicionaPermissao::TF_GrupoAdicionaPermissao(QWidget* owner)
    : TFilter(owner), Q_FamiliaGrupo(u"Data_Base"_s), DS_FamiliaGrupo(&Q_FamiliaGrupo)
{
    setObjectName(u"F_GrupoAdicionaPermissao"_s);
    SetCaption(u"Adicionar Permissões"_s);
    B_OK->SetCaption(u"&Confirmar"_s);
    B_Cancela->SetCaption(u"&Sair"_s);
    Q_FamiliaGrupo.Name = u"Q_FamiliaGrupo"_s;
    // Posted ticks must stay in memory: SELECIONADO is computed by the query and has no table
    // column behind it to be written to.
    Q_FamiliaGrupo.SetCachedUpdates(true);

    auto* topo = new QHBoxLayout;
    Edit_Usuario = new ui::Edit(Client());
    Edit_Usuario->setObjectName(u"Edit_Usuario"_s);
    Edit_Usuario->setFixedWidth(200);
    Maiusculas(Edit_Usuario);
    b_usuario = BotaoPesquisa(Client(), u"b_usuario"_s);
    PesquisaPorF3(Edit_Usuario, b_usuario);
    topo->addWidget(Rotulo(Client(), u"Usuário"_s, Edit_Usuario));
    topo->addWidget(Edit_Usuario);
    topo->addWidget(b_usuario);
    topo->addStretch(1);
    ClientLayout()->addLayout(topo);
    // A null result leaves the name and the grid as they were. A picked name reloads the grid at
    // once, without waiting for the field to be left.
    b_usuario->OnClick = [this](QObject*) {
        Edit_Usuario->setFocus(Qt::OtherFocusReason);
        const QVariant v = PesquisaCodigo2(
            u"SELECT U.USERNAME \"Usuário\", F.NOME \"Funcionário\" FROM ALL_USERS U, KORVA_RH.FUNCIONARIO F, KORVA_VEN.V_ENTIDADE E "
             " WHERE U.USERNAME = F.USERNAME AND F.ID_ENTIDADE = E.ID_ENTIDADE "_s,
            1, 1, Operador::Contendo);
        if (v.isNull()) return;
        Edit_Usuario->SetText(v.toString());
        if (!Edit_Usuario->text().trimmed().isEmpty()) SelecionaRadioGrupo();
    };
    // Leaving the field with a name in it reloads the grid, which replaces ticks made by hand, so
    // the name comes first and the ticks after. A blank field leaves the grid alone.
    Edit_Usuario->OnExit = [this](QObject*) {
        if (!Edit_Usuario->text().trimmed().isEmpty()) SelecionaRadioGrupo();
    };

    auto* meio = new QHBoxLayout;
    auto* permissoesBox = new ui::GroupBox(u"Permissões"_s, Client());
    permissoesBox->setObjectName(u"GroupBoxPermissoes"_s);
    auto* pv = new QGridLayout(permissoesBox);
    auto caixa = [&](const char* nome, const QString& caption, int linha, int coluna) {
        auto* c = new ui::CheckBox(caption, permissoesBox);
        c->setObjectName(QString::fromLatin1(nome));
        pv->addWidget(c, linha, coluna);
        return c;
    };
    CBoxAutReq = caixa("CBoxAutReq", u"Autoriza Requisição"_s, 0, 0);
    CBoxRequisitar = caixa("CBoxRequisitar", u"Requisitar"_s, 1, 0);
    CBoxManut = caixa("CBoxManut", u"Manutenção"_s, 2, 0);
    CBoxConfCom = caixa("CBoxConfCom", u"Autoriza Solicitação"_s, 0, 1);
    CBoxPermiteCompraDireta = caixa("CBoxPermiteCompraDireta", u"Permite Compra Direta"_s, 1, 1);
    CBoxSolicitaCompra = caixa("CBoxSolicitaCompra", u"Solicita Compra"_s, 2, 1);
    CBoxTodos = caixa("CBoxTodos", u"Todos"_s, 3, 0);
    // Copies the state of this box to the six permissions, but only when l_marca is true. False
    // means that code changed the box, not the user: the handler then just raises the flag again
    // and leaves the six as they are.
    CBoxTodos->OnClick = [this](QObject*) {
        if (!l_marca) {
            l_marca = true;
            return;
        }
        for (ui::CheckBox* c : permissoes()) c->SetChecked(CBoxTodos->Checked());
    };
    for (ui::CheckBox* c : permissoes()) {
        c->OnClick = [this, c](QObject*) {
            if (c->Checked()) return;
            l_marca = false;
            CBoxTodos->SetChecked(false);
            l_marca = true;
        };
    }
    meio->addWidget(permissoesBox);

    auto* filtro = new ui::GroupBox(u"Filtrar Grupos"_s, Client());
    filtro->setObjectName(u"GroupBoxFiltro"_s);
    auto* fv = new QVBoxLayout(filtro);
    // Builds one titled set of radio buttons and returns them in the order given, which the
    // indexes below rely on. Each set has a box of its own because Qt makes radio buttons
    // exclusive among those with the same parent; in one box, the two filters would cancel each
    // other. The first button starts selected.
    auto radios = [&](const QString& titulo, std::initializer_list<std::pair<const char*, QString>> itens) {
        auto* box = new ui::GroupBox(titulo, filtro);
        auto* h = new QHBoxLayout(box);
        std::vector<ui::RadioButton*> r;
        for (const auto& [nome, caption] : itens) {
            auto* b = new ui::RadioButton(caption, box);
            b->setObjectName(QString::fromLatin1(nome));
            b->OnClick = [this](QObject*) { SelecionaRadioGrupo(); };
            h->addWidget(b);
            r.push_back(b);
        }
        r.front()->SetChecked(true);
        fv->addWidget(box);
        return r;
    };
    auto s = radios(u"Situação"_s, {{"RDAtivos", u"Ativos"_s}, {"RDInativos", u"Inativos"_s}, {"RDTodosAtivos", u"Todos"_s}});
    RDAtivos = s[0];
    RDInativos = s[1];
    RDTodosAtivos = s[2];
    auto k = radios(u"Relacionados à: "_s,
                    {{"RDMateriais", u"Materiais/Serviços"_s}, {"RDProdutos", u"Produtos"_s}, {"RDTodosMatProd", u"Todos"_s}});
    RDMateriais = k[0];
    RDProdutos = k[1];
    RDTodosMatProd = k[2];
    meio->addWidget(filtro, 1);
    ClientLayout()->addLayout(meio);

    auto* grupos = new ui::GroupBox(u"Selecione as Famílias e Grupos"_s, Client());
    grupos->setObjectName(u"GroupBoxGrupos"_s);
    auto* gh = new QHBoxLayout(grupos);
    DBGrid1 = new ui::DBGrid(grupos);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_FamiliaGrupo);
    DBGrid1->SetColumns({{u"SELECIONADO"_s, u" "_s, 30}, {u"ROWNUM"_s, u"Sequencia"_s, 70}, {u"CODIGO_FAMILIA"_s, u"Código"_s, 60},
                         {u"NOME_FAMILIA"_s, u"Família"_s, 200}, {u"CODIGO_GRUPO"_s, u"Código"_s, 60},
                         {u"NOME_GRUPO"_s, u"Grupo"_s, 220}});
    // Column 0 is SELECIONADO; its 1 and 0 are the values the query computes and B_OKClick tests.
    ui::CheckColumn(*DBGrid1, 0, u"1"_s, u"0"_s);
    // Each tick is posted at once.
    DBGrid1->OnCellClick = [this](QObject*) {
        if (Editando(Q_FamiliaGrupo)) Q_FamiliaGrupo.Post();
    };
    // Space can change a tick from the keyboard, so it posts just as a click does.
    DBGrid1->OnKeyDown = [this](ui::DBGrid&, int& key) {
        if (key == Qt::Key_Space && Editando(Q_FamiliaGrupo)) Q_FamiliaGrupo.Post();
    };
    gh->addWidget(DBGrid1, 1);
    auto* bv = new QVBoxLayout;
    B_SelecionaTodos = Botao(grupos, u"B_SelecionaTodos"_s, {}, u"selecionatodos"_s, 32, u"Selecionar Todos"_s);
    B_DesmarcarTodos = Botao(grupos, u"B_DesmarcarTodos"_s, {}, u"desmarcatodos"_s, 32, u"Desmarcar Todos"_s);
    B_InverterSelecao = Botao(grupos, u"B_InverterSelecao"_s, {}, u"inverte"_s, 32, u"Inverter Seleção"_s);
    // kNinguem matches no existing permission, so each row falls back to the number passed: 1
    // ticks all rows, 0 clears them, including groups the user already has. Only groups that pass
    // the radio filters are loaded, so "all" means all those listed.
    B_SelecionaTodos->OnClick = [this](QObject*) { carrega(kNinguem, 1); };
    B_DesmarcarTodos->OnClick = [this](QObject*) { carrega(kNinguem, 0); };
    B_InverterSelecao->OnClick = [this](QObject*) { Inverte(); };
    for (QWidget* b : {B_SelecionaTodos, B_DesmarcarTodos, B_InverterSelecao}) bv->addWidget(b);
    bv->addStretch(1);
    gh->addLayout(bv);
    ClientLayout()->addWidget(grupos, 1);
    resize(760, 560);
}

std::vector<ui::CheckBox*> TF_GrupoAdicionaPermissao::permissoes() const
{
    return {CBoxAutReq, CBoxRequisitar, CBoxManut, CBoxConfCom, CBoxPermiteCompraDireta, CBoxSolicitaCompra};
}

// Puts the dialog back to its defaults at each showing. The name is cleared before the grid is
// loaded, or the list would open with the previous user's groups ticked.
void TF_GrupoAdicionaPermissao::FormShow()
{
    TFilter::FormShow();
    l_marca = true;
    Edit_Usuario->clear();
    PermissaoDefault();
    SelecionaRadioGrupo();
}

// Both authorisations start clear and the other four permissions start ticked, so granting the
// right to authorise takes a deliberate click.
void TF_GrupoAdicionaPermissao::PermissaoDefault()
{
    l_marca = false;
    for (ui::CheckBox* c : {CBoxTodos, CBoxAutReq, CBoxConfCom}) c->SetChecked(false);
    for (ui::CheckBox* c : {CBoxRequisitar, CBoxManut, CBoxPermiteCompraDireta, CBoxSolicitaCompra}) c->SetChecked(true);
    l_marca = true;
}

// Reloads the list for the name and filters now on screen. With a name, only groups the user
// already has come ticked; without one, none do.
void TF_GrupoAdicionaPermissao::SelecionaRadioGrupo()
{
    const QString u = Edit_Usuario->text().trimmed();
    carrega(u.isEmpty() ? kNinguem : u, 0);
}

// Rebuilds the query and loads the grid again, dropping the ticks set since the last load. A row
// is ticked if the user already has the group, otherwise it takes the value of selecionado. For a
// user with the first two of three groups, 0 gives 1, 1, 0; kNinguem with 1 gives 1, 1, 1.
void TF_GrupoAdicionaPermissao::carrega(const QString& usuario, int selecionado)
{
    Q_FamiliaGrupo.Close();
    // The groups with materials, with products, or all of them.
    QString condicao;
    if (RDMateriais->Checked())
        condicao = u"   AND EXISTS (SELECT 1 FROM KORVA_MAT.V_Material M WHERE M.CODIGO_FAMILIA = G.CODIGO_FAMILIA\n"
                    "                  AND M.CODIGO_GRUPO = G.CODIGO_GRUPO AND M.tipo_material <> 'P')\n"_s;
    else if (RDProdutos->Checked())
        condicao = u"   AND EXISTS (SELECT 1 FROM KORVA_MAT.V_Material M WHERE M.CODIGO_FAMILIA = G.CODIGO_FAMILIA\n"
                    "                  AND M.CODIGO_GRUPO = G.CODIGO_GRUPO AND M.tipo_material = 'P')\n"_s;
    // The condition is placed between WHERE and ORDER BY, so its text must begin with AND. A group
    // whose ATIVO is null counts as active. ROWNUM is computed after the filters, so the rows
    // shown are numbered from 1 without gaps.
    Q_FamiliaGrupo.SQL().SetText(
        u"SELECT CASE WHEN EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_USUARIO GU\n"
         "                         WHERE UPPER(GU.USUARIO) = UPPER(CAST(:USUARIO AS varchar))\n"
         "                           AND GU.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND GU.CODIGO_GRUPO = G.CODIGO_GRUPO)\n"
         "            THEN 1 ELSE CAST(:SELECIONADO AS integer) END SELECIONADO,\n"
         "       ROW_NUMBER() OVER (ORDER BY G.CODIGO_FAMILIA, G.CODIGO_GRUPO) \"ROWNUM\",\n"
         "       G.CODIGO_FAMILIA, F.NOME NOME_FAMILIA, G.CODIGO_GRUPO, G.NOME NOME_GRUPO\n"
         "  FROM KORVA_MAT.GRUPO G\n"
         "  JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA\n"
         " WHERE (NVL(G.ATIVO, 1) = CAST(:ATIVO AS integer) OR CAST(:ATIVO AS integer) = 2)\n"_s +
        condicao + u" ORDER BY G.CODIGO_FAMILIA, G.CODIGO_GRUPO"_s);
    // 2 turns the state filter off, through the second half of the WHERE test.
    Q_FamiliaGrupo.ParamByName(u"ATIVO"_s).SetAsInteger(RDAtivos->Checked() ? 1 : RDInativos->Checked() ? 0 : 2);
    Q_FamiliaGrupo.ParamByName(u"USUARIO"_s).SetAsString(usuario);
    Q_FamiliaGrupo.ParamByName(u"SELECIONADO"_s).SetAsInteger(selecionado);
    Q_FamiliaGrupo.Open();
}

void TF_GrupoAdicionaPermissao::Inverte()
{
    // Keeps the grid from following the cursor through each row of the loop.
    Q_FamiliaGrupo.DisableControls();
    for (Q_FamiliaGrupo.First(); !Q_FamiliaGrupo.Eof(); Q_FamiliaGrupo.Next()) {
        Q_FamiliaGrupo.Edit();
        // Swaps the two values: |1 - 1| = 0 and |0 - 1| = 1.
        Campo(Q_FamiliaGrupo, "SELECIONADO").SetAsInteger(std::abs(Campo(Q_FamiliaGrupo, "SELECIONADO").AsInteger() - 1));
        Q_FamiliaGrupo.Post();
    }
    Q_FamiliaGrupo.First();
    Q_FamiliaGrupo.EnableControls();
}

// Each refusal returns before anything is written and leaves the selection on screen, so the
// operator can correct it and confirm again.
void TF_GrupoAdicionaPermissao::B_OKClick(QObject*)
{
    // Granting writes the permissions table: it takes both rights on the screen,
    // and the rows are the administrator's (the database refuses them to a buyer).
    const Direitos d = LeDireitos();
    db::Query administrador;
    administrador.SQL().SetText(u"SELECT CASE WHEN KORVA.E_ADMINISTRADOR() THEN 1 ELSE 0 END ADMINISTRADOR"_s);
    administrador.Open();
    if (d.NO_Insert || d.NO_Update || administrador.Fields(0).AsInteger() != 1) {
        ui::Dialogs::MessageDlg(u"Você não tem permissão para esta operação."_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // A tick still being edited is posted first, so that it counts in the loop below.
    if (Editando(Q_FamiliaGrupo)) Q_FamiliaGrupo.Post();
    // From here on the stored spelling of the name is used, not the typed text. A role without an
    // employee row is refused as well.
    const QString usuario = UsuarioFuncionario(Edit_Usuario->text());
    if (usuario.isEmpty()) {
        ui::Dialogs::MessageDlg(u"Atenção! Informe um usuário válido."_s, ui::MsgDlgType::Error, ui::mbOK);
        Edit_Usuario->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto marca = [](ui::CheckBox* c) { return c->Checked() ? 1 : 0; };
    // The statement is set up once; each pass of the loop sets all of its parameters again.
    db::Query concede;
    concede.SQL().SetText(u"SELECT PKG_GRUPO_USUARIO.ADICIONA_PERMISSAO(:CODIGO_FAMILIA, :CODIGO_GRUPO, :USUARIO,\n"
                           "       :AUTORIZA_REQUISICAO, :CONFIRMA_COMPRA, :REQUISITAR, :MANUTENCAO, :PERMITE_COMPRA_DIRETA,\n"
                           "       :SOLICITA_COMPRA)"_s);
    QString falha;
    {
        // The inner block ends the hourglass before the message boxes below appear.
        ui::HourGlass espera;
        for (Q_FamiliaGrupo.First(); !Q_FamiliaGrupo.Eof(); Q_FamiliaGrupo.Next()) {
            // Unticked rows are skipped, not revoked, so clearing a tick takes nothing from the
            // user. Groups that came ticked because the user already has them are sent again with
            // the permissions now chosen.
            if (Campo(Q_FamiliaGrupo, "SELECIONADO").AsInteger() != 1) continue;
            concede.ParamByName(u"CODIGO_FAMILIA"_s).SetValue(Valor(Q_FamiliaGrupo, "CODIGO_FAMILIA"));
            concede.ParamByName(u"CODIGO_GRUPO"_s).SetValue(Valor(Q_FamiliaGrupo, "CODIGO_GRUPO"));
            concede.ParamByName(u"USUARIO"_s).SetAsString(usuario);
            concede.ParamByName(u"AUTORIZA_REQUISICAO"_s).SetAsInteger(marca(CBoxAutReq));
            concede.ParamByName(u"CONFIRMA_COMPRA"_s).SetAsInteger(marca(CBoxConfCom));
            concede.ParamByName(u"REQUISITAR"_s).SetAsInteger(marca(CBoxRequisitar));
            concede.ParamByName(u"MANUTENCAO"_s).SetAsInteger(marca(CBoxManut));
            concede.ParamByName(u"PERMITE_COMPRA_DIRETA"_s).SetAsInteger(marca(CBoxPermiteCompraDireta));
            concede.ParamByName(u"SOLICITA_COMPRA"_s).SetAsInteger(marca(CBoxSolicitaCompra));
            try {
                // Each grant takes effect by itself.
                ExecutaEmTransacao(concede.database(), [&concede] {
                    // The SELECT is what calls the function, so the query has to be closed and
                    // opened again to run with the new parameters.
                    concede.Close();
                    concede.Open();
                });
            } catch (const platform::Error& e) {
                falha = e.message();
                // The first failure ends the loop, but earlier grants stay: if the third of five
                // fails, two are in place and the last two are not tried.
                break;
            }
        }
    }
    if (falha.isNull())
        ui::Dialogs::MessageBox(u"Permissão concluída!"_s, u"Informação"_s, ui::MB_OK | ui::MB_ICONINFORMATION);
    else
        ui::Dialogs::MessageBox(u"Permissão não concluída !\r"_s + falha, u"Erro"_s, ui::MB_OK | ui::MB_ICONERROR);
    PermissaoDefault();
    // The name is still in the field at this point, so SelecionaRadioGrupo would tick that user's
    // groups; kNinguem loads the list with none ticked.
    carrega(kNinguem, 0);
    Edit_Usuario->clear();
    Edit_Usuario->setFocus(Qt::OtherFocusReason);
}

} // namespace korva::fiscal
