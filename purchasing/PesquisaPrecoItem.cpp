#include "purchasing/PesquisaPrecoItem.h"

#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PesquisaPreco.h"
#include "purchasing/PesquisaPrecoApoio.h"
#include "purchasing/TestarFatorConversao.h"
#include "purchasing/TelaApoio.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <cmath>

namespace korva::purchasing {

using framework::RetornaCampo;
using platform::db::DataSetState;

double ArredondaCentavos(double valor)
{
    // The binary noise of a decimal value (6.6665 is 666.6499.. cents) must
    // not decide the rounding: cents are taken to nine places first.
    const double centavos = std::round(valor * 100 * 1e9) / 1e9;
    const double base = std::floor(centavos);
    const double resto = centavos - base;
    double inteiro;
    if (std::fabs(resto - 0.5) < 1e-9) inteiro = std::fmod(base, 2) == 0 ? base : base + 1;
    else inteiro = std::round(centavos);
    return inteiro / 100;
}

double PrecoLiquido(double preco, double desconto, double descontoPromocional, double descontoOutros, double ipi)
{
    const double a = ArredondaCentavos(preco - preco * desconto / 100);
    const double b = ArredondaCentavos(a - a * descontoPromocional / 100);
    const double c = ArredondaCentavos(b - b * descontoOutros / 100);
    return ArredondaCentavos(c + c * ipi / 100);
}

namespace {

bool editando(const platform::db::DataSet* q)
{
    return q && (q->State() == DataSetState::Edit || q->State() == DataSetState::Insert);
}

} // namespace

// ---- the item dialog ---------------------------------------------------------------------

TF_Pesquisa_Preco_Novo_Detalhe_Item::TF_Pesquisa_Preco_Novo_Detalhe_Item(TF_Pesquisa_Preco_Novo_Detalhe& pesquisa)
    : TF_DetailGrid2(&pesquisa), Pesquisa(pesquisa)
{
    setObjectName(QStringLiteral("F_Pesquisa_Preco_Novo_Detalhe_Item"));
    SetCaption(QStringLiteral("Detalhe do Material"));
    auto* ds = &pesquisa.DS_Item;
    auto bind = [ds](auto* control, const char* field, const char* name) { return Liga(control, ds, field, name); };
    auto numero = [&](const char* field, const char* name) {
        auto* e = bind(new ui::DBEdit(Client()), field, name);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFixedWidth(110);
        return e;
    };
    DBText1 = bind(new ui::DBText(Client()), "CODIGO_MATERIAL", "DBText1");
    DBText2 = bind(new ui::DBText(Client()), "MATERIAL", "DBText2");
    DBEdit3 = numero("PRECO", "DBEdit3");
    DBEdit4 = numero("DESCONTO", "DBEdit4");
    DBEdit10 = numero("DESCONTO_PROMOCIONAL", "DBEdit10");
    DBEdit11 = numero("DESCONTO_OUTROS", "DBEdit11");
    DBEdit5 = numero("ICMS", "DBEdit5");
    DBEdit6 = numero("IPI", "DBEdit6");
    DBText5 = bind(new ui::DBText(Client()), "PRECO_LIQUIDO", "DBText5");
    DBEdit1 = bind(new ui::DBEdit(Client()), "UNIDADE_MEDIDA", "DBEdit1");
    DBEdit1->setFixedWidth(60);
    b_unidade_medida = botaoPesquisa(Client(), "b_unidade_medida");
    DBText3 = bind(new ui::DBText(Client()), "DESCRICAO_UNIDADE_MEDIDA", "DBText3");
    DBEdit2 = numero("FATOR_CONVERSAO", "DBEdit2");
    DBText4 = bind(new ui::DBText(Client()), "DESCRICAO_UNIDADE_MEDIDA1", "DBText4");
    SpeedButton1 = new ui::SpeedButton(Client());
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("&Testar"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setMinimumWidth(70);
    DBEdit7 = numero("COMPRA_MINIMA", "DBEdit7");
    DBEdit8 = numero("DISPONIBILIDADE", "DBEdit8");
    DBEdit9 = numero("QUANTIDADE_EMBALAGEM", "DBEdit9");

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    int row = 0;
    auto rotulo = [this](const QString& t) { return new ui::Label(t, Client()); };
    auto par = [&](const QString& label, QWidget* w, const QString& sufixo = {}) {
        g->addWidget(rotulo(label), row, 0, Qt::AlignRight);
        auto* l = new QHBoxLayout;
        l->setSpacing(6);
        l->addWidget(w);
        if (!sufixo.isEmpty()) l->addWidget(rotulo(sufixo));
        l->addStretch(1);
        g->addLayout(l, row++, 1);
    };
    {
        g->addWidget(rotulo(QStringLiteral("Material")), row, 0, Qt::AlignRight);
        auto* l = new QHBoxLayout;
        l->setSpacing(6);
        DBText1->setMinimumWidth(60);
        l->addWidget(DBText1);
        l->addWidget(DBText2, 1);
        g->addLayout(l, row++, 1);
    }
    par(QStringLiteral("Preço"), DBEdit3);
    par(QStringLiteral("Desconto"), DBEdit4, QStringLiteral("% "));
    par(QStringLiteral("Desconto Promocional"), DBEdit10, QStringLiteral("% "));
    par(QStringLiteral("Outros Descontos"), DBEdit11, QStringLiteral("% "));
    par(QStringLiteral("ICMS"), DBEdit5, QStringLiteral("% "));
    par(QStringLiteral("IPI"), DBEdit6, QStringLiteral("% "));
    par(QStringLiteral("Preço Líquido"), DBText5);
    {
        g->addWidget(rotulo(QStringLiteral("Unidade de Medida")), row, 0, Qt::AlignRight);
        auto* l = new QHBoxLayout;
        l->setSpacing(6);
        l->addWidget(DBEdit1);
        l->addWidget(b_unidade_medida);
        l->addWidget(DBText3, 1);
        g->addLayout(l, row++, 1);
    }
    {
        g->addWidget(rotulo(QStringLiteral("Fator de Conversão")), row, 0, Qt::AlignRight);
        auto* l = new QHBoxLayout;
        l->setSpacing(6);
        l->addWidget(DBEdit2);
        l->addWidget(rotulo(QStringLiteral("Para converter em ")));
        l->addWidget(DBText4, 1);
        l->addWidget(SpeedButton1);
        g->addLayout(l, row++, 1);
    }
    par(QStringLiteral("Compra Mínima"), DBEdit7);
    par(QStringLiteral("Disponibilidade"), DBEdit8);
    par(QStringLiteral("Quantidade de Embalagem"), DBEdit9);
    g->setColumnStretch(1, 1);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);

    for (ui::DBEdit* e : {DBEdit3, DBEdit4, DBEdit10, DBEdit11, DBEdit6}) e->OnExit = [this](QObject*) { Calcula_Precos(); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    b_unidade_medida->OnClick = [this](QObject* s) { b_unidade_medidaClick(s); };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    resize(560, 470);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Item::FormShow()
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    // One item per opening.
    B_Novo->setVisible(false);
    Novo1->setVisible(false);
    Novo1->setEnabled(false);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Item::Calcula_Precos()
{
    auto& q = Pesquisa.Q_Item;
    if (!editando(&q)) return;
    auto v = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsFloat(); };
    q.FieldByName(QStringLiteral("PRECO_LIQUIDO"))
        .SetAsFloat(PrecoLiquido(v("PRECO"), v("DESCONTO"), v("DESCONTO_PROMOCIONAL"), v("DESCONTO_OUTROS"), v("IPI")));
}

void TF_Pesquisa_Preco_Novo_Detalhe_Item::b_unidade_medidaClick(QObject*)
{
    const QVariant v = PesquisaCodigo(
        QStringLiteral("select descricao \"Descrição\", codigo_unidade_medida \"Código\" from korva_mat.unidade_medida"), false);
    if (!v.isValid() || v.isNull() || !Pesquisa.DS_Item.Edit()) return;
    Pesquisa.Q_Item.FieldByName(QStringLiteral("UNIDADE_MEDIDA")).SetValue(v);
    DBEdit1Exit(DBEdit1);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Item::DBEdit1Exit(QObject*)
{
    auto& q = Pesquisa.Q_Item;
    if (!editando(&q)) return;
    const QVariant d = RetornaCampo(QStringLiteral("KORVA_MAT.Unidade_Medida"), QStringLiteral("DESCRICAO"),
                                    QStringLiteral("Codigo_Unidade_Medida"), QString(),
                                    q.FieldByName(QStringLiteral("UNIDADE_MEDIDA")).AsString());
    q.FieldByName(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA")).SetAsString(d.toString());
}

void TF_Pesquisa_Preco_Novo_Detalhe_Item::SpeedButton1Click(QObject*)
{
    Grava();
    auto& q = Pesquisa.Q_Item;
    auto* teste = ui::Form::Create<TF_Testar_Fator_Conversao_Novo>(this);
    ui::FreeAtExit libera(teste);
    teste->L_Unidade_Fornecedor->SetCaption(q.FieldByName(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA")).AsString());
    teste->Edit2->SetText(TF_Testar_Fator_Conversao_Novo::Formata(q.FieldByName(QStringLiteral("FATOR_CONVERSAO")).AsFloat()));
    teste->L_Unidade_Material->SetCaption(q.FieldByName(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA1")).AsString());
    Altera();
    teste->ShowModal();
}

// ---- the payment dialog -------------------------------------------------------------------

TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::TF_Pesquisa_Preco_Novo_Detalhe_Pagamento(TF_Pesquisa_Preco_Novo_Detalhe& pesquisa)
    : TF_DetailGrid2(&pesquisa), Pesquisa(pesquisa)
{
    setObjectName(QStringLiteral("F_Pesquisa_Preco_Novo_Detalhe_Pagamento"));
    SetCaption(QStringLiteral("Forma de Pagamento"));
    auto* ds = &pesquisa.DS_Forma_Pagamento;
    auto bind = [ds](auto* control, const char* field, const char* name) { return Liga(control, ds, field, name); };
    DBEdit1 = bind(new ui::DBEdit(Client()), "CODIGO_FORMA_PAGAMENTO", "DBEdit1");
    DBEdit1->setFixedWidth(70);
    b_forma_pagamento = botaoPesquisa(Client(), "b_forma_pagamento");
    DBText1 = bind(new ui::DBText(Client()), "FORMA_PAGAMENTO", "DBText1");
    DBText1->setMinimumWidth(240);
    DBDateEdit1 = bind(new ui::DBDateEdit(Client()), "DATA", "DBDateEdit1");
    DBDateEdit1->setFixedWidth(110);
    DBEdit2 = bind(new ui::DBEdit(Client()), "PERCENTUAL", "DBEdit2");
    DBEdit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEdit2->setFixedWidth(110);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->addWidget(new ui::Label(QStringLiteral("Forma de Pagamento"), Client()), 0, 0, Qt::AlignRight);
    auto* l = new QHBoxLayout;
    l->setSpacing(6);
    l->addWidget(DBEdit1);
    l->addWidget(b_forma_pagamento);
    l->addWidget(DBText1, 1);
    g->addLayout(l, 0, 1);
    g->addWidget(new ui::Label(QStringLiteral("Data"), Client()), 1, 0, Qt::AlignRight);
    g->addWidget(DBDateEdit1, 1, 1, Qt::AlignLeft);
    g->addWidget(new ui::Label(QStringLiteral("Percentual"), Client()), 2, 0, Qt::AlignRight);
    g->addWidget(DBEdit2, 2, 1, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);

    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    connect(DBEdit1, &QLineEdit::textEdited, this, [this] { habilitaData(true, false); });
    b_forma_pagamento->OnClick = [this](QObject* s) { b_forma_pagamentoClick(s); };
    resize(480, 210);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::habilitaData(bool habilita, bool limpa)
{
    DBDateEdit1->setEnabled(habilita);
    ui::SetColor(DBDateEdit1, habilita ? ui::clWindow() : ui::clMenu());
    auto& q = Pesquisa.Q_Forma_Pagamento;
    if (limpa && editando(&q)) q.FieldByName(QStringLiteral("DATA")).Clear();
}

void TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::FormShow()
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    const QVariant data = RetornaCampo(QStringLiteral("KORVA_MAT.Forma_Pagamento"), QStringLiteral("DATA"),
                                       QStringLiteral("Codigo_Forma_Pagamento"), QString(),
                                       Pesquisa.Q_Forma_Pagamento.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).AsString());
    habilitaData(data.toString() == QLatin1String("1"), false);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::b_forma_pagamentoClick(QObject*)
{
    const QVariant v = PesquisaCodigo(QStringLiteral("select descricao \"Descrição\", Codigo_Forma_Pagamento \"Código\" from KORVA_MAT.Forma_Pagamento"
                                                     " where descricao like :wordsearch order by Codigo_Forma_Pagamento"));
    if (!v.isValid() || v.isNull() || !Pesquisa.DS_Forma_Pagamento.Edit()) return;
    Pesquisa.Q_Forma_Pagamento.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).SetValue(v);
    DBEdit1Exit(DBEdit1);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::DBEdit1Exit(QObject*)
{
    auto& q = Pesquisa.Q_Forma_Pagamento;
    if (!editando(&q)) return;
    const QString codigo = q.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).AsString();
    const QString tabela = QStringLiteral("KORVA_MAT.Forma_Pagamento"), chave = QStringLiteral("Codigo_Forma_Pagamento");
    q.FieldByName(QStringLiteral("FORMA_PAGAMENTO"))
        .SetValue(RetornaCampo(tabela, QStringLiteral("DESCRICAO"), chave, QString(), codigo));
    const bool data = RetornaCampo(tabela, QStringLiteral("DATA"), chave, QString(), codigo).toString() == QLatin1String("1");
    habilitaData(data, !data);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid2::FormClose(action);
    if (action == ui::CloseAction::None) return;
    const double total = Pesquisa.SomaPercentual();
    if (total > 100)
        ui::Dialogs::MessageDlg(QStringLiteral("Percentual atingiu ou ultrapassou 100% !"), ui::MsgDlgType::Information, ui::mbOK);
    else if (total < 100)
        ui::Dialogs::MessageDlg(QStringLiteral("Percentual não atingiu 100% !"), ui::MsgDlgType::Information, ui::mbOK);
}

} // namespace korva::purchasing
