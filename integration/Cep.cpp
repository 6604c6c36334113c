/*
 * Looks up Brazilian postal codes through a web service and records the answers in the local city
 * and postal-code tables. Consulta takes one code, fills Dados from the first answer and has
 * SincronizaTabelas write it, turning exceptions into result codes. Shown as a window, the form
 * lists the answers to a search by address, and Pesquisa passes the chosen row's code through
 * Consulta, so both roads end in the same Dados and the same tables. Database writes go through
 * GravaComEsperaLimitada, which bounds the wait for locks and undoes a failed step.
 */
#include "integration/Cep.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/InstallationSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <limits>

namespace korva::integration {

using namespace Qt::StringLiterals;
using platform::Error;
using platform::InstallationSettings;
using platform::db::Database;
using platform::db::FieldType;
using platform::db::Query;

// Built anew for each look-up from the current settings. An empty or unusable address is not
// noticed here but when a request is sent, as ServicoCepNaoConfigurado.
IXPDCep ServicoCep()
{
    return IXPDCep(InstallationSettings::current().cepEndpoint());
}

QString InformacaoInstalacao(const QString& databaseName)
{
    // A socket session has no addresses: each piece is coalesced, or the
    // whole text would be NULL. PostgreSQL does not know the client's
    // operating-system user; U: carries the session's current role.
    Query q(databaseName);
    // Over a local socket the text looks like "SR: CL: DB:base U:role UC:login". U and UC differ
    // after a SET ROLE, because session_user keeps the login. host() gives the bare address
    // without a netmask.
    q.SQL().Add(u"SELECT 'SR:' || coalesce(host(inet_server_addr()), '') || ' CL:' || coalesce(host(inet_client_addr()), '')"
                u" || ' DB:' || coalesce(current_database()::text, '') || ' U:' || coalesce(current_user::text, '')"
                u" || ' UC:' || coalesce(session_user::text, '') INFO FROM DUAL"_s);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"INFO"_s).AsString();
}

void GravaComEsperaLimitada(Database& base, const std::function<void()>& passo)
{
    base.Savepoint([&] {
        auto& c = base.connection();
        // Kept so that the caller's own bound is back in force for the rest of its transaction.
        const QVariant antes = c.scalar(u"select current_setting('lock_timeout')"_s);
        // The third argument, true, limits the setting to the transaction. A configured 2000
        // becomes "2000ms". PostgreSQL applies the bound to each wait for a lock, not to the whole
        // step, and takes 0 as no limit.
        c.scalar(u"select set_config('lock_timeout', $1, true)"_s,
                 {QStringLiteral("%1ms").arg(InstallationSettings::current().lookupLockTimeoutMs())});
        passo();
        // Reached only when the step succeeds, since releasing a savepoint keeps the setting.
        // After an exception the rollback to the savepoint brings the old value back by itself.
        c.scalar(u"select set_config('lock_timeout', $1, true)"_s, {antes});
    });
}

// "12345678" gives "12345-678", "12345" gives "12345-" and "123" gives "123-". The input must not
// have its hyphen yet: "12345-678" would become "12345--678".
QString ComHifen(const QString& codigo)
{
    QString c = codigo;
    return c.size() >= 5 ? c.insert(5, u'-') : c + u'-';
}

TF_CEP::TF_CEP(QWidget* owner) : TF_BaseForm(owner), DS_CDS(&CDS)
{
    setObjectName(u"F_CEP"_s);
    SetCaption(u"Pesquisa CEP"_s);
    KeyPreview = true;
    setSizeGripEnabled(true);
    resize(760, 460);

    // A list held by the form, filled by B_LocalizaClick. The field names are used again as text
    // by that method, by the grid columns and by Pesquisa, so they must change together. It stays
    // read-only except while a search fills it.
    CDS.Name = u"CDS"_s;
    CDS.AddField(u"Cep"_s, FieldType::String, 20).SetDisplayLabel(u"CEP"_s);
    CDS.AddField(u"Endereco"_s, FieldType::String, 100).SetDisplayLabel(u"Endereço"_s);
    CDS.AddField(u"Bairro"_s, FieldType::String, 100);
    CDS.AddField(u"Municipio"_s, FieldType::String, 100).SetDisplayLabel(u"Município"_s);
    CDS.AddField(u"Uf"_s, FieldType::String, 20).SetDisplayLabel(u"UF"_s);
    CDS.ReadOnly = true;
    CDS.Open();

    B_OK = AddButton(u"B_OK"_s, u"&OK"_s, QString(), u"ok"_s);
    B_Cancela = AddButton(u"B_Cancela"_s, u"&Cancela"_s, QString(), u"cancela"_s);
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };

    auto* painel = new QFrame(Client());
    painel->setObjectName(u"Panel1"_s);
    painel->setFrameShape(QFrame::StyledPanel);
    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(8, 6, 8, 6);
    auto edit = [&](const char* nome) {
        auto* e = new ui::Edit(painel);
        e->setObjectName(QString::fromLatin1(nome));
        // What the user types is turned to capitals, so the search texts reach the service that
        // way.
        ui::SetCharCase(e, ui::CharCase::Upper);
        return e;
    };
    edtEnd = edit("edtEnd");
    edtBairro = edit("edtBairro");
    edtMunic = edit("edtMunic");
    edtUf = edit("edtUf");
    edtUf->setMaxLength(2);
    edtUf->setFixedWidth(44);
    // No bounds: the service decides what it does with the number.
    spnLimite = new ui::SpinEdit(painel, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spnLimite->setObjectName(u"spnLimite"_s);
    spnLimite->SetValue(30);
    spnLimite->setFixedWidth(80);
    B_Localiza = framework::Botao(painel, u"B_Localiza"_s, u"&Localizar"_s, u"localiza"_s);
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };

    grade->addWidget(framework::Rotulo(painel, u"Endereço"_s, edtEnd), 0, 0);
    grade->addWidget(edtEnd, 0, 1, 1, 3);
    grade->addWidget(framework::Rotulo(painel, u"Bairro"_s, edtBairro), 0, 4);
    grade->addWidget(edtBairro, 0, 5, 1, 2);
    grade->addWidget(framework::Rotulo(painel, u"Município"_s, edtMunic), 1, 0);
    grade->addWidget(edtMunic, 1, 1);
    grade->addWidget(framework::Rotulo(painel, u"UF"_s, edtUf), 1, 2);
    grade->addWidget(edtUf, 1, 3);
    grade->addWidget(framework::Rotulo(painel, u"Limitar ao máximo"_s, spnLimite), 1, 4);
    grade->addWidget(spnLimite, 1, 5);
    grade->addWidget(B_Localiza, 1, 6);
    grade->setColumnStretch(1, 3);
    grade->setColumnStretch(5, 1);
    ClientLayout()->addWidget(painel);

    DBGrid1 = new platform::ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_CDS);
    DBGrid1->SetReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    platform::ui::GridColumn endereco(u"Endereco"_s, u"Endereço"_s, 250);
    endereco.Stretch = true;
    DBGrid1->SetColumns({{u"Cep"_s, u"CEP"_s, 80},
                         endereco,
                         {u"Bairro"_s, u"Bairro"_s, 150},
                         {u"Municipio"_s, u"Município"_s, 150},
                         {u"Uf"_s, u"UF"_s, 40}});
    // Goes through the button, so a double click and OK share one path.
    DBGrid1->OnDblClick = [this](QObject*) { B_OK->Click(); };
    ClientLayout()->addWidget(DBGrid1, 1);

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    Localizar1 = PopupMenu1->AddItem(u"Localizar1"_s, u"&Localizar"_s, u"F3"_s, this);
    // Enter comes through the key preview (FormKeyPress); the menu only shows it.
    OK1 = PopupMenu1->AddItem(u"OK1"_s, u"OK"_s, u"Enter"_s, nullptr);
    Cancela1 = PopupMenu1->AddItem(u"Cancela1"_s, u"Cancela"_s, u"Esc"_s, this);
    Localizar1->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    OK1->OnClick = [this](QObject* s) { B_OKClick(s); };
    Cancela1->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    // The grid needs its own handler: the point it reports is relative to its viewport, not to the
    // form, and would otherwise open the menu in the wrong place.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    setTabOrder(edtEnd, edtBairro);
    setTabOrder(edtBairro, edtMunic);
    setTabOrder(edtMunic, edtUf);
    setTabOrder(edtUf, spnLimite);
    setTabOrder(spnLimite, DBGrid1);
}

// Puts the city id back to 0 and empties the texts. Consulta uses it before a look-up and again
// after a failure, so no half-filled address is left behind.
void TF_CEP::Inicializa()
{
    Dados = TDadosCEP{};
}

int TF_CEP::Consulta(const QString& pCEP)
{
    // Only the length and the place of the first hyphen are tested, not the digits: "12345-678"
    // passes, while "12345678", "12-45-678" and an empty text give -1 without a call to the
    // service.
    if (pCEP.size() != 9 || pCEP.indexOf(u'-') != 5) return -1;
    Inicializa();
    UltimaFalha.clear();
    NaoConfigurado = false;
    try {
        // The service is asked without the hyphen: "12345-678" is sent as "12345678".
        const QString digitos = QString(pCEP).remove(5, 1);
        const CepStructArray resposta = ServicoCep().ConsultaCep(InstallationSettings::current().cepHashAut(), digitos,
                                                                 InformacaoInstalacao());
        // No address is an ordinary answer and not a failure; Dados is left blank.
        if (resposta.isEmpty()) return -1;
        const CepStruct& c = resposta.first();
        Dados.CodigoMunicipio = c.cod_munic;
        Dados.CEP = ComHifen(c.cep);
        Dados.Endereco = c.endereco;
        Dados.UF = c.uf;
        Dados.Municipio = c.nome_munic;
        Dados.Bairro = c.bairro;
        // Inside the try on purpose: when the tables cannot be written the result is 9, even
        // though the service found the address.
        SincronizaTabelas();
        return 0;
    } catch (const ServicoCepNaoConfigurado& e) {
        UltimaFalha = e.message();
        NaoConfigurado = true;
    } catch (const Error& e) {
        UltimaFalha = e.message();
    } catch (const std::exception& e) {
        UltimaFalha = QString::fromUtf8(e.what());
    } catch (...) {
        UltimaFalha = u"Falha desconhecida."_s;
    }
    // All four handlers arrive here, so an address filled in before the tables failed is wiped as
    // well.
    Inicializa();
    return 9;
}

// Meant for -1 and 9 only. Any other value gets a failure text, so callers must deal with 0 and
// with the -2 of Pesquisa before asking. The detail in UltimaFalha is not part of the text.
QString TF_CEP::MensagemFalha(int resultado) const
{
    if (resultado == -1) return u"CEP não encontrado!"_s;
    return NaoConfigurado ? ServicoCepNaoConfigurado().message() : u"Falha na Comunicação!"_s;
}

// Works from Dados and writes the city's id back into it. The city comes first because the
// postal-code row stores that id. Rows already present are used as they are and not updated.
void TF_CEP::SincronizaTabelas()
{
    GravaComEsperaLimitada(Database::Get(u"Data_Base"_s), [this] {
        Query cidade;
        cidade.SQL().Add(u"SELECT ID_CIDADE FROM KORVA_FIN.CIDADE WHERE UF = :UF AND DESCRICAO = :DESCRICAO"_s);
        cidade.ParamByName(u"UF"_s).SetAsString(Dados.UF);
        cidade.ParamByName(u"DESCRICAO"_s).SetAsString(Dados.Municipio);
        cidade.Open();
        if (!cidade.IsEmpty()) {
            Dados.IDCidade = cidade.Fields(0).AsFloat();
        } else {
            bool numero = false;
            // Needed only when the city has to be created. Blanks around the number are accepted;
            // an empty or non-numeric code raises, which undoes the step and reaches Consulta as
            // result 9.
            const qlonglong ibge = Dados.CodigoMunicipio.trimmed().toLongLong(&numero);
            if (!numero) throw Error(u"O código IBGE do município \"%1\" não é um número."_s.arg(Dados.CodigoMunicipio));
            const double id = framework::ProximoSequencial(u"KORVA_FIN.SQ_CIDADE"_s);
            // The same city created by another workstation meanwhile: its row is taken.
            Query insere;
            insere.SQL().Add(u"INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE)"
                             u" VALUES (:ID_CIDADE, :CODIGO, :DESCRICAO, :UF, :CODIGO_MUNICIPIO_IBGE)"
                             u" ON CONFLICT (UF, DESCRICAO) DO NOTHING"_s);
            insere.ParamByName(u"ID_CIDADE"_s).SetAsInteger(qint64(id));
            // A new city carries the same drawn number as its id and as its code.
            insere.ParamByName(u"CODIGO"_s).SetAsInteger(qint64(id));
            insere.ParamByName(u"DESCRICAO"_s).SetAsString(Dados.Municipio);
            insere.ParamByName(u"UF"_s).SetAsString(Dados.UF);
            insere.ParamByName(u"CODIGO_MUNICIPIO_IBGE"_s).SetAsInteger(ibge);
            insere.ExecSQL();
            // With DO NOTHING a conflict raises no error but affects 0 rows, so the count tells
            // whether this insert created the city. If it did not, the drawn number goes unused.
            if (insere.RowsAffected() == 1) {
                Dados.IDCidade = id;
            } else {
                // The first result was read before the other row existed, so the query must run
                // again to fetch that row's id. If it is still not visible, the step fails rather
                // than store a postal code without a city.
                cidade.Close();
                cidade.Open();
                if (cidade.IsEmpty()) throw Error(u"A cidade %1/%2 não pôde ser gravada."_s.arg(Dados.Municipio, Dados.UF));
                Dados.IDCidade = cidade.Fields(0).AsFloat();
            }
        }

        Query cep;
        // A postal code already stored keeps its street, district and city, even when the service
        // now answers differently.
        cep.SQL().Add(u"INSERT INTO KORVA_FIN.CEP (CEP, LOGRADOURO, CODIGO_CIDADE, BAIRRO)"
                      u" VALUES (:CEP, :LOGRADOURO, :CODIGO_CIDADE, :BAIRRO) ON CONFLICT (CEP) DO NOTHING"_s);
        cep.ParamByName(u"CEP"_s).SetAsString(Dados.CEP);
        cep.ParamByName(u"LOGRADOURO"_s).SetAsString(Dados.Endereco);
        cep.ParamByName(u"CODIGO_CIDADE"_s).SetAsInteger(qint64(Dados.IDCidade));
        cep.ParamByName(u"BAIRRO"_s).SetAsString(Dados.Bairro);
        cep.ExecSQL();
    });
}

void TF_CEP::B_LocalizaClick(QObject* sender)
{
    (void)sender;
    ui::HourGlass espera;
    // Asked before the list is touched, so a failed request leaves the previous results on screen.
    // Unlike in Consulta, exceptions pass on to the caller.
    const CepStructArray resposta =
        ServicoCep().ConsultaEndereco(InstallationSettings::current().cepHashAut(), edtEnd->text(), edtBairro->text(),
                                      edtMunic->text(), edtUf->text(), spnLimite->Value(), InformacaoInstalacao());
    CDS.DisableControls();
    // Its destructor turns the controls on again when filling the list raises, too; otherwise the
    // grid would stay detached from the data.
    struct Religa {
        platform::db::DataSet& d;
        ~Religa() { d.EnableControls(); }
    } religa{CDS};
    CDS.Close();
    CDS.Open();
    CDS.ReadOnly = false;
    for (const CepStruct& c : resposta) {
        CDS.Append();
        // Stored with the hyphen because Pesquisa hands this text to Consulta, which refuses any
        // other form.
        CDS.FieldByName(u"Cep"_s).SetAsString(ComHifen(c.cep));
        CDS.FieldByName(u"Endereco"_s).SetAsString(c.endereco);
        CDS.FieldByName(u"Bairro"_s).SetAsString(c.bairro);
        CDS.FieldByName(u"Municipio"_s).SetAsString(c.nome_munic);
        CDS.FieldByName(u"Uf"_s).SetAsString(c.uf);
        CDS.Post();
    }
    CDS.ReadOnly = true;
    // Appending leaves the cursor on the last row; going back makes the first answer the one OK
    // takes when the user selects nothing else.
    CDS.First();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_CEP::B_OKClick(QObject* sender)
{
    (void)sender;
    // Does not check that a row is selected; Pesquisa handles the empty list.
    SetModalResult(ui::mrOk);
}

void TF_CEP::B_CancelaClick(QObject* sender)
{
    (void)sender;
    SetModalResult(ui::mrCancel);
}

void TF_CEP::FormKeyPress(int& key)
{
    TF_BaseForm::FormKeyPress(key);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Marks the key as handled, so the focused control does not act on it too. Enter therefore
        // confirms the window even from a search field; searching is done with F3 or the button.
        key = 0;
        ui::guarded([this] { OK1->Click(); });
    }
}

int TF_CEP::Pesquisa()
{
    if (ShowModal() != ui::mrOk) return -2;
    // With no row the code is empty, and Consulta answers -1. Otherwise the address is asked for
    // again by its code instead of being copied from the row, which also supplies the city's code
    // and updates the tables.
    const QString codigo = CDS.Active() && !CDS.IsEmpty() ? CDS.FieldByName(u"Cep"_s).AsString() : QString();
    return Consulta(codigo);
}

} // namespace korva::integration
