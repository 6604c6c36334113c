#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace korva::module {

// The module's application object: it owns the module's hidden window and the
// module-wide objects created with it as owner.
class Application {
public:
    Application();
    ~Application();

    // Creates the hidden window (once).
    void CreateHandle();
    QWidget* Handle() const { return window_.get(); }
    bool HandleAllocated() const { return window_ != nullptr; }

private:
    std::unique_ptr<QWidget> window_;
};

} // namespace korva::module
