#pragma once

// Text measurement for the layout, inside the report layer. Texts are measured
// at a fixed high resolution with hinting off, so a layout is the same whatever
// device it is later drawn on.

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace korva::platform::report::metrics {

double textWidth(const QFont& font, const QString& text); // mm, one line
double lineHeight(const QFont& font);                     // mm
// The lines of `text` broken at its line feeds and, when width > 0, wrapped at
// word boundaries (anywhere inside a word longer than the width). `lastOfParagraph`
// gets, per line, whether it ends a paragraph.
QStringList wrap(const QFont& font, const QString& text, double width, std::vector<bool>* lastOfParagraph = nullptr);

// `text` as one line no wider than `width`: whole when it fits, else cut after
// the last word that leaves room for an ellipsis ("…"), so that no word is cut
// through. A first word too wide for the box is the one thing shortened inside
// a word, still with the ellipsis. With `goesOn` the ellipsis is added even to
// a text that fits: more of it follows that the box cannot show.
QString shortenAtWord(const QFont& font, const QString& text, double width, bool goesOn = false);

} // namespace korva::platform::report::metrics
