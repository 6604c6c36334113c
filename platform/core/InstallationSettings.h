#pragma once

#include <QString>
#include <QVariant>

namespace korva::platform {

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

private:
    QVariantHash values_;
};

} // namespace korva::platform
