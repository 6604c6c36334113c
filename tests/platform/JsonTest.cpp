/*
 * Checks the JSON values, writer and parser together: objects keep the order of their keys, the
 * compact text has one exact form, and parsing that text gives an equal value back. Integers and
 * doubles are kept apart so that 64-bit ids survive unrounded. Malformed text, or a top-level
 * value of the wrong type, throws JsonError.
 */
#include "platform/net/Json.h"

#include <gtest/gtest.h>

using namespace korva::platform::net;

TEST(Json, ObjectKeepsInsertionOrderAndReplacesInPlace)
{
    JsonObject o;
    o.insert("documento", "Familia");
    o.insert("operacao", "insert");
    o.insert("id_integracao", qint64(12));
    o.insert("dados", JsonObject{{"codigo_familia", 12}, {"descricao", "Bovinos"}});
    // Replacing keeps the key in second place; removing it and inserting it again would move it to
    // the end.
    o.insert("operacao", "update");
    EXPECT_EQ(o.toJson(),
              R"({"documento":"Familia","operacao":"update","id_integracao":12,)"
              R"("dados":{"codigo_familia":12,"descricao":"Bovinos"}})");
    EXPECT_EQ(o.keys(), (QStringList{"documento", "operacao", "id_integracao", "dados"}));
    EXPECT_TRUE(o.remove("operacao"));
    EXPECT_FALSE(o.remove("operacao"));
    EXPECT_EQ(o.keys(), (QStringList{"documento", "id_integracao", "dados"}));
}

TEST(Json, WriterValues)
{
    struct Case {
        JsonValue value;
        const char* text;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows that integers never
    // pass through one. A whole double is written without a fraction (-3.0 gives -3), and infinity
    // becomes null because JSON has no form for it.
    const Case cases[] = {
        {JsonValue(), "null"},
        {JsonValue(true), "true"},
        {JsonValue(false), "false"},
        {JsonValue(qint64(9007199254740993LL)), "9007199254740993"},
        {JsonValue(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        {JsonValue(0.1), "0.1"},
        {JsonValue(12.5), "12.5"},
        {JsonValue(-3.0), "-3"},
        {JsonValue(std::numeric_limits<double>::infinity()), "null"},
        {JsonValue("a\"b\\c/d"), R"("a\"b\\c/d")"},
        {JsonValue("\n\r\t\b\f\x01\x1f"), R"("\n\r\t\b\f\u0001\u001f")"},
        {JsonValue(QStringLiteral("Integração ção €😀")), "\"Integração ção €😀\""},
        {JsonValue(JsonArray{1, "x", JsonValue(), JsonArray{}, JsonObject{}}), R"([1,"x",null,[],{}])"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.toJson(), QByteArray(c.text)) << c.text;
}

TEST(Json, ParseReadsWhatTheWriterWrites)
{
    const QByteArray text =
        " {\"status\" : \"OK\", \"message\":\"Integra\\u00e7\\u00e3o\\ud83d\\ude00 \\/\",\"n\":-0, \"big\": 9223372036854775807,"
        "\"huge\":18446744073709551616, \"f\":1.5e2, \"b\":[true,false,null], \"o\":{\"z\":1,\"a\":2}}\r\n";
    const JsonObject o = JsonObject::parse(text);
    EXPECT_EQ(o.keys(), (QStringList{"status", "message", "n", "big", "huge", "f", "b", "o"}));
    EXPECT_EQ(o.value("status").toString(), "OK");
    EXPECT_EQ(o.value("message").toString(), QStringLiteral("Integração😀 /"));
    EXPECT_TRUE(o.value("n").isInteger());
    EXPECT_EQ(o.value("big").toInteger(), std::numeric_limits<qint64>::max());
    // 18446744073709551616 is 2^64, past the qint64 range, so it falls back to a double instead of
    // wrapping or failing; the largest qint64, one line up, stays exact.
    EXPECT_TRUE(o.value("huge").isDouble());
    EXPECT_DOUBLE_EQ(o.value("f").toDouble(), 150);
    EXPECT_EQ(o.value("b").toArray().size(), 3);
    EXPECT_TRUE(o.value("b").toArray().at(2).isNull());
    EXPECT_EQ(o.value("o").toObject().keys(), (QStringList{"z", "a"}));
    EXPECT_TRUE(o.value("absent").isNull());
    EXPECT_EQ(o.find("absent"), nullptr);

    // Round trip: the compact text reads back to the same value.
    EXPECT_EQ(JsonObject::parse(o.toJson()), o);
    // A byte-order mark in front is skipped.
    EXPECT_EQ(JsonValue::parse("\xEF\xBB\xBF[1]").toArray().at(0).toInteger(), 1);
}

TEST(Json, ParseRejectsMalformedText)
{
    // Besides broken structure, this holds number forms that JSON forbids (01, 1., .5, +1), a raw
    // control byte, surrogate halves without their partner and a byte that is not UTF-8.
    const char* bad[] = {
        "", "   ", "{", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "[1,]", "[1 2]", "{a:1}", "'x'", "tru", "nul",
        "01", "1.", ".5", "-", "1e", "+1", "\"abc", "\"a\x01\"", "\"\\x\"", "\"\\u12g4\"", "\"\\ud800\"",
        "\"\\udc00\"", "\"\xff\"", "{} {}", "[1] x", "Erro",
    };
    for (const char* text : bad) EXPECT_THROW(JsonValue::parse(text), JsonError) << text;

    // Well-formed text fails too when its top-level value is not the type asked for.
    EXPECT_THROW(JsonObject::parse("[1]"), JsonError);
    EXPECT_THROW(JsonArray::parse("{}"), JsonError);
    // Nesting beyond reason fails as malformed instead of exhausting the stack.
    EXPECT_THROW(JsonValue::parse(QByteArray(100000, '[')), JsonError);
}

TEST(Json, CopiesAreDeep)
{
    JsonObject inner{{"a", 1}};
    JsonValue v(JsonObject{{"inner", inner}});
    JsonValue copy = v;
    // The change goes through pointers into the copy, two levels down, where storage still shared
    // with v would show it.
    copy.object()->find("inner")->object()->insert("a", 2);
    EXPECT_EQ(v.toObject().value("inner").toObject().value("a").toInteger(), 1);
    EXPECT_EQ(copy.toObject().value("inner").toObject().value("a").toInteger(), 2);
    EXPECT_NE(v, copy);
}
