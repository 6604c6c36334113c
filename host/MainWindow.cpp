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
    // The purchasing screen arrives in a later version of the module: the entries
    // are there, and say so.
    QAction* modal = compras->addAction(QStringLiteral("Compras de &Reposição (em construção)"));
    modal->setObjectName(QStringLiteral("actComprasReposicaoModal"));
    modal->setEnabled(false);
    QAction* modeless = compras->addAction(QStringLiteral("Compras de Reposição em &janela (em construção)"));
    modeless->setObjectName(QStringLiteral("actComprasReposicaoJanela"));
    modeless->setEnabled(false);
    connect(modal, &QAction::triggered, this, [this] { module_.ordemCompraDireta(true); });
    connect(modeless, &QAction::triggered, this, [this] { module_.ordemCompraDireta(false); });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("<h2>Suprimentos</h2><p>Use o menu <b>Compras</b> para abrir as telas do módulo.</p>"),
                             central);
    title->setTextFormat(Qt::RichText);
    title->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(title);
    layout->addStretch();
    setCentralWidget(central);

    statusBar()->showMessage(sessionText);
}

} // namespace korva::host
