// The ICMS rule's checks and enabling rules without the form: each case a
// row, a configuration and what the database answers.
#include "fiscal/GrupoIcmsRegra.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace korva::fiscal;
using namespace Qt::StringLiterals;
using korva::platform::ui::MsgDlgType;

namespace {

// A rule or benefit row held in memory, standing in for a dataset. A column missing from the map
// reads as an invalid QVariant, which is how cases blank a field: they remove the key. Values the
// checks write through define land in `v`, where the tests read them back.
class Linha : public LinhaRegra {
public:
    // `v` holds the current values and `velho` those before the edit. A check that depends on a
    // change compares the two, so a case can make a field count as changed by setting it in `v`
    // alone.
    QMap<QString, QVariant> v, velho;
    bool novo = false;
    QVariant valor(const QString& c) const override { return v.value(c); }
    QVariant antigo(const QString& c) const override { return velho.value(c); }
    void define(const QString& c, const QVariant& x) override { v[c] = x; }
    bool inserindo() const override { return novo; }
};

// A rule that passes every check with everything configured.
Linha valida()
{
    Linha l;
    // The destination is deliberately padded and in lower case, to be normalised by the checks.
    // The rate 12 with reduction 0 is the base the DIFAL cases are calculated from, and document
    // type G needs no DAE code.
    l.v = {{u"SEQUENCIAL_GRUPO_ICMS"_s, 1}, {u"SEQUENCIAL_ITEM_GRUPO_ICMS"_s, 10}, {u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, 3},
           {u"DESTINO"_s, u" sp "_s}, {u"DESCRICAO_SITUACAO_TRIBUTARIA"_s, u"Tributada"_s}, {u"ALIQUOTA"_s, 12},
           {u"REDUCAO"_s, 0}, {u"TIPO_DOCUMENTO_ICMSST_ANTEC"_s, u"G"_s}, {u"POSSUI_EXCEC_SIMPLES_NACIONAL"_s, 0}};
    // Same category as the current one, so it counts as unchanged until a case alters it or marks
    // the row as new.
    l.velho = {{u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, 3}};
    return l;
}

// Supplies the database's answers from plain fields. By default each answer lets the rule through,
// so a case flips the one it needs.
struct Base {
    bool categoriaAtiva = true;
    int perguntasCategoria = 0;
    ContaRetencao conta{.encontrada = true, .codigoContaContabil = 77};
    bool objetoPermitido = true;
    bool contaValida = true;
    bool existe = false;
    ConsultasRegra consultas()
    {
        // The lambdas hold `this`, so the Base must outlive the returned struct, and fields
        // changed after the call still take effect. For a kind's code, DP gives key 5 and anything
        // else gives null, meaning unknown.
        return {.categoriaAtiva = [this](double) { ++perguntasCategoria; return categoriaAtiva; },
                .especie = [](const QString& c) { return c == u"DP"_s ? QVariant(5) : QVariant(); },
                .contaRetencao = [this](double) { return conta; },
                .objetoCustoPermitido = [this](const QVariant&, const QVariant&) { return objetoPermitido; },
                .contaValida = [this](double) { return contaValida; },
                .regraExiste = [this](const QVariant&, const QVariant&, const QString&, const QVariant&) { return existe; }};
    }
};

// With all three switches on, the groups of checks that depend on the configuration run too. The
// test below turns the last two off to show those groups being skipped.
const ConfigIcms kTudo{1, 1, 1};

} // namespace

TEST(GrupoIcmsRegra, ChecksRefuseInOrderNamingTheirField)
{
    // Each case spoils an otherwise valid rule and names the refusal expected. Where a case leaves
    // two faults, as with the unknown CST plus a negative IVA, the expected field fixes which
    // check comes first. Changing the order of checks in VerificaRegra therefore breaks these
    // cases even if each check still works.
    struct Caso {
        const char* nome;
        std::function<void(Linha&, Base&, ControlesRegra&)> prepara;
        // Compared as a prefix, so the rest of a long message may change freely. The text
        // <categoria> is a marker for this table and not a message: it stands for a refusal
        // without text.
        QString mensagemInicio; // empty: passes
        QString campo;
        // Most refusals are errors, so only the cases expecting Information spell the type out.
        MsgDlgType tipo = MsgDlgType::Error;
    } casos[] = {
        {"passes", [](Linha&, Base&, ControlesRegra&) {}, {}, {}},
        {"inactive category on insert", [](Linha& l, Base& b, ControlesRegra&) { l.novo = true; b.categoriaAtiva = false; },
         u"<categoria>"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s},
        {"inactive category unchanged is not asked", [](Linha&, Base& b, ControlesRegra&) { b.categoriaAtiva = false; }, {}, {}},
        {"category changed to an inactive one",
         [](Linha& l, Base& b, ControlesRegra&) { l.v[u"SEQUENCIAL_CATEGORIA_PEDIDO"_s] = 4; b.categoriaAtiva = false; },
         u"<categoria>"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s},
        {"unknown CST before everything after it",
         [](Linha& l, Base&, ControlesRegra&) { l.v.remove(u"DESCRICAO_SITUACAO_TRIBUTARIA"_s); l.v[u"IVA"_s] = -1; },
         u"É necessário informar a Situação Tributária"_s, u"CODIGO_SITUACAO_TRIBUTARIA"_s},
        {"discount checked without rate",
         [](Linha&, Base&, ControlesRegra& c) { c.descontoIsentoHabilitado = c.descontoIsentoMarcado = true; },
         u"É necessário informar a Aliquota de Desconto"_s, u"ALIQUOTA_DESCONTO_ICMS_ISENTO"_s},
        {"cost centre without cost object",
         [](Linha& l, Base& b, ControlesRegra&) { l.v[u"CONTA"_s] = 4100; b.conta.possuiCentroCusto = 1; b.conta.possuiObjetoCusto = 2; },
         u"É necessário informar o Objeto de Custo"_s, u"OBJETO_CUSTO_RETENCAO"_s},
        {"cost object not of the account",
         [](Linha& l, Base& b, ControlesRegra&) {
             // The cost object is filled in, unlike the case before, so the check for a missing
             // object passes and the one asking whether it belongs to the account is reached.
             l.v[u"CONTA"_s] = 4100; l.v[u"OBJETO_CUSTO_RETENCAO"_s] = 9;
             b.conta.possuiCentroCusto = 1; b.conta.possuiObjetoCusto = 2; b.objetoPermitido = false;
         },
         u"Objeto de Custo Crédito Presumido não permitido"_s, u"OBJETO_CUSTO_RETENCAO"_s},
        {"invalid account", [](Linha& l, Base& b, ControlesRegra&) { l.v[u"CONTA"_s] = 4100; b.contaValida = false; },
         u"Conta Contábil Crédito Presumido inválida"_s, u"CONTA"_s},
        {"internal without operation", [](Linha& l, Base&, ControlesRegra&) { l.v[u"ICMS_INTERNO_DESTINO"_s] = 17; },
         u"Na aba Substituição Tributária Antecipada, se o campo \"ICMS Interno do Destino\""_s, u"ICMS_OPERACAO"_s},
        {"negative IVA", [](Linha& l, Base&, ControlesRegra&) { l.v[u"IVA"_s] = -1; },
         u"Os Campos ICMS Interno do Destino e ICMS Sobre Operação"_s, u"IVA"_s},
        {"payable without internal rate", [](Linha& l, Base&, ControlesRegra&) { l.v[u"GERAR_TITULO_PAGAR_ICMSST_ANT"_s] = 1; },
         u"Quando marcar o campo \"Gerar Título a Pagar\" na aba Substituição"_s, u"ICMS_INTERNO_DESTINO"_s},
        {"retention payable missing supplier",
         [](Linha& l, Base&, ControlesRegra&) {
             // Everything a retention payable needs is given except the supplier: rate, company,
             // kind and account. That leaves FORNECEDOR_RETENCAO as the one field that can be
             // named.
             l.v[u"GERAR_TITULO_PAGAR_RETENCAO"_s] = 1; l.v[u"ALIQUOTA_RETENCAO"_s] = 3; l.v[u"EMPRESA_LOCAL_RETENCAO"_s] = 1;
             l.v[u"CODIGO_ESPECIE"_s] = u"DP"_s; l.v[u"CONTA"_s] = 4100;
         },
         u"Quando marcar o campo \"Gerar Título a Pagar\" na aba Crédito Presumido"_s, u"FORNECEDOR_RETENCAO"_s},
        {"DIFAL 12/0 against 12 passes", [](Linha& l, Base&, ControlesRegra&) { l.v[u"ALIQUOTA_INTERNA_DEST_DIFAL"_s] = 12; }, {}, {}},
        {"DIFAL 12/0 against 11", [](Linha& l, Base&, ControlesRegra&) { l.v[u"ALIQUOTA_INTERNA_DEST_DIFAL"_s] = 11; },
         u"O valor da Alíquota Interna Destino deve ser maior"_s, u"ALIQUOTA_INTERNA_DEST_DIFAL"_s, MsgDlgType::Information},
        {"DIFAL 12-10% against 20-46%, both 10.8",
         [](Linha& l, Base&, ControlesRegra&) {
             // The comparison uses the rates after reduction: 12 less 10% is 12 × 0.90 = 10.8, and
             // 20 less 46% is 20 × 0.54 = 10.8. Equal values pass, and since each side comes from
             // its own floating-point product, a tiny rounding difference must not turn into a
             // refusal.
             l.v[u"REDUCAO"_s] = 10; l.v[u"ALIQUOTA_INTERNA_DEST_DIFAL"_s] = 20; l.v[u"ALIQ_INT_REDUCAO_DEST_DIFAL"_s] = 46;
         },
         {}, {}},
        {"DIFAL reduction out of range", [](Linha& l, Base&, ControlesRegra&) {
             // The range has to be checked before the two rates are compared. A reduction of 101%
             // would bring 18 down to 18 × -0.01 = -0.18, below 12, and the user would get the
             // message about the internal rate instead of the one about the reduction.
             l.v[u"ALIQUOTA_INTERNA_DEST_DIFAL"_s] = 18; l.v[u"ALIQ_INT_REDUCAO_DEST_DIFAL"_s] = 101; },
         u"O valor do campo alíquota interna redução destino"_s, u"ALIQ_INT_REDUCAO_DEST_DIFAL"_s, MsgDlgType::Information},
        {"DIFAL internal 0 skips its ranges", [](Linha& l, Base&, ControlesRegra&) {
             // Both percentages are far out of range, but no internal rate is given. Without it
             // the DIFAL part does not apply, so neither may cause a refusal.
             l.v[u"ALIQ_INT_REDUCAO_DEST_DIFAL"_s] = 150; l.v[u"ALIQUOTA_FUNDO_POBREZA_DIFAL"_s] = 150; }, {}, {}},
        {"Simples Nacional: reduction before observation", [](Linha& l, Base&, ControlesRegra&) {
             // Reduction and observation are both missing here. The reduction has to be named
             // first.
             l.v[u"POSSUI_EXCEC_SIMPLES_NACIONAL"_s] = 1; l.v[u"ALIQUOTA_SIMPLES_NACIONAL"_s] = 7; },
         u"Informar o Redução referente a Aba Simples Nacional"_s, u"REDUCAO_SIMPLES_NACIONAL"_s},
        {"Simples Nacional without CST passes", [](Linha& l, Base&, ControlesRegra&) {
             l.v[u"POSSUI_EXCEC_SIMPLES_NACIONAL"_s] = 1; l.v[u"ALIQUOTA_SIMPLES_NACIONAL"_s] = 7;
             // A reduction of 0 counts as filled in, whereas the missing one in the case above is
             // refused. The check must therefore test for an empty value and not for zero.
             l.v[u"REDUCAO_SIMPLES_NACIONAL"_s] = 0; l.v[u"OBSERVACAO_SIMPLES_NACIONAL"_s] = u"obs"_s;
             l.v[u"RETENCAO_SIMPLES_NACIONAL"_s] = 1; l.v[u"PRESUMIDO_SIMPLES_NACIONAL"_s] = 2; }, {}, {}},
        {"DAE without code", [](Linha& l, Base&, ControlesRegra&) { l.v[u"TIPO_DOCUMENTO_ICMSST_ANTEC"_s] = u"D"_s; },
         u"Para o Tipo Documento DAE o Código do DAE deve ser Informado"_s, u"CODIGO_DAE"_s},
        {"a second rule for the category and destination", [](Linha&, Base& b, ControlesRegra&) { b.existe = true; },
         kMensagemRegraExiste, u"DESTINO"_s, MsgDlgType::Information},
    };
    for (Caso& c : casos) {
        // Row, answers and controls are rebuilt for each case because both prepara and
        // VerificaRegra change them; nothing may carry over to the next one.
        Linha l = valida();
        Base b;
        ControlesRegra ctl;
        c.prepara(l, b, ctl);
        const auto r = VerificaRegra(l, kTudo, ctl, b.consultas());
        if (c.mensagemInicio.isEmpty()) {
            // Reading `r` in the message is fine although it should be empty: the streamed part of
            // an EXPECT is evaluated only when the expectation fails, and then `r` holds a
            // refusal.
            EXPECT_FALSE(r) << c.nome << ": " << r->mensagem.toStdString();
            continue;
        }
        // ASSERT, because the lines below dereference `r`. A missing refusal ends the whole test,
        // so the cases after it do not run.
        ASSERT_TRUE(r) << c.nome;
        // An inactive category is refused with an empty message; the caller gets just the field
        // and the type.
        if (c.mensagemInicio == u"<categoria>"_s)
            EXPECT_TRUE(r->mensagem.isEmpty()) << c.nome;
        else
            EXPECT_TRUE(r->mensagem.startsWith(c.mensagemInicio)) << c.nome << ": " << r->mensagem.toStdString();
        EXPECT_EQ(r->campo, c.campo) << c.nome;
        EXPECT_EQ(r->tipo, c.tipo) << c.nome;
    }
}

TEST(GrupoIcmsRegra, ChecksSetWhatTheyOwnAndRespectTheConfiguration)
{
    // Shared by the three blocks below, so what one block changes is seen by the next. The second
    // puts contaValida back for that reason.
    Base b;
    {   // " sp " stored "SP"; GNRE drops a DAE code; the kind's key from its code; an unchecked discount zeroed.
        Linha l = valida();
        l.v[u"CODIGO_DAE"_s] = u"123"_s;
        l.v[u"CODIGO_ESPECIE"_s] = u"DP"_s;
        // The discount has both a rate and its flag set, while the controls passed in are the
        // defaults with the discount unchecked. The control wins over the row: both values must
        // come back as 0.
        l.v[u"ALIQUOTA_DESCONTO_ICMS_ISENTO"_s] = 4;
        l.v[u"DESCONTA_ICMS_ISENTO"_s] = 1;
        // The row is inspected after a successful check because VerificaRegra also corrects it:
        // the values tested below were written by the call.
        ASSERT_FALSE(VerificaRegra(l, kTudo, {}, b.consultas()));
        EXPECT_EQ(l.texto(u"DESTINO"_s), u"SP"_s);
        EXPECT_TRUE(l.vazio(u"CODIGO_DAE"_s));
        // The 5 is the key that Base returns for the code DP; the row held only the code.
        EXPECT_EQ(l.numero(u"ESPECIE_RETENCAO"_s), 5);
        EXPECT_EQ(l.numero(u"ALIQUOTA_DESCONTO_ICMS_ISENTO"_s), 0);
        EXPECT_EQ(l.numero(u"DESCONTA_ICMS_ISENTO"_s), 0);
    }
    {   // Without anticipated substitution or presumed credit their checks do not run.
        Linha l = valida();
        // Three faults at once: a negative IVA, a payable without its details and, further down,
        // an account declared invalid. With kTudo any of them would be refused, so passing shows
        // that the switched-off groups are skipped as a whole.
        l.v[u"IVA"_s] = -5;
        l.v[u"GERAR_TITULO_PAGAR_RETENCAO"_s] = 1;
        l.v[u"CONTA"_s] = 4100;
        b.contaValida = false;
        // The first switch stays on while the two that control anticipated substitution and
        // presumed credit are off.
        EXPECT_FALSE(VerificaRegra(l, ConfigIcms{1, 0, 0}, {}, b.consultas()));
        b.contaValida = true;
    }
    {   // An account with a cost centre and one cost object fills it.
        Linha l = valida();
        l.v[u"CONTA"_s] = 4100;
        // Cost centre 1 together with cost object 1 means the account has one fixed object, so its
        // key 20 and its name are copied into the row and the user need not choose.
        b.conta = {.encontrada = true, .possuiCentroCusto = 1, .possuiObjetoCusto = 1, .codigoObjetoCusto = 20,
                   .codigoContaContabil = 77, .descricaoObjeto = u"Desossa"_s};
        ASSERT_FALSE(VerificaRegra(l, kTudo, {}, b.consultas()));
        // The stored key is 77, from the account that was looked up, and not the 4100 typed in
        // CONTA.
        EXPECT_EQ(l.numero(u"CONTA_CONTABIL_RETENCAO"_s), 77);
        EXPECT_EQ(l.numero(u"OBJETO_CUSTO_RETENCAO"_s), 20);
        EXPECT_EQ(l.texto(u"NOME_OBJ_CUSTO"_s), u"Desossa"_s);
    }
}

TEST(GrupoIcmsRegra, AccountDecisionTable)
{
    // One row for each outcome. Centre 1 with object 1 fixes the cost object; centre 1 with object
    // 3 leaves it free; centre 2 leaves it free even though object is 1; centre 0 clears it. An
    // account that is not found also clears it.
    struct Caso {
        double conta;
        ContaRetencao c;
        // Separates writing null from not writing. For 9999, which is not found, the key must be
        // overwritten with null. For 0, no account typed, the key is left alone. `chave` is null
        // in both rows, so this flag is the only difference.
        bool defineConta;
        QVariant chave;
        ObjetoCusto objeto;
    } casos[] = {
        {4100, {.encontrada = true, .possuiCentroCusto = 1, .possuiObjetoCusto = 1, .codigoObjetoCusto = 20, .codigoContaContabil = 7},
         true, 7, ObjetoCusto::Fixo},
        {4100, {.encontrada = true, .possuiCentroCusto = 1, .possuiObjetoCusto = 3, .codigoContaContabil = 7}, true, 7,
         ObjetoCusto::Livre},
        {4100, {.encontrada = true, .possuiCentroCusto = 2, .possuiObjetoCusto = 1, .codigoContaContabil = 7}, true, 7,
         ObjetoCusto::Livre},
        {4100, {.encontrada = true, .possuiCentroCusto = 0, .codigoContaContabil = 7}, true, 7, ObjetoCusto::Limpo},
        {9999, {}, true, QVariant(), ObjetoCusto::Limpo},
        {0, {}, false, QVariant(), ObjetoCusto::Limpo},
    };
    for (const Caso& c : casos) {
        const DecisaoConta d = DecideContaRetencao(c.conta, c.c);
        EXPECT_EQ(d.defineConta, c.defineConta) << c.conta;
        EXPECT_EQ(d.conta, c.chave) << c.conta;
        // Several rows share account 4100, so the cost centre is added to tell them apart when one
        // fails.
        EXPECT_EQ(d.objeto, c.objeto) << c.conta << " centre " << c.c.possuiCentroCusto;
    }
}

TEST(GrupoIcmsRegra, EnablingRulesFollowCstDestinationCountryAndState)
{
    // Reduction type 1 is the ordinary case, with the field enabled. The cases move it to 0, which
    // disables and zeroes the reduction, and to 2, which also allows the discount for exempt ICMS.
    const SituacaoCst tributada{.existe = true, .tipoReducao = 1, .substituicao = 0, .tipoTributacao = 1};
    // Fields not named keep their defaults. The GNRE case depends on this: it changes nothing, and
    // the default document type already has to clear the DAE code.
    EntradaHabilitacao base{.cst = u"000"_s, .situacao = tributada, .tipoTributacaoRegra = 1, .destino = u"SP"_s};
    // `muda` alters one aspect of the base and `confere` checks what follows from it. Some results
    // have two causes: substitution is enabled by its flag or by CST 060 without the flag, but
    // only 060 also enables the previously withheld fields. The destination is compared regardless
    // of case, since "de" works like "DE".
    struct Caso {
        const char* nome;
        std::function<void(EntradaHabilitacao&)> muda;
        std::function<void(const Habilitacao&)> confere;
    } casos[] = {
        {"plain rule", [](EntradaHabilitacao&) {},
         [](const Habilitacao& h) {
             EXPECT_TRUE(h.aliquota && h.reducao && h.paginaDifal && h.paginaGeral && h.paginas && h.suframa);
             // These stay off until a particular CST, country, line of business or reduction type
             // asks for them; the cases below switch most of them on one at a time.
             EXPECT_FALSE(h.substituicao || h.retidoAnterior || h.descontoIsento || h.paginasBotoes || h.paginaPauta || h.inciso);
             // The creation flags can be set while inserting, and the base is not an insert.
             EXPECT_FALSE(h.flagsCriacao);
         }},
        {"\"DE\" hides DIFAL and zeroes it", [](EntradaHabilitacao& e) { e.destino = u"de"_s; },
         [](const Habilitacao& h) { EXPECT_FALSE(h.paginaDifal); EXPECT_TRUE(h.zeraDifal && h.tipoFundoPobrezaGeral); }},
        {"tax type 2 zeroes the rate", [](EntradaHabilitacao& e) { e.tipoTributacaoRegra = 2; },
         [](const Habilitacao& h) { EXPECT_FALSE(h.aliquota); EXPECT_TRUE(h.zeraAliquota && h.descontoIsento); }},
        {"reduction type 0", [](EntradaHabilitacao& e) { e.situacao.tipoReducao = 0; },
         [](const Habilitacao& h) { EXPECT_FALSE(h.reducao); EXPECT_TRUE(h.zeraReducao && h.limpaDescontoIsento); }},
        {"reduction type 2 allows the discount", [](EntradaHabilitacao& e) { e.situacao.tipoReducao = 2; e.descontoIsentoMarcado = true; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.descontoIsento && h.aliquotaDesconto && h.reducao); }},
        {"CST not in the table leaves the reduction free", [](EntradaHabilitacao& e) { e.situacao = {}; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.reducao); EXPECT_FALSE(h.descontoIsento); }},
        {"060 without substitution flag", [](EntradaHabilitacao& e) { e.cst = u"060"_s; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.substituicao && h.retidoAnterior); }},
        {"substitution flag", [](EntradaHabilitacao& e) { e.situacao.substituicao = 1; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.substituicao); EXPECT_FALSE(h.retidoAnterior); }},
        {"5860: no pages, Inciso", [](EntradaHabilitacao& e) { e.codigoPaisConfig = 5860; },
         [](const Habilitacao& h) {
             // This country code takes the pages and Suframa away, shows Inciso in their place and
             // also changes the label of the CST field.
             EXPECT_FALSE(h.paginas || h.suframa);
             EXPECT_TRUE(h.inciso);
             EXPECT_EQ(h.rotuloCst, u"Rubro"_s);
         }},
        {"country not 55: buttons, none for Geral", [](EntradaHabilitacao& e) { e.paisEmpresa = u"595"_s; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.paginasBotoes); EXPECT_FALSE(h.paginaGeral || h.paginaImpostos); }},
        {"FRIG shows the price list", [](EntradaHabilitacao& e) { e.ramoAtividade = u"FRIG"_s; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.paginaPauta); }},
        {"insert lets the creation flags be set", [](EntradaHabilitacao& e) { e.inserindo = true; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.flagsCriacao); }},
        {"configuration pages", [](EntradaHabilitacao& e) { e.config = {1, 1, 1}; e.utilizaFundersul = 1; e.cfopDE = true; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.paginaStAntecipado && h.paginaFundersul && h.paginaDief); }},
        {"DAE document enables its code", [](EntradaHabilitacao& e) { e.tipoDocumento = u"D"_s; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.codigoDae); EXPECT_FALSE(h.limpaCodigoDae); }},
        {"GNRE clears it", [](EntradaHabilitacao&) {}, [](const Habilitacao& h) { EXPECT_TRUE(h.limpaCodigoDae && !h.codigoDae); }},
        {"FCP by NCM hides its rate", [](EntradaHabilitacao& e) { e.tipoFundoPobreza = u"P"_s; },
         [](const Habilitacao& h) { EXPECT_FALSE(h.aliquotaFundoPobreza); EXPECT_TRUE(h.limpaFundoPobreza); }},
        {"an old rule without FCP becomes G", [](EntradaHabilitacao& e) { e.tipoFundoPobreza.clear(); e.fundoPobrezaVazio = true; },
         [](const Habilitacao& h) { EXPECT_TRUE(h.tipoFundoPobrezaGeral && h.aliquotaFundoPobreza); }},
    };
    for (const Caso& c : casos) {
        // Works on a copy, so a change made for one case does not reach the next.
        EntradaHabilitacao e = base;
        c.muda(e);
        // The expectations sit inside lambdas, and the trace adds the case's name to their
        // failures.
        SCOPED_TRACE(c.nome);
        c.confere(HabilitaRegra(e));
    }
}

namespace {

// A benefit of kind CP that passes each check. Company 1 and history 1 are the ones BaseBeneficio
// knows, and the payable flag is 0, so the retention details are not asked for until a case turns
// it on.
Linha beneficioCp()
{
    Linha b;
    b.v = {{u"BENEFICIO_FISCAL"_s, u"CP"_s}, {u"CODIGO_EMPRESA"_s, 1}, {u"UF"_s, u"MT"_s}, {u"RAZAO_SOCIAL"_s, u"Frigorífico"_s},
           {u"ALIQUOTA_CREDITO_PRESUMIDO"_s, 7}, {u"ALIQUOTA_RETENCAO"_s, 0}, {u"GERAR_TITULO_PAGAR_RETENCAO"_s, 0},
           {u"DECRETO"_s, u"2212/2014"_s}, {u"CODIGO_AJUSTE"_s, u"MT020001"_s}, {u"CODIGO_AJUSTE_APURACAO"_s, u"MT02"_s},
           {u"ID_HISTORICO_ICMS"_s, 1}, {u"OBSERVACAO"_s, u"obs"_s}};
    return b;
}

// Answers the benefit's lookups from fixed codes, with two fields that cases can change. As in
// Base, the lambdas keep `this`, so the object must live as long as the queries are used.
struct BaseBeneficio {
    bool duplicado = false;
    ContaFinanceiro conta{true, 1, 1};
    ConsultasBeneficio consultas()
    {
        // An empty name means not found: company 1 and supplier 7 exist, other codes do not. For
        // cost objects, 99 does not exist, 20 exists but is inactive, and the rest are active.
        // History 1 is the only one known.
        return {.empresa = [](const QVariant& e) { return e.toInt() == 1 ? u"Frigorífico"_s : QString(); },
                .especie = [](const QString& c) { return c == u"DP"_s ? QVariant(5) : QVariant(); },
                .fornecedor = [](const QVariant& f) { return f.toInt() == 7 ? u"Fornecedor"_s : QString(); },
                .conta = [this](const QVariant&) { return conta; },
                .objetoCusto = [](const QVariant& o) { return ObjetoCustoInfo{o.toInt() != 99, o.toInt() == 20 ? 0 : 1}; },
                .beneficio = [](const QString& k) { return k == u"CP"_s ? u"Crédito Presumido"_s : k == u"ID"_s ? u"Desonerado"_s : QString(); },
                .historico = [](const QVariant& h) { return h.toInt() == 1 ? u"Crédito presumido de carnes"_s : QString(); },
                .duplicado = [this](const QString&, const QVariant&, const QString&) { return duplicado; }};
    }
};

} // namespace

TEST(GrupoIcmsRegra, BenefitChecksPerKind)
{
    // Rules differ by kind. CP asks for company, rate, decree and history. ID asks for nothing
    // more, unless the resolution flag is set, which makes the observation compulsory. The ID
    // cases replace the whole map, so that no value left from CP can hide a missing requirement. A
    // decree made up of one space counts as empty, and a presumed credit rate of 0 passes once
    // there is a retention rate.
    struct Caso {
        const char* nome;
        std::function<void(Linha&, BaseBeneficio&)> prepara;
        QString inicio; // empty: passes
        QString campo;
    } casos[] = {
        {"CP passes", [](Linha&, BaseBeneficio&) {}, {}, {}},
        {"no kind", [](Linha& b, BaseBeneficio&) { b.v.remove(u"BENEFICIO_FISCAL"_s); }, u"O campo Benefício Fiscal"_s,
         u"BENEFICIO_FISCAL"_s},
        {"CP without company", [](Linha& b, BaseBeneficio&) { b.v.remove(u"CODIGO_EMPRESA"_s); }, u"O campo Empresa deve"_s,
         u"CODIGO_EMPRESA"_s},
        {"CP rate 0 without retention", [](Linha& b, BaseBeneficio&) { b.v[u"ALIQUOTA_CREDITO_PRESUMIDO"_s] = 0; },
         u"O valor do campo Alíquota deve ser maior que 0"_s, u"ALIQUOTA_CREDITO_PRESUMIDO"_s},
        {"CP rate above 100", [](Linha& b, BaseBeneficio&) { b.v[u"ALIQUOTA_CREDITO_PRESUMIDO"_s] = 101; },
         u"O valor do campo Alíquota não por ser maior que 100%"_s, u"ALIQUOTA_CREDITO_PRESUMIDO"_s},
        {"CP rate 0 with a retention rate is not checked",
         [](Linha& b, BaseBeneficio&) { b.v[u"ALIQUOTA_CREDITO_PRESUMIDO"_s] = 0; b.v[u"ALIQUOTA_RETENCAO"_s] = 2; }, {}, {}},
        {"CP without decree", [](Linha& b, BaseBeneficio&) { b.v[u"DECRETO"_s] = u" "_s; }, u"O campo Decreto"_s, u"DECRETO"_s},
        {"CP cost rate negative", [](Linha& b, BaseBeneficio&) { b.v[u"ALIQUOTA_CUSTO_ICMS"_s] = -1; },
         u"O valor do campo Alíquota Custo ICMS deve ser maior"_s, u"ALIQUOTA_CUSTO_ICMS"_s},
        {"CP payable: unknown supplier",
         [](Linha& b, BaseBeneficio&) {
             // Rate, company and kind are valid, so the check gets as far as the supplier. Code 8
             // is filled in but unknown, which gives a message of its own, different from that for
             // an empty field.
             b.v[u"GERAR_TITULO_PAGAR_RETENCAO"_s] = 1; b.v[u"ALIQUOTA_RETENCAO"_s] = 2; b.v[u"EMPRESA_LOCAL_RETENCAO"_s] = 1;
             b.v[u"CODIGO_ESPECIE"_s] = u"DP"_s; b.v[u"FORNECEDOR_RETENCAO"_s] = 8;
         },
         u"Fornecedor não cadastrado."_s, u"FORNECEDOR_RETENCAO"_s},
        {"CP payable: account not for finance",
         [](Linha& b, BaseBeneficio& d) {
             b.v[u"GERAR_TITULO_PAGAR_RETENCAO"_s] = 1; b.v[u"ALIQUOTA_RETENCAO"_s] = 2; b.v[u"EMPRESA_LOCAL_RETENCAO"_s] = 1;
             // Supplier 7 exists, so this time the checks go past it and stop at the account.
             b.v[u"CODIGO_ESPECIE"_s] = u"DP"_s; b.v[u"FORNECEDOR_RETENCAO"_s] = 7; b.v[u"CONTA"_s] = 4100;
             // The account is still found; it is just not open to finance, so the refusal concerns
             // its use and not its existence.
             d.conta.visivelFinanceiro = 0;
         },
         u"Conta não permitida para Financeiro!!"_s, u"CONTA"_s},
        {"CP payable: inactive cost object",
         [](Linha& b, BaseBeneficio&) {
             b.v[u"GERAR_TITULO_PAGAR_RETENCAO"_s] = 1; b.v[u"ALIQUOTA_RETENCAO"_s] = 2; b.v[u"EMPRESA_LOCAL_RETENCAO"_s] = 1;
             b.v[u"CODIGO_ESPECIE"_s] = u"DP"_s; b.v[u"FORNECEDOR_RETENCAO"_s] = 7; b.v[u"CONTA"_s] = 4100;
             // Object 20 exists but is inactive. Supplier and account are valid here, which places
             // this check after both of them.
             b.v[u"OBJETO_CUSTO_RETENCAO"_s] = 20;
         },
         u"Objeto de Custo não está Ativo!"_s, u"OBJETO_CUSTO_RETENCAO"_s},
        {"CP without history", [](Linha& b, BaseBeneficio&) { b.v.remove(u"ID_HISTORICO_ICMS"_s); },
         u"O campo Histórico da Apuração"_s, u"ID_HISTORICO_ICMS"_s},
        {"CP unknown history", [](Linha& b, BaseBeneficio&) { b.v[u"ID_HISTORICO_ICMS"_s] = 9; }, u"Histórico não cadastrado."_s,
         u"ID_HISTORICO_ICMS"_s},
        {"CP a second for the company and state", [](Linha&, BaseBeneficio& d) { d.duplicado = true; },
         u"Atenção! Para o Grupo Icms \"Venda\", já existe Benefício Fiscal do \"Crédito Presumido\" cadastado para Empresa"
         " \"Frigorífico\" e UF \"MT\"."_s,
         u"ID_HISTORICO_ICMS"_s},
        {"ID without resolution needs nothing",
         [](Linha& b, BaseBeneficio&) { b.v = {{u"BENEFICIO_FISCAL"_s, u"ID"_s}}; }, {}, {}},
        {"ID with resolution needs the observation",
         [](Linha& b, BaseBeneficio&) { b.v = {{u"BENEFICIO_FISCAL"_s, u"ID"_s}, {u"POSSUI_RESOLUCAO_SEFAZ_33"_s, 1}}; },
         u"O campo Observação da Apuração"_s, u"OBSERVACAO"_s},
        {"a second ID", [](Linha& b, BaseBeneficio& d) { b.v = {{u"BENEFICIO_FISCAL"_s, u"ID"_s}}; d.duplicado = true; },
         u"Atenção! Para o Grupo Icms \"Venda\", já existe Benefício Fiscal do \"Desonerado\" cadastado."_s,
         u"ID_HISTORICO_ICMS"_s},
        {"unknown kind", [](Linha& b, BaseBeneficio&) { b.v = {{u"BENEFICIO_FISCAL"_s, u"XX"_s}}; },
         u"Benefício Fiscal não cadastrado."_s, u"BENEFICIO_FISCAL"_s},
    };
    for (Caso& c : casos) {
        // Starts again from the valid CP benefit each time, so a case has to state just what it
        // changes.
        Linha b = beneficioCp();
        BaseBeneficio d;
        c.prepara(b, d);
        // The group's key 1 and its name Venda are passed in separately from the row. The name
        // appears in the duplicate message, which for CP also names company and state, while for
        // ID it names the group and the kind alone.
        const auto r = VerificaBeneficio(b, 1, u"Venda"_s, d.consultas());
        if (c.inicio.isEmpty()) {
            EXPECT_FALSE(r) << c.nome << ": " << r->mensagem.toStdString();
            continue;
        }
        // Stops the test when no refusal came back, since the next two lines read through `r`.
        ASSERT_TRUE(r) << c.nome;
        EXPECT_TRUE(r->mensagem.startsWith(c.inicio)) << c.nome << ": " << r->mensagem.toStdString();
        // The field matters as much as the text. A duplicate, for example, points to
        // ID_HISTORICO_ICMS for both kinds, even though an ID benefit needs no history.
        EXPECT_EQ(r->campo, c.campo) << c.nome;
    }
}
