#pragma once

// Drawing a page model: on any painter, to page images for the preview, to a
// PDF file and to a printer. Everything is placed from the paper's top left
// corner in mm, so the device's own margins play no part.

#include "platform/report/PageModel.h"

#include <QImage>
#include <QString>
#include <functional>

class QIODevice;
class QPainter;
class QPrinter;
class QWidget;

namespace korva::platform::report {

// Draws a page on a painter whose device origin is the paper's top left; the
// device's logical resolution turns mm and points into its pixels.
void renderPage(const Page& page, QPainter& painter);

// The page as a picture at `dpi` dots per inch, on white.
QImage pageImage(const Page& page, double dpi);

// Writes every page as PDF, each page at its own size and orientation. Raises
// an Error when the model has no pages or the file cannot be written.
void writePdf(const PageModel& model, const QString& fileName);
void writePdf(const PageModel& model, QIODevice& device);
// writePdf with the pages written in `parts` parts side by side, on a thread
// each, and joined into one file (1: one writer for the whole). writePdf
// chooses the count from the pages and the machine's threads.
void writePdfInParts(const PageModel& model, QIODevice& device, size_t parts);
// The parts writePdf writes a document of `pages` pages in, on a machine of
// `cores` cores under `load` (the threads running on it, the writer's own among
// them; where that cannot be read, the one-minute load average).
size_t pdfPartCount(size_t pages, int cores, double load);
// The threads running now, from the text of /proc/loadavg; -1 when it is not that text.
double runningThreads(const QByteArray& loadavg);

// Prints the pages (the range and copies the printer holds) on the printer as it
// is set up; raises an Error when the printer cannot start.
void print(const PageModel& model, QPrinter& printer);

// Lets the user choose the printer and its options; false when cancelled. The
// installed chooser answers instead of the dialog (tests direct the printer to a
// PDF file with it).
using PrinterChooser = std::function<bool(QPrinter& printer)>;
bool choosePrinter(QPrinter& printer, QWidget* parent = nullptr, int pageCount = 0);
// Installs a chooser (empty restores the dialog); returns the previous one.
PrinterChooser setPrinterChooser(PrinterChooser chooser);

// The usual road: choose a printer (the default one proposed), then print.
// False when the user cancelled.
bool printWithDialog(const PageModel& model, QWidget* parent = nullptr);

} // namespace korva::platform::report
