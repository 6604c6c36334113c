#pragma once

// Enter in a size grid, shared by the purchasing screen's and the order edit
// form's size dialogs: the next column (the read-only total skipped); on the
// last column the next row, a new one at the end, from the first column.

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/DBGrid.h"

#include <QKeyEvent>
#include <algorithm>

namespace korva::purchasing {

inline void EnterNaGradeDeTamanhos(platform::ui::DBGrid& grade, int& key)
{
    namespace db = platform::db;
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    key = 0;
    db::DataSet* d = grade.DataSource() ? grade.DataSource()->dataSet() : nullptr;
    if (!d || !d->Active()) return;
    const int colunas = grade.ColumnCount();
    const int atual = grade.SelectedIndex();
    if (atual < colunas - 1) {
        int proxima = atual + 1;
        if (db::Field* f = grade.ColumnField(proxima); f && f->FieldName().compare(QLatin1String("QUANTIDADE"), Qt::CaseInsensitive) == 0)
            ++proxima;
        grade.SetSelectedIndex(std::min(proxima, colunas - 1));
        return;
    }
    if (d->State() == db::DataSetState::Edit || d->State() == db::DataSetState::Insert) d->Post();
    d->Next();
    if (d->Eof()) d->Append();
    grade.SetSelectedIndex(0);
}

} // namespace korva::purchasing
