#pragma once

// A framed group of check boxes kept in one text field: one character per
// box, "1" ticked and "0" not, in the boxes' order ("0100010": the second
// and sixth ticked). An empty field shows every box clear; a tick writes the
// field at once.
//
//     auto* dias = new DBCheckGroup(u"Dias"_s, {u"Dom"_s, u"Seg"_s, ...}, parent);
//     dias->SetDataSource(&dsCliente);
//     dias->SetDataField(u"DIAS_SEMANA_PERMITIDOS"_s);

#include "platform/ui/DBControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QList>
#include <QStringList>

namespace korva::platform::ui {

class DBCheckGroup : public Control<QGroupBox>, public DataAware {
    Q_OBJECT
public:
    DBCheckGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr, int columns = 0);
    QCheckBox* Box(int index) const { return boxes_.value(index); }
    int Count() const { return int(boxes_.size()); }
    // The text the boxes stand for now.
    QString Value() const;
    Notify OnClick;

protected:
    void display() override;
    void writeValue() override;
    void applyReadOnly(bool readOnly) override;

private:
    QList<QCheckBox*> boxes_;
    bool showing_ = false;
};

} // namespace korva::platform::ui
