#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace korva::test {

// An HTTP proxy for tests, in a thread of its own on a free port of
// 127.0.0.1: it forwards plain "http" requests (absolute address in the
// request line) and tunnels "CONNECT host:port" for "https", recording the
// request line and headers of each. With credentials set it answers 407
// until a request carries them.
class StandInProxy {
public:
    StandInProxy();
    ~StandInProxy();
    StandInProxy(const StandInProxy&) = delete;
    StandInProxy& operator=(const StandInProxy&) = delete;

    quint16 port() const;
    // "127.0.0.1:port", as the installation settings name a proxy.
    QString address() const;
    void requireCredentials(const QString& user, const QString& password);

    struct Seen {
        QByteArray requestLine;
        QByteArray proxyAuthorization;
    };
    QList<Seen> seen() const;

    class Private;

private:
    std::unique_ptr<Private> d_;
};

} // namespace korva::test
