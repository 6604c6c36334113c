// The customer form's "Crédito": the credit-limit requests and the documents
// of the credit analysis, with their record dialogs; and the owners' list of
// "Dados pessoais".
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteAbas.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "partners/customers/SimuladorCredito.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Set by the dialog's constructor and cleared by its destructor, so it is null while no request
// dialog exists.
TF_Entidade2_Cliente_Solicitacao_Credito* F_Entidade2_Cliente_Solicitacao_Credito = nullptr;
TF_Entidade2_Cliente_Documento_Credito* F_Entidade2_Cliente_Documento_Credito = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;

// Text for the label beside a situation code, needed both when the code field is left and when the
// dialog opens. A blank code gives blank text without a lookup.
QString descricaoSituacao(const QString& codigo)
{
    if (codigo.trimmed().isEmpty()) return {};
    return RetornaCampo(u"KORVA_FIN.SITUACAO_CLIENTE"_s, u"DESCRICAO"_s, u"CODIGO_SITUACAO"_s, {}, codigo.trimmed()).toString();
}

} // namespace

// ---- the tab -----------------------------------------------------------------------------

void TF_Entidade2_Cliente::criaCredito()
{
    // Sets up queries, grids and handlers but opens nothing. AbreCredito loads both lists and
    // HabilitaBotoesCredito then sets the buttons from the loaded rows; the handlers that add a
    // row call the two in that order.
    auto* v = new QVBoxLayout(TbSCredito);

    // Requests: newest first.
    Q_Limite.SQL().SetText(kTag + u" SELECT L.*, CASE L.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'E' THEN 'Em avaliação'\n"
                                  "       WHEN 'A' THEN 'Aprovada' WHEN 'C' THEN 'Recusada' END DESC_SITUACAO,\n"
                                  "       S.CODIGO_SITUACAO, S.DESCRICAO\n"
                                  "  FROM KORVA_FIN.LIMITE_SOLICITACAO L\n"
                                  "  LEFT JOIN KORVA_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = L.SEQUENCIAL_SITUACAO_CLIENTE\n"
                                  " WHERE L.CODIGO_CLIENTE = :CLIENTE\n"
                                  " ORDER BY L.ID_LIMITE_SOLICITACAO DESC"_s);
    Q_Limite.SetCachedUpdates(true);
    Q_Limite.SetUpdateObject(&Upd_Limite);
    // Requests made on this tab have no origin.
    const QStringList limite = {u"ID_LIMITE_SOLICITACAO"_s, u"DATA"_s, u"USUARIO"_s, u"VALOR_SOLICITADO"_s, u"SITUACAO"_s,
                                u"DATA_SITUACAO"_s, u"VALOR_ANTERIOR"_s, u"MOTIVO"_s, u"CODIGO_CLIENTE"_s, u"OBSERVACAO"_s,
                                u"SEQUENCIAL_SITUACAO_CLIENTE"_s};
    // The first name in the list is the key, passed apart; mid(1) leaves the other ten for both
    // insert and update. VALOR_APROVADO is read by the SELECT and shown in the grid, but it is not
    // in the list, so this query does not write it.
    DeclaraEscrita(Upd_Limite, u"KORVA_FIN.LIMITE_SOLICITACAO"_s, u"ID_LIMITE_SOLICITACAO"_s, limite.mid(1), limite.mid(1));
    // The format belongs to the fields of the open query, and AbreCredito closes and opens it
    // again, so it is set after each open.
    Q_Limite.AfterOpen = [](db::DataSet& q) {
        for (const char* c : {"VALOR_SOLICITADO", "VALOR_APROVADO"}) Campo(q, c).DisplayFormat = u"###,###,##0.00"_s;
    };
    Q_Limite.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_LIMITE_SOLICITACAO").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_LIMITE_SOLICITACAO"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(qryCliente, "CODIGO_CLIENTE"));
        // Read once, so a new request carries exactly the same moment in DATA and DATA_SITUACAO.
        // The server's clock is used rather than the workstation's.
        const QDateTime agora = DataHoraServidor();
        Campo(q, "DATA").SetValue(agora);
        Campo(q, "DATA_SITUACAO").SetValue(agora);
        Campo(q, "USUARIO").SetAsString(UsuarioBanco());
        // Pending, the state the tab's buttons turn on: a request can be deleted only while it is
        // at 'P', and the add button goes off while it waits.
        Campo(q, "SITUACAO").SetAsString(u"P"_s);
    };
    // The requested situation's key (the dialog refused a code without row before the post).
    Q_Limite.BeforePost = [](db::DataSet& q) {
        // The edit holds the situation's code, but the table stores its key; CODIGO_SITUACAO comes
        // from the joined table and is not written. Code "05" with key 17, for example, stores 17.
        const QString codigo = Campo(q, "CODIGO_SITUACAO").AsString().trimmed();
        // A request may go without a situation; the left join in the SELECT still lists it.
        if (codigo.isEmpty()) return;
        const QVariant s = RetornaCampo(u"KORVA_FIN.SITUACAO_CLIENTE"_s, u"SEQUENCIAL_SITUACAO_CLIENTE"_s, u"CODIGO_SITUACAO"_s, {},
                                        codigo);
        if (Vazio(s)) throw platform::Error(u"Situação não cadastrada!"_s);
        Campo(q, "SEQUENCIAL_SITUACAO_CLIENTE").SetAsFloat(s.toDouble());
    };
    auto* gs = new ui::GroupBox(u"Solicitações de Limite de Crédito"_s, TbSCredito);
    v->addWidget(gs, 1);
    auto* hs = new QHBoxLayout(gs);
    DBGridLimite = new ui::DBGrid(gs);
    DBGridLimite->setObjectName(u"DBGridLimite"_s);
    DBGridLimite->SetDataSource(&DS_Limite);
    DBGridLimite->SetReadOnly(true);
    ui::GridColumn observacao{u"OBSERVACAO"_s, u"Observação"_s, 200};
    observacao.Stretch = true;
    DBGridLimite->SetColumns({{u"DATA"_s, u"Data"_s, 150}, {u"USUARIO"_s, u"Usuário"_s, 100},
                              {u"VALOR_SOLICITADO"_s, u"Valor Solicitado"_s, 110}, {u"VALOR_APROVADO"_s, u"Valor Aprovado"_s, 110},
                              {u"DESC_SITUACAO"_s, u"Situação"_s, 90}, {u"DESCRICAO"_s, u"St Solicitada"_s, 120}, observacao});
    hs->addWidget(DBGridLimite, 1);
    Solicitacoes = new ListaDependente(gs, DBGridLimite, Q_Limite, {.sufixo = u"_solicitacao"_s, .sufixoMenu = u"3"_s});
    Solicitacoes->Adiciona->setObjectName(u"b_adiciona_solicitacao"_s);
    Solicitacoes->Modifica->setObjectName(u"b_modifica_solicitacao"_s);
    Solicitacoes->Exclui->setObjectName(u"b_exclui_solicitacao"_s);
    hs->addLayout(Solicitacoes->botoes());
    Solicitacoes->GravaPai = [this] { return gravaClienteAntes(); };
    Solicitacoes->AbreRegistro = [this](bool novo) {
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Solicitacao_Credito>(*this);
        // Frees the dialog on each way out of the handler, the early return and an exception
        // included.
        ui::FreeAtExit libera(d);
        if (!novo) {
            d->AlteraRegistro(Q_Limite);
            return;
        }
        d->NovoRegistro(Q_Limite);
        // Reloaded because DESC_SITUACAO and the situation's DESCRICAO come from the SELECT, and
        // so that the new request stands first. Its pending state then turns the add button off.
        AbreCredito();
        HabilitaBotoesCredito();
    };
    Solicitacoes->PodeExcluir = [this] {
        if (Campo(Q_Limite, "SITUACAO").AsString() == u"P"_s) return true;
        ui::Dialogs::ShowMessage(u"Solicitação não está pendente, não pode ser excluída!"_s);
        return false;
    };
    Solicitacoes->ExcluiRegistro = [this](db::Query& q) {
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Solicitacao_Credito>(*this);
        ui::FreeAtExit libera(d);
        d->ExcluiConfirmado(q);
        AbreCredito();
        const bool pode = PodeSolicitarCredito();
        Solicitacoes->Adiciona->setEnabled(pode);
        Solicitacoes->Adiciona1->setEnabled(pode);
    };

    // Documents of the credit analysis.
    Q_Documentacao.SQL().SetText(kTag + u" SELECT D.*, T.DESCRICAO FROM KORVA_FIN.CLIENTE_DOCUMENTOS D\n"
                                        "  JOIN KORVA_FIN.TIPO_CADASTRO_DOCUMENTO T ON T.ID_TIPO_CADASTRO_DOCUMENTO = D.ID_TIPO_CADASTRO_DOCUMENTO\n"
                                        " WHERE D.CODIGO_CLIENTE = :CLIENTE\n"
                                        " ORDER BY D.ID_CLIENTE_DOCUMENTO"_s);
    Q_Documentacao.SetCachedUpdates(true);
    Q_Documentacao.SetUpdateObject(&Upd_Documentacao);
    // The insert takes customer and document type, the update does not: once stored, a document
    // keeps both, and only its dates and user change.
    DeclaraEscrita(Upd_Documentacao, u"KORVA_FIN.CLIENTE_DOCUMENTOS"_s, u"ID_CLIENTE_DOCUMENTO"_s,
                   {u"CODIGO_CLIENTE"_s, u"ID_TIPO_CADASTRO_DOCUMENTO"_s, u"DATA_VENCIMENTO"_s,
                    u"DATA_ENTREGA"_s, u"USUARIO"_s},
                   {u"DATA_VENCIMENTO"_s, u"DATA_ENTREGA"_s, u"USUARIO"_s});
    Q_Documentacao.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_CLIENTE_DOCUMENTO").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_CLIENTE_DOCUMENTOS"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(qryCliente, "CODIGO_CLIENTE"));
    };
    // A delivered document can be neither registered again nor deleted.
    Q_Documentacao.AfterScroll = [this](db::DataSet& q) {
        // Runs as the cursor moves, so the buttons follow the current document. b_Registrar and
        // Documentos are made further down, so the query must not be opened before this method has
        // finished. An empty list counts as not delivered; b_RegistrarClick checks for that
        // itself.
        const bool pendente = q.IsEmpty() || Campo(q, "DATA_ENTREGA").IsNull();
        b_Registrar->setEnabled(pendente);
        Documentos->Exclui->setEnabled(pendente);
        Documentos->Exclui1->setEnabled(pendente);
    };
    auto* gd = new ui::GroupBox(u"Documentação"_s, TbSCredito);
    v->addWidget(gd, 1);
    auto* hd = new QHBoxLayout(gd);
    DBGridDocumentacao = new ui::DBGrid(gd);
    DBGridDocumentacao->setObjectName(u"DBGridDocumentacao"_s);
    DBGridDocumentacao->SetDataSource(&DS_Documentacao);
    DBGridDocumentacao->SetReadOnly(true);
    ui::GridColumn documento{u"DESCRICAO"_s, u"Documento"_s, 220};
    documento.Stretch = true;
    DBGridDocumentacao->SetColumns({documento, {u"DATA_VENCIMENTO"_s, u"Vencimento"_s, 130},
                                    {u"DATA_ENTREGA"_s, u"Entrega"_s, 130}, {u"USUARIO"_s, u"Usuário"_s, 100}});
    hd->addWidget(DBGridDocumentacao, 1);
    Documentos = new ListaDependente(gd, DBGridDocumentacao, Q_Documentacao, {.sufixo = u"_Documento"_s, .sufixoMenu = u"4"_s});
    Documentos->Adiciona->setObjectName(u"b_Adiciona_Documento"_s);
    Documentos->Exclui->setObjectName(u"b_Exclui_Documento"_s);
    // A document is added, registered as delivered or deleted: never modified.
    Documentos->Modifica->setVisible(false);
    Documentos->Modifica1->setVisible(false);
    b_Registrar = Botao(gd, u"b_Registrar"_s, u"Registrar"_s);
    b_Registrar->OnClick = [this](QObject*) { b_RegistrarClick(); };
    // Put before the layout's last item, which thus stays at the end: with four items the index is
    // 3.
    Documentos->botoes()->insertWidget(Documentos->botoes()->count() - 1, b_Registrar);
    hd->addLayout(Documentos->botoes());
    Documentos->AbreRegistro = [this](bool novo) {
        if (!novo) return;
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Documento_Credito>(*this);
        ui::FreeAtExit libera(d);
        d->NovoRegistro(Q_Documentacao);
        AbreCredito();
        HabilitaBotoesCredito();
    };
    // The loaded row is tested first; only if it shows no delivery date is the database asked, so
    // a row already known as delivered costs no lookup.
    Documentos->PodeExcluir = [this] {
        // Delivered meanwhile at another workstation counts as delivered.
        const bool entregue = !Campo(Q_Documentacao, "DATA_ENTREGA").IsNull() ||
                              !Vazio(RetornaCampo(u"KORVA_FIN.CLIENTE_DOCUMENTOS"_s, u"DATA_ENTREGA"_s, u"ID_CLIENTE_DOCUMENTO"_s, {},
                                                  Valor(Q_Documentacao, "ID_CLIENTE_DOCUMENTO")));
        if (!entregue) return true;
        ui::Dialogs::ShowMessage(u"Documentação já foi entregue, não pode ser excluída!"_s);
        // Kept before the reload, which loses the cursor's place. Locate then brings the user back
        // to the same document, now read afresh with its delivery date.
        const QVariant id = Valor(Q_Documentacao, "ID_CLIENTE_DOCUMENTO");
        AbreCredito();
        Q_Documentacao.Locate(u"ID_CLIENTE_DOCUMENTO"_s, id);
        HabilitaBotoesCredito();
        return false;
    };
    Documentos->ExcluiRegistro = [this](db::Query& q) {
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Documento_Credito>(*this);
        ui::FreeAtExit libera(d);
        d->ExcluiConfirmado(q);
        AbreCredito();
        HabilitaBotoesCredito();
    };
}

void TF_Entidade2_Cliente::AbreCredito()
{
    // Without a code the parameter is null and, since nothing equals NULL in SQL, both lists open
    // empty.
    const QVariant codigo = CodigoCliente() ? QVariant(CodigoCliente()) : QVariant();
    for (db::Query* q : {&Q_Limite, &Q_Documentacao}) {
        q->Close();
        q->ParamByName(u"CLIENTE"_s).SetValue(codigo);
        q->Open();
    }
}

void TF_Entidade2_Cliente::HabilitaBotoesCredito()
{
    // The rule that closes the form (an inactive partner, a customer of another
    // origin), not the save button: an existing customer's row only goes into
    // edit after this, when the save button is still off.
    const bool ativo = Hub().Ativa() && OrigemPropria();
    const bool pendente = Q_Limite.Active() && !Q_Limite.IsEmpty() && Campo(Q_Limite, "SITUACAO").AsString() == u"P"_s;
    // Buttons and menu items come in as QObject and are told apart by cast, as each has its own
    // setEnabled. Each gets ativo && sim: when ativo is false everything passed here goes off,
    // whatever the list itself would allow.
    auto liga = [ativo](std::initializer_list<QObject*> controles, bool sim) {
        for (QObject* c : controles) {
            if (auto* w = qobject_cast<QWidget*>(c)) w->setEnabled(ativo && sim);
            else if (auto* m = qobject_cast<ui::MenuItem*>(c)) m->setEnabled(ativo && sim);
        }
    };
    // The newest request pending: no second one until it is decided.
    Q_Limite.First();
    liga({Solicitacoes->Adiciona, Solicitacoes->Adiciona1}, !pendente && PodeSolicitarCredito());
    liga({Solicitacoes->Exclui, Solicitacoes->Exclui1}, pendente);
    // Stays on for a decided request too, as the dialog then leaves its value and situation
    // disabled.
    liga({Solicitacoes->Modifica, Solicitacoes->Modifica1}, true);
    const bool entregue = Q_Documentacao.Active() && !Q_Documentacao.IsEmpty() && !Campo(Q_Documentacao, "DATA_ENTREGA").IsNull();
    liga({b_Registrar, Documentos->Exclui, Documentos->Exclui1}, !entregue);
    liga({Documentos->Adiciona, Documentos->Adiciona1}, true);
}

void TF_Entidade2_Cliente::b_RegistrarClick()
{
    // The button is also enabled on an empty list, so the handler has to make sure there is a row
    // to stamp.
    if (!b_Registrar->isEnabled() || !Q_Documentacao.Active() || Q_Documentacao.IsEmpty()) return;
    Q_Documentacao.Edit();
    // Filling DATA_ENTREGA is what makes the document delivered: AfterScroll,
    // HabilitaBotoesCredito and PodeExcluir all test this field for null.
    Campo(Q_Documentacao, "DATA_ENTREGA").SetValue(DataHoraServidor());
    Campo(Q_Documentacao, "USUARIO").SetAsString(UsuarioBanco());
    Q_Documentacao.Post();
    // Written at once, into the partner's open transaction.
    ExecutaEmTransacao(Q_Documentacao.database(), [this] { AplicaPendentes(Q_Documentacao); });
    b_Registrar->setEnabled(false);
    AbreCredito();
}

bool TF_Entidade2_Cliente::gravaClienteAntes()
{
    // Called before a dependent row is added, so that its customer exists in the table. With no
    // edit under way there is nothing to store and the answer is yes.
    if (!Editando(qryCliente)) return true;
    // Remembered now, since storing changes the state and the later tests need to know how it
    // began.
    const bool novo = qryCliente.State() == db::DataSetState::Insert;
    SetActiveControl(nullptr);
    try {
        GravaCliente();
    } catch (const platform::Abort&) {
        // For an existing customer a refused save is no obstacle: its row is already in the table
        // and can take dependents, so the method goes on to true. A new one has no row yet. Other
        // exceptions pass to the caller.
        if (novo) return false;
    }
    // The save can also end without an exception and leave the row unsaved; still being in Insert
    // shows it.
    if (novo && qryCliente.State() == db::DataSetState::Insert) return false;
    // The form goes on being edited, so the stored row is put back into edit.
    if (!Editando(qryCliente) && !qryCliente.IsEmpty()) qryCliente.Edit();
    // A customer code drawn just now: the lists follow it.
    if (qryLocalEntrega.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(qryCliente, "CODIGO_CLIENTE")) {
        // Opened earlier with null or another code, this list would not show the rows of the new
        // one; with 812 just drawn it is closed and opened for 812.
        qryLocalEntrega.Close();
        qryLocalEntrega.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(Valor(qryCliente, "CODIGO_CLIENTE"));
        qryLocalEntrega.Open();
    }
    // Only when the credit lists are open; otherwise there is nothing to renew. AbreCredito sets
    // both, so testing Q_Limite is enough.
    if (Q_Limite.Active() && Q_Limite.ParamByName(u"CLIENTE"_s).Value() != Valor(qryCliente, "CODIGO_CLIENTE")) AbreCredito();
    return true;
}

// ---- owners ------------------------------------------------------------------------------

QWidget* TF_Entidade2_Cliente::criaProprietarios(QWidget* pai)
{
    // Builds the box with its grid and buttons under pai and returns it to the caller. The query
    // is left closed, its CODIGO_CLIENTE still to be set.
    Q_Entidade2_Proprietario.SQL().SetText(kTag + u" SELECT * FROM KORVA_FIN.CLIENTE_PROPRIETARIO WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE"
                                                  " ORDER BY ID_CLIENTE_PROPRIETARIO"_s);
    Q_Entidade2_Proprietario.AfterOpen = [](db::DataSet& q) { Campo(q, "PERCENTUAL").DisplayFormat = u"##0.00"_s; };
    auto* g = new ui::GroupBox(u"Proprietários"_s, pai);
    auto* h = new QHBoxLayout(g);
    DBGrid10 = new ui::DBGrid(g);
    DBGrid10->setObjectName(u"DBGrid10"_s);
    DBGrid10->SetDataSource(&DS_Entidade2_Proprietario);
    DBGrid10->SetReadOnly(true);
    ui::GridColumn nome{u"NOME"_s, u"Nome"_s, 260};
    nome.Stretch = true;
    DBGrid10->SetColumns({nome, {u"CPF"_s, u"CPF/CNPJ"_s, 140}, {u"PERCENTUAL"_s, u"Percentual"_s, 80}});
    DBGrid10->OnTitleClick = [](ui::DBGrid& grade, int coluna) { AlternaOrdenacaoGrid(grade, coluna); };
    DBGrid10->setMinimumHeight(110);
    h->addWidget(DBGrid10, 1);
    Proprietarios = new ListaDependente(g, DBGrid10, Q_Entidade2_Proprietario, {.sufixo = u"2"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Proprietarios->Adiciona->setObjectName(u"B_ADICIONA2"_s);
    Proprietarios->Modifica->setObjectName(u"B_MODIFICA2"_s);
    Proprietarios->Exclui->setObjectName(u"B_EXCLUI2"_s);
    // The buttons' dialog and checks: Entidade2ClienteProprietario.cpp.
    h->addLayout(Proprietarios->botoes());
    return g;
}

// ---- the request dialog ------------------------------------------------------------------

TF_Entidade2_Cliente_Solicitacao_Credito::TF_Entidade2_Cliente_Solicitacao_Credito(TF_Entidade2_Cliente& cliente)
    : TF_DetailGrid2(&cliente), c_(cliente)
{
    setObjectName(u"F_Entidade2_Cliente_Solicitacao_Credito"_s);
    SetCaption(u"Solicitação de Crédito"_s);
    F_Entidade2_Cliente_Solicitacao_Credito = this;
    B_Novo->setVisible(false);
    // The rows are bound to the customer form's DS_Limite, so the dialog edits the very row the
    // grid shows. The names given here are keys: codificado, controle and insereApos find DBEdit2,
    // DBEdit3 and DBMemo1 by them, so a rename must be made there as well.
    Campos = std::make_unique<LinhasCampos>(Client(), &cliente.DS_Limite, std::initializer_list<CampoTela>{
        {.rotulo = u"Data Solicitação"_s, .campo = u"DATA"_s, .nome = u"DBEdit1"_s, .largura = 140, .somenteLeitura = true},
        {.rotulo = u"Usuário"_s, .campo = u"USUARIO"_s, .nome = u"DBEdit4"_s, .largura = 160, .somenteLeitura = true,
         .mesmaLinha = true},
        {.rotulo = u"Valor"_s, .campo = u"VALOR_SOLICITADO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit3"_s, .largura = 140},
        {.rotulo = u"St Solicitada"_s, .campo = u"CODIGO_SITUACAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s,
         .largura = 70,
         .codigo = {.pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT CODIGO_SITUACAO \"Código\" , DESCRICAO \"Descrição\" FROM KORVA_FIN.SITUACAO_CLIENTE"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .aoSair = [](CampoCodificado& c) { c.Descricao->SetCaption(descricaoSituacao(c.Edit->text())); },
                    .nomeBotao = u"sbPesquisaSituacao"_s, .nomeDescricao = u"lblSituacao"_s}},
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo1"_s, .tamanho = 4000},
    });
    Situacao = Campos->codificado(u"DBEdit2"_s);
    b_simulador = Botao(Client(), u"b_simulador"_s, u"Simulador"_s);
    b_simulador->OnClick = [this](QObject*) {
        // The edit left last is written first (its exit runs).
        SetActiveControl(nullptr);
        // The last argument is true only with the query in edit and DBEdit3 enabled, which
        // FormShow allows for a new request alone.
        SimulaValor(this, Campo(c_.Q_Limite, "VALOR_SOLICITADO"),
                    Editando(c_.Q_Limite) && Campos->controle(u"DBEdit3"_s)->isEnabled());
    };
    Campos->insereApos(u"DBEdit3"_s, b_simulador);
    // The dialog's client area has its own layout: the rows join it.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    FirstTabField = Campos->controle(u"DBMemo1"_s);
}

TF_Entidade2_Cliente_Solicitacao_Credito::~TF_Entidade2_Cliente_Solicitacao_Credito()
{
    // Tested first, because a second dialog may have taken the pointer over; clearing it blindly
    // would lose that one.
    if (F_Entidade2_Cliente_Solicitacao_Credito == this) F_Entidade2_Cliente_Solicitacao_Credito = nullptr;
}

void TF_Entidade2_Cliente_Solicitacao_Credito::FormShow()
{
    // The base class goes first, so that the states set below are the ones that remain.
    TF_DetailGrid2::FormShow();
    // Only a new request takes a value and a situation; an existing one only its observation.
    const bool novo = c_.Q_Limite.State() == db::DataSetState::Insert;
    // The casts give the three pointers one type, which the braced list in the loop needs.
    for (QWidget* w : {Campos->controle(u"DBEdit3"_s), static_cast<QWidget*>(Situacao->Edit), static_cast<QWidget*>(Situacao->Botao)})
        w->setEnabled(novo);
    // The label's text is otherwise set only when the code field is left, so it is filled once on
    // opening to match a code already in the row.
    Situacao->Descricao->SetCaption(descricaoSituacao(Situacao->Edit->text()));
    if (novo) Situacao->Edit->setFocus(Qt::OtherFocusReason);
    // The simulator appears only when the company's activity is exactly AGRI, letter case ignored:
    // "Agri" passes, "AGRICOLA" does not.
    b_simulador->setVisible(RamoAtividadeEmpresa(EmpresaAtual().toDouble()).toUpper() == u"AGRI"_s);
}

void TF_Entidade2_Cliente_Solicitacao_Credito::B_GravaClick(QObject* sender)
{
    // Refused here, before the post, with its word and the focus on the code.
    const QString codigo = Situacao->Edit->text().trimmed();
    // A blank code is let through, as in BeforePost, which looks the same code up again to store
    // its key.
    if (!codigo.isEmpty() &&
        Vazio(RetornaCampo(u"KORVA_FIN.SITUACAO_CLIENTE"_s, u"SEQUENCIAL_SITUACAO_CLIENTE"_s, u"CODIGO_SITUACAO"_s, {}, codigo))) {
        ui::Dialogs::MessageDlg(u"Situação não cadastrada!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        Situacao->Edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    TF_DetailGrid2::B_GravaClick(sender);
}

// ---- the document dialog -----------------------------------------------------------------

TF_Entidade2_Cliente_Documento_Credito::TF_Entidade2_Cliente_Documento_Credito(TF_Entidade2_Cliente& cliente)
    : TF_DetailGrid2(&cliente), c_(cliente)
{
    setObjectName(u"F_Entidade2_Cliente_Documento_Credito"_s);
    SetCaption(u"Cliente - Documento Crédito"_s);
    F_Entidade2_Cliente_Documento_Credito = this;
    B_Novo->setVisible(false);
    Campos = std::make_unique<LinhasCampos>(Client(), &cliente.DS_Documentacao, std::initializer_list<CampoTela>{
        {.rotulo = u"Documento"_s, .campo = u"ID_TIPO_CADASTRO_DOCUMENTO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s,
         .largura = 70,
         .codigo = {.pesquisar = [this] {
                        // The registration type's documents the customer does not have yet (the keys are numbers).
                        const qint64 tipo = Campo(c_.qryCliente, "ID_TIPO_CADASTRO").AsInteger();
                        // The two arg calls fill the placeholders in turn, so type 3 and customer
                        // 812 give T.ID_TIPO_CADASTRO = 3 and D.CODIGO_CLIENTE = 812. They bind to
                        // the literal only, not to kTag. The :wordsearch parameter is left for the
                        // search to fill.
                        return PesquisaCodigo(
                            kTag + u" SELECT T.DESCRICAO \"Descrição\", T.ID_TIPO_CADASTRO_DOCUMENTO \"Código\""
                                   " FROM KORVA_FIN.TIPO_CADASTRO_DOCUMENTO T"
                                   " WHERE T.ID_TIPO_CADASTRO = %1"
                                   " AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE_DOCUMENTOS D WHERE D.CODIGO_CLIENTE = %2"
                                   " AND D.ID_TIPO_CADASTRO_DOCUMENTO = T.ID_TIPO_CADASTRO_DOCUMENTO)"
                                   " AND T.DESCRICAO LIKE :wordsearch ORDER BY T.ID_TIPO_CADASTRO_DOCUMENTO"_s.arg(tipo).arg(
                                       c_.CodigoCliente()),
                            true, 2);
                    },
                    .aoSair = [this](CampoCodificado&) { DBEdit1Exit(); }, .nomeBotao = u"b_documento"_s,
                    .nomeDescricao = u"lblDocumento"_s}},
    });
    // The dialog's client area has its own layout: the rows join it.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    Documento = Campos->codificado(u"DBEdit1"_s);
    FirstTabField = Documento->Edit;
}

TF_Entidade2_Cliente_Documento_Credito::~TF_Entidade2_Cliente_Documento_Credito()
{
    if (F_Entidade2_Cliente_Documento_Credito == this) F_Entidade2_Cliente_Documento_Credito = nullptr;
}

// Checks that the typed document belongs to the customer's registration type, then shows its
// description. A code typed by hand has not been through the search's filter, so this is where it
// is tested.
void TF_Entidade2_Cliente_Documento_Credito::DBEdit1Exit()
{
    db::Query& q = c_.Q_Documentacao;
    const QString tipo = Documento->Edit->text().trimmed();
    db::Query t;
    t.SQL().SetText(kTag + u" SELECT DESCRICAO FROM KORVA_FIN.TIPO_CADASTRO_DOCUMENTO"
                           " WHERE ID_TIPO_CADASTRO_DOCUMENTO = :DOCUMENTO AND ID_TIPO_CADASTRO = :TIPO"_s);
    bool numero = false;
    // Blank text or "12a" leaves numero false and the parameter null. That finds no row, so such
    // input ends in the same refusal as a document of another type, without a conversion error.
    const qint64 id = tipo.toLongLong(&numero);
    t.ParamByName(u"DOCUMENTO"_s).SetValue(numero ? QVariant(id) : QVariant());
    t.ParamByName(u"TIPO"_s).SetValue(Valor(c_.qryCliente, "ID_TIPO_CADASTRO"));
    t.Open();
    if (t.IsEmpty()) {
        Documento->Descricao->SetCaption({});
        ui::Dialogs::ShowMessage(u"Este documento não pertence ao tipo de cadastro informado no cliente !"_s);
        Documento->Edit->setFocus(Qt::OtherFocusReason);
        // The exception ends the caller's work as well, where a plain return would let it go on
        // with a refused type.
        throw platform::Abort();
    }
    // DESCRICAO belongs to the joined table and is not among the written columns; it is set so
    // that the grid can show the name before the next reload.
    if (Editando(q)) Campo(q, "DESCRICAO").SetValue(Valor(t, "DESCRICAO"));
    Documento->Descricao->SetCaption(Campo(t, "DESCRICAO").AsString());
}

void TF_Entidade2_Cliente_Documento_Credito::B_GravaClick(QObject* sender)
{
    db::Query& q = c_.Q_Documentacao;
    // The type typed last is checked and stored first.
    ExecutaOnExit();
    if (q.State() == db::DataSetState::Insert) {
        // Due the type's days after the server's date and time.
        const QVariant prazo = RetornaCampo(u"KORVA_FIN.TIPO_CADASTRO_DOCUMENTO"_s, u"PRAZO_ENTREGA"_s,
                                            u"ID_TIPO_CADASTRO_DOCUMENTO"_s, {}, Valor(q, "ID_TIPO_CADASTRO_DOCUMENTO"));
        // A type without a term leaves the due date as it is. With a term of 10, a save at 14:30
        // sets 14:30 ten days later.
        if (!Vazio(prazo)) Campo(q, "DATA_VENCIMENTO").SetValue(DataHoraServidor().addDays(prazo.toInt()));
    }
    // Called last, so that the due date is already in the row when the base class takes over the
    // save.
    TF_DetailGrid2::B_GravaClick(sender);
}

} // namespace korva::partners
