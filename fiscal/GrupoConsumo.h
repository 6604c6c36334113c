#pragma once

#include "fiscal/Grupo.h"
#include "framework/Bases.h"

// What the consumption of a group's materials may be charged to: one
// commitment (or account), several, or all; the record dialog of a
// commitment row and the generator that combines cost objects with commitments.
namespace korva::fiscal {

class TF_Grupo_Detalhe_Objeto_Empenho : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Grupo_Detalhe_Objeto_Empenho(TF_Grupo_Detalhe& grupo);
    std::unique_ptr<framework::LinhasCampos> Campos;
};

// The pieces of a generator field: trimmed, empty ones left out; a piece that
// is no whole number is refused by name before anything is written.
QList<qlonglong> CodigosDoTexto(const QString& texto, const QString& campo);

class TF_Grupo_Detalhe_Assistente : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Grupo_Detalhe_Assistente(TF_Grupo_Detalhe& grupo);
    ui::Edit* edtEmpenho;
    ui::Edit* edtObjetoCusto;
    ui::SpeedButton* b_Empenho;
    ui::SpeedButton* b_ObjetoCusto;
    ui::SpeedButton* btnGerar;

    void btnGerarClick();

private:
    TF_Grupo_Detalhe& grupo_;
};

enum class TOperState { opEmpenho, opObjetoCusto };

class TF_Grupo_Detalhe_Assistente_Consulta : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Grupo_Detalhe_Assistente_Consulta(QWidget* owner = nullptr);
    TOperState OperState = TOperState::opEmpenho;
    QString _Seq_Consulta;
    db::Query Q_Consulta;
    db::DataSource DS_Consulta;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_SelecionaTudo;
    ui::SpeedButton* B_Ok;

    void FormShow() override;
};

} // namespace korva::fiscal
