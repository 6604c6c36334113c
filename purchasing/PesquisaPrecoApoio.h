#pragma once

#include "platform/ui/Controls.h"

#include <QLineEdit>
#include <QValidator>

// Small pieces the survey and payment-method forms share.
namespace korva::purchasing {

// Whatever is typed into the edit comes out in capitals.
class MaiusculasValidator : public QValidator {
public:
    explicit MaiusculasValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override
    {
        (void)pos;
        input = input.toUpper();
        return Acceptable;
    }
};

inline void Maiusculas(QLineEdit* edit) { edit->setValidator(new MaiusculasValidator(edit)); }

// The small search button beside a code edit.
inline platform::ui::SpeedButton* botaoPesquisa(QWidget* parent, const char* name)
{
    auto* b = new platform::ui::SpeedButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetGlyph(QStringLiteral("localiza"));
    b->SetHint(QStringLiteral("F3 Pesquisa"));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFixedSize(24, 24);
    return b;
}

} // namespace korva::purchasing
