#pragma once

// What a data grid takes beyond its declared columns (pick lists, look-ups,
// search buttons and bands are declared in GridColumn, the cell events are
// the grid's, DBGrid.h): check boxes and the selection of many rows, each
// attached to a grid that already exists:
//
//     ui::CheckColumn(*grade, 0, u"S"_s, u"N"_s);   // the grid's OnValidate may refuse a tick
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

void SetMultiSelect(DBGrid& grid, bool multi);
// The selected records, as record numbers from 1, in the grid's order.
QList<int> SelectedRecords(const DBGrid& grid);

} // namespace korva::platform::ui
