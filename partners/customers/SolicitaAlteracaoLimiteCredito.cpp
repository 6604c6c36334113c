/*
 * Lists credit-limit requests by period and customer, and lets the user create, change or delete
 * one in a modal form next to that customer's credit position. The list owns the query and the
 * request form edits that query's current row, so both see one record and the form cannot outlive
 * the list. The list's buttons go to the form and then reload, which closes and reopens the query
 * and loses the position. The form is created once per list and shown repeatedly, so the controls
 * it disables for one request are enabled again as it closes. Another entry point builds a list
 * that stays hidden just to open a new request for a given customer.
 */
#include "partners/customers/SolicitaAlteracaoLimiteCredito.h"

#include "framework/Cadastros.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

TF_Solicita_Alteracao_Limite_Credito* F_Solicita_Alteracao_Limite_Credito = nullptr;
TF_Solicita_Alteracao_Limite_Credito_Detalhe* F_Solicita_Alteracao_Limite_Credito_Detalhe = nullptr;

namespace {

// Shared by the value columns of the list and the requested value in the request form, so both
// show amounts alike.
const QString kFormatoValor = u"###,###,##0.00"_s;

// Serves the search buttons of both forms; the value that comes back is used as a customer code.
const QString kPesquisaCliente = u"SELECT /*PRG# 9086*/ C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Razão Social\","
                                 " C.CGC \"CNPJ\" FROM KORVA_FIN.CLIENTE C ORDER BY C.RAZAO_SOCIAL"_s;

// INFO_SITUACAO and ORIGEM_SOLICITACAO are texts worked out by the SELECT and are not stored; a
// code outside the CASE lists gives null. The word "Pendente" is also compared in the row colours
// and in the request form's FormShow, and set by hand on new rows, so changing it here means
// changing it there. Customer 0 switches the customer condition off. With 10 March as both first
// and last day, the rows run from 10 March 00:00 up to, but not including, 11 March 00:00.
QString sqlLista()
{
    return u"SELECT L.ID_LIMITE_SOLICITACAO, L.CODIGO_CLIENTE, L.DATA, L.USUARIO, L.VALOR_SOLICITADO, L.MOTIVO, L.SITUACAO,\n"
           "       L.ORIGEM, L.DATA_SITUACAO, L.VALOR_ANTERIOR, L.VALOR_RECOMENDADO, L.OBSERVACAO,\n"
           "       L.SEQUENCIAL_SITUACAO_CLIENTE, L.SITUACAO_APROVADA, L.VALOR_APROVADO, L.DATA_APROVACAO, L.USUARIO_APROVACAO,\n"
           "       C.TIPO_PESSOA, C.CGC, C.RAZAO_SOCIAL, C.NOME_FANTAZIA,\n"
           "       CASE L.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'E' THEN 'Em Avaliação' WHEN 'A' THEN 'Aprovada'\n"
           "                       WHEN 'C' THEN 'Recusada' END INFO_SITUACAO,\n"
           "       CASE L.ORIGEM WHEN 'MA' THEN 'Manual' WHEN 'TE' THEN 'Telemarketing' WHEN 'EN' THEN 'Entidade Novo'\n"
           "                     WHEN 'ES' THEN 'Entidade Solicitação' WHEN 'PD' THEN 'Pedido Desktop' WHEN 'PW' THEN 'Pedido Web'\n"
           "                     WHEN 'FC' THEN 'Perfil Cliente' END ORIGEM_SOLICITACAO\n"
           "  FROM KORVA_FIN.LIMITE_SOLICITACAO L\n"
           "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = L.CODIGO_CLIENTE\n"
           " WHERE (L.CODIGO_CLIENTE = :codigo_cliente OR :codigo_cliente = 0)\n"
           // The whole last day, up to (not including) the next midnight.
           "   AND L.DATA >= CAST(:DATA_INICIO AS timestamp)\n"
           "   AND L.DATA < CAST(:DATA_FINAL AS timestamp) + INTERVAL '1 day'\n"
           " ORDER BY L.DATA"_s;
}

// Available = credit + tolerance - financial debt - pending orders, null counting as 0. A credit
// of 10,000 with a category tolerance of 5 gives 10,000 * 5 / 100 = 500; with a debt of 3,000 and
// 2,000 in pending orders, 5,500 is left. Without a category the inner SELECT finds nothing, the
// tolerance is 0 and the result is 5,000. The network's order limit comes from the customer whose
// CGC equals CGC_MATRIZ, the lowest code if several match, and is 0 if none does.
QString sqlSituacao()
{
    return u"SELECT X.*, NVL(X.VALOR_CREDITO_TOTAL, 0) + NVL(X.VALOR_TOLERANCIA_CTG, 0) - NVL(X.VALOR_DEBITO_FINANCEIRO, 0)\n"
           "       - NVL(X.VALOR_DEBITO_PED_EXIBICAO, 0) VALOR_DISPONIVEL_EXIBICAO\n"
           "  FROM (SELECT C.CODIGO_CLIENTE, PKG_CLIENTE.LIMITE_CREDITO(C.CODIGO_CLIENTE) VALOR_CREDITO_TOTAL,\n"
           "               NVL(PKG_CLIENTE.LIMITE_CREDITO(C.CODIGO_CLIENTE), 0)\n"
           "               * NVL((SELECT CP.TOLERANCIA FROM KORVA_VEN.CATEGORIA_PEDIDO CP\n"
           "                       WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = CAST(:SEQUENCIAL_CATEGORIA_PEDIDO AS bigint)), 0) / 100\n"
           "               VALOR_TOLERANCIA_CTG,\n"
           "               PKG_CLIENTE.VALOR_DEBITO(C.CODIGO_CLIENTE) VALOR_DEBITO_FINANCEIRO,\n"
           "               PKG_CLIENTE.PEDIDOS_PENDENTES(C.CODIGO_CLIENTE, 0, 0) VALOR_DEBITO_PED_EXIBICAO,\n"
           "               NVL(C.LIMITE_PEDIDO, 0) VALOR_LIMITE_PEDIDO,\n"
           "               NVL((SELECT M.LIMITE_PEDIDO FROM KORVA_FIN.CLIENTE M WHERE M.CGC = C.CGC_MATRIZ\n"
           "                     ORDER BY M.CODIGO_CLIENTE LIMIT 1), 0) VALOR_LIMITE_PEDIDO_REDE,\n"
           "               S.DESCRICAO DESCRICAO_SITUACAO, C.CGC_MATRIZ\n"
           "          FROM KORVA_FIN.CLIENTE C\n"
           "          LEFT JOIN KORVA_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
           "         WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE) X"_s;
}

// F3 in a data-aware code edit clicks its search button (while it is on).
class TeclaF3 : public QObject {
public:
    // The edit is passed as parent, so the filter is destroyed with it; the button is merely
    // referenced and has to live as long as the edit does.
    TeclaF3(ui::SpeedButton* botao, QObject* pai) : QObject(pai), botao_(botao) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F3) return QObject::eventFilter(o, e);
        // The click runs a search whose handlers may throw, and Qt does not support exceptions
        // passing through its event dispatch, hence the guarded call.
        if (botao_->isEnabled()) ui::guarded([this] { botao_->Click(); });
        // F3 is consumed even while the button is off, so it never reaches the edit.
        return true;
    }

private:
    ui::SpeedButton* botao_;
};

} // namespace

// True needs a row for the current company and user with both flags set. Called when the list is
// shown and again by DadosCliente, because that path never shows the list.
bool VerificaPermissaoSolicitacaoCredito()
{
    db::Query q;
    q.SQL().SetText(u"SELECT P.ATIVAR_CONTROLE_ANALI_CREDITO, A.SOLICITAR_CREDITO\n"
                    "  FROM KORVA_VEN.PARAMETROS P\n"
                    "  JOIN KORVA_VEN.PERMISSAO_ANALISE_CREDITO A ON A.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
                    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND A.USUARIO = :USUARIO"_s);
    q.ParamByName(u"CODIGO_EMPRESA"_s).SetValue(EmpresaAtual());
    q.ParamByName(u"USUARIO"_s).SetAsString(UsuarioBanco());
    q.Open();
    // IsEmpty is tested first, so the flag is read only when there is a row; having no row is
    // refused just like a switch that is off.
    if (q.IsEmpty() || Campo(q, "ATIVAR_CONTROLE_ANALI_CREDITO").AsInteger() == 0) {
        ui::Dialogs::MessageDlg(u"Atenção! Só é permitido utilizar esse programa se o Parâmetro de Vendas \"Ativar Controle de "
                                "Análise de Crédito\" estiver marcado. Por favor, verifique!"_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        return false;
    }
    if (Campo(q, "SOLICITAR_CREDITO").AsInteger() == 0) {
        ui::Dialogs::MessageDlg(u"Atenção! Usuário concectado não possui permissão para Solicitar Crédito! Por favor, verifique em "
                                "Parâmetros de Vendas, abas Crédito e Cobrança, Análise de Crédito."_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        return false;
    }
    return true;
}

void RegistraSolicitacaoLimiteCredito()
{
    // The register receives a factory, so no form is built until one is asked for.
    RegistraCadastro(u"TF_Solicita_Alteracao_Limite_Credito"_s, u"Solicitação de Limite de Crédito"_s,
                     [](QWidget* dono) { return ui::Form::Create<TF_Solicita_Alteracao_Limite_Credito>(dono); });
}

void SolicitaCreditoCliente(qint64 codigoCliente)
{
    // The hidden list has to exist because its query holds the row being inserted. DadosCliente
    // returns after the modal form has closed, so the release at the end of this scope comes when
    // nothing uses the query any more.
    auto* lista = ui::Form::Create<TF_Solicita_Alteracao_Limite_Credito>();
    ui::FreeAtExit libera(lista);
    lista->Detalhe->DadosCliente(u"ES"_s, codigoCliente);
}

// ---- the list -------------------------------------------------------------------------------

TF_Solicita_Alteracao_Limite_Credito::TF_Solicita_Alteracao_Limite_Credito(QWidget* owner) : TF_EntryGrid5(owner)
{
    setObjectName(u"F_Solicita_Alteracao_Limite_Credito"_s);
    SetCaption(u"Solicitação de Limite de Crédito"_s);
    F_Solicita_Alteracao_Limite_Credito = this;
    // The inherited filter controls are hidden because this list has its own filter line, built
    // further down.
    B_Filtro->setVisible(false);
    Filtro1->setVisible(false);
    B_Localiza->SetHint(u"F9 Localiza"_s);

    MainTableQuery.SQL().SetText(sqlLista());
    // The approval columns are left out: a request is stored without them, and only the eight
    // columns named here reach the table. Names and document of the customer are in the row for
    // display.
    UPD_MainTable.InsertSQL().SetText(
        u"INSERT INTO KORVA_FIN.LIMITE_SOLICITACAO (ID_LIMITE_SOLICITACAO, CODIGO_CLIENTE, DATA, USUARIO, MOTIVO, VALOR_SOLICITADO,"
        " SITUACAO, ORIGEM)\nVALUES (:ID_LIMITE_SOLICITACAO, :CODIGO_CLIENTE, :DATA, :USUARIO, :MOTIVO, :VALOR_SOLICITADO, :SITUACAO,"
        " :ORIGEM)"_s);
    // Only reason and value can change after the insert. The customer is not written, which is why
    // the request form locks the customer code for an existing request.
    UPD_MainTable.ModifySQL().SetText(u"UPDATE KORVA_FIN.LIMITE_SOLICITACAO SET MOTIVO = :MOTIVO, VALOR_SOLICITADO = :VALOR_SOLICITADO\n"
                                      " WHERE ID_LIMITE_SOLICITACAO = :OLD_ID_LIMITE_SOLICITACAO"_s);
    UPD_MainTable.DeleteSQL().SetText(
        u"DELETE FROM KORVA_FIN.LIMITE_SOLICITACAO WHERE ID_LIMITE_SOLICITACAO = :OLD_ID_LIMITE_SOLICITACAO"_s);
    // Runs on each insert, both from the list and from DadosCliente. The key is assigned here,
    // before anything is saved, and date and time come from the server rather than the
    // workstation. INFO_SITUACAO is filled by hand because the SELECT that derives it has not run
    // for this row. Origin "MA" is a default that DadosCliente overwrites.
    MainTableQuery.OnNewRecord = [](db::DataSet& q) {
        Campo(q, "ID_LIMITE_SOLICITACAO").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_LIMITE_SOLICITACAO"_s));
        Campo(q, "DATA").SetValue(DataHoraServidor());
        Campo(q, "USUARIO").SetAsString(UsuarioBanco());
        Campo(q, "SITUACAO").SetAsString(u"P"_s);
        Campo(q, "INFO_SITUACAO").SetAsString(u"Pendente"_s);
        Campo(q, "ORIGEM").SetAsString(u"MA"_s);
    };
    // Keeps the handler already installed and calls it after the formats are set; assigning a new
    // one without this would silently drop the earlier one. The formats are set on each opening,
    // as Carrega closes and reopens the query.
    auto aposAbrir = MainTableQuery.AfterOpen;
    MainTableQuery.AfterOpen = [aposAbrir](db::DataSet& q) {
        for (const char* c : {"VALOR_SOLICITADO", "VALOR_APROVADO"}) Campo(q, c).DisplayFormat = kFormatoValor;
        if (aposAbrir) aposAbrir(q);
    };

    // The filter.
    auto* filtro = new QHBoxLayout;
    QWidget* c = Client();
    edtDataInicial = new ui::DateEdit(c);
    edtDataInicial->setObjectName(u"edtDataInicial"_s);
    edtDataFinal = new ui::DateEdit(c);
    edtDataFinal->setObjectName(u"edtDataFinal"_s);
    edtCliente = new ui::NumericEdit(c, 0);
    edtCliente->setObjectName(u"edtCliente"_s);
    edtCliente->setFixedWidth(90);
    // 0 stands for all customers, in the label as in the SQL, so the list starts unfiltered by
    // customer.
    edtCliente->SetText(u"0"_s);
    edtCliente->OnExit = [this](QObject*) { edtClienteExit(); };
    B_ClienteSolicitaLimite = BotaoPesquisa(c, u"B_ClienteSolicitaLimite"_s);
    B_ClienteSolicitaLimite->OnClick = [this](QObject*) { B_ClienteSolicitaLimiteClick(); };
    PesquisaPorF3(edtCliente, B_ClienteSolicitaLimite);
    lblCliente = RotuloDescricao(c, u"lblCliente"_s);
    lblCliente->SetCaption(u"< Todos >"_s);
    filtro->addWidget(Rotulo(c, u"Período"_s, edtDataInicial));
    filtro->addWidget(edtDataInicial);
    filtro->addWidget(new ui::Label(u"a"_s, c));
    filtro->addWidget(edtDataFinal);
    filtro->addSpacing(16);
    filtro->addWidget(Rotulo(c, u"Cliente"_s, edtCliente));
    filtro->addWidget(edtCliente);
    filtro->addWidget(B_ClienteSolicitaLimite);
    filtro->addWidget(lblCliente, 1);
    ClientLayout()->addLayout(filtro);

    gridManutencaoCredito = new ui::DBGrid(c);
    gridManutencaoCredito->setObjectName(u"gridManutencaoCredito"_s);
    gridManutencaoCredito->SetDataSource(&DS_MainTable);
    gridManutencaoCredito->SetReadOnly(true);
    // The band tells apart columns with equal titles: "Valor", "Data" and "Usuário" appear under
    // both the request and the approval.
    auto coluna = [](const char* campo, const QString& titulo, int largura, const QString& banda) {
        ui::GridColumn g{QString::fromLatin1(campo), titulo, largura};
        g.Band = banda;
        return g;
    };
    const QString s = u"Solicitação"_s, a = u"Aprovação"_s;
    ui::GridColumn motivo = coluna("MOTIVO", u"Motivo"_s, 200, s);
    motivo.Stretch = true;
    gridManutencaoCredito->SetColumns({coluna("ID_LIMITE_SOLICITACAO", u"ID"_s, 60, s), coluna("ORIGEM_SOLICITACAO", u"Origem"_s, 150, s),
                                       coluna("CODIGO_CLIENTE", u"Código Cliente"_s, 90, s),
                                       coluna("RAZAO_SOCIAL", u"Razão Social"_s, 200, s), coluna("DATA", u"Data"_s, 150, s),
                                       coluna("USUARIO", u"Usuário"_s, 100, s), motivo,
                                       coluna("VALOR_SOLICITADO", u"Valor"_s, 100, s), coluna("VALOR_APROVADO", u"Valor"_s, 100, a),
                                       coluna("DATA_APROVACAO", u"Data"_s, 150, a), coluna("USUARIO_APROVACAO", u"Usuário"_s, 100, a),
                                       coluna("INFO_SITUACAO", u"Situação"_s, 100, a)});
    // Pending requests in red; the selected row white on dark blue.
    QPalette p = gridManutencaoCredito->palette();
    p.setColor(QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
    p.setColor(QPalette::HighlightedText, Qt::white);
    gridManutencaoCredito->setPalette(p);
    // Reads the query's current record and ignores the row number passed in, so the colour depends
    // on the query standing on the row being painted.
    gridManutencaoCredito->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& cores) {
        if (Campo(MainTableQuery, "INFO_SITUACAO").AsString() == u"Pendente"_s) cores.Text = Qt::red;
    };
    // Goes through the button, so a double click takes the same path and the same checks as
    // "Altera".
    gridManutencaoCredito->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    Grid = gridManutencaoCredito;
    ClientLayout()->addWidget(gridManutencaoCredito, 1);

    // First and last day are both today, so the first load brings today's requests; the user
    // widens the period for older ones.
    const QDate hoje = QDate::currentDate();
    edtDataInicial->SetDate(hoje);
    edtDataFinal->SetDate(hoje);
    // Created without being shown and kept for the life of the list. It binds its controls to this
    // list's query and data source.
    Detalhe = ui::Form::Create<TF_Solicita_Alteracao_Limite_Credito_Detalhe>(*this);
    resize(1180, 560);
}

TF_Solicita_Alteracao_Limite_Credito::~TF_Solicita_Alteracao_Limite_Credito()
{
    // Virtual calls made from a destructor do not reach derived classes; the qualified name makes
    // plain which version runs. FormDestroy clears Detalhe, so running it a second time does not
    // free the form twice.
    TF_Solicita_Alteracao_Limite_Credito::FormDestroy();
}

void TF_Solicita_Alteracao_Limite_Credito::FormDestroy()
{
    // The request form goes first because its controls are bound to the list's data source and its
    // MainTable points at the list's query.
    if (Detalhe) Detalhe->Free();
    Detalhe = nullptr;
    TF_EntryGrid5::FormDestroy();
    MainTableQuery.Close();
    // Cleared only if it still points here, since another list created later may have taken the
    // pointer over.
    if (F_Solicita_Alteracao_Limite_Credito == this) F_Solicita_Alteracao_Limite_Credito = nullptr;
}

// The one place where the filter reaches the query. New parameter values take effect by reopening,
// so the current position is lost and a caller that needs it has to locate its row again.
void TF_Solicita_Alteracao_Limite_Credito::Carrega()
{
    MainTableQuery.Close();
    // An emptied edit counts as 0, that is, all customers.
    const double cliente = edtCliente->text().trimmed().isEmpty() ? 0 : edtCliente->Value();
    MainTableQuery.ParamByName(u"codigo_cliente"_s).SetAsFloat(cliente);
    // The chosen day goes in as its midnight, which the SQL's one-day extension of the final date
    // relies on. An invalid date becomes null, and as a comparison with null is never true, the
    // list is then empty.
    auto data = [](ui::DateEdit* e) { return e->Date().isValid() ? QVariant(QDateTime(e->Date(), QTime(0, 0))) : QVariant(); };
    MainTableQuery.ParamByName(u"DATA_INICIO"_s).SetValue(data(edtDataInicial));
    MainTableQuery.ParamByName(u"DATA_FINAL"_s).SetValue(data(edtDataFinal));
    MainTableQuery.Open();
}

void TF_Solicita_Alteracao_Limite_Credito::FormShow()
{
    TF_EntryGrid5::FormShow();
    Carrega();
    if (!VerificaPermissaoSolicitacaoCredito())
        // Closed once the message is confirmed and the show is over.
        QMetaObject::invokeMethod(this, [this] { Close(); }, Qt::QueuedConnection);
}

void TF_Solicita_Alteracao_Limite_Credito::FormClose(ui::CloseAction& action)
{
    TF_EntryGrid5::FormClose(action);
    // The rows are dropped with the window; FormShow loads them afresh the next time.
    MainTableQuery.Close();
}

// Checks the typed code and shows the customer's name. It does not reload the list; that is left
// to Carrega.
void TF_Solicita_Alteracao_Limite_Credito::edtClienteExit()
{
    const QString texto = edtCliente->text().trimmed();
    const double codigo = texto.isEmpty() ? 0 : edtCliente->Value();
    if (codigo == 0) {
        lblCliente->SetCaption(u"< Todos >"_s);
        return;
    }
    const QVariant nome = RetornaCampo(u"KORVA_FIN.CLIENTE"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_CLIENTE"_s, {}, qint64(codigo));
    if (nome.isNull()) {
        ui::Dialogs::MessageDlg(u"Cliente não Cadastrado no Sistema!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        // The edit is emptied before the focus returns, so a reload at this point would read it as
        // 0 and not as the unknown code.
        edtCliente->clear();
        edtCliente->setFocus(Qt::OtherFocusReason);
        // Abort stops whatever called this handler as well, after the user has already been told
        // the reason.
        throw platform::Abort();
    }
    lblCliente->SetCaption(nome.toString());
}

void TF_Solicita_Alteracao_Limite_Credito::B_ClienteSolicitaLimiteClick()
{
    const QVariant v = PesquisaCodigo5(kPesquisaCliente, 1, 2, Operador::Contendo);
    if (v.isNull()) return;
    edtCliente->SetText(v.toString());
    // Setting the text from code is not leaving the edit, so the check and the name lookup are
    // called directly.
    edtClienteExit();
}

void TF_Solicita_Alteracao_Limite_Credito::B_NovoClick(QObject*)
{
    // The reload follows whether or not the request was saved. A new request shows up only if its
    // date and customer fall within the current filter.
    Detalhe->NovoRegistro(MainTableQuery);
    Carrega();
}

void TF_Solicita_Alteracao_Limite_Credito::B_AlteraClick(QObject*)
{
    // Double clicks arrive here too, possibly with no rows in the list, so there must be an open
    // query with a record before its key is read.
    if (!B_Altera->isEnabled() || !MainTableQuery.Active() || MainTableQuery.IsEmpty()) return;
    // Kept before the form opens, because Carrega reopens the query and the selected row would be
    // lost; Locate then finds it again by this key.
    const QVariant chave = Valor(MainTableQuery, "ID_LIMITE_SOLICITACAO");
    Detalhe->AlteraRegistro(MainTableQuery);
    Carrega();
    MainTableQuery.Locate(u"ID_LIMITE_SOLICITACAO"_s, chave);
}

void TF_Solicita_Alteracao_Limite_Credito::B_ExcluiClick(QObject*)
{
    if (!B_Exclui->isEnabled() || !MainTableQuery.Active() || MainTableQuery.IsEmpty()) return;
    // Only a request nobody has taken up yet may go.
    if (Campo(MainTableQuery, "SITUACAO").AsString() != u"P"_s) {
        ui::Dialogs::ShowMessage(u"Solicitação não está pendente, não pode ser excluída!"_s);
        return;
    }
    Detalhe->ExcluiRegistro(MainTableQuery, true);
    Carrega();
}

void TF_Solicita_Alteracao_Limite_Credito::B_LocalizaClick(QObject* sender)
{
    TF_EntryGrid5::B_LocalizaClick(sender);
    // The list is reloaded before the customer is checked, because edtClienteExit may throw Abort
    // and nothing after it would run.
    Carrega();
    edtClienteExit();
}

// ---- the request -------------------------------------------------------------------------

TF_Solicita_Alteracao_Limite_Credito_Detalhe::TF_Solicita_Alteracao_Limite_Credito_Detalhe(TF_Solicita_Alteracao_Limite_Credito& lista)
    : TF_DetailGrid5(nullptr), DS_Situacao_Cliente(&Q_Situacao_Cliente), lista_(lista)
{
    setObjectName(u"F_Solicita_Alteracao_Limite_Credito_Detalhe"_s);
    SetCaption(u"Detalhes Solicitação de Limite de Crédito"_s);
    F_Solicita_Alteracao_Limite_Credito_Detalhe = this;
    // The form works on the list's own query and not on a copy: typing here changes the list's
    // current row.
    MainTable = &lista.MainTableQuery;
    db::DataSource* ds = &lista.DS_MainTable;
    QWidget* c = Client();

    Q_Situacao_Cliente.SQL().SetText(sqlSituacao());
    // The formats are set after opening, and the query is reopened whenever the customer changes.
    Q_Situacao_Cliente.AfterOpen = [](db::DataSet& q) {
        for (const char* f : {"VALOR_CREDITO_TOTAL", "VALOR_TOLERANCIA_CTG", "VALOR_DEBITO_FINANCEIRO", "VALOR_DEBITO_PED_EXIBICAO",
                              "VALOR_DISPONIVEL_EXIBICAO", "VALOR_LIMITE_PEDIDO", "VALOR_LIMITE_PEDIDO_REDE"})
            Campo(q, f).DisplayFormat = u"#,###,###,##0.00"_s;
    };

    // The customer.
    auto* g = new QGridLayout;
    ClientLayout()->addLayout(g);
    DBE_Codigo = Liga(new ui::DBEdit(c), ds, "CODIGO_CLIENTE", "DBE_Codigo");
    DBE_Codigo->setFixedWidth(90);
    DBE_Codigo->OnExit = [this](QObject*) { DBE_CodigoExit(); };
    B_ProcuraCliente = BotaoPesquisa(c, u"B_ProcuraCliente"_s);
    B_ProcuraCliente->OnClick = [this](QObject*) { B_ProcuraClienteClick(); };
    // The edit is also the filter's parent, so nobody has to delete the filter.
    DBE_Codigo->installEventFilter(new TeclaF3(B_ProcuraCliente, DBE_Codigo));
    DBE_Documento = Liga(new ui::DBMaskEdit(c), ds, "CGC", "DBE_Documento");
    DBE_Nome = Liga(new ui::DBEdit(c), ds, "RAZAO_SOCIAL", "DBE_Nome");
    DBE_Fantasia = Liga(new ui::DBEdit(c), ds, "NOME_FANTAZIA", "DBE_Fantasia");
    // Document and names follow from the customer code and are filled by DBE_CodigoExit, so they
    // take neither typing nor focus.
    for (ui::DBEdit* e : {static_cast<ui::DBEdit*>(DBE_Documento), DBE_Nome, DBE_Fantasia}) {
        e->SetReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        Habilita(e, false);
    }
    DBE_Documento->setFixedWidth(160);
    lblDocumento = Rotulo(c, u"CNPJ "_s, DBE_Documento);
    lblNome = Rotulo(c, u"Razão Social "_s, DBE_Nome);
    g->addWidget(Rotulo(c, u"Cliente"_s, DBE_Codigo), 0, 0);
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(DBE_Codigo);
    codigo->addWidget(B_ProcuraCliente);
    codigo->addStretch(1);
    g->addLayout(codigo, 0, 1);
    g->addWidget(lblDocumento, 0, 2);
    g->addWidget(DBE_Documento, 0, 3);
    g->addWidget(lblNome, 1, 0);
    g->addWidget(DBE_Nome, 1, 1, 1, 3);
    g->addWidget(Rotulo(c, u"Nome Fantasia "_s, DBE_Fantasia), 2, 0);
    g->addWidget(DBE_Fantasia, 2, 1, 1, 3);
    DBE_LimiteSolicitado = Liga(new ui::DBEdit(c), ds, "VALOR_SOLICITADO", "DBE_LimiteSolicitado");
    DBE_LimiteSolicitado->setFixedWidth(140);
    DBE_LimiteSolicitado->setAlignment(Qt::AlignRight);
    g->addWidget(Rotulo(c, u"Limite Solicitado"_s, DBE_LimiteSolicitado), 3, 0);
    g->addWidget(DBE_LimiteSolicitado, 3, 1);
    DBM_Motivo = Liga(new ui::DBMemo(c), ds, "MOTIVO", "DBM_Motivo");
    DBM_Motivo->setTabChangesFocus(true);
    // The reason holds at most 128 characters.
    connect(DBM_Motivo, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = DBM_Motivo->toPlainText();
        // Also ends the recursion: the setPlainText below fires textChanged again, and that nested
        // call finds 128 characters and returns here.
        if (t.size() <= 128) return;
        QTextCursor cursor = DBM_Motivo->textCursor();
        DBM_Motivo->setPlainText(t.left(128));
        // setPlainText puts the cursor at the start. Pasting 200 characters keeps the first 128
        // and leaves the cursor behind the last one kept.
        cursor.setPosition(128);
        DBM_Motivo->setTextCursor(cursor);
    });
    DBM_Motivo->setFixedHeight(60);
    g->addWidget(Rotulo(c, u"Motivo"_s, DBM_Motivo), 4, 0, Qt::AlignTop);
    g->addWidget(DBM_Motivo, 4, 1, 1, 3);
    g->setColumnStretch(3, 1);

    auto* baixo = new QHBoxLayout;
    ClientLayout()->addLayout(baixo, 1);
    // This request.
    auto* esta = new ui::GroupBox(u"Esta Solicitação"_s, c);
    auto* ge = new QGridLayout(esta);
    auto texto = [](QWidget* pai, db::DataSource* fonte, const char* campo, const char* nome) {
        auto* t = Liga(new ui::DBText(pai), fonte, campo, nome);
        t->setStyleSheet(u"font-weight: bold"_s);
        return t;
    };
    DBT_Situacao = texto(esta, ds, "INFO_SITUACAO", "DBT_Situacao");
    DBT_SolicitadoPor = texto(esta, ds, "USUARIO", "DBT_SolicitadoPor");
    DBT_DataSituacao = texto(esta, ds, "DATA_SITUACAO", "DBT_DataSituacao");
    DBT_AprovadoPor = texto(esta, ds, "USUARIO_APROVACAO", "DBT_AprovadoPor");
    DBT_Origem = texto(esta, ds, "ORIGEM_SOLICITACAO", "DBT_Origem");
    ge->addWidget(new ui::Label(u"Situação"_s, esta), 0, 0);
    ge->addWidget(DBT_Situacao, 0, 1, 1, 2);
    ge->addWidget(new ui::Label(u"Solicitado Por"_s, esta), 1, 0);
    ge->addWidget(DBT_SolicitadoPor, 1, 1);
    ge->addWidget(DBT_DataSituacao, 1, 2);
    ge->addWidget(new ui::Label(u"Aprovado Por"_s, esta), 2, 0);
    ge->addWidget(DBT_AprovadoPor, 2, 1, 1, 2);
    ge->addWidget(new ui::Label(u"Origem"_s, esta), 3, 0);
    ge->addWidget(DBT_Origem, 3, 1, 1, 2);
    ge->setRowStretch(4, 1);
    baixo->addWidget(esta, 1);

    // The customer's credit situation.
    auto* situacao = new ui::GroupBox(u"Situação do Cliente"_s, c);
    auto* gs = new QGridLayout(situacao);
    gs->addWidget(new ui::Label(u"Cliente"_s, situacao), 0, 1, Qt::AlignRight);
    gs->addWidget(new ui::Label(u"Rede"_s, situacao), 0, 2, Qt::AlignRight);
    // One line of the table: its label and the field shown in the "Cliente" and in the "Rede"
    // column.
    struct Linha {
        const char* rotulo;
        const char* cliente;
        const char* rede;
    };
    // Both columns read the same field except in the last row, where the network has an order
    // limit of its own from sqlSituacao.
    const Linha linhas[] = {{"Limite Crédito", "VALOR_CREDITO_TOTAL", "VALOR_CREDITO_TOTAL"},
                            {"Tolerância Categ.", "VALOR_TOLERANCIA_CTG", "VALOR_TOLERANCIA_CTG"},
                            {"Débito", "VALOR_DEBITO_FINANCEIRO", "VALOR_DEBITO_FINANCEIRO"},
                            {"Pedidos Pendentes", "VALOR_DEBITO_PED_EXIBICAO", "VALOR_DEBITO_PED_EXIBICAO"},
                            {"Saldo", "VALOR_DISPONIVEL_EXIBICAO", "VALOR_DISPONIVEL_EXIBICAO"},
                            {"Limite p/ Pedido", "VALOR_LIMITE_PEDIDO", "VALOR_LIMITE_PEDIDO_REDE"}};
    // Grid row 0 holds the column headings. The six lines take rows 1 to 6 and leave n at 7, the
    // row of the situation's description.
    int n = 1;
    for (const Linha& l : linhas) {
        gs->addWidget(new ui::Label(QString::fromUtf8(l.rotulo), situacao), n, 0);
        for (int coluna : {1, 2}) {
            auto* t = Liga(new ui::DBText(situacao), &DS_Situacao_Cliente, coluna == 1 ? l.cliente : l.rede,
                           coluna == 1 ? "DBT_Cliente" : "DBT_Rede");
            // Replaces the name given by Liga, which would be the same for a whole column; the row
            // number makes it unique, as in DBT_Cliente1 and DBT_Rede1.
            t->setObjectName(QString::fromLatin1(coluna == 1 ? "DBT_Cliente%1" : "DBT_Rede%1").arg(n));
            t->setAlignment(Qt::AlignRight);
            t->setMinimumWidth(110);
            gs->addWidget(t, n, coluna);
            (coluna == 1 ? ColunaCliente : ColunaRede) << t;
        }
        ++n;
    }
    DBT_DescricaoSituacao = texto(situacao, &DS_Situacao_Cliente, "DESCRICAO_SITUACAO", "DBT_DescricaoSituacao");
    gs->addWidget(DBT_DescricaoSituacao, n, 0, 1, 3);
    baixo->addWidget(situacao, 1);

    FirstTabField = DBE_Codigo;
    OrdemTab({DBE_Codigo, DBE_LimiteSolicitado, DBM_Motivo});
    resize(760, 480);
}

TF_Solicita_Alteracao_Limite_Credito_Detalhe::~TF_Solicita_Alteracao_Limite_Credito_Detalhe()
{
    Q_Situacao_Cliente.Close();
    if (F_Solicita_Alteracao_Limite_Credito_Detalhe == this) F_Solicita_Alteracao_Limite_Credito_Detalhe = nullptr;
}

// "F" selects the CPF form with 11 positions and "J" the CNPJ form with 14. Any other value, an
// empty one included, leaves labels and mask as they were.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::ConfiguraMascaraDocumento(const QString& tipoPessoa)
{
    if (tipoPessoa == u"F"_s) {
        lblDocumento->SetCaption(u"CPF "_s);
        lblNome->SetCaption(u"Nome "_s);
        DBE_Documento->SetEditMask(u"999.999.999-99;0;_"_s);
    } else if (tipoPessoa == u"J"_s) {
        lblDocumento->SetCaption(u"CNPJ "_s);
        lblNome->SetCaption(u"Razão Social "_s);
        DBE_Documento->SetEditMask(u">aa.aaa.aaa/aaaa-99;0;_"_s);
    }
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::ConfiguraMascaraValorSolicitado()
{
    // The fields can be reached only while the query is open.
    if (!MainTable || !MainTable->Active()) return;
    Campo(*MainTable, "VALOR_SOLICITADO").DisplayFormat = kFormatoValor;
    const db::Field& v = Campo(*MainTable, "VALOR_SOLICITADO");
    // An edit that has the focus is left alone, so that text being typed is not replaced. A null
    // value shows as blank and not as zero.
    if (!DBE_LimiteSolicitado->hasFocus()) DBE_LimiteSolicitado->setText(v.IsNull() ? QString() : v.DisplayText());
}

// Reloads the credit position for the customer code now in the row. Called on showing the form and
// after each customer lookup. With a null code the query matches no customer.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::abreSituacao()
{
    Q_Situacao_Cliente.Close();
    Q_Situacao_Cliente.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(MainTable ? Valor(*MainTable, "CODIGO_CLIENTE") : QVariant());
    // No order category is given here: the tolerance reads 0.
    Q_Situacao_Cliente.ParamByName(u"SEQUENCIAL_CATEGORIA_PEDIDO"_s).SetValue(QVariant());
    Q_Situacao_Cliente.Open();
    ExibeSituacaoRede();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::ExibeSituacaoRede()
{
    // The network values are shown only for a customer with a head office document. The order of
    // the tests matters: the field is read only from an open query that has a row.
    const bool rede = Q_Situacao_Cliente.Active() && !Q_Situacao_Cliente.IsEmpty() && !Campo(Q_Situacao_Cliente, "CGC_MATRIZ").IsNull();
    for (ui::DBText* t : ColunaRede) t->setVisible(rede);
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::DBE_CodigoExit()
{
    // The lines below write to the row, which has to be in edit or insert mode for that; leaving
    // the edit while merely browsing does nothing.
    if (!MainTable || !Editando(*MainTable)) return;
    db::Query q;
    q.SQL().SetText(u"SELECT CODIGO_CLIENTE, CGC, RAZAO_SOCIAL, NOME_FANTAZIA, TIPO_PESSOA FROM KORVA_FIN.CLIENTE"
                    " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE"_s);
    const db::Field& codigo = Campo(*MainTable, "CODIGO_CLIENTE");
    q.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(codigo.IsNull() ? QVariant() : QVariant(codigo.AsInteger()));
    q.Open();
    // These fields are display copies: neither the INSERT nor the UPDATE of the list writes them,
    // so the customer code is all that is saved of the customer.
    for (const char* c : {"CGC", "RAZAO_SOCIAL", "NOME_FANTAZIA", "TIPO_PESSOA"}) Campo(*MainTable, c).SetValue(Valor(q, c));
    ConfiguraMascaraDocumento(Campo(q, "TIPO_PESSOA").AsString());
    // The situation shown is the customer's now in the row.
    abreSituacao();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::B_ProcuraClienteClick()
{
    const QVariant v = PesquisaCodigo5(kPesquisaCliente, 1, 2, Operador::Contendo);
    if (v.isNull() || !MainTable) return;
    // Without this, DBE_CodigoExit would return at its first line and the names of the customer
    // just chosen would not be fetched.
    if (!Editando(*MainTable)) MainTable->Edit();
    Campo(*MainTable, "CODIGO_CLIENTE").SetValue(v);
    DBE_CodigoExit();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::FormShow()
{
    TF_DetailGrid5::FormShow();
    db::Query& q = *MainTable;
    ConfiguraMascaraDocumento(Campo(q, "TIPO_PESSOA").AsString());
    // Edit state means the request already exists. Its customer is fixed, as the UPDATE does not
    // write it, and starting another request from here is switched off. A row being inserted skips
    // this block.
    if (q.State() == db::DataSetState::Edit) {
        for (QWidget* w : std::initializer_list<QWidget*>{DBE_Codigo, B_ProcuraCliente, B_Novo}) w->setEnabled(false);
        Novo1->setEnabled(false);
        // An approved request is only looked at.
        if (Campo(q, "SITUACAO").AsString() == u"A"_s) {
            for (QWidget* w : std::initializer_list<QWidget*>{DBE_LimiteSolicitado, DBM_Motivo, B_Grava}) w->setEnabled(false);
            Grava1->setEnabled(false);
        }
    }
    abreSituacao();
    // Sets the whole style again, bold included, because a new style sheet replaces the one given
    // in the constructor.
    DBT_Situacao->setStyleSheet(Campo(q, "INFO_SITUACAO").AsString() == u"Pendente"_s ? u"font-weight: bold; color: red"_s
                                                                                       : u"font-weight: bold; color: navy"_s);
    // DadosCliente disables the code before showing the form, in which case the focus is not moved
    // here.
    if (DBE_Codigo->isEnabled()) DBE_Codigo->setFocus(Qt::OtherFocusReason);
    // A row that is merely being browsed is put into edit mode, and the customer's data is then
    // read again from the customer table, since DBE_CodigoExit works only in that mode.
    if (!Editando(q) && !q.IsEmpty()) {
        q.Edit();
        DBE_CodigoExit();
    }
    // Last, so that the amount is formatted from the row as the steps above leave it.
    ConfiguraMascaraValorSolicitado();
}

// Undoes the locks set by FormShow and DadosCliente. The same form object serves the next request,
// which would otherwise open with the controls still disabled, for example after viewing an
// approved one.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::restaura()
{
    for (QWidget* w : std::initializer_list<QWidget*>{DBE_Codigo, B_ProcuraCliente, B_Novo, DBE_LimiteSolicitado, DBM_Motivo, B_Grava})
        w->setEnabled(true);
    for (ui::MenuItem* m : {Novo1, Grava1}) m->setEnabled(true);
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid5::FormClose(action);
    // If the base class refuses the close, the form stays open on the same request and the locks
    // have to stay too.
    if (action != ui::CloseAction::None) restaura();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::DadosCliente(const QString& AOrigem, qint64 ACodigoCliente)
{
    // Requesting credit is the listed right, on this road as on the list's.
    if (!VerificaPermissaoSolicitacaoCredito()) return;
    db::Query& q = lista_.MainTableQuery;
    MainTable = &q;
    leDireitos();
    desfazSomenteLeitura();
    SaveObjectsNow = false;
    // The list's filter is not set here: it holds no rows.
    q.Close();
    q.Open();
    // Insert runs OnNewRecord, which sets the key, the date, the user and origin "MA". The
    // customer and the real origin must therefore be set after it.
    q.Insert();
    Campo(q, "CODIGO_CLIENTE").SetAsInteger(ACodigoCliente);
    Campo(q, "ORIGEM").SetAsString(AOrigem);
    // The SELECT derives this text only for stored rows, so it is supplied here for display. An
    // origin other than "ES" leaves it blank.
    Campo(q, "ORIGEM_SOLICITACAO").SetAsString(AOrigem == u"ES"_s ? u"Entidade Solicitação"_s : QString());
    // The row is in insert mode by now, so the customer's names, document and credit position are
    // loaded as if the code had been typed.
    DBE_CodigoExit();
    // FormShow applies its locks to rows in edit state and this one is being inserted, so the
    // given customer is locked here. It has to come before ShowModal, because FormShow looks at
    // the code edit to decide on the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{B_Novo, DBE_Codigo, B_ProcuraCliente}) w->setEnabled(false);
    Novo1->setEnabled(false);
    ShowModal();
    // ShowModal returns once the form has closed. A row still in insert mode was not saved and is
    // discarded, so nothing pending stays in the list's query.
    if (Editando(q)) q.Cancel();
}

} // namespace korva::partners
