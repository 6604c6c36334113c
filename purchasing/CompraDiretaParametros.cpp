/*
 * Lets the user change the consumption period and shows the figures computed for one material. The
 * first dialog edits Q_Parametro_Materiais through bound date controls; its save checks the
 * period, lets the base class store it and then has the screen reopen its material list and
 * rebuild its item SQL. The second dialog displays columns of DS_Material, laid out by small
 * lambdas in its constructor. Neither keeps data of its own: both work through the screen passed
 * to them, which has to outlive them.
 */
#include "purchasing/CompraDiretaParametros.h"

#include "framework/Globais.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDireta.h"

#include <QGridLayout>

namespace korva::purchasing {

TF_Compra_Direta_Parametros::TF_Compra_Direta_Parametros(TF_Compra_Direta* tela)
    : TF_DetailGrid2(tela), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Parametros"));
    SetCaption(QStringLiteral("Parâmetros"));
    // The button and its menu item are hidden together, so neither offers a new record.
    B_Novo->setVisible(false);
    Novo1->setVisible(false);

    auto* grade = new QGridLayout;
    grade->setContentsMargins(12, 12, 12, 12);
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(8);
    DBDateEdit1 = new ui::DBDateEdit(Client());
    DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1"));
    DBDateEdit2 = new ui::DBDateEdit(Client());
    DBDateEdit2->setObjectName(QStringLiteral("DBDateEdit2"));
    for (ui::DBDateEdit* e : {DBDateEdit1, DBDateEdit2}) {
        e->SetDataSource(&tela->DS_Parametro_Materiais);
        e->setFixedWidth(130);
    }
    DBDateEdit1->SetDataField(QStringLiteral("PERIODO_CONSUMO_INICIAL"));
    DBDateEdit2->SetDataField(QStringLiteral("PERIODO_CONSUMO_FINAL"));
    auto* l1 = new ui::Label(QString(), Client());
    l1->SetCaption(QStringLiteral("Período Consumo Inicial"));
    l1->setBuddy(DBDateEdit1);
    auto* l2 = new ui::Label(QString(), Client());
    l2->SetCaption(QStringLiteral("Período Consumo Final"));
    l2->setBuddy(DBDateEdit2);
    grade->addWidget(l1, 0, 0);
    grade->addWidget(DBDateEdit1, 0, 1);
    grade->addWidget(l2, 1, 0);
    grade->addWidget(DBDateEdit2, 1, 1);
    grade->setColumnStretch(2, 1);
    ClientLayout()->addLayout(grade);
    ClientLayout()->addStretch(1);
    resize(380, 170);

    // A new row: its id and the connected company.
    tela->Q_Parametro_Materiais.OnNewRecord = [tela](platform::db::DataSet& d) {
        // The handler captures the screen and not the dialog, so it stays usable on the dataset
        // after the dialog is gone. The company is read when a row is created, not when the
        // handler is set.
        d.FieldByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))
            .SetAsFloat(framework::ProximoSequencial(QStringLiteral("Korva_Mat.Sq_Parametro_Materiais")));
        d.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(tela->empresa_conectada);
    };
}

void TF_Compra_Direta_Parametros::FormShow()
{
    // Set ahead of the base call, so that it is in place when the base code runs.
    FirstTabField = DBDateEdit1;
    TF_DetailGrid2::FormShow();
}

// Checks before it saves. The dates are read from the dataset and not from the controls, so
// ExecutaOnExit has to run first to bring in what is still being typed.
void TF_Compra_Direta_Parametros::B_GravaClick(QObject* sender)
{
    ExecutaOnExit();
    platform::db::Query& q = tela_->Q_Parametro_Materiais;
    const QDate inicial = q.FieldByName(QStringLiteral("PERIODO_CONSUMO_INICIAL")).AsDateTime().date();
    const QDate final = q.FieldByName(QStringLiteral("PERIODO_CONSUMO_FINAL")).AsDateTime().date();
    // The daily average divides by the period: an empty or reversed one is refused here.
    if (!inicial.isValid() || !final.isValid() || !PeriodoConsumoValido(inicial, final)) {
        ui::Dialogs::MessageDlg(QStringLiteral("O Período Consumo Final deve ser posterior ao Período Consumo Inicial."),
                                ui::MsgDlgType::Error, ui::mbOK);
        SetActiveControl(final.isValid() ? DBDateEdit2 : DBDateEdit1);
        // Leaves before the base save, so a refused period is not stored and the list is not
        // reopened.
        throw platform::Abort();
    }
    TF_DetailGrid2::B_GravaClick(sender);
    // The new period is in the database now: the list follows it at once.
    tela_->ReabreListaMateriais();
    tela_->MontaSQLItemCompra();
}

// ---------------------------------------------------------------------------

TF_Compra_Direta_Detalhe_Projecao::TF_Compra_Direta_Detalhe_Projecao(TF_Compra_Direta* tela)
    : TF_Single_Form(tela), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Detalhe_Projecao"));
    SetCaption(QStringLiteral("Detalhes Material"));
    auto* grade = new QGridLayout;
    grade->setContentsMargins(12, 10, 12, 10);
    grade->setHorizontalSpacing(8);
    grade->setVerticalSpacing(6);
    // Makes a text bound to one column of the material row, right-aligned so that figures line up.
    // The object name is built from the column, which keeps it distinct as long as a column is
    // used once.
    auto texto = [&](const QString& campo, bool negrito = true) {
        auto* t = new ui::DBText(Client());
        t->setObjectName(QStringLiteral("DBText_") + campo);
        t->SetDataSource(&tela->DS_Material);
        t->SetDataField(campo);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setMinimumWidth(90);
        if (negrito) {
            QFont f = t->font();
            f.setBold(true);
            t->setFont(f);
        }
        return t;
    };
    auto rotulo = [&](const QString& caption) {
        auto* l = new ui::Label(QString(), Client());
        l->SetCaption(caption);
        return l;
    };
    auto unidade = [&] {
        auto* u = texto(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), false);
        u->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        u->setMinimumWidth(30);
        // The unit is shown beside several figures, so the name given by texto would repeat; it is
        // cleared.
        u->setObjectName(QString());
        return u;
    };
    int linha = 0;
    grade->addWidget(rotulo(QStringLiteral("Período")), linha, 0);
    // "17/09/2026 a 16/12/2026": each date as wide as it reads, the "a" between blanks.
    auto* periodo = new QHBoxLayout;
    periodo->setSpacing(6);
    // The middle entry is no column: its turn in the loop places the "a" between the two dates.
    for (const char* campo : {"PERIODO_CONSUMO_INICIAL", "", "PERIODO_CONSUMO_FINAL"}) {
        if (!*campo) {
            periodo->addWidget(rotulo(QStringLiteral("a")));
            continue;
        }
        ui::DBText* data = texto(QString::fromLatin1(campo));
        // Undoes the minimum width and right alignment that texto sets for figures; the stretch
        // after the loop takes up the remaining width.
        data->setMinimumWidth(0);
        data->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        data->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        periodo->addWidget(data);
    }
    periodo->addStretch(1);
    grade->addLayout(periodo, linha++, 1, 1, 2);
    // Adds one row and moves linha on, so the order of the calls is the order on screen. Without a
    // suffix the material's own unit is shown; coverage and lead time pass "dias" instead.
    const auto quantidade = [&](const QString& caption, const QString& campo, const QString& sufixo = {}) {
        grade->addWidget(rotulo(caption), linha, 0);
        grade->addWidget(texto(campo), linha, 1);
        if (sufixo.isEmpty()) grade->addWidget(unidade(), linha, 2);
        else grade->addWidget(rotulo(sufixo), linha, 2);
        ++linha;
    };
    quantidade(QStringLiteral("Estoque"), QStringLiteral("ESTOQUE_ATUAL"));
    quantidade(QStringLiteral("Cobertura"), QStringLiteral("COBERTURA"), QStringLiteral("dias"));
    quantidade(QStringLiteral("Ponto Reposição"), QStringLiteral("ESTOQUE_MINIMO"));
    quantidade(QStringLiteral("Lead Time"), QStringLiteral("LEAD_TIME"), QStringLiteral("dias"));
    quantidade(QStringLiteral("Compras Pendentes"), QStringLiteral("COMPRAS_PENDENTES"));
    quantidade(QStringLiteral("Sugestão Compra"), QStringLiteral("SUGESTAO_COMPRA"));
    auto* projecoes = new ui::GroupBox(QStringLiteral("Projeções"), Client());
    auto* pg = new QGridLayout(projecoes);
    for (int k = 1; k <= 8; ++k) {
        auto* l = new ui::Label(QString(), projecoes);
        l->SetCaption(QStringLiteral("Semana %1").arg(k));
        auto* t = texto(QStringLiteral("SEMANA%1").arg(k));
        // The lambdas create their widgets on the client area; these belong in the group box,
        // whose layout places them.
        t->setParent(projecoes);
        auto* u = unidade();
        u->setParent(projecoes);
        // Eight weeks fall into two blocks of four rows, each block three columns wide: label,
        // value, unit. Week 6 gives row 5 % 4 = 1 and column 5 / 4 * 3 = 3; the integer division
        // has to come before the multiplication.
        const int r = (k - 1) % 4, c = (k - 1) / 4 * 3;
        pg->addWidget(l, r, c);
        pg->addWidget(t, r, c + 1);
        pg->addWidget(u, r, c + 2);
    }
    grade->addWidget(projecoes, linha++, 0, 1, 3);
    grade->setColumnStretch(3, 1);
    ClientLayout()->addLayout(grade);
    ClientLayout()->addStretch(1);
    resize(520, 420);
}

// The title is read once per show, from the row current at that moment, while the texts are bound
// to the data source.
void TF_Compra_Direta_Detalhe_Projecao::FormShow()
{
    TF_Single_Form::FormShow();
    SetCaption(QStringLiteral("Detalhes Material ") + tela_->Q_Material.FieldByName(QStringLiteral("NOME")).AsString());
}

} // namespace korva::purchasing
