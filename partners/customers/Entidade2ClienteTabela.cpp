// "Tabela Preço" of the customer form's "Preferências" (the price tables the
// customer may be sold from, one of them the default) and the price-table
// types register "Tipos Tabela" with its dialog.
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

// Leads the SELECT texts of the price-table tab; to the database it is an SQL comment and changes
// no result.
const QString kTag = u"/*PRG#4358*/"_s;

// A sales-parameter query that is closed or has no row counts as "not decentralised", so the price
// tables are then offered without a company filter.
bool descentralizada(TF_Entidade2_Cliente& c)
{
    db::Query& p = c.Q_ParametrosVenda;
    return p.Active() && !p.IsEmpty() && Campo(p, "TABELA_PRECO_DESCENTRALIZADA").AsInteger() == 1;
}

} // namespace

// The query, its write statements and its events are set up before the grid, whose tick column
// posts straight into them. A tick or an added table goes through Post, so BeforePost and
// AfterPost are the one path by which rows are inserted or changed.
AbaTabelaPreco::AbaTabelaPreco(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas) : c(cliente), DS_TabelaPreco(&Q_TabelaPreco)
{
    Q_TabelaPreco.SQL().SetText(kTag + u" SELECT CT.*, TP.NUMERO_TABELA, TP.DESCRICAO\n"
                                       "  FROM KORVA_FIN.CLIENTE_TABELA_PRECO CT\n"
                                       "  JOIN KORVA_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = CT.SEQUENCIAL_TABELA_PRECO\n"
                                       " WHERE CT.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                                       " ORDER BY TP.NUMERO_TABELA"_s);
    // With cached updates a Post or Delete changes just the local copy of the row; AfterPost and
    // Exclui send it to the database.
    Q_TabelaPreco.SetCachedUpdates(true);
    Q_TabelaPreco.SetUpdateObject(&Upd_TabelaPreco);
    // NUMERO_TABELA and DESCRICAO are left out on purpose: they come from the joined TABELA_PRECO
    // and are no columns of the table written here.
    DeclaraEscrita(Upd_TabelaPreco, u"KORVA_FIN.CLIENTE_TABELA_PRECO"_s, u"ID_CLIENTE_TABELA_PRECO"_s,
                   {u"CODIGO_CLIENTE"_s, u"SEQUENCIAL_TABELA_PRECO"_s, u"PADRAO"_s},
                   {u"CODIGO_CLIENTE"_s, u"SEQUENCIAL_TABELA_PRECO"_s, u"PADRAO"_s});
    // Key and customer are filled as soon as the row is appended, because the check in BeforePost
    // needs both: the customer to find the other rows, the key to leave this one out.
    Q_TabelaPreco.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_CLIENTE_TABELA_PRECO").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_CLIENTE_TABELA_PRECO"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
    };
    // One default: another stored default of the customer refuses the post.
    Q_TabelaPreco.BeforePost = [](db::DataSet& q) {
        // Just a row being made the default is checked. Clearing the mark always passes, so a
        // customer may be left with no default.
        if (Campo(q, "PADRAO").AsInteger() != 1) return;
        db::Query o;
        // The stored rows are asked, not the grid's. With row 7 stored as default, ticking row 9
        // finds row 7 and is refused; row 7 has to be unticked first, which is written at once,
        // and then row 9 passes. Leaving out the row's own ID lets the present default be posted
        // again.
        o.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_FIN.CLIENTE_TABELA_PRECO WHERE CODIGO_CLIENTE = :CLIENTE AND PADRAO = 1"
                               " AND ID_CLIENTE_TABELA_PRECO <> :ID"_s);
        o.ParamByName(u"CLIENTE"_s).SetValue(Valor(q, "CODIGO_CLIENTE"));
        o.ParamByName(u"ID"_s).SetValue(Valor(q, "ID_CLIENTE_TABELA_PRECO"));
        o.Open();
        if (o.IsEmpty()) return;
        ui::Dialogs::MessageDlg(u"Atenção! Marque somente uma tabela de preço como padrão!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        // The exception is what stops the Post; the user has already read the reason in the
        // message.
        throw platform::Abort();
    };
    // Sends the posted row in a transaction. CommitUpdates is reached only when the write did not
    // throw, so a row that failed is not marked as stored.
    Q_TabelaPreco.AfterPost = [this](db::DataSet&) {
        ExecutaEmTransacao(Q_TabelaPreco.database(), [this] { AplicaPendentes(Q_TabelaPreco); });
        Q_TabelaPreco.CommitUpdates();
    };

    TabSheet4 = paginas->AddSheet(u"TabSheet4"_s, u"Tabela Preço"_s);
    // "Padrão" ticked in the grid, posted (and so written) at once; no cell is typed into.
    cxGridTabelaPreco = GradeDaPagina(TabSheet4, &DS_TabelaPreco, u"cxGridTabelaPreco"_s,
                                      {{u"NUMERO_TABELA"_s, u"Número"_s, 80}, {u"DESCRICAO"_s, u"Descrição"_s, 260},
                                       {u"PADRAO"_s, u"Padrão"_s, 70}});
    // The 2 is the position of PADRAO in the column list above, counted from 0; it has to follow
    // when columns are added or moved.
    ColunaMarca(cxGridTabelaPreco, 2, Q_TabelaPreco, u"PADRAO"_s, true);
    auto* botoes = new QVBoxLayout;
    btnAdicionaTabelaPreco = Botao(TabSheet4, u"btnAdicionaTabelaPreco"_s, u"Adiciona"_s, u"adiciona"_s, 100);
    btnExcluiTabelaPreco = Botao(TabSheet4, u"btnExcluiTabelaPreco"_s, u"Exclui"_s, u"exclui"_s, 100);
    for (QWidget* w : {static_cast<QWidget*>(btnAdicionaTabelaPreco), static_cast<QWidget*>(btnExcluiTabelaPreco)})
        botoes->addWidget(w);
    botoes->addStretch(1);
    // Relies on the page already having a horizontal layout, so the button column lands beside the
    // grid; with another kind of layout the cast gives null.
    qobject_cast<QHBoxLayout*>(TabSheet4->layout())->addLayout(botoes);
    btnAdicionaTabelaPreco->OnClick = [this](QObject*) { Adiciona(); };
    btnExcluiTabelaPreco->OnClick = [this](QObject*) { Exclui(); };
}

// Closed here because the body runs before the members are destroyed, while the update object and
// data source tied to the query still exist.
AbaTabelaPreco::~AbaTabelaPreco() { Q_TabelaPreco.Close(); }

// A customer code of 0 is bound as null. Nothing equals null in SQL, so the list opens empty but
// active, and code that tests Active() still works.
void AbaTabelaPreco::Abre()
{
    Q_TabelaPreco.Close();
    Q_TabelaPreco.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c.CodigoCliente() ? QVariant(c.CodigoCliente()) : QVariant());
    Q_TabelaPreco.Open();
}

// Offers the price tables that are not cancelled and not yet linked to this customer, which keeps
// the same table from being picked twice. The company parameter exists only in the decentralised
// case, so whoever runs this text must supply CODIGO_EMPRESA under the same condition, as Adiciona
// does.
QString AbaTabelaPreco::SqlPesquisa() const
{
    QString sql = kTag + u" SELECT TP.Numero_Tabela \"Código\", TP.Descricao \"Descrição\", TP.Sequencial_Tabela_Preco \"Sequencial Tabela\"\n"
                         "  FROM KORVA_VEN.Tabela_Preco TP\n"
                         " WHERE NVL(TP.Cancelado, 0) <> 1\n"
                         "   AND NOT EXISTS (SELECT 1 FROM korva_fin.cliente_tabela_preco CT"
                         " WHERE CT.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO AND CT.CODIGO_CLIENTE = :CODIGO_CLIENTE)"_s;
    if (descentralizada(c)) sql += u"\n   AND TP.Codigo_empresa = :CODIGO_EMPRESA"_s;
    return sql;
}

void AbaTabelaPreco::Adiciona()
{
    if (!btnAdicionaTabelaPreco->isEnabled() || !Q_TabelaPreco.Active()) return;
    QVariantMap valores{{u"CODIGO_CLIENTE"_s, c.CodigoCliente()}};
    if (descentralizada(c)) valores[u"CODIGO_EMPRESA"_s] = EmpresaAtual();
    const QVariant numero = PesquisaCodigo5(SqlPesquisa(), 1, 2, Operador::Iniciado, {}, valores);
    if (numero.isNull()) return;
    // Decided before Append, while IsEmpty still speaks of the existing rows. The first table of a
    // customer becomes the default (1); later ones get 0 and so skip the check for a second
    // default.
    const int padrao = Q_TabelaPreco.IsEmpty() ? 1 : 0;
    db::Query t;
    // The search returns the table's number, but the link row stores its sequential, so the number
    // is translated here. In the decentralised case the company narrows this look-up just as it
    // narrowed the search.
    t.SQL().SetText(kTag + u" SELECT SEQUENCIAL_TABELA_PRECO FROM KORVA_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :NUMERO"_s +
                    (descentralizada(c) ? u" AND CODIGO_EMPRESA = :EMPRESA"_s : QString()) + u" ORDER BY SEQUENCIAL_TABELA_PRECO LIMIT 1"_s);
    t.ParamByName(u"NUMERO"_s).SetAsString(numero.toString());
    if (descentralizada(c)) t.ParamByName(u"EMPRESA"_s).SetValue(EmpresaAtual());
    t.Open();
    // Append runs OnNewRecord, which fills key and customer; Post then runs the default check and
    // the write. NUMERO_TABELA is set for display only, and Abre afterwards reads the row back
    // with its description and in number order.
    Q_TabelaPreco.Append();
    Campo(Q_TabelaPreco, "NUMERO_TABELA").SetValue(numero);
    Campo(Q_TabelaPreco, "SEQUENCIAL_TABELA_PRECO").SetValue(t.IsEmpty() ? QVariant() : t.Fields(0).Value());
    Campo(Q_TabelaPreco, "PADRAO").SetAsInteger(padrao);
    Q_TabelaPreco.Post();
    Abre();
}

void AbaTabelaPreco::Exclui()
{
    if (!btnExcluiTabelaPreco->isEnabled() || !Q_TabelaPreco.Active()) return;
    // Its destructor reads the list again on each way out below: an empty list, a "No", a finished
    // deletion or an error. After a failed write the row that is still stored therefore shows
    // again.
    struct Reabre {
        AbaTabelaPreco& a;
        ~Reabre() { a.Abre(); }
    } reabre{*this};
    if (Q_TabelaPreco.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    // Delete removes the row from the local copy only and does not run AfterPost, so the pending
    // deletion has to be applied explicitly in the next step.
    Q_TabelaPreco.Delete();
    ExecutaEmTransacao(Q_TabelaPreco.database(), [this] { AplicaPendentes(Q_TabelaPreco); });
}

// ---- the price-table types register --------------------------------------------------------

TF_Tipo_Tabela::TF_Tipo_Tabela(QWidget* owner) : TF_Cadastro(owner, Q_Tipo_Tabela, DS_Tipo_Tabela), DS_Tipo_Tabela(&Q_Tipo_Tabela)
{
    setObjectName(u"F_Tipo_Tabela"_s);
    SetCaption(u"Tipos Tabela"_s);
    // Builds the SQL for one flag's text: null and 0 read "Não", any other value "Sim".
    auto simNao = [](const char* coluna) { return u"CASE WHEN NVL(T.%1, 0) = 0 THEN 'Não' ELSE 'Sim' END"_s.arg(QString::fromLatin1(coluna)); };
    // The inner SELECT is wrapped as X so that clauses outside it can use the computed names, such
    // as CONFIRMAR, which a WHERE on the same level could not. The LEFT JOIN keeps types that have
    // no ID_TIPO_ALCADA.
    Q_Tipo_Tabela.SQL().SetText(u"SELECT * FROM (\n"
                                "SELECT T.*, A.DESCRICAO DESCRICAO_TIPO_ALCADA, %1 CONFIRMAR, %2 PERMISSAO, %3 ALTERACAO, %4 CUSTO,"
                                " %5 VENDA\n"
                                "  FROM KORVA_VEN.TIPO_TABELA T LEFT JOIN KORVA_GER.TIPO_ALCADA A ON A.ID_TIPO_ALCADA = T.ID_TIPO_ALCADA\n"
                                ") X\n"
                                "/* Clausula WHERE */\n"
                                "/* Clausula ORDER BY */\n"
                                "ORDER BY ID_TIPO_TABELA"_s.arg(simNao("NECESSITA_APROVACAO"), simNao("NECESSITA_PERMISSAO"),
                                                                simNao("PERMITIR_ALTERAR_PRECO"), simNao("TABELA_CUSTO"),
                                                                simNao("TABELA_VENDA")));
    Q_Tipo_Tabela.SetCachedUpdates(true);
    Q_Tipo_Tabela.SetUpdateObject(&Upd_Tipo_Tabela);
    // Real columns of TIPO_TABELA only. The "Sim"/"Não" texts and DESCRICAO_TIPO_ALCADA exist just
    // in the SELECT and must stay out, while a new editable column has to be added here to be
    // stored.
    const QStringList colunas = {u"DESCRICAO"_s,     u"NECESSITA_APROVACAO"_s, u"NECESSITA_PERMISSAO"_s,
                                 u"ID_TIPO_ALCADA"_s, u"PERMITIR_ALTERAR_PRECO"_s, u"TABELA_CUSTO"_s,
                                 u"TABELA_VENDA"_s,   u"CAMPANHA_VENDA"_s};
    DeclaraEscrita(Upd_Tipo_Tabela, u"KORVA_VEN.TIPO_TABELA"_s, u"ID_TIPO_TABELA"_s, colunas, colunas);
    Upd_Tipo_Tabela.DeleteSQL().SetText(u"/*PRG #4751*/ DELETE FROM KORVA_VEN.TIPO_TABELA WHERE ID_TIPO_TABELA = :OLD_ID_TIPO_TABELA"_s);
    // Every flag starts as 0 or 1 and not as null. A type saved without touching them lists "Sim"
    // under "Permite Alterar Preço" and "Tabela Venda" and "Não" under the other visible flags.
    Q_Tipo_Tabela.OnNewRecord = [](db::DataSet& q) {
        Campo(q, "ID_TIPO_TABELA").SetAsFloat(ProximoSequencial(u"korva_ven.sq_tipo_tabela"_s));
        for (const char* col : {"NECESSITA_APROVACAO", "NECESSITA_PERMISSAO", "TABELA_CUSTO", "CAMPANHA_VENDA"}) Campo(q, col).SetAsInteger(0);
        for (const char* col : {"PERMITIR_ALTERAR_PRECO", "TABELA_VENDA"}) Campo(q, col).SetAsInteger(1);
    };
    // The list shows the new flags without reopening.
    Q_Tipo_Tabela.BeforePost = [](db::DataSet& q) {
        // Pairs each text column with its flag and repeats the rule of the SELECT (0 is "Não", the
        // rest "Sim"), so both places must change together. CAMPANHA_VENDA is missing because the
        // list has no text for it.
        for (auto [mostra, flag] : {std::pair{"CONFIRMAR", "NECESSITA_APROVACAO"}, std::pair{"PERMISSAO", "NECESSITA_PERMISSAO"},
                                    std::pair{"ALTERACAO", "PERMITIR_ALTERAR_PRECO"}, std::pair{"CUSTO", "TABELA_CUSTO"},
                                    std::pair{"VENDA", "TABELA_VENDA"}})
            Campo(q, mostra).SetAsString(Campo(q, flag).AsInteger() != 0 ? u"Sim"_s : u"Não"_s);
    };
    ui::GridColumn permissao{u"PERMISSAO"_s, u"Necessita Permissão"_s, 110};
    permissao.Visible = false;
    ui::GridColumn descricao{u"DESCRICAO"_s, u"Descrição"_s, 240};
    descricao.Stretch = true;
    DBGrid1 = Grade("DBGrid1", {{u"ID_TIPO_TABELA"_s, u"Código"_s, 60}, descricao, {u"CONFIRMAR"_s, u"Necessita Aprovação"_s, 140},
                                permissao, {u"ALTERACAO"_s, u"Permite Alterar Preço"_s, 150}, {u"CUSTO"_s, u"Tabela Custo"_s, 90},
                                {u"VENDA"_s, u"Tabela Venda"_s, 90}});
    // The dialog is built from this list and edits through its data source, so it works on the
    // list's current row and the events above apply to what it saves.
    CriaRegistro = [this] { return ui::Form::Create<TF_Tipo_Tabela_Detalhe>(*this); };
    resize(820, 440);
}

TF_Tipo_Tabela_Detalhe::TF_Tipo_Tabela_Detalhe(TF_Tipo_Tabela& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(u"F_Tipo_Tabela_Detalhe"_s);
    SetCaption(u"Detalhes Tipo Tabela"_s);
    // Describes a check box that stores "1" or "0", the values that the defaults and the list's
    // texts are built on.
    auto marca = [](const QString& rotulo, const char* campo, const char* nome) {
        return CampoTela{.rotulo = rotulo, .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Marca, .nome = QString::fromLatin1(nome),
                         .valores = {u"1"_s, u"0"_s}};
    };
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.DS_Tipo_Tabela, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_TIPO_TABELA"_s, .tipo = TipoCampo::Exibe, .nome = u"DBText1"_s, .largura = 80},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit1"_s, .tamanho = 100},
        marca(u"Necessita Aprovação"_s, "NECESSITA_APROVACAO", "DBCheckBox1"),
        marca(u"Desabilitar Visualização do Preço de Tabela na Digitação do Pedido"_s, "PERMITIR_ALTERAR_PRECO", "DBCheckBox3"),
        marca(u"Tabela de Custo"_s, "TABELA_CUSTO", "chk_tabelaCusto"),
        marca(u"Campanha Venda"_s, "CAMPANHA_VENDA", "ckbCampanhaVenda"),
        marca(u"Tabela de Venda"_s, "TABELA_VENDA", "ckbTabelaVenda"),
    });
    // Looked up by the name given in the field list above, so the two must match. The code comes
    // first on screen but is display only.
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    resize(520, 260);
}

} // namespace korva::partners
