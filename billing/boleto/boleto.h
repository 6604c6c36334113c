#pragma once

// The printed bank slip of a title: the layouts (TBoleto and its three variants), the
// fills that write a title into them, and the outputs (preview, print, PDF, pictures).
// The fills and outputs are free functions over the title, since the title itself
// belongs to the engine, which knows nothing of reports.

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "korva/billing/modelo.h"
#include "platform/report/Report.h"

namespace korva::billing {

namespace rpt = korva::platform::report;

enum class TVarianteBoleto { Padrao, Banco021, Banco104, SemRegistro };

// One section of the slip as the fill sees it: the bank's identity and its logo stack.
struct TSecaoBoleto {
    rpt::Band* Banda = nullptr;
    rpt::Label* NomeBanco = nullptr;       // absent on the bank-021 layout
    rpt::Label* CodigoBanco = nullptr;
    rpt::Label* LocalPagamento = nullptr;  // the place-of-payment caption
    // The logos, by the bank code each stands for. No trademark is drawn: a logo is the
    // bank's code and short name written in the logo's box.
    std::vector<std::pair<std::string, rpt::Label*>> Logos;
};

class TBoleto {
public:
    TBoleto();
    virtual ~TBoleto();
    TBoleto(const TBoleto&) = delete;
    TBoleto& operator=(const TBoleto&) = delete;

    TVarianteBoleto Variante() const { return variante_; }

    rpt::Report Relatorio;
    rpt::Band* QRBandComprovanteEntrega = nullptr;  // title band: delivery receipt
    rpt::Band* QRSubDetail1 = nullptr;              // payer's receipt
    rpt::Band* QRFichaRegistro = nullptr;           // registration slip
    rpt::Band* bandDetalhe = nullptr;               // summary band: compensation slip
    rpt::SubDetail* SubRecibo = nullptr;
    rpt::SubDetail* SubRegistro = nullptr;

    TSecaoBoleto Entrega, Recibo, Registro, Compensacao;

    // A control of the layout by name; fails for a name the layout does not have.
    rpt::Control& Controle(const QString& nome) const;
    rpt::Label& Texto(const QString& nome) const;
    rpt::Memo& Memo(const QString& nome) const;
    rpt::Bars& Barras(const QString& nome) const;
    bool Tem(const QString& nome) const { return controles_.contains(nome); }

    // Lays the slip out (every section as the fill left it).
    rpt::PageModel Preparar(const QDateTime& agora = QDateTime::currentDateTime());

protected:
    explicit TBoleto(TVarianteBoleto variante);

private:
    void Construir();
    void Indexar();
    TVarianteBoleto variante_;
    QHash<QString, rpt::Control*> controles_;
};

class TBoleto021 final : public TBoleto {
public:
    TBoleto021() : TBoleto(TVarianteBoleto::Banco021) {}
};

class TBoleto104 final : public TBoleto {
public:
    TBoleto104() : TBoleto(TVarianteBoleto::Banco104) {}
};

class TBoletoSemRegistro final : public TBoleto {
public:
    TBoletoSemRegistro() : TBoleto(TVarianteBoleto::SemRegistro) {}
};

// The fills. Each checks the nosso número before it writes anything and raises the
// engine's errors unchanged; the title changes only by what building its bar code sets.
void PrepararBoleto(TcbTitulo& titulo, TBoleto& boleto);
void PrepararBoleto021(TcbTitulo& titulo, TBoleto021& boleto);
void PrepararBoleto104(TcbTitulo& titulo, TBoleto104& boleto);
void PrepararBoletoSemRegistro(TcbTitulo& titulo, TBoletoSemRegistro& boleto);

// The layout for the title's bank, created and filled.
std::unique_ptr<TBoleto> CriarBoleto(TcbTitulo& titulo);
// The pages of the title's slip on its layout.
rpt::PageModel PaginasBoleto(TcbTitulo& titulo, const QDateTime& agora = QDateTime::currentDateTime());

// The preview window (zoomed to show the whole page), until the user closes it.
void Visualizar(TcbTitulo& titulo);
// Prints on the printer the user chooses, the default printer proposed; false when
// the user cancelled.
bool Imprimir(TcbTitulo& titulo);

// "Tit" + nosso número + document number + the digits of the date and time
// (dd/mm/yyyy hh:nn:ss) + ".pdf". Every character of the two numbers outside letters,
// digits, "_" and "-" becomes "_", so the name never leaves its folder.
std::string NomeArquivoPDF(const TcbTitulo& titulo, const QDateTime& agora);
// Writes the slip as a PDF file in the user's temporary folder and returns its path;
// MensagemInstrucao receives the slip's instruction lines. Operacao "I..." then prints
// (printer chosen as in Imprimir), "V..." previews, anything else does neither.
std::string GerarPDF(TcbTitulo& titulo, const std::string& Operacao, const std::string& OrigemGeracao,
                     std::vector<std::string>& MensagemInstrucao);
// The PDF of laid-out pages, created readable and writable by its owner only (0600),
// replacing a file of that name; raises ErroCobranca when it cannot be written.
void GravarArquivoPDF(const rpt::PageModel& paginas, const std::string& caminho);

// Resolution of the slip pictures: 96 dots per inch (794 × 1123 for an A4 page).
inline constexpr double kDpiImagemBoleto = 96.0;
// The first page of TBoleto filled for the title (whatever its bank), one bit per pixel.
QImage ImagemBoleto(TcbTitulo& titulo);
// The lower part of ImagemBoleto: W wide, H − 719 high, from the rectangle (35, 720) to
// (762, H) stretched to fill it.
QImage ImagemFichaCompensacao(TcbTitulo& titulo);

// The bars of a bar code as the report draws them: narrow and wide elements (wide three
// times narrow) spread over `largura` mm, bars only, from the box's left edge.
std::vector<std::pair<double, double>> ElementosBarras(const TcbCobCodBar& codigo, double largura);

}  // namespace korva::billing
