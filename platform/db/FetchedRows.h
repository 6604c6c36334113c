#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <vector>

namespace korva::platform::db {

// The rows of an open as the server sent them, kept compact: each value is
// its text (or a null mark) and becomes a QVariant only when it is read. A
// list of 49 000 rows of 135 columns, mostly nulls, took 32 bytes a value as
// QVariants (about 210 MB an open, most of an open's time converting and
// freeing them) where its texts take a few megabytes; a grid reads only the
// rows it shows. Values the reader cannot rebuild from their text alone (the
// kinds Qt's driver converts in a way of its own) are converted when fetched
// and kept as they are.
class FetchedRows {
public:
    // How a column's text becomes its value; `Kept` columns hold their values.
    enum class Kind : std::uint8_t { Bool, Int, Int8, Double, Text, Date, Kept };

    FetchedRows() = default;
    FetchedRows(const FetchedRows&) = delete;
    FetchedRows& operator=(const FetchedRows&) = delete;
    ~FetchedRows() { std::free(text_); }

    // A new open: the memory of the last one is used again.
    void reset(std::vector<Kind> kinds, std::vector<QVariant> nulls, int rows)
    {
        kinds_ = std::move(kinds);
        nulls_ = std::move(nulls);
        slots_.clear();
        slots_.reserve(size_t(rows) * kinds_.size());
        kept_.clear();
        used_ = 0;
    }
    void clear()
    {
        slots_.clear();
        kept_.clear();
        used_ = 0;
    }
    int columns() const { return int(kinds_.size()); }
    Kind kind(int column) const { return kinds_[size_t(column)]; }

    // Values are added row after row, every column of a row in order.
    void addNull() { slots_.push_back(kNull); }
    // The text, `n` bytes and its terminating zero. False when the texts are
    // full: the value is to be kept instead.
    bool addText(const char* v, int n)
    {
        if (used_ + size_t(n) + 1 > kMaxText) return false;
        if (used_ + size_t(n) + 1 > capacity_) grow(size_t(n) + 1);
        std::memcpy(text_ + used_, v, size_t(n));
        text_[used_ + size_t(n)] = '\0';
        slots_.push_back(std::uint32_t(used_));
        used_ += size_t(n) + 1;
        return true;
    }
    // Returns the value's number among the kept ones, for `addKeptAgain`.
    std::uint32_t addKept(const QVariant& value)
    {
        const auto at = std::uint32_t(kept_.size());
        slots_.push_back(kKept | at);
        kept_.push_back(value);
        return at;
    }
    // A value kept before, once more (an equal text in the column above).
    void addKeptAgain(std::uint32_t at) { slots_.push_back(kKept | at); }

    // A stretch of rows [from, to) read on a thread of its own, into the
    // places `parts` made for them, with texts and kept values of its own
    // until `join`.
    class Part {
    public:
        int from() const { return from_; }
        int to() const { return to_; }
        int columns() const { return int(kinds_->size()); }
        Kind kind(int column) const { return (*kinds_)[size_t(column)]; }
        void addNull() { *at_++ = kNull; }
        bool addText(const char* v, int n)
        {
            const size_t used = text_.size();
            if (used + size_t(n) + 1 > kMaxText) return false;
            text_.resize(used + size_t(n) + 1);
            std::memcpy(text_.data() + used, v, size_t(n));
            text_[used + size_t(n)] = '\0';
            *at_++ = std::uint32_t(used);
            return true;
        }
        std::uint32_t addKept(const QVariant& value)
        {
            const auto at = std::uint32_t(kept_.size());
            *at_++ = kKept | at;
            kept_.push_back(value);
            return at;
        }
        void addKeptAgain(std::uint32_t at) { *at_++ = kKept | at; }
        // A value only the calling thread can give, asked for on `join`.
        void addLater(int row, int column)
        {
            later_.push_back({size_t(at_ - first_), row, column});
            *at_++ = kNull;
        }

    private:
        friend class FetchedRows;
        Part(const std::vector<Kind>& kinds, std::uint32_t* first, int from, int to)
            : kinds_(&kinds), first_(first), at_(first), from_(from), to_(to)
        {
            text_.reserve(size_t(to - from) * kinds.size());
        }
        struct Later {
            size_t slot;
            int row, column;
        };
        const std::vector<Kind>* kinds_;
        std::uint32_t* first_;
        std::uint32_t* at_;
        int from_, to_;
        std::vector<char> text_;
        std::vector<QVariant> kept_;
        std::vector<Later> later_;
    };

    // Places for the `rows` rows of a result, in `count` parts of about as
    // many rows each.
    std::vector<Part> parts(int rows, size_t count)
    {
        const size_t base = slots_.size();
        const size_t columns = kinds_.size();
        slots_.resize(base + size_t(rows) * columns);
        std::vector<Part> made;
        made.reserve(count);
        for (size_t k = 0; k < count; ++k) {
            const int from = int(size_t(rows) * k / count), to = int(size_t(rows) * (k + 1) / count);
            made.push_back(Part(kinds_, slots_.data() + base + size_t(from) * columns, from, to));
        }
        return made;
    }
    // The parts' texts and values after those there were, in order, each
    // value left to the calling thread asked of `later`. False when their
    // texts together pass what the rows can hold: the places are given back
    // and the rows are to be read again all at once.
    bool join(std::vector<Part>& parts, const std::function<QVariant(int row, int column)>& later)
    {
        size_t text = 0;
        for (const Part& p : parts) text += p.text_.size();
        if (used_ + text > kMaxText) {
            slots_.resize(size_t(parts.front().first_ - slots_.data()));
            return false;
        }
        if (used_ + text > capacity_) grow(text);
        for (Part& p : parts) {
            const auto textBase = std::uint32_t(used_), keptBase = std::uint32_t(kept_.size());
            if (textBase || keptBase)
                for (std::uint32_t* s = p.first_; s != p.at_; ++s)
                    if (*s != kNull) *s += (*s & kKept) ? keptBase : textBase;
            if (!p.text_.empty()) std::memcpy(text_ + used_, p.text_.data(), p.text_.size());
            used_ += p.text_.size();
            kept_.insert(kept_.end(), std::make_move_iterator(p.kept_.begin()), std::make_move_iterator(p.kept_.end()));
            for (const Part::Later& l : p.later_) {
                p.first_[l.slot] = kKept | std::uint32_t(kept_.size());
                kept_.push_back(later(l.row, l.column));
            }
        }
        return true;
    }

    QVariant value(int row, int column) const
    {
        const std::uint32_t s = slots_[size_t(row) * kinds_.size() + size_t(column)];
        if (s == kNull) return nulls_[size_t(column)];
        if (s & kKept) return kept_[s & ~kKept];
        const char* v = text_ + s;
        return fromText(kinds_[size_t(column)], v, int(std::strlen(v)));
    }

    // The text of a value held as its text, with its length; nullptr for a
    // null (`null` says so) or a value kept converted.
    const char* textAt(int row, int column, int& length, bool& null) const
    {
        const std::uint32_t s = slots_[size_t(row) * kinds_.size() + size_t(column)];
        null = s == kNull;
        if (null || (s & kKept)) return nullptr;
        const char* v = text_ + s;
        length = int(std::strlen(v));
        return v;
    }

    // The value of a text of a column of that kind, or an invalid QVariant
    // when it is not one such a column can hold as text (it is to be kept).
    static QVariant fromText(Kind kind, const char* v, int n)
    {
        switch (kind) {
        case Kind::Bool: return QVariant(v[0] == 't');
        case Kind::Int: {
            int x = 0;
            if (std::from_chars(v, v + n, x).ec == std::errc()) return QVariant(x);
            break;
        }
        case Kind::Int8:
            // The driver gives a value that is not negative as unsigned.
            if (n > 0 && v[0] == '-') {
                qlonglong x = 0;
                if (std::from_chars(v, v + n, x).ec == std::errc()) return QVariant(x);
            } else {
                qulonglong x = 0;
                if (std::from_chars(v, v + n, x).ec == std::errc()) return QVariant(x);
            }
            break;
        case Kind::Double: {
            double x = 0;
            const auto r = std::from_chars(v, v + n, x);
            if (r.ec == std::errc() && r.ptr == v + n) return QVariant(x);
            break; // NaN, Infinity, out of range: as the driver reads them
        }
        case Kind::Text: return QVariant(QString::fromUtf8(v, n));
        case Kind::Date:
            if (n == 10 && v[4] == '-' && v[7] == '-') {
                int y = 0, m = 0, d = 0;
                if (std::from_chars(v, v + 4, y).ec == std::errc() && std::from_chars(v + 5, v + 7, m).ec == std::errc() &&
                    std::from_chars(v + 8, v + 10, d).ec == std::errc())
                    return QVariant(QDate(y, m, d));
            }
            break;
        case Kind::Kept: break;
        }
        return QVariant();
    }

    // A timestamp without time zone as Qt's driver reads it (local time, to
    // the millisecond, rounded), or an invalid QVariant for a text this does
    // not read as the driver would (a carry into the next second, a time the
    // local clock skips, out of range, BC, infinity): those are the driver's.
    static QVariant dateTimeFromText(const char* v, int n)
    {
        if (n < 19 || v[4] != '-' || v[7] != '-' || v[10] != ' ' || v[13] != ':' || v[16] != ':') return QVariant();
        int f[6] = {};
        const int at[6] = {0, 5, 8, 11, 14, 17}, width[6] = {4, 2, 2, 2, 2, 2};
        for (int i = 0; i < 6; ++i)
            if (std::from_chars(v + at[i], v + at[i] + width[i], f[i]).ec != std::errc() || f[i] < 0) return QVariant();
        int micro = 0;
        if (n > 19) {
            if (v[19] != '.' || n > 26 || n == 20) return QVariant();
            for (int i = 20; i < 26; ++i) {
                const char c = i < n ? v[i] : '0';
                if (c < '0' || c > '9') return QVariant();
                micro = micro * 10 + (c - '0');
            }
        }
        const int ms = (micro + 500) / 1000;
        if (ms >= 1000) return QVariant();
        const QDate date(f[0], f[1], f[2]);
        const QTime time(f[3], f[4], f[5], ms);
        if (!date.isValid() || !time.isValid()) return QVariant();
        const QDateTime dt(date, time);
        if (!dt.isValid() || dt.date() != date || dt.time() != time) return QVariant();
        return QVariant(dt);
    }

private:
    static constexpr std::uint32_t kNull = 0xFFFFFFFFu;
    static constexpr std::uint32_t kKept = 0x80000000u;
    static constexpr size_t kMaxText = size_t(kKept);

    void grow(size_t more)
    {
        size_t next = capacity_ ? capacity_ * 2 : size_t(1) << 20;
        while (next < used_ + more) next *= 2;
        void* p = std::realloc(text_, next);
        if (!p) throw std::bad_alloc();
        text_ = static_cast<char*>(p);
        capacity_ = next;
    }

    std::vector<Kind> kinds_;
    std::vector<QVariant> nulls_;
    std::vector<std::uint32_t> slots_; // per value: offset of its text, kKept | index, or kNull
    std::vector<QVariant> kept_;
    char* text_ = nullptr;
    size_t used_ = 0;
    size_t capacity_ = 0;
};

} // namespace korva::platform::db
