/*
 * Sends exceptions that reach the edge of the event loop to one replaceable handler, with an error
 * box as the fallback; Abort ends silently on either path. The cursor and event helpers do nothing
 * while no application object exists.
 */
#include "platform/ui/Exceptions.h"

#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCursor>

namespace korva::platform::ui {

namespace {

ExceptionHandler& current()
{
    static ExceptionHandler handler;
    return handler;
}

void defaultHandler(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
    } catch (const Error& e) {
        Dialogs::MessageBox(e.message(), QStringLiteral("Erro"), MB_ICONERROR);
    } catch (const std::exception& e) {
        Dialogs::MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Erro"), MB_ICONERROR);
    } catch (...) {
        Dialogs::MessageBox(QStringLiteral("Erro desconhecido"), QStringLiteral("Erro"), MB_ICONERROR);
    }
}

} // namespace

ExceptionHandler setExceptionHandler(ExceptionHandler handler)
{
    // The old handler goes back to the caller, who can install it again; an empty one brings the
    // default box back.
    ExceptionHandler previous = std::move(current());
    current() = std::move(handler);
    return previous;
}

void handleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        return;
    } catch (...) {
    }
    // A failure of the handler itself must not escape into the event loop.
    try {
        if (current()) current()(error);
        else defaultHandler(error);
    } catch (...) {
        // The box now shows what the handler threw, not the first error.
        try {
            defaultHandler(std::current_exception());
        } catch (...) {
        }
    }
}

HourGlass::HourGlass()
{
    // Qt stacks override cursors, so nested instances each need their own restore.
    if (qApp) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourGlass::~HourGlass()
{
    if (qApp) QApplication::restoreOverrideCursor();
}

void ProcessMessages()
{
    if (qApp) QApplication::processEvents();
}

} // namespace korva::platform::ui
