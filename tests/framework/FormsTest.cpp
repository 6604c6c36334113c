// The forms framework through its controls, on a real database: the sample
// register walks the record protocol as a buyer would.
#include "framework/Controles.h"
#include "framework/Rotinas.h"
#include "module/Erro.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Connection.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/MessageWindow.h"
#include "tests/framework/SampleRegister.h"
#include "tests/support/ModuleFixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFormLayout>
#include <QTimer>
#include <QToolButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using namespace korva;
using namespace korva::test;
using platform::db::DataSetState;

namespace {

// Opens the sample list over three known records for each test and checks at the end that the
// modal windows went as scripted. A test queues handlers with ModalDriver::push and then triggers
// the window: the handler runs while the form is modal, and the triggering call returns once the
// form has closed.
class FormsTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Many expectations below rest on these rows: three records, in code order, with values
        // 10.5, 20 and 3.25. By name the order is 2, 1, 3 and by value it is 3, 1, 2, so each sort
        // order can be told from the others.
        db.exec(QString::fromLatin1(kExemploSchema) +
                QStringLiteral("insert into korva.exemplo values (1, 'Sal grosso', 'S', '2026-01-05', 10.5, null),"
                               " (2, 'Cal virgem', 'N', null, 20, 'obs'), (3, 'Soda cáustica', 'S', null, 3.25, null);"));
        // The driver's state is static and outlives a test, so whatever an earlier one left is
        // dropped before strict mode is turned on.
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);
        lista = ui::Form::Create<TF_ExemploLista>();
        lista->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista));
    }
    void TearDown() override
    {
        // Both checks come before clear(). A handler still queued means that a window the test
        // expected never opened, which the test body itself might not notice.
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(ui::ModalDriver::empty());
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(false);
        // The list goes before the base fixture is torn down, and the events still queued are
        // handled while the database and the application objects it used are there.
        lista->Free();
        QApplication::processEvents();
        ModuleFixture::TearDown();
    }

    // The names the list shows, in its order.
    QStringList nomesListados()
    {
        QStringList out;
        // Walks the list's own dataset, so the current record moves to the end. A test that needs
        // a certain record afterwards has to locate it again.
        for (lista->Q_Exemplo.First(); !lista->Q_Exemplo.Eof(); lista->Q_Exemplo.Next())
            out << lista->Q_Exemplo.FieldByName(QStringLiteral("nome")).AsString();
        return out;
    }

    // Reads the table itself and not the list's dataset, so it shows what was written rather than
    // what a control holds. The coalesce matters: joining a null with || gives null, and
    // string_agg would then leave the record out.
    QString names()
    {
        return db.scalar(QStringLiteral("select string_agg(codigo || ':' || nome || ':' || coalesce(ativo, '-'), ',' order by codigo)"
                                        " from korva.exemplo")).toString();
    }

    // Adds to what the edit already holds. QLineEdit selects its whole text when focus comes by
    // Tab, but not for this focus reason, so typing " refinado" after "Cal virgem" gives "Cal
    // virgem refinado".
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::OtherFocusReason);
        typeInto(w, text);
    }

    // Created in SetUp and released there by Free() in TearDown; tests must not free it.
    TF_ExemploLista* lista = nullptr;
};

} // namespace

TEST_F(FormsTest, ANewRecordIsTypedAndSaved)
{
    ASSERT_EQ(lista->Grade->model()->rowCount(), 3);
    EXPECT_EQ(lista->B_Altera->Caption(), QStringLiteral("&Altera"));
    // Queued before the button is clicked, because the click at the end does not return until the
    // record form has closed.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        EXPECT_EQ(cad.ActiveControl(), cad.E_Codigo); // the first field of a new record
        type(cad.E_Codigo, QStringLiteral("4"));
        type(cad.E_Nome, QStringLiteral("Ácido cítrico"));
        cad.C_Ativo->setFocus();
        // Space toggles the check box, which is what makes the saved record end in S.
        QTest::keyClick(cad.C_Ativo, Qt::Key_Space);
        cad.E_Data->setFocus();
        QApplication::processEvents();
        // Digits alone are typed; the mask of the edit supplies the slashes, so 15122026 becomes
        // 15/12/2026.
        typeInto(cad.E_Data, QStringLiteral("15122026"));
        type(cad.E_Valor, QStringLiteral("1234,5"));
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
    EXPECT_EQ(names(), QStringLiteral("1:Sal grosso:S,2:Cal virgem:N,3:Soda cáustica:S,4:Ácido cítrico:S"));
    EXPECT_EQ(db.scalar(QStringLiteral("select to_char(data, 'DD/MM/YYYY') || ' ' || valor from korva.exemplo where codigo = 4")).toString(),
              QStringLiteral("15/12/2026 1234.50"));
    // After the save the list is back in browse mode with no cached update left, and it shows the
    // new record without being reopened by the test.
    EXPECT_EQ(lista->Q_Exemplo.State(), DataSetState::Browse);
    EXPECT_FALSE(lista->Q_Exemplo.UpdatesPending());
    EXPECT_EQ(lista->Grade->model()->rowCount(), 4);
}

TEST_F(FormsTest, NovoSavesAndStartsTheNextRecord)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        type(cad.E_Codigo, QStringLiteral("5"));
        type(cad.E_Nome, QStringLiteral("Primeiro"));
        QTest::mouseClick(cad.B_Novo, Qt::LeftButton);
        // B_Novo has saved code 5 and gone straight on to another insert, with the name edit
        // emptied. That empty insert is abandoned by B_Sair, so the list ends with four records
        // and not five.
        EXPECT_EQ(cad.MainTable->State(), DataSetState::Insert);
        EXPECT_EQ(cad.E_Nome->text(), QString());
        QTest::mouseClick(cad.B_Sair, Qt::LeftButton); // nothing typed: no question
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(names().contains(QStringLiteral("5:Primeiro")));
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 4);
}

TEST_F(FormsTest, AFailingSaveHookUndoesEverythingAndKeepsTheForm)
{
    recordErrors();
    // The hook throws during the save, so it stands for a failure that comes after the form's own
    // values have been accepted. The carriage return in the text must reach the error handling
    // unchanged.
    lista->F_ExemploCadastro->OnCommit = [](bool) { throw platform::Error(QStringLiteral("Erro ao comunicar com o WebHooks \rfora do ar")); };
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        type(cad.E_Nome, QStringLiteral(" refinado"));
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
        EXPECT_TRUE(cad.isVisible());
        // The form must be left as it was before the click: still editing and with the typed text,
        // so that the user can try again or leave.
        EXPECT_EQ(cad.MainTable->State(), DataSetState::Edit);
        EXPECT_EQ(cad.E_Nome->text(), QStringLiteral("Cal virgem refinado"));
        // Leaving with the change asks, and No drops it.
        dialogs.push(ui::mrNo);
        QTest::keyClick(&cad, Qt::Key_Escape);
    });
    // The handler queued above has not run yet. It starts with the click on B_Altera, when record
    // 2 is already the current one.
    lista->Q_Exemplo.Locate(QStringLiteral("codigo"), 2);
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Erro ao comunicar com o WebHooks \rfora do ar")});
    EXPECT_FALSE(database().connection().InTransaction());
    EXPECT_EQ(names(), QStringLiteral("1:Sal grosso:S,2:Cal virgem:N,3:Soda cáustica:S"));
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    EXPECT_EQ(lista->Q_Exemplo.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Cal virgem"));
    // Answering No must also drop the cached change, or the list would show the typed name and
    // write it with a later save.
    EXPECT_FALSE(lista->Q_Exemplo.UpdatesPending());
}

// Another buyer renumbers the record while this one edits it: the save fails
// with the message, the form keeps the typing, and the table holds only the
// other buyer's change.
TEST_F(FormsTest, ASaveOverARecordChangedMeanwhileFailsAndKeepsTheTyping)
{
    recordErrors();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        // Runs on another connection once the form has loaded the record. The save then looks for
        // code 2, which no longer exists, and its update touches no row.
        db.connect()->execScript(QStringLiteral("update korva.exemplo set codigo = 20 where codigo = 2"));
        type(cad.E_Nome, QStringLiteral(" refinado"));
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
        EXPECT_TRUE(cad.isVisible());
        EXPECT_EQ(cad.MainTable->State(), DataSetState::Edit);
        EXPECT_EQ(cad.E_Nome->text(), QStringLiteral("Cal virgem refinado"));
        dialogs.push(ui::mrNo);
        QTest::keyClick(&cad, Qt::Key_Escape);
    });
    lista->Q_Exemplo.Locate(QStringLiteral("codigo"), 2);
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    // An update that hits nothing must count as an error. Without that check the form would close
    // as if saved and the typed name would be lost without a word.
    EXPECT_EQ(errors, QStringList{platform::db::NenhumaLinhaAfetada()});
    EXPECT_FALSE(database().connection().InTransaction());
    EXPECT_EQ(names(), QStringLiteral("1:Sal grosso:S,3:Soda cáustica:S,20:Cal virgem:N"));
}

// Covers the two answers the other tests do not give: Cancel keeps the form open with its change,
// Yes saves and closes. The record was already the first one, so names() must begin with the
// changed text.
TEST_F(FormsTest, TheClosePromptCanStayOrSave)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        type(cad.E_Nome, QStringLiteral("!"));
        dialogs.push(ui::mrCancel);
        QTest::mouseClick(cad.B_Sair, Qt::LeftButton);
        EXPECT_TRUE(cad.isVisible());
        dialogs.push(ui::mrYes);
        QTest::mouseClick(cad.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(dialogs.calls().size(), 2);
    EXPECT_TRUE(names().startsWith(QStringLiteral("1:Sal grosso!:S")));
}

// A save commits the connection's transaction even when the caller opened it. Code that opens a
// record form inside its own transaction therefore cannot roll back its earlier work after a save.
TEST_F(FormsTest, ASaveInsideTheCallersTransactionCommitsIt)
{
    database().connection().StartTransaction();
    database().connection().scalar(QStringLiteral("insert into korva.exemplo (codigo, nome) values (9, 'do chamador')"));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        type(cad.E_Nome, QStringLiteral("+"));
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_FALSE(database().connection().InTransaction());
    // A connection of its own sees just committed rows, so the count of 2 proves that both the
    // caller's insert of code 9 and the edited name were committed.
    auto other = db.connect();
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from korva.exemplo where codigo = 9 or nome = 'Sal grosso+'")).toInt(), 2);
}

TEST_F(FormsTest, WithoutTheUpdateRightNothingCanBeSaved)
{
    db.scalar(QStringLiteral("select pkg_korva.set_direitos(0, 1, 0)"));
    // The list is closed and shown again to take up the changed rights; the caption of B_Altera
    // then tells that the record will open for viewing.
    lista->Close();
    lista->Show();
    EXPECT_EQ(lista->B_Altera->Caption(), QStringLiteral("&Visualiza"));
    auto* cad = lista->F_ExemploCadastro;
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = static_cast<TF_ExemploCadastro&>(f);
        QApplication::processEvents();
        EXPECT_FALSE(c.B_Grava->isEnabled());
        EXPECT_FALSE(c.B_Novo->isEnabled());
        EXPECT_FALSE(c.Grava1->isEnabled());
        EXPECT_FALSE(c.Novo1->isEnabled());
        EXPECT_TRUE(c.B_Sair->isEnabled());
        EXPECT_TRUE(c.Sair1->isEnabled());
        EXPECT_TRUE(c.G_Historico->ReadOnly());
        // Typing into the edit must leave the record unchanged. If it reached the dataset, leaving
        // by B_Sair would ask whether to save, and the test expects no dialog.
        type(c.E_Nome, QStringLiteral("x"));
        // Ctrl+S and the save button by code give nothing either: both are off.
        QTest::keyClick(&c, Qt::Key_S, Qt::ControlModifier);
        QTest::mouseClick(c.B_Sair, Qt::LeftButton); // no question
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(lista->Q_Exemplo.State(), DataSetState::Browse);
    EXPECT_EQ(names(), QStringLiteral("1:Sal grosso:S,2:Cal virgem:N,3:Soda cáustica:S"));

    // A new record afterwards gives every command back, twice read-only or not.
    ui::ModalDriver::push([](ui::Form& f) { QTest::mouseClick(static_cast<TF_ExemploCadastro&>(f).B_Sair, Qt::LeftButton); });
    // Opens the read-only form a second time before the right comes back. The form keeps the
    // earlier state of its controls while they are off, and a second round must not record the
    // switched-off state as the one to restore.
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    db.scalar(QStringLiteral("select pkg_korva.set_direitos(0, 0, 0)"));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = static_cast<TF_ExemploCadastro&>(f);
        EXPECT_TRUE(c.B_Grava->isEnabled());
        EXPECT_TRUE(c.B_Novo->isEnabled());
        EXPECT_TRUE(c.Grava1->isEnabled());
        EXPECT_FALSE(c.G_Historico->ReadOnly());
        EXPECT_TRUE(c.ShowHandlerAttached);
        QTest::mouseClick(c.B_Sair, Qt::LeftButton);
    });
    // Called on the record form directly, since the list has not been shown again after the second
    // change of rights. It returns when the handler has closed the form.
    cad->NovoRegistro(lista->Q_Exemplo);
    // Nothing may stay behind in the store of saved control states, or a later opening could
    // restore a state that is out of date.
    EXPECT_EQ(cad->SavedObjectsCount, 0);
}

// Deletion is written at once, without a save step. The answer is queued before each click,
// because the question is asked and answered inside the click itself.
TEST_F(FormsTest, DeleteAsksAndWritesAtOnce)
{
    lista->Q_Exemplo.Locate(QStringLiteral("codigo"), 2);
    dialogs.push(ui::mrNo);
    QTest::mouseClick(lista->B_Exclui, Qt::LeftButton);
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 3);
    dialogs.push(ui::mrYes);
    QTest::mouseClick(lista->B_Exclui, Qt::LeftButton);
    ASSERT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Deseja excluir registro?"), QStringLiteral("Deseja excluir registro?")}));
    EXPECT_EQ(dialogs.calls()[0].type, ui::MsgDlgType::Confirmation);
    // No must leave the three records alone and Yes must remove code 2 both from the table and
    // from the list.
    EXPECT_EQ(names(), QStringLiteral("1:Sal grosso:S,3:Soda cáustica:S"));
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 2);
    // Ctrl+Del reaches the same command.
    dialogs.push(ui::mrYes);
    // The shortcut is tried with the focus in the grid, where the user would press it.
    lista->Grade->setFocus();
    QTest::keyClick(lista->Grade, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 1);
}

TEST_F(FormsTest, ADatabaseErrorReachesTheErrorFormWithBothTexts)
{
    QString shown, technical;
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        type(cad.E_Codigo, QStringLiteral("1")); // already there
        type(cad.E_Nome, QStringLiteral("Duplicado"));
        // A handler queued from within a running one. The error form opens on top of the record
        // form during the click on B_Grava, so its handler has to be waiting before that click.
        ui::ModalDriver::push([&](ui::Form& erro) {
            auto& e = static_cast<module::TF_Erro&>(erro);
            shown = e.Memo1->Text();
            technical = e.sMensagemTecnica;
            // The menu item fills the clipboard, which is read after both windows have closed.
            e.Copiarinformaestcnicas1->Click();
            QTest::mouseClick(e.SpeedButton1, Qt::LeftButton);
        });
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
        EXPECT_TRUE(cad.isVisible());
        EXPECT_EQ(cad.MainTable->State(), DataSetState::Edit);
        dialogs.push(ui::mrNo);
        QTest::mouseClick(cad.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
    // The shown text is a translation that names the constraint and the table, while the technical
    // text keeps the server's wording and 23505, PostgreSQL's code for a unique violation.
    EXPECT_EQ(shown, QStringLiteral("Registro já cadastrado: já existe um registro com esta chave (restrição exemplo_pkey da tabela exemplo)."));
    EXPECT_TRUE(technical.contains(QStringLiteral("duplicate key"))) << technical.toStdString();
    EXPECT_TRUE(technical.contains(QStringLiteral("23505")));
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // Stops the test here if the copied text is short, because the lines that follow index it up
    // to 4.
    ASSERT_GE(copied.size(), 5);
    EXPECT_EQ(copied[0], QStringLiteral("****** Mensagem Exibida ******"));
    EXPECT_EQ(copied[1], shown);
    EXPECT_EQ(copied[2], QString());
    EXPECT_EQ(copied[3], QStringLiteral("****** Mensagem Técnica ******"));
    EXPECT_TRUE(copied[4].contains(QStringLiteral("duplicate key")));
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 3);
}

// The error form takes its message's size: a line gets a small form with no
// scroll bar, a long text the screen at most, scrolling in the memo.
TEST_F(FormsTest, TheErrorFormTakesTheSizeOfItsMessage)
{
    struct Caso {
        const char* caso;
        QString texto;
        bool longo;
    } casos[] = {{"one line", QStringLiteral("Campo obrigatório não informado: Descrição."), false},
                 {"long", QStringLiteral("Uma mensagem muito comprida, que não cabe em poucas linhas. ").repeated(300), true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        QSize quadro, area;
        bool rola = true;
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& e = static_cast<module::TF_Erro&>(f);
            QApplication::processEvents();
            // The form's own size leaves out the window frame, so an estimate of the frame is
            // added before the comparison with the area the message may take.
            quadro = e.size().grownBy(ui::FrameGuess(e));
            area = ui::MessageArea(&e);
            // A scroll bar whose maximum is 0 has nothing to scroll. This asks whether the text
            // fits, whatever the bar's visibility.
            rola = e.Memo1->verticalScrollBar()->maximum() > 0;
            QTest::mouseClick(e.SpeedButton1, Qt::LeftButton);
        });
        // Translate shows the error form and returns after the handler has closed it, so the three
        // variables captured by reference are filled in by the next line.
        module::F_Erro->Translate(c.texto, c.texto);
        EXPECT_EQ(rola, c.longo);
        EXPECT_LE(quadro.width(), area.width());
        EXPECT_LE(quadro.height(), area.height());
        if (!c.longo) {
            EXPECT_LT(quadro.width(), 480);
            EXPECT_LT(quadro.height(), 180);
        }
    }
}

// An error whose text carries the marker CTB_ONLINE, anywhere in it, opens the list of accounting
// inconsistencies in place of the error form. With none recorded the error passes without a
// window, and closing the list clears what it showed.
TEST_F(FormsTest, AccountingErrorsListTheInconsistenciesAndClearThem)
{
    auto raise = [&](const QString& message) {
        // A disabled button ignores clicks, so it is enabled first. Its handler is replaced by one
        // that throws, which sends the error through the same handling as a real command's.
        lista->B_Print->setEnabled(true);
        lista->B_Print->OnClick = [message](QObject*) { throw platform::Error(message); };
        QTest::mouseClick(lista->B_Print, Qt::LeftButton);
    };
    // No inconsistency recorded: no window at all.
    raise(QStringLiteral("ORA-20001: CTB_ONLINE lançamento sem conta"));
    EXPECT_TRUE(ui::ModalDriver::failures().isEmpty());

    // Recorded by the module's own session.
    database().connection().execScript(QStringLiteral("insert into korva_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                           " values (1, '2026-12-01', 'NF 10', 'NFE', '10', 'Conta contábil não informada'),"
                           " (1, '2026-12-02', 'NF 11', 'NFE', '11', 'Centro de custo inativo')"));
    // What another buyer's session recorded is his to see and clear.
    auto outra = db.connect();
    // This connection records an inconsistency and runs both package steps in its own session.
    // What it leaves behind must not be mixed with the two rows of the module's session.
    outra->execScript(QStringLiteral("insert into korva_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie,"
                                     " documento, descricao_erro) values (2, '2026-12-03', 'NF 90', 'NFE', '90', 'De outro');"
                                     "select pkg_inconsistencia_contabil.grava_inconsistencia();"
                                     "select pkg_inconsistencia_contabil.zera_inconsistencia()"));
    int rows = 0;
    QString footer;
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& inc = static_cast<module::TF_ProcessarContabilizacaoInconsistencia&>(f);
        rows = inc.cxGrid1->model()->rowCount();
        footer = inc.Footer->text();
        QTest::keyClick(&inc, Qt::Key_Escape);
    });
    raise(QStringLiteral("erro CTB_ONLINE no lançamento"));
    // NF 10 and NF 11 are listed; NF 90 of the other session is not. The footer counts the same
    // two rows.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(footer, QStringLiteral("Total:2"));
    // Closing the window has removed the two rows of this session and left NF 90, so the clearing
    // goes by session and not by table.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(chave, ',') from korva_fis.inconsistencia_contabilizacao")).toString(),
              QStringLiteral("NF 90"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_fis.inconsistencia_pendente")).toInt(), 0);

    // The marker in lower case is an ordinary error.
    QString shown;
    ui::ModalDriver::push([&](ui::Form& f) {
        shown = static_cast<module::TF_Erro&>(f).Memo1->Text();
        QTest::mouseClick(static_cast<module::TF_Erro&>(f).SpeedButton1, Qt::LeftButton);
    });
    raise(QStringLiteral("ctb_online em minúsculas"));
    EXPECT_EQ(shown, QStringLiteral("ctb_online em minúsculas"));
}

TEST_F(FormsTest, AplicaFiltroBindsTheTypedValue)
{
    // The typed text contains quotes and SQL words, yet it is bound as a parameter: it is compared
    // as a whole with the names, matches none of them and does not appear in the statement.
    lista->AplicaFiltro(QStringLiteral("upper(nome) like upper(:VALOR_PESQUISA) || '%'"), QStringLiteral("sal' or 'x'='x"));
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 0);
    EXPECT_FALSE(lista->Q_Exemplo.SQL().Text().contains(QStringLiteral("or 'x'")));
    lista->AplicaFiltro(QStringLiteral("upper(nome) like upper(:VALOR_PESQUISA) || '%'"), QStringLiteral("s"));
    // The letter s finds Sal grosso and Soda cáustica. The statement checked next wraps the
    // original once, so the second search has replaced the first instead of nesting around it.
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 2);
    EXPECT_EQ(lista->Q_Exemplo.SQL().Text(),
              QStringLiteral("SELECT * FROM ( select codigo, nome, ativo, data, valor, obs from korva.exemplo order by codigo) X"
                             " where (upper(nome) like upper(:VALOR_PESQUISA) || '%')"));
    EXPECT_EQ(lista->ULTIMA_CONDICAO_EXTRA, QStringLiteral("upper(nome) like upper(:VALOR_PESQUISA) || '%'"));
    // A condition the database refuses never reaches the list.
    EXPECT_THROW(lista->AplicaFiltro(QStringLiteral("nao_existe = 1")), platform::DatabaseError);
    // The failed condition leaves the list on the result of the previous search, still with its
    // two rows.
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 2);
}

// Column 1 is the name and column 4 the value. The first click on a title orders upwards and the
// next click on the same title turns the order round; another title starts upwards again.
TEST_F(FormsTest, TitleClicksAlternateTheOrder)
{
    auto firstNames = [&] { return nomesListados(); };
    lista->OnCliqueTitulo(*lista->Grade, 1);
    EXPECT_TRUE(lista->Q_Exemplo.SQL().Text().startsWith(QStringLiteral("SELECT * FROM (select codigo")));
    EXPECT_EQ(firstNames(), (QStringList{QStringLiteral("Cal virgem"), QStringLiteral("Sal grosso"), QStringLiteral("Soda cáustica")}));
    lista->OnCliqueTitulo(*lista->Grade, 1);
    EXPECT_EQ(firstNames(), (QStringList{QStringLiteral("Soda cáustica"), QStringLiteral("Sal grosso"), QStringLiteral("Cal virgem")}));
    EXPECT_EQ(lista->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"nome\""));
    lista->OnCliqueTitulo(*lista->Grade, 4);
    // The trailing SQL comment carries the direction of the current order in the statement itself,
    // so the text read back tells which way the rows run.
    EXPECT_TRUE(lista->Q_Exemplo.SQL().Text().endsWith(QStringLiteral("ORDER BY \"valor\" ASC /* ORDER ASC */")));
    EXPECT_EQ(firstNames().first(), QStringLiteral("Soda cáustica"));
    // Three clicks have rewritten the ordering, yet the original statement is wrapped a single
    // time. Wrapping at each click would make the text grow without end.
    EXPECT_EQ(lista->Q_Exemplo.SQL().Text().count(QStringLiteral("SELECT * FROM")), 1);
}

TEST_F(FormsTest, AtualizaValueFieldsRereadsTheCurrentRow)
{
    lista->Q_Exemplo.Locate(QStringLiteral("codigo"), 2);
    auto other = db.connect();
    other->scalar(QStringLiteral("update korva.exemplo set nome = 'Cal hidratada' where codigo = 2"));
    // Brings the values of the current row from the database by its key, without reopening the
    // list, so the user's position is kept.
    lista->AtualizaValueFields(QStringLiteral("codigo"));
    EXPECT_EQ(lista->Q_Exemplo.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Cal hidratada"));
    EXPECT_FALSE(lista->Q_Exemplo.UpdatesPending());
    // The re-read must leave the dataset's own update statement in place, because later saves
    // depend on it. The first 22 characters are enough to recognise it.
    EXPECT_EQ(lista->Q_Exemplo.UpdateObject()->ModifySQL().Text().left(22), QStringLiteral("update korva.exemplo s"));
    other->scalar(QStringLiteral("delete from korva.exemplo where codigo = 2"));
    // With the record gone there is nothing to read. The row then keeps the values it last had
    // instead of being blanked.
    lista->AtualizaValueFields(QStringLiteral("codigo"));
    EXPECT_EQ(lista->Q_Exemplo.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Cal hidratada"));
}

// Two routines are compared. HabilitaControles works through a whole container, making edits
// read-only and disabling the other kinds checked here; AplicaEstadoEdicao treats a single control
// and also sets its colour and, for an edit, its tab stop.
TEST_F(FormsTest, ControlRoutinesSwitchEditing)
{
    auto* cad = lista->F_ExemploCadastro;
    lista->Q_Exemplo.First();
    framework::HabilitaControles(cad->Client(), false);
    EXPECT_TRUE(cad->E_Nome->ReadOnly());
    EXPECT_TRUE(cad->E_Nome->isReadOnly());
    EXPECT_FALSE(cad->C_Ativo->isEnabled());
    EXPECT_FALSE(cad->E_Data->isEnabled());
    EXPECT_FALSE(cad->M_Obs->isEnabled());
    EXPECT_FALSE(cad->G_Historico->isEnabled());
    // Switching back on has to undo both forms of the block, the read-only edit and the disabled
    // memo.
    framework::HabilitaControles(cad->Client(), true);
    EXPECT_FALSE(cad->E_Nome->ReadOnly());
    EXPECT_TRUE(cad->M_Obs->isEnabled());

    framework::AplicaEstadoEdicao(cad->E_Nome, false);
    EXPECT_TRUE(cad->E_Nome->ReadOnly());
    EXPECT_FALSE(ui::TabStop(cad->E_Nome));
    EXPECT_EQ(ui::ColorOf(cad->E_Nome), ui::clMenu());
    framework::AplicaEstadoEdicao(cad->M_Obs, false);
    EXPECT_TRUE(ui::TabStop(cad->M_Obs)); // a memo keeps its tab stop
    framework::AplicaEstadoEdicao(cad->E_Nome, true);
    EXPECT_FALSE(cad->E_Nome->ReadOnly());
    EXPECT_TRUE(ui::TabStop(cad->E_Nome));
    EXPECT_EQ(ui::ColorOf(cad->E_Nome), ui::clWindow());
    // A subclass of a listed kind is left alone.
    ui::NumericEdit numeric;
    framework::AplicaEstadoEdicao(&numeric, false);
    EXPECT_FALSE(numeric.ReadOnly());
}

TEST_F(FormsTest, EnterMovesOnAsEachBaseSays)
{
    // The member initialisers create the controls on Client(), which the base class has ready by
    // then; the constructor body adds them to the layout from top to bottom.
    struct Screen : framework::TF_Single_Form {
        ui::Edit* a = new ui::Edit(Client());
        ui::Memo* memo = new ui::Memo(Client());
        ui::Edit* b = new ui::Edit(Client());
        Screen() { ClientLayout()->addWidget(a); ClientLayout()->addWidget(memo); ClientLayout()->addWidget(b); }
    };
    struct Screen5 : framework::TF_Single_Form5 {
        ui::Memo* memo = new ui::Memo(Client());
        ui::Edit* b = new ui::Edit(Client());
        Screen5() { ClientLayout()->addWidget(memo); ClientLayout()->addWidget(b); }
    };
    auto* s = ui::Form::Create<Screen>();
    s->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(s));
    s->a->setFocus();
    QTest::keyClick(s->a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s->memo);
    // On this base Enter leaves the memo too, and the empty text checked below shows that no line
    // break was put in on the way.
    QTest::keyClick(s->memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s->b);
    EXPECT_EQ(s->memo->Text(), QString());
    EXPECT_EQ(framework::FormularioAtual, QStringLiteral("F_Single_Form"));

    auto* s5 = ui::Form::Create<Screen5>();
    s5->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(s5));
    s5->memo->setFocus();
    typeInto(s5->memo, QStringLiteral("a"));
    // On the later base the memo keeps Enter for itself, so the focus stays and the text gains a
    // line break. Which base a screen derives from thus decides how its memos behave.
    QTest::keyClick(s5->memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s5->memo);
    EXPECT_EQ(s5->memo->Text(), QStringLiteral("a\n"));
    // Esc closes a single-window form through its close command.
    QTest::keyClick(s5->memo, Qt::Key_Escape);
    EXPECT_FALSE(s5->isVisible());
    s5->Free();
    EXPECT_EQ(framework::FormularioAtual, QString()); // even with another single form still shown
    s->Free();

    // In a grid, Enter walks the columns and wraps.
    lista->Grade->setFocus();
    // Column 4 is the last of the grid, so one more Enter must wrap to column 0.
    lista->Grade->SetSelectedIndex(4);
    lista->KeyPreview = true;
    struct Grid5 : framework::TF_Single_Form5 {};
    int key = Qt::Key_Return;
    // The key is passed by reference. It comes back as 0 when the routine has used it, which keeps
    // the grid from acting on the same Enter again.
    framework::NavegaEnter(*lista, key, {true, false, false, false});
    EXPECT_EQ(lista->Grade->SelectedIndex(), 0);
    EXPECT_EQ(key, 0);
}

TEST_F(FormsTest, OkOfADialogRunsThePendingExitFirst)
{
    recordErrors();
    struct Dialog : framework::TFilter5 {
        ui::Edit* quantidade = new ui::Edit(Client());
        Dialog() { ClientLayout()->addWidget(quantidade); }
    };
    auto* d = ui::Form::Create<Dialog>();
    int exits = 0;
    // Counts its calls and refuses "0", in the way a field check does when the user leaves the
    // edit.
    d->quantidade->OnExit = [&](QObject*) {
        ++exits;
        if (d->quantidade->Text() == QLatin1String("0")) throw platform::Error(QStringLiteral("Quantidade inválida!"));
    };
    int result = -1;
    ui::ModalDriver::push([&](ui::Form&) {
        d->quantidade->setFocus();
        typeInto(d->quantidade, QStringLiteral("0"));
        // The click on OK has to run this exit before it accepts the dialog. The exit throws, so
        // the dialog stays open and the error is reported.
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        d->quantidade->setText(QStringLiteral("5"));
        // The focus goes back to the edit so that the second OK has an exit to run again. That
        // makes two exits and one error in all, and the dialog ends with mrOk.
        d->quantidade->setFocus();
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
    });
    result = d->ShowModal();
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Quantidade inválida!")});
    d->Free();
}

TEST_F(FormsTest, DetailGrid5DeletesByTheGivenAnswerAndSpeaksTheLanguage)
{
    auto* d5 = ui::Form::Create<framework::TF_DetailGrid5>();
    lista->Q_Exemplo.Locate(QStringLiteral("codigo"), 3);
    // With the second argument false no question is shown, and the third stands for the answer:
    // mrNo leaves the three records, mrYes deletes code 3.
    d5->ExcluiRegistro(lista->Q_Exemplo, false, ui::mrNo);
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 3);
    d5->ExcluiRegistro(lista->Q_Exemplo, false, ui::mrYes);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(names(), QStringLiteral("1:Sal grosso:S,2:Cal virgem:N"));

    // The dispatcher is shared by all forms, and a form already open takes the new language at
    // once. Language 1 is set again at the end because the setting would otherwise carry over to
    // whatever runs next.
    module::DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(2);
    dialogs.push(ui::mrNo);
    d5->ExcluiRegistro(lista->Q_Exemplo, true);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Desea borrar el registro?")});
    EXPECT_EQ(d5->B_Sair->Caption(), QStringLiteral("&Salir"));
    module::DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(1);
    EXPECT_EQ(d5->B_Sair->Caption(), QStringLiteral("&Sair"));
    d5->Free();
}

TEST_F(FormsTest, EntryGrid5CommandsFollowTheRows)
{
    struct Lista5 : framework::TF_EntryGrid5 {
        Lista5()
        {
            // No sample record has a code above 100, so the form starts without rows. New is then
            // the one command that makes sense, and the others must be off.
            MainTableQuery.SQL().Add(QStringLiteral("select codigo, nome from korva.exemplo where codigo > 100 order by codigo"));
            UPD_MainTable.InsertSQL().SetText(QStringLiteral("insert into korva.exemplo (codigo, nome) values (:codigo, :nome)"));
        }
    };
    auto* l5 = ui::Form::Create<Lista5>();
    l5->Show();
    EXPECT_TRUE(l5->B_Novo->isEnabled());
    EXPECT_FALSE(l5->B_Altera->isEnabled());
    EXPECT_FALSE(l5->B_Exclui->isEnabled());
    EXPECT_FALSE(l5->B_Print->isEnabled());
    EXPECT_FALSE(l5->Imprime1->isEnabled());
    l5->MainTableQuery.Append();
    l5->MainTableQuery.FieldByName(QStringLiteral("codigo")).SetAsInteger(101);
    l5->MainTableQuery.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Novo"));
    // Once the first row is posted the commands must come on by themselves, without the form being
    // shown again.
    l5->MainTableQuery.Post();
    EXPECT_TRUE(l5->B_Altera->isEnabled());
    EXPECT_TRUE(l5->B_Exclui->isEnabled());
    EXPECT_TRUE(l5->B_Print->isEnabled());
    l5->Free();
}

// The screens as a buyer sees them: rendered off screen, never blank, and
// written as pictures when KORVA_SCREENSHOTS names a folder.
TEST_F(FormsTest, ScreensRenderAsFinishedWindows)
{
    // Looks at each seventh pixel in both directions and counts the different colours. A blank
    // window has very few, so more than eight is taken as a drawn one. The pictures are written
    // only when the environment variable is set.
    auto save = [](QWidget* w, const QString& name) {
        const QImage image = w->grab().toImage();
        int colours = 0;
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                if (!seen.contains(image.pixel(x, y)) && ++colours) seen.insert(image.pixel(x, y));
        EXPECT_GT(colours, 8) << name.toStdString();
        const QByteArray dir = qgetenv("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    save(lista, QStringLiteral("lista"));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        QApplication::processEvents();
        save(&cad, QStringLiteral("cadastro"));
        QTest::mouseClick(cad.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    ui::ModalDriver::push([&](ui::Form& f) {
        QApplication::processEvents();
        save(&f, QStringLiteral("erro"));
        QTest::mouseClick(static_cast<module::TF_Erro&>(f).SpeedButton1, Qt::LeftButton);
    });
    // Opens the error form for a picture of it; the handler queued above takes the picture and
    // closes the window.
    module::F_Erro->Translate(QStringLiteral("duplicate key value violates unique constraint \"exemplo_pkey\""),
                              QStringLiteral("ERROR: duplicate key value violates unique constraint \"exemplo_pkey\""));
}

TEST_F(FormsTest, GridTitleClicksOfTheLaterGeneration)
{
    auto* d5 = ui::Form::Create<framework::TF_DetailGrid5>();
    // Without the order marker the marker lines are added.
    lista->Q_Exemplo.Close();
    // A plain statement on one line, so the line counts below show exactly what the click adds:
    // two marker comments and the ordering make it four lines.
    lista->Q_Exemplo.SQL().SetText(QStringLiteral("select codigo, nome, ativo, data, valor, obs from korva.exemplo"));
    lista->Q_Exemplo.Open();
    d5->CliqueTitulo(*lista->Grade, 1);
    const QStringList once = lista->Q_Exemplo.SQL().lines();
    ASSERT_EQ(once.size(), 4);
    EXPECT_EQ(once.mid(1),
              (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"nome\"")}));
    EXPECT_EQ(lista->Q_Exemplo.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Cal virgem"));
    d5->CliqueTitulo(*lista->Grade, 4);
    const QStringList twice = lista->Q_Exemplo.SQL().lines();
    EXPECT_EQ(twice.size(), once.size()); // the lines from the marker on were replaced
    EXPECT_EQ(twice.last(), QStringLiteral("ORDER BY \"valor\""));
    EXPECT_EQ(lista->Q_Exemplo.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Soda cáustica"));
    d5->Free();

    // The alternating order of any grid keeps the query's parameters.
    lista->Q_Exemplo.Close();
    lista->Q_Exemplo.SQL().SetText(QStringLiteral("select codigo, nome, ativo, data, valor, obs from korva.exemplo where valor > :minimo\n"));
    // The reordering closes and rewrites the query. The value 5 has to survive that, so that
    // records 1 and 2, with 10.5 and 20, are still the ones listed.
    lista->Q_Exemplo.ParamByName(QStringLiteral("minimo")).SetAsFloat(5);
    lista->Q_Exemplo.Open();
    framework::AlternaOrdenacaoGrid(*lista->Grade, 1);
    EXPECT_EQ(lista->Q_Exemplo.RecordCount(), 2);
    EXPECT_EQ(lista->Q_Exemplo.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Cal virgem"));
    framework::AlternaOrdenacaoGrid(*lista->Grade, 1);
    EXPECT_EQ(lista->Q_Exemplo.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Sal grosso"));
    EXPECT_TRUE(lista->Q_Exemplo.SQL().Text().endsWith(QStringLiteral("order by \"nome\" DESC /* ORDER DESC */")));
    // A text whose order is exactly the clicked column drops the order.
    lista->Q_Exemplo.Close();
    // This order has no direction mark and names just the clicked column. The click is then taken
    // as the step back to no order at all.
    lista->Q_Exemplo.SQL().SetText(QStringLiteral("select codigo, nome, ativo, data, valor, obs from korva.exemplo order by \"nome\""));
    lista->Q_Exemplo.Open();
    framework::AlternaOrdenacaoGrid(*lista->Grade, 1);
    EXPECT_FALSE(lista->Q_Exemplo.SQL().Text().contains(QStringLiteral("order by")));
    // A reorder the database refuses puts the old text back.
    lista->Q_Exemplo.Close();
    // The doubled quotes give a column whose name itself contains a quote. Put between quotes in
    // the new ordering, that name makes a statement the database cannot read, which is the failure
    // wanted here.
    lista->Q_Exemplo.SQL().SetText(QStringLiteral("select codigo, nome, ativo, data, valor, obs, 1 as \"x\"\"\" from korva.exemplo"));
    lista->Q_Exemplo.Open();
    const QString before = lista->Q_Exemplo.SQL().Text();
    lista->Grade->SetColumns({{QStringLiteral("x\"")}});
    framework::AlternaOrdenacaoGrid(*lista->Grade, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro no filtro!")});
    // The refused reorder must leave the list usable: the old text is back, character by
    // character, and the query is open again.
    EXPECT_EQ(lista->Q_Exemplo.SQL().Text(), before);
    EXPECT_TRUE(lista->Q_Exemplo.Active());
}

// The flag in the last column decides: 1 for situation 051 enables the deferral field, 0 for 000
// disables it and sets it to zero.
TEST_F(FormsTest, DeferralFieldFollowsTheTaxSituation)
{
    db.exec(QStringLiteral("insert into korva_fis.situacao_tributaria values ('051', 'Diferimento', 1), ('000', 'Tributada', 0)"));
    // Disabling the field writes 0 into the row, so the dataset has to be in editing first. The
    // closing Cancel drops that change.
    lista->Q_Exemplo.Edit();
    auto* campo = lista->F_ExemploCadastro->E_Valor;
    ui::DBEdit edit;
    edit.SetDataSource(&lista->DS_Exemplo);
    edit.SetDataField(QStringLiteral("valor"));
    framework::HabilitaCampoDiferimento(QStringLiteral("051"), &edit);
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(ui::ColorOf(&edit), ui::clWindow());
    framework::HabilitaCampoDiferimento(QStringLiteral("000"), &edit);
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_EQ(lista->Q_Exemplo.FieldByName(QStringLiteral("valor")).AsFloat(), 0.0);
    // A code the table does not know is an error and not a disabled field. An empty code given
    // with the flag 1 enables the field without such an error.
    EXPECT_THROW(framework::HabilitaCampoDiferimento(QStringLiteral("999"), &edit), platform::Error);
    framework::HabilitaCampoDiferimento(QString(), &edit, 1);
    EXPECT_TRUE(edit.isEnabled());
    (void)campo;
    lista->Q_Exemplo.Cancel();
}

TEST_F(FormsTest, ViewShowsTheRecordWithoutSaveOrNew)
{
    auto* cad = lista->F_ExemploCadastro;
    cad->B_Novo->setEnabled(false); // the view gives back all four in this generation
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = static_cast<TF_ExemploCadastro&>(f);
        EXPECT_FALSE(c.B_Grava->isEnabled());
        EXPECT_FALSE(c.B_Novo->isEnabled());
        EXPECT_FALSE(c.Grava1->isEnabled());
        EXPECT_FALSE(c.Novo1->isEnabled());
        // The handler runs while the record is being viewed, so this checks that the values are
        // shown although the saving commands are off.
        EXPECT_EQ(c.E_Nome->text(), QStringLiteral("Sal grosso"));
        QTest::mouseClick(c.B_Sair, Qt::LeftButton);
    });
    // Returns after the handler has closed the form; the checks that follow are about the state
    // given back at that point.
    cad->ConsultaRegistro(lista->Q_Exemplo);
    EXPECT_TRUE(cad->B_Grava->isEnabled());
    EXPECT_TRUE(cad->B_Novo->isEnabled());
    EXPECT_TRUE(cad->Grava1->isEnabled());
    EXPECT_TRUE(cad->Novo1->isEnabled());

    auto* d5 = ui::Form::Create<framework::TF_DetailGrid5>();
    d5->B_Novo->setEnabled(false);
    ui::ModalDriver::push([](ui::Form& f) { QTest::mouseClick(static_cast<framework::TF_DetailGrid5&>(f).B_Sair, Qt::LeftButton); });
    d5->ConsultaRegistro(lista->Q_Exemplo);
    EXPECT_TRUE(d5->B_Grava->isEnabled());
    EXPECT_FALSE(d5->B_Novo->isEnabled()); // the later generation gives each its own state back
    d5->Free();
}

namespace {

// Picks a day in the calendar that the date edit's button opens.
void escolheNoCalendario(ui::DateEdit* edit, const QDate& dia)
{
    // Set up before the click, because the popup must be open when the date is picked. The timer
    // fires from the event loop, after the click has opened the calendar; the caller handles
    // pending events for that reason.
    QTimer::singleShot(0, [dia] {
        QWidget* popup = QApplication::activePopupWidget();
        auto* calendario = popup ? popup->findChild<QCalendarWidget*>() : nullptr;
        ASSERT_NE(calendario, nullptr) << "the calendar did not open";
        calendario->setSelectedDate(dia);
        // Setting the selected date does not emit activated() by itself. It is sent here as a
        // double click on the day would do, because that is what finishes the pick.
        Q_EMIT calendario->activated(dia);
    });
    QToolButton* botao = edit->findChild<QToolButton*>();
    ASSERT_NE(botao, nullptr);
    QTest::mouseClick(botao, Qt::LeftButton);
}

} // namespace

// Whatever changes a control's value without typing reaches the row at once
// and leaves it in editing: a pick from the calendar, a click, code.
TEST_F(FormsTest, EveryWayAControlsValueChangesReachesTheRow)
{
    // The keys of the look-up are values of the field it is bound to: 10.5 is what record 1 holds,
    // so choosing the first item is a real change to 3.25.
    platform::db::Query listaValores;
    listaValores.SQL().SetText(QStringLiteral("select 3.25 chave, 'três' nome union all select 10.5, 'dez e meio'"));
    listaValores.Open();
    platform::db::DataSource dsValores(&listaValores);

    QWidget painel;
    auto* layout = new QFormLayout(&painel);
    // Binds any of the data controls to the list's data source. They share its current row, so
    // after a Locate each of them shows the same record, and three of them are bound to the one
    // field ativo.
    auto liga = [&](auto* c, const char* campo) {
        c->SetDataSource(&lista->DS_Exemplo);
        c->SetDataField(QString::fromLatin1(campo));
        layout->addRow(QString::fromLatin1(campo), c);
        return c;
    };
    auto* data = liga(new ui::DBDateEdit(&painel), "data");
    auto* nome = liga(new ui::DBEdit(&painel), "nome");
    auto* obs = liga(new ui::DBMemo(&painel), "obs");
    auto* ativo = liga(new ui::DBCheckBox(QStringLiteral("Ativo"), &painel), "ativo");
    // The texts for checked and unchecked are what goes into the row. Record 1 holds S, so
    // clearing the box must write N.
    ativo->ValueChecked = QStringLiteral("S");
    ativo->ValueUnchecked = QStringLiteral("N");
    auto* radio = liga(new ui::DBRadioGroup(QStringLiteral("Ativo"), &painel), "ativo");
    radio->SetItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    radio->Values = {QStringLiteral("S"), QStringLiteral("N")};
    auto* combo = new ui::DBComboBox(&painel);
    combo->SetItems({QStringLiteral("S"), QStringLiteral("N")});
    liga(combo, "ativo");
    auto* valor = liga(new ui::DBCurrencyEdit(&painel), "valor");
    auto* escolha = new ui::DBLookupComboBox(&painel);
    escolha->KeyField = QStringLiteral("chave");
    escolha->ListField = QStringLiteral("nome");
    escolha->SetListSource(&dsValores);
    liga(escolha, "valor");
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painel));

    const QDate dia(2026, 3, 17);
    struct Caso {
        const char* como;
        std::function<void()> muda;
        const char* campo;
        // Dates are compared as a date and time at midnight, because that is how the field holds
        // them.
        QVariant esperado;
    };
    const Caso casos[] = {
        {"calendar pick", [&] { escolheNoCalendario(data, dia); }, "data", QDateTime(dia, QTime(0, 0))},
        {"date set by code", [&] { data->SetDate(dia); }, "data", QDateTime(dia, QTime(0, 0))},
        {"edit text set by code", [&] { nome->SetText(QStringLiteral("Sal fino")); }, "nome", QStringLiteral("Sal fino")},
        {"memo text set by code", [&] { obs->setPlainText(QStringLiteral("urgente")); }, "obs", QStringLiteral("urgente")},
        {"check box set by code", [&] { ativo->setChecked(false); }, "ativo", QStringLiteral("N")},
        {"radio option set by code", [&] { radio->SetItemIndex(1); }, "ativo", QStringLiteral("N")},
        {"radio option clicked", [&] { QTest::mouseClick(radio->Button(1), Qt::LeftButton, {}, QPoint(4, 4)); }, "ativo",
         QStringLiteral("N")},
        {"combo item set by code", [&] { combo->setCurrentIndex(1); }, "ativo", QStringLiteral("N")},
        {"amount set by code", [&] { valor->SetValue(1500.25); }, "valor", 1500.25},
        {"look-up item set by code", [&] { escolha->setCurrentIndex(0); }, "valor", 3.25},
    };
    for (const Caso& c : casos) {
        // Each case starts from record 1 in browse mode. The test never calls Edit(), so the state
        // checked afterwards proves that the change itself began the editing.
        ASSERT_TRUE(lista->Q_Exemplo.Locate(QStringLiteral("codigo"), 1));
        c.muda();
        // Runs the calendar's timer and whatever else the change has queued before the row is
        // examined.
        QApplication::processEvents();
        EXPECT_EQ(lista->Q_Exemplo.State(), DataSetState::Edit) << c.como;
        EXPECT_EQ(lista->Q_Exemplo.FieldByName(QString::fromLatin1(c.campo)).Value(), c.esperado) << c.como;
        EXPECT_TRUE(framework::RegistroAlterado(&lista->Q_Exemplo)) << c.como;
        // Drops the change and leaves editing, so the next case cannot pass on the state left by
        // this one.
        lista->Q_Exemplo.Cancel();
    }
}

// The numeric edits read "1.500" as fifteen hundred and refuse what is no
// number with the field's caption, also when the form is saved from the edit.
TEST_F(FormsTest, NumbersTypedInTheFormAreReadTheBrazilianWay)
{
    recordErrors();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        // Selects the old value first, so the text replaces it; the fixture's type() would add to
        // it.
        auto digita = [](QLineEdit* e, const QString& texto) {
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
            typeInto(e, texto);
        };
        digita(cad.E_Valor, QStringLiteral("1.500"));
        // Moving the active control counts as leaving the edit, and that is when the text is read
        // and written to the row. The point in "1.500" separates thousands, so the field gets
        // 1500.
        cad.SetActiveControl(cad.E_Nome);
        EXPECT_DOUBLE_EQ(cad.MainTable->FieldByName(QStringLiteral("valor")).AsFloat(), 1500.0);
        digita(cad.E_Valor, QStringLiteral("1.5"));
        try {
            // A point must be followed by a full group of three digits, so "1.5" is no number.
            // With nullptr the edit is left without entering another one, and the error must come
            // out of this call.
            cad.SetActiveControl(nullptr);
            ADD_FAILURE() << "1.5 was taken";
        } catch (const platform::InvalidNumberError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Valor: \"1.5\" não é um número válido"))) << e.message().toStdString();
        }
        EXPECT_DOUBLE_EQ(cad.MainTable->FieldByName(QStringLiteral("valor")).AsFloat(), 1500.0) << "nothing refused is written";
        digita(cad.E_Valor, QStringLiteral("1.500,25"));
        // The edit still has the focus, so the save has to take in its text first. The stored
        // 1500.25 shows that it did, with the comma as the decimal mark.
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(db.scalar(QStringLiteral("select valor from korva.exemplo where codigo = 1")).toDouble(), 1500.25);

    // A cell of a grid and a field named by its label.
    platform::db::Field& valor = lista->Q_Exemplo.FieldByName(QStringLiteral("valor"));
    // The label is what the message starts with, so the error names the field as the user knows
    // it.
    valor.SetDisplayLabel(QStringLiteral("Valor"));
    lista->Q_Exemplo.Edit();
    EXPECT_THROW(valor.SetText(QStringLiteral("12x")), platform::InvalidNumberError);
    try {
        valor.SetText(QStringLiteral("12x"));
    } catch (const platform::InvalidNumberError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Valor: \"12x\" não é um número válido"))) << e.message().toStdString();
    }
    // A text in the field's display form, with the thousands point and a percent sign, must be
    // accepted when it is typed back.
    valor.SetText(QStringLiteral("2.000,5 %"));
    EXPECT_DOUBLE_EQ(valor.AsFloat(), 2000.5) << "the marks of the field's own format come back";
    lista->Q_Exemplo.Cancel();
}

// A date edit takes a whole date of its mask, its year as typed in four digits
// and between 1900 and 2199, however it came in: typed, pasted, typed over in
// part. Anything else is refused on leaving the edit and never written.
TEST_F(FormsTest, DateEditsTakeOnlyAWholeDateOfTheMaskWithinTheirYears)
{
    recordErrors();
    const QDate antes(2020, 10, 18);
    db.exec(QStringLiteral("update korva.exemplo set data = '2020-10-18' where codigo = 1"));
    // The update above did not go through the list, so the list is reopened to pick up the date
    // from the table.
    lista->Q_Exemplo.Close();
    lista->Q_Exemplo.Open();
    struct Caso {
        const char* como;
        // Holds how the text gets in. The factories below capture their text by value, because the
        // functions they return are called long after the factory has ended.
        std::function<void(QLineEdit*)> entra;
        QString mostrada;
        QString recusa; // empty: taken
        QDate gravada;
    };
    // Without a position the whole text is replaced. With one, typing starts there and overwrites,
    // as a masked edit does: "2" at position 0 turns 18/10/2020 into 28/10/2020.
    auto digita = [](const QString& texto, int posicao = -1) {
        return [texto, posicao](QLineEdit* e) {
            if (posicao < 0) e->selectAll();
            else e->setCursorPosition(posicao);
            typeInto(e, texto);
        };
    };
    auto cola = [](const QString& texto) {
        return [texto](QLineEdit* e) {
            QApplication::clipboard()->setText(texto);
            e->selectAll();
            e->paste();
        };
    };
    const QString fora = QStringLiteral("não é uma data válida: o ano deve estar entre 1900 e 2199.");
    // "01" at position 6 covers just the first half of the year, so 18/10/2020 becomes 18/10/0120,
    // which is a whole date but outside the years allowed. The limits are tested on both sides:
    // 1900 and 2199 are taken, 1899 and 2200 are refused.
    const Caso casos[] = {
        {"typed whole", digita(QStringLiteral("05032026")), QStringLiteral("05/03/2026"), {}, QDate(2026, 3, 5)},
        {"the year's first digits typed over", digita(QStringLiteral("01"), 6), QStringLiteral("18/10/0120"),
         QStringLiteral("'18/10/0120' ") + fora, antes},
        {"the day typed over", digita(QStringLiteral("2"), 0), QStringLiteral("28/10/2020"), {}, QDate(2020, 10, 28)},
        {"the year left short", digita(QStringLiteral("181020")), QStringLiteral("18/10/20__"),
         QStringLiteral("'18/10/20__' não é uma data válida"), antes},
        {"no such day", digita(QStringLiteral("31022026")), QStringLiteral("31/02/2026"),
         QStringLiteral("'31/02/2026' não é uma data válida"), antes},
        {"the first year", digita(QStringLiteral("01011900")), QStringLiteral("01/01/1900"), {}, QDate(1900, 1, 1)},
        {"the last year", digita(QStringLiteral("31122199")), QStringLiteral("31/12/2199"), {}, QDate(2199, 12, 31)},
        {"before the first year", digita(QStringLiteral("31121899")), QStringLiteral("31/12/1899"),
         QStringLiteral("'31/12/1899' ") + fora, antes},
        {"after the last year", digita(QStringLiteral("01012200")), QStringLiteral("01/01/2200"),
         QStringLiteral("'01/01/2200' ") + fora, antes},
        {"pasted whole", cola(QStringLiteral("07/04/2026")), QStringLiteral("07/04/2026"), {}, QDate(2026, 4, 7)},
        {"pasted with a short year", cola(QStringLiteral("7/4/26")), {}, QStringLiteral("não é uma data válida"), antes},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        ASSERT_TRUE(lista->Q_Exemplo.Locate(QStringLiteral("codigo"), 1));
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& cad = static_cast<TF_ExemploCadastro&>(f);
            cad.E_Data->setFocus(Qt::OtherFocusReason);
            c.entra(cad.E_Data);
            // The case with a short pasted year gives no expected display, so nothing is compared
            // for it.
            if (!c.mostrada.isEmpty()) {
                EXPECT_EQ(cad.E_Data->displayText(), c.mostrada);
            }
            try {
                // Leaving the edit is the moment of the check. A case that should be refused fails
                // on the next line if no error comes; one that should be taken fails in the catch.
                cad.SetActiveControl(nullptr);
                EXPECT_TRUE(c.recusa.isEmpty()) << "taken: " << cad.E_Data->displayText().toStdString();
            } catch (const platform::Error& e) {
                EXPECT_TRUE(!c.recusa.isEmpty() && e.message().contains(c.recusa)) << e.message().toStdString();
            }
            const QVariant v = cad.MainTable->FieldByName(QStringLiteral("data")).Value();
            if (!c.recusa.isEmpty()) {
                EXPECT_EQ(v.toDateTime().date(), antes) << "nothing refused is written";
                // The refused text would stop the save as well, so the earlier date is put back
                // first. The save then has to leave 18/10/2020 in the table.
                cad.E_Data->SetDate(antes);
            }
            QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
            if (cad.isVisible()) QTest::mouseClick(cad.B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
        EXPECT_EQ(db.scalar(QStringLiteral("select data from korva.exemplo where codigo = 1")).toDateTime().date(), c.gravada);
        // Cases that were taken have changed the record; it goes back to the starting date because
        // the next case types over parts of it.
        if (c.gravada != antes) db.exec(QStringLiteral("update korva.exemplo set data = '2020-10-18' where codigo = 1"));
        lista->Q_Exemplo.Close();
        lista->Q_Exemplo.Open();
    }
    // An emptied date is none.
    ASSERT_TRUE(lista->Q_Exemplo.Locate(QStringLiteral("codigo"), 1));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_ExemploCadastro&>(f);
        cad.E_Data->setFocus(Qt::OtherFocusReason);
        cad.E_Data->selectAll();
        // Deleting the selected text leaves an empty mask. That is accepted as no date and stored
        // as null, unlike a date that is left incomplete.
        QTest::keyClick(cad.E_Data, Qt::Key_Delete);
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_TRUE(db.scalar(QStringLiteral("select data from korva.exemplo where codigo = 1")).isNull());
    // The refusals were caught inside the handlers, so none of them may have reached the general
    // error handling.
    EXPECT_EQ(errors, QStringList{});
}

// Every form opens inside the screen's free area: centred, its title bar never above the screen, a form larger
// than the area at its top-left corner; one owned by a shown form is centred over that form.
TEST_F(FormsTest, FormsOpenWithTheirTopOnTheScreen)
{
    QScreen* tela = lista->screen();
    ASSERT_TRUE(tela);
    const QRect area = tela->availableGeometry();
    // Puts the list in a corner, away from the middle of the screen, so that a form centred over
    // the list can be told from one centred on the screen.
    lista->move(area.topLeft());
    QApplication::processEvents();
    const QPoint centroLista = lista->frameGeometry().center();
    struct Caso {
        const char* nome;
        QSize minimo;
        bool doLista;
    } casos[] = {
        {"small", {300, 200}, false},
        {"taller than the screen", {300, area.height() + 100}, false},
        {"larger than the screen", {area.width() + 50, area.height() + 100}, false},
        {"fits only without its title bar", {300, area.height() - 10}, false},
        {"owned by a shown form", {200, 120}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* f = ui::Form::Create<ui::Form>(c.doLista ? lista : nullptr);
        // The minimum size keeps the form as large as the case asks. Without it, a form too large
        // for the screen would be made smaller as it shows, and its placing could not be tested.
        f->setMinimumSize(c.minimo);
        f->resize(c.minimo);
        f->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        // The frame includes the title bar, which is the part that must stay within reach. The
        // checks for top and left therefore hold in each case, even when the form does not fit.
        const QRect r = f->frameGeometry();
        EXPECT_GE(r.top(), area.top());
        EXPECT_GE(r.left(), area.left());
        if (c.minimo.height() > area.height()) { EXPECT_EQ(r.top(), area.top()); }
        if (c.minimo.width() > area.width()) { EXPECT_EQ(r.left(), area.left()); }
        if (c.minimo.width() < area.width()) { EXPECT_NEAR(r.center().x(), (c.doLista ? centroLista : area.center()).x(), 8); }
        // The 40 pixels leave room for the title bar, so full containment is asked just of forms
        // that fit with it. The vertical centre has a wider tolerance than the horizontal one for
        // the same reason.
        if (c.minimo.height() + 40 < area.height()) {
            EXPECT_TRUE(area.contains(r));
            EXPECT_NEAR(r.center().y(), (c.doLista ? centroLista : area.center()).y(), 24);
        }
        f->Free();
        QApplication::processEvents();
    }
    // A form its show step makes taller than the screen.
    struct Cresce : ui::Form {
        using ui::Form::Form;
        int altura = 0;
        // Runs as part of showing, after the size set by the caller. Bounding the form before this
        // step would therefore miss the growth; it has to happen afterwards.
        void FormShow() override { resize(300, altura); }
    };
    auto* f = ui::Form::Create<Cresce>(nullptr);
    f->altura = area.height() + 100;
    f->resize(300, 200);
    f->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    // No taller than the screen, nor than the 1366 x 728 area of the laptop it is made for.
    EXPECT_GE(f->frameGeometry().top(), area.top());
    EXPECT_LE(f->frameGeometry().bottom(), area.bottom() + 1);
    // Whichever is smaller counts, the free area of this screen or 728, so the limit also holds on
    // a large monitor.
    EXPECT_LE(f->frameGeometry().height(), std::min(area.height(), 728));
    f->Free();
    QApplication::processEvents();
}

// A form that asks more than the screen is bounded and placed as it shows; the
// fit after its first activation, which leaves its size as it is, leaves it
// where it is too: a shown window moved again before the toolkit knows its
// window manager's frame loses its title bar above the screen.
TEST_F(FormsTest, AFormAskingMoreThanTheScreenIsPlacedOnceAsItShows)
{
    const QRect area = lista->screen()->availableGeometry();
    auto* f = ui::Form::Create<ui::Form>(nullptr);
    f->resize(300, area.height() + 100);
    f->Show();
    // Taken right after Show() and before waiting, so it is the size from the first placing. It
    // has to be smaller than the limit itself, since the frame takes a part of the height.
    const QSize mostrado = f->size();
    EXPECT_LT(mostrado.height(), std::min(area.height(), 728));
    // Where the window manager (or the buyer) puts it before the activation comes.
    const QPoint posto = f->pos() + QPoint(5, 3);
    f->move(posto);
    // The first activation arrives during this wait and brings the second fit with it. The
    // position and size compared below must be the ones from before.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    QApplication::processEvents();
    EXPECT_EQ(f->pos(), posto);
    EXPECT_EQ(f->size(), mostrado);
    f->Free();
    QApplication::processEvents();
}

// Here the language is set before the form exists, so its captions have to be right from creation.
// The cases end with language 1, which leaves the shared dispatcher in Portuguese.
TEST_F(FormsTest, AFirstGenerationRecordFormMadeInASpanishOrEnglishSessionShowsThatLanguage)
{
    const struct {
        int idioma;
        const char* sair;
    } casos[] = {{2, "&Salir"}, {3, "E&xit"}, {1, "&Sair"}};
    for (const auto& c : casos) {
        module::DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(c.idioma);
        auto* d2 = ui::Form::Create<framework::TF_DetailGrid2>();
        EXPECT_EQ(d2->B_Sair->Caption(), QString::fromUtf8(c.sair)) << c.idioma;
        d2->Free();
    }
}

// A statement that marks its own ordering is ordered in place; after a
// search the marker stands inside the search's wrapping, and a click orders
// the search's rows instead of cutting the statement there.
TEST_F(FormsTest, ATitleClickOrdersAMarkedStatementAndASearchOfIt)
{
    auto nomes = [&] { return nomesListados(); };
    const QString marcada = QStringLiteral("select codigo, nome, ativo, data, valor, obs from korva.exemplo\n"
                                           "/* Clausula ORDER BY */\norder by codigo");
    lista->Q_Exemplo.Close();
    lista->Q_Exemplo.SQL().SetText(marcada);
    lista->Q_Exemplo.Open();
    // A search is built from this text and not from the query's current one, so both have to be
    // set to the marked statement.
    lista->SQL_INICIAL_Filtro = marcada;
    // Whatever follows the marker is replaced, so "order by codigo" gives way to the order by name
    // while the marker stays for the next click.
    lista->OnCliqueTitulo(*lista->Grade, 1);
    EXPECT_EQ(lista->Q_Exemplo.SQL().Text(), QStringLiteral("select codigo, nome, ativo, data, valor, obs from korva.exemplo\n"
                                                            "/* Clausula ORDER BY */\nORDER BY \"nome\" ASC /* ORDER ASC */"));
    EXPECT_EQ(nomes(), (QStringList{QStringLiteral("Cal virgem"), QStringLiteral("Sal grosso"), QStringLiteral("Soda cáustica")}));

    lista->AplicaFiltro(QStringLiteral("upper(nome) like upper(:VALOR_PESQUISA) || '%'"), QStringLiteral("s"));
    ASSERT_EQ(lista->Q_Exemplo.RecordCount(), 2);
    lista->OnCliqueTitulo(*lista->Grade, 4);
    // The two rows found by the search come in order of value, 3.25 before 10.5. The title click
    // has kept the search and has not brought Cal virgem back.
    EXPECT_EQ(nomes(), (QStringList{QStringLiteral("Soda cáustica"), QStringLiteral("Sal grosso")}));
    const QString ordenada = lista->Q_Exemplo.SQL().Text();
    EXPECT_EQ(ordenada.count(QStringLiteral("SELECT * FROM")), 1) << qPrintable(ordenada);
    EXPECT_TRUE(ordenada.contains(QStringLiteral(" where (upper(nome) like upper(:VALOR_PESQUISA) || '%')"))) << qPrintable(ordenada);
    EXPECT_TRUE(ordenada.endsWith(QStringLiteral("ORDER BY \"valor\" ASC /* ORDER ASC */"))) << qPrintable(ordenada);
}

// Ordered by a title after a search, the statement the search wraps loses its
// own ordering (sorted for nothing, and in the way of an index of the new
// one), unless its rows depend on it: a limit keeps it, and its rows.
TEST_F(FormsTest, ATitleClickAfterASearchDropsTheWrappedOrderingUnlessItsRowsDependOnIt)
{
    // The field fica tells whether the wrapped ordering must remain. With the limit, the inner
    // statement takes codes 3 and 2, and the search for s then leaves Soda cáustica alone;
    // dropping the ordering could let other rows in.
    const struct {
        const char* ordem;
        bool fica;
        QStringList esperado;
    } casos[] = {
        {"order by codigo", false, {QStringLiteral("Soda cáustica"), QStringLiteral("Sal grosso")}},
        {"order by codigo desc limit 2", true, {QStringLiteral("Soda cáustica")}},
    };
    for (const auto& c : casos) {
        const QString sql = QStringLiteral("select codigo, nome, ativo, data, valor, obs from korva.exemplo\n"
                                           "/* Clausula ORDER BY */\n") + QString::fromLatin1(c.ordem);
        lista->Q_Exemplo.Close();
        lista->Q_Exemplo.SQL().SetText(sql);
        lista->Q_Exemplo.Open();
        lista->SQL_INICIAL_Filtro = sql;
        lista->AplicaFiltro(QStringLiteral("upper(nome) like upper(:VALOR_PESQUISA) || '%'"), QStringLiteral("s"));
        // Orders the column without a direction mark, unlike a title click in the list, so the
        // text ends right after the column name.
        framework::OrdenaPorColuna(*lista->Grade, 4);
        const QString ordenada = lista->Q_Exemplo.SQL().Text();
        // The text is checked as well as the rows, because without a limit the rows come out the
        // same whether the inner ordering was dropped or not.
        EXPECT_EQ(ordenada.contains(QString::fromLatin1(c.ordem)), c.fica) << qPrintable(ordenada);
        EXPECT_TRUE(ordenada.endsWith(QStringLiteral("ORDER BY \"valor\""))) << qPrintable(ordenada);
        EXPECT_EQ(nomesListados(), c.esperado) << c.ordem;
    }
    EXPECT_EQ(errors, QStringList{});
}
