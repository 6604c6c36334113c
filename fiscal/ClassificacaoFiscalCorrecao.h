#pragma once

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QString>
#include <functional>

// What the CEST and NCM correction screens share: marking the rows of a work
// list, and the database blocks that write a correction in replication mode.
namespace korva::fiscal {

// "M" marks every row the grid shows, "D" unmarks them, "I" inverts; the wait
// panel and its bar run over the rows, the list's controls frozen meanwhile.
// Only the local rows change (the list has no statements).
void MarcaRegistros(QWidget* sobre, platform::db::Query& lista, const char* campo, const QString& modo);

// One correction: replication mode on, the step, commit, replication mode off.
// A failing step is rolled back and replication mode is off before the error goes on.
void BlocoReplicacao(const std::function<void()>& passo);

// A work list's grid edits two cells only: the mark, a check box, and the
// suggestion (when given), whose button (or F3 in the row) runs `sugere`. A
// changed cell is posted locally at once (`aposDigitar` when a suggestion is
// typed, which then posts it itself).
void PreparaGradeCorrecao(platform::ui::DBGrid* grade, platform::db::Query& lista, const char* marca, const char* sugestao,
                          std::function<void()> sugere, std::function<void()> aposDigitar = {});

} // namespace korva::fiscal
