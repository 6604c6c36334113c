/*
 * Checks number and date conversions in both directions: values shown through pictures, values
 * turned into display or SQL text, and typed text read back as numbers. The larger tests are
 * tables run through one loop, so a new case is one more row and a failure prints the row's
 * inputs. Pictures use "." for decimals and "," for grouping, while the text produced and read
 * uses "," for decimals and "." for thousands. The tests share no state and need no order.
 */
#include "platform/core/Format.h"
#include "platform/core/FormatoEdicao.h"

#include <gtest/gtest.h>

using namespace korva::platform;

TEST(Format, NumericPictures)
{
    struct Case {
        const char* picture;
        double value;
        const char* text;
    };
    // A "0" place always shows a digit and a "#" place drops a zero that adds nothing: 42 under
    // "00000" gives 00042, and 0.4 under "#" rounds to zero and gives empty text. Sections split
    // by ";" serve positive, negative and zero values in that order. A negative section brings its
    // own marks, so -5 shows as (5,00) with no minus added.
    const Case cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,##0.00", 2.675, "2,68"},
        {"#,##0.00", 0.005, "0,01"},
        {"0.000", 1.5, "1,500"},
        {"###,##0", 999.5, "1.000"},
        {"#,##0.##", 1.5, "1,5"},
        {"#,##0.##", 2, "2"},
        {"0", 7.49, "7"},
        {"00000", 42, "00042"},
        {"R$ #,##0.00", 10, "R$ 10,00"},
        {"#,##0.00;(#,##0.00)", -5, "(5,00)"},
        {"#,##0.00;-#,##0.00;zero", 0, "zero"},
        {"#,##0.00", -0.001, "0,00"},
        {"#,##0.00", 999999.995, "1.000.000,00"},  // the carry through every digit
        {"#,##0.00", 1e15, "1.000.000.000.000.000,00"},
        {"#,##0.000", 123456789012.3456, "123.456.789.012,346"},
        {"0.0000000000000", 1.5, "1,5000000000000"},
        {"0.000000000000", 0.1, "0,100000000000"},
        {"#", 0.4, ""},
        {"#.##", 0.004, ""},
        {"0.0#", 3, "3,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.text)) << c.picture << " " << c.value;
}

// An edit picture whose optional decimals stop where the column's do.
TEST(Format, EditPicturesStopAtTheColumnsDecimals)
{
    EXPECT_EQ(FormatFloat(EditPictureOf(QStringLiteral("0.000"), 4), 1.2), QStringLiteral("1,200"));
    EXPECT_EQ(FormatFloat(EditPictureOf(QStringLiteral("0.000"), 4), 1.23456), QStringLiteral("1,2346"));
    // 0.1 + 0.2 is stored as 0.30000000000000004; with no column decimals given, the edit picture
    // must still hide that tail.
    EXPECT_EQ(FormatFloat(EditPictureOf(QStringLiteral("0.00")), 0.1 + 0.2), QStringLiteral("0,30"));
}

// A column's decimals with a shorter picture: the picture's places are the
// least shown, never a cut; its padding, grouping, sections and text stay.
TEST(Format, PictureDecimalsAreTheLeastAColumnsValueShows)
{
    // The section is chosen after rounding at the column: 0.0012 with 4 decimals is not zero and
    // shows 0,0012, though the picture's own two places would have rounded it into the "zero"
    // section. The extra places also apply inside the negative section, as -5.1234 shows.
    const struct {
        const char* picture;
        int decimals;
        double value;
        const char* shown;
    } cases[] = {
        {"#0.000", 4, 1.2345, "1,2345"},
        {"#0.000", 4, 1.2, "1,200"},            // fewer decimals: the picture's zeros
        {"#0.000", 4, 1.23456, "1,2346"},       // rounded at the column, not at the picture
        {"#0.000", 3, 1.2345, "1,235"},         // no wider than the column
        {"#,##0.00", 2, 1234.5, "1.234,50"},    // already as wide
        {",0.00##", 6, 1.5, "1,50"},
        {",0.00##", 6, 1.123456, "1,123456"},
        {"#0.000", 4, 0.1 + 0.2, "0,300"},      // binary noise past the column is no decimal
        {"##,###,##0.00", 4, 1234567.8912, "1.234.567,8912"},
        {"##0.00 %", 4, 12.3456, "12,3456 %"},
        {"R$ #,##0.00", 6, 10.000001, "R$ 10,000001"},
        {"#,##0.##", 4, 1.5, "1,5"},
        {"#,##0.##", 4, 2, "2"},
        {"0", 2, 7.25, "7,25"},
        {"0", 2, 7, "7"},
        {"#,##0.00;(#,##0.00)", 4, -5.1234, "(5,1234)"},
        {"#,##0.00", 4, -0.0012, "-0,0012"},
        {"#,##0.00", 4, -0.00001, "0,00"},      // rounds to zero at the column: no sign
        {"#,##0.00;-#,##0.00;zero", 4, 0.0012, "0,0012"},
        {"#,##0.00;-#,##0.00;zero", 4, 0, "zero"},
        {"#,##0.00", 0, 1.239, "1,24"},         // a column of no decimals (or unknown) keeps the picture
        {"#,##0.00", -1, 1.239, "1,24"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value, c.decimals), QString::fromUtf8(c.shown))
            << c.picture << " " << c.decimals << " " << c.value;
}

TEST(Format, TextOfValues)
{
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(FloatToStr(100), QStringLiteral("100"));
    EXPECT_EQ(VarToStr(QVariant(QDate(2026, 12, 5))), QStringLiteral("05/12/2026"));
    EXPECT_EQ(DateToStr(QDate(987, 1, 2)), QStringLiteral("02/01/0987"));
    // The expected text comes from Qt's own formatter, so a five-digit year must give whatever
    // QDate::toString gives.
    EXPECT_EQ(DateToStr(QDate(12026, 10, 31)), QDate(12026, 10, 31).toString(QStringLiteral("dd/MM/yyyy")));
    // An invalid date becomes empty text, not an error.
    EXPECT_EQ(DateToStr(QDate()), QString());
    // A time of exactly midnight is left out, so a date-time column holding plain dates reads as
    // dates.
    EXPECT_EQ(VarToStr(QVariant(QDateTime(QDate(2026, 12, 5), QTime(0, 0)))), QStringLiteral("05/12/2026"));
    EXPECT_EQ(VarToStr(QVariant(QDateTime(QDate(2026, 12, 5), QTime(8, 3, 9)))), QStringLiteral("05/12/2026 08:03:09"));
    // SQL text keeps the decimal point and year-first dates, unlike the display text of the same
    // values.
    EXPECT_EQ(VarToSqlText(QVariant(1.1)), QStringLiteral("1.1"));
    EXPECT_EQ(VarToSqlText(QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))), QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), QDateTime(QDate(2026, 3, 4), QTime(5, 6))),
              QStringLiteral("04/03/2026 05:06"));
    // "mm" means minutes after the hours and the month elsewhere; "nn" is minutes without
    // depending on its neighbours.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:mm"), QDateTime(QDate(2026, 3, 4), QTime(5, 6))), QStringLiteral("05:06"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("mm/yyyy"), QDateTime(QDate(2026, 3, 4), QTime(5, 6))), QStringLiteral("03/2026"));
}

// One reading for every numeric edit and field: "." groups thousands, ","
// marks the decimals; a dot that groups nothing is refused, never guessed.
TEST(Format, NumbersAreReadAsTheBuyerTypesThem)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Each dot needs three digits after it, so 1.50 and 1.500.5 give no value. Digits may be
    // missing on one side of the comma (",5", "1500,") but not on both, and spaces are accepted
    // around the number, not inside it.
    const Case cases[] = {
        {"1.500", 1500},         {"1.500,25", 1500.25},   {"1500", 1500},        {"1,5", 1.5},
        {" 3 ", 3},              {"1.234.567,8", 1234567.8}, {"-1.500,5", -1500.5}, {",5", 0.5},
        {"1500,", 1500},         {"0,125", 0.125},        {"1,5E-5", 1.5e-5},
        {"1.5", std::nullopt},   {"1.50", std::nullopt},  {"0.125", std::nullopt}, {"12x", std::nullopt},
        {"", std::nullopt},      {"   ", std::nullopt},    {"1.50,25", std::nullopt}, {"1,500.25", std::nullopt},
        {"1..500", std::nullopt}, {"1.500.5", std::nullopt}, {"-", std::nullopt},   {",", std::nullopt},
        {"1 500", std::nullopt}, {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> v = TryStrToFloat(QString::fromUtf8(c.text));
        // Presence is compared first, so a text wrongly read or wrongly refused fails here; the
        // values are dereferenced only when both exist.
        EXPECT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (v && c.value) { EXPECT_DOUBLE_EQ(*v, *c.value) << '"' << c.text << '"'; }
    }
}

TEST(Format, ATextThatIsNoNumberIsRefusedNamingTheField)
{
    // Blank text is an absent number, not an error: the result is empty and nothing is thrown.
    EXPECT_FALSE(ReadNumber(QStringLiteral("  "), QStringLiteral("Quantidade")).has_value());
    EXPECT_EQ(*ReadNumber(QStringLiteral("1.500"), QStringLiteral("Quantidade")), 1500);
    try {
        ReadNumber(QStringLiteral("12x"), QStringLiteral("Quantidade"));
        ADD_FAILURE() << "12x was read";
    } catch (const InvalidNumberError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Quantidade: \"12x\" não é um número válido. Use a vírgula nos decimais e o "
                                              "ponto nos milhares, como em 1.500,25."));
        // named() replaces the field in front of the message instead of adding a second one, so
        // "Quantidade:" gives way to "IPI:".
        EXPECT_TRUE(e.named(QStringLiteral("IPI")).message().startsWith(QStringLiteral("IPI: \"12x\" não é")));
    }
}
