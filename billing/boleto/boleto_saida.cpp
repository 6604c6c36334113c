// The slip's outputs: layout choice, preview, print, PDF file and pictures.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "boleto.h"
#include "korva/billing/erros.h"
#include "platform/core/Error.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace korva::billing {

namespace {

// The preview window of a slip: the whole page in view, print and close.
class TBoletoVisualizacao : public platform::ui::Form {
public:
    // Child widgets get this form or its toolbar as creator, and the layout gives the preview all
    // the spare height (stretch 1) while the toolbar keeps its own.
    TBoletoVisualizacao() {
        setObjectName(QStringLiteral("TBoletoVisualizacao"));
        resize(820, 1000);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Barra = new platform::ui::ToolBar(this);
        B_Imprime = Barra->AddButton(QStringLiteral("B_Imprime"), QStringLiteral("Imprimir"), QStringLiteral("Imprime o boleto"),
                                     QStringLiteral("imprime"));
        B_Sair = Barra->AddButton(QStringLiteral("B_Sair"), QStringLiteral("Fechar"), QStringLiteral("Fecha a visualização"),
                                  QStringLiteral("sair"));
        Visualizador = new rpt::ReportPreview(this);
        layout->addWidget(Barra);
        layout->addWidget(Visualizador, 1);
        // The handlers capture the form itself, so they are valid only while it lives; the form
        // owns the buttons that hold them.
        B_Imprime->OnClick = [this](QObject*) { Visualizador->print(); };
        B_Sair->OnClick = [this](QObject*) { Close(); };
    }
    // The zoom is set after the base class has handled the show, and again on each show, so a slip
    // opens with its whole page in view.
    void FormShow() override {
        Form::FormShow();
        Visualizador->setZoomMode(rpt::ReportPreview::ZoomMode::WholePage);
    }

    platform::ui::ToolBar* Barra;
    platform::ui::SpeedButton* B_Imprime;
    platform::ui::SpeedButton* B_Sair;
    rpt::ReportPreview* Visualizador;
};

// Blocks until the window is closed. The form is released through Free on both ways out, so an
// exception from the modal loop does not leave it behind.
void MostrarPaginas(rpt::PageModel paginas) {
    auto* janela = platform::ui::Form::Create<TBoletoVisualizacao>();
    // The caption must be read before the next line moves the page model away.
    janela->SetCaption(paginas.title.trimmed());
    janela->Visualizador->setPages(std::move(paginas));
    try {
        janela->ShowModal();
    } catch (...) {
        janela->Free();
        throw;
    }
    janela->Free();
}

// Turns a platform::Error into ErroCobranca, the error type of the billing code; other exceptions
// pass through unchanged.
bool ImprimirPaginas(const rpt::PageModel& paginas) {
    try {
        return rpt::printWithDialog(paginas);
    } catch (const platform::Error& e) {
        throw ErroCobranca(e.message().toStdString());
    }
}

// Reduces a text to ASCII letters, digits, "_" and "-" so that it can stand in a file name without
// adding a folder separator. In UTF-8, "Nº 12/3" becomes "N__12_3": one "_" each for "º", the
// space and the slash.
std::string SoSeguro(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    for (unsigned char c : texto) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
        // A character of several bytes becomes one "_".
        if (ok) r += static_cast<char>(c);
        else if ((c & 0xC0) != 0x80) r += '_';
    }
    return r;
}

}  // namespace

// Bank 399 has its own slip only for unregistered collection; a registered 399 title falls through
// to the general slip, as does any bank not tested here. The derived slip is returned through a
// TBoleto pointer, already prepared.
std::unique_ptr<TBoleto> CriarBoleto(TcbTitulo& titulo) {
    const std::string& banco = titulo.Cedente.ContaBancaria.Banco.Codigo.str();
    if (banco == "399" && titulo.CobrancaRegistrada == 0) {
        auto b = std::make_unique<TBoletoSemRegistro>();
        PrepararBoletoSemRegistro(titulo, *b);
        return b;
    }
    if (banco == "104") {
        auto b = std::make_unique<TBoleto104>();
        PrepararBoleto104(titulo, *b);
        return b;
    }
    if (banco == "021") {
        auto b = std::make_unique<TBoleto021>();
        PrepararBoleto021(titulo, *b);
        return b;
    }
    auto b = std::make_unique<TBoleto>();
    PrepararBoleto(titulo, *b);
    return b;
}

rpt::PageModel PaginasBoleto(TcbTitulo& titulo, const QDateTime& agora) { return CriarBoleto(titulo)->Preparar(agora); }

void Visualizar(TcbTitulo& titulo) { MostrarPaginas(PaginasBoleto(titulo)); }

bool Imprimir(TcbTitulo& titulo) { return ImprimirPaginas(PaginasBoleto(titulo)); }

// With NossoNumero "123", NumeroDocumento "A/7" and 05/03/2024 14:07:09, the name is
// "Tit123A_705032024140709.pdf". Only the digits of the time are kept, since slashes, colons and
// the space do not belong in the name.
std::string NomeArquivoPDF(const TcbTitulo& titulo, const QDateTime& agora) {
    const QString quando = agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    std::string digitos;
    for (QChar c : quando) {
        if (c.isDigit()) digitos += static_cast<char>(c.toLatin1());
    }
    return "Tit" + SoSeguro(titulo.NossoNumero) + SoSeguro(titulo.NumeroDocumento) + digitos + ".pdf";
}

// The PDF is first rendered whole in memory, so a rendering error is reported before the target
// file is opened or truncated.
void GravarArquivoPDF(const rpt::PageModel& paginas, const std::string& caminho) {
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        try {
            rpt::writePdf(paginas, buffer);
        } catch (const platform::Error& e) {
            throw ErroCobranca(e.message().toStdString());
        }
    }
    // Never through a link planted in a shared folder, and for the owner's eyes only.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw ErroCobranca("Não foi possível gravar o arquivo " + caminho + ": " + std::strerror(errno));
    // The mode given to open applies only to a file it creates; fchmod also narrows one that was
    // already there, before any content is written.
    bool ok = ::fchmod(fd, 0600) == 0;
    const char* p = pdf.constData();
    qsizetype falta = pdf.size();
    // write may take only part of the data, so the pointer and the remainder advance by what was
    // accepted. An interrupted call is retried; a result of zero counts as failure, which keeps
    // the loop from spinning.
    while (ok && falta > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(falta));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        falta -= n;
    }
    // errno is saved here because close and unlink may overwrite it. If only close fails, erro
    // stays 0 and the message falls back to EIO.
    const int erro = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false;
    // A failed write removes the file, so no partial PDF stays under the final name.
    if (!ok) {
        ::unlink(caminho.c_str());
        throw ErroCobranca("Não foi possível gravar o arquivo " + caminho + ": " + std::strerror(erro != 0 ? erro : EIO));
    }
}

// Writes the PDF to the temporary folder and returns its path. Operacao is judged by its first
// letter: "I" also prints, "V" also opens the preview, and anything else, or an empty text, only
// writes the file.
std::string GerarPDF(TcbTitulo& titulo, const std::string& Operacao, const std::string& /*OrigemGeracao*/,
                     std::vector<std::string>& MensagemInstrucao) {
    std::string pasta = QDir::tempPath().toStdString();
    if (pasta.empty() || pasta.back() != '/') pasta += '/';
    const std::string caminho = pasta + NomeArquivoPDF(titulo, QDateTime::currentDateTime());

    std::unique_ptr<TBoleto> boleto = CriarBoleto(titulo);
    // Cleared first so that the caller's vector holds this slip's instruction lines alone.
    MensagemInstrucao.clear();
    for (const QString& linha : boleto->Memo(QStringLiteral("txtInstrucoes")).Lines) MensagemInstrucao.push_back(linha.toStdString());
    const rpt::PageModel paginas = boleto->Preparar();
    GravarArquivoPDF(paginas, caminho);
    // The file is already written here, so an error while printing or previewing leaves it in
    // place.
    if (!Operacao.empty() && Operacao[0] == 'I') ImprimirPaginas(paginas);
    else if (!Operacao.empty() && Operacao[0] == 'V') MostrarPaginas(paginas);
    return caminho;
}

// Uses the general TBoleto for every bank rather than CriarBoleto, and draws the first page only.
// The threshold turns each pixel plainly black or white, without dither patterns in the bars.
QImage ImagemBoleto(TcbTitulo& titulo) {
    TBoleto boleto;
    PrepararBoleto(titulo, boleto);
    const rpt::PageModel paginas = boleto.Preparar();
    if (paginas.isEmpty()) throw ErroCobranca("O boleto não tem páginas");
    return rpt::pageImage(paginas.pages.front(), kDpiImagemBoleto).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QImage ImagemFichaCompensacao(TcbTitulo& titulo) {
    const QImage boleto = ImagemBoleto(titulo).convertToFormat(QImage::Format_RGB32);
    const int w = boleto.width(), h = boleto.height();
    // The lower bound of 1 keeps the image valid when the slip is 719 pixels high or less.
    QImage ficha(w, std::max(1, h - 719), QImage::Format_RGB32);
    ficha.fill(Qt::white);
    {
        QPainter p(&ficha);
        // A QRect made from two points includes both, so columns 35 to 761 (727 of them) are
        // stretched to the full width. With h = 1100, rows 720 to 1099 fill a picture 381 high.
        // These offsets are pixels at kDpiImagemBoleto: changing that resolution or the page
        // layout means changing them too.
        p.drawImage(QRect(0, 0, ficha.width(), ficha.height()), boleto, QRect(QPoint(35, 720), QPoint(761, h - 1)));
    }
    return ficha.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

}  // namespace korva::billing
