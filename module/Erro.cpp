/*
 * Turns a failure into what the user sees: a message form, an offer to reconnect, or a printable
 * list of accounting inconsistencies. The exception overload of Translate reduces the failure to a
 * message and a technical text, then passes both to the text overload, which picks the path. Lost
 * connections leave for ConexaoPerdida before any query is made, since the ordinary path asks the
 * database for its wording. The accounting path records the session's inconsistencies, shows them
 * if there are any, and deletes them afterwards. Both forms are reached through globals, and the
 * list form exists only while one failure is being handled.
 */
#include "module/Erro.h"

#include "framework/Globais.h"
#include "framework/Listagem.h"
#include "module/Library.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageWindow.h"
#include "platform/report/Render.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QStyle>

namespace korva::module {

TF_Erro* F_Erro = nullptr;
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {
const QColor kNavy(0x00, 0x00, 0x80);
}

TF_Erro::TF_Erro(QWidget* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_Erro"));
    SetCaption(QStringLiteral("Mensagem"));
    // Without a system frame there is no title bar or close box, so paintEvent draws the border
    // and the button and menu do the closing.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resize(480, 230);

    Image1 = new QLabel(this); // the background is painted by the form
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    Image2->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    Memo1 = new ui::Memo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Text, kNavy);
    mp.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(mp);
    QFont mf = Memo1->font();
    mf.setPointSizeF(mf.pointSizeF() + 1);
    Memo1->setFont(mf);

    SpeedButton1 = new ui::SpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("&OK"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont bf = SpeedButton1->font();
    bf.setBold(true);
    SpeedButton1->setFont(bf);
    QPalette bp = SpeedButton1->palette();
    bp.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(bp);
    SpeedButton1->setMinimumSize(96, 30);
    // The button and the menu's Fechar1 share this handler, so both close the form in the same
    // way.
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->AddItem(QStringLiteral("Copiarinformaestcnicas1"),
                                                  QStringLiteral("Copiar informações técnicas"), QString(), this);
    Fechar1 = PopupMenu1->AddItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), QStringLiteral("Enter"), this);
    Copiarinformaestcnicas1->OnClick = [this](QObject* s) { Copiarinformaestcnicas1Click(s); };
    Fechar1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    // This policy replaces the memo's built-in edit menu with a signal. The signal's position is
    // relative to the memo, so it is mapped to the screen before PopupMenu1 opens there.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });

    // Stretch 1 gives the memo all the spare room, while icon and button keep their own sizes.
    // AjustaAoTexto adds up these same margins and the spacing of 10, so a change here has to be
    // made there too.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    auto* top = new QHBoxLayout;
    top->addWidget(Image2, 0, Qt::AlignTop);
    top->addSpacing(10);
    top->addWidget(Memo1, 1);
    layout->addLayout(top, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(SpeedButton1);
    layout->addLayout(bottom);
}

// Adds up everything around the text first, measures the text in what the screen leaves over, then
// resizes the form to the sum. Memo1 must already hold its final text and font.
void TF_Erro::AjustaAoTexto()
{
    const QMargins m = layout()->contentsMargins();
    const int icone = Image2->sizeHint().width() + 10;
    // The layout honours the larger of the two heights: a hint of 26 still takes the minimum of
    // 30.
    const int botao = std::max(SpeedButton1->minimumHeight(), SpeedButton1->sizeHint().height());
    // The memo's own margins, and room for its scroll bar so that showing it never rewraps the text.
    const int margem = int(Memo1->document()->documentMargin() * 2) + Memo1->frameWidth() * 2 + 4;
    const int rolagem = Memo1->verticalScrollBar()->sizeHint().width();
    // With side margins of 18 and an icon hint of 40, the part outside the memo is 18 + 18 + 40 +
    // 10 = 86 pixels, before memo margins and scroll bar.
    const int largura = m.left() + m.right() + icone + margem + rolagem;
    const int altura = m.top() + m.bottom() + layout()->spacing() + botao + margem;
    const QSize area = ui::MessageArea(this).shrunkBy(ui::FrameGuess(*this));
    // The text is measured within the area less the fixed parts, so a wide message wraps before
    // the form could outgrow the screen.
    const QSize texto = ui::MessageTextSize(Memo1->Text(), Memo1->font(), QSize(area.width() - largura, area.height() - altura));
    // The row is as tall as the larger of text and icon: fixed parts of 80, a text of 20 and an
    // icon of 40 give 120. In an area 800 high the form stops at 800 and the memo scrolls.
    resize(largura + texto.width(), std::min(altura + std::max(texto.height(), Image2->sizeHint().height()), area.height()));
}

void TF_Erro::paintEvent(QPaintEvent* e)
{
    // The base class paints first; otherwise its background could cover the band and frame drawn
    // below.
    ui::Form::paintEvent(e);
    QPainter painter(this);
    // A thin navy frame and band: the form has no border of its own.
    painter.fillRect(QRect(0, 0, width(), 6), kNavy);
    painter.setPen(QPen(kNavy, 1));
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so the
    // rectangle is one pixel smaller: on a form 480 wide the edge falls on column 479, the last
    // visible one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The first matching handler wins, so the special cases stand before the general ones. The error
// must hold an exception, because rethrowing a null exception_ptr is undefined.
void TF_Erro::Translate(std::exception_ptr error)
{
    QString message, technical;
    try {
        std::rethrow_exception(error);
    } catch (const platform::Abort&) {
        // An Abort ends an operation silently: no form is shown and the last technical text is
        // kept.
        return;
    } catch (const platform::db::ConnectionLostError& e) {
        ConexaoPerdida(e.message(), e.technical());
        return;
    } catch (const platform::Error& e) {
        message = e.message();
        technical = e.technical();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
        // A standard exception has just one text, so it serves both as the message and as the
        // technical detail.
        technical = message;
    } catch (...) {
        message = technical = QStringLiteral("Erro desconhecido");
    }
    Translate(message, technical);
}

void TF_Erro::Translate(const QString& message, const QString& technical)
{
    // The form asks the database for its text: not on a connection that is gone.
    const platform::db::Database* base = platform::db::Database::Find(QStringLiteral("Data_Base"));
    if (base && base->Connected() && !base->connection().Alive()) {
        // The exception object is built only for its standard wording and is not thrown; the
        // caller's technical text is passed on unchanged.
        ConexaoPerdida(platform::db::ConnectionLostError().message(), technical);
        return;
    }
    // The marker may be in either text, and the search is case-sensitive: "ctb_online" would take
    // the ordinary path.
    const bool contabil = message.contains(QLatin1String("CTB_ONLINE")) || technical.contains(QLatin1String("CTB_ONLINE"));
    if (!contabil) {
        sMensagemTecnica = technical;
        platform::db::Query q(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // The message is bound as a parameter, so quotes inside it cannot break the statement.
        q.ParamByName(QStringLiteral("1")).SetAsString(message);
        q.Open();
        Memo1->SetText(q.FieldByName(QStringLiteral("MENSAGEM")).AsString());
        // Sizing comes after SetText because it measures what the memo holds, and before ShowModal
        // because that call returns only when the form is closed.
        AjustaAoTexto();
        ShowModal();
        return;
    }
    auto run = [](const QString& sql) {
        platform::db::Query q(QStringLiteral("Data_Base"));
        q.SQL().Add(sql);
        q.ExecSQL();
    };
    // The rows have to be recorded before the list opens, as its query reads them back from the
    // table.
    run(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"));
    // A failure in the list is held here so that the form is still freed and the recorded rows are
    // still removed; it is rethrown after both.
    std::exception_ptr failure;
    try {
        F_ProcessarContabilizacaoInconsistencia = ui::Form::Create<TF_ProcessarContabilizacaoInconsistencia>();
        // Closing first makes Open run the query anew, so the rows just recorded are in the
        // result.
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.Close();
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.Open();
        // With nothing recorded no form appears, and control goes straight to the clean-up.
        if (!F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.IsEmpty())
            F_ProcessarContabilizacaoInconsistencia->ShowModal();
    } catch (...) {
        failure = std::current_exception();
    }
    if (auto* form = F_ProcessarContabilizacaoInconsistencia) {
        // Cleared before the form is freed, so nothing finds it half destroyed. If Create threw,
        // the global was never set and this block is skipped.
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        form->Free();
    }
    run(QStringLiteral("SELECT pkg_inconsistencia_contabil.zera_inconsistencia()"));
    // Only what this session recorded: other buyers' lists are theirs.
    run(QStringLiteral("DELETE FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE SESSAO = KORVA.SESSAO_ATUAL()"));
    // Comes last, so whoever receives the failure finds the form freed and the session's rows
    // gone.
    if (failure) std::rethrow_exception(failure);
}

void TF_Erro::ConexaoPerdida(const QString& texto, const QString& technical)
{
    sMensagemTecnica = technical;
    Memo1->SetText(texto);
    // Anything but Yes leaves the session as it is; no reconnection is tried without the user's
    // consent.
    if (ui::Dialogs::MessageDlg(texto + QStringLiteral("\rDeseja reconectar agora?"), ui::MsgDlgType::Error, ui::mbYesNo) !=
        ui::mrYes)
        return;
    try {
        // The wait cursor lives only inside the try block, so it is gone before either of the
        // following messages appears, on success and on failure alike.
        ui::HourGlass wait;
        // An exception from any step counts as a failed reconnection, including one raised while
        // setting the role or company on an opened session.
        DataModule_Library->Reconecta();
    } catch (const std::exception& e) {
        // The handler takes every standard exception, so the cast finds those that carry a
        // platform message; the rest give their what() text, read as UTF-8.
        const auto* erro = dynamic_cast<const platform::Error*>(&e);
        ui::Dialogs::MessageDlg(QStringLiteral("Não foi possível reconectar ao banco de dados: %1\r"
                                               "Tente de novo mais tarde, ou feche a tela.")
                                    .arg(erro ? erro->message() : QString::fromUtf8(e.what())),
                                ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // The operation that failed is not run again here; the user has to start it over in the new
    // session.
    ui::Dialogs::MessageDlg(QStringLiteral("Conexão com o banco de dados restabelecida. Repita a operação."),
                            ui::MsgDlgType::Information, ui::mbOK);
}

void TF_Erro::SpeedButton1Click(QObject* sender)
{
    (void)sender;
    // The result ends a modal run. A form shown without one has no loop waiting for it, so it is
    // closed directly.
    SetModalResult(ui::mrOk);
    if (!Modal()) Close();
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject* sender)
{
    (void)sender;
    // The memo holds the wording the user saw and sMensagemTecnica the raw detail, so the pasted
    // text has both under their headings, with a blank line between.
    const QStringList lines = {QStringLiteral("****** Mensagem Exibida ******"), Memo1->Text(), QString(),
                               QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// The query is declared before the data source in the class, so it is already built when its
// address is taken here.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : framework::TF_Single_Form5(owner), Q_Inconsistencia(QStringLiteral("Data_Base")), DS_Inconsistencia(&Q_Inconsistencia)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    SetCaption(QStringLiteral("Inconsistências Contábeis"));
    resize(860, 460);
    Q_Inconsistencia.Name = QStringLiteral("Q_Inconsistencia");
    // The grid shows DESCRICAO, cut to 250 characters, while the report prints the full
    // DESCRICAO_ERRO that comes with I.*. The filter keeps other sessions' rows out.
    Q_Inconsistencia.SQL().Add(QStringLiteral(
        "SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO I"
        " WHERE I.SESSAO = KORVA.SESSAO_ATUAL() ORDER BY I.DATA, I.ESPECIE"));
    DS_Inconsistencia.Name = QStringLiteral("DS_Inconsistencia");

    B_Imprime = AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                          QStringLiteral("imprime"));
    // The command buttons stand left of "Sair".
    ToolBar1->buttons()->removeWidget(B_Imprime);
    // Index 0 is the leftmost place. Removing a widget from a layout does not delete it, so the
    // same button can be put back.
    ToolBar1->buttons()->insertWidget(0, B_Imprime);
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };

    cxGrid1 = new ui::DBGrid(Client());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->SetReadOnly(true);
    cxGrid1->SetDataSource(&DS_Inconsistencia);
    cxGrid1->SetColumns({{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 70},
                         {QStringLiteral("DATA"), QStringLiteral("Data"), 130},
                         {QStringLiteral("CHAVE"), QStringLiteral("Chave"), 110},
                         {QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 80},
                         {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 100},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 320}});
    ClientLayout()->addWidget(cxGrid1, 1);
    Footer = new QLabel(Client());
    Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    ClientLayout()->addWidget(Footer);
    // The count is refreshed on data changes; a closed query shows 0 without being asked for its
    // records.
    DS_Inconsistencia.OnDataChange = [this](platform::db::DataSource&, platform::db::Field*) {
        Footer->setText(platform::FormatFloat(QStringLiteral("Total:,0"), Q_Inconsistencia.Active() ? Q_Inconsistencia.RecordCount() : 0));
    };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    framework::TF_Single_Form5::FormCreate();
    sEmpresaContabil = framework::NomeEmpresa(framework::EmpresaAtual().toDouble());
    const QString hoje = platform::DateToStr(framework::DataHoraServidor().date());
    // Both ends of the period are the same day, taken from the server's clock and not the
    // workstation's. B_ImprimeClick prints this text as it stands.
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    framework::TF_Single_Form5::FormShow();
}

// Builds the report in code on each click: bands and their fields first, then the callbacks that
// fill them, and printing last. It reads the same query as the grid, so the rows and their order
// agree.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject* sender)
{
    (void)sender;
    namespace report = platform::report;
    report::Report r;
    r.Title = QStringLiteral("Relação Inconsistências Contabilização");
    r.DataSet = &Q_Inconsistencia;
    const double w = r.contentWidth();
    const QFont bold = report::reportFont(8, true), plain = report::reportFont(8);
    report::Band& header = r.addBand(report::BandKind::PageHeader, 24);
    header.addLabel(0, 0, w, 7, QStringLiteral("Relação Inconsistências Contabilização"), report::reportFont(12, true), Qt::AlignCenter);
    header.addLabel(0, 9, 16, 4.5, QStringLiteral("Empresa:"), bold);
    // Created empty and kept by reference, as is periodo below; the report's BeforePrint fills in
    // both captions.
    report::Label& empresa = header.addLabel(17, 9, 100, 4.5, QString(), plain);
    empresa.Name = QStringLiteral("pplbEmpresa");
    header.addLabel(120, 9, 16, 4.5, QStringLiteral("Período:"), bold);
    report::Label& periodo = header.addLabel(137, 9, w - 137, 4.5, QString(), plain);
    periodo.Name = QStringLiteral("pplbPeriodo");
    // Headings and detail fields take their positions from this one table, so they stay aligned.
    // Data starts at 15 and is 28 wide, ending at 43, one unit before Chave at 44. The last column
    // takes the rest: a width of 190 leaves it 79.
    struct Coluna { const char* titulo; const char* campo; double left, width; };
    const Coluna colunas[] = {{"Empresa", "CODIGO_EMPRESA", 0, 14}, {"Data", "DATA", 15, 28}, {"Chave", "CHAVE", 44, 26},
                              {"Espécie", "ESPECIE", 71, 16}, {"Documento", "DOCUMENTO", 88, 22}, {"Descrição", "DESCRICAO_ERRO", 111, w - 111}};
    header.addHLine(0, 16, w, 0.3);
    for (const Coluna& c : colunas) header.addLabel(c.left, 18, c.width, 4.5, QString::fromUtf8(c.titulo), bold);
    header.addHLine(0, 23, w, 0.3);
    report::Band& detail = r.addBand(report::BandKind::Detail, 5);
    for (const Coluna& c : colunas) {
        // The description can run over several lines, so it gets a memo instead of a data field.
        if (qstrcmp(c.campo, "DESCRICAO_ERRO") == 0) {
            report::Memo& m = detail.addMemo(c.left, 0.5, c.width, 4, {}, plain);
            // The memo belongs to the band, so the captured reference outlives this turn of the
            // loop. The text is split at line feeds: "a\nb" prints as two lines.
            detail.BeforePrint = [this, &m](report::Band&, bool&) {
                m.Lines = Q_Inconsistencia.FieldByName(QStringLiteral("DESCRICAO_ERRO")).AsString().split(QLatin1Char('\n'));
            };
        } else {
            detail.addDataText(c.left, 0.5, c.width, 4, Q_Inconsistencia, QString::fromLatin1(c.campo), plain);
        }
    }
    report::Band& footer = r.addBand(report::BandKind::PageFooter, 7);
    footer.addHLine(0, 0.5, w, 0.3);
    footer.addLabel(0, 2, 80, 4.5, QStringLiteral("Korva ERP — Suprimentos"), plain);
    footer.addLabel(w - 90, 2, 16, 4.5, QStringLiteral("Emissão:"), plain);
    footer.addSysData(w - 73, 2, 40, 4.5, report::SysDataKind::DateTime, plain);
    footer.addLabel(w - 28, 2, 10, 4.5, QStringLiteral("Pag.:"), plain);
    // Starting at w - 17 with a width of 17, the page number ends exactly at the right margin.
    footer.addSysData(w - 17, 2, 17, 4.5, report::SysDataKind::PageNumber, plain, Qt::AlignRight);
    // This callback refers to local variables, so the report has to be prepared before the
    // function returns, as it is below.
    r.BeforePrint = [&, this](report::Report&, bool&) {
        empresa.Caption = sEmpresaContabil;
        periodo.Caption = sPeriodoContabil;
    };
    // Straight to the printer, as the list is meant to be kept on paper.
    report::printWithDialog(r.prepare(), this);
}

} // namespace korva::module
