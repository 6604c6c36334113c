// The small material registers through their controls on a real database:
// units of measure, brands, identifications, packagings, conservation types
// and the blocking-reason dialog.
#include "materials/EmbalagemConservacao.h"
#include "materials/MarcaIdentificacao.h"
#include "materials/MotivoBloqueio.h"
#include "materials/UnidadeMedida.h"
#include "framework/Tela.h"
#include "platform/db/UpdateSQL.h"
#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;
using platform::db::DataSetState;

namespace {

// Opens each register from its list, works its record form in a handler pushed before the click
// that opens it, and compares the stored row, read by SQL as one joined string, with the expected
// text. The blocking-reason dialog has no list: it is created once and shown repeatedly. A second
// connection plays another user by writing between the moment a form reads its record and the
// moment it saves. Refusals by a form's own checks show up in dialogs, failed writes in errors;
// the tests that provoke errors empty that list before they end.
class RegistrosTest : public MateriaisFixture {
protected:
    // A null joined with || would turn the whole string into null, so a unit without a CT-e tie is
    // written with '-', as in "CX:Caixa:I:-". An empty result therefore means that there is no
    // such unit.
    QString unidade(const QString& codigo)
    {
        return linha(u"select codigo_unidade_medida || ':' || descricao || ':' || fator || ':' || coalesce(unidade_medida_cte, '-')"
                     " from korva_mat.unidade_medida where codigo_unidade_medida = $1"_s, {codigo});
    }
    // Closes a record form whose save was refused, dropping the typing.
    void desiste(framework::TF_DetailGrid2& d)
    {
        dialogs.push(ui::mrNo); // "Dados alterados. Deseja gravar o registro?"
        click(d.B_Sair);
    }
};

} // namespace

// ---- units of measure ---------------------------------------------------------------------------

TEST_F(RegistrosTest, ANewUnitIsStoredUpperCasedAsDecimalWithItsCteTie)
{
    auto* lista = abre<TF_Unidade_Medida>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Unidade_Medida_Detalhe&>(f);
        EXPECT_EQ(d.ActiveControl(), d.Campos->controle(u"DBEdit1"_s));
        EXPECT_EQ(d.Campos->get<ui::DBRadioGroup>("DBRadioGroup1")->ItemIndex(), 1); // "Decimal"
        type(d.Campos->controle(u"DBEdit1"_s), u"kg"_s);
        // The capitals appear while typing, before any save, so the user sees the code as it will
        // be stored.
        EXPECT_EQ(d.Campos->get<ui::DBEdit>("DBEdit1")->text(), u"KG"_s);
        type(d.Campos->controle(u"DBEdit2"_s), u"Quilograma"_s);
        // An unknown CT-e unit is refused and cleared; a known one shows its description.
        type(d.UnidadeCte->Edit, u"77"_s);
        leave(d.UnidadeCte->Edit);
        EXPECT_EQ(dialogs.texts(), QStringList{u"ATENÇÃO! Unidade Medida não localizada, por favor verifique!"_s});
        // The refusal also empties the field, so the unknown 77 cannot reach the table with a
        // later save.
        EXPECT_TRUE(Campo(lista->Query1, "UNIDADE_MEDIDA_CTE").IsNull());
        // Set up before the key press, because the search opens and is answered while F3 is still
        // being handled.
        escolheOperador(u"Código"_s, u"01"_s);
        QTest::keyClick(d.UnidadeCte->Edit, Qt::Key_F3);
        EXPECT_EQ(d.UnidadeCte->Descricao->text(), u"KG"_s);
        shot(&d, u"unidade_medida_detalhe"_s);
        click(d.B_Grava);
    });
    click(lista->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(unidade(u"KG"_s), u"KG:Quilograma:D:01"_s);
    // The list shows the description belonging to the new tie straight after the save, without
    // being reopened by the test.
    EXPECT_EQ(Campo(lista->Query1, "DESCRICAO_UNIDADE_CTE").AsString(), u"KG"_s);
    shot(lista, u"unidade_medida"_s);
}

// A CT-e unit may be tied to one unit only. The check must pass over the record being saved, or a
// unit could never be saved again with its own tie.
TEST_F(RegistrosTest, ACteUnitTiedToAnotherUnitIsRefusedTheOwnTieSavesAgainAndClearingUnties)
{
    // UN already holds CT-e unit 03 and CX holds none, so typing 03 for CX is a conflict.
    db.exec(u"insert into korva_mat.unidade_medida values ('UN', 'Unidade', 'I', '03'), ('CX', 'Caixa', 'I', null)"_s);
    auto* lista = abre<TF_Unidade_Medida>();
    ASSERT_TRUE(lista->Query1.Locate(u"CODIGO_UNIDADE_MEDIDA"_s, u"CX"_s));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Unidade_Medida_Detalhe&>(f);
        type(d.UnidadeCte->Edit, u"03"_s);
        click(d.B_Grava);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{u"Operação Não Permitida! A Unidade de Medida \"UN-Unidade\" já está vinculada a esta Unidade de "
                              "Medida CTe.\r\nSomente é permitido vincular a Unidade de Medida de CTe a apenas uma Unidade de "
                              "Medida!"_s});
        // The refusal leaves the record in editing, so the same form can be corrected and saved in
        // the lines that follow.
        EXPECT_EQ(lista->Query1.State(), DataSetState::Edit);
        EXPECT_EQ(unidade(u"CX"_s), u"CX:Caixa:I:-"_s);
        clear(d.UnidadeCte->Edit);
        leave(d.UnidadeCte->Edit);
        // With the tie emptied the save goes through, and the row reads the same as before the
        // refused attempt.
        click(d.B_Grava);
    });
    click(lista->B_Altera);
    EXPECT_EQ(unidade(u"CX"_s), u"CX:Caixa:I:-"_s);

    // The unit holding the tie saves again unchanged; emptied, the tie goes.
    ASSERT_TRUE(lista->Query1.Locate(u"CODIGO_UNIDADE_MEDIDA"_s, u"UN"_s));
    ui::ModalDriver::push([&](ui::Form& f) { click(static_cast<TF_Unidade_Medida_Detalhe&>(f).B_Grava); });
    click(lista->B_Altera);
    // The one text is the refusal of CX from above, as the list was not cleared: saving UN with
    // its own 03 added nothing.
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(unidade(u"UN"_s), u"UN:Unidade:I:03"_s);
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Unidade_Medida_Detalhe&>(f);
        clear(d.UnidadeCte->Edit);
        leave(d.UnidadeCte->Edit);
        EXPECT_EQ(d.UnidadeCte->Descricao->text(), QString());
        click(d.B_Grava);
    });
    click(lista->B_Altera);
    EXPECT_EQ(unidade(u"UN"_s), u"UN:Unidade:I:-"_s);
    // The description shown in the list belongs to the tie and has to go with it.
    EXPECT_TRUE(Campo(lista->Query1, "DESCRICAO_UNIDADE_CTE").IsNull());
    EXPECT_EQ(errors, QStringList{});
}

// Another user in between: the same CT-e tie saved first, the unit renamed
// while it is edited, a unit in use renamed or deleted. Each save fails with
// the record still in editing and the database as the other left it.
TEST_F(RegistrosTest, SavesThatLoseToAnotherUserOrToAReferenceFailClearly)
{
    // PC is the unit of material 1, which is what later blocks renaming and deleting it; CX and UN
    // are not referred to by any row here.
    db.exec(u"insert into korva_mat.unidade_medida values ('UN', 'Unidade', 'I', null), ('CX', 'Caixa', 'I', null),"
            " ('PC', 'Peça', 'I', null);"
            "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
            "insert into korva_mat.familia (codigo_familia, nome) values (1, 'Embalagens');"
            "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Caixas');"
            "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
            " codigo_identificacao) values (1, 'CAIXA', 'PC', 1, 1, 1)"_s);
    // A connection of its own, so that its writes reach the table independently of the dataset
    // being edited.
    auto outro = db.connect();
    auto* lista = abre<TF_Unidade_Medida>();
    const auto antes = lista->Query1.BeforePost;
    // The handler already set runs first and finds 03 still free; only then does the other user
    // tie it to UN. The write that follows is too late for that check, so the refusal has to come
    // from the database.
    lista->Query1.BeforePost = [&](platform::db::DataSet& q) {
        antes(q);
        outro->execScript(u"update korva_mat.unidade_medida set unidade_medida_cte = '03' where codigo_unidade_medida = 'UN'"_s);
    };
    ASSERT_TRUE(lista->Query1.Locate(u"CODIGO_UNIDADE_MEDIDA"_s, u"CX"_s));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Unidade_Medida_Detalhe&>(f);
        type(d.UnidadeCte->Edit, u"03"_s);
        click(d.B_Grava);
        // The failure arrives as an error and not as the message used for a tie that was already
        // there when the save began.
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(lista->Query1.State(), DataSetState::Edit);
        desiste(d);
    });
    click(lista->B_Altera);
    EXPECT_EQ(unidade(u"UN"_s), u"UN:Unidade:I:03"_s);
    EXPECT_EQ(unidade(u"CX"_s), u"CX:Caixa:I:-"_s);
    // Puts the original handler back; otherwise the cases below would run the other user's update
    // on each of their saves too.
    lista->Query1.BeforePost = antes;

    // Renamed by the other user while this one edits it.
    struct Caso {
        // An empty outro means that nobody interferes. An empty esperado means that just one error
        // is required, whatever its text.
        QString unidade, outro, codigo, esperado;
    } casos[] = {
        {u"CX"_s, u"update korva_mat.unidade_medida set codigo_unidade_medida = 'CXA' where codigo_unidade_medida = 'CX'"_s,
         u"CX2"_s, platform::db::NenhumaLinhaAfetada()},
        {u"PC"_s, QString(), u"PEC"_s, QString()}, // in use by a material: the key stays
    };
    for (const Caso& c : casos) {
        errors.clear();
        ASSERT_TRUE(lista->Query1.Locate(u"CODIGO_UNIDADE_MEDIDA"_s, c.unidade));
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& d = static_cast<TF_Unidade_Medida_Detalhe&>(f);
            // Runs once the form is open. The save then looks for the row under the code it read,
            // CX, which is now CXA, so no row is changed and the save reports that.
            if (!c.outro.isEmpty()) outro->execScript(c.outro);
            type(d.Campos->controle(u"DBEdit1"_s), c.codigo);
            click(d.B_Grava);
            ASSERT_EQ(errors.size(), 1) << c.unidade.toStdString();
            if (!c.esperado.isEmpty()) {
                EXPECT_EQ(errors.first(), c.esperado);
            }
            EXPECT_EQ(lista->Query1.State(), DataSetState::Edit);
            desiste(d);
        });
        click(lista->B_Altera);
        // The code typed in the failed save must not exist. Both codes, CX2 and PEC, were free
        // before, so any row found would have come from this form.
        EXPECT_EQ(unidade(c.codigo), QString());
    }
    // The other user's new code stands, with the rest of the row untouched.
    EXPECT_EQ(unidade(u"CXA"_s), u"CXA:Caixa:I:-"_s);
    // Deleting the unit in use is refused too; the row stays listed.
    errors.clear();
    ASSERT_TRUE(lista->Query1.Locate(u"CODIGO_UNIDADE_MEDIDA"_s, u"PC"_s));
    // The deletion is confirmed, so it is the database that stops it and not the question.
    dialogs.push(ui::mrYes);
    click(lista->B_Exclui);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(unidade(u"PC"_s), u"PC:Peça:I:-"_s);
    // A row dropped from the list while still stored would mislead the user, so the dataset is
    // searched as well as the table.
    EXPECT_TRUE(lista->Query1.Locate(u"CODIGO_UNIDADE_MEDIDA"_s, u"PC"_s));
    errors.clear();
}

// ---- brands and identifications -------------------------------------------------------------------

TEST_F(RegistrosTest, ABrandTakesTheHighestCodePlusOneAndARaceLoserWritesNothing)
{
    // The code is read when the form opens, not when it is saved. This leaves a gap in which two
    // users can be offered the same number, and the second half of the test plays that out.
    auto* lista = abre<TF_Marca>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Marca_Detalhe&>(f);
        EXPECT_EQ(d.Caption(), u"Detalhes Marca"_s);
        EXPECT_EQ(d.Campos->get<ui::DBEdit>("DBEdit1")->text(), u"1"_s); // an empty table
        type(d.Campos->controle(u"DBEdit2"_s), u"Serra Azul"_s);
        click(d.B_Grava);
    });
    click(lista->B_Novo);
    // Leaves the codes 2 to 6 unused. The next form offers 8, which is 7 plus 1, so gaps are not
    // filled.
    db.exec(u"insert into korva_mat.marca values (7, 'Pantanal')"_s);
    auto outro = db.connect();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Marca_Detalhe&>(f);
        EXPECT_EQ(d.Campos->get<ui::DBEdit>("DBEdit1")->text(), u"8"_s);
        type(d.Campos->controle(u"DBEdit2"_s), u"Genérica"_s);
        outro->execScript(u"insert into korva_mat.marca values (8, 'Protege')"_s); // the other user read 8 too
        click(d.B_Grava);
        EXPECT_EQ(errors.size(), 1);
        // The brand stays in editing after the failed insert, so the typed description is not lost
        // by the error itself.
        EXPECT_TRUE(framework::Editando(lista->Q_Marca));
        desiste(d);
    });
    click(lista->B_Novo);
    // Code 8 belongs to the other user's brand, and "Genérica" appears nowhere: the loser neither
    // overwrote the row nor got another number.
    EXPECT_EQ(linha(u"select string_agg(codigo_marca || ':' || descricao, ',' order by codigo_marca) from korva_mat.marca"_s),
              u"1:Serra Azul,7:Pantanal,8:Protege"_s);
    errors.clear();
}

TEST_F(RegistrosTest, ANewIdentificationStartsClearAndTheListShowsTheSavedChoiceAtOnce)
{
    // The existing row has its second flag set, so a new record that took over the values of the
    // current row would show a ticked box below.
    db.exec(u"insert into korva_mat.identificacao values (4, 'Consumo', 0, 1, 0)"_s);
    auto* lista = abre<TF_Identificacao>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Identificacao_Detalhe&>(f);
        EXPECT_EQ(d.Campos->get<ui::DBEdit>("DBEdit1")->text(), u"5"_s);
        for (const char* c : {"DBCheckBox1", "DBCheckBox2", "DBCheckBox3"}) EXPECT_FALSE(d.Campos->get<ui::DBCheckBox>(c)->Checked()) << c;
        type(d.Campos->controle(u"DBEdit2"_s), u"Revenda"_s);
        marca(d.Campos->controle(u"DBCheckBox1"_s));
        click(d.B_Grava);
    });
    click(lista->B_Novo);
    auto* m = lista->DBGrid1->model();
    // RecNo counts from 1 and the grid model's rows from 0, so record 2 is row 1.
    const int r = lista->Q_Identificacao.RecNo() - 1;
    // The box just ticked reads as SIM in the grid and the next one as NÃO, although the test has
    // not reopened the query.
    EXPECT_EQ(m->index(r, 2).data().toString(), u"SIM"_s);
    EXPECT_EQ(m->index(r, 3).data().toString(), u"NÃO"_s);
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', codigo_identificacao, descricao, compra, confirma, gera_solicitacao_automatica),"
                    " ',' order by 1) from korva_mat.identificacao"_s),
              u"4:Consumo:0:1:0,5:Revenda:1:0:0"_s);
    EXPECT_EQ(errors, QStringList{});
}

// ---- packagings and conservation types -----------------------------------------------------------

TEST_F(RegistrosTest, APackagingShowsItsTypeAndClearingThePlasticZeroesItsWeight)
{
    // MEDIO is not one of the fixed choices, and the plastic is in use with a weight of 0.050. The
    // first form therefore opens on "Outros" with the type as free text and the plastic group
    // enabled.
    db.exec(u"insert into korva_ven.embalagem values (nextval('korva_ven.sq_embalagem'), 'CAIXA MEDIA', 1.25, 1, 0.050, 'MEDIO')"_s);
    auto* lista = abre<TF_Embalagem>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Embalagem_Detalhe&>(f);
        EXPECT_EQ(d.ActiveControl(), d.Campos->controle(u"DBEdit2"_s));
        EXPECT_EQ(d.ComboBox1->currentText(), u"Outros"_s);
        EXPECT_TRUE(d.DBEdit5->isVisible());
        EXPECT_EQ(d.DBEdit5->text(), u"MEDIO"_s);
        EXPECT_TRUE(d.GroupBox1->isEnabled());
        // The box starts ticked, so this click clears it, and the plastic's group is disabled and
        // greyed at once.
        marca(d.Campos->controle(u"DBCheckBox1"_s));
        EXPECT_FALSE(d.GroupBox1->isEnabled());
        EXPECT_EQ(ui::ColorOf(d.CamposPlastico->controle(u"DBEdit4"_s)), ui::clMenu());
        // Item 0 is a fixed type, stored as PEQUENO, so the free text edit is no longer needed and
        // disappears. The old text MEDIO must not survive in the row.
        escolheItem(d.ComboBox1, 0);
        EXPECT_FALSE(d.DBEdit5->isVisible());
        shot(&d, u"embalagem_detalhe"_s);
        click(d.B_Grava);
    });
    click(lista->B_Altera);
    // The plastic's weight went from 0.050 to 0.000 though nobody typed it: clearing the box does
    // that. The packaging's own weight of 1.25 is kept.
    EXPECT_EQ(linha(u"select concat_ws(':', descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica, tipo)"
                    " from korva_ven.embalagem"_s),
              u"CAIXA MEDIA:1.250:0:0.000:PEQUENO"_s);

    // A new one: the code from the sequence, weights 0, "Outros" with the type typed in capitals.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Embalagem_Detalhe&>(f);
        type(d.Campos->controle(u"DBEdit2"_s), u"PALLET"_s);
        // Item 2 is "Outros". It is chosen first because the edit for the free type is shown only
        // with it.
        escolheItem(d.ComboBox1, 2);
        type(d.DBEdit5, u"extra"_s);
        click(d.B_Grava);
    });
    // Neither weight was entered in the form, so both zeros in the stored row are its starting
    // values.
    click(lista->B_Novo);
    EXPECT_EQ(linha(u"select concat_ws(':', descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica, tipo)"
                    " from korva_ven.embalagem where descricao = 'PALLET'"_s),
              u"PALLET:0.000:0:0.000:EXTRA"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(RegistrosTest, AConservationTypeTakesTwentyFiveCapitalsAndItsDeleteMatchesTheDescriptionRead)
{
    auto* lista = abre<TF_Tipo_Conservacao>();
    EXPECT_FALSE(lista->B_Print->isVisible());
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Tipo_Conservacao_Detalhe&>(f);
        EXPECT_EQ(d.ActiveControl(), d.Campos->controle(u"DBEdit2"_s));
        type(d.Campos->controle(u"DBEdit2"_s), u"congelado abaixo de menos 18"_s); // 28 characters
        click(d.B_Grava);
    });
    click(lista->B_Novo);
    // The first 25 characters end exactly after "MENOS", so the blank and the "18" are cut off.
    EXPECT_EQ(linha(u"select descricao from korva_ven.tipo_conservacao"_s), u"CONGELADO ABAIXO DE MENOS"_s);
    // No print command, neither on the pop-up menu, also with rows and shown again.
    lista->hide();
    lista->Show();
    EXPECT_FALSE(lista->B_Print->isVisible());
    EXPECT_FALSE(lista->Imprime1->isEnabled());
    EXPECT_FALSE(lista->Imprime1->isVisible());

    // Renamed by another user since it was read: the delete finds no row and says so.
    db.connect()->execScript(u"update korva_ven.tipo_conservacao set descricao = 'CONGELADO'"_s);
    dialogs.push(ui::mrYes);
    click(lista->B_Exclui);
    // The delete looks for the description as it was read, "CONGELADO ABAIXO DE MENOS". The row
    // now says "CONGELADO", so nothing matches and the user gets an error instead of silently
    // removing a record that someone else changed.
    EXPECT_EQ(errors, QStringList{platform::db::NenhumaLinhaAfetada()});
    EXPECT_EQ(linha(u"select descricao from korva_ven.tipo_conservacao"_s), u"CONGELADO"_s);
    errors.clear();
}

// ---- blocking reasons --------------------------------------------------------------------------------

TEST_F(RegistrosTest, TheBlockingReasonMustBeAnActiveReasonOfTheDialogsKind)
{
    // Only reason 2 is both active and of kind D: reason 1 is active but of kind B, and reason 3
    // is of kind D but inactive.
    db.exec(u"insert into korva_mat.motivo_bloqueio_material values (1, 'Falta de laudo', 1, 'B'), (2, 'Laudo entregue', 1, 'D'),"
            " (3, 'Revisado', 0, 'D')"_s);
    auto* f = ui::Form::Create<TF_Motivo_Bloqueio>();
    ui::FreeAtExit libera(f);
    // Has to be set before the dialog is shown, since it decides which reasons the dialog accepts.
    f->tipoMotivo = u"D"_s;
    const QString naoLocalizado = u"Atenção! Motivo não localizado. Por favor verifique!"_s;
    struct Caso {
        QString id, mensagem, descricao;
        int resultado;
    } casos[] = {
        {u"1"_s, naoLocalizado, QString(), ui::mrNone},        // a blocking reason
        {u"3"_s, naoLocalizado, QString(), ui::mrNone},        // inactive
        {u""_s, u"Atenção! É obrigatório informar o motivo. Por favor verifique!"_s, QString(), ui::mrNone},
        {u"2"_s, QString(), u"Laudo entregue"_s, ui::mrOk},
    };
    for (const Caso& c : casos) {
        dialogs.clear();
        int resultado = ui::mrNone;
        ui::ModalDriver::push([&](ui::Form& form) {
            auto& m = static_cast<TF_Motivo_Bloqueio&>(form);
            // The same form object is shown again for each case, so this checks that the number
            // typed in the previous showing is gone.
            EXPECT_EQ(m.edtMotivo->text(), QString());
            type(m.edtMotivo, c.id);
            click(m.B_OK);
            EXPECT_EQ(dialogs.texts(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem}) << c.id.toStdString();
            EXPECT_EQ(m.txtMotivo->text(), c.descricao);
            // A refusal keeps the dialog open and it must be closed by hand, or ShowModal would
            // not return. An accepted reason has already closed it.
            if (m.isVisible()) click(m.B_Cancela);
        });
        resultado = f->ShowModal();
        // Cancelling may return its own result code. Anything but mrOk is folded into mrNone, so
        // the table only tells accepted from not accepted.
        EXPECT_EQ(resultado == ui::mrOk ? ui::mrOk : ui::mrNone, c.resultado) << c.id.toStdString();
    }
    // The number is still readable after the dialog has closed, which is how the code that showed
    // it gets the chosen reason.
    EXPECT_EQ(qint64(f->edtMotivo->Value()), 2);

    // The search offers only the active reasons of the kind.
    ui::ModalDriver::push([&](ui::Form& form) {
        auto& m = static_cast<TF_Motivo_Bloqueio&>(form);
        QStringList codigos;
        // Pushed from inside the first handler, because the search opens on top of the dialog
        // while the key press below is still being handled.
        ui::ModalDriver::push([&](ui::Form& p) {
            // Casting to a reference throws if some other form opens, so a wrong dialog cannot be
            // mistaken for the search.
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                codigos << pesquisa.Query.FieldByName(u"Código"_s).AsString();
            // The loop has run to the end of the query. As only one reason is offered, that is the
            // row OK takes.
            pesquisa.B_OK->Click();
        });
        QTest::keyClick(m.edtMotivo, Qt::Key_F3);
        EXPECT_EQ(codigos, QStringList{u"2"_s});
        EXPECT_EQ(m.txtMotivo->text(), u"Laudo entregue"_s);
        click(m.B_OK);
    });
    EXPECT_EQ(f->ShowModal(), ui::mrOk);

    // Any other kind stops before the database.
    f->tipoMotivo = u"X"_s;
    ui::ModalDriver::push([&](ui::Form& form) {
        auto& m = static_cast<TF_Motivo_Bloqueio&>(form);
        type(m.edtMotivo, u"2"_s);
        click(m.B_OK);
        // An unknown kind ends in an error even for number 2, which was accepted under kind D, and
        // the dialog stays open until it is cancelled.
        EXPECT_EQ(errors.size(), 1);
        click(m.B_Cancela);
    });
    f->ShowModal();
    errors.clear();
}
