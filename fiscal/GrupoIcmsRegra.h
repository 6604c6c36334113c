#pragma once

// The ICMS rule without its form: the checks run before a rule is posted and
// the enabling rules of the rule form, as functions over the row, the
// configuration and what the database answers. The form applies their
// results to its controls; the tests call them directly.

#include "platform/ui/Dialogs.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace korva::platform::db {
class DataSet;
}

namespace korva::fiscal {

// The rule row as the checks see it: values by column name, the value the
// row had when read, and whether it is being inserted.
class LinhaRegra {
public:
    virtual ~LinhaRegra() = default;
    virtual QVariant valor(const QString& campo) const = 0;
    virtual QVariant antigo(const QString& campo) const = 0;
    virtual void define(const QString& campo, const QVariant& v) = 0;
    virtual bool inserindo() const = 0;
    double numero(const QString& campo) const;
    QString texto(const QString& campo) const;
    bool vazio(const QString& campo) const;
};

// A dataset's current row for the checks.
class LinhaDataSet : public LinhaRegra {
public:
    explicit LinhaDataSet(platform::db::DataSet& q) : q_(q) {}
    QVariant valor(const QString& campo) const override;
    QVariant antigo(const QString& campo) const override;
    void define(const QString& campo, const QVariant& v) override;
    bool inserindo() const override;

private:
    platform::db::DataSet& q_;
};

// Configuration the group form reads when shown (1 = on).
struct ConfigIcms {
    int planoContasUnificado = 0;
    int utilizaCreditoPresumido = 0;
    int utilizaIcmsStAntecipado = 0;
};

// A ledger account as the account query answers it for the current company.
struct ContaRetencao {
    bool encontrada = false;
    int possuiCentroCusto = 0;
    int possuiObjetoCusto = 0;   // number of cost objects
    QVariant codigoObjetoCusto{}; // when exactly one
    QVariant codigoContaContabil{};
    QString descricaoObjeto{};
};

// What verifica_conta_contabil does with the account.
enum class ObjetoCusto { Fixo /* filled, locked */, Livre /* free to type */, Limpo /* cleared, locked */ };
struct DecisaoConta {
    bool defineConta = false;  // CONTA_CONTABIL_RETENCAO takes `conta`
    QVariant conta;
    ObjetoCusto objeto = ObjetoCusto::Limpo;
    QVariant codigoObjeto;     // for Fixo
    QString descricaoObjeto;
};
DecisaoConta DecideContaRetencao(double numeroConta, const ContaRetencao& c);
// Applies the decision's values to the row (not the controls).
void AplicaContaRetencao(LinhaRegra& r, const DecisaoConta& d);

// What the checks ask the database.
struct ConsultasRegra {
    std::function<bool(double categoria)> categoriaAtiva;              // shows its own message
    std::function<QVariant(const QString& codigoEspecie)> especie;     // the kind's key, null when none
    std::function<ContaRetencao(double conta)> contaRetencao;
    std::function<bool(const QVariant& contaContabil, const QVariant& objeto)> objetoCustoPermitido;
    std::function<bool(double conta)> contaValida;                     // active, finance, company, no children
    // Another rule of the group with the category and destination.
    std::function<bool(const QVariant& grupo, const QVariant& categoria, const QString& destino, const QVariant& chave)>
        regraExiste;
};

// What the rule form's controls say.
struct ControlesRegra {
    bool descontoIsentoHabilitado = false;
    bool descontoIsentoMarcado = false;
};

struct Recusa {
    QString mensagem;                  // empty: already shown (the category's own message)
    QString campo;                     // the column whose edit takes the focus
    platform::ui::MsgDlgType tipo = platform::ui::MsgDlgType::Error;
    QString pagina;                    // the page made active first, when named
};

// The ordered checks before a rule is posted; the first refusal, or none.
// Values the checks set (document kind key, cleared discount, DAE code,
// trimmed destination, the account decision) are written into the row.
std::optional<Recusa> VerificaRegra(LinhaRegra& r, const ConfigIcms& cfg, const ControlesRegra& ctl,
                                    const ConsultasRegra& db);

extern const QString kMensagemRegraExiste;
extern const QString kMensagemCstNaoEncontrada;

// DIFAL: the effective origin rate above the effective destination rate,
// compared in decimal at four places.
bool DifalOrigemMaior(double aliquota, double reducao, double interna, double reducaoInterna);

// ---- tax benefits ---------------------------------------------------------------

struct ContaFinanceiro {
    bool existe = false;
    int ativa = 0;
    int visivelFinanceiro = 0;
};
struct ObjetoCustoInfo {
    bool existe = false;
    int ativo = 0;
};

// What the benefit checks ask the database.
struct ConsultasBeneficio {
    std::function<QString(const QVariant& empresa)> empresa;        // the name, empty when none
    std::function<QVariant(const QString& codigoEspecie)> especie;  // the kind's key, null when none
    std::function<QString(const QVariant& fornecedor)> fornecedor;  // the name, empty when none
    std::function<ContaFinanceiro(const QVariant& conta)> conta;
    std::function<ObjetoCustoInfo(const QVariant& objeto)> objetoCusto;
    std::function<QString(const QString& beneficio)> beneficio;     // the kind's description, empty when none
    std::function<QString(const QVariant& historico)> historico;    // the description, empty when none
    // Another benefit of the rule with the kind (and for "CP" the company and state).
    std::function<bool(const QString& beneficio, const QVariant& empresa, const QString& uf)> duplicado;
};

// "Atenção! Para o Grupo Icms ..." for a benefit the rule has already ("CP": for the company and state).
QString MensagemBeneficioDuplicado(const QString& nomeRegra, const QString& descricao, bool cp, const QString& empresa,
                                   const QString& uf);

// The ordered checks before a benefit is posted. `nomeRegra` is the rule's
// CFOP name; descriptions and keys the checks find are written into the row.
std::optional<Recusa> VerificaBeneficio(LinhaRegra& b, int utilizaCreditoPresumido, const QString& nomeRegra,
                                        const ConsultasBeneficio& db);

// ---- enabling rules ------------------------------------------------------------

// The CST as its table answers it.
struct SituacaoCst {
    bool existe = false;
    int tipoReducao = -1;       // codigo_tipo_reducao
    int substituicao = 0;       // SUBSTITUICAO_TRIBUTARIA
    QVariant tipoTributacao;    // codigo_tipo_tributacao
    int diferimento = 0;        // DIFERIMENTO: 1 allows a deferred ICMS
};

struct EntradaHabilitacao {
    QString cst;                 // the general CST as typed
    SituacaoCst situacao;
    int tipoTributacaoRegra = 0; // the rule's CODIGO_TIPO_TRIBUTACAO
    QString destino;
    QString paisEmpresa = QStringLiteral("55"); // CODIGO_PAIS of the company's country
    qlonglong codigoPaisConfig = 55;            // codigo_pais_empresa of the configuration
    QString ramoAtividade{};
    bool inserindo = false;
    ConfigIcms config{};
    int utilizaFundersul = 0;
    QString tipoDocumento = QStringLiteral("G");
    bool possuiExcecaoPisCofins = false;
    bool descontoIsentoMarcado = false;
    QString tipoFundoPobreza = QStringLiteral("G");
    bool fundoPobrezaVazio = false;             // both FCP type and rate empty (an old rule)
    bool cfopDE = false;
};

struct Habilitacao {
    bool aliquota = true;            // the rate edit
    bool zeraAliquota = false;
    bool reducao = true;             // "Redução" edit
    bool zeraReducao = false;        // REDUCAO and REDUCAO_CONSUMIDOR_FINAL become 0
    bool descontoIsento = false;     // the exempt-ICMS discount box
    bool limpaDescontoIsento = false;
    bool aliquotaDesconto = false;
    bool substituicao = false;       // "Parâmetros Substituição Tributária"
    bool retidoAnterior = false;     // "Calcula ICMS ST Retido Anteriormente" of "Geral"
    bool flagsCriacao = true;        // the four boxes set only when a rule is created
    bool codigoDae = true;
    bool limpaCodigoDae = false;
    bool deducoesPisCofins = false;
    bool aliquotaFundoPobreza = true;
    bool limpaFundoPobreza = false;
    bool tipoFundoPobrezaGeral = false;  // TIPO_FUNDO_POBREZA_DIFAL becomes "G"
    bool zeraDifal = false;              // the three DIFAL rates become 0 ("DE")
    // Pages.
    bool paginasBotoes = false;     // button style (country not "55")
    bool paginaGeral = true;        // has a button / tab
    bool paginaImpostos = true;
    bool paginaPauta = false;
    bool paginaStAntecipado = false;
    bool paginaDifal = true;
    bool paginaFundersul = false;
    bool paginaDief = false;
    bool paginas = true;            // the whole page control (not 5860)
    bool inciso = false;
    bool suframa = true;
    QString rotuloCst = QStringLiteral("Situação Tributária");
};

Habilitacao HabilitaRegra(const EntradaHabilitacao& e);

} // namespace korva::fiscal
