// The customer form's "Endereços": principal and collection addresses and the
// delivery places with their record dialog.
#include "partners/customers/Entidade2Cliente.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "integration/Cep.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditaCoordenada.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Builds the address page of the customer form and the dialog that edits one delivery place. Edits
// are bound to datasets, so code that fills an address writes the fields of the current row and
// the screen follows. Both addresses that can be changed through a postal code have two roads: the
// service held by the hub, when the configuration is 1 and the service object exists, or else the
// local tables. A service failure ends in an exception, so lines after the check run only for a
// found code. The dialog has no data of its own: it works on the delivery query of the customer
// form that created it, on the row where that query stands.
TF_Entidade2_Cliente_Local_Entrega* F_Entidade2_Cliente_Local_Entrega = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;
const QString kTagLocal = u"/*PRG#4366*/"_s;

// One statement serves both local searches, the collection address and the delivery place. The
// value the user picks is written straight into a postal-code field, so CEP has to stay the first
// column.
QString sqlPesquisaCep()
{
    return u"SELECT /*PRG#4358*/ CEP.CEP \"CEP\", CEP.LOGRADOURO \"Logradouro\",  C.DESCRICAO \"Cidade\", C.UF \"Estado\""
           "  FROM KORVA_FIN.CEP, KORVA_FIN.CIDADE C  WHERE CEP.CODIGO_CIDADE = C.ID_CIDADE"_s;
}

// The city and state of a postal code in the local tables, by the city's id.
bool cidadeDoCep(const QString& cep, QString& cidade, QString& uf)
{
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT C.DESCRICAO, C.UF FROM KORVA_FIN.CEP CEP\n"
                           "  JOIN KORVA_FIN.CIDADE C ON CEP.CODIGO_CIDADE = C.ID_CIDADE WHERE CEP.CEP = :CEP"_s);
    q.ParamByName(u"CEP"_s).SetAsString(cep);
    q.Open();
    // On a miss the two output strings are left as they came. Callers pass empty strings and may
    // write them afterwards, so a miss can blank the city and state.
    if (q.IsEmpty()) return false;
    cidade = Campo(q, "DESCRICAO").AsString();
    uf = Campo(q, "UF").AsString();
    return true;
}

// Street and district locked when the service brought them, open otherwise.
void trava(QWidget* edit, const QString& valor)
{
    // A value of blanks counts as not brought. If the service answers street "RUA A" and district
    // "", the street is disabled in the menu colour and the district stays open in the window
    // colour for typing.
    const bool aberto = valor.trimmed().isEmpty();
    edit->setEnabled(aberto);
    ui::SetColor(edit, aberto ? ui::clWindow() : ui::clMenu());
}

// A postal-code service's answer other than found: its message, the focus kept.
[[noreturn]] void falhaCep(const integration::TF_CEP& servico, int r, bool avisaNaoEncontrado, QWidget* foco)
{
    // Only r = -1 can pass without a message, and only when the caller asked for that; another
    // code is shown as an error. The silent case still moves the focus and aborts below.
    if (r != -1 || avisaNaoEncontrado)
        ui::Dialogs::MessageDlg(servico.MensagemFalha(r), r == -1 ? ui::MsgDlgType::Warning : ui::MsgDlgType::Error, ui::mbOK);
    if (foco) foco->setFocus(Qt::OtherFocusReason);
    // Callers rely on this throw: they have no return after the call, and would otherwise go on to
    // copy the service's data from a failed answer.
    throw platform::Abort();
}

} // namespace

// Builds the page from top to bottom: principal address, collection address, delivery places. The
// event handlers further down reach their controls by the object names given here, so a renamed
// control has to be renamed there as well.
void TF_Entidade2_Cliente::criaEnderecos()
{
    auto* v = new QVBoxLayout(tsEnderecoCobranca);
    auto* gp = new ui::GroupBox(u"Principal"_s, tsEnderecoCobranca);
    v->addWidget(gp);
    // The principal address is mostly for display. Only the reference point and the two
    // coordinates can be typed here; the other fields are read-only.
    Principal = std::make_unique<LinhasCampos>(gp, &dsCliente, std::initializer_list<CampoTela>{
        {.rotulo = u"CEP"_s, .campo = u"CEP"_s, .nome = u"dbeCEPPrincipal"_s, .largura = 90, .somenteLeitura = true},
        {.rotulo = u"Endereço"_s, .campo = u"ENDERECO"_s, .nome = u"dbeEnderecoPrincipal"_s, .somenteLeitura = true,
         .mesmaLinha = true},
        {.rotulo = u"Número"_s, .campo = u"NUMERO"_s, .nome = u"dbeNumeroPrincipal"_s, .largura = 70, .somenteLeitura = true,
         .mesmaLinha = true},
        {.rotulo = u"Bairro"_s, .campo = u"BAIRRO"_s, .nome = u"dbeBairroPrincipal"_s, .somenteLeitura = true},
        {.rotulo = u"Cidade"_s, .campo = u"CIDADE"_s, .nome = u"dbeCidadePrincipal"_s, .somenteLeitura = true, .mesmaLinha = true},
        {.rotulo = u"UF"_s, .campo = u"UF"_s, .nome = u"dbeUFPrincipal"_s, .largura = 40, .somenteLeitura = true, .mesmaLinha = true},
        // Beside the city, so that the e-mail below has the room of a whole address.
        {.rotulo = u"Caixa Postal"_s, .campo = u"CAIXA_POSTAL"_s, .nome = u"dbeCaixaPostalPrincipal"_s, .largura = 90,
         .somenteLeitura = true, .mesmaLinha = true},
        {.rotulo = u"E-mail"_s, .campo = u"E_MAIL"_s, .nome = u"dbeEmailPrincipal"_s, .somenteLeitura = true},
        {.rotulo = u"Fone"_s, .campo = u"FONE"_s, .nome = u"dbeFonePrincipal"_s, .largura = 120, .somenteLeitura = true,
         .mesmaLinha = true},
        {.rotulo = u"Fax"_s, .campo = u"FAX"_s, .nome = u"dbeFaxPrincipal"_s, .largura = 120, .somenteLeitura = true,
         .mesmaLinha = true},
        {.rotulo = u"Ponto de Referência"_s, .campo = u"PONTO_REFERENCIA"_s, .nome = u"dbePontoReferencia"_s, .tamanho = 200,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Latitude"_s, .campo = u"LATITUDE"_s, .nome = u"dbeLatitude"_s, .largura = 110, .tamanho = 20,
         .mesmaLinha = true},
        {.rotulo = u"Longitude"_s, .campo = u"LONGITUDE"_s, .nome = u"dbeLongitude"_s, .largura = 110, .tamanho = 20,
         .mesmaLinha = true},
    });
    // These six are disabled besides being read-only, so they cannot take the focus. The post box,
    // e-mail, phone and fax stay enabled and their text can still be selected and copied.
    for (const char* n : {"dbeCEPPrincipal", "dbeEnderecoPrincipal", "dbeNumeroPrincipal", "dbeBairroPrincipal",
                          "dbeCidadePrincipal", "dbeUFPrincipal"})
        Principal->controle(QString::fromLatin1(n))->setEnabled(false);

    auto* gc = new ui::GroupBox(u"Cobrança"_s, tsEnderecoCobranca);
    v->addWidget(gc);
    // The collection address lives in the _COBRANCA columns of the same customer row, so it is
    // stored along with the customer. City and state are read-only because they follow from the
    // postal code.
    Cobranca = std::make_unique<LinhasCampos>(gc, &dsCliente, std::initializer_list<CampoTela>{
        {.rotulo = u"CEP"_s, .campo = u"CEP_COBRANCA"_s, .nome = u"dbeCEP"_s, .largura = 90, .tamanho = 10},
        {.rotulo = u"Endereço"_s, .campo = u"ENDERECO_COBRANCA"_s, .nome = u"dbeEnderecoCobranca"_s, .tamanho = 150,
         .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Número"_s, .campo = u"NUMERO_COBRANCA"_s, .nome = u"dbeNumeroCobranca"_s, .largura = 70, .tamanho = 20,
         .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Bairro"_s, .campo = u"BAIRRO_COBRANCA"_s, .nome = u"dbeBairroCobranca"_s, .tamanho = 100,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Cidade"_s, .campo = u"CIDADE_COBRANCA"_s, .nome = u"dbeCidadeCobranca"_s, .somenteLeitura = true,
         .mesmaLinha = true},
        {.rotulo = u"UF"_s, .campo = u"UF_COBRANCA"_s, .nome = u"dbeUFCobranca"_s, .largura = 40, .somenteLeitura = true,
         .mesmaLinha = true},
        {.rotulo = u"Caixa Postal"_s, .campo = u"CAIXA_POSTAL_COBRANCA"_s, .nome = u"dbeCaixaPostalCobranca"_s, .largura = 90,
         .tamanho = 20, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Fone"_s, .campo = u"FONE_COBRANCA"_s, .nome = u"dbeFoneCobranca"_s, .largura = 120, .tamanho = 20,
         .mesmaLinha = true},
        {.rotulo = u"Fax"_s, .campo = u"FAX_COBRANCA"_s, .nome = u"dbeFaxCobranca"_s, .largura = 120, .tamanho = 20,
         .mesmaLinha = true},
        {.rotulo = u"E-mail"_s, .campo = u"E_MAIL_COBRANCA"_s, .nome = u"dbeEmailCobranca"_s, .tamanho = 200,
         .caixa = Caixa::Minusculas},
        {.rotulo = u"CNPJ/CPF"_s, .campo = u"CNPJ_COBRANCA"_s, .nome = u"dbeCnpjCobranca"_s, .largura = 160, .tamanho = 20,
         .mesmaLinha = true},
        {.rotulo = u"Ponto de Referência"_s, .campo = u"PONTO_REFERENCIA_COBRANCA"_s, .nome = u"dbePontoReferenciaCobranca"_s,
         .tamanho = 200, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Latitude"_s, .campo = u"LATITUDE_COBRANCA"_s, .nome = u"dbeLatitudeCobranca"_s, .largura = 110,
         .tamanho = 20, .mesmaLinha = true},
        {.rotulo = u"Longitude"_s, .campo = u"LONGITUDE_COBRANCA"_s, .nome = u"dbeLongitudeCobranca"_s, .largura = 110,
         .tamanho = 20, .mesmaLinha = true},
    });
    dbeCEP = Cobranca->get<ui::DBEdit>("dbeCEP");
    sbPesquisaCEP = BotaoPesquisa(gc, u"sbPesquisaCEP"_s, u"Pesquisa CEP"_s);
    btnPesquisaCEPCobranca = BotaoPesquisa(gc, u"btnPesquisaCEPCobranca"_s);
    // Both buttons are inserted after the same edit, so the one inserted last stands nearest to
    // it: the code, then sbPesquisaCEP, then btnPesquisaCEPCobranca.
    Cobranca->insereApos(u"dbeCEP"_s, btnPesquisaCEPCobranca);
    Cobranca->insereApos(u"dbeCEP"_s, sbPesquisaCEP);
    dbeCEP->installEventFilter(this);
    sbPesquisaCEP->OnClick = [this](QObject*) { sbPesquisaCEPClick(); };
    btnPesquisaCEPCobranca->OnClick = [this](QObject*) { btnPesquisaCEPCobrancaClick(); };
    // Leaving the edit is what resolves a typed code. The table search calls the same handler
    // itself after a choice, so both ways end in the same rules.
    dbeCEP->OnExit = [this](QObject*) { dbeCEPExit(); };
    for (const char* n : {"dbeCidadeCobranca", "dbeUFCobranca"}) Cobranca->controle(QString::fromLatin1(n))->setEnabled(false);
    for (QWidget* w : {Principal->controle(u"dbeLatitude"_s), Principal->controle(u"dbeLongitude"_s),
                       Cobranca->controle(u"dbeLatitudeCobranca"_s), Cobranca->controle(u"dbeLongitudeCobranca"_s)}) {
        // The cast gives null for a control that is not a line edit, so these four must keep an
        // edit type derived from QLineEdit.
        ui::EditaCoordenada(qobject_cast<QLineEdit*>(w));
    }

    // Delivery places and the delivery time.
    auto* gl = new ui::GroupBox(u"Local de Entrega"_s, tsEnderecoCobranca);
    v->addWidget(gl, 1);
    // The list takes the box's whole width; its buttons and the delivery time go below it.
    auto* lista = new QVBoxLayout(gl);
    qryLocalEntrega.SQL().SetText(kTagLocal + u" SELECT * FROM KORVA_FIN.LOCAL_ENTREGA WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE"
                                              " ORDER BY CODIGO_LOCAL"_s);
    // The drawn key is written, so that modify and delete find the row.
    DeclaraEscrita(qryLocalEntrega, Upd_LocalEntrega, kTagLocal, u"KORVA_FIN.LOCAL_ENTREGA"_s,
                   {u"SEQUENCIAL_LOCAL_ENTREGA"_s, u"CODIGO_CLIENTE"_s, u"CODIGO_LOCAL"_s, u"CEP"_s, u"ENDERECO"_s, u"NUMERO"_s,
                    u"BAIRRO"_s, u"CIDADE"_s, u"UF"_s, u"TELEFONE"_s, u"CNPJ_COBRANCA"_s, u"INSCRICAO_ESTADUAL"_s,
                    u"NUMERO_MATRICULA"_s, u"ITINERARIO"_s, u"RAZAO_SOCIAL"_s, u"LATITUDE"_s, u"LONGITUDE"_s, u"PONTO_REFERENCIA"_s});
    // One sequence number fills both the key and the visible place code: if the sequence gives 57,
    // the new place has key 57 and code 57. The customer code is copied from the customer row at
    // this moment, which is why that row has to be stored before a place is added.
    qryLocalEntrega.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(qryCliente, "CODIGO_CLIENTE"));
        const double n = ProximoSequencial(u"KORVA_FIN.SQ_LOCAL_ENTREGA"_s);
        Campo(q, "SEQUENCIAL_LOCAL_ENTREGA").SetAsFloat(n);
        Campo(q, "CODIGO_LOCAL").SetAsFloat(n);
    };
    DBGrid3 = new ui::DBGrid(gl);
    DBGrid3->setObjectName(u"DBGrid3"_s);
    DBGrid3->SetDataSource(&dsLocalEntrega);
    // The grid only shows the places. Changes go through the dialog, where the postal code is
    // resolved and the address fields are locked or opened.
    DBGrid3->SetReadOnly(true);
    DBGrid3->setMinimumHeight(130);
    ui::GridColumn endereco{u"ENDERECO"_s, u"Endereço"_s, 200};
    // The column is copied into the list passed to SetColumns, so the flag must be set before that
    // call.
    endereco.Stretch = true;
    DBGrid3->SetColumns({{u"CODIGO_LOCAL"_s, u"Código"_s, 60}, {u"CEP"_s, u"CEP"_s, 80}, endereco, {u"NUMERO"_s, u"Número"_s, 60},
                         {u"BAIRRO"_s, u"Bairro"_s, 120}, {u"CIDADE"_s, u"Cidade"_s, 120}, {u"UF"_s, u"UF"_s, 35},
                         {u"TELEFONE"_s, u"Telefone"_s, 100}});
    lista->addWidget(DBGrid3, 1);
    LocaisEntrega = new ListaDependente(gl, DBGrid3, qryLocalEntrega,
                                        {.sufixo = u"LocalEntrega"_s, .sufixoMenu = u"2"_s, .atalhoExclui = u"Ctrl+Del"_s});
    LocaisEntrega->Adiciona->setObjectName(u"sbInsLocalEntrega"_s);
    LocaisEntrega->Modifica->setObjectName(u"sbEditLocalEntrega"_s);
    LocaisEntrega->Exclui->setObjectName(u"sbDelLocalEntrega"_s);
    auto* baixo = new QHBoxLayout;
    QVBoxLayout* botoes = LocaisEntrega->botoes();
    // The list delivers its buttons in a vertical layout. Turning its direction puts them in one
    // row, so they fit beside the delivery time under the grid.
    botoes->setDirection(QBoxLayout::LeftToRight);
    baixo->addLayout(botoes, 1);
    auto* horario = new ui::GroupBox(u"Horário de Entrega"_s, gl);
    auto* hh = new QHBoxLayout(horario);
    hh->setContentsMargins(6, 2, 6, 4);
    // The delivery time is a column of the customer row, not of a place, so one value holds for
    // the customer whichever place is selected in the grid.
    dbeHorarioEntrega = Liga(new ui::DBEdit(horario), &dsCliente, "HORARIO_ENTREGA", "dbeHorarioEntrega");
    Maiusculas(dbeHorarioEntrega);
    dbeHorarioEntrega->setFixedWidth(160);
    hh->addWidget(dbeHorarioEntrega);
    baixo->addWidget(horario);
    lista->addLayout(baixo);
    // Adding or modifying writes a customer row being edited first; a new row
    // that could not be stored stops the action.
    LocaisEntrega->GravaPai = [this] { return gravaClienteAntes(); };
    // Creates a dialog for one command and frees it on leaving the scope, also when the command
    // ends in an exception such as Abort. The callbacks below capture this lambda by copy, because
    // the local variable is gone once the page has been built.
    auto abre = [this](const std::function<void(TF_Entidade2_Cliente_Local_Entrega&)>& comando) {
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Local_Entrega>(*this);
        ui::FreeAtExit libera(d);
        comando(*d);
    };
    // Both branches hand the dialog the form's own query: a new place is started on it, or its
    // current row is altered.
    LocaisEntrega->AbreRegistro = [this, abre](bool novo) {
        abre([this, novo](TF_Entidade2_Cliente_Local_Entrega& d) {
            if (novo) d.NovoRegistro(qryLocalEntrega);
            else d.AlteraRegistro(qryLocalEntrega);
        });
    };
    LocaisEntrega->ExcluiListaVazia = [] {
        ui::Dialogs::MessageBox(u"Não existe nenhum registro para ser excluído!"_s, u".:: Advertência ::."_s,
                                ui::MB_OK | ui::MB_ICONWARNING);
    };
    // The list asked the question; the dialog deletes, writes and commits.
    LocaisEntrega->ExcluiRegistro = [abre](db::Query& q) {
        abre([&q](TF_Entidade2_Cliente_Local_Entrega& d) { d.ExcluiConfirmado(q); });
    };
}

// The flag governs only street and district. City and state are disabled on either value, since
// they are filled from the postal code and never typed.
void TF_Entidade2_Cliente::HabilitaEnderecoCobranca(bool habilita)
{
    for (const char* n : {"dbeEnderecoCobranca", "dbeBairroCobranca"}) Habilita(Cobranca->controle(QString::fromLatin1(n)), habilita);
    for (const char* n : {"dbeCidadeCobranca", "dbeUFCobranca"}) Cobranca->controle(QString::fromLatin1(n))->setEnabled(false);
}

// Expects the customer row to be in edit or insert state already; both callers see to that. The
// five fields are overwritten even with blanks, so a code that covers a whole town clears an old
// street and leaves it open for typing.
void TF_Entidade2_Cliente::preencheCobranca(const QString& cep, const QString& endereco, const QString& bairro,
                                            const QString& cidade, const QString& uf)
{
    Campo(qryCliente, "CEP_COBRANCA").SetAsString(cep);
    Campo(qryCliente, "ENDERECO_COBRANCA").SetAsString(endereco);
    Campo(qryCliente, "BAIRRO_COBRANCA").SetAsString(bairro);
    Campo(qryCliente, "CIDADE_COBRANCA").SetAsString(cidade);
    Campo(qryCliente, "UF_COBRANCA").SetAsString(uf);
    trava(Cobranca->controle(u"dbeEnderecoCobranca"_s), endereco);
    trava(Cobranca->controle(u"dbeBairroCobranca"_s), bairro);
    // The service brings no house number, so the focus goes to the one field the user still has to
    // fill.
    Cobranca->controle(u"dbeNumeroCobranca"_s)->setFocus(Qt::OtherFocusReason);
}

void TF_Entidade2_Cliente::sbPesquisaCEPClick()
{
    dbeCEP->setFocus(Qt::OtherFocusReason);
    const QVariant v = PesquisaCodigo5(sqlPesquisaCep(), 1, 3, Operador::Iniciado);
    // A search closed without a choice leaves the row as it was and does not even put it into edit
    // state.
    if (Vazio(v)) return;
    if (!Editando(qryCliente)) qryCliente.Edit();
    Campo(qryCliente, "CEP_COBRANCA").SetValue(v);
    // Setting the field does not make the edit lose its focus, so the exit handler is called
    // directly. It normalizes the chosen code and fills in the address as if the code had been
    // typed.
    dbeCEPExit();
}

void TF_Entidade2_Cliente::btnPesquisaCEPCobrancaClick()
{
    if (!btnPesquisaCEPCobranca->isEnabled()) return;
    TF_Entidade2_Detalhe& hub = Hub();
    // The service road needs both conditions. With the configuration at 0, or at 1 without a
    // service object, the button behaves like the table search.
    if (hub.Config("UTILIZA_WEBSERVICE_CEP").toInt() != 1 || !hub.F_CEP) {
        sbPesquisaCEPClick();
        return;
    }
    const int r = hub.F_CEP->Pesquisa();
    // An answer of -2 ends the action quietly, before the row is put into edit state. The other
    // nonzero answers reach falhaCep below.
    if (r == -2) return;
    if (!Editando(qryCliente)) qryCliente.Edit();
    // For a customer of type "E" a code that was not found (-1) gives no message, though the
    // action still aborts with the focus back on the code. Other failures are reported for every
    // type of customer.
    if (r != 0) falhaCep(*hub.F_CEP, r, Campo(qryCliente, "TIPO_PESSOA").AsString() != u"E"_s, dbeCEP);
    const integration::TDadosCEP& d = hub.F_CEP->Dados;
    preencheCobranca(d.CEP, d.Endereco, d.Bairro, d.Municipio, d.UF);
}

void TF_Entidade2_Cliente::dbeCEPExit()
{
    // The focus also leaves this edit while the user merely browses. Without this check, the
    // writes below would hit a row that is not being edited.
    if (!Editando(qryCliente)) return;
    TF_Entidade2_Detalhe& hub = Hub();
    // Eight digits or with the hyphen alike, kept as the postal-code table writes it.
    const QString cep = CepFormatado(Campo(qryCliente, "CEP_COBRANCA").AsString());
    // Written only when the notation differs: "01310100" becomes "01310-100", while a code already
    // in that form does not touch the field again.
    if (cep != Campo(qryCliente, "CEP_COBRANCA").AsString()) Campo(qryCliente, "CEP_COBRANCA").SetAsString(cep);
    if (hub.Config("UTILIZA_WEBSERVICE_CEP").toInt() == 1 && hub.F_CEP) {
        const int r = hub.F_CEP->Consulta(cep);
        // On failure the address fields keep their values, but the code normalized above stays in
        // the row.
        if (r != 0) falhaCep(*hub.F_CEP, r, Campo(qryCliente, "TIPO_PESSOA").AsString() != u"E"_s, dbeCEP);
        const integration::TDadosCEP& d = hub.F_CEP->Dados;
        preencheCobranca(d.CEP, d.Endereco, d.Bairro, d.Municipio, d.UF);
        return;
    }
    // On the table road street and district stay open whatever is found, because the tables may
    // know the city of a code without its street.
    HabilitaEnderecoCobranca(true);
    // The table's street fills only a blank field, so one typed by the user is kept. The order of
    // the tests matters: ValidaCEPCobranca runs just for a code that is not empty, and before the
    // street is looked at.
    if (!cep.isEmpty() && ValidaCEPCobranca(cep) && Campo(qryCliente, "ENDERECO_COBRANCA").AsString().trimmed().isEmpty())
        Campo(qryCliente, "ENDERECO_COBRANCA").SetValue(RetornaCampo(u"KORVA_FIN.CEP"_s, u"LOGRADOURO"_s, u"CEP"_s, {}, cep));
    QString cidade, uf;
    const bool achou = cidadeDoCep(cep, cidade, uf);
    // With the parameter at 1, city and state are written even after a miss, and the strings are
    // then empty. If 99999-999 is not in the tables, a former city is blanked with the parameter
    // at 1 and kept with another value; the warning below appears in both cases.
    if (achou || ParametroSistema(u"APROVACAO_LIMITE_CREDITO"_s).toInt() == 1) {
        Campo(qryCliente, "CIDADE_COBRANCA").SetAsString(cidade);
        Campo(qryCliente, "UF_COBRANCA").SetAsString(uf);
    }
    // An emptied code gives no warning, so the address can be cleared. The warning does not abort
    // either, unlike a failure of the service.
    if (!cep.isEmpty() && !achou) ui::Dialogs::MessageDlg(u"CEP Inválido!!"_s, ui::MsgDlgType::Warning, ui::mbOK);
}

// ---- the delivery-place dialog --------------------------------------------------------

TF_Entidade2_Cliente_Local_Entrega::TF_Entidade2_Cliente_Local_Entrega(TF_Entidade2_Cliente& cliente)
    : TF_DetailGrid2(&cliente), c_(cliente)
{
    // The customer form is both the owner and the source of the data, through the reference c_.
    // The form must therefore outlive the dialog.
    setObjectName(u"F_Entidade2_Cliente_Local_Entrega"_s);
    SetCaption(u"Local de entrega"_s);
    // The global pointer names the dialog created last. The destructor clears it only if it still
    // points to the object being destroyed, so closing an older dialog does not wipe out a newer
    // one.
    F_Entidade2_Cliente_Local_Entrega = this;
    B_Novo->setVisible(false);
    // The search function of the code field returns an empty value on purpose: the button is given
    // its own handler further down. Only the exit callback of the field is used as declared here.
    Campos = std::make_unique<LinhasCampos>(Client(), &cliente.dsLocalEntrega, std::initializer_list<CampoTela>{
        {.rotulo = u"CEP"_s, .campo = u"CEP"_s, .tipo = TipoCampo::Codigo, .nome = u"dbeCEP"_s, .largura = 90,
         .mascara = u"00000\\-000;1;_"_s,
         .codigo = {.pesquisar = [] { return QVariant(); }, .aoSair = [this](CampoCodificado&) { dbeCEPExit(); },
                    .nomeBotao = u"sbPesquisaCEP"_s, .nomeDescricao = u"lblCep"_s}},
        {.rotulo = u"Endereço"_s, .campo = u"ENDERECO"_s, .nome = u"dbeEndereco"_s, .tamanho = 150, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Número"_s, .campo = u"NUMERO"_s, .nome = u"dbeNumero"_s, .largura = 90, .tamanho = 20, .mesmaLinha = true},
        {.rotulo = u"Bairro"_s, .campo = u"BAIRRO"_s, .nome = u"dbeBairro"_s, .tamanho = 100, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Cidade"_s, .campo = u"CIDADE"_s, .nome = u"dbeCidade"_s, .somenteLeitura = true},
        {.rotulo = u"UF"_s, .campo = u"UF"_s, .nome = u"dbeUF"_s, .largura = 40, .somenteLeitura = true, .mesmaLinha = true},
        {.rotulo = u"Telefone"_s, .campo = u"TELEFONE"_s, .nome = u"dbeTelefone"_s, .largura = 130, .tamanho = 20,
         .caixa = Caixa::Maiusculas},
        // A mask edit: its mask follows the legal form when the dialog is shown.
        {.rotulo = u"CNPJ"_s, .campo = u"CNPJ_COBRANCA"_s, .nome = u"dbeCnpj"_s, .largura = 160, .tamanho = 20,
         .mascara = u"C"_s, .mesmaLinha = true, .nomeRotulo = u"lblDocumento"_s},
        {.rotulo = u"Insc. Estadual"_s, .campo = u"INSCRICAO_ESTADUAL"_s, .nome = u"dbeInscricaoEstadual"_s, .largura = 140,
         .tamanho = 20, .caixa = Caixa::Maiusculas, .mesmaLinha = true, .nomeRotulo = u"lblInscricao"_s},
        {.rotulo = u"Razão Social"_s, .campo = u"RAZAO_SOCIAL"_s, .nome = u"dbeRazaoSocial"_s, .tamanho = 150,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Número Matrícula"_s, .campo = u"NUMERO_MATRICULA"_s, .nome = u"dbeMatricula"_s, .largura = 140, .tamanho = 30,
         .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Latitude"_s, .campo = u"LATITUDE"_s, .nome = u"dbeLatitude"_s, .largura = 110, .tamanho = 20,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Longitude"_s, .campo = u"LONGITUDE"_s, .nome = u"dbeLongitude"_s, .largura = 110, .tamanho = 20,
         .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Ponto de Referência"_s, .campo = u"PONTO_REFERENCIA"_s, .nome = u"dbePontoReferencia"_s, .tamanho = 200,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Itinerário / Observações"_s, .campo = u"ITINERARIO"_s, .tipo = TipoCampo::Memo, .nome = u"mmItinerario"_s,
         .tamanho = 4000},
    });
    // The dialog's client area has its own layout: the rows join it.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    // Coordinates in the one notation the customer form stores.
    for (const char* n : {"dbeLatitude", "dbeLongitude"}) ui::EditaCoordenada(Campos->get<QLineEdit>(n));
    for (const char* n : {"dbeCidade", "dbeUF"}) Campos->controle(QString::fromLatin1(n))->setEnabled(false);
    CampoCodificado* cep = Campos->codificado(u"dbeCEP"_s);
    // The resolved address appears in the fields below, so the description that normally goes with
    // a coded field is hidden.
    cep->Descricao->setVisible(false);
    // Removes the connections made from the button's signals, so that the coded field's own search
    // does not run beside the handler assigned next. The assignment has to come after it.
    disconnect(cep->Botao, nullptr, nullptr, nullptr);
    cep->Botao->OnClick = [this](QObject*) { sbPesquisaCEPClick(); };
    FirstTabField = cep->Edit;
}

TF_Entidade2_Cliente_Local_Entrega::~TF_Entidade2_Cliente_Local_Entrega()
{
    if (F_Entidade2_Cliente_Local_Entrega == this) F_Entidade2_Cliente_Local_Entrega = nullptr;
}

// Works like its counterpart on the customer form: the flag opens or closes street and district,
// while city and state stay disabled.
void TF_Entidade2_Cliente_Local_Entrega::HabilitaCamposEndereco(bool habilitar)
{
    for (const char* n : {"dbeEndereco", "dbeBairro"}) Habilita(Campos->controle(QString::fromLatin1(n)), habilitar);
    for (const char* n : {"dbeCidade", "dbeUF"}) Campos->controle(QString::fromLatin1(n))->setEnabled(false);
}

void TF_Entidade2_Cliente_Local_Entrega::FormShow()
{
    // The base class goes first, so the enabling, caption and mask set below are the ones that
    // remain.
    TF_DetailGrid2::FormShow();
    TF_Entidade2_Detalhe& hub = c_.Hub();
    const bool exterior = Campo(c_.qryCliente, "TIPO_PESSOA").AsString() == u"E"_s;
    // Street and district start open for a foreign customer or when the configuration is 0.
    // Otherwise they start closed, and resolving a postal code decides whether they open.
    HabilitaCamposEndereco(exterior || hub.Config("UTILIZA_WEBSERVICE_CEP").toInt() == 0);
    // The place's document by the partner's legal form: its caption and its mask.
    const QString forma = Campo(hub.qryEntidade, "TIPO_ENTIDADE").AsString();
    // The legal form comes from the partner's row in the hub, while the foreign flag above comes
    // from the customer row. The two are separate values and are tested separately.
    const bool fisica = forma == u"F"_s;
    QString documento = fisica ? u"CPF"_s : u"CNPJ"_s;
    QString mascara;
    const QVariant nomenclatura = hub.Config(fisica ? "EXTERIOR_NOMENCLATURA_FISICA" : "NOMENCLATURA_REGISTRO_EXTERIOR");
    if (forma == u"J"_s || fisica) {
        // In Brazil a person gets CPF and its mask, a company CNPJ and its mask. Abroad the
        // configured name and mask are taken together, and only if a name is configured. Without
        // one, or with a legal form other than "F" or "J", the default caption stays and the mask
        // is empty.
        if (hub.NoBrasil()) {
            mascara = fisica ? c_.MASK_CPF : c_.MASK_CNPJ;
        } else if (!Vazio(nomenclatura)) {
            documento = nomenclatura.toString();
            mascara = hub.Config(fisica ? "EXTERIOR_MASCARA_PESSOA_FISICA" : "EXTERIOR_MASCARA_PESSOA_JURID").toString();
        }
    }
    Campos->rotulo(u"dbeCnpj"_s)->SetCaption(documento);
    // An empty mask is assigned as well, so the provisional one given at creation does not remain.
    if (auto* e = qobject_cast<ui::DBMaskEdit*>(Campos->controle(u"dbeCnpj"_s))) e->SetEditMask(mascara);
    if (exterior) Campos->rotulo(u"dbeInscricaoEstadual"_s)->SetCaption(u"Insc. Estadual"_s);
}

void TF_Entidade2_Cliente_Local_Entrega::sbPesquisaCEPClick()
{
    CampoCodificado* cep = Campos->codificado(u"dbeCEP"_s);
    if (!cep->Botao->isEnabled()) return;
    TF_Entidade2_Detalhe& hub = c_.Hub();
    db::Query& q = c_.qryLocalEntrega;
    // Same choice of road as on the customer form. After the table search, the exit handler does
    // the rest of the work.
    if (hub.Config("UTILIZA_WEBSERVICE_CEP").toInt() != 1 || !hub.F_CEP) {
        cep->Edit->setFocus(Qt::OtherFocusReason);
        const QVariant v = PesquisaCodigo2(sqlPesquisaCep(), 1, 3, Operador::Contendo);
        if (Vazio(v)) return;
        if (!Editando(q)) q.Edit();
        Campo(q, "CEP").SetValue(v);
        dbeCEPExit();
        return;
    }
    const int r = hub.F_CEP->Pesquisa();
    if (r == -2) return;
    if (!Editando(q)) q.Edit();
    // Here a code that was not found is always reported, also for a foreign customer, unlike on
    // the collection address.
    if (r != 0) falhaCep(*hub.F_CEP, r, true, cep->Edit);
    const integration::TDadosCEP& d = hub.F_CEP->Dados;
    // The service's answer replaces the whole address, blanks included. A part that came blank is
    // then opened by trava, so it can be typed.
    Campo(q, "CEP").SetAsString(d.CEP);
    Campo(q, "ENDERECO").SetAsString(d.Endereco);
    Campo(q, "BAIRRO").SetAsString(d.Bairro);
    Campo(q, "CIDADE").SetAsString(d.Municipio);
    Campo(q, "UF").SetAsString(d.UF);
    trava(Campos->controle(u"dbeEndereco"_s), d.Endereco);
    trava(Campos->controle(u"dbeBairro"_s), d.Bairro);
    Campos->controle(u"dbeNumero"_s)->setFocus(Qt::OtherFocusReason);
}

void TF_Entidade2_Cliente_Local_Entrega::dbeCEPExit()
{
    db::Query& q = c_.qryLocalEntrega;
    if (!Editando(q)) return;
    TF_Entidade2_Detalhe& hub = c_.Hub();
    // An untouched mask can leave just its hyphen. A text such as "-" has no digit, so it counts
    // as empty below: no table street is looked up and no invalid-code warning follows.
    QString cep = Campo(q, "CEP").AsString().trimmed();
    // Typed as digits, kept as NNNNN-NNN like the postal-code table.
    if (SoNumeros(cep).isEmpty()) cep.clear();
    else if (CepFormatado(cep) != cep) {
        // A code typed as "01310100" is kept as "01310-100". The later searches compare with this
        // form, so the local variable and the field are changed together.
        cep = CepFormatado(cep);
        Campo(q, "CEP").SetAsString(cep);
    }
    CampoCodificado* codigo = Campos->codificado(u"dbeCEP"_s);
    if (hub.Config("UTILIZA_WEBSERVICE_CEP").toInt() == 1 && hub.F_CEP) {
        const int r = hub.F_CEP->Consulta(cep);
        if (r != 0) falhaCep(*hub.F_CEP, r, true, codigo->Edit);
        const integration::TDadosCEP& d = hub.F_CEP->Dados;
        // Only the address is copied here; the code in the row is already the normalized one that
        // was sent to the service.
        Campo(q, "ENDERECO").SetAsString(d.Endereco);
        Campo(q, "BAIRRO").SetAsString(d.Bairro);
        Campo(q, "CIDADE").SetAsString(d.Municipio);
        Campo(q, "UF").SetAsString(d.UF);
        trava(Campos->controle(u"dbeEndereco"_s), d.Endereco);
        trava(Campos->controle(u"dbeBairro"_s), d.Bairro);
        Campos->controle(u"dbeNumero"_s)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Opens street and district again before the table lookup, since FormShow or an earlier
    // service answer may have closed them.
    HabilitaCamposEndereco(true);
    // A street already in the row is kept; the table fills only a blank one.
    if (!cep.isEmpty() && Campo(q, "ENDERECO").AsString().trimmed().isEmpty())
        Campo(q, "ENDERECO").SetValue(RetornaCampo(u"KORVA_FIN.CEP"_s, u"LOGRADOURO"_s, u"CEP"_s, {}, cep));
    QString cidade, uf;
    const bool achou = cidadeDoCep(cep, cidade, uf);
    // Three outcomes: a found code gives the table's city and state; a miss with the parameter at
    // 1 writes blanks; another miss depends on the row's state. A place being modified takes the
    // partner's city, while a new one keeps what its fields hold.
    if (achou || ParametroSistema(u"APROVACAO_LIMITE_CREDITO"_s).toInt() == 1) {
        Campo(q, "CIDADE").SetAsString(cidade);
        Campo(q, "UF").SetAsString(uf);
    } else if (q.State() == db::DataSetState::Edit) {
        // A place being modified whose postal code is not in the tables takes the partner's city:
        // the partner edited in the hub (on the list's "Altera" road the list's current row; on its
        // "Novo" road the one being created, not whichever partner the list has current).
        Campo(q, "CIDADE").SetValue(Valor(hub.qryEntidade, "CIDADE"));
        Campo(q, "UF").SetValue(Valor(hub.qryEntidade, "UF"));
    }
    // Comes after the fields are settled and does not stop the user: the place keeps the typed
    // code and whatever city was chosen above.
    if (!cep.isEmpty() && !achou) ui::Dialogs::MessageDlg(u"CEP Inválido!!"_s, ui::MsgDlgType::Warning, ui::mbOK);
}

} // namespace korva::partners
