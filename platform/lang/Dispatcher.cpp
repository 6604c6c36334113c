/*
 * Holds the active language and tells subscribers when it changes. Subscribe hands out the token
 * that Unsubscribe later needs to drop the callback.
 */
#include "platform/lang/Dispatcher.h"

#include <algorithm>

namespace korva::platform::lang {

bool Dispatcher::SetActiveLanguage(int language)
{
    if (language < Portuguese || language > English) return false;
    // Choosing the current language again succeeds but notifies nobody.
    if (language == active_) return true;
    // Stored before the callbacks run, because FormTranslation::Apply reads it back through
    // ActiveLanguage().
    active_ = language;
    // Iterating a copy lets a callback subscribe or unsubscribe without invalidating this loop.
    const auto listeners = listeners_;
    for (const auto& [token, fn] : listeners) fn(active_);
    return true;
}

QString Dispatcher::languageName(int language)
{
    switch (language) {
    case Portuguese: return QStringLiteral("Portuguese");
    case Spanish: return QStringLiteral("Spanish");
    case English: return QStringLiteral("English");
    default: return QString();
    }
}

int Dispatcher::Subscribe(std::function<void(int)> onChange)
{
    listeners_.emplace_back(++nextToken_, std::move(onChange));
    return nextToken_;
}

void Dispatcher::Unsubscribe(int token)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [token](const auto& l) { return l.first == token; }),
                     listeners_.end());
}

} // namespace korva::platform::lang
