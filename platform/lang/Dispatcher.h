#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace korva::platform::lang {

// The translation dispatcher: the active language of the module's forms.
// Languages are numbered 1 Portuguese, 2 Spanish, 3 English.
class Dispatcher {
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    QString Name;
    int ActiveLanguage() const { return active_; }
    // Numbers outside the three languages are refused (the language stays).
    bool SetActiveLanguage(int language);
    static QString languageName(int language);

    // Forms linked to the dispatcher follow its changes.
    int Subscribe(std::function<void(int)> onChange);
    void Unsubscribe(int token);

private:
    int active_ = Portuguese;
    int nextToken_ = 0;
    std::vector<std::pair<int, std::function<void(int)>>> listeners_;
};

} // namespace korva::platform::lang
