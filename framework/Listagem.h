#pragma once

#include "framework/Bases.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"

#include <functional>

// The printed lists of the browse forms: a report built at run time with one
// column per grid column, headed by the company logo and a title, shown in the
// preview window.
namespace korva::framework {

namespace report = platform::report;

// Lengths of the screen layouts (pixels at 96 dpi) in millimetres.
constexpr double PixelMm = 25.4 / 96.0;

class TF_Relatorio_Default {
public:
    explicit TF_Relatorio_Default(bool generation5 = false);
    virtual ~TF_Relatorio_Default() = default;

    report::Report Relatorio;
    report::Band* QRBand2;     // page header
    report::Image* QRImage1;   // the company logo
    report::Label* QRLabel1;   // the title
    report::Band* QRBand4;     // page footer
    report::Label* QRLabel4;   // the product title
    report::Label* QRLabel5;   // "Emissão:"
    report::SysData* QRSysData1;
    report::Label* QRLabel6;   // "Página:"
    report::SysData* QRSysData2;
    report::Line* ShapeRodape = nullptr;

    report::PageModel Prepara() { return Relatorio.prepare(); }

protected:
    // Turns the page landscape: what stands at the right edge or spans the
    // page follows the wider page.
    void viraPaisagem();

    // Loads the logo once per report; without one the report prints without it.
    void carregaLogo();

private:
    report::Line* linhaCabecalho_;
    report::Line* linhaRodape_;
};

class TF_Listagem : public TF_Relatorio_Default {
public:
    explicit TF_Listagem(bool generation5 = false);
    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    // One column per grid column (only the visible ones in this generation).
    virtual void CriaRelatorio(platform::ui::DBGrid& Grid);

protected:
    struct Coluna {
        QString field, caption;
        double width; // mm
        Qt::Alignment title, data;
    };
    // Adds the columns left to right; a number column is first widened to its
    // widest figure, the width taken from the text columns while they can give it.
    void adicionaColunas(platform::db::DataSet& ds, QList<Coluna> colunas);
    void adicionaColuna(platform::db::DataSet& ds, const QString& field, const QString& caption, double width,
                        Qt::Alignment title, Qt::Alignment data);
};

class TF_Listagem5 : public TF_Listagem {
public:
    TF_Listagem5();
    // Every column of the grid, numbers right-aligned.
    void CriaRelatorio(platform::ui::DBGrid& Grid) override;
};

// The preview window: pages, zoom, page number and print.
class TF_Preview : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* owner = nullptr);

    report::ReportPreview* ppViewer1;
    QLabel* L_Status;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Sair;
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Primeira;
    ui::SpeedButton* B_Anterior;
    ui::SpeedButton* B_Proxima;
    ui::SpeedButton* B_Ultima;
    ui::NumericEdit* NumEdit1;
    ui::ComboBox* AdrockComboBox1;
    ui::PopupMenu* PopupMenu1;
    bool Executed = false;

    void Execute(report::PageModel pages);
    void FormShow() override;
    void B_ImprimeClick(QObject* sender);
    void zoom(const QString& choice);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// Prepares the pages (hourglass meanwhile) and shows them in a preview window
// that is freed when the user closes it.
void VisualizaPaginas(const std::function<report::PageModel()>& prepara);

// The printed list of this grid sizes each column to its title and values
// instead of taking the column's width on screen.
void ListagemPeloConteudo(platform::ui::DBGrid& grid);

// Builds the list of a grid and shows it (the browse forms' print command).
void ImprimeListagem(platform::ui::DBGrid& grid, const QString& title, bool generation5);

} // namespace korva::framework
