// The purchasing screen through its controls: opening and its refusals, the
// supplier check with its messages, the material list and its filters, the
// price-survey choice, the occurrences, the parameters and projection dialogs.
#include "tests/purchasing/CompraDiretaFixture.h"

#include "framework/PesquisaGlobal.h"
#include "platform/core/Error.h"
#include "fiscal/GrupoUsuario.h"
#include "purchasing/CompraDiretaParametros.h"
#include "purchasing/OcorrenciaMensagem.h"
#include "purchasing/SelecionaPesquisaPreco.h"

#include <QDir>
#include <iostream>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPointer>

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;

namespace {

class CompraDiretaTest : public test::CompraDiretaFixture {
protected:
    // Searches the messages gathered since the last dialogs.clear(), so a test with several steps
    // clears them first, or an earlier message could satisfy a later check.
    bool contem(const QString& trecho) const
    {
        for (const QString& t : dialogs.texts())
            if (t.contains(trecho)) return true;
        return false;
    }
    // Saves a picture when KORVA_SCREENSHOTS names a directory; without the variable it does
    // nothing, and no test depends on the result.
    void screenshot(QWidget* w, const char* nome)
    {
        const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) w->grab().toImage().save(QDir(dir).filePath(QString::fromLatin1(nome)));
    }
    // Types a date as the buyer does and leaves the edit.
    static void digitaData(ui::Form& f, ui::DBDateEdit* e, const QDate& d)
    {
        f.SetActiveControl(e);
        // The old date is selected so that the typed one replaces it instead of being added to it.
        e->selectAll();
        test::typeInto(e, d.toString(QStringLiteral("dd/MM/yyyy")));
        f.SetActiveControl(nullptr);
    }
    // Inserts a survey and returns its new id. Both day counts are offsets from the database's
    // current date: -2 and 5 give a survey made two days ago that is valid for five more days.
    qint64 pesquisa(int fornecedor, int diasData, int diasValidade, const char* tipo = "T")
    {
        // The values are bound by number and not by place in the text: $2, the survey date, stands
        // before $1, the supplier, so the list below follows the numbers.
        return db.scalar(QStringLiteral("insert into korva_mat.pesquisa_preco_fornecedor (id_pesquisa_preco_fornecedor,"
                                        " data, codigo_fornecedor, data_validade, tipo_pesquisa_preco, tipo_frete)"
                                        " values (nextval('korva_mat.sq_pesquisa_preco_fornecedor'), current_date + $2::int,"
                                        " $1, current_date + $3::int, $4, 'C') returning id_pesquisa_preco_fornecedor"),
                         {fornecedor, diasData, diasValidade, QString::fromLatin1(tipo)})
            .toLongLong();
    }
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(CompraDiretaTest, ConfigurationTheScreenCannotUseRefusesItNamingTheKey)
{
    struct Caso {
        const char* ajuste;
        const char* chave;
    } casos[] = {
        {"update korva.config_korva set sugestao_compra = 'METODO_C'", "\"Sugestao_Compra\""},
        {"update korva.config_korva set sugestao_compra = ''", "\"Sugestao_Compra\""},
    };
    for (const Caso& c : casos) {
        // Each round starts from usable settings, so the refusal can come from nothing but the one
        // adjustment made next.
        db.exec(QStringLiteral("update korva.config_korva set sugestao_compra = 'METODO_A', compra_grade = 0,"
                               " fornecedor_grupo_usuario = 0"));
        db.exec(QString::fromLatin1(c.ajuste));
        dialogs.clear();
        EXPECT_EQ(abreTela(), nullptr) << c.ajuste;
        // Exactly one message is required, and the assertion stops the test here because the next
        // line reads the first message.
        ASSERT_EQ(dialogs.calls().size(), 1) << c.ajuste;
        EXPECT_TRUE(dialogs.texts().first().contains(QString::fromLatin1(c.chave))) << dialogs.texts().first().toStdString();
        EXPECT_EQ(F_Compra_Direta, nullptr);
    }
}

TEST_F(CompraDiretaTest, MethodSetsCaptionsAndTheParametersButton)
{
    struct Caso {
        const char* metodo;
        bool parametros;
        const char* caption;
    } casos[] = {{"METODO_A", false, "Estoque Mínimo"}, {"METODO_B", true, "Ponto Reposição"}};
    for (const Caso& c : casos) {
        metodo(c.metodo);
        TF_Compra_Direta* tela = abreTela();
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->b_parametros->isVisible(), c.parametros) << c.metodo;
        EXPECT_EQ(tela->CheckBox5->text(), QString::fromUtf8(c.caption));
        const auto& colunas = tela->GrdMateriais->Columns();
        // The column is looked up by its field name, since its title is what changes with the
        // method: "Estoque Mínimo" for METODO_A, "Ponto Reposição" for METODO_B.
        const auto minimo = std::find_if(colunas.begin(), colunas.end(),
                                         [](const ui::GridColumn& g) { return g.FieldName == QLatin1String("ESTOQUE_MINIMO"); });
        ASSERT_NE(minimo, colunas.end());
        EXPECT_EQ(minimo->Title, QString::fromUtf8(c.caption));
        EXPECT_EQ(tela->TipoAplicacao, QStringLiteral("U"));
        tela->Close();
        // The closed screen is freed while events run. The next round needs that, because opening
        // again while a screen exists keeps the old one and its captions.
        QApplication::processEvents();
        EXPECT_EQ(F_Compra_Direta, nullptr) << "a closed modeless screen is freed and the global cleared";
    }
}

TEST_F(CompraDiretaTest, ActivationDisablesTheOrderControlsOnceAfterShowing)
{
    TF_Compra_Direta* tela = abreTela();
    ASSERT_NE(tela, nullptr);
    // These controls need an accepted supplier, so they must be off as soon as the opening has
    // finished.
    for (QWidget* w : std::initializer_list<QWidget*>{tela->CheckBox4, tela->b_fornecimento, tela->b_pedido, tela->b_grava,
                                                      tela->b_detalhes, tela->b_adiciona, tela->b_remove, tela->b_modifica,
                                                      tela->b_cancela})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(framework::FormularioAtual, QStringLiteral("F_Compra_Direta"));

    informaFornecedor(tela, 10);
    // This must hold before the second activation is sent; otherwise the checks after it would say
    // nothing about whether that activation disables the controls again.
    ASSERT_TRUE(tela->b_grava->isEnabled());
    // The window system activates the screen again after each of its dialogs.
    QEvent ativa(QEvent::WindowActivate);
    QApplication::sendEvent(tela, &ativa);
    QApplication::processEvents();
    EXPECT_TRUE(tela->b_grava->isEnabled());
    EXPECT_TRUE(tela->b_adiciona->isEnabled());
}

TEST_F(CompraDiretaTest, CompanyZeroIsRefusedAndTheScreenClosesItself)
{
    // The company is changed before the opening because the screen checks it while it opens.
    db.scalar(QStringLiteral("select pkg_korva.set_empresa(0)"));
    TF_Compra_Direta* tela = abreTela();
    // abreTela read this pointer before it ran the events, and the screen can free itself during
    // them. The pointer is therefore compared with null and not used further.
    ASSERT_NE(tela, nullptr);
    EXPECT_TRUE(contem(QStringLiteral("ATENÇÃO: A empresa conectada é ZERO, mude a conexão para acessar os dados !")));
    // The screen closes by itself some time after the message, so the test keeps running events
    // until the global is null, for at most 2 seconds.
    QElapsedTimer t;
    t.start();
    while (F_Compra_Direta && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(F_Compra_Direta, nullptr);
}

TEST_F(CompraDiretaTest, OneScreenAtATime)
{
    TF_Compra_Direta* tela = abreTela();
    ASSERT_NE(tela, nullptr);
    // The second request must neither replace the open screen nor create another: the global still
    // points to the same object.
    module::OrdemCompraDireta(false);
    EXPECT_EQ(F_Compra_Direta, tela);
}

TEST(CompraDiretaRelogio, ThreeHoursEitherWayIsTheLimit)
{
    // The time is fixed, so the result does not depend on the machine's clock. Both limits are
    // inclusive: with 10:00:00 as reference, 13:00:00 and 07:00:00 are accepted, while 13:00:01
    // and 06:59:59 are refused.
    const QDateTime agora(QDate(2026, 12, 15), QTime(10, 0));
    struct Caso {
        qint64 segundos;
        bool aceito;
    } casos[] = {{0, true}, {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}};
    for (const Caso& c : casos) EXPECT_EQ(RelogioAceito(agora.addSecs(c.segundos), agora), c.aceito) << c.segundos;
}

// ---------------------------------------------------------------------------
// Supplier check

TEST_F(CompraDiretaTest, AcceptedSupplierShowsItsListWithSuggestions)
{
    TF_Compra_Direta* tela = abreTela();
    informaFornecedor(tela, 10);
    // An accepted supplier gives no message at all; if one appears, its text is printed with the
    // failure.
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(tela->Label4->Caption(), QStringLiteral("Embalagens Matriz"));
    EXPECT_EQ(tela->Edit2->Text(), QStringLiteral("Marcos"));
    // These are the three materials that the catalogue links to supplier 10, in the order in which
    // the list shows them.
    EXPECT_EQ(materiais(tela), (QList<qint64>{100, 101, 102}));
    for (QWidget* w : std::initializer_list<QWidget*>{tela->b_fornecimento, tela->b_pedido, tela->b_grava, tela->CheckBox1,
                                                      tela->CheckBox5, tela->CheckBox6, tela->b_detalhes, tela->b_adiciona})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Removing needs an item in the order, and none has been added yet.
    EXPECT_FALSE(tela->b_remove->isEnabled());
    // The item list mirrors every list column, ready for the first item.
    EXPECT_NE(tela->Q_Item_Compra.FindField(QStringLiteral("TMP_SUGESTAO_COMPRA")), nullptr);
    EXPECT_NE(tela->Q_Item_Compra.FindField(QStringLiteral("TMP_NOME")), nullptr);
    EXPECT_TRUE(tela->Q_Item_Compra.IsEmpty());
    EXPECT_EQ(tela->Q_Material.FieldByName(QStringLiteral("ESTOQUE_ATUAL")).DisplayFormat, QStringLiteral("###,##0.00"));
    screenshot(tela, "compra_direta.png");
}

TEST_F(CompraDiretaTest, RefusedSuppliersGiveTheirMessageAndLeaveTheScreenClosedToOrders)
{
    // Refusals come in two kinds. A blocked supplier ends the check normally and keeps its name on
    // the screen; the other three abort, and the focus stays in the edit. An empty name means that
    // the label is not checked for that case.
    struct Caso {
        int fornecedor;
        const char* mensagem;
        bool abortaNaEdicao; // the check ends silently with the focus kept in the edit
        const char* nome;
    } casos[] = {
        {13, "Fornecedor bloqueado!", false, "Fornecedor Bloqueado"},
        {12, "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", true, ""},
        {14, "Atenção! O usuário não possui permissão de compra para os grupos de materiais cadastrados para este "
             "fornecedor.", true, ""},
        {99, "Fornecedor inexistente ou inativo!", true, ""},
    };
    TF_Compra_Direta* tela = abreTela();
    for (const Caso& c : casos) {
        dialogs.clear();
        tela->Edit1->setFocus();
        tela->Edit1Enter(tela->Edit1);
        tela->Edit1->SetValue(c.fornecedor);
        bool abortou = false;
        try {
            // Leaving the edit runs the check inside this call, so an Abort can be caught here and
            // compared with what the case expects.
            tela->SetActiveControl(nullptr);
        } catch (const platform::Abort&) {
            abortou = true;
        }
        EXPECT_EQ(abortou, c.abortaNaEdicao) << c.fornecedor;
        EXPECT_TRUE(contem(QString::fromUtf8(c.mensagem))) << c.fornecedor << ": " << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(tela->b_grava->isEnabled()) << c.fornecedor;
        EXPECT_FALSE(tela->b_pedido->isEnabled()) << c.fornecedor;
        if (c.abortaNaEdicao) {
            EXPECT_EQ(tela->ActiveControl(), tela->Edit1) << c.fornecedor;
        }
        if (*c.nome) {
            EXPECT_EQ(tela->Label4->Caption(), QString::fromUtf8(c.nome));
        }
    }
    // Blocked: the name stays, the list is empty.
    dialogs.clear();
    informaFornecedor(tela, 13);
    EXPECT_TRUE(materiais(tela).isEmpty());
    EXPECT_FALSE(tela->b_adiciona->isEnabled());
    // Without a permitted group the check went on with code 0.
    tela->Edit1->SetValue(14);
    // Whether the handler aborts is not the point here. What counts is the state it leaves, so the
    // exception is swallowed and the checks follow in both cases.
    try {
        tela->Edit1Exit(tela->Edit1);
    } catch (const platform::Abort&) {
    }
    // The refused 14 has been replaced by 0. No supplier has that code, so the check also gives
    // the message for a missing supplier. Supplier 13 gave a different text, so the match below
    // belongs to this call.
    EXPECT_EQ(tela->Edit1->Value(), 0);
    EXPECT_TRUE(contem(QStringLiteral("Fornecedor inexistente ou inativo!")));
}

TEST_F(CompraDiretaTest, AnAdministratorsGrantFromTheGroupRegisterLetsTheBuyerBuyFromTheSupplierRefusedBefore)
{
    TF_Compra_Direta* tela = abreTela();
    // The refusal comes first, to show that the grant made later is what changes the answer.
    EXPECT_THROW(informaFornecedor(tela, 14), platform::Abort);
    EXPECT_TRUE(contem(QStringLiteral("Atenção! O usuário não possui permissão de compra"))) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(tela->b_grava->isEnabled());

    // The buyer is an employee signing in as the test's user; the chemicals group is granted him with its
    // default flags (direct purchase among them).
    db.exec(QStringLiteral("insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome,"
                           " username) values (905, 5, 1, 'PR', 'Comprador', pg_temp.login())"));
    const QString usuario = db.scalar(QStringLiteral("select pg_temp.login()")).toString();
    // The step is pushed before ShowModal, which does not return until the window closes; the
    // driver runs it while the window is open.
    ModalDriver::push([&](ui::Form& f) {
        auto& p = static_cast<fiscal::TF_GrupoAdicionaPermissao&>(f);
        p.Edit_Usuario->setFocus(Qt::OtherFocusReason);
        // The name is typed in upper case, although the employee row holds it as login() returns
        // it, so the register has to find the user in this form.
        p.Edit_Usuario->setText(usuario.toUpper());
        p.SetActiveControl(p.DBGrid1);
        QTest::mouseClick(p.RDTodosMatProd, Qt::LeftButton);
        // A failed ASSERT inside a step leaves just the lambda; the test itself goes on after the
        // window. The two values are family 2 and group 1, the chemicals group refused above.
        ASSERT_TRUE(p.Q_FamiliaGrupo.Locate(QStringLiteral("CODIGO_FAMILIA;CODIGO_GRUPO"), QVariant(QVariantList{2, 1})));
        p.Q_FamiliaGrupo.Edit();
        p.Q_FamiliaGrupo.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
        p.Q_FamiliaGrupo.Post();
        // The box is not touched by the step: direct purchase has to be among the flags that are
        // set by default.
        EXPECT_TRUE(p.CBoxPermiteCompraDireta->Checked());
        QTest::mouseClick(p.B_OK, Qt::LeftButton);
        // The grant has to be complete after the OK click, since Cancel follows it and must not
        // undo it.
        QTest::mouseClick(p.B_Cancela, Qt::LeftButton);
    });
    dialogs.clear();
    // Purchase permissions are the administrator's to grant.
    bindAdministrator();
    auto* permissao = ui::Form::Create<fiscal::TF_GrupoAdicionaPermissao>(nullptr);
    permissao->ShowModal();
    permissao->Free();
    // The session goes back to the buyer before the supplier is entered again, because the check
    // looks at the permissions of the connected user.
    bindBuyer();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Permissão concluída!")});

    dialogs.clear();
    // The screen is still the one opened before the grant, so the check must read the permissions
    // anew and not keep those found at opening.
    informaFornecedor(tela, 14);
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(tela->Edit1->Value(), 14);
    EXPECT_EQ(tela->Label4->Caption(), QStringLiteral("Só Químicos"));
    EXPECT_TRUE(tela->b_grava->isEnabled());
    EXPECT_EQ(materiais(tela), (QList<qint64>{103}));
}

TEST_F(CompraDiretaTest, SupplierSearchOffersOnlySuppliersOfTheUsersGroups)
{
    TF_Compra_Direta* tela = abreTela();
    QStringList oferecidos;
    // The step notes the codes on offer, places the cursor on supplier 10 and ends the window with
    // mrOk, so that 10 is the row chosen.
    ModalDriver::push([&](ui::Form& f) {
        auto* p = dynamic_cast<framework::TF_PesquisaGlobal2*>(&f);
        ASSERT_NE(p, nullptr);
        auto* q = p->findChild<ui::DBGrid*>();
        ASSERT_NE(q, nullptr);
        auto* ds = q->DataSource()->dataSet();
        // The column at index 1 holds the supplier code; rows are read by number.
        for (int r = 0; r < ds->RecordCount(); ++r) oferecidos << ds->valueAt(r, 1).toString();
        ds->Locate(QStringLiteral("Código"), 10);
        p->SetModalResult(ui::mrOk);
    });
    tela->B_Fornecedor->Click();
    // The order of the search is not under test. The codes are sorted as text, which agrees with
    // their numeric order because they all have two digits.
    oferecidos.sort();
    // 12 is inactive as a partner but active as a supplier; 14 supplies only chemicals.
    EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("13")}));
    // A supplier picked in the search goes through the same steps as a typed one: the code is in
    // the edit and the name is shown.
    EXPECT_EQ(tela->Edit1->Value(), 10);
    EXPECT_EQ(tela->Label4->Caption(), QStringLiteral("Embalagens Matriz"));
}

// ---------------------------------------------------------------------------
// Price surveys and occurrences

TEST_F(CompraDiretaTest, PriceSurveyChoice)
{
    const qint64 unica = pesquisa(10, -2, 5);
    pesquisa(10, -20, -1); // ended yesterday
    TF_Compra_Direta* tela = abreTela();
    informaFornecedor(tela, 10);
    EXPECT_EQ(qint64(tela->id_pesquisa_preco), unica) << "one valid survey is taken without asking";

    // The later survey is inserted first and so has the lower id. A list ordered by id would give
    // segunda, primeira; the expected order by date gives the reverse. With a validity of 0 days
    // segunda ends today, and the last day still counts as valid.
    const qint64 segunda = pesquisa(11, -1, 0), primeira = pesquisa(11, -5, 10);
    // Supplier 11 sells only material 103, so group 2/1 must be permitted first. The catalogue
    // already has that row with 0, which is why the insert turns into an update.
    db.exec(QStringLiteral("insert into korva_mat.grupo_usuario values (pg_temp.login(), 2, 1, 1, 0) "
                           "on conflict (usuario, codigo_familia, codigo_grupo) do update set permite_compra_direta = 1"));
    QList<qint64> ordem;
    ModalDriver::push([&](ui::Form& f) {
        // A cast to a reference throws std::bad_cast when another kind of window opens, so a wrong
        // window cannot pass unnoticed.
        auto& s = dynamic_cast<TF_Seleciona_Pesquisa_Preco&>(f);
        for (s.Q_Pesquisa_Preco.First(); !s.Q_Pesquisa_Preco.Eof(); s.Q_Pesquisa_Preco.Next())
            ordem << s.Q_Pesquisa_Preco.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).AsInteger();
        // The last row is segunda, the survey with the later date. Choosing it shows that OK takes
        // the current row and not simply the first one.
        s.Q_Pesquisa_Preco.Last();
        s.B_OK->Click();
    });
    informaFornecedor(tela, 11);
    EXPECT_EQ(ordem, (QList<qint64>{primeira, segunda})) << "listed by survey date";
    EXPECT_EQ(qint64(tela->id_pesquisa_preco), segunda);

    // Cancelling the choice leaves no survey.
    ModalDriver::push([](ui::Form& f) { dynamic_cast<TF_Seleciona_Pesquisa_Preco&>(f).B_Cancela->Click(); });
    tela->Edit1Enter(tela->Edit1);
    // The edit still holds 11. The previous supplier is set to another code after the enter
    // handler has run, so the exit handler sees a change and asks for a survey again.
    tela->fornec_anterior = 10;
    tela->Edit1Exit(tela->Edit1);
    // 0 stands for no survey, so segunda from the previous choice must not remain.
    EXPECT_EQ(tela->id_pesquisa_preco, 0);
}

TEST_F(CompraDiretaTest, UnreadOccurrencesAreShownAndConfirmedOneByOne)
{
    db.exec(QStringLiteral("insert into korva_mat.ocorrencia_fornecedor (codigo_fornecedor, historico, usuario, data_criacao)"
                           " values (10, 'Entrega atrasada em novembro', 'ana', localtimestamp - interval '2 days'),"
                           " (10, 'Nota com preço divergente', 'rui', localtimestamp - interval '1 day'),"
                           " (11, 'Da filial', 'ana', localtimestamp)"));
    // The third occurrence belongs to supplier 11 and must not appear while supplier 10 is chosen
    // alone.
    TF_Compra_Direta* tela = abreTela();
    QStringList vistos;
    ModalDriver::push([&](ui::Form& f) {
        auto& o = dynamic_cast<TF_Ocorrencia_Mensagem&>(f);
        vistos << o.DBMemo1->toPlainText();
        // The first click confirms the older occurrence and moves the same window on to the next;
        // the second click confirms the last one.
        o.SpeedButton1->Click();
        vistos << o.DBMemo1->toPlainText();
        EXPECT_TRUE(o.isVisible());
        o.SpeedButton1->Click();
        EXPECT_FALSE(o.isVisible()) << "the last confirmation closes the window";
    });
    informaFornecedor(tela, 10);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Entrega atrasada em novembro"), QStringLiteral("Nota com preço divergente")}));
    // Both rows must carry the reader and the date of reading, since these mark an occurrence as
    // read and keep it from being shown again.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.ocorrencia_fornecedor where codigo_fornecedor = 10"
                                       " and usuario_leitura = pg_temp.login() and data_leitura = current_date")).toInt(), 2);
    // Chosen again: nothing left to show (a modal window would fail the strict driver).
    tela->fornec_anterior = 0;
    informaFornecedor(tela, 10);

    // Closing without confirming leaves the occurrence unread: shown at the next choice.
    tela->CheckBox6->setChecked(true); // the supplier set now holds the branch
    // Both occurrences of 10 are already read, so the one shown here is that of 11, which shares
    // the head office 'M1'. The window is closed unconfirmed, and the next choice must show it
    // once more.
    ModalDriver::push([](ui::Form& f) { f.Close(); });
    informaFornecedor(tela, 10);
    ModalDriver::push([](ui::Form& f) {
        EXPECT_EQ(dynamic_cast<TF_Ocorrencia_Mensagem&>(f).DBMemo1->toPlainText(), QStringLiteral("Da filial"));
        f.Close();
    });
    informaFornecedor(tela, 10);
}

// ---------------------------------------------------------------------------
// Filters

TEST_F(CompraDiretaTest, FiltersNarrowAndWidenTheList)
{
    TF_Compra_Direta* tela = abreTela();
    informaFornecedor(tela, 10);

    // The click lands 5 pixels from the left edge, on the box itself. A Qt check box reacts just
    // over its box and text, so a click in the middle of a wide one could miss.
    QTest::mouseClick(tela->CheckBox2, Qt::LeftButton, {}, QPoint(5, tela->CheckBox2->height() / 2));
    ASSERT_TRUE(tela->CheckBox2->Checked());
    EXPECT_FALSE(tela->CheckBox1->Checked());
    ASSERT_EQ(tela->Q_Marca.RecordCount(), 2);
    EXPECT_EQ(tela->Q_Marca.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Marca Dois"));
    // A click on a brand row narrows the list to that brand.
    QTest::mouseClick(tela->DBGrid1->viewport(), Qt::LeftButton, {}, tela->DBGrid1->visualRect(tela->DBGrid1->model()->index(0, 0)).center());
    EXPECT_EQ(materiais(tela), (QList<qint64>{101}));

    QTest::mouseClick(tela->CheckBox3, Qt::LeftButton, {}, QPoint(5, tela->CheckBox3->height() / 2));
    EXPECT_TRUE(tela->CheckBox4->isEnabled());
    QTest::mouseClick(tela->CheckBox4, Qt::LeftButton, {}, QPoint(5, tela->CheckBox4->height() / 2));
    // Family 1 has two groups and family 2 has one, so the count also shows that the family chosen
    // is 1.
    EXPECT_EQ(tela->Q_Grupo.RecordCount(), 2) << "the groups of the chosen family";

    // Family cleared: the group box is cleared and disabled.
    QTest::mouseClick(tela->CheckBox3, Qt::LeftButton, {}, QPoint(5, tela->CheckBox3->height() / 2));
    EXPECT_FALSE(tela->CheckBox4->isEnabled());
    EXPECT_FALSE(tela->CheckBox4->Checked());
    EXPECT_FALSE(tela->Q_Grupo.Active());

    // "Todos" brings everything back and clears the other boxes.
    QTest::mouseClick(tela->CheckBox1, Qt::LeftButton, {}, QPoint(5, tela->CheckBox1->height() / 2));
    EXPECT_EQ(materiais(tela), (QList<qint64>{100, 101, 102}));
    EXPECT_FALSE(tela->CheckBox2->Checked());
    EXPECT_FALSE(tela->Q_Marca.Active());

    // Below the minimum: 100 (stock 0, minimum 40), 101 (0 < 10), 102 (0 < 5).
    db.exec(QStringLiteral("insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
                           " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 1, 101, 1, current_date - 1, 50)"));
    // The entry of 50 lifts 101 above its minimum of 10 and takes it off the list. 100 and 102
    // have no movements and stay at 0, below 40 and 5.
    QTest::mouseClick(tela->CheckBox5, Qt::LeftButton, {}, QPoint(5, tela->CheckBox5->height() / 2));
    EXPECT_EQ(materiais(tela), (QList<qint64>{100, 102}));

    // Head office: the branch's material joins the list.
    QTest::mouseClick(tela->CheckBox5, Qt::LeftButton, {}, QPoint(5, tela->CheckBox5->height() / 2));
    QTest::mouseClick(tela->CheckBox6, Qt::LeftButton, {}, QPoint(5, tela->CheckBox6->height() / 2));
    QList<qint64> todos = materiais(tela);
    // With the materials of two suppliers in the list, the test checks which codes are there and
    // leaves their order open.
    std::sort(todos.begin(), todos.end());
    EXPECT_EQ(todos, (QList<qint64>{100, 101, 102, 103}));
}

// ---------------------------------------------------------------------------
// Method B dialogs

TEST_F(CompraDiretaTest, ParametersChangeTheMethodBListAtOnceAndAReversedPeriodIsRefused)
{
    metodo("METODO_B");
    db.exec(QStringLiteral("insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
                           " codigo_tipo_movimentacao, data_saldo, quantidade) values"
                           " (1, 1, 100, 1, current_date - 100, 1000), (1, 1, 100, 2, current_date - 60, 300),"
                           " (1, 1, 100, 2, current_date - 10, 30)"));
    TF_Compra_Direta* tela = abreTela();
    informaFornecedor(tela, 10);
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    // The catalogue's period covers the last 30 days. The sale of 30 ten days ago falls within it
    // and the sale of 300 sixty days ago does not: 30 / 30 = 1.0. The entry of 1000 is no
    // consumption.
    EXPECT_DOUBLE_EQ(tela->Q_Material.FieldByName(QStringLiteral("MEDIA_CONSUMO")).AsFloat(), 1.0) << "30 in the last 30 days";

    // The date comes from the server because the stored period is later compared with the
    // database's current_date, which can differ from the local date.
    const QDate hoje = framework::DataHoraServidor().date();
    ModalDriver::push([&](ui::Form& f) {
        auto& p = dynamic_cast<TF_Compra_Direta_Parametros&>(f);
        // The period is reversed on purpose: it starts today and ends 90 days ago.
        digitaData(p, p.DBDateEdit1, hoje);
        digitaData(p, p.DBDateEdit2, hoje.addDays(-90));
        // The handler is called directly so that EXPECT_THROW sees the Abort. The window stays
        // open, and the same step goes on to enter a valid period.
        EXPECT_THROW(p.B_GravaClick(p.B_Grava), platform::Abort);
        EXPECT_TRUE(p.isVisible()) << "a reversed period is not saved";
        digitaData(p, p.DBDateEdit1, hoje.addDays(-90));
        digitaData(p, p.DBDateEdit2, hoje);
        p.B_Grava->Click();
    });
    tela->b_parametros->Click();
    EXPECT_TRUE(contem(QStringLiteral("O Período Consumo Final deve ser posterior ao Período Consumo Inicial.")));
    EXPECT_EQ(db.scalar(QStringLiteral("select periodo_consumo_inicial::date = current_date - 90 from korva_mat.parametro_materiais"
                                       " where codigo_empresa = 1")).toBool(), true);
    // The list has been loaded again with the new period, so the row is located anew before its
    // average is read.
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    // A period of 90 days takes in both sales: (300 + 30) / 90, about 3.67, in place of 1.0.
    EXPECT_DOUBLE_EQ(tela->Q_Material.FieldByName(QStringLiteral("MEDIA_CONSUMO")).AsFloat(), 330.0 / 90)
        << "the list follows the new period at once";
}

TEST_F(CompraDiretaTest, CompanyWithoutParametersGetsANewRowFromTheDialog)
{
    metodo("METODO_B");
    // The catalogue's row is removed so that the dialog has nothing to edit and must insert one.
    db.exec(QStringLiteral("delete from korva_mat.parametro_materiais"));
    TF_Compra_Direta* tela = abreTela();
    informaFornecedor(tela, 10);
    EXPECT_TRUE(materiais(tela).isEmpty()) << "method B lists nothing without the company's parameters";
    const QDate hoje = framework::DataHoraServidor().date();
    ModalDriver::push([&](ui::Form& f) {
        auto& p = dynamic_cast<TF_Compra_Direta_Parametros&>(f);
        digitaData(p, p.DBDateEdit1, hoje.addDays(-30));
        digitaData(p, p.DBDateEdit2, hoje);
        p.B_Grava->Click();
    });
    tela->b_parametros->Click();
    // A count of 1 shows that saving added one row for the company, and the end date shows that it
    // holds the typed period.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.parametro_materiais where codigo_empresa = 1"
                                       " and periodo_consumo_final = current_date")).toInt(), 1);
    // The list that was empty fills as soon as the dialog is saved, without choosing the supplier
    // again.
    EXPECT_EQ(materiais(tela), (QList<qint64>{100, 101, 102}));
}

TEST_F(CompraDiretaTest, ProjectionShowsTheCurrentRowsFigures)
{
    metodo("METODO_B");
    TF_Compra_Direta* tela = abreTela();
    informaFornecedor(tela, 10);
    // The cursor is moved off the first material, so a projection that ignored the current row
    // would show other figures.
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 101));
    QString caption, semana;
    ModalDriver::push([&](ui::Form& f) {
        caption = f.Caption();
        // If the text is not found by its object name, semana stays empty and the comparison at
        // the end fails.
        if (auto* t = f.findChild<ui::DBText*>(QStringLiteral("DBText_ESTOQUE_MINIMO"))) semana = t->text();
        screenshot(&f, "compra_direta_projecao.png");
        f.Close();
    });
    tela->GrdMateriais->OnDblClick(tela->GrdMateriais);
    EXPECT_EQ(caption, QStringLiteral("Detalhes Material Caixa master"));
    // The minimum stock of 101 is 10, shown with two decimals and a decimal comma.
    EXPECT_EQ(semana, QStringLiteral("10,00"));
}

// The keyboard gets out of everything: Esc closes the projection, where no
// control takes the focus, and Tab leaves the material list.
TEST_F(CompraDiretaTest, EscClosesTheProjectionAndTabLeavesTheMaterialList)
{
    metodo("METODO_B");
    TF_Compra_Direta* tela = abreTela();
    informaFornecedor(tela, 10);
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 101));
    bool fechou = false;
    ModalDriver::push([&](ui::Form& f) {
        // When no control has the focus, the key is sent to the window itself, which then has to
        // handle Esc on its own.
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
        QTest::keyClick(alvo, Qt::Key_Escape);
        // Visibility is read inside the step, right after the key, so closing by other means after
        // the step cannot count as success.
        fechou = !f.isVisible();
    });
    tela->GrdMateriais->OnDblClick(tela->GrdMateriais);
    EXPECT_TRUE(fechou) << "Esc left the dialog open";

    tela->GrdMateriais->setFocus(Qt::OtherFocusReason);
    // Starting at column 0 leaves columns to the right, so a Tab that moved within the grid would
    // change the index checked at the end.
    tela->GrdMateriais->SetSelectedIndex(0);
    QTest::keyClick(tela->GrdMateriais, Qt::Key_Tab);
    EXPECT_FALSE(tela->GrdMateriais->hasFocus()) << "Tab walked the grid's cells";
    EXPECT_EQ(tela->GrdMateriais->SelectedIndex(), 0);
}

} // namespace

namespace {

TEST_F(CompraDiretaTest, LibExitFreesAScreenLeftOpen)
{
    // A QPointer turns null when its object is destroyed. A plain pointer would keep its old value
    // and could not show that the screen was freed.
    QPointer<TF_Compra_Direta> tela = abreTela();
    ASSERT_FALSE(tela.isNull());
    informaFornecedor(tela, 10);
    module::LibraryExit();
    EXPECT_TRUE(tela.isNull()) << "freed before the library goes";
    EXPECT_EQ(F_Compra_Direta, nullptr);
    // The module is loaded again and bound to the buyer, because TearDown and the tests that run
    // after this one in the same process still use it.
    module::LibraryLoad();
    bindBuyer();
}

} // namespace
