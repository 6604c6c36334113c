#include "platform/net/HttpClient.h"

#include "platform/core/InstallationSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <optional>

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
// click on "&Grava" must not start a second save once the first returns.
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

bool isHttpProxy(const QNetworkProxy& p)
{
    return p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::HttpCachingProxy;
}

// The installation's proxy for this address: none, the system's (the
// http_proxy, https_proxy and no_proxy variables on Linux), or the one host
// and port it names.
QNetworkProxy proxyFor(const QUrl& url, const InstallationSettings& settings)
{
    const HttpProxySetting p = settings.httpProxy();
    switch (p.mode) {
    case HttpProxySetting::Mode::None:
        break;
    case HttpProxySetting::Mode::System:
        // The first the socket can use; the list ends with "no proxy".
        for (const QNetworkProxy& found : QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url)))
            if (isHttpProxy(found) || found.type() == QNetworkProxy::Socks5Proxy) return found;
        break;
    case HttpProxySetting::Mode::Given:
        return QNetworkProxy(QNetworkProxy::HttpProxy, p.host, p.port, p.user, p.password);
    case HttpProxySetting::Mode::Invalid:
        throw NetworkError(NetworkFailure::Other,
                           QStringLiteral("O proxy das configurações da instalação (net/proxy) não é \"none\", \"system\" nem servidor:porta."));
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

// The proxy's host and port only: its credentials stay out of messages.
[[noreturn]] void proxyFailure(const QNetworkProxy& proxy, const QUrl& url, const QString& text)
{
    throw NetworkError(NetworkFailure::Other,
                       QStringLiteral("O proxy %1:%2 das configurações da instalação não levou a %3: %4")
                           .arg(proxy.hostName())
                           .arg(proxy.port())
                           .arg(peer(url), text),
                       text);
}

} // namespace

namespace {

constexpr qsizetype maxReply = 64 * 1024 * 1024;

// Reads one HTTP/1.1 response as it arrives. done() once it is whole.
class ReplyParser {
public:
    // False when the bytes are not HTTP.
    bool feed(const QByteArray& bytes, bool noBody)
    {
        buffer_ += bytes;
        for (;;) {
            if (!headed_) {
                const qsizetype end = buffer_.indexOf("\r\n\r\n");
                if (end < 0) return buffer_.size() < 65536;
                if (!head(buffer_.left(end))) return false;
                buffer_.remove(0, end + 4);
                // An interim 1xx answer is followed by the real one.
                if (reply.status >= 100 && reply.status < 200) {
                    headed_ = false;
                    reply = HttpReply();
                    continue;
                }
                headed_ = true;
                if (noBody || reply.status == 204 || reply.status == 304) {
                    complete_ = true;
                    return true;
                }
            }
            return body();
        }
    }
    // The peer closed: a body without a length ends here.
    bool closed()
    {
        if (headed_ && !chunked_ && length_ < 0) {
            reply.body += buffer_;
            buffer_.clear();
            complete_ = true;
        }
        return complete_;
    }
    bool done() const { return complete_; }
    bool started() const { return headed_ || !buffer_.isEmpty(); }

    HttpReply reply;

private:
    bool head(const QByteArray& text)
    {
        const QList<QByteArray> lines = text.split('\n');
        const QByteArray status = lines.value(0).trimmed();
        if (!status.startsWith("HTTP/1.")) return false;
        const qsizetype sp1 = status.indexOf(' ');
        const qsizetype sp2 = status.indexOf(' ', sp1 + 1);
        bool ok = false;
        reply.status = status.mid(sp1 + 1, sp2 < 0 ? -1 : sp2 - sp1 - 1).toInt(&ok);
        if (sp1 < 0 || !ok) return false;
        reply.reason = sp2 < 0 ? QByteArray() : status.mid(sp2 + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            reply.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        chunked_ = reply.header("Transfer-Encoding").toLower().contains("chunked");
        const QByteArray len = reply.header("Content-Length");
        length_ = chunked_ || len.isEmpty() ? -1 : len.toLongLong(&ok);
        return chunked_ || len.isEmpty() || (ok && length_ >= 0);
    }

    bool body()
    {
        if (!chunked_) {
            if (length_ >= 0 && buffer_.size() >= length_) {
                reply.body = buffer_.left(length_);
                complete_ = true;
            }
            return buffer_.size() <= maxReply;
        }
        for (;;) {
            const qsizetype eol = buffer_.indexOf("\r\n");
            if (eol < 0) return buffer_.size() < 1024;
            bool ok = false;
            const qint64 size = buffer_.left(eol).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) return false;
            if (size == 0) {
                complete_ = true;
                return true;
            }
            if (buffer_.size() < eol + 2 + size + 2) return reply.body.size() + buffer_.size() <= maxReply;
            reply.body += buffer_.mid(eol + 2, size);
            buffer_.remove(0, eol + 2 + size + 2);
        }
    }

    QByteArray buffer_;
    bool headed_ = false;
    bool chunked_ = false;
    bool complete_ = false;
    qint64 length_ = -1;
};

// Through an HTTP proxy a plain "http" request names the whole address (the
// absolute form) and carries the proxy's credentials, when it has them, from
// the start: answering a 407 would mean sending the body again.
QByteArray requestText(const HttpRequest& r, const QNetworkProxy* httpProxy)
{
    const QUrl& url = r.url;
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const bool https = url.scheme().toLower() == QLatin1String("https");
    QByteArray host = QUrl::toAce(url.host());
    if (url.host().contains(QLatin1Char(':'))) host = '[' + host + ']';
    if (url.port() > 0 && url.port() != (https ? 443 : 80)) host += ':' + QByteArray::number(url.port());
    if (httpProxy) target = "http://" + host + target;

    QByteArray out = r.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (httpProxy && !httpProxy->user().isEmpty())
        out += "Proxy-Authorization: Basic " + (httpProxy->user() + QLatin1Char(':') + httpProxy->password()).toUtf8().toBase64() + "\r\n";
    bool accept = false, agent = false;
    for (const auto& [name, value] : r.headers) {
        out += name + ": " + value + "\r\n";
        accept = accept || name.compare("Accept", Qt::CaseInsensitive) == 0;
        agent = agent || name.compare("User-Agent", Qt::CaseInsensitive) == 0;
    }
    if (!accept) out += "Accept: */*\r\n";
    if (!agent) out += "User-Agent: Korva\r\n";
    if (!r.body.isEmpty() || (r.method != "GET" && r.method != "HEAD"))
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + r.body;
}

} // namespace

HttpReply HttpClient::send(const HttpRequest& request)
{
    const QUrl& url = request.url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw NetworkError(NetworkFailure::Other, QStringLiteral("Endereço inválido: \"%1\".").arg(url.toString(QUrl::RemoveUserInfo)));
    const InstallationSettings& settings = InstallationSettings::current();
    if (scheme == QLatin1String("http") && carriesCredentials(request)
        && !settings.plainHttpCredentialHosts().contains(url.host(), Qt::CaseInsensitive))
        throw NetworkError(NetworkFailure::Other,
                           QStringLiteral("Credenciais não são enviadas sem TLS (http) para %1: use https ou permita o servidor nas configurações da instalação.")
                               .arg(peer(url)));
    const bool https = scheme == QLatin1String("https");
    const int connectMs = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : settings.httpConnectTimeoutMs();
    const int idleMs = request.idleTimeoutMs > 0 ? request.idleTimeoutMs : settings.httpIdleTimeoutMs();
    const quint16 port = quint16(url.port(https ? 443 : 80));
    const QNetworkProxy proxy = proxyFor(url, settings);
    const bool proxied = proxy.type() != QNetworkProxy::NoProxy;
    // Plain "http" goes to an HTTP proxy as a request of its own; "https"
    // through it is a CONNECT tunnel the socket opens, with the proxy's
    // credentials offered once (a refused password fails the call), and the
    // certificate is still verified against the peer's name.
    const bool absoluteForm = !https && isHttpProxy(proxy);

    // A socket per call: nothing outlives the exchange, and nothing is sent
    // twice (a request is never retried behind the caller's back).
    QSslSocket socket;
    if (absoluteForm || !proxied) socket.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else if (isHttpProxy(proxy))
        socket.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.hostName(), proxy.port(), proxy.user(), proxy.password()));
    else socket.setProxy(proxy);
    if (https) {
        QSslConfiguration tls = tlsConfiguration();
        tls.setProtocol(QSsl::SecureProtocols);
        if (!request.clientCertificateFile.isEmpty() || !request.clientKeyFile.isEmpty())
            setClientCertificate(tls, request.clientCertificateFile, request.clientKeyFile);
        socket.setSslConfiguration(tls);
        socket.setPeerVerifyName(url.host());
    }

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    ReplyParser parser;
    const bool noBody = request.method == "HEAD";
    bool timedOut = false, sent = false, malformed = false;
    std::optional<QAbstractSocket::SocketError> failure;
    QString failureText;

    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    const auto ready = [&] {
        sent = true;
        socket.write(requestText(request, absoluteForm ? &proxy : nullptr));
        timer.start(idleMs);
    };
    if (https) QObject::connect(&socket, &QSslSocket::encrypted, &loop, ready);
    else QObject::connect(&socket, &QAbstractSocket::connected, &loop, ready);
    QObject::connect(&socket, &QAbstractSocket::bytesWritten, &loop, [&] { timer.start(idleMs); });
    QObject::connect(&socket, &QIODevice::readyRead, &loop, [&] {
        timer.start(idleMs);
        if (!parser.feed(socket.readAll(), noBody)) {
            malformed = true;
            loop.quit();
        } else if (parser.done()) {
            loop.quit();
        }
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        // The peer closing after a body without a length is the body's end.
        if (e == QAbstractSocket::RemoteHostClosedError && parser.closed()) {
            loop.quit();
            return;
        }
        if (!failure) {
            failure = e;
            failureText = socket.errorString();
        }
        loop.quit();
    });
    QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, [&] {
        parser.closed();
        loop.quit();
    });

    timer.start(connectMs);
    if (https) socket.connectToHostEncrypted(url.host(), port);
    else if (absoluteForm) socket.connectToHost(proxy.hostName(), proxy.port());
    else socket.connectToHost(url.host(), port);

    InputSwallower swallower;
    const bool onUiThread = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                            && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (onUiThread) QCoreApplication::instance()->installEventFilter(&swallower);
    if (!failure) loop.exec();
    if (onUiThread) {
        // What the windowing system queued during the wait is dropped too.
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(&swallower);
    }
    timer.stop();
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();

    if (parser.done()) {
        if (absoluteForm && parser.reply.status == 407)
            proxyFailure(proxy, url, QString::fromLatin1("407 " + parser.reply.reason));
        return parser.reply;
    }
    if (timedOut)
        throw NetworkError(NetworkFailure::Timeout,
                           sent ? QStringLiteral("%1 não respondeu em %2 s.").arg(peer(url)).arg(idleMs / 1000.0)
                                : QStringLiteral("Tempo esgotado ao conectar a %1 (%2 s).").arg(peer(url)).arg(connectMs / 1000.0));
    if (malformed)
        throw NetworkError(NetworkFailure::Other, QStringLiteral("%1 respondeu algo que não é HTTP.").arg(peer(url)));
    const QAbstractSocket::SocketError error = failure.value_or(QAbstractSocket::RemoteHostClosedError);
    switch (error) {
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        proxyFailure(proxy, url, failureText);
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
        // The connection was the proxy's: the peer behind it answers with a status.
        if (absoluteForm) proxyFailure(proxy, url, failureText);
        break;
    default:
        break;
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        throw NetworkError(NetworkFailure::Refused, QStringLiteral("Conexão recusada por %1.").arg(peer(url)), failureText);
    case QAbstractSocket::HostNotFoundError:
        throw NetworkError(NetworkFailure::HostNotFound, QStringLiteral("Servidor não encontrado: %1.").arg(url.host()), failureText);
    case QAbstractSocket::SocketTimeoutError:
        throw NetworkError(NetworkFailure::Timeout, QStringLiteral("Tempo esgotado na comunicação com %1.").arg(peer(url)), failureText);
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        throw NetworkError(NetworkFailure::Tls, QStringLiteral("O certificado de %1 não foi aceito: %2").arg(peer(url), failureText),
                           failureText);
    case QAbstractSocket::RemoteHostClosedError:
        throw NetworkError(NetworkFailure::Other,
                           QStringLiteral("%1 fechou a conexão sem responder.").arg(peer(url)), failureText);
    default:
        throw NetworkError(NetworkFailure::Other, QStringLiteral("Falha na comunicação com %1: %2").arg(peer(url), failureText),
                           failureText);
    }
}

} // namespace korva::platform::net
