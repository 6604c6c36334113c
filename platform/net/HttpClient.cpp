#include "platform/net/HttpClient.h"

#include "platform/core/InstallationSettings.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <memory>

namespace korva::platform::net {

HttpRequest& HttpRequest::basicAuth(const QString& user, const QString& password)
{
    return header("Authorization", "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
}

QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

namespace {

// Swallows what the user types or clicks while a request waits: a second
// click on "&Grava" must not start a second save once the first returns, and
// the window system's close button must not close a modal screen under the
// call that is still using it.
class InputSwallower : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            return e->spontaneous();
        default:
            return false;
        }
    }
};

QString peer(const QUrl& url)
{
    return url.host() + QLatin1Char(':') + QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

QSslConfiguration tlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::SecureProtocols);
    QList<QSslCertificate> roots = tls.caCertificates();
    for (const QString& file : InstallationSettings::current().extraRootFiles()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw NetworkError(NetworkFailure::Tls,
                               QStringLiteral("O arquivo de certificados raiz \"%1\" das configurações da instalação não pôde ser lido.").arg(file),
                               f.errorString());
        roots += QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    }
    tls.setCaCertificates(roots);
    return tls;
}

QByteArray readPem(const QString& file, const char* what)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw NetworkError(NetworkFailure::Tls,
                           QStringLiteral("O arquivo %1 \"%2\" das configurações da instalação não pôde ser lido.")
                               .arg(QString::fromLatin1(what), file),
                           f.errorString());
    return f.readAll();
}

// The certificate and key must both be there and readable: a half-configured
// client identity fails here rather than as a vague handshake error.
void setClientCertificate(QSslConfiguration& tls, const QString& certFile, const QString& keyFile)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromData(readPem(certFile, "do certificado do cliente"), QSsl::Pem);
    const QByteArray keyPem = readPem(keyFile, "da chave do cliente");
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull())
        throw NetworkError(NetworkFailure::Tls,
                           QStringLiteral("O certificado do cliente \"%1\" ou sua chave não é um PEM válido.").arg(certFile));
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
}

bool carriesCredentials(const HttpRequest& r)
{
    for (const auto& h : r.headers)
        if (h.first.compare("Authorization", Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The installation's proxy for this address: none, the system's (the usual
// environment variables on Linux), or the one host and port it names.
QNetworkProxy proxyFor(const QUrl& url, const InstallationSettings& settings)
{
    const HttpProxySetting p = settings.httpProxy();
    switch (p.mode) {
    case HttpProxySetting::Mode::None:
        break;
    case HttpProxySetting::Mode::System: {
        const QList<QNetworkProxy> found = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
        return found.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : found.first();
    }
    case HttpProxySetting::Mode::Given:
        return QNetworkProxy(QNetworkProxy::HttpProxy, p.host, p.port, p.user, p.password);
    case HttpProxySetting::Mode::Invalid:
        throw NetworkError(NetworkFailure::Other,
                           QStringLiteral("O proxy das configurações da instalação (net/proxy) não é \"none\", \"system\" nem servidor:porta."));
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

QString proxyName(const QNetworkProxy& proxy)
{
    return proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
}

// The body of a request, readable once: Qt's HTTP layer resends a request
// whose connection dropped before the answer, and a save must not be sent
// twice behind the caller's back, so a second start fails instead.
class OnceBody : public QIODevice {
public:
    explicit OnceBody(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    bool reset() override { return !read_ && QIODevice::reset(); }
    bool seek(qint64 pos) override { return (!read_ || pos == QIODevice::pos()) && QIODevice::seek(pos); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(data_.size()) - pos());
        if (n <= 0) return 0;
        read_ = true;
        memcpy(out, data_.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    bool read_ = false;
};

constexpr qint64 maxReply = 64 * 1024 * 1024;

// A transport failure (no HTTP answer at all) as opposed to an HTTP status,
// which Qt reports as an error too.
bool noAnswer(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ConnectionRefusedError && e <= QNetworkReply::UnknownProxyError)
           || e == QNetworkReply::ProtocolUnknownError || e == QNetworkReply::ProtocolFailure;
}

[[noreturn]] void fail(QNetworkReply::NetworkError e, const QUrl& url, const QNetworkProxy& proxy, const QString& text)
{
    // Through a proxy the connection is the proxy's: a peer that is down
    // behind it answers with a status, and a refusal is the proxy's own.
    const bool proxied = proxy.type() != QNetworkProxy::NoProxy;
    if (proxied && (e == QNetworkReply::ConnectionRefusedError || e == QNetworkReply::HostNotFoundError))
        e = QNetworkReply::ProxyConnectionRefusedError;
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
        throw NetworkError(NetworkFailure::Refused, QStringLiteral("Conexão recusada por %1.").arg(peer(url)), text);
    case QNetworkReply::HostNotFoundError:
        throw NetworkError(NetworkFailure::HostNotFound, QStringLiteral("Servidor não encontrado: %1.").arg(url.host()), text);
    case QNetworkReply::TimeoutError:
        throw NetworkError(NetworkFailure::Timeout, QStringLiteral("Tempo esgotado na comunicação com %1.").arg(peer(url)), text);
    case QNetworkReply::SslHandshakeFailedError:
        throw NetworkError(NetworkFailure::Tls, QStringLiteral("O certificado de %1 não foi aceito: %2").arg(peer(url), text), text);
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        throw NetworkError(NetworkFailure::Other, QStringLiteral("%1 fechou a conexão sem responder.").arg(peer(url)), text);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        // The proxy's host and port only: its credentials stay out of messages.
        throw NetworkError(NetworkFailure::Other,
                           QStringLiteral("O proxy %1 das configurações da instalação não levou a %2: %3")
                               .arg(proxyName(proxy), peer(url), text),
                           text);
    default:
        throw NetworkError(NetworkFailure::Other, QStringLiteral("Falha na comunicação com %1: %2").arg(peer(url), text), text);
    }
}

} // namespace

HttpReply HttpClient::send(const HttpRequest& request)
{
    QUrl url = request.url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw NetworkError(NetworkFailure::Other, QStringLiteral("Endereço inválido: \"%1\".").arg(url.toString(QUrl::RemoveUserInfo)));
    // Credentials go only in the headers the caller gives, never from the address.
    url.setUserInfo({});
    const InstallationSettings& settings = InstallationSettings::current();
    if (scheme == QLatin1String("http") && carriesCredentials(request)
        && !settings.plainHttpCredentialHosts().contains(url.host(), Qt::CaseInsensitive))
        throw NetworkError(NetworkFailure::Other,
                           QStringLiteral("Credenciais não são enviadas sem TLS (http) para %1: use https ou permita o servidor nas configurações da instalação.")
                               .arg(peer(url)));
    const bool https = scheme == QLatin1String("https");
    const int connectMs = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : settings.httpConnectTimeoutMs();
    const int idleMs = request.idleTimeoutMs > 0 ? request.idleTimeoutMs : settings.httpIdleTimeoutMs();

    QNetworkRequest wire(url);
    // A 3xx is a reply like any other.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Nothing is cached, and no cookie or credential is kept or offered.
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    bool accept = false, agent = false;
    for (const auto& [name, value] : request.headers) {
        wire.setRawHeader(name, value);
        accept = accept || name.compare("Accept", Qt::CaseInsensitive) == 0;
        agent = agent || name.compare("User-Agent", Qt::CaseInsensitive) == 0;
    }
    if (!accept) wire.setRawHeader("Accept", "*/*");
    if (!agent) wire.setRawHeader("User-Agent", "Korva");
    if (https) {
        QSslConfiguration tls = tlsConfiguration();
        if (!request.clientCertificateFile.isEmpty() || !request.clientKeyFile.isEmpty())
            setClientCertificate(tls, request.clientCertificateFile, request.clientKeyFile);
        wire.setSslConfiguration(tls);
    }

    // A manager per call: nothing outlives the exchange (connections, TLS
    // sessions, credentials), and nothing is sent twice behind the caller's back.
    QNetworkAccessManager manager;
    const QNetworkProxy proxy = proxyFor(url, settings);
    manager.setProxy(proxy);
    manager.setAutoDeleteReplies(false);
    // A plain "http" request goes to the proxy itself: its credentials go
    // with it, as a 407 would need the body sent again.
    if (!https && proxy.type() == QNetworkProxy::HttpProxy && !proxy.user().isEmpty())
        wire.setRawHeader("Proxy-Authorization",
                          "Basic " + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64());
    // The tunnel for "https" asks for the proxy's credentials: offered once,
    // so a proxy that refuses them fails the call instead of asking again.
    int proxyAsked = 0;
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired, &manager,
                     [&](const QNetworkProxy& asking, QAuthenticator* authenticator) {
                         if (proxyAsked++ > 0 || asking.user().isEmpty()) return;
                         authenticator->setUser(asking.user());
                         authenticator->setPassword(asking.password());
                     });

    // A look-up (GET or HEAD without a body) may be resent by Qt once on a
    // dropped connection; anything with a body goes once.
    OnceBody body(request.body);
    std::unique_ptr<QNetworkReply> reply;
    if (request.method == "GET" && request.body.isEmpty()) reply.reset(manager.get(wire));
    else if (request.method == "HEAD") reply.reset(manager.head(wire));
    else reply.reset(manager.sendCustomRequest(wire, request.method, &body));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false, sent = false, tooLarge = false;
    QString tlsErrors;

    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    const auto alive = [&] {
        if (sent) timer.start(idleMs);
    };
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &loop, [&] {
        sent = true;
        timer.start(idleMs);
    });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, alive);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, alive);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        alive();
        if (received > maxReply) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors) tlsErrors += (tlsErrors.isEmpty() ? QString() : QStringLiteral("; ")) + e.errorString();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    timer.start(connectMs);
    InputSwallower swallower;
    const bool onUiThread = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                            && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (onUiThread) QCoreApplication::instance()->installEventFilter(&swallower);
    if (!reply->isFinished()) loop.exec();
    if (onUiThread) {
        // What the windowing system queued during the wait is dropped too.
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(&swallower);
    }
    timer.stop();
    QObject::disconnect(reply.get(), nullptr, &loop, nullptr);

    if (timedOut)
        throw NetworkError(NetworkFailure::Timeout,
                           sent ? QStringLiteral("%1 não respondeu em %2 s.").arg(peer(url)).arg(idleMs / 1000.0)
                                : QStringLiteral("Tempo esgotado ao conectar a %1 (%2 s).").arg(peer(url)).arg(connectMs / 1000.0));
    if (tooLarge)
        throw NetworkError(NetworkFailure::Other, QStringLiteral("A resposta de %1 passa de %2 MB.").arg(peer(url)).arg(maxReply >> 20));

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (noAnswer(error) || !status.isValid()) {
        QString text = reply->errorString();
        if (!tlsErrors.isEmpty()) text += QStringLiteral(" (") + tlsErrors + QLatin1Char(')');
        fail(error, url, proxy, text);
    }

    HttpReply out;
    out.status = status.toInt();
    out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto& [name, value] : reply->rawHeaderPairs()) out.headers.append({name, value});
    out.body = reply->readAll();
    return out;
}

} // namespace korva::platform::net
