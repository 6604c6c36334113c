#pragma once

#include "framework/PesquisaGlobal.h"
#include "platform/db/UpdateSQL.h"

#include <QStringList>
#include <functional>
#include <optional>

// The multi-selection search: it searches as TF_PesquisaGlobal5 does, lets the
// buyer tick several rows (the query's first column SEL) and returns the
// chosen keys as text, and can filter by an active flag.
namespace korva::framework {

// What the caller fills before TF_PesquisaGlobal5Report::Open.
struct TParametrosPesquisa {
    QString Sql;
    int ResultField = 1;     // the column returned, from 1, not counting SEL
    int DefaultField = 2;    // from 1, in the list of search columns
    int DefaultOperator = 3; // from 1: "Iniciado", "Finalizado", "Contendo", ...
    QString nomeCampoAtivo;  // the active-flag column (the query's last); empty: none
    TF_PesquisaGlobal5::pgStyle Style = TF_PesquisaGlobal5::pgWordSearch;
    bool utilizaMultiplasSelecao = false; // the query's first column is SEL (0 or 1)
};

class TF_PesquisaGlobal5Report : public TF_PesquisaGlobalOperador {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    platform::db::UpdateSQL UPD_Query;
    ui::SpeedButton* B_Localiza;
    QFrame* pnlAtivo;
    ui::CheckBox* chkAtivos;
    ui::CheckBox* chkInativos;
    QFrame* pnlMultiplasSelecao;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;

    // The chosen values as text: the ticked rows' (or the only row's) with
    // multi-selection, else the current row's. Nothing on cancel or on any
    // failure, which is not shown. The parameters are reset afterwards.
    std::optional<QStringList> Open();
    // The query text over Sql, opened.
    void PreparaConsulta();
    void LimpaParametros();

    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(int& key) override;
    void B_OKClick(QObject* sender) override;
    virtual void B_LocalizaClick(QObject* sender);
    virtual void b_SelecionarTodosClick(QObject* sender);
    virtual void b_DesmarcarTodosClick(QObject* sender);
    virtual void b_InverterSelecaoClick(QObject* sender);

private:
    void textoDaConsulta();
    void ligaColunas();
    void dimensiona();
    bool multipla() const { return parametrosPesquisa.utilizaMultiplasSelecao; }
    // The active panel is shown (an active-flag column is in use).
    bool ativoVisivel() const { return !campoAtivo_.isEmpty(); }
    platform::db::Field* campoSel() const;
    // Sets SEL on every row, in the grid's order, and comes back to the current one.
    void marca(const std::function<int(int)>& novoValor);
    void alternaSel(int row);
    bool aceito_ = false;
    QString campoAtivo_;
    int listadas_ = 0; // search columns listed (without SEL and the active flag)
    QAbstractItemDelegate* marcaDelegate_ = nullptr;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace korva::framework
