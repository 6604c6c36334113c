// The customer's contacts and commercial sections, typed in their grids and
// written row by row.
#include "platform/db/Connection.h"

#include "tests/partners/customers/ClienteRegistrosFixture.h"

#include <QCheckBox>
#include <QDir>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Drives the customer form as a user would, through grid cells, keys and buttons, and then reads
// the database back as one line of text. A case opens the form with cliente(), works inside the
// callback, and usually checks the collected errors after the form has closed. Answers to message
// boxes and handlers for modal dialogs have to be queued before the click or key that opens them,
// because the modal call does not return until the dialog closes. dialogs and errors collect what
// was shown, so dialogs is cleared just before a step whose messages matter.
class ClienteContatoTest : public ClienteRegistrosFixture {
protected:
    // Selects a row with a real mouse click in the middle of its first column. visualRect()
    // answers in viewport coordinates, so the click goes to the viewport and not to the grid
    // itself. The events are processed before returning so that whatever the row change sets off
    // has happened when the caller looks.
    static void clicaLinha(ui::DBGrid* g, int linha)
    {
        const QRect r = g->visualRect(g->model()->index(linha, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    // Gives the stored contacts in the order of their ids, separated by spaces, each as
    // name/phone/birthday. concat_ws skips nulls, so a contact without a phone would show one part
    // fewer. With no rows string_agg yields null and coalesce turns that into "-".
    QString contatos()
    {
        return linha(u"select coalesce(string_agg(concat_ws('/', nome, telefone, to_char(data_aniversario, 'DD/MM/YYYY')), ' '"
                     " order by id_cliente_contato), '-') from korva_fin.cliente_contato"_s);
    }
};

} // namespace

TEST_F(ClienteContatoTest, EveryPostedContactIsWrittenAtOnceAndABlankRowIsNeverDoubled)
{
    cliente([this](TF_Entidade2_Cliente& f) {
        auto& t = *f.Contatos;
        f.PageControl1->SetActivePage(t.tsContatos);
        ui::DBGrid* g = t.DBGrid16;
        click(t.Contatos->Adiciona);
        // Counted before a single cell is typed: starting a contact is enough to store the new
        // customer.
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente"_s), u"1"_s) << "the customer is stored first";
        // The grid's columns are name, birthday, phone, while contatos() prints the phone before
        // the birthday.
        celula(g, 0, u"Maria Souza"_s);
        celula(g, 1, u"10/05/1980"_s);
        celula(g, 2, u"65 3322-1100"_s);
        // "Adiciona" posts it; the next blank row is one only.
        click(t.Contatos->Adiciona);
        EXPECT_EQ(contatos(), u"Maria Souza/65 3322-1100/10/05/1980"_s);
        click(t.Contatos->Adiciona);
        // The count leaves out the blank row: one contact is stored, and the Insert state alone
        // shows that a new row is open.
        EXPECT_EQ(t.qryContatoCliente.RecordCount(), 1);
        EXPECT_EQ(t.qryContatoCliente.State(), platform::db::DataSetState::Insert);
        // Without birthday and phone the row stays in edit, unwritten, without a word.
        dialogs.clear();
        celula(g, 0, u"João"_s);
        // Clicking another row tries to leave the incomplete one, which would post it. The row has
        // to stay in edit, with no message and nothing new in the table.
        clicaLinha(g, 0);
        EXPECT_TRUE(framework::Editando(t.qryContatoCliente));
        EXPECT_EQ(dialogs.texts(), QStringList{});
        EXPECT_EQ(contatos(), u"Maria Souza/65 3322-1100/10/05/1980"_s);
        celula(g, 1, u"01/02/1975"_s);
        celula(g, 2, u"65 9999-0000"_s);
        // Posted with the mouse: written too.
        clicaLinha(g, 0);
        EXPECT_EQ(contatos(), u"Maria Souza/65 3322-1100/10/05/1980 João/65 9999-0000/01/02/1975"_s);
        screenshot(&f, "cliente-contatos");

        dialogs.clear();
        dialogs.push(ui::mrYes);
        // The deletion works on the current row, so Maria is located first; the "Yes" is already
        // queued for the question.
        ASSERT_TRUE(t.qryContatoCliente.Locate(u"NOME"_s, u"Maria Souza"_s));
        click(t.Contatos->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir o registro ?"_s});
        EXPECT_EQ(contatos(), u"João/65 9999-0000/01/02/1975"_s);
    });
    // Checked after the form is gone, so errors raised while it closes count as well.
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClienteContatoTest, ASectionTakesTheConnectedCompanysPriceTableAndIsWrittenAsTheLastColumnIsLeft)
{
    // Ids and numbers differ on purpose: table number 100 has key 10 and belongs to company 1,
    // number 200 has key 11 and belongs to company 2. A number stored in place of its key would
    // show at once.
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (2, 'Outra') on conflict do nothing;"
            "insert into korva_ven.secao_comercial (id_secao_comercial, descricao) values (1, 'AÇOUGUE'), (2, 'FRIOS');"
            "insert into korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa) values"
            " (10, '100', 'TABELA VAREJO', 1), (11, '200', 'TABELA DA OUTRA', 2)"_s);
    // Section and price table keys of each stored row, or "-" when there are none.
    const auto secoes = [this] {
        return linha(u"select coalesce(string_agg(concat_ws('/', id_secao_comercial, sequencial_tabela_preco), ' '"
                     " order by id_secao_comercial_cliente), '-') from korva_ven.secao_comercial_cliente"_s);
    };
    cliente([&](TF_Entidade2_Cliente& f) {
        auto& t = *f.Contatos;
        f.PageControl1->SetActivePage(t.tsSecoes);
        ui::DBGrid* g = t.DBGrid17;
        click(t.Secoes->Adiciona);
        celula(g, 0, u"1"_s);
        // Moving off the section cell is what resolves code 1 to its description.
        vaiPara(g, 2);
        EXPECT_EQ(Campo(t.Q_Secao, "DESCRICAO_SECAO").AsString(), u"AÇOUGUE"_s);
        // Another company's table is refused at the post: stored, the list would hide it.
        celula(g, 2, u"200"_s);
        vaiPara(g, 3);
        // Cleared between the last two moves, so the message below can only come from leaving the
        // last column, which posts the row, and not from typing the number.
        dialogs.clear();
        vaiPara(g, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Tabela de preço não cadastrada para a empresa conectada!"_s});
        EXPECT_EQ(secoes(), u"-"_s);
        // Drops the refused row, which is still being edited, so that the next "Adiciona" begins
        // with a new one.
        t.Q_Secao.Cancel();
        click(t.Secoes->Adiciona);
        celula(g, 0, u"1"_s);
        // The search offers every company's tables.
        QStringList oferecidas;
        // Queued before F3, which opens the search. The loop leaves the query at its end, so
        // Locate has to bring it back to number 100 before OK takes the current row.
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidas << pesquisa.Query.Fields(1).AsString();
            ASSERT_TRUE(pesquisa.Query.Locate(u"Número"_s, u"100"_s));
            pesquisa.B_OK->Click();
        });
        vaiPara(g, 2);
        // F3 has to reach the grid itself, with the price table column current.
        g->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(g, Qt::Key_F3);
        // Sorted so that the check does not depend on the order in which the search lists the
        // tables.
        oferecidas.sort();
        EXPECT_EQ(oferecidas, (QStringList{u"100"_s, u"200"_s}));
        EXPECT_EQ(Campo(t.Q_Secao, "DESCRICAO_TABELA").AsString(), u"TABELA VAREJO"_s);
        // Leaving the last column of the complete row posts and writes it.
        vaiPara(g, 3);
        vaiPara(g, 0);
        // The table chosen by its number 100 is stored by its key 10.
        EXPECT_EQ(secoes(), u"1/10"_s);
        EXPECT_EQ(g->SelectedIndex(), 0);
        // Of a browsed row it starts the next one; a blank row is not doubled.
        vaiPara(g, 3);
        vaiPara(g, 0);
        // The stored row was only being browsed, so leaving its last column has nothing to post
        // and opens a new row instead.
        EXPECT_EQ(t.Q_Secao.State(), platform::db::DataSetState::Insert);
        click(t.Secoes->Adiciona);
        EXPECT_EQ(t.Q_Secao.RecordCount(), 1);
        EXPECT_EQ(t.Q_Secao.State(), platform::db::DataSetState::Insert);
        // Gives up the blank row, so that "Exclui" below meets the stored one.
        t.Q_Secao.Cancel();
        screenshot(&f, "cliente-secoes");

        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(t.Secoes->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir o registro ?"_s});
        EXPECT_EQ(secoes(), u"-"_s);
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClienteContatoTest, AContactTypedAndSavedAtOnceIsStoredItsDateTypedWithoutSlashes)
{
    cliente([this](TF_Entidade2_Cliente& f) {
        auto& t = *f.Contatos;
        f.PageControl1->SetActivePage(t.tsContatos);
        ui::DBGrid* g = t.DBGrid16;
        click(t.Contatos->Adiciona);
        celula(g, 0, u"Maria Souza"_s);
        celula(g, 1, u"10052000"_s);
        // Eight digits are read as day, month and year: 10 05 2000 becomes 10 May 2000. The field
        // is checked, not the cell's text.
        EXPECT_EQ(Campo(t.qryContatoCliente, "DATA_ANIVERSARIO").AsDateTime().date(), QDate(2000, 5, 10));
        // The last cell still in its editor, and straight to "Grava".
        vaiPara(g, 2);
        g->setFocus(Qt::OtherFocusReason);
        // F2 opens the cell's editor, and indexWidget() then returns it for the current cell. A
        // null here means that no editor was opened.
        QTest::keyClick(g, Qt::Key_F2);
        QApplication::processEvents();
        auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        ASSERT_NE(e, nullptr);
        typeInto(e, u"65 3322-1100"_s);
        // Neither Enter nor a change of cell comes before the save, so the click alone has to take
        // the phone out of the editor, post the contact and store it.
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(contatos(), u"Maria Souza/65 3322-1100/10/05/2000"_s);
}

TEST_F(ClienteContatoTest, ClosingAsksForAPendingContactAndAnIncompleteOneIsRefusedWithAMessage)
{
    cliente([this](TF_Entidade2_Cliente& f) {
        // The customer stored first.
        click(f.B_Grava);
    });
    cliente([this](TF_Entidade2_Cliente& f) {
        auto& t = *f.Contatos;
        f.PageControl1->SetActivePage(t.tsContatos);
        ui::DBGrid* g = t.DBGrid16;
        // With the customer's own row out of edit, the pending contact is the only reason left for
        // the closing question.
        if (framework::Editando(f.qryCliente)) f.qryCliente.Cancel();
        click(t.Contatos->Adiciona);
        celula(g, 0, u"João"_s);
        // Incomplete: the save is refused with a word, the row kept.
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(f.B_Sair);
        ASSERT_TRUE(f.isVisible());
        // One answer is queued but two texts are expected: the question, then the refusal. The
        // size is asserted first because both are indexed below.
        ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(dialogs.texts()[0], u"Deseja gravar os dados?"_s);
        EXPECT_TRUE(dialogs.texts()[1].startsWith(u"Há uma linha digitada na lista"_s));
        EXPECT_EQ(Campo(t.qryContatoCliente, "NOME").AsString(), u"João"_s);
        celula(g, 1, u"01/02/1975"_s);
        celula(g, 2, u"65 9999-0000"_s);
        // Again only the contact may be pending, now complete, so a single question is expected
        // and "Yes" writes it.
        if (framework::Editando(f.qryCliente)) f.qryCliente.Cancel();
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(f.B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(contatos(), u"João/65 9999-0000/01/02/1975"_s);
}

// The look-ups of the customer's classification, route and billing
// references open the dialog, column and operator their screen names.
TEST_F(ClienteContatoTest, EachLookUpOpensOnItsDialogColumnAndOperator)
{
    // One expected outcome for each field. The dialog with an operator fills coluna and operador
    // and leaves resultado at 0; the plain dialog leaves both texts empty and is told by its
    // result field, as in DBETIPOTAB with 2.
    struct Caso {
        const char* campo;
        QString dialogo, coluna, operador;
        int resultado; // of the plain dialog, which searches by a typed word
    };
    const QString cinco = u"F_PesquisaGlobal5"_s, um = u"F_PesquisaGlobal"_s;
    const Caso casos[] = {
        {"edtTipoCliente", cinco, u"Descrição"_s, u"Contendo"_s, 0},
        {"edtTamanho", cinco, u"Descrição"_s, u"Contendo"_s, 0},
        {"edtTipoAtendimento", cinco, u"Descrição"_s, u"Contendo"_s, 0},
        {"edtMetragem", cinco, u"Descrição"_s, u"Contendo"_s, 0},
        {"edtFuncionarios", cinco, u"Descrição"_s, u"Contendo"_s, 0},
        {"edtPublico", cinco, u"Descrição"_s, u"Contendo"_s, 0},
        {"edtNivel", cinco, u"Descrição"_s, u"Contendo"_s, 0},
        {"edtRota", cinco, u"Cidade"_s, u"Contendo"_s, 0},
        {"edtArquivoExportarFaturamento", cinco, u"Código"_s, u"Finalizado"_s, 0},
        {"DBE_LayoutEtiqueta", cinco, u"Código"_s, u"Finalizado"_s, 0},
        {"DBEdit_LayoutExpedicao", cinco, u"Código"_s, u"Finalizado"_s, 0},
        {"DBETIPOTAB", um, {}, {}, 2},
        {"dbeTipoFaturamento", um, {}, {}, 2},
    };
    cliente([&](TF_Entidade2_Cliente& f) {
        // The service type the floor area, employees and level searches ask for.
        if (!framework::Editando(f.qryCliente)) f.qryCliente.Edit();
        Campo(f.qryCliente, "ID_TIPO_ATENDIMENTO").SetAsInteger(1);
        // The expedition file layout is offered while the file goes by e-mail.
        marca(f.findChild<QCheckBox*>(u"DBCHK_enviaemail"_s));
        for (const Caso& c : casos) {
            // Fresh for each case: if F3 opens no dialog, dialogo stays empty and the comparison
            // fails, with no value carried over from the case before.
            QString dialogo, coluna, operador;
            int resultado = 0;
            ui::ModalDriver::push([&](ui::Form& p) {
                dialogo = p.objectName();
                // The operator dialog is tried first. The plain one reports its result field only
                // when it searches by word, so without WordSearch the result stays 0 and misses
                // the expected 2.
                if (auto* o = dynamic_cast<framework::TF_PesquisaGlobalOperador*>(&p)) {
                    coluna = o->ComboBox1->Text();
                    operador = o->ComboBox2->Text();
                } else if (auto* g = dynamic_cast<framework::TF_PesquisaGlobal*>(&p)) {
                    if (g->WordSearch) resultado = g->ResultField;
                }
                // The cast to a reference throws if the dialog is not a search at all. Cancelling
                // closes it, so the loop can go on to the next field.
                dynamic_cast<framework::TF_PesquisaGlobalBase&>(p).B_Cancela->Click();
            });
            auto* edit = f.findChild<QLineEdit*>(QString::fromLatin1(c.campo));
            ASSERT_NE(edit, nullptr) << c.campo;
            f.PageControl1->FocusControl(edit);
            QTest::keyClick(edit, Qt::Key_F3);
            QApplication::processEvents();
            EXPECT_EQ(dialogo, c.dialogo) << c.campo;
            EXPECT_EQ(coluna, c.coluna) << c.campo;
            EXPECT_EQ(operador, c.operador) << c.campo;
            EXPECT_EQ(resultado, c.resultado) << c.campo;
        }
    });
    EXPECT_EQ(ui::ModalDriver::failures(), QStringList{});
}

TEST_F(ClienteContatoTest, TheRegistrationTypeSearchListsTheUsersTypesInTheOrderOfItsSecondColumn)
{
    // Ids and codes run in opposite directions: ordered by id the codes would come as 20, 10, and
    // only another order gives the expected 10, 20. Both types are linked to the logged-in user.
    db.exec(u"insert into korva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) values (1, 20, 'VAREJO'), (2, 10, 'ATACADO');"
            "insert into korva_fin.tipo_cadastro_usuario (id_tipo_cadastro, usuario) select id_tipo_cadastro, pg_temp.login()"
            " from korva_fin.tipo_cadastro"_s);
    QStringList codigos;
    cliente([&](TF_Entidade2_Cliente& f) {
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) codigos << pesquisa.Query.Fields(1).AsString();
            pesquisa.B_Cancela->Click();
        });
        click(f.TipoCadastro->Botao);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(codigos, (QStringList{u"10"_s, u"20"_s}));
}

TEST_F(ClienteContatoTest, CoordinatesTakeACommaAsTheirPointAndTheUsualEditingKeys)
{
    cliente([this](TF_Entidade2_Cliente& f) {
        auto* lat = f.findChild<QLineEdit*>(u"dbeLatitude"_s);
        ASSERT_NE(lat, nullptr);
        f.PageControl1->FocusControl(lat);
        lat->selectAll();
        QTest::keyClick(lat, Qt::Key_Delete);
        // The comma becomes the point, the letter is dropped, and so are the second minus and the
        // second point: "-15,5989x-." ends as "-15.5989".
        typeInto(lat, u"-15,5989x-."_s);
        EXPECT_EQ(lat->text(), u"-15.5989"_s);
        // Ctrl+A selects the whole text, the minus goes back in front.
        QTest::keyClick(lat, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(lat->selectedText(), u"-15.5989"_s);
        // Typed over the selection, so the old minus and point do not block the new ones.
        typeInto(lat, u"-56,1"_s);
        EXPECT_EQ(lat->text(), u"-56.1"_s);
        // Home and Delete take the minus away, leaving "56.1" with the cursor in front, the one
        // place where a minus is accepted again.
        QTest::keyClick(lat, Qt::Key_Home);
        QTest::keyClick(lat, Qt::Key_Delete);
        typeInto(lat, u"-"_s);
        EXPECT_EQ(lat->text(), u"-56.1"_s);
        leave(lat);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select latitude from korva_fin.cliente"_s), u"-56.1"_s);
}
