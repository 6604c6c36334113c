/*
 * Lays check boxes out in a grid and keeps their ticks in step with a single string in the field.
 * A click passes beginChange(), which starts editing or restores the display, then writes the
 * whole string and calls OnClick. display() goes the other way and sets each box from the
 * character at its position.
 */
#include "platform/ui/DBCheckGroup.h"

#include "platform/ui/Exceptions.h"

#include <QGridLayout>

namespace korva::platform::ui {

DBCheckGroup::DBCheckGroup(const QString& caption, const QStringList& items, QWidget* parent, int columns)
    : Control<QGroupBox>(caption, parent)
{
    auto* grade = new QGridLayout(this);
    // Without a column count all boxes share one row. With 3 columns, box 4 lands in row 1, column
    // 1.
    const int porLinha = columns > 0 ? columns : int(items.size());
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QCheckBox(items[i], this);
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName().isEmpty() ? QStringLiteral("box") : objectName()).arg(i));
        grade->addWidget(b, i / porLinha, i % porLinha);
        boxes_ << b;
        connect(b, &QCheckBox::clicked, this, [this] {
            if (showing_) return;
            guarded([this] {
                if (!beginChange()) return;
                writeValue();
                if (OnClick) OnClick(this);
            });
        });
    }
}

QString DBCheckGroup::Value() const
{
    QString v;
    for (const QCheckBox* b : boxes_) v += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return v;
}

void DBCheckGroup::display()
{
    showing_ = true;
    const QString v = Field() && Field()->dataSet().Active() ? Field()->AsString() : QString();
    // A text shorter than the group leaves the remaining boxes clear.
    for (int i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(i < v.size() && v.at(i) == QLatin1Char('1'));
    showing_ = false;
}

void DBCheckGroup::writeValue()
{
    if (db::Field* f = Field()) f->SetAsString(Value());
}

void DBCheckGroup::applyReadOnly(bool readOnly)
{
    for (QCheckBox* b : boxes_) b->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly), b->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

} // namespace korva::platform::ui
