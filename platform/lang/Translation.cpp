/*
 * Switches Qt's own texts and the forms' captions between languages. A FormTranslation subscribes
 * to a dispatcher, and each language change runs Apply, which rewrites the captions held in its
 * table. Strings are not pushed to the form: String looks them up in the language active at the
 * time of the call.
 */
#include "platform/lang/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace korva::platform::lang {

namespace {
Dispatcher* g_main = nullptr;
}

bool InstallQtTranslations(int language)
{
    // Installing a translator does not give Qt ownership, so this static keeps it alive until the
    // next call. The old one goes first: if the new file then fails to load, Qt's texts fall back
    // to English.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    QString file;
    if (language == Dispatcher::Portuguese) file = QStringLiteral("qtbase_pt_BR");
    else if (language == Dispatcher::Spanish) file = QStringLiteral("qtbase_es");
    else return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

Dispatcher* mainDispatcher() { return g_main; }
void setMainDispatcher(Dispatcher* dispatcher) { g_main = dispatcher; }

// The main dispatcher is looked up once, here, so it must be set before forms that rely on the
// default are built. Subscribing applies nothing yet; captions change at the next language change
// or a direct Apply call.
FormTranslation::FormTranslation(QObject* form, Dispatcher* dispatcher)
    : form_(form), dispatcher_(dispatcher ? dispatcher : mainDispatcher())
{
    if (dispatcher_) token_ = dispatcher_->Subscribe([this](int) { Apply(); });
}

FormTranslation::~FormTranslation()
{
    // The dispatcher may be gone first at unload.
    if (dispatcher_ && dispatcher_ == mainDispatcher()) dispatcher_->Unsubscribe(token_);
}

void FormTranslation::AddCaption(const QString& component, const QString& pt, const QString& es, const QString& en)
{
    captions_.insert(component, {pt, es, en});
}

void FormTranslation::AddString(const QString& id, const QString& pt, const QString& es, const QString& en)
{
    strings_.insert(id, {pt, es, en});
}

int FormTranslation::Language() const
{
    return dispatcher_ ? dispatcher_->ActiveLanguage() : Dispatcher::Portuguese;
}

QString FormTranslation::String(const QString& id) const
{
    auto it = strings_.find(id);
    if (it == strings_.end()) return QString();
    // Languages count from 1 and the array from 0: Spanish, 2, reads index 1.
    return it.value()[size_t(Language() - 1)];
}

namespace {

QString captionOf(const QObject* c)
{
    // Buttons, labels and group boxes are widgets too, so QWidget has to come last or their window
    // title would be read instead. setCaptionOf keeps the same order.
    if (auto* a = qobject_cast<const QAction*>(c)) return a->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(c)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(c)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(c)) return g->title();
    if (auto* w = qobject_cast<const QWidget*>(c)) return w->windowTitle();
    return {};
}

void setCaptionOf(QObject* c, const QString& text)
{
    if (auto* a = qobject_cast<QAction*>(c)) a->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(c)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(c)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(c)) g->setTitle(text);
    else if (auto* w = qobject_cast<QWidget*>(c)) w->setWindowTitle(text);
}

} // namespace

void FormTranslation::Apply()
{
    if (!form_) return;
    const size_t lang = size_t(Language() - 1);
    for (auto it = captions_.begin(); it != captions_.end(); ++it) {
        // findChild searches descendants only, so the form itself is matched by its own object
        // name.
        QObject* c = it.key() == form_->objectName() ? form_.data() : form_->findChild<QObject*>(it.key());
        const QString& text = it.value()[lang];
        // An empty translation leaves the caption as it stands.
        if (!c || text.isEmpty()) continue;
        // Only a caption this table gave is translated: a descendant that
        // captions an inherited button for its own use ("&Exclui" on the
        // new button) keeps it in every language.
        const Texts& known = it.value();
        if (std::find(known.begin(), known.end(), captionOf(c)) == known.end()) continue;
        setCaptionOf(c, text);
    }
}

} // namespace korva::platform::lang
