#pragma once

// Joining PDF files into one, pages in order. Made for the files QPdfWriter
// writes (one page tree, a classic cross-reference table, unencrypted), so that
// parts of one document can be written side by side and handed out as one file.

#include <QByteArray>
#include <vector>

namespace korva::platform::report {

// The pages of every part, in order, in one file with one page tree. The first
// part gives the header, the catalog and the document information; of the other
// parts only what their pages use is kept, renumbered after it. Streams are
// copied untouched. Empty when a part is not of that form.
QByteArray joinPdfParts(const std::vector<QByteArray>& parts);

} // namespace korva::platform::report
