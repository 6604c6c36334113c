// The credit simulator through its controls on a real database: value and
// date to a crop's quantity, hectares and kilograms.
#include "partners/customers/SimuladorCredito.h"

#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Price 50,00 a unit, 50 units a hectare, 60 kg a unit unless said; the
// first crop's price doubles on 01/06/2026.
const char* const kCulturas =
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('SC', 'SACA 60 KG');"
    "insert into korva_agr.cultura (id_cultura, codigo_cultura, descricao, codigo_unidade_medida, media_produtividade_ha,"
    " fator_conversao_kg) values (1, '10', 'SOJA', 'SC', 50, 60), (2, '11', 'MILHO', 'SC', 50, 60),"
    " (3, '12', 'SORGO', 'SC', 0, 60), (4, '13', 'ALGODÃO', 'SC', null, 60), (5, '14', 'TRIGO', 'SC', 50, 60);"
    "insert into korva_agr.cultura_preco (id_cultura, data_inicio, preco) values (1, '2020-01-01', 50), (1, '2026-06-01', 100),"
    " (2, '2020-01-01', 3), (3, '2020-01-01', 50), (4, '2020-01-01', 50), (5, '2026-01-10', 50);";

// Each test starts from the base fixture's database with the crops of kCulturas added, so every
// expected figure follows from those prices, yields and 60 kg units.
class SimuladorCreditoTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        // The base SetUp goes first because this insert needs the database it prepares. fromUtf8
        // keeps the accent in ALGODÃO.
        db.exec(QString::fromUtf8(kCulturas));
    }
    TF_Simulador_Credito* abreSimulador(double valor)
    {
        auto* f = ui::Form::Create<TF_Simulador_Credito>();
        // The value goes in before Show, so the form opens with it already in the edit.
        f->valor = valor;
        f->Show();
        // EXPECT and not ASSERT: a fatal assertion needs a void function, and this one still
        // returns the form when the wait fails.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }
    // Leaving the edit is part of the entry, since that is when the form recalculates.
    static void digita(QWidget* w, const QString& texto)
    {
        type(w, texto);
        leave(w);
    }
};

} // namespace

TEST_F(SimuladorCreditoTest, TheValueBecomesTheCropsQuantityHectaresAndKilograms)
{
    struct Caso {
        QString valor, cultura, data, quantidadeDigitada;
        QString quantidade, unidade, ha, kg;
    };
    // Quantity is value / price, hectares quantity / yield, kilograms quantity * 60: 10000 / 50 =
    // 200, 200 / 50 = 4, 200 * 60 = 12000. Hectares round halves up, 2,5 to 3 and 0,5 to 1.
    // Kilograms come from the unrounded quantity: 100 / 3 shows as 33, yet gives 2000 kg and not
    // 33 * 60 = 1980.
    const Caso casos[] = {
        {u"10000"_s, u"10"_s, u"31/05/2026"_s, {}, u"200"_s, u"SC"_s, u"4"_s, u"12.000,000"_s},
        {u"6250"_s, u"10"_s, u"31/05/2026"_s, {}, u"125"_s, u"SC"_s, u"3"_s, u"7.500,000"_s},   // 2,5 ha
        {u"6200"_s, u"10"_s, u"31/05/2026"_s, {}, u"124"_s, u"SC"_s, u"2"_s, u"7.440,000"_s},   // 2,48 ha
        {u"1250"_s, u"10"_s, u"31/05/2026"_s, {}, u"25"_s, u"SC"_s, u"1"_s, u"1.500,000"_s},    // 0,5 ha
        {u"100"_s, u"11"_s, u"31/05/2026"_s, {}, u"33"_s, u"SC"_s, u"1"_s, u"2.000,000"_s},     // 33,33... at 3,00
        {u"10000"_s, u"12"_s, u"31/05/2026"_s, {}, u"200"_s, u"SC"_s, u"0"_s, u"12.000,000"_s}, // yield 0
        {u"10000"_s, u"13"_s, u"31/05/2026"_s, {}, u"200"_s, u"SC"_s, u"0"_s, u"12.000,000"_s}, // yield null
        {u"10000"_s, u"10"_s, u"31/05/2026"_s, u"175"_s, u"175"_s, u"SC"_s, u"4"_s, u"10.500,000"_s}, // 3,5 ha
        {u"10000"_s, u"99"_s, u"31/05/2026"_s, {}, u"0"_s, {}, u"0"_s, u"0,000"_s},             // unknown crop
        {u"10000"_s, u"10"_s, u"01/06/2026"_s, {}, u"100"_s, u"SC"_s, u"2"_s, u"6.000,000"_s},  // the newer price
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.valor + u" "_s + c.cultura + u" "_s + c.data + u" "_s + c.quantidadeDigitada).toStdString());
        TF_Simulador_Credito* f = abreSimulador(0);
        ui::FreeAtExit libera(f);
        digita(f->edDataBase, c.data);
        digita(f->edValor, c.valor);
        digita(f->edCultura, c.cultura);
        // Typed last, because leaving one of the other edits would calculate the quantity again
        // and overwrite it. The typed 175 then drives the rest: 175 / 50 = 3,5, shown as 4, and
        // 175 * 60 = 10500.
        if (!c.quantidadeDigitada.isEmpty()) digita(f->edQuantidade, c.quantidadeDigitada);
        EXPECT_EQ(f->edQuantidade->text(), c.quantidade);
        EXPECT_EQ(f->lbUnidade->text(), c.unidade);
        EXPECT_EQ(f->edQuantidadeHA->text(), c.ha);
        EXPECT_EQ(f->edQuantidadeKG->text(), c.kg);
    }
    // Covers all the cases at once: the unknown crop and the missing yields give zeros without
    // reporting an error.
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(SimuladorCreditoTest, TheCropsNameTheValueEditAndAMissingPriceThatKeepsTheFields)
{
    TF_Simulador_Credito* f = abreSimulador(10000);
    ui::FreeAtExit libera(f);
    EXPECT_EQ(f->windowTitle(), u"Simulador de Crédito"_s);
    EXPECT_EQ(f->edValor->Value(), 10000);
    EXPECT_EQ(f->edDataBase->Date(), QDate::currentDate());
    // The date is still today's, so the price that starts on 10/01/2026 applies: 10000 / 50 = 200.
    digita(f->edCultura, u"14"_s);
    EXPECT_EQ(f->lbCultura->text(), u"TRIGO"_s);
    EXPECT_EQ(f->edQuantidade->text(), u"200"_s);
    // Leaving the value edit recalculates too.
    digita(f->edValor, u"5000"_s);
    EXPECT_EQ(f->edQuantidade->text(), u"100"_s);
    EXPECT_EQ(f->edQuantidadeHA->text(), u"2"_s);
    // Before the crop's first price: the error, and the figures stay.
    digita(f->edDataBase, u"09/01/2026"_s);
    // One day before the first price. The figures of the 5000 entry must survive, 100 units and
    // 100 * 60 = 6000 kg, instead of dropping to zero as they do for an unknown crop.
    EXPECT_EQ(errors, QStringList{u"Não há preço da cultura 14 - TRIGO em vigor em 09/01/2026."_s});
    EXPECT_EQ(f->edQuantidade->text(), u"100"_s);
    EXPECT_EQ(f->edQuantidadeKG->text(), u"6.000,000"_s);
    EXPECT_EQ(f->lbUnidade->text(), u"SC"_s);
}

TEST_F(SimuladorCreditoTest, OnlyAnEnabledOkHandsTheEditedValueBack)
{
    struct Caso {
        bool ok, habilitado;
        double esperado;
    };
    for (const Caso c : {Caso{true, true, 2500}, Caso{false, true, 1000}, Caso{true, false, 1000}}) {
        // The trace reads 11, 1 and 10 for the three cases.
        SCOPED_TRACE(c.ok * 10 + c.habilitado);
        TF_Simulador_Credito* f = abreSimulador(1000);
        ui::FreeAtExit libera(f);
        // The value handed over shows with its thousands separator.
        EXPECT_EQ(f->edValor->text(), u"1.000,00"_s);
        f->B_OK->setEnabled(c.habilitado);
        digita(f->edValor, u"2500"_s);
        if (c.ok) f->B_OK->Click();
        else click(f->B_Cancela);
        // The field valor carries the value both in and out: 2500 comes back in the first case,
        // while cancelling or clicking a disabled OK leaves the 1000 it was opened with.
        EXPECT_EQ(f->valor, c.esperado);
    }
}
