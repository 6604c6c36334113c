// The customer's occurrences with their files and its dependants, through
// their buttons and dialogs, and the opening of a stored file.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "framework/FiltroGlobal.h"
#include "platform/docs/Documentos.h"

#include "tests/partners/customers/ClienteRegistrosFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Checks how occurrences, dependants and attachments are added, shown, filtered, deleted and
// opened from the customer form. Files to attach are written to a temporary folder, and the opener
// of documents is replaced by one that merely records the path, so a case can compare the bytes of
// the file that would have been opened. Rows that the form does not create itself are inserted
// directly, after a first opening of the form has stored the customer and before the list reads
// them. A second connection is used where a write must already be committed.
class ClienteOcorrenciaTest : public ClienteRegistrosFixture {
protected:
    // DefineAbridor() returns the opener it replaces, which is kept for TearDown(). The
    // replacement answers true, as if the document had been opened, and starts no program.
    void SetUp() override
    {
        ClienteRegistrosFixture::SetUp();
        anterior_ = platform::docs::DefineAbridor([this](const QString& c) {
            abertos << c;
            return true;
        });
    }
    void TearDown() override
    {
        // The recording opener captures this fixture, so it has to be taken out before the fixture
        // is destroyed.
        platform::docs::DefineAbridor(std::move(anterior_));
        ClienteRegistrosFixture::TearDown();
    }
    // Writes the bytes as they are and returns the full path. The file is closed when the QFile
    // goes out of scope, so the content is complete by the time the caller uses the path.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = pasta_.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
    // Opened without text mode, so line ends and NUL bytes come back unchanged.
    static QByteArray conteudo(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return f.readAll();
    }
    // An occurrence of the customer written as the hub's look-up or an older system would.
    void ocorrencia(const QString& tipo, const QString& nome, const QByteArray& bytes = {}, const QString& texto = {})
    {
        // Inserts one row for each stored customer, so exactly one customer has to exist: with
        // none, nothing is written and no error tells. Empty arguments become null, which lets a
        // row have a name without a file, text only, or bytes only.
        db.scalar(u"insert into korva_fin.ocorrencia_cliente (sequencial_ocorrencia_cliente, codigo_cliente, data,"
                             " tipo_consulta, tipo_ocorrencia, historico, nome_arquivo, arquivo, arquivo_ocorrencia)"
                  " select nextval('korva_fin.sq_ocorrencia_cliente'), codigo_cliente, localtimestamp(0), $1, 0,"
                  " 'consulta', $2, $3, $4 from korva_fin.cliente"_s,
                  {tipo, nome.isEmpty() ? QVariant() : QVariant(nome), texto.isEmpty() ? QVariant() : QVariant(texto),
                              bytes.isEmpty() ? QVariant() : QVariant(bytes)});
    }
    // Paths handed to the opener, in order. It is cleared before a click so that its size tells
    // whether that click opened something.
    QStringList abertos;
    // Deleted with its content when the fixture is destroyed.
    QTemporaryDir pasta_;
    platform::docs::Abridor anterior_;
};

// A small PDF: its binary stream holds NUL bytes.
const QByteArray kPdf = QByteArray("%PDF-1.4\n1 0 obj<<>>stream\n") + QByteArray("\x00\x01\xff\xfe", 4) +
                        QByteArray("\nendstream endobj\n%%EOF\n");

} // namespace

TEST_F(ClienteOcorrenciaTest, AnOccurrenceIsAddedWithItsFileAndTextAndPdfRoundTrip)
{
    // Accents and two kinds of line end, to show that the text is stored and given back without
    // conversion.
    const QString txt = arquivo(u"consulta serasa.txt"_s, "Situação: regular\r\nsem restrições\n");
    const QString pdf = arquivo(u"contrato.pdf"_s, kPdf);
    // Sees only committed data, unlike linha(), which is used where the commit is not in question.
    auto outra = db.connect();
    cliente([&](TF_Entidade2_Cliente& f) {
        auto& t = *f.Registros;
        f.PageControl1->SetActivePage(t.tsOcorrencias);
        // A new occurrence: today's date, kind "Outras"; its save commits.
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = static_cast<TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia&>(fd);
            QApplication::setActiveWindow(&d);
            EXPECT_EQ(d.windowTitle(), u"Detalhes Ocorrência"_s);
            EXPECT_TRUE(d.btnArquivo->isEnabled());
            // The dialog edits the row of the tab's own query, so the defaults can be read there
            // while it is open.
            EXPECT_EQ(Campo(t.Q_Ocorrencia, "TIPO_CONSULTA").AsString(), u"O"_s);
            EXPECT_EQ(Campo(t.Q_Ocorrencia, "DATA").AsDateTime().date(), QDate::currentDate());
            preenche(&d, "memHistorico", u"consulta ao serasa"_s);
            screenshot(&d, "cliente-ocorrencia");
            // The answer to the file dialog, queued with the chosen path before the button is
            // clicked.
            dialogs.push(ui::IDOK, txt);
            click(d.btnArquivo);
            // Only the file's name is kept, without its folder.
            EXPECT_EQ(d.edtArquivo->text(), u"consulta serasa.txt"_s);
            click(d.B_Grava);
        });
        click(t.Ocorrencias->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        // The text file's content sits in the column arquivo. The last two parts compare the user
        // and the customer; the join has no condition and relies on there being a single customer.
        EXPECT_EQ(outra->scalar(u"select concat_ws('/', o.historico, o.tipo_consulta, o.tipo_ocorrencia, o.nome_arquivo, o.arquivo,"
                                " o.usuario = pg_temp.login(), o.codigo_cliente = c.codigo_cliente)"
                                " from korva_fin.ocorrencia_cliente o, korva_fin.cliente c"_s)
                      .toString(),
                  u"consulta ao serasa/O/0/consulta serasa.txt/Situação: regular\r\nsem restrições\n/t/t"_s);
        EXPECT_EQ(Campo(t.Q_Ocorrencia, "DESC_TIPO_CONSULTA").AsString(), u"Outras"_s);
        // A file already attached: no second one.
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = static_cast<TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia&>(fd);
            EXPECT_FALSE(d.btnArquivo->isEnabled());
            click(d.B_Sair);
        });
        click(t.Ocorrencias->Modifica);

        // A PDF goes to the bytes alone; "&Novo" writes the row it leaves.
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = static_cast<TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia&>(fd);
            QApplication::setActiveWindow(&d);
            preenche(&d, "memHistorico", u"contrato assinado"_s);
            dialogs.push(ui::IDOK, pdf);
            click(d.btnArquivo);
            click(d.B_Grava);
        });
        click(t.Ocorrencias->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        // For the PDF the text column stays null and the bytes are compared inside the database,
        // so the NUL bytes in kPdf would reveal a value cut short.
        EXPECT_EQ(linha(u"select concat_ws('/', nome_arquivo, arquivo is null, arquivo_ocorrencia = $1)"
                        " from korva_fin.ocorrencia_cliente where historico = 'contrato assinado'"_s,
                        {kPdf}),
                  u"contrato.pdf/t/t"_s);

        // Both open as the bytes they were.
        for (const QString& h : {u"contrato assinado"_s, u"consulta ao serasa"_s}) {
            ASSERT_TRUE(t.Q_Ocorrencia.Locate(u"HISTORICO"_s, h));
            abertos.clear();
            click(t.btnArquivo);
            ASSERT_EQ(abertos.size(), 1);
            // The file opened is a copy in the documents folder, not the one that was attached
            // from the temporary folder.
            EXPECT_EQ(QFileInfo(abertos[0]).absolutePath(), QFileInfo(platform::docs::Documentos::Pasta()).absoluteFilePath());
            EXPECT_EQ(conteudo(abertos[0]), conteudo(h == u"contrato assinado"_s ? pdf : txt));
        }
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClienteOcorrenciaTest, ARegistryLookUpsOccurrenceIsSeenButNeitherChangedNorDeleted)
{
    cliente([&](TF_Entidade2_Cliente& f) {
        // The customer stored first, then the hub's look-up row.
        click(f.B_Grava);
    });
    // Written past the form, between two openings, so that the second one loads it like a row from
    // elsewhere.
    ocorrencia(u"Z"_s, {});
    cliente([&](TF_Entidade2_Cliente& f) {
        auto& t = *f.Registros;
        f.PageControl1->SetActivePage(t.tsOcorrencias);
        ASSERT_EQ(t.Q_Ocorrencia.RecordCount(), 1);
        EXPECT_EQ(Campo(t.Q_Ocorrencia, "DESC_TIPO_CONSULTA").AsString(), u"Sefaz"_s);
        // The date and time are shown whole.
        QApplication::processEvents();
        const QString data = t.DBGrid8->model()->index(0, 0).data().toString();
        // Ten characters of date, a space and eight of time make 19. The text's width plus 8
        // pixels must also fit in the column, or the end would be cut off on screen.
        EXPECT_EQ(data.size(), 19) << data.toStdString();
        EXPECT_LT(t.DBGrid8->fontMetrics().horizontalAdvance(data) + 8, t.DBGrid8->columnWidth(0)) << data.toStdString();
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = static_cast<TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia&>(fd);
            // The row can be looked at, but its fields, the save and the file button are all off.
            for (const char* n : {"dedtData", "memHistorico", "rgTipoOcorrencia"})
                EXPECT_FALSE(d.Campos->controle(QString::fromLatin1(n))->isEnabled()) << n;
            EXPECT_FALSE(d.B_Grava->isEnabled());
            EXPECT_FALSE(d.btnArquivo->isEnabled());
            click(d.B_Sair);
        });
        click(t.Ocorrencias->Modifica);
        dialogs.clear();
        // No answer is queued: the refusal comes in place of the usual question, and the row
        // stays.
        click(t.Ocorrencias->Exclui);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{u"Operação não Permitida! Não é possivel excluir uma ocorrência do Tipo Ocorrência Sefaz."_s});
        EXPECT_EQ(t.Q_Ocorrencia.RecordCount(), 1);
        // Without a file "&Abrir Anexo" only informs.
        dialogs.clear();
        click(t.btnArquivo);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Não há aquivo em anexo! Verifique."_s});
        EXPECT_TRUE(abertos.isEmpty());
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws('/', count(*), max(historico)) from korva_fin.ocorrencia_cliente"_s), u"1/consulta"_s);
}

TEST_F(ClienteOcorrenciaTest, AStoredNameOpensAsItsLastComponentInThePrivateFolderAndOnlyForDocuments)
{
    cliente([&](TF_Entidade2_Cliente& f) { click(f.B_Grava); });
    // A link planted where a careless copy would land.
    const QString pasta = platform::docs::Documentos::Pasta();
    const QString vitima = arquivo(u"vitima.txt"_s, "intacto");
    // QFile::link() does not overwrite, so a leftover of an earlier run has to go first.
    QFile::remove(QDir(pasta).filePath(u"x.pdf"_s));
    ASSERT_TRUE(QFile::link(vitima, QDir(pasta).filePath(u"x.pdf"_s)));
    // Four stored names that are more than a plain document name: a relative path, a Windows path,
    // an absolute path with only text behind it, and a type that is no document. Each has a kind
    // of its own, by which the loop finds it again.
    ocorrencia(u"O"_s, u"../../x.pdf"_s, "conteudo x");
    ocorrencia(u"E"_s, u"C:\\WINDOWS\\TEMP\\y.pdf"_s, "conteudo y");
    ocorrencia(u"S"_s, u"/etc/z.txt"_s, {}, u"só o texto"_s);
    ocorrencia(u"P"_s, u"atalho.desktop"_s, "[Desktop Entry]\nExec=rm -rf ~\n");
    cliente([&](TF_Entidade2_Cliente& f) {
        auto& t = *f.Registros;
        f.PageControl1->SetActivePage(t.tsOcorrencias);
        // The kind as the grid describes it, the expected end of the opened file's name and its
        // content.
        const struct {
            QString tipo, final;
            QByteArray bytes;
        } casos[] = {
            {u"Outras"_s, u"-x.pdf"_s, "conteudo x"},
            {u"Serasa"_s, u"-y.pdf"_s, "conteudo y"},
            {u"SCI"_s, u"-z.txt"_s, u"só o texto"_s.toUtf8()},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.final.toStdString());
            ASSERT_TRUE(t.Q_Ocorrencia.Locate(u"DESC_TIPO_CONSULTA"_s, c.tipo));
            abertos.clear();
            click(t.btnArquivo);
            ASSERT_EQ(abertos.size(), 1);
            // Whatever folders the stored name holds, the copy lies directly in the documents
            // folder.
            EXPECT_EQ(QFileInfo(abertos[0]).absolutePath(), QFileInfo(pasta).absoluteFilePath());
            EXPECT_TRUE(abertos[0].endsWith(c.final)) << abertos[0].toStdString();
            // One copy: the name's one unique prefix and the stored name.
            EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{12}"_s + QRegularExpression::escape(c.final) + u"$"_s)
                            .match(QFileInfo(abertos[0]).fileName())
                            .hasMatch())
                << abertos[0].toStdString();
            // For "SCI" there are no bytes in the row, so the file is made from the text column,
            // encoded as UTF-8.
            EXPECT_EQ(conteudo(abertos[0]), c.bytes);
        }
        // The planted link points here. The copy has a prefix in its name, so nothing was written
        // through the link.
        EXPECT_EQ(conteudo(vitima), QByteArray("intacto"));
        // A desktop entry is never handed to the opener.
        ASSERT_TRUE(t.Q_Ocorrencia.Locate(u"DESC_TIPO_CONSULTA"_s, u"SPC"_s));
        abertos.clear();
        click(t.btnArquivo);
        EXPECT_TRUE(abertos.isEmpty());
        EXPECT_EQ(errors, QStringList{u"Tipo de arquivo não permitido: atalho.desktop"_s});
        // The refusal was expected; cleared, so that the check after the form closes sees only new
        // errors.
        errors.clear();
        click(f.B_Sair);
    });
    // The link lies in the documents folder and is not removed together with the temporary one.
    QFile::remove(QDir(pasta).filePath(u"x.pdf"_s));
}

TEST_F(ClienteOcorrenciaTest, DependantsShowOnlyWhenControlledAndInactiveOnesStayListedInRed)
{
    cliente([&](TF_Entidade2_Cliente& f) {
        EXPECT_FALSE(f.PageControl1->TabVisible(f.Registros->tsDependentes));
        // The new customer is unsaved, so closing asks, and "No" leaves nothing behind for the
        // second opening.
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    // Set between the two openings: the same form now has to show the tab and check the CPF.
    db.exec(u"update korva.config_korva set controla_dependente = '1', validar_cnpj_cpf = 1"_s);
    cliente([&](TF_Entidade2_Cliente& f) {
        auto& t = *f.Registros;
        ASSERT_TRUE(f.PageControl1->TabVisible(t.tsDependentes));
        f.PageControl1->SetActivePage(t.tsDependentes);
        // Pedro's CPF is too short and brings a warning; Maria's has correct check digits and
        // brings none. Between them the two rows cover two degrees of kinship and both states of
        // "Inativo".
        const struct {
            QString nome, cpf, aviso;
            const char* parentesco;
            bool inativo;
        } casos[] = {
            {u"pedro"_s, u"123"_s, u"CPF inválido !"_s, "Conjuge", false},
            {u"maria"_s, u"529.982.247-25"_s, {}, "Filho(a)", true},
        };
        for (const auto& c : casos) {
            dialogs.clear();
            ui::ModalDriver::push([&](ui::Form& fd) {
                auto& d = static_cast<TF_Entidade2_Cliente_Dependente&>(fd);
                QApplication::setActiveWindow(&d);
                EXPECT_EQ(d.windowTitle(), u"Detalhe Dependentes"_s);
                preenche(&d, "DBEdit1", c.nome);
                preenche(&d, "DBDateEdit1", u"10/05/2010"_s);
                preenche(&d, "DBEdit3", c.cpf);
                // Checked before the save, so the warning comes from leaving the field.
                EXPECT_EQ(dialogs.texts(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso});
                // The choices are found by their caption, and "Inativo" is clicked only for the
                // case that asks for it.
                for (auto* b : d.findChildren<QAbstractButton*>())
                    if (b->text() == QString::fromUtf8(c.parentesco) || (c.inativo && b->text() == u"Inativo"_s)) b->click();
                screenshot(&d, "cliente-dependente");
                click(d.B_Grava);
                // The dialog closes in both cases: an invalid CPF is only a warning and does not
                // hold back the save.
                EXPECT_FALSE(d.isVisible());
            });
            click(t.Dependentes->Adiciona);
        }
        EXPECT_EQ(errors, QStringList{});
        // The names typed in small letters are stored in capitals, the birth date has no time
        // part, and Pedro's CPF is kept as typed. The "M" was not chosen in the dialog.
        EXPECT_EQ(linha(u"select string_agg(concat_ws('/', nome, to_char(data_nascimento, 'DD/MM/YYYY HH24:MI'), sexo,"
                        " grau_parentesco, cpf, inativo), ' ' order by nome) from korva_fin.dependentes"_s),
                  u"MARIA/10/05/2010 00:00/M/1/529.982.247-25/1 PEDRO/10/05/2010 00:00/M/7/123/0"_s);
        ASSERT_EQ(t.Q_Dependentes.RecordCount(), 2);
        // Maria (inactive) is the first row; with Pedro selected she is drawn in red.
        t.Q_Dependentes.Last();
        EXPECT_EQ(t.DBGrid9->RowColorsAt(0).Text, QColor(Qt::red));
        EXPECT_NE(t.DBGrid9->RowColorsAt(1).Text, QColor(Qt::red));
        screenshot(&f, "cliente-dependentes");
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClienteOcorrenciaTest, AnAttachmentKeepsItsCommentAndStoredFileAndOpensAsTheStoredBytes)
{
    const QString pdf = arquivo(u"ficha cadastral.pdf"_s, kPdf);
    auto outra = db.connect();
    cliente([&](TF_Entidade2_Cliente& f) {
        // An attachment refers to the customer's code, so the customer is stored first.
        click(f.B_Grava);
    });
    cliente([&](TF_Entidade2_Cliente& f) {
        // Three levels are at work: the list, its detail dialog, and the file dialog answered
        // through dialogs. The list's handler is queued here and runs at the click on
        // btnAnexarArquivo at the end.
        ui::ModalDriver::push([&](ui::Form& fl) {
            auto& l = static_cast<TF_Entidade2_Cliente_Anexo&>(fl);
            QApplication::setActiveWindow(&l);
            EXPECT_EQ(l.windowTitle(), u"Anexos"_s);
            // A new attachment: the comment is stored first, then the file.
            ui::ModalDriver::push([&](ui::Form& fd) {
                auto& d = static_cast<TF_Entidade2_Cliente_Anexo_Detalhe&>(fd);
                QApplication::setActiveWindow(&d);
                EXPECT_EQ(d.windowTitle(), u"Detalhe Anexo"_s);
                type(d.Observacao, u"ficha assinada"_s);
                dialogs.push(ui::IDOK, pdf);
                click(d.btnArquivo);
                EXPECT_EQ(d.NomeAnexo->text(), u"ficha cadastral.pdf"_s);
                // Choosing the file is enough: the comment and the bytes are already committed
                // here, before any save in the dialog.
                EXPECT_EQ(outra->scalar(u"select concat_ws('/', observacao, nome_anexo, anexo = $1, usuario = $2,"
                                        " data is not null) from korva_fin.anexo_cliente"_s, {kPdf, login().name()})
                              .toString(),
                          u"ficha assinada/ficha cadastral.pdf/t/t/t"_s);
                screenshot(&d, "cliente-anexo-detalhe");
                // The name changed on screen: closing asks; either answer keeps the file.
                dialogs.push(ui::IDNO);
                click(d.B_Sair);
            });
            click(l.B_Novo);
            EXPECT_EQ(Campo(l.MainTableQuery, "NOME_ANEXO").AsString(), u"ficha cadastral.pdf"_s);
            screenshot(&l, "cliente-anexos");
            // The date and time are shown whole.
            QApplication::processEvents();
            const QString data = l.DBGrid1->model()->index(0, 0).data().toString();
            EXPECT_EQ(data.size(), 19) << data.toStdString();
            EXPECT_LT(l.DBGrid1->fontMetrics().horizontalAdvance(data) + 8, l.DBGrid1->columnWidth(0)) << data.toStdString();
            abertos.clear();
            click(l.B_Abrir);
            ASSERT_EQ(abertos.size(), 1);
            EXPECT_EQ(conteudo(abertos[0]), kPdf);
            // The stored name keeps its space; only the copy made for opening has an underscore in
            // its place.
            EXPECT_TRUE(abertos[0].endsWith(u"-ficha_cadastral.pdf"_s)) << abertos[0].toStdString();

            // Cancelling the file dialog keeps the stored file and saves the comment.
            ui::ModalDriver::push([&](ui::Form& fd) {
                auto& d = static_cast<TF_Entidade2_Cliente_Anexo_Detalhe&>(fd);
                QApplication::setActiveWindow(&d);
                // Emptied first, because type() would otherwise work on the comment already there.
                d.Observacao->clear();
                type(d.Observacao, u"ficha de 2026"_s);
                dialogs.push(ui::IDCANCEL, QString());
                click(d.btnArquivo);
                click(d.B_Grava);
            });
            click(l.B_Altera);
            // The comment has changed while name and bytes are those of the first save.
            EXPECT_EQ(outra->scalar(u"select concat_ws('/', observacao, nome_anexo, anexo = $1) from korva_fin.anexo_cliente"_s,
                                    {kPdf})
                          .toString(),
                      u"ficha de 2026/ficha cadastral.pdf/t"_s);

            // A row without a file only informs.
            db.exec(u"insert into korva_fin.anexo_cliente (id_anexo, codigo_cliente, observacao)"
                    " select 900, codigo_cliente, 'sem arquivo' from korva_fin.cliente"_s);
            // The row was inserted behind the list's back, so the list has to be read again before
            // the row can be located.
            l.Reabre();
            ASSERT_TRUE(l.MainTableQuery.Locate(u"ID_ANEXO"_s, 900));
            dialogs.clear();
            abertos.clear();
            click(l.B_Abrir);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Não há aquivo em anexo! Verifique."_s});
            EXPECT_TRUE(abertos.isEmpty());
            // A stored name climbing out of its folder opens as its last component, in the private folder.
            db.exec(u"update korva_fin.anexo_cliente set nome_anexo = '../../alvara.pdf', anexo = convert_to('alvará', 'UTF8') where id_anexo = 900"_s);
            // Read again, since the name and the bytes were changed directly in the table.
            l.Reabre();
            ASSERT_TRUE(l.MainTableQuery.Locate(u"ID_ANEXO"_s, 900));
            click(l.B_Abrir);
            ASSERT_EQ(abertos.size(), 1);
            EXPECT_EQ(QFileInfo(abertos[0]).absolutePath(), QFileInfo(platform::docs::Documentos::Pasta()).absoluteFilePath());
            EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{12}-alvara\\.pdf$"_s).match(QFileInfo(abertos[0]).fileName()).hasMatch())
                << abertos[0].toStdString();
            // The bytes come from the database's own UTF-8 conversion, so the accent is compared
            // as encoded.
            EXPECT_EQ(conteudo(abertos[0]), u"alvará"_s.toUtf8());

            dialogs.clear();
            dialogs.push(ui::mrYes);
            click(l.B_Exclui);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir registro?"_s});
            // Row 900 was the current one, so the first attachment is what remains.
            EXPECT_EQ(outra->scalar(u"select count(*) from korva_fin.anexo_cliente"_s).toString(), u"1"_s);
            click(l.B_Sair);
        });
        click(f.findChild<ui::SpeedButton*>(u"btnAnexarArquivo"_s));
    });
    EXPECT_EQ(errors, QStringList{});
}

// The attachments' statement has no markers of its own: a criterion typed in
// "&Filtro" narrows the customer's rows, and clearing it brings them all back.
TEST_F(ClienteOcorrenciaTest, TheAttachmentsFilterNarrowsTheCustomersRowsAndClearingItBringsThemBack)
{
    cliente([&](TF_Entidade2_Cliente& f) { click(f.B_Grava); });
    // Fixed ids let the checks name the rows. Two of the comments share the stem "assinad", the
    // third does not.
    db.exec(u"insert into korva_fin.anexo_cliente (id_anexo, codigo_cliente, observacao)"
            " select v.id, c.codigo_cliente, v.obs from korva_fin.cliente c,"
            " (values (901, 'ficha assinada'), (902, 'alvará'), (903, 'contrato assinado')) v(id, obs)"_s);
    // Joins the ids of the rows in the query's own order, such as "901,902,903", so an unexpected
    // order fails as well as a missing row.
    const auto ids = [](platform::db::Query& q) {
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r) q.withRow(r, [&] { out << Campo(q, "ID_ANEXO").AsString(); });
        return out.join(u',');
    };
    // Opens the filter dialog and either adds one criterion for the word or, with an empty word,
    // removes all of them; OK applies the result in both cases.
    const auto filtra = [&](TF_Entidade2_Cliente_Anexo& l, const QString& palavra) {
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = dynamic_cast<framework::TF_FiltroGlobal2&>(fd);
            if (palavra.isEmpty()) {
                while (!d.Linhas.empty()) {
                    // The delete button works on the line that has the focus, so the first line is
                    // focused each time until none is left.
                    d.Linhas.front().DBEdit1->setFocus();
                    click(d.DBNavigator1Delete);
                }
            } else {
                click(d.DBNavigator1Insert);
                // Refers to the line just inserted, so no other line may be added while k is in
                // use.
                const auto& k = d.Linhas.back();
                const auto escolhe = [](ui::ComboBox* c, const QString& texto) {
                    // MatchFixedString compares without regard to case. An absent text gives -1,
                    // and the assertion then leaves only this small lambda.
                    const int i = c->findText(texto, Qt::MatchFixedString);
                    ASSERT_GE(i, 0) << texto.toStdString();
                    c->setFocus();
                    c->setCurrentIndex(i);
                };
                escolhe(k.DBComboBox3, u"E"_s);
                escolhe(k.DBComboBox1, u"OBSERVACAO"_s);
                escolhe(k.DBComboBox2, u"CONTENDO"_s);
                k.DBEdit1->setFocus();
                typeInto(k.DBEdit1, palavra);
            }
            click(d.B_OK);
        });
        click(l.B_Filtro);
    };
    cliente([&](TF_Entidade2_Cliente& f) {
        ui::ModalDriver::push([&](ui::Form& fl) {
            auto& l = static_cast<TF_Entidade2_Cliente_Anexo&>(fl);
            EXPECT_EQ(ids(l.MainTableQuery), u"901,902,903"_s);
            dialogs.clear();
            // "assinad" is part of "ficha assinada" and of "contrato assinado", so 902 alone drops
            // out.
            filtra(l, u"assinad"_s);
            EXPECT_EQ(ids(l.MainTableQuery), u"901,903"_s);
            // Without clearing, the next criterion would join this one, and no row holds both
            // words.
            filtra(l, {});
            // The text is found whatever its case and accents.
            filtra(l, u"ALVARA"_s);
            EXPECT_EQ(ids(l.MainTableQuery), u"902"_s);
            filtra(l, {});
            EXPECT_EQ(ids(l.MainTableQuery), u"901,902,903"_s);
            // Neither filtering nor clearing may bring up a message.
            EXPECT_EQ(dialogs.texts(), QStringList{});
            click(l.B_Sair);
        });
        click(f.findChild<ui::SpeedButton*>(u"btnAnexarArquivo"_s));
    });
    EXPECT_EQ(errors, QStringList{});
}
