#pragma once

// Column kinds and events of a data grid beyond the plain text cell: check
// boxes, the exit of a column, and the selection of many rows. Each is
// attached to a grid that already exists:
//
//     ui::CheckColumn(*grade, 0, u"S"_s, u"N"_s);
//     ui::OnColumnExit(*grade, [&](int coluna) { ... });
//     ui::SetMultiSelect(*grade, true);   // Ctrl/Shift click, Ctrl+A; SelectedRecords(*grade)

#include "platform/db/DataSet.h"
#include "platform/ui/DBGrid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace korva::platform::ui {

// A column of check boxes: a click or Space switches the field between the two values.
void CheckColumn(DBGrid& grid, int column, const QString& checked, const QString& unchecked);
// Runs when the current cell leaves a column (the column left, visible index).
void OnColumnExit(DBGrid& grid, std::function<void(int column)> exit);

void SetMultiSelect(DBGrid& grid, bool multi);
// The selected records, as record numbers from 1, in the grid's order.
QList<int> SelectedRecords(const DBGrid& grid);

} // namespace korva::platform::ui
