#pragma once

// Rows typed into a form's editable grids and not posted yet: saving or
// closing the form never loses them (the record bases call these).

namespace korva::platform::db {
class DataSet;
}
class QWidget;

namespace korva::framework {

// The editable grids of `form` whose dataset holds a row the buyer typed and
// did not post yet (`exceto`, the form's own row, aside). A cell still in its
// editor counts; a new row nobody typed into is dropped.
int LinhasPendentes(QWidget& form, const platform::db::DataSet* exceto = nullptr);
// Posts each such row before the form saves. A refused post shows its grid
// and raises: with the list's own message where it gave one, else with one
// saying the row is incomplete.
void PostaLinhasPendentes(QWidget& form, const platform::db::DataSet* exceto = nullptr);

} // namespace korva::framework
