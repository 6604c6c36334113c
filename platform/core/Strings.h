/*
 * Holds text lines in a QStringList and, after a change made through its methods, calls the one
 * callback given at construction, if there is one. The mutators edit the list first and notify
 * last, so the callback already sees the new lines. Reads notify nobody. Indexes are not checked
 * here, so callers keep them between 0 and Count() - 1, or up to Count() for Insert.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace korva::platform {

// A list of text lines that tells its owner when it changes (a statement's
// text, a parameter list).
class Strings {
public:
    Strings() = default;
    explicit Strings(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

    void Clear() { lines_.clear(); changed(); }
    void Add(const QString& line) { lines_ << line; changed(); }
    Strings& operator<<(const QString& line) { Add(line); return *this; }
    void Insert(int index, const QString& line) { lines_.insert(index, line); changed(); }
    void Delete(int index) { lines_.removeAt(index); changed(); }
    void Set(int index, const QString& line) { lines_[index] = line; changed(); }
    int Count() const { return int(lines_.size()); }
    const QString& operator[](int index) const { return lines_.at(index); }
    int IndexOf(const QString& line) const { return int(lines_.indexOf(line)); }
    const QStringList& lines() const { return lines_; }

    // Lines joined with line breaks, as the classic Text property.
    QString Text() const { return lines_.join(QLatin1Char('\n')); }
    void SetText(const QString& text)
    {
        // Accepts both line endings and drops one final break: "a\r\nb\n" splits into "a\r", "b"
        // and "", and ends as "a", "b". An empty text ends as no lines, not one empty line.
        lines_ = text.split(QLatin1Char('\n'));
        for (QString& l : lines_) if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
        changed();
    }
    void Assign(const QStringList& lines) { lines_ = lines; changed(); }

    // "NAME=VALUE" lines.
    QString Values(const QString& name) const
    {
        // The first matching line wins, and its value starts after the first "=": "A=B=C" gives
        // "B=C" for "a". Lines without "=" are skipped.
        for (const QString& l : lines_) {
            const int eq = l.indexOf(QLatin1Char('='));
            if (eq >= 0 && l.left(eq).compare(name, Qt::CaseInsensitive) == 0) return l.mid(eq + 1);
        }
        return QString();
    }

private:
    void changed() { if (onChange_) onChange_(); }
    QStringList lines_;
    std::function<void()> onChange_;
};

} // namespace korva::platform
