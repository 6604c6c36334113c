#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// Text conversions of the module: Brazilian conventions (decimal comma, thousands
// dot, "dd/mm/yyyy"), the way the buyers read and type numbers and dates.
namespace korva::platform {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt notation
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
};

FormatSettings& formatSettings();
const QLocale& brLocale();

// Sets the module-wide short date format from the classic "dd/mm/yyyy" notation.
void setShortDateFormat(const QString& classicFormat);

// Classic numeric pictures: "#,##0.00", "0.000", "###,##0", "0.00;-0.00;zero".
QString FormatFloat(const QString& picture, double value);
// Shortest text that reads back as the same value, up to 15 significant digits.
QString FloatToStr(double value);
QString IntToStr(qint64 value);
QString DateToStr(const QDate& date);
QString DateTimeToStr(const QDateTime& value); // the time only when it is not midnight
std::optional<double> TryStrToFloat(const QString& text);
std::optional<QDate> TryStrToDate(const QString& text);

// The user's text of a value: numbers with the decimal comma, dates in the short
// format, empty for null.
QString VarToStr(const QVariant& value);
bool VarIsNull(const QVariant& value);
bool VarIsNumeric(const QVariant& value);

// A value as text the database reads back unambiguously (decimal point, ISO
// dates), for binding a value "as text".
QString VarToSqlText(const QVariant& value);

} // namespace korva::platform

namespace korva::platform {
// Classic date pictures: "dd/mm/yyyy", "dd/mm/yyyy hh:nn:ss", "mm/yyyy", "hh:nn".
QString FormatDateTime(const QString& picture, const QDateTime& value);
} // namespace korva::platform
