#pragma once

#include "platform/core/Error.h"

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
// The same with the picture's decimals as the least shown, not the most: a value
// with more shows them, up to `decimals` places (the column's), "#0.000" giving
// "1,2345" and "1,200"; the zero's section still stands for a value shown as zero.
QString FormatFloat(const QString& picture, double value, int decimals);
// Shortest text that reads back as the same value, up to 15 significant digits.
QString FloatToStr(double value);
QString IntToStr(qint64 value);
QString DateToStr(const QDate& date);
QString DateTimeToStr(const QDateTime& value); // the time only when it is not midnight
// The one reading of a number that a buyer typed or pasted, for every numeric
// edit and field: "." groups thousands and "," is the decimal sign, so "1.500"
// is 1500, "1.500,25" and "1500,25" are 1500,25, "1,5" is 1,5; blanks around
// the text are dropped. A dot that does not group thousands ("1.5", "1.50",
// "0.125") is refused, not guessed: read as a decimal point it would make
// "1.5" one and a half but "1.500" fifteen hundred, a trap for whoever types
// decimals with a dot. Empty text and anything else give no number.
std::optional<double> TryStrToFloat(const QString& text);
std::optional<QDate> TryStrToDate(const QString& text);

// A text that is not a number where one was expected; the message names the
// place it was typed (a control's caption or a field's label).
class InvalidNumberError : public Error {
public:
    InvalidNumberError(const QString& caption, const QString& text, bool integer = false);
    const QString& text() const { return text_; }
    bool integer() const { return integer_; }
    // The same failure named after another caption.
    InvalidNumberError named(const QString& caption) const { return InvalidNumberError(caption, text_, integer_); }

private:
    QString text_;
    bool integer_;
};

// The number in text, or InvalidNumberError naming caption; empty text gives none.
std::optional<double> ReadNumber(const QString& text, const QString& caption);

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
