#pragma once

#include "framework/Bases.h"
#include "platform/db/Query.h"

#include <QVariant>
#include <initializer_list>

// Copies the survey list's current survey, with its items and payments, under
// a new date and validity.
namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Pesquisa_Preco_Copia : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Pesquisa_Preco_Copia(QWidget* owner = nullptr);

    ui::DateEdit* AdrockDateTimeEdit1; // "Data"
    ui::DateEdit* AdrockDateTimeEdit2; // "Data Validade"
    QVariant sequencial_pesquisa;      // the new survey's id

    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;

private:
    void copiaLinhas(platform::db::Query& lista, const QVariant& id, const QString& insercao, std::initializer_list<const char*> campos);
};

} // namespace korva::purchasing
