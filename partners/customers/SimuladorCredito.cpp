/*
 * Converts a requested amount of money into a quantity of a crop, and that quantity into hectares
 * and kilograms. SimulaValor loads a field's amount into the form, shows it modally and writes a
 * changed amount back. Leaving the amount, crop or date asks the database for the quantity and
 * then for the conversions; leaving the quantity repeats only the conversions. The exact quantity
 * and the text shown for it are kept apart, so rounding on screen does not reach the later
 * figures.
 */
#include "partners/customers/SimuladorCredito.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"

#include <QGridLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;
namespace db = platform::db;

namespace {

// The three sections cover positive, negative and zero figures, so zero also shows its three
// decimals.
const QString kFormatoKg = u"#,0.000;-#,0.000;#,0.000"_s;

// Half away from zero, as the screen's whole-number figures read.
QString inteiro(double v) { return QString::number(qint64(std::round(v))); }

} // namespace

// The calculations hang on OnExit and not on each keystroke, so the database is asked once a field
// is finished.
TF_Simulador_Credito::TF_Simulador_Credito(QWidget* owner) : TFilter(owner)
{
    setObjectName(u"F_Simulador_Credito"_s);
    SetCaption(u"Simulador de Crédito"_s);
    auto* g = new QGridLayout;
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);
    QWidget* c = Client();

    edValor = new ui::CurrencyEdit(c);
    edValor->setObjectName(u"edValor"_s);
    edValor->DisplayFormat = u",0.00"_s;
    edValor->setFixedWidth(140);
    edValor->OnExit = [this](QObject*) { CalculaQuantidadeCultura(); };

    edCultura = new ui::NumericEdit(c, 0);
    edCultura->setObjectName(u"edCultura"_s);
    edCultura->setFixedWidth(80);
    edCultura->OnExit = [this](QObject*) { edCulturaExit(); };
    SpeedButton1 = BotaoPesquisa(c, u"SpeedButton1"_s);
    SpeedButton1->OnClick = [this](QObject*) { SpeedButton1Click(); };
    PesquisaPorF3(edCultura, SpeedButton1);
    lbCultura = RotuloDescricao(c, u"lbCultura"_s);

    edDataBase = new ui::DateEdit(c);
    edDataBase->setObjectName(u"edDataBase"_s);
    edDataBase->setFixedWidth(120);
    edDataBase->OnExit = [this](QObject*) { CalculaQuantidadeCultura(); };

    edQuantidade = new ui::NumericEdit(c, 0);
    edQuantidade->setObjectName(u"edQuantidade"_s);
    edQuantidade->setFixedWidth(140);
    edQuantidade->setAlignment(Qt::AlignRight);
    edQuantidade->OnExit = [this](QObject*) { edQuantidadeExit(); };
    lbUnidade = RotuloDescricao(c, u"lbUnidade"_s);

    edQuantidadeHA = new ui::Edit(c);
    edQuantidadeHA->setObjectName(u"edQuantidadeHA"_s);
    edQuantidadeKG = new ui::Edit(c);
    edQuantidadeKG->setObjectName(u"edQuantidadeKG"_s);
    // These two only show results: read-only, out of reach of the focus and left out of the tab
    // order set below.
    for (ui::Edit* e : {edQuantidadeHA, edQuantidadeKG}) {
        e->SetReadOnly(true);
        e->setFixedWidth(140);
        e->setAlignment(Qt::AlignRight);
        e->setFocusPolicy(Qt::NoFocus);
        Habilita(e, false);
    }

    g->addWidget(Rotulo(c, u"Valor Solicitado"_s, edValor), 0, 0);
    g->addWidget(edValor, 0, 1);
    g->addWidget(Rotulo(c, u"Tipo Garantia"_s, edCultura), 1, 0);
    auto* cultura = new QHBoxLayout;
    cultura->addWidget(edCultura);
    cultura->addWidget(SpeedButton1);
    cultura->addWidget(lbCultura, 1);
    g->addLayout(cultura, 1, 1, 1, 3);
    g->addWidget(Rotulo(c, u"Data Base"_s, edDataBase), 2, 0);
    g->addWidget(edDataBase, 2, 1);
    g->addWidget(Rotulo(c, u"Quantidade"_s, edQuantidade), 3, 0);
    g->addWidget(edQuantidade, 3, 1);
    g->addWidget(lbUnidade, 3, 2);
    g->addWidget(Rotulo(c, u"Quantidade"_s, edQuantidadeHA), 4, 0);
    g->addWidget(edQuantidadeHA, 4, 1);
    g->addWidget(new ui::Label(u"HA"_s, c), 4, 2);
    g->addWidget(Rotulo(c, u"Quantidade"_s, edQuantidadeKG), 5, 0);
    g->addWidget(edQuantidadeKG, 5, 1);
    g->addWidget(new ui::Label(u"KG"_s, c), 5, 2);
    g->setColumnStretch(3, 1);
    OrdemTab({edValor, edCultura, edDataBase, edQuantidade});
    resize(520, 260);
}

// The caller must have set `valor` before showing the form. The base date starts as the server's
// day, not the workstation's. Nothing is calculated here; the first figures appear when a field is
// left.
void TF_Simulador_Credito::FormShow()
{
    TFilter::FormShow();
    edValor->SetValue(valor);
    edDataBase->SetDate(DataHoraServidor().date());
    // The crop is what the analyst types next; the value stays shown in its display format.
    edCultura->setFocus(Qt::OtherFocusReason);
}

// An empty code clears the description without a look-up. The figures are recalculated in either
// case, so those of the former crop do not remain.
void TF_Simulador_Credito::edCulturaExit()
{
    const QString codigo = edCultura->text().trimmed();
    lbCultura->SetCaption(codigo.isEmpty() ? QString()
                                           : RetornaCampo(u"KORVA_AGR.CULTURA"_s, u"DESCRICAO"_s, u"CODIGO_CULTURA"_s, {}, codigo)
                                                 .toString());
    CalculaQuantidadeCultura();
}

void TF_Simulador_Credito::SpeedButton1Click()
{
    const QVariant v = PesquisaCodigo5(u"SELECT codigo_cultura \"Código\", descricao \"Descrição\" FROM korva_agr.cultura"_s, 1, 2, Operador::Iniciado);
    // A null result keeps the crop as it was. After a choice the exit handler is called directly,
    // because the text was set by code and not by leaving the field.
    if (v.isNull()) return;
    edCultura->SetText(v.toString());
    edCulturaExit();
}

// Replaces the quantity, even one typed by hand, whenever the amount, crop or date is left. A code
// without a crop row gives 0 and a blank unit.
void TF_Simulador_Credito::CalculaQuantidadeCultura()
{
    db::Query q;
    q.SQL().SetText(u"SELECT pkg_cpr.converte_valor_unidade(c.id_cultura, CAST(:valor AS numeric), CAST(:data_base AS timestamp))"
                    " quantidade, c.codigo_unidade_medida\n"
                    "  FROM korva_agr.cultura c\n"
                    " WHERE c.codigo_cultura = :codigo_cultura"_s);
    q.ParamByName(u"valor"_s).SetAsFloat(edValor->Value());
    const QDate base = edDataBase->Date();
    // The day is passed as its midnight, and an empty date as null.
    q.ParamByName(u"data_base"_s).SetValue(base.isValid() ? QVariant(QDateTime(base, QTime(0, 0))) : QVariant());
    q.ParamByName(u"codigo_cultura"_s).SetAsString(edCultura->text().trimmed());
    q.Open();
    // A failing price look-up leaves what the screen showed.
    mostraQuantidade(q.IsEmpty() ? 0.0 : Campo(q, "quantidade").AsFloat());
    lbUnidade->SetCaption(q.IsEmpty() ? QString() : Campo(q, "codigo_unidade_medida").AsString());
    // Has to follow mostraQuantidade, since the conversions read the quantity stored there.
    CalculaConversaoCultura();
    q.Close();
}

// Keeps the exact figure and shows it rounded: 1234.5 appears as "1235", yet at 60 kg per unit the
// weight is 74070 and not 74100. The shown text is remembered so that edQuantidadeExit can tell a
// typed figure from this one.
void TF_Simulador_Credito::mostraQuantidade(double q)
{
    quantidade_ = q;
    mostrada_ = inteiro(q);
    edQuantidade->SetText(mostrada_);
}

void TF_Simulador_Credito::edQuantidadeExit()
{
    // A figure typed over the shown one is the quantity from now on.
    if (edQuantidade->text().trimmed() != mostrada_) {
        // Merely passing through a field that shows "1235" keeps 1234.5, while typing 1300 makes
        // 1300 the quantity. Remembering the typed text lets the next exit compare with it.
        quantidade_ = edQuantidade->Value();
        mostrada_ = edQuantidade->text().trimmed();
    }
    CalculaConversaoCultura();
}

void TF_Simulador_Credito::CalculaConversaoCultura()
{
    db::Query q;
    // A null or zero yield gives 0 hectares instead of a division by zero, and a null factor gives
    // 0 kg. With a quantity of 1234.5 and a yield of 50 per hectare, 24.69 is rounded to 25.
    q.SQL().SetText(u"SELECT CASE WHEN NVL(c.media_produtividade_ha, 0) = 0 THEN 0\n"
                    "            ELSE ROUND(CAST(:quantidade AS numeric) / c.media_produtividade_ha) END quantidade_ha,\n"
                    "       CAST(:quantidade AS numeric) * NVL(c.fator_conversao_kg, 0) quantidade_kg\n"
                    "  FROM korva_agr.cultura c\n"
                    " WHERE c.codigo_cultura = :codigo_cultura"_s);
    q.ParamByName(u"quantidade"_s).SetAsFloat(quantidade_);
    q.ParamByName(u"codigo_cultura"_s).SetAsString(edCultura->text().trimmed());
    q.Open();
    const double ha = q.IsEmpty() ? 0.0 : Campo(q, "quantidade_ha").AsFloat();
    const double kg = q.IsEmpty() ? 0.0 : Campo(q, "quantidade_kg").AsFloat();
    edQuantidadeHA->SetText(inteiro(ha));
    edQuantidadeKG->SetText(platform::FormatFloat(kFormatoKg, kg));
    q.Close();
}

void TF_Simulador_Credito::B_OKClick(QObject* sender)
{
    // SimulaValor disables the button when the amount may not be edited, and this test makes a
    // direct call obey that too. `valor` is taken over before the base class handles the
    // confirmation; cancelling leaves it as loaded.
    if (!B_OK->isEnabled()) return;
    valor = edValor->Value();
    TFilter::B_OKClick(sender);
}

void TF_Simulador_Credito::B_CancelaClick(QObject* sender) { TFilter::B_CancelaClick(sender); }

void SimulaValor(QWidget* owner, platform::db::Field& valor, bool editavel)
{
    auto* f = ui::Form::Create<TF_Simulador_Credito>(owner);
    // Frees the form when the function ends, so its `valor` is still readable after ShowModal.
    ui::FreeAtExit libera(f);
    f->valor = valor.AsFloat();
    f->B_OK->setEnabled(editavel);
    f->ShowModal();
    // The field is assigned only if editing is allowed and its dataset is in an edit state. The
    // comparison avoids touching the row needlessly: 5000 confirmed as 5000 is not written, 6000
    // is.
    if (editavel && Editando(valor.dataSet()) && (valor.IsNull() || valor.AsFloat() != f->valor)) valor.SetAsFloat(f->valor);
}

} // namespace korva::partners
