/*
 * Loads the installation's INI file into one shared set of values and answers typed lookups on it.
 * current() loads the file on first use; load() may be called again to read it anew. value()
 * treats a blank entry as absent, and httpProxy() reports unusable proxy text through its Invalid
 * mode.
 */
#include "platform/core/InstallationSettings.h"

#include <QSettings>
#include <QUrl>

namespace korva::platform {

namespace {

InstallationSettings& instance()
{
    static InstallationSettings s;
    return s;
}

bool loaded = false;

} // namespace

QString InstallationSettings::path()
{
    const QByteArray env = qgetenv("KORVA_SETTINGS");
    return env.isEmpty() ? QStringLiteral("/etc/korva/korva.conf") : QString::fromLocal8Bit(env);
}

void InstallationSettings::load()
{
    InstallationSettings fresh;
    QSettings file(path(), QSettings::IniFormat);
    for (const QString& key : file.allKeys()) fresh.values_.insert(key, file.value(key));
    // Replaced as a whole, so entries gone from the file vanish; references from current() point
    // at the same object and see the new values.
    instance() = fresh;
    loaded = true;
}

const InstallationSettings& InstallationSettings::current()
{
    if (!loaded) load();
    return instance();
}

QVariant InstallationSettings::value(const QString& key, const QVariant& fallback) const
{
    const QVariant v = values_.value(key);
    return !v.isValid() || v.toString().trimmed().isEmpty() ? fallback : v;
}

int InstallationSettings::intValue(const QString& key, int fallback) const
{
    bool ok = false;
    const int n = value(key).toString().trimmed().toInt(&ok);
    // A missing, malformed or negative number gives the fallback; zero is accepted.
    return ok && n >= 0 ? n : fallback;
}

QStringList InstallationSettings::listValue(const QString& key) const
{
    // QSettings reads "a, b" as a list already; a single item as a text.
    const QVariant v = values_.value(key);
    const QStringList raw = v.typeId() == QMetaType::QStringList ? v.toStringList() : v.toString().split(QLatin1Char(','));
    QStringList items;
    for (const QString& item : raw)
        if (!item.trimmed().isEmpty()) items << item.trimmed();
    return items;
}

HttpProxySetting InstallationSettings::httpProxy() const
{
    HttpProxySetting p;
    const QString text = value(QStringLiteral("net/proxy")).toString().trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return p;
    if (text.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0) {
        p.mode = HttpProxySetting::Mode::System;
        return p;
    }
    // The scheme is put in front so that "proxy:3128" parses as host and port.
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    // Stays Invalid unless there is a host and a port and no path or user; port() is -1 when none
    // is given.
    p.mode = HttpProxySetting::Mode::Invalid;
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0 || !url.path().isEmpty() || !url.userInfo().isEmpty())
        return p;
    p.mode = HttpProxySetting::Mode::Given;
    p.host = url.host();
    p.port = quint16(url.port());
    p.user = value(QStringLiteral("net/proxy_user")).toString();
    p.password = value(QStringLiteral("net/proxy_password")).toString();
    p.bypass = listValue(QStringLiteral("net/no_proxy"));
    return p;
}

} // namespace korva::platform
