/*
 * Runs a small HTTP proxy on a thread of its own. Each accepted socket goes to a Relay, which
 * reads one request head, records it, and then either refuses it or passes bytes between client
 * and target until one side closes. The sockets live on the proxy thread; the test thread shares
 * the recorded requests and the expected credentials with it under a mutex. The constructor waits
 * on a semaphore until listening has worked or failed.
 */
#include "tests/support/StandInProxy.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <stdexcept>

namespace korva::test {

class StandInProxy::Private : public QThread {
public:
    // Released once by run(), whether listening worked or not. port and startError are written
    // before that and read after the acquire, so they need no lock.
    QSemaphore ready;
    quint16 port = 0;
    QString startError;

    mutable QMutex mutex;
    QList<Seen> seen;
    QByteArray expectedAuthorization;

protected:
    void run() override;
};

namespace {

// One client connection: reads the request head, then either answers 407,
// or opens the target and pipes both ways until one side closes.
class Relay : public QObject {
public:
    Relay(StandInProxy::Private& owner, QTcpSocket* client) : owner_(owner), client_(client)
    {
        client_->setParent(this);
        connect(client_, &QTcpSocket::readyRead, this, [this] { fromClient(); });
        connect(client_, &QTcpSocket::disconnected, this, [this] {
            close();
            deleteLater();
        });
    }

private:
    // Runs at each arrival of client bytes. Until the target socket exists they gather in head_,
    // as a head may come in several pieces; afterwards they pass through unread.
    void fromClient()
    {
        if (target_) {
            target_->write(client_->readAll());
            return;
        }
        head_ += client_->readAll();
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = head_.left(end).split('\n');
        const QByteArray requestLine = lines.value(0).trimmed();
        QByteArray authorization;
        // The name is matched in lower case, but the value comes from the original line, since
        // Base64 is case-sensitive.
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("proxy-authorization:")) authorization = line.mid(line.indexOf(':') + 1).trimmed();
        QByteArray expected;
        {
            // Recorded before the decision, so refused requests show up in seen() too.
            QMutexLocker lock(&owner_.mutex);
            owner_.seen.append({requestLine, authorization});
            expected = owner_.expectedAuthorization;
        }
        if (!expected.isEmpty() && authorization != expected) {
            client_->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"teste\"\r\n"
                           "Content-Length: 0\r\nConnection: close\r\n\r\n");
            close();
            return;
        }

        const QList<QByteArray> parts = requestLine.split(' ');
        const bool tunnel = parts.value(0) == "CONNECT";
        // CONNECT gives only host and port, so a scheme is put in front for QUrl: "localhost:8443"
        // parses as host localhost, port 8443.
        const QUrl url(QString::fromLatin1(tunnel ? "http://" + parts.value(1) : parts.value(1)));
        target_ = new QTcpSocket(this);
        QByteArray forward;
        if (!tunnel) {
            // The request in origin form, the proxy's own header left out.
            QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
            if (path.isEmpty()) path = "/";
            if (url.hasQuery()) path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
            forward = parts.value(0) + ' ' + path + ' ' + parts.value(2) + "\r\n";
            for (qsizetype i = 1; i < lines.size(); ++i)
                if (!lines[i].toLower().startsWith("proxy-")) forward += lines[i].trimmed() + "\r\n";
            forward += "\r\n";
        }
        forward += head_.mid(end + 4);
        head_.clear();
        // A tunnel's client waits for the 200 before it starts TLS, so that line is sent only once
        // the target is connected.
        connect(target_, &QTcpSocket::connected, this, [this, tunnel, forward] {
            if (tunnel) client_->write("HTTP/1.1 200 Connection established\r\n\r\n");
            target_->write(forward);
        });
        connect(target_, &QTcpSocket::readyRead, this, [this] { client_->write(target_->readAll()); });
        connect(target_, &QTcpSocket::disconnected, this, [this] { close(); });
        connect(target_, &QAbstractSocket::errorOccurred, this, [this] {
            // A 502 fits only while no connection is up, as with a refused port; later it would
            // land in the middle of a relayed reply.
            if (target_->state() != QAbstractSocket::ConnectedState) {
                client_->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                close();
            }
        });
        target_->connectToHost(url.host(), quint16(url.port(80)));
    }

    // Closing one side can signal the other and lead back here, so closing_ lets the work run
    // once.
    void close()
    {
        if (closing_) return;
        closing_ = true;
        if (target_ && target_->bytesAvailable()) client_->write(target_->readAll());
        if (target_) target_->disconnectFromHost();
        // Gone once what is still queued for the client has been written.
        client_->disconnectFromHost();
        // A client already disconnected sends no further signal to trigger the deletion, so it is
        // asked for here.
        if (client_->state() == QAbstractSocket::UnconnectedState) deleteLater();
    }

    StandInProxy::Private& owner_;
    QTcpSocket* client_;
    QPointer<QTcpSocket> target_;
    QByteArray head_;
    bool closing_ = false;
};

class Server : public QTcpServer {
public:
    explicit Server(StandInProxy::Private& owner) : owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket;
        socket->setSocketDescriptor(descriptor);
        new Relay(owner_, socket);
    }

private:
    StandInProxy::Private& owner_;
};

} // namespace

// The Server is built here, not in the constructor, so that its events belong to this thread's
// loop.
void StandInProxy::Private::run()
{
    Server server(*this);
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        startError = server.errorString();
        ready.release();
        return;
    }
    port = server.serverPort();
    ready.release();
    exec();
}

StandInProxy::StandInProxy() : d_(std::make_unique<Private>())
{
    d_->start();
    d_->ready.acquire();
    if (!d_->startError.isEmpty()) throw std::runtime_error("stand-in proxy: " + d_->startError.toStdString());
}

StandInProxy::~StandInProxy()
{
    d_->quit();
    // A QThread must not be destroyed while it runs.
    d_->wait();
}

quint16 StandInProxy::port() const { return d_->port; }

QString StandInProxy::address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

void StandInProxy::requireCredentials(const QString& user, const QString& password)
{
    QMutexLocker lock(&d_->mutex);
    // Built as the header value itself, to be compared byte for byte: user "ana" with password "b"
    // gives "Basic YW5hOmI=".
    d_->expectedAuthorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

QList<StandInProxy::Seen> StandInProxy::seen() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->seen;
}

} // namespace korva::test
