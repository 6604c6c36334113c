// The fills: the title's texts written into the slip's fields, bank by bank.

#include <QDate>
#include <algorithm>
#include <optional>

#include "boleto.h"
#include "korva/billing/bancos.h"
#include "korva/billing/erros.h"
#include "korva/billing/rotinas.h"
#include "platform/report/Metrics.h"

namespace korva::billing {

namespace {

// The bytes are read as UTF-8, so the accents in names and messages survive only if the title's
// strings are kept in that encoding.
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Maiusculas(const std::string& s) { return Q(s).toUpper(); }
QString Valor(Currency v) { return Q(FormatarValor(v)); }
// A zero or negative amount gives an empty text, so the box stays blank for the payer instead of
// showing a zero.
QString ValorPositivo(Currency v) { return v > Currency() ? Valor(v) : QString(); }
QString Data(TDateTime d) { return Q(FormatarData(d)); }
QString Hoje() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

// Millimetres per pixel at 96 dots per inch. The positions in Cedente are design pixels while the
// labels are placed in millimetres: 61 pixels become about 16.1 mm.
constexpr double kPx = 25.4 / 96.0;
// The instruction memo's nine design lines: what a title may print, generated lines included.
constexpr int kLinhasInstrucao = 9;

// A postal code typed with its punctuation, as its digits: the mask puts the hyphen back,
// and a separator left in would take a digit's place. Anything else is printed as given.
std::string DigitosDe(const std::string& texto) {
    // "12345-678" gives "12345678", while "1234A" comes back exactly as typed because one foreign
    // character ends the loop. An empty text stays empty.
    std::string digitos;
    for (const char c : texto) {
        if (c >= '0' && c <= '9') digitos += c;
        else if (c != '.' && c != '-' && c != '/' && c != ' ') return texto;
    }
    return digitos;
}

// An empty number, or one whose value is zero, makes no slip; one that is no number fails
// in the conversion.
void VerificarNossoNumero(const std::string& nossoNumero) {
    const std::string_view nn = Aparar(nossoNumero);
    std::string_view digitos = nn;
    // One leading sign is tolerated and left out of both tests below: "+12" passes, "-" alone
    // fails as no number, and "-0" counts as zero.
    if (!digitos.empty() && (digitos.front() == '-' || digitos.front() == '+')) digitos.remove_prefix(1);
    if (!nn.empty() && (digitos.empty() || digitos.find_first_not_of("0123456789") != std::string_view::npos)) {
        throw ErroConversao("'" + nossoNumero + "' não é um valor inteiro válido");
    }
    // By now the text is either empty or made of digits, so finding nothing but zeros means the
    // value is zero. "000" is refused here and "0010" passes.
    if (nn.empty() || digitos.find_first_not_of('0') == std::string_view::npos) {
        throw ErroCobranca("Nosso Número em branco ou Inválido (" + nossoNumero + ")!");
    }
}

// One fill of one slip from one title. It keeps references to both, so they must outlive it, and
// holds the texts that several sections share so that receipt, registration slip and clearance
// slip print the same values.
class Preenchimento {
public:
    // The bank and correspondent codes are copied here and drive every later choice. A change to
    // them in the title after construction would not be seen by the fill.
    Preenchimento(TcbTitulo& t, TBoleto& b)
        : t_(t), b_(b), v_(b.Variante()), banco_(t.Cedente.ContaBancaria.Banco.Codigo.str()),
          correspondente_(t.Cedente.ContaBancaria.BancoCorrespondente) {}

    // Meant to run once per object: Instrucoes appends to instrucoes_ without clearing it, so a
    // second run would double the lines.
    void Executar();

private:
    void VerificarInstrucoes() const;
    void AjustarTextos() const;
    bool Padrao() const { return v_ == TVarianteBoleto::Padrao; }
    bool B021() const { return v_ == TVarianteBoleto::Banco021; }
    bool B104() const { return v_ == TVarianteBoleto::Banco104; }
    bool SemRegistro() const { return v_ == TVarianteBoleto::SemRegistro; }
    // True for bank 399 when CobrancaRegistrada is 0, that is, for a title of that bank without
    // registration. Read it by this test and not by its name.
    bool Nao399Registrado() const { return banco_ == "399" && t_.CobrancaRegistrada == 0; }

    // Fields are found by name at run time, and most names are a base plus a section suffix: none
    // for the receipt, "2" for registration, "3" for clearance, "Entrega" for delivery. Renaming a
    // label in the layout therefore breaks the fill without a compile error.
    rpt::Label& L(const QString& nome) const { return b_.Texto(nome); }
    void Escrever(const QString& nome, const QString& texto) const { L(nome).Caption = texto; }
    // Clears the text as well as disabling the label, so nothing from an earlier fill is left
    // behind if the label is enabled again.
    void Esconder(const QString& nome) const {
        rpt::Label& l = L(nome);
        l.Caption.clear();
        l.Enabled = false;
    }

    // The bar code is built on first use and kept, so the digitable line on the receipt, the one
    // on the clearance slip and the bars all come from the same code.
    const TcbCobCodBar& Codigo() {
        if (!codigo_) codigo_ = t_.CodigoBarra();
        return *codigo_;
    }

    void TextosDeTrabalho();
    void Instrucoes();
    QStringList LinhasGeradas() const;
    void Identidade(TSecaoBoleto& secao, bool entrega);
    void LegendaLocal(TSecaoBoleto& secao);
    QString CodigoBanco() const;
    void Entrega();
    void Ficha(TSecaoBoleto& secao, const QString& suf);
    void Cedente(const QString& suf);
    QString NomeCedente(bool entrega, const QString& suf) const;
    QString DocumentoSacado() const;
    QString DocumentoAvalista() const;

    TcbTitulo& t_;
    TBoleto& b_;
    TVarianteBoleto v_;
    std::string banco_;
    std::string correspondente_;
    // Set by TextosDeTrabalho, passed to FormatarBoleto and only then written to labels. The class
    // itself never puts text in especie_ or usoBanco_; cip_ is the one that does not go through
    // that call.
    std::string agenciaCodigo_, nossoNumero_, carteira_, especie_, usoBanco_, cip_;
    QStringList instrucoes_;
    // Empty until Executar has looked the name up; Identidade needs it, so no section may be
    // filled before that.
    std::string nomeBanco_;
    std::optional<TcbCobCodBar> codigo_;
};

void Preenchimento::TextosDeTrabalho() {
    const TcbCedente& c = t_.Cedente;
    // Bank 399 prints the beneficiary code alone on the standard and unregistered layouts.
    // Elsewhere the agency goes in front: agency "1234" and code "567890" give "1234/567890".
    const bool soCedente = SemRegistro() ? Nao399Registrado() || banco_ == "399" : Padrao() && banco_ == "399";
    agenciaCodigo_ = soCedente ? c.CodigoCedente : c.ContaBancaria.CodigoAgencia + "/" + c.CodigoCedente;
    // The check digit is joined with a hyphen only when the account asks for it, and never for an
    // unregistered title of bank 399 on the SemRegistro layout. Number "123" with digit "4" prints
    // as "123-4".
    const bool comDigito = c.ContaBancaria.ImprimirDigitoBoleto == 1 && !(SemRegistro() && Nao399Registrado());
    nossoNumero_ = comDigito ? t_.NossoNumero + "-" + t_.CalcularDigitoNossoNumero() : t_.NossoNumero;
    carteira_ = t_.Carteira;
    especie_.clear();
    usoBanco_.clear();
    cip_ = c.ContaBancaria.CIP;
}

QStringList Preenchimento::LinhasGeradas() const {
    QStringList linhas;
    // Any flag value but 1 means no generated lines at all, whatever dates and amounts the title
    // holds.
    if (t_.GeraObsevacaoPadraoVariaveis != 1) return linhas;
    auto real = [](Currency v) { return "R$ " + Valor(v); };
    if (t_.DataProtesto != 0) linhas << "Protestar em " + Data(t_.DataProtesto);
    // A date of 0 means not set. The rebate line must name a limit, so it falls back to the due
    // date; the discount and interest lines below drop their date wording instead.
    if (t_.ValorAbatimento != Currency()) {
        linhas << "Conceder abatimento de " + real(t_.ValorAbatimento) + " para pagamento até " +
                      Data(t_.DataAbatimento != 0 ? t_.DataAbatimento : t_.DataVencimento);
    }
    if (t_.ValorDesconto != Currency()) {
        linhas << (t_.DataDesconto != 0
                       ? "Conceder desconto de " + real(t_.ValorDesconto) + " para pagamento até " + Data(t_.DataDesconto)
                       : "Conceder desconto de " + real(t_.ValorDesconto));
    }
    if (t_.ValorMoraJuros != Currency()) {
        linhas << (t_.DataMoraJuros != 0 ? "Cobrar juros de " + real(t_.ValorMoraJuros) +
                                               " por dia de atraso para pagamento a partir de " + Data(t_.DataMoraJuros)
                                         : "Cobrar juros de " + real(t_.ValorMoraJuros) + " por dia de atraso");
    }
    return linhas;
}

void Preenchimento::Instrucoes() {
    QStringList proprias;
    for (const std::string& l : t_.Instrucoes) proprias << Q(l);
    // Generated lines normally come before the title's own; on the standard layout of bank 329 the
    // own lines lead. The order changes only what is read first, since all lines count towards the
    // memo's limit.
    const bool propriasPrimeiro = Padrao() && banco_ == "329";
    if (propriasPrimeiro) instrucoes_ << proprias;
    instrucoes_ << LinhasGeradas();
    if (!propriasPrimeiro) instrucoes_ << proprias;
    // With correspondent 320 the assignment notice, the beneficiary and its address close the
    // list, also after the own lines. They take up room too: four generated lines plus these three
    // leave two of the nine for the title's own text, if none of them wraps.
    if (correspondente_ == "320" && !B021()) {
        const TcbCedente& c = t_.Cedente;
        const TcbEndereco& e = c.Endereco;
        const QString endereco = Q(e.Rua + ", " + e.Numero + " - " + e.CEP.str() + " " + e.Bairro + " " + e.Cidade +
                                   " " + e.Estado.str());
        // The unregistered layout leaves out the notice of assignment but still names the
        // beneficiary and its address.
        if (!SemRegistro()) instrucoes_ << "Titulo cedido fiduciariamente, não pagar diretamente a " + Q(c.RazaoSocial);
        instrucoes_ << Q(c.RazaoSocial + " CNPJ: " + c.NumeroCPFCGC) << endereco;
    }
}

// Chooses between logo and printed bank name for one section and sets the name's size.
// LegendaLocal may read the name label's caption, so this has to run first.
void Preenchimento::Identidade(TSecaoBoleto& secao, bool entrega) {
    // Every logo is switched off first, so a slip filled before for another bank cannot show two.
    for (auto& [codigo, logo] : secao.Logos) logo->Enabled = false;
    // Tells whether the section has a logo for the code, which lets the caller keep the name when
    // there is none.
    auto mostrarLogo = [&](const std::string& codigo) {
        bool achou = false;
        for (auto& [c, logo] : secao.Logos) {
            if (c == codigo) logo->Enabled = achou = true;
        }
        return achou;
    };
    // This layout always carries the 021 logo, whatever the title's bank, and its name label is
    // left untouched.
    if (B021()) {
        mostrarLogo("021");
        return;
    }
    rpt::Label& nome = *secao.NomeBanco;
    nome.Caption = Q(nomeBanco_);
    auto fonte = [&](double pt) { nome.Font.setPointSizeF(pt); };
    if (B104()) {
        if (banco_ == "104") {
            mostrarLogo("104");
            nome.Caption.clear();
            if (!entrega) fonte(15);
        } else {
            fonte(10);
        }
        return;
    }
    if (SemRegistro()) {
        if (banco_ == "399" || banco_ == "356") mostrarLogo(banco_);
        if (banco_ == "033") fonte(15);
        else if (banco_ == "004") fonte(8);
        else if (banco_ == "748") nome.Font = rpt::reportFont(10, true);
        else fonte(10);
        return;
    }
    // Has to come before the list below, which also holds 033: on the delivery receipt this bank
    // is shown by name and without a logo.
    if (entrega && banco_ == "033") {
        fonte(15);
        return;
    }
    // Banks whose logo stands in place of the name. Adding a code here changes nothing visible
    // unless the section also has a logo under that code.
    static const char* const kLogoSemNome[] = {"033", "246", "212", "748", "341", "653", "707",
                                               "224", "756", "643", "329", "604", "457"};
    for (const char* c : kLogoSemNome) {
        if (banco_ != c) continue;
        // The delivery receipt has no logo for 707 and 224: the name stays in its place.
        if (mostrarLogo(banco_)) nome.Caption.clear();
        return;
    }
    // These two banks show logo and name together, the name in the size the layout gives it.
    if (banco_ == "399" || banco_ == "356") {
        mostrarLogo(banco_);
        return;
    }
    fonte(banco_ == "004" ? 8 : 10);
}

void Preenchimento::LegendaLocal(TSecaoBoleto& secao) {
    if (B021()) return;
    QString texto;
    if (B104()) {
        texto = QStringLiteral("Local de Pagamento");
    } else if (banco_ == "341") {
        texto = QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
    } else if (banco_ == "399") {
        texto = QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
    } else if (banco_ == "409") {
        texto = QStringLiteral("Local de Pagamento:   Até o vencimento pagável em qualquer Banco.");
    } else if (banco_ == "001" || banco_ == "329" ||
               (banco_ == "237" && (correspondente_ == "229" || correspondente_ == "707"))) {
        texto = QStringLiteral("Local de Pagamento");
    } else {
        texto = "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + secao.NomeBanco->Caption + ")";
    }
    secao.LocalPagamento->Caption = texto;
}

QString Preenchimento::CodigoBanco() const {
    const QString simples = Q(banco_ + "-" + t_.Cedente.ContaBancaria.Banco.Digito());
    // These two layouts return before the special cases, so they print the bank's calculated digit
    // even for 237, 748 and 329.
    if (B021() || B104()) return simples;
    // The digit after 237 here depends on the correspondent bank, so it cannot come from
    // Banco.Digito(), which knows only the bank itself.
    if (banco_ == "237" && correspondente_ == "229") return QStringLiteral("237-2");
    if (banco_ == "237" && correspondente_ == "707") return QStringLiteral("237-4");
    if (banco_ == "748") return QStringLiteral("748-X");
    if (banco_ == "329") return QStringLiteral("329-8");
    return simples;
}

// The order of the tests decides what follows the name. The 021 layout prints it bare except on
// the registration slip, correspondent 707 is added on every other section, delivery included, and
// the tax number comes last and never on the delivery receipt.
QString Preenchimento::NomeCedente(bool entrega, const QString& suf) const {
    const TcbCedente& c = t_.Cedente;
    QString nome = Maiusculas(c.Nome);
    if (B021() && suf != QStringLiteral("2")) return nome;
    if (correspondente_ == "707") return nome + " / BANCO DAYCOVAL S.A";
    if (entrega) return nome;
    // The unregistered layout adds the tax number whenever there is one; the other layouts do so
    // only for correspondent 637.
    if (SemRegistro() ? !c.NumeroCPFCGC.empty() : correspondente_ == "637" && !c.NumeroCPFCGC.empty()) {
        return nome + "      CNPJ: " + Q(c.NumeroCPFCGC);
    }
    return nome;
}

QString Preenchimento::DocumentoSacado() const {
    const TcbPessoa& s = t_.Sacado;
    switch (s.TipoInscricao) {
        case TTipoInscricao::tiPessoaFisica: return "CPF: " + Q(FormatarCPF(s.NumeroCPFCGC));
        case TTipoInscricao::tiPessoaJuridica: return "CNPJ: " + Q(FormatarCNPJ(s.NumeroCPFCGC));
        // A payer of another kind has no mask to follow, so the number is printed as typed and
        // without a label.
        case TTipoInscricao::tiOutro: break;
    }
    return Q(s.NumeroCPFCGC);
}

// The guarantor's number with the mask of its own kind: a CPF (a natural person's number of
// at most eleven places) or else a CNPJ.
QString Preenchimento::DocumentoAvalista() const {
    const TcbPessoa& a = t_.SacadoAvalista;
    std::size_t lugares = 0;
    // Counts digits and letters and skips punctuation, so "123.456.789-09" measures eleven places
    // with or without its mask. A number of fourteen places is printed as a CNPJ even if the kind
    // says natural person.
    for (const char c : a.NumeroCPFCGC) lugares += (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (a.TipoInscricao != TTipoInscricao::tiPessoaJuridica && lugares <= 11) return "CPF: " + Q(FormatarCPF(a.NumeroCPFCGC));
    return "CNPJ: " + Q(FormatarCNPJ(a.NumeroCPFCGC));
}

void Preenchimento::Entrega() {
    rpt::Band& banda = *b_.QRBandComprovanteEntrega;
    // Anything but an explicit yes turns the whole band off and leaves its labels unwritten.
    if (t_.ImprimeComprovanteEntrega != TImprimeComprovanteEntrega::aSim) {
        banda.Enabled = false;
        return;
    }
    banda.Enabled = true;
    Identidade(b_.Entrega, true);
    LegendaLocal(b_.Entrega);
    b_.Entrega.CodigoBanco->Caption = CodigoBanco();
    // Bank 409 prints the payment place in the case it was typed in, on the standard and
    // unregistered layouts only. Ficha follows the same rule, so change both together.
    const bool localComoEsta = banco_ == "409" && !B021() && !B104();
    Escrever("txtLocalPagamentoEntrega", localComoEsta ? Q(t_.LocalPagamento) : Maiusculas(t_.LocalPagamento));
    Escrever("txtDataVencimentoEntrega", Data(t_.DataVencimento));
    Escrever("txtNomeCedenteEntrega", NomeCedente(true, QStringLiteral("Entrega")));
    Escrever("txtAgenciaCodigoCedenteEntrega", Q(agenciaCodigo_));
    Escrever("txtNumeroDocumentoEntrega", Q(t_.NumeroDocumento));
    Escrever("txtDataProcessamentoEntrega", Hoje());
    Escrever("txtNossoNumeroEntrega", Q(nossoNumero_));
    Escrever("txtEspecieMoedaEntrega", banco_ == "399" && (Padrao() || SemRegistro()) ? QStringLiteral("REAL") : QStringLiteral("R$"));
    Escrever("txtValorDocumentoEntrega", Valor(t_.ValorDocumento));
    Escrever("txtSacadoNomeEntrega", Maiusculas(t_.Sacado.Nome));
}

// Writes the beneficiary's name and address and moves the labels to suit: with an address the name
// shares its row with a second line, without one it takes the row alone.
void Preenchimento::Cedente(const QString& suf) {
    rpt::Label& nome = L("txtNomeCedente" + suf);
    nome.Caption = NomeCedente(false, suf);
    // This layout has its own address labels, on the receipt alone, and nothing on it is moved.
    if (SemRegistro()) {
        if (suf.isEmpty()) {
            Escrever(QStringLiteral("txtCedenteRuaNumeroComplementoBairro"), Q(t_.Cedente.Endereco.Rua));
            Escrever(QStringLiteral("txtCedenteCEPEstado"), Q(t_.Cedente.Endereco.Complemento));
        }
        return;
    }
    rpt::Label& endereco = L("txtEnderecoCedente" + suf);
    rpt::Label& rotulo = L("lblNomeCedente" + suf);
    // Row of the position tables below: 0 receipt, 1 registration slip, 2 clearance slip.
    const int secao = suf.isEmpty() ? 0 : suf == QStringLiteral("2") ? 1 : 2;
    // The clearance slip of the 021 layout never shows the address, even when the title has one.
    const bool semEndereco = t_.Cedente.EnderecoCedente.empty() || (B021() && secao == 2);
    if (!semEndereco) {
        // Per section, in design pixels: name top, name left, address top, caption top.
        static const int kCom[3][4] = {{61, 48, 74, 63}, {59, 48, 72, 61}, {63, 48, 76, 65}};
        endereco.Caption = Q(t_.Cedente.EnderecoCedente);
        endereco.Enabled = true;
        nome.Top = kCom[secao][0] * kPx;
        nome.Left = kCom[secao][1] * kPx;
        endereco.Top = kCom[secao][2] * kPx;
        rotulo.Top = kCom[secao][3] * kPx;
    } else {
        // Per section, in design pixels: name top, name left, caption top. The name moves left to
        // pixel 8, into the space freed beside it.
        static const int kSem[3][3] = {{71, 8, 61}, {68, 8, 59}, {72, 8, 61}};
        endereco.Caption.clear();
        endereco.Enabled = false;
        // The right edge must be taken before Left changes, so that the name grows leftwards and
        // still ends where it did. A name at 12.7 mm and 100 mm wide ends at 112.7; moved to about
        // 2.1 mm it becomes about 110.6 mm wide.
        const double direita = nome.Left + nome.Width;
        nome.Top = kSem[secao][0] * kPx;
        nome.Left = kSem[secao][1] * kPx;
        nome.Width = direita - nome.Left;
        rotulo.Top = kSem[secao][2] * kPx;
    }
    // The name's line ends above the rule under the row (22.2 mm, one less on the
    // registration slip): lower, it would sit on it.
    const double regra = secao == 1 ? 21.2 : 22.2;
    nome.Top = std::min(nome.Top, regra - 0.3 - rpt::lineHeightMm(nome.Font));
}

// Fills one of the three sections; the suffix picks its labels and also the parts that belong to
// one section alone, such as the bars on "3".
void Preenchimento::Ficha(TSecaoBoleto& secao, const QString& suf) {
    const bool registro = suf == QStringLiteral("2"), compensacao = suf == QStringLiteral("3");
    Identidade(secao, false);
    LegendaLocal(secao);
    secao.CodigoBanco->Caption = CodigoBanco();

    rpt::Label& local = L("txtLocalPagamento" + suf);
    local.Caption = Padrao() || SemRegistro() ? (banco_ == "409" ? Q(t_.LocalPagamento) : Maiusculas(t_.LocalPagamento))
                                              : Maiusculas(t_.LocalPagamento);
    // The size is set again on each fill because AjustarTextos shortens this text and does not
    // shrink it. The other two layouts keep the size of their design.
    if (Padrao() || B021()) local.Font.setPointSizeF(Padrao() && banco_ == "001" ? 7 : 8);
    Escrever("txtDataVencimento" + suf, Data(t_.DataVencimento));
    Cedente(suf);
    Escrever("txtAgenciaCodigoCedente" + suf, Q(agenciaCodigo_));

    const bool avalista = t_.Cedente.ContaBancaria.BoletoResponsabilidade == "S";
    if (B104()) {
        Escrever("lblInstrucoes" + suf, avalista ? (registro ? QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista.)")
                                                             : QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)"))
                                                 : QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)"));
    } else {
        Escrever("lblInstrucoes" + suf,
                 avalista ? QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)")
                          : QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)"));
    }
    Escrever("txtDataDocumento" + suf, Data(t_.DataDocumento));
    Escrever("txtNumeroDocumento" + suf, Q(t_.NumeroDocumento));
    if (Padrao() || B021()) {
        // The CIP labels do not follow the base-plus-suffix pattern: the one on the registration
        // slip is spelled txtCip2, so each name is picked explicitly.
        Escrever(suf.isEmpty() ? QStringLiteral("txtCIP") : registro ? QStringLiteral("txtCip2") : QStringLiteral("txtCIP3"), Q(cip_));
    }

    const bool nao399 = Nao399Registrado();
    QString especie = Q(especie_);
    // For bank 399 this overrides whatever especie_ holds: "PD" as a rule, and blank for an
    // unregistered title on the SemRegistro layout, where acceptance and processing date are
    // blanked as well.
    if ((Padrao() || SemRegistro()) && banco_ == "399") especie = SemRegistro() && nao399 ? QString() : QStringLiteral("PD");
    Escrever("txtEspecieDocumento" + suf, especie);
    const bool semDados = SemRegistro() && nao399;
    Escrever("txtAceite" + suf, semDados ? QString() : t_.AceiteDocumento == TAceiteDocumento::adSim ? QStringLiteral("S") : QStringLiteral("N"));
    Escrever("txtDataProcessamento" + suf, semDados ? QString() : Hoje());
    Escrever("txtNossoNumero" + suf, Q(nossoNumero_));
    Escrever("txtUsoBanco" + suf, Q(usoBanco_));

    // An unregistered title of bank 341 on the standard layout prints no portfolio and none of the
    // adjustment amounts; further down, two of the captions beside those amounts are blanked too.
    const bool itauSemRegistro = Padrao() && banco_ == "341" && t_.CobrancaRegistrada == 0;
    QString carteira = Q(carteira_);
    // Compares the portfolio as it stands after FormatarBoleto, not the one in the title. Only 101
    // of bank 033 is replaced by letters.
    if ((Padrao() || SemRegistro()) && banco_ == "033" && carteira_ == "101") carteira = QStringLiteral("RCR");
    if (itauSemRegistro) carteira.clear();
    Escrever("txtCarteira" + suf, carteira);
    Escrever("txtEspecieMoeda" + suf, banco_ == "399" && (Padrao() || SemRegistro()) ? QStringLiteral("REAL") : QStringLiteral("R$"));
    Escrever("txtQuantidadeMoeda" + suf, QString());
    Escrever("txtValorMoeda" + suf, QString());
    Escrever("txtValorDocumento" + suf, Valor(t_.ValorDocumento));
    // The same list goes to every section; its length was checked before any section was written.
    b_.Memo("txtInstrucoes" + suf).Lines = instrucoes_;

    if (itauSemRegistro) {
        for (const char* campo : {"txtValorDescontoAbatimento", "txtValorCobrado", "txtValorMoraMultaB", "lblOutrasDeducoes",
                                  "lblOutrosAcrescimos"}) {
            Escrever(QString::fromLatin1(campo) + suf, QString());
        }
    } else {
        Escrever("txtValorDescontoAbatimento" + suf, ValorPositivo(t_.DescontoAbatimento));
        Escrever("txtValorCobrado" + suf, ValorPositivo(t_.ValorCobrado));
        Escrever("txtValorMoraMultaB" + suf, ValorPositivo(t_.ValorOutrosCreditos));
    }
    Escrever("txtValorDescontoAbatimentoB" + suf, QString());
    Escrever("txtValorMoraMulta" + suf, QString());

    const TcbEndereco& e = t_.Sacado.Endereco;
    Escrever("txtSacadoNome" + suf, Maiusculas(t_.Sacado.Nome));
    Escrever("txtSacadoCPFCGC" + suf, DocumentoSacado());
    Escrever("txtSacadoRuaNumeroComplemento" + suf, Maiusculas(e.Rua + ", " + e.Numero + "   " + e.Complemento));
    Escrever("txtSacadoCEPBairroCidadeEstado" + suf,
             Maiusculas(FormatarMascara("00000-000;0; ", DigitosDe(e.CEP.str())) + "    " + e.Bairro + "    " + e.Cidade + "    " + e.Estado.str()));
    // The write-off code repeats the title number, except for unregistered titles of bank 399 on
    // these two layouts, where it stays blank.
    const bool semBaixa = (Padrao() || SemRegistro()) && nao399;
    Escrever("txtCodigoBaixa" + suf, semBaixa ? QString() : Q(nossoNumero_));

    // The registration slip gets no guarantor fields. Elsewhere the name decides: without one the
    // caption goes blank too, and a tax number on its own is not printed.
    if (!registro) {
        const TcbPessoa& a = t_.SacadoAvalista;
        if (!a.Nome.empty()) {
            Escrever("txtSacadoAvalistaNome" + suf, Maiusculas(a.Nome));
            Escrever("txtSacadoAvalistaCPFCGC" + suf, DocumentoAvalista());
        } else {
            Escrever("lblSacadoAvalista" + suf, QString());
            Escrever("txtSacadoAvalistaNome" + suf, QString());
            Escrever("txtSacadoAvalistaCPFCGC" + suf, QString());
        }
    }
    if (SemRegistro()) Escrever("txtParcela" + suf, Q(t_.Parcela));
    if (B021()) {
        // The receipt's label ends in "1" here, unlike its other labels, which have no suffix.
        Escrever("txtChaveASBACE" + (suf.isEmpty() ? QStringLiteral("1") : suf), "CHAVE ASBACE: " + Q(t_.ChaveASBACE));
    }

    // Only the receipt varies here: the 104 layout always shows the digitable line, under a name
    // ending in 4, the unregistered one never does, and the others follow the beneficiary's
    // setting.
    if (suf.isEmpty()) {
        if (B104()) {
            Escrever(QStringLiteral("txtLinhaDigitavel4"), Q(Codigo().LinhaDigitavel()));
        } else if (!SemRegistro()) {
            // Both branches set all three labels, so the two receipt titles never show together
            // and a slip filled again for another beneficiary keeps nothing from the previous one.
            if (t_.Cedente.LinhaDigitavelRecibPagador == "1") {
                rpt::Label& linha = L(QStringLiteral("txtLinhaDigitavel"));
                linha.Caption = Q(Codigo().LinhaDigitavel());
                linha.Enabled = true;
                L(QStringLiteral("lblReciboPagador")).Enabled = true;
                L(QStringLiteral("lblReciboPagador")).Caption = QStringLiteral("Recibo Pagador");
                L(QStringLiteral("lblReciboSacado")).Enabled = false;
            } else {
                Esconder(QStringLiteral("txtLinhaDigitavel"));
                Esconder(QStringLiteral("lblReciboPagador"));
                L(QStringLiteral("lblReciboSacado")).Enabled = true;
            }
        }
    }
    if (compensacao) {
        const TcbCobCodBar& codigo = Codigo();
        Escrever(QStringLiteral("txtLinhaDigitavel3"), Q(codigo.LinhaDigitavel()));
        rpt::Bars& barras = b_.Barras(QStringLiteral("imgCodigoBarras3"));
        // The bars are worked out for the width of their box, so changing that width in the layout
        // changes what is drawn.
        barras.Elements = ElementosBarras(codigo, barras.Width);
    }
}

// Everything that can refuse the title by its number, instructions or bank comes first and writes
// nothing to the slip's labels. The sections follow, and the fitting of texts comes last.
void Preenchimento::Executar() {
    VerificarNossoNumero(t_.NossoNumero);
    TextosDeTrabalho();
    FormatarBoleto(t_, agenciaCodigo_, nossoNumero_, carteira_, especie_, usoBanco_, RegistroBancos());
    Instrucoes();
    VerificarInstrucoes();
    // The report title names the bank: a code without rules fails here, before anything prints.
    nomeBanco_ = t_.Cedente.ContaBancaria.Banco.Nome();
    if (SemRegistro()) {
        b_.Relatorio.Title = Q("Cobrança - " + t_.NumeroDocumento + " - " + nomeBanco_ + " - Sacado: " + t_.Sacado.Nome);
    } else {
        b_.Relatorio.Title = Q(" Cobrança - " + t_.NumeroDocumento + "  " + nomeBanco_ + " - Sacado: " + t_.Sacado.Nome);
    }
    // The ASBACE key comes with the bar code: build it before its labels are written.
    if (B021()) Codigo();

    Entrega();
    Ficha(b_.Recibo, QString());
    // The sub-report and its band are switched as a pair, in both directions, so the choice made
    // for one title does not carry over to the next fill.
    if (t_.ImprimeFichaRegistro != TImprimeFichaRegistro::tSim) {
        b_.SubRegistro->Enabled = false;
        b_.QRFichaRegistro->Enabled = false;
    } else {
        b_.SubRegistro->Enabled = true;
        b_.QRFichaRegistro->Enabled = true;
        Ficha(b_.Registro, QStringLiteral("2"));
    }
    Ficha(b_.Compensacao, QStringLiteral("3"));
    // Must stay last: it measures final captions in final fonts and widths, and the sections above
    // still change all three.
    AjustarTextos();
}

// Lines the memo cannot hold would be left out without a word, the title's own last one
// first: a title whose instructions (generated lines included, long lines counted as the
// lines they wrap into) pass the memo's nine lines makes no slip.
void Preenchimento::VerificarInstrucoes() const {
    const rpt::Memo& memo = b_.Memo(QStringLiteral("txtInstrucoes"));
    int linhas = 0;
    // Eight instructions of which two wrap into two lines make ten, so the title is refused. The
    // measure is taken with the receipt's memo, and the other sections print the same list, so
    // their memos must not be narrower or use a larger font.
    for (const QString& l : instrucoes_) linhas += static_cast<int>(rpt::metrics::wrap(memo.Font, l, memo.Width).size());
    if (linhas > kLinhasInstrucao) {
        throw ErroCobranca("As instruções do título " + IdentificarTitulo(t_) + " ocupam " + std::to_string(linhas) +
                           " linhas e o boleto imprime no máximo " + std::to_string(kLinhasInstrucao) +
                           " (as linhas geradas de protesto, abatimento, desconto e juros contam)");
    }
}

// Each text inside its box. A name, an address or a place wider than its box is shortened
// at a word (a letter cut in half reads as another name); any other text (codes, the
// digitable line, amounts, captions) must print whole, so its font is made smaller.
void Preenchimento::AjustarTextos() const {
    // Compared as prefixes, so one entry covers a field in every section: txtSacadoNome also
    // matches txtSacadoNome2 and txtSacadoNomeEntrega. A new field for free text must be added
    // here, or it will be shrunk instead of shortened.
    static const QStringList kEncurtar = {
        QStringLiteral("txtSacadoNome"), QStringLiteral("txtNomeCedente"), QStringLiteral("txtEnderecoCedente"),
        QStringLiteral("txtSacadoRuaNumeroComplemento"), QStringLiteral("txtSacadoCEPBairroCidadeEstado"),
        QStringLiteral("txtSacadoAvalistaNome"), QStringLiteral("txtLocalPagamento"),
        QStringLiteral("txtCedenteRuaNumeroComplementoBairro"), QStringLiteral("txtCedenteCEPEstado")};
    constexpr double kFolga = 0;
    for (rpt::Band* banda : {b_.QRBandComprovanteEntrega, b_.QRSubDetail1, b_.QRFichaRegistro, b_.bandDetalhe}) {
        for (const auto& controle : banda->controls()) {
            // The kind is tested before the cast below, which has no check of its own. Disabled
            // labels are left as they are.
            if (controle->kind() != rpt::ControlKind::Label || !controle->Enabled) continue;
            auto& l = static_cast<rpt::Label&>(*controle);
            if (l.Caption.isEmpty() || l.Width <= 0 || rpt::textWidthMm(l.Font, l.Caption) <= l.Width + kFolga) continue;
            const bool encurtar = std::any_of(kEncurtar.begin(), kEncurtar.end(),
                                              [&](const QString& n) { return l.Name.startsWith(n); });
            if (encurtar) {
                QString texto = l.Caption;
                while (rpt::textWidthMm(l.Font, texto) > l.Width + kFolga) {
                    const qsizetype espaco = texto.trimmed().lastIndexOf(QLatin1Char(' '));
                    // Drops the last word on each pass, and once a single word is left, its last
                    // letter: "MARIA DA SILVA" becomes "MARIA DA", then "MARIA", then "MARI". The
                    // text gets shorter each time, so the loop ends.
                    texto = espaco > 0 ? texto.left(espaco).trimmed() : texto.left(texto.size() - 1);
                }
                l.Caption = texto;
            } else {
                // Goes down a quarter point at a time: a text at 8 points that fits from 7.4 down
                // ends at 7.25. At 4 points the loop stops whether or not the text fits, so the
                // size never goes much below what can be read.
                while (l.Font.pointSizeF() > 4 && rpt::textWidthMm(l.Font, l.Caption) > l.Width + kFolga) {
                    l.Font.setPointSizeF(l.Font.pointSizeF() - 0.25);
                }
            }
        }
    }
}

}  // namespace

void PrepararBoleto(TcbTitulo& titulo, TBoleto& boleto) {
    // The parameter type also admits the other layouts' slips, so the variant is checked at run
    // time. The functions below take their own slip type and need no such test.
    if (boleto.Variante() != TVarianteBoleto::Padrao) throw ErroCobranca("PrepararBoleto recebeu um boleto de outro layout");
    Preenchimento(titulo, boleto).Executar();
}

// The fill is a temporary that lives for this one call, so no working text passes from one title
// to the next.
void PrepararBoleto021(TcbTitulo& titulo, TBoleto021& boleto) { Preenchimento(titulo, boleto).Executar(); }
void PrepararBoleto104(TcbTitulo& titulo, TBoleto104& boleto) { Preenchimento(titulo, boleto).Executar(); }
void PrepararBoletoSemRegistro(TcbTitulo& titulo, TBoletoSemRegistro& boleto) { Preenchimento(titulo, boleto).Executar(); }

}  // namespace korva::billing
