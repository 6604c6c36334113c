#pragma once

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

} // namespace korva::purchasing
