// The employee form's dialogs, payroll tab, pictures and files through their controls.
#include "framework/Campos.h"
#include "framework/Rotinas.h"
#include "platform/docs/Documentos.h"
#include "tests/partners/staff/FuncionarioFixture.h"
#include "tests/partners/registry/ImagensTeste.h"
#include "tests/support/LoginRole.h"
#include "tests/support/Pesquisa.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;
using framework::Valor;

namespace {

// Adds to the employee fixture the steps these tests share: saving a first row, turning pages, and
// producing real files for the file dialogs. Most checks run inside the script handed to
// novoFuncionario, while the form is modal; what was stored is checked after it returns.
class FuncionarioFolhaTest : public FuncionarioTelaTest {
protected:
    // The row started with company 1 and saved, the form kept open on it.
    static void emprego(FuncionarioFolhaTest& t, TF_Entidade2_Funcionario& f)
    {
        // Leaving the edit is what makes the form react to the typed company code, so typing alone
        // is not enough before GravaAntes(). Tests that go on to open child dialogs or insert
        // related rows call this first, because those need an employee row already stored.
        t.type(t.controle(f, "edtEmpresa"), u"1"_s);
        t.leave(t.controle(f, "edtEmpresa"));
        ASSERT_TRUE(f.GravaAntes());
    }
    static void mostra(ui::PageControl* p, ui::TabSheet* t)
    {
        // Events are processed so that the newly active page is laid out and shown before a test
        // clicks or measures something on it.
        p->SetActivePage(t);
        QApplication::processEvents();
    }
    // The file is written under the test's temporary folder and closed when f goes out of scope,
    // so its bytes are on disk before the path is given to a dialog.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
    // Encodes a small red picture in memory with the named Qt format. The content therefore
    // depends on this argument and not on the file name given later, which lets a test vary the
    // name while the bytes stay valid.
    static QByteArray imagem(const char* formato)
    {
        QImage i(8, 6, QImage::Format_RGB888);
        i.fill(Qt::red);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        i.save(&buf, formato);
        return b;
    }
    // Holds the files made by arquivo() and is deleted with the fixture, so paths from it must not
    // be used after the test.
    QTemporaryDir pasta;
};

} // namespace

// Both child dialogs are driven through the same cycle: a first entry is accepted and closes the
// dialog, then the same entry again is refused, leaves the dialog open and adds no row.
TEST_F(FuncionarioFolhaTest, CompaniesAndSubordinatesAreAddedThroughTheirDialogsAndDuplicatesRefused)
{
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        // The grids' menus do what their buttons do.
        const std::pair<const char*, ui::SpeedButton*> itens[] = {
            {"AdicionaEmpresa1", f.B_AdicionaEmpresa},         {"ExcluiEmpresa1", f.B_ExcluiEmpresa},
            {"AdicionaSubordinado1", f.B_AdicionaSubordinado}, {"ExcluiSubordinado1", f.B_ExcluiSubordinado},
            {"AdicionaDependente1", f.B_AdicionaDependente},   {"ExcluiDependente1", f.B_ExcluiDependente},
            {"ModificaDependente1", f.B_ModificaDependente},   {"AdicionaArquivo1", f.B_AdicionaArquivo},
            {"ExcluiArquivo1", f.B_ExcluiArquivo},
        };
        // The helper swaps the button's handler for a counter and restores it afterwards, so going
        // through these pairs opens no dialog and leaves the form as it was.
        for (const auto& [item, botao] : itens) itemSegueBotao(f, item, botao);
        // No company yet: the field is named and no dialog opens.
        mostra(f.PageControl1, f.TS_Empresas);
        // The form has no company at this point, so the click must end in a message and move the
        // user back to the general page, where the missing field is. Saving with company 1
        // afterwards lifts the block.
        click(f.B_AdicionaEmpresa);
        EXPECT_EQ(dialogs.texts().value(0), u"Preencha o campo código da empresa."_s);
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TS_Geral);
        emprego(*this, f);
        mostra(f.PageControl1, f.TS_Empresas);
        auto adiciona = [&](const QString& empresa, bool aceita) {
            // The script is queued before the click because the click does not return until the
            // modal dialog has closed. The values are captured by copy, as the script runs later,
            // from inside that click.
            ui::ModalDriver::push([this, empresa, aceita](ui::Form& d) {
                auto& e = dynamic_cast<TF_Entidade2_Funcionario_Empresa&>(d);
                mostraLinhas(e, *e.Campos);
            QApplication::setActiveWindow(&e);
                type(e.Campos->controle(u"edtEmpresa"_s), empresa);
                e.SetActiveControl(nullptr); // the only edit: leaving it is a click elsewhere
                EXPECT_EQ(e.Campos->codificado(u"edtEmpresa"_s)->Descricao->text(), u"Filial Dois"_s);
                click(e.B_Grava);
                EXPECT_EQ(e.isVisible(), !aceita);
                if (!aceita) {
                    // After a refusal the row is still being edited, so the edit is cancelled
                    // before the dialog is closed; otherwise the refused row would still be
                    // pending.
                    e.qryEmpresa.Cancel();
                    e.Close();
                }
            });
            click(f.B_AdicionaEmpresa);
        };
        adiciona(u"2"_s, true);
        EXPECT_EQ(f.qryFuncEmpresa.RecordCount(), 1);
        EXPECT_EQ(Campo(f.qryFuncEmpresa, "RAZAO_SOCIAL").AsString(), u"Filial Dois"_s);
        // Clearing the record lets the next check compare the whole list of texts, which proves
        // that the refusal gives one message and nothing else.
        dialogs.clear();
        adiciona(u"2"_s, false);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Esta empresa já está cadastrada."_s});

        // A subordinate of another company than the connected one has no name shown, and is saved.
        db.exec(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome)"
                " values (900, %1, 2, 'PR', 'CHEFE DA FILIAL')"_s.arg(Campo(f.qryFuncionario, "ID_ENTIDADE").AsInteger()));
        // Employee 900, just inserted, belongs to the same partner as the row being edited but to
        // company 2. That is why the name label stays empty below although the code is accepted,
        // and why the closing query has to leave 900 out.
        mostra(f.PageControl1, f.TS_Subordinados);
        auto subordinado = [&](bool aceita) {
            ui::ModalDriver::push([this, aceita](ui::Form& d) {
                auto& s = dynamic_cast<TF_Entidade2_Funcionario_Subordinado&>(d);
                mostraLinhas(s, *s.Campos);
                QApplication::setActiveWindow(&s);
                type(s.Campos->controle(u"edtSubordinado"_s), u"900"_s);
                s.SetActiveControl(nullptr);
                EXPECT_EQ(s.Campos->codificado(u"edtSubordinado"_s)->Descricao->text(), QString());
                click(s.B_Grava);
                // A refusal keeps the dialog open on the row in editing.
                EXPECT_EQ(s.isVisible(), !aceita);
                if (!aceita) {
                    EXPECT_TRUE(framework::Editando(s.qrySubordinado));
                    s.qrySubordinado.Cancel();
                    s.Close();
                }
            });
            click(f.B_AdicionaSubordinado);
        };
        subordinado(true);
        EXPECT_EQ(f.qryFuncSubordinado.RecordCount(), 1);
        dialogs.clear();
        subordinado(false);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Este subordinado já está cadastrado."_s});
        EXPECT_EQ(f.qryFuncSubordinado.RecordCount(), 1);
        // This drops pending edits on the employee row only. The row itself was stored by
        // emprego(), and the company and subordinate rows by their own dialogs, so they are
        // expected to survive the cancel.
        f.qryFuncionario.Cancel();
        f.Close();
    });
    EXPECT_EQ(errors, QStringList{});
    // Committed at once: another session sees both rows.
    auto outra = db.connect();
    // The expected text reads company 2, subordinate 900, approval 0; the approval was not touched
    // in the dialog. A duplicate that had slipped in would not show here, so the record counts
    // inside the script cover that case.
    EXPECT_EQ(outra->scalar(u"select concat_ws(':', e.codigo_empresa, s.codigo_subordinado, s.aprovacao_titulo)"
                            "  from korva_rh.funcionario f join korva_rh.funcionario_empresa e on e.codigo_funcionario = f.codigo_funcionario"
                            "  join korva_rh.funcionario_subordinado s on s.codigo_funcionario = f.codigo_funcionario"
                            " where f.id_entidade = $1 and f.codigo_funcionario <> 900"_s,
                            {id})
                  .toString(),
              u"2:900:0"_s);
}

// Takes one dependant through adding, changing and deleting. The row is deliberately left without
// a marital status, since a list that required a match for it would drop the row and the later
// steps would have nothing to select.
TEST_F(FuncionarioFolhaTest, DependantsAreAddedChangedAndDeletedWithoutHidingOnes)
{
    config(u"utiliza_folha_pagamento"_s, 1);
    // The id (1) and the code (10) differ on purpose: the dialog is given 10 and the stored row
    // must hold 1, which shows that the code was translated to the id.
    db.exec(u"insert into korva_rh.nacionalidade (id_nacionalidade, codigo_nacionalidade, descricao) values (1, 10, 'BRASILEIRA')"_s);
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        emprego(*this, f);
        mostra(f.PageControl1, f.TS_Folha);
        mostra(f.PageControl3, f.TS_Dependentes);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& dep = dynamic_cast<TF_Entidade2_Funcionario_Dependente&>(d);
            QApplication::setActiveWindow(&dep);
            mostraLinhas(dep, *dep.Campos);
            type(dep.Campos->controle(u"edtNome"_s), u"maria"_s);
            leave(dep.Campos->controle(u"edtNome"_s));
            type(dep.Campos->controle(u"edtNacionalidade"_s), u"10"_s);
            leave(dep.Campos->controle(u"edtNacionalidade"_s));
            EXPECT_TRUE(dep.Campos->controle(u"edtVacinacao"_s)->isEnabled());
            // Choosing the option at index 1 stores relationship 2, as the query below shows, and
            // must disable the vaccination field that was enabled a moment before.
            clickOption(dep.Campos->get<ui::DBRadioGroup>("rgParentesco"), 1); // "Pais"
            EXPECT_FALSE(dep.Campos->controle(u"edtVacinacao"_s)->isEnabled());
            click(dep.B_Grava);
        });
        click(f.B_AdicionaDependente);
        // No marital status: still listed.
        ASSERT_EQ(f.qryFuncDependente.RecordCount(), 1);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& dep = dynamic_cast<TF_Entidade2_Funcionario_Dependente&>(d);
            QApplication::setActiveWindow(&dep);
            // The dialog has to open on the existing row, not on a new one. The name was typed in
            // lower case and comes back as MARIA, while the birthplace typed next keeps its mixed
            // case.
            EXPECT_EQ(Campo(dep.qryFuncDependente, "NOME").AsString(), u"MARIA"_s);
            type(dep.Campos->controle(u"edtLocal"_s), u"Cuiabá"_s);
            leave(dep.Campos->controle(u"edtLocal"_s));
            click(dep.B_Grava);
        });
        click(f.B_ModificaDependente);
        // Read in order: one row, relationship 2, nationality id 1, no marital status, sex F, no
        // income tax dependency, birthplace Cuiabá. count(id_estado_civil) skips nulls, so its 0
        // confirms the empty field; sex and the tax flag were not set by the script.
        EXPECT_EQ(linha(u"select concat_ws(':', count(*), max(grau_parentesco), max(id_nacionalidade), count(id_estado_civil),"
                        " max(sexo), max(depende_imposto_renda), max(local_nascimento)) from korva_rh.dependente"_s),
                  u"1:2:1:0:F:0:Cuiabá"_s);
        // The answer is queued before the click because the confirmation is asked during it. The
        // question must name the dependant, so the user sees which line is about to go.
        dialogs.push(ui::IDYES);
        click(f.B_ExcluiDependente);
        EXPECT_EQ(dialogs.texts().value(0), u"Deseja excluir esta linha (MARIA)?"_s);
        EXPECT_EQ(f.qryFuncDependente.RecordCount(), 0);
        f.qryFuncionario.Cancel();
        f.Close();
    });
    (void)id;
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_rh.dependente"_s), u"0"_s);
}

TEST_F(FuncionarioFolhaTest, TheAdmissionGivesTheContractDatesAndTheCompanyItsFpas)
{
    config(u"utiliza_folha_pagamento"_s, 1);
    // The FPAS row has id 5 and code 507. Entering company 1 must bring the code into the form,
    // and the stored employee must refer to the id.
    db.exec(u"insert into korva_rh.fpas values (5, '507', 'INDÚSTRIA', 20);"
            "insert into korva_rh.parametro_folha values (1, 0, 5);"_s);
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        EXPECT_TRUE(f.PageControl1->TabVisible(f.TS_Folha));
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        EXPECT_EQ(Campo(f.qryFuncionario, "CODIGO_FPAS").AsString(), u"507"_s);
        mostra(f.PageControl1, f.TS_Folha);
        // The company does not let the FPAS be changed.
        EXPECT_FALSE(controle(f, "edtFpas")->isEnabled());
        mostra(f.PageControl3, f.TS_Admissao);
        // The digits are typed day first, so this is 10 January 2024. Leaving the field matters
        // here, as the contract dates are derived from it.
        type(controle(f, "edtAdmissao"), u"10012024"_s);
        leave(controle(f, "edtAdmissao"));
        escolheItem(qobject_cast<QComboBox*>(controle(f, "cbPrimeiroPeriodo")), 1); // 45
        leave(controle(f, "cbPrimeiroPeriodo"));
        type(controle(f, "edtProrrogacao"), u"45"_s);
        leave(controle(f, "edtProrrogacao"));
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // Both periods count their first day: 45 days from 10 January end on 23 February, the
    // extension starts on the 24th, and 45 more days, across the leap day, end on 8 April. The
    // last examination takes the admission date.
    EXPECT_EQ(funcionario(id, u"id_fpas, dias_primeiro_periodo, dias_prorrogacao, to_char(data_inicio_experiencia, 'YYYY-MM-DD'),"
                              " to_char(data_final_experiencia, 'YYYY-MM-DD'), to_char(data_inicio_prorrogacao, 'YYYY-MM-DD'),"
                              " to_char(data_final_prorrogacao, 'YYYY-MM-DD'), to_char(data_ultimo_exame, 'YYYY-MM-DD')"_s),
              u"5:45:45:2024-01-10:2024-02-23:2024-02-24:2024-04-08:2024-01-10"_s);
}

TEST_F(FuncionarioFolhaTest, APastEmploymentIsShownReadOnlyAndAReadmissionListedActive)
{
    config(u"utiliza_folha_pagamento"_s, 1);
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        emprego(*this, f);
        const qint64 entidade = Campo(f.qryFuncionario, "ID_ENTIDADE").AsInteger();
        // The employment ends; an older one in the other company is on record.
        db.exec(u"update korva_rh.funcionario set data_admissao = '2020-03-01', data_demissao = '2023-05-31' where id_entidade = %1;"
                "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, codigo_re, tipo, nome,"
                " data_admissao, data_demissao) values (901, %1, 2, 77, 'PR', 'ANTIGO', '2015-01-05', '2019-12-20')"_s.arg(entidade));
        f.qryFuncionario.Cancel();
        f.AbreQuery(entidade, 0, 1);
        f.AtualizaParametros();
        // An ended employment may be followed by a readmission but not edited, hence one button
        // enabled and the other not.
        EXPECT_TRUE(f.B_Readmitir->isEnabled());
        EXPECT_FALSE(f.B_Grava->isEnabled());
        mostra(f.PageControl1, f.TS_Folha);
        mostra(f.PageControl3, f.TS_Demissao);
        click(f.B_Readmitir);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        // The new employment is the current row; both past ones are history.
        EXPECT_TRUE(framework::Vazio(Valor(f.qryFuncionario, "DATA_DEMISSAO")));
        // The history holds the company 1 employment that ended in 2023 and employee 901 of
        // company 2. Registration 77 belongs to 901, so locating it picks a row other than the one
        // just readmitted.
        EXPECT_EQ(f.Q_RegistroDemissoes.RecordCount(), 2);
        ASSERT_TRUE(f.Q_RegistroDemissoes.Locate(u"CODIGO_RE"_s, 77));
        click(f.B_ExibirDetalhes);
        EXPECT_EQ(Campo(f.qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger(), 901);
        EXPECT_FALSE(f.B_Retornar->isHidden());
        EXPECT_FALSE(f.B_Grava->isEnabled());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(controle(f, "edtReferencia"))->isReadOnly());
        // Going back must restore the open employment as the current row, recognised by its empty
        // dismissal date, and hide the return button again.
        click(f.B_Retornar);
        EXPECT_TRUE(f.B_Retornar->isHidden());
        EXPECT_TRUE(framework::Vazio(Valor(f.qryFuncionario, "DATA_DEMISSAO")));
        f.qryFuncionario.Cancel();
        f.Close();
    });
    EXPECT_EQ(errors, QStringList{});
    // The flag at the end of each group tells whether the dismissal date is empty: f for the ended
    // employment, t for the readmission. The second group also shows that the readmission was
    // stored before the form's cancel, with the company, type and name carried over.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', codigo_empresa, tipo, situacao, nome, data_demissao is null), ','"
                    " order by codigo_funcionario) from korva_rh.funcionario where id_entidade = $1 and codigo_funcionario <> 901"_s,
                    {id}),
              u"1:PR:A:FRIGORÍFICO PANTANAL LTDA:f,1:PR:A:FRIGORÍFICO PANTANAL LTDA:t"_s);
}

// The photo chosen by double-clicking it: each hostile file is refused with
// its reason and the photo stored before stays, bytes and name, still shown.
TEST_F(FuncionarioFolhaTest, HostilePhotosChosenByDoubleClickAreRefusedAndTheStoredOneKept)
{
    ArquivosDeImagem arquivos;
    const qint64 id = novoFuncionario([&, this](TF_Entidade2_Funcionario& f) {
        emprego(*this, f);
        mostra(f.PageControl1, f.TS_Documentos);
        // The path is queued as the file dialog's answer before the double click, since the dialog
        // opens and is answered within that event.
        auto escolhe = [&](const QString& arquivo) {
            dialogs.push(ui::IDOK, arquivo);
            QTest::mouseDClick(f.imgFoto, Qt::LeftButton, {}, f.imgFoto->rect().center());
        };
        recusaCadaFoto(arquivos, errors, f.imgFoto, escolhe);
        f.qryFuncionario.Cancel();
        f.Close();
    });
    // Name and checksum must both be those of cmyk.jpg, the picture stored before the refusals;
    // checking the name alone would miss replaced bytes.
    EXPECT_EQ(funcionario(id, u"nome_arquivo_foto, md5(foto)"_s), u"cmyk.jpg:"_s + md5(arquivos.cmyk));
}

TEST_F(FuncionarioFolhaTest, PhotoSignatureAndAttachedFiles)
{
    config(u"utiliza_folha_pagamento"_s, 1);
    // The names sit on either side of the limit: 26 letters plus ".jpg" make 30 characters and are
    // accepted, 27 make 31 and are refused.
    const QString foto30 = arquivo(QString(26, u'f') + u".jpg"_s, imagem("JPG"));
    const QString foto31 = arquivo(QString(27, u'f') + u".jpg"_s, imagem("JPG"));
    // The two signature files have the same content and differ just in the case of the extension,
    // so the refusal of the first can come from the name alone.
    const QString bmpMisto = arquivo(u"assinatura.Bmp"_s, imagem("BMP"));
    const QString bmp = arquivo(u"assinatura.BMP"_s, imagem("BMP"));
    // One byte short of 1 MiB is 1023.999 KB, which rounds to 1,024.00 KB and so exercises the
    // thousands separator. The script's 8 bytes are 0.0078 KB and round up to 0.01 KB.
    const QString ficha = arquivo(u"ficha admissional.pdf"_s, QByteArray(1048575, 'x'));
    const QString script = arquivo(u"instala.sh"_s, QByteArray("echo oi\n"));
    QStringList abertos;
    // The opener is replaced by one that records the path and reports success, so no desktop
    // program starts. The previous opener is kept and put back once the form has closed, because
    // the replacement refers to a local list.
    auto anterior = platform::docs::DefineAbridor([&abertos](const QString& c) {
        abertos << c;
        return true;
    });
    novoFuncionario([&, this](TF_Entidade2_Funcionario& f) {
        emprego(*this, f);
        mostra(f.PageControl1, f.TS_Documentos);
        const QPoint meio = f.imgFoto->rect().center();
        dialogs.push(ui::IDOK, foto31);
        QTest::mouseDClick(f.imgFoto, Qt::LeftButton, {}, meio);
        // The file dialog's own text is recorded first, so the refusal is at index 1.
        EXPECT_EQ(dialogs.texts().value(1), u"O nome do arquivo não pode ter mais que trinta caracteres!"_s);
        dialogs.push(ui::IDOK, foto30);
        QTest::mouseDClick(f.imgFoto, Qt::LeftButton, {}, meio);
        // Shown from the stored JPEG.
        EXPECT_FALSE(f.imgFoto->pixmap().isNull());

        mostra(f.PageControl1, f.TS_Geral);
        dialogs.clear();
        dialogs.push(ui::IDOK, bmpMisto);
        QTest::mouseDClick(f.imgAssinatura, Qt::LeftButton, {}, f.imgAssinatura->rect().center());
        EXPECT_EQ(dialogs.texts().value(1), u" Arquivo Bitmap(bmp) inválido! "_s);
        dialogs.push(ui::IDOK, bmp);
        QTest::mouseDClick(f.imgAssinatura, Qt::LeftButton, {}, f.imgAssinatura->rect().center());

        mostra(f.PageControl1, f.TS_Folha);
        mostra(f.PageControl3, f.TS_Arquivos);
        dialogs.clear();
        for (const QString& a : {ficha, script}) {
            dialogs.push(ui::IDOK, a);
            click(f.B_AdicionaArquivo);
        }
        ASSERT_EQ(f.Q_Arquivo.RecordCount(), 2);
        // The attachments were added with the PDF before the script, so the last row is the script
        // and the first is the PDF.
        f.Q_Arquivo.Last();
        EXPECT_EQ(Campo(f.Q_Arquivo, "TAMANHO").AsString(), u"0.01 KB"_s);
        f.Q_Arquivo.First();
        EXPECT_EQ(Campo(f.Q_Arquivo, "TAMANHO").AsString(), u"1,024.00 KB"_s);
        f.AbreArquivo();
        ASSERT_EQ(abertos.size(), 1);
        // What is opened is a copy placed directly in the documents folder, and its permissions
        // must give nothing to the group or to others, since personnel papers are private.
        EXPECT_EQ(QFileInfo(abertos[0]).dir().absolutePath(), QFileInfo(platform::docs::Documentos::Pasta()).absoluteFilePath());
        const auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(QFile::permissions(abertos[0]) & outros, QFileDevice::Permissions{});
        // A program is never opened: it is offered for saving.
        f.Q_Arquivo.Last();
        dialogs.clear();
        dialogs.push(ui::IDCANCEL);
        f.AbreArquivo();
        EXPECT_EQ(dialogs.calls().value(0).kind, ui::DialogCall::SaveFile);
        // The count is still one, from the PDF: the script went to the save dialog, where it was
        // cancelled, and did not reach the opener.
        EXPECT_EQ(abertos.size(), 1);
        f.qryFuncionario.Cancel();
        f.Close();
    });
    platform::docs::DefineAbridor(anterior);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', nome_arquivo_foto, length(foto) > 0, length(assinatura) > 0) from korva_rh.funcionario"_s),
              QString(26, u'f') + u".jpg:t:t"_s);
    // The copies went with the form.
    ASSERT_FALSE(abertos.isEmpty());
    EXPECT_FALSE(QFile::exists(abertos[0]));
}

TEST_F(FuncionarioFolhaTest, ThePayrollDataAreCopiedFromAnotherEmployee)
{
    config(u"utiliza_folha_pagamento"_s, 1);
    db.exec(u"insert into korva_rh.tipo_folha values (3, 'MENSAL')"_s);
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        emprego(*this, f);
        // The model employee is in company 2 while the edited one is in company 1, so the copy has
        // to work across companies. Payroll type 3 and account type P are the values to look for
        // afterwards.
        db.exec(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, id_tipo_folha,"
                " tipo_conta) values (902, %1, 2, 'PR', 'MODELO', 3, 'P')"_s.arg(Campo(f.qryFuncionario, "ID_ENTIDADE").AsInteger()));
        mostra(f.PageControl1, f.TS_Folha);
        type(f.edtCopiaOrigem, u"902"_s);
        leave(f.edtCopiaOrigem);
        EXPECT_EQ(f.lblCopiaOrigem->text(), u"MODELO"_s);
        click(f.B_Copiar);
        EXPECT_EQ(Campo(f.qryFuncionario, "ID_TIPO_FOLHA").AsInteger(), 3);
        // The copied values are still found by the query below, so copying has to store them
        // before this cancel.
        f.qryFuncionario.Cancel();
        f.Close();
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', id_tipo_folha, tipo_conta) from korva_rh.funcionario where id_entidade = $1"
                    " and codigo_funcionario <> 902"_s,
                    {id}),
              u"3:P"_s);
}

TEST_F(FuncionarioFolhaTest, WithPayrollTheCompaniesAreListedFirst)
{
    config(u"utiliza_folha_pagamento"_s, 1);
    // No employee row yet: the employee form opens directly.
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        emprego(*this, f);
        // Company 2 receives an ended employment (903, registration 5) and an open one (904,
        // registration 9). With company 1 from emprego() that makes three rows, yet the list must
        // show two lines, one per company.
        db.exec(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, codigo_re, tipo, nome,"
                " data_demissao) values (903, %1, 2, 5, 'PR', 'FRIGORÍFICO PANTANAL LTDA', '2022-01-31'),"
                " (904, %1, 2, 9, 'PR', 'FRIGORÍFICO PANTANAL LTDA', null)"_s.arg(Campo(f.qryFuncionario, "ID_ENTIDADE").AsInteger()));
        f.qryFuncionario.Cancel();
        f.Close();
    });
    // abrePapel() is not used for the whole exchange here because the role button now opens the
    // company list first; the employee form comes from the list's own buttons.
    escolhePapel(Papel::Funcionario);
    ui::ModalDriver::push([this](ui::Form& l) {
        auto& lista = dynamic_cast<TF_Entidade2_Detalhe_Funcionario_Empresa&>(l);
        QApplication::setActiveWindow(&lista);
        ASSERT_EQ(lista.Lista().RecordCount(), 2);
        EXPECT_TRUE(lista.Caption().startsWith(u"Funcionário: "_s));
        lista.Lista().Last();
        // "&Altera": that company's row with the highest registration number.
        ui::ModalDriver::push([](ui::Form& f) {
            auto& e = dynamic_cast<TF_Entidade2_Funcionario&>(f);
            EXPECT_EQ(Campo(e.qryFuncionario, "CODIGO_FUNCIONARIO").AsInteger(), 904);
            e.qryFuncionario.Cancel();
            e.Close();
        });
        click(lista.B_Altera);
        // "&Novo": no row, the company to be entered.
        ui::ModalDriver::push([](ui::Form& f) {
            auto& e = dynamic_cast<TF_Entidade2_Funcionario&>(f);
            EXPECT_TRUE(e.qryFuncionario.IsEmpty());
            EXPECT_TRUE(e.findChild<QWidget*>(u"edtEmpresa"_s)->isEnabled());
            e.qryFuncionario.Cancel();
            e.Close();
        });
        click(lista.B_Novo);
        // Closing the employee form reopened the list.
        EXPECT_TRUE(lista.Lista().Active());
        EXPECT_EQ(lista.Lista().RecordCount(), 2);
        // "&Exclui": "No" keeps the line; "Yes" deletes that company's latest
        // row and the list is read again; with no line left it is disabled.
        EXPECT_TRUE(lista.B_Exclui->isEnabled());
        lista.Lista().Last();
        dialogs.push(ui::mrNo);
        click(lista.B_Exclui);
        EXPECT_EQ(lista.Lista().RecordCount(), 2);
        dialogs.push(ui::mrYes);
        // Deleting removes 904 and not the line: 903 remains for company 2, so the count stays at
        // two and the line now stands for 903.
        click(lista.B_Exclui);
        EXPECT_EQ(dialogs.texts().mid(dialogs.texts().size() - 2),
                  (QStringList{u"Deseja excluir registro?"_s, u"Deseja excluir registro?"_s}));
        // Company 2 still has its past employment.
        ASSERT_EQ(lista.Lista().RecordCount(), 2);
        lista.Lista().Last();
        EXPECT_EQ(Campo(lista.Lista(), "CODIGO_FUNCIONARIO").AsInteger(), 903);
        // The first round deletes 903, which takes company 2 off the list, and the second deletes
        // the employee of company 1, leaving the list empty.
        for (int i = 0; i < 2; ++i) {
            dialogs.push(ui::mrYes);
            click(lista.B_Exclui);
        }
        EXPECT_EQ(lista.Lista().RecordCount(), 0);
        EXPECT_FALSE(lista.B_Exclui->isEnabled());
        EXPECT_FALSE(lista.B_Altera->isEnabled());
        lista.Close();
    });
    click(hub_->bbEditTipoEntidade);
    EXPECT_EQ(errors, QStringList{});
    (void)id;
}

TEST_F(FuncionarioFolhaTest, AnAdministratorGivesRightsAndNamesTheUser)
{
    // The staff row's rights and login name are the administrator's.
    bindAdministrator();
    grantBuyerRows();
    test::LoginRole comprador{db, u"comp"_s};
    // The rights are widened only for the setup of the connected login, matched in upper case as
    // the fixture stored it.
    db.exec(u"update korva_ven.item_setup_entidade i set permissao_full = 1, altera_cpf_cnpj = 1 from korva_ven.setup_entidade s"
            " where s.id_setup_entidade = i.id_setup_entidade and s.username = upper(pg_temp.login())"_s);
    const qint64 id = novoFuncionario([&, this](TF_Entidade2_Funcionario& f) {
        EXPECT_TRUE(f.PageControl1->TabVisible(f.TS_Permissoes));
        auto* usuario = qobject_cast<QLineEdit*>(controle(f, "edtUsername"));
        ASSERT_FALSE(usuario->isReadOnly());
        EXPECT_TRUE(controle(f, "b_edtUsername")->isEnabled());
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        type(usuario, comprador.name().toUpper());
        leave(usuario);
        // The search offers the logins of the application, the typed part in any case.
        QStringList logins;
        // The search's answer is prepared before the button is clicked. It is given the upper-case
        // text left in the field, and must still offer the one login and return it in the server's
        // spelling.
        escolheNaPesquisa(u"USERNAME"_s, comprador.name(), comprador.name().toUpper(), &logins);
        click(controle(f, "b_edtUsername"));
        EXPECT_EQ(logins, QStringList{comprador.name()});
        EXPECT_EQ(usuario->text(), comprador.name());
        mostra(f.PageControl1, f.TS_Permissoes);
        marca(f.Permissao[u"OBSERVACAO_SIGILOSA"_s]);
        // "Alterar Comissão" shows with its box; the box unticked hides it and sets it back to "Ambos".
        QWidget* modo = f.Permissao[u"MODO_ALTERACAO_COMISSAO"_s];
        EXPECT_TRUE(modo->isHidden());
        marca(f.Permissao[u"PERMITE_VISUALIZAR_COMISSAO"_s]);
        EXPECT_FALSE(modo->isHidden());
        // The value is moved away from 2 first, so that finding 2 after the box is unticked proves
        // a reset and not an untouched default.
        Campo(f.qryFuncionario, "MODO_ALTERACAO_COMISSAO").SetAsInteger(0);
        marca(f.Permissao[u"PERMITE_VISUALIZAR_COMISSAO"_s]);
        EXPECT_TRUE(modo->isHidden());
        EXPECT_EQ(Campo(f.qryFuncionario, "MODO_ALTERACAO_COMISSAO").AsInteger(), 2);
        // Saving must store the login as chosen, the confidential remark right as 1, the
        // commission right as 0 after its second click, and the mode as 2.
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // Stored as the server spells the login.
    EXPECT_EQ(funcionario(id, u"username, observacao_sigilosa, permite_visualizar_comissao, modo_alteracao_comissao"_s),
              comprador.name() + u":1:0:2"_s);
}
