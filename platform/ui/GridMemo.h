#pragma once

// A memo column of a grid: the cell shows the first line of a long text, and
// a pop-up below the cell shows the whole of it (F2, Alt+Down or a double
// click on a cell of the column; Esc or a click elsewhere closes it). In a
// grid that can be edited the text is written back to the cell on closing.
//
//     ui::GridMemo memo(grade, 0, 660);   // column 0, pop-up 660 pixels wide

#include <QObject>
#include <QPointer>

class QFrame;
class QPlainTextEdit;

namespace korva::platform::ui {

class DBGrid;

class GridMemo : public QObject {
    Q_OBJECT
public:
    GridMemo(DBGrid* grid, int column, int width, int height = 220);

    // Opens the pop-up on the current row's cell of the column.
    void Abre();
    // The pop-up while it is open, or null.
    QFrame* Popup() const { return popup_; }
    QPlainTextEdit* Texto() const { return texto_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fecha(bool grava);
    DBGrid* grid_;
    int column_;
    int width_;
    int height_;
    QPointer<QFrame> popup_;
    QPlainTextEdit* texto_ = nullptr;
};

} // namespace korva::platform::ui
