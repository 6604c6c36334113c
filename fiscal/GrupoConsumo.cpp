/*
 * Builds the consumption side of the material group form, where a group has a single commitment or
 * account, a list of them, or permission for them all. Two tabs offer the same three modes over
 * the same group fields: one lists pairs of cost object and commitment, the other lists accounts.
 * Radio handlers switch the mode, enabling either the single field or the list and clearing group
 * fields that no longer apply. The list buttons save the group first, since list rows carry its
 * family and code. A generator form turns comma-separated codes into IN-lists, calls a database
 * function and reloads the commitment list.
 */
#include "fiscal/GrupoConsumo.h"
#include "framework/Rotinas.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumns.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using db::DataSet;

namespace {


// Shared by both single-code fields and by the account grid, which fills its description column
// through it whenever the code changes.
QString descricaoEmpenho(const QVariant& c)
{
    return RetornaCampo(u"Korva_Ger.Empenho"_s, u"Descricao"_s, u"Codigo_Empenho"_s, {}, c).toString();
}

// Setting an option from code runs its handler, as a click does.
void marca(ui::RadioButton* b)
{
    // The option is checked before its handler runs because modoTodas returns at once when its
    // button is not checked. A button with no handler yet is only checked.
    b->SetChecked(true);
    if (b->OnClick) b->OnClick(b);
}

// A commitment that is a consumption account: active, of the financial kind,
// and numbered as a last-level ledger account.
bool contaConsumoValida(const QVariant& codigo)
{
    // Text that is not a whole number is refused before the query, where the cast to bigint would
    // raise a database error. For example " 3110 " is trimmed and looked up, while "3.1.10"
    // returns false without touching the database.
    bool ok = false;
    codigo.toString().trimmed().toLongLong(&ok);
    if (!ok) return false;
    db::Query q;
    q.SQL().SetText(u" SELECT /*PRG #1497*/ E.CODIGO_EMPENHO\n"
                     "   FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL C\n"
                     "  WHERE E.CODIGO_EMPENHO = CAST(:CODIGO AS bigint)\n"
                     "    AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
                     "    AND C.CONTA = E.CODIGO_EMPENHO\n"
                     "    AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0"_s);
    // The code goes in as trimmed text and the SQL casts it, so it is compared as a number. One
    // matching row is enough, however many ledger accounts share the number.
    q.ParamByName(u"CODIGO"_s).SetAsString(codigo.toString().trimmed());
    q.Open();
    return !q.IsEmpty();
}

// The same conditions as contaConsumoValida, so that what the search offers also passes the check
// made on posting; keep the two in step. The distinct folds the repeats that arise when several
// ledger rows carry the same account number.
const QString kContasConsumo =
    u"SELECT /*PRG# 7668*/ distinct E.CODIGO_EMPENHO \"Conta Contábil\", E.DESCRICAO \"Descrição\" FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL C WHERE E.CODIGO_EMPENHO = C.CONTA AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND E.ATIVO = 1 AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0"_s;

// Takes the text by value, so the replacement works on a copy and the constant keeps its schema
// prefix.
QString semEsquema(QString sql) { return sql.replace(u"KORVA_FIS.PKG_CONTA_CONTABIL"_s, u"PKG_CONTA_CONTABIL"_s); }

} // namespace

// Creates both variants of the tab in one pass: fields, list query with its update statements,
// grid, buttons. The mode handlers are attached last, when every control they touch exists, so
// modoInicial has to run after this method.
void TF_Grupo_Detalhe::criaConsumo()
{
    auto consulta = [](const char* extras) {
        // The placeholder takes extra columns, which must bring their own leading comma: "" for
        // the commitments, ", GO.PADRAO" for the accounts. The left join keeps rows without a cost
        // object, and NULLS FIRST puts them at the top.
        return u"SELECT /*PRG # 1672*/ GO.ID_GRUPO_OBJETO_EMPENHO, GO.CODIGO_FAMILIA, GO.CODIGO_GRUPO, GO.CODIGO_OBJETO_CUSTO,\n"
                "       GO.CODIGO_EMPENHO, O.DESCRICAO, E.DESCRICAO DESCRICAO_EMPENHO%1\n"
                "  FROM KORVA_MAT.GRUPO_OBJETO_EMPENHO GO\n"
                "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = GO.CODIGO_OBJETO_CUSTO\n"
                "  JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = GO.CODIGO_EMPENHO\n"
                " WHERE GO.CODIGO_FAMILIA = :CODIGO_FAMILIA AND GO.CODIGO_GRUPO = :CODIGO_GRUPO\n"
                "/* Clausula ORDER BY */\n"
                " ORDER BY GO.CODIGO_OBJETO_CUSTO NULLS FIRST, GO.CODIGO_EMPENHO"_s.arg(QString::fromLatin1(extras));
    };
    // Ties a new row to the group on screen by copying its family and code. The group therefore
    // needs both values before a row is added, which is why the lists save it first. It captures
    // only the form, so the copies held by the two queries outlive this method.
    auto grupoDaLinha = [this](DataSet& q) {
        Campo(q, "CODIGO_FAMILIA").SetValue(Valor(Q_Grupo, "CODIGO_FAMILIA"));
        Campo(q, "CODIGO_GRUPO").SetValue(Valor(Q_Grupo, "CODIGO_GRUPO"));
    };
    // The buttons come back in the order of the list passed in, and the callers pick them by
    // index, so reordering the captions means changing the r4 and r5 assignments as well.
    auto opcoes = [](QWidget* pai, std::initializer_list<std::pair<const char*, QString>> itens) {
        auto* box = new QWidget(pai);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        std::vector<ui::RadioButton*> r;
        for (const auto& [nome, caption] : itens) {
            auto* b = new ui::RadioButton(caption, box);
            b->setObjectName(QString::fromLatin1(nome));
            h->addWidget(b);
            r.push_back(b);
        }
        h->addStretch(1);
        return std::make_pair(box, r);
    };

    // Commitments.
    TabSheet4 = PageControl1->AddSheet(u"TabSheet4"_s, u"Consumo"_s);
    auto* v4 = new QVBoxLayout(TabSheet4);
    auto [box4, r4] = opcoes(TabSheet4, {{"RadioButton1", u"Empenho Único"_s}, {"RadioButton2", u"Diversos"_s},
                                         {"RadioButton5", u"Todas as Contas"_s}});
    RadioButton1 = r4[0];
    RadioButton2 = r4[1];
    RadioButton5 = r4[2];
    v4->addWidget(box4);
    auto* unico4 = new QWidget(TabSheet4);
    // This field is bound to the group's own row, not to the list: a single commitment is kept in
    // CODIGO_EMPENHO of the group. The field on the accounts tab writes the same column.
    CamposEmpenho = std::make_unique<LinhasCampos>(unico4, &Lista.DS_Grupo, std::initializer_list<CampoTela>{
        {.rotulo = u"Empenho"_s, .campo = u"CODIGO_EMPENHO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit6"_s, .largura = 100,
         .codigo = {.busca = descricaoEmpenho,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"Select /*PRG # 1672*/ CODIGO_EMPENHO \"Código\", DESCRICAO \"Descrição\" from Korva_Ger.Empenho"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"B_Empenho"_s}},
    });
    EmpenhoUnico = CamposEmpenho->codificado(u"DBEdit6"_s);
    v4->addWidget(unico4);
    PreparaLista(Q_Objeto_Empenho, "Q_Objeto_Empenho", consulta(""), UPD_Objeto_Empenho);
    // The id column is left out here, so its value comes from the database. The accounts list
    // below differs: it draws the id before the row is posted.
    UPD_Objeto_Empenho.InsertSQL().SetText(
        u"insert /*PRG # 1672*/ into KORVA_MAT.GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO)\n"
         "values (:CODIGO_FAMILIA, :CODIGO_GRUPO, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO)"_s);
    // Rows are found by their id: a row without a cost object has no old value to match.
    UPD_Objeto_Empenho.ModifySQL().SetText(
        u"update /*PRG # 1672*/ KORVA_MAT.GRUPO_OBJETO_EMPENHO\n"
         "   set CODIGO_FAMILIA = :CODIGO_FAMILIA, CODIGO_GRUPO = :CODIGO_GRUPO, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,\n"
         "       CODIGO_EMPENHO = :CODIGO_EMPENHO\n"
         " where ID_GRUPO_OBJETO_EMPENHO = :OLD_ID_GRUPO_OBJETO_EMPENHO"_s);
    UPD_Objeto_Empenho.DeleteSQL().SetText(u"delete /*PRG # 1672*/ from KORVA_MAT.GRUPO_OBJETO_EMPENHO\n"
                                            " where ID_GRUPO_OBJETO_EMPENHO = :OLD_ID_GRUPO_OBJETO_EMPENHO"_s);
    // Only the group keys are filled in; the cost object and the commitment are entered in the
    // row's own form.
    Q_Objeto_Empenho.AfterInsert = grupoDaLinha;
    auto* l4 = new QHBoxLayout;
    DBGridEmpenho = new ui::DBGrid(TabSheet4);
    DBGridEmpenho->setObjectName(u"DBGrid4"_s);
    DBGridEmpenho->SetReadOnly(true);
    DBGridEmpenho->SetDataSource(&DS_Objeto_Empenho);
    DBGridEmpenho->SetColumns({{u"CODIGO_OBJETO_CUSTO"_s, u"Código"_s, 70}, {u"DESCRICAO"_s, u"Objeto de Custo"_s, 220},
                               {u"CODIGO_EMPENHO"_s, u"Código"_s, 90}, {u"DESCRICAO_EMPENHO"_s, u"Empenho"_s, 260}});
    DBGridEmpenho->OnTitleClick = [](ui::DBGrid& g, int c) { OrdenaPorColuna(g, c); };
    l4->addWidget(DBGridEmpenho, 1);
    Empenhos = new ListaDependente(TabSheet4, DBGridEmpenho, Q_Objeto_Empenho, {.sufixo = u"Empenho"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Empenhos->Adiciona->setObjectName(u"B_Adiciona_Objeto_Empenho"_s);
    Empenhos->Exclui->setObjectName(u"B_Exclui_Objeto_Empenho"_s);
    Empenhos->Adiciona->SetCaption(u"Ad&iciona"_s);
    Empenhos->Exclui->SetCaption(u"Excl&ui"_s);
    // There is no modifying in this list: AbreRegistro below reacts to new rows only, so a pair is
    // changed by deleting it and adding another.
    Empenhos->Modifica->setVisible(false);
    Empenhos->Modifica1->setVisible(false);
    // With false, only a group still being inserted is saved before the row is added; one already
    // stored stays in its current edit.
    Empenhos->GravaPai = [this] {
        DBGridEmpenho->setEnabled(true);
        return GravaGrupo(false);
    };
    // The row form is looked up when the button is pressed, not now. The pointer starts as null,
    // so the form must have been created by then.
    Empenhos->AbreRegistro = [this](bool novo) {
        if (novo) F_Grupo_Detalhe_Objeto_Empenho->NovoRegistro(Q_Objeto_Empenho);
    };
    btnAssistente = Botao(TabSheet4, u"btnAssistente"_s, u"Assis&tente"_s, u"assistente"_s);
    btnAssistente->OnClick = [this](QObject*) {
        // The small guard struct frees the form when the handler ends, also when ShowModal leaves
        // by an exception.
        auto* f = ui::Form::Create<TF_Grupo_Detalhe_Assistente>(*this);
        struct Libera {
            ui::Form* f;
            ~Libera() { f->Free(); }
        } libera{f};
        f->ShowModal();
    };
    // Goes in just before the last item of the button layout: with five items there, the index is
    // 4 and the old last item moves to 5.
    Empenhos->botoes()->insertWidget(Empenhos->botoes()->count() - 1, btnAssistente);
    l4->addLayout(Empenhos->botoes());
    v4->addLayout(l4, 1);

    // Accounts (unified chart).
    TabSheet5 = PageControl1->AddSheet(u"TabSheet5"_s, u"Consumo"_s);
    auto* v5 = new QVBoxLayout(TabSheet5);
    auto [box5, r5] = opcoes(TabSheet5, {{"RadioButton3", u"Conta Contábil Única"_s}, {"RadioButton4", u"Diversos"_s},
                                         {"RadioButton6", u"Todas as Contas"_s}});
    RadioButton3 = r5[0];
    RadioButton4 = r5[1];
    RadioButton6 = r5[2];
    v5->addWidget(box5);
    auto* unico5 = new QWidget(TabSheet5);
    // Bound to the same group column as DBEdit6, so both tabs show one value. The search here is
    // narrower, offering only active commitments of the financial type.
    CamposContaConsumo = std::make_unique<LinhasCampos>(unico5, &Lista.DS_Grupo, std::initializer_list<CampoTela>{
        {.rotulo = u"Conta Contábil"_s, .campo = u"CODIGO_EMPENHO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit10"_s,
         .largura = 100,
         .codigo = {.busca = descricaoEmpenho,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"Select /*PRG # 1672*/ E.CODIGO_EMPENHO \"Código\", E.DESCRICAO \"Descrição\"  from Korva_Ger.Empenho E where e.tipo_empenho_financeiro = 1 and e.ativo = 1"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"SpeedButton4"_s}},
    });
    ContaUnica = CamposContaConsumo->codificado(u"DBEdit10"_s);
    // The description found for the code is copied into the group row, but only while that row is
    // being edited; looking at a group must not try to write to it.
    for (CampoCodificado* c : {EmpenhoUnico, ContaUnica})
        c->AoEncontrar = [this](CampoCodificado& cod) {
            if (Editando(Q_Grupo)) Campo(Q_Grupo, "DESCRICAO").SetAsString(cod.Descricao->Caption());
        };
    v5->addWidget(unico5);
    PreparaLista(Q_GrupoObjetoEmpenho, "Q_GrupoObjetoEmpenho", consulta(", GO.PADRAO"), Upd_GrupoObjetoEmpenho);
    // The id is sent along because AfterInsert has already taken it from the sequence. A null
    // PADRAO is stored as 0, so the count of defaults can compare with 1.
    Upd_GrupoObjetoEmpenho.InsertSQL().SetText(
        u"insert /*PRG # 1672*/ into KORVA_MAT.GRUPO_OBJETO_EMPENHO\n"
         "  (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ID_GRUPO_OBJETO_EMPENHO, PADRAO)\n"
         "values (:CODIGO_FAMILIA, :CODIGO_GRUPO, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :ID_GRUPO_OBJETO_EMPENHO,\n"
         "        COALESCE(CAST(:PADRAO AS integer), 0))"_s);
    // Matches on the current id instead of the old value, which works as long as the id is not
    // changed after AfterInsert sets it.
    Upd_GrupoObjetoEmpenho.ModifySQL().SetText(
        u"update /*PRG # 1672*/ KORVA_MAT.GRUPO_OBJETO_EMPENHO\n"
         "   set CODIGO_FAMILIA = :CODIGO_FAMILIA, CODIGO_GRUPO = :CODIGO_GRUPO, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,\n"
         "       CODIGO_EMPENHO = :CODIGO_EMPENHO, PADRAO = COALESCE(CAST(:PADRAO AS integer), 0)\n"
         " where ID_GRUPO_OBJETO_EMPENHO = :ID_GRUPO_OBJETO_EMPENHO"_s);
    Upd_GrupoObjetoEmpenho.DeleteSQL().SetText(u"delete /*PRG # 1672*/ from KORVA_MAT.GRUPO_OBJETO_EMPENHO\n"
                                                " where ID_GRUPO_OBJETO_EMPENHO = :OLD_ID_GRUPO_OBJETO_EMPENHO"_s);
    // The id has to be known before the row is posted: validaContaPadrao excludes the row by it,
    // and in SQL a comparison with a null id would match no row, hiding an existing default.
    Q_GrupoObjetoEmpenho.AfterInsert = [grupoDaLinha](DataSet& q) {
        Campo(q, "ID_GRUPO_OBJETO_EMPENHO").SetAsFloat(ProximoSequencial(u"KORVA_MAT.SQ_GRUPO_OBJETO_EMPENHO"_s));
        grupoDaLinha(q);
        Campo(q, "PADRAO").SetAsInteger(0);
    };
    // The handler is attached after opening, when the query's fields can be reached, and again on
    // each reopening.
    Q_GrupoObjetoEmpenho.AfterOpen = [](DataSet& q) {
        // A typed code brings its description.
        Campo(q, "CODIGO_EMPENHO").OnChange = [&q](db::Field& f) {
            Campo(q, "DESCRICAO_EMPENHO").SetAsString(descricaoEmpenho(f.Value()));
        };
    };
    // The gate for every way of storing an account: search, typing, leaving the cell or adding
    // another row. An invalid code aborts the post. A second default does not: after the warning
    // the flag drops to 0 and the row is stored as an ordinary account. An empty code skips both
    // checks.
    Q_GrupoObjetoEmpenho.BeforePost = [this](DataSet& q) {
        const QVariant codigo = Valor(q, "CODIGO_EMPENHO");
        if (framework::Vazio(codigo)) return;
        if (!contaConsumoValida(codigo)) {
            ui::Dialogs::MessageDlg(u"Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "_s,
                                    ui::MsgDlgType::Error, ui::mbOK);
            throw platform::Abort();
        }
        vCodigoEmpenho = codigo;
        if (Campo(q, "PADRAO").AsInteger() == 1 && !validaContaPadrao()) Campo(q, "PADRAO").SetAsInteger(0);
    };
    // Each posted row is written to the database at once, in its own transaction, without waiting
    // for the group to be saved. validaContaPadrao depends on this, because it counts stored rows,
    // not rows pending in the grid.
    Q_GrupoObjetoEmpenho.AfterPost = [this](DataSet&) {
        ExecutaEmTransacao(Q_GrupoObjetoEmpenho.database(), [this] { AplicaPendentes(Q_GrupoObjetoEmpenho); });
    };
    // Deletions are applied at once too, so a removed default no longer counts against the next
    // one chosen.
    Q_GrupoObjetoEmpenho.AfterDelete = [this](DataSet&) {
        ExecutaEmTransacao(Q_GrupoObjetoEmpenho.database(), [this] { AplicaPendentes(Q_GrupoObjetoEmpenho); });
    };
    auto* l5 = new QHBoxLayout;
    cxGrid1 = new ui::DBGrid(TabSheet5);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1->SetDataSource(&DS_GrupoObjetoEmpenho);
    QList<ui::GridColumn> colunas{{u"CODIGO_EMPENHO"_s, u"Código"_s, 110}, {u"DESCRICAO_EMPENHO"_s, u"Conta Contábil"_s, 320},
                                  {u"PADRAO"_s, u"Padrão"_s, 60}};
    // The index is the column's position: 0 is the code, which alone is searchable. Column 1 is
    // read-only because its text follows from the code. OnSearch, OnValidate and OnColExit all
    // test for column 0, so moving the code column affects them.
    colunas[0].SearchButton = true;
    colunas[1].ReadOnly = true;
    colunas[1].Stretch = true;
    cxGrid1->SetColumns(colunas);
    ui::CheckColumn(*cxGrid1, 2, u"1"_s, u"0"_s);
    // The code cell's button (or F3) searches the accounts; the chosen one is stored at once.
    cxGrid1->OnSearch = [this](ui::DBGrid& g, int coluna) {
        // The grid may be disabled, as modoDiversos leaves it until a list button is used; a
        // search must not change a row then.
        if (coluna != 0 || g.ReadOnly() || !g.isEnabled()) return;
        const QVariant c = PesquisaCodigo2(semEsquema(kContasConsumo), 1, 2, Operador::Contendo);
        if (framework::Vazio(c)) return;
        // A field can be set only in a row being edited or inserted, so a row merely being viewed
        // is put into editing first. The Post that follows runs the checks of BeforePost and the
        // write of AfterPost.
        if (!Editando(Q_GrupoObjetoEmpenho)) Q_GrupoObjetoEmpenho.Edit();
        Campo(Q_GrupoObjetoEmpenho, "CODIGO_EMPENHO").SetValue(c);
        Q_GrupoObjetoEmpenho.Post();
    };
    // A typed code that is no consumption account is refused in the cell, which keeps the text;
    // a valid one is stored at once, once the cell has written it.
    cxGrid1->OnValidate = [this](ui::DBGrid& g, int coluna, const QVariant& valor) {
        if (coluna != 0 || framework::Vazio(valor)) return;
        if (!contaConsumoValida(valor))
            throw platform::Error(u"Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "_s);
        // The post is put off until the event loop runs again, because at this point the field
        // does not have the new code yet. With the grid as context, the call is dropped if the
        // grid is destroyed first. The state is tested again inside, since leaving the cell may
        // have stored the row already.
        QTimer::singleShot(0, &g, [this] {
            ui::guarded([this] {
                if (Editando(Q_GrupoObjetoEmpenho)) Q_GrupoObjetoEmpenho.Post();
            });
        });
    };
    // Leaving the code cell stores the row, as a chosen code does.
    cxGrid1->OnColExit = [this](ui::DBGrid&, int coluna) {
        // A row whose code is still empty is left in editing, so passing through the cell of a new
        // row does not store a blank one.
        if (coluna == 0 && Editando(Q_GrupoObjetoEmpenho) && !framework::Vazio(Valor(Q_GrupoObjetoEmpenho, "CODIGO_EMPENHO")))
            Q_GrupoObjetoEmpenho.Post();
    };
    l5->addWidget(cxGrid1, 1);
    ContasConsumo = new ListaDependente(TabSheet5, cxGrid1, Q_GrupoObjetoEmpenho, {.sufixo = u"ContaConsumo"_s, .atalhoExclui = u"Ctrl+Del"_s});
    ContasConsumo->Adiciona->setObjectName(u"SpeedButton5"_s);
    ContasConsumo->Exclui->setObjectName(u"SpeedButton6"_s);
    ContasConsumo->Modifica->setObjectName(u"b_modificaconsumo"_s);
    ContasConsumo->Adiciona->SetCaption(u"Ad&iciona"_s);
    ContasConsumo->Exclui->SetCaption(u"Excl&ui"_s);
    ContasConsumo->Modifica->SetCaption(u"M&odifica"_s);
    // Enables the grid that modoDiversos left disabled. With true the group is saved even when it
    // already exists, unlike in the commitments list, since the rows here go to the database as
    // soon as they are posted.
    ContasConsumo->GravaPai = [this] {
        cxGrid1->setEnabled(true);
        return GravaGrupo(true);
    };
    ContasConsumo->AbreRegistro = [this](bool novo) {
        if (!Q_GrupoObjetoEmpenho.Active()) Q_GrupoObjetoEmpenho.Open();
        if (novo) {
            // A row still in editing is posted before another is appended. If its check refuses
            // it, the abort leaves this handler before Append, and the user stays on the refused
            // row.
            if (Editando(Q_GrupoObjetoEmpenho)) Q_GrupoObjetoEmpenho.Post();
            Q_GrupoObjetoEmpenho.Append();
        } else {
            Q_GrupoObjetoEmpenho.Edit();
        }
        // The cursor goes to the code cell, ready for typing or for the search button.
        cxGrid1->setFocus(Qt::OtherFocusReason);
        cxGrid1->SetSelectedIndex(0);
    };
    ContasConsumo->ExcluiRegistro = [this](db::Query& q) {
        GravaGrupo(true);
        if (Editando(q)) q.Cancel();
        if (!q.IsEmpty()) q.Delete();
    };
    l5->addLayout(ContasConsumo->botoes());
    v5->addLayout(l5, 1);

    // The argument picks the tab: false for the commitments, true for the accounts. Each mode
    // method chooses its button, field, list and grid by it.
    RadioButton1->OnClick = [this](QObject*) { modoUnico(false); };
    RadioButton2->OnClick = [this](QObject*) { modoDiversos(false); };
    RadioButton5->OnClick = [this](QObject*) { modoTodas(false); };
    RadioButton3->OnClick = [this](QObject*) { modoUnico(true); };
    RadioButton4->OnClick = [this](QObject*) { modoDiversos(true); };
    RadioButton6->OnClick = [this](QObject*) { modoTodas(true); };
}

// At most one default account: another stored default refuses this one.
bool TF_Grupo_Detalhe::validaContaPadrao()
{
    db::Query q;
    // The row being posted is left out of the count, so storing the default again is accepted. If
    // row 7 is the default, posting row 7 counts 0 and passes, while ticking row 8 counts 1 and is
    // refused.
    q.SQL().SetText(u"SELECT COUNT(*) FROM KORVA_MAT.GRUPO_OBJETO_EMPENHO\n"
                     " WHERE CODIGO_FAMILIA = :F AND CODIGO_GRUPO = :G AND PADRAO = 1\n"
                     "   AND ID_GRUPO_OBJETO_EMPENHO <> :ID"_s);
    q.ParamByName(u"F"_s).SetValue(Valor(Q_Grupo, "CODIGO_FAMILIA"));
    q.ParamByName(u"G"_s).SetValue(Valor(Q_Grupo, "CODIGO_GRUPO"));
    q.ParamByName(u"ID"_s).SetValue(Valor(Q_GrupoObjetoEmpenho, "ID_GRUPO_OBJETO_EMPENHO"));
    q.Open();
    if (q.Fields(0).AsInteger() == 0) return true;
    ui::Dialogs::MessageDlg(u"ATENÇÃO: É permitido informar apenas 1 (uma) conta contábil como padrão na aba consumo! Por favor verifique."_s,
                            ui::MsgDlgType::Warning, ui::mbOK);
    return false;
}

// Switches the buttons of one list. For the commitments, the modify button is turned off after the
// general call so that it stays off whatever that call sets, and the generator button follows the
// list.
void TF_Grupo_Detalhe::habilitaListaConsumo(bool contas, bool sim)
{
    ListaDependente* l = contas ? ContasConsumo : Empenhos;
    l->Habilita(sim);
    if (!contas) {
        Empenhos->Modifica->setEnabled(false);
        btnAssistente->setEnabled(sim);
    }
}

void TF_Grupo_Detalhe::modoInicial()
{
    iniciado_ = false;
    // The flag for all accounts wins over a filled code. With flag 0, a filled code gives the
    // single mode and an empty one the list mode. Both answers are taken before any handler runs,
    // because the handlers may clear these very fields and the second tab must still get the same
    // mode.
    const bool todas = Campo(Q_Grupo, "PERMITE_TODAS_CONTAS_CONSUMO").AsInteger() == 1;
    const bool unico = !todas && !framework::Vazio(Valor(Q_Grupo, "CODIGO_EMPENHO"));
    // Both variants show the group's mode; setting it runs its handler.
    marca(todas ? RadioButton5 : unico ? RadioButton1 : RadioButton2);
    marca(todas ? RadioButton6 : unico ? RadioButton3 : RadioButton4);
    iniciado_ = true;
}

// The single mode is allowed only while the tab's list is empty. Otherwise the user is warned and
// sent back to the list mode, whose handler runs through marca; if the list is empty, its buttons
// go off and the single field opens for typing and searching.
void TF_Grupo_Detalhe::modoUnico(bool contas)
{
    db::Query& l = contas ? Q_GrupoObjetoEmpenho : Q_Objeto_Empenho;
    // Reopened so that the decision rests on the rows stored now for this group, not on an earlier
    // reading.
    l.Close();
    l.Open();
    if (!l.IsEmpty()) {
        ui::Dialogs::MessageDlg(contas ? u"Existe Empenho(s) cadastrados.\rProcessamento cancelado !"_s
                                       : u"Existe Objeto(s) de Custo e/ou Empenho(s) cadastrados.\rProcessamento cancelado !"_s,
                                ui::MsgDlgType::Warning, ui::mbOK);
        ui::RadioButton* diversos = contas ? RadioButton4 : RadioButton2;
        marca(diversos);
        // Focus is moved only when the button can be seen, as the warning may concern the tab that
        // is not on display.
        if (diversos->isVisible()) diversos->setFocus(Qt::OtherFocusReason);
    } else {
        habilitaListaConsumo(contas, false);
        CampoCodificado* c = contas ? ContaUnica : EmpenhoUnico;
        Habilita(c->Edit, true);
        c->Edit->SetReadOnly(false);
        c->Botao->setEnabled(true);
    }
    // The flag is written only when it differs, so showing a mode does not mark an unchanged group
    // as modified.
    if (Editando(Q_Grupo) && Campo(Q_Grupo, "PERMITE_TODAS_CONTAS_CONSUMO").AsInteger() != 0)
        Campo(Q_Grupo, "PERMITE_TODAS_CONTAS_CONSUMO").SetAsInteger(0);
}

// The reverse of modoUnico: the single field is locked and the list buttons come on. While the
// group is being edited, its single code, description and flag are cleared, so a code does not
// remain beside a list. Outside editing only the controls change.
void TF_Grupo_Detalhe::modoDiversos(bool contas)
{
    CampoCodificado* c = contas ? ContaUnica : EmpenhoUnico;
    Habilita(c->Edit, false);
    c->Edit->SetReadOnly(true);
    c->Botao->setEnabled(false);
    habilitaListaConsumo(contas, true);
    if (Editando(Q_Grupo)) {
        if (!framework::Vazio(Valor(Q_Grupo, "CODIGO_EMPENHO"))) Campo(Q_Grupo, "CODIGO_EMPENHO").Clear();
        if (!framework::Vazio(Valor(Q_Grupo, "DESCRICAO"))) Campo(Q_Grupo, "DESCRICAO").Clear();
        if (Campo(Q_Grupo, "PERMITE_TODAS_CONTAS_CONSUMO").AsInteger() != 0) Campo(Q_Grupo, "PERMITE_TODAS_CONTAS_CONSUMO").SetAsInteger(0);
    }
    (contas ? cxGrid1 : DBGridEmpenho)->setEnabled(true);
    // The account list waits for its own buttons.
    if (contas) cxGrid1->setEnabled(false);
}

void TF_Grupo_Detalhe::modoTodas(bool contas)
{
    // The handler can be called without the option being the current one; the group must not be
    // opened to all accounts then.
    if (!(contas ? RadioButton6 : RadioButton5)->Checked()) return;
    if (Editando(Q_Grupo)) {
        Campo(Q_Grupo, "PERMITE_TODAS_CONTAS_CONSUMO").SetAsInteger(1);
        if (!framework::Vazio(Valor(Q_Grupo, "CODIGO_EMPENHO"))) Campo(Q_Grupo, "CODIGO_EMPENHO").Clear();
        if (!framework::Vazio(Valor(Q_Grupo, "DESCRICAO"))) Campo(Q_Grupo, "DESCRICAO").Clear();
    }
    CampoCodificado* c = contas ? ContaUnica : EmpenhoUnico;
    Habilita(c->Edit, false);
    c->Edit->SetReadOnly(true);
    c->Botao->setEnabled(false);
    // With all accounts allowed, neither the single field nor the list has a use, so both are
    // shut. Rows already in the list are kept: nothing here deletes them.
    habilitaListaConsumo(contas, false);
    (contas ? cxGrid1 : DBGridEmpenho)->setEnabled(false);
}

// ---- the commitment row -------------------------------------------------------------------------------

TF_Grupo_Detalhe_Objeto_Empenho::TF_Grupo_Detalhe_Objeto_Empenho(TF_Grupo_Detalhe& grupo) : TF_DetailGrid2(&grupo)
{
    setObjectName(u"F_Grupo_Detalhe_Objeto_Empenho"_s);
    SetCaption(u"Detalhe Contabilidade"_s);
    // The lambdas below keep this reference, so the query, which belongs to the group form, has to
    // outlive this form.
    db::Query& q = grupo.Q_Objeto_Empenho;
    // Unlike the fields on the tab, these are bound to the row of the commitment list, so typing
    // here fills the row that NovoRegistro was given.
    Campos = std::make_unique<LinhasCampos>(Client(), &grupo.DS_Objeto_Empenho, std::initializer_list<CampoTela>{
        {.rotulo = u"Objeto de Custo"_s, .campo = u"CODIGO_OBJETO_CUSTO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s,
         .largura = 80,
         .codigo = {.tabela = u"KORVA_GER.OBJETO_CUSTO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_OBJETO_CUSTO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"Select CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Descrição\" from KORVA_GER.OBJETO_CUSTO"_s, 1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"b_Objeto_Custo"_s}},
        {.rotulo = u"Empenho"_s, .campo = u"CODIGO_EMPENHO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s, .largura = 100,
         .codigo = {.tabela = u"KORVA_GER.EMPENHO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_EMPENHO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"Select CODIGO_EMPENHO \"Código\", DESCRICAO \"Descrição\" from KORVA_GER.EMPENHO"_s, 1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"B_Empenho"_s}},
    });
    // The rows above whatever the client area holds already.
    if (Campos->layout() != Client()->layout()) ClientLayout()->insertLayout(0, Campos->layout());
    // DESCRICAO comes from a join and is not part of the insert. Copying the text found into the
    // row lets the grid show it before the list is read again.
    Campos->codificado(u"DBEdit1"_s)->AoEncontrar = [&q](CampoCodificado& c) {
        if (Editando(q)) Campo(q, "DESCRICAO").SetAsString(c.Descricao->Caption());
    };
    Campos->codificado(u"DBEdit2"_s)->AoEncontrar = [&q](CampoCodificado& c) {
        if (Editando(q)) Campo(q, "DESCRICAO_EMPENHO").SetAsString(c.Descricao->Caption());
    };
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->codificado(u"DBEdit1"_s)->Edit;
    resize(520, 200);
}

// ---- the generator --------------------------------------------------------------------------------------

QList<qlonglong> CodigosDoTexto(const QString& texto, const QString& campo)
{
    // Blank pieces are skipped and order and repeats are kept: "10, 20,,30" gives 10, 20 and 30,
    // and an empty text gives an empty list. A piece that is not a whole number stops everything:
    // "10;20" is one piece and raises an error naming it and its field.
    QList<qlonglong> codigos;
    for (const QString& pedaco : texto.split(u',')) {
        const QString p = pedaco.trimmed();
        if (p.isEmpty()) continue;
        bool ok = false;
        const qlonglong n = p.toLongLong(&ok);
        if (!ok) throw platform::Error(u"\"%1\" não é um código válido em %2."_s.arg(p, campo));
        codigos << n;
    }
    return codigos;
}

TF_Grupo_Detalhe_Assistente::TF_Grupo_Detalhe_Assistente(TF_Grupo_Detalhe& grupo) : TF_Single_Form(&grupo), grupo_(grupo)
{
    setObjectName(u"F_Grupo_Detalhe_Assistente"_s);
    SetCaption(u"Assistente"_s);
    btnGerar = AddButton(u"btnGerar"_s, u"&Gerar"_s, u"Gerar"_s, u"executa"_s);
    btnGerar->OnClick = [this](QObject*) { btnGerarClick(); };
    auto* texto = new ui::Label(u"Este programa permite gerar os registros combinando cada objeto de custo informado com os empenhos. \r\nInforme mais de um código utilizando vírgula como separador."_s,
                                Client());
    texto->setWordWrap(true);
    ClientLayout()->addWidget(texto);
    auto* g = new QGridLayout;
    // Makes one line of the form: caption, edit box and search button. It is used only inside the
    // constructor and may capture by reference; the click handler lives on, so it takes the box
    // and the state by value.
    auto campo = [&](const char* nome, const char* botao, const QString& rotulo, int linha, TOperState estado) {
        auto* e = new ui::Edit(Client());
        e->setObjectName(QString::fromLatin1(nome));
        auto* b = BotaoPesquisa(Client(), QString::fromLatin1(botao), u"Selecionar Códigos"_s);
        g->addWidget(Rotulo(Client(), rotulo, e), linha, 0);
        g->addWidget(e, linha, 1);
        g->addWidget(b, linha, 2);
        b->OnClick = [this, e, estado](QObject*) {
            auto* f = ui::Form::Create<TF_Grupo_Detalhe_Assistente_Consulta>(this);
            struct Libera {
                ui::Form* f;
                ~Libera() { f->Free(); }
            } libera{f};
            // Must be set before the form is shown, because its FormShow picks the query by it.
            f->OperState = estado;
            f->ShowModal();
            // The choice replaces what was in the box instead of adding to it. It is read here
            // because the form is freed when the handler ends.
            e->SetText(f->_Seq_Consulta);
        };
        return std::make_pair(e, b);
    };
    std::tie(edtEmpenho, b_Empenho) = campo("edtEmpenho", "b_Empenho", u"Empenhos"_s, 0, TOperState::opEmpenho);
    std::tie(edtObjetoCusto, b_ObjetoCusto) = campo("edtObjetoCusto", "b_ObjetoCusto", u"Objetos de Custos"_s, 1, TOperState::opObjetoCusto);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);
    resize(560, 240);
}

void TF_Grupo_Detalhe_Assistente::btnGerarClick()
{
    // Every piece is checked before the IN-list is touched.
    const QList<qlonglong> objetos = CodigosDoTexto(edtObjetoCusto->text(), u"Objetos de Custos"_s);
    const QList<qlonglong> empenhos = CodigosDoTexto(edtEmpenho->text(), u"Empenhos"_s);
    // The rows refer to a stored group.
    grupo_.GravaGrupo(false);
    db::Database& base = grupo_.Q_Objeto_Empenho.database();
    // Filling the lists and calling the function share one transaction. The call itself passes
    // only the group and the family; the codes travel through the lists, number 0 for cost objects
    // and number 1 for commitments.
    ExecutaEmTransacao(base, [&] {
        // Each list is emptied before it is filled, so codes from an earlier run do not mix with
        // the new ones.
        LimpaClausulaIn(0);
        for (qlonglong o : objetos) GravaClausulaIn(0, QVariant(double(o)));
        LimpaClausulaIn(1);
        for (qlonglong e : empenhos) GravaClausulaIn(1, QVariant(double(e)));
        db::Query gera;
        // The function is called through a SELECT, so opening the query is what runs it. The
        // parameters are bound by name, and the order of the two lines below does not matter.
        gera.SQL().SetText(u"SELECT pkg_grupo.gera_grupo_empenho(:p_grupo, :p_familia)"_s);
        gera.ParamByName(u"p_familia"_s).SetValue(Valor(grupo_.Lista.Q_Grupo, "CODIGO_FAMILIA"));
        gera.ParamByName(u"p_grupo"_s).SetValue(Valor(grupo_.Lista.Q_Grupo, "CODIGO_GRUPO"));
        gera.Open();
    });
    ui::Dialogs::MessageDlg(u"Processo Gerado."_s, ui::MsgDlgType::Information, ui::mbOK);
    // The function works in the database, behind the open dataset, so the list must be read again
    // to show its rows.
    grupo_.Q_Objeto_Empenho.Close();
    grupo_.Q_Objeto_Empenho.Open();
    Close();
}

TF_Grupo_Detalhe_Assistente_Consulta::TF_Grupo_Detalhe_Assistente_Consulta(QWidget* owner)
    : TF_Single_Form5(owner), Q_Consulta(u"Data_Base"_s), DS_Consulta(&Q_Consulta)
{
    setObjectName(u"F_Grupo_Detalhe_Assistente_Consulta"_s);
    SetCaption(u"Selecionar Códigos"_s);
    Q_Consulta.Name = u"Q_Consulta"_s;
    B_SelecionaTudo = AddButton(u"B_SelecionaTudo"_s, u"Selecionar &Tudo"_s, u"Selecionar Tudo"_s, u"selecionatodos"_s);
    B_Ok = AddButton(u"B_Ok"_s, u"&Ok"_s, u"Ok"_s, u"ok"_s);
    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DS_Consulta);
    // The columns are bound to the aliases "Código" and "Descrição", which both queries in
    // FormShow use; renaming an alias there means changing it here.
    DBGrid1->SetColumns({{u"Código"_s, u"Código"_s, 90}, {u"Descrição"_s, u"Descrição"_s, 320}});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui::SetMultiSelect(*DBGrid1, true);
    ClientLayout()->addWidget(DBGrid1, 1);
    B_SelecionaTudo->OnClick = [this](QObject*) { DBGrid1->selectAll(); };
    B_Ok->OnClick = [this](QObject*) {
        QStringList codigos;
        // Moves the query to each selected record and reads its first field, so the code must stay
        // the first column of both queries. Selecting 10 and 20 gives "10,20", the form that
        // CodigosDoTexto splits again; no selection gives an empty text.
        for (int r : ui::SelectedRecords(*DBGrid1)) {
            Q_Consulta.SetRecNo(r);
            codigos << Q_Consulta.Fields(0).AsString();
        }
        _Seq_Consulta = codigos.join(u',');
        Close();
    };
    resize(480, 420);
}

void TF_Grupo_Detalhe_Assistente_Consulta::FormShow()
{
    TF_Single_Form5::FormShow();
    // The result is emptied on showing, so only B_Ok can fill it for the caller.
    _Seq_Consulta.clear();
    Q_Consulta.Close();
    // Cost objects are listed for opObjetoCusto; any other state lists the commitments. The query
    // is closed first because its text is about to change.
    Q_Consulta.SQL().SetText(OperState == TOperState::opObjetoCusto
                                 ? u"SELECT CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_GER.OBJETO_CUSTO ORDER BY CODIGO_OBJETO_CUSTO"_s
                                 : u"SELECT CODIGO_EMPENHO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_GER.EMPENHO ORDER BY CODIGO_EMPENHO"_s);
    Q_Consulta.Open();
}

} // namespace korva::fiscal
