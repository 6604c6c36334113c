#pragma once

#include "fiscal/ClassificacaoFiscal.h"
#include "framework/DetailGrid.h"

// The record dialogs of a classification's child lists: IPI and PIS/COFINS
// exceptions by CFOP, PIS/COFINS variations by client and FCP rates per
// state. Each edits the current row of its list in the detail form; its save
// posts, applies and commits.
namespace korva::fiscal {

class TF_Classificacao_Fiscal_Detalhe_IPI_CFOP : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Classificacao_Fiscal_Detalhe_IPI_CFOP(TF_Classificacao_Fiscal_Detalhe& detalhe);

    SituacaoIpi Ipi;
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* CFOP;
    framework::CampoCodificado* Situacao;
    ui::DBRadioGroup* RG_TipoTributacao;
    ui::DBCurrencyEdit* DBEdit_Aliquota;

    // Leaving the situation; false when it is not registered.
    bool SaiSituacao();
    void RegraTipoTributacao();
    void FormShow() override;

private:
    TF_Classificacao_Fiscal_Detalhe& detalhe_;
    db::Query& q_;
};

// The company list's dialog; the consumer's is the same on its own list.
class TF_ClassificacaoFiscalDetalhePISCOFINSCFOP : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(TF_Classificacao_Fiscal_Detalhe& detalhe)
        : TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(detalhe, false) {}

    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* CFOP;
    framework::CampoCodificado* Situacao;
    framework::CampoCodificado* Natureza;
    framework::CampoCodificado* Observacao;
    ui::DBCurrencyEdit* DBEdit_AliquotaPis;
    ui::DBCurrencyEdit* DBEdit_AliquotaCofins;

    bool SaiSituacao();
    // The revenue nature is asked only where the row's situation requires it.
    void RegraNatureza();
    void FormShow() override;

protected:
    TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(TF_Classificacao_Fiscal_Detalhe& detalhe, bool fisica);

private:
    TF_Classificacao_Fiscal_Detalhe& detalhe_;
    db::Query& q_;
};

class TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica : public TF_ClassificacaoFiscalDetalhePISCOFINSCFOP {
    Q_OBJECT
public:
    explicit TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica(TF_Classificacao_Fiscal_Detalhe& detalhe)
        : TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(detalhe, true) {}
};

class TF_ClassificacaoFiscalDetalheCliente : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ClassificacaoFiscalDetalheCliente(TF_Classificacao_Fiscal_Detalhe& detalhe);

    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Cliente;
    framework::CampoCodificado* Situacao;
    framework::CampoCodificado* Natureza;
    framework::CampoCodificado* Observacao;
    ui::DBCurrencyEdit* DBEdit_AliquotaPis;
    ui::DBCurrencyEdit* DBEdit_AliquotaCofins;

    bool SaiSituacao();
    void FormShow() override;

private:
    TF_Classificacao_Fiscal_Detalhe& detalhe_;
    db::Query& q_;
};

class TF_ClassificacaoFiscalDetalheFCP : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ClassificacaoFiscalDetalheFCP(TF_Classificacao_Fiscal_Detalhe& detalhe);

    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* UF;
    void FormShow() override;

private:
    TF_Classificacao_Fiscal_Detalhe& detalhe_;
    db::Query& q_;
};

} // namespace korva::fiscal
