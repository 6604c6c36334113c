#pragma once

// Whether a figure is shown whole: a grid cell's text inside its column with
// the font's metrics and the style's text margins, a printed text on one line
// of its box with the report's metrics, nothing left out or cut.

#include "platform/report/PageModel.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"

#include <QFontMetrics>
#include <QStyle>
#include <gtest/gtest.h>

namespace korva::test {

inline testing::AssertionResult celulaInteira(const platform::ui::DBGrid& grade, int linha, int coluna)
{
    const QModelIndex i = grade.model()->index(linha, coluna);
    const QString texto = i.data(Qt::DisplayRole).toString();
    const QVariant fonte = i.data(Qt::FontRole);
    const QFontMetrics fm(fonte.isValid() ? fonte.value<QFont>() : grade.font());
    // The style draws a cell's text inside a margin on each side; the grid's
    // line takes a pixel of the column.
    const int margem = grade.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grade) + 1;
    const int precisa = fm.horizontalAdvance(texto) + 2 * margem;
    const int cabe = grade.columnWidth(coluna) - (grade.showGrid() ? 1 : 0);
    if (precisa <= cabe) return testing::AssertionSuccess();
    return testing::AssertionFailure() << '"' << texto.toStdString() << "\" needs " << precisa << " px, the column gives " << cabe;
}

inline testing::AssertionResult impressoInteiro(const platform::report::Page& pagina, const QString& texto)
{
    const platform::report::PlacedItem* item = pagina.findText(texto);
    if (!item) return testing::AssertionFailure() << '"' << texto.toStdString() << "\" is not printed";
    const double largura = platform::report::textWidthMm(item->font, texto);
    if (item->lines == QStringList{texto} && !item->clip && largura <= item->rect.width() + 1e-6)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << '"' << texto.toStdString() << "\" prints as \"" << item->lines.join(u'|').toStdString()
                                       << "\", " << largura << " mm in a box of " << item->rect.width() << " mm";
}

} // namespace korva::test
