// The rules of the 27 banks: check digit, free field, bar code and digitable line of every
// variant, the printed texts, names, file operations and the input each bank refuses.
// Expected values were worked out from the published rules of each bank, apart from the
// engine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apoio.h"
#include "korva/billing/erros.h"
#include "korva/billing/regras.h"

namespace korva::billing {
namespace {

using teste::Dados;
using teste::RegistroNoDia;
using teste::Titulo;
using ::testing::HasSubstr;

// One row of kCasos: the title to build and the four results worked out for it. They are compared
// as text, so leading zeros count and a digit may be a letter.
struct CasoBanco {
    // Labels the row in the test's name, after NomeDoCaso has replaced its spaces and brackets; it
    // plays no part in the rules.
    const char* nome;
    const char* banco;
    // Designated initialisers have to follow the order in which Dados declares its fields, or the
    // row does not compile. Fields left out take the defaults there, Reg = 1 among them, so the
    // rows for unregistered collection say .Reg = 0 outright.
    Dados dados;
    // Text rather than a number, because a bank may answer a letter or two digits. For 237 the
    // weights 2 to 7 run from the right over the two-digit carteira and the eleven-digit number:
    // carteira 09 gives 9 x 7 = 63 and number 1 adds 2; 65 leaves 10 on division by 11, and 11 -
    // 10 = 1. Number 2 gives 67, remainder 1, written P; number 7 gives 77, remainder 0, written
    // 0. Bank 021 answers two digits, such as 91.
    const char* digito;
    // 25 characters whose split differs from bank to bank. For 237, 1234090000000000101234560 is
    // agency 1234, carteira 09, number 00000000001, account 0123456 and a closing 0. For 399 the
    // account and its digit share seven places: 54321 with digit 7 becomes 5432107, while under
    // correspondent 637 the account 654321 with digit 7 fills them as 6543217.
    const char* campoLivre;
    // 44 digits: bank, currency 9, check digit, due-date factor, value in cents and free field. In
    // the first row these are 001, 9, 7, 1021, 0000123456 and the 25 characters of campoLivre.
    // Factor and value repeat down the table because Titulo gives its titles one due date and one
    // amount.
    const char* codigo;
    // The same digits regrouped for typing, with a modulo 10 digit closing the first three groups
    // and the bar code's check digit alone in fourth place. In the first row 0019 and 00000 are
    // weighted 2, 1, 2 and so on from the right: 9 x 1 + 1 x 2 = 11, and 9 is missing to reach 20,
    // hence 00190.00009.
    const char* linha;
};

// name, bank, title fields, nosso-número digit, free field, bar code, digitable line
const CasoBanco kCasos[] = {
    {"001 convenio de 7 (nosso numero de 17)", "001", {.Ag = "3456", .Conv = "1234567", .Ced = "12345678", .Cart = "18", .NN = "12345678901"},
     "0", "0000000000001234567890118",
     "00197102100001234560000000000001234567890118", "00190.00009 00000.001230 45678.901187 7 10210000123456"},
    {"001 convenio de 6 (nosso numero de 11)", "001", {.Ag = "3456", .Conv = "123456", .Ced = "87654321", .Cart = "17", .NN = "98765"},
     "4", "0000009876534568765432117",
     "00195102100001234560000009876534568765432117", "00190.00009 09876.534562 87654.321170 5 10210000123456"},
    {"001 convenio de 8 (nosso numero de 11)", "001", {.Ag = "3456", .Conv = "12345678", .Ced = "87654321", .Cart = "17", .NN = "98765"},
     "4", "0000009876534568765432117",
     "00195102100001234560000009876534568765432117", "00190.00009 09876.534562 87654.321170 5 10210000123456"},
    {"004", "004", {.Ag = "0123", .Cc = "456789", .DCc = "3", .Cart = "21", .NN = "1234567"},
     "9", "0123045678931234567921000",
     "00492102100001234560123045678931234567921000", "00490.12305 45678.931234 45679.210000 2 10210000123456"},
    {"033 nosso numero longo", "033", {.Ag = "4321", .Ced = "7654321", .Cart = "101", .NN = "12345678"},
     "9", "9765432100001234567890101",
     "03396102100001234569765432100001234567890101", "03399.76540 32100.001232 45678.901013 6 10210000123456"},
    {"033 nosso numero curto", "033", {.Ag = "4321", .Ced = "7654321", .Cart = "101", .NN = "1234567"},
     "9", "9765432100000123456790101",
     "03396102100001234569765432100000123456790101", "03399.76540 32100.000127 34567.901011 6 10210000123456"},
    {"707", "707", {.Ag = "0001", .Conv = "1234567", .Cart = "110", .NN = "987654"},
     "7", "0001110123456700009876547",
     "70791102100001234560001110123456700009876547", "70790.00118 10123.456708 00098.765472 1 10210000123456"},
    {"224", "224", {.Ag = "0012", .Conv = "7654321", .Cart = "112", .NN = "55555"},
     "6", "0012112765432100000555556",
     "22499102100001234560012112765432100000555556", "22490.01211 12765.432104 00005.555560 9 10210000123456"},
    {"246", "246", {.Ag = "0019", .Conv = "2345678", .Cart = "110", .NN = "1000001"},
     "2", "0019110234567800010000012",
     "24694102100001234560019110234567800010000012", "24690.01917 10234.567807 00100.000124 4 10210000123456"},
    {"212", "212", {.Ag = "0001", .Conv = "3456789", .Cart = "109", .NN = "42"},
     "0", "0001109345678900000000420",
     "21298102100001234560001109345678900000000420", "21290.00119 09345.678909 00000.004200 8 10210000123456"},
    {"643", "643", {.Ag = "0001", .Conv = "4567890", .Cart = "112", .NN = "777"},
     "5", "0001112456789000000007775",
     "64398102100001234560001112456789000000007775", "64390.00115 12456.789002 00000.077750 8 10210000123456"},
    {"604", "604", {.Ag = "0007", .Conv = "5678901", .Cart = "121", .NN = "31337"},
     "6", "0007121567890100000313376",
     "60492102100001234560007121567890100000313376", "60490.00711 21567.890104 00003.133766 2 10210000123456"},
    {"275", "275", {.Ag = "0501", .Cc = "6703255", .DCc = "1", .NN = "1234567890123"},
     "6", "0501670325511234567890123",
     "27592102100001234560501670325511234567890123", "27590.50160 70325.511239 45678.901237 2 10210000123456"},
    {"356", "356", {.Ag = "0501", .Cc = "6703255", .NN = "1234567890123"},
     "6", "0501670325561234567890123",
     "35691102100001234560501670325561234567890123", "35690.50168 70325.561234 45678.901237 1 10210000123456"},
    {"329", "329", {.Ag = "0001", .Cc = "1234567", .Cart = "1", .NN = "12345"},
     "9", "0001010000001234512345670",
     "32999102100001234560001010000001234512345670", "32990.00103 10000.001239 45123.456704 9 10210000123456"},
    {"329 resto 1 da P", "329", {.Ag = "0001", .Cc = "1234567", .Cart = "1", .NN = "8"},
     "P", "0001010000000000812345670",
     "32991102100001234560001010000000000812345670", "32990.00103 10000.000009 08123.456702 1 10210000123456"},
    {"329 resto 0 da 0", "329", {.Ag = "0001", .Cc = "1234567", .Cart = "1", .NN = "2"},
     "0", "0001010000000000212345670",
     "32991102100001234560001010000000000212345670", "32990.00103 10000.000009 02123.456705 1 10210000123456"},
    {"457", "457", {.Ag = "0001", .Cc = "7654321", .Cart = "1", .NN = "8"},
     "P", "0001010000000000876543210",
     "45791102100001234560001010000000000876543210", "45790.00102 10000.000009 08765.432102 1 10210000123456"},
    {"341", "341", {.Ag = "0057", .Cc = "12345", .Cart = "109", .NN = "12345678"},
     "0", "1091234567800057123457000",
     "34197102100001234561091234567800057123457000", "34191.09123 34567.800056 71234.570001 7 10210000123456"},
    {"347", "347", {.Ag = "0123", .Ced = "1234567", .Cart = "20", .NN = "123456"},
     "4", "0123123456750000000123456",
     "34791102100001234560123123456750000000123456", "34790.12316 23456.750001 00001.234566 1 10210000123456"},
    {"422", "422", {.Ag = "01234", .Cc = "12345678", .DCed = "9", .NN = "12345"},
     "5", "7012341234567890001234552",
     "42295102100001234567012341234567890001234552", "42297.01232 41234.567893 00012.345526 5 10210000123456"},
    {"422 resto 0 da 1", "422", {.Ag = "01234", .Cc = "12345678", .DCed = "9", .NN = "14"},
     "1", "7012341234567890000001412",
     "42291102100001234567012341234567890000001412", "42297.01232 41234.567893 00000.014126 1 10210000123456"},
    {"422 resto 1 da 0", "422", {.Ag = "01234", .Cc = "12345678", .DCed = "9", .NN = "6"},
     "0", "7012341234567890000000602",
     "42291102100001234567012341234567890000000602", "42297.01232 41234.567893 00000.006023 1 10210000123456"},
    {"453", "453", {.Ag = "1234", .NN = "1234567", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"},
     "6", "0234011234567812345676000",
     "45391102100001234560234011234567812345676000", "45390.23400 11234.567813 23456.760000 1 10210000123456"},
    {"453 soma 0 da 0", "453", {.Ag = "1234", .NN = "11", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"},
     "0", "0234011234567800000110000",
     "45395102100001234560234011234567800000110000", "45390.23400 11234.567805 00001.100007 5 10210000123456"},
    {"453 agencia de 5", "453", {.Ag = "12345", .NN = "1234567", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"},
     "9", "0345011234567812345679000",
     "45394102100001234560345011234567812345679000", "45390.34506 11234.567813 23456.790007 4 10210000123456"},
    {"479", "479", {.Ced = "123456789", .NN = "12345678"},
     "9", "1234567890000001234567898",
     "47997102100001234561234567890000001234567898", "47991.23452 67890.000002 12345.678986 7 10210000123456"},
    {"653", "653", {.NN = "12345678", .CodEmp = "87654321"},
     "2", "3000012345678876543210000",
     "65399102100001234563000012345678876543210000", "65393.00001 12345.678879 65432.100009 9 10210000123456"},
    {"745", "745", {.Conv = "123456789", .Cart = "123", .NN = "12345678901"},
     "0", "3123123456789123456789010",
     "74593102100001234563123123456789123456789010", "74593.12315 23456.789124 34567.890107 3 10210000123456"},
    {"237 sem correspondente", "237", {.Ag = "1234", .Cc = "123456", .Cart = "9", .NN = "1"},
     "1", "1234090000000000101234560",
     "23791102100001234561234090000000000101234560", "23791.23405 90000.000001 01012.345607 1 10210000123456"},
    {"237 resto 1 da P", "237", {.Ag = "1234", .Cc = "123456", .Cart = "9", .NN = "2"},
     "P", "1234090000000000201234560",
     "23798102100001234561234090000000000201234560", "23791.23405 90000.000001 02012.345605 8 10210000123456"},
    {"237 resto 0 da 0", "237", {.Ag = "1234", .Cc = "123456", .Cart = "9", .NN = "7"},
     "0", "1234090000000000701234560",
     "23799102100001234561234090000000000701234560", "23791.23405 90000.000001 07012.345604 9 10210000123456"},
    {"237 correspondente 320", "237", {.Ag = "1234", .Cc = "123456", .Corr = "320", .AgCorr = "4567", .Cart = "9", .NN = "123456789"},
     "0", "1234090012345678901234560",
     "23798102100001234561234090012345678901234560", "23791.23405 90012.345675 89012.345602 8 10210000123456"},
    {"237 correspondente 422", "237", {.Ag = "1234", .Cc = "123456", .Corr = "422", .Cart = "9", .NN = "12345678"},
     "7", "1234092612345678901234560",
     "23794102100001234561234092612345678901234560", "23791.23405 92612.345675 89012.345602 4 10210000123456"},
    {"237 correspondente 229", "237", {.Ag = "1234", .Cc = "123456", .Corr = "229", .Ced = "7654321", .Cart = "9", .NN = "1"},
     "1", "1234090000000000176543210",
     "23791102100001234561234090000000000176543210", "23791.23405 90000.000001 01765.432107 1 10210000123456"},
    {"237 correspondente 707", "237", {.Ag = "1234", .Cc = "123456", .Corr = "707", .Ced = "7654321", .Cart = "9", .NN = "1"},
     "1", "1234090000000000176543210",
     "23791102100001234561234090000000000176543210", "23791.23405 90000.000001 01765.432107 1 10210000123456"},
    {"237 outro correspondente", "237", {.Ag = "1234", .Cc = "123456", .Corr = "999", .Ced = "7654321", .Cart = "9", .NN = "1"},
     "1", "1234090000000000101234560",
     "23791102100001234561234090000000000101234560", "23791.23405 90000.000001 01012.345607 1 10210000123456"},
    {"399 registrada", "399", {.Ag = "1234", .Cc = "12345", .DCc = "67", .NN = "1234567890"},
     "3", "1234567890312341234567001",
     "39994102100001234561234567890312341234567001", "39991.23452 67890.312340 12345.670017 4 10210000123456"},
    {"399 registrada 637 digito de 1", "399", {.Ag = "1234", .Cc = "654321", .DCc = "7", .Corr = "637", .NN = "1234567890"},
     "3", "1234567890312346543217001",
     "39991102100001234561234567890312346543217001", "39991.23452 67890.312340 65432.170010 1 10210000123456"},
    {"399 registrada digito de 1 sem 637", "399", {.Ag = "1234", .Cc = "54321", .DCc = "7", .NN = "1234567890"},
     "3", "1234567890312345432107001",
     "39992102100001234561234567890312345432107001", "39991.23452 67890.312340 54321.070010 2 10210000123456"},
    {"399 registrada 637 digito de 2", "399", {.Ag = "1234", .Cc = "54321", .DCc = "78", .Corr = "637", .NN = "1234567890"},
     "3", "1234567890312345432178001",
     "39991102100001234561234567890312345432178001", "39991.23452 67890.312340 54321.780014 1 10210000123456"},
    {"399 cobranca 2 segue a registrada", "399", {.Ag = "1234", .Cc = "12345", .DCc = "67", .NN = "1234567890", .Reg = 2},
     "3", "1234567890312341234567001",
     "39994102100001234561234567890312341234567001", "39991.23452 67890.312340 12345.670017 4 10210000123456"},
    {"399 sem registro", "399", {.Ced = "1234567", .NN = "1234567890123456", .Julian = "0745", .Reg = 0},
     "5", "1234567123456789012307452",
     "39992102100001234561234567123456789012307452", "39991.23452 67123.456781 90123.074529 2 10210000123456"},
    {"748 registrada", "748", {.Ag = "0710", .Posto = "23", .Ced = "45678", .Cart = "1", .NN = "25200012"},
     "4", "1125200012407102345678107",
     "74898102100001234561125200012407102345678107", "74891.12529 00012.407102 23456.781071 8 10210000123456"},
    {"748 sem registro", "748", {.Ag = "0710", .Posto = "23", .Ced = "45678", .Cart = "1", .NN = "25200012", .Reg = 0},
     "4", "3125200012407102345678100",
     "74897102100001234563125200012407102345678100", "74893.12525 00012.407102 23456.781006 7 10210000123456"},
    {"748 cedente 0 usa a conta", "748", {.Ag = "0710", .Posto = "23", .Cc = "98765", .Ced = "0", .Cart = "1", .NN = "25200012"},
     "8", "1125200012807102398765106",
     "74891102100001234561125200012807102398765106", "74891.12529 00012.807103 23987.651066 1 10210000123456"},
    {"756 sem parcela", "756", {.Ag = "3069", .Ced = "000012345", .DCed = "6", .Cart = "1", .NN = "12345"},
     "4", "1306901012345600123454000",
     "75697102100001234561306901012345600123454000", "75691.30698 01012.345607 01234.540001 7 10210000123456"},
    {"756 parcela 1", "756", {.Ag = "3069", .Ced = "000012345", .DCed = "6", .Cart = "1", .NN = "12345", .Parcela = "1"},
     "4", "1306901012345600123454100",
     "75693102100001234561306901012345600123454100", "75691.30698 01012.345607 01234.541009 3 10210000123456"},
    {"756 parcela 001", "756", {.Ag = "3069", .Ced = "000012345", .DCed = "6", .Cart = "1", .NN = "12345", .Parcela = "001"},
     "4", "1306901012345600123454001",
     "75695102100001234561306901012345600123454001", "75691.30698 01012.345607 01234.540019 5 10210000123456"},
    {"104 cedente de 6 e digito", "104", {.Ced = "123456", .DCed = "7", .NN = "24000000000000123"},
     "0", "1234567000200040000001235",
     "10491102100001234561234567000200040000001235", "10491.23456 67000.200047 00000.012351 1 10210000123456"},
    {"104 cedente de 7", "104", {.Ced = "7654321", .DCed = "9", .NN = "24000000000000123", .Ced7 = true},
     "0", "7654321000200040000001234",
     "10495102100001234567654321000200040000001234", "10497.65439 21000.200044 00000.012344 5 10210000123456"},
    {"021", "021", {.Cc = "1234567", .DCc = "8", .NN = "1"},
     "91", "0000000100012345678402130",
     "02193102100001234560000000100012345678402130", "02190.00007 00100.012343 56784.021307 3 10210000123456"},
    {"021 chave com segunda volta", "021", {.Cc = "1234567", .DCc = "8", .NN = "4"},
     "34", "0000000400012345678402118",
     "02196102100001234560000000400012345678402118", "02190.00007 00400.012340 56784.021182 6 10210000123456"},
    {"409", "409", {.Ag = "1234", .DAg = "5", .NN = "1234567890"},
     "0", "0425031512345123456789007",
     "40998102100001234560425031512345123456789007", "40990.42501 31512.345120 34567.890073 8 10210000123456"},
};

// Runs the kCasos rows against one shared registry. Being a static member, it is built once before
// the tests start and not again for each row; the cases look rules up in it and register nothing.
class RegrasDoBanco : public ::testing::TestWithParam<CasoBanco> {
protected:
    // Bank 237 under correspondent "422" writes the year: 2026 here.
    static inline std::unique_ptr<TcbRegistroBancos> registro = RegistroNoDia(2026, 6, 15);
};

// Follows a row from the nosso-número digit to the free field, the full code and the digitable
// line, so the first failing expectation points to the stage where a rule went wrong. The checks
// after the lookup are EXPECTs, which lets the later stages report too.
TEST_P(RegrasDoBanco, DigitoCampoLivreCodigoELinha) {
    const CasoBanco& c = GetParam();
    // Not const: making the bar code may write into the title, as it does for bank 021 with
    // ChaveASBACE.
    TcbTitulo t = Titulo(c.banco, c.dados);
    const TcbBancoBase* regras = registro->ProcurarPorCodigo(c.banco);
    // The lines below dereference the pointer, so a missing bank has to stop the case here.
    ASSERT_NE(regras, nullptr);
    // Asked of the rules object first and of the free function next: the latter has to find the
    // bank from the title itself and come to the same digit.
    EXPECT_EQ(regras->CalcularDigitoNossoNumero(t), c.digito);
    EXPECT_EQ(CalcularDigitoNossoNumero(t, *registro), c.digito);
    // Bank 021 has the most involved field. With number 4 its modulo 10 digit over the first 23
    // places is 0 (the sum is 50), but modulo 11 over those 24 places sums to 221 and leaves 1,
    // which yields no digit. The first digit is then raised to 1 and the sum taken again: 223
    // leaves 3, 11 - 3 = 8, and the field ends in 18.
    EXPECT_EQ(regras->GetCampoLivreCodigoBarra(t), c.campoLivre);
    const TcbCobCodBar codigo = GerarCodigoBarra(t, *registro);
    // The fifth digit guards the other 43. In the first row the weights 2 to 9, repeated from the
    // right, add up to 499, which leaves 4 on division by 11, so the digit is 11 - 4 = 7. A wrong
    // free field therefore usually shows twice in this string, in its own places and in the check
    // digit.
    EXPECT_EQ(codigo.Codigo, c.codigo);
    // LinhaDigitavel takes neither title nor registry: it works from the code just built.
    EXPECT_EQ(codigo.LinhaDigitavel(), c.linha);
}

// GoogleTest accepts letters, digits and underscores in a parameter name and wants the names
// within a suite to differ. Other characters become underscores, and the row's index in front
// keeps apart two labels that would otherwise come out alike. The first row is named
// 0_001_convenio_de_7__nosso_numero_de_17_.
std::string NomeDoCaso(const ::testing::TestParamInfo<CasoBanco>& info) {
    std::string nome = std::to_string(info.index) + "_";
    // isalnum is defined for unsigned char values and EOF; a plain char may be negative, hence the
    // cast.
    for (const char* p = info.param.nome; *p; ++p) nome += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return nome;
}

// Without this line the TEST_P body would have no rows to run on. The rows come from the array
// itself, so a new entry in kCasos is enough to add a case, though one put in the middle shifts
// the index in the names after it.
INSTANTIATE_TEST_SUITE_P(Bancos, RegrasDoBanco, ::testing::ValuesIn(kCasos), NomeDoCaso);

// The five texts FormatarBoleto fills, in the order of its arguments. An expected value such as
// CART0 or USO0 means that the bank leaves that text as the caller passed it.
struct Textos {
    // Some banks reprint the digits of the title and others work them out. The shared data has
    // assignor digit 3 and account digit 9, yet 347 expects 0123.7654321.5 and 356 expects
    // 0123/0045678-1.
    const char* agenciaCodigoCedente;
    // The same number 98765 is padded and dressed differently per bank: 457 prints 00000098765-P
    // after the carteira, and 748 splits off the first two digits to print 98/000765-8.
    const char* nossoNumero;
    // Carteira 12 comes back as 12, padded to 012, or replaced by a text of the bank's own, such
    // as CV for 453.
    const char* carteira;
    // For some banks this follows the kind of document. 347 answers 05 for edRecibo and 08 for
    // edDuplicataServicoIndicacao; 745 answers DM or DMI for its two duplicatas and leaves ESP0
    // for edRecibo.
    const char* especie;
    // The shared data passes uso with a blank on either side to tell the treatments apart:
    // trimmed, kept as it is, or put in capitals and padded with zeros, 0000USO for 329 and
    // 0000000USO for 453. With a blank field 329 leaves USO0, while 237 under correspondent 422
    // prints CIP130 when the row gives no text.
    const char* usoBanco;
};

// One row of kBoletos. Dados has no place for the three settings that follow it here, so the row
// carries them and the test sets them on the title after Titulo has built it.
struct CasoBoleto {
    const char* nome;
    const char* banco;
    Dados dados;
    // 1 adds the check digit to the printed number: for 001, 00000000000098765 becomes
    // 00000000000098765-4, and for 756, 0098765 becomes 0098765-8.
    int imprimirDigito;
    // 1 selects another number layout for 237: 012/9876/0098765-P instead of 12/00000098765-P.
    // Correspondent 422 takes precedence, since its rows print 12/26000987654-2 with 0 and with 1
    // alike.
    int regraPadrao;
    // Varied in rows of 745, 347 and 104, where the document text depends on it: 104 prints RC for
    // edRecibo and DM for edDuplicataMercantil.
    TEspecieDocumento especie;
    Textos esperado;
};

// Texts the caller passes in, so that a text the bank does not set shows through.
const CasoBoleto kBoletos[] = {
    {"001", "001", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/07654321-3", "00000000000098765", "12", "DM", "uso"}},
    {"004", "004", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "0098765-4", "12", "DM", "uso"}},
    {"033", "033", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/7654321", "0098765-4", "012", "DM", "uso"}},
    {"707", "707", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "01234/012/0000098765-8", "012", "DM", " uso "}},
    {"224", "224", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/0076543213", "0123/012/0000098765-8", "012", "DM", " uso "}},
    {"246", "246", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"00123/076543213", "01234/012/0000098765-8", "012", "DM", "uso"}},
    {"212", "212", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"00123/076543213", "01234/012/0000098765-8", "012", "DM", "uso"}},
    {"643", "643", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/7654321", "0123/012/00000987658", "012", "DM", " uso "}},
    {"604", "604", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"01234/076543213", "01234/012/0000098765-8", "012", "DM", "uso"}},
    {"275", "275", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/0045678-9", "000000000098765-1", "2", "", "uso"}},
    {"356", "356", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/0045678-1", "0098765", "12", "DM", "uso"}},
    {"329", "329", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/7654321-3", "00000098765-P", "012", "DM", "0000USO"}},
    {"457", "457", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "12/00000098765-P", "12", "DM", " uso "}},
    {"341", "341", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/54321-3", "012/00098765-2", "012", "DM", "uso"}},
    {"347", "347", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123.7654321.5", "0000000098765", "12", "05", "uso"}},
    {"422", "422", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"00123/07654321-3", "00098765-4", "12", "DM", "uso"}},
    {"453", "453", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123 03.0045678-9", "0098765-2", "CV", "DM", "0000000USO"}},
    {"479", "479", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"123/7654321", "         98765-4", "12 ", "DM", "uso"}},
    {"653", "653", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/007654321-3", "00098765", "012", "DM", "uso"}},
    {"745", "745", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/001234567", "0000098765-4", "CART0", "ESP0", "uso"}},
    {"748", "748", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "54321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123.05.54321", "98/000765-8", "012", "DM", "0000USO"}},
    {"756", "756", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/6543213", "0098765", "2", "DM", "uso"}},
    {"104", "104", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/654321-3", "00000000000098765-4", "12", "RC", "uso"}},
    {"021", "021", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/00007654321-3", "00098765-45", "12", "DM", "uso"}},
    {"409", "409", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {" 123-4/654321-3", "1/00000987654/0", "12 ", "DM", "uso"}},
    {"001 imprime digito", "001", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 1, 0, TEspecieDocumento::edRecibo,
     {"0123-4/07654321-3", "00000000000098765-4", "12", "DM", "uso"}},
    {"001 convenio de 6", "001", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "123456", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/07654321-3", "00000098765", "12", "DM", "uso"}},
    {"033 cedente de 8", "033", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "12345678", .DCed = "3", .Cart = "12", .NN = "123456789", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/012345678", "000123456789-7", "012", "DM", "uso"}},
    {"329 sem uso do banco", "329", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = "  ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/7654321-3", "00000098765-P", "012", "DM", "USO0"}},
    {"329 cedente longo", "329", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "123456789012", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/123456789012-3", "00000098765-P", "012", "DM", "0000USO"}},
    {"237 regra padrao", "237", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 1, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "012/9876/0098765-P", "012", "DM", "0000USO"}},
    {"237 regra padrao sem uso", "237", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 1, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "012/9876/0098765-P", "012", "DM", "USO0"}},
    {"237 sem correspondente", "237", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "12/00000098765-P", "12", "DM", " uso "}},
    {"237 correspondente 320", "237", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Corr = "320", .AgCorr = "4567", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "12/00000098765-5", "12", "DM", " uso "}},
    {"237 correspondente 422", "237", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Corr = "422", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "12/26000987654-2", "12", "DM", "uso"}},
    {"237 correspondente 422 sem uso", "237", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Corr = "422", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "12/26000987654-2", "12", "DM", "CIP130"}},
    {"237 correspondente 422 com regra padrao", "237", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Corr = "422", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 1, TEspecieDocumento::edRecibo,
     {"0123-4/7654321-3", "12/26000987654-2", "12", "DM", "uso"}},
    {"399 registrada", "399", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "67", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/45678-67", "0000098765-4", "CART0", "", "uso"}},
    {"399 registrada 637", "399", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Corr = "637", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123/045678-9", "0000098765-4", "CART0", "", "uso"}},
    {"399 cobranca 2", "399", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8", .Reg = 2}, 0, 0, TEspecieDocumento::edRecibo,
     {"AG0", "NN0", "CART0", "", "USO0"}},
    {"399 sem registro", "399", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8", .Julian = "0745", .Reg = 0}, 0, 0, TEspecieDocumento::edRecibo,
     {"AG0", "NN0", "CART0", "", "USO0"}},
    {"745 duplicata", "745", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edDuplicataMercantil,
     {"0123/001234567", "0000098765-4", "CART0", "DM", "uso"}},
    {"745 duplicata por indicacao", "745", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edDuplicataMercantialIndicacao,
     {"0123/001234567", "0000098765-4", "CART0", "DMI", "uso"}},
    {"347 duplicata de servico", "347", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edDuplicataServicoIndicacao,
     {"0123.7654321.5", "0000000098765", "12", "08", "uso"}},
    {"347 cheque", "347", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edCheque,
     {"0123.7654321.5", "0000000098765", "12", "", "uso"}},
    {"748 sem uso", "748", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Conv = "1234567", .Ced = "54321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {"0123.05.54321", "98/000765-8", "012", "DM", "USO0"}},
    {"756 imprime digito", "756", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 1, 0, TEspecieDocumento::edRecibo,
     {"0123/6543213", "0098765-8", "2", "DM", "uso"}},
    {"104 cedente de 7", "104", {.Ag = "123", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "7654321", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8", .Ced7 = true}, 0, 0, TEspecieDocumento::edDuplicataMercantil,
     {"0123/7654321-3", "00000000000098765-4", "12", "DM", "uso"}},
    {"479 agencia e cedente como estao", "479", {.Ag = " 12 ", .DAg = "4", .Posto = "05", .Cc = "45678", .DCc = "9", .Uso = " uso ", .Conv = "1234567", .Ced = "ab1", .DCed = "3", .Cart = "12", .NN = "98765", .TipoConta = "3", .TipoContrato = "01", .NumeroContrato = "1234567", .DigitoContrato = "8"}, 0, 0, TEspecieDocumento::edRecibo,
     {" 12 /ab1", "         98765-4", "12 ", "DM", "uso"}},
};

// Same arrangement as RegrasDoBanco, with a registry of its own. The fixed day matters for the
// rows of 237 under correspondent 422: their number 26000987654 begins with the year, so another
// year would call for other expected texts.
class TextosDoBoleto : public ::testing::TestWithParam<CasoBoleto> {
protected:
    // Behind that 26 stands 98765 in eight places, followed by a digit of its own: 5 x 2 + 6 x 3 +
    // 7 x 4 + 8 x 5 + 9 x 6 = 150, which leaves 7 on division by 11, and 11 - 7 = 4.
    static inline std::unique_ptr<TcbRegistroBancos> registro = RegistroNoDia(2026, 6, 15);
};

// One call fills the five texts, so a row also shows that the rule for one of them does not
// disturb its neighbours.
TEST_P(TextosDoBoleto, FormatarBoleto) {
    const CasoBoleto& c = GetParam();
    TcbTitulo t = Titulo(c.banco, c.dados);
    t.Cedente.ContaBancaria.ImprimirDigitoBoleto = c.imprimirDigito;
    t.Cedente.ContaBancaria.NossoNumeroRegraPadrao = c.regraPadrao;
    t.EspecieDocumento = c.especie;
    // The starting texts differ from one another, so both a text left alone and two outputs
    // swapped would show. Bank 399 with collection 2, for example, has to hand back AG0, NN0,
    // CART0 and USO0.
    std::string ag = "AG0", nn = "NN0", cart = "CART0", esp = "ESP0", uso = "USO0";
    // True is expected even where a bank leaves texts untouched, as in the 399 rows without
    // registration and with collection 2. On false the comparisons below would say little, so the
    // case ends here.
    ASSERT_TRUE(FormatarBoleto(t, ag, nn, cart, esp, uso, *registro));
    EXPECT_EQ(ag, c.esperado.agenciaCodigoCedente);
    EXPECT_EQ(nn, c.esperado.nossoNumero);
    EXPECT_EQ(cart, c.esperado.carteira);
    EXPECT_EQ(esp, c.esperado.especie);
    EXPECT_EQ(uso, c.esperado.usoBanco);
}

// Counterpart of NomeDoCaso for the other row type, under the same naming rules; the row with
// index 25 becomes 25_001_imprime_digito.
std::string NomeDoBoleto(const ::testing::TestParamInfo<CasoBoleto>& info) {
    std::string nome = std::to_string(info.index) + "_";
    for (const char* p = info.param.nome; *p; ++p) nome += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return nome;
}

// The prefix Bancos can serve both suites because GoogleTest pairs it with the fixture's name.
INSTANTIATE_TEST_SUITE_P(Bancos, TextosDoBoleto, ::testing::ValuesIn(kBoletos), NomeDoBoleto);

// The names come back in the order of registration, and ElementsAre fixes that order along with
// the contents: moving a bank in the loading sequence fails here even when none is missing.
TEST(RegistroDosBancos, ClassesNaOrdemDeCarga) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    EXPECT_THAT(registro->Nomes(),
                ::testing::ElementsAre("TcbBanco707", "TcbBanco237", "TcbBanco001", "TcbBanco004", "TcbBanco275",
                                       "TcbBanco356", "TcbBanco033", "TcbBanco341", "TcbBanco453", "TcbBanco422",
                                       "TcbBanco399", "TcbBanco479", "TcbBanco409", "TcbBanco347", "TcbBanco653",
                                       "TcbBanco745", "TcbBanco748", "TcbBanco756", "TcbBanco104", "TcbBanco246",
                                       "TcbBanco212", "TcbBanco643", "TcbBanco224", "TcbBanco021", "TcbBanco604",
                                       "TcbBanco329", "TcbBanco457"));
    // 229 turns up as a correspondent in the rows of 237 but has no class of its own, and the
    // search by name answers null for it, not an exception.
    EXPECT_EQ(registro->Procurar("TcbBanco229"), nullptr);
    EXPECT_NE(registro->Procurar("TcbBanco237"), nullptr);
    // Registering into a filled registry throws instead of replacing the rules, whichever clock is
    // passed. The check stands last, after those on the registry's contents.
    EXPECT_THROW(RegistrarBancos(*registro, AgoraDoSistema), ErroCobranca);  // a name is registered once
}

// RegistrarBancos without arguments serves the module's own registry and may be repeated without
// effect, unlike the form that takes a registry, which throws on a second run. The helper Registro
// in arquivos_apoio.h depends on this, as it calls it on each use.
TEST(RegistroDosBancos, RegistroDoModuloPreenchidoUmaVez) {
    RegistrarBancos();
    RegistrarBancos();
    // Still 27 after two calls, so the second one neither added names nor emptied the registry.
    EXPECT_EQ(RegistroBancos().Nomes().size(), 27u);
}

// Checks the name each bank answers and what the file operations do at a bank that offers none:
// some answer false and leave their arguments alone, the others throw a message that names the
// bank.
TEST(RegistroDosBancos, NomesEArquivos) {
    struct Banco {
        const char* codigo;
        const char* nome;
        bool semArquivos;  // answers false instead of failing
    };
    // 24 of the 27 banks. 104, 341 and 653 have their names checked after the loop, since both
    // branches below expect a bank without files, while banco_simulado.h builds returns for those
    // three. Names are compared exactly, the leading blank of 212 included.
    const Banco bancos[] = {
        {"001", "Banco do Brasil SA", false}, {"004", "BANCO DO NORDESTE", false}, {"021", "BANESTES", false},
        {"033", "Santander", false}, {"212", " Banco Original S/A", false}, {"224", "BANCO FIBRA", true},
        {"237", "BRADESCO S.A.", true}, {"246", "ABC do Brasil", false}, {"275", "Banco Real S.A.", false},
        {"329", "QI SCD", true}, {"347", "SUDAMERIS", false}, {"356", "Banco Real ABN AMRO", false},
        {"399", "HSBC", false}, {"409", "UNIBANCO", false}, {"422", "Banco Safra", false},
        {"453", "BANCO RURAL", false}, {"457", "UY3", true}, {"479", "Bank Boston", false},
        {"604", "BANCO INDUSTRIAL DO BRASIL", false}, {"643", "Banco Pine S/A", false},
        {"707", "DAYCOVAL", true}, {"745", "CITIBANK", false}, {"748", "SICREDI", true}, {"756", "SICOOB", true},
    };
    const auto registro = RegistroNoDia(2026, 1, 1);
    for (const Banco& b : bancos) {
        // Puts the bank's code into a failure, which would otherwise point to the same line for
        // the whole table.
        SCOPED_TRACE(b.codigo);
        const TcbBancoBase* regras = registro->ProcurarPorCodigo(b.codigo);
        ASSERT_NE(regras, nullptr);
        EXPECT_EQ(regras->GetNomeBanco(), b.nome);
        // The name must also be reachable from a TcbBanco given nothing but its code, through a
        // lookup in the registry passed in.
        TcbBanco banco;
        banco.Codigo = b.codigo;
        EXPECT_EQ(banco.Nome(*registro), b.nome);

        TcbCobranca cobranca;
        // One title and one line go in, so that a file operation that cleared or added something
        // would be noticed.
        cobranca.Titulos.Add(TcbTitulo{});
        std::vector<std::string> linhas{"intocada"};
        if (b.semArquivos) {
            // These banks answer false without an exception. The caller has to look at the answer,
            // because the line and the title come out just as they went in.
            EXPECT_FALSE(regras->GerarRemessa(cobranca, linhas));
            EXPECT_FALSE(regras->LerRetorno(cobranca, linhas));
            EXPECT_EQ(linhas, std::vector<std::string>{"intocada"});
            EXPECT_EQ(cobranca.Titulos.Count(), 1);
        } else {
            // Both messages end in the code, a hyphen and the name, put together here from the row
            // that the name check has just used.
            const std::string sufixo = std::string(b.codigo) + " - " + b.nome;
            try {
                regras->GerarRemessa(cobranca, linhas);
                // Reached when no exception came. ADD_FAILURE records that and goes on, so
                // LerRetorno is still tried for the same bank.
                ADD_FAILURE() << "GerarRemessa não falhou";
            } catch (const ErroCobranca& e) {
                // The whole text is compared, accents included, which a plain EXPECT_THROW could
                // not do.
                EXPECT_EQ(std::string(e.what()), "Geração de arquivo remessa não está disponível para o banco " + sufixo);
            }
            try {
                regras->LerRetorno(cobranca, linhas);
                ADD_FAILURE() << "LerRetorno não falhou";
            } catch (const ErroCobranca& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Processamento de arquivo retorno não está disponível para o banco " + sufixo);
            }
        }
    }
    EXPECT_EQ(registro->ProcurarPorCodigo("104")->GetNomeBanco(), "Caixa Econ. Federal");
    EXPECT_EQ(registro->ProcurarPorCodigo("341")->GetNomeBanco(), "Banco Itaú S.A.");
    EXPECT_EQ(registro->ProcurarPorCodigo("653")->GetNomeBanco(), "Banco Indusval S. A. - Voiter");
}

// Under correspondent 422 the number starts with two digits of the current year, so the same title
// gets another code from 1 January on. Two registries with clocks on either side of that night
// show it without depending on the system's date.
TEST(Banco237, Correspondente422MudaComOAno) {
    const auto ultimoDia = RegistroNoDia(2025, 12, 31);
    const auto primeiroDia = RegistroNoDia(2026, 1, 1);
    TcbTitulo t = Titulo("237", {.Ag = "1234", .Cc = "123456", .Corr = "422", .Cart = "9", .NN = "12345678"});
    const auto* regras2025 = ultimoDia->ProcurarPorCodigo("237");
    const auto* regras2026 = primeiroDia->ProcurarPorCodigo("237");
    // After agency 1234 and carteira 09 come 25 for the year, the number 12345678 with its own
    // digit 9, the account 0123456 and a 0. The two fields differ in the year alone.
    EXPECT_EQ(regras2025->GetCampoLivreCodigoBarra(t), "1234092512345678901234560");
    EXPECT_EQ(regras2026->GetCampoLivreCodigoBarra(t), "1234092612345678901234560");
    // The year enters the check digit as well. Weighted 2 to 7 from the right, carteira and number
    // add up to 274 with 25 and to 279 with 26; divided by 11 these leave 10 and 4, which gives 1
    // and 7.
    EXPECT_EQ(regras2025->CalcularDigitoNossoNumero(t), "1");
    EXPECT_EQ(regras2026->CalcularDigitoNossoNumero(t), "7");
    // AnoCorrente is read through TcbBanco237, so the base reference has to be cast; rules of
    // another class would throw bad_cast here. The clock's 2025 comes back as two digits.
    EXPECT_EQ(dynamic_cast<const TcbBanco237&>(*regras2025).AnoCorrente(), "25");
}

// Under 320 the correspondent's agency takes part in the check digit but has no place in the free
// field. Two titles that differ in that agency alone must therefore get different digits and the
// same field.
TEST(Banco237, Correspondente320LevaAAgenciaSoAoDigito) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    const auto* regras = registro->ProcurarPorCodigo("237");
    TcbTitulo t = Titulo("237", {.Ag = "1234", .Cc = "123456", .Corr = "320", .AgCorr = "4567", .Cart = "9",
                                 .NN = "123456789"});
    TcbTitulo outraAgencia = t;
    // The one difference between the copies. The value has to be one that leads to another digit:
    // with so few digits to choose from, two agencies can easily share one, and the comparison
    // below would then fail for no fault of the rule.
    outraAgencia.Cedente.ContaBancaria.CodigoAgenciaCorrespondente = "4500";
    EXPECT_NE(regras->CalcularDigitoNossoNumero(t), regras->CalcularDigitoNossoNumero(outraAgencia));
    EXPECT_EQ(regras->GetCampoLivreCodigoBarra(t), regras->GetCampoLivreCodigoBarra(outraAgencia));
}

TEST(Banco104, EspecieDoDocumento) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    // Indexed by the number of the enumerator: 9 must give DM, 10 DMI and 27 RC. A member inserted
    // in the middle of TEspecieDocumento shifts those after it, and this table has to move along.
    const char* esperado[31] = {"",    "AP",  "CH",  "",    "",   "",   "",   "",    "",  "DM", "DMI",
                                "DR",  "DS",  "DSI", "FAT", "LC", "ME", "NCC", "NCE", "NCI", "NCR", "ND",
                                "NP",  "NPR", "NS",  "",    "PC", "RC", "TM",  "TS",  ""};
    TcbTitulo t = Titulo("104", {.Ced = "123456", .DCed = "7", .NN = "1"});
    // The bound is the length of esperado. A member added at the end of the enumeration is tested
    // once both have grown.
    for (std::size_t i = 0; i < 31; ++i) {
        t.EspecieDocumento = static_cast<TEspecieDocumento>(i);
        // esp starts as a word that the table does not contain, so a kind of document for which
        // the bank set nothing would fail. The other four texts are needed for the call and are
        // not looked at.
        std::string ag, nn, cart, esp = "antes", uso;
        FormatarBoleto(t, ag, nn, cart, esp, uso, *registro);
        // The member's name goes into the message, since a bare index would have to be counted out
        // in the enumeration.
        EXPECT_EQ(esp, esperado[i]) << NomesMembros<TEspecieDocumento>::nomes[i];
    }
}

// Making the bar code for 021 also stores its key in the title, so the caller's title changes
// during the call. The key equals the free field that the first 021 row of kCasos expects for the
// same data.
TEST(Banco021, ChaveAsbaceGravadaNoTitulo) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    TcbTitulo t = Titulo("021", {.Cc = "1234567", .DCc = "8", .NN = "1"});
    // An old key is put in first, to show that the new one replaces it instead of being skipped
    // because the field is already filled.
    t.ChaveASBACE = "antiga";
    GerarCodigoBarra(t, *registro);
    // 00000001 is the number, 00012345678 the account with its digit, followed by 4, the bank's
    // 021 and two check digits. Doubling alternate digits from the right gives a sum of 47, 3
    // short of 50. Modulo 11 over the 24 places, that 3 included, then sums to 209, which divides
    // evenly and gives 0, hence the final 30.
    EXPECT_EQ(t.ChaveASBACE, "0000000100012345678402130");

    TcbTitulo outro = Titulo("237", {.Ag = "1234", .Cc = "123456", .Cart = "9", .NN = "1"});
    outro.ChaveASBACE = "antiga";
    // Bank 237 has no such key, and making its bar code must not leave one behind that came from
    // an earlier bank or number.
    GerarCodigoBarra(outro, *registro);
    EXPECT_EQ(outro.ChaveASBACE, "");
}

// The Julian date is the day of the year times ten plus the last digit of the year. As a number it
// loses its leading zero: the 745 below is the 0745 that the unregistered 399 row passes as text,
// for the due date that Titulo sets.
TEST(Banco399, DataJuliano) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    // A cast to a reference throws bad_cast if the registry gave another class, so no null check
    // follows.
    const auto& hsbc = dynamic_cast<const TcbBanco399&>(*registro->ProcurarPorCodigo("399"));
    // Publica answers per bank and method: 399 offers DataJuliano, 237 does not.
    EXPECT_TRUE(hsbc.Publica(TcbMetodo::DataJuliano));
    EXPECT_FALSE(registro->ProcurarPorCodigo("237")->Publica(TcbMetodo::DataJuliano));
    EXPECT_EQ(hsbc.DataJuliano(EncodeDate(2025, 3, 15)), 745);  // day 74 of 2025
    // 2024 is a leap year, so 31 December is day 366, and the year ends in 4.
    EXPECT_EQ(hsbc.DataJuliano(EncodeDate(2024, 12, 31)), 3664);
    // Date 0 stands for no date and gives 0, not a day counted from the start of the calendar.
    EXPECT_EQ(hsbc.DataJuliano(0), 0);
}

// Each check digit a bank writes into the bar code must be filled in.
TEST(EntradaInvalida, DigitoQueOBancoExige) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    struct Caso {
        const char* banco;
        Dados dados;
        // The missing item in the message's own words, article included, because the expected
        // sentence is joined around it.
        const char* falta;
    };
    // The rows are complete but for one item. 399 appears twice because its two kinds of
    // collection need different things: the account digit when registered, the Julian date with
    // .Reg = 0.
    const Caso casos[] = {
        {"004", {.Ag = "0123", .Cc = "456789", .Cart = "21", .NN = "1234567"}, "o dígito da conta"},
        {"275", {.Ag = "0501", .Cc = "6703255", .NN = "123"}, "o dígito da conta"},
        {"399", {.Ag = "1234", .Cc = "12345", .NN = "1234567890"}, "o dígito da conta"},
        {"021", {.Cc = "1234567", .NN = "1"}, "o dígito da conta"},
        {"422", {.Ag = "01234", .Cc = "12345678", .NN = "12345"}, "o dígito do código do cedente"},
        {"756", {.Ag = "3069", .Ced = "12345", .Cart = "1", .NN = "12345"}, "o dígito do código do cedente"},
        {"104", {.Ced = "123456", .NN = "1"}, "o dígito do código do cedente"},
        {"409", {.Ag = "1234", .NN = "1234567890"}, "o dígito da agência"},
        {"399", {.Ced = "1234567", .NN = "1234567890123", .Reg = 0}, "a data juliana do vencimento"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        TcbTitulo t = Titulo(c.banco, c.dados);
        // Caught by hand so that the sentence can be compared in full and not just the type of the
        // exception.
        try {
            GerarCodigoBarra(t, *registro);
            ADD_FAILURE() << "o código foi gerado sem " << c.falta;
        } catch (const ErroCobranca& e) {
            // The number is quoted as the title holds it, without the bank's padding: the row of
            // 275 must read 123, not the thirteen digits its free field would carry. That lets the
            // user recognise the title.
            EXPECT_EQ(std::string(e.what()), "O título de nosso número " + std::string(c.dados.NN) + " está sem " +
                                                 c.falta + ", que o banco " + c.banco + " exige no código de barras");
        }
    }
    // With seven positions the bank 104 code has no separate digit to ask for.
    TcbTitulo sete = Titulo("104", {.Ced = "1234567", .NN = "1", .Ced7 = true});
    // A code of seven digits fills the places that otherwise hold six digits and the check digit:
    // in the two 104 rows of kCasos the field begins with 7654321 in one and with 123456 and 7 in
    // the other. The length of 44 shows that a whole code came out.
    EXPECT_EQ(GerarCodigoBarra(sete, *registro).Codigo.size(), 44u);
}

// A letter among digits is refused by the stage that meets it, with ErroConversao from the check
// digit and ErroCobranca from the bar code.
TEST(EntradaInvalida, LetraEmCampoNumerico) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    // A letter in the nosso número reaches a check-digit routine.
    TcbTitulo t = Titulo("237", {.Ag = "1234", .Cc = "123456", .Cart = "9", .NN = "12A4"});
    // The weighted sum needs the number digit by digit and cannot turn the A of 12A4 into one.
    EXPECT_THROW(CalcularDigitoNossoNumero(t, *registro), ErroConversao);
    // The bar code of 237 does not need the digit, so the free field is what refuses it.
    EXPECT_THROW(GerarCodigoBarra(t, *registro), ErroCobranca);
    // A letter only in the free field is refused before it reaches the bar code.
    TcbTitulo conta = Titulo("237", {.Ag = "12B4", .Cc = "123456", .Cart = "9", .NN = "1"});
    // ErroConversao has a catch of its own ahead of ErroCobranca, so that a bare conversion error
    // cannot pass for the refusal by the free field that is expected here.
    try {
        GerarCodigoBarra(conta, *registro);
        ADD_FAILURE() << "código gerado com letra na agência";
    } catch (const ErroConversao&) {
        ADD_FAILURE() << "esperava a mensagem do campo livre";
    } catch (const ErroCobranca& e) {
        // The quoted field is 25 characters long, with 12B4 in the agency's place, so it is the
        // letter and not the length that gets it refused.
        EXPECT_THAT(e.what(), HasSubstr("deveria ter 25 dígitos e é \"12B4090000000000101234560\""));
        // The message also names the title by its number, without which the quoted field would be
        // hard to trace back.
        EXPECT_THAT(e.what(), HasSubstr("de nosso número 1"));
    }
}

// A value wider than the bank's field of the bar code is refused, naming the title, the
// field and the value: cut to its last digits it would be another title's or another
// account's code. Leading zeros are no value and are cut as before.
TEST(CampoLivre, ValorMaisLongoQueOCampoDoBanco) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    // A row tries one field with three values. The first has significant digits too many, the
    // second is just as long but has zeros in front, and the third is what both would come down
    // to, leading zeros aside, if cut to the bank's width.
    struct Caso {
        const char* banco;
        Dados dados;
        // Pointer to the member of Dados under test, so the loop can write the three values into a
        // different field per row.
        const char* Dados::*membro;
        // The path within the title, as the message prints it, not the short name used in Dados.
        const char* campo;
        // Cut to the bank's width it would collide with curto: for 341, 1234567 reduced to five
        // places is 34567, a different account.
        const char* longo;
        // As long as longo, so a check on the length alone would refuse it. For 341, 0034567 has
        // to pass and give the code of 34567.
        const char* comZeros;
        const char* curto;
        // The width of the field in that bank's bar code, which the message has to state.
        int digitos;
    };
    // The field named by membro is overwritten in the loop, so what the row gives for it does not
    // matter. The other fields have to fit the bank, or the refusal could name one of them
    // instead.
    const Caso casos[] = {
        {"237", {.Ag = "1234", .Cc = "123456", .Cart = "9", .NN = ""}, &Dados::NN, "NossoNumero", "100000000001",
         "000000000001", "1", 11},
        {"341", {.Ag = "1234", .Cc = "", .Cart = "109", .NN = "12345678"}, &Dados::Cc,
         "Cedente.ContaBancaria.NumeroConta", "1234567", "0034567", "34567", 5},
        {"104", {.Ced = "123456", .DCed = "7", .NN = ""}, &Dados::NN, "NossoNumero", "114000000000000123",
         "014000000000000123", "14000000000000123", 17},
        {"001", {.Ag = "", .Conv = "123456", .Ced = "87654321", .Cart = "17", .NN = "98765"}, &Dados::Ag,
         "Cedente.ContaBancaria.CodigoAgencia", "13456", "03456", "3456", 4},
        {"756", {.Ag = "1234", .Ced = "123456", .DCed = "7", .Cart = "1", .NN = ""}, &Dados::NN, "NossoNumero",
         "12345678", "02345678", "2345678", 7},
        {"748", {.Ag = "0710", .Posto = "23", .Ced = "", .Cart = "1", .NN = "25200012"}, &Dados::Ced,
         "Cedente.CodigoCedente", "945678", "045678", "45678", 5},
        {"745", {.Ag = "1234", .Conv = "", .Cart = "100", .NN = "12345"}, &Dados::Conv, "Cedente.CodigoConvenio",
         "1123456789", "0123456789", "123456789", 9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " " + c.campo);
        // A working copy, since the rows are const; its one field takes the three values in turn.
        Dados d = c.dados;
        // The dot in c.membro binds tighter than the .* operator, so this reads as d.*(c.membro).
        d.*c.membro = c.longo;
        TcbTitulo longo = Titulo(c.banco, d);
        try {
            GerarCodigoBarra(longo, *registro);
            ADD_FAILURE() << "código gerado com " << c.longo;
        } catch (const ErroCobranca& e) {
            // The value has to be quoted in full, not as the remainder left by a cut, so that the
            // message shows what is in the title.
            EXPECT_THAT(e.what(), HasSubstr(std::string("O campo ") + c.campo + " (" + c.longo + ") do título "));
            EXPECT_THAT(e.what(), HasSubstr("não cabe nos " + std::to_string(c.digitos) +
                                            " dígitos do código de barras do banco " + c.banco));
        }
        d.*c.membro = c.comZeros;
        TcbTitulo comZeros = Titulo(c.banco, d);
        d.*c.membro = c.curto;
        TcbTitulo curto = Titulo(c.banco, d);
        // The two codes are compared with each other and not with a fixed one: what counts is that
        // leading zeros change nothing.
        EXPECT_EQ(GerarCodigoBarra(comZeros, *registro).Codigo, GerarCodigoBarra(curto, *registro).Codigo);
    }
}

// A title too wide in several fields is refused for one of them, always the same: the
// message the user has always seen for that bank.
TEST(CampoLivre, VariosCamposLargosNomeiamSempreOMesmo) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    struct Caso {
        const char* banco;
        Dados dados;
        // The one field the message has to name, although at least one other in the row is too
        // wide as well.
        const char* campo;
    };
    // Pairs of rows uncover the order of the checks. For 341 a six-digit account is named first;
    // once the account fits, the agency is named, though the number is still too wide. For 356 the
    // number comes first and then the account. Reordering the fields inside a bank's rules would
    // fail here.
    const Caso casos[] = {
        {"237", {.Ag = "12345", .Cc = "12345678", .Cart = "9", .NN = "123456789012"}, "Cedente.ContaBancaria.NumeroConta"},
        {"237", {.Ag = "12345", .Corr = "707", .Ced = "12345678", .Cart = "9", .NN = "123456789012"},
         "Cedente.CodigoCedente"},
        {"341", {.Ag = "12345", .Cc = "123456", .Cart = "109", .NN = "123456789"}, "Cedente.ContaBancaria.NumeroConta"},
        {"341", {.Ag = "12345", .Cc = "12345", .Cart = "109", .NN = "123456789"}, "Cedente.ContaBancaria.CodigoAgencia"},
        {"004", {.Ag = "12345", .Cc = "12345678", .DCc = "1", .Cart = "21", .NN = "12345678"}, "NossoNumero"},
        {"356", {.Ag = "12345", .Cc = "12345678", .NN = "12345678901234"}, "NossoNumero"},
        {"356", {.Ag = "12345", .Cc = "12345678", .NN = "1"}, "Cedente.ContaBancaria.NumeroConta"},
        {"001", {.Ag = "12345", .Conv = "123456", .Ced = "123456789", .Cart = "17", .NN = "123456789012"},
         "Cedente.CodigoCedente"},
        {"707", {.Ag = "12345", .Conv = "12345678", .Cart = "110", .NN = "12345678901"}, "NossoNumero"},
        {"707", {.Ag = "12345", .Conv = "12345678", .Cart = "110", .NN = "1"}, "Cedente.CodigoConvenio"},
        {"748", {.Ag = "12345", .Posto = "23", .Ced = "123456", .Cart = "1", .NN = "123456789"}, "Cedente.CodigoCedente"},
        {"399", {.Ag = "12345", .Cc = "123456", .DCc = "12", .NN = "12345678901"}, "Cedente.ContaBancaria.NumeroConta"},
        {"399", {.Ag = "12345", .Cc = "12345", .DCc = "12", .NN = "12345678901"}, "Cedente.ContaBancaria.CodigoAgencia"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " " + c.campo);
        TcbTitulo t = Titulo(c.banco, c.dados);
        // ThrowsMessage calls the function itself, hence the lambda around the call. The bracket
        // after the field's name closes it, so a longer name that merely begins alike does not
        // match.
        EXPECT_THAT([&] { GerarCodigoBarra(t, *registro); },
                    ::testing::ThrowsMessage<ErroCobranca>(HasSubstr(std::string("O campo ") + c.campo + " (")));
    }
}

// Bank 409 writes the due date into its free field: without one it is refused, as bank
// 399's unregistered slip is without its Julian date, instead of carrying "991230".
TEST(Banco409, SemVencimentoRecusado) {
    const auto registro = RegistroNoDia(2026, 1, 1);
    // The title of the 409 row in kCasos. Its free field, 0425031512345123456789007, carries the
    // due date 250315 right after the leading 04.
    TcbTitulo t = Titulo("409", {.Ag = "1234", .DAg = "5", .NN = "1234567890"});
    // Titulo fills in a due date, so it has to be removed after the title is built; 0 is the
    // absent date.
    t.DataVencimento = 0;
    // The type alone would not be enough, as a bank may refuse a title for other reasons: the text
    // has to name the missing due date and the bank that asks for it.
    EXPECT_THAT([&] { GerarCodigoBarra(t, *registro); },
                ::testing::ThrowsMessage<ErroCobranca>(HasSubstr("está sem data de vencimento, que o banco 409 exige")));
}

}  // namespace
}  // namespace korva::billing
