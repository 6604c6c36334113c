// The slip model: defaults, the bank code's writer, cut texts, Assign, the owning title
// list, the enumerations and the value types.

#include <gtest/gtest.h>

#include "apoio.h"
#include "korva/billing/erros.h"
#include "korva/billing/modelo.h"

namespace korva::billing {
namespace {

// Fixes what a title holds before anything is filled in. Several defaults are not the first member
// of their enumeration, edRecibo for instance has ordinal 27, so they have to be set explicitly;
// zeroing the object would not give them.
TEST(TcbTitulo, ValoresIniciais) {
    const TcbTitulo t;
    EXPECT_EQ(t.TipoOcorrencia, TTipoOcorrencia::toRemessaRegistrar);
    EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(t.AceiteDocumento, TAceiteDocumento::adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, TImprimeComprovanteEntrega::aNao);
    EXPECT_EQ(t.ImprimeFichaRegistro, TImprimeFichaRegistro::tNao);
    EXPECT_EQ(t.EspecieDocumento, TEspecieDocumento::edRecibo);
    EXPECT_EQ(t.EmissaoBoleto, TEmissaoBoleto::ebClienteEmite);
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t.CobrancaRegistrada, 1);
    EXPECT_EQ(t.GeraObsevacaoPadraoVariaveis, 0);
    // Zero is the date's unset value and, as a day count, 30 December 1899.
    EXPECT_EQ(t.DataVencimento, 0);
    EXPECT_EQ(t.ValorDocumento, Currency{});
    EXPECT_TRUE(t.Instrucoes.empty());
    EXPECT_TRUE(t.OcorrenciaOriginal.empty());
    EXPECT_EQ(t.Cedente.TipoInscricao, TTipoInscricao::tiPessoaFisica);
    EXPECT_EQ(t.Sacado.TipoInscricao, TTipoInscricao::tiPessoaFisica);
    EXPECT_EQ(t.SacadoAvalista.TipoInscricao, TTipoInscricao::tiPessoaFisica);
    EXPECT_FALSE(t.Cedente.Cedente7posicoes);
    EXPECT_EQ(t.Cedente.ContaBancaria.ImprimirDigitoBoleto, 0);

    // A new collection starts out as a return file in the CNAB 400 layout, with no titles.
    const TcbCobranca cobranca;
    EXPECT_EQ(cobranca.LayoutArquivo, TLayoutArquivo::laCNAB400);
    EXPECT_EQ(cobranca.TipoMovimento, TTipoMovimento::tmRetorno);
    EXPECT_EQ(cobranca.Titulos.Count(), 0);
}

TEST(TcbBanco, CodigoEDigito) {
    // Written on the left, kept on the right. Blanks are trimmed and the code is brought to three
    // digits: " 41 " becomes "041", and "12345" keeps its last three, "345". "000" counts as no
    // bank and is kept as empty.
    const std::pair<const char*, const char*> codigos[] = {
        {"1", "001"}, {"0001", "001"}, {"000", ""}, {"", ""}, {"12345", "345"}, {"237", "237"}, {" 41 ", "041"},
    };
    for (const auto& [escrito, guardado] : codigos) {
        TcbBanco b;
        b.Codigo = escrito;
        EXPECT_EQ(b.Codigo.str(), guardado) << escrito;
    }
    // The expected digits agree with modulo 11 under weights 2, 3, 4 from the right. For 237: 14 +
    // 9 + 8 = 31, remainder 9, digit 2. For 104: 8 + 0 + 4 = 12, remainder 1, and the resulting 10
    // is written as 0. Without a code there is no digit.
    const std::pair<const char*, const char*> digitos[] = {
        {"237", "2"}, {"001", "9"}, {"104", "0"}, {"341", "7"}, {"", ""},
    };
    for (const auto& [codigo, digito] : digitos) {
        TcbBanco b;
        b.Codigo = codigo;
        EXPECT_EQ(b.Digito(), digito) << codigo;
    }
}

TEST(TcbEndereco, EstadoECepCortados) {
    TcbEndereco e;
    // Texts that are too long are cut at assignment and raise no error: the state to two
    // characters, the CEP to eight.
    e.Estado = "SPX";
    e.CEP = "123456789";
    EXPECT_EQ(e.Estado.str(), "SP");
    EXPECT_EQ(e.CEP.str(), "12345678");
    e.CEP = "01452-002";  // punctuated: its digits, not its first eight characters
    EXPECT_EQ(e.CEP.str(), "01452002");
    e.CEP = "CEP 01452";  // anything else as it came, for the writers to refuse
    EXPECT_EQ(e.CEP.str(), "CEP 0145");
    // In UTF-8 these three letters take five bytes. A cut after two bytes would leave just "É",
    // and one after three would split the second letter.
    e.Estado = "ÉÃO";  // characters, not bytes
    EXPECT_EQ(e.Estado.str(), "ÉÃ");
}

TEST(Assign, CopiaOTituloSalvoOQueFica) {
    // Nearly every value in the source is distinct and differs from the default, so a field copied
    // into the wrong place, or not copied, shows up below.
    TcbTitulo origem = teste::Titulo("237", {.Ag = "1234", .Cc = "99", .Corr = "422", .AgCorr = "55",
                                             .Ced = "123", .DCed = "4", .Cart = "9", .NN = "77",
                                             .Julian = "0745"});
    origem.ChaveASBACE = "chave";
    origem.Instrucoes = {"linha 1", "linha 2"};
    origem.Cedente.IdentificacaoEmpresa = "empresa";
    origem.Cedente.CodigoEmpresaBanco = "555";
    origem.Cedente.Cedente7posicoes = true;
    auto& conta = origem.Cedente.ContaBancaria;
    conta.CIP = "130";
    conta.BoletoResponsabilidade = "S";
    conta.ImprimirDigitoBoleto = 1;
    conta.NossoNumeroRegraPadrao = 1;
    conta.NumeroContaCorrespondente = "8";
    origem.Sacado.Nome = "Pagador";
    origem.Sacado.Endereco.Estado = "RS";
    origem.TipoIdentificadorBoleto = 7;

    // The target gets values of its own in some of the fields that Assign leaves alone. With them
    // the test can tell "kept" from "cleared", which an empty target could not show.
    TcbTitulo destino;
    destino.DataJuliana = "própria";
    destino.Cedente.ContaBancaria.BancoCorrespondente = "própria";
    destino.Cedente.ContaBancaria.CIP = "própria";
    destino.Cedente.CodigoEmpresaBanco = "própria";
    destino.Assign(origem);

    EXPECT_EQ(destino.NossoNumero, "77");
    EXPECT_EQ(destino.Carteira, "9");
    // Compared with the source and not with a constant, because date and value come from the
    // helper that builds the title.
    EXPECT_EQ(destino.DataVencimento, origem.DataVencimento);
    EXPECT_EQ(destino.ValorDocumento, origem.ValorDocumento);
    EXPECT_EQ(destino.Instrucoes, origem.Instrucoes);
    EXPECT_EQ(destino.TipoIdentificadorBoleto, 7);
    EXPECT_EQ(destino.Sacado.Nome, "Pagador");
    EXPECT_EQ(destino.Sacado.Endereco.Estado.str(), "RS");
    EXPECT_EQ(destino.Cedente.CodigoCedente, "123");
    EXPECT_TRUE(destino.Cedente.Cedente7posicoes);
    EXPECT_EQ(destino.Cedente.ContaBancaria.Banco.Codigo.str(), "237");
    EXPECT_EQ(destino.Cedente.ContaBancaria.CodigoAgencia, "1234");
    // Not copied: the target keeps its own.
    EXPECT_EQ(destino.DataJuliana, "própria");
    // Not set in the target before the call, so its default must still be there although the
    // source holds "chave". The other empty and zero expectations below work the same way. A field
    // that Assign starts to copy has to move from this half of the test to the one above.
    EXPECT_EQ(destino.ChaveASBACE, "");
    EXPECT_EQ(destino.Cedente.CodigoEmpresaBanco, "própria");
    EXPECT_EQ(destino.Cedente.IdentificacaoEmpresa, "");
    const auto& copiada = destino.Cedente.ContaBancaria;
    EXPECT_EQ(copiada.BancoCorrespondente, "própria");
    EXPECT_EQ(copiada.CodigoAgenciaCorrespondente, "");
    EXPECT_EQ(copiada.NumeroContaCorrespondente, "");
    EXPECT_EQ(copiada.CIP, "própria");
    EXPECT_EQ(copiada.BoletoResponsabilidade, "");
    EXPECT_EQ(copiada.ImprimirDigitoBoleto, 0);
    EXPECT_EQ(copiada.NossoNumeroRegraPadrao, 0);
}

TEST(TcbTitulo, InstrucoesCopiadasParaAListaDoTitulo) {
    TcbTitulo t;
    // The address is taken before the assignment: assigning must fill the title's own list, so
    // that a pointer or reference to it held elsewhere stays valid.
    const std::vector<std::string>* propria = &t.Instrucoes;
    std::vector<std::string> outra{"a", "b"};
    t.Instrucoes = outra;
    // Changed after the assignment; the title must still have two lines, which shows that it
    // shares nothing with the other list.
    outra.push_back("c");
    EXPECT_EQ(&t.Instrucoes, propria);
    EXPECT_EQ(t.Instrucoes, (std::vector<std::string>{"a", "b"}));
}

// Adds no members. It differs from its base in type alone, which is what the searches by type
// below need.
struct TituloDerivado : TcbTitulo {};

TEST(TcbTituloList, DonaDosTitulos) {
    TcbTituloList lista;
    TcbTitulo meu;
    meu.NossoNumero = "1";
    EXPECT_EQ(lista.Add(meu), 0);
    meu.NossoNumero = "mudou";
    EXPECT_EQ(lista[0].NossoNumero, "1");  // Add keeps a copy
    // The search goes by address and not by content, so the local title is not found although a
    // copy of it was added.
    EXPECT_EQ(lista.IndexOf(&meu), -1);

    auto entregue = std::make_unique<TituloDerivado>();
    // Taken before the move, since afterwards `entregue` is empty. The list owns the object from
    // then on, and the test uses this pointer only as an identity.
    TcbTitulo* ponteiro = entregue.get();
    // Inserting at 0 pushes the earlier copy to position 1, the order on which the searches below
    // depend.
    lista.Insert(0, std::move(entregue));
    EXPECT_EQ(lista.IndexOf(ponteiro), 0);  // Insert keeps the object itself
    EXPECT_EQ(&lista.GetItem(0), ponteiro);
    EXPECT_EQ(lista.Count(), 2);

    // The first argument asks for the exact type, the second is where the search starts. The list
    // is now derived, base: an exact search for the base passes over position 0 and gives 1, an
    // inexact one accepts the derived title and gives 0. A start equal to Count finds nothing and
    // gives -1, without an exception.
    EXPECT_EQ(lista.FindInstanceOf<TituloDerivado>(true, 0), 0);
    EXPECT_EQ(lista.FindInstanceOf<TituloDerivado>(true, 1), -1);
    EXPECT_EQ(lista.FindInstanceOf<TcbTitulo>(true, 0), 1);
    EXPECT_EQ(lista.FindInstanceOf<TcbTitulo>(false, 0), 0);
    EXPECT_EQ(lista.FindInstanceOf<TcbTitulo>(false, lista.Count()), -1);

    auto substituto = std::make_unique<TcbTitulo>();
    substituto->NossoNumero = "2";
    // Replaces the title at 1 and leaves the count as it is; the list takes over the new object.
    lista.SetItem(1, std::move(substituto));
    EXPECT_EQ(lista[1].NossoNumero, "2");

    // Returns the position the title had, here 0, and the one behind it moves up. A title that is
    // not in the list gives -1 and changes nothing.
    EXPECT_EQ(lista.Remove(ponteiro), 0);
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.Remove(&meu), -1);

    // One title is left, so 0 is the only valid index. For Insert the limit is one higher: a
    // position equal to Count appends, as the last call shows, and anything beyond it throws.
    EXPECT_THROW(lista.GetItem(1), ErroCobranca);
    EXPECT_THROW(lista.GetItem(-1), ErroCobranca);
    EXPECT_THROW(lista.SetItem(5, std::make_unique<TcbTitulo>()), ErroCobranca);
    EXPECT_THROW(lista.Insert(3, std::make_unique<TcbTitulo>()), ErroCobranca);
    lista.Insert(1, std::make_unique<TcbTitulo>());  // at the end
    EXPECT_EQ(lista.Count(), 2);
}

TEST(Enumeracoes, OrdinaisENomes) {
    // The ordinals are fixed as numbers, so a member inserted in the middle or moved fails here
    // even if its name is right. The last ordinal is one less than the table's size: 30 for 31
    // names, 70 for 71.
    EXPECT_EQ(NomesMembros<TEspecieDocumento>::nomes.size(), 31u);
    EXPECT_EQ(static_cast<int>(TEspecieDocumento::edDuplicataMercantil), 9);
    EXPECT_EQ(static_cast<int>(TEspecieDocumento::edRecibo), 27);
    EXPECT_EQ(static_cast<int>(TEspecieDocumento::edWarrant), 30);
    EXPECT_EQ(NomesMembros<TTipoOcorrencia>::nomes.size(), 71u);
    // The border inside the enumeration: 13 is the last of the remittance members and 14 the first
    // of the return members.
    EXPECT_EQ(static_cast<int>(TTipoOcorrencia::toRemessaOutrasOcorrencias), 13);
    EXPECT_EQ(static_cast<int>(TTipoOcorrencia::toRetornoRegistroConfirmado), 14);
    EXPECT_EQ(static_cast<int>(TTipoOcorrencia::toRetornoOutrasOcorrencias), 70);
    EXPECT_EQ(static_cast<int>(TEmissaoBoleto::ebBancoNaoReemite), 3);
    EXPECT_EQ(static_cast<int>(TTipoMovimento::tmOutro), 4);
    // The name tables follow the members one for one.
    for (std::size_t i = 0; i < 71; ++i) {
        const auto membro = static_cast<TTipoOcorrencia>(i);
        // There and back through the name: a name missing from the table, or standing there twice,
        // would bring at least one member back as something else.
        EXPECT_EQ(MembroPorNome<TTipoOcorrencia>(NomeMembro(membro)), membro);
    }
    EXPECT_EQ(NomeMembro(TTipoOcorrencia::toRetornoAcertoDepositaria), "toRetornoAcertoDepositaria");
    EXPECT_EQ(NomeMembro(TEspecieDocumento::edDuplicataMercantialIndicacao), "edDuplicataMercantialIndicacao");
    // An unknown name gives an empty optional and no exception, so callers have to test the
    // result.
    EXPECT_EQ(MembroPorNome<TEspecieDocumento>("edNada"), std::nullopt);
}

TEST(Currency, QuatroCasas) {
    // The raw value counts ten-thousandths, so 100.00 is 1'000'000. Point and comma both serve as
    // the decimal mark, and -0.0001 is the smallest step.
    EXPECT_EQ(Currency::Parse("100.00")->Raw(), 1'000'000);
    EXPECT_EQ(Currency::Parse("1234,5")->Raw(), 12'345'000);
    EXPECT_EQ(Currency::Parse("-0.0001")->Raw(), -1);
    EXPECT_EQ(Currency::Parse("7")->Raw(), 70'000);
    // Refused, not repaired: a fifth decimal is not rounded away, and a second comma is not taken
    // as a thousands mark.
    for (const char* ruim : {"", "1.23456", "1,2,3", "abc", "1e3", "--1", "."}) {
        EXPECT_FALSE(Currency::Parse(ruim).has_value()) << ruim;
    }
    // Two of the four decimals are dropped by rounding: 12'345 is 123.45 cents and gives 123,
    // 12'350 is 123.5 cents and gives 124.
    EXPECT_EQ(Currency::FromRaw(12'345).Cents(), 123);   // 1,2345
    EXPECT_EQ(Currency::FromRaw(12'350).Cents(), 124);   // halves away from zero
    EXPECT_EQ(Currency::FromRaw(-12'350).Cents(), -124);
    // In binary the sum is slightly above 0.3; rounding to four decimals brings it to exactly
    // 3'000.
    EXPECT_EQ(Currency::FromDouble(0.1 + 0.2).Raw(), 3'000);
    EXPECT_EQ(FormatarValor(Currency::FromCents(123456789)), "1.234.567,89");
    // The whole part is zero and carries no sign of its own, so the minus has to be written
    // separately.
    EXPECT_EQ(FormatarValor(Currency::FromCents(-5)), "-0,05");
    EXPECT_EQ(FormatarValor(Currency{}), "0,00");
}

TEST(TDateTime, Datas) {
    // A date is a count of days from 30 December 1899. 7 October 1997, the base of the bar code's
    // due-date factor, is day 35710.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1997, 10, 7), 35710);
    EXPECT_EQ(EncodeDate(2010, 1, 1), 40179);
    // The fraction is the time of day, here 18:00, and does not affect the printed date.
    EXPECT_EQ(FormatarData(EncodeDate(2025, 2, 22) + 0.75), "22/02/2025");
    // A day that the month does not have is refused and not carried over into March.
    EXPECT_THROW(EncodeDate(2025, 2, 30), ErroConversao);
}

TEST(TcbTitulo, ModuloHsbc) {
    const TcbTitulo t;
    // The results are the sum of the three texts, read and written with a decimal comma: 1,5 + 2 +
    // 3 = 6,5, and 10 - 2,25 + 0 = 7,75. A text that is no number throws, whereas Currency::Parse
    // returns an empty optional.
    EXPECT_EQ(t.ModuloHsbc("1,5", "2", "3"), "6,5");
    EXPECT_EQ(t.ModuloHsbc("10", "-2,25", "0"), "7,75");
    EXPECT_THROW(t.ModuloHsbc("x", "1", "1"), ErroConversao);
}

}  // namespace
}  // namespace korva::billing
