#include "platform/net/HttpClient.h"
#include "platform/core/InstallationSettings.h"
#include "tests/support/StandInProxy.h"
#include "tests/support/StandInServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

using namespace korva::platform::net;
using korva::test::StandInProxy;
using korva::test::StandInReply;
using korva::test::StandInServer;
using korva::test::StandInTls;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    // Done before each test and not once for the suite, because some tests load other settings and
    // the ones after them need the test root and a direct connection again.
    void SetUp() override { StandInServer::useTestSettings(); }
    HttpClient client;
};

// Timeouts, credentials and certificate files stay at HttpRequest's defaults; a test that needs
// others sets them on the returned object before sending.
HttpRequest request(const QByteArray& method, const QString& url, const QByteArray& body = {})
{
    HttpRequest r;
    r.method = method;
    r.url = QUrl(url);
    r.body = body;
    return r;
}

} // namespace

TEST_F(HttpClientTest, SendsMethodPathHeadersAndBodyAsGiven)
{
    StandInServer server;
    const QByteArray body = QStringLiteral(R"({"nome":"Açougue"})").toUtf8();
    // GET and DELETE are sent with a body as well, and it must arrive unchanged for these too.
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        // The double slash belongs to the path under test: a client that tidied the URL would ask
        // for /api/v1/familia instead.
        HttpRequest r = request(method, server.url() + "/api/v1//familia?x=1", body);
        // The password holds a colon on purpose. Basic credentials are split at the first colon,
        // so one inside the password does no harm, and the accented user name must be encoded as
        // UTF-8 before Base64.
        r.basicAuth(QStringLiteral("usuário"), "s3:nha").header("Content-Type", "application/json").header("Content-Encoding", "UTF-8");
        const HttpReply reply = client.send(r);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, R"({"status":"OK","message":"Integração OK"})");
        // Asked in lower case because header names are case-insensitive in HTTP; the lookup must
        // not depend on the server's spelling.
        EXPECT_EQ(reply.header("content-type"), "application/json");
    }
    const auto got = server.requests();
    // An assertion that stops the test, since the indexing below needs four entries.
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[3].method, "DELETE");
    for (const auto& g : got) {
        EXPECT_EQ(g.path, "/api/v1//familia?x=1");
        EXPECT_EQ(g.body, body) << g.method.constData();
        // Credentials go with the first request, not after a challenge.
        EXPECT_EQ(g.header("Authorization"), "Basic " + QStringLiteral("usuário:s3:nha").toUtf8().toBase64());
        EXPECT_EQ(g.header("Content-Encoding"), "UTF-8");
        EXPECT_EQ(g.header("Content-Type"), "application/json");
    }
}

TEST_F(HttpClientTest, ErrorStatusesAreRepliesWithTheirBodyAndRedirectsAreNotFollowed)
{
    StandInServer server;
    struct Case {
        int status;
        QByteArray body;
    };
    // Covers an empty body, plain text and JSON: the body must come through as it is, with no
    // parsing tied to the status.
    const Case cases[] = {{403, ""}, {403, "sem acesso"}, {404, R"({"x":1})"}, {500, "falhou"}, {201, "criado"}};
    for (const Case& c : cases) {
        // The pushed reply answers the next request; with nothing pushed the server gives the 200
        // seen in the test above.
        server.push(StandInReply::json(c.status, c.body));
        const HttpReply reply = client.send(request("POST", server.url() + "/a", "{}"));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        // Integer division keeps the hundreds: 201 / 100 is 2 and counts as ok, 403 / 100 is 4 and
        // does not.
        EXPECT_EQ(reply.ok(), c.status / 100 == 2);
    }
    StandInReply moved = StandInReply::json(302, "movido");
    // The target is this same server, so a followed redirect would show as a second request in the
    // count below.
    moved.headers = {{"Location", (server.url() + "/outro").toUtf8()}};
    // Forgets the loop's five requests, so that the final count is of the redirected call alone.
    server.clear();
    server.push(moved);
    const HttpReply reply = client.send(request("POST", server.url() + "/a", "{}"));
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.body, "movido");
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpClientTest, TlsVerifiesChainAndHostAgainstTheInstallationsRoots)
{
    StandInServer trusted(StandInTls::Trusted), untrusted(StandInTls::Untrusted), wrongHost(StandInTls::WrongHost);
    EXPECT_EQ(client.send(request("POST", trusted.url() + "/a", "{}")).status, 200);
    EXPECT_EQ(trusted.requests().size(), 1);

    for (StandInServer* s : {&untrusted, &wrongHost}) {
        try {
            client.send(request("POST", s->url() + "/a", "{}"));
            ADD_FAILURE() << "accepted " << s->url().toStdString();
        } catch (const NetworkError& e) {
            EXPECT_EQ(e.kind(), NetworkFailure::Tls) << e.message().toStdString();
        }
        // Verification has to fail during the handshake, before HTTP is spoken, so the refused
        // peer never sees the headers or the body.
        EXPECT_TRUE(s->requests().isEmpty());
    }

    // Without the extra root in the settings the test CA is a stranger.
    qputenv("KORVA_SETTINGS", "/nonexistent/korva.conf");
    korva::platform::InstallationSettings::load();
    // This client has already reached this server with success, so trust or a connection kept from
    // that call would let this one through. The count staying at 1 shows that the server got
    // nothing more.
    EXPECT_THROW(client.send(request("GET", trusted.url() + "/a")), NetworkError);
    EXPECT_EQ(trusted.requests().size(), 1);
}

TEST_F(HttpClientTest, FailureKinds)
{
    StandInServer server;
    StandInReply closed;
    closed.close = true;
    StandInReply slow;
    // Well past the 500 ms idle limit set in the loop, so the client gives up before the answer
    // comes.
    slow.delayMs = 2000;

    struct Case {
        const char* name;
        QString url;
        std::optional<StandInReply> reply;
        NetworkFailure kind;
        bool credentials = false;
    };
    // Credentials went over plain http to server.url() in the first test, yet must not go to
    // localhost here, though both lead to the same server: the permission follows the host as
    // written in the URL.
    const Case cases[] = {
        {"refused", StandInServer::refusedUrl() + "/a", {}, NetworkFailure::Refused},
        {"closed socket", server.url() + "/a", closed, NetworkFailure::Other},
        {"no byte within the idle time", server.url() + "/a", slow, NetworkFailure::Timeout},
        // A server that never answers the TLS handshake: the connect time runs out.
        {"handshake never answered", QStringLiteral("https://127.0.0.1:%1/a").arg(server.port()), {}, NetworkFailure::Timeout},
        {"host not found", "http://servidor.invalid/a", {}, NetworkFailure::HostNotFound},
        {"credentials over plain http to a host not allowed", QStringLiteral("http://localhost:%1/a").arg(server.port()), {},
         NetworkFailure::Other, true},
        {"not an http address", "ftp://127.0.0.1/a", {}, NetworkFailure::Other},
    };
    for (const Case& c : cases) {
        // Clears the request log so that the counts below belong to this row alone.
        server.clear();
        if (c.reply) server.push(*c.reply);
        HttpRequest r = request("POST", c.url, "{}");
        r.connectTimeoutMs = 500;
        r.idleTimeoutMs = 500;
        if (c.credentials) r.basicAuth("u", "segredo");
        try {
            client.send(r);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const NetworkError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.message().toStdString();
            // Error text can be shown or logged, so the password must not appear in it.
            EXPECT_FALSE(e.message().contains("segredo")) << c.name;
        }
        if (c.credentials) {
            // The refusal must come before sending: even a request stripped of its credentials
            // would be wrong.
            EXPECT_TRUE(server.requests().isEmpty());
        }
        // Never sent twice behind the caller's back.
        EXPECT_LE(server.requests().size(), 1) << c.name;
    }
}

TEST_F(HttpClientTest, InputMadeWhileWaitingIsDropped)
{
    StandInServer server;
    StandInReply slow;
    slow.delayMs = 300;
    server.push(slow);
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    // The key is posted at 50 ms while the reply is held for 300 ms, so it falls inside the wait.
    // Using the edit as the timer's context ties the callback to the widget's lifetime.
    QTimer::singleShot(50, &edit, [&] {
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    });
    EXPECT_EQ(client.send(request("POST", server.url() + "/a", "{}")).status, 200);
    // Gives a key that was merely held back the chance to arrive; without this the check would
    // pass for input that is delayed and not dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "");

    // Outside a request the same key arrives.
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "x");
}

TEST_F(HttpClientTest, TheInstallationsProxyCarriesHttpAndTunnelsHttps)
{
    StandInServer plain, tls(StandInTls::Trusted);
    StandInProxy proxy;
    proxy.requireCredentials("compras", "s3nha-do-proxy");

    // Without the proxy's credentials, or with wrong ones, the call fails
    // naming the proxy, not its password, over http and https alike.
    for (const QString& lines : {QString(), QStringLiteral("proxy_user=compras\nproxy_password=errada\n")}) {
        // The same client is used throughout, so it must take the proxy from the current settings
        // on each send and not keep the one it first saw.
        StandInServer::useTestSettings(QStringLiteral("proxy=%1\n").arg(proxy.address()) + lines);
        for (const QString& url : {plain.url(), tls.url()}) {
            try {
                client.send(request("GET", url + "/a"));
                ADD_FAILURE() << "passed a proxy that asks for credentials: " << lines.toStdString() << url.toStdString();
            } catch (const NetworkError& e) {
                EXPECT_EQ(e.kind(), NetworkFailure::Other) << url.toStdString();
                EXPECT_TRUE(e.message().contains(proxy.address())) << e.message().toStdString();
                EXPECT_FALSE(e.message().contains(QStringLiteral("errada"))) << e.message().toStdString();
            }
        }
    }
    // Two settings times two addresses made four failed calls, and none may have gone round the
    // proxy to a server.
    EXPECT_TRUE(plain.requests().isEmpty());
    EXPECT_TRUE(tls.requests().isEmpty());

    // Marks the end of the refused attempts in the proxy's log, so that the entries read below
    // come from the two calls that follow.
    const qsizetype refusedOnes = proxy.seen().size();
    StandInServer::useTestSettings(
        QStringLiteral("proxy=%1\nproxy_user=compras\nproxy_password=s3nha-do-proxy\n").arg(proxy.address()));
    EXPECT_EQ(client.send(request("POST", plain.url() + "/api?x=1", "{}")).status, 200);
    EXPECT_EQ(client.send(request("POST", tls.url() + "/b", "{}")).status, 200);
    ASSERT_EQ(plain.requests().size(), 1);
    EXPECT_EQ(plain.requests()[0].path, "/api?x=1");
    EXPECT_EQ(plain.requests()[0].body, "{}");
    EXPECT_EQ(tls.requests().size(), 1);
    QList<QByteArray> lines;
    // Attempts without credentials are skipped: a client may be challenged first and then repeat
    // the request with them, and just the authenticated one is compared.
    for (const auto& s : proxy.seen().mid(refusedOnes))
        if (!s.proxyAuthorization.isEmpty()) lines << s.requestLine;
    // Plain http puts the whole URL in the request line for the proxy to forward. For https the
    // proxy sees just host and port in CONNECT, and the path /b travels inside the tunnel.
    EXPECT_EQ(lines, (QList<QByteArray>{"POST " + (plain.url() + "/api?x=1").toUtf8() + " HTTP/1.1",
                                        QStringLiteral("CONNECT localhost:%1 HTTP/1.1").arg(tls.port()).toUtf8()}));

    // The tunnel does not loosen TLS: a stranger's certificate is still refused.
    StandInServer untrusted(StandInTls::Untrusted);
    EXPECT_THROW(client.send(request("GET", untrusted.url() + "/a")), NetworkError);
    EXPECT_TRUE(untrusted.requests().isEmpty());
}

TEST_F(HttpClientTest, ProxySettingsThatLeadNowhere)
{
    StandInServer server;
    struct Case {
        const char* name;
        QString proxy;
        bool reachesServer;
    };
    // The setting takes host:port, so the scheme is cut off the URL.
    const QString refused = StandInServer::refusedUrl().mid(QStringLiteral("http://").size());
    // The "absent" row writes the key with an empty value, which must act like no proxy at all.
    // The unusable ones must stop the call instead of falling back to a direct connection.
    const Case cases[] = {
        {"none", "none", true},
        {"absent", "", true},
        {"no port", "127.0.0.1", false},
        {"a whole address", "http://127.0.0.1:3128/", false},
        {"nothing listens there", refused, false},
    };
    for (const Case& c : cases) {
        server.clear();
        StandInServer::useTestSettings(QStringLiteral("proxy=%1\n").arg(c.proxy));
        HttpRequest r = request("GET", server.url() + "/a");
        r.connectTimeoutMs = 2000;
        try {
            EXPECT_EQ(client.send(r).status, 200) << c.name;
            EXPECT_TRUE(c.reachesServer) << c.name << ": went round the proxy setting";
        } catch (const NetworkError& e) {
            EXPECT_FALSE(c.reachesServer) << c.name << ": " << e.message().toStdString();
            // Nothing listening at the proxy is Other, not Refused: that kind tells the caller
            // that the server itself turned the connection down.
            EXPECT_EQ(e.kind(), NetworkFailure::Other) << c.name;
        }
        EXPECT_EQ(server.requests().size(), c.reachesServer ? 1 : 0) << c.name;
    }
}

TEST_F(HttpClientTest, TheSystemsProxyComesFromTheEnvironment)
{
    StandInServer server;
    StandInProxy proxy;
    proxy.requireCredentials("compras", "s3nha");
    // The variables as they were, however the test ends.
    struct Restore {
        QByteArray http = qgetenv("http_proxy"), none = qgetenv("no_proxy");
        ~Restore()
        {
            // A null value means the variable was not set, which differs from set but empty; it is
            // removed again instead of being left behind as an empty one.
            http.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", http);
            none.isNull() ? qunsetenv("no_proxy") : qputenv("no_proxy", none);
        }
    } restore;
    // The credentials sit in the variable's URL, because the settings below say no more than
    // proxy=system.
    qputenv("http_proxy", "http://compras:s3nha@" + proxy.address().toUtf8());
    StandInServer::useTestSettings(QStringLiteral("proxy=system\n"));
    struct Case {
        const char* name;
        QByteArray noProxy;
        qsizetype proxied;
    };
    const Case cases[] = {{"through the proxy, with its credentials", "", 1}, {"a host no_proxy names goes straight", "127.0.0.1", 0}};
    for (const Case& c : cases) {
        // Changed after the settings were loaded, and again between calls, so the client must read
        // the list when it sends and not once at load.
        qputenv("no_proxy", c.noProxy);
        const qsizetype before = proxy.seen().size();
        EXPECT_EQ(client.send(request("GET", server.url() + "/s")).status, 200) << c.name;
        EXPECT_EQ(proxy.seen().size() - before, c.proxied) << c.name;
    }
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(HttpClientTest, TheBypassListSendsItsHostsStraightAndTheRestThroughTheProxy)
{
    StandInServer plain, tls(StandInTls::Trusted);
    StandInProxy proxy;
    struct Restore {
        QByteArray http = qgetenv("http_proxy"), https = qgetenv("https_proxy"), none = qgetenv("no_proxy");
        ~Restore()
        {
            http.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", http);
            https.isNull() ? qunsetenv("https_proxy") : qputenv("https_proxy", https);
            none.isNull() ? qunsetenv("no_proxy") : qputenv("no_proxy", none);
        }
    } restore;
    qputenv("http_proxy", proxy.address().toUtf8());
    qputenv("https_proxy", "http://" + proxy.address().toUtf8());

    const QString given = QStringLiteral("proxy=%1\n").arg(proxy.address());
    const QString viaLocalhost = QStringLiteral("http://localhost:%1/b").arg(plain.port());
    struct Case {
        const char* name;
        QString settings;
        QByteArray environmentList;
        QString url;
        bool proxied;
    };
    // Which list applies depends on where the proxy came from: a given address goes with the
    // setting's no_proxy, proxy=system with the environment's, and the two are never merged. Names
    // are compared as written in the URL without resolving them, so listing localhost does not
    // exempt 127.0.0.1.
    const Case cases[] = {
        {"the address listed", given + "no_proxy=127.0.0.1\n", "", plain.url() + "/b", false},
        {"one of a list", given + "no_proxy=outro.invalid, 127.0.0.1\n", "", plain.url() + "/b", false},
        {"a network", given + "no_proxy=127.0.0.0/8\n", "", plain.url() + "/b", false},
        {"every host", given + "no_proxy=*\n", "", plain.url() + "/b", false},
        {"a name", given + "no_proxy=localhost\n", "", viaLocalhost, false},
        {"a name through the tunnel", given + "no_proxy=localhost\n", "", tls.url() + "/b", false},
        {"another name", given + "no_proxy=localhost\n", "", plain.url() + "/b", true},
        {"a name's tail is not a domain", given + "no_proxy=calhost\n", "", viaLocalhost, true},
        {"an empty list", given, "", plain.url() + "/b", true},
        {"the environment's list is not the given proxy's", given, "127.0.0.1", plain.url() + "/b", true},
        {"system: the environment's list", "proxy=system\n", "outro.invalid,127.0.0.0/8", plain.url() + "/b", false},
        {"system: https too", "proxy=system\n", "localhost", tls.url() + "/b", false},
        {"system: the setting's list is not the environment's", "proxy=system\nno_proxy=127.0.0.1\n", "", plain.url() + "/b", true},
        {"system: https outside the list", "proxy=system\n", "127.0.0.1", tls.url() + "/b", true},
    };
    for (const Case& c : cases) {
        StandInServer::useTestSettings(c.settings);
        qputenv("no_proxy", c.environmentList);
        // Both totals are taken before the call. It must add exactly one server request on either
        // route, so a bypass cannot be mistaken for a lost or repeated call; this proxy asks for
        // no credentials, so a proxied call is one entry in its log.
        const qsizetype before = proxy.seen().size(), reached = plain.requests().size() + tls.requests().size();
        EXPECT_EQ(client.send(request("GET", c.url)).status, 200) << c.name;
        EXPECT_EQ(proxy.seen().size() - before, c.proxied ? 1 : 0) << c.name;
        EXPECT_EQ(plain.requests().size() + tls.requests().size(), reached + 1) << c.name;
    }
}

TEST_F(HttpClientTest, DotSegmentsOfThePathGoOutAsGiven)
{
    StandInServer server;
    // Resolving the dot segments would turn this into //webhooks/grupo, a different path from the
    // one the caller asked for.
    EXPECT_EQ(client.send(request("GET", server.url() + "//webhooks/./familia/../grupo")).status, 200);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, "//webhooks/./familia/../grupo");
}

TEST_F(HttpClientTest, AClientCertificateIsShownToAPeerThatAsksForIt)
{
    StandInServer server(StandInTls::Trusted);
    server.requireClientCertificate();
    struct Case {
        const char* name;
        QString certificate, key;
        bool accepted;
        // Without a certificate TLS 1.3 ends the handshake before the peer
        // refuses: the refusal arrives as the connection closing.
        std::optional<NetworkFailure> kind;
    };
    // The last row gives a readable file that holds no private key; this must surface as a Tls
    // failure and not as a call made without the certificate.
    const Case cases[] = {
        {"none", {}, {}, false, {}},
        {"the certificate and its key", StandInServer::clientCertificateFile(), StandInServer::clientKeyFile(), true, {}},
        {"a certificate in place of the key", StandInServer::clientCertificateFile(), StandInServer::clientCertificateFile(), false,
         NetworkFailure::Tls},
    };
    for (const Case& c : cases) {
        HttpRequest r = request("POST", server.url() + "/a", "{}");
        r.clientCertificateFile = c.certificate;
        r.clientKeyFile = c.key;
        try {
            EXPECT_EQ(client.send(r).status, 200) << c.name;
            EXPECT_TRUE(c.accepted) << c.name << ": the peer took the call without a client certificate";
        } catch (const NetworkError& e) {
            EXPECT_FALSE(c.accepted) << c.name << ": " << e.message().toStdString();
            // Rows without a kind check just that the call fails.
            if (c.kind) {
                EXPECT_EQ(e.kind(), *c.kind) << c.name << ": " << e.message().toStdString();
            }
        }
    }
    // Only the accepted row may have produced a request, and the name recorded with it shows that
    // the configured certificate was the one presented.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].clientName, "Korva Test Client");
}
