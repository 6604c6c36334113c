#pragma once

#include "platform/lang/Dispatcher.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <array>

class QObject;

namespace korva::platform::lang {

// The dispatcher the module's forms follow (the data module's).
Dispatcher* mainDispatcher();
void setMainDispatcher(Dispatcher* dispatcher);

// Qt's own texts (standard buttons, the print, file and colour dialogs) in a
// language, from the translations Qt ships (Debian's qt6-translations-l10n):
// Portuguese and Spanish load theirs, English (Qt's own) and any other number
// remove what was loaded. False when the language's file is not installed.
bool InstallQtTranslations(int language);

// A form's translations: captions of its components by name and a string
// table, in the three languages; applied when the active language changes.
class FormTranslation {
public:
    using Texts = std::array<QString, 3>; // Portuguese, Spanish, English

    explicit FormTranslation(QObject* form, Dispatcher* dispatcher = nullptr);
    ~FormTranslation();
    FormTranslation(const FormTranslation&) = delete;
    FormTranslation& operator=(const FormTranslation&) = delete;

    QString Name;
    void AddCaption(const QString& component, const QString& pt, const QString& es, const QString& en);
    void AddString(const QString& id, const QString& pt, const QString& es, const QString& en);
    // The string in the active language (Portuguese when no dispatcher is set).
    QString String(const QString& id) const;
    int Language() const;
    void Apply();

private:
    QPointer<QObject> form_;
    Dispatcher* dispatcher_;
    int token_ = 0;
    QHash<QString, Texts> captions_;
    QHash<QString, Texts> strings_;
};

} // namespace korva::platform::lang
