// The child lists of a sales product through their pages and dialogs on a
// real database: type, click, answer the dialog, then read the rows.
#include "framework/Rotinas.h"
#include "materials/ProdutoFilhos.h"
#include "platform/docs/Documentos.h"
#include "tests/materials/ProdutoFixture.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Each test works the same way: the steps for a modal form are queued first, then a click opens
// it. A modal form holds the clicking code until it closes, so steps placed after the click would
// run too late. Nested forms nest the same way: material form, product form, record dialog.
// Results are then read from three places: the texts of message dialogs in `dialogs`, the reported
// errors in `errors`, and the stored rows through SQL.
class ProdutoFilhosTest : public ProdutoFixture {
protected:
    void SetUp() override
    {
        ProdutoFixture::SetUp();
        // 9100 the "FRIG" product edited; 9101 and 9102 its children; 9103 of a
        // material whose default warehouse is 12, where 123 has no stock.
        db.exec(u"insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (11, 'DEPOSITO', 1),"
                " (12, 'EXPEDICAO', 1);"
                "insert into korva_mat.estoque (codigo_material, codigo_almoxarifado) values (123, 11);"
                "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,"
                " codigo_marca, codigo_identificacao, codigo_almoxarifado, peso_bruto, peso_liquido, id_tipo_item_efd, id_classificacao_fiscal)"
                " values (124, 'FRALDINHA', 'P', 'KG', 1, 1, 1, 1, 12, 1, 1, 1, 1);"
                "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
                " quantidade_caixa, sequencial_linha, sequencial_grupo_icms, id_classificacao_fiscal, especie_volume, peso_bruto,"
                " peso_liquido, codigo_barra, id_tipo_conservacao, dias_validade, movimentacao_producao, forma_movimentacao, volume,"
                " aliquota_ipi, tributa_ipi, tipo_classificacao, permite_pedido_sem_leitor, forma_expedicao_padrao, romaneio_composicao)"
                " values (9100, 'F1', 'KIT CHURRASCO', 123, 'KG', 1, 1, 1, 1, 'CX', 1.2, 1, '7890000001236', 1, 30, 'A', 'C', 0.1, 0, 0,"
                " 'CSO', 1, 'L', 0),"
                " (9101, 'F2', 'PICANHA CX', 123, 'CX', 10, 1, 1, 1, 'CX', 12, 10, '7890000001243', 1, 30, 'A', 'C', 1, 0, 0, 'CSO', 1, 'L', 0),"
                " (9102, 'F3', 'PICANHA PAR', 123, 'KG', 2, 1, 1, 1, 'CX', 2.4, 2, '7890000001250', 1, 30, 'A', 'C', 0.2, 0, 0, 'CSO', 1, 'L', 0),"
                " (9103, 'F4', 'FRALDINHA', 124, 'KG', 1, 1, 1, 1, 'CX', 1, 1, '7890000001267', 1, 30, 'A', 'C', 0.1, 0, 0, 'CSO', 1, 'L', 0);"
                "insert into korva_pcp.idioma values (2, 'RUSSO', 1);"
                "insert into korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)"
                " select sequencial_produto, sequencial_produto, 1, descricao from korva_ven.produto;"
                "insert into korva_ven.produto_ean (id_produto_ean, sequencial_produto, codigo_empresa, codigo_ean, padrao)"
                " select sequencial_produto, sequencial_produto, 1, codigo_barra, '13' from korva_ven.produto"_s);
    }

    // The product form on 9100 (or another product), opened from the material form.
    void noFormulario(const std::function<void(TF_Material_Detalhe_Produto&)>& passos, qint64 sequencial = 9100, double material = 123)
    {
        // The product form's steps are handed to noProduto before the click on Modifica opens that
        // form. The order is: material form open, product row located, steps queued, click. The
        // click returns once the steps have run and B_Sair has closed the form.
        comMaterial(material, [&] {
            form->PageControl1->SetActivePage(form->TS_Produtos);
            // An ASSERT inside a lambda leaves that lambda alone, not the test. If the product is
            // not in the list, the form is never opened and the steps do not run, but the checks
            // after noFormulario still do.
            ASSERT_TRUE(form->Q_Produto.Locate(u"SEQUENCIAL_PRODUTO"_s, sequencial));
            noProduto([&](TF_Material_Detalhe_Produto& p) {
                passos(p);
                // A pending edit of the product is thrown away before leaving. Rows a test finds
                // after the form has closed were therefore stored by the child lists themselves,
                // not by a save of the product.
                if (framework::Editando(p.Q_Produto)) p.Q_Produto.Cancel();
                click(p.B_Sair);
            });
            click(form->Produtos->Modifica);
        });
    }
    static ProdutoFilhos& filhos(TF_Material_Detalhe_Produto& p) { return *p.Filhos; }
    // A Ctrl shortcut typed in a list of the (active) product form.
    static void teclaNaGrade(TF_Material_Detalhe_Produto& p, ui::DBGrid* g, Qt::Key tecla)
    {
        ASSERT_NE(g, nullptr);
        // Qt gives keyboard focus and matches shortcuts in the active window, so the form is
        // activated before the grid takes the focus. Without this the Ctrl key could go unanswered
        // although the grid handles it.
        QApplication::setActiveWindow(&p);
        g->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(g, tecla, Qt::ControlModifier);
    }

    // The next record dialog of a type runs `passos`.
    template <class T>
    static void noDialogo(const std::function<void(T&)>& passos)
    {
        // `passos` is captured by copy because the queued function runs later, when this call has
        // already returned. If a form of another type opens, the failed cast reports that form's
        // object name, which shows what came up in place of the expected dialog.
        ui::ModalDriver::push([passos](ui::Form& f) {
            auto* d = dynamic_cast<T*>(&f);
            ASSERT_NE(d, nullptr) << f.objectName().toStdString();
            passos(*d);
        });
    }
    // Types into a dialog's control and leaves it.
    static void digita(QWidget* w, const QString& v)
    {
        ASSERT_NE(w, nullptr);
        // Leaving matters as much as typing: the controls look up and check their codes on exit,
        // so text without the exit would reach the save untested.
        type(w, v);
        leave(w);
    }
    // Saves the dialog; when it stays open (refused), leaves it without saving.
    static void gravaOuDesiste(framework::TF_DetailGridBase& d, ScriptedDialogs& respostas)
    {
        // Still being visible after B_Grava is how a refused save is recognised. B_Sair then asks
        // whether to save the changed data, and the "No" has to be queued before that click. A
        // refused save thus leaves two texts in `dialogs`: the refusal and this question.
        click(d.B_Grava);
        if (d.isVisible()) {
            respostas.push(ui::mrNo);
            click(d.B_Sair);
        }
    }
    // A composition row typed into the dialog: child code, weight share, warehouse.
    void composicao(TF_Material_Detalhe_Produto& p, const QString& filho, const QString& peso, const QString& almox)
    {
        // The control numbers do not follow the order of the arguments, so check them here before
        // changing a call. The quantity is no argument: it is fixed at 2 and turns up as the
        // fourth value of each row in composicoes().
        noDialogo<TF_Produto_Detalhe_Composicao_Produto>([&](TF_Produto_Detalhe_Composicao_Produto& d) {
            digita(d.Controle("DBEdit2"), filho);
            digita(d.Controle("DBEdit5"), u"2"_s);
            digita(d.Controle("DBEdit4"), peso);
            digita(d.Controle("DBEdit1"), almox);
            gravaOuDesiste(d, dialogs);
        });
        click(filhos(p).Composicao->Adiciona);
    }
    QString composicoes()
    {
        // concat_ws leaves out null columns, so a row can show fewer values than the eight columns
        // selected. "9100:9101:10:2:0:0:60" has seven: parent, child, warehouse, quantity, two
        // zeros and the weight share, with one null skipped before the end. Rows come in the order
        // of their composition number.
        return linha(u"select string_agg(concat_ws(':', sequencial_produto, sequencial_produto_filho, codigo_almoxarifado, quantidade,"
                     " baixa_estoque, bonificado, percentual_financeiro, percentual_peso), ' | ' order by sequencial_composicao)"
                     " from korva_ven.composicao"_s);
    }
};

TEST_F(ProdutoFilhosTest, CompositionSharesAreCheckedPerWarehouseOnTheParentsMaterialAndTheLastDeleteUnticksThePackingList)
{
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        ProdutoFilhos& f = filhos(p);
        const QString mais = u"A soma dos Percentuais para este produto e almoxarifado 10 não pode ultrapassar 100%!"_s;
        const QString almox = u"ATENÇÃO: Almoxarifado inexistente ou não permitido ! É necessário informar o Almoxarifado Padrão ou "
                              "algum pertencente aos Depósitos!"_s;
        // One row to type and the refusal it should meet. The values are kept as text because they
        // are typed as a user would, with a decimal comma.
        struct Caso {
            const char* filho;
            const char* peso;
            const char* almox;
            QString recusa; // empty: stored
        };
        // The order counts, since each stored case stays for the next. In warehouse 10, 60 is
        // stored, 60 + 40,01 = 100,01 is refused and 60 + 40 = 100 passes. Warehouse 11 then takes
        // a full 100 of its own. The last case has two mistakes, an unknown product and a share of
        // 0, and must report the product alone.
        const std::vector<Caso> casos{
            {"F2", "60", "10", {}},
            {"F3", "40,01", "10", mais},
            {"F3", "40", "10", {}},          // exactly 100 in warehouse 10
            {"F3", "100", "11", {}},         // each warehouse on its own
            {"F4", "10", "12", almox},       // the child's material would allow 12; the parent's does not
            {"F2", "0", "11", u"ATENÇÃO: É Necessário informar o Percentual de Peso para a Composição"_s},
            {"XX", "0", "11", u"Produto não encontrado!"_s},
        };
        for (const Caso& c : casos) {
            dialogs.clear();
            composicao(p, QString::fromLatin1(c.filho), QString::fromLatin1(c.peso), QString::fromLatin1(c.almox));
            QStringList esperado;
            // A refusal is followed by the question that gravaOuDesiste answers with "No".
            // Comparing the whole list also proves that a stored case shows no message at all and
            // that a refused one shows no second complaint.
            if (!c.recusa.isEmpty()) esperado << c.recusa << u"Dados alterados. Deseja gravar o registro?"_s;
            EXPECT_EQ(dialogs.texts(), esperado) << c.filho << " " << c.peso;
        }
        EXPECT_EQ(composicoes(), u"9100:9101:10:2:0:0:60 | 9100:9102:10:2:0:0:40 | 9100:9102:11:2:0:0:100"_s);
        EXPECT_EQ(f.Q_Composicao.RecordCount(), 3);
        // Compositions and similar products exclude each other.
        EXPECT_FALSE(f.b_add_grupo->isEnabled());
        EXPECT_TRUE(f.Composicao->Adiciona->isEnabled());

        // An expedited order of the product keeps its compositions.
        db.exec(u"insert into korva_ven.pedido values (1, 1, now(), 'A');"
                "insert into korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, expedido)"
                " values (1, 1, 9100, 1, 1)"_s);
        dialogs.clear();
        // No answer is queued for this click. The refusal has to come in place of the question
        // whether to delete, so its text is the sole entry, and all three rows remain.
        click(f.Composicao->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! A Composição não pode ser excluída!\rExistem Pedidos Expedidos com o Produto F1."_s});
        EXPECT_EQ(linha(u"select count(*) from korva_ven.composicao"_s), u"3"_s);
        // Resetting the flag is enough to open the way for the deletes below; the order and its
        // item stay in the database.
        db.exec(u"update korva_ven.item_pedido set expedido = 0"_s);

        // "Por Composição Produto" may be ticked now; the last delete unticks it.
        marca(p.Controle(u"CB_RomaneioComposicao"_s));
        // Read from the open dataset and not by SQL, because this test never saves the product
        // form and the tick exists there alone.
        EXPECT_EQ(Campo(p.Q_Produto, "ROMANEIO_COMPOSICAO").AsInteger(), 1);
        // One "Yes" is queued per delete, as each click removes one row and asks once. The tick is
        // set while three rows exist, so its fall to 0 afterwards comes from the deletes, with
        // nobody touching the check box.
        for (int i = 0; i < 3; ++i) {
            dialogs.push(ui::mrYes);
            click(f.Composicao->Exclui);
        }
        EXPECT_EQ(linha(u"select count(*) from korva_ven.composicao"_s), u"0"_s);
        EXPECT_EQ(Campo(p.Q_Produto, "ROMANEIO_COMPOSICAO").AsInteger(), 0);
        EXPECT_TRUE(f.b_add_grupo->isEnabled());
        // Without compositions it cannot be ticked.
        dialogs.clear();
        marca(p.Controle(u"CB_RomaneioComposicao"_s));
        EXPECT_EQ(dialogs.texts(),
                  QStringList{u"ATENÇÃO: Não é possível ativar este parametro pois não há Composições cadastradas para o produto!"_s});
        EXPECT_EQ(Campo(p.Q_Produto, "ROMANEIO_COMPOSICAO").AsInteger(), 0);
    });
    EXPECT_EQ(errors, QStringList{});
}

// A user without the right to change (read when the product form opens)
// sees the product and its lists, but nothing on them saves, adds, removes
// or opens a dialog or a register; leaving asks nothing.
TEST_F(ProdutoFilhosTest, WithoutTheRightToChangeTheProductAndItsListsAreOnlyShown)
{
    // One composition, one nutrition line and one template are stored beforehand. With empty
    // lists, a disabled change or delete button would prove nothing about the missing right.
    db.exec(u"insert into korva_ven.composicao values (900, 9100, 10, 9101, 1, 0, 0, null, 60);"
            "insert into korva_ven.tabela_nutricional values (901, 9100, 'Proteínas', '20 g', '27', 1);"
            "insert into korva_ven.produto_template_exportacao (id_produto_template_exportacao, sequencial_produto) values (1, 9100)"_s);
    // noFormulario does not fit here for two reasons: the right has to be withdrawn between the
    // opening of the two forms, and its Cancel would hide a question asked on leaving.
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        ASSERT_TRUE(form->Q_Produto.Locate(u"SEQUENCIAL_PRODUTO"_s, 9100));
        // Withdrawn once the material form is already open and its list positioned, but before the
        // product form opens and reads the right. It is set back after the product form has
        // closed.
        db.scalar(u"select pkg_korva.set_direitos(0, 1, 0)"_s);
        noProduto([&](TF_Material_Detalhe_Produto& p) {
            // Lets the events queued while the form was opening run, so that the buttons are read
            // in their final state.
            QApplication::processEvents();
            ProdutoFilhos& f = filhos(p);
            // Offending buttons are gathered by name and compared once with an empty list, so a
            // failure names all of them and does not stop at the first.
            QStringList habilitados;
            for (framework::ListaDependente* l : {f.Composicao, f.Descricao, f.Certificado, f.Nutricional, f.Template, f.Receituario, p.Gtin})
                for (ui::SpeedButton* b : {l->Adiciona, l->Modifica, l->Exclui})
                    if (b->isEnabled()) habilitados << b->objectName();
            for (const char* nome : {"SpeedButton16", "SpeedButton18", "b_add_grupo", "b_exclui_grupo", "SpeedButton13", "SpeedButton14",
                                     "b_copiar", "btnAdicDocumento", "btnExcDocumento", "b_cad_linha", "b_cad_und", "b_cad_icms",
                                     "B_CAD_CLASSIFICACAO", "SpeedButton8", "B_Grava"})
                if (auto* b = p.get<ui::SpeedButton>(nome); !b || b->isEnabled()) habilitados << QString::fromLatin1(nome);
            EXPECT_EQ(habilitados, QStringList{});
            // Double clicks and keys open nothing (the driver refuses a dialog it does not expect).
            for (const char* grade : {"DBGridComposicao", "DBGridNutricional", "DBGridTemplate"}) {
                auto* g = p.findChild<ui::DBGrid*>(QString::fromLatin1(grade));
                g->OnDblClick(g);
            }
            // The page is brought up first, because a grid on a hidden page cannot take the focus
            // the key needs.
            p.MostraPagina(u"Similares Pallet"_s);
            teclaNaGrade(p, f.DBGridSimilarPallet, Qt::Key_D);
            digita(p.Controle(u"DBEditEmbalagem"_s), u"CAIXA 30"_s);
            // The form is left with text just typed into a field and no Cancel before it. Had that
            // text reached the product as a change, the save question would appear in `dialogs`,
            // and the stored packaging would no longer read as '-'.
            click(p.B_Sair);
        });
        click(form->Produtos->Modifica);
        db.scalar(u"select pkg_korva.set_direitos(0, 0, 0)"_s);
    });
    // No question: the product's code copied into the material's list row is no stored change.
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(linha(u"select coalesce(embalagem, '-') from korva_ven.produto where sequencial_produto = 9100"_s), u"-"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.composicao"_s), u"1"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ProdutoFilhosTest, TwoSessionsCannotTogetherPassOneHundredPercentInAWarehouse)
{
    // PostgreSQL does not show one session the uncommitted rows of another. A sum taken at once
    // would see only the 50 typed here and let it pass. The save has to wait for the lock on
    // product row 9100 and add up afterwards: 60 + 50 = 110, refused.
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        // The other session adds 60 % and holds its transaction open a second.
        // The other session adds 60 % while the dialog is open and holds its
        // transaction a second longer than the dialog's save takes to start.
        QProcess psql;
        dialogs.clear();
        noDialogo<TF_Produto_Detalhe_Composicao_Produto>([&](TF_Produto_Detalhe_Composicao_Produto& d) {
            digita(d.Controle("DBEdit2"), u"F3"_s);
            digita(d.Controle("DBEdit4"), u"50"_s);
            digita(d.Controle("DBEdit1"), u"10"_s);
            // Started after the typing and right before the save, so the time the lock is held is
            // not used up by filling in the dialog. `psql` is declared outside the callback
            // because the process must outlive the dialog.
            outraSessao(psql, u"select 1 from korva_ven.produto where sequencial_produto = 9100 for update;"
                              " insert into korva_ven.composicao values (900, 9100, 10, 9101, 1, 0, 0, null, 60)"_s);
            gravaOuDesiste(d, dialogs);
        });
        click(filhos(p).Composicao->Adiciona);
        // The other session must have committed before the rows are read, or its 60 would be
        // missing from the result.
        ASSERT_TRUE(psql.waitForFinished());
        // value(0) gives an empty text when no dialog appeared, so a save that wrongly went
        // through fails the comparison and does not index past the end. The save question follows
        // as the second text.
        EXPECT_EQ(dialogs.texts().value(0), u"A soma dos Percentuais para este produto e almoxarifado 10 não pode ultrapassar 100%!"_s);
        EXPECT_EQ(linha(u"select string_agg(percentual_peso::text, ',') from korva_ven.composicao"_s), u"60"_s);
    });
}

TEST_F(ProdutoFilhosTest, TraceabilityRowsAreAddedFromTheSearchAndDeleted)
{
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        ProdutoFilhos& f = filhos(p);
        QStringList oferecidos;
        // The search is answered by a form callback of its own, as it is no record dialog. The
        // cast to a reference throws if some other form opens.
        ui::ModalDriver::push([&](ui::Form& s) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(s);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidos << pesquisa.Query.Fields(0).AsString();
            // The loop above has run the cursor to the end, so the wanted row must be located
            // again: B_OK takes the row the cursor is on.
            ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, u"F1"_s));
            pesquisa.B_OK->Click();
        });
        click(f.SpeedButton16);
        // The product itself is offered too.
        EXPECT_TRUE(oferecidos.contains(u"F1"_s)) << oferecidos.join(u',').toStdString();
        // A product may be its own child here, unlike in the list of similar products, where the
        // same choice is refused.
        EXPECT_EQ(linha(u"select string_agg(sequencial_produto || '>' || sequencial_produto_filho, ',')"
                        " from korva_ven.composicao_rastreabilidade"_s),
                  u"9100>9100"_s);
        EXPECT_EQ(f.Q_ComposicaoRastreabilidade.RecordCount(), 1);
        dialogs.push(ui::mrYes);
        click(f.SpeedButton18);
        EXPECT_EQ(linha(u"select count(*) from korva_ven.composicao_rastreabilidade"_s), u"0"_s);
    });
    EXPECT_EQ(errors, QStringList{});
}

// Types as a keyboard (an input method for other scripts) sends: one event
// per character, a character beyond 16 bits in one event with both halves.
void digitaUnicode(QWidget* w, const QString& texto)
{
    // Unlike digita, this does not leave the control; the focus moves on with the next control
    // typed into or the save. The old text is selected first so that the first character replaces
    // it, which works for line edits only.
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    for (char32_t c : texto.toUcs4()) {
        const QString t = QString::fromUcs4(&c, 1);
        // The key code is 0 because the character has no key of its own. It travels in the event's
        // text, and that is what the edit inserts.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, t);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, t);
        QApplication::sendEvent(w, &release);
    }
}

// UTF-16 code units, low byte first, four hexadecimal digits each.
QString hexUtf16(const QString& t)
{
    QString h;
    // "a" is U+0061 and gives 6100; "Г" is U+0413 and gives 1304. A character beyond 16 bits takes
    // two units: U+1F404 is D83D DC04 and gives 3DD804DC. The padding to two digits matters, since
    // without it the 00 of "a" would shrink to one digit and shift all that follows.
    for (QChar c : t) h += u"%1%2"_s.arg(c.unicode() & 0xFF, 2, 16, QChar(u'0')).arg(c.unicode() >> 8, 2, 16, QChar(u'0'));
    return h.toUpper();
}

TEST_F(ProdutoFilhosTest, UnicodeLanguagesStoreHexTextAndPlainOnesListTheirFirst255Characters)
{
    // Three cases of encoding: letters with a high byte of 04, characters that use both bytes
    // fully, and one that needs a pair of units, followed by plain ASCII.
    const QString cirilico = u"Говядина"_s, cjk = u"牛肉"_s, alem = QString::fromUcs4(U"\U0001F404 ok");
    const QString longo = QString(300, u'a');
    // Types the language and the two texts into the dialog and saves.
    const auto descricao = [&](TF_Material_Detalhe_Produto& p, bool novo, const QString& idioma, const QString& d, const QString& m) {
        // The language goes in first, then the two texts. With `novo` false the dialog opens on
        // the current row of the list, so the caller has to locate that row beforehand.
        noDialogo<TF_Produto_Detalhe_Descricao>([&](TF_Produto_Detalhe_Descricao& dlg) {
            digita(dlg.Controle("DBEdit2"), idioma);
            digitaUnicode(dlg.TntEdit1, d);
            digitaUnicode(dlg.TntEdit2, m);
            gravaOuDesiste(dlg, dialogs);
        });
        click(novo ? filhos(p).Descricao->Adiciona : filhos(p).Descricao->Modifica);
    };
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        ProdutoFilhos& f = filhos(p);
        descricao(p, true, u"2"_s, u"abc"_s, cirilico + cjk + alem);
        // The language decides the storage, not the characters: "abc" would fit as plain text but
        // is still stored as hexadecimal, 6100 6200 6300.
        EXPECT_EQ(linha(u"select descricao || ':' || descricao_ministerio from korva_ven.produto_pcp where id_idioma = 2"_s),
                  u"610062006300:"_s + hexUtf16(cirilico + cjk + alem));
        ASSERT_TRUE(f.Q_Descricao.Locate(u"ID_IDIOMA"_s, 2));
        // The list shows a fixed mark in place of the hexadecimal text, in both columns. The typed
        // texts come back only in the dialog, which the next step checks.
        EXPECT_EQ(Campo(f.Q_Descricao, "DESCRICAO").AsString() + Campo(f.Q_Descricao, "DESCRICAO_MINISTERIO").AsString(),
                  u"(UNICODE)(UNICODE)"_s);
        // Reopened, the dialog shows the typed texts again.
        noDialogo<TF_Produto_Detalhe_Descricao>([&](TF_Produto_Detalhe_Descricao& dlg) {
            EXPECT_EQ(dlg.TntEdit1->text(), u"abc"_s);
            EXPECT_EQ(dlg.TntEdit2->text(), cirilico + cjk + alem);
            click(dlg.B_Sair);
        });
        click(f.Descricao->Modifica);

        // A plain language's 300 characters: all stored, 255 listed, all shown.
        ASSERT_TRUE(f.Q_Descricao.Locate(u"ID_IDIOMA"_s, 1));
        descricao(p, false, u"1"_s, longo, u"Picanha"_s);
        EXPECT_EQ(linha(u"select length(descricao) from korva_ven.produto_pcp where sequencial_produto = 9100 and id_idioma = 1"_s),
                  u"300"_s);
        ASSERT_TRUE(f.Q_Descricao.Locate(u"ID_IDIOMA"_s, 1));
        EXPECT_EQ(Campo(f.Q_Descricao, "DESCRICAO").AsString().size(), 255);

        // Too long for a Unicode language: refused before anything is written, naming the field.
        db.exec(u"insert into korva_pcp.idioma values (3, 'JAPONÊS', 1)"_s);
        dialogs.clear();
        descricao(p, true, u"3"_s, QString(1001, u'x'), {});
        // The limit counts characters as typed. At four hexadecimal digits each, 1000 of them
        // already take 4000 digits in the column. The count of 0 below shows that the row was not
        // written even in part.
        EXPECT_EQ(dialogs.texts().value(0), u"O texto de \"Descrição\" tem 1001 caracteres e cabem 1000 num idioma Unicode!"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_ven.produto_pcp where id_idioma = 3"_s), u"0"_s);

        // A plain row moved to a Unicode language stores hex.
        db.exec(u"delete from korva_ven.produto_pcp where id_idioma = 2"_s);
        // The row was deleted by SQL behind the open dataset, so the list has to be read again
        // before the next Locate. From here on the product has a single description, which lets
        // the last query go without a filter on the language.
        p.Filhos->Reabre(f.Q_Descricao);
        ASSERT_TRUE(f.Q_Descricao.Locate(u"ID_IDIOMA"_s, 1));
        descricao(p, false, u"2"_s, u"abc"_s, {});
        EXPECT_EQ(linha(u"select id_idioma || ':' || descricao from korva_ven.produto_pcp where sequencial_produto = 9100"_s),
                  u"2:610062006300"_s);
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ProdutoFilhosTest, SimilarProductsAreTypedInTheGridAndPalletProductsComeFromTheSearch)
{
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        ProdutoFilhos& f = filhos(p);
        p.MostraPagina(u"Similares"_s);
        ui::DBGrid* g = f.DBGridSimilares;
        // Typed codes: one no product has, the product itself, a good one, the same again.
        struct Caso {
            const char* codigo;
            QString recusa;
        };
        // The cases depend on their order: the second F2 is refused because the first one was
        // stored. F1 is the product being edited.
        for (const Caso& c : {Caso{"ZZ", u"Produto não encontrado!"_s}, Caso{"F1", u"O produto não pode ser similar a si mesmo!"_s},
                              Caso{"F2", {}}, Caso{"F2", u"Este produto já está entre os similares!"_s}}) {
            dialogs.clear();
            click(f.b_add_grupo);
            ASSERT_EQ(f.Q_Grupo_Produto.State(), platform::db::DataSetState::Insert);
            // The written code posts the row; a refused one is not written.
            EXPECT_EQ(g->WriteCell(0, QString::fromLatin1(c.codigo), true), c.recusa.isEmpty()) << c.codigo;
            EXPECT_EQ(dialogs.texts(), c.recusa.isEmpty() ? QStringList{} : QStringList{c.recusa}) << c.codigo;
            // A refused row stays unposted; it goes when the user gives up on it.
            if (!c.recusa.isEmpty()) {
                // The refused row is still in insert state, and the next case starts by adding a
                // row of its own, so this one is cancelled first.
                EXPECT_EQ(f.Q_Grupo_Produto.State(), platform::db::DataSetState::Insert);
                f.Q_Grupo_Produto.Cancel();
            }
        }
        EXPECT_EQ(linha(u"select string_agg(sequencial_produto || '>' || produto_substituido, ',') from korva_ven.grupo_produto"_s),
                  u"9100>9101"_s);
        // A row without a product is not posted, silently.
        dialogs.clear();
        click(f.b_add_grupo);
        // Abort ends the post without a message, which is why `dialogs` stays empty. The
        // unfinished row is still in the dataset and has to be cancelled by hand.
        EXPECT_THROW(f.Q_Grupo_Produto.Post(), platform::Abort);
        f.Q_Grupo_Produto.Cancel();
        EXPECT_EQ(dialogs.texts(), QStringList{});
        // Stored rows are not changed.
        f.Q_Grupo_Produto.First();
        EXPECT_FALSE(g->WriteCell(0, u"F3"_s, true));
        // This refusal arrives as a reported error, not as a message dialog. It is cleared once
        // checked, or the closing test for an empty `errors` would fail.
        EXPECT_EQ(errors, QStringList{u"Um produto similar gravado não é alterado: exclua-o e adicione outro."_s});
        errors.clear();
        // The refused write may or may not have put the dataset into edit state. Cancel is called
        // only if it did, so the delete below starts from a stored row.
        if (framework::Editando(f.Q_Grupo_Produto)) f.Q_Grupo_Produto.Cancel();
        // With similar products, compositions are closed.
        EXPECT_FALSE(f.Composicao->Adiciona->isEnabled());
        dialogs.push(ui::mrYes);
        click(f.b_exclui_grupo);
        EXPECT_EQ(linha(u"select count(*) from korva_ven.grupo_produto"_s), u"0"_s);
        EXPECT_TRUE(f.Composicao->Adiciona->isEnabled());

        // Pallet: the search offers neither the product nor those listed.
        QStringList oferecidos;
        const auto escolhePallet = [&](const QString& codigo) {
            // `codigo` is captured by copy: the callback runs on the later click, when
            // escolhePallet has returned and its parameter is gone. `oferecidos` may be held by
            // reference because it lives as long as the whole set of steps.
            ui::ModalDriver::push([&, codigo](ui::Form& s) {
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(s);
                // Emptied for each search, so after two picks the list holds what the second
                // search offered.
                oferecidos.clear();
                for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidos << pesquisa.Query.Fields(1).AsString();
                ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, codigo));
                pesquisa.B_OK->Click();
            });
        };
        escolhePallet(u"F3"_s);
        click(f.SpeedButton13);
        escolhePallet(u"F4"_s);
        click(f.SpeedButton13);
        oferecidos.sort();
        // Of the four products, F1 is the one being edited and F3 was picked by the first search,
        // which leaves F2 and F4. They are sorted first because the order of the search is not
        // what is tested.
        EXPECT_EQ(oferecidos, (QStringList{u"F2"_s, u"F4"_s}));
        EXPECT_EQ(f.Q_Similar_Pallet.RecordCount(), 2);
        // Removed by the grid's Ctrl+D.
        dialogs.clear();
        dialogs.push(ui::mrYes);
        p.MostraPagina(u"Similares Pallet"_s);
        // The key deletes the current row. F3 (9102) goes and F4 (9103) stays, which the query
        // after the form has closed confirms.
        teclaNaGrade(p, f.DBGridSimilarPallet, Qt::Key_D);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir o Registro? "_s});
        EXPECT_EQ(f.Q_Similar_Pallet.RecordCount(), 1);
    });
    // Stored at once, though the product form was left unsaved.
    EXPECT_EQ(linha(u"select string_agg(sequencial_produto_filho::text, ',') from korva_ven.produto_similar_pallet"_s), u"9103"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ProdutoFilhosTest, ASimilarCodeTypedInItsCellIsStoredWithItsDescriptionWhenTheCellIsLeft)
{
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        ProdutoFilhos& f = filhos(p);
        p.MostraPagina(u"Similares"_s);
        ui::DBGrid* g = f.DBGridSimilares;
        // Asked for anew each time and never kept, because the grid creates the cell's editor when
        // editing starts and destroys it when it ends. A null result means that no cell is being
        // edited.
        const auto celula = [&] { return qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex())); };
        // Types into the new row's code cell and leaves it with a key.
        const auto digita = [&](const QString& codigo, Qt::Key tecla) {
            // Adding a row may open the editor through queued events, so these run first. F2 is
            // pressed only if no editor is open by then; after a refusal the old one is still
            // there and is typed over.
            QApplication::processEvents();
            if (!celula()) QTest::keyClick(g, Qt::Key_F2);
            QApplication::processEvents();
            ASSERT_NE(celula(), nullptr);
            celula()->selectAll();
            typeInto(celula(), codigo);
            QTest::keyClick(celula(), tecla);
            // Committing the text and closing the editor can also be queued. Without this call the
            // checks could read the state from before the key.
            QApplication::processEvents();
        };
        // The new row is the last one and the description is its second column, so this reads what
        // the user sees in the grid, not the dataset.
        const auto descricaoNaGrade = [&] { return g->model()->index(g->model()->rowCount() - 1, 1).data().toString(); };
        const auto gravados = [&] {
            // string_agg over no rows gives null; the coalesce turns that into '-', so an empty
            // table can be told from a failed query. Ordering by id gives the order in which the
            // rows were stored.
            return linha(u"select coalesce(string_agg(p.codigo_produto, ',' order by g.id_grupo_produto), '-')"
                         " from korva_ven.grupo_produto g join korva_ven.produto p on p.sequencial_produto = g.produto_substituido"_s);
        };

        // A code no product has: refused at once, the cell keeps what was typed.
        click(f.b_add_grupo);
        digita(u"ZZ"_s, Qt::Key_Tab);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Produto não encontrado!"_s});
        // The refused cell must stay open with its text. The next call relies on it: no new row is
        // added, and F2 replaces ZZ in the same unposted row.
        ASSERT_NE(celula(), nullptr);
        EXPECT_EQ(celula()->text(), u"ZZ"_s);
        EXPECT_EQ(f.Q_Grupo_Produto.State(), platform::db::DataSetState::Insert);
        EXPECT_EQ(gravados(), u"-"_s);
        dialogs.clear();

        // Tab or Enter out of a good code: the description shows and the row is stored.
        digita(u"F2"_s, Qt::Key_Tab);
        EXPECT_EQ(descricaoNaGrade(), u"PICANHA CX"_s);
        // Back in browse state means that leaving the cell posted the row; no save button was
        // pressed.
        EXPECT_EQ(f.Q_Grupo_Produto.State(), platform::db::DataSetState::Browse);
        click(f.b_add_grupo);
        digita(u"F3"_s, Qt::Key_Return);
        EXPECT_EQ(descricaoNaGrade(), u"PICANHA PAR"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        EXPECT_EQ(gravados(), u"F2,F3"_s);
    });
    // Stored though the product form was left without saving.
    EXPECT_EQ(linha(u"select count(*) from korva_ven.grupo_produto where sequencial_produto = 9100"_s), u"2"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ProdutoFilhosTest, CertificateSharesStopAtOneHundredAndNutritionLinesAreNumberedAndCopied)
{
    db.exec(u"insert into korva_ven.tabela_nutricional values (901, 9100, 'Valor energético', '100 kcal', '5', 1),"
            " (902, 9100, 'Proteínas', '20 g', '27', 2), (903, 9100, 'Sódio', '50 mg', '2', 5),"
            " (904, 9101, 'A', '1', '1', 1), (905, 9101, 'B', '1', '1', 2), (906, 9101, 'C', '1', '1', 3)"_s);
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        ProdutoFilhos& f = filhos(p);
        const QString acima = u"Porcentagem não deve ultrapassar a 100% !"_s;
        // (row to change or -1 for a new one, percentage typed, refused?)
        struct Caso {
            int linha;
            const char* percentual;
            bool recusa;
        };
        // Traced: 60, then 60 + 40 = 100, then 100,01 refused. Row 0 goes to 40 (40 + 40 = 80),
        // row 1 to 60 (40 + 60 = 100), and 60,01 there gives 100,01 and is refused. A changed
        // row's old value must be left out of the sum: counting it would make the fifth case 40 +
        // 40 + 60 = 140.
        for (const Caso& c : {Caso{-1, "60", false}, Caso{-1, "40", false}, Caso{-1, "0,01", true}, Caso{0, "40", false},
                              Caso{1, "60", false}, Caso{1, "60,01", true}}) {
            dialogs.clear();
            // Record numbers start at 1 while the rows in the table of cases start at 0.
            if (c.linha >= 0) f.Q_Composicao_Certificado.SetRecNo(c.linha + 1);
            noDialogo<TF_Produto_Detalhe_Composicao_Certificado>([&](TF_Produto_Detalhe_Composicao_Certificado& d) {
                // A changed row keeps its description, so only new ones type it. It is typed in
                // lower case and stored in capitals, as the query after the loop shows.
                if (c.linha < 0) digita(d.Controle("DBEdit1"), u"carne bovina"_s);
                digita(d.Controle("DBEdit3"), QString::fromLatin1(c.percentual));
                gravaOuDesiste(d, dialogs);
            });
            click(c.linha < 0 ? f.Certificado->Adiciona : f.Certificado->Modifica);
            // Compares two yes/no values: the limit's message must come first exactly when the
            // case expects a refusal. The joined texts are printed to show what came up otherwise.
            EXPECT_EQ(dialogs.texts().value(0) == acima, c.recusa) << c.percentual << " " << dialogs.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(linha(u"select string_agg(descricao || '=' || percentual, ',' order by id_composicao_certificado)"
                        " from korva_ven.composicao_certificado"_s),
                  u"CARNE BOVINA=40,CARNE BOVINA=60"_s);

        // The next line after 1, 2 and 5 is 6.
        noDialogo<TF_Produto_Detalhe_Tabela_Nutricional>([&](TF_Produto_Detalhe_Tabela_Nutricional& d) {
            digita(d.Controle("DBEdit1"), u"Gorduras"_s);
            click(d.B_Grava);
        });
        click(f.Nutricional->Adiciona);
        // The new number is the highest plus one. Counting the three lines would give 4 and fill
        // the gap.
        EXPECT_EQ(linha(u"select codigo from korva_ven.tabela_nutricional where descricao = 'Gorduras'"_s), u"6"_s);
    });
    // Copying 1-3 onto a product with 1-2 leaves five, numbers repeated.
    db.exec(u"delete from korva_ven.tabela_nutricional where sequencial_produto = 9100 and codigo >= 5"_s);
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        ProdutoFilhos& f = filhos(p);
        // "Copiar" by its Ctrl+C in the list.
        escolheOperador(u"Código"_s, u"F2"_s);
        p.MostraPagina(u"Tabela Nutricional "_s);
        teclaNaGrade(p, p.findChild<ui::DBGrid*>(u"DBGridNutricional"_s), Qt::Key_C);
        EXPECT_EQ(f.Q_Tabela_Nutricional.RecordCount(), 5);
    });
    EXPECT_EQ(linha(u"select string_agg(codigo::text, ',' order by codigo) from korva_ven.tabela_nutricional where sequencial_produto = 9100"_s),
              u"1,1,2,2,3"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ProdutoFilhosTest, ALabelFileIsStoredByteForByteViewedFromAPrivateCopyAndAnImageMustBeOfProducts)
{
    QTemporaryDir pasta;
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    // The 22 bytes are the 21 written out plus the literal's closing zero.
    const QByteArray jpg = QByteArray("\xFF\xD8\xFF\xE0 etiqueta \x00\x01\x02 fim", 22);
    // All three files start with the same bytes, so a refusal can come only from the extension or
    // the size.
    for (const char* nome : {"etiqueta.jpg", "etiqueta.Jpg", "grande.bmp"}) {
        QFile a(pasta.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(jpg);
    }
    ASSERT_TRUE(QFile(pasta.filePath(u"grande.bmp"_s)).resize(21LL * 1024 * 1024)); // sparse: over the picture limit
    // Image 1 is of kind 'PR' and has data, image 2 is of another kind and has none. The template
    // is inserted here because the page hides its add button and lets the user change existing
    // rows only.
    db.exec(u"insert into korva_ven.imagem_etiqueta values (1, 'Logo', 'PR', 'IMG'::bytea, 'logo.jpg'), (2, 'Outro', 'XX', null, null);"
            "insert into korva_ven.produto_template_exportacao (id_produto_template_exportacao, sequencial_produto, descricao_produto,"
            " quantidade_pecas, tara, validade, peso_padrao) values (1, 9100, 'KIT', 10, 0.85, 120, 5)"_s);
    QStringList abertos;
    QByteArray lido;
    // The function that opens documents is replaced for this test, so no viewer program starts and
    // the paths can be inspected. The former one is kept and put back below, since this lambda
    // refers to local variables that end with the test.
    const auto anterior = platform::docs::DefineAbridor([&](const QString& caminho) {
        abertos << caminho;
        QFile f(caminho);
        if (f.open(QIODevice::ReadOnly)) lido = f.readAll();
        return true;
    });
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        ProdutoFilhos& f = filhos(p);
        EXPECT_FALSE(f.Template->Adiciona->isVisible());
        noDialogo<TF_Material_Detalhe_Produto_Template>([&](TF_Material_Detalhe_Produto_Template& d) {
            EXPECT_FALSE(d.B_Novo->isVisible());
            QWidget* arquivo = d.Controle("DBTextArquivo");
            // The control may be a label or a line edit, so the text is read from whichever it is.
            const auto mostra = [arquivo] {
                if (auto* l = qobject_cast<QLabel*>(arquivo)) return l->text();
                if (auto* e = qobject_cast<QLineEdit*>(arquivo)) return e->text();
                return QString();
            };
            EXPECT_EQ(mostra(), u"<nenhum>"_s);
            // Weights in their three decimals, counts whole.
            QStringList numeros;
            for (const char* c : {"DBEditQuantidadePecas", "DBEditTara", "DBEditValidade", "DBEditPesoPadrao"})
                numeros << qobject_cast<QLineEdit*>(d.Controle(c))->text();
            EXPECT_EQ(numeros, (QStringList{u"10"_s, u"0,850"_s, u"120"_s, u"5,000"_s}));
            // A mixed-case extension is refused, nothing written.
            dialogs.push(ui::mrOk, pasta.filePath(u"etiqueta.Jpg"_s));
            click(d.btnCarregarArquivo);
            // last() is used because the texts pile up while the dialog stays open; the newest
            // belongs to the click just made.
            EXPECT_EQ(dialogs.texts().last(), u" Tipo de Arquivo inválido! "_s);
            // A picture over the size limit is refused with the reason, as a photo is.
            dialogs.push(ui::mrOk, pasta.filePath(u"grande.bmp"_s));
            click(d.btnCarregarArquivo);
            EXPECT_EQ(dialogs.texts().last(), u"O arquivo \"grande.bmp\" não pode ser gravado: O arquivo tem 21,0 MB; o limite é de 20 MB."_s);
            // Joining anything to null gives null in SQL, and that reads as an empty text. An
            // empty result therefore proves that no file content was stored by the two refused
            // attempts.
            EXPECT_EQ(linha(u"select coalesce(nome_arquivo_etiqueta, '-') || length(arquivo_etiqueta) from korva_ven.produto_template_exportacao"_s),
                      u""_s);
            dialogs.push(ui::mrOk, pasta.filePath(u"etiqueta.jpg"_s));
            click(d.btnCarregarArquivo);
            EXPECT_TRUE(d.btnVisualizarArquivo->isEnabled());
            EXPECT_EQ(mostra(), u"etiqueta.jpg"_s);
            click(d.btnVisualizarArquivo);
            // An image of another kind passes the exit but not the save.
            dialogs.clear();
            digita(d.Controle("DBEditImagem"), u"2"_s);
            click(d.B_Grava);
            // The refused save leaves the dialog open, so the number is corrected to 1 in the same
            // dialog and saved again.
            EXPECT_EQ(dialogs.texts().value(0), u"Imagem não cadastrada ou não é do tipo produtos!"_s);
            digita(d.Controle("DBEditImagem"), u"1"_s);
            click(d.btnVisualizarImagem);
            click(d.B_Grava);
        });
        click(f.Template->Modifica);
        // Ctrl+D in the list asks to delete the template; "No" keeps it.
        dialogs.clear();
        dialogs.push(ui::mrNo);
        p.MostraPagina(u"Template Exportação"_s);
        teclaNaGrade(p, p.findChild<ui::DBGrid*>(u"DBGridTemplate"_s), Qt::Key_D);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir registro?"_s});
    });
    platform::docs::DefineAbridor(anterior);
    EXPECT_EQ(linha(u"select nome_arquivo_etiqueta || ':' || id_imagem_etiqueta from korva_ven.produto_template_exportacao"_s),
              u"etiqueta.jpg:1"_s);
    // Compared as bytes and not as text, so a zero byte or a changed encoding on the way in or out
    // would show.
    EXPECT_EQ(db.scalar(u"select arquivo_etiqueta from korva_ven.produto_template_exportacao"_s).toByteArray(), jpg);
    // One path from the label file and one from the image. This is an ASSERT because abertos[0] is
    // read below and must exist.
    ASSERT_EQ(abertos.size(), 2);
    // Private unique copies in the service's folder, never where the name says.
    for (const QString& a : abertos) EXPECT_TRUE(a.startsWith(platform::docs::Documentos::Pasta())) << a.toStdString();
    EXPECT_TRUE(abertos[0].endsWith(u".jpg"_s));
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ProdutoFilhosTest, ARecipeListsItsDosageTextRefusesAnUnknownPestAndStoresAnEmptyAreaAsZero)
{
    db.exec(u"insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('L', 'Litro'), ('HA', 'Hectare');"
            "insert into korva_agr.cultura values (1, 'SOJA', 'Soja');"
            "insert into korva_agr.praga values (1, 'FERR', 'Ferrugem asiática', null);"
            "insert into korva_agr.forma_aplicacao values (1, 'TER', 'Terrestre');"
            "insert into korva.usuario_empresa values (pg_temp.login(), 2) on conflict do nothing"_s);
    // The user is linked to company 2 first and the session is switched before the form opens, as
    // the form is expected to show the recipe page for that company.
    db.scalar(u"select pkg_korva.set_empresa(2)"_s);
    const auto receita = [&](TF_Material_Detalhe_Produto& p, const QString& praga) {
        noDialogo<TF_Material_Receituario_Detalhe>([&](TF_Material_Receituario_Detalhe& d) {
            // Related records are typed by their codes, not their ids: "SOJA" ends up as id 1. The
            // area is deliberately left empty; the stored row must hold 0 there.
            digita(d.Controle("DBEditCultura"), u"SOJA"_s);
            digita(d.Controle("DBEditPraga"), praga);
            digita(d.Controle("DBEditDose"), u"1,5"_s);
            digita(d.Controle("DBEditUnidade"), u"L"_s);
            digita(d.Controle("DBEditUnidadeArea"), u"HA"_s);
            digita(d.Controle("DBEditFormaAplicacao"), u"TER"_s);
            digita(d.Controle("DBEditFormulacao"), u"Suspensão"_s);
            digita(d.Controle("DBEditNumeroAplicacao"), u"2"_s);
            // Read back right after the exit, to make sure the number is shown whole, as "2"
            // without decimals.
            EXPECT_EQ(qobject_cast<QLineEdit*>(d.Controle("DBEditNumeroAplicacao"))->text(), u"2"_s);
            gravaOuDesiste(d, dialogs);
        });
        click(filhos(p).Receituario->Adiciona);
    };
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        EXPECT_TRUE(p.PaginaVisivel(u"Receituário"_s));
        dialogs.clear();
        receita(p, u"XXX"_s);
        // The crop before it was accepted and the fields after it were filled in, so the message
        // must name the one wrong field. The first attempt stores nothing, and the second starts
        // from a new dialog.
        EXPECT_EQ(dialogs.texts().value(0), u"Informe um código cadastrado em \"Praga\"!"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_agr.receituario"_s), u"0"_s);
        receita(p, u"FERR"_s);
        ProdutoFilhos& f = filhos(p);
        ASSERT_EQ(f.Q_Receituario.RecordCount(), 1);
        // The text is built from three fields: the dose with three decimals, padded to ten places,
        // then the unit and the area unit joined by a slash. 1,5 with L and HA gives five spaces,
        // "1.500" and " L/HA".
        EXPECT_EQ(Campo(f.Q_Receituario, "dosagem_aplicacao").AsString(), u"     1.500 L/HA"_s);
        EXPECT_EQ(Campo(f.Q_Receituario, "descricao_praga").AsString(), u"Ferrugem asiática"_s);
    });
    EXPECT_EQ(linha(u"select concat_ws(':', sequencial_produto, id_cultura, id_praga, id_forma_aplicacao, dose, area, dosagem_aplicacao,"
                    " formulacao, numero_aplicacao) from korva_agr.receituario"_s),
              u"9100:1:1:1:1.5:0:     1.500 L/HA:Suspensão:2"_s);
    EXPECT_EQ(errors, QStringList{});
}

} // namespace

// Every list of the product form, on each page, shows its column titles whole.
TEST_F(ProdutoFilhosTest, EveryListOfTheFormShowsItsColumnTitlesWhole)
{
    noFormulario([&](TF_Material_Detalhe_Produto& p) {
        QStringList cortados;
        // Finds the grids at any depth, including those on pages that are not showing, so no page
        // has to be opened. The minimum of 10 keeps the test from passing on an empty search.
        const auto grades = p.findChildren<ui::DBGrid*>();
        EXPECT_GE(grades.size(), 10);
        for (ui::DBGrid* g : grades) {
            // Measured with the header's own font, which may differ from the grid's. With the 8
            // pixels added below, a title 60 pixels wide needs a column of at least 68; at 67 it
            // is reported.
            const QFontMetrics fm(g->horizontalHeader()->font());
            for (int i = 0; i < g->model()->columnCount(); ++i) {
                // A hidden column shows no title, so its width says nothing.
                if (g->isColumnHidden(i)) continue;
                const QString titulo = g->model()->headerData(i, Qt::Horizontal).toString().trimmed();
                // The header's own margins take a few pixels on each side.
                if (fm.horizontalAdvance(titulo) + 8 > g->columnWidth(i))
                    cortados << u"%1: %2 (%3 px)"_s.arg(g->objectName(), titulo).arg(g->columnWidth(i));
            }
        }
        EXPECT_EQ(cortados, QStringList{});
    });
    EXPECT_EQ(errors, QStringList{});
}
