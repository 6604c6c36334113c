#include "platform/net/HttpClient.h"

#include "platform/core/InstallationSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QThread>

#include <curl/curl.h>

#include <cerrno>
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

QByteArray readSettingFile(const QString& file, const QString& what)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw NetworkError(NetworkFailure::Tls,
                           QStringLiteral("O arquivo %1 \"%2\" das configurações da instalação não pôde ser lido.").arg(what, file),
                           f.errorString());
    return f.readAll();
}

bool carriesCredentials(const HttpRequest& r)
{
    for (const auto& h : r.headers)
        if (h.first.compare("Authorization", Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool hasHeader(const HttpRequest& r, const char* name)
{
    for (const auto& h : r.headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

struct Proxy {
    QString scheme = QStringLiteral("http");
    QString host;
    int port = 0;
    QString user;
    QString password;

    // Host and port only: its credentials stay out of messages.
    QString name() const { return host + QLatin1Char(':') + QString::number(port); }
    QByteArray address() const
    {
        const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
        return (scheme + QStringLiteral("://") + h + QLatin1Char(':') + QString::number(port)).toUtf8();
    }
    bool http() const { return scheme == QLatin1String("http") || scheme == QLatin1String("https"); }
};

// The items of a no_proxy list, commas or blanks between them.
QStringList bypassItems(const QStringList& raw)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QStringList items;
    for (const QString& r : raw) items += r.split(separators, Qt::SkipEmptyParts);
    return items;
}

// The no_proxy rule as the environment variable has it: "*" for every host;
// a name for itself and every host under it ("empresa.com.br" takes
// "nfe.empresa.com.br", not "outraempresa.com.br"); an address, or a network
// in CIDR form ("10.0.0.0/8"), for an address. The decision is taken here
// rather than by libcurl so that a failure names the right party.
bool bypassed(const QStringList& items, QString host)
{
    host = host.toLower();
    if (host.endsWith(QLatin1Char('.'))) host.chop(1);
    const QHostAddress address(host);
    for (QString item : items) {
        item = item.toLower();
        if (item == QLatin1String("*")) return true;
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']'))) item = item.mid(1, item.size() - 2);
        if (!address.isNull()) {
            if (item.contains(QLatin1Char('/'))) {
                const auto subnet = QHostAddress::parseSubnet(item);
                if (!subnet.first.isNull() && address.isInSubnet(subnet)) return true;
            } else if (QHostAddress(item).isEqual(address)) {
                return true;
            }
            continue;
        }
        while (item.startsWith(QLatin1Char('.'))) item.remove(0, 1);
        if (item.endsWith(QLatin1Char('.'))) item.chop(1);
        if (!item.isEmpty() && (host == item || host.endsWith(QLatin1Char('.') + item))) return true;
    }
    return false;
}

QByteArray environment(std::initializer_list<const char*> names, const char** found = nullptr)
{
    for (const char* name : names) {
        const QByteArray v = qgetenv(name).trimmed();
        if (!v.isEmpty()) {
            if (found) *found = name;
            return v;
        }
    }
    return {};
}

// The environment's proxy for the address, as the common tools read it:
// http_proxy (lower case only: HTTP_PROXY may come from a web request's
// headers) or https_proxy, then all_proxy, and the hosts of no_proxy go
// straight.
std::optional<Proxy> systemProxyFor(const QUrl& url)
{
    const bool https = url.scheme().toLower() == QLatin1String("https");
    const char* variable = nullptr;
    const QByteArray value = https ? environment({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}, &variable)
                                   : environment({"http_proxy", "all_proxy", "ALL_PROXY"}, &variable);
    if (value.isEmpty()) return std::nullopt;
    if (bypassed(bypassItems({QString::fromLocal8Bit(environment({"no_proxy", "NO_PROXY"}))}), url.host())) return std::nullopt;
    QString text = QString::fromLocal8Bit(value);
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("http://"));
    const QUrl u(text);
    Proxy p;
    p.scheme = u.scheme().toLower();
    static const QStringList known{"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
    if (!u.isValid() || u.host().isEmpty() || !known.contains(p.scheme))
        throw NetworkError(NetworkFailure::Other,
                           QStringLiteral("O proxy da variável de ambiente %1 não é um endereço de proxy.").arg(QString::fromLatin1(variable)));
    p.host = u.host();
    p.port = u.port(p.scheme == QLatin1String("https") ? 443 : 1080);
    p.user = u.userName(QUrl::FullyDecoded);
    p.password = u.password(QUrl::FullyDecoded);
    return p;
}

// The installation's proxy for this address: none, the system's, or the one
// host and port it names, each with the hosts it leaves out.
std::optional<Proxy> proxyFor(const QUrl& url, const InstallationSettings& settings)
{
    const HttpProxySetting p = settings.httpProxy();
    switch (p.mode) {
    case HttpProxySetting::Mode::None:
        break;
    case HttpProxySetting::Mode::System:
        return systemProxyFor(url);
    case HttpProxySetting::Mode::Given:
        if (bypassed(bypassItems(p.bypass), url.host())) break;
        return Proxy{QStringLiteral("http"), p.host, p.port, p.user, p.password};
    case HttpProxySetting::Mode::Invalid:
        throw NetworkError(NetworkFailure::Other,
                           QStringLiteral("O proxy das configurações da instalação (net/proxy) não é \"none\", \"system\" nem servidor:porta."));
    }
    return std::nullopt;
}

[[noreturn]] void proxyFailure(const Proxy& proxy, const QUrl& url, const QString& text)
{
    throw NetworkError(NetworkFailure::Other,
                       QStringLiteral("O proxy %1 das configurações da instalação não levou a %2: %3").arg(proxy.name(), peer(url), text),
                       text);
}

// Once per process, whichever thread comes first. Never cleaned up: the
// module may be loaded again, and other code in the process may use libcurl.
void initialiseCurl()
{
    static const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
    if (result != CURLE_OK)
        throw NetworkError(NetworkFailure::Other, QStringLiteral("A biblioteca de rede (libcurl) não pôde ser iniciada."),
                           QString::fromUtf8(curl_easy_strerror(result)));
}

constexpr qsizetype maxReply = 64 * 1024 * 1024;

// One exchange: the handles, what the callbacks gather, and the bytes the
// handles point at while they run.
class Exchange {
public:
    Exchange() : easy(curl_easy_init()), multi(curl_multi_init()) {}
    ~Exchange()
    {
        if (added) curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    CURL* easy;
    CURLM* multi;
    curl_slist* headers = nullptr;
    bool added = false;
    char errorText[CURL_ERROR_SIZE] = {};

    // Set once the connection (TLS and tunnel included) is up: from then on
    // the idle time counts.
    bool requestOut = false;
    QElapsedTimer sinceLastByte;
    curl_off_t bytesSeen = 0;
    bool tooLarge = false;
    QByteArray reason;
    QByteArray body;

    static size_t onBody(char* data, size_t size, size_t count, void* self)
    {
        auto* x = static_cast<Exchange*>(self);
        const size_t n = size * count;
        if (x->body.size() + qsizetype(n) > maxReply) {
            x->tooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        x->body.append(data, qsizetype(n));
        x->sinceLastByte.restart();
        return n;
    }
    // The status line's reason phrase, the one part of the head libcurl's
    // header list leaves out; an interim 1xx answer's is replaced by the
    // final one's.
    static size_t onHeader(char* data, size_t size, size_t count, void* self)
    {
        auto* x = static_cast<Exchange*>(self);
        const size_t n = size * count;
        const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
        if (line.startsWith("HTTP/")) {
            const qsizetype sp1 = line.indexOf(' ');
            const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
            x->reason = sp2 < 0 ? QByteArray() : line.mid(sp2 + 1);
        }
        x->sinceLastByte.restart();
        return n;
    }
    static int onConnected(void* self, char*, char*, int, int)
    {
        auto* x = static_cast<Exchange*>(self);
        x->requestOut = true;
        x->sinceLastByte.restart();
        return CURL_PREREQFUNC_OK;
    }
    // Bytes of the request going out count as activity too.
    void noteProgress()
    {
        curl_off_t up = 0, down = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
        if (up + down != bytesSeen) {
            bytesSeen = up + down;
            sinceLastByte.restart();
        }
    }
};

template <typename T> void option(CURL* easy, CURLoption o, T value)
{
    if (curl_easy_setopt(easy, o, value) != CURLE_OK)
        throw NetworkError(NetworkFailure::Other, QStringLiteral("A biblioteca de rede (libcurl) recusou uma opção (%1).").arg(int(o)));
}

void blob(CURL* easy, CURLoption o, const QByteArray& bytes)
{
    curl_blob b{const_cast<char*>(bytes.constData()), size_t(bytes.size()), CURL_BLOB_COPY};
    option(easy, o, &b);
}

// The system's roots (libcurl's own bundle) and the installation's extra
// ones, as one bundle.
QByteArray rootsWithExtras(CURL* easy, const QStringList& extraFiles)
{
    QByteArray pem;
    const char* systemBundle = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle) {
        QFile f(QString::fromLocal8Bit(systemBundle));
        if (f.open(QIODevice::ReadOnly)) pem = f.readAll() + '\n';
    }
    for (const QString& file : extraFiles) pem += readSettingFile(file, QStringLiteral("de certificados raiz")) + '\n';
    return pem;
}

bool tlsFailure(CURLcode c)
{
    switch (c) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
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
    const std::optional<Proxy> proxy = proxyFor(url, settings);
    const bool clientIdentity = https && (!request.clientCertificateFile.isEmpty() || !request.clientKeyFile.isEmpty());

    initialiseCurl();
    Exchange x;
    if (!x.easy || !x.multi) throw NetworkError(NetworkFailure::Other, QStringLiteral("A biblioteca de rede (libcurl) não abriu uma conexão."));
    CURL* const h = x.easy;
    // Nothing printed, nothing kept or reused between calls, nothing sent
    // twice behind the caller's back, and no redirect followed: a 3xx is a
    // reply like any other.
    option(h, CURLOPT_ERRORBUFFER, x.errorText);
    option(h, CURLOPT_VERBOSE, 0L);
    option(h, CURLOPT_NOPROGRESS, 1L);
    option(h, CURLOPT_NOSIGNAL, 1L);
    option(h, CURLOPT_PROTOCOLS_STR, "http,https");
    option(h, CURLOPT_FOLLOWLOCATION, 0L);
    option(h, CURLOPT_FORBID_REUSE, 1L);
    option(h, CURLOPT_FRESH_CONNECT, 1L);
    option(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The path's bytes as given: "//webhooks/familia" and "/a/./b" go out so.
    option(h, CURLOPT_PATH_AS_IS, 1L);
    const QByteArray address = url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    option(h, CURLOPT_URL, address.constData());
    option(h, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
    // The body as it came, whatever Content-Encoding the peer names.
    option(h, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    option(h, CURLOPT_USERAGENT, "Korva");

    // The caller's headers replace libcurl's own of the same name; the ones
    // libcurl would add on its own for a body (a form's Content-Type, an
    // "Expect: 100-continue" wait) are left out.
    for (const auto& [name, value] : request.headers) {
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        x.headers = curl_slist_append(x.headers, line.constData());
    }
    if (!hasHeader(request, "Expect")) x.headers = curl_slist_append(x.headers, "Expect:");
    if (!hasHeader(request, "Connection")) x.headers = curl_slist_append(x.headers, "Connection: close");
    const bool withBody = !request.body.isEmpty() || (request.method != "GET" && request.method != "HEAD");
    if (withBody && !hasHeader(request, "Content-Type")) x.headers = curl_slist_append(x.headers, "Content-Type:");
    option(h, CURLOPT_HTTPHEADER, x.headers);
    // Those headers go to the peer only, never in a CONNECT to the proxy.
    option(h, CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));

    if (request.method == "HEAD") {
        option(h, CURLOPT_NOBODY, 1L);
    } else if (!withBody) {
        option(h, CURLOPT_HTTPGET, 1L);
    } else {
        option(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        option(h, CURLOPT_POSTFIELDS, request.body.constData());
        if (request.method != "POST") option(h, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    // Always verified, chain and host name, also through a tunnel.
    option(h, CURLOPT_SSL_VERIFYPEER, 1L);
    option(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (https) {
        const QStringList extraRoots = settings.extraRootFiles();
        if (!extraRoots.isEmpty()) blob(h, CURLOPT_CAINFO_BLOB, rootsWithExtras(h, extraRoots));
        // Both files there and readable: a half-configured client identity
        // fails here rather than as a vague handshake error.
        if (clientIdentity) {
            blob(h, CURLOPT_SSLCERT_BLOB, readSettingFile(request.clientCertificateFile, QStringLiteral("do certificado do cliente")));
            blob(h, CURLOPT_SSLKEY_BLOB, readSettingFile(request.clientKeyFile, QStringLiteral("da chave do cliente")));
            option(h, CURLOPT_SSLCERTTYPE, "PEM");
            option(h, CURLOPT_SSLKEYTYPE, "PEM");
        }
    }

    // Plain "http" goes to an HTTP proxy with the whole address, "https"
    // through a CONNECT tunnel; the proxy's credentials go to the proxy alone,
    // offered from the start (a refused password fails the call). The
    // environment is read above, never by libcurl on its own.
    if (proxy) {
        option(h, CURLOPT_PROXY, proxy->address().constData());
        option(h, CURLOPT_NOPROXY, "");
        if (!proxy->user.isEmpty()) {
            const QByteArray user = proxy->user.toUtf8(), password = proxy->password.toUtf8();
            option(h, CURLOPT_PROXYUSERNAME, user.constData());
            option(h, CURLOPT_PROXYPASSWORD, password.constData());
            option(h, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
        option(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    } else {
        option(h, CURLOPT_PROXY, "");
    }

    option(h, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
    option(h, CURLOPT_WRITEDATA, &x);
    option(h, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    option(h, CURLOPT_HEADERDATA, &x);
    option(h, CURLOPT_PREREQFUNCTION, &Exchange::onConnected);
    option(h, CURLOPT_PREREQDATA, &x);

    if (curl_multi_add_handle(x.multi, h) != CURLM_OK)
        throw NetworkError(NetworkFailure::Other, QStringLiteral("A biblioteca de rede (libcurl) não abriu uma conexão."));
    x.added = true;

    // The wait keeps the thread's events going (windows painted, timers run)
    // in short steps; on the user-interface thread what the user types or
    // clicks meanwhile is dropped.
    QCoreApplication* const app = QCoreApplication::instance();
    InputSwallower swallower;
    const bool onUiThread = qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
    if (onUiThread) app->installEventFilter(&swallower);
    bool idleTimedOut = false;
    CURLMcode loopFailure = CURLM_OK;
    for (;;) {
        int running = 0;
        loopFailure = curl_multi_perform(x.multi, &running);
        if (loopFailure != CURLM_OK || running == 0) break;
        if (x.requestOut) {
            x.noteProgress();
            if (x.sinceLastByte.elapsed() >= idleMs) {
                idleTimedOut = true;
                break;
            }
        }
        loopFailure = curl_multi_poll(x.multi, nullptr, 0, 10, nullptr);
        if (loopFailure != CURLM_OK) break;
        if (app) QCoreApplication::processEvents();
    }
    if (onUiThread) {
        // What the windowing system queued during the wait is dropped too.
        QCoreApplication::processEvents();
        app->removeEventFilter(&swallower);
    }

    if (idleTimedOut)
        throw NetworkError(NetworkFailure::Timeout, QStringLiteral("%1 não respondeu em %2 s.").arg(peer(url)).arg(idleMs / 1000.0));
    if (loopFailure != CURLM_OK)
        throw NetworkError(NetworkFailure::Other, QStringLiteral("Falha na comunicação com %1: %2").arg(peer(url), QString::fromUtf8(curl_multi_strerror(loopFailure))));
    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(x.multi, &queued))
        if (m->msg == CURLMSG_DONE) result = m->data.result;

    if (result == CURLE_OK) {
        HttpReply reply;
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        reply.status = int(status);
        reply.reason = x.reason;
        reply.body = std::move(x.body);
        for (curl_header* prev = nullptr; (prev = curl_easy_nextheader(h, CURLH_HEADER, -1, prev));)
            reply.headers.append({QByteArray(prev->name), QByteArray(prev->value)});
        // The proxy refused its credentials: not the peer's answer.
        if (proxy && proxy->http() && !https && reply.status == 407)
            proxyFailure(*proxy, url, QString::fromLatin1("407 " + reply.reason));
        return reply;
    }

    QString technical = QString::fromUtf8(x.errorText[0] ? x.errorText : curl_easy_strerror(result)).trimmed();
    if (proxy && !proxy->password.isEmpty()) technical.replace(proxy->password, QStringLiteral("***"));
    long connectCode = 0, osError = 0;
    curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osError);
    if (x.tooLarge)
        throw NetworkError(NetworkFailure::Other, QStringLiteral("A resposta de %1 passa de %2 MB.").arg(peer(url)).arg(maxReply / (1024 * 1024)));
    // Up to the tunnel or the first byte of the request the connection was the
    // proxy's: the peer behind it answers with a status. Only a proxy's own
    // TLS (an https proxy) fails before the tunnel; a SOCKS proxy's peer may.
    if (proxy) {
        const bool beforeTunnel = !x.requestOut && connectCode == 0;
        if (result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_PROXY || (connectCode != 0 && connectCode / 100 != 2)
            || (beforeTunnel && result != CURLE_OPERATION_TIMEDOUT && result != CURLE_COULDNT_RESOLVE_HOST
                && (!tlsFailure(result) || proxy->scheme == QLatin1String("https"))))
            proxyFailure(*proxy, url, technical);
    }
    if (result == CURLE_SSL_CERTPROBLEM && clientIdentity)
        throw NetworkError(NetworkFailure::Tls,
                           QStringLiteral("O certificado do cliente \"%1\" ou sua chave não é um PEM válido.").arg(request.clientCertificateFile),
                           technical);
    if (tlsFailure(result))
        throw NetworkError(NetworkFailure::Tls, QStringLiteral("O certificado de %1 não foi aceito: %2").arg(peer(url), technical), technical);
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        throw NetworkError(NetworkFailure::HostNotFound, QStringLiteral("Servidor não encontrado: %1.").arg(url.host()), technical);
    case CURLE_COULDNT_CONNECT:
        if (osError == ECONNREFUSED)
            throw NetworkError(NetworkFailure::Refused, QStringLiteral("Conexão recusada por %1.").arg(peer(url)), technical);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        throw NetworkError(NetworkFailure::Timeout,
                           x.requestOut ? QStringLiteral("Tempo esgotado na comunicação com %1.").arg(peer(url))
                                        : QStringLiteral("Tempo esgotado ao conectar a %1 (%2 s).").arg(peer(url)).arg(connectMs / 1000.0),
                           technical);
    case CURLE_GOT_NOTHING:
        throw NetworkError(NetworkFailure::Other, QStringLiteral("%1 fechou a conexão sem responder.").arg(peer(url)), technical);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING:
        throw NetworkError(NetworkFailure::Other, QStringLiteral("%1 respondeu algo que não é HTTP.").arg(peer(url)), technical);
    default:
        break;
    }
    throw NetworkError(NetworkFailure::Other, QStringLiteral("Falha na comunicação com %1: %2").arg(peer(url), technical), technical);
}

} // namespace korva::platform::net
