// The slip layouts: A4 portrait, bands 190 mm wide, Arial, four sections (delivery
// receipt, payer's receipt, registration slip, compensation slip). Positions are in mm
// from each band's top left, as the bank slip standard lays its boxes out.

#include <QMap>
#include <utility>

#include "boleto.h"
#include "korva/billing/erros.h"

namespace korva::billing {

namespace {

// The bands are 190 mm wide, so the outer frame stops 0.3 mm short of the edge. The right column
// takes the 54.2 mm between these two values, and both the rules and the texts are computed from
// them.
constexpr double kLargura = 189.7;   // right edge of the boxes
constexpr double kColuna = 135.5;    // left edge of the right column
constexpr double kTraco = 0.2;       // rules
constexpr double kCorte = 0.2;       // cut lines

// The key is the size in tenths of a point, cut to a whole number and doubled, plus one for bold:
// 7 pt gives 140, 7 pt bold gives 141. Sizes that agree to the first decimal share an entry, so
// 6.7 and 6.75 would return whichever font was cached first.
QFont Fonte(double pt, bool negrito = false) {
    // The same few sizes come back hundreds of times per slip.
    static QMap<int, QFont> cache;
    const int chave = static_cast<int>(pt * 10) * 2 + (negrito ? 1 : 0);
    auto it = cache.find(chave);
    if (it == cache.end()) it = cache.insert(chave, rpt::reportFont(pt, negrito));
    return *it;
}

// Height in mm of a one-line label: points converted to millimetres plus a quarter for line
// spacing. 8 pt gives about 3.5 mm and 6 pt about 2.6 mm, which is what the row heights below have
// to hold.
double Altura(double pt) { return pt * 25.4 / 72.0 * 1.25; }

// One bank's code, short name and the control name of its logo in each section. The control names
// become keys of the slip's index, where case and spelling count, so an irregular one must change
// together with the code that looks it up.
struct Logo {
    const char* codigo;
    const char* nome;
    const char* recibo;
    const char* registro;
    const char* compensacao;
    const char* entrega;  // nullptr: the delivery receipt has no logo for the bank
};

// The section number is simply appended to the bank's part of the name, so for 457 the receipt's
// imgNomeBancoUY3 is followed by imgNomeBancoUY32 and imgNomeBancoUY33.
constexpr Logo kLogosPadrao[] = {
    {"399", "HSBC", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03", "imgNomeBancoEntrega"},
    {"356", "Real", "imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3", "imgNomeBancoEntregaReal"},
    {"748", "Sicredi", "imgNomeBancoSicredi", "imgNomeBancoSicredi2", "imgNomeBancoSicredi3",
     "imgNomeBancoEntregaSicredi"},
    {"341", "Itaú", "imgNomeBancoItau", "imgNomeBancoItau2", "imgNomeBancoItau3", "imgNomeBancoEntregaItau"},
    {"653", "Voiter", "imgNomeBancoVoiter", "imgNomeBancoVoiter2", "imgNomeBancoVoiter3",
     "imgNomeBancoEntregaVoiter"},
    {"033", "Santander", "imgNomeBancoSantander", "imgNomeBancoSantander2", "imgNomeBancoSantander3",
     "imgNomeBancoEntregaSantander"},
    {"246", "ABC", "imgNomeBancoABC", "imgNomeBancoABC2", "imgNomeBancoABC3", "imgNomeBancoEntregaABC"},
    {"212", "Original", "imgNomeBancoOriginal", "imgNomeBancoOriginal2", "imgNomeBancoOriginal3",
     "imgNomeBancoEntregaOriginal"},
    {"756", "Sicoob", "imgNomeBancoSicoob", "imgNomeBancoSicoob2", "imgNomeBancoSicoob3",
     "imgNomeBancoEntregaSicoob"},
    {"707", "Daycoval", "imgNomeBancoDaycoval1", "imgNomeBancoDaycoval2", "imgNomeBancoDaycoval3", nullptr},
    {"224", "Fibra", "imgNomeBancoFibra1", "imgNomebancoFibra2", "imgNomeBancoFibra3", nullptr},
    {"643", "Pine", "imgNomeBancoPine1", "imgNomeBancoPine2", "imgNomeBancoPine3", "imgNomeBancoEntregaPine"},
    {"604", "Industrial", "imgNomeBancoIndustrial", "imgNomeBancoIndustrial2", "imgNomeBancoIndustrial3",
     "imgNomeBancoEntregaIndustrial"},
    {"329", "QI", "imgNomeBancoQI", "imgNomeBancoQI2", "imgNomeBancoQI3", "imgNomeBancoEntregaQI"},
    {"457", "UY3", "imgNomeBancoUY3", "imgNomeBancoUY32", "imgNomeBancoUY33", "imgNomeBancoEntregaUY3"},
};
constexpr Logo kLogos021[] = {{"021", "Banestes", "imgNomeBancoBanestes1", "imgNomeBancoBanestes2",
                               "imgNomeBancoBanestes3", "imgNomeBancoEntregaBanestes"}};
// These names also occur in the default table, where they stand for bank 399, so a control name
// identifies a bank only together with the layout. The third one differs too: imgNomeBanco3 here,
// imgNomeBanco03 there.
constexpr Logo kLogos104[] = {{"104", "Caixa", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco3", "imgNomeBancoEntrega"}};
constexpr Logo kLogosSemRegistro[] = {
    {"399", "HSBC", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03", "imgNomeBancoEntrega"},
    {"356", "Real", "imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3", "imgNomeBancoEntregaReal"}};

// Entrega is drawn by ComprovanteEntrega, the other three by Ficha. The value also picks the logo
// name and the font sizes in Identidade.
enum class Tipo { Entrega, Recibo, Registro, Compensacao };

// What differs between the four layouts, in one place.
struct Estilo {
    TVarianteBoleto variante;
    // At most one flag is set; with all three false the default layout is drawn.
    bool b021, b104, semRegistro;
    explicit Estilo(TVarianteBoleto v)
        : variante(v), b021(v == TVarianteBoleto::Banco021), b104(v == TVarianteBoleto::Banco104),
          semRegistro(v == TVarianteBoleto::SemRegistro) {}

    // Returns a begin and end pair into the constant tables above, so the pointers stay valid for
    // the whole run and the end is not part of the range.
    std::pair<const Logo*, const Logo*> Logos() const {
        if (b021) return {std::begin(kLogos021), std::end(kLogos021)};
        if (b104) return {std::begin(kLogos104), std::end(kLogos104)};
        if (semRegistro) return {std::begin(kLogosSemRegistro), std::end(kLogosSemRegistro)};
        return {std::begin(kLogosPadrao), std::end(kLogosPadrao)};
    }
    // A logo drawn together with the bank's name keeps to the top of its box.
    bool LogoComNome(const std::string& codigo) const {
        // The tables of these two layouts hold neither 399 nor 356, so the early return agrees
        // with the comparison below it.
        if (b104 || b021) return false;
        return codigo == "399" || codigo == "356";
    }
    QString Beneficiario() const { return semRegistro ? "Cedente" : "Beneficiário"; }
    QString Pagador() const { return semRegistro ? "Sacado" : "Pagador"; }
};

// Drawing on one band.
struct Desenho {
    // The band must outlive this object. The methods are const yet still add controls, because
    // const covers the reference and not the band behind it.
    rpt::Band& b;

    // Places a single line whose height follows from its font size. An empty name is allowed, but
    // such a label is left out of the index and cannot be reached by name afterwards.
    rpt::Label& Rotulo(const QString& nome, double x, double y, double w, const QString& texto, double pt = 6,
                       bool negrito = false, Qt::Alignment a = Qt::AlignLeft) const {
        rpt::Label& l = b.addLabel(x, y, w, Altura(pt), texto, Fonte(pt, negrito), a);
        l.Name = nome;
        return l;
    }
    rpt::Label& Rotulo(double x, double y, double w, const QString& texto, double pt = 6) const {
        return Rotulo(QString(), x, y, w, texto, pt);
    }
    // An empty label that reserves the place of a value. It has to carry a name, since the text is
    // written later through the index.
    rpt::Label& Valor(const QString& nome, double x, double y, double w, double pt = 8, bool negrito = false,
                      Qt::Alignment a = Qt::AlignLeft) const {
        return Rotulo(nome, x, y, w, QString(), pt, negrito, a);
    }
    void H(double x, double y, double w) const { b.addHLine(x, y, w, kTraco); }
    void V(double x, double y, double h) const { b.addVLine(x, y, h, kTraco); }
    void Corte(double y) const {
        rpt::Line& l = b.addHLine(0, y, kLargura, kCorte);
        l.Style = Qt::DashLine;
    }
};

// The bank's identity at the top left: the logo stack, the name over it, the code beside.
// `regua`: where the section's first rule runs; the code box's frame ends there.
void Identidade(const Desenho& d, TSecaoBoleto& secao, Tipo tipo, const Estilo& estilo, const QString& sufixoNome,
                const QString& sufixoCodigo, double regua = 9.5) {
    // The logos of one section lie on top of each other in the same box, and none is hidden here.
    // The section's list pairs each with its bank code, so that one can be picked later.
    const auto [inicio, fim] = estilo.Logos();
    for (const Logo* l = inicio; l != fim; ++l) {
        const char* nome = tipo == Tipo::Entrega ? l->entrega
                           : tipo == Tipo::Recibo ? l->recibo
                           : tipo == Tipo::Registro ? l->registro
                                                    : l->compensacao;
        // Banks 707 and 224 have no logo on the delivery receipt, so a search by those codes in
        // that section's list finds nothing.
        if (nome == nullptr) continue;
        const bool comNome = estilo.LogoComNome(l->codigo);
        // The control names are plain ASCII, while the bank's short name can hold an accent, as
        // Itaú does, and needs UTF-8 decoding.
        rpt::Label& logo = d.Rotulo(QString::fromLatin1(nome), 0.3, 0.5, 34.7, QStringLiteral("%1 %2").arg(
                                        QString::fromLatin1(l->codigo), QString::fromUtf8(l->nome)),
                                    comNome ? 7 : 12, true, Qt::AlignLeft | (comNome ? Qt::AlignTop : Qt::AlignVCenter));
        // With the bank's name beside it the logo takes only 0.5 to 3.7 mm from the top; alone it
        // is centred over 8.5 mm. Both replace the height derived from the font.
        logo.Height = comNome ? 3.2 : 8.5;
        secao.Logos.emplace_back(l->codigo, &logo);
    }
    // On the bank-021 layout the pointer to the name stays null, and no txtNomeBanco control
    // exists in any section, so users of the section must test it first.
    if (!estilo.b021) {
        rpt::Label& nome = d.Rotulo("txtNomeBanco" + sufixoNome, 0, 1.5, 35, QStringLiteral("txtNomeBanco"),
                                    tipo == Tipo::Entrega ? 9 : 10, true, Qt::AlignCenter);
        nome.Height = 8;
        secao.NomeBanco = &nome;
    }
    rpt::Label& codigo = d.Rotulo("txtCodigoBanco" + sufixoCodigo, 36, 0, 22, QStringLiteral("000-0"),
                                  tipo == Tipo::Entrega ? 16 : 18, true, Qt::AlignCenter);
    // The side frames act as the vertical rules around the code. They have to end on the section's
    // first rule, which is 8.5 mm on the registration slip and 9.5 mm elsewhere.
    codigo.Height = regua;
    codigo.Frame.Left = codigo.Frame.Right = true;
    codigo.Frame.Width = 0.4;
    secao.CodigoBanco = &codigo;
}

// Draws the rules first and then the captions and values of the boxes. The two sets of coordinates
// are written separately, so moving a rule means moving the boxes next to it as well. The geometry
// is the same for all variants; only wording, logos and the bank's name differ.
void ComprovanteEntrega(TBoleto& boleto, const Estilo& e) {
    rpt::Band& b = *boleto.QRBandComprovanteEntrega;
    const Desenho d{b};
    TSecaoBoleto& s = boleto.Entrega;
    s.Banda = &b;
    Identidade(d, s, Tipo::Entrega, e, QStringLiteral("Entrega"), QStringLiteral("Entrega"));
    d.Rotulo(QString(), 59.5, 3, 130.2, QStringLiteral("Comprovante de Entrega"), 11, false, Qt::AlignRight);

    // Only the first and last rules cross the full width. The four between them stop at the right
    // column, which stays one tall box for the list of reasons.
    for (double y : {9.5, 16.0, 22.5, 29.0, 35.5, 42.0}) d.H(0, y, y == 9.5 || y == 42.0 ? kLargura : kColuna);
    d.V(kColuna, 9.5, 32.5);
    d.V(95, 9.5, 13);
    d.V(95, 35.5, 6.5);
    for (double x : {30.0, 65.0}) d.V(x, 22.5, 6.5);
    d.V(95, 22.5, 6.5);
    for (double x : {40.0, 60.0, 95.0, 110.0}) d.V(x, 29.0, 6.5);

    // Captions start 0.3 mm and values 2.8 mm below the top of the box. A 7 pt value is about 3.1
    // mm high and ends near 5.9 mm, inside the 6.5 mm row. An empty field name gives a caption
    // with blank space, for boxes completed by hand.
    auto caixa = [&](double x, double y, double w, const QString& rotulo, const QString& campo,
                     Qt::Alignment a = Qt::AlignLeft) {
        d.Rotulo(x + 1, y + 0.3, w - 2, rotulo);
        if (!campo.isEmpty()) d.Valor(campo, x + 1, y + 2.8, w - 2, 7, false, a);
    };
    caixa(0, 9.5, 95, e.Beneficiario(), QStringLiteral("txtNomeCedenteEntrega"));
    caixa(95, 9.5, 40.5, e.semRegistro ? QStringLiteral("Agência/Código Cedente") : QStringLiteral("Agência/Código Beneficiário"),
          QStringLiteral("txtAgenciaCodigoCedenteEntrega"), Qt::AlignRight);
    caixa(0, 16.0, 95, e.Pagador(), QStringLiteral("txtSacadoNomeEntrega"));
    caixa(95, 16.0, 40.5, QStringLiteral("Nosso Número"), QStringLiteral("txtNossoNumeroEntrega"), Qt::AlignRight);
    caixa(0, 22.5, 30, QStringLiteral("Vencimento"), QStringLiteral("txtDataVencimentoEntrega"));
    caixa(30, 22.5, 35, QStringLiteral("N. do Documento"), QStringLiteral("txtNumeroDocumentoEntrega"));
    caixa(65, 22.5, 30, QStringLiteral("Espécie Moeda"), QStringLiteral("txtEspecieMoedaEntrega"), Qt::AlignCenter);
    caixa(95, 22.5, 40.5, QStringLiteral("Valor do Documento"), QStringLiteral("txtValorDocumentoEntrega"), Qt::AlignRight);
    caixa(0, 29.0, 40, QStringLiteral("Recebi(emos) o bloqueto"), {});
    caixa(40, 29.0, 20, QStringLiteral("Data"), {});
    caixa(60, 29.0, 35, QStringLiteral("Assinatura"), {});
    caixa(95, 29.0, 15, QStringLiteral("Data"), {});
    caixa(110, 29.0, 25.5, QStringLiteral("Entregador"), {});
    // Written out instead of going through the helper, because this caption needs a name and its
    // address is kept in the section.
    s.LocalPagamento = &d.Rotulo(QStringLiteral("lblLocalPagamentoEntrega"), 1, 35.8, 93, QStringLiteral("Local de Pagamento"));
    d.Valor(QStringLiteral("txtLocalPagamentoEntrega"), 1, 38.3, 93, 7);
    caixa(95, 35.5, 40.5, QStringLiteral("Data Processamento"), QStringLiteral("txtDataProcessamentoEntrega"), Qt::AlignRight);

    d.Rotulo(kColuna + 1, 9.8, 52.2, QStringLiteral("Motivos de não entrega(para uso da empresa entregadora)"), 5);
    const char* motivos[] = {"(  ) Mudou-se", "(  ) Recusado", "(  ) Desconhecido", "(  ) Ausente",
                             "(  ) Não Procurado", "(  ) Endereço insuficiente", "(  ) Não existe n. indicado",
                             "(  ) Falecido", "(  ) Outros(anotar no verso)"};
    for (int i = 0; i < 9; ++i) {
        // Two columns filled row by row, with integer division giving the row. Item 3 goes to
        // column 1 of row 1, at x 162.6 and y 18.2; item 8 stands alone in row 4 at y 35.0, still
        // above the rule at 42.
        d.Rotulo(kColuna + 1 + (i % 2) * 26.1, 12.6 + (i / 2) * 5.6, 25.3, QString::fromUtf8(motivos[i]));
    }
    d.Corte(45.8);
}

// The payer's receipt, the registration slip and the compensation slip share one grid.
void Ficha(TBoleto& boleto, Tipo tipo, const Estilo& e) {
    // Draws one section completely, from the identity at the top to the cut line. The three flags
    // choose band, section record, name suffix and row positions. Tipo::Entrega sets none of them
    // and would land on the compensation band, so it must not be passed here.
    const bool recibo = tipo == Tipo::Recibo, registro = tipo == Tipo::Registro, compensacao = tipo == Tipo::Compensacao;
    rpt::Band& b = recibo ? *boleto.QRSubDetail1 : registro ? *boleto.QRFichaRegistro : *boleto.bandDetalhe;
    TSecaoBoleto& s = recibo ? boleto.Recibo : registro ? boleto.Registro : boleto.Compensacao;
    s.Banda = &b;
    const Desenho d{b};
    // One index serves the whole slip, so the sections need different names. The receipt has no
    // suffix: txtNossoNumero there, txtNossoNumero2 on the registration slip and txtNossoNumero3
    // on the compensation slip.
    const QString suf = recibo ? QString() : registro ? QStringLiteral("2") : QStringLiteral("3");
    auto N = [&](const char* base) { return QString::fromLatin1(base) + suf; };
    // The registration slip lies one millimetre higher; the unregistered receipt has its
    // assignor's address lines, and every later row 8 mm lower.
    const double alto = registro ? -1.0 : 0.0;
    // True only for the receipt of the unregistered layout.
    const bool cedenteLargo = e.semRegistro && recibo;
    // Turns a nominal row position into the real one. 28.6 stays 28.6 on most sections, becomes
    // 27.6 on the registration slip and 36.6 on the unregistered receipt. Rows above 22 do not get
    // the 8 mm, so the assignor's row is the one that grows.
    auto Y = [&](double y) { return y + alto + (cedenteLargo && y >= 22.0 ? 8.0 : 0.0); };

    Identidade(d, s, tipo, e, suf, suf, 9.5 + alto);

    // Heading right of the identity.
    if (compensacao) {
        d.Rotulo(QStringLiteral("txtLinhaDigitavel3"), 59.5, e.b104 ? 4.5 : 2.5, 127.3, QString(), 12, true, Qt::AlignHCenter);
    } else if (registro) {
        d.Rotulo(QStringLiteral("lblFichaCaixa"), 59.3, 2.5, 130.4, QStringLiteral("Ficha de Registro"), 12, false, Qt::AlignRight);
    } else if (e.b104) {
        d.Rotulo(QStringLiteral("lblReciboSacado"), 153.7, 0.2, 33.1, QStringLiteral("Recibo do Pagador"), 9, false, Qt::AlignRight);
        d.Rotulo(QStringLiteral("txtLinhaDigitavel4"), 59.3, 4.2, 127.3, QString(), 12, true, Qt::AlignHCenter);
    } else if (e.semRegistro) {
        d.Rotulo(QStringLiteral("lblCNR"), 59.3, 0, 130.4, QStringLiteral("CNR - COBRANÇA NÃO REGISTRADA"), 12, false, Qt::AlignRight);
        d.Rotulo(QStringLiteral("lblReciboSacado"), 59.3, 4.6, 130.4, QStringLiteral("Recibo do Sacado"), 12, false, Qt::AlignRight);
    } else {
        d.Rotulo(QStringLiteral("lblReciboPagador"), 59.3, 0.2, 130.4, QStringLiteral("Recibo Pagador"), 10, false, Qt::AlignRight);
        // This line runs from 4.6 to about 9.5 mm and the caption added after it from 3.0 to about
        // 7.9 mm, over the same width. Nothing here hides either, so showing both prints one over
        // the other.
        d.Rotulo(QStringLiteral("txtLinhaDigitavel"), 59.3, 4.6, 127.3, QString(), 11, true, Qt::AlignRight);
        d.Rotulo(QStringLiteral("lblReciboSacado"), 59.3, 3.0, 130.4, QStringLiteral("Recibo do Pagador"), 11, false, Qt::AlignRight);
    }

    // Rules.
    const double base = Y(81.8);
    d.H(0, 9.5 + alto, kLargura);
    for (double y : {15.6, 22.2, 28.6, 34.9, 66.7, 81.8}) d.H(0, Y(y), kLargura);
    // The assignor's row is 14.6 mm high here. This extra rule closes the agency box at 22.2, its
    // usual end, and leaves a second box below it for the bank.
    if (cedenteLargo) d.H(kColuna, Y(15.6) + 6.6, kLargura - kColuna);
    for (double y : {41.3, 47.6, 54.0, 60.3}) d.H(kColuna, Y(y), kLargura - kColuna);
    d.V(kColuna, 9.5 + alto, base - 9.5 - alto);
    const std::vector<double> linha4 = e.b104 ? std::vector<double>{29.1, 60.6, 81.8, 100.8}
                                              : std::vector<double>{33.1, 60.6, 81.8, 100.8};
    // Each divider list must have one entry fewer than the row has boxes: five dividers for six
    // boxes where CIP is present, four dividers for five boxes on the bank-104 and unregistered
    // layouts.
    const std::vector<double> linha5 = e.b104           ? std::vector<double>{29.1, 44.5, 60.6, 100.8}
                                       : e.semRegistro ? std::vector<double>{33.1, 47.6, 60.6, 100.8}
                                                       : std::vector<double>{25.4, 33.1, 47.6, 60.6, 100.8};
    // The heights are the distances between the horizontal rules, 28.6 − 22.2 and 34.9 − 28.6, so
    // the dividers meet the rules exactly.
    for (double x : linha4) d.V(x, Y(22.2), 6.4);
    for (double x : linha5) d.V(x, Y(28.6), 6.3);

    const double dx = 1.0, direita = kColuna + 1, larguraDireita = kLargura - kColuna - 2;
    // Takes the left edge, nominal row and full width of a box and insets the text by 1 mm on both
    // sides. The row goes through Y, so callers pass unshifted positions.
    auto legenda = [&](double x, double y, double w, const QString& texto) { return &d.Rotulo(x + dx, Y(y) + 0.2, w - 2 * dx, texto); };
    // Larger type starts 0.3 mm higher so that it still fits: a 9 pt value is about 4 mm high and
    // ends near 6.2 mm in a 6.3 mm row.
    auto valor = [&](const QString& nome, double x, double y, double w, Qt::Alignment a = Qt::AlignHCenter,
                     double pt = 8, bool negrito = false) {
        return &d.Valor(nome, x + dx, Y(y) + (pt > 8 ? 2.2 : 2.5), w - 2 * dx, pt, negrito, a);
    };

    // Row: place of payment and due date.
    const QString lblLocal = e.b104 ? QStringLiteral("Local de Pagamento")
                                    : QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)");
    s.LocalPagamento = &d.Rotulo(N("lblLocalPagamento"), dx, Y(9.5) + 0.3, kColuna - 2 * dx, lblLocal);
    valor(N("txtLocalPagamento"), 0, 9.5, kColuna, Qt::AlignLeft);
    // The right column is split at 160.9 into 25.4 mm for the instalment and 28.8 mm for the due
    // date. Other layouts have no txtParcela control.
    if (e.semRegistro) {
        d.V(160.9, Y(9.5), 6.1);
        legenda(kColuna, 9.5, 160.9 - kColuna, QStringLiteral("Parcela"));
        valor(N("txtParcela"), kColuna, 9.5, 160.9 - kColuna, Qt::AlignHCenter, 9, true);
        legenda(160.9, 9.5, kLargura - 160.9, QStringLiteral("Vencimento"));
        valor(N("txtDataVencimento"), 160.9, 9.5, kLargura - 160.9, Qt::AlignRight, 9, true);
    } else {
        legenda(kColuna, 9.5, kLargura - kColuna, QStringLiteral("Vencimento"));
        valor(N("txtDataVencimento"), kColuna, 9.5, kLargura - kColuna, Qt::AlignRight, 9, true);
    }

    // Row: the assignor. Where the name and the caption stand depends on the address: the
    // fill moves them.
    constexpr double px = 25.4 / 96.0;
    // These tops are in pixels of 1/96 inch and bypass Y, since each section has its own figure:
    // 61 px is about 16.1 mm on the receipt, 59 px about 15.6 mm on the registration slip. A
    // change to the row shift does not move them.
    const double topoNome = (recibo ? 61 : registro ? 59 : 63) * px;
    const double topoRotulo = (recibo ? 63 : registro ? 61 : 65) * px;
    const double topoEndereco = (recibo ? 74 : registro ? 72 : 76) * px;
    // The two branches create different controls. The unregistered layout has no
    // txtEnderecoCedente in any section, and its two address lines exist on the receipt alone,
    // under names without a suffix.
    if (e.semRegistro) {
        d.Rotulo(N("lblNomeCedente"), dx, Y(15.6) + 0.2, 30, e.Beneficiario());
        d.Valor(N("txtNomeCedente"), dx, Y(15.6) + 2.6, kColuna - 2 * dx, 8);
        if (cedenteLargo) {
            d.Valor(QStringLiteral("txtCedenteRuaNumeroComplementoBairro"), dx, Y(15.6) + 6.2, kColuna - 2 * dx, 7)
                .Caption = QStringLiteral("RUA / NÚMERO / COMPLEMENTO / BAIRRO");
            d.Valor(QStringLiteral("txtCedenteCEPEstado"), dx, Y(15.6) + 9.6, kColuna - 2 * dx, 7).Caption =
                QStringLiteral("CEP    CIDADE    ESTADO");
            d.Rotulo(direita, Y(15.6) + 6.8, larguraDireita, QStringLiteral("Para Uso do Banco"));
        }
    } else {
        d.Rotulo(N("lblNomeCedente"), dx, topoRotulo, 12, e.Beneficiario());
        // 48 px is 12.7 mm, which puts the name and the address to the right of the caption
        // instead of under it.
        d.Valor(N("txtNomeCedente"), 48 * px, topoNome, kColuna - 48 * px - dx, 8);
        d.Valor(N("txtEnderecoCedente"), 48 * px, topoEndereco, kColuna - 48 * px - dx, 5);
    }
    legenda(kColuna, 15.6, kLargura - kColuna,
            e.semRegistro ? QStringLiteral("Agência/Código Cedente")
            : recibo      ? QStringLiteral("Agência/Código Beneficiario")
                          : QStringLiteral("Agência/Código Beneficiário"));
    valor(N("txtAgenciaCodigoCedente"), kColuna, 15.6, kLargura - kColuna, Qt::AlignRight);

    // Row: the document.
    {
        // Six edges for five boxes, box i reaching from x[i] to x[i + 1]. The inner edges are the
        // dividers drawn above, so text and rules move together.
        const std::vector<double> x{0, linha4[0], linha4[1], linha4[2], linha4[3], kColuna};
        const QString rotulos[] = {e.semRegistro ? QStringLiteral("Data de Emissão") : QStringLiteral("Data do Documento"),
                                   QStringLiteral("Número do Documento"), QStringLiteral("Espécie Doc."),
                                   QStringLiteral("Aceite"), QStringLiteral("Data do Processamento")};
        const char* campos[] = {"txtDataDocumento", "txtNumeroDocumento", "txtEspecieDocumento", "txtAceite",
                                "txtDataProcessamento"};
        for (int i = 0; i < 5; ++i) {
            legenda(x[i], 22.2, x[i + 1] - x[i], rotulos[i]);
            valor(N(campos[i]), x[i], 22.2, x[i + 1] - x[i]);
        }
        legenda(kColuna, 22.2, kLargura - kColuna, QStringLiteral("Nosso Número"));
        valor(N("txtNossoNumero"), kColuna, 22.2, kLargura - kColuna, Qt::AlignRight);
    }

    // Row: bank use, carteira, currency.
    {
        std::vector<std::pair<QString, QString>> caixas;
        if (e.b104) {
            caixas = {{"Uso do Banco", N("txtUsoBanco")}, {"Carteira", N("txtCarteira")},
                      {"Espécie Moeda", N("txtEspecieMoeda")}, {"Quantidade Moeda ", N("txtQuantidadeMoeda")},
                      {"xValor", N("txtValorMoeda")}};
        } else {
            caixas.emplace_back("Uso do Banco", N("txtUsoBanco"));
            if (!e.semRegistro) {
                // These three names do not follow the suffix helper: the second is spelt txtCip2.
                // Lookups distinguish case, so passing "txtCIP" through the helper would look for
                // a control that does not exist.
                caixas.emplace_back("CIP", recibo ? QStringLiteral("txtCIP") : registro ? QStringLiteral("txtCip2")
                                                                                       : QStringLiteral("txtCIP3"));
            }
            caixas.insert(caixas.end(), {{"Carteira", N("txtCarteira")}, {"Espécie", N("txtEspecieMoeda")},
                                         {"Quantidade", N("txtQuantidadeMoeda")}, {"Valor", N("txtValorMoeda")}});
        }
        // The edges must number one more than the boxes, because the loop reads x[i + 1]: seven
        // for the six boxes of the default layout, six where there are five. Adding or dropping a
        // box means changing the divider list too.
        std::vector<double> x{0};
        x.insert(x.end(), linha5.begin(), linha5.end());
        x.push_back(kColuna);
        for (std::size_t i = 0; i < caixas.size(); ++i) {
            legenda(x[i], 28.6, x[i + 1] - x[i], caixas[i].first);
            valor(caixas[i].second, x[i], 28.6, x[i + 1] - x[i]);
        }
        legenda(kColuna, 28.6, kLargura - kColuna, QStringLiteral("(=) Valor do Documento"));
        valor(N("txtValorDocumento"), kColuna, 28.6, kLargura - kColuna, Qt::AlignRight, 9, true);
    }

    // Instructions and the value boxes of the right column.
    d.Rotulo(N("lblInstrucoes"), dx, Y(34.9) + 0.3, kColuna - 2 * dx,
             e.semRegistro ? QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente.)")
             : e.b104      ? QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)")
                           : QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)"));
    {
        QStringList desenho;
        // Nine sample lines give the memo its design text and fix the number of lines the font is
        // fitted to below.
        for (int i = 1; i <= 9; ++i) desenho << QStringLiteral("Linha %1").arg(i);
        const bool justificado = !registro && !e.b104;
        // Its nine design lines fit whole: on the lower memo of bank 021 (the ASBACE key
        // under it) the font is as much smaller as the nine lines need.
        const double altura = e.b021 ? 25.0 : 27.8;
        // Starts from the preferred size and goes down in quarter points until nine lines fit.
        // That allows about 3.1 mm a line in the 27.8 mm box, but only about 2.8 mm in the 25 mm
        // box of bank 021.
        double pt = e.b104 ? 6 : 7;
        while (9 * rpt::lineHeightMm(Fonte(pt)) > altura) pt -= 0.25;
        rpt::Memo& memo = b.addMemo(dx, Y(38.4 - 0.2), 132.8, altura, desenho, Fonte(pt),
                                    justificado ? Qt::AlignJustify : Qt::AlignLeft);
        memo.Name = N("txtInstrucoes");
        // The rows below stand at fixed positions, so the memo has to keep its height instead of
        // growing with its text.
        memo.AutoStretch = false;
        if (e.b021) {
            // The shortened memo ends at 63.2, or 62.2 on the registration slip, and the key
            // starts at or just below that point. Its names run 1, 2, 3, so the receipt has a
            // suffix here, unlike the other fields.
            const double topo = recibo ? 63.5 : registro ? 62.4 : 63.2;
            d.Rotulo(QStringLiteral("txtChaveASBACE") + (recibo ? QStringLiteral("1") : suf), 1.3, topo, 133.3,
                     QStringLiteral("CHAVE ASBACE"), 6, true);
        }
    }
    {
        struct Caixa {
            double y;
            const char* rotulo;
            const char* nomeRotulo;
            const char* campo;
        };
        // One entry per box of the right column, with nominal rows equal to the rules drawn there.
        // A null caption name means that the caption is fixed text and stays out of the index.
        const Caixa caixas[] = {
            {34.9, e.b104 ? "(-) Desconto" : "(-) Desconto/Abatimento", nullptr, "txtValorDescontoAbatimento"},
            {41.3, e.b104 ? "(-) Outras Deduções/Abatimentos" : "(-) Outras Deduções", "lblOutrasDeducoes",
             "txtValorDescontoAbatimentoB"},
            {47.6, e.b104 ? "(+) Mora/Multa/Juros" : "(+) Mora/Multa", nullptr, "txtValorMoraMulta"},
            {54.0, "(+) Outros Acréscimos", "lblOutrosAcrescimos", "txtValorMoraMultaB"},
            {60.3, "(=) Valor Cobrado", nullptr, "txtValorCobrado"},
        };
        // On the unregistered layout the two captions are plain labels the fill leaves alone.
        const char* simples[2] = {recibo ? "QRLabel1" : registro ? "QRLabel11" : "QRLabel3",
                                  recibo ? "QRLabel2" : registro ? "QRLabel13" : "QRLabel4"};
        int k = 0;
        for (const Caixa& c : caixas) {
            QString nome;
            // The counter moves only on the two rows that have a caption name, so it stays within
            // the two plain names. On the unregistered receipt these rows get QRLabel1 and
            // QRLabel2; on other layouts the suffixed names are used.
            if (c.nomeRotulo != nullptr) nome = e.semRegistro ? QString::fromLatin1(simples[k++]) : N(c.nomeRotulo);
            d.Rotulo(nome, direita, Y(c.y) + 0.2, larguraDireita, QString::fromUtf8(c.rotulo));
            valor(N(c.campo), kColuna, c.y, kLargura - kColuna, Qt::AlignRight);
        }
    }

    // The payer, and the guarantor on the receipt and the compensation slip.
    d.Rotulo(N("lblSacado"), dx, Y(66.7) + 0.2, 8, e.Pagador());
    // The three lines stand 3.7 mm apart, just more than the 3.5 mm height of an 8 pt label.
    d.Valor(N("txtSacadoNome"), 8.5, Y(67.7), 126, 8);
    d.Valor(N("txtSacadoRuaNumeroComplemento"), 8.5, Y(71.4), 126, 8);
    d.Valor(N("txtSacadoCEPBairroCidadeEstado"), 8.5, Y(75.1), 126, 8);
    // The registration slip has no guarantor controls, so looking up txtSacadoAvalistaNome2 raises
    // an error.
    if (!registro) {
        d.Rotulo(N("lblSacadoAvalista"), dx, Y(78.8), 18, QStringLiteral("Sacador / Avalista "));
        d.Valor(N("txtSacadoAvalistaNome"), 18.5, Y(78.8), 82, 6, true);
        d.Valor(N("txtSacadoAvalistaCPFCGC"), 100.8, Y(78.8), 34, 6, true);
    }
    legenda(kColuna, 66.7, kLargura - kColuna, e.semRegistro ? QStringLiteral("CPF/CNPJ do Sacado") : QStringLiteral("CPF/CNPJ do Pagador"));
    valor(N("txtSacadoCPFCGC"), kColuna, 66.7, kLargura - kColuna, Qt::AlignLeft);
    legenda(kColuna, 73.3, kLargura - kColuna, QStringLiteral("Código de Baixa"));
    valor(N("txtCodigoBaixa"), kColuna, 73.3, kLargura - kColuna, Qt::AlignLeft);

    // Last row.
    if (compensacao) {
        const double largura = e.semRegistro ? 102.9 : e.b104 ? 109.3 : 109.8;
        // The box is created without bars, to be supplied once the title's code is known. Its top
        // is written without Y because the compensation slip is never shifted; it ends at 96.6 or
        // 96.8, inside the 100 mm band.
        rpt::Bars& barras = b.addBars(e.b104 ? 5.6 : 0, 83.6, largura, e.b104 ? 13.2 : 13.0, {});
        barras.Name = QStringLiteral("imgCodigoBarras3");
        d.Rotulo(direita, base + 0.4, larguraDireita, QStringLiteral("Autenticação mecânica - Ficha de Compensação"));
    } else {
        d.Rotulo(direita, base + 0.4, larguraDireita, QStringLiteral("Autenticação mecânica"));
    }
    if (recibo) {
        d.Rotulo(dx, base + 0.6, 100, QStringLiteral("Recebimento através do cheque núm.                             do banco"));
        d.Rotulo(dx, base + 3.0, 100, QStringLiteral("Esta quitação só terá validade após o pagamento do cheque pelo"));
        d.Rotulo(dx, base + 5.4, 100, e.semRegistro ? QStringLiteral("banco sacado.") : QStringLiteral("banco pagador."));
        if (e.b104) {
            // Its three lines end clear of the cut line at 100.5.
            rpt::Memo& sac = b.addMemo(11.4, 90.3, 167.5, 9.2,
                                       {QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)"),
                                        QStringLiteral("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492"),
                                        QStringLiteral("Ouvidoria: 0800 725 7474    www.caixa.gov.br")},
                                       Fonte(7), Qt::AlignHCenter);
            sac.Name = QStringLiteral("QRMemo1");
            sac.AutoStretch = false;
        }
        // The cut line must lie below the last text and inside the band height set in Construir.
        // On the default layout the text ends near 89.9, the cut is at 90.8 and the band is 97.1
        // high.
        d.Corte(e.b104 ? 100.5 : e.semRegistro ? 101.3 : 90.8);
    } else if (registro) {
        d.Corte(88.1);
    }
}

}  // namespace

TBoleto::TBoleto() : TBoleto(TVarianteBoleto::Padrao) {}

// The whole layout exists once the constructor returns. Derived classes only choose the variant,
// and every difference between them comes from Estilo.
TBoleto::TBoleto(TVarianteBoleto variante) : variante_(variante) { Construir(); }

TBoleto::~TBoleto() = default;

// Creates the four bands before anything is drawn, since the drawing functions dereference the
// band pointers, and builds the index last, when the controls have their names.
void TBoleto::Construir() {
    const Estilo e(variante_);
    Relatorio.PageSize = QPageSize(QPageSize::A4);
    Relatorio.Orientation = QPageLayout::Portrait;
    // 190 mm bands; 5 mm above and below, so that three sections share a page and the
    // fourth turns it.
    Relatorio.Margins = QMarginsF(10, 5, 10, 5);
    // No data set is attached to this report, so without this setting there would be no rows to
    // justify printing it.
    Relatorio.PrintIfEmpty = true;

    QRBandComprovanteEntrega = &Relatorio.addBand(rpt::BandKind::Title, 49.5);
    QRBandComprovanteEntrega->Name = QStringLiteral("QRBandComprovanteEntrega");
    // The contents are placed at fixed positions, so the band keeps its declared height; the same
    // holds for the other three.
    QRBandComprovanteEntrega->Stretch = false;
    SubRecibo = &Relatorio.addSubDetail(e.b104 ? 103.2 : e.semRegistro ? 102.7 : 97.1);
    QRSubDetail1 = &SubRecibo->detail();
    QRSubDetail1->Name = QStringLiteral("QRSubDetail1");
    QRSubDetail1->Stretch = false;
    SubRegistro = &Relatorio.addSubDetail(89.7);
    QRFichaRegistro = &SubRegistro->detail();
    QRFichaRegistro->Name = QStringLiteral("QRFichaRegistro");
    QRFichaRegistro->Stretch = false;
    // A4 less the margins leaves 287 mm. The first three default sections take 49.5 + 97.1 + 89.7
    // = 236.3 mm, so these 100 mm no longer fit under them and go to the next page.
    bandDetalhe = &Relatorio.addBand(rpt::BandKind::Summary, e.b104 ? 100.5 : 100.0);
    bandDetalhe->Name = QStringLiteral("bandDetalhe");
    bandDetalhe->Stretch = false;

    ComprovanteEntrega(*this, e);
    Ficha(*this, Tipo::Recibo, e);
    Ficha(*this, Tipo::Registro, e);
    Ficha(*this, Tipo::Compensacao, e);
    Indexar();
}

// Maps names to controls still held by the bands, so the pointers are valid as long as the report
// is. It runs once: a control added or renamed later is not found under its new name. If a name
// occurred twice, the later band's control would replace the earlier one.
void TBoleto::Indexar() {
    for (rpt::Band* b : {QRBandComprovanteEntrega, QRSubDetail1, QRFichaRegistro, bandDetalhe}) {
        for (const auto& c : b->controls()) {
            if (!c->Name.isEmpty()) controles_.insert(c->Name, c.get());
        }
    }
}

// Names are matched exactly, including case. A control missing from this variant raises an error
// naming it; call Tem first where a field exists only on some layouts.
rpt::Control& TBoleto::Controle(const QString& nome) const {
    rpt::Control* c = controles_.value(nome, nullptr);
    if (c == nullptr) throw ErroCobranca("O boleto não tem o campo " + nome.toStdString());
    return *c;
}

// The kind is checked before the cast, because a static cast to the wrong control type would
// compile and then be undefined behaviour.
rpt::Label& TBoleto::Texto(const QString& nome) const {
    rpt::Control& c = Controle(nome);
    if (c.kind() != rpt::ControlKind::Label) throw ErroCobranca("O campo " + nome.toStdString() + " do boleto não é um texto");
    return static_cast<rpt::Label&>(c);
}

// The named memos are txtInstrucoes with its suffixes and, on the bank-104 receipt, QRMemo1.
rpt::Memo& TBoleto::Memo(const QString& nome) const {
    rpt::Control& c = Controle(nome);
    if (c.kind() != rpt::ControlKind::Memo) throw ErroCobranca("O campo " + nome.toStdString() + " do boleto não é um memo");
    return static_cast<rpt::Memo&>(c);
}

// Only the compensation slip has such a control, named imgCodigoBarras3.
rpt::Bars& TBoleto::Barras(const QString& nome) const {
    rpt::Control& c = Controle(nome);
    if (c.kind() != rpt::ControlKind::Bars) throw ErroCobranca("O campo " + nome.toStdString() + " do boleto não é um código de barras");
    return static_cast<rpt::Bars&>(c);
}

rpt::PageModel TBoleto::Preparar(const QDateTime& agora) { return Relatorio.prepare(agora); }

// Returns the left edge and width in mm of each bar. When the code cannot be built the pattern is
// the word "Erro" and the result is empty, so nothing is drawn.
std::vector<std::pair<double, double>> ElementosBarras(const TcbCobCodBar& codigo, double largura) {
    const std::string padrao = codigo.GerarBarras();
    std::vector<std::pair<double, double>> barras;
    if (padrao == "Erro") return barras;
    int modulos = 0;
    // Counts the width in narrow units, 3 for a '1' and 1 for anything else. "0110" makes 8 units,
    // so a width of 40 mm gives narrow elements of 5 mm.
    for (char c : padrao) modulos += c == '1' ? 3 : 1;
    const double estreita = largura / modulos;
    // Elements alternate bar, space, bar... from the start pattern on.
    double x = 0;
    for (std::size_t i = 0; i < padrao.size(); ++i) {
        const double w = (padrao[i] == '1' ? 3 : 1) * estreita;
        // Even positions are bars, odd ones are spaces that only move x on. For "0110" over 40 mm
        // the bars are (0, 5) and (20, 15), and the final space ends at 40.
        if (i % 2 == 0) barras.emplace_back(x, w);
        x += w;
    }
    return barras;
}

}  // namespace korva::billing
