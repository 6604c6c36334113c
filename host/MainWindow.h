#pragma once

#include <QMainWindow>

namespace korva::host {

class ModuleLoader;

// The ERP's main window, reduced to what reaches the module.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(ModuleLoader& module, const QString& sessionText, QWidget* parent = nullptr);

private:
    ModuleLoader& module_;
};

} // namespace korva::host
