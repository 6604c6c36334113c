/*
 * Turns numbers, dates and variants into the user's text and back. A numeric picture is split at
 * its semicolons, each section reduced to prefix, suffix and digit counts and cached per thread;
 * FormatFloat picks a section and digitsOf rounds, pads and groups. Separators and date formats
 * live in one shared settings object read at each conversion, so a change takes effect without
 * clearing cached pictures. TryStrToFloat and TryStrToDate give no value on bad text, where
 * ReadNumber throws. VarToSqlText writes for the database and leaves those settings aside.
 */
#include "platform/core/Format.h"
#include "platform/core/FormatoEdicao.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace korva::platform {

FormatSettings& formatSettings()
{
    // Built on the first call and shared by all threads; the fields are read without a lock, so
    // change them while no other thread is formatting.
    static FormatSettings settings;
    return settings;
}

const QLocale& brLocale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

void setShortDateFormat(const QString& classicFormat)
{
    // The replacement is case-sensitive: "dd/mm/yyyy" becomes "dd/MM/yyyy", exactly the text that
    // DateToStr compares with to take its quick path.
    QString qt = classicFormat;
    // Classic notation writes months as "mm" in a date; Qt wants "MM".
    qt.replace(QLatin1String("mm"), QLatin1String("MM"));
    qt.replace(QLatin1String("yyyy"), QLatin1String("yyyy"));
    formatSettings().shortDateFormat = qt;
}

namespace {

// What digitsOf needs from one section: '0' is a required place, '#' an optional one. "#,##0.00##"
// gives minInt 1, minDec 2, maxDec 4 and grouping.
struct Section {
    QString prefix, suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool grouping = false;
    bool hasDigits = false;
    // Where the digit places start and end, and the decimal point (-1: none).
    int first = -1, last = -1, point = -1;
};

// Works in two passes: the first finds the span from the first to the last place mark outside
// quotes, the second counts the marks inside it. What stands before and after the span becomes
// prefix and suffix: "R$ #,##0.00" gives the prefix "R$ ", first 3, point 8 and last 10.
Section parseSection(const QString& s)
{
    Section sec;
    int first = -1, last = -1;
    bool inQuote = false;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inQuote) {
            if (c == quote) inQuote = false;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            inQuote = true;
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0) first = i;
            last = i;
        }
    }
    auto literal = [](const QString& t) {
        QString out;
        bool q = false;
        QChar qc;
        for (QChar c : t) {
            if (q) {
                if (c == qc) q = false; else out += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                q = true;
                qc = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    // A section of text alone, such as the third one in "0.00;-0.00;zero", is carried by the
    // prefix with hasDigits left false.
    if (first < 0) {
        sec.prefix = literal(s);
        return sec;
    }
    sec.hasDigits = true;
    sec.first = first;
    sec.last = last;
    sec.point = s.indexOf(QLatin1Char('.'), first);
    if (sec.point > last) sec.point = -1;
    sec.prefix = literal(s.left(first));
    sec.suffix = literal(s.mid(last + 1));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            // The comma is a switch, not a position: "#,##0" and "###,##0" both group by threes.
            if (!afterPoint) sec.grouping = true;
        } else if (c == QLatin1Char('0')) {
            if (afterPoint) { ++sec.minDec; ++sec.maxDec; } else { ++sec.minInt; }
        } else if (c == QLatin1Char('#')) {
            if (afterPoint) ++sec.maxDec;
        }
    }
    return sec;
}

// The digits of a value of at most 15 integer digits whose picture keeps at
// most 12 decimals, as digitsOf makes them the general way, built in place.
// The value is written with three decimals more than the picture keeps, correctly rounded
// like Qt's own writing of it; the picture's rounding looks at the first of
// those three, which no tie in the last can change (a tie there rounds up in
// one writing and to even in the other, and carries only over a 9, which both
// round up). False, `out` untouched, when the value or the picture is beyond that.
bool quickDigitsOf(double absValue, const Section& sec, QString& out)
{
    // The negated test also turns away NaN. The limits keep both buffers large enough: `fixed`
    // takes at most 15 digits, a point and 15 decimals, 31 characters, and `kept` 1 + 15 + 12 =
    // 28.
    if (!(absValue < 1e15) || sec.maxDec > 12) return false;
    char fixed[48];
    const std::to_chars_result r = std::to_chars(fixed, fixed + sizeof fixed, absValue, std::chars_format::fixed, sec.maxDec + 3);
    if (r.ec != std::errc()) return false;
    const char* dot = std::find(fixed, r.ptr, '.');
    if (dot == r.ptr) return false;
    // The integer digits and the kept decimals, one more place in front for a carry.
    char kept[40];
    // This zero absorbs a carry out of the integer part and stops the carry loop below, which has
    // no bounds check of its own. 9.996 with two decimals is kept as "0999", and the following 6
    // turns that into "1000", read as 10,00.
    kept[0] = '0';
    const int intDigits = int(dot - fixed);
    std::copy(static_cast<const char*>(fixed), dot, kept + 1);
    std::copy_n(dot + 1, sec.maxDec, kept + 1 + intDigits);
    int size = 1 + intDigits + sec.maxDec;
    if (dot[1 + sec.maxDec] >= '5') {
        int i = size - 1;
        while (kept[i] == '9') kept[i--] = '0';
        ++kept[i];
    }
    int decEnd = size;
    const int decStart = size - sec.maxDec;
    while (decEnd - decStart > sec.minDec && kept[decEnd - 1] == '0') --decEnd;
    int intStart = 0;
    while (decStart - intStart > 1 && kept[intStart] == '0') ++intStart;
    int intSize = decStart - intStart;
    // Without a '0' before the point the lone zero goes as well: "#.00" shows 0.5 as ,50.
    if (intSize == 1 && kept[intStart] == '0' && sec.minInt == 0) intSize = 0;
    // Padding counts as digits when the groups are made: 12 in "0,000" gets two zeros and prints
    // as 0.012.
    const int zeros = std::max(0, sec.minInt - intSize);
    const int digits = intSize + zeros;
    const int groups = sec.grouping && digits > 3 ? (digits - 1) / 3 : 0;
    const int decimals = decEnd - decStart;
    const FormatSettings& fs = formatSettings();
    out.resize(digits + groups + (decimals > 0 ? 1 + decimals : 0));
    QChar* o = out.data();
    for (int i = 0; i < digits; ++i) {
        // A separator goes before a digit when the digits still to write are a multiple of three:
        // in 1234567 before the 2 and the 5.
        if (groups > 0 && i > 0 && (digits - i) % 3 == 0) *o++ = fs.thousandSeparator;
        *o++ = QLatin1Char(i < zeros ? '0' : kept[intStart + i - zeros]);
    }
    if (decimals > 0) {
        *o++ = fs.decimalSeparator;
        for (int i = decStart; i < decEnd; ++i) *o++ = QLatin1Char(kept[i]);
    }
    return true;
}

// Takes the value without its sign, which the caller adds. Values of 1e15 and more, and pictures
// with more than 12 decimals, go past the quick way; both ways must give the same text.
QString digitsOf(double absValue, const Section& sec)
{
    QString quick;
    if (quickDigitsOf(absValue, sec, quick)) return quick;
    // The general way. Round half away from zero at the picture's precision, on the decimal text
    // of the value so that 2.675 prints as 2,68 like the buyers expect.
    QString fixed = QString::number(absValue, 'f', std::min(sec.maxDec + 3, 15));
    const int dot = fixed.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? fixed : fixed.left(dot);
    // The cap of 15 decimals can leave fewer than maxDec + 1 when the picture has more than 14;
    // the zeros added next keep decPart.at(maxDec) within the text.
    QString decPart = dot < 0 ? QString() : fixed.mid(dot + 1);
    while (decPart.size() < sec.maxDec + 1) decPart += QLatin1Char('0');
    QString kept = intPart + decPart.left(sec.maxDec);
    const bool roundUp = decPart.at(sec.maxDec) >= QLatin1Char('5');
    if (roundUp) {
        int i = kept.size() - 1;
        while (i >= 0) {
            if (kept[i] == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) kept.prepend(QLatin1Char('1'));
    }
    intPart = kept.left(kept.size() - sec.maxDec);
    decPart = kept.right(sec.maxDec);
    while (decPart.size() > sec.minDec && decPart.endsWith(QLatin1Char('0'))) decPart.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
    if (intPart == QLatin1String("0") && sec.minInt == 0) intPart.clear();
    while (intPart.size() < sec.minInt) intPart.prepend(QLatin1Char('0'));
    const FormatSettings& fs = formatSettings();
    if (sec.grouping && intPart.size() > 3) {
        QString grouped;
        int n = 0;
        for (int i = intPart.size() - 1; i >= 0; --i) {
            grouped.prepend(intPart[i]);
            if (++n % 3 == 0 && i > 0) grouped.prepend(fs.thousandSeparator);
        }
        intPart = grouped;
    }
    if (decPart.isEmpty()) return intPart;
    return intPart + fs.decimalSeparator + decPart;
}

// An empty text counts as zero too: "#" prints nothing for 0, and FormatFloat must then still
// choose the zero section and omit the minus.
bool isZeroText(const QString& digits)
{
    for (QChar c : digits)
        if (c.isDigit() && c != QLatin1Char('0')) return false;
    return true;
}

// A picture read into its sections: the positive, the negative and the zero's
// (each when it stands and is not empty).
struct Picture {
    QString text;
    // Zero marks a cache slot not yet filled, since a picture that was read has at least one
    // section. Empty sections are counted too.
    qsizetype sectionCount = 0;
    Section positive;
    std::optional<Section> negative, zero;
};

// The sections of a picture, split at the semicolons outside quotes (quotes kept).
QStringList sectionsOf(const QString& picture)
{
    QStringList sections;
    QString cur;
    bool q = false;
    QChar qc;
    for (QChar c : picture) {
        if (q) {
            if (c == qc) q = false;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            q = true;
            qc = c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    return sections;
}

Picture readPicture(const QString& picture)
{
    const QStringList sections = sectionsOf(picture);
    Picture p;
    p.text = picture;
    p.sectionCount = sections.size();
    p.positive = parseSection(sections.value(0));
    if (sections.size() > 1 && !sections[1].isEmpty()) p.negative = parseSection(sections[1]);
    if (sections.size() > 2 && !sections[2].isEmpty()) p.zero = parseSection(sections[2]);
    return p;
}

// A list or a report formats thousands of values in the few pictures of its
// columns: the pictures last read are kept, per thread.
const Picture& pictureOf(const QString& picture)
{
    // Four slots, refilled in turn. A returned reference stays good until the fourth new picture
    // after it on the same thread overwrites its slot, so use it at once. The sectionCount test
    // keeps an unused slot from matching an empty picture.
    thread_local std::array<Picture, 4> recent;
    thread_local size_t next = 0;
    for (const Picture& p : recent)
        if (p.sectionCount > 0 && p.text == picture) return p;
    Picture& slot = recent[next];
    next = (next + 1) % recent.size();
    slot = readPicture(picture);
    return slot;
}

} // namespace

QString FormatFloat(const QString& picture, double value) { return FormatFloat(picture, value, 0); }

// Picks the section by sign, writes the absolute value in it, and judges zero by the written
// digits and not by the value. So -0.001 gives "0,00" without a minus in "0.00", and "zero" in
// "0.00;-0.00;zero".
QString FormatFloat(const QString& picture, double value, int decimals)
{
    if (std::isnan(value) || std::isinf(value)) return FloatToStr(value);
    if (picture.isEmpty()) return FloatToStr(value);
    const Picture& pic = pictureOf(picture);
    const bool negative = value < 0;
    // A negative section must bring its own sign or brackets, as its prefix and suffix:
    // "0.00;(0.00)" shows -5 as (5,00).
    const Section& own = negative && pic.negative ? *pic.negative : pic.positive;
    // Past the picture's places, optional ones: the value's own decimals show, its zeros do not.
    std::optional<Section> wide;
    if (own.hasDigits && decimals > own.maxDec) {
        // A copy, because `own` lives in the cache and later calls read it with its own maxDec.
        // minDec stays as it was, which lets digitsOf trim the extra zeros.
        wide = own;
        wide->maxDec = decimals;
    }
    const Section& sec = wide ? *wide : own;
    QString digits = sec.hasDigits ? digitsOf(std::fabs(value), sec) : QString();
    if (pic.zero && isZeroText(digits)) {
        const Section& zero = *pic.zero;
        return zero.prefix + (zero.hasDigits ? digitsOf(0.0, zero) : QString()) + zero.suffix;
    }
    // Only a picture of one section gets the minus added, and it goes before the prefix: -5 in "R$
    // 0.00" shows as -R$ 5,00.
    if (negative && pic.sectionCount < 2 && !isZeroText(digits)) return QLatin1Char('-') + sec.prefix + digits + sec.suffix;
    if (sec.prefix.isEmpty() && sec.suffix.isEmpty()) return digits;
    return sec.prefix + digits + sec.suffix;
}

namespace {

// The first section of a picture, quotes kept.
QString firstSection(const QString& picture)
{
    return sectionsOf(picture).first();
}

} // namespace

int DecimalsOf(const QString& picture)
{
    return parseSection(firstSection(picture)).maxDec;
}

QString EditPictureOf(const QString& displayPicture, int maxDecimals)
{
    const QString s = firstSection(displayPicture);
    const Section sec = parseSection(s);
    if (!sec.hasDigits || sec.maxDec >= maxDecimals) return s;
    // More optional decimals after the digits (after the last integer place
    // when there are none yet).
    const int end = sec.last + 1;
    // Inserted right after the last place so that a suffix stays behind: "0 kg" with a maximum of
    // 3 becomes "0.### kg".
    const QString more = QString(maxDecimals - sec.maxDec, QLatin1Char('#'));
    return s.left(end) + (sec.point < 0 ? QStringLiteral(".") : QString()) + more + s.mid(end);
}

QString FloatToStr(double value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fifteen significant digits hide the binary remainder of a double: 0.1 + 0.2 shows as 0,3.
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        s = s.toUpper();
    }
    s.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return s;
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString DateToStr(const QDate& date)
{
    if (!date.isValid()) return QString();
    // The module's own format written digit by digit: Qt's reading of a format
    // costs more than a list's column of dates.
    static const QString usual = QStringLiteral("dd/MM/yyyy");
    const int year = date.year();
    if (year < 1 || year > 9999 || formatSettings().shortDateFormat != usual) return date.toString(formatSettings().shortDateFormat);
    const int day = date.day(), month = date.month();
    const char16_t text[10] = {char16_t(u'0' + day / 10), char16_t(u'0' + day % 10), u'/',
                               char16_t(u'0' + month / 10), char16_t(u'0' + month % 10), u'/',
                               char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString DateTimeToStr(const QDateTime& value)
{
    if (!value.isValid()) return QString();
    QString s = DateToStr(value.date());
    if (value.time() != QTime(0, 0)) s += QLatin1Char(' ') + value.time().toString(formatSettings().longTimeFormat);
    return s;
}

std::optional<double> TryStrToFloat(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const FormatSettings& fs = formatSettings();
    // Escaped because an unescaped dot would match any character. The expression is built anew on
    // each call, as the separators may have changed.
    const QString dec = QRegularExpression::escape(QString(fs.decimalSeparator));
    const QString grp = QRegularExpression::escape(QString(fs.thousandSeparator));
    // sign, then whole part grouped by thousands or plain, decimals, exponent
    // (the last only as the module itself writes very large or small values).
    const QRegularExpression number(QStringLiteral("^([+-]?)(?:([1-9]\\d{0,2}(?:%1\\d{3})+)|(\\d*))(?:%2(\\d*))?(?:[eE]([+-]?\\d+))?$")
                                        .arg(grp, dec));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch()) return std::nullopt;
    // Group 2 holds a whole part with thousands separators, group 3 plain digits. "1.500" fits the
    // first; "1.5" fits neither, as three digits must follow a separator, nor does "0.125", as a
    // grouped number starts with 1 to 9.
    QString whole = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    whole.remove(fs.thousandSeparator);
    const QString decimals = m.captured(4);
    // The pattern lets both parts be empty, so a lone "-" or "," matches and is turned away here.
    if (whole.isEmpty() && decimals.isEmpty()) return std::nullopt;
    QString plain = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!decimals.isEmpty()) plain += QLatin1Char('.') + decimals;
    if (m.capturedLength(5) > 0) plain += QLatin1Char('e') + m.captured(5);
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

InvalidNumberError::InvalidNumberError(const QString& caption, const QString& text, bool integer)
    : Error([&] {
          // The base class needs the finished message before the members exist, hence the lambda.
          // text_ keeps the untrimmed text, from which named() builds the message again.
          const QString what = integer ? QStringLiteral("não é um número inteiro válido")
                                       : QStringLiteral("não é um número válido. Use a vírgula nos decimais e o ponto nos milhares, "
                                                        "como em 1.500,25");
          const QString shown = QLatin1Char('"') + text.trimmed() + QLatin1Char('"');
          // One arg call with all the texts fills the places in a single pass, so a "%1" in the
          // typed text is not replaced in turn.
          return caption.isEmpty() ? QStringLiteral("%1 %2.").arg(shown, what)
                                   : QStringLiteral("%1: %2 %3.").arg(caption, shown, what);
      }()),
      text_(text), integer_(integer)
{
}

std::optional<double> ReadNumber(const QString& text, const QString& caption)
{
    // Tested apart because TryStrToFloat gives no value for blank text too, and blank must not
    // throw.
    if (text.trimmed().isEmpty()) return std::nullopt;
    const std::optional<double> v = TryStrToFloat(text);
    if (!v) throw InvalidNumberError(caption, text);
    return v;
}

std::optional<QDate> TryStrToDate(const QString& text)
{
    const QString t = text.trimmed();
    // The configured format goes first, so it decides which number is the day; then come one-digit
    // days and months, as in "1/5/2005", then ISO. A date that does not exist, such as 31/02/2005,
    // gives none.
    QDate d = QDate::fromString(t, formatSettings().shortDateFormat);
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, Qt::ISODate);
    // Typed without the slashes, as the date edits take it: "10052000".
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{8}$"));
    if (!d.isValid() && digitos.match(t).hasMatch()) d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

bool VarIsNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

bool VarIsNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Double: case QMetaType::Float: case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString VarToStr(const QVariant& value)
{
    if (VarIsNull(value)) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QDateTime:
        return DateTimeToStr(value.toDateTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString VarToSqlText(const QVariant& value)
{
    // Null and empty text give the same result, so a caller that must bind NULL has to test
    // VarIsNull first.
    if (VarIsNull(value)) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value.toString();
    }
}

} // namespace korva::platform

namespace korva::platform {

// Reads the picture as runs of one letter, upper or lower case alike; the run's length picks the
// form, and other text is copied.
QString FormatDateTime(const QString& picture, const QDateTime& value)
{
    if (!value.isValid()) return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    const int n = picture.size();
    // Tells minutes from months for "mm": after an hour it means minutes, as in "dd/mm hh:mm". A
    // colon, spaces and quoted text keep the mark, so hh"h"mm gives minutes too; other characters
    // clear it.
    bool lastWasHour = false;
    for (int i = 0; i < n;) {
        const QChar c = picture[i].toLower();
        int run = 1;
        while (i + run < n && picture[i + run].toLower() == c) ++run;
        auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = picture.indexOf(picture[i], i + 1);
            const int end = close < 0 ? n : close;
            out += picture.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        switch (c.unicode()) {
        case 'd':
            if (run >= 4) out += brLocale().dayName(d.dayOfWeek());
            else if (run == 3) out += brLocale().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else out += pad(d.day(), run);
            lastWasHour = false;
            break;
        case 'm':
            if (lastWasHour && run <= 2) out += pad(t.minute(), run);
            else if (run >= 4) out += brLocale().monthName(d.month());
            else if (run == 3) out += brLocale().monthName(d.month(), QLocale::ShortFormat);
            else out += pad(d.month(), run);
            lastWasHour = false;
            break;
        case 'y':
            // One or two letters give two digits, three or more give four: 2005 is "05" or "2005".
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            lastWasHour = false;
            break;
        case 'h':
            out += pad(t.hour(), std::min(run, 2));
            lastWasHour = true;
            break;
        case 'n':
            out += pad(t.minute(), std::min(run, 2));
            lastWasHour = false;
            break;
        case 's':
            out += pad(t.second(), std::min(run, 2));
            lastWasHour = false;
            break;
        case 'z':
            out += pad(t.msec(), 3);
            lastWasHour = false;
            break;
        default:
            out += picture.mid(i, run);
            if (c != QLatin1Char(':')) lastWasHour = lastWasHour && c.isSpace();
            break;
        }
        i += run;
    }
    return out;
}

} // namespace korva::platform
