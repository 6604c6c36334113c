/*
 * Looks up a company's state tax registration through an eDoc manager service and lets the user
 * choose which address to keep. ConsultaNovoCNPJ opens the dialog; its query button runs
 * ConsultaCNPJ, where consultaCadastro fills a record from a database cache or an HTTP call and
 * plain text searches pick the fields out of the XML. A postal code lookup in F_CEP then offers a
 * second address, and confirming writes the choice into XMLCadastro. XMLCadastro and resultado_
 * carry the outcome between these steps. FormCreate must run before a query, because it creates
 * F_CEP.
 */
#include "integration/Sefaz.h"

#include "framework/Tela.h"
#include "integration/Cep.h"
#include "platform/core/InstallationSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace korva::integration {

using namespace Qt::StringLiterals;
using platform::Error;
using platform::InstallationSettings;
using platform::db::Database;
using platform::db::Query;

namespace {

const QStringList kUFs = {u"AC"_s, u"AL"_s, u"AM"_s, u"AP"_s, u"BA"_s, u"CE"_s, u"DF"_s, u"ES"_s, u"GO"_s,
                          u"MA"_s, u"MG"_s, u"MS"_s, u"MT"_s, u"PA"_s, u"PB"_s, u"PE"_s, u"PI"_s, u"PR"_s,
                          u"RJ"_s, u"RN"_s, u"RO"_s, u"RR"_s, u"RS"_s, u"SC"_s, u"SE"_s, u"SP"_s, u"TO"_s};

QString tag(const char* nome, const QString& xml) { return GetValueTag(QString::fromLatin1(nome), xml); }
QString decodificada(const char* nome, const QString& xml) { return DecodificaEntidades(tag(nome, xml)); }

QString soDigitos(const QString& s)
{
    // 01310-100 becomes 01310100. QChar::isDigit also accepts decimal digits of other scripts, and
    // a text without digits gives an empty string.
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

// The name of the city of an IBGE code and state in the local table (both
// bound); empty when none.
QString cidadePorIbge(const QString& cMun, const QString& uf)
{
    bool numero = false;
    const qlonglong codigo = cMun.trimmed().toLongLong(&numero);
    if (!numero) return QString();
    Query q;
    q.SQL().Add(u"SELECT DESCRICAO FROM KORVA_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = :CMUN AND UF = :UF"_s);
    q.ParamByName(u"CMUN"_s).SetAsInteger(codigo);
    q.ParamByName(u"UF"_s).SetAsString(uf);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// The registration fields of one infCad element; the address only when the
// element has one (`sempreEndereco` for the single registration).
void preencheRegistro(const QString& cad, TXMLCadastro& r, bool sempreEndereco)
{
    r.SituacaoCadastro = tag("cSit", cad);
    r.Nome = decodificada("xNome", cad);
    r.Fantasia = decodificada("xFant", cad);
    r.CNPJ = tag("CNPJ", cad);
    r.IE = tag("IE", cad);
    // Has to be read before the city, because the IBGE lookup below filters by this state.
    r.UF = tag("UF", cad);
    r.RegimeApuracao = tag("xRegApur", cad);
    r.CNAE = tag("CNAE", cad);
    if (!sempreEndereco && !FindString(u"<ender>"_s, cad)) return;
    r.Endereco = decodificada("xLgr", cad);
    const QString complemento = decodificada("xCpl", cad);
    if (!complemento.isEmpty()) r.Endereco += u", "_s + complemento;
    r.Numero = tag("nro", cad);
    r.Bairro = decodificada("xBairro", cad);
    // r may already hold the city of an earlier element. Clearing it first lets the empty test
    // below trigger the lookup by IBGE code when this element has no city name.
    r.Cidade.clear();
    if (FindString(u"<xMun>"_s, cad)) r.Cidade = decodificada("xMun", cad);
    if ((r.Cidade.isEmpty() || r.Cidade == u"-"_s) && FindString(u"<cMun>"_s, cad))
        r.Cidade = cidadePorIbge(tag("cMun", cad), r.UF);
    r.CEP = tag("CEP", cad);
}

// The infCad elements of an answer, in order.
QStringList elementosCadastro(const QString& xml)
{
    QStringList out;
    const QString abre = u"<infCad>"_s, fecha = u"</infCad>"_s;
    // GetValueTag yields only the first element, so this loop walks them all. With two adjacent
    // elements holding A and B, the opening tag of 8 characters puts A at 8, the closing tag
    // starts at 9, and the search resumes at 18, where the second element opens. An element
    // without a closing tag ends the walk and is left out.
    for (int de = xml.indexOf(abre); de >= 0; de = xml.indexOf(abre, de)) {
        const int ate = xml.indexOf(fecha, de);
        if (ate < 0) break;
        out << xml.mid(de + abre.size(), ate - de - abre.size());
        de = ate + fecha.size();
    }
    return out;
}

} // namespace

QString GetValueTag(const QString& sTag, const QString& sXML)
{
    // Matches the bare tag only: with attributes in the opening tag nothing is found. The search
    // is case-sensitive and takes the first opening and the first closing tag of that name in the
    // whole text.
    const QString abre = u"<"_s + sTag + u">"_s;
    const int de = sXML.indexOf(abre);
    const int ate = sXML.indexOf(u"</"_s + sTag + u">"_s);
    if (de < 0 || ate < 0) return QString();
    const int inicio = de + abre.size();
    // For UF around SP the opening tag starts at 0 and is 4 long, so inicio is 4, ate is 6, and
    // two characters are taken. An empty element, or a closing tag that comes first, gives an
    // empty string, the same as an absent tag.
    return ate > inicio ? sXML.mid(inicio, ate - inicio) : QString();
}

bool FindString(const QString& sSubString, const QString& sString)
{
    return sString.contains(sSubString);
}

QString DecodificaEntidades(const QString& texto)
{
    static const QHash<QString, QChar> nomes = [] {
        QHash<QString, QChar> h{{u"amp"_s, u'&'}, {u"lt"_s, u'<'}, {u"gt"_s, u'>'}, {u"quot"_s, u'"'}, {u"apos"_s, u'\''},
                                {u"nbsp"_s, QChar(0xA0)}, {u"ordm"_s, QChar(0xBA)}, {u"ordf"_s, QChar(0xAA)},
                                {u"deg"_s, QChar(0xB0)}, {u"ccedil"_s, QChar(0xE7)}, {u"Ccedil"_s, QChar(0xC7)}};
        // The accented vowels of Portuguese, small and capital.
        const struct {
            const char* sufixo;
            const char16_t* letras; // a e i o u, then A E I O U; 0 where none
        } acentos[] = {{"acute", u"\u00e1\u00e9\u00ed\u00f3\u00fa\u00c1\u00c9\u00cd\u00d3\u00da"},
                       {"grave", u"\u00e0\u00e8\u00ec\u00f2\u00f9\u00c0\u00c8\u00cc\u00d2\u00d9"},
                       {"circ", u"\u00e2\u00ea\u00ee\u00f4\u00fb\u00c2\u00ca\u00ce\u00d4\u00db"},
                       {"tilde", u"\u00e3\u0000\u0000\u00f5\u0000\u00c3\u0000\u0000\u00d5\u0000"},
                       {"uml", u"\u00e4\u00eb\u00ef\u00f6\u00fc\u00c4\u00cb\u00cf\u00d6\u00dc"}};
        const char* vogais = "aeiouAEIOU";
        // Position i links the vowel in vogais to the letter in letras: acute at 0 gives the name
        // aacute and the letter á, at 5 Aacute and Á. The zero entries of tilde are skipped, so
        // etilde stays unknown.
        for (const auto& a : acentos)
            for (int i = 0; i < 10; ++i)
                if (a.letras[i]) h.insert(QChar::fromLatin1(vogais[i]) + QString::fromLatin1(a.sufixo), QChar(a.letras[i]));
        return h;
    }();
    static const QRegularExpression referencia(u"&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z]{2,8});"_s);
    QString out;
    int de = 0;
    // One pass from left to right over the source text, so decoded output is not scanned again: an
    // escaped ampersand followed by lt; yields those four characters and not a less-than sign.
    for (auto it = referencia.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(texto).mid(de, m.capturedStart() - de);
        const QString r = m.captured(1);
        bool ok = false;
        uint codigo = 0;
        if (r.startsWith(u"#x"_s, Qt::CaseInsensitive)) codigo = r.mid(2).toUInt(&ok, 16);
        else if (r.startsWith(u'#')) codigo = r.mid(1).toUInt(&ok, 10);
        // Numeric references must lie between 1 and 0x10FFFF: #233 and #xE9 both give é. Zero, a
        // larger number or an unknown name falls through to the last branch, which copies the
        // reference unchanged.
        if (ok && codigo > 0 && codigo <= 0x10FFFF) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&codigo), 1);
        else if (!ok && nomes.contains(r)) out += nomes.value(r);
        else out += m.captured(0);
        de = m.capturedEnd();
    }
    out += QStringView(texto).mid(de);
    return out;
}

TF_SEFAZ::TF_SEFAZ(QWidget* owner) : TF_BaseForm(owner), F_CEP(nullptr)
{
    setObjectName(u"F_SEFAZ"_s);
    SetCaption(u"Consulta Cadastro"_s);
    Panel_ToolBar->hide();

    auto* topo = new QGridLayout;
    cbUF = new ui::ComboBox(Client());
    cbUF->setObjectName(u"cbUF"_s);
    cbUF->SetItems(kUFs);
    cbUF->IgnoreTypedKeys = true;
    cbUF->setFixedWidth(70);
    lblDocumento = new ui::Label(u"CNPJ"_s, Client());
    lblDocumento->setObjectName(u"lblDocumento"_s);
    edtDocumento = new ui::Edit(Client());
    edtDocumento->setObjectName(u"edtDocumento"_s);
    edtDocumento->SetReadOnly(true);
    edtDocumento->setMinimumWidth(170);
    lblDocumento->setBuddy(edtDocumento);
    btnProsseguir = framework::Botao(Client(), u"btnProsseguir"_s, u"&Prosseguir"_s, u"ok"_s);
    btnProsseguir->setAutoRaise(false);
    btnProsseguir->OnClick = [this](QObject* s) { btnProsseguirClick(s); };
    topo->addWidget(framework::Rotulo(Client(), u"UF"_s, cbUF), 0, 0);
    topo->addWidget(lblDocumento, 0, 1);
    topo->addWidget(cbUF, 1, 0);
    topo->addWidget(edtDocumento, 1, 1);
    topo->addWidget(btnProsseguir, 1, 2);
    btnCancelar = framework::Botao(Client(), u"btnCancelar"_s, u"&Cancelar"_s, u"sair"_s);
    btnCancelar->setAutoRaise(false);
    btnCancelar->OnClick = [this](QObject*) {
        resultado_ = -1;
        SetModalResult(ui::mrCancel);
    };
    topo->addWidget(btnCancelar, 1, 3);
    topo->setColumnStretch(1, 1);
    ClientLayout()->addLayout(topo);

    lblProgresso = new ui::Label(u"Progresso da Consulta:"_s, Client());
    lblProgresso->setObjectName(u"lblProgresso"_s);
    lblStatus = new ui::Label(u"Selecione a UF do cadastro que deseja consultar e clique em \"Prosseguir\"."_s, Client());
    lblStatus->setObjectName(u"lblStatus"_s);
    lblStatus->setWordWrap(true);
    lblStatus->setFrameShape(QFrame::StyledPanel);
    lblStatus->setMinimumHeight(40);
    lblStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ClientLayout()->addWidget(lblProgresso);
    ClientLayout()->addWidget(lblStatus);

    pnlResultado = new QFrame(Client());
    pnlResultado->setObjectName(u"pnlResultado"_s);
    pnlResultado->setFrameShape(QFrame::StyledPanel);
    auto* painel = new QGridLayout(pnlResultado);
    lblNome = framework::RotuloDescricao(pnlResultado, u"lblNome"_s);
    lblNome->setWordWrap(true);
    rbEnderecoSefaz = new ui::RadioButton(QString(), pnlResultado);
    rbEnderecoSefaz->setObjectName(u"rbEnderecoSefaz"_s);
    rbEnderecoSefaz->SetChecked(true);
    rbEnderecoCep = new ui::RadioButton(QString(), pnlResultado);
    rbEnderecoCep->setObjectName(u"rbEnderecoCep"_s);
    lblCep = new ui::Label(QString(), pnlResultado);
    lblCep->setObjectName(u"lblCep"_s);
    btnConfirmar = framework::Botao(pnlResultado, u"btnConfirmar"_s, u"C&onfirmar"_s, u"ok"_s);
    btnConfirmar->setAutoRaise(false);
    btnConfirmar->OnClick = [this](QObject* s) { btnConfirmarClick(s); };
    painel->addWidget(new ui::Label(u"Nome:"_s, pnlResultado), 0, 0);
    painel->addWidget(lblNome, 0, 1, 1, 2);
    painel->addWidget(new ui::Label(u"Endereço:"_s, pnlResultado), 1, 0);
    painel->addWidget(rbEnderecoSefaz, 1, 1, 1, 2);
    painel->addWidget(new ui::Label(u"Endereço referente ao CEP:"_s, pnlResultado), 2, 0);
    painel->addWidget(rbEnderecoCep, 2, 1, 1, 2);
    painel->addWidget(new ui::Label(u"CEP:"_s, pnlResultado), 3, 0);
    painel->addWidget(lblCep, 3, 1);
    painel->addWidget(btnConfirmar, 3, 2, Qt::AlignRight);
    painel->setColumnStretch(1, 1);
    ClientLayout()->addWidget(pnlResultado);
    ClientLayout()->addStretch(1);
    resize(600, 262);
    // Full height with the result panel shown. FormShow subtracts the panel from it and
    // btnProsseguirClick returns to it, so it has to match the height given to resize.
    alturaProjetada_ = 262;
}

void TF_SEFAZ::FormCreate()
{
    TF_BaseForm::FormCreate();
    F_CEP = ui::Form::Create<TF_CEP>(this);
}

void TF_SEFAZ::FormDestroy()
{
    // Freed and cleared before the base class tears the form down; the test covers a form whose
    // F_CEP was not created.
    if (F_CEP) F_CEP->Free();
    F_CEP = nullptr;
    TF_BaseForm::FormDestroy();
}

void TF_SEFAZ::Inicializa(double CodigoEmpresa)
{
    codigoEmpresa_ = CodigoEmpresa;
    // Replaces the whole record, so no field of an earlier query survives, and -1 marks that there
    // is no answer yet. tipo_ and documento_ are left as they are.
    XMLCadastro = TXMLCadastro{};
    resultado_ = -1;
}

QString TF_SEFAZ::NomeDocumento() const
{
    switch (tipo_) {
    case TTipoDocumentoConsulta::tdIE:
        return u"IE"_s;
    case TTipoDocumentoConsulta::tdCPF:
        return u"CPF"_s;
    case TTipoDocumentoConsulta::tdCNPJ:
        break;
    }
    return u"CNPJ"_s;
}

void TF_SEFAZ::progresso(const QString& texto)
{
    lblStatus->setText(texto);
    // Lets the label repaint while the calling code blocks. User input is held back, so a second
    // click on the button cannot start another query inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_SEFAZ::consultaCadastro(const QString& documento, const QString& uf, TXMLCadastro& r)
{
    Query p;
    p.SQL().Add(u"select e.cgc cnpj, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_usuario, p.edoc_senha"_s);
    p.SQL().Add(u"from korva_fis.empresa e, korva_nfe.parametros p"_s);
    p.SQL().Add(u"where e.codigo_empresa = p.codigo_empresa"_s);
    p.SQL().Add(u"and e.codigo_empresa = pkg_korva.get_empresa()"_s);
    p.Open();
    if (p.IsEmpty()) {
        // An empty return status is how this method reports failure: ConsultaCNPJ then matches
        // neither 111 nor 112 and answers -1.
        r.SituacaoCadastro.clear();
        r.SituacaoRetorno.clear();
        r.MotivoRetorno = u"Parametros NFE não configurado para a empresa"_s;
        return;
    }
    const QString cnpjEmpresa = p.FieldByName(u"cnpj"_s).AsString();
    const QString host = p.FieldByName(u"edoc_host"_s).AsString().trimmed();
    const QString grupo = p.FieldByName(u"edoc_grupo"_s).AsString();
    // Only a host that does not begin with lower-case http gets the scheme added, so https in the
    // settings is kept. The port is appended in both cases.
    const QString base = (host.left(4) != u"http"_s ? u"http://"_s + host : host) + u":"_s +
                         p.FieldByName(u"edoc_porta"_s).AsString();
    try {
        // The newest row of the day with a status counts.
        Query cache;
        cache.SQL().Add(u"select xml from KORVA.CACHE_CADASTRO where cnpj = :pCNPJ and uf = :pUF and data >= (sysdate() - 1)"
                        u" order by data desc"_s);
        cache.ParamByName(u"pCNPJ"_s).SetAsString(documento);
        cache.ParamByName(u"pUF"_s).SetAsString(uf);
        cache.Open();
        QString guardada;
        // Rows come newest first and the loop ends at the first whose XML has a cStat. If none has
        // one, guardada stays empty and the service is asked.
        for (cache.First(); !cache.Eof() && guardada.isEmpty(); cache.Next()) {
            const QString xml = cache.Fields(0).AsString();
            if (!tag("cStat", xml).isEmpty()) guardada = xml;
        }

        if (!guardada.isEmpty()) {
            r.XML = guardada;
        } else {
            // Encodes each value so that a character such as & inside grupo cannot split the query
            // string. StrictMode below makes QUrl take the encoded text as it is.
            auto valor = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
            platform::net::HttpRequest pedido;
            pedido.url = QUrl(base + u"/ManagerAPIWeb/nfe/conscad"_s);
            if (!pedido.url.isValid() || pedido.url.host().isEmpty())
                throw Error(u"O endereço do Manager eDoc (%1) não é válido."_s.arg(base));
            pedido.url.setQuery(u"grupo="_s + valor(grupo) + u"&cnpj="_s + valor(cnpjEmpresa) + u"&CNPJConsCad="_s +
                                    valor(documento) + u"&UF="_s + valor(uf),
                                QUrl::StrictMode);
            pedido.header("encode", "true").header("cnpj", cnpjEmpresa.toUtf8()).header("grupo", grupo.toUtf8());
            pedido.basicAuth(p.FieldByName(u"edoc_usuario"_s).AsString(), p.FieldByName(u"edoc_senha"_s).AsString());
            pedido.idleTimeoutMs = InstallationSettings::current().edocReadTimeoutMs();
            const auto resposta = platform::net::HttpClient().send(pedido);
            if (!resposta.ok())
                throw Error(u"O Manager eDoc respondeu %1 %2."_s.arg(resposta.status).arg(QString::fromUtf8(resposta.reason)).trimmed());
            r.XML = QString::fromUtf8(resposta.body);
            // Answers without cStat are not stored, so a failed query is asked again next time.
            // Texts longer than 4000 UTF-16 units are used but not stored.
            if (r.XML.size() <= 4000 && !tag("cStat", r.XML).isEmpty()) {
                // Not cached when another workstation holds the rows: the answer is used all the same.
                try {
                    GravaComEsperaLimitada(Database::Get(u"Data_Base"_s), [&] {
                        Query grava;
                        // Run on the 10th at 15:00, this removes rows up to midnight at the start
                        // of the 8th, while the read above accepts rows from the 9th at 15:00, so
                        // no row that could still be read is purged.
                        grava.SQL().Add(u"delete from KORVA.CACHE_CADASTRO where data <= trunc(sysdate()-2)"_s);
                        grava.ExecSQL();
                        // The same Query object runs three statements and Add appends lines, so
                        // the old text must be cleared before the next one.
                        grava.SQL().Clear();
                        grava.SQL().Add(u"delete from KORVA.CACHE_CADASTRO where cnpj = :pCNPJ and uf= :pUF"_s);
                        grava.ParamByName(u"pCNPJ"_s).SetAsString(documento);
                        grava.ParamByName(u"pUF"_s).SetAsString(uf);
                        grava.ExecSQL();
                        grava.SQL().Clear();
                        grava.SQL().Add(u"insert into KORVA.CACHE_CADASTRO(cnpj, uf, xml) values (:pCNPJ, :pUF, :pXML)"_s);
                        grava.ParamByName(u"pCNPJ"_s).SetAsString(documento);
                        grava.ParamByName(u"pUF"_s).SetAsString(uf);
                        grava.ParamByName(u"pXML"_s).SetAsString(r.XML);
                        grava.ExecSQL();
                    });
                } catch (const Error&) {
                }
            }
        }

        if (!FindString(u"EXCEPTION"_s, r.XML) && !FindString(u"EspdManNFeException"_s, r.XML)) {
            // Takes the first infCad only. That is enough for status 111; for 112 ConsultaCNPJ
            // ignores these fields and goes through the elements again from the XML.
            preencheRegistro(tag("infCad", r.XML), r, true);
            r.SituacaoRetorno = tag("cStat", r.XML);
            r.MotivoRetorno = tag("xMotivo", r.XML);
            r.CEP = soDigitos(r.CEP);
        } else {
            r.SituacaoCadastro.clear();
            r.SituacaoRetorno.clear();
            QString motivo = r.XML;
            // The longer marker has to go first: removal ignores case, so taking out EXCEPTION
            // first would leave EspdManNFe behind. EXCEPTION;EspdManNFeException;Falha ends up as
            // Falha.
            for (const QString& s : {u"EspdManNFeException"_s, u"EXCEPTION"_s, u"|"_s, u";"_s}) motivo.remove(s, Qt::CaseInsensitive);
            r.MotivoRetorno = motivo;
        }
    } catch (const Error& e) {
        r.SituacaoCadastro.clear();
        r.SituacaoRetorno.clear();
        r.MotivoRetorno = e.message();
    }
}

void TF_SEFAZ::mostra()
{
    // Reads XMLCadastro, so the callers fill it first. With street Rua A, number 10, district
    // Centro, city Santos and state SP the first choice reads Rua A 10 Centro Santos-SP.
    const TXMLCadastro& x = XMLCadastro;
    lblNome->setText(x.Nome);
    rbEnderecoSefaz->setText(x.Endereco + u" "_s + x.Numero + u" "_s + x.Bairro + u" "_s + x.Cidade + u"-"_s + x.UF);
    lblCep->setText(x.CEP);
}

// Returns 0 when the registration chosen is active, 1 for status 111 or 112 without an active
// choice, and -1 for any other status or none; resultado_ keeps the same value. Status 111 stands
// for one registration and 112 for several, which need a choice.
int TF_SEFAZ::ConsultaCNPJ(double CodigoEmpresa, const QString& CNPJ, const QString& UF)
{
    progresso(u"Incializando variáveis de ambiente"_s);
    Inicializa(CodigoEmpresa);
    tipo_ = TTipoDocumentoConsulta::tdCNPJ;
    documento_ = CNPJ;
    TXMLCadastro r;
    try {
        progresso(u"Manager eDoc Consultando Sefaz"_s);
        consultaCadastro(documento_, UF, r);
        XMLCadastro.XML = r.XML;
        progresso(u"Analisando retorno"_s);
        XMLCadastro.SituacaoRetorno = r.SituacaoRetorno;
        XMLCadastro.MotivoRetorno = r.MotivoRetorno;
        progresso(u"Retorno: "_s + XMLCadastro.SituacaoRetorno + u" - "_s + XMLCadastro.MotivoRetorno);
    } catch (const std::exception&) {
        XMLCadastro.SituacaoRetorno.clear();
        progresso(u"Conexão com eDoc falhou"_s);
    }

    if (XMLCadastro.SituacaoRetorno == u"111"_s) {
        const QString xml = XMLCadastro.XML, situacao = XMLCadastro.SituacaoRetorno, motivo = XMLCadastro.MotivoRetorno;
        XMLCadastro = r;
        XMLCadastro.XML = xml;
        XMLCadastro.SituacaoRetorno = situacao;
        XMLCadastro.MotivoRetorno = motivo;
        if (!XMLCadastro.CEP.isEmpty()) XMLCadastro.CEP = ComHifen(XMLCadastro.CEP);
        mostra();
        resultado_ = XMLCadastro.SituacaoCadastro == u"1"_s ? 0 : 1;
    } else if (XMLCadastro.SituacaoRetorno == u"112"_s) {
        // The state registration stored for this customer helps to pick among several. It stays
        // empty when the customer is not in the table, and then only an active registration ends
        // the loop.
        Query cliente;
        cliente.SQL().Add(u"select korva.so_numero(c.inscricao_estadual) inscricao_estadual"_s);
        cliente.SQL().Add(u"from korva_fin.cliente c"_s);
        cliente.SQL().Add(u"where korva.cnpj_sem_pontuacao(c.cgc) = korva.cnpj_sem_pontuacao(:CNPJ)"_s);
        cliente.ParamByName(u"CNPJ"_s).SetAsString(CNPJ);
        cliente.Open();
        const QString ieCliente = cliente.IsEmpty() ? QString() : cliente.Fields(0).AsString();
        resultado_ = 1;
        for (const QString& cad : elementosCadastro(XMLCadastro.XML)) {
            preencheRegistro(cad, XMLCadastro, false);
            if (FindString(u"<ender>"_s, cad)) XMLCadastro.CEP = ComHifen(tag("CEP", cad));
            mostra();
            const bool ativa = XMLCadastro.SituacaoCadastro == u"1"_s;
            // Stops at the first element that is active or is the customer's own. For inactive 123
            // followed by active 456, a customer with 123 stops at the first with result 1, while
            // any other goes on to 456 with result 0.
            if (ativa || (!ieCliente.isEmpty() && XMLCadastro.IE == ieCliente)) {
                resultado_ = ativa ? 0 : 1;
                break;
            }
        }
    } else {
        resultado_ = -1;
    }
    return resultado_;
}

int TF_SEFAZ::ConsultaNovoCNPJ(double CodigoEmpresa, const QString& CNPJ)
{
    codigoEmpresa_ = CodigoEmpresa;
    tipo_ = TTipoDocumentoConsulta::tdCNPJ;
    documento_ = CNPJ;
    // A dialog kept for the partner form's life must not hand back the last
    // partner's answer: each call starts with none, and only a confirmed one counts.
    Inicializa(CodigoEmpresa);
    const int modal = ShowModal();
    // btnProsseguirClick sets resultado_ as soon as an answer arrives, before the user confirms.
    // Closing the dialog without confirming therefore turns 0, 1 or 3 into -1, while 9 is passed
    // on as it is.
    const bool usavel = resultado_ == 0 || resultado_ == 1 || resultado_ == 3;
    if (usavel && modal != ui::mrOk) resultado_ = -1;
    return resultado_;
}

void TF_SEFAZ::FormShow()
{
    TF_BaseForm::FormShow();
    lblDocumento->setText(NomeDocumento());
    edtDocumento->SetText(documento_);
    rbEnderecoCep->setEnabled(true);
    rbEnderecoCep->setText(QString());
    rbEnderecoSefaz->SetChecked(true);
    btnConfirmar->setEnabled(false);
    pnlResultado->hide();
    // The layout has to take the hidden panel into account before the resize, or its old minimum
    // height could hold the window open. With a panel hint of 120 the height becomes 262 - 120 =
    // 142.
    layout()->activate();
    resize(width(), alturaProjetada_ - pnlResultado->sizeHint().height());
    cbUF->setFocus(Qt::OtherFocusReason);
}

void TF_SEFAZ::btnProsseguirClick(QObject* sender)
{
    (void)sender;
    ui::HourGlass espera;
    int resultado = ConsultaCNPJ(codigoEmpresa_, documento_, cbUF->Text());
    if (resultado == 0 || resultado == 1) {
        progresso(u"Validando CEP..."_s);
        if (!XMLCadastro.CEP.isEmpty()) {
            // -1 becomes 3, which still lets the user confirm the Sefaz address; 0 offers both
            // addresses; any other value is treated as a communication problem and becomes 9,
            // which cannot be confirmed.
            switch (F_CEP->Consulta(XMLCadastro.CEP)) {
            case -1:
                progresso(u"CEP não encontrado!"_s);
                rbEnderecoCep->setEnabled(false);
                rbEnderecoCep->setText(u"CEP não encontrado!"_s);
                resultado = 3;
                break;
            case 0: {
                progresso(u"Escolha o endereço e clique em \"Confirmar\"."_s);
                const auto& d = F_CEP->Dados;
                rbEnderecoCep->setEnabled(true);
                rbEnderecoCep->setText(d.Endereco + u" "_s + d.Bairro + u" "_s + d.Municipio + u"-"_s + d.UF);
                resultado = 0;
                break;
            }
            default:
                progresso(u"Problema de comunicação com WebService CEP. Verifique sua conexão com a Internet e tente consultar"
                          u" novamente."_s);
                resultado = 9;
                break;
            }
        }
    }
    resultado_ = resultado;
    if (resultado == 0 || resultado == 1 || resultado == 3) {
        pnlResultado->show();
        resize(width(), alturaProjetada_);
        btnConfirmar->setEnabled(true);
        return;
    }
    if (ui::Dialogs::MessageDlg(u"Deseja efetuar nova consulta?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes)
        cbUF->setFocus(Qt::OtherFocusReason);
    else
        SetModalResult(ui::mrCancel);
}

void TF_SEFAZ::btnConfirmarClick(QObject* sender)
{
    (void)sender;
    // A choice made in an earlier query can stay checked after the button is disabled for a CEP
    // not found, so both tests are needed; otherwise address data that does not belong to this
    // answer could be copied.
    if (rbEnderecoCep->isChecked() && rbEnderecoCep->isEnabled()) {
        const auto& d = F_CEP->Dados;
        XMLCadastro.Endereco = d.Endereco;
        XMLCadastro.Bairro = d.Bairro;
        XMLCadastro.Cidade = d.Municipio;
        XMLCadastro.UF = d.UF;
        // The house number belongs to the Sefaz address and no replacement is taken from F_CEP, so
        // keeping it would join it to another street.
        XMLCadastro.Numero.clear();
    }
    SetModalResult(ui::mrOk);
}

} // namespace korva::integration
