// The printed slips, read back from their page model (which text stands in which box),
// their pages, PDF files, bars read by a scanner program, pictures, print and preview.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "boleto.h"
#include "korva/billing/bancos.h"
#include "korva/billing/erros.h"
#include "platform/report/Preview.h"
#include "platform/report/Render.h"
#include "platform/ui/Form.h"
#include "titulo_json.h"

namespace {

using namespace korva::billing;
using ::testing::HasSubstr;
namespace ui = korva::platform::ui;

// Returned by Folha::Texto when no page holds the control. It differs from an empty string on
// purpose: "" means the control was placed but printed blank, while this means it was not placed
// at all, and the tables below expect both.
constexpr const char* kAusente = "<ausente>";

// FIXTURES_DIR has to be a string literal given by the build, since QStringLiteral accepts nothing
// else.
QString Fixture(const QString& nome) { return QDir(QStringLiteral(FIXTURES_DIR)).filePath(nome); }

// A fixture title of the bank with a payer, a guarantor and the assignor's address.
TcbTitulo Titulo(const std::string& banco) {
    // The code is spliced into the file name, so "237" reads banco237.json. A bank used through
    // this helper needs its own fixture; fields not overwritten below, such as the due date, come
    // from that file.
    TcbTitulo t = korva::cobranca::LerTituloJson(Fixture(QString::fromStdString("banco" + banco + ".json")).toStdString());
    t.Cedente.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
    // Digits without punctuation. Some texts print them exactly so, as in the "CNPJ:
    // 12345678000195" expected of correspondent 637, while the payer's and guarantor's numbers
    // come out masked.
    t.Cedente.NumeroCPFCGC = "12345678000195";
    t.Cedente.EnderecoCedente = "Rodovia BR-163, km 12";
    // The payer's kind picks the caption and mask of his number: tiPessoaFisica gives "CPF:
    // 123.456.789-09". The guarantor's kind is left alone here, and his 14 digits still print as a
    // CNPJ.
    t.Sacado.TipoInscricao = TTipoInscricao::tiPessoaFisica;
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Sacado.Nome = "José da Silva";
    t.Sacado.Endereco.Rua = "Rua das Flores";
    t.Sacado.Endereco.Numero = "123";
    t.Sacado.Endereco.Complemento = "Apto 4";
    t.Sacado.Endereco.Bairro = "Centro";
    t.Sacado.Endereco.Cidade = "São Paulo";
    t.Sacado.Endereco.Estado = "SP";
    t.Sacado.Endereco.CEP = "01310100";
    t.SacadoAvalista.Nome = "Garantidora Sul S.A.";
    t.SacadoAvalista.NumeroCPFCGC = "11222333000181";
    t.Instrucoes = {"Não receber após 30 dias"};
    // Amounts are set in cents and read back in Brazilian notation: 1550 becomes "15,50", 166350
    // becomes "1.663,50", and the 200 of other credits becomes the "2,00" expected in
    // txtValorMoraMultaB3.
    t.DescontoAbatimento = Currency::FromCents(1550);
    t.ValorCobrado = Currency::FromCents(166350);
    t.ValorOutrosCreditos = Currency::FromCents(200);
    return t;
}

// Reads a title from the boletos subfolder and overwrites nothing, so expectations on these titles
// depend on the fixture itself. Titulo, by contrast, replaces payer, guarantor and amounts.
TcbTitulo Completo(const char* nome) {
    return korva::cobranca::LerTituloJson(Fixture(QStringLiteral("boletos/") + QLatin1String(nome)).toStdString());
}

// Every item of every page by control name (the first one wins).
struct Folha {
    // The model is owned here and Item returns pointers into it, so the Folha must outlive them.
    // Calling Texto or Pontos on a temporary Folha is fine, because both return values.
    rpt::PageModel paginas;
    explicit Folha(rpt::PageModel m) : paginas(std::move(m)) {}
    // Pages are searched in order, so a name repeated on a later page is hidden by the first.
    // Returns null if no page has it; callers that dereference the result assert on it first.
    const rpt::PlacedItem* Item(const QString& nome) const {
        for (const rpt::Page& p : paginas.pages) {
            if (const rpt::PlacedItem* i = p.find(nome)) return i;
        }
        return nullptr;
    }
    std::string Texto(const char* nome) const {
        const rpt::PlacedItem* i = Item(QString::fromLatin1(nome));
        return i == nullptr ? kAusente : i->text.toStdString();
    }
    // Font size in points, or -1 for a missing control, a value no expected size can match, so
    // absence fails the comparison instead of crashing.
    double Pontos(const char* nome) const {
        const rpt::PlacedItem* i = Item(QString::fromLatin1(nome));
        return i == nullptr ? -1 : i->font.pointSizeF();
    }
    bool Tem(const char* nome) const { return Item(QString::fromLatin1(nome)) != nullptr; }
};

// Takes the title by non-const reference because laying out a slip can write to it:
// ChaveASBACEDeUmTituloNovo relies on the key being filled in the caller's object.
Folha Preparar(TcbTitulo& t) { return Folha(PaginasBoleto(t)); }

class Boletos : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of the suite, so that the banks are registered before a
    // title asks for one. A code that is not registered is refused, as TitulosRecusados shows with
    // 999.
    static void SetUpTestSuite() { RegistrarBancos(); }
    // In strict mode a modal form that no test handler was pushed for counts as a failure, which
    // TearDown reports. This is how a test proves that no preview opened.
    void SetUp() override { ui::ModalDriver::setStrict(true); }
    // The failures are checked before they are cleared; the other order would hide them.
    // Everything set here is shared by the whole process, so it is put back for the next test.
    void TearDown() override {
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(", ").toStdString();
        ui::ModalDriver::clear();
        ui::ModalDriver::failures().clear();
        ui::ModalDriver::setStrict(false);
        // The chooser set by ImpressaoEVisualizacaoPorOperacao captures that test's locals by
        // reference. Left installed, it would refer to dead variables in the next test that
        // prints.
        rpt::setPrinterChooser({});
    }
};

// One title and what its slip must say. The table starts from Titulo(banco), applies ajuste if
// there is one, and compares the text of the named controls; controls not listed are not checked.
struct Caso {
    const char* nome;
    const char* banco;
    std::function<void(TcbTitulo&)> ajuste;
    std::vector<std::pair<const char*, std::string>> esperado;
};

TEST_F(Boletos, CamposPorBancoNoModeloDaPagina) {
    // The slip's processing date is the day it is made, so the expected text is computed at run
    // time in the printed format. The other dates come from the fixture and are fixed.
    const std::string hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    // Control names carry their section: no suffix for the payer's receipt, 2 for the registration
    // slip, 3 for the compensation slip and Entrega for the delivery receipt. The 2 and Entrega
    // controls exist just when the title asks for those sections, hence the absent txtNossoNumero2
    // in the first case.
    const Caso casos[] = {
        {"bradesco comum", "237", nullptr,
         {{"txtCodigoBanco3", "237-2"}, {"txtNomeBanco3", "BRADESCO S.A."},
          {"lblLocalPagamento3", "Local de Pagamento (Pagável preferencialmente em qualquer Agência BRADESCO S.A.)"},
          {"txtLocalPagamento", "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"},
          {"txtNomeCedente", "FRIGORÍFICO EXEMPLO LTDA"}, {"txtEnderecoCedente3", "Rodovia BR-163, km 12"},
          {"txtDataVencimento3", "29/11/2025"}, {"txtDataDocumento3", "30/10/2025"}, {"txtDataProcessamento3", hoje},
          {"txtValorDocumento3", "2.012,33"}, {"txtEspecieMoeda3", "R$"}, {"txtAceite3", "N"},
          {"txtSacadoNome3", "JOSÉ DA SILVA"}, {"txtSacadoCPFCGC3", "CPF: 123.456.789-09"},
          {"txtSacadoRuaNumeroComplemento3", "RUA DAS FLORES, 123   APTO 4"},
          {"txtSacadoCEPBairroCidadeEstado3", "01310-100    CENTRO    SÃO PAULO    SP"},
          {"txtSacadoAvalistaNome3", "GARANTIDORA SUL S.A."}, {"txtSacadoAvalistaCPFCGC3", "CNPJ: 11.222.333/0001-81"},
          {"lblSacadoAvalista", "Sacador / Avalista "}, {"txtValorDescontoAbatimento3", "15,50"},
          {"txtValorCobrado3", "1.663,50"}, {"txtValorMoraMultaB3", "2,00"}, {"txtValorMoraMulta3", ""},
          {"lblInstrucoes3", "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)"},
          {"lblReciboSacado", "Recibo do Pagador"}, {"txtLinhaDigitavel", kAusente}, {"lblReciboPagador", kAusente},
          {"QRBandComprovanteEntrega", kAusente}, {"txtNossoNumero2", kAusente}}},
        {"bradesco pelo correspondente 229", "237", [](TcbTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = "229"; },
         {{"txtCodigoBanco", "237-2"}, {"lblLocalPagamento", "Local de Pagamento"}}},
        {"bradesco pelo Daycoval", "237", [](TcbTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = "707"; },
         {{"txtCodigoBanco3", "237-4"}, {"txtNomeCedente3", "FRIGORÍFICO EXEMPLO LTDA / BANCO DAYCOVAL S.A"},
          {"lblLocalPagamento3", "Local de Pagamento"}}},
        {"correspondente 637 com CNPJ", "237", [](TcbTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = "637"; },
         {{"txtNomeCedente", "FRIGORÍFICO EXEMPLO LTDA      CNPJ: 12345678000195"}}},
        {"sicoob: logo sem nome", "756", nullptr,
         {{"imgNomeBancoSicoob3", "756 Sicoob"}, {"txtNomeBanco3", ""}, {"imgNomeBancoItau3", kAusente},
          {"lblLocalPagamento3", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )"},
          {"txtCodigoBanco3", "756-0"}}},
        {"itaú registrado", "341", nullptr,
         {{"lblLocalPagamento", "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"},
          {"txtCarteira3", "109"}, {"txtValorDescontoAbatimento", "15,50"}, {"lblOutrasDeducoes3", "(-) Outras Deduções"}}},
        {"itaú sem registro", "341", [](TcbTitulo& t) { t.CobrancaRegistrada = 0; },
         {{"txtCarteira3", ""}, {"txtValorDescontoAbatimento3", ""}, {"txtValorCobrado", ""}, {"txtValorMoraMultaB3", ""},
          {"lblOutrasDeducoes3", ""}, {"lblOutrosAcrescimos", ""}}},
        {"hsbc registrado", "399", nullptr,
         {{"txtEspecieDocumento3", "PD"}, {"txtEspecieMoeda", "REAL"}, {"imgNomeBanco03", "399 HSBC"},
          {"txtNomeBanco3", "HSBC"}, {"txtAgenciaCodigoCedente3", "1234/12345-67"},
          {"lblLocalPagamento3", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)"}}},
        {"santander carteira 101", "033", nullptr, {{"txtCarteira3", "RCR"}, {"imgNomeBancoSantander", "033 Santander"}}},
        {"outra carteira 101", "341", [](TcbTitulo& t) { t.Carteira = "101"; }, {{"txtCarteira3", "101"}}},
        {"banco 004", "004", nullptr, {{"txtCodigoBanco3", "004-3"}, {"txtNomeBanco3", "BANCO DO NORDESTE"}}},
        {"banco 409: local como está", "409", [](TcbTitulo& t) { t.LocalPagamento = "Pagável em qualquer banco"; },
         {{"txtLocalPagamento3", "Pagável em qualquer banco"},
          {"lblLocalPagamento3", "Local de Pagamento:   Até o vencimento pagável em qualquer Banco."}}},
        {"sicredi e QI: códigos próprios", "748", nullptr, {{"txtCodigoBanco", "748-X"}}},
        {"banco 329", "329", nullptr, {{"txtCodigoBanco2", kAusente}, {"txtCodigoBanco3", "329-8"}}},
        {"sem avalista, pagador de outro tipo", "237",
         [](TcbTitulo& t) {
             // An empty guarantor name blanks the caption, name and number together, although his
             // number is still set. The controls stay on the page, so the expected text is "" and
             // not kAusente. A payer of kind tiOutro prints his number raw, with no prefix or
             // mask.
             t.SacadoAvalista.Nome.clear();
             t.Sacado.TipoInscricao = TTipoInscricao::tiOutro;
             t.Sacado.NumeroCPFCGC = "RG 12.345";
         },
         {{"lblSacadoAvalista", ""}, {"lblSacadoAvalista3", ""}, {"txtSacadoAvalistaNome3", ""},
          {"txtSacadoAvalistaCPFCGC", ""}, {"txtSacadoCPFCGC3", "RG 12.345"}}},
        {"CPF e CNPJ digitados com pontuação", "237",
         [](TcbTitulo& t) {
             // Numbers that arrive already punctuated must give the same text as bare digits, with
             // no doubled dots or dashes.
             t.Sacado.NumeroCPFCGC = "123.456.789-09";
             t.SacadoAvalista.NumeroCPFCGC = "11.222.333/0001-81";
         },
         {{"txtSacadoCPFCGC3", "CPF: 123.456.789-09"},
          {"txtSacadoAvalistaCPFCGC3", "CNPJ: 11.222.333/0001-81"}}},
        {"pagador pessoa jurídica, aceite e responsabilidade", "237",
         [](TcbTitulo& t) {
             // Three independent settings share this case: the payer's kind changes prefix and
             // mask, adSim turns the acceptance letter from "N" to "S", and responsibility "S"
             // replaces the beneficiary by the guarantor in the instruction caption.
             t.Sacado.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
             t.Sacado.NumeroCPFCGC = "11222333000181";
             t.AceiteDocumento = TAceiteDocumento::adSim;
             t.Cedente.ContaBancaria.BoletoResponsabilidade = "S";
         },
         {{"txtSacadoCPFCGC", "CNPJ: 11.222.333/0001-81"}, {"txtAceite", "S"},
          {"lblInstrucoes", "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)"}}},
        {"linha digitável no recibo", "237", [](TcbTitulo& t) { t.Cedente.LinhaDigitavelRecibPagador = "1"; },
         {{"txtLinhaDigitavel", "23791.23405 90000.000001 01012.345607 1 12800000201233"},
          {"lblReciboPagador", "Recibo Pagador"}, {"lblReciboSacado", kAusente}}},
        {"comprovante de entrega e ficha de registro", "237",
         [](TcbTitulo& t) {
             // Asking for both extra sections brings their Entrega and 2 controls into the model.
             // The registration slip still has no guarantor name: txtSacadoAvalistaNome2 stays
             // absent although the title has one.
             t.ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aSim;
             t.ImprimeFichaRegistro = TImprimeFichaRegistro::tSim;
         },
         {{"txtCodigoBancoEntrega", "237-2"}, {"txtNomeCedenteEntrega", "FRIGORÍFICO EXEMPLO LTDA"},
          {"txtValorDocumentoEntrega", "2.012,33"}, {"txtEspecieMoedaEntrega", "R$"}, {"txtSacadoNomeEntrega", "JOSÉ DA SILVA"},
          {"txtDataProcessamentoEntrega", hoje}, {"txtNumeroDocumento2", "NF 1007"}, {"txtCip2", ""},
          {"txtSacadoAvalistaNome2", kAusente}}},
        {"entrega do santander: nome sem logo", "033",
         [](TcbTitulo& t) { t.ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aSim; },
         {{"imgNomeBancoEntregaSantander", kAusente}, {"txtNomeBancoEntrega", "Santander"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh title per case, since both ajuste and the layout can change it and one case must
        // not leak into the next.
        TcbTitulo t = Titulo(c.banco);
        // A nullptr in the table makes an empty std::function, and calling one throws
        // std::bad_function_call, so it is tested first.
        if (c.ajuste) c.ajuste(t);
        const Folha f = Preparar(t);
        // EXPECT rather than ASSERT, so one run reports every wrong field of the case; the
        // control's name is added because the trace names just the case.
        for (const auto& [campo, valor] : c.esperado) EXPECT_EQ(f.Texto(campo), valor) << campo;
    }
}

TEST_F(Boletos, FontesEPosicoesQueOPreenchimentoMuda) {
    // Millimetres in one pixel at 96 dots per inch, about 0.2646. The positions below are given in
    // such pixels while the page model is in millimetres: 48 pixels are 12.7 mm.
    constexpr double px = 25.4 / 96.0;
    {
        // Bank 001 shrinks the payment place to 7 points and keeps the short caption, without the
        // "preferencialmente" remark that other banks append.
        TcbTitulo t = Titulo("001");
        const Folha f = Preparar(t);
        EXPECT_DOUBLE_EQ(f.Pontos("txtLocalPagamento3"), 7);
        EXPECT_EQ(f.Texto("lblLocalPagamento3"), "Local de Pagamento");
    }
    {
        TcbTitulo t = Titulo("004");
        t.ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aSim;
        const Folha f = Preparar(t);
        EXPECT_DOUBLE_EQ(f.Pontos("txtNomeBanco3"), 8);
        EXPECT_DOUBLE_EQ(f.Pontos("txtLocalPagamento3"), 8);
    }
    {
        TcbTitulo t = Titulo("033");
        t.ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aSim;
        EXPECT_DOUBLE_EQ(Preparar(t).Pontos("txtNomeBancoEntrega"), 15);
    }
    // Without the assignor's address the name moves under the caption, in the three slips.
    for (const bool comEndereco : {true, false}) {
        SCOPED_TRACE(comEndereco);
        TcbTitulo t = Titulo("237");
        t.ImprimeFichaRegistro = TImprimeFichaRegistro::tSim;
        // Clearing this one field is what switches the layout: the address control disappears from
        // the page and the name takes its place under the caption.
        if (!comEndereco) t.Cedente.EnderecoCedente.clear();
        const Folha f = Preparar(t);
        // Expected geometry of one slip, in pixels from the top of its band, for a title with the
        // assignor's address (com) and without it (sem).
        struct Secao {
            const char* nome;
            const char* rotulo;
            const char* endereco;
            const char* banda;
            double com[3];  // name top, name left, caption top
            double sem[3];
        };
        // In the receipt, for example, the name with an address starts at 48 from the left, beside
        // a caption at 63. Without one the name goes to 8 from the left and 71 from the top, 10
        // below the caption, which itself rises to 61.
        const Secao secoes[] = {
            {"txtNomeCedente", "lblNomeCedente", "txtEnderecoCedente", "QRSubDetail1", {61, 48, 63}, {71, 8, 61}},
            {"txtNomeCedente2", "lblNomeCedente2", "txtEnderecoCedente2", "QRFichaRegistro", {59, 48, 61}, {68, 8, 59}},
            {"txtNomeCedente3", "lblNomeCedente3", "txtEnderecoCedente3", "bandDetalhe", {63, 48, 65}, {72, 8, 61}},
        };
        for (const Secao& s : secoes) {
            const rpt::PlacedItem* nome = f.Item(QString::fromLatin1(s.nome));
            const rpt::PlacedItem* rotulo = f.Item(QString::fromLatin1(s.rotulo));
            // A missing control ends the test here, as both pointers are dereferenced below.
            ASSERT_NE(nome, nullptr);
            ASSERT_NE(rotulo, nullptr);
            // Measured from where the caption stands. The name keeps its place unless its line
            // would then reach the rule under the row: it ends 0.3 mm above it.
            const double* esperado = comEndereco ? s.com : s.sem;
            // The band's top is worked back from the caption: where it stands on the page minus
            // where it belongs in the band. With an address in the receipt that is rect.top()
            // minus 63 pixels (16.67 mm). The check therefore holds wherever the band falls on the
            // page.
            const double topoBanda = rotulo->rect.top() - esperado[2] * px;
            // Distance in millimetres from the top of the band to the rule under the row. It is 1
            // mm less in the registration slip, whose grid lies that much higher.
            const double regra = std::string(s.banda) == "QRFichaRegistro" ? 21.2 : 22.2;
            // The layout starts 10 mm from the left edge of the page, so a name at 48 pixels (12.7
            // mm) stands at 22.7 mm on the paper.
            EXPECT_NEAR(nome->rect.left() - 10, esperado[1] * px, 1e-6) << s.nome;
            // The lower of two limits wins. For the receipt without an address, 71 pixels are
            // 18.79 mm; with a line height of, say, 3.5 mm the rule allows 22.2 - 0.3 - 3.5 = 18.4
            // mm, so the name is expected at 18.4.
            EXPECT_NEAR(nome->rect.top() - topoBanda, std::min(esperado[0] * px, regra - 0.3 - nome->lineHeight), 1e-6)
                << s.nome;
            EXPECT_EQ(f.Tem(s.endereco), comEndereco) << s.banda;
        }
    }
}

TEST_F(Boletos, LinhasDeInstrucao) {
    // The lines are compared as a whole vector, so a missing, extra or reordered line fails the
    // case.
    struct CasoInstrucao {
        const char* nome;
        const char* banco;
        std::function<void(TcbTitulo&)> ajuste;
        std::vector<std::string> linhas;
    };
    // Sets what the four generated lines need, in their printing order: protest, abatement,
    // discount, interest. DataAbatimento is left out on purpose: the abatement line then falls
    // back on the due date, 29/11/2025.
    auto gerar = [](TcbTitulo& t) {
        t.GeraObsevacaoPadraoVariaveis = 1;
        t.DataProtesto = EncodeDate(2025, 12, 20);
        t.ValorAbatimento = Currency::FromCents(550);
        t.ValorDesconto = Currency::FromCents(1000);
        t.DataDesconto = EncodeDate(2025, 11, 20);
        // Large enough to need a thousands separator: 123456 cents print as "1.234,56".
        t.ValorMoraJuros = Currency::FromCents(123456);
        t.DataMoraJuros = EncodeDate(2025, 11, 30);
    };
    const CasoInstrucao casos[] = {
        {"só as do título", "237", [](TcbTitulo&) {}, {"Não receber após 30 dias"}},
        {"geradas primeiro", "237", gerar,
         {"Protestar em 20/12/2025", "Conceder abatimento de R$ 5,50 para pagamento até 29/11/2025",
          "Conceder desconto de R$ 10,00 para pagamento até 20/11/2025",
          "Cobrar juros de R$ 1.234,56 por dia de atraso para pagamento a partir de 30/11/2025", "Não receber após 30 dias"}},
        {"sem datas", "237",
         [](TcbTitulo& t) {
             // With no protest date there is no protest line. The discount and interest lines are
             // still made without their dates and just lose the closing "para pagamento" clause;
             // the abatement, which has its own date here, uses it instead of the due date.
             t.GeraObsevacaoPadraoVariaveis = 1;
             t.ValorAbatimento = Currency::FromCents(550);
             t.DataAbatimento = EncodeDate(2025, 11, 25);
             t.ValorDesconto = Currency::FromCents(1000);
             t.ValorMoraJuros = Currency::FromCents(56);
         },
         {"Conceder abatimento de R$ 5,50 para pagamento até 25/11/2025", "Conceder desconto de R$ 10,00",
          "Cobrar juros de R$ 0,56 por dia de atraso", "Não receber após 30 dias"}},
        {"banco 329: as do título primeiro", "329",
         [](TcbTitulo& t) {
             // Bank 329 turns the order round: the title's own instructions come first and the
             // generated line follows.
             t.GeraObsevacaoPadraoVariaveis = 1;
             t.DataProtesto = EncodeDate(2026, 4, 1);
         },
         {"Não receber após 30 dias", "Protestar em 01/04/2026"}},
        {"cedido ao correspondente 320", "237",
         [](TcbTitulo& t) {
             // Correspondent 320 appends three lines after the title's own, without the generation
             // flag: the notice of assignment, the assignor with his number, and his address. CNPJ
             // and CEP print as typed, with no mask.
             t.Cedente.ContaBancaria.BancoCorrespondente = "320";
             t.Cedente.RazaoSocial = "Frigorífico Exemplo Ltda";
             t.Cedente.Endereco.Rua = "Rua A";
             t.Cedente.Endereco.Numero = "10";
             t.Cedente.Endereco.CEP = "79000000";
             t.Cedente.Endereco.Bairro = "Centro";
             t.Cedente.Endereco.Cidade = "Campo Grande";
             t.Cedente.Endereco.Estado = "MS";
         },
         {"Não receber após 30 dias", "Titulo cedido fiduciariamente, não pagar diretamente a Frigorífico Exemplo Ltda",
          "Frigorífico Exemplo Ltda CNPJ: 12345678000195", "Rua A, 10 - 79000000 Centro Campo Grande MS"}},
    };
    for (const CasoInstrucao& c : casos) {
        SCOPED_TRACE(c.nome);
        TcbTitulo t = Titulo(c.banco);
        c.ajuste(t);
        // Reads the memos of the filled slip instead of the page model, so the lines are seen as
        // they were put there, before any layout or wrapping.
        const std::unique_ptr<TBoleto> b = CriarBoleto(t);
        // The receipt and the compensation slip must carry the same instructions.
        for (const char* memo : {"txtInstrucoes", "txtInstrucoes3"}) {
            std::vector<std::string> lidas;
            for (const QString& l : b->Memo(QString::fromLatin1(memo)).Lines) lidas.push_back(l.toStdString());
            EXPECT_EQ(lidas, c.linhas) << memo;
        }
    }
}

// Nine instruction lines (generated ones included) print whole on every layout, and no
// text of a slip with long names is cut or crossed by a rule; a tenth line refuses the
// slip before anything is drawn.
TEST_F(Boletos, NoveLinhasDeInstrucaoETextosDentroDasCaixas) {
    // Titles are made by functions because they come from two loaders; the five cases cover the
    // generic layout with two banks and the three variant layouts.
    struct CasoLayout {
        const char* nome;
        std::function<TcbTitulo()> titulo;
    };
    const CasoLayout casos[] = {
        {"237 (TBoleto)", [] { return Titulo("237"); }},
        {"341 (TBoleto)", [] { return Completo("completo341.json"); }},
        {"021", [] { return Completo("completo021.json"); }},
        {"104", [] { return Completo("completo104.json"); }},
        {"399 sem registro", [] { return Completo("completo399sr.json"); }},
    };
    for (const CasoLayout& c : casos) {
        SCOPED_TRACE(c.nome);
        TcbTitulo t = c.titulo();
        // Both optional sections are turned on so that their boxes are checked too. Without the
        // registration slip txtInstrucoes2 would be missing and the assertion below would stop the
        // test.
        t.ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aSim;
        t.ImprimeFichaRegistro = TImprimeFichaRegistro::tSim;
        t.GeraObsevacaoPadraoVariaveis = 1;
        // Relative to the title's own due date, as each fixture may have a different one.
        t.DataProtesto = t.DataVencimento + 15;
        t.ValorAbatimento = Currency::FromCents(550);
        t.ValorDesconto = Currency::FromCents(1000);
        t.ValorMoraJuros = Currency::FromCents(56);
        t.DataMoraJuros = t.DataVencimento + 1;
        // The fixture's own instructions would upset the count. Four generated lines (protest,
        // abatement, discount, interest) plus the five added below make exactly nine.
        t.Instrucoes.clear();
        for (int i = 1; i <= 5; ++i) {
            t.Instrucoes.push_back("Instrução " + std::to_string(i) + " do título, longa o bastante para quase encher a linha");
        }
        // Names long enough to overflow their boxes, so that the layout has to shrink or shorten
        // them. The accents also give the text its full height for the check against the rules.
        t.Sacado.Nome = "Companhia Agropecuária e Frigorífica do Vale do Rio Grande Sociedade Anônima Filial Norte";
        t.Cedente.Nome = "Cooperativa Agroindustrial dos Produtores de Carne Bovina do Centro-Oeste Brasileiro";
        const Folha f = Preparar(t);
        for (const char* memo : {"txtInstrucoes", "txtInstrucoes2", "txtInstrucoes3"}) {
            const rpt::PlacedItem* m = f.Item(QString::fromLatin1(memo));
            ASSERT_NE(m, nullptr) << memo;
            // These are the lines as laid out, so nine also means that no instruction was wrapped
            // in two. The count is asserted because last() on the next step needs a line to read.
            ASSERT_EQ(m->lines.size(), 9) << memo;
            EXPECT_EQ(m->lines.last().toStdString(), t.Instrucoes.back()) << memo;
            // textTop is the offset of the first line inside the box, so the sum is the bottom of
            // the ninth line. The 1e-6 absorbs rounding when the text fills the box exactly.
            EXPECT_LE(m->textTop + m->lines.size() * m->lineHeight, m->rect.height() + 1e-6) << memo;
        }
        // Texts are compared with the rules of their own page, since coordinates start again on
        // the next one.
        for (const rpt::Page& p : f.paginas.pages) {
            for (const rpt::PlacedItem& texto : p.items) {
                if (texto.kind != rpt::ItemKind::Text || texto.lines.isEmpty()) continue;
                const std::string nome = texto.name.toStdString() + " \"" + texto.lines.join('|').toStdString() + "\"";
                // A set clip flag means that the text did not fit and would print cut. The box
                // width and font size go into the message because they are what decides the fit.
                EXPECT_FALSE(texto.clip) << nome << " " << texto.rect.width() << " mm, " << texto.font.pointSizeF() << " pt";
                // A rule may not run through the printed lines of a text.
                const double topo = texto.rect.top() + texto.textTop;
                const double base = topo + texto.lines.size() * texto.lineHeight;
                for (const rpt::PlacedItem& regra : p.items) {
                    // Horizontal rules alone matter here; the vertical ones that separate the
                    // boxes are left out.
                    if (regra.kind != rpt::ItemKind::Line || regra.line.dy() != 0) continue;
                    const double y = regra.line.y1();
                    // A rule may graze the first or last 0.15 mm of a text. For lines from 20.0 to
                    // 23.5 mm, a rule counts as crossing between 20.15 and 23.35. The horizontal
                    // overlap uses min and max because a line may be drawn in either direction.
                    const bool cruza = y > topo + 0.15 && y < base - 0.15 &&
                                       std::min(regra.line.x1(), regra.line.x2()) < texto.rect.right() &&
                                       std::max(regra.line.x1(), regra.line.x2()) > texto.rect.left();
                    EXPECT_FALSE(cruza) << nome << " cortado pela linha em " << y << " mm";
                }
            }
        }
        // Long names shortened at a word, never through one.
        EXPECT_EQ(f.Texto("txtSacadoNomeEntrega").find("SOCIEDADE AN"), std::string::npos);
        // Payer names are printed in capitals, accents included, and the shortened name keeps its
        // beginning, so the expected head is upper-cased although the title has mixed case.
        EXPECT_THAT(f.Texto("txtSacadoNomeEntrega"), ::testing::StartsWith("COMPANHIA AGROPECUÁRIA E FRIGORÍFICA"));

        // A sixth instruction beside the four generated lines makes ten. The error must come from
        // building the pages, and its text must give both the count found and the limit.
        t.Instrucoes.push_back("Décima linha");
        EXPECT_THAT([&] { PaginasBoleto(t); },
                    ::testing::ThrowsMessage<ErroCobranca>(::testing::HasSubstr("ocupam 10 linhas e o boleto imprime no máximo 9")));
    }
}

TEST_F(Boletos, Variantes) {
    const std::string hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    // Like Caso, but starting from a complete fixture and naming the layout that the title must be
    // given.
    struct CasoVariante {
        const char* arquivo;
        TVarianteBoleto variante;
        std::function<void(TcbTitulo&)> ajuste;
        std::vector<std::pair<const char*, std::string>> esperado;
    };
    // The variants differ in which controls exist and not just in their texts. Layout 104, for
    // instance, has no txtLinhaDigitavel and prints the digit line in txtLinhaDigitavel4, while
    // 021 has logo controls and no txtNomeBanco3 at all.
    const CasoVariante casos[] = {
        {"completo021.json", TVarianteBoleto::Banco021, nullptr,
         {{"imgNomeBancoBanestes1", "021 Banestes"}, {"imgNomeBancoBanestes2", "021 Banestes"},
          {"imgNomeBancoBanestes3", "021 Banestes"}, {"imgNomeBancoEntregaBanestes", "021 Banestes"},
          {"txtNomeBanco3", kAusente}, {"txtCodigoBanco3", "021-3"}, {"txtCarteira3", "01"},
          {"lblLocalPagamento3", "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"},
          {"txtEnderecoCedente", "Rodovia BR-163, km 12 - Distrito Industrial - Campo Grande/MS"},
          {"txtEnderecoCedente2", "Rodovia BR-163, km 12 - Distrito Industrial - Campo Grande/MS"},
          {"txtEnderecoCedente3", kAusente}, {"txtNomeCedente3", "FRIGORÍFICO EXEMPLO LTDA"},
          {"txtLinhaDigitavel", "02190.12341 56700.123450 67804.021797 1 11690000167900"}}},
        {"completo104.json", TVarianteBoleto::Banco104, nullptr,
         {{"imgNomeBanco3", "104 Caixa"}, {"txtNomeBanco3", ""}, {"txtCodigoBanco", "104-0"},
          {"lblLocalPagamento3", "Local de Pagamento"}, {"lblLocalPagamentoEntrega", "Local de Pagamento"},
          {"lblInstrucoes", "Instruções (Texto de Responsabilidade do Sacador/Avalista)"},
          {"lblInstrucoes2", "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"},
          {"lblInstrucoes3", "Instruções (Texto de Responsabilidade do Sacador/Avalista)"},
          {"txtCIP3", kAusente}, {"txtEspecieMoeda3", "R$"}, {"txtLinhaDigitavel", kAusente},
          {"txtLinhaDigitavel4", "10491.23456 67000.001205 34567.890107 2 11690000167900"},
          {"QRMemo1", "SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)\n"
                      "Para pessoas com deficiência auditiva ou de fala: 0800 726 2492\n"
                      "Ouvidoria: 0800 725 7474    www.caixa.gov.br"}}},
        {"completo104.json", TVarianteBoleto::Banco104,
         [](TcbTitulo& t) {
             // Without the responsibility mark the caption names the beneficiary instead of the
             // guarantor. Setting the digit-line option to "0" does not remove txtLinhaDigitavel4
             // from this layout.
             t.Cedente.ContaBancaria.BoletoResponsabilidade.clear();
             t.Cedente.LinhaDigitavelRecibPagador = "0";
         },
         {{"lblInstrucoes2", "Instruções (Texto de Responsabilidade do Beneficiário)"},
          {"txtLinhaDigitavel4", "10491.23456 67000.001205 34567.890107 2 11690000167900"}}},
        {"completo399sr.json", TVarianteBoleto::SemRegistro, nullptr,
         {{"txtAgenciaCodigoCedente3", "1234567"}, {"txtNossoNumero3", "1234567"}, {"txtNossoNumeroEntrega", "1234567"},
          {"txtEspecieDocumento3", ""}, {"txtAceite", ""}, {"txtDataProcessamento2", ""}, {"txtCodigoBaixa3", ""},
          {"txtEspecieMoeda3", "REAL"}, {"imgNomeBanco03", "399 HSBC"}, {"imgNomeBancoReal3", kAusente},
          {"txtNomeBanco3", "HSBC"}, {"txtCarteira3", "CNR"}, {"txtParcela3", "1/3"},
          {"lblLocalPagamento3", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)"},
          {"txtNomeCedente3", "FRIGORÍFICO EXEMPLO LTDA      CNPJ: 12345678000195"},
          {"txtNomeCedenteEntrega", "FRIGORÍFICO EXEMPLO LTDA"}, {"QRLabel3", "(-) Outras Deduções"},
          {"txtCedenteRuaNumeroComplementoBairro", ""}, {"txtCIP3", kAusente}, {"txtLinhaDigitavel", kAusente}}},
        {"completo399sr.json", TVarianteBoleto::SemRegistro,
         [](TcbTitulo& t) {
             // With no instructions and no generated lines, the memo holds just what correspondent
             // 320 adds. This layout adds two lines, without the assignment notice. Empty address
             // parts leave their separators: "Rua A, 10" + ", " + " - " + three spaces gives "Rua
             // A, 10,  -    ".
             t.Parcela.clear();
             t.Cedente.Endereco.Rua = "Rua A, 10";
             t.Cedente.ContaBancaria.BancoCorrespondente = "320";
             t.Cedente.RazaoSocial = "Frigorífico Exemplo Ltda";
             t.Instrucoes.clear();
             t.GeraObsevacaoPadraoVariaveis = 0;
         },
         {{"txtParcela", ""}, {"txtCedenteRuaNumeroComplementoBairro", "Rua A, 10"},
          {"txtInstrucoes3", "Frigorífico Exemplo Ltda CNPJ: 12345678000195\nRua A, 10,  -    "}}},
    };
    for (const CasoVariante& c : casos) {
        SCOPED_TRACE(c.arquivo);
        TcbTitulo t = Completo(c.arquivo);
        if (c.ajuste) c.ajuste(t);
        // The choice of layout is checked apart from the texts, so a wrong variant shows up as
        // such and not merely as a list of differing fields.
        EXPECT_EQ(CriarBoleto(t)->Variante(), c.variante);
        const Folha f = Preparar(t);
        for (const auto& [campo, valor] : c.esperado) EXPECT_EQ(f.Texto(campo), valor) << campo;
    }
}

// The account's "Uso do Banco", bank 237's standard grouping and bank 453's account type
// reach the slip from the title file's keys.
TEST_F(Boletos, ChavesDaContaNoArquivoDoTitulo) {
    struct CasoChaves {
        // Members of the ContaBancaria object as JSON text, without the surrounding braces; they
        // are pasted into the title built below.
        const char* conta;
        std::vector<std::pair<const char*, std::string>> esperado;
    };
    // In the first case wallet 9 is padded to "009", UsoBanco 123 to seven digits, and the
    // standard rule groups the number as wallet/0001/0000001-1. In the second, account type 05 is
    // printed between the agency and the account.
    const CasoChaves casos[] = {
        {R"("Banco": "237", "CodigoAgencia": "1234", "NumeroConta": "123456", "DigitoConta": "0",
            "UsoBanco": "123", "NossoNumeroRegraPadrao": 1)",
         {{"txtNossoNumero3", "009/0001/0000001-1"}, {"txtCarteira3", "009"}, {"txtUsoBanco3", "0000123"}}},
        {R"("Banco": "453", "CodigoAgencia": "1234", "NumeroConta": "7654321", "DigitoConta": "0",
            "TipoConta": "05", "TipoContrato": "01", "NumeroContrato": "1234567", "DigitoContrato": "8")",
         {{"txtAgenciaCodigoCedente3", "1234 05.7654321-0"}}},
    };
    for (const CasoChaves& c : casos) {
        SCOPED_TRACE(c.conta);
        // The smallest title that serves both cases. The "}}" after the pasted members closes
        // ContaBancaria and Cedente, so what follows belongs to the title itself.
        const std::string json = std::string(R"({"Cedente": {"Nome": "Frigorífico Exemplo Ltda", "ContaBancaria": {)") +
                                 c.conta + R"(}}, "NossoNumero": "1", "Carteira": "9", "ValorDocumento": "100.00",
                                 "DataVencimento": "2026-12-04"})";
        TcbTitulo t = korva::cobranca::TituloDeJson(json, "titulo.json");
        const Folha f = Preparar(t);
        for (const auto& [campo, valor] : c.esperado) EXPECT_EQ(f.Texto(campo), valor) << campo;
    }
}

// The bank-code box of every section ends where the section's first rule runs, above the
// "Local de Pagamento" caption (the registration slip's grid lies 1 mm higher).
TEST_F(Boletos, CaixaDoCodigoDoBancoAcimaDoLocalDePagamento) {
    // One fixture for each layout: generic, 021, 104 and unregistered. They must ask for the
    // registration slip, or its controls with suffix 2 would be missing and the assertions would
    // fail.
    for (const char* arquivo : {"completo341.json", "completo021.json", "completo104.json", "completo399sr.json"}) {
        SCOPED_TRACE(arquivo);
        TcbTitulo t = Completo(arquivo);
        const Folha f = Preparar(t);
        for (const QString& suf : {QString(), QStringLiteral("2"), QStringLiteral("3")}) {
            SCOPED_TRACE(suf.toStdString());
            const rpt::PlacedItem* codigo = f.Item(QStringLiteral("txtCodigoBanco") + suf);
            const rpt::PlacedItem* local = f.Item(QStringLiteral("lblLocalPagamento") + suf);
            ASSERT_NE(codigo, nullptr);
            ASSERT_NE(local, nullptr);
            // Touching is allowed: the box may end exactly where the caption begins, but not below
            // it.
            EXPECT_LE(codigo->rect.bottom(), local->rect.top());
        }
    }
}

// A payer's or guarantor's CPF and CNPJ in their masks, typed with or without their
// punctuation; the alphanumeric CNPJ keeps its letters, upper-cased.
TEST_F(Boletos, CpfECnpjDoPagadorComoDigitados) {
    // A number as the user typed it, the kind declared with it, and the text expected on paper.
    struct Numero {
        TTipoInscricao tipo;
        const char* digitado;
        const char* impresso;
    };
    // The two spellings of a number must print alike. "ISENTO" cannot fill the CNPJ mask, so it is
    // kept as typed behind the prefix.
    const Numero numeros[] = {
        {TTipoInscricao::tiPessoaJuridica, "12.ABC.345/01DE-35", "CNPJ: 12.ABC.345/01DE-35"},
        {TTipoInscricao::tiPessoaJuridica, "12abc34501de35", "CNPJ: 12.ABC.345/01DE-35"},
        {TTipoInscricao::tiPessoaJuridica, "12.345.678/0001-95", "CNPJ: 12.345.678/0001-95"},
        {TTipoInscricao::tiPessoaJuridica, "12345678000195", "CNPJ: 12.345.678/0001-95"},
        {TTipoInscricao::tiPessoaJuridica, "ISENTO", "CNPJ: ISENTO"},
        {TTipoInscricao::tiPessoaFisica, "123.456.789-09", "CPF: 123.456.789-09"},
        {TTipoInscricao::tiPessoaFisica, "12345678909", "CPF: 123.456.789-09"},
    };
    for (const Numero& n : numeros) {
        SCOPED_TRACE(n.digitado);
        TcbTitulo t = Titulo("341");
        // Payer and guarantor receive the same kind and number, so one expected text serves both,
        // on the receipt and on the compensation slip.
        t.Sacado.TipoInscricao = n.tipo;
        t.Sacado.NumeroCPFCGC = n.digitado;
        t.SacadoAvalista.TipoInscricao = n.tipo;
        t.SacadoAvalista.NumeroCPFCGC = n.digitado;
        const Folha f = Preparar(t);
        EXPECT_EQ(f.Texto("txtSacadoCPFCGC3"), n.impresso);
        EXPECT_EQ(f.Texto("txtSacadoCPFCGC"), n.impresso);
        EXPECT_EQ(f.Texto("txtSacadoAvalistaCPFCGC3"), n.impresso);
        EXPECT_EQ(f.Texto("txtSacadoAvalistaCPFCGC"), n.impresso);
    }
    // A guarantor whose kind was left as it comes (a natural person) is printed by his number.
    for (const auto& [digitado, impresso] : {std::pair{"12345678000195", "CNPJ: 12.345.678/0001-95"},
                                            std::pair{"12345678909", "CPF: 123.456.789-09"}}) {
        // Here the kind stays as loaded and the length decides: 14 digits take the CNPJ mask and
        // 11 the CPF one. Going by the declared kind would label a company's number as a CPF.
        TcbTitulo t = Titulo("341");
        t.SacadoAvalista.NumeroCPFCGC = digitado;
        EXPECT_EQ(Preparar(t).Texto("txtSacadoAvalistaCPFCGC3"), impresso) << digitado;
    }
}

TEST_F(Boletos, ChaveASBACEDeUmTituloNovo) {
    TcbTitulo t = Completo("completo021.json");
    // A precondition on the fixture: if the key were already in the file, the test would not show
    // that it is computed.
    ASSERT_TRUE(t.ChaveASBACE.empty());
    const Folha f = Preparar(t);
    // The key is written into the caller's title while the pages are built, so whoever holds the
    // title can read it or save it afterwards.
    ASSERT_FALSE(t.ChaveASBACE.empty());
    for (const char* campo : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"}) {
        EXPECT_EQ(f.Texto(campo), "CHAVE ASBACE: " + t.ChaveASBACE) << campo;
    }
}

TEST_F(Boletos, EscolhaDoLayout) {
    // The bank code alone does not decide: bank 399 gets the generic layout in the first case and
    // the unregistered one in the second. Banks 021 and 104 have layouts of their own, and 341
    // uses the generic one.
    const std::pair<std::function<TcbTitulo()>, TVarianteBoleto> casos[] = {
        {[] { return Titulo("399"); }, TVarianteBoleto::Padrao},
        {[] { return Completo("completo399sr.json"); }, TVarianteBoleto::SemRegistro},
        {[] { return Titulo("104"); }, TVarianteBoleto::Banco104},
        {[] { return Titulo("021"); }, TVarianteBoleto::Banco021},
        {[] { return Titulo("341"); }, TVarianteBoleto::Padrao},
    };
    for (const auto& [titulo, variante] : casos) {
        TcbTitulo t = titulo();
        SCOPED_TRACE(t.Cedente.ContaBancaria.Banco.Codigo.str());
        EXPECT_EQ(CriarBoleto(t)->Variante(), variante);
    }
    // The generic layout refuses to fill a variant's layout.
    TcbTitulo t = Titulo("237");
    // Filling it as a generic slip would leave the controls that are particular to the variant
    // without their texts, so the call must throw instead.
    TBoleto104 outro;
    EXPECT_THROW(PrepararBoleto(t, outro), ErroCobranca);
}

TEST_F(Boletos, TitulosRecusados) {
    // conversao tells which exception must arrive: ErroConversao for text that is not a number,
    // ErroCobranca for a title that is refused.
    struct Recusa {
        const char* nossoNumero;
        const char* banco;
        const char* mensagem;
        bool conversao;
    };
    // Empty and all-zero numbers are both refused with the value quoted in brackets. "12A" fails
    // earlier, when it is converted to an integer, so its message is of another kind.
    const Recusa casos[] = {
        {"", "237", "Nosso Número em branco ou Inválido ()!", false},
        {"000", "237", "Nosso Número em branco ou Inválido (000)!", false},
        {"12A", "237", "'12A' não é um valor inteiro válido", true},
        {"1", "999", "O banco 999 não está disponível", false},
    };
    for (const Recusa& r : casos) {
        SCOPED_TRACE(r.nossoNumero);
        TcbTitulo t = Titulo("237");
        t.NossoNumero = r.nossoNumero;
        // The code is replaced after loading bank 237's fixture, so the unregistered bank 999
        // needs no file.
        t.Cedente.ContaBancaria.Banco.Codigo = r.banco;
        try {
            (void)CriarBoleto(t);
            // Reached when the title was accepted without an exception, which is a failure in all
            // these cases.
            ADD_FAILURE() << "aceito";
        } catch (const ErroConversao& e) {
            // The conversion error has its own handler, placed first, so that the flag can tell
            // the two kinds apart. An exception of another type would leave the test and be
            // reported by the framework.
            EXPECT_TRUE(r.conversao);
            EXPECT_EQ(std::string(e.what()), r.mensagem);
        } catch (const ErroCobranca& e) {
            EXPECT_FALSE(r.conversao);
            EXPECT_EQ(std::string(e.what()), r.mensagem);
        }
    }
}

TEST_F(Boletos, Paginas) {
    // The two optional sections and the page count they lead to. The compensation slip and the
    // payer's receipt are there in every case.
    struct Paginacao {
        TImprimeComprovanteEntrega entrega;
        TImprimeFichaRegistro registro;
        int paginas;
        int paginasAltas;  // the taller receipts of 104 and the unregistered layout
    };
    // The layouts part in the third row: receipt, registration slip and compensation slip still
    // fit one page in the generic and 021 layouts, but need two with the taller receipts. With the
    // delivery receipt added, they take two pages everywhere.
    const Paginacao casos[] = {
        {TImprimeComprovanteEntrega::aNao, TImprimeFichaRegistro::tNao, 1, 1},
        {TImprimeComprovanteEntrega::aSim, TImprimeFichaRegistro::tNao, 1, 1},
        {TImprimeComprovanteEntrega::aNao, TImprimeFichaRegistro::tSim, 1, 2},
        {TImprimeComprovanteEntrega::aSim, TImprimeFichaRegistro::tSim, 2, 2},
    };
    for (const char* arquivo : {"completo341.json", "completo021.json", "completo104.json", "completo399sr.json"}) {
        for (const Paginacao& c : casos) {
            SCOPED_TRACE(std::string(arquivo) + " " + std::to_string(static_cast<int>(c.entrega)) +
                         std::to_string(static_cast<int>(c.registro)));
            TcbTitulo t = Completo(arquivo);
            t.ImprimeComprovanteEntrega = c.entrega;
            t.ImprimeFichaRegistro = c.registro;
            const Folha f = Preparar(t);
            const bool alto = std::string(arquivo) == "completo104.json" || std::string(arquivo) == "completo399sr.json";
            // Asserted, since the checks below read the last page and would mean little with a
            // wrong count.
            ASSERT_EQ(f.paginas.pageCount(), alto ? c.paginasAltas : c.paginas);
            // Page sizes are in millimetres: A4 upright.
            for (const rpt::Page& p : f.paginas.pages) EXPECT_EQ(p.size, QSizeF(210, 297));
            // The compensation slip always prints whole, on the last page.
            const rpt::PlacedItem* barras = f.paginas.pages.back().find(QStringLiteral("imgCodigoBarras3"));
            ASSERT_NE(barras, nullptr);
            // The bars must end at least 5 mm above the foot of the page, at 292 mm or higher, so
            // that they are not lost in a printer's bottom margin.
            EXPECT_LE(barras->rect.bottom(), 297 - 5 + 1e-6);
            // Checked both ways: the section appears when asked for and leaves no control behind
            // when not.
            EXPECT_EQ(f.Tem("txtNomeCedenteEntrega"), c.entrega == TImprimeComprovanteEntrega::aSim);
            EXPECT_EQ(f.Tem("txtNomeCedente2"), c.registro == TImprimeFichaRegistro::tSim);
        }
    }
}

TEST_F(Boletos, BarrasExatas) {
    TcbTitulo t = Titulo("237");
    const TcbCobCodBar codigo = t.CodigoBarra();
    // Each element is a bar as a pair of left edge and width; the spaces between bars are not
    // listed.
    const auto barras = ElementosBarras(codigo, 109.8);
    // Start (2 bars), 22 digit pairs of 5 bars, stop (2 bars).
    ASSERT_EQ(barras.size(), 2u + 22u * 5u + 2u);
    // The width of one narrow element. The start takes 4 of them, each digit 9 (two wide of 3 and
    // three narrow), and the stop 5 (a wide bar, a narrow space and a narrow bar). For 44 digits
    // that is 4 + 396 + 5 = 405, or about 0.271 for a width of 109.8.
    const double estreita = 109.8 / (4 + 44 * 9 + 5);
    for (const auto& [x, w] : barras) {
        // Two widths are allowed, narrow and exactly three times narrow (about 0.813). Rounding
        // the bars one by one would break this ratio.
        EXPECT_TRUE(std::abs(w - estreita) < 1e-9 || std::abs(w - 3 * estreita) < 1e-9) << w;
    }
    // The right edge of the last bar must meet the requested width, so rounding has not built up
    // along the symbol.
    EXPECT_NEAR(barras.back().first + barras.back().second, 109.8, 1e-9);
    // A code that is not made of digit pairs yields no bars at all, rather than a partial symbol
    // that a scanner might misread.
    EXPECT_TRUE(ElementosBarras(TcbCobCodBar{"12A"}, 100).empty());
}

// Full path of a program found in the search path, or an empty string, which the caller uses to
// skip its test.
QString Programa(const char* nome) { return QStandardPaths::findExecutable(QString::fromLatin1(nome)); }

// Runs a program to its end, for up to 60 seconds, and returns its standard output; messages on
// the error channel are not included. The arguments go as a list without a shell, so paths with
// spaces need no quoting.
std::string Executar(const QString& programa, const QStringList& argumentos, int* status = nullptr) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    if (status != nullptr) *status = p.exitCode();
    return p.readAllStandardOutput().toStdString();
}

TEST_F(Boletos, BarrasDoPdfLidasPeloLeitor) {
    // The reader and the PDF rasteriser are outside programs. Without them the test is skipped and
    // not failed, as their absence says nothing about the slips.
    if (Programa("zbarimg").isEmpty() || Programa("pdftoppm").isEmpty()) {
        GTEST_SKIP() << "zbarimg ou pdftoppm ausente (tools/bootstrap instala zbar-tools e poppler-utils)";
    }
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const char* arquivo : {"completo341.json", "completo021.json", "completo104.json", "completo399sr.json"}) {
        SCOPED_TRACE(arquivo);
        TcbTitulo t = Completo(arquivo);
        t.ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aNao;
        // The barcode is taken from a copy, so that asking for it cannot change the title whose
        // pages are built next.
        const std::string esperado = TcbTitulo(t).CodigoBarra().Codigo;
        const QString pdf = pasta.filePath(QStringLiteral("b.pdf"));
        const rpt::PageModel paginas = PaginasBoleto(t);
        // The same b.pdf is written again for each fixture, and the picture after it, so the
        // folder holds one pair at a time.
        GravarArquivoPDF(paginas, pdf.toStdString());
        // The compensation slip is on the last page.
        const QString ultima = QString::number(paginas.pageCount());
        const QString prefixo = pasta.filePath(QStringLiteral("b"));
        // Renders the last page alone at 300 dots per inch. With -singlefile the output is named
        // exactly b.png, without a page number, which is the name handed to the reader below.
        Executar(Programa("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-f"),
                                        ultima, QStringLiteral("-l"), ultima, QStringLiteral("-singlefile"), pdf, prefixo});
        // Starts at a value that is not success, so a zero has to come from the run itself.
        int status = -1;
        // The order of the options matters: all symbologies are switched off first and Interleaved
        // 2 of 5 is then switched on, so no other kind can match by chance. With --raw the digits
        // come without the symbology's name.
        const std::string lido = Executar(Programa("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                                                 QStringLiteral("-Sdisable"), QStringLiteral("-Si25.enable"),
                                                                 prefixo + QStringLiteral(".png")},
                                          &status);
        EXPECT_EQ(status, 0);
        // The reader ends each symbol with a newline, so this also proves that exactly one barcode
        // was found on the page.
        EXPECT_EQ(lido, esperado + "\n");
    }
}

// Points TMPDIR at a private folder while it lives, so files written to the temporary folder can
// be listed and are removed with it. The variable belongs to the whole process, so two of these
// must be nested and not overlap otherwise.
class PastaTemporaria {
public:
    // pasta is declared before antiga_ and is thus created first, still under the old TMPDIR; the
    // old value is then saved, and the variable is changed last.
    PastaTemporaria() : antiga_(qgetenv("TMPDIR")) { qputenv("TMPDIR", pasta.path().toUtf8()); }
    // The variable is restored in the body, before the members are destroyed, so TMPDIR does not
    // name a folder that is already gone.
    ~PastaTemporaria() { qputenv("TMPDIR", antiga_); }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files); }
    QTemporaryDir pasta;

private:
    QByteArray antiga_;
};

TEST_F(Boletos, NomeDoArquivoPdf) {
    // A fixed moment makes the name predictable: 14 December 2026 at 04:21:07 becomes
    // 14122026042107, day first and with no separators.
    const QDateTime quando(QDate(2026, 12, 14), QTime(4, 21, 7));
    struct Nome {
        const char* nossoNumero;
        const char* documento;
        const char* arquivo;
    };
    // The name is "Tit", the bank's number, the document number and the time. Characters outside
    // plain letters, digits, hyphen and underscore turn into "_", one each: "../../etc/x" becomes
    // "______etc_x", so it cannot lead out of the folder, and "ã" gives a single "_".
    const Nome casos[] = {
        {"123", "456", "Tit12345614122026042107.pdf"},
        {"123/1", "../../etc/x", "Tit123_1______etc_x14122026042107.pdf"},
        {"12 3", "NF-1_ã", "Tit12_3NF-1__14122026042107.pdf"},
    };
    for (const Nome& c : casos) {
        TcbTitulo t;
        t.NossoNumero = c.nossoNumero;
        t.NumeroDocumento = c.documento;
        EXPECT_EQ(NomeArquivoPDF(t, quando), c.arquivo);
    }
}

TEST_F(Boletos, GerarPdfGravaSoParaODono) {
    PastaTemporaria tmp;
    TcbTitulo t = Completo("completo341.json");
    // Starts with an old line to show that the vector is replaced and not appended to: below it
    // must hold exactly five lines, beginning with the protest.
    std::vector<std::string> mensagem{"linha antiga"};
    const std::string caminho = GerarPDF(t, "X", "", mensagem);
    EXPECT_EQ(QFileInfo(QString::fromStdString(caminho)).absolutePath(), QDir(tmp.pasta.path()).absolutePath());
    // The name is compared up to the document number; the time stamp after it depends on when the
    // test runs.
    EXPECT_THAT(caminho, HasSubstr("/Tit12345678NF_1004-1"));
    struct stat st {};
    ASSERT_EQ(::stat(caminho.c_str(), &st), 0);
    // Read and write for the owner and nothing for group or others, since the slip holds the
    // payer's name, address and tax number.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile arquivo(QString::fromStdString(caminho));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The signature at the start of a PDF, which shows that real content was written and not an
    // empty file.
    EXPECT_TRUE(arquivo.read(5) == "%PDF-");
    ASSERT_EQ(mensagem.size(), 5u);
    EXPECT_EQ(mensagem.front(), "Protestar em 25/08/2025");
    EXPECT_EQ(mensagem.back(), "Não receber após 30 dias do vencimento");

    // A file already there with other rights is replaced and narrowed.
    ::chmod(caminho.c_str(), 0644);
    const std::string outro = GerarPDF(t, "", "A", mensagem);
    // The stamp in the name goes down to the second, so both calls give the same path when they
    // fall within one second. The rights of the replaced file are checked in that case.
    if (outro == caminho) {
        ASSERT_EQ(::stat(caminho.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(Boletos, TituloRecusadoNaoGravaArquivo) {
    PastaTemporaria tmp;
    TcbTitulo t = Completo("completo341.json");
    // Zero is refused as a bank number, so the title fails before there is a slip to write.
    t.NossoNumero = "0";
    std::vector<std::string> mensagem;
    EXPECT_THROW(GerarPDF(t, "I", "", mensagem), ErroCobranca);
    // A refused title must leave nothing behind, not even an empty or half-written file.
    EXPECT_TRUE(tmp.Arquivos().isEmpty()) << tmp.Arquivos().join(", ").toStdString();
}

TEST_F(Boletos, ImpressaoEVisualizacaoPorOperacao) {
    PastaTemporaria tmp;
    int escolhas = 0;
    const QString impresso = tmp.pasta.filePath(QStringLiteral("impresso.pdf"));
    // Stands in for the printer dialog: it counts how often it is asked and sends the print to a
    // PDF file. Returning true goes on with the printing; returning false, as at the end of this
    // test, makes Imprimir return false.
    rpt::setPrinterChooser([&](QPrinter& p) {
        ++escolhas;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(impresso);
        return true;
    });
    TcbTitulo t = Titulo("237");
    std::vector<std::string> mensagem;

    // These operations write the file without printing or showing it.
    for (const char* operacao : {"X", "", "A"}) {
        GerarPDF(t, operacao, "", mensagem);
    }
    EXPECT_EQ(escolhas, 0);  // strict modal driver: a preview would have failed the test

    GerarPDF(t, "Imprimir", "", mensagem);
    EXPECT_EQ(escolhas, 1);
    EXPECT_TRUE(QFileInfo(impresso).size() > 0);

    int paginas = 0;
    QString titulo;
    // Pushed before the call because the preview is modal: GerarPDF does not return until the form
    // is closed, and this handler is what closes it. The page count and caption are read while the
    // form still exists.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto* viewer = f.findChild<rpt::ReportPreview*>();
        // If no viewer is found the count stays 0 and the comparison with 1 below fails, without a
        // null pointer being used.
        if (viewer != nullptr) paginas = viewer->pageCount();
        titulo = f.Caption();
        f.Close();
    });
    GerarPDF(t, "V", "", mensagem);
    EXPECT_EQ(paginas, 1);
    // The window title keeps the payer's name as typed, unlike the slip, which prints it in
    // capitals.
    EXPECT_EQ(titulo.toStdString(), "Cobrança - NF 1007  BRADESCO S.A. - Sacado: José da Silva");

    EXPECT_TRUE(Imprimir(t));
    // The count of 2 shows that Imprimir asks for the printer through the same chooser as the
    // "Imprimir" operation.
    EXPECT_EQ(escolhas, 2);
    rpt::setPrinterChooser([](QPrinter&) { return false; });
    EXPECT_FALSE(Imprimir(t));
}

TEST_F(Boletos, Imagens) {
    TcbTitulo t = Titulo("237");
    const QImage boleto = ImagemBoleto(t);
    // An A4 page at 96 dots per inch: 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 = 1122.5,
    // rounded to 794 by 1123.
    EXPECT_EQ(boleto.size(), QSize(794, 1123));
    // One bit per pixel: pure black and white.
    EXPECT_EQ(boleto.depth(), 1);
    const QImage ficha = ImagemFichaCompensacao(t);
    // The compensation slip alone, at full page width; 404 pixels are about 107 mm at the same
    // resolution.
    EXPECT_EQ(ficha.size(), QSize(794, 404));
    EXPECT_EQ(ficha.depth(), 1);

    // An unregistered bank-399 title is drawn on the generic layout: its caption is not
    // the unregistered one's.
    TcbTitulo hsbc = Completo("completo399sr.json");
    const QImage generico = ImagemBoleto(hsbc);
    // The generic slip is filled directly, because CriarBoleto would choose the unregistered
    // layout for this title.
    TBoleto referencia;
    PrepararBoleto(hsbc, referencia);
    // The reference takes the same resolution and black-and-white conversion as the picture under
    // test. The comparison is pixel by pixel, so another dither mode would differ even with the
    // same layout.
    const QImage esperado =
        rpt::pageImage(referencia.Preparar().pages.front(), kDpiImagemBoleto).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    EXPECT_TRUE(generico == esperado);
}

}  // namespace
