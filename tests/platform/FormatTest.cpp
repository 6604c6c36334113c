#include "platform/core/Format.h"

#include <gtest/gtest.h>

using namespace korva::platform;

TEST(Format, NumericPictures)
{
    struct Case {
        const char* picture;
        double value;
        const char* text;
    };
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.text)) << c.picture << " " << c.value;
}

TEST(Format, TextOfValues)
{
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(FloatToStr(100), QStringLiteral("100"));
    EXPECT_EQ(VarToStr(QVariant(QDate(2026, 12, 5))), QStringLiteral("05/12/2026"));
    EXPECT_EQ(VarToStr(QVariant(QDateTime(QDate(2026, 12, 5), QTime(0, 0)))), QStringLiteral("05/12/2026"));
    EXPECT_EQ(VarToStr(QVariant(QDateTime(QDate(2026, 12, 5), QTime(8, 3, 9)))), QStringLiteral("05/12/2026 08:03:09"));
    EXPECT_EQ(VarToSqlText(QVariant(1.1)), QStringLiteral("1.1"));
    EXPECT_EQ(VarToSqlText(QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))), QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_EQ(*TryStrToFloat(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_EQ(*TryStrToFloat(QStringLiteral("12.5")), 12.5);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("abc")).has_value());
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), QDateTime(QDate(2026, 3, 4), QTime(5, 6))),
              QStringLiteral("04/03/2026 05:06"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:mm"), QDateTime(QDate(2026, 3, 4), QTime(5, 6))), QStringLiteral("05:06"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("mm/yyyy"), QDateTime(QDate(2026, 3, 4), QTime(5, 6))), QStringLiteral("03/2026"));
}
