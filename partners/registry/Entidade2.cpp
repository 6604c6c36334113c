/*
 * Shows the partner list in a searchable, sortable grid and opens the dialogs that add, change or
 * look up partners; deleting is done here. One query feeds the grid: its text is rebuilt around
 * two marker comments when the user searches or clicks a column title, while the role boxes and
 * the active/inactive choice act only through its parameters. FormShow has to open the role
 * catalogue in Q_Tipo_Entidade before parameters are bound, because bindParametros reads the role
 * codes from it. The registration function at the end makes the list available as a record screen
 * and from the direct purchase form.
 */
#include "partners/registry/Entidade2.h"

#include "framework/Cadastros.h"
#include "framework/CpfCnpj.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "partners/registry/Papel.h"
#include "partners/registry/PreCadastro.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"
#include "purchasing/CompraDireta.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using framework::Campo;

namespace {

// The column names a search may use. Pesquisa writes the chosen name straight into the SQL text,
// where a parameter cannot stand, so a name outside this list is refused.
const QStringList kColunasPesquisa = {
    u"codigo_entidade"_s, u"nome"_s,         u"fantasia"_s,      u"endereco"_s, u"bairro"_s,     u"cidade"_s,
    u"cep"_s,             u"uf"_s,           u"e_mail"_s,        u"caixa_postal"_s, u"fone"_s,   u"fax"_s,
    u"tipo_entidade"_s,   u"cpf_cnpj"_s,     u"rg_inscricao"_s,  u"numero_rg"_s, u"aprovacao"_s, u"data_validade"_s,
    u"observacao"_s,      u"id_entidade"_s,  u"codigo_antigo"_s};
// The first three operators match by pattern and must agree with ehPadrao; the others go into the
// SQL exactly as spelled here.
const QStringList kOperadores = {u"Contendo"_s, u"Iniciado"_s, u"Finalizado"_s, u"="_s, u"<"_s,
                                 u"<="_s,       u">"_s,        u">="_s,         u"<>"_s};
// The two markers are plain SQL comments to the database. Pesquisa and the title click find them
// by exact text, so they must stay in the query, this one ahead of the ORDER BY one; text between
// them is replaced by a search, text after the second by a sort.
const QString kContinuacao = u"/*CONTINUACAO DA CLAUSULA WHERE*/"_s;
const QString kOrderBy = u"/* Clausula ORDER BY */"_s;

// The list's parameter of each role, by the catalogue's order (adviser first).
const char* const kParametros[] = {"tipo1", "tipo2", "tipo3", "tipo4", "tipo5", "tipo6", "tipo7", "tipo8", "tipo9"};

} // namespace

// True for the operators that become a LIKE with wildcards. Pesquisa also asks this to decide
// whether the column has to be compared as text.
bool ehPadrao(const QString& operador)
{
    return operador == u"Contendo"_s || operador == u"Iniciado"_s || operador == u"Finalizado"_s;
}

// Returns the right-hand side of the condition and puts the value to bind in `parametro`, so the
// typed text itself never enters the SQL. For "silva", "Contendo" binds %silva%, "Iniciado"
// silva%, "Finalizado" %silva and "=" plain silva. The value is trimmed first, so blanks alone
// under "Contendo" bind %%.
QString Predicado(const QString& operador, const QString& valor, QString* parametro)
{
    const QString v = valor.trimmed();
    // As in the search dialogs, the typed value matches itself only: its own % _ and \ are no wildcards.
    const QString literal = framework::EscapaLike(v);
    if (operador == u"Contendo"_s) *parametro = u"%"_s + literal + u"%"_s;
    else if (operador == u"Iniciado"_s) *parametro = literal + u"%"_s;
    else if (operador == u"Finalizado"_s) *parametro = u"%"_s + literal;
    else *parametro = v;
    if (ehPadrao(operador)) return u"LIKE :VALOR_PESQUISA"_s;
    // The operator is about to be joined to the SQL as text, so only the listed ones pass;
    // anything else raises an error.
    if (!kOperadores.contains(operador)) throw platform::Error(u"Operador inválido: "_s + operador);
    return operador + u" :VALOR_PESQUISA"_s;
}

TF_Entidade2::TF_Entidade2(QWidget* owner) : TF_EntryGrid2(owner), dsEntidades(&qryEntidades)
{
    setObjectName(u"F_Entidade2"_s);
    SetCaption(u"Entidade"_s);
    MainTable = &qryEntidades;
    B_Filtro->setVisible(false);
    Filtro1->setVisible(false);
    // A toolbar button like the others, before "&Imprime".
    B_PreCadastros = ToolBar1->AddButton(u"B_PreCadastros"_s, u"&Pré Cadastros"_s, u"Consulta os Pré Cadastros Pendentes"_s,
                                         u"localiza"_s);
    ToolBar1->buttons()->removeWidget(B_PreCadastros);
    ToolBar1->buttons()->insertWidget(ToolBar1->buttons()->indexOf(B_Print), B_PreCadastros);
    B_PreCadastros->OnClick = [this](QObject*) { B_PreCadastrosClick(); };
    PreCadastros1 = PopupMenu1->AddItem(u"PreCadastros1"_s, u"&Pré Cadastros"_s, QString(), this);
    PreCadastros1->OnClick = [this](QObject*) { B_PreCadastros->Click(); };

    // A partner passes the role filter when one of its links has a bound role code, or when it has
    // no links at all, so partners without a role are listed whatever boxes are checked. Both
    // subqueries group by partner, so several links or several current staff rows still give one
    // line. They also rename their key columns, which keeps the unqualified names used by a
    // search, such as id_entidade, unambiguous.
    qryEntidades.SQL().SetText(
        u"SELECT e.id_entidade, e.codigo_entidade, e.id_setup_tipo_cadastro, e.nome, e.fantasia, e.endereco, e.bairro,\n"
        "       e.cidade, e.cep, e.uf, e.e_mail, e.caixa_postal, e.fone, e.fax, e.tipo_entidade, e.cpf_cnpj, e.rg_inscricao,\n"
        "       e.aprovacao, e.data_validade, e.observacao, e.data_nascimento, e.codigo_antigo, e.celular,\n"
        "       e.complemento_endereco, e.simples_nacional, e.numero_rg,\n"
        "       f.codigo_funcionario_ativo codigo_funcionario,\n"
        "       e.ativa\n"
        "  FROM korva_ven.entidade e\n"
        // Each partner's links and staff rows are read once, in one pass each,
        // instead of a look-up per partner: the list holds every partner.
        "  LEFT JOIN (SELECT r.id_entidade id_entidade_papel,\n"
        "                    bool_or(r.id_tipo_entidade IN (:tipo1, :tipo2, :tipo3, :tipo4, :tipo5, :tipo6, :tipo7, :tipo8, :tipo9))\n"
        "                      papel_marcado\n"
        "               FROM korva_ven.relacionamento_entidade r GROUP BY r.id_entidade) p\n"
        "    ON p.id_entidade_papel = e.id_entidade\n"
        "  LEFT JOIN (SELECT f.id_entidade id_entidade_funcionario, MAX(f.codigo_funcionario) codigo_funcionario_ativo\n"
        "               FROM korva_rh.funcionario f WHERE f.data_demissao IS NULL GROUP BY f.id_entidade) f\n"
        "    ON f.id_entidade_funcionario = e.id_entidade\n"
        " WHERE (p.papel_marcado OR p.id_entidade_papel IS NULL)\n"
        "   AND e.ativa = :ativa\n"_s +
        kContinuacao + u"\n"_s + kOrderBy);
    // Kept untouched as the starting point of each search, so a new search replaces the previous
    // condition instead of adding to it.
    sqlOriginal_ = qryEntidades.SQL().Text();
    qryEntidades.SetCachedUpdates(true);
    qryEntidades.AfterOpen = [](db::DataSet& q) { framework::ExibeCpfCnpj(q, u"CPF_CNPJ"_s, u"TIPO_ENTIDADE"_s); };
    Q_Tipo_Entidade.SQL().SetText(SqlTipoEntidade());

    GB_Papeis = new ui::GroupBox(QString(), Client());
    GB_Papeis->setObjectName(u"GB_Papeis"_s);
    auto* papeis = new QHBoxLayout(GB_Papeis);
    for (const InfoPapel& i : Papeis()) {
        auto* c = new ui::CheckBox(i.nome, GB_Papeis);
        c->setObjectName(u"cb"_s + i.coluna);
        // The boxes are stored by the role's enum value, whereas the query parameters follow the
        // order of Papeis(); the two indexes are not interchangeable.
        cbPapel[size_t(i.papel)] = c;
        // The captions stay whole; the window is wide enough for all of them.
        c->setMinimumWidth(c->sizeHint().width());
        papeis->addWidget(c);
        c->OnClick = [this, c](QObject*) { marcaPapel(c); };
    }
    cbTodas = new ui::CheckBox(u"Todas"_s, GB_Papeis);
    cbTodas->setObjectName(u"cbTodas"_s);
    // The initial state is set before OnClick is assigned, here and for rgAtivas below, so
    // building the form does not run the query while Q_Tipo_Entidade is still closed.
    cbTodas->SetChecked(true);
    cbTodas->OnClick = [this](QObject*) { marcaPapel(cbTodas); };
    papeis->addWidget(cbTodas);
    papeis->addStretch(1);
    rgAtivas = new ui::RadioGroup(QString(), Client());
    rgAtivas->setObjectName(u"rgAtivas"_s);
    rgAtivas->SetItems({u"Ativas"_s, u"Inativas"_s});
    rgAtivas->SetColumns(2);
    rgAtivas->SetItemIndex(0);
    rgAtivas->OnClick = [this](QObject*) { Atualiza_Grid(); };
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(GB_Papeis, 1);
    filtros->addWidget(rgAtivas);
    ClientLayout()->addLayout(filtros);

    auto* busca = new QHBoxLayout;
    cbCampo = new ui::ComboBox(Client());
    cbCampo->setObjectName(u"cbCampo"_s);
    cbCampo->SetItems(kColunasPesquisa);
    // Index 1 is "nome" in kColunasPesquisa; reordering that list changes the default search
    // column.
    cbCampo->SetItemIndex(1);
    cbOperador = new ui::ComboBox(Client());
    cbOperador->setObjectName(u"cbOperador"_s);
    cbOperador->SetItems(kOperadores);
    cbOperador->SetItemIndex(0);
    edtConteudo = new ui::Edit(Client());
    edtConteudo->setObjectName(u"edtConteudo"_s);
    edtConteudo->OnKeyDown = [this](QObject*, int& key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            Pesquisa();
        }
    };
    rgCaixa = new ui::RadioGroup(QString(), Client());
    rgCaixa->setObjectName(u"rgCaixa"_s);
    rgCaixa->SetItems({u"&Maiúsculas"_s, u"Mi&núsculas"_s, u"&Idêntico"_s});
    rgCaixa->SetColumns(3);
    rgCaixa->SetItemIndex(0);
    B_Pesquisar = framework::Botao(Client(), "B_Pesquisar", u"&Pesquisar"_s, u"localiza"_s);
    B_Pesquisar->OnClick = [this](QObject*) { Pesquisa(); };
    busca->addWidget(framework::Rotulo(Client(), u"&Campo"_s, cbCampo));
    busca->addWidget(cbCampo);
    busca->addWidget(framework::Rotulo(Client(), u"&Operador"_s, cbOperador));
    busca->addWidget(cbOperador);
    busca->addWidget(framework::Rotulo(Client(), u"Co&nteúdo"_s, edtConteudo));
    busca->addWidget(edtConteudo, 1);
    busca->addWidget(rgCaixa);
    busca->addWidget(B_Pesquisar);
    ClientLayout()->addLayout(busca);

    ListaEntidades = new ui::DBGrid(Client());
    ListaEntidades->setObjectName(u"ListaEntidades"_s);
    ListaEntidades->SetDataSource(&dsEntidades);
    ui::GridColumn nome{u"NOME"_s, u"Razão Social"_s, 330};
    nome.Stretch = true;
    ListaEntidades->SetColumns({{u"CODIGO_ENTIDADE"_s, u"Entidade"_s, 80}, nome,
                                {u"FANTASIA"_s, u"Nome Fantasia"_s, 220}, {u"CPF_CNPJ"_s, u"CPF / CNPJ"_s, 150},
                                {u"RG_INSCRICAO"_s, u"Inscrição Estadual"_s, 130}});
    ListaEntidades->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListaEntidades->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaEntidades->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    ListaEntidades->OnTitleClick = [this](ui::DBGrid&, int coluna) {
        ui::HourGlass espera;
        const QString campo = ListaEntidades->Columns().value(coluna).FieldName;
        QString sql = qryEntidades.SQL().Text();
        // Everything after the marker is cut before the new ORDER BY is added, so sorting by a
        // second column replaces the first sort, and a search condition, which stands before the
        // marker, is kept. The name is lowered because it is quoted: PostgreSQL folds unquoted
        // names to lower case, and a quoted upper-case one would not match.
        sql = sql.left(sql.indexOf(kOrderBy)) + kOrderBy + u"\nORDER BY \""_s + campo.toLower() + u"\""_s;
        qryEntidades.Close();
        qryEntidades.SQL().SetText(sql);
        qryEntidades.Open();
    };
    Grid = ListaEntidades;
    ClientLayout()->addWidget(ListaEntidades, 1);
    resize(1240, 620);
}

// Fills the nine role parameters and the active flag from the boxes. Q_Tipo_Entidade must be open,
// as each role's code is read from its column there.
void TF_Entidade2::bindParametros()
{
    bool algum = false;
    for (const InfoPapel& i : Papeis()) algum = algum || cbPapel[size_t(i.papel)]->Checked();
    // Together these two lines leave "Todas" checked exactly when no role is checked, so clearing
    // the last role, or clearing "Todas" itself with no role chosen, falls back to all roles.
    cbTodas->SetChecked(!algum || cbTodas->Checked());
    if (algum) cbTodas->SetChecked(false);
    // Parameters are taken in catalogue order, so Papeis() may not hold more roles than
    // kParametros has names, and the SQL must name the same ones.
    size_t n = 0;
    for (const InfoPapel& i : Papeis()) {
        const bool sim = cbTodas->Checked() || cbPapel[size_t(i.papel)]->Checked();
        // A role left out is bound as 0 rather than dropped, which keeps the SQL text fixed. With
        // only the second role checked, tipo2 gets its code and the other eight get 0.
        qryEntidades.ParamByName(QString::fromLatin1(kParametros[n++]))
            .SetAsFloat(sim ? double(Q_Tipo_Entidade.FieldByName(i.coluna).AsInteger()) : 0.0);
    }
    // Only the second choice, "Inativas", asks for 0; any other index, including no selection,
    // lists the active partners.
    qryEntidades.ParamByName(u"ativa"_s).SetAsInteger(rgAtivas->ItemIndex() == 1 ? 0 : 1);
}

// Reopens the list with the current boxes but leaves the SQL text alone, so a search condition or
// sort in force stays.
void TF_Entidade2::Atualiza_Grid()
{
    qryEntidades.Close();
    bindParametros();
    qryEntidades.Open();
}

// Keeps "Todas" and the single roles mutually exclusive, then reloads the list. While carregando_
// is set the reload is skipped, so that setting many boxes in a row does not run the query for
// each.
void TF_Entidade2::marcaPapel(ui::CheckBox* caixa)
{
    if (caixa == cbTodas && cbTodas->Checked())
        for (ui::CheckBox* c : cbPapel) c->SetChecked(false);
    if (caixa != cbTodas && caixa->Checked()) cbTodas->SetChecked(false);
    if (!carregando_) Atualiza_Grid();
}

// Rebuilds the query from sqlOriginal_ with at most one condition, which also drops a sort chosen
// by a title click. An empty text removes the condition and shows the list under the role and
// active filters alone.
void TF_Entidade2::Pesquisa()
{
    ui::HourGlass espera;
    // The condition is made before the list closes: a refused one leaves the rows shown.
    QString sql = sqlOriginal_;
    QString parametro;
    const QString texto = edtConteudo->Text();
    if (!texto.isEmpty()) {
        const QString coluna = cbCampo->Text();
        if (!kColunasPesquisa.contains(coluna)) throw platform::Error(u"Campo inválido: "_s + coluna);
        QString valor = texto;
        if (rgCaixa->ItemIndex() == 0) valor = valor.toUpper();
        else if (rgCaixa->ItemIndex() == 1) valor = valor.toLower();
        // With "=" or the other comparisons there is no LIKE to replace below, so the value is
        // compared in the case chosen in rgCaixa: under "Maiúsculas", "silva" is sought as SILVA.
        QString condicao = Predicado(cbOperador->Text(), valor, &parametro);
        // A text search finds any case and accents, as the search dialogs do; "Idêntico" matches as typed.
        if (rgCaixa->ItemIndex() != 2) condicao.replace(u"LIKE"_s, framework::kComparaTexto);
        // A number or a date meets a pattern as its text, as the grid shows it.
        QString comparada = coluna;
        // Only pattern operators need the column as text; "<" or "=" compare the column itself. If
        // the open list has no such field, the name is used as it stands.
        if (const db::Field* f = qryEntidades.FindField(coluna); f && ehPadrao(cbOperador->Text()))
            comparada = framework::ColunaComoTexto(coluna, f->DataType());
        // The documents are shown punctuated, however they were stored: typed
        // with or without the punctuation, the number finds them both ways.
        if (coluna == u"cpf_cnpj"_s) {
            // This overrides the text form chosen above: both sides go through the same function,
            // so the column and the bound value are compared in the same form.
            comparada = u"korva.cnpj_sem_pontuacao(cpf_cnpj)"_s;
            condicao.replace(u":VALOR_PESQUISA"_s, u"korva.cnpj_sem_pontuacao(:VALOR_PESQUISA)"_s);
        }
        // The condition lands between the markers, after the fixed WHERE. Searching
        // codigo_entidade with "=" adds "AND codigo_entidade = :VALOR_PESQUISA", and the text from
        // the ORDER BY marker on is put back behind it.
        sql = sql.left(sql.indexOf(kContinuacao)) + kContinuacao + u"\nAND "_s + comparada + u" "_s + condicao + u"\n"_s +
              sql.mid(sql.indexOf(kOrderBy));
    }
    qryEntidades.Close();
    qryEntidades.SQL().SetText(sql);
    bindParametros();
    // The parameter exists only when a condition was added, and it can be bound only once the new
    // SQL text is set.
    if (!texto.isEmpty()) qryEntidades.ParamByName(u"VALOR_PESQUISA"_s).SetAsString(parametro);
    qryEntidades.Open();
}

// Prepares the form in a fixed order: the user's permission, the role catalogue, the default
// boxes, the base form's own start, and last the user's saved boxes, after which the list is read
// again.
void TF_Entidade2::FormShow()
{
    db::Query staff;
    staff.SQL().SetText(u"SELECT PERMITE_EFETIVAR_PRE_CAD_ENTID FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = :USUARIO"_s);
    staff.ParamByName(u"USUARIO"_s).SetAsString(framework::UsuarioBanco());
    staff.Open();
    // A user without a staff row counts as not permitted, and both the button and the menu item
    // disappear.
    const bool preCadastro = !staff.IsEmpty() && staff.Fields(0).AsInteger() == 1;
    B_PreCadastros->setVisible(preCadastro);
    B_PreCadastros->setEnabled(preCadastro);
    PreCadastros1->setVisible(preCadastro);
    PreCadastros1->setEnabled(preCadastro);
    B_Print->setEnabled(framework::ListagemDisponivel());

    BindCodigosPapeis(Q_Tipo_Entidade);
    Q_Tipo_Entidade.Open();
    // A role whose Situacao_ column is 0 loses its box, but its code is still bound while "Todas"
    // is checked, since bindParametros does not look at visibility.
    for (const InfoPapel& i : Papeis())
        cbPapel[size_t(i.papel)]->setVisible(Q_Tipo_Entidade.FieldByName(u"Situacao_"_s + i.coluna).AsInteger() != 0);
    carregando_ = true;
    cbTodas->SetChecked(true);
    for (ui::CheckBox* c : cbPapel) c->SetChecked(false);
    carregando_ = false;
    // Bound before the base form's FormShow, because its MainTable is this query and the
    // parameters need values before it is opened.
    bindParametros();
    TF_EntryGrid2::FormShow();
    try {
        carregando_ = true;
        framework::CarregaPreferenciaUsuario(objectName(), GB_Papeis);
        carregando_ = false;
        Atualiza_Grid();
    } catch (...) {
        // Without this reset a failed load of the preferences would leave marcaPapel skipping the
        // reload for as long as the form lives. The form still opens when this block fails.
        carregando_ = false;
    }
}

void TF_Entidade2::FormClose(ui::CloseAction& action)
{
    TF_EntryGrid2::FormClose(action);
    try {
        framework::GravaPreferenciaUsuario(objectName(), GB_Papeis);
    } catch (...) {
        // A preference that cannot be kept is no reason to keep the list open.
    }
}

// Opens the detail form for a new partner: key 0 and the flag true, with situacao "N", where a
// change passes the row's key, false and "A".
void TF_Entidade2::B_NovoClick(QObject*)
{
    F_Entidade2_Detalhe = ui::Form::Create<TF_Entidade2_Detalhe>(this);
    ui::FreeAtExit libera(&F_Entidade2_Detalhe);
    F_Entidade2_Detalhe->PreparaDetalhe(0, true);
    F_Entidade2_Detalhe->situacao = u"N"_s;
    F_Entidade2_Detalhe->ShowModal();
}

// Opens the detail form on the current row and afterwards returns to that row. With the list
// closed or empty nothing is opened.
void TF_Entidade2::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    if (!qryEntidades.Active() || qryEntidades.IsEmpty()) return;
    const db::Bookmark marca = qryEntidades.GetBookmark();
    F_Entidade2_Detalhe = ui::Form::Create<TF_Entidade2_Detalhe>(this);
    {
        ui::FreeAtExit libera(&F_Entidade2_Detalhe);
        // Passes this list's update restriction on to the dialog, and does so before
        // PreparaDetalhe loads the partner.
        F_Entidade2_Detalhe->SomenteLeitura = NO_Update;
        F_Entidade2_Detalhe->PreparaDetalhe(Campo(qryEntidades, "ID_ENTIDADE").AsInteger(), false);
        F_Entidade2_Detalhe->situacao = u"A"_s;
        F_Entidade2_Detalhe->ShowModal();
    }
    // The dialog is already freed here by the inner block. The bookmark is tested first, in case
    // it no longer points to a row of the list.
    if (qryEntidades.BookmarkValid(marca)) qryEntidades.GotoBookmark(marca);
}

// Asks for confirmation, deletes the row with a query of its own rather than through the list's
// cached updates, and then rereads the list. On an error the message is shown and the list stays
// as it was.
void TF_Entidade2::B_ExcluiClick(QObject* sender)
{
    TF_EntryGrid2::B_ExcluiClick(sender);
    if (!qryEntidades.Active() || qryEntidades.IsEmpty()) return;
    const QString nome = Campo(qryEntidades, "NOME").AsString();
    const QString id = Campo(qryEntidades, "ID_ENTIDADE").AsString();
    if (ui::Dialogs::MessageBox(u"Deseja excluir a entidade \"%1\" (código %2)?"_s.arg(nome, id), u"Mensagem"_s,
                                ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    try {
        db::Query q;
        q.SQL().SetText(u"DELETE FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :OLD_ID_ENTIDADE"_s);
        q.ParamByName(u"OLD_ID_ENTIDADE"_s).SetAsInteger(Campo(qryEntidades, "ID_ENTIDADE").AsInteger());
        q.ExecSQL();
    } catch (const platform::Error& e) {
        // 23503 is the SQLSTATE for a foreign key violation: other records still refer to the
        // partner. That case gets a readable explanation; any other error shows its own message.
        const QString texto = e.sqlState() == u"23503"_s || e.technical().contains(u"Master has detail records"_s)
                                  ? u"A entidade \"%1\" não pode ser excluída porque está relacionada a outras informações"
                                    " no sistema."_s.arg(nome)
                                  : e.message();
        ui::Dialogs::MessageBox(texto, u"Mensagem"_s, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    Atualiza_Grid();
}

void TF_Entidade2::B_PreCadastrosClick()
{
    F_ConsultaPreCadastroEntidade = ui::Form::Create<TF_ConsultaPreCadastroEntidade>(this);
    ui::FreeAtExit libera(&F_ConsultaPreCadastroEntidade);
    F_ConsultaPreCadastroEntidade->ShowModal();
}

// Must run before either entry point is used. The registered factory hands the form to its caller
// with the given owner, whereas the purchase form's hook creates it without an owner, shows it
// modally and frees it itself.
void RegistraCadastroEntidade()
{
    framework::RegistraCadastro(u"TF_Entidade2"_s, u"Entidades"_s, [](QWidget* dono) { return ui::Form::Create<TF_Entidade2>(dono); });
    purchasing::TF_Compra_Direta::AbreCadastroEntidade = [](purchasing::TF_Compra_Direta&) {
        auto* f = ui::Form::Create<TF_Entidade2>(nullptr);
        ui::FreeAtExit libera(f);
        f->ShowModal();
    };
}

} // namespace korva::partners
