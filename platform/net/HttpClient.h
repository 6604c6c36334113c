#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace korva::platform::net {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What went wrong below HTTP: callers tell a refused connection apart
// (the peer is not running) from the rest.
enum class NetworkFailure { Refused, Timeout, Tls, HostNotFound, Other };

// The request never got an HTTP answer. The message names the peer (host and
// port, never credentials); the technical text is the network layer's own.
class NetworkError : public Error {
public:
    NetworkError(NetworkFailure kind, const QString& message, QString technical = {})
        : Error(message, std::move(technical)), kind_(kind)
    {
    }
    NetworkFailure kind() const { return kind_; }

private:
    NetworkFailure kind_;
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    // Sent as given, before the body: an Authorization header goes with the
    // first request, never after a challenge.
    HttpHeaders headers;
    QByteArray body;
    // Milliseconds; 0 takes the installation's setting (15 s to connect,
    // 60 s without a byte once the request is out).
    int connectTimeoutMs = 0;
    int idleTimeoutMs = 0;
    // PEM files of a client certificate and its key shown to an "https"
    // peer that asks for one; both empty sends none.
    QString clientCertificateFile;
    QString clientKeyFile;

    HttpRequest& header(const QByteArray& name, const QByteArray& value)
    {
        headers.append({name, value});
        return *this;
    }
    // "Authorization: Basic ..." for a user and password.
    HttpRequest& basicAuth(const QString& user, const QString& password);
};

struct HttpReply {
    int status = 0;
    QByteArray reason;
    HttpHeaders headers;
    // Also the body of an error status.
    QByteArray body;

    bool ok() const { return status >= 200 && status <= 299; }
    // The first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray& name) const;
};

// One blocking HTTP/1.1 exchange per call, for every outside peer, on
// libcurl, through the installation's proxy when it names one and the host is
// not in its bypass list. The request target goes out exactly as the address
// gives it (Qt's access manager would tidy it: "//a" goes as "/a").
// Redirects are not followed (a 3xx is a reply like any other), nothing is
// kept between calls, "https" verifies the chain and host name against the
// system's roots plus the installation's extra roots, and there is no switch
// that ignores a certificate error. Credentials go over plain "http" only to
// hosts the installation allows. On the user-interface thread the wait keeps
// windows painted and drops, never replays, what the user types or clicks
// meanwhile.
class HttpClient {
public:
    // Any HTTP status is a reply; NetworkError when none came.
    HttpReply send(const HttpRequest& request);
};

} // namespace korva::platform::net
