/*
 * Runs parseSql over a table of statements with colon-named parameters and compares its two
 * results: the text, where $n replaces a name, and the names list, where entry n - 1 belongs to
 * $n.
 */
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

using korva::platform::db::parseSql;

TEST(SqlText, ParametersBecomeNumberedPlaceholders)
{
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    };
    // A name repeated in another case keeps its first number and spelling: :x and :X both give $1
    // and the single entry "x". Colons in quotes, dollar quotes, casts and := stay as they are,
    // while in a line comment the colon becomes a space.
    const Case cases[] = {
        {"select * from t where a = :A and b = :b", "select * from t where a = $1 and b = $2", {"A", "b"}},
        {"where a = :x or b = :X", "where a = $1 or b = $1", {"x"}},
        {"SELECT 1 FROM t WHERE k = :1", "SELECT 1 FROM t WHERE k = $1", {"1"}},
        {"select ':no' , \"col:x\" from t where a=:yes", "select ':no' , \"col:x\" from t where a=$1", {"yes"}},
        {"select 'it''s :no' from t", "select 'it''s :no' from t", {}},
        {"select a::text from t where b = :p", "select a::text from t where b = $1", {"p"}},
        {"begin x := :v; end", "begin x := $1; end", {"v"}},
        {"select $$ :inside $$, :out", "select $$ :inside $$, $1", {"out"}},
        {"select 1 /* Clausula WHERE */ -- :c\nwhere a = :d", "select 1 /* Clausula WHERE */ --  c\nwhere a = $1", {"d"}},
        {"select :OLD_CODIGO, :CODIGO", "select $1, $2", {"OLD_CODIGO", "CODIGO"}},
        {"select 'a' || :nome || '%'", "select 'a' || $1 || '%'", {"nome"}},
    };
    for (const Case& c : cases) {
        const auto parsed = parseSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}
