#include "platform/db/Constraint.h"

#include "platform/core/Error.h"

#include <QRegularExpression>

namespace korva::platform::db {

QString ConstraintName(const Error& error)
{
    if (!error.sqlState().startsWith(QLatin1String("23"))) return {};
    if (QString field = ServerField(error, QStringLiteral("CONSTRAINT NAME")); !field.isEmpty()) return field;
    // The server names the constraint in its message, in its own language:
    // '... violates foreign key constraint "x" on table "t"', '... viola a restrição ... "x"'.
    static const QRegularExpression named(QString::fromUtf8(R"re((?:constraint|restrição|restricción)[^"]*"([^"]+)")re"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only the message line: the technical text quotes the statement too.
    const auto m = named.match(error.message());
    return m.hasMatch() ? m.captured(1) : QString();
}

QString ServerField(const Error& error, const QString& field)
{
    // The report's lines only: the statement follows them.
    QString report = error.technical();
    if (const int sql = report.indexOf(QLatin1String("\nSQL: ")); sql >= 0) report.truncate(sql);
    const QString label = field + QLatin1Char(':');
    for (const QStringView line : QStringView(report).split(QLatin1Char('\n')))
        if (line.startsWith(label)) return line.mid(label.size()).trimmed().toString();
    return {};
}

namespace {

// "restrição x da tabela t", as far as the report names them.
QString named(const Error& error, bool column)
{
    const QString table = ServerField(error, QStringLiteral("TABLE NAME"));
    const QString what = column ? ServerField(error, QStringLiteral("COLUMN NAME")) : ServerField(error, QStringLiteral("CONSTRAINT NAME"));
    const QString kind = column ? QStringLiteral("campo") : QStringLiteral("restrição");
    if (!what.isEmpty() && !table.isEmpty()) return QStringLiteral(" (%1 %2 da tabela %3)").arg(kind, what, table);
    if (!what.isEmpty()) return QStringLiteral(" (%1 %2)").arg(kind, what);
    if (!table.isEmpty()) return QStringLiteral(" (tabela %1)").arg(table);
    return {};
}

} // namespace

QString ServerRefusalText(const Error& error)
{
    const QString& state = error.sqlState();
    if (state == QLatin1String("23505"))
        return QStringLiteral("Registro já cadastrado: já existe um registro com esta chave%1.").arg(named(error, false));
    if (state == QLatin1String("23503")) {
        // The row refused is the one another still refers to (a delete, a
        // changed key), or one that refers to what does not exist.
        if (error.message().startsWith(QLatin1String("update or delete"), Qt::CaseInsensitive))
            return QStringLiteral("Este registro não pode ser excluído: há outros registros que dependem dele%1.").arg(named(error, false));
        return QStringLiteral("Registro relacionado não encontrado: verifique os códigos informados%1.").arg(named(error, false));
    }
    if (state == QLatin1String("23502")) {
        const QString column = ServerField(error, QStringLiteral("COLUMN NAME"));
        const QString table = ServerField(error, QStringLiteral("TABLE NAME"));
        if (column.isEmpty()) return QStringLiteral("Campo obrigatório não informado.");
        return QStringLiteral("Campo obrigatório não informado: %1%2.")
            .arg(column.toUpper(), table.isEmpty() ? QString() : QStringLiteral(" (tabela %1)").arg(table));
    }
    if (state == QLatin1String("23514"))
        return QStringLiteral("Valor não aceito pelas regras do cadastro%1.").arg(named(error, false));
    if (state == QLatin1String("22001")) {
        // The size the type allows, as "character varying(10)" gives it.
        static const QRegularExpression size(QStringLiteral("\\((\\d+)\\)"));
        const auto m = size.match(error.message());
        return m.hasMatch() ? QStringLiteral("Um dos textos informados é maior do que o campo permite (até %1 caracteres).").arg(m.captured(1))
                            : QStringLiteral("Um dos textos informados é maior do que o campo permite.");
    }
    if (state == QLatin1String("22003")) return QStringLiteral("Um dos valores informados está fora do limite que o campo permite.");
    return {};
}

QString ConstraintMessage(const Error& error, const ConstraintMessages& messages)
{
    const QString name = ConstraintName(error).toLower();
    if (name.isEmpty()) return {};
    for (const auto& [constraint, message] : messages)
        if (constraint.toLower() == name) return message;
    return {};
}

} // namespace korva::platform::db
