/*
 * Builds the error whose what() carries the user's message as UTF-8, and throws it through a
 * one-line helper.
 */
#include "platform/core/Error.h"

namespace korva::platform {

Error::Error(const QString& message, QString technical, QString sqlState)
    : std::runtime_error(message.toStdString()),
      message_(message),
      technical_(std::move(technical)),
      sqlState_(std::move(sqlState))
{
}

void raise(const QString& message)
{
    throw Error(message);
}

} // namespace korva::platform
