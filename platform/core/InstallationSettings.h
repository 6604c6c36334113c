#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace korva::platform {

// How outside peers are reached: directly, through the proxy the system
// names (the http_proxy, https_proxy and no_proxy variables), or through one
// HTTP proxy given by host and port, with credentials if it asks for them
// and the hosts reached without it.
struct HttpProxySetting {
    enum class Mode { None, System, Given, Invalid };
    Mode mode = Mode::None;
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QStringList bypass;
};

// The one settings file of an installation: database time-outs today, the
// outside peers' endpoints and trusted roots as they come. An INI file read
// once when the module loads, at /etc/korva/korva.conf unless KORVA_SETTINGS
// names another; a missing file or key gives the default. Nothing of it is
// built into the code, and what it holds is never logged or shown.
class InstallationSettings {
public:
    static QString path();
    // Reads the file again (the module does this when it loads).
    static void load();
    static const InstallationSettings& current();

    // "section/key", or the default when absent or empty.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    // A whole number; the default when absent, not a number or negative.
    int intValue(const QString& key, int fallback) const;

    // The module's database connections, in milliseconds (0 waits for ever).
    int lockTimeoutMs() const { return intValue(QStringLiteral("database/lock_timeout_ms"), 10000); }
    int statementTimeoutMs() const { return intValue(QStringLiteral("database/statement_timeout_ms"), 300000); }
    // A criterion the user composed in a filter dialog.
    int filterTimeoutMs() const { return intValue(QStringLiteral("database/filter_timeout_ms"), 30000); }
    // How long a look-up's write waits for rows another workstation's open
    // transaction holds before it gives up.
    int lookupLockTimeoutMs() const { return intValue(QStringLiteral("database/lookup_lock_timeout_ms"), 3000); }

    // The postal-code service: its SOAP endpoint (".../WS/ConsultaCepWS.dll/soap/IXPDCep")
    // and the authentication value it expects from the installation.
    QString cepEndpoint() const { return value(QStringLiteral("cep/endpoint")).toString().trimmed(); }
    QString cepHashAut() const { return value(QStringLiteral("cep/hash_aut")).toString(); }
    // The fiscal-document manager's read time-out, in milliseconds.
    int edocReadTimeoutMs() const { return intValue(QStringLiteral("edoc/read_timeout_ms"), 12000); }

    // Outside peers over HTTP: milliseconds to connect (TLS included) and
    // without a byte once the request is out.
    int httpConnectTimeoutMs() const { return intValue(QStringLiteral("net/connect_timeout_ms"), 15000); }
    int httpIdleTimeoutMs() const { return intValue(QStringLiteral("net/idle_timeout_ms"), 60000); }
    // PEM files of roots trusted besides the system's (a private CA of the
    // installation), comma-separated.
    QStringList extraRootFiles() const { return listValue(QStringLiteral("net/extra_roots")); }
    // Hosts that may receive credentials over plain "http" (a peer inside the
    // plant's own network), comma-separated; none by default.
    QStringList plainHttpCredentialHosts() const { return listValue(QStringLiteral("net/plain_http_credentials")); }

    // "net/proxy": "none" (or absent), "system", or "host:port" of an HTTP
    // proxy ("[::1]:3128" for an IPv6 address); "net/proxy_user" and
    // "net/proxy_password" when that proxy asks for credentials, and
    // "net/no_proxy" the hosts that go straight, as the no_proxy variable
    // lists them. Anything else is Invalid, and no call goes out until it is
    // mended.
    HttpProxySetting httpProxy() const;

    // A comma-separated list, blanks trimmed, empty items left out.
    QStringList listValue(const QString& key) const;

private:
    QVariantHash values_;
};

} // namespace korva::platform
