#pragma once

// The printed purchase order sent to the supplier: the company's letterhead,
// the supplier, payment terms, discounts and freight, one line per approved
// item with its size grid when grid purchasing is on, totals, observation,
// delivery place, the company's purchase conditions and the signatures.
//
//   auto* f = new TF_Relatorio_Ordem_Compra_Direta_Grade();
//   f->Q_Ordem_Compra.ParamByName("ANO").SetValue(ano);  ... Open();
//   f->Q_Item_Grade.ParamByName("ID_ITEM_COMPRA") ... Open();
//   f->Preview();
//   delete f;

#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <array>

namespace korva::purchasing {

class TF_Relatorio_Ordem_Compra_Direta_Grade {
public:
    TF_Relatorio_Ordem_Compra_Direta_Grade();
    ~TF_Relatorio_Ordem_Compra_Direta_Grade();
    TF_Relatorio_Ordem_Compra_Direta_Grade(const TF_Relatorio_Ordem_Compra_Direta_Grade&) = delete;
    TF_Relatorio_Ordem_Compra_Direta_Grade& operator=(const TF_Relatorio_Ordem_Compra_Direta_Grade&) = delete;

    platform::db::Query Q_Ordem_Compra;    // :ANO, :NUMERO; one row per approved item
    platform::db::Query Q_Item_Grade;      // :ID_ITEM_COMPRA; the item's quantity rows
    platform::db::Query Q_Condicao;        // :EMPRESA
    platform::db::Query Q_Alcada;          // :EMPRESA
    platform::db::Query Q_Alcada_Especial; // :EMPRESA, :FAMILIA, :GRUPO
    platform::db::Query Q_Pagamento;       // :ANO, :NUMERO
    platform::db::Query Q_Titulos;         // :ID_ITEM_COMPRA; the sizes of the item's columns

    int Sequencia = 0; // the running line number

    platform::report::Report Relatorio_Ordem_Compra_Direta_Grade;
    platform::report::Band* PageHeader;
    platform::report::Band* Detail;
    platform::report::SubDetail* SubDetailGrade;
    platform::report::Band* Summary;
    platform::report::Band* BandObservacao;
    platform::report::Band* BandLocal;
    platform::report::Band* BandCondicoes;
    platform::report::Band* BandAssinatura;
    platform::report::Image* QRImage1;         // the company logo
    platform::report::Label* lb_Pagamento;
    platform::report::Label* lb_Descontos; // the header discounts, in the module's number format
    platform::report::Label* lb_SQ;
    platform::report::Label* lb_Ipi;
    platform::report::Label* lb_Desconto;      // the items' discounts (inside their totals)
    platform::report::Label* lb_TotalItens;    // the items' stored values summed
    platform::report::Label* lb_DescontoOrdem; // the order's own header discounts
    platform::report::Memo* Memo_Condicoes;
    platform::report::Label* lb_Responsavel;
    platform::report::DataText* db_RazaoSocialAssinatura;
    std::array<platform::report::Label*, 15> lb_T{};
    std::array<platform::report::DataText*, 15> db_T{}; // the size grid's quantity columns

    // Lays the report out for the opened queries.
    platform::report::PageModel Prepara(const QDateTime& printTime = QDateTime::currentDateTime());
    // Lays it out and shows it in the preview window.
    void Preview();

private:
    void formatos();
    bool imprimeCondicoes();
    void preparaAssinatura();
    void titulosGrade();
    QString textoPagamento();
    QString textoDescontos();
    QString textoDescontosOrdem();
    void colunasGrade();

    int compraGrade_ = 0;
    // The size grid's titles and cells after the size columns: quantity,
    // destination, complement (titles, then cells), where they stand with 15 columns.
    std::array<platform::report::Control*, 6> depoisGrade_{};
    std::array<double, 6> esquerdaDepoisGrade_{}, larguraDepoisGrade_{};
    QString calculoFaturamento_;
    QVariant responsavel_;
    double posicaoResponsavel_ = 0, posicaoRazaoSocial_ = 0;
};

extern TF_Relatorio_Ordem_Compra_Direta_Grade* F_Relatorio_Ordem_Compra_Direta_Grade;

} // namespace korva::purchasing
