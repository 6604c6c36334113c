/*
 * Joins several PDF files into one by copying their objects under new numbers instead of drawing
 * the pages again. Each input is first split by its cross-reference table into object bodies, a
 * trailer and a list of pages. The objects its pages reach are then gathered, numbered in one
 * sequence and written out with their references rewritten. One syntax walker serves both passes,
 * first to follow references and then to replace them. An input outside the narrow form of PDF
 * accepted here makes the whole join return an empty array.
 */
#include "platform/report/PdfJoin.h"

#include <QHash>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace korva::platform::report {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
}

// What names, numbers and keywords are made of; a token ends at the first other character, so
// "/Type/Page" is two names.
bool isRegular(char c) { return !isSpace(c) && !isDelimiter(c); }

void skipSpace(const char*& p, const char* e)
{
    while (p < e && isSpace(*p)) ++p;
}

// Reads unsigned decimal digits and moves p past them only on success. No digits, or a value above
// 2^40, gives nullopt; testing after each digit keeps v from overflowing.
std::optional<qint64> readInt(const char*& p, const char* e)
{
    const char* q = p;
    qint64 v = 0;
    while (q < e && *q >= '0' && *q <= '9') {
        v = v * 10 + (*q - '0');
        if (v > (qint64(1) << 40)) return std::nullopt;
        ++q;
    }
    if (q == p) return std::nullopt;
    p = q;
    return v;
}

struct Ref {
    int number = 0;
    int generation = 0;
};

// "n g R" at p; p moves past it only when it is one.
bool readRef(const char*& p, const char* e, Ref& ref)
{
    // Works on a copy of p, so a failed match leaves the caller at the first number, to be passed
    // over as a plain one.
    const char* q = p;
    const auto n = readInt(q, e);
    if (!n || q >= e || !isSpace(*q)) return false;
    skipSpace(q, e);
    const auto g = readInt(q, e);
    if (!g || q >= e || !isSpace(*q)) return false;
    skipSpace(q, e);
    if (q >= e || *q != 'R') return false;
    ++q;
    if (q < e && isRegular(*q)) return false;
    ref = Ref{int(*n), int(*g)};
    p = q;
    return true;
}

// Walks PDF object syntax from b to e, strings, names and comments passed over,
// and calls `onRef` for every reference. With `out`, the text is copied there
// with each reference replaced by "m 0 R", m being what onRef returned. Stops
// after a "stream" keyword (whose data is no syntax) and returns where it
// stopped.
template <class OnRef>
const char* scan(const char* b, const char* e, OnRef&& onRef, QByteArray* out)
{
    // Marks how far the input has been copied to `out`: plain text goes there in runs, when a
    // reference or the end is reached.
    const char* p = b;
    const char* copied = b;
    auto flush = [&](const char* to) {
        if (out) out->append(copied, to - copied);
        copied = to;
    };
    while (p < e) {
        const char c = *p;
        if (c == '(') {
            int depth = 0;
            while (p < e) {
                // An escaped parenthesis must not change the depth; min keeps a backslash at the
                // very end within range.
                if (*p == '\\') {
                    p = std::min(p + 2, e);
                    continue;
                }
                if (*p == '(') ++depth;
                else if (*p == ')' && --depth == 0) {
                    ++p;
                    break;
                }
                ++p;
            }
        } else if (c == '<') {
            // Two of them open a dictionary, whose contents must be walked for references; a
            // single one opens a hex string, passed over whole.
            if (p + 1 < e && p[1] == '<') {
                p += 2;
            } else {
                while (p < e && *p != '>') ++p;
                if (p < e) ++p;
            }
        } else if (c == '%') {
            while (p < e && *p != '\n' && *p != '\r') ++p;
        } else if (c == '/') {
            ++p;
            while (p < e && isRegular(*p)) ++p;
        } else if (isSpace(c) || isDelimiter(c)) {
            ++p;
        } else {
            const char* start = p;
            Ref ref;
            // In "612 792 0 R" the try at 612 fails, since 0 stands where R is needed; the next
            // try, at 792, finds the reference.
            if (c >= '0' && c <= '9' && readRef(p, e, ref)) {
                const int to = onRef(ref);
                flush(start);
                if (out) out->append(QByteArray::number(to)).append(" 0 R");
                copied = p;
                continue;
            }
            while (p < e && isRegular(*p)) ++p;
            // p already stands past the keyword, so the flush below copies it too and the caller
            // goes on with the raw data. The longer "endstream" does not match.
            if (p - start == 6 && std::memcmp(start, "stream", 6) == 0) break;
        }
    }
    flush(p);
    return p;
}

// The first reference after the key `key` (a name such as "/Root") in a
// dictionary's text, or 0.
int refAfter(QByteArrayView text, const char* key)
{
    const qsizetype keyLength = qsizetype(std::strlen(key));
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        const char* p = text.data() + at + keyLength;
        const char* e = text.data() + text.size();
        if (p < e && isRegular(*p)) continue; // a longer name
        skipSpace(p, e);
        Ref ref;
        // The first whole match of the key decides: a value that is no reference, or has another
        // generation than 0, ends the search.
        if (readRef(p, e, ref) && ref.generation == 0) return ref.number;
        return 0;
    }
    return 0;
}

bool hasKey(QByteArrayView text, const char* key)
{
    const qsizetype keyLength = qsizetype(std::strlen(key));
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        const qsizetype after = at + keyLength;
        if (after >= text.size() || !isRegular(text[after])) return true;
    }
    return false;
}

// The name after "/Type", e.g. "/Page".
QByteArrayView typeOf(QByteArrayView text)
{
    for (qsizetype at = text.indexOf("/Type"); at >= 0; at = text.indexOf("/Type", at + 1)) {
        const char* p = text.data() + at + 5;
        const char* e = text.data() + text.size();
        if (p < e && isRegular(*p)) continue;
        skipSpace(p, e);
        const char* start = p;
        if (p < e && *p == '/') ++p;
        while (p < e && isRegular(*p)) ++p;
        return QByteArrayView(start, p - start);
    }
    return {};
}

// Replaces the integer after `key` in a dictionary's text.
bool setNumber(QByteArray& text, const char* key, qint64 value)
{
    const qsizetype at = text.indexOf(key);
    if (at < 0) return false;
    const char* p = text.constData() + at + std::strlen(key);
    const char* e = text.constData() + text.size();
    skipSpace(p, e);
    const char* start = p;
    if (!readInt(p, e)) return false;
    text.replace(start - text.constData(), p - start, QByteArray::number(value));
    return true;
}

// One input taken apart. The bodies and the trailer are offsets and views into *data, which is not
// owned and must outlive the Part unchanged.
struct Part {
    const QByteArray* data = nullptr;
    QHash<int, std::pair<qsizetype, qsizetype>> objects; // body after "obj" up to "endobj"
    qsizetype firstObject = 0;
    QByteArrayView trailer;
    int pages = 0; // the page tree's root
    std::vector<int> kids;

    // An unknown number gives an empty view, so parse can chain its lookups and test only the
    // last.
    QByteArrayView body(int number) const
    {
        const auto it = objects.constFind(number);
        if (it == objects.constEnd()) return {};
        return QByteArrayView(data->constData() + it->first, it->second - it->first);
    }
};

bool parse(const QByteArray& data, Part& part)
{
    part.data = &data;
    const char* base = data.constData();
    const char* end = base + data.size();
    const qsizetype startxref = data.lastIndexOf("startxref");
    if (startxref < 0) return false;
    const char* p = base + startxref + 9;
    skipSpace(p, end);
    const auto xref = readInt(p, end);
    // The table must start before the startxref keyword with room for four letters, which keeps
    // the memcmp below inside the data.
    if (!xref || *xref <= 0 || *xref + 4 > startxref) return false;
    p = base + *xref;
    if (std::memcmp(p, "xref", 4) != 0) return false;
    p += 4;
    std::vector<std::pair<qint64, int>> offsets;
    for (;;) {
        skipSpace(p, end);
        if (end - p >= 7 && std::memcmp(p, "trailer", 7) == 0) {
            p += 7;
            break;
        }
        // Each section opens with its first object number and a count: after "0 6" come the
        // entries of objects 0 to 5.
        const auto first = readInt(p, end);
        skipSpace(p, end);
        const auto count = readInt(p, end);
        if (!first || !count) return false;
        for (qint64 i = 0; i < *count; ++i) {
            skipSpace(p, end);
            const auto offset = readInt(p, end);
            skipSpace(p, end);
            const auto generation = readInt(p, end);
            skipSpace(p, end);
            if (!offset || !generation || p >= end) return false;
            const char type = *p++;
            if (type == 'n') {
                if (*generation != 0 || *offset <= 0 || *offset >= *xref) return false;
                offsets.emplace_back(*offset, int(*first + i));
            } else if (type != 'f') {
                return false;
            }
        }
    }
    part.trailer = QByteArrayView(p, base + startxref - p);
    // An update or an encrypted file is not what the writer makes.
    if (hasKey(part.trailer, "/Prev") || hasKey(part.trailer, "/Encrypt") || offsets.empty()) return false;

    // In file order an object reaches at most to the start of the next, and the last one to the
    // table. With offsets 15 and 120 and the table at 300, the extents are 15 to 120 and 120 to
    // 300.
    std::sort(offsets.begin(), offsets.end());
    part.firstObject = qsizetype(offsets.front().first);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const char* q = base + offsets[i].first;
        const char* extentEnd = base + (i + 1 < offsets.size() ? offsets[i + 1].first : *xref);
        const auto number = readInt(q, extentEnd);
        skipSpace(q, extentEnd);
        const auto generation = readInt(q, extentEnd);
        skipSpace(q, extentEnd);
        // The header found at the offset must carry the number the table gave, so a wrong offset
        // is refused instead of copied.
        if (!number || *number != offsets[i].second || !generation || *generation != 0 || extentEnd - q < 3
            || std::memcmp(q, "obj", 3) != 0)
            return false;
        q += 3;
        // Searched from the back, because stream data may happen to contain the same letters.
        const qsizetype close = QByteArrayView(q, extentEnd - q).lastIndexOf("endobj");
        if (close < 0 || part.objects.contains(offsets[i].second)) return false;
        part.objects.insert(offsets[i].second, {q - base, q - base + close});
    }

    const int root = refAfter(part.trailer, "/Root");
    part.pages = refAfter(part.body(root), "/Pages");
    const QByteArrayView tree = part.body(part.pages);
    // One level: the root holds the pages themselves.
    if (tree.isEmpty() || typeOf(tree) != "/Pages" || hasKey(tree, "/Parent")) return false;
    const qsizetype kids = tree.indexOf("/Kids");
    const qsizetype open = kids < 0 ? -1 : tree.indexOf('[', kids);
    const qsizetype close = open < 0 ? -1 : tree.indexOf(']', open);
    if (close < 0) return false;
    const char* k = tree.data() + open + 1;
    const char* ke = tree.data() + close;
    for (;;) {
        skipSpace(k, ke);
        if (k == ke) break;
        Ref ref;
        // A nested /Pages node fails here too, so kids is a flat list of pages in reading order.
        if (!readRef(k, ke, ref) || ref.generation != 0 || typeOf(part.body(ref.number)) != "/Page") return false;
        part.kids.push_back(ref.number);
    }
    return !part.kids.empty();
}

} // namespace

QByteArray joinPdfParts(const std::vector<QByteArray>& data)
{
    if (data.empty()) return {};
    std::vector<Part> parts(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        if (!parse(data[i], parts[i])) return {};

    // What each part keeps: what its pages reach and, for the first, what its
    // trailer reaches. Each part's page tree becomes the one tree.
    int next = 1;
    // Per part, old object number to new. During the walk below, 0 means reached but not yet
    // numbered, so objects that refer to each other are walked once.
    std::vector<QHash<int, int>> numbers(parts.size());
    std::vector<std::vector<int>> kept(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        std::vector<int> pending;
        bool missing = false;
        auto reach = [&](Ref ref) {
            // A reference the table cannot resolve gives up the whole join. The part's page tree
            // is not followed, though its pages name it as /Parent, because one new tree replaces
            // it.
            if (ref.generation != 0 || !part.objects.contains(ref.number)) missing = true;
            else if (ref.number != part.pages && !numbers[i].contains(ref.number)) {
                numbers[i].insert(ref.number, 0);
                pending.push_back(ref.number);
            }
            return 0;
        };
        // A later part's catalog is left out this way, unless its own pages refer to it.
        if (i == 0) scan(part.trailer.data(), part.trailer.data() + part.trailer.size(), reach, nullptr);
        for (int kid : part.kids) reach(Ref{kid, 0});
        while (!pending.empty() && !missing) {
            const int number = pending.back();
            pending.pop_back();
            const QByteArrayView body = part.body(number);
            scan(body.data(), body.data() + body.size(), reach, nullptr);
        }
        if (missing) return {};
        for (auto it = numbers[i].cbegin(); it != numbers[i].cend(); ++it) kept[i].push_back(it.key());
        // A hash has no dependable order; sorting makes the new numbers, and with them the output,
        // the same for the same input.
        std::sort(kept[i].begin(), kept[i].end());
        for (int old : kept[i]) numbers[i][old] = next++;
    }
    // The tree takes the last number, which leaves next one past the highest. If two parts keep 5
    // and 4 objects, they get 1 to 5 and 6 to 9, the tree gets 10 and next is 11.
    const int tree = next++;

    QByteArray out;
    qsizetype total = 0;
    for (const QByteArray& d : data) total += d.size();
    out.reserve(total + 64 * qsizetype(parts.size()) + 20 * next + 1024);
    out.append(data[0].constData(), parts[0].firstObject);
    std::vector<qsizetype> offsets(size_t(next), 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        // A page's /Parent names its own part's tree and is turned to the shared one; the other
        // references were numbered by the walk above.
        auto renumber = [&](Ref ref) { return ref.number == part.pages ? tree : numbers[i].value(ref.number); };
        for (int old : kept[i]) {
            const int number = numbers[i].value(old);
            offsets[size_t(number)] = out.size();
            out.append(QByteArray::number(number)).append(" 0 obj");
            const QByteArrayView body = part.body(old);
            // References are rewritten up to the stream keyword, and the data behind it is
            // appended byte for byte, so its stated length still holds. Without a stream, scan
            // ends at the body's end and nothing remains to append.
            const char* stream = scan(body.data(), body.data() + body.size(), renumber, &out);
            out.append(stream, body.data() + body.size() - stream);
            out.append("endobj\n");
        }
    }
    // The first part's tree with every part's pages: its other entries stay.
    const QByteArrayView root = parts[0].body(parts[0].pages);
    const qsizetype open = root.indexOf('[', root.indexOf("/Kids"));
    const qsizetype close = root.indexOf(']', open);
    QByteArray kids;
    qsizetype pageCount = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        for (int kid : parts[i].kids) {
            kids.append(QByteArray::number(numbers[i].value(kid))).append(" 0 R\n");
            ++pageCount;
        }
    }
    QByteArray treeBody = root.first(open + 1).toByteArray() + '\n' + kids + root.sliced(close).toByteArray();
    if (!setNumber(treeBody, "/Count", pageCount)) return {};
    offsets[size_t(tree)] = out.size();
    out.append(QByteArray::number(tree)).append(" 0 obj").append(treeBody).append("endobj\n");

    const qsizetype xref = out.size();
    // Object 0 is the free entry that heads the table, so it is written as fixed text and counted
    // in next.
    out.append("xref\n0 ").append(QByteArray::number(next)).append("\n0000000000 65535 f \n");
    char entry[32];
    for (int n = 1; n < next; ++n) {
        // Table entries must be exactly 20 bytes, since readers find them by position. Offset 1234
        // is padded to 0000001234, and the space before the line feed makes up the length.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets[size_t(n)]));
        out.append(entry, 20);
    }
    // The first part's trailer, renumbered, with the new size.
    QByteArray trailer;
    const Part& first = parts[0];
    scan(first.trailer.data(), first.trailer.data() + first.trailer.size(),
         [&](Ref ref) { return numbers[0].value(ref.number); }, &trailer);
    if (!setNumber(trailer, "/Size", next)) return {};
    out.append("trailer").append(trailer).append("startxref\n").append(QByteArray::number(xref)).append("\n%%EOF\n");
    return out;
}

} // namespace korva::platform::report
