/*
 * Rewrites a statement in one pass from left to right, copying it to the output while replacing
 * named parameters with numbered ones. Each branch recognises one construct at the current
 * position, consumes it whole and restarts the loop, so a colon inside a quoted text or a comment
 * is never taken for a parameter. The order of the names gives the numbers.
 */
#include "platform/db/SqlText.h"

namespace korva::platform::db {

namespace {

// Digits may also come first, which is what lets ":1" be a name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('$');
}

} // namespace

ParsedSql parseSql(const QString& sql)
{
    ParsedSql out;
    QString& t = out.text;
    t.reserve(sql.size() + 8);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote stays inside the text, so 'a'':b' is copied as one piece. An
                    // unclosed quote runs to the end of the statement.
                    if (i + 1 < n && sql[i + 1] == c) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            t += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int start = i;
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            // Colons and question marks in a comment must not look like parameters
            // to the driver below us.
            QString comment = sql.mid(start, i - start);
            // One character replaces one, so the comment keeps its length.
            comment.replace(QLatin1Char(':'), QLatin1Char(' ')).replace(QLatin1Char('?'), QLatin1Char(' '));
            t += comment;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int start = i;
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            QString comment = sql.mid(start, i - start);
            comment.replace(QLatin1Char(':'), QLatin1Char(' ')).replace(QLatin1Char('?'), QLatin1Char(' '));
            t += comment;
            continue;
        }
        if (c == QLatin1Char('$')) {
            // Dollar quoting: $$...$$ or $tag$...$tag$.
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_'))) ++j;
            // A tag cannot begin with a digit, so in "$1$" the first dollar is copied alone rather
            // than opening a quoted body.
            if (j < n && sql[j] == QLatin1Char('$') && !(j > i + 1 && sql[i + 1].isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                const int close = sql.indexOf(tag, j + 1);
                const int end = close < 0 ? n : close + tag.size();
                t += QStringView(sql).mid(i, end - i);
                i = end;
                continue;
            }
            t += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // Both characters go together; otherwise the second colon of "x::text" would start a
            // parameter called text.
            if (i + 1 < n && (sql[i + 1] == QLatin1Char(':') || sql[i + 1] == QLatin1Char('='))) {
                t += QStringView(sql).mid(i, 2);
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                int index = -1;
                // The first spelling is kept and later uses share its number: ":a + :B + :A"
                // becomes "$1 + $2 + $1" with the names a and B.
                for (int k = 0; k < out.names.size(); ++k)
                    if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) { index = k; break; }
                if (index < 0) {
                    out.names << name;
                    index = out.names.size() - 1;
                }
                t += QLatin1Char('$') + QString::number(index + 1);
                i = j;
                continue;
            }
        }
        // A colon with no name after it also ends up here and is copied unchanged.
        t += c;
        ++i;
    }
    return out;
}

} // namespace korva::platform::db
