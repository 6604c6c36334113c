/*
 * Turns a declared column list into the text of write statements; nothing is executed here. Both
 * builders take each value from ValorColuna, so a column's cast, Null rule or constant is the same
 * in an insert and in an update. MontaGravacao fills the three statements of an UpdateSQL, while
 * ComandoAlteracao returns one update for chosen columns. Table, column and constant texts go into
 * the SQL as they are, and field values only as parameters.
 */
#include "platform/db/ColunasGravadas.h"

#include "platform/core/Error.h"

#include <algorithm>

namespace korva::platform::db {

namespace {

QString tipoSql(TipoColuna t)
{
    switch (t) {
    case TipoColuna::Texto: return QStringLiteral("varchar");
    case TipoColuna::Numero: return QStringLiteral("numeric");
    case TipoColuna::Inteiro: return QStringLiteral("bigint");
    case TipoColuna::Data: return QStringLiteral("timestamp(0)");
    }
    return QStringLiteral("varchar");
}

QString campoDe(const ColunaGravada& c) { return c.regra.campo.isEmpty() ? c.coluna : c.regra.campo; }

QString verbo(const QString& v, const TabelaGravada& t) { return t.tag.isEmpty() ? v : v + u' ' + t.tag; }

} // namespace

QString ValorColuna(const ColunaGravada& c, const QString& prefixo)
{
    // A constant wins over the field, the cast, the prefix and nuloZero.
    if (!c.regra.constante.isEmpty()) return c.regra.constante;
    // A Numero column ALIQUOTA_ICMS with nuloZero becomes COALESCE(CAST(:ALIQUOTA_ICMS AS
    // numeric), 0).
    const QString p = QStringLiteral("CAST(:%1%2 AS %3)").arg(prefixo, campoDe(c), tipoSql(c.tipo));
    return c.regra.nuloZero ? QStringLiteral("COALESCE(%1, 0)").arg(p) : p;
}

void MontaGravacao(UpdateSQL& upd, const TabelaGravada& t, const std::vector<ColunaGravada>& colunas)
{
    QStringList nomes, valores, atribuicoes;
    for (const ColunaGravada& c : colunas) {
        nomes << c.coluna;
        valores << ValorColuna(c);
        if (!c.regra.soInsercao) atribuicoes << QStringLiteral("%1 = %2").arg(c.coluna, ValorColuna(c));
    }
    upd.InsertSQL().SetText(QStringLiteral("%1 INTO %2\n  (%3)\nVALUES\n  (%4)")
                                .arg(verbo(QStringLiteral("INSERT"), t), t.tabela, nomes.join(QStringLiteral(",\n   ")),
                                     valores.join(QStringLiteral(",\n   "))));
    // The row is found by the key's old value, so it is still matched when the SET list gives the
    // key a new one.
    upd.ModifySQL().SetText(QStringLiteral("%1 %2 SET\n  %3\nWHERE %4 = :OLD_%4")
                                .arg(verbo(QStringLiteral("UPDATE"), t), t.tabela, atribuicoes.join(QStringLiteral(",\n  ")), t.chave));
    upd.DeleteSQL().SetText(QStringLiteral("%1 FROM %2\nWHERE %3 = :OLD_%3").arg(verbo(QStringLiteral("DELETE"), t), t.tabela, t.chave));
}

QString ComandoAlteracao(const TabelaGravada& t, const std::vector<ColunaGravada>& colunas, const QStringList& nomes)
{
    QStringList atribuicoes;
    for (const QString& n : nomes) {
        auto it = std::find_if(colunas.begin(), colunas.end(), [&](const ColunaGravada& c) { return c.coluna.compare(n, Qt::CaseInsensitive) == 0; });
        // A name missing from the list stops the build instead of being left out of the update.
        // Insert-only columns are accepted when named.
        if (it == colunas.end()) throw Error(QStringLiteral("Coluna %1 não declarada em %2").arg(n, t.tabela));
        atribuicoes << QStringLiteral("%1 = %2").arg(it->coluna, ValorColuna(*it));
    }
    // The key is cast to bigint whatever type the list declares for it, and is compared with its
    // current field, not an OLD_ one.
    const ColunaGravada chave{t.chave, TipoColuna::Inteiro};
    return QStringLiteral("%1 %2 SET\n  %3\nWHERE %4 = %5")
        .arg(verbo(QStringLiteral("UPDATE"), t), t.tabela, atribuicoes.join(QStringLiteral(",\n  ")), t.chave, ValorColuna(chave));
}

} // namespace korva::platform::db
