/*
 * Points TZ at the system zone file only when TZ is absent; an empty TZ counts as set.
 */
#include "platform/core/TimeZone.h"

#include <QByteArray>
#include <QtGlobal>

namespace korva::platform {

void PinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ")) return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}

} // namespace korva::platform
