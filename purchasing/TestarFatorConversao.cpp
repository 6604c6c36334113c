/*
 * The dialog multiplies a sample supplier quantity by a conversion factor, shows the product, and
 * on OK writes the factor into the FATOR_CONVERSAO field of the item that opened it. Leaving Edit2
 * triggers the product; OK reads Edit2 again for itself, so the quantity and the product never
 * reach the dataset. OK and cancel both return the focus to the item's DBEdit2 before setting
 * their modal result. Without an Item the dialog still calculates but stores nothing.
 */
#include "purchasing/TestarFatorConversao.h"

#include "framework/Rotinas.h"
#include "platform/core/Format.h"
#include "purchasing/PesquisaPreco.h"
#include "purchasing/PesquisaPrecoItem.h"

#include <QGridLayout>

namespace korva::purchasing {

TF_Testar_Fator_Conversao_Novo::TF_Testar_Fator_Conversao_Novo(TF_Pesquisa_Preco_Novo_Detalhe_Item* item)
    : TFilter(item), Item(item)
{
    setObjectName(QStringLiteral("F_Testar_Fator_Conversao_Novo"));
    SetCaption(QStringLiteral("Teste Fator Conversão"));
    Edit1 = new ui::NumericEdit(Client(), 6);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new ui::NumericEdit(Client(), 6);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new ui::NumericEdit(Client(), 6);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->SetReadOnly(true);
    // Read-only stops typing; NoFocus also keeps Tab and clicks from landing on a field that just
    // shows the product.
    Edit3->setFocusPolicy(Qt::NoFocus);
    ui::SetColor(Edit3, ui::clMenu());
    for (ui::NumericEdit* e : {Edit1, Edit2, Edit3}) e->setFixedWidth(130);
    L_Unidade_Fornecedor = new ui::Label(QString(), Client());
    L_Unidade_Fornecedor->setObjectName(QStringLiteral("L_Unidade_Fornecedor"));
    L_Unidade_Material = new ui::Label(QString(), Client());
    L_Unidade_Material->setObjectName(QStringLiteral("L_Unidade_Material"));

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->addWidget(new ui::Label(QStringLiteral("Quantidade Fornecedor"), Client()), 0, 0, Qt::AlignRight);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(L_Unidade_Fornecedor, 0, 2);
    g->addWidget(new ui::Label(QStringLiteral("Fator de Conversão"), Client()), 1, 0, Qt::AlignRight);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(new ui::Label(QStringLiteral("Equivale a "), Client()), 2, 0, Qt::AlignRight);
    g->addWidget(Edit3, 2, 1);
    auto* estoque = new QHBoxLayout;
    estoque->setSpacing(4);
    estoque->addWidget(L_Unidade_Material);
    estoque->addWidget(new ui::Label(QStringLiteral("no Estoque"), Client()));
    estoque->addStretch(1);
    g->addLayout(estoque, 2, 2);
    g->setColumnStretch(2, 1);
    ClientLayout()->setContentsMargins(12, 10, 12, 10);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);
    // The product is worked out on leaving the factor, and the quantity is read at that same
    // moment.
    Edit2->OnExit = [this](QObject* s) { Edit2Exit(s); };
    resize(440, 190);
}

QString TF_Testar_Fator_Conversao_Novo::Formata(double valor)
{
    // Two decimals are forced and up to three more appear when needed: 2.5 is shown with two,
    // 0.12345 with five.
    return platform::FormatFloat(QStringLiteral("###,###,##0.00###"), valor);
}

void TF_Testar_Fator_Conversao_Novo::FormActivate()
{
    TFilter::FormActivate();
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TF_Testar_Fator_Conversao_Novo::Edit2Exit(QObject*)
{
    const double quantidade = framework::TextoParaNumero(Edit1->Text(), 0);
    const double fator = framework::TextoParaNumero(Edit2->Text(), 0);
    Edit3->SetText(Formata(quantidade * fator));
}

void TF_Testar_Fator_Conversao_Novo::B_OKClick(QObject*)
{
    if (Item) {
        auto& q = Item->Pesquisa.Q_Item;
        // A browsing dataset has to enter edit mode before a field can be set; one already editing
        // or inserting keeps its state. Nothing is posted here.
        if (q.State() == platform::db::DataSetState::Browse) q.Edit();
        q.FieldByName(QStringLiteral("FATOR_CONVERSAO")).SetAsFloat(framework::TextoParaNumero(Edit2->Text(), 0));
        Item->DBEdit2->setFocus(Qt::OtherFocusReason);
    }
    SetModalResult(ui::mrOk);
}

void TF_Testar_Fator_Conversao_Novo::B_CancelaClick(QObject*)
{
    if (Item) Item->DBEdit2->setFocus(Qt::OtherFocusReason);
    SetModalResult(ui::mrCancel);
}

} // namespace korva::purchasing
