// The customer form's "Informações": the suppliers that keep information
// about the customer and, for the selected one, its values per information
// type, entered in their dialog and written at once.
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Points to the most recently created dialog. The constructor sets it and the destructor clears
// it.
TF_Entidade2_Cliente_Informacao* F_Entidade2_Cliente_Informacao = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;

// The global search by word over `sql`, its first column the result.
QVariant pesquisa(const QString& sql, const QVariantMap& valores = {})
{
    // The search form is shared by the whole program and keeps the settings of its last use, so
    // the query, result column and word mode are all set again on each call.
    auto* p = F_PesquisaGlobal;
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    // Parameters exist only once the SQL text is in place, so they are bound after it. :WordSearch
    // is not among them: it belongs to the search form's word mode.
    for (auto v = valores.cbegin(); v != valores.cend(); ++v) p->Query.ParamByName(v.key()).SetValue(v.value());
    p->ResultField = 1;
    p->WordSearch = true;
    return p->Open();
}

// Gives null, not an empty text, when type or value is blank or the pair is not registered. The
// dialog compares this result with the field, and the label then shows nothing.
QVariant descricaoValor(const QVariant& tipo, const QVariant& valor)
{
    if (Vazio(tipo) || Vazio(valor)) return {};
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT DESCRICAO FROM KORVA_FIN.TIPO_INFORMACAO_VALOR"
                           " WHERE ID_TIPO_INFORMACAO = :TIPO AND VALOR = :VALOR"_s);
    q.ParamByName(u"TIPO"_s).SetAsFloat(tipo.toDouble());
    q.ParamByName(u"VALOR"_s).SetAsString(valor.toString());
    q.Open();
    return q.IsEmpty() ? QVariant() : Valor(q, "DESCRICAO");
}

} // namespace

// ---- the tab ----------------------------------------------------------------------------------

InformacoesCliente::InformacoesCliente(TF_Entidade2_Cliente& cliente, std::function<bool()> gravaCliente)
    : DS_Entidade2_Fornecedor(&Q_Entidade2_Fornecedor), DS_Entidade2_Informacao(&Q_Entidade2_Informacao), c_(cliente)
{
    tsInformacoes = c_.PageControl1->AddSheet(u"tsInformacoes"_s, u"Informações"_s);
    // CLIENTE_FORNECEDOR has a row for each piece of information, so DISTINCT is what lists a
    // supplier once: one with three values for this customer still takes a single line. A supplier
    // appears here only while it has at least one such row.
    auto& f = Q_Entidade2_Fornecedor;
    f.SQL().SetText(kTag + u" SELECT DISTINCT CF.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL\n"
                           "  FROM KORVA_FIN.CLIENTE_FORNECEDOR CF\n"
                           "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = CF.CODIGO_FORNECEDOR\n"
                           " WHERE CF.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                           " ORDER BY CF.CODIGO_FORNECEDOR"_s);
    // The information follows the selected supplier (nothing without one).
    f.AfterOpen = [this](db::DataSet&) { AbreInformacoes(); };
    // AfterOpen covers the list being read again, AfterScroll the user moving to another supplier;
    // both have to refresh the right-hand grid.
    f.AfterScroll = [this](db::DataSet&) { AbreInformacoes(); };

    auto& q = Q_Entidade2_Informacao;
    // The LEFT JOIN keeps rows whose value has no registered description, which is normal for
    // types that accept free values. An inner join would hide them.
    q.SQL().SetText(kTag + u" SELECT CF.ID_CLIENTE_FORNECEDOR, CF.CODIGO_CLIENTE, CF.CODIGO_FORNECEDOR, CF.ID_TIPO_INFORMACAO, CF.VALOR,\n"
                           "       T.DESCRICAO, F.RAZAO_SOCIAL, V.DESCRICAO DESCRICAO_VALOR\n"
                           "  FROM KORVA_FIN.CLIENTE_FORNECEDOR CF\n"
                           "  JOIN KORVA_FIN.TIPO_INFORMACAO T ON T.ID_TIPO_INFORMACAO = CF.ID_TIPO_INFORMACAO\n"
                           "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = CF.CODIGO_FORNECEDOR\n"
                           "  LEFT JOIN KORVA_FIN.TIPO_INFORMACAO_VALOR V ON V.ID_TIPO_INFORMACAO = CF.ID_TIPO_INFORMACAO"
                           " AND V.VALOR = CF.VALOR\n"
                           " WHERE CF.CODIGO_CLIENTE = :CODIGO_CLIENTE AND CF.CODIGO_FORNECEDOR = :FORNECEDOR\n"
                           " ORDER BY CF.ID_CLIENTE_FORNECEDOR"_s);
    // The rows come from a join, so the statements to write them are supplied by hand. They touch
    // only CLIENTE_FORNECEDOR; the joined names and descriptions serve for display.
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&Upd_Entidade2_Informacao);
    Upd_Entidade2_Informacao.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_FIN.CLIENTE_FORNECEDOR (ID_CLIENTE_FORNECEDOR, CODIGO_CLIENTE, CODIGO_FORNECEDOR,"
               " ID_TIPO_INFORMACAO, VALOR)\nVALUES (:ID_CLIENTE_FORNECEDOR, :CODIGO_CLIENTE, :CODIGO_FORNECEDOR,"
               " :ID_TIPO_INFORMACAO, :VALOR)"_s);
    // Only VALOR is updated, in keeping with the dialog, which locks supplier and type on an
    // existing row. The OLD_ parameter finds the row by the key it had when it was read.
    Upd_Entidade2_Informacao.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_FIN.CLIENTE_FORNECEDOR SET VALOR = :VALOR WHERE ID_CLIENTE_FORNECEDOR = :OLD_ID_CLIENTE_FORNECEDOR"_s);
    Upd_Entidade2_Informacao.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_FIN.CLIENTE_FORNECEDOR WHERE ID_CLIENTE_FORNECEDOR = :OLD_ID_CLIENTE_FORNECEDOR"_s);
    // The key comes from a database sequence as soon as the row is started, so an abandoned row
    // just leaves a gap in the numbering. The customer's code must exist by then, which GravaPai
    // below takes care of.
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
        Campo(d, "ID_CLIENTE_FORNECEDOR").SetAsFloat(ProximoSequencial(u"korva_fin.sq_cliente_Fornecedor"_s));
    };
    // The dialog validates on leaving the value field, but a save can be started without that.
    // Here the exception stops the post whichever way it was reached.
    q.BeforePost = [](db::DataSet& d) { ValidaValor(Valor(d, "ID_TIPO_INFORMACAO"), Valor(d, "VALOR")); };

    auto* h = new QHBoxLayout(tsInformacoes);
    auto* gf = new ui::GroupBox(u"Fornecedores"_s, tsInformacoes);
    gf->setObjectName(u"GroupBoxFornecedores"_s);
    auto* vf = new QVBoxLayout(gf);
    DBGrid11 = new ui::DBGrid(gf);
    DBGrid11->setObjectName(u"DBGrid11"_s);
    DBGrid11->SetDataSource(&DS_Entidade2_Fornecedor);
    DBGrid11->SetReadOnly(true);
    {
        ui::GridColumn nome{u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 160};
        nome.Stretch = true;
        DBGrid11->SetColumns({{u"CODIGO_FORNECEDOR"_s, u"Fornec."_s, 60}, nome});
    }
    vf->addWidget(DBGrid11);
    h->addWidget(gf, 2);

    auto* gi = new ui::GroupBox(u"Informações Específicas"_s, tsInformacoes);
    gi->setObjectName(u"GroupBoxInformacoes"_s);
    auto* hi = new QHBoxLayout(gi);
    DBGrid12 = new ui::DBGrid(gi);
    DBGrid12->setObjectName(u"DBGrid12"_s);
    DBGrid12->SetDataSource(&DS_Entidade2_Informacao);
    DBGrid12->SetReadOnly(true);
    {
        ui::GridColumn descricao{u"DESCRICAO_VALOR"_s, u"Descrição"_s, 120};
        descricao.Stretch = true;
        DBGrid12->SetColumns({{u"DESCRICAO"_s, u"Informação"_s, 180}, {u"VALOR"_s, u"Valor"_s, 90}, descricao});
    }
    // The same handler serves both grids, since the clicked grid is passed to it.
    for (ui::DBGrid* g : {DBGrid11, DBGrid12})
        g->OnTitleClick = [](ui::DBGrid& grade, int coluna) { AlternaOrdenacaoGrid(grade, coluna); };
    hi->addWidget(DBGrid12, 1);
    Informacoes = new ListaDependente(gi, DBGrid12, q, {.sufixo = u"_Info_Especificas"_s, .sufixoMenu = u"12"_s,
                                                        .atalhoExclui = u"Ctrl+Del"_s});
    Informacoes->Adiciona->setObjectName(u"B_Adiciona_Info_Especificas"_s);
    Informacoes->Modifica->setObjectName(u"B_modifica_Info_Especificas"_s);
    Informacoes->Exclui->setObjectName(u"B_Exclui_Info_Especificas"_s);
    // A row needs the customer's: a new customer is stored first.
    Informacoes->GravaPai = [this, gravaCliente = std::move(gravaCliente)] {
        // A false result means the customer was not stored, and it is handed on so that no
        // information row is started without a parent.
        if (!gravaCliente()) return false;
        // While the customer is new, the list is bound to a null code. Once stored, it has a code,
        // say 1520; the two differ and Abre binds the lists to it. For a customer already stored
        // they match and nothing is read again.
        if (Q_Entidade2_Fornecedor.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) Abre();
        return true;
    };
    // The dialog edits the tab's own query, not a copy. After a save the suppliers are read again
    // too, as the new row may bring in one that was not listed. Gravou is read while the dialog
    // still exists, before the guard frees it.
    Informacoes->AbreRegistro = [this](bool novo) {
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Informacao>(c_, *this);
        ui::FreeAtExit libera(d);
        if (novo) d->NovoRegistro(Q_Entidade2_Informacao);
        else d->AlteraRegistro(Q_Entidade2_Informacao);
        if (d->Gravou) Abre();
    };
    // The dialog is created only for its deletion routine; ShowModal is not called here. Both
    // lists are then read again, since removing a supplier's last row also takes the supplier off
    // the left grid.
    Informacoes->ExcluiRegistro = [this](db::Query& l) {
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Informacao>(c_, *this);
        ui::FreeAtExit libera(d);
        d->ExcluiConfirmado(l);
        Abre();
    };
    hi->addLayout(Informacoes->botoes());
    h->addWidget(gi, 3);
}

// The dependent query is closed before the one it follows.
InformacoesCliente::~InformacoesCliente()
{
    Q_Entidade2_Informacao.Close();
    Q_Entidade2_Fornecedor.Close();
}

// Binds the tab to the current customer. Only the supplier query is opened here; its AfterOpen
// event goes on to load the information, so calling AbreInformacoes as well would read it twice.
void InformacoesCliente::Abre()
{
    // The tab is shown only when the system parameter, stripped of blanks, is exactly "1"; a
    // missing parameter or another value hides it.
    const bool visivel = ParametroSistema(u"CLIENTE_FORNECEDOR"_s).toString().trimmed() == u"1"_s;
    c_.PageControl1->SetTabVisible(tsInformacoes, visivel);
    auto& f = Q_Entidade2_Fornecedor;
    f.Close();
    // A code of 0 means there is no stored customer yet. It is bound as null, which equals nothing
    // in SQL, so the list opens empty.
    f.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c_.CodigoCliente() ? QVariant(c_.CodigoCliente()) : QVariant());
    f.Open();
}

// Reloads the right-hand grid for the selected supplier. It runs on each change of selection, so
// it has to cope with a supplier list that is closed or empty.
void InformacoesCliente::AbreInformacoes()
{
    auto& q = Q_Entidade2_Informacao;
    // A row still being edited belongs to the previous supplier, so it is discarded before the
    // query is closed and bound to the next one.
    if (Editando(q)) q.Cancel();
    q.Close();
    // Active is tested first because IsEmpty only makes sense on an open query. Without a supplier
    // the parameter is null and the query still opens, with no rows, so that a first row can be
    // added.
    const bool fornecedor = Q_Entidade2_Fornecedor.Active() && !Q_Entidade2_Fornecedor.IsEmpty();
    q.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c_.CodigoCliente() ? QVariant(c_.CodigoCliente()) : QVariant());
    q.ParamByName(u"FORNECEDOR"_s).SetValue(fornecedor ? Valor(Q_Entidade2_Fornecedor, "CODIGO_FORNECEDOR") : QVariant());
    q.Open();
}

// Refuses a value that its type does not list, by exception. For a restricted type that registers
// "S" and "N", "X" is refused; a type whose RESTRICAO_VALOR is not 1 takes any value. Being
// static, it serves both the query's BeforePost and the dialog.
void InformacoesCliente::ValidaValor(const QVariant& tipo, const QVariant& valor)
{
    // Without a type there is no rule to apply, so the user can leave the value field before
    // choosing one.
    if (Vazio(tipo)) return;
    const QVariant restricao = RetornaCampo(u"KORVA_FIN.TIPO_INFORMACAO"_s, u"RESTRICAO_VALOR"_s, u"ID_TIPO_INFORMACAO"_s, {}, tipo);
    if (restricao.toInt() != 1) return;
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_FIN.TIPO_INFORMACAO_VALOR WHERE ID_TIPO_INFORMACAO = :TIPO AND VALOR = :VALOR"_s);
    q.ParamByName(u"TIPO"_s).SetAsFloat(tipo.toDouble());
    q.ParamByName(u"VALOR"_s).SetAsString(valor.toString());
    q.Open();
    if (q.IsEmpty()) throw platform::Error(u"Valor inválido para este tipo de informação !"_s);
}

// ---- the dialog -------------------------------------------------------------------------------

TF_Entidade2_Cliente_Informacao::TF_Entidade2_Cliente_Informacao(TF_Entidade2_Cliente& cliente, InformacoesCliente& aba)
    : TF_DetailGrid2(&cliente), aba_(aba)
{
    setObjectName(u"F_Entidade2_Cliente_Informacao"_s);
    SetCaption(u"Cliente Informações"_s);
    F_Entidade2_Cliente_Informacao = this;
    // Saved and closed only: the lists are read again after each save.
    B_Novo->setVisible(false);
    Novo1->setEnabled(false);
    // The handlers below keep a reference to this query. It belongs to the tab, which creates the
    // dialog and frees it within its own handlers, so the query outlives them.
    auto& q = aba.Q_Entidade2_Informacao;
    Campos = std::make_unique<LinhasCampos>(Client(), &aba.DS_Entidade2_Informacao, std::initializer_list<CampoTela>{
        {.rotulo = u"Código Fornecedor"_s, .campo = u"CODIGO_FORNECEDOR"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s,
         .largura = 80,
         .codigo = {.tabela = u"KORVA_MAT.FORNECEDOR"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_FORNECEDOR"_s,
                    .pesquisar = [] {
                        return pesquisa(kTag + u" SELECT CODIGO_FORNECEDOR \"Código\", Razao_social \"Razão Social\""
                                               " FROM KORVA_MAT.FORNECEDOR Where Razao_social Like :WordSearch"_s);
                    },
                    .nomeBotao = u"SpeedButton1"_s, .nomeDescricao = u"DBText1"_s, .campoDescricao = u"RAZAO_SOCIAL"_s}},
        {.rotulo = u"Tipo Informação"_s, .campo = u"ID_TIPO_INFORMACAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s,
         .largura = 80,
         .codigo = {.tabela = u"KORVA_FIN.TIPO_INFORMACAO"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_TIPO_INFORMACAO"_s,
                    .pesquisar = [] {
                        return pesquisa(kTag + u" SELECT ID_TIPO_INFORMACAO \"Código\", Descricao \"Descrição\""
                                               " FROM KORVA_FIN.TIPO_INFORMACAO Where Descricao Like :WordSearch"_s);
                    },
                    .nomeBotao = u"SpeedButton2"_s, .nomeDescricao = u"DBText2"_s, .campoDescricao = u"DESCRICAO"_s}},
        {.rotulo = u"Valor"_s, .campo = u"VALOR"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s, .largura = 120,
         .codigo = {.pesquisar = [&q] {
                        // The list is limited to the values of the type chosen in the row at the
                        // moment of the search, so the type has to be filled in first.
                        return pesquisa(kTag + u" SELECT valor \"Valor\", Descricao \"Descrição\" FROM KORVA_FIN.TIPO_INFORMACAO_VALOR"
                                               " Where id_tipo_informacao = :id_tipo_informacao And Descricao Like :WordSearch"_s,
                                        {{u"id_tipo_informacao"_s, Campo(q, "ID_TIPO_INFORMACAO").AsFloat()}});
                    },
                    .aoSair = [&q](CampoCodificado& c) {
                        // The description is refreshed before the check, because ValidaValor
                        // leaves by exception. The label of a refused value is thus already up to
                        // date when the message comes.
                        const QVariant descricao = descricaoValor(Valor(q, "ID_TIPO_INFORMACAO"), Valor(q, "VALOR"));
                        // The field is written only during an edit and only when the text differs,
                        // so merely passing through does not alter the row. It is a joined column
                        // that the update statements do not store.
                        if (Editando(q) && Valor(q, "DESCRICAO_VALOR") != descricao) Campo(q, "DESCRICAO_VALOR").SetValue(descricao);
                        c.Descricao->SetCaption(descricao.toString());
                        InformacoesCliente::ValidaValor(Valor(q, "ID_TIPO_INFORMACAO"), Valor(q, "VALOR"));
                    },
                    .nomeBotao = u"SpeedButton3"_s, .nomeDescricao = u"DBText3"_s}},
    });
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    // Campos may have built its rows directly in the client area's own layout. Only a separate
    // layout is added, as a layout cannot be nested in itself.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(600, 200);
}

TF_Entidade2_Cliente_Informacao::~TF_Entidade2_Cliente_Informacao()
{
    // The comparison protects a newer dialog: if another one has taken over the pointer meanwhile,
    // it must not be cleared here.
    if (F_Entidade2_Cliente_Informacao == this) F_Entidade2_Cliente_Informacao = nullptr;
}

// The row is already in insert or edit state when the dialog appears, and that state decides which
// fields are open.
void TF_Entidade2_Cliente_Informacao::FormShow()
{
    TF_DetailGrid2::FormShow();
    auto& q = aba_.Q_Entidade2_Informacao;
    // Supplier and type make the row: chosen when it is new, only the value changes after.
    const bool novo = q.State() == db::DataSetState::Insert;
    for (const char* n : {"DBEdit1", "DBEdit2"}) {
        CampoCodificado* c = Campos->codificado(QString::fromLatin1(n));
        // Edit and search button are locked together; otherwise the button could still change the
        // supplier or type of an existing row, and the update statement would not store that.
        Habilita(c->Edit, novo);
        c->Botao->setEnabled(novo);
    }
    // Unlike the other two, the value field names no description column, so its label is filled by
    // hand here and again whenever the field is left.
    Campos->codificado(u"DBEdit3"_s)->Descricao->SetCaption(Valor(q, "DESCRICAO_VALOR").toString());
    FocaPrimeiroCampo(novo ? Campos->controle(u"DBEdit1"_s) : Campos->controle(u"DBEdit3"_s));
}

void TF_Entidade2_Cliente_Informacao::B_GravaClick(QObject*)
{
    GravaRegistroProtegido(*this, aba_.Q_Entidade2_Informacao);
    // Reached only when the save raises no exception. Otherwise the dialog stays open with Gravou
    // unchanged, and the user can correct the row.
    Gravou = true;
    Close();
}

// The row may also be saved on the way out, by the function passed here. It sets Gravou just as
// the button does, because AbreRegistro relies on it to read the lists again.
void TF_Entidade2_Cliente_Informacao::FormClose(ui::CloseAction& action)
{
    FechaRegistroProtegido(
        *this, aba_.Q_Entidade2_Informacao, action,
        [this] {
            GravaRegistroProtegido(*this, aba_.Q_Entidade2_Informacao);
            Gravou = true;
        },
        false);
}

} // namespace korva::partners
