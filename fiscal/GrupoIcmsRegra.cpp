/*
 * Decides whether an ICMS rule or a tax benefit may be posted, and which controls and pages of the
 * rule form are open. The two posting checks run over a row interface rather than a form, ask
 * their questions through callbacks and end at the first refusal, which names the column to focus.
 * They also write into the row as they go, and later steps read those values back, so the order of
 * steps matters. The enabling function writes nothing: it turns its input into flags, where later
 * blocks override earlier ones.
 */
#include "fiscal/GrupoIcmsRegra.h"

#include "platform/db/DataSet.h"

#include <QtMath>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using platform::ui::MsgDlgType;

QVariant LinhaDataSet::valor(const QString& campo) const { return q_.FieldByName(campo).Value(); }
QVariant LinhaDataSet::antigo(const QString& campo) const { return q_.FieldByName(campo).OldValue(); }
// The checks read back what they define, so a value written here has to be visible to the next
// valor() of the same column. VerificaRegra depends on this for the cost object.
void LinhaDataSet::define(const QString& campo, const QVariant& v) { q_.FieldByName(campo).SetValue(v); }
bool LinhaDataSet::inserindo() const { return q_.State() == platform::db::DataSetState::Insert; }

const QString kMensagemRegraExiste = u"Item Grupo ICMS já existe! Por favor, verifique!"_s;
const QString kMensagemCstNaoEncontrada = u"Situação Tributária do ICMS informada não encontrada!"_s;

double LinhaRegra::numero(const QString& campo) const
{
    const QVariant v = valor(campo);
    return v.isNull() ? 0.0 : v.toDouble();
}

QString LinhaRegra::texto(const QString& campo) const
{
    const QVariant v = valor(campo);
    return v.isNull() ? QString() : v.toString();
}

// Blanks alone count as empty, but a stored 0 does not, since its text is "0". Rates that must be
// above zero therefore need a numeric test besides this one.
bool LinhaRegra::vazio(const QString& campo) const
{
    const QVariant v = valor(campo);
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// Works only on its arguments, so the decision can be taken without touching the row. An account
// number of 0 leaves defineConta false and the ledger column as it was; a number above 0 that was
// not found sets defineConta with a null account, which clears the column.
DecisaoConta DecideContaRetencao(double numeroConta, const ContaRetencao& c)
{
    DecisaoConta d;
    if (numeroConta > 0) {
        d.defineConta = true;
        d.conta = c.encontrada ? c.codigoContaContabil : QVariant();
    }
    // With a single cost object there is nothing to choose, so it is filled in. An account with a
    // cost centre and 3 objects falls to the next branch and leaves the choice to the user.
    if (c.encontrada && c.possuiCentroCusto == 1 && c.possuiObjetoCusto == 1) {
        d.objeto = ObjetoCusto::Fixo;
        d.codigoObjeto = c.codigoObjetoCusto;
        d.descricaoObjeto = c.descricaoObjeto;
    } else if (c.encontrada && c.possuiCentroCusto != 0) {
        d.objeto = ObjetoCusto::Livre;
    } else {
        // Reached when the account was not found or has no cost centre; an object left from an
        // earlier account must not stay.
        d.objeto = ObjetoCusto::Limpo;
    }
    return d;
}

// For Livre neither object column is written, so what the user typed survives and can be checked
// afterwards.
void AplicaContaRetencao(LinhaRegra& r, const DecisaoConta& d)
{
    if (d.defineConta) r.define(u"CONTA_CONTABIL_RETENCAO"_s, d.conta);
    if (d.objeto == ObjetoCusto::Fixo) {
        r.define(u"OBJETO_CUSTO_RETENCAO"_s, d.codigoObjeto);
        r.define(u"NOME_OBJ_CUSTO"_s, d.descricaoObjeto);
    } else if (d.objeto == ObjetoCusto::Limpo) {
        r.define(u"OBJETO_CUSTO_RETENCAO"_s, QVariant());
        r.define(u"NOME_OBJ_CUSTO"_s, QVariant());
    }
}

namespace {

// Four decimal places, as the rates are kept.
qint64 quatroCasas(double v) { return qRound64(v * 10000.0); }

// Wraps the refusal in the optional the checks return. Without a type it is an error, and without
// a page no page is named to be made active.
std::optional<Recusa> recusa(const QString& mensagem, const QString& campo, MsgDlgType tipo = MsgDlgType::Error,
                             const QString& pagina = {})
{
    return Recusa{mensagem, campo, tipo, pagina};
}

// Both ends are accepted: 0 and 100 pass, -0.01 and 100.01 do not.
bool foraDe0a100(double v) { return v < 0 || v > 100; }

} // namespace

// Each side is its rate less its own percentage reduction. For 12 with no reduction against 18
// reduced by 50, the effective rates are 12 and 9, so the result is true. Equal effective rates
// give false.
bool DifalOrigemMaior(double aliquota, double reducao, double interna, double reducaoInterna)
{
    // x - r/100*x in units of 1e-4: exact for rates kept at four places.
    const qint64 a = quatroCasas(aliquota), ra = quatroCasas(reducao);
    const qint64 i = quatroCasas(interna), ri = quatroCasas(reducaoInterna);
    // (a*1e4 - ra*a) / 1e4, compared without division: scale both by 1e6. The
    // columns hold rates up to 1e9, whose products pass 64 bits: GCC's 128-bit
    // integer keeps them exact (__extension__ marks the non-ISO type as meant).
    __extension__ typedef __int128 Largo;
    // At four places a 100% reduction is 1000000 units, hence that factor. One operand is cast
    // before each multiplication so that the product itself is computed in 128 bits; casting the
    // result would come too late. For 12 against 18 reduced by 50 this compares 120000000000 with
    // 90000000000.
    const Largo origem = static_cast<Largo>(a) * 1000000 - static_cast<Largo>(ra) * a;
    const Largo destino = static_cast<Largo>(i) * 1000000 - static_cast<Largo>(ri) * i;
    return origem > destino;
}

// Values written by a step stay in the row even when a later step refuses, so a second run starts
// from the changed row. Apart from regraExiste, a callback must be set whenever its step can be
// reached, because calling an empty std::function throws.
std::optional<Recusa> VerificaRegra(LinhaRegra& r, const ConfigIcms& cfg, const ControlesRegra& ctl,
                                    const ConsultasRegra& db)
{
    // 1. The order category, only when new or changed.
    const QVariant categoria = r.valor(u"SEQUENCIAL_CATEGORIA_PEDIDO"_s);
    // An unchanged category on an existing rule is not asked about again, so such a rule can still
    // be edited after its category stops being active.
    if (r.inserindo() || categoria != r.antigo(u"SEQUENCIAL_CATEGORIA_PEDIDO"_s)) {
        // The refusal carries no message because the callback has already shown one; only the
        // focus column is passed on.
        if (!db.categoriaAtiva(r.numero(u"SEQUENCIAL_CATEGORIA_PEDIDO"_s)))
            return recusa({}, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s);
    }
    // 2. A known CST (its description is filled when it was found).
    if (r.vazio(u"DESCRICAO_SITUACAO_TRIBUTARIA"_s))
        return recusa(u"É necessário informar a Situação Tributária do ICMS"_s, u"CODIGO_SITUACAO_TRIBUTARIA"_s);
    // 3. The retention document kind's key from its code.
    if (!r.vazio(u"CODIGO_ESPECIE"_s)) r.define(u"ESPECIE_RETENCAO"_s, db.especie(r.texto(u"CODIGO_ESPECIE"_s)));
    // 4. Exempt-ICMS discount.
    const bool desconto = ctl.descontoIsentoHabilitado && ctl.descontoIsentoMarcado;
    // A discount box that is ticked but disabled counts as not ticked. A rate of 5 left behind by
    // such a box is reset to 0 below, together with its flag.
    const double aliquotaDesconto = r.numero(u"ALIQUOTA_DESCONTO_ICMS_ISENTO"_s);
    if (desconto && aliquotaDesconto == 0)
        return recusa(u"É necessário informar a Aliquota de Desconto do Icms Isento na Aba Geral! "_s,
                      u"ALIQUOTA_DESCONTO_ICMS_ISENTO"_s);
    if (!desconto && aliquotaDesconto > 0) {
        r.define(u"ALIQUOTA_DESCONTO_ICMS_ISENTO"_s, 0);
        r.define(u"DESCONTA_ICMS_ISENTO"_s, 0);
    }
    // 5. Presumed-credit account.
    if (cfg.planoContasUnificado == 1 && cfg.utilizaCreditoPresumido == 1) {
        const double conta = r.numero(u"CONTA"_s);
        const ContaRetencao c = db.contaRetencao(conta);
        // Must come before the tests below, which read the ledger account and cost object from the
        // row. A single object is filled in here and so passes the empty test; with several, the
        // typed one is tested.
        AplicaContaRetencao(r, DecideContaRetencao(conta, c));
        if (c.encontrada && c.possuiCentroCusto == 1 && r.vazio(u"OBJETO_CUSTO_RETENCAO"_s))
            return recusa(u"É necessário informar o Objeto de Custo na Aba Crédito Presumido! "_s, u"OBJETO_CUSTO_RETENCAO"_s);
        // Asked only for accounts that have cost objects; it covers the object filled in above as
        // well as a typed one.
        if (c.encontrada && c.possuiObjetoCusto >= 1
            && !db.objetoCustoPermitido(r.valor(u"CONTA_CONTABIL_RETENCAO"_s), r.valor(u"OBJETO_CUSTO_RETENCAO"_s)))
            return recusa(u"Objeto de Custo Crédito Presumido não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "_s,
                          u"OBJETO_CUSTO_RETENCAO"_s);
        // An empty account is accepted at this point. Step 7 demands it when a retention payable
        // is to be generated.
        if (!r.vazio(u"CONTA"_s) && !db.contaValida(conta))
            return recusa(u"Conta Contábil Crédito Presumido inválida, não pertencente á empresa ou não visível no Módulo "
                          "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "_s,
                          u"CONTA"_s);
    }
    // 6. Anticipated substitution.
    if (cfg.utilizaIcmsStAntecipado == 1) {
        // Unfilled columns read as 0 here, so the tests below treat a missing rate and a zero rate
        // alike.
        const double iva = r.numero(u"IVA"_s), interno = r.numero(u"ICMS_INTERNO_DESTINO"_s),
                     operacao = r.numero(u"ICMS_OPERACAO"_s);
        const QString pagina = u"TS_STAntecipado"_s;
        // The dependency runs one way: an operation rate of 12 without an internal rate passes
        // here, and is refused further down only if a payable is wanted.
        if (interno > 0 && operacao == 0)
            return recusa(u"Na aba Substituição Tributária Antecipada, se o campo \"ICMS Interno do Destino\" estiver preenchido,"
                          " o campo \"ICMS Sobre Operação\" também deverá conter valor ! "_s,
                          u"ICMS_OPERACAO"_s, MsgDlgType::Error, pagina);
        // Zero passes, as it is also how an unfilled rate reads. The focus goes to the first
        // column out of range, in the order IVA, internal, operation.
        if (foraDe0a100(iva) || foraDe0a100(interno) || foraDe0a100(operacao))
            return recusa(u"Os Campos ICMS Interno do Destino e ICMS Sobre Operação da aba Substituição Tributária Antecipada , "
                          "devem ser preenchidos com valor entre 1 e 100 e o campo IVA entre 0 e 100! "_s,
                          foraDe0a100(iva) ? u"IVA"_s : foraDe0a100(interno) ? u"ICMS_INTERNO_DESTINO"_s : u"ICMS_OPERACAO"_s,
                          MsgDlgType::Error, pagina);
        // The range test has already removed negative rates, so comparing with 0 is enough to find
        // a missing one.
        if (r.numero(u"GERAR_TITULO_PAGAR_ICMSST_ANT"_s) == 1 && (interno == 0 || operacao == 0))
            return recusa(u"Quando marcar o campo \"Gerar Título a Pagar\" na aba Substituição Tributária Antecipada, é necessário "
                          "informar os campos: ICMS Interno do Destino e ICMS Sobre Operação! "_s,
                          interno == 0 ? u"ICMS_INTERNO_DESTINO"_s : u"ICMS_OPERACAO"_s, MsgDlgType::Error, pagina);
    }
    // 7. Retention payable.
    if (cfg.utilizaCreditoPresumido == 1 && r.numero(u"GERAR_TITULO_PAGAR_RETENCAO"_s) == 1) {
        // The list order decides which column gets the focus when several are missing.
        for (const QString& c : {u"ALIQUOTA_RETENCAO"_s, u"EMPRESA_LOCAL_RETENCAO"_s, u"CODIGO_ESPECIE"_s,
                                 u"FORNECEDOR_RETENCAO"_s, u"CONTA"_s}) {
            // The rate needs the extra numeric test because vazio() takes a stored 0 as filled.
            if (r.vazio(c) || (c == u"ALIQUOTA_RETENCAO"_s && r.numero(c) == 0))
                return recusa(u"Quando marcar o campo \"Gerar Título a Pagar\" na aba Crédito Presumido, é necessário informar "
                              "os campos: Alíquota Retenção, Empresa Local, Espécie, Fornecedor e Conta Contábil! "_s,
                              c, MsgDlgType::Error, u"TS_CreditoPresumido"_s);
        }
    }
    // 8. DIFAL, only with an internal destination rate.
    const double interna = r.numero(u"ALIQUOTA_INTERNA_DEST_DIFAL"_s);
    // A null or zero internal rate skips the whole step, so the reduction and poverty fund rates
    // are not checked then either.
    if (interna > 0) {
        const QString pagina = u"TS_Difal"_s;
        const auto info = MsgDlgType::Information;
        // Since the rate is above 0 here, only a value over 100 can be refused.
        if (foraDe0a100(interna))
            return recusa(u"O valor do campo alíquota interna destino deve ser entre 0 e 100!"_s, u"ALIQUOTA_INTERNA_DEST_DIFAL"_s,
                          info, pagina);
        // An empty reduction is accepted and enters the comparison below as 0, that is, as no
        // reduction.
        if (!r.vazio(u"ALIQ_INT_REDUCAO_DEST_DIFAL"_s) && foraDe0a100(r.numero(u"ALIQ_INT_REDUCAO_DEST_DIFAL"_s)))
            return recusa(u"O valor do campo alíquota interna redução destino deve ser entre 0 e 100!"_s,
                          u"ALIQ_INT_REDUCAO_DEST_DIFAL"_s, info, pagina);
        if (!r.vazio(u"ALIQUOTA_FUNDO_POBREZA_DIFAL"_s) && foraDe0a100(r.numero(u"ALIQUOTA_FUNDO_POBREZA_DIFAL"_s)))
            return recusa(u"O valor do campo alíquota fundo pobreza deve ser entre 0 e 100!"_s, u"ALIQUOTA_FUNDO_POBREZA_DIFAL"_s,
                          info, pagina);
        // Equal effective rates pass: 12 against 12 without reductions is accepted, while 12
        // against 18 reduced by 50 is refused.
        if (DifalOrigemMaior(r.numero(u"ALIQUOTA"_s), r.numero(u"REDUCAO"_s), interna, r.numero(u"ALIQ_INT_REDUCAO_DEST_DIFAL"_s)))
            return recusa(u"O valor da Alíquota Interna Destino deve ser maior que o valor da Alíquota!"_s,
                          u"ALIQUOTA_INTERNA_DEST_DIFAL"_s, info, pagina);
    }
    // 9. Simples Nacional exception: its values, not its CST.
    if (r.numero(u"POSSUI_EXCEC_SIMPLES_NACIONAL"_s) == 1) {
        struct Exigido {
            const char16_t* campo;
            const char16_t* mensagem;
        };
        static const Exigido exigidos[] = {
            {u"ALIQUOTA_SIMPLES_NACIONAL", u"Informar o Alíquota referente a Aba Simples Nacional ! "},
            {u"REDUCAO_SIMPLES_NACIONAL", u"Informar o Redução referente a Aba Simples Nacional ! "},
            {u"OBSERVACAO_SIMPLES_NACIONAL", u"Informar o Observação referente a Aba Simples Nacional ! "},
            {u"RETENCAO_SIMPLES_NACIONAL", u"Informar a Retenção de Crédito Presumido referente a Aba Simples Nacional ! "},
            {u"PRESUMIDO_SIMPLES_NACIONAL", u"Informar o Crédito Presumido referente a Aba Simples Nacional ! "},
        };
        // Checked in table order, so the first missing column gives the message. A typed 0
        // satisfies these checks, because only emptiness is tested.
        for (const Exigido& e : exigidos)
            if (r.vazio(QString::fromUtf16(e.campo)))
                return recusa(QString::fromUtf16(e.mensagem), QString::fromUtf16(e.campo), MsgDlgType::Error,
                              u"TS_SimplesNacional"_s);
    }
    // 10. The DAE code belongs to the DAE document only.
    if (r.texto(u"TIPO_DOCUMENTO_ICMSST_ANTEC"_s) != u"D"_s) {
        // Any document type other than exactly "D" drops the code, an empty type included. The
        // column is written only when it holds something.
        if (!r.vazio(u"CODIGO_DAE"_s)) r.define(u"CODIGO_DAE"_s, QVariant());
    } else if (r.vazio(u"CODIGO_DAE"_s)) {
        return recusa(u"Para o Tipo Documento DAE o Código do DAE deve ser Informado! "_s, u"CODIGO_DAE"_s, MsgDlgType::Error,
                      u"TS_STAntecipado"_s);
    }
    // 11. The destination as stored.
    const QString destino = r.texto(u"DESTINO"_s).trimmed().toUpper();
    // Written before the duplicate check so that the text compared is the text stored: " de "
    // becomes "DE" in both. The rule's own key goes along with the query so that it can be told
    // from another rule. The query is skipped when no callback is set.
    r.define(u"DESTINO"_s, destino);
    // One rule per group, category and destination.
    if (db.regraExiste && db.regraExiste(r.valor(u"SEQUENCIAL_GRUPO_ICMS"_s), categoria, destino,
                                         r.valor(u"SEQUENCIAL_ITEM_GRUPO_ICMS"_s)))
        return recusa(kMensagemRegraExiste, u"DESTINO"_s, MsgDlgType::Information);
    return std::nullopt;
}

// The result has two sorts of flag: those that open a control or page, and the zera/limpa ones
// that ask the caller to reset values. Nothing is reset here.
Habilitacao HabilitaRegra(const EntradaHabilitacao& e)
{
    Habilitacao h;
    const QString cst = e.cst.trimmed();
    // The CST's reduction type (not in the table: the reduction stays free).
    const bool reducaoProibida = !cst.isEmpty() && e.situacao.existe && e.situacao.tipoReducao == 0;
    // validaReducao.
    if (e.tipoTributacaoRegra != 2) {
        h.aliquota = true;
        h.reducao = !reducaoProibida;
        // A reduction that is locked is also zeroed, so that no old value remains behind a control
        // the user cannot reach.
        h.zeraReducao = reducaoProibida;
        // Only reduction types 2 and 3 of a known CST allow the discount; for others it is locked
        // and cleared.
        const bool permiteDesconto = e.situacao.existe && (e.situacao.tipoReducao == 2 || e.situacao.tipoReducao == 3);
        h.descontoIsento = permiteDesconto;
        h.limpaDescontoIsento = !permiteDesconto;
    } else {
        h.aliquota = false;
        // With tax type 2 the rate is locked and zeroed, and the discount is open whatever
        // reduction type the CST has.
        h.zeraAliquota = true;
        h.reducao = !reducaoProibida;
        h.zeraReducao = reducaoProibida;
        h.descontoIsento = true;
    }
    // Overrides both branches above. For tax type 2 the request to zero the rate still stands,
    // since only the discount, the reduction and the rate's lock are set again.
    if (cst.isEmpty()) {
        // No CST: rate and reduction free, no discount.
        h.aliquota = e.tipoTributacaoRegra != 2;
        h.reducao = true;
        h.descontoIsento = false;
        h.limpaDescontoIsento = true;
    }
    // Taken after the empty CST override, so it follows the final state of the discount box and
    // not the one set by the branches.
    h.aliquotaDesconto = h.descontoIsento && !h.limpaDescontoIsento && e.descontoIsentoMarcado;
    // controleSubstituicaoTributaria.
    const int substituicao = cst.isEmpty() ? 0 : e.situacao.substituicao;
    // CST 060 opens the substitution parameters even when its table row does not mark
    // substitution.
    h.substituicao = substituicao == 1 || cst == u"060"_s;
    h.retidoAnterior = cst == u"060"_s;
    // Pages by country, line of business and configuration.
    h.paginasBotoes = e.paisEmpresa != u"55"_s;
    // The general and tax pages are offered only when the button style is off.
    h.paginaGeral = h.paginaImpostos = !h.paginasBotoes;
    h.paginaPauta = e.ramoAtividade == u"FRIG"_s;
    h.paginaStAntecipado = e.config.utilizaIcmsStAntecipado == 1;
    h.paginaFundersul = e.utilizaFundersul == 1;
    h.paginaDief = e.cfopDE;
    h.flagsCriacao = e.inserindo;
    // This comes from the configuration's country code, while the button style above comes from
    // the company's; the two inputs are independent.
    const bool rubro = e.codigoPaisConfig == 5860;
    h.paginas = !rubro;
    h.suframa = !rubro;
    h.inciso = rubro;
    h.rotuloCst = rubro ? u"Rubro"_s : u"Situação Tributária"_s;
    // FCP type of an old rule, then its rate.
    QString tipoFcp = e.tipoFundoPobreza;
    // An existing rule with neither type nor rate is handled as type "G". The local copy is
    // changed too, so the rate opens in this same pass.
    if (!e.inserindo && e.fundoPobrezaVazio) {
        tipoFcp = u"G"_s;
        h.tipoFundoPobrezaGeral = true;
    }
    // The rate is open for type "G" only; for any other type it is locked and cleared.
    h.aliquotaFundoPobreza = tipoFcp == u"G"_s;
    h.limpaFundoPobreza = !h.aliquotaFundoPobreza;
    // usaDifal.
    if (e.destino.trimmed().toUpper() == u"DE"_s) {
        // Has to follow the poverty fund block, because destination "DE" replaces its outcome: the
        // type becomes "G" and the rate is open, whatever type came in.
        h.paginaDifal = false;
        h.zeraDifal = true;
        h.tipoFundoPobrezaGeral = true;
        h.aliquotaFundoPobreza = true;
        h.limpaFundoPobreza = false;
    }
    // HabilitaCodigoDae.
    h.codigoDae = e.tipoDocumento != u"G"_s;
    // Only type "G" locks and clears the code here. On posting, VerificaRegra goes further and
    // keeps it for type "D" alone.
    h.limpaCodigoDae = !h.codigoDae;
    h.deducoesPisCofins = e.possuiExcecaoPisCofins;
    return h;
}

} // namespace korva::fiscal

namespace korva::fiscal {

// Company and state enter the text only for presumed credit; for other kinds both arguments are
// ignored.
QString MensagemBeneficioDuplicado(const QString& nomeRegra, const QString& descricao, bool cp, const QString& empresa,
                                   const QString& uf)
{
    QString m = u"Atenção! Para o Grupo Icms \""_s + nomeRegra + u"\", já existe Benefício Fiscal do \""_s + descricao + u"\""_s;
    m += cp ? u" cadastado para Empresa \""_s + empresa + u"\" e UF \""_s + uf + u"\"."_s : u" cadastado."_s;
    return m;
}

// Runs in order and returns the first refusal. When a lookup finds nothing, its description column
// is blanked before refusing, so the row does not show the name of an earlier code beside an
// unknown one. Those changes stay in the row after the refusal. The callbacks are called without
// testing whether they are set.
std::optional<Recusa> VerificaBeneficio(LinhaRegra& b, int utilizaCreditoPresumido, const QString& nomeRegra,
                                        const ConsultasBeneficio& db)
{
    const auto info = MsgDlgType::Information;
    const auto aviso = MsgDlgType::Warning;
    // The trimmed text is used for the comparisons and lookups below; the column itself is not
    // rewritten.
    const QString tipo = b.texto(u"BENEFICIO_FISCAL"_s).trimmed();
    // 1. The kind.
    if (tipo.isEmpty()) return recusa(u"O campo Benefício Fiscal deve ser informado!"_s, u"BENEFICIO_FISCAL"_s, info);
    // 2. Presumed credit.
    if (tipo == u"CP"_s) {
        if (b.vazio(u"CODIGO_EMPRESA"_s)) return recusa(u"O campo Empresa deve ser informado!"_s, u"CODIGO_EMPRESA"_s, info);
        // The presumed credit rate is demanded only when no payable is wanted and the retention
        // rate is 0. A retention rate of 2 is enough to skip it.
        if (b.numero(u"GERAR_TITULO_PAGAR_RETENCAO"_s) == 0 && b.numero(u"ALIQUOTA_RETENCAO"_s) == 0) {
            // Accepted range is above 0 up to and including 100, so an unfilled rate, read as 0,
            // is refused.
            const double a = b.numero(u"ALIQUOTA_CREDITO_PRESUMIDO"_s);
            if (a <= 0)
                return recusa(u"O valor do campo Alíquota deve ser maior que 0(zero)!"_s, u"ALIQUOTA_CREDITO_PRESUMIDO"_s, info);
            if (a > 100)
                return recusa(u"O valor do campo Alíquota não por ser maior que 100%!"_s, u"ALIQUOTA_CREDITO_PRESUMIDO"_s, info);
        }
        if (b.vazio(u"DECRETO"_s)) return recusa(u"O campo Decreto deve ser informado!"_s, u"DECRETO"_s, info);
        // An empty cost rate is stored as 0 rather than null. Unlike the credit rate, 0 is a valid
        // value here.
        if (b.vazio(u"ALIQUOTA_CUSTO_ICMS"_s)) b.define(u"ALIQUOTA_CUSTO_ICMS"_s, 0);
        const double custo = b.numero(u"ALIQUOTA_CUSTO_ICMS"_s);
        if (custo < 0)
            return recusa(u"O valor do campo Alíquota Custo ICMS deve ser maior que 0 (zero)!"_s, u"ALIQUOTA_CUSTO_ICMS"_s, info);
        if (custo > 100)
            return recusa(u"O valor do campo Alíquota Custo ICMS não por ser maior que 100%!"_s, u"ALIQUOTA_CUSTO_ICMS"_s, info);
        // Retention details matter only when the configuration uses presumed credit and this
        // benefit generates a payable. Each code is first required and then looked up, so an empty
        // one gets the "must be informed" message.
        if (utilizaCreditoPresumido == 1 && b.numero(u"GERAR_TITULO_PAGAR_RETENCAO"_s) == 1) {
            const double r = b.numero(u"ALIQUOTA_RETENCAO"_s);
            if (r <= 0)
                return recusa(u"O valor do campo Alíquota Retenção deve ser maior que zero(0)!"_s, u"ALIQUOTA_RETENCAO"_s, info);
            if (r > 100)
                return recusa(u"O valor do campo Alíquota Retenção não por ser maior que 100%!"_s, u"ALIQUOTA_RETENCAO"_s, info);
            if (b.vazio(u"EMPRESA_LOCAL_RETENCAO"_s))
                return recusa(u"O campo Empresa Local deve ser informado!"_s, u"EMPRESA_LOCAL_RETENCAO"_s, info);
            if (db.empresa(b.valor(u"EMPRESA_LOCAL_RETENCAO"_s)).isEmpty()) {
                b.define(u"NOME_EMPRESA"_s, QVariant());
                return recusa(u"Empresa Local não cadastrada."_s, u"EMPRESA_LOCAL_RETENCAO"_s, aviso);
            }
            if (b.vazio(u"CODIGO_ESPECIE"_s)) return recusa(u"O campo Espécie deve ser informado!"_s, u"CODIGO_ESPECIE"_s, info);
            if (db.especie(b.texto(u"CODIGO_ESPECIE"_s)).isNull()) {
                b.define(u"NOME_ESPECIE"_s, QVariant());
                // The key belongs to the code that was not found, so it is cleared along with the
                // name.
                b.define(u"ESPECIE_RETENCAO"_s, QVariant());
                return recusa(u"Espécie não cadastrada."_s, u"CODIGO_ESPECIE"_s, aviso);
            }
            if (b.vazio(u"FORNECEDOR_RETENCAO"_s))
                return recusa(u"O campo Fornecedor deve ser informado!"_s, u"FORNECEDOR_RETENCAO"_s, info);
            if (db.fornecedor(b.valor(u"FORNECEDOR_RETENCAO"_s)).isEmpty()) {
                b.define(u"NOME_FORNECEDOR"_s, QVariant());
                return recusa(u"Fornecedor não cadastrado."_s, u"FORNECEDOR_RETENCAO"_s, aviso);
            }
            if (b.vazio(u"CONTA"_s)) return recusa(u"O campo Conta Contábil deve ser informado!"_s, u"CONTA"_s, info);
            const ContaFinanceiro c = db.conta(b.valor(u"CONTA"_s));
            // An unknown account and an inactive one get the same refusal.
            if (!c.existe || c.ativa == 0) return recusa(u"Conta Desativada!!"_s, u"CONTA"_s, aviso);
            if (c.visivelFinanceiro == 0) return recusa(u"Conta não permitida para Financeiro!!"_s, u"CONTA"_s, aviso);
            // The cost object is optional; once given, it must exist and be active.
            if (!b.vazio(u"OBJETO_CUSTO_RETENCAO"_s)) {
                const ObjetoCustoInfo o = db.objetoCusto(b.valor(u"OBJETO_CUSTO_RETENCAO"_s));
                if (!o.existe) return recusa(u"Objeto de Custo não cadastrado!"_s, u"OBJETO_CUSTO_RETENCAO"_s, aviso);
                if (o.ativo == 0) return recusa(u"Objeto de Custo não está Ativo!"_s, u"OBJETO_CUSTO_RETENCAO"_s, aviso);
            }
        }
    }
    // 3. Ledger data.
    const bool cp = tipo == u"CP"_s;
    // Kind "ID" with the resolution flag needs only the observation from the ledger data, while
    // "CP" needs the codes and the history too.
    const bool resolucao = tipo == u"ID"_s && b.numero(u"POSSUI_RESOLUCAO_SEFAZ_33"_s) == 1;
    if (cp) {
        if (b.vazio(u"CODIGO_AJUSTE"_s))
            return recusa(u"O campo Código Ajuste Doc. Fiscal da Apuração e EFD deve ser informado!"_s, u"CODIGO_AJUSTE"_s, info);
        if (b.vazio(u"CODIGO_AJUSTE_APURACAO"_s))
            return recusa(u"O campo Código Ajuste Apuração ICMS da Apuração e EFD deve ser informado!"_s,
                          u"CODIGO_AJUSTE_APURACAO"_s, info);
        if (b.vazio(u"ID_HISTORICO_ICMS"_s))
            return recusa(u"O campo Histórico da Apuração e EFD deve ser informado!"_s, u"ID_HISTORICO_ICMS"_s, info);
    }
    if ((cp || resolucao) && b.vazio(u"OBSERVACAO"_s))
        return recusa(u"O campo Observação da Apuração e EFD deve ser informado!"_s, u"OBSERVACAO"_s, info);
    // 4. A known kind.
    const QString descricao = db.beneficio(tipo);
    // An empty description is how the lookup reports an unknown kind. A found one is written to
    // the row and used again in the duplicate message.
    if (descricao.isEmpty()) {
        b.define(u"DESCRICAO_BENEFICIO_FISCAL"_s, QVariant());
        return recusa(u"Benefício Fiscal não cadastrado."_s, u"BENEFICIO_FISCAL"_s, aviso);
    }
    b.define(u"DESCRICAO_BENEFICIO_FISCAL"_s, descricao);
    // 5. A known history.
    if (!b.vazio(u"ID_HISTORICO_ICMS"_s)) {
        // Checked for whatever kind has a history filled in, although only "CP" requires one.
        const QString h = db.historico(b.valor(u"ID_HISTORICO_ICMS"_s));
        if (h.isEmpty()) {
            b.define(u"HISTORICO_ICMS"_s, QVariant());
            return recusa(u"Histórico não cadastrado."_s, u"ID_HISTORICO_ICMS"_s, aviso);
        }
        b.define(u"HISTORICO_ICMS"_s, h);
    }
    // 6. Once per kind; "CP" once per company and state.
    const QString uf = b.texto(u"UF"_s);
    // Company and state are passed for every kind; it is left to the callback to use them for "CP"
    // only. This comes last because the message needs the description found in step 4.
    if (db.duplicado(tipo, b.valor(u"CODIGO_EMPRESA"_s), uf)) {
        return recusa(MensagemBeneficioDuplicado(nomeRegra, descricao, cp, b.texto(u"RAZAO_SOCIAL"_s), uf), u"ID_HISTORICO_ICMS"_s,
                      aviso);
    }
    return std::nullopt;
}

} // namespace korva::fiscal
