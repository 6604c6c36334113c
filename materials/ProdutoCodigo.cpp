/*
 * Builds and checks product bar codes. A product code is reduced to three digits, joined to the
 * contract whose range covers it, and completed by a check digit that the database calculates.
 * Separate checks test a typed code against its GTIN standard and look for another product with
 * the same code. Apart from the database reads, the functions keep no state, so they can be called
 * in any order.
 */
#include "materials/ProdutoCodigo.h"

#include "platform/db/Query.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

namespace db = korva::platform::db;

bool SomenteDigitos(const QString& Texto)
{
    // Character codes 8, 13 and 27 are accepted along with the digits, and an empty text returns
    // true.
    for (QChar c : Texto) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || u == 8 || u == 13 || u == 27) continue;
        return false;
    }
    return true;
}

QString GeraDigitoBarcode(int Tipo, const QString& Codigo)
{
    db::Query q;
    q.SQL().SetText(u" SELECT /*PRG# 1737*/ KORVA.GERA_DIGITO_BARCODE(:P_TIPO, :P_BARCODE) DIGITO FROM DUAL"_s);
    q.ParamByName(u"P_TIPO"_s).SetAsInteger(Tipo);
    q.ParamByName(u"P_BARCODE"_s).SetAsString(Codigo);
    q.Open();
    return q.FieldByName(u"DIGITO"_s).AsString();
}

namespace {

// The code as a whole number, when it is one.
std::optional<qint64> numero(const QString& codigo)
{
    // Spaces around the code are ignored, but any other character that is not part of a whole
    // number, or a value beyond 64 bits, gives no number.
    bool ok = false;
    const qint64 n = codigo.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

} // namespace

QString ParteProdutoBarras(const QString& CodigoProduto)
{
    const auto n = numero(CodigoProduto);
    if (!n || *n < 0) return {};
    // Pads to three digits, then keeps the last three: 7 becomes "007", while 1234 becomes "234".
    // Codes that differ by a multiple of 1000 therefore share the same part.
    const QString s = QStringLiteral("%1").arg(*n, 3, 10, QLatin1Char('0'));
    return s.right(3);
}

std::optional<QString> CodigoBarrasDoContrato(const QString& CodigoProduto)
{
    const QString parte = ParteProdutoBarras(CodigoProduto);
    if (parte.isEmpty()) return std::nullopt;
    db::Query q;
    // Both ends of the range are included. If ranges overlap, the contract with the lowest
    // ID_EAN_HOMOLOGADO is used, because only the first row is read.
    q.SQL().SetText(u"SELECT /*PRG# 1737*/ * FROM KORVA_MAT.EAN_HOMOLOGADO EH\n"
                     " WHERE EH.FAIXA_PRODUTO_INICIAL <= :CODIGO_PRODUTO\n"
                     "   AND EH.FAIXA_PRODUTO_FINAL   >= :CODIGO_PRODUTO\n"
                     " ORDER BY EH.ID_EAN_HOMOLOGADO"_s);
    // Dereferencing is valid here because a non-empty parte means the code was already read as a
    // number.
    q.ParamByName(u"CODIGO_PRODUTO"_s).SetAsInteger(*numero(CodigoProduto));
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    // With contract "123456789" and product 7 this gives "123456789007", to which the check digit
    // is appended.
    const QString semDigito = q.FieldByName(u"CONTRATO"_s).AsString().trimmed() + parte;
    return semDigito + GeraDigitoBarcode(13, semDigito);
}

// Returns an empty text when the code is acceptable and the message to show otherwise. A standard
// other than 8, 12, 13 or 14 is not checked at all.
QString VerificaGtin(const QString& Padrao, const QString& Codigo)
{
    const QString p = Padrao.trimmed();
    int tamanho = 0;
    if (p == "8"_L1) tamanho = 8;
    else if (p == "12"_L1) tamanho = 12;
    else if (p == "13"_L1) tamanho = 13;
    else if (p == "14"_L1) tamanho = 14;
    if (!tamanho) return {};
    // The name is padded to two digits, so standard 8 appears as "GTIN-08" in the messages, while
    // DescricaoPadraoGtin gives "GTIN-8".
    const QString nome = QStringLiteral("GTIN-%1").arg(tamanho, 2, 10, QLatin1Char('0'));
    const QString c = Codigo.trimmed();
    if (c.size() != tamanho)
        return QStringLiteral("É necessario que o código de Barras tenha %1 caracteres para o padrão %2!").arg(tamanho).arg(nome);
    if (!SomenteDigitos(c)) return QStringLiteral("Para padrão %1 é permitido somente números!").arg(nome);
    return {};
}

QString DescricaoPadraoGtin(const QString& Padrao)
{
    const QString p = Padrao.trimmed();
    if (p == "8"_L1 || p == "12"_L1 || p == "13"_L1 || p == "14"_L1) return u"GTIN-"_s + p;
    return u"Uso Interno"_s;
}

// excetoSequencial is the product being edited, so that it does not collide with itself. For a new
// product it is null and coalesce turns it into -1, which leaves every row with another key in the
// comparison.
bool CodigoProdutoExiste(const QString& CodigoProduto, const QVariant& excetoSequencial)
{
    db::Query q;
    q.SQL().SetText(u"select /*PRG# 1731*/ 1 from korva_ven.produto  \n"
                     " where codigo_produto = :codigo_produto \n"
                     "   and sequencial_produto <> coalesce(CAST(:sequencial AS bigint), -1)"_s);
    q.ParamByName(u"codigo_produto"_s).SetAsString(CodigoProduto.trimmed());
    q.ParamByName(u"sequencial"_s).SetValue(excetoSequencial);
    q.Open();
    return !q.IsEmpty();
}

} // namespace korva::materials
