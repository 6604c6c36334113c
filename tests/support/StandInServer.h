#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace korva::test {

// One scripted answer of the stand-in.
struct StandInReply {
    int status = 200;
    QByteArray body = R"({"status":"OK","message":"Integração OK"})";
    // Waits this long (ms) after reading the request before answering.
    int delayMs = 0;
    // Closes the socket instead of answering.
    bool close = false;
    platform::net::HttpHeaders headers;

    static StandInReply json(int status, const QByteArray& body)
    {
        StandInReply r;
        r.status = status;
        r.body = body;
        return r;
    }
};

// What the stand-in received, as it came on the wire.
struct StandInRequest {
    QByteArray method;
    QByteArray path;
    platform::net::HttpHeaders headers;
    QByteArray body;
    // The common name of the client certificate shown, over "https".
    QString clientName;
    QByteArray header(const QByteArray& name) const;
};

// Which certificate an "https" stand-in shows.
enum class StandInTls {
    None,      // plain http
    Trusted,   // signed by the test CA, for localhost and 127.0.0.1
    Untrusted, // signed by a CA nobody trusts
    WrongHost, // signed by the test CA, for another host name
};

// An HTTP(S) server for tests, in a thread of its own on a free port of
// 127.0.0.1: it answers each request with the next scripted reply (the
// default one when the script is used up) and records every request.
class StandInServer {
public:
    explicit StandInServer(StandInTls tls = StandInTls::None, quint16 port = 0);
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    quint16 port() const;
    // "http://127.0.0.1:port" or "https://localhost:port".
    QString url() const;

    // Over "https", a handshake without a client certificate signed by the
    // test CA fails.
    void requireClientCertificate();

    void push(const StandInReply& reply);
    void setDefault(const StandInReply& reply);
    // Called on the server's thread with each request as it is recorded.
    void onRequest(std::function<void(const StandInRequest&)> callback);
    QList<StandInRequest> requests() const;
    void clear();

    // The test CA's certificate (PEM file), made with openssl on first use.
    static QString trustedCaFile();
    // A client certificate the test CA signed ("Korva Test Client") and its key.
    static QString clientCertificateFile();
    static QString clientKeyFile();
    // A settings file that trusts the test CA and allows credentials over
    // plain http to 127.0.0.1, made active (KORVA_SETTINGS) for the process.
    static void useTestSettings(const QString& extraLines = {});
    // A loopback address where nothing listens: a refused connection.
    static QString refusedUrl();

    class Private;

private:
    std::unique_ptr<Private> d_;
};

} // namespace korva::test
