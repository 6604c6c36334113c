// The customer's contacts and commercial sections, typed in their grids and
// written row by row.
#include "platform/db/Connection.h"

#include "tests/partners/ClienteRegistrosFixture.h"

#include <QDir>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Drives the customer form's contacts and commercial sections grids with mouse and key events,
// then reads the result back through SQL. Each scenario runs inside the cliente() callback: it
// picks a page, edits cells, leaves the row by a click or a column change, and compares the
// dataset state, the dialogs shown and the stored rows. Stored rows are folded into one string,
// with '-' for an empty table, so one comparison covers count, order and content. Answers to a
// confirmation are queued before the click that raises it, and the collected errors are compared
// after the form's callback.
class ClienteContatoTest : public ClienteRegistrosFixture {
protected:
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // grid itself. Pending events are processed before returning, so a post caused by leaving the
    // row has run when the caller reads the table.
    static void clicaLinha(ui::DBGrid* g, int linha)
    {
        const QRect r = g->visualRect(g->model()->index(linha, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    QString contatos()
    {
        // concat_ws skips null columns, and string_agg over no rows is null, which coalesce turns
        // into '-'. The order by key keeps the expected text stable. The date brings its own
        // slashes, hence "Maria Souza/65 3322-1100/10/05/1980".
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
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente"_s), u"1"_s) << "the customer is stored first";
        celula(g, 0, u"Maria Souza"_s);
        celula(g, 1, u"10/05/1980"_s);
        celula(g, 2, u"65 3322-1100"_s);
        // "Adiciona" posts it; the next blank row is one only.
        click(t.Contatos->Adiciona);
        EXPECT_EQ(contatos(), u"Maria Souza/65 3322-1100/10/05/1980"_s);
        click(t.Contatos->Adiciona);
        // The blank row pending in Insert is not part of the count: 1 is the posted contact alone.
        EXPECT_EQ(t.qryContatoCliente.RecordCount(), 1);
        EXPECT_EQ(t.qryContatoCliente.State(), platform::db::DataSetState::Insert);
        // Without birthday and phone the row stays in edit, unwritten, without a word.
        dialogs.clear();
        celula(g, 0, u"João"_s);
        // The same click is made twice. With only the name typed it leaves the row unwritten; once
        // birthday and phone are in, it writes it.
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
        // "Exclui" works on the current row, so the contact is located first; the assertion stops
        // the scenario before another contact could be deleted.
        ASSERT_TRUE(t.qryContatoCliente.Locate(u"NOME"_s, u"Maria Souza"_s));
        click(t.Contatos->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir o registro ?"_s});
        EXPECT_EQ(contatos(), u"João/65 9999-0000/01/02/1975"_s);
    });
    EXPECT_EQ(errors, QStringList{});
}

// The connected company is 1, so of the two seeded price tables only number 100 can be stored. The
// grid takes the table's number while the row keeps its key, which is why typing or choosing 100
// ends as "1/10": section 1, table key 10.
TEST_F(ClienteContatoTest, ASectionTakesTheConnectedCompanysPriceTableAndIsWrittenAsTheLastColumnIsLeft)
{
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (2, 'Outra') on conflict do nothing;"
            "insert into korva_ven.secao_comercial (id_secao_comercial, descricao) values (1, 'AÇOUGUE'), (2, 'FRIOS');"
            "insert into korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa) values"
            " (10, '100', 'TABELA VAREJO', 1), (11, '200', 'TABELA DA OUTRA', 2)"_s);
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
        vaiPara(g, 2);
        EXPECT_EQ(Campo(t.Q_Secao, "DESCRICAO_SECAO").AsString(), u"AÇOUGUE"_s);
        // Another company's table is refused at the post: stored, the list would hide it.
        celula(g, 2, u"200"_s);
        // Going from column 3 to column 0 is what posts the row. The dialogs are cleared in
        // between, so the refusal seen belongs to that post and not to typing the number.
        vaiPara(g, 3);
        dialogs.clear();
        vaiPara(g, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Tabela de preço não cadastrada para a empresa conectada!"_s});
        EXPECT_EQ(secoes(), u"-"_s);
        t.Q_Secao.Cancel();
        click(t.Secoes->Adiciona);
        celula(g, 0, u"1"_s);
        // The search offers every company's tables.
        QStringList oferecidas;
        // The search is modal, so its script has to be queued before F3 opens it; it runs while
        // the key click is still waiting.
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidas << pesquisa.Query.Fields(1).AsString();
            ASSERT_TRUE(pesquisa.Query.Locate(u"Número"_s, u"100"_s));
            pesquisa.B_OK->Click();
        });
        vaiPara(g, 2);
        g->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(g, Qt::Key_F3);
        oferecidas.sort();
        EXPECT_EQ(oferecidas, (QStringList{u"100"_s, u"200"_s}));
        EXPECT_EQ(Campo(t.Q_Secao, "DESCRICAO_TABELA").AsString(), u"TABELA VAREJO"_s);
        // Leaving the last column of the complete row posts and writes it.
        vaiPara(g, 3);
        vaiPara(g, 0);
        EXPECT_EQ(secoes(), u"1/10"_s);
        EXPECT_EQ(g->SelectedIndex(), 0);
        // Of a browsed row it starts the next one; a blank row is not doubled.
        vaiPara(g, 3);
        vaiPara(g, 0);
        EXPECT_EQ(t.Q_Secao.State(), platform::db::DataSetState::Insert);
        click(t.Secoes->Adiciona);
        EXPECT_EQ(t.Q_Secao.RecordCount(), 1);
        EXPECT_EQ(t.Q_Secao.State(), platform::db::DataSetState::Insert);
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
