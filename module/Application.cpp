/*
 * Builds a titled QWidget on the first CreateHandle call; later calls return at once, so Handle
 * stays the same.
 */
#include "module/Application.h"

namespace korva::module {

Application::Application() = default;
Application::~Application() = default;

void Application::CreateHandle()
{
    if (window_) return;
    window_ = std::make_unique<QWidget>();
    window_->setObjectName(QStringLiteral("KorvaModuleApplication"));
    window_->setWindowTitle(QStringLiteral("Korva"));
}

} // namespace korva::module
