// Warehouses, their storage addresses and the blocks of an address through
// the controls on a real database.
#include "framework/Tela.h"
#include "materials/Almoxarifado.h"
#include "tests/materials/MateriaisFixture.h"

#include <QFontMetrics>
#include <QScrollBar>

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Companies 1 and 2 (2 a branch of 1); company 3 outside the user's companies.
// Warehouse 1 of company 1 with addresses 1 (active) and 2 (inactive, BUSCA 5);
// warehouse 2 of company 3.
const char* const kAlmoxarifados =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz'), (2, 'Filial'), (3, 'Outra');"
    "insert into korva.usuario_empresa (usuario, codigo_empresa) select pg_temp.login(), e from generate_series(1, 2) e on conflict do nothing;"
    "insert into korva_fis.filial (codigo_empresa, codigo_empresa_filial) values (2, 1);"
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai) values"
    " (10, 1100, 'Estoques', 1, null), (11, 1101, 'Estoque de embalagens', 1, 10), (20, 2200, 'Estoque da filial', 2, null);"
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values (900, 900, 'Armazém Geral', 1),"
    " (901, 901, 'Depósito Fechado', 0);"
    "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'CENTRAL', 1), (2, 'DA OUTRA', 3);"
    "select setval('korva_mat.sq_almoxarifado', 2);"
    "insert into korva_mat.camara (id_camara, codigo_camara, descricao, ativo) values (1, 10, 'Câmara fria 1', 1), (2, 20, 'Câmara velha', 0);"
    "insert into korva_pec.destino_abate values (1, 'Mercado interno', 'D', null), (2, 'Graxaria', 'G', 1), (3, 'Exportação', 'D', 0);"
    "insert into korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, ativo) values"
    " (1, 1, 1, 'RUA A', 1), (2, 1, 5, 'RUA VELHA', 0);"
    "select setval('korva_mat.sq_endereco_almoxarifado', 2);"
    "insert into korva_mat.motivo_bloqueio_endereco (id_motivo_bloqueio_endereco, descricao, acao) values"
    " (1, 'Manutenção', 'B'), (2, 'Liberado', 'D');";

// Fixture for driving the warehouse screens. Dialog steps are queued on the ModalDriver before the
// click that opens the form, and results are read back from the tables as one line of text, so
// what a form shows and what it stored are checked separately.
class AlmoxarifadoTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: the seed script goes through the inherited db and
        // calls pg_temp.login().
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kAlmoxarifados));
    }
    // Reads the column from the first row to the end in the query's own order, as text. The cursor
    // is left at Eof, so a test that needs a certain row afterwards has to Locate it.
    static QStringList codigos(db::Query& q, const char* campo)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) r << Campo(q, campo).AsString();
        return r;
    }
    // The record form, on a new warehouse or on the list's current one.
    void detalhe(TF_Almoxarifado& l, bool novo, std::function<void(TF_Almoxarifado_Detalhe&)> passos)
    {
        // The steps are copied into the queued lambda because they run later, when the form opens.
        // The cast to a reference throws std::bad_cast if some other form comes up, instead of
        // going on with a null pointer.
        ui::ModalDriver::push([passos](ui::Form& f) { passos(dynamic_cast<TF_Almoxarifado_Detalhe&>(f)); });
        // The click comes after the push, since the form it opens takes the queued steps. Callers
        // may capture locals by reference because the steps have finished by the time the click
        // returns.
        click(novo ? l.B_Novo : l.B_Altera);
    }
    // Only queues the steps for the address dialog. The caller must follow it with a click on
    // b_adiciona or b_modifica, or the steps stay waiting for the next form that opens.
    static void endereco(std::function<void(TF_Almoxarifado_Detalhe_Enderecamento&)> passos)
    {
        ui::ModalDriver::push([passos](ui::Form& f) { passos(dynamic_cast<TF_Almoxarifado_Detalhe_Enderecamento&>(f)); });
    }
    // Types into a control found by name and then leaves it. The leaving matters: lookups and
    // refusals come at that moment, as when 99 is typed as a chamber and the "não cadastrada"
    // message appears.
    static void digita(framework::LinhasCampos& c, const char* nome, const QString& valor)
    {
        QWidget* w = c.controle(QString::fromLatin1(nome));
        type(w, valor);
        leave(w);
    }
    // One warehouse as "name:company:account id:partner id:terceiros:ativo". concat_ws skips
    // nulls, so the nullable ids become "-" to keep later fields in place: warehouse 1 with no
    // account or partner, once inactive, reads "CENTRAL:1:-:-:0:0".
    QString almoxarifado(int codigo)
    {
        return linha(u"select concat_ws(':', nome, codigo_empresa, coalesce(codigo_conta_contabil::text, '-'),"
                     " coalesce(id_entidade_relacionada::text, '-'), terceiros, ativo) from korva_mat.almoxarifado"
                     " where codigo_almoxarifado = $1"_s,
                     {codigo});
    }
    // The warehouse's addresses, comma separated in the order of their ids, so new ones come last
    // whatever their BUSCA. The description is not coalesced: a null one drops out, and such an
    // address reads "1:L:0:1:-:-:D", seven fields instead of eight.
    QString enderecos(int almoxarifado)
    {
        return linha(u"select string_agg(concat_ws(':', busca, descricao, tipo_endereco, numero_posicoes, ativo,"
                     " coalesce(id_camara::text, '-'), coalesce(id_destino_abate::text, '-'), situacao), ',' order by id_endereco_almoxarifado)"
                     " from korva_mat.endereco_almoxarifado where codigo_almoxarifado = $1"_s,
                     {almoxarifado});
    }
};

} // namespace

// The four new-warehouse cases run in order on one database and build on each other: the last is
// refused because the third has already tied partner 900 to a warehouse.
TEST_F(AlmoxarifadoTest, ListsByCompanyAndSituationAndSavesNewWarehousesWithTheirRules)
{
    auto* l = abre<TF_Almoxarifado>();
    // "<Todas>" also lists a company missing from the choice.
    EXPECT_EQ(l->Combo_Empresa->currentText(), u"<Todas>"_s);
    EXPECT_EQ(codigos(l->Q_Almoxarifado, "CODIGO_ALMOXARIFADO"), (QStringList{u"1"_s, u"2"_s}));
    // The three entries are "<Todas>" and companies 1 and 2. Company 3 is not among them, though
    // its warehouse 2 was listed just above.
    EXPECT_EQ(l->Combo_Empresa->count(), 3);
    escolheItem(l->Combo_Empresa, 0);
    EXPECT_EQ(l->Combo_Empresa->currentText(), u"( 01) Matriz"_s);
    EXPECT_EQ(codigos(l->Q_Almoxarifado, "CODIGO_ALMOXARIFADO"), QStringList{u"1"_s});

    // An empty conta or entidade leaves that field untouched. An empty gravado marks a case that
    // must be refused with erro; otherwise it is the stored row. Accounts are typed by number and
    // stored by id: 2200, which belongs to branch company 2, is accepted for company 1 and stored
    // as 20.
    struct Caso {
        const char* nome;
        QString conta, entidade, erro, gravado;
    } casos[] = {
        {"a parent account", u"1100"_s, {}, u"A conta contábil não é do último nível !"_s, {}},
        {"the head company's branch account", u"2200"_s, {}, {}, u"FRIO:1:20:-:0:1"_s},
        {"a partner", u"1101"_s, u"900"_s, {}, u"FRIO:1:11:900:1:1"_s},
        {"the same partner again", {}, u"900"_s, u"Atenção! Entidade relacionada já vinculado ao Almoxarifado ( 5 - FRIO) ! "_s, {}},
    };
    // Starts at the value the seed gave the sequence. A refused case uses up a number too: the
    // four cases draw 3, 4, 5 and 6, and 4 and 5 are stored. The last message names warehouse 5,
    // so reordering or adding cases changes that text as well.
    int codigo = 2;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Emptied for each case because the whole list is compared below, and an earlier refusal
        // would otherwise still be in it.
        errors.clear();
        ++codigo;
        detalhe(*l, true, [&](TF_Almoxarifado_Detalhe& d) {
            EXPECT_EQ(Campo(l->Q_Almoxarifado, "CODIGO_EMPRESA").AsInteger(), 1) << "the chosen company";
            // The partner field stays closed while rdgTerceiros has its initial choice; option 1
            // below opens it.
            EXPECT_FALSE(d.Campos->codificado(u"DBEdit7"_s)->Edit->isEnabled());
            digita(*d.Campos, "DBEdit2", u"frio"_s);
            if (!c.conta.isEmpty()) digita(*d.Campos, "DBEdit5", c.conta);
            if (!c.entidade.isEmpty()) {
                clickOption(d.rdgTerceiros, 1);
                EXPECT_TRUE(d.Campos->codificado(u"DBEdit7"_s)->Edit->isEnabled());
                // An inactive partner is refused as the edit is left.
                dialogs.clear();
                type(d.Campos->codificado(u"DBEdit7"_s)->Edit, u"901"_s);
                leave(d.Campos->codificado(u"DBEdit7"_s)->Edit);
                // Lets anything queued by leaving the field run before the messages are compared.
                QApplication::processEvents();
                EXPECT_EQ(dialogs.texts(),
                          QStringList{u"Atenção! Essa Entidade encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "_s});
                // Replaces the refused 901 with the partner of the case, so that the save is
                // judged on that one.
                type(d.Campos->codificado(u"DBEdit7"_s)->Edit, c.entidade);
                leave(d.Campos->codificado(u"DBEdit7"_s)->Edit);
            }
            click(d.B_Grava);
            // A refused save leaves the form open. It is then closed through B_Sair with No queued
            // beforehand as the answer to its question, so the refused warehouse is dropped and
            // the next case starts from the list.
            if (d.isVisible()) {
                dialogs.push(ui::mrNo);
                click(d.B_Sair);
            }
        });
        if (c.gravado.isEmpty()) {
            EXPECT_EQ(errors, QStringList{c.erro});
            // The refused number must have no row at all: an error message alone would not show
            // that nothing was written.
            EXPECT_EQ(linha(u"select count(*) from korva_mat.almoxarifado where codigo_almoxarifado = $1"_s, {codigo}), u"0"_s);
        } else {
            EXPECT_EQ(errors, QStringList{});
            EXPECT_EQ(almoxarifado(codigo), c.gravado);
            // The reloaded list stays on the saved warehouse.
            EXPECT_EQ(Campo(l->Q_Almoxarifado, "CODIGO_ALMOXARIFADO").AsInteger(), codigo);
        }
    }

    // Saving a warehouse as inactive takes every address with it, unchecked.
    click(l->rdgAtivo->Button(0));
    // The cases above left the list on another row, and the edit button opens the current one.
    // ASSERT ends the test here, before a wrong warehouse could be changed.
    ASSERT_TRUE(l->Q_Almoxarifado.Locate(u"CODIGO_ALMOXARIFADO"_s, 1));
    errors.clear();
    detalhe(*l, false, [&](TF_Almoxarifado_Detalhe& d) {
        // The address list shows BUSCA 1 alone, without the inactive 5. Both are read from the
        // table after the save.
        EXPECT_EQ(codigos(d.Q_Enderecamento, "BUSCA"), QStringList{u"1"_s});
        digita(*d.Campos, "DBEdit5", u"1100"_s); // a parent account: not checked for an inactive one
        // The box starts ticked for an active warehouse, so this clears it.
        marca(d.Campos->controle(u"DBCheckBox4"_s));
        click(d.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The typed 1100 raises no error and leaves no account either: the third field is still "-".
    EXPECT_EQ(almoxarifado(1), u"CENTRAL:1:-:-:0:0"_s);
    EXPECT_EQ(enderecos(1), u"1:RUA A:L:0:0:-:-:D,5:RUA VELHA:L:0:0:-:-:D"_s);
    clickOption(l->rdgAtivo, 1);
    // Option 1 lists the inactive warehouses, so warehouse 1 has moved here from the other choice,
    // and its row is drawn in red.
    EXPECT_EQ(codigos(l->Q_Almoxarifado, "CODIGO_ALMOXARIFADO"), QStringList{u"1"_s});
    EXPECT_EQ(l->DBGrid1->RowColorsAt(0).Text, QColor(Qt::red));
}

// One visit to the warehouse form: the layout first, then two address dialogs, then the
// warehouse's own save. The rows are compared after the form has closed.
TEST_F(AlmoxarifadoTest, AddressesTakeTheNextNumberFollowTheirTypeAndRefuseBadReferences)
{
    auto* l = abre<TF_Almoxarifado>();
    ASSERT_TRUE(l->Q_Almoxarifado.Locate(u"CODIGO_ALMOXARIFADO"_s, 1));
    detalhe(*l, false, [&](TF_Almoxarifado_Detalhe& d) {
        // The warehouse's rows stand above the addresses, not piled at the corner under them.
        QWidget* nome = d.Campos->controle(u"DBEdit2"_s);
        // Positions are mapped to the form because the controls may have different parents, whose
        // local coordinates cannot be compared.
        const int y = nome->mapTo(&d, QPoint(0, 0)).y();
        EXPECT_GT(y, d.Campos->controle(u"DBEdit1"_s)->mapTo(&d, QPoint(0, 0)).y());
        EXPECT_LT(y + nome->height(), d.GroupBoxEnderecos->mapTo(&d, QPoint(0, 0)).y());
        // At its width on a 1366-pixel screen (this screen is narrower) the addresses
        // grid shows all its columns, long chamber and destination names whole.
        d.resize(1200, d.height());
        QApplication::processEvents();
        EXPECT_FALSE(d.DBGrid1->horizontalScrollBar()->isVisible());
        // Finds a column by its title, not its position, so reordering the grid does no harm. A
        // missing title gives 0, which fails the width comparisons below.
        auto largura = [&](const QString& titulo) {
            auto* m = d.DBGrid1->model();
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == titulo) return d.DBGrid1->columnWidth(c);
            return 0;
        };
        const QFontMetrics fm(d.DBGrid1->font());
        // Measured in the grid's own font, with more than 6 pixels to spare. The sample texts are
        // longer than the seeded names, so the seed data alone would not show a column that is too
        // narrow.
        EXPECT_GT(largura(u"Câmara"_s), fm.horizontalAdvance(u"CÂMARA DE RESFRIAMENTO 1"_s) + 6);
        EXPECT_GT(largura(u"Destino Abate"_s), fm.horizontalAdvance(u"EXPORTAÇÃO - UNIÃO EUROPEIA"_s) + 6);
        EXPECT_GT(largura(u"Descrição"_s), fm.horizontalAdvance(u"RUA C - CONGELADOS EXPORTAÇÃO"_s) + 6);
        // The next number counts the inactive addresses too; "Único" holds 1 whatever was typed.
        endereco([&](TF_Almoxarifado_Detalhe_Enderecamento& e) {
            // The seeded numbers are 1 and the inactive 5, so the next is 5 + 1 = 6; counting
            // active addresses alone would give 2.
            EXPECT_EQ(e.Campos->get<ui::DBEdit>("DBEdit1")->text(), u"6"_s);
            EXPECT_FALSE(e.Campos->controle(u"DBEdit5"_s)->isEnabled());
            digita(*e.Campos, "DBEdit2", u"rua b"_s);
            // Option 1 opens the number of positions. The 40 typed there must not survive the
            // return to option 0: the stored row ends up with type U and 1 position.
            clickOption(e.rdgTipo, 1);
            ASSERT_TRUE(e.Campos->controle(u"DBEdit5"_s)->isEnabled());
            digita(*e.Campos, "DBEdit5", u"40"_s);
            clickOption(e.rdgTipo, 0);
            EXPECT_FALSE(e.Campos->controle(u"DBEdit5"_s)->isEnabled());
            // The storage mode changes the unit shown beside the positions and is stored as P,
            // which the last query of this test reads back.
            clickOption(e.rdgModoArmazenagem, 1);
            EXPECT_EQ(e.lbl_unidade->text(), u"Pallet"_s);
            // Chamber and destination: unknown, inactive or of another type are refused and cleared.
            struct Ref {
                // Chamber 99 does not exist and 20 is inactive. Destination 2 is refused for its
                // type G although its last column is 1, and 3 for the 0 there. Destination 1, with
                // a null in that column, is accepted further down.
                const char* controle;
                QString valor, mensagem;
            } refs[] = {
                {"DBEdit3", u"99"_s, u"Câmara não cadastrada!"_s},
                {"DBEdit3", u"20"_s, u"Câmara inativa!"_s},
                {"DBEdit4", u"2"_s, u"Destino não cadastrado ou inativo!"_s},
                {"DBEdit4", u"3"_s, u"Destino não cadastrado ou inativo!"_s},
            };
            for (const Ref& r : refs) {
                dialogs.clear();
                digita(*e.Campos, r.controle, r.valor);
                // The focus check below needs pending events handled first, as the focus may come
                // back to the field only after the leave has finished.
                QApplication::processEvents();
                EXPECT_EQ(dialogs.texts(), QStringList{r.mensagem}) << r.controle << r.valor.toStdString();
                EXPECT_EQ(QApplication::focusWidget(), e.Campos->controle(QString::fromLatin1(r.controle))) << "refocused";
                EXPECT_EQ(e.Campos->get<ui::DBEdit>(r.controle)->text(), QString());
            }
            dialogs.clear();
            // Chamber code 10 is typed but its id 1 is stored, so the saved address ends in
            // "1:1:D": chamber, destination and situation.
            digita(*e.Campos, "DBEdit3", u"10"_s);
            digita(*e.Campos, "DBEdit4", u"1"_s);
            EXPECT_EQ(e.Campos->codificado(u"DBEdit4"_s)->Descricao->text(), u"Mercado interno"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            click(e.B_Grava);
        });
        click(d.b_adiciona);
        // An active address may not take the number of another active one; an inactive one may.
        endereco([&](TF_Almoxarifado_Detalhe_Enderecamento& e) {
            digita(*e.Campos, "DBEdit1", u"1"_s);
            // The answer is queued before the save because the message waits for one. The dialog
            // stays open after the refusal, and the same entry is then corrected.
            dialogs.push(ui::mrOk);
            click(e.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! Já existe um endereço ativo cadastrado com o código 1!"_s});
            // Clears the active box of the new address. Number 1 is still held by RUA A, but the
            // next save goes through and stores it with ativo 0.
            marca(e.Campos->controle(u"DBCheckBox1"_s));
            clickOption(e.rdgTipo, 2);
            click(e.B_Grava);
        });
        click(d.b_adiciona);
        click(d.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The third address reads: number 6, RUA B, type U, 1 position, active, chamber id 1,
    // destination id 1, situation D. The fourth has no description, so its type L follows the
    // number directly.
    EXPECT_EQ(enderecos(1), u"1:RUA A:L:0:1:-:-:D,5:RUA VELHA:L:0:0:-:-:D,6:RUA B:U:1:1:1:1:D,1:L:0:0:-:-:D"_s);
    EXPECT_EQ(linha(u"select modo_armazenagem from korva_mat.endereco_almoxarifado where busca = 6"_s), u"P"_s);
}

// Option 2 of rdgTerceiros ties the warehouse to having an address, while an address row needs the
// code of its warehouse. The form resolves this by storing the warehouse when the first address is
// added.
TEST_F(AlmoxarifadoTest, ANewThirdPartyWarehouseIsSavedBeforeItsFirstAddressAndNeedsOneToClose)
{
    auto* l = abre<TF_Almoxarifado>();
    detalhe(*l, true, [&](TF_Almoxarifado_Detalhe& d) {
        digita(*d.Campos, "DBEdit2", u"terceiro"_s);
        // The list is still on "<Todas>" here, so the company is typed in; in the first test the
        // chosen company filled it.
        digita(*d.Campos, "DBEdit4", u"1"_s);
        clickOption(d.rdgTerceiros, 2);
        digita(*d.Campos, "DBEdit7", u"900"_s);
        // No address: the form stays open.
        dialogs.push(ui::mrOk);
        click(d.B_Sair);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs.texts(), QStringList{u"É necessário informar o Endereço para o Almoxarifado de Terceiro!"_s});
        endereco([&](TF_Almoxarifado_Detalhe_Enderecamento& e) {
            // Read while the address dialog is open, before any address is saved. Code 3 is the
            // first number after the seeded sequence value 2.
            EXPECT_EQ(linha(u"select count(*) from korva_mat.almoxarifado where codigo_almoxarifado = 3"_s), u"1"_s)
                << "the warehouse was saved first";
            EXPECT_EQ(e.Campos->get<ui::DBEdit>("DBEdit1")->text(), u"1"_s);
            click(e.B_Grava);
        });
        click(d.b_adiciona);
        // The early save must leave the warehouse in edit state, so that the B_Grava below still
        // has a record to save and close.
        EXPECT_TRUE(framework::Editando(l->Q_Almoxarifado));
        click(d.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(almoxarifado(3), u"TERCEIRO:1:-:900:2:1"_s);
    EXPECT_EQ(enderecos(3), u"1:L:0:1:-:-:D"_s);
}

// A block and then an unblock of address 1. The same dialog serves both, and the address's current
// situation decides its title, its accepted reasons and the caption of the button.
TEST_F(AlmoxarifadoTest, ABlockNeedsAReasonOfItsActionAndAnObservationAndWritesTheHistory)
{
    auto* l = abre<TF_Almoxarifado>();
    ASSERT_TRUE(l->Q_Almoxarifado.Locate(u"CODIGO_ALMOXARIFADO"_s, 1));
    // Queues steps for the reason dialog; the click on b_BloqueioDesbloqueio must follow.
    auto bloqueio = [&](std::function<void(TF_CamaraDetalheBloqueioDesbloqueio&)> passos) {
        ui::ModalDriver::push([passos](ui::Form& f) { passos(dynamic_cast<TF_CamaraDetalheBloqueioDesbloqueio&>(f)); });
    };
    detalhe(*l, false, [&](TF_Almoxarifado_Detalhe& d) {
        EXPECT_EQ(d.b_BloqueioDesbloqueio->text(), u"&Bloquear"_s);
        bloqueio([&](TF_CamaraDetalheBloqueioDesbloqueio& b) {
            EXPECT_EQ(b.windowTitle(), u"Informe o Motivo do Bloqueio"_s);
            // Text that is not a number, and 0, count as no reason given: leaving the field stays
            // silent and the save asks for one.
            for (const QString& m : {u"abc"_s, u"0"_s}) {
                dialogs.clear();
                type(b.Edt_Motivo, m);
                leave(b.Edt_Motivo);
                EXPECT_EQ(dialogs.texts(), QStringList{}) << "not looked up";
                click(b.B_Grava);
                EXPECT_EQ(dialogs.texts(), QStringList{u"O Campo Motivo deve ser informado. Por favor verifique."_s});
            }
            // An unblock reason does not block.
            dialogs.clear();
            // Reason 2 exists, but its action is D, so while blocking it is answered like an
            // unknown code.
            type(b.Edt_Motivo, u"2"_s);
            leave(b.Edt_Motivo);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Motivo inválido ou não cadastrado."_s});
            dialogs.clear();
            type(b.Edt_Motivo, u"1"_s);
            leave(b.Edt_Motivo);
            EXPECT_EQ(b.lbl_desc_motivo->text(), u"Manutenção"_s);
            // An observation made of spaces alone counts as empty.
            b.Memo_Observacao->SetText(u"   "_s);
            click(b.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{u"O Campo Observação deve ser informado. Por favor verifique."_s});
            // A failed history insert writes nothing and the dialog stays.
            db.exec(u"alter table korva_mat.historico_bloqueio_endereco add constraint sem_teste check (observacao <> 'teste')"_s);
            // The constraint just added rejects exactly this text, so the history insert fails in
            // the database after the form's own checks have passed.
            b.Memo_Observacao->SetText(u"teste"_s);
            dialogs.clear();
            click(b.B_Grava);
            // An ASSERT, because first() on an empty list is undefined. It leaves this lambda
            // only, not the whole test.
            ASSERT_EQ(dialogs.calls().size(), 1);
            EXPECT_EQ(dialogs.calls().first().caption, u".:: Advertência ::."_s);
            EXPECT_TRUE(b.isVisible());
            EXPECT_EQ(linha(u"select count(*) from korva_mat.historico_bloqueio_endereco"_s), u"0"_s);
            // Dropped before the next save; the same open dialog then succeeds with another text,
            // which shows that the failure left it usable.
            db.exec(u"alter table korva_mat.historico_bloqueio_endereco drop constraint sem_teste"_s);
            b.Memo_Observacao->SetText(u"vazamento na câmara"_s);
            click(b.B_Grava);
        });
        click(d.b_BloqueioDesbloqueio);
        EXPECT_EQ(Campo(d.Q_Enderecamento, "DESCRICAO_SITUACAO").AsString(), u"Bloqueado"_s);
        EXPECT_EQ(d.b_BloqueioDesbloqueio->text(), u"&Desbloquear"_s);
        endereco([&](TF_Almoxarifado_Detalhe_Enderecamento& e) {
            // isVisibleTo asks whether the label would show within this form, independently of the
            // form's own state on screen.
            EXPECT_TRUE(e.SITUACAO_CAMARA->isVisibleTo(&e));
            EXPECT_EQ(e.SITUACAO_CAMARA->text(), u"ENDEREÇO BLOQUEADO"_s);
            ASSERT_EQ(e.Q_Historico.RecordCount(), 1);
            EXPECT_EQ(Campo(e.Q_Historico, "TIPO").AsString(), u"Bloqueado"_s);
            click(e.B_Sair);
        });
        click(d.b_modifica);
        // The unblock offers the unblock reasons only.
        bloqueio([&](TF_CamaraDetalheBloqueioDesbloqueio& b) {
            EXPECT_EQ(b.windowTitle(), u"Informe o Motivo do Desbloqueio"_s);
            // Queues the choice of code 2 for the search that the next click opens.
            escolheOperador(u"Código"_s, 2);
            click(b.b_motivo);
            EXPECT_EQ(b.lbl_desc_motivo->text(), u"Liberado"_s);
            b.Memo_Observacao->SetText(u"consertado"_s);
            click(b.B_Grava);
        });
        click(d.b_BloqueioDesbloqueio);
        EXPECT_EQ(d.b_BloqueioDesbloqueio->text(), u"&Bloquear"_s);
        click(d.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // Two rows in the order written: reason 1 with B, then reason 2 with D. Each "t" is a true
    // comparison: the user is the login, and the date is filled.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', id_motivo_bloqueio_endereco, tipo, usuario = pg_temp.login(),"
                    " data is not null, observacao), ',' order by id_historico_bloqueio_endereco)"
                    " from korva_mat.historico_bloqueio_endereco where id_endereco_almoxarifado = 1"_s),
              u"1:B:t:t:vazamento na câmara,2:D:t:t:consertado"_s);
    EXPECT_EQ(linha(u"select situacao from korva_mat.endereco_almoxarifado where id_endereco_almoxarifado = 1"_s), u"D"_s);
}

// After an address dialog the list stays on that address, so the block acts
// on it; an address only looked at leaves the warehouse nothing to save.
TEST_F(AlmoxarifadoTest, AfterAnAddressDialogTheBlockActsOnThatAddressAndTheUntouchedWarehouseClosesWithoutAQuestion)
{
    // Gives the warehouse a second active address, id 3 with BUSCA 2. Since it is not the first
    // row, a list that jumped back to the top would be noticed by its id 1.
    db.exec(u"insert into korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, ativo,"
            " id_camara, id_destino_abate) values (3, 1, 2, 'RUA B', 1, 1, 1)"_s);
    auto* l = abre<TF_Almoxarifado>();
    ASSERT_TRUE(l->Q_Almoxarifado.Locate(u"CODIGO_ALMOXARIFADO"_s, 1));
    // Filled inside the dialogs and compared once they have closed.
    QStringList perguntas;
    double bloqueado = 0;
    QString sair;
    detalhe(*l, false, [&](TF_Almoxarifado_Detalhe& d) {
        EXPECT_EQ(codigos(d.Q_Enderecamento, "BUSCA"), (QStringList{u"1"_s, u"2"_s}));
        ASSERT_TRUE(d.Q_Enderecamento.Locate(u"ID_ENDERECO_ALMOXARIFADO"_s, 3));
        endereco([&](TF_Almoxarifado_Detalhe_Enderecamento& e) {
            EXPECT_EQ(e.Campos->codificado(u"DBEdit3"_s)->Descricao->text(), u"Câmara fria 1"_s);
            EXPECT_EQ(e.Campos->codificado(u"DBEdit4"_s)->Descricao->text(), u"Mercado interno"_s);
            dialogs.push(ui::mrNo); // were it asked
            click(e.B_Sair);
        });
        click(d.b_modifica);
        EXPECT_EQ(Campo(d.Q_Enderecamento, "ID_ENDERECO_ALMOXARIFADO").AsInteger(), 3);
        // The id and the caption are copied out before the click, while the dialog still exists.
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& b = dynamic_cast<TF_CamaraDetalheBloqueioDesbloqueio&>(f);
            bloqueado = b.V_IdEnderecoAlmoxarifado;
            sair = b.B_Sair->text();
            click(b.B_Sair);
        });
        click(d.b_BloqueioDesbloqueio);
        // The messages so far are kept before the clear and those from closing are added after it,
        // so an empty list means neither stage asked anything.
        perguntas = dialogs.texts();
        dialogs.clear();
        dialogs.push(ui::mrNo); // were it asked
        click(d.B_Sair);
        perguntas += dialogs.texts();
    });
    EXPECT_EQ(bloqueado, 3);
    EXPECT_EQ(sair, u"&Cancelar"_s);
    EXPECT_EQ(perguntas, QStringList{});
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_mat.historico_bloqueio_endereco"_s), u"0"_s);
}

// Two savers can both read 5 as the highest number and propose 6. The one that saves second must
// be told, and be able to go on with another number.
TEST_F(AlmoxarifadoTest, TwoSessionsSavingAddressesAtOnceDoNotTakeOneCode)
{
    auto* l = abre<TF_Almoxarifado>();
    ASSERT_TRUE(l->Q_Almoxarifado.Locate(u"CODIGO_ALMOXARIFADO"_s, 1));
    // Both sessions draw code 6; the other one saves first and commits while ours waits on it.
    QProcess psql;
    detalhe(*l, false, [&](TF_Almoxarifado_Detalhe& d) {
        endereco([&](TF_Almoxarifado_Detalhe_Enderecamento& e) {
            EXPECT_EQ(e.Campos->get<ui::DBEdit>("DBEdit1")->text(), u"6"_s);
            digita(*e.Campos, "DBEdit2", u"rua nossa"_s);
            // The other session uses the explicit id 50, well away from the sequence our own
            // address draws from.
            outraSessao(psql, u"insert into korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado,"
                              " busca, descricao, ativo) values (50, 1, 6, 'RUA DELES', 1)"_s);
            dialogs.push(ui::mrOk);
            click(e.B_Grava);
            // Waits up to 10 seconds for the other session to end, so that its row is settled
            // before the outcome is judged.
            ASSERT_TRUE(psql.waitForFinished(10000));
            EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! Já existe um endereço ativo cadastrado com o código 6!"_s});
            ASSERT_TRUE(e.isVisible());
            EXPECT_EQ(e.Campos->get<ui::DBEdit>("DBEdit2")->text(), u"RUA NOSSA"_s) << "the typing kept";
            // 7 is free, so saving again from the same dialog succeeds without retyping the
            // description.
            digita(*e.Campos, "DBEdit1", u"7"_s);
            click(e.B_Grava);
        });
        click(d.b_adiciona);
        click(d.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    // Counts active addresses alone, so the inactive number 5 does not appear between 1 and 6.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', busca, descricao), ',' order by busca)"
                    " from korva_mat.endereco_almoxarifado where codigo_almoxarifado = 1 and ativo = 1"_s),
              u"1:RUA A,6:RUA DELES,7:RUA NOSSA"_s);
}
