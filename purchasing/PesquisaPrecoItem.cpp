/*
 * Computes the net price of a quoted material and runs the two dialogs that edit a survey's item
 * and payment records. In the item dialog, leaving a price, discount or IPI box starts
 * Calcula_Precos, which takes the figures from the dataset, passes them through PrecoLiquido and
 * writes the result back to the same record. In the payment dialog, the chosen method's DATA flag
 * decides whether a date can be typed, and closing compares the sum of the percentages with 100.
 * Both dialogs work on datasets owned by the survey form and keep a reference to it, so that form
 * must outlive them.
 */
#include "purchasing/PesquisaPrecoItem.h"

#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PesquisaPreco.h"
#include "purchasing/TestarFatorConversao.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace korva::purchasing {

using framework::RetornaCampo;
using platform::db::DataSetState;

// With 0.125 the cents are 12.5, the base 12 is even and the result is 0.12; with 0.135 they are
// 13.5, the base 13 is odd and the result is 0.14.
double ArredondaCentavos(double valor)
{
    // The binary noise of a decimal value (6.6665 is 666.6499.. cents) must
    // not decide the rounding: cents are taken to nine places first.
    const double centavos = std::round(valor * 100 * 1e9) / 1e9;
    // floor goes downwards for negative values too, so the remainder stays between 0 and 1: -12.5
    // cents give base -13 and remainder 0.5, and the tie ends at -12.
    const double base = std::floor(centavos);
    const double resto = centavos - base;
    double inteiro;
    // Ties must be caught before std::round, which would send each half away from zero. The
    // tolerance is needed because the remainder is still a binary difference and may miss 0.5 by a
    // hair.
    if (std::fabs(resto - 0.5) < 1e-9) inteiro = std::fmod(base, 2) == 0 ? base : base + 1;
    else inteiro = std::round(centavos);
    return inteiro / 100;
}

// A price of 10.00 with discounts of 10, 5 and 0 and IPI of 10 goes 9.00, 8.55, 8.55, and then
// 9.405, a tie that ends at 9.40. Adding the discounts first would give 8.50 before IPI, so the
// steps can't be merged.
double PrecoLiquido(double preco, double desconto, double descontoPromocional, double descontoOutros, double ipi)
{
    const double a = ArredondaCentavos(preco - preco * desconto / 100);
    const double b = ArredondaCentavos(a - a * descontoPromocional / 100);
    const double c = ArredondaCentavos(b - b * descontoOutros / 100);
    return ArredondaCentavos(c + c * ipi / 100);
}

// ---- the item dialog ---------------------------------------------------------------------

TF_Pesquisa_Preco_Novo_Detalhe_Item::TF_Pesquisa_Preco_Novo_Detalhe_Item(TF_Pesquisa_Preco_Novo_Detalhe& pesquisa)
    : TF_DetailGrid2(&pesquisa), Pesquisa(pesquisa)
{
    setObjectName(u"F_Pesquisa_Preco_Novo_Detalhe_Item"_s);
    SetCaption(u"Detalhe do Material"_s);
    auto numero = [](const QString& rotulo, const char* campo, const char* nome, const QString& sufixo = {}) {
        return framework::CampoTela{.rotulo = rotulo, .campo = QString::fromLatin1(campo), .nome = QString::fromLatin1(nome),
                                    .largura = 110, .sufixo = sufixo, .direita = true};
    };
    auto texto = [](const QString& rotulo, const char* campo, const char* nome, bool mesmaLinha) {
        return framework::CampoTela{.rotulo = rotulo, .campo = QString::fromLatin1(campo), .tipo = framework::TipoCampo::Exibe,
                                    .nome = QString::fromLatin1(nome), .mesmaLinha = mesmaLinha};
    };
    // Each nome given here is the key by which the control is fetched below, and each campo is the
    // column of the item dataset it shows. The unit's code entry also brings its search button and
    // its description label, under their own names.
    Campos = std::make_unique<framework::LinhasCampos>(Client(), &pesquisa.DS_Item, std::initializer_list<framework::CampoTela>{
        texto(u"Material"_s, "CODIGO_MATERIAL", "DBText1", false),
        texto({}, "MATERIAL", "DBText2", true),
        numero(u"Preço"_s, "PRECO", "DBEdit3"),
        numero(u"Desconto"_s, "DESCONTO", "DBEdit4", u"% "_s),
        numero(u"Desconto Promocional"_s, "DESCONTO_PROMOCIONAL", "DBEdit10", u"% "_s),
        numero(u"Outros Descontos"_s, "DESCONTO_OUTROS", "DBEdit11", u"% "_s),
        numero(u"ICMS"_s, "ICMS", "DBEdit5", u"% "_s),
        numero(u"IPI"_s, "IPI", "DBEdit6", u"% "_s),
        texto(u"Preço Líquido"_s, "PRECO_LIQUIDO", "DBText5", false),
        {.rotulo = u"Unidade de Medida"_s, .campo = u"UNIDADE_MEDIDA"_s, .tipo = framework::TipoCampo::Codigo, .nome = u"DBEdit1"_s,
         .largura = 60,
         .codigo = {.pesquisa = u"select descricao \"Descrição\", codigo_unidade_medida \"Código\" from korva_mat.unidade_medida"_s,
                    .tabela = u"KORVA_MAT.Unidade_Medida"_s, .descricao = u"DESCRICAO"_s, .chave = u"Codigo_Unidade_Medida"_s,
                    .porPalavra = false, .nomeBotao = u"b_unidade_medida"_s, .nomeDescricao = u"DBText3"_s,
                    .campoDescricao = u"DESCRICAO_UNIDADE_MEDIDA"_s}},
        numero(u"Fator de Conversão"_s, "FATOR_CONVERSAO", "DBEdit2"),
        texto(u"Para converter em "_s, "DESCRICAO_UNIDADE_MEDIDA1", "DBText4", true),
        numero(u"Compra Mínima"_s, "COMPRA_MINIMA", "DBEdit7"),
        numero(u"Disponibilidade"_s, "DISPONIBILIDADE", "DBEdit8"),
        numero(u"Quantidade de Embalagem"_s, "QUANTIDADE_EMBALAGEM", "DBEdit9"),
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    auto& c = *Campos;
    // These names must match the nome values in the list above, and the type asked for must be the
    // one the entry creates: DBText for the display entries, DBEdit for the typed ones.
    for (auto [alvo, nome] : {std::pair{&DBText1, "DBText1"}, {&DBText2, "DBText2"}, {&DBText5, "DBText5"}, {&DBText4, "DBText4"}})
        *alvo = c.get<ui::DBText>(nome);
    for (auto [alvo, nome] : {std::pair{&DBEdit3, "DBEdit3"}, {&DBEdit4, "DBEdit4"}, {&DBEdit10, "DBEdit10"}, {&DBEdit11, "DBEdit11"},
                              {&DBEdit5, "DBEdit5"}, {&DBEdit6, "DBEdit6"}, {&DBEdit1, "DBEdit1"}, {&DBEdit2, "DBEdit2"},
                              {&DBEdit7, "DBEdit7"}, {&DBEdit8, "DBEdit8"}, {&DBEdit9, "DBEdit9"}})
        *alvo = c.get<ui::DBEdit>(nome);
    DBText1->setMinimumWidth(60);
    DBText3 = c.get<ui::Label>("DBText3");
    b_unidade_medida = c.get<ui::SpeedButton>("b_unidade_medida");
    SpeedButton1 = framework::Botao(Client(), u"SpeedButton1"_s, u"&Testar"_s, {}, 70);
    // Puts the test button right after the material's unit, on the conversion line.
    c.insereApos(u"DBText4"_s, SpeedButton1);

    // Just the boxes that enter the net price recalculate it. ICMS (DBEdit5) is left out because
    // PrecoLiquido takes no ICMS; a new factor in the formula needs its box added here.
    for (ui::DBEdit* e : {DBEdit3, DBEdit4, DBEdit10, DBEdit11, DBEdit6}) e->OnExit = [this](QObject*) { Calcula_Precos(); };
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
    // The figures come from the dataset and not from the boxes, so a typed value counts once it
    // has reached its field. Outside an edit the method returns, since leaving a box of a record
    // that is merely being viewed must not write to it.
    auto& q = Pesquisa.Q_Item;
    if (!framework::Editando(q)) return;
    auto v = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsFloat(); };
    framework::Campo(q, "PRECO_LIQUIDO")
        .SetAsFloat(PrecoLiquido(v("PRECO"), v("DESCONTO"), v("DESCONTO_PROMOCIONAL"), v("DESCONTO_OUTROS"), v("IPI")));
}

void TF_Pesquisa_Preco_Novo_Detalhe_Item::SpeedButton1Click(QObject*)
{
    // The record is saved before its units and factor are copied to the test dialog, and Altera
    // runs before the dialog is shown. This method reads nothing back from the dialog.
    Grava();
    auto& q = Pesquisa.Q_Item;
    auto* teste = ui::Form::Create<TF_Testar_Fator_Conversao_Novo>(this);
    ui::FreeAtExit libera(teste);
    teste->L_Unidade_Fornecedor->SetCaption(framework::Campo(q, "DESCRICAO_UNIDADE_MEDIDA").AsString());
    teste->Edit2->SetText(TF_Testar_Fator_Conversao_Novo::Formata(framework::Campo(q, "FATOR_CONVERSAO").AsFloat()));
    teste->L_Unidade_Material->SetCaption(framework::Campo(q, "DESCRICAO_UNIDADE_MEDIDA1").AsString());
    Altera();
    teste->ShowModal();
}

// ---- the payment dialog -------------------------------------------------------------------

TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::TF_Pesquisa_Preco_Novo_Detalhe_Pagamento(TF_Pesquisa_Preco_Novo_Detalhe& pesquisa)
    : TF_DetailGrid2(&pesquisa), Pesquisa(pesquisa)
{
    setObjectName(u"F_Pesquisa_Preco_Novo_Detalhe_Pagamento"_s);
    SetCaption(u"Forma de Pagamento"_s);
    Campos = std::make_unique<framework::LinhasCampos>(Client(), &pesquisa.DS_Forma_Pagamento, std::initializer_list<framework::CampoTela>{
        {.rotulo = u"Forma de Pagamento"_s, .campo = u"CODIGO_FORMA_PAGAMENTO"_s, .tipo = framework::TipoCampo::Codigo,
         .nome = u"DBEdit1"_s, .largura = 70,
         .codigo = {.pesquisa = u"select descricao \"Descrição\", Codigo_Forma_Pagamento \"Código\" from KORVA_MAT.Forma_Pagamento"
                                " where descricao like :wordsearch order by Codigo_Forma_Pagamento"_s,
                    .tabela = u"KORVA_MAT.Forma_Pagamento"_s, .descricao = u"DESCRICAO"_s, .chave = u"Codigo_Forma_Pagamento"_s,
                    .nomeBotao = u"b_forma_pagamento"_s, .nomeDescricao = u"DBText1"_s, .campoDescricao = u"FORMA_PAGAMENTO"_s}},
        {.rotulo = u"Data"_s, .campo = u"DATA"_s, .tipo = framework::TipoCampo::Data, .nome = u"DBDateEdit1"_s, .largura = 110},
        {.rotulo = u"Percentual"_s, .campo = u"PERCENTUAL"_s, .nome = u"DBEdit2"_s, .largura = 110, .direita = true},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    DBEdit1 = Campos->get<ui::DBEdit>("DBEdit1");
    DBText1 = Campos->get<ui::Label>("DBText1");
    DBText1->setMinimumWidth(240);
    DBDateEdit1 = Campos->get<ui::DBDateEdit>("DBDateEdit1");
    DBEdit2 = Campos->get<ui::DBEdit>("DBEdit2");
    b_forma_pagamento = Campos->get<ui::SpeedButton>("b_forma_pagamento");

    // A date is typed only for a method that asks for one; typing a code opens it until the code is known.
    auto* forma = Campos->codificado(u"DBEdit1"_s);
    // One handler serves both a code found and a code cleared. If the method's flag is anything
    // but "1", the date is closed and also emptied, so that no date stays behind with a method
    // that takes none.
    forma->AoEncontrar = forma->AoLimpar = [this](framework::CampoCodificado&) {
        const bool data = RetornaCampo(u"KORVA_MAT.Forma_Pagamento"_s, u"DATA"_s, u"Codigo_Forma_Pagamento"_s, QString(),
                                       framework::Valor(Pesquisa.Q_Forma_Pagamento, "CODIGO_FORMA_PAGAMENTO"))
                              .toString() == QLatin1String("1");
        habilitaData(data, !data);
    };
    // textEdited fires for the user's typing and not when the program sets the text, so moving to
    // another record doesn't open the date. The date already there is kept while the code is
    // incomplete.
    connect(DBEdit1, &QLineEdit::textEdited, this, [this] { habilitaData(true, false); });
    resize(480, 210);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::habilitaData(bool habilita, bool limpa)
{
    DBDateEdit1->setEnabled(habilita);
    ui::SetColor(DBDateEdit1, habilita ? ui::clWindow() : ui::clMenu());
    auto& q = Pesquisa.Q_Forma_Pagamento;
    // The value can be cleared only while the record is being edited; otherwise just the look of
    // the box changes.
    if (limpa && framework::Editando(q)) framework::Campo(q, "DATA").Clear();
}

void TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::FormShow()
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    // Sets the date box for the method already stored. It passes false for limpa because opening a
    // record must not change its data.
    const QVariant data = RetornaCampo(u"KORVA_MAT.Forma_Pagamento"_s, u"DATA"_s,
                                       u"Codigo_Forma_Pagamento"_s, QString(),
                                       Pesquisa.Q_Forma_Pagamento.FieldByName(u"CODIGO_FORMA_PAGAMENTO"_s).AsString());
    habilitaData(data.toString() == QLatin1String("1"), false);
}

void TF_Pesquisa_Preco_Novo_Detalhe_Pagamento::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid2::FormClose(action);
    // The base class may refuse the closing; the dialog then stays open and the percentages are
    // not judged yet.
    if (action == ui::CloseAction::None) return;
    // A total of exactly 100 passes in silence. Three rows of 33.33 make 99.99 and bring the
    // second message. Both messages only inform: action stays as the base class left it, so the
    // dialog closes anyway.
    const double total = Pesquisa.SomaPercentual();
    if (total > 100)
        ui::Dialogs::MessageDlg(u"Percentual atingiu ou ultrapassou 100% !"_s, ui::MsgDlgType::Information, ui::mbOK);
    else if (total < 100)
        ui::Dialogs::MessageDlg(u"Percentual não atingiu 100% !"_s, ui::MsgDlgType::Information, ui::mbOK);
}

} // namespace korva::purchasing
