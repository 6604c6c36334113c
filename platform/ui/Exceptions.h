#pragma once

#include <exception>
#include <functional>

namespace korva::platform::ui {

// The one handler of failures that an event handler lets through (a click, a
// key, leaving a field). The module installs its error form here; until then
// the default shows the message in an error box. The silent Abort is ignored.
using ExceptionHandler = std::function<void(std::exception_ptr)>;
ExceptionHandler setExceptionHandler(ExceptionHandler handler);
void handleException(std::exception_ptr error);

// Runs f; whatever it throws goes to the handler. For code called by the event loop.
template <class F>
void guarded(F&& f)
{
    try {
        f();
    } catch (...) {
        handleException(std::current_exception());
    }
}

// The hourglass while an instance lives; restored also when work fails.
class HourGlass {
public:
    HourGlass();
    ~HourGlass();
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

// Lets the event loop run what it has pending (paint, deferred deletes).
void ProcessMessages();

} // namespace korva::platform::ui
