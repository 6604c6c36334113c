/*
 * Runs a scripted HTTP or HTTPS server on a thread of its own, with short-lived certificates made
 * by the openssl program. Each connection gets an Exchange, which gathers one request, takes a
 * reply from Private::next() and closes after sending it. Queued replies go out first, in order,
 * then the default one. The script, the recorded requests and the callback are shared between the
 * test thread and the server thread under one mutex, while the certificate and key are loaded
 * before the thread starts.
 */
#include "tests/support/StandInServer.h"

#include "platform/core/InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <stdexcept>

namespace korva::test {

// The name is compared without regard to case and the first match wins; a missing header gives an
// empty array.
QByteArray StandInRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

namespace {

// ---- certificates, made once per test process ------------------------------

struct Certificates {
    // Deletes the directory with its keys when destroyed, which for the static instance is at
    // process exit.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Runs openssl with workDir as its directory, so the callers pass bare file names. Throws with the
// program's merged output if it cannot start, takes over 30 seconds or ends with a code other than
// 0.
void openssl(const QString& workDir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("openssl " + args.join(' ').toStdString() + " failed: " + p.readAll().toStdString());
}

// Makes a self-signed certificate. The CA:TRUE and keyCertSign extensions let it count as an
// issuer when a chain is checked, and -nodes leaves the key without a passphrase, so nothing
// prompts for one.
void makeCa(const QString& dir, const QString& name, const QString& cn)
{
    openssl(dir, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", name + ".key", "-out", name + ".pem", "-days", "30", "-subj", "/CN=" + cn,
                  "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

// Works in two steps: a new key with a signing request, then a certificate signed by the files of
// `ca`, which must exist by then. `san` holds the names a peer checks, and `usage` says whether
// the certificate serves a server or a client.
void makeServer(const QString& dir, const QString& name, const QString& ca, const QString& cn, const QString& san,
                const QString& usage = QStringLiteral("serverAuth"))
{
    openssl(dir, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  name + ".key", "-out", name + ".csr", "-subj", "/CN=" + cn});
    QFile ext(dir + "/" + name + ".ext");
    if (!ext.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the certificate extensions");
    ext.write(("basicConstraints=CA:FALSE\nextendedKeyUsage=" + usage + "\nsubjectAltName=" + san + "\n").toUtf8());
    // Closed first, as the text may still sit in QFile's buffer when openssl opens the file.
    ext.close();
    openssl(dir, {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
                  "-out", name + ".pem", "-days", "30", "-extfile", name + ".ext"});
}

// The first caller pays for making the files and others wait for it. If a step throws, the flag
// stays unset and the next call tries again.
const Certificates& certificates()
{
    static Certificates certs;
    static std::once_flag once;
    std::call_once(once, [] {
        const QString d = certs.dir.path();
        makeCa(d, "ca", "Korva Test CA");
        makeCa(d, "rogue", "Korva Rogue CA");
        // Each bad certificate has a single flaw: "wronghost" has the right issuer but another
        // name, "untrusted" the right names but the other issuer. A test can thus tell which check
        // refused it.
        makeServer(d, "trusted", "ca", "localhost", "DNS:localhost,IP:127.0.0.1");
        makeServer(d, "wronghost", "ca", "outro.invalid", "DNS:outro.invalid");
        makeServer(d, "untrusted", "rogue", "localhost", "DNS:localhost,IP:127.0.0.1");
        makeServer(d, "client", "ca", "Korva Test Client", "DNS:cliente.invalid", "clientAuth");
    });
    return certs;
}

QString certName(StandInTls tls)
{
    switch (tls) {
    case StandInTls::Trusted: return "trusted";
    case StandInTls::WrongHost: return "wronghost";
    case StandInTls::Untrusted: return "untrusted";
    case StandInTls::None: break;
    }
    return {};
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 415: return "Unsupported Media Type";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // A status outside the list still goes out, for example as "HTTP/1.1 418 Status"; clients go
    // by the number.
    default: return "Status";
    }
}

} // namespace

// ---- the server ------------------------------------------------------------

class StandInServer::Private : public QThread {
public:
    Private(StandInTls t, quint16 p) : tls(t), port(p) {}

    StandInTls tls;
    // Zero asks the system for a free port; run() then puts the real one here before releasing
    // ready.
    quint16 port = 0;
    QSemaphore ready;
    QString startError;

    mutable QMutex mutex;
    QList<StandInReply> script;
    StandInReply fallback;
    QList<StandInRequest> received;
    std::function<void(const StandInRequest&)> callback;

    // Set by the constructor before start(), so the server thread reads both without the lock.
    QSslCertificate certificate;
    QSslKey key;
    // Read under the mutex at each new connection, so a change counts for connections accepted
    // after it.
    bool clientCertificate = false;

    // Records the request, calls the callback and picks the reply under one lock, so a client that
    // has its answer finds the request in requests(). The callback runs on the server thread with
    // the mutex held: it must not call push(), requests() or another locking method, as QMutex is
    // not recursive by default.
    StandInReply next(const StandInRequest& request)
    {
        QMutexLocker lock(&mutex);
        received.append(request);
        if (callback) callback(request);
        return script.isEmpty() ? fallback : script.takeFirst();
    }

protected:
    void run() override;
};

namespace {

class Server : public QTcpServer {
public:
    explicit Server(StandInServer::Private& owner) : owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    StandInServer::Private& owner_;
};

// One client connection: reads one request, answers it, closes.
class Exchange : public QObject {
public:
    Exchange(StandInServer::Private& owner, QTcpSocket* socket) : owner_(owner), socket_(socket)
    {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Covers a connection that fails before a full request came, such as a broken TLS
        // handshake. Once answered_ is set, the disconnected signal does the deletion.
        connect(socket_, &QAbstractSocket::errorOccurred, this, [this] {
            if (!answered_) deleteLater();
        });
    }

private:
    // Parses from the start of the buffer at each arrival until the request is complete, so a
    // partial one leaves nothing behind but its bytes.
    void read()
    {
        if (answered_) return;
        buffer_ += socket_->readAll();
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) return;
        StandInRequest r;
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (r.headers.last().first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = r.headers.last().second.toLongLong();
        }
        // Waits for the rest of the body. With the blank line found at 100, a length of 20 and 110
        // bytes in the buffer, only 6 body bytes are there. Without a Content-Length the body
        // counts as empty.
        if (buffer_.size() - (end + 4) < length) return;
        r.body = buffer_.mid(end + 4, length);
        // The cast gives null on a plain connection, and a client without a certificate has no
        // common name; clientName is empty in both cases.
        if (const auto* tls = qobject_cast<QSslSocket*>(socket_))
            r.clientName = tls->peerCertificate().subjectInfo(QSslCertificate::CommonName).value(0);
        // Set before the reply is chosen, so bytes arriving during a delay cannot take a second
        // reply from the script.
        answered_ = true;
        const StandInReply reply = owner_.next(r);
        // With this object as the timer's context, a client that leaves during the delay cancels
        // the pending answer.
        if (reply.delayMs > 0) QTimer::singleShot(reply.delayMs, this, [this, reply] { answer(reply); });
        else answer(reply);
    }

    void answer(const StandInReply& reply)
    {
        // The client sees its connection drop without a status line, though the request has been
        // recorded.
        if (reply.close) {
            socket_->abort();
            deleteLater();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        bool typed = false;
        for (const auto& [n, v] : reply.headers) {
            out += n + ": " + v + "\r\n";
            typed = typed || n.compare("Content-Type", Qt::CaseInsensitive) == 0;
        }
        // Replies count as JSON unless their own headers name a type.
        if (!typed) out += "Content-Type: application/json\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        socket_->write(out);
        // Takes effect once the queued bytes are written; the disconnected signal then deletes
        // this object.
        socket_->disconnectFromHost();
    }

    StandInServer::Private& owner_;
    QTcpSocket* socket_;
    QByteArray buffer_;
    bool answered_ = false;
};

void Server::incomingConnection(qintptr descriptor)
{
    if (owner_.tls == StandInTls::None) {
        auto* socket = new QTcpSocket;
        socket->setSocketDescriptor(descriptor);
        new Exchange(owner_, socket);
        return;
    }
    auto* socket = new QSslSocket;
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(owner_.certificate);
    socket->setPrivateKey(owner_.key);
    bool clientCertificate = false;
    {
        QMutexLocker lock(&owner_.mutex);
        clientCertificate = owner_.clientCertificate;
    }
    if (clientCertificate) {
        QSslConfiguration conf = socket->sslConfiguration();
        // Replaces the accepted issuers with the test CA alone, so a client certificate from
        // another issuer fails the handshake.
        conf.setCaCertificates(QSslCertificate::fromPath(StandInServer::trustedCaFile()));
        socket->setSslConfiguration(conf);
        // On the server side this both asks for a certificate and refuses a client that sends
        // none.
        socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    } else {
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    // Created before the handshake starts, so its error handler is already connected if the
    // handshake fails.
    new Exchange(owner_, socket);
    socket->startServerEncryption();
}

} // namespace

// Listens on this thread and reports through ready on both paths; without the release on failure
// the constructor would block for good.
void StandInServer::Private::run()
{
    Server server(*this);
    if (!server.listen(QHostAddress::LocalHost, port)) {
        startError = server.errorString();
        ready.release();
        return;
    }
    port = server.serverPort();
    ready.release();
    exec();
}

// Loads the certificate on the caller's thread, so a failure to make or read it is thrown to the
// test before a thread exists.
StandInServer::StandInServer(StandInTls tls, quint16 port) : d_(std::make_unique<Private>(tls, port))
{
    if (tls != StandInTls::None) {
        const Certificates& c = certificates();
        QFile cert(c.path(certName(tls) + ".pem")), key(c.path(certName(tls) + ".key"));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            throw std::runtime_error("stand-in certificate files missing");
        d_->certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
        // The algorithm must match the "ec" keys that makeServer() asks for.
        d_->key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
        if (d_->certificate.isNull() || d_->key.isNull()) throw std::runtime_error("stand-in certificate unreadable");
    }
    d_->start();
    d_->ready.acquire();
    if (!d_->startError.isEmpty()) throw std::runtime_error("stand-in server: " + d_->startError.toStdString());
}

StandInServer::~StandInServer()
{
    // Ends the event loop and then waits, as a QThread must not be destroyed while running.
    d_->quit();
    d_->wait();
}

quint16 StandInServer::port() const { return d_->port; }

QString StandInServer::url() const
{
    // HTTPS uses the name localhost, which the "trusted" and "untrusted" certificates carry and
    // "wronghost" does not.
    return d_->tls == StandInTls::None ? QStringLiteral("http://127.0.0.1:%1").arg(port())
                                       : QStringLiteral("https://localhost:%1").arg(port());
}

void StandInServer::requireClientCertificate()
{
    QMutexLocker lock(&d_->mutex);
    d_->clientCertificate = true;
}

// Signed by the test CA for client use, so it passes requireClientCertificate(); it goes with the
// key from clientKeyFile().
QString StandInServer::clientCertificateFile() { return certificates().path("client.pem"); }

QString StandInServer::clientKeyFile() { return certificates().path("client.key"); }

void StandInServer::push(const StandInReply& reply)
{
    QMutexLocker lock(&d_->mutex);
    d_->script.append(reply);
}

void StandInServer::setDefault(const StandInReply& reply)
{
    QMutexLocker lock(&d_->mutex);
    d_->fallback = reply;
}

void StandInServer::onRequest(std::function<void(const StandInRequest&)> callback)
{
    QMutexLocker lock(&d_->mutex);
    d_->callback = std::move(callback);
}

QList<StandInRequest> StandInServer::requests() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->received;
}

// The default reply, the callback and a demand for client certificates stay in force.
void StandInServer::clear()
{
    QMutexLocker lock(&d_->mutex);
    d_->received.clear();
    d_->script.clear();
}

QString StandInServer::trustedCaFile() { return certificates().path("ca.pem"); }

// Writes one settings file per process, each call replacing the last, and loads it. The
// environment variable stays set afterwards.
void StandInServer::useTestSettings(const QString& extraLines)
{
    const QString file = certificates().path("korva.conf");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the test settings");
    // extraLines follow the [net] keys, so lines for another section need a heading of their own.
    f.write(("[net]\nextra_roots=" + trustedCaFile() + "\nplain_http_credentials=127.0.0.1\n" + extraLines + "\n").toUtf8());
    f.close();
    qputenv("KORVA_SETTINGS", file.toLocal8Bit());
    platform::InstallationSettings::load();
}

// Lets the system choose a free port, then stops listening, so a connection there is refused as
// long as no other program takes the port.
QString StandInServer::refusedUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace korva::test
