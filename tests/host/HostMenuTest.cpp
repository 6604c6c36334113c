// The host's window with the real module loaded in the process, as the ERP
// runs it: the registers the module offers reach its "Cadastros" menu and
// open from there.
#include "host/HostSession.h"
#include "host/MainWindow.h"
#include "host/ModuleLoader.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The module loaded and bound to the database as korva-host does at start-up,
// unloaded at the end.
struct Host {
    explicit Host(korva::test::TestDatabase& db)
    {
        settings.connection = db.conninfo();
        connection = korva::host::connectHost(settings);
        korva::host::writeSessionParameters(*connection, settings);
        module.load(QStringLiteral(KORVA_MODULE_LIB));
        module.dbSync(connection.get());
    }
    ~Host() { module.unload(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    korva::host::HostSettings settings;
    std::unique_ptr<korva::platform::db::Connection> connection;
    korva::host::ModuleLoader module;
};

} // namespace

TEST(HostMenu, TheCadastrosMenuListsAndOpensTheModulesRegisters)
{
    korva::test::TestDatabase db;
    db.exec(QStringLiteral("insert into korva_mat.forma_pagamento values (1, 'À VISTA', 0, 0, 'VI'), (2, '28 DIAS', 0, 28, 'PR')"));
    Host host(db);
    korva::host::ModuleLoader& module = host.module;
    {
        korva::host::MainWindow window(module, QString());
        window.show();
        auto* menu = window.findChild<QMenu*>(QStringLiteral("menuCadastros"));
        ASSERT_NE(menu, nullptr);
        QStringList titulos;
        for (QAction* a : menu->actions()) titulos << a->text();
        EXPECT_TRUE(titulos.contains(QStringLiteral("Formas de Pagamento"))) << titulos.join(u',').toStdString();

        auto* abre = window.findChild<QAction*>(QStringLiteral("actCadastro_TF_Forma_Pagamento"));
        ASSERT_NE(abre, nullptr);
        abre->trigger();
        // A window of its own beside the host, showing the table's rows.
        QPointer<QWidget> cadastro;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_Forma_Pagamento") && w->isVisible()) cadastro = w;
        ASSERT_FALSE(cadastro.isNull());
        EXPECT_FALSE(cadastro->isModal());
        auto* grade = cadastro->findChild<QAbstractItemView*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grade, nullptr);
        EXPECT_EQ(grade->model()->rowCount(), 2);
        EXPECT_EQ(grade->model()->index(1, 1).data().toString(), QStringLiteral("28 DIAS"));
        cadastro->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(cadastro.isNull()) << "freed when closed";
    }
}

// The material list, otherwise reached from the purchasing screen only, opens
// from the host's menu in a window of its own.
TEST(HostMenu, TheCadastrosMenuOpensTheMaterialList)
{
    korva::test::TestDatabase db(korva::test::Modelo::Demo);
    db.loadDemo();
    Host host(db);
    korva::host::ModuleLoader& module = host.module;
    {
        korva::host::MainWindow window(module, QString());
        auto* abre = window.findChild<QAction*>(QStringLiteral("actCadastro_TF_Material"));
        ASSERT_NE(abre, nullptr);
        EXPECT_EQ(abre->text(), QStringLiteral("Suprimentos"));
        abre->trigger();
        QPointer<QWidget> lista;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_Material") && w->isVisible()) lista = w;
        ASSERT_FALSE(lista.isNull());
        EXPECT_FALSE(lista->isModal());
        EXPECT_EQ(lista->windowTitle(), QStringLiteral("Suprimentos"));
        EXPECT_NE(lista->findChild<QAbstractItemView*>(QStringLiteral("DBGrid1")), nullptr);
        lista->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The purchasing screen of the loaded library offers the material and partner
// registers the other areas hook in at load; "A&diciona" opens the material list.
TEST(HostMenu, ThePurchasingScreenOffersTheMaterialAndPartnerRegisters)
{
    korva::test::TestDatabase db(korva::test::Modelo::Demo);
    db.loadDemo();
    Host host(db);
    korva::host::ModuleLoader& module = host.module;
    module.ordemCompraDireta(false);
    QPointer<QWidget> compra;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Compra_Direta") && w->isVisible()) compra = w;
    ASSERT_FALSE(compra.isNull());
    auto* material = compra->findChild<QAbstractButton*>(QStringLiteral("b_add_material"));
    auto* parceiro = compra->findChild<QAbstractButton*>(QStringLiteral("b_cad_fornecedor"));
    ASSERT_TRUE(material && parceiro);
    EXPECT_TRUE(material->isVisibleTo(compra));
    EXPECT_TRUE(parceiro->isVisibleTo(compra));

    // Whatever window opens modally is read and closed (a message box too, so a failure cannot hang).
    QString titulo;
    int linhas = -1;
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* lista = QApplication::activeModalWidget();
        if (!lista || !lista->isVisible()) return;
        titulo = lista->windowTitle();
        if (auto* grade = lista->findChild<QAbstractItemView*>(QStringLiteral("DBGrid1"))) linhas = grade->model()->rowCount();
        lista->close();
    });
    vigia.start();
    QTest::mouseClick(material, Qt::LeftButton);
    vigia.stop();
    EXPECT_EQ(titulo, QStringLiteral("Suprimentos"));
    EXPECT_GE(linhas, 0) << "its grid";
    compra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
