// The third party role form through its controls, opened from the partner hub
// on a real database.
#include "framework/PainelFotos.h"
#include "partners/associates/Entidade2Terceiro.h"

#include "tests/partners/registry/ImagensTeste.h"
#include "tests/partners/registry/PartnersFixture.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>


using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// The pictures' cells of the "Fotos" panel, in order.
QList<QLabel*> celulas(framework::PainelFotos& p)
{
    // findChildren knows nothing of the layout, so the labels are sorted by position. It returns
    // every label below the panel, which is why the callers check the count before they index.
    QList<QLabel*> c = p.widget()->findChildren<QLabel*>();
    // Rows first, then columns: labels at (90, 0), (0, 0) and (0, 70) come out as (0, 0), (90, 0),
    // (0, 70).
    std::sort(c.begin(), c.end(), [](QLabel* a, QLabel* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return c;
}

// novoTerceiro() registers a partner and opens the role on it; abre() opens the role again on the
// hub already there. Both run a script against the open form. Results are read with committed()
// when the commit itself matters and with linha() otherwise. An ASSERT inside a script leaves only
// the script, so the checks after it in the test still run.
class TerceiroTest : public PartnersFixture {
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraTerceiro();
        // With 'E' the registration number is the partner's own id, as the first test checks; the
        // numbering test switches to 'R'. Two companies are needed because some tests link or
        // compare a second one.
        db.exec(u"update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
                "update korva.config_korva set codigo_re_funcionario = 'E';"
                "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Um'), (2, 'Filial Dois')"
                " on conflict do nothing;"_s);
    }
    void TearDown() override
    {
        // Role 10 is given an empty registration before the base class tears down, so that the one
        // made in SetUp does not carry over to a later test.
        RegistraPapel(10, {});
        PartnersFixture::TearDown();
    }
    using Script = std::function<void(TF_Entidade2_Terceiro&)>;
    // As the id is returned only after the form's script has run, a script cannot use the caller's
    // id variable; inside it the id has to come from the hub's dataset.
    qint64 novoTerceiro(Script script)
    {
        hub();
        pessoaJuridica();
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        abre(script);
        return id;
    }
    void abre(Script script)
    {
        abrePapel(Papel::Terceiro, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Terceiro&>(f)); });
    }
    // It takes a plain widget rather than the role form, so the scripts for the reference dialog
    // can use it too.
    static QWidget* controle(QWidget& f, const char* nome)
    {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // A box ticked on its indicator, as the user clicks it.
    static void marca(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }
    // Leaving the field is part of the entry: what follows from the company, such as the
    // registration number, is expected to be in place when this returns.
    static void empresa(TF_Entidade2_Terceiro& f, const QString& codigo)
    {
        type(controle(f, "edtEmpresa"), codigo);
        leave(controle(f, "edtEmpresa"));
    }
    // The reference dialog answered: kind, name, saved.
    static void referencia(bool comercial, const QString& nome)
    {
        // This only queues the answer, so it must be called before the click that opens the
        // dialog. The values are captured by copy because the script runs after referencia() has
        // returned. Option 0 is a personal reference and option 1 a commercial one.
        ui::ModalDriver::push([comercial, nome](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            clickOption(qobject_cast<ui::RadioGroup*>(controle(d, "rgReferencia")), comercial ? 1 : 0);
            type(controle(d, "edtNome"), nome);
            click(static_cast<TF_Entidade2_Funcionario_Referencias&>(d).B_Grava);
        });
    }
    // Each call opens a connection of its own, so it sees nothing that the form's session has
    // written but not committed.
    QString committed(const QString& sql, const QVariantList& valores)
    {
        auto outra = db.connect();
        return outra->scalar(sql, valores).toString();
    }
    // Type code 10 is this role's link. The count, rather than mere existence, is what shows that
    // a second save added none.
    QString links(qint64 id)
    {
        return committed(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                         " using (id_tipo_entidade) where r.id_entidade = $1 and t.codigo_tipo_entidade = 10"_s,
                         {id});
    }
};

} // namespace

TEST_F(TerceiroTest, ANewThirdPartyIsTheTrRowWithItsDefaultsCommittedByThePostWithOneLink)
{
    QString aposGravar;
    const qint64 id = novoTerceiro([&](TF_Entidade2_Terceiro& f) {
        EXPECT_FALSE(f.B_Novo->isVisible());
        EXPECT_TRUE(controle(f, "edtEmpresa")->isEnabled());
        empresa(f, u"1"_s);
        type(controle(f, "edtNomeMae"), u"maria"_s);
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
        // It counts all the 'TR' rows, because the new partner's id is not known until
        // novoTerceiro returns.
        aposGravar = committed(u"select count(*) from korva_rh.funcionario where tipo = 'TR'"_s, {});
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // The post committed at once, while the form was still open.
    EXPECT_EQ(aposGravar, u"1"_s);
    // Only the company and the mother's name were typed; the name comes from the partner and the
    // rest are defaults. A null in any column would drop out of concat_ws and shorten the string,
    // so the comparison also proves that each default was really written. The type of disability
    // is meant to be null and is therefore asked for with "is null".
    EXPECT_EQ(committed(u"select concat_ws(':', codigo_funcionario = id_entidade, codigo_re = id_entidade, codigo_empresa, tipo,"
                        " situacao, nome, nome_mae, sexo, tipo_conta, aprovacao_modo, aprovacao_orcamento, liberacao_modo,"
                        " modo_emissao_documento_edoc, modo_alteracao_comissao, permite_reabrir_req_produto, casado_brasileiro,"
                        " deficiente_fisico, tipo_deficiencia is null, alterar_financeiro_matricula, situacao_bloqueio)"
                        " from korva_rh.funcionario where id_entidade = $1"_s,
                        {id}),
              u"t:t:1:TR:A:FRIGORÍFICO PANTANAL LTDA:MARIA:F:S:N:N:N:I:2:1:0:0:t:0:D"_s);
    EXPECT_EQ(links(id), u"1"_s);
    // A second save changes the row: no second row, no second link, and the company is no longer editable.
    abre([](TF_Entidade2_Terceiro& f) {
        EXPECT_FALSE(controle(f, "edtEmpresa")->isEnabled());
        EXPECT_TRUE(f.windowTitle().startsWith(u"Terceiro: "_s));
        type(controle(f, "edtCNH"), u"12345"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // One row with the new licence shows that the second save updated the row in place.
    EXPECT_EQ(committed(u"select concat_ws(':', count(*), max(cnh)) from korva_rh.funcionario where id_entidade = $1"_s, {id}),
              u"1:12345"_s);
    EXPECT_EQ(links(id), u"1"_s);
}

TEST_F(TerceiroTest, AStoredRowOpenedAndClosedUntouchedAsksOnlyWhenShowingItFillsTheCompanysFpas)
{
    db.exec(u"insert into korva_rh.fpas values (1, '507', 'INDÚSTRIA', 20);"
            "insert into korva_rh.funcao values (9, 'MOTORISTA')"_s);
    // A driver as the buyer saved him: function, numeric reference and licence.
    const qint64 id = novoTerceiro([](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        type(controle(f, "edtFuncao"), u"9"_s);
        leave(controle(f, "edtFuncao"));
        click(f.B_GeraReferencia);
        f.PageControl1->SetActivePage(f.TS_Documentos);
        type(controle(f, "edtCNH"), u"04587123690"_s);
        click(f.B_Grava);
    });
    ASSERT_EQ(errors, QStringList{});
    // The cases below need a row without FPAS to start from; if the first save had filled it,
    // "empresa sem folha" would prove nothing.
    ASSERT_EQ(committed(u"select count(*) from korva_rh.funcionario where id_entidade = $1 and id_fpas is null"_s, {id}), u"1"_s);
    struct Caso {
        const char* nome;
        QString prepara;
        QStringList perguntas;
    };
    // The cases build on each other and must stay in this order. The first runs without payroll
    // parameters for the company. The second adds them and also stores an FPAS in the row. The
    // third empties the row's FPAS but keeps the company's parameters, and only then is there
    // something to fill in.
    const Caso casos[] = {
        {"empresa sem folha", {}, {}},
        {"FPAS guardado", u"insert into korva_rh.parametro_folha values (1, 0, 1);"
                          "update korva_rh.funcionario set id_fpas = 1 where id_entidade = %1"_s,
         {}},
        // An empty FPAS takes the company's as the form shows: that is a change to save.
        {"FPAS da empresa", u"update korva_rh.funcionario set id_fpas = null where id_entidade = %1"_s,
         {u"Deseja gravar os dados?"_s}},
    };
    // The digest covers the whole row as text, so a change in any column shows without naming the
    // columns.
    const QString gravada = u"select md5(f::text) from korva_rh.funcionario f where id_entidade = $1"_s;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.prepara.isEmpty()) db.exec(c.prepara.arg(id));
        // Taken after the preparation, so that only what the form itself does can make a
        // difference.
        const QString antes = committed(gravada, {id});
        hub_->Free();
        hub(id);
        dialogs.clear();
        // No is queued in every case, though just the last one should ask. The list of texts
        // below, not the answer, tells whether the question appeared.
        dialogs.push(ui::IDNO);
        bool fechou = false;
        abre([&](TF_Entidade2_Terceiro& f) {
            click(f.B_Sair);
            fechou = !f.isVisible();
        });
        EXPECT_TRUE(fechou);
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(dialogs.texts(), c.perguntas);
        // In the last case this also shows that the FPAS filled in on screen is dropped when the
        // user answers No.
        EXPECT_EQ(committed(gravada, {id}), antes);
    }
}

TEST_F(TerceiroTest, AReferenceAddedFirstLeavesTheRowTheLinkAndTheReferenceCommitted)
{
    const qint64 id = novoTerceiro([this](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        f.PageControl1->SetActivePage(f.TS_Referencias);
        // Nothing has been saved yet at this point. The reference hangs on the staff row's code,
        // so adding it has to write that row first, and the final query finds both.
        referencia(true, u"Transportes Rio"_s);
        click(f.B_AdicionaReferencia);
        ASSERT_EQ(f.qryReferencias.RecordCount(), 1);
        EXPECT_EQ(Campo(f.qryReferencias, "DESCRICAO_REFERENCIA").AsString(), u"Comercial"_s);
        // Changed through its button or a double click on the grid; the menu's
        // "&Modifica" stays disabled, the button enabled or not.
        auto* modifica = f.findChild<ui::MenuItem*>(u"ModificaReferencia1"_s);
        ASSERT_NE(modifica, nullptr);
        ASSERT_TRUE(f.B_ModificaReferencia->isEnabled());
        // The signal is emitted by hand so that the menu sets its items as it would on being
        // opened, without a popup on the screen.
        Q_EMIT qobject_cast<QMenu*>(modifica->parent())->aboutToShow();
        EXPECT_FALSE(modifica->isEnabled());
        modifica->trigger(); // opens nothing: the driver is strict
        // Only the name is typed, so the kind must survive both changes; the stored row is still
        // "C" at the end.
        auto renomeia = [](const QString& nome) {
            ui::ModalDriver::push([nome](ui::Form& d) {
                QApplication::setActiveWindow(&d);
                type(controle(d, "edtNome"), nome);
                click(static_cast<TF_Entidade2_Funcionario_Referencias&>(d).B_Grava);
            });
        };
        renomeia(u"Transportes Rio Ltda"_s);
        // Item views receive the mouse on their viewport, and the centre of cell (0, 0) makes sure
        // that the double click lands on the first row.
        QTest::mouseDClick(f.GridReferencias->viewport(), Qt::LeftButton, {},
                           f.GridReferencias->visualRect(f.GridReferencias->model()->index(0, 0)).center());
        EXPECT_EQ(Campo(f.qryReferencias, "NOME").AsString(), u"Transportes Rio Ltda"_s);
        renomeia(u"Rio Cargas"_s);
        click(f.B_ModificaReferencia);
        ASSERT_EQ(f.qryReferencias.RecordCount(), 1);
        EXPECT_EQ(Campo(f.qryReferencias, "NOME").AsString(), u"Rio Cargas"_s);
        // Deleting asks like every list; No keeps it.
        dialogs.push(ui::IDNO);
        click(f.B_ExcluiReferencia);
        EXPECT_EQ(f.qryReferencias.RecordCount(), 1);
        // Cancelling first leaves no pending edit that could make closing ask whether to save; the
        // list below allows only the question about deleting.
        f.qryFuncionario.Cancel();
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir registro?"_s});
    // The staff row and the reference are there in spite of the Cancel above, so they were
    // committed when the reference was added or changed.
    EXPECT_EQ(committed(u"select concat_ws(':', r.referencia, r.nome, f.tipo) from korva_rh.funcionario_referencia r"
                        " join korva_rh.funcionario f using (codigo_funcionario) where f.id_entidade = $1"_s,
                        {id}),
              u"C:Rio Cargas:TR"_s);
    EXPECT_EQ(links(id), u"1"_s);
}

TEST_F(TerceiroTest, AVehicleOwnerNamesHisMotherAndIsWarnedOfMissingReferencesOnClose)
{
    hub();
    QApplication::setActiveWindow(hub_);
    // Option 1 makes the partner a natural person, which is why a CPF, an RG and a date of birth
    // are filled in here instead of calling pessoaJuridica().
    clickOption(hub_->dbrgFormaJuridica, 1);
    digita("edtCpfCnpj", u"52998224725"_s);
    digita("edtNome", u"joão motorista"_s);
    digita("edtRG", u"1234567"_s);
    digita("edtDataNascimento", u"01/02/1980"_s);
    digita("edtCep", u"78005000"_s);
    digita("edtNumero", u"10"_s);
    digita("edtBairro", u"centro"_s);
    const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
    // The owner is recorded with the document as the dataset holds it, not as it was typed, so the
    // two match whatever punctuation the hub applied.
    db.exec(u"insert into korva_fro.proprietario values (1, '%1')"_s.arg(Campo(hub_->qryEntidade, "CPF_CNPJ").AsString()));
    // The first save: no staff row yet, so not an owner.
    abre([](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    ASSERT_EQ(linha(u"select count(*) from korva_rh.funcionario where id_entidade = $1"_s, {id}), u"1"_s);
    dialogs.clear();
    // Now that the staff row exists the partner counts as an owner. The missing mother's name
    // blocks the save and keeps the form open.
    abre([this](TF_Entidade2_Terceiro& f) {
        type(controle(f, "edtNomeConjuge"), u"ana"_s);
        click(f.B_Grava);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(dialogs.texts(), QStringList{u"É Necessário Informar o Nome da Mãe!"_s});
        type(controle(f, "edtNomeMae"), u"maria"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The first message refused the save; the other two only warn, since the row is stored all the
    // same with MARIA and ANA.
    EXPECT_EQ(dialogs.texts(), (QStringList{u"É Necessário Informar o Nome da Mãe!"_s,
                                            u"É Necessário Informar uma Referência do Tipo Pessoal na Aba Referências!"_s,
                                            u"É Necessário Informar uma Referência do Tipo Comercial na Aba Referências!"_s}));
    EXPECT_EQ(linha(u"select concat_ws(':', nome_mae, nome_conjuge) from korva_rh.funcionario where id_entidade = $1"_s, {id}),
              u"MARIA:ANA"_s);
    // With one reference of each kind, closing warns of nothing.
    dialogs.clear();
    abre([](TF_Entidade2_Terceiro& f) {
        f.PageControl1->SetActivePage(f.TS_Referencias);
        referencia(false, u"Pedro"_s);
        click(f.B_AdicionaReferencia);
        referencia(true, u"Posto Sul"_s);
        click(f.B_AdicionaReferencia);
        f.qryFuncionario.Cancel();
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

TEST_F(TerceiroTest, TheNextNumericReferenceIsTheFirstGap)
{
    struct Caso {
        QString guardadas, proxima;
    };
    // The lowest free number wins over the highest plus one: with 1 and 3 taken the answer is 2,
    // with 2 and 3 it is 1. Only an unbroken run such as 1,2,3 goes on to 4, and with none taken
    // the count starts at 1.
    const Caso casos[] = {{u"1,2,3"_s, u"4"_s}, {u"1,3"_s, u"2"_s}, {u"2,3"_s, u"1"_s}, {u""_s, u"1"_s}};
    novoTerceiro([&](TF_Entidade2_Terceiro& f) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.guardadas.toStdString());
            // The staff rows of the previous case go, but their partners stay; that is why the
            // insert below has "on conflict do nothing".
            db.exec(u"delete from korva_rh.funcionario where codigo_funcionario >= 900"_s);
            int n = 900;
            // Without SkipEmptyParts the empty case would still give one part and an insert with
            // no number. For "1,3" the loop writes rows 900 and 901 with the numbers 1 and 3. They
            // are 'PR' rows, so numbers taken by other kinds of staff count as well.
            for (const QString& r : c.guardadas.split(u',', Qt::SkipEmptyParts))
                db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj)"
                        " values (%1, %1, 'OUTRO', 'F', '%1') on conflict do nothing;"
                        "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome,"
                        " referencia_numerica) values (%1, %1, 2, 'PR', 'OUTRO', %2)"_s.arg(n++).arg(r));
            click(f.B_GeraReferencia);
            EXPECT_EQ(Campo(f.qryFuncionario, "REFERENCIA_NUMERICA").AsString(), c.proxima);
        }
        f.qryFuncionario.Cancel();
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(TerceiroTest, ThePostChecksRefuseWithTheirMessageAndKeepTheInput)
{
    struct Caso {
        const char* nome;
        std::function<void(TF_Entidade2_Terceiro&)> prepara;
        QString mensagem;
    };
    // Each preparation leaves one thing wrong. An empty message means that the text depends on the
    // staff code, which is known only once the form is open, and is put together there.
    const Caso casos[] = {
        {"sem empresa", [](TF_Entidade2_Terceiro& f) { type(controle(f, "edtNomeMae"), u"ana"_s); },
         u"Preencha o campo código da empresa."_s},
        {"empregado ativo na empresa",
         [this](TF_Entidade2_Terceiro& f) {
             // An active employee row for the same partner in company 1 is put in before that
             // company is entered, which makes the third party a duplicate there.
             sessionExec(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, situacao)"
                         " values (950, %1, 1, 'PR', 'X', 'A')"_s.arg(Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger()));
             empresa(f, u"1"_s);
         },
         {}},
        {"deficiência sem tipo",
         [](TF_Entidade2_Terceiro& f) {
             empresa(f, u"2"_s);
             marca(controle(f, "cbDeficiente"));
             // The type list shown, the form still fits a 768-pixel screen with its title bar.
             QApplication::processEvents();
             EXPECT_TRUE(controle(f, "cbTipoDeficiencia")->isVisible());
             // 740 leaves 28 of the 768 pixels free.
             EXPECT_LE(f.frameGeometry().height(), 740);
         },
         u"Informar o Tipo da Deficiência !"_s},
        {"PIS inválido",
         [](TF_Entidade2_Terceiro& f) {
             empresa(f, u"2"_s);
             f.PageControl1->SetActivePage(f.TS_Documentos);
             // The weights 3 2 9 8 7 6 5 4 3 2 over the first ten digits add up to 231, a multiple
             // of 11, so the check digit would have to be 0; this number ends in 1.
             type(controle(f, "edtPis"), u"12345678901"_s);
         },
         u"Número do PIS/PASEP Inválido!"_s},
        {"seguradora desconhecida",
         [](TF_Entidade2_Terceiro& f) {
             empresa(f, u"2"_s);
             // The value is set in the dataset, past any control, so that it is the check on
             // saving that has to find it.
             Campo(f.qryFuncionario, "ID_SEGURADORA").SetAsInteger(77);
         },
         u"ATENÇÃO! Seguradora não localizada. Por favor verifique."_s},
    };
    // One number for each case, taken in order by n++; a new case needs another number here.
    const QStringList cnpjs = {u"30000000000152"_s, u"30000007000174"_s, u"30000014000176"_s, u"30000021000178"_s,
                               u"30000028000190"_s};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        hub();
        pessoaJuridica(cnpjs[n++]);
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        QString esperada = c.mensagem;
        abre([&](TF_Entidade2_Terceiro& f) {
            c.prepara(f);
            if (esperada.isEmpty())
                esperada = u"O Funcionário: %1 - FRIGORÍFICO PANTANAL LTDA já cadastrado para empresa 1 - Frigorífico Um!"_s.arg(
                    Campo(f.qryFuncionario, "CODIGO_FUNCIONARIO").AsString());
            // Cleared after the preparation, so the first text recorded is the one that the save
            // produced.
            dialogs.clear();
            click(f.B_Grava);
            EXPECT_TRUE(f.isVisible());
            // A refused save must leave the dataset in edit mode, with what the user typed still
            // in it.
            EXPECT_TRUE(framework::Editando(f.qryFuncionario));
            f.qryFuncionario.Cancel();
            f.Close();
        });
        // value(0) gives an empty string when no dialog appeared, so a save that went through
        // fails the comparison instead of indexing an empty list.
        EXPECT_EQ(dialogs.texts().value(0), esperada);
        // The filter on 'TR' is needed because the second case stores a 'PR' row for this same
        // partner.
        EXPECT_EQ(linha(u"select count(*) from korva_rh.funcionario where id_entidade = $1 and tipo = 'TR'"_s, {id}), u"0"_s);
        hub_->Free();
        hub_ = nullptr;
    }
}

TEST_F(TerceiroTest, PicturesAreListedWhateverTheCaseStoredAsJpegAndDeletedOnYes)
{
    QTemporaryDir pasta;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    // An extension in capitals, a bitmap and a file that is no picture: the first two have to be
    // listed and the third refused.
    const QString jpg = pasta.filePath(u"CAMINHAO.JPG"_s), bmp = pasta.filePath(u"placa.bmp"_s), txt = pasta.filePath(u"nota.txt"_s);
    ASSERT_TRUE(img.save(jpg, "JPG"));
    ASSERT_TRUE(img.save(bmp, "BMP"));
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("x");
    t.close();
    const qint64 id = novoTerceiro([&](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        f.PageControl1->SetActivePage(f.TS_Fotos);
        for (const QString& arquivo : {jpg, bmp, txt}) {
            dialogs.push(ui::IDOK, arquivo);
            click(f.B_AdicionaFoto);
        }
        EXPECT_EQ(f.Fotos->Quantidade(), 2);
        // The first picture, CAMINHAO.JPG, is made the current one, so the deletion leaves
        // placa.bmp for the check on the stored bytes.
        f.Fotos->SetAtual(0);
        dialogs.push(ui::IDYES);
        click(f.B_ExcluiFoto);
        EXPECT_EQ(f.Fotos->Quantidade(), 1);
        f.qryFuncionario.Cancel();
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts().filter(u"Erro ao Carregar Arquivo!\r"_s).size(), 1);
    // The bitmap is kept as JPEG bytes under the partner's code.
    EXPECT_EQ(linha(u"select concat_ws(':', a.descricao, substr(encode(a.arquivo, 'hex'), 1, 4))"
                    " from korva_rh.funcionario_arquivo a join korva_ven.entidade e on e.codigo_entidade = a.id_funcionario"
                    " where e.id_entidade = $1"_s,
                    {id}),
              u"placa.bmp:ffd8"_s);
    EXPECT_EQ(links(id), u"1"_s);
}

TEST_F(TerceiroTest, CompaniesAndDependantsGoThroughTheStaffDialogsOnARowSavedFirst)
{
    db.exec(u"insert into korva_rh.nacionalidade (id_nacionalidade, codigo_nacionalidade, descricao) values (1, 10, 'BRASILEIRA');"
            "insert into korva_rh.estado_civil values (1, 1, 'SOLTEIRO')"_s);
    const qint64 id = novoTerceiro([this](TF_Entidade2_Terceiro& f) {
        // The grids' menus do what their buttons do.
        const std::pair<const char*, ui::SpeedButton*> itens[] = {
            {"AdicionaDependente1", f.B_AdicionaDependente}, {"ModificaDependente1", f.B_ModificaDependente},
            {"ExcluiDependente1", f.B_ExcluiDependente},     {"AdicionaReferencia1", f.B_AdicionaReferencia},
            {"ExcluiReferencia1", f.B_ExcluiReferencia},
        };
        for (const auto& [item, botao] : itens) itemSegueBotao(f, item, botao);
        empresa(f, u"1"_s);
        // A company link first: the row and the role link are written before the dialog opens.
        f.PageControl1->SetActivePage(f.TS_Historico);
        // The cast to a reference throws if some other dialog opened, so the script cannot go on
        // with the wrong one.
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& e = dynamic_cast<TF_Entidade2_Funcionario_Empresa&>(d);
            QApplication::setActiveWindow(&e);
            type(e.Campos->controle(u"edtEmpresa"_s), u"2"_s);
            // This takes the focus off the company field, as a user moving on would, before the
            // save is clicked.
            e.SetActiveControl(nullptr);
            click(e.B_Grava);
        });
        f.AdicionaEmpresa1->trigger();
        ASSERT_EQ(f.qryFuncEmpresa.RecordCount(), 1);
        EXPECT_EQ(Campo(f.qryFuncEmpresa, "RAZAO_SOCIAL").AsString(), u"Filial Dois"_s);
        dialogs.push(ui::IDYES);
        f.ExcluiEmpresa1->trigger();
        EXPECT_EQ(f.qryFuncEmpresa.RecordCount(), 0);

        f.PageControl1->SetActivePage(f.TS_Dependentes);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& dep = dynamic_cast<TF_Entidade2_Funcionario_Dependente&>(d);
            QApplication::setActiveWindow(&dep);
            // Neither nationality nor marital status: the dependant is listed all the same.
            type(dep.Campos->controle(u"edtNome"_s), u"joana"_s);
            leave(dep.Campos->controle(u"edtNome"_s));
            click(dep.B_Grava);
        });
        click(f.B_AdicionaDependente);
        ASSERT_EQ(f.qryFuncDependente.RecordCount(), 1);
        // Only the birthplace is typed this time; the name stored before must still be there. The
        // query shows the two fields treated differently: the name in capitals, the birthplace as
        // typed.
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& dep = dynamic_cast<TF_Entidade2_Funcionario_Dependente&>(d);
            QApplication::setActiveWindow(&dep);
            type(dep.Campos->controle(u"edtLocal"_s), u"Sinop"_s);
            leave(dep.Campos->controle(u"edtLocal"_s));
            click(dep.B_Grava);
        });
        click(f.B_ModificaDependente);
        EXPECT_EQ(linha(u"select concat_ws(':', count(*), max(nome), max(local_nascimento)) from korva_rh.dependente"_s),
                  u"1:JOANA:Sinop"_s);
        dialogs.push(ui::IDYES);
        click(f.B_ExcluiDependente);
        EXPECT_EQ(f.qryFuncDependente.RecordCount(), 0);
        f.qryFuncionario.Cancel();
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts().filter(u"Deseja excluir"_s),
              (QStringList{u"Deseja excluir esta linha (Filial Dois)?"_s, u"Deseja excluir esta linha (JOANA)?"_s}));
    // The lists are empty again, but the staff row written for the sake of the first dialog
    // remains after the Cancel.
    EXPECT_EQ(committed(u"select concat_ws(':', count(*), (select count(*) from korva_rh.dependente),"
                        " (select count(*) from korva_rh.funcionario_empresa)) from korva_rh.funcionario where id_entidade = $1"_s,
                        {id}),
              u"1:0:0"_s);
    EXPECT_EQ(links(id), u"1"_s);
}

TEST_F(TerceiroTest, PhotoAndSignatureAreStoredWhenTheirFileNamesPass)
{
    QTemporaryDir pasta;
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // The limit of thirty includes the extension: 26 letters and ".jpg" make exactly 30 and pass,
    // 27 make 31 and are refused.
    const QString trinta = pasta.filePath(QString(26, u'f') + u".jpg"_s);
    const QString longo = pasta.filePath(QString(27, u'f') + u".jpg"_s);
    // Both files hold a real bitmap and differ only in the case of the extension, so the refusal
    // of "Bmp" comes from the name alone.
    const QString assinatura = pasta.filePath(u"assina.bmp"_s), errada = pasta.filePath(u"assina.Bmp"_s);
    for (const QString& a : {trinta, longo}) ASSERT_TRUE(img.save(a, "JPG"));
    for (const QString& a : {assinatura, errada}) ASSERT_TRUE(img.save(a, "BMP"));
    const qint64 id = novoTerceiro([&](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        for (const QString& a : {longo, trinta}) {
            dialogs.push(ui::IDOK, a);
            QTest::mouseDClick(f.imgFoto, Qt::LeftButton);
        }
        EXPECT_FALSE(f.imgFoto->pixmap().isNull());
        for (const QString& a : {errada, assinatura}) {
            dialogs.push(ui::IDOK, a);
            QTest::mouseDClick(f.imgAssinatura, Qt::LeftButton);
        }
        f.qryFuncionario.Cancel();
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts().filter(u"!"_s), (QStringList{u"O nome do arquivo não pode ter mais que trinta caracteres!"_s,
                                                          u" Arquivo Bitmap(bmp) inválido! "_s}));
    // The photo is a JPEG (ffd8), while the signature stays the bitmap that was chosen (424d, the
    // letters BM), unlike the bitmaps of the "Fotos" panel.
    EXPECT_EQ(committed(u"select concat_ws(':', nome_arquivo_foto, substr(encode(foto, 'hex'), 1, 4),"
                        " substr(encode(assinatura, 'hex'), 1, 4)) from korva_rh.funcionario where id_entidade = $1"_s,
                        {id}),
              QString(26, u'f') + u".jpg:ffd8:424d"_s);
    EXPECT_EQ(links(id), u"1"_s);
}

TEST_F(TerceiroTest, AnInactivePartnersFormIsReadOnly)
{
    const qint64 id = novoTerceiro([](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        click(f.B_Grava);
    });
    // The partner is made inactive behind the hub's back, so the hub has to be opened again to
    // read the new state.
    db.exec(u"update korva_ven.entidade set ativa = 0 where id_entidade = %1"_s.arg(id));
    hub_->Free();
    hub(id);
    abre([](TF_Entidade2_Terceiro& f) {
        EXPECT_FALSE(f.B_Grava->isEnabled());
        EXPECT_TRUE(f.B_Sair->isEnabled());
        EXPECT_FALSE(f.B_AdicionaReferencia->isEnabled());
        EXPECT_FALSE(f.B_AdicionaDependente->isEnabled());
        auto* mae = qobject_cast<ui::DBEdit*>(controle(f, "edtNomeMae"));
        // Either way of blocking the field will do: disabled, or enabled but read-only.
        EXPECT_TRUE(!mae->isEnabled() || mae->ReadOnly());
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

TEST_F(TerceiroTest, ADriverNeedsAddressAndLicenceWhenTheSalesParametersSaySo)
{
    // Function 5 is set as the driver's and 6 is not, so the same form can be tried with and
    // without the rule. The parameter is written as an upsert because the company may already have
    // its row.
    db.exec(u"insert into korva_rh.funcao values (5, 'MOTORISTA'), (6, 'AJUDANTE');"
            "update korva.config_korva set codigo_funcao_motorista = 5;"
            "select pkg_korva.set_empresa(1);"
            "insert into korva_ven.parametros (codigo_empresa, obrigatorio_motorista_cte) values (1, 1)"
            " on conflict (codigo_empresa) do update set obrigatorio_motorista_cte = 1"_s);
    const QString endereco = u"É obrigatório informar Endereço quando parâmetro Comercial obriga validar os dados do motorista!"_s;
    const QString cnh = u"É obrigatório informar CNH quando parâmetro Comercial obriga validar os dados do motorista!"_s;
    struct Caso {
        QString funcao;
        bool semEndereco;
        QString cnh, mensagem;
    };
    // The last one saves, and the form closes.
    const Caso casos[] = {{u"5"_s, false, {}, cnh}, {u"5"_s, true, u"123"_s, endereco}, {u"6"_s, true, {}, {}}};
    novoTerceiro([&](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.funcao.toStdString() + (c.semEndereco ? " sem endereço" : ""));
            f.PageControl1->SetActivePage(f.TS_DadosPessoais);
            type(controle(f, "edtFuncao"), c.funcao);
            leave(controle(f, "edtFuncao"));
            if (c.semEndereco) Campo(f.qryFuncionario, "ENDERECO").Clear();
            f.PageControl1->SetActivePage(f.TS_Documentos);
            type(controle(f, "edtCNH"), c.cnh);
            dialogs.clear();
            click(f.B_Grava);
            EXPECT_EQ(dialogs.texts(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
            // The form stays open exactly when there was a message; a successful save closes it.
            EXPECT_EQ(f.isVisible(), !c.mensagem.isEmpty());
        }
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(TerceiroTest, WithNumberingByCompanyTheRegistrationFollowsTheCompanyEntered)
{
    // Company 2 already has number 41 and company 5 has no staff, so the next numbers are 42 and
    // 1.
    db.exec(u"update korva.config_korva set codigo_re_funcionario = 'R';"
            "insert into korva_fis.empresa (codigo_empresa, razao_social) values (5, 'Filial Cinco');"
            "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) values"
            " (950, 950, 'OUTRO', 'F', '950');"
            "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, codigo_re) values"
            " (950, 950, 2, 'PR', 'OUTRO', 41)"_s);
    const qint64 id = novoTerceiro([](TF_Entidade2_Terceiro& f) {
        empresa(f, u"5"_s);
        EXPECT_EQ(Campo(f.qryFuncionario, "CODIGO_RE").AsString(), u"1"_s);
        // Changing the company before saving must work the number out again; keeping the 1 from
        // company 5 would be wrong for company 2.
        empresa(f, u"2"_s);
        EXPECT_EQ(Campo(f.qryFuncionario, "CODIGO_RE").AsString(), u"42"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', codigo_empresa, codigo_re) from korva_rh.funcionario where id_entidade = $1"_s, {id}),
              u"2:42"_s);
}


TEST_F(TerceiroTest, HostilePicturesAreRefusedWhenChosenWithTheReasonAndCmykOnesAreShown)
{
    ArquivosDeImagem arquivos;
    const qint64 id = novoTerceiro([&](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        f.PageControl1->SetActivePage(f.TS_Fotos);
        // The two files to be refused come before the good one, so the single picture counted
        // below also shows that a refusal does not stop the next choice.
        for (const QString& a : {arquivos.gigante, arquivos.truncado, arquivos.cmyk}) {
            dialogs.push(ui::IDOK, a);
            click(f.B_AdicionaFoto);
        }
        ASSERT_EQ(f.Fotos->Quantidade(), 1);
        const QList<QLabel*> c = celulas(*f.Fotos);
        ASSERT_EQ(c.size(), 1);
        ASSERT_FALSE(c[0]->pixmap().isNull());
        // The centre pixel must be clearly red. JPEG is lossy, hence limits rather than an exact
        // colour; inverted or swapped channels would fall outside them.
        const QColor cor = c[0]->pixmap().toImage().pixelColor(c[0]->pixmap().width() / 2, c[0]->pixmap().height() / 2);
        EXPECT_GT(cor.red(), 200);
        EXPECT_LT(cor.green(), 60);
        EXPECT_LT(cor.blue(), 60);
        // The photo: refused, through the error handling, with the reason.
        f.PageControl1->SetActivePage(f.TS_DadosPessoais);
        dialogs.push(ui::IDOK, arquivos.gigante);
        QTest::mouseDClick(f.imgFoto, Qt::LeftButton);
        f.qryFuncionario.Cancel();
        click(f.B_Sair);
    });
    const QStringList recusas = dialogs.texts().filter(u"Erro ao Carregar Arquivo!\r"_s);
    // The panel reports its two refusals in dialogs, whereas the refused photo arrives in errors,
    // so the two are counted apart.
    ASSERT_EQ(recusas.size(), 2);
    EXPECT_TRUE(recusas[0].contains(u"60000 x 60000 pixels"_s)) << recusas[0].toStdString();
    EXPECT_TRUE(recusas[1].contains(u"incompleto"_s)) << recusas[1].toStdString();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u"A foto não pode ser gravada"_s) && errors[0].contains(u"60000 x 60000"_s))
        << errors[0].toStdString();
    // count(f.foto) skips nulls, so "1:0" means that the row is there and has no photo.
    EXPECT_EQ(linha(u"select concat_ws(':', count(*), count(f.foto)) from korva_rh.funcionario f where f.id_entidade = $1"_s, {id}),
              u"1:0"_s);
    EXPECT_EQ(linha(u"select string_agg(descricao, ',') from korva_rh.funcionario_arquivo"_s), u"cmyk.jpg"_s);
}

// The photo chosen by double-clicking it: each hostile file is refused with
// its reason and the photo stored before stays, bytes and name, still shown.
TEST_F(TerceiroTest, HostilePhotosChosenByDoubleClickAreRefusedAndTheStoredOneKept)
{
    ArquivosDeImagem arquivos;
    const qint64 id = novoTerceiro([&](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        auto escolhe = [&](const QString& arquivo) {
            dialogs.push(ui::IDOK, arquivo);
            QTest::mouseDClick(f.imgFoto, Qt::LeftButton);
        };
        // The shared checks receive the way of choosing a file as a function. It works on the open
        // form, so they have to run inside this script.
        recusaCadaFoto(arquivos, errors, f.imgFoto, escolhe);
        f.qryFuncionario.Cancel();
        click(f.B_Sair);
    });
    // Comparing digests shows that the photo was kept byte for byte as in the file, with no
    // conversion on the way.
    EXPECT_EQ(linha(u"select concat_ws(':', nome_arquivo_foto, md5(foto)) from korva_rh.funcionario where id_entidade = $1"_s, {id}),
              u"cmyk.jpg:"_s + md5(arquivos.cmyk));
}

TEST_F(TerceiroTest, StoredPicturesThatCannotBeDecodedLeaveTheFormOpenSayingWhatIsWrong)
{
    ArquivosDeImagem arquivos;
    const qint64 id = novoTerceiro([&](TF_Entidade2_Terceiro& f) {
        empresa(f, u"1"_s);
        click(f.B_Grava);
    });
    // What another workstation, or an older version, stored.
    auto bytes = [](const QString& caminho) {
        QFile f(caminho);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // The bytes are bound as a parameter rather than pasted into the text, and "returning 1" gives
    // the update a value for scalar() to fetch.
    db.scalar(u"update korva_rh.funcionario set foto = $1, nome_arquivo_foto = 'foto.jpg' where id_entidade = $2 returning 1"_s,
              {bytes(arquivos.gigante), id});
    // 1048576 is 1024 x 1024, so the size comes to exactly 1.00 MB; being filled with one letter,
    // the content is no JPEG either.
    QByteArray mega(1048576, 'x');
    int n = 0;
    // The rows get the ids 9001 to 9003 in this order, and the cells are checked below in the same
    // order: cut short, good, not a picture.
    for (const auto& [nome, conteudo] : {std::pair{u"truncado.jpg"_s, bytes(arquivos.truncado)}, {u"cmyk.jpg"_s, bytes(arquivos.cmyk)},
                                         {u"mega.jpg"_s, mega}})
        db.scalar(u"insert into korva_rh.funcionario_arquivo (id_funcionario_arquivo, id_funcionario, descricao, arquivo, data_criacao)"
                  " select $1, codigo_entidade, $2, $3, localtimestamp from korva_ven.entidade where id_entidade = $4 returning 1"_s,
                  {9000 + ++n, nome, conteudo, id});
    hub_->Free();
    hub_ = nullptr;
    hub(id);
    // The checks in the script say nothing if it never runs, so the flag proves that the form did
    // open.
    bool abriu = false;
    abre([&](TF_Entidade2_Terceiro& f) {
        abriu = true;
        EXPECT_TRUE(f.imgFoto->pixmap().isNull());
        EXPECT_TRUE(f.imgFoto->text().contains(u"60000 x 60000 pixels"_s)) << f.imgFoto->text().toStdString();
        f.PageControl1->SetActivePage(f.TS_Fotos);
        ASSERT_EQ(f.Fotos->Quantidade(), 3);
        const QList<QLabel*> c = celulas(*f.Fotos);
        ASSERT_EQ(c.size(), 3);
        EXPECT_TRUE(c[0]->pixmap().isNull());
        EXPECT_TRUE(c[0]->text().contains(u"incompleto"_s)) << c[0]->text().toStdString();
        // The good picture between two bad ones is still drawn: one that cannot be decoded does
        // not affect its neighbours.
        EXPECT_FALSE(c[1]->pixmap().isNull());
        EXPECT_TRUE(c[2]->text().contains(u"não é uma imagem JPEG válida"_s)) << c[2]->text().toStdString();
        // The size, as both lists show it: exactly one megabyte.
        ASSERT_TRUE(f.Q_Arquivo.Locate(u"DESCRICAO"_s, u"mega.jpg"_s));
        // The field is read from the current row, so the Locate above has to come first.
        EXPECT_EQ(Campo(f.Q_Arquivo, "TAMANHO").AsString(), u"1.00 MB"_s);
        click(f.B_Sair);
    });
    EXPECT_TRUE(abriu);
    EXPECT_EQ(errors, QStringList{});
}
