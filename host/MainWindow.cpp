/*
 * Builds the host's main window: its menus, a short welcome text and a status bar with the session
 * text. Each menu action other than the exit one hands over to the module loader, which opens the
 * screen. The window keeps using the loader it was given, so the loader must outlive it, and the
 * module should be loaded before the window is built, because the register menu is filled only
 * once, here.
 */
#include "host/MainWindow.h"

#include "host/ModuleLoader.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace korva::host {

MainWindow::MainWindow(ModuleLoader& module, const QString& sessionText, QWidget* parent)
    : QMainWindow(parent), module_(module)
{
    setObjectName(QStringLiteral("KorvaHostMain"));
    setWindowTitle(QStringLiteral("Korva ERP — Suprimentos"));
    resize(900, 560);

    QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    QAction* sair = arquivo->addAction(QStringLiteral("&Sair"));
    sair->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    connect(sair, &QAction::triggered, this, &QWidget::close);

    QMenu* compras = menuBar()->addMenu(QStringLiteral("&Compras"));
    // The module's screen, shown modally (the host waits) or in a window of its
    // own beside the host.
    QAction* modal = compras->addAction(QStringLiteral("Compras de &Reposição"));
    modal->setObjectName(QStringLiteral("actComprasReposicaoModal"));
    QAction* modeless = compras->addAction(QStringLiteral("Compras de Reposição em &janela"));
    modeless->setObjectName(QStringLiteral("actComprasReposicaoJanela"));
    // The flag chooses the way of showing: true for modal, false for a separate window.
    connect(modal, &QAction::triggered, this, [this] { module_.ordemCompraDireta(true); });
    connect(modeless, &QAction::triggered, this, [this] { module_.ordemCompraDireta(false); });
    compras->addSeparator();
    QAction* pesquisas = compras->addAction(QStringLiteral("&Pesquisas de Preço de Fornecedores"));
    pesquisas->setObjectName(QStringLiteral("actPesquisaPrecoFornecedor"));
    connect(pesquisas, &QAction::triggered, this, [this] { module_.pesquisaPrecoFornecedor(false); });

    // What the module registers, each in a window of its own.
    const auto cadastros = module_.loaded() ? module_.cadastros() : QList<QPair<QString, QString>>{};
    // With no module loaded, or nothing registered, the list is empty and the whole menu is left
    // out.
    if (!cadastros.isEmpty()) {
        QMenu* menu = menuBar()->addMenu(QStringLiteral("Ca&dastros"));
        menu->setObjectName(QStringLiteral("menuCadastros"));
        for (const auto& [classe, titulo] : cadastros) {
            QAction* a = menu->addAction(titulo);
            // The class name makes the object name unique per register: class "X" gives
            // "actCadastro_X", whatever its title.
            a->setObjectName(QStringLiteral("actCadastro_") + classe);
            // The class name is copied into the lambda, since the action fires long after the loop
            // and its list are gone.
            connect(a, &QAction::triggered, this, [this, classe = classe] { module_.abreCadastro(classe, false); });
        }
    }

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("<h2>Suprimentos</h2><p>Use o menu <b>Compras</b> para abrir as telas do módulo.</p>"),
                             central);
    title->setTextFormat(Qt::RichText);
    title->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(title);
    // The stretch takes the spare height, which keeps the text at the top when the window grows.
    layout->addStretch();
    setCentralWidget(central);

    statusBar()->showMessage(sessionText);
}

} // namespace korva::host
