/*
 * Builds and runs the form for one tax benefit of an ICMS rule, editing the row held in the rule
 * form's own dataset. The constructor lays out the panels and hangs the handlers that fill names,
 * keys, state and formula as codes are found or cleared. FormShow then reloads the benefit kinds,
 * resets the account state and opens or closes controls for the row at hand. The kind decides
 * which panels are visible, while the retention check box and the account decide which retention
 * fields are open. Before a save, AntesDeGravar hands the row and a bundle of database lookups to
 * VerificaBeneficio and aborts on the problem it returns. Refusals travel as an Abort exception,
 * so code after one doesn't run.
 */
#include "fiscal/GrupoIcmsBeneficio.h"

#include "fiscal/GrupoIcmsObservacoes.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DotAsComma.h"
#include "platform/ui/Exceptions.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using db::DataSet;

namespace {

// Gives the first column of the first row as text, or an empty string when no row is found;
// callers take the empty string as "unknown". The statement must name its single parameter :V,
// because the value is bound under that name.
QString primeiro(const QString& sql, const QVariant& v)
{
    db::Query q(u"Data_Base"_s);
    q.SQL().SetText(sql);
    q.ParamByName(u"V"_s).SetValue(v);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Bundles the lookups that the benefit checks need as functions, so a query runs when its function
// is called and not when the bundle is built. The duplicate check keeps references to the rule
// form and the dataset, so the bundle must not outlive them; the callers here use it within one
// expression.
ConsultasBeneficio consultas(TF_Grupo_Icms_Item& regra, DataSet& b)
{
    ConsultasBeneficio c;
    c.empresa = [](const QVariant& e) { return primeiro(u"SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :V"_s, e); };
    c.especie = [](const QString& e) {
        return RetornaCampo(u"KORVA_FIN.ESPECIE_TITULO"_s, u"SEQUENCIAL_ESPECIE_TITULO"_s, u"CODIGO_ESPECIE"_s, {}, e);
    };
    c.fornecedor = [](const QVariant& f) {
        return primeiro(u"SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :V"_s, f);
    };
    // One account number can bring several rows, from the current company and from companies that
    // have it as a branch. Just the first row is read, so the descending order decides: with rows
    // (active 0, visible 1), (1, 0) and (1, 1), the account counts as active and visible in
    // finance.
    c.conta = [](const QVariant& conta) {
        db::Query q(u"Data_Base"_s);
        q.SQL().SetText(u"SELECT ATIVA, VISIVEL_FINANCEIRO FROM KORVA_FIS.CONTA_CONTABIL WHERE CONTA = :V\n"
                         "   AND (CODIGO_EMPRESA = PKG_KORVA.GET_EMPRESA() OR CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA\n"
                         "        FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = PKG_KORVA.GET_EMPRESA()))\n"
                         " ORDER BY ATIVA DESC, VISIVEL_FINANCEIRO DESC"_s);
        q.ParamByName(u"V"_s).SetValue(conta);
        q.Open();
        // No row gives a default ContaFinanceiro; callers test existe first and don't rely on the
        // two flags alone.
        if (q.IsEmpty()) return ContaFinanceiro{};
        return ContaFinanceiro{true, static_cast<int>(Campo(q, "ATIVA").AsInteger()),
                               static_cast<int>(Campo(q, "VISIVEL_FINANCEIRO").AsInteger())};
    };
    // Existence is judged by the text of ATIVO, so one query answers both questions: "1" gives an
    // existing, active object, "0" an existing, inactive one, and no row gives a missing one whose
    // ativo is 0 as well.
    c.objetoCusto = [](const QVariant& o) {
        const QString a = primeiro(u"SELECT ATIVO FROM KORVA_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :V"_s, o);
        return ObjetoCustoInfo{!a.isEmpty(), a.toInt()};
    };
    c.beneficio = [](const QString& k) {
        return primeiro(u"SELECT DESCRICAO_BENEFICIO_FISCAL FROM KORVA_VEN.V_BENEFICIO_FISCAL WHERE CODIGO_BENEFICIO_FISCAL = :V"_s, k);
    };
    c.historico = [](const QVariant& h) {
        return primeiro(u"SELECT DESCRICAO FROM KORVA_FIS.HISTORICO_ICMS WHERE ID_HISTORICO_ICMS = :V"_s, h);
    };
    // Counts other benefits of the same rule and kind, leaving out the row being edited by its
    // key. For kind CP a row clashes just when state and company match too: CP for company 3 and
    // CP for company 4 can stand together, while a second ID in the same rule is a duplicate
    // whatever its company.
    c.duplicado = [&regra, &b](const QString& tipo, const QVariant& empresa, const QString& uf) {
        db::Query q(u"Data_Base"_s);
        q.SQL().SetText(u"SELECT COUNT(*) N FROM KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL\n"
                         " WHERE SEQUENCIAL_ITEM_GRUPO_ICMS = :REGRA AND BENEFICIO_FISCAL = :TIPO\n"
                         "   AND ID_GRUPO_ICMS_BENEFICIO_FISCAL <> :CHAVE\n"
                         "   AND (:TIPO <> 'CP' OR (COALESCE(UF, '') = :UF AND CODIGO_EMPRESA = :EMPRESA))"_s);
        // The rule's key is read from the rule dataset at the moment of the call, so the check
        // follows the rule that is current then.
        q.ParamByName(u"REGRA"_s).SetValue(Valor(regra.Q_Item_Grupo_Icms, "SEQUENCIAL_ITEM_GRUPO_ICMS"));
        q.ParamByName(u"TIPO"_s).SetAsString(tipo);
        q.ParamByName(u"CHAVE"_s).SetValue(Valor(b, "ID_GRUPO_ICMS_BENEFICIO_FISCAL"));
        q.ParamByName(u"UF"_s).SetAsString(uf);
        q.ParamByName(u"EMPRESA"_s).SetValue(empresa);
        q.Open();
        return Campo(q, "N").AsInteger() > 0;
    };
    return c;
}

// The width of the captions' column of every panel.
constexpr int kColunaRotulos = 190;

// Describes a percentage field. The column name doubles as the control's name, which is why later
// code finds these controls by column, as in controle(ALIQUOTA_RETENCAO); renaming one here breaks
// those lookups.
CampoTela taxa(const char16_t* rotulo, const char* campo, bool mesmaLinha = false)
{
    return {.rotulo = QString::fromUtf16(rotulo), .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Valor,
            .nome = QString::fromLatin1(campo), .largura = 90, .mesmaLinha = mesmaLinha, .sufixo = u"%"_s, .direita = true};
}

} // namespace

// Keeps references to the rule form and its benefit dataset and owns neither, so the rule form has
// to live longer than this one. A field group must be created before its handlers are set, since
// they are hung on controls looked up by name in that group.
TF_Grupo_Icms_Item_BeneficioFiscal::TF_Grupo_Icms_Item_BeneficioFiscal(TF_Grupo_Icms_Item& regra)
    : TF_DetailGrid2(&regra), Regra(regra), Qr_BeneficioFiscal(regra.Qr_BeneficioFiscal)
{
    setObjectName(u"F_Grupo_Icms_Item_BeneficioFiscal"_s);
    SetCaption(u"Detalhes Benefício Fiscal"_s);
    db::DataSource* ds = &regra.DS_BeneficioFiscal;
    // The text is set once here; the query is opened in FormShow.
    Q_Tipos.SQL().SetText(u"SELECT CODIGO_BENEFICIO_FISCAL, DESCRICAO_BENEFICIO_FISCAL FROM KORVA_VEN.V_BENEFICIO_FISCAL"
                           " ORDER BY CODIGO_BENEFICIO_FISCAL"_s);
    // Makes a panel and adds it to the form, so the order of the calls is the order on screen. A
    // title turns it into a group box; without one it gets thin margins. Both kinds receive a
    // vertical layout, and the casts to QVBoxLayout further down depend on that.
    auto painel = [this](const char* nome, const QString& titulo = {}) {
        QWidget* p = titulo.isEmpty() ? new QWidget(Client()) : new QGroupBox(titulo, Client());
        p->setObjectName(QString::fromLatin1(nome));
        auto* l = new QVBoxLayout(p);
        if (titulo.isEmpty()) l->setContentsMargins(0, 2, 0, 2);
        ClientLayout()->addWidget(p);
        return p;
    };
    auto* tipo = painel("Pnl_Tipo");
    auto* rotulo = Rotulo(tipo, u"Benefício Fiscal"_s);
    DBLookupComboBox1 = Liga(new ui::DBLookupComboBox(tipo), ds, "BENEFICIO_FISCAL", "DBLookupComboBox1");
    DBLookupComboBox1->SetListSource(&DS_Tipos);
    DBLookupComboBox1->KeyField = u"CODIGO_BENEFICIO_FISCAL"_s;
    DBLookupComboBox1->ListField = u"DESCRICAO_BENEFICIO_FISCAL"_s;
    // The dataset has to be in edit before a field is written, so it is put there first. The shown
    // text is copied into the description column to keep the row's name in step with its code, and
    // the panels then follow the new key.
    DBLookupComboBox1->OnClick = [this](QObject*) {
        if (!Editando(Qr_BeneficioFiscal)) Qr_BeneficioFiscal.Edit();
        Campo(Qr_BeneficioFiscal, "DESCRICAO_BENEFICIO_FISCAL").SetAsString(DBLookupComboBox1->currentText());
        AjustaPaineisBeneficio(DBLookupComboBox1->KeyValue().toString());
    };
    auto* linhaTipo = new QHBoxLayout;
    rotulo->setMinimumWidth(kColunaRotulos);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rotulo->setBuddy(DBLookupComboBox1);
    linhaTipo->addWidget(rotulo);
    linhaTipo->addSpacing(8);
    linhaTipo->addWidget(DBLookupComboBox1, 1);
    static_cast<QVBoxLayout*>(tipo->layout())->addLayout(linhaTipo);

    Pnl_Empresa = painel("Pnl_Empresa");
    CamposEmpresa = std::make_unique<LinhasCampos>(Pnl_Empresa, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"Edit_CodigoEmpresa"_s,
         .largura = 60,
         .codigo = {.tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_EMPRESA"_s,
                    .desconhecido = u"Empresa não cadastrada."_s,
                    .pesquisar = [] { return PesquisaCodigo5(kEmpresas, 1, 2, Operador::Contendo); }, .nomeBotao = u"SpB_Empresa"_s,
                    .nomeDescricao = u"lbl_RazaoSocial"_s}},
        {.rotulo = u"UF"_s, .campo = u"UF"_s, .tipo = TipoCampo::Exibe, .nome = u"DBText_UF"_s, .largura = 40, .mesmaLinha = true},
    });
    static_cast<QVBoxLayout*>(Pnl_Empresa->layout())->addLayout(CamposEmpresa->layout());
    auto* empresa = CamposEmpresa->codificado(u"Edit_CodigoEmpresa"_s);
    // Fills what depends on the company, in a fixed order: the name, the state read from the
    // company's record, then the formula, which needs that state. A company with no state leaves
    // UF null instead of an empty text.
    empresa->AoEncontrar = [this](CampoCodificado& c) {
        Campo(Qr_BeneficioFiscal, "RAZAO_SOCIAL").SetAsString(c.Descricao->Caption());
        const QString uf = primeiro(u"SELECT UF FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :V"_s, Valor(Qr_BeneficioFiscal, "CODIGO_EMPRESA"));
        Campo(Qr_BeneficioFiscal, "UF").SetValue(uf.isEmpty() ? QVariant() : QVariant(uf));
        // The database package works out the formula from the benefit kind and the state together,
        // so the kind must already be in the row when the company is found.
        db::Query f(u"Data_Base"_s);
        f.SQL().SetText(u"SELECT TRIM(PKG_GRUPO_ICMS_BENEFICIOFISCAL.FORMULA_BENEFICIO(:K, :U)) F FROM DUAL"_s);
        f.ParamByName(u"K"_s).SetValue(Valor(Qr_BeneficioFiscal, "BENEFICIO_FISCAL"));
        f.ParamByName(u"U"_s).SetAsString(uf);
        f.Open();
        Campo(Qr_BeneficioFiscal, "FORMULA").SetAsString(Campo(f, "F").AsString());
        // A benefit the rule already has for the company and state is told at once; the save refuses it.
        const QString beneficio = Campo(Qr_BeneficioFiscal, "BENEFICIO_FISCAL").AsString();
        if (consultas(Regra, Qr_BeneficioFiscal).duplicado(beneficio, Valor(Qr_BeneficioFiscal, "CODIGO_EMPRESA"), uf))
            ui::Dialogs::MessageDlg(MensagemBeneficioDuplicado(Campo(Regra.Q_Item_Grupo_Icms, "NOME").AsString(),
                                                               DBLookupComboBox1->currentText(), true, c.Descricao->Caption(), uf),
                                    ui::MsgDlgType::Warning, ui::mbOK);
    };
    // Name, state and formula were derived from the company, so they go with it; left behind, they
    // would describe a company no longer chosen.
    empresa->AoLimpar = [this](CampoCodificado&) {
        for (const char* c : {"RAZAO_SOCIAL", "UF", "FORMULA"}) Campo(Qr_BeneficioFiscal, c).Clear();
    };

    Pnl_PossuiResolucao = painel("Pnl_PossuiResolucao");
    CamposResolucao = std::make_unique<LinhasCampos>(Pnl_PossuiResolucao, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Possui Resolução SEFAZ nº 33"_s, .campo = u"POSSUI_RESOLUCAO_SEFAZ_33"_s, .tipo = TipoCampo::Marca,
         .nome = u"CkB_PossuiResolucao"_s, .valores = {u"1"_s, u"0"_s}},
        taxa(u"Redução", "REDUCAO_BENEFICIO_FISCAL", true), taxa(u"Alíquota", "ALIQUOTA_BENEFICIO_FISCAL", true)});
    static_cast<QVBoxLayout*>(Pnl_PossuiResolucao->layout())->addLayout(CamposResolucao->layout());
    // The reduction isn't typed: it is copied from the rule or set to zero by the check box
    // handler below, so its control stays disabled.
    CamposResolucao->controle(u"REDUCAO_BENEFICIO_FISCAL"_s)->setEnabled(false);
    // Ticking takes the reduction from the rule each time but fills the rate just when it is null,
    // so a typed rate survives. With a rule at rate 18 and reduction 10 and a typed rate of 4,
    // ticking leaves 4 and sets 10; unticking sets the reduction to 0 and still leaves 4. Outside
    // edit nothing changes.
    CamposResolucao->get<ui::DBCheckBox>("CkB_PossuiResolucao")->OnClick = [this](QObject*) {
        db::Query& b = Qr_BeneficioFiscal;
        if (!Editando(b)) return;
        if (Campo(b, "POSSUI_RESOLUCAO_SEFAZ_33").AsInteger() == 1) {
            if (Campo(b, "ALIQUOTA_BENEFICIO_FISCAL").IsNull())
                Campo(b, "ALIQUOTA_BENEFICIO_FISCAL").SetValue(Valor(Regra.Q_Item_Grupo_Icms, "ALIQUOTA"));
            Campo(b, "REDUCAO_BENEFICIO_FISCAL").SetValue(Valor(Regra.Q_Item_Grupo_Icms, "REDUCAO"));
        } else {
            Campo(b, "REDUCAO_BENEFICIO_FISCAL").SetAsInteger(0);
        }
    };

    Pnl_Aliquota = painel("Pnl_Aliquota");
    CamposAliquota = std::make_unique<LinhasCampos>(Pnl_Aliquota, ds, std::initializer_list<CampoTela>{
        taxa(u"Alíquota", "ALIQUOTA_CREDITO_PRESUMIDO")});
    static_cast<QVBoxLayout*>(Pnl_Aliquota->layout())->addLayout(CamposAliquota->layout());

    Pnl_Descreto = painel("Pnl_Descreto");
    CamposDecreto = std::make_unique<LinhasCampos>(Pnl_Descreto, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Decreto"_s, .campo = u"DECRETO"_s, .nome = u"DECRETO"_s, .tamanho = 200},
        taxa(u"Alíquota Custo ICMS", "ALIQUOTA_CUSTO_ICMS"),
        {.rotulo = u"Fórmula para Cálculo"_s, .campo = u"FORMULA"_s, .tipo = TipoCampo::Exibe, .nome = u"DBText_Formula"_s},
    });
    static_cast<QVBoxLayout*>(Pnl_Descreto->layout())->addLayout(CamposDecreto->layout());

    // The reference fields here are known by their control names, DBEdit12 to DBEdit16. The
    // handlers below, FormShow, HabilitaRetencao and PreencheContaRetencao look them up by those
    // names, so a rename has to be made in all of these places.
    Pnl_GeraTitulo = painel("Pnl_GeraTitulo");
    CamposRetencao = std::make_unique<LinhasCampos>(Pnl_GeraTitulo, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Gera Título Pagar Retenção"_s, .campo = u"GERAR_TITULO_PAGAR_RETENCAO"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox1"_s, .valores = {u"1"_s, u"0"_s}},
        taxa(u"Alíquota Retenção", "ALIQUOTA_RETENCAO", true),
        referencia(u"Empresa Local", "EMPRESA_LOCAL_RETENCAO", "DBEdit12", "B_EmpresaLocal",
                   {.tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_EMPRESA"_s,
                    .pesquisar = [] { return PesquisaCodigo5(kEmpresas, 1, 2, Operador::Contendo); }}),
        referencia(u"Espécie", "CODIGO_ESPECIE", "DBEdit13", "B_Especie",
                   {.tabela = u"KORVA_FIN.ESPECIE_TITULO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_ESPECIE"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(u"SELECT CODIGO_ESPECIE \"Código Espécie\", DESCRICAO \"Descrição\""
                                                " FROM KORVA_FIN.ESPECIE_TITULO ORDER BY 2"_s,
                                               1, 2, Operador::Contendo);
                    }},
                   Caixa::Maiusculas),
        referencia(u"Fornecedor", "FORNECEDOR_RETENCAO", "DBEdit14", "B_Fornecedor",
                   {.tabela = u"KORVA_MAT.FORNECEDOR"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_FORNECEDOR"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(u"SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome do Fornecedor\""
                                                " FROM KORVA_MAT.FORNECEDOR ORDER BY 2"_s,
                                               1, 2, Operador::Contendo);
                    }}),
        referencia(u"Conta Contábil", "CONTA", "DBEdit15", "B_ContaContabil",
                   {.busca = [](const QVariant& conta) { return ContaRetencaoPorNumero(conta).descricao; },
                    .pesquisar = [] { return PesquisaCodigo5(kContasRetencao + u" ORDER BY 2"_s, 2, 2, Operador::Contendo); }},
                   Caixa::Normal, 100),
        referencia(u"Objeto Custo", "OBJETO_CUSTO_RETENCAO", "DBEdit16", "B_Objeto_Custo",
                   {.tabela = u"KORVA_GER.OBJETO_CUSTO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_OBJETO_CUSTO"_s,
                    .pesquisar = [this] { return pesquisaObjetoCusto(); }}),
    });
    static_cast<QVBoxLayout*>(Pnl_GeraTitulo->layout())->addLayout(CamposRetencao->layout());
    // Each reference's name beside it; an unknown one is refused with its message, the code kept.
    const struct { const char* edit; const char* coluna; const char16_t* desconhecido; } referencias[] = {
        {"DBEdit12", "NOME_EMPRESA", u"Empresa Local não cadastrada."},
        {"DBEdit13", "NOME_ESPECIE", u"Espécie não cadastrada."},
        {"DBEdit14", "NOME_FORNECEDOR", u"Fornecedor não cadastrado."},
        {"DBEdit16", "NOME_OBJ_CUSTO", u"Objeto de Custo não cadastrado!"}};
    // Gives four references the same pair of handlers. The account, DBEdit15, isn't in the table
    // because it has its own checks below. The texts are captured by value, since the handlers run
    // long after this loop's variables are gone.
    for (const auto& r : referencias) {
        const QString coluna = QString::fromLatin1(r.coluna), desconhecido = QString::fromUtf16(r.desconhecido);
        const bool especie = qstrcmp(r.edit, "DBEdit13") == 0;
        auto* c = CamposRetencao->codificado(QString::fromLatin1(r.edit));
        // An empty description means the code is unknown. The name column is set to null before
        // the refusal, so the abort can't leave the previous reference's name beside the new code.
        c->AoEncontrar = [this, coluna, desconhecido, especie](CampoCodificado& cc) {
            db::Query& b = Qr_BeneficioFiscal;
            const QString nome = cc.Descricao->Caption();
            if (Editando(b)) {
                Campo(b, coluna.toLatin1().constData()).SetValue(nome.isEmpty() ? QVariant() : QVariant(nome));
                // The species is kept twice in the row: CODIGO_ESPECIE is the code the user types,
                // ESPECIE_RETENCAO the sequential key looked up from it. Both must change
                // together, so an unknown code nulls the key.
                if (especie)
                    Campo(b, "ESPECIE_RETENCAO").SetValue(nome.isEmpty() ? QVariant() : consultas(Regra, b).especie(cc.Edit->Text().trimmed()));
            }
            if (nome.isEmpty()) recusaReferencia(cc, desconhecido);
        };
        // Clears the name, and for the species the looked-up key as well, so an emptied code
        // leaves nothing derived from it.
        c->AoLimpar = [this, coluna, especie](CampoCodificado&) {
            db::Query& b = Qr_BeneficioFiscal;
            if (!Editando(b)) return;
            Campo(b, coluna.toLatin1().constData()).Clear();
            if (especie) Campo(b, "ESPECIE_RETENCAO").Clear();
        };
    }
    // An inactive cost object is refused too.
    auto* objeto = CamposRetencao->codificado(u"DBEdit16"_s);
    // Copies the handler set in the loop before replacing it, so the new one can run it first. An
    // unknown object aborts inside that first handler, which means the activity test below is
    // reached with an object that exists.
    const auto objetoEncontrado = objeto->AoEncontrar;
    objeto->AoEncontrar = [this, objetoEncontrado](CampoCodificado& cc) {
        objetoEncontrado(cc);
        if (consultas(Regra, Qr_BeneficioFiscal).objetoCusto(Valor(Qr_BeneficioFiscal, "OBJETO_CUSTO_RETENCAO")).ativo == 0)
            recusaReferencia(cc, u"Objeto de Custo não está Ativo!"_s);
    };
    // The account: its key and cost object, then an inactive or non-finance one is refused.
    auto* conta = CamposRetencao->codificado(u"DBEdit15"_s);
    // With the unified chart of accounts the row's account data is filled first, because that step
    // can change the fields read afterwards. The checks then run in order, and since a refusal
    // throws, one message appears at most: an active account with visibility 0 passes the first
    // test and is stopped by the second.
    conta->AoEncontrar = [this](CampoCodificado& cc) {
        db::Query& b = Qr_BeneficioFiscal;
        if (V_PlanoContasUnificado == 1) PreencheContaRetencao(Campo(b, "CONTA").AsFloat());
        const ContaFinanceiro a = consultas(Regra, b).conta(Valor(b, "CONTA"));
        const QString nome = cc.Descricao->Caption();
        if (Editando(b)) Campo(b, "NOME_CONTA_CONTABIL").SetValue(nome.isEmpty() ? QVariant() : QVariant(nome));
        // A missing account gets the same message as an inactive one. The name written just above
        // is cleared again by the refusal, because its column is passed along.
        if (!a.existe || a.ativa == 0) recusaReferencia(cc, u"Conta Desativada!!"_s, "NOME_CONTA_CONTABIL");
        if (a.visivelFinanceiro == 0) recusaReferencia(cc, u"Conta não permitida para Financeiro!!"_s, "NOME_CONTA_CONTABIL");
    };
    conta->AoLimpar = [this](CampoCodificado&) {
        if (Editando(Qr_BeneficioFiscal)) Campo(Qr_BeneficioFiscal, "NOME_CONTA_CONTABIL").Clear();
    };
    // The controls are opened or closed even outside edit, so that they match the box; the row
    // itself is changed only while it is being edited.
    CamposRetencao->get<ui::DBCheckBox>("DBCheckBox1")->OnClick = [this](QObject*) {
        const bool on = Campo(Qr_BeneficioFiscal, "GERAR_TITULO_PAGAR_RETENCAO").AsInteger() == 1;
        HabilitaRetencao(on);
        if (on || !Editando(Qr_BeneficioFiscal)) return;
        Campo(Qr_BeneficioFiscal, "ALIQUOTA_RETENCAO").SetAsInteger(0);
        // Switching the retention off empties the typed codes together with their names and
        // looked-up keys. A column that holds retention data and is added later belongs in this
        // list too, or its value would stay in a benefit without retention.
        for (const char* c : {"EMPRESA_LOCAL_RETENCAO", "NOME_EMPRESA", "ESPECIE_RETENCAO", "CODIGO_ESPECIE", "NOME_ESPECIE",
                              "FORNECEDOR_RETENCAO", "NOME_FORNECEDOR", "CONTA", "NOME_CONTA_CONTABIL", "OBJETO_CUSTO_RETENCAO",
                              "NOME_OBJ_CUSTO", "CONTA_CONTABIL_RETENCAO"})
            Campo(Qr_BeneficioFiscal, c).Clear();
    };

    Pnl_ApuracaoEFD = painel("Pnl_ApuracaoEFD", u"Apuração e EFD"_s);
    // The history code is set up to be cleared when it is unknown, unlike the retention references
    // above, which keep the code and refuse it.
    CamposEfd = std::make_unique<LinhasCampos>(Pnl_ApuracaoEFD, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Código Ajuste Doc. Fiscal"_s, .campo = u"CODIGO_AJUSTE"_s, .nome = u"CODIGO_AJUSTE"_s, .largura = 120,
         .tamanho = 20},
        {.rotulo = u"Histórico"_s, .campo = u"ID_HISTORICO_ICMS"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s, .largura = 60,
         .codigo = {.tabela = u"KORVA_FIS.HISTORICO_ICMS"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_HISTORICO_ICMS"_s,
                    .desconhecido = u"Histórico não cadastrado."_s, .seDesconhecido = SeDesconhecido::Limpa,
                    .pesquisar = [] {
                        return PesquisaCodigo5(u"SELECT ID_HISTORICO_ICMS \"Código Histórico\", DESCRICAO \"Descrição\",\n"
                                                "       CASE TIPO WHEN 'E' THEN 'Dedução' WHEN 'D' THEN 'Débito' ELSE 'Crédito' END \"Tipo\",\n"
                                                "       CASE ESTORNO WHEN 1 THEN 'Sim' ELSE 'Não' END \"Estorno\","
                                                " CODIGO_SUBITEM \"Código SubItem\",\n"
                                                "       FUNDAMENTACAO_LEGAL \"Fundamentação Legal\"\n"
                                                "  FROM KORVA_FIS.HISTORICO_ICMS ORDER BY 2"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"B_HistoricoEFD"_s, .nomeDescricao = u"lbl_Historico"_s}},
        {.rotulo = u"Código Ajuste Apuração ICMS"_s, .campo = u"CODIGO_AJUSTE_APURACAO"_s, .nome = u"CODIGO_AJUSTE_APURACAO"_s,
         .largura = 120, .tamanho = 20},
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo1"_s, .tamanho = 4000},
    });
    static_cast<QVBoxLayout*>(Pnl_ApuracaoEFD->layout())->addLayout(CamposEfd->layout());
    // Keeps the history's description in the row beside its key.
    CamposEfd->codificado(u"DBEdit2"_s)->AoEncontrar = [this](CampoCodificado& c) {
        Campo(Qr_BeneficioFiscal, "HISTORICO_ICMS").SetAsString(c.Descricao->Caption());
    };
    B_Substituicao = Botao(Pnl_ApuracaoEFD, u"B_Substituicao"_s, u"Campos de Substituição (F3)"_s, {}, 180);
    B_ObservacoesAnteriores = Botao(Pnl_ApuracaoEFD, u"B_ObservacoesAnteriores"_s, u"Incluir Observações Anteriores"_s, {}, 180);
    auto* botoesEfd = new QHBoxLayout;
    botoesEfd->addStretch(1);
    botoesEfd->addWidget(B_Substituicao);
    botoesEfd->addWidget(B_ObservacoesAnteriores);
    static_cast<QVBoxLayout*>(Pnl_ApuracaoEFD->layout())->addLayout(botoesEfd);
    B_Substituicao->OnClick = [this](QObject*) { InsereCampoSubstituicao(); };
    B_ObservacoesAnteriores->OnClick = [this](QObject*) { IncluiObservacoesAnteriores(); };
    // F3 in the observation lists the substitution fields.
    CamposEfd->get<ui::DBMemo>("DBMemo1")->installEventFilter(this);
    ClientLayout()->addStretch(1);
    // Applies to the percentage fields alone, picked out by their control type. The company and
    // EFD groups are left out because they hold no such field.
    for (const auto* c : {CamposResolucao.get(), CamposAliquota.get(), CamposDecreto.get(), CamposRetencao.get()})
        for (QWidget* w : c->ordem())
            if (qobject_cast<ui::DBCurrencyEdit*>(w)) ui::DotAsComma(w);
    // One caption column through the panels, so the fields line up.
    for (const auto* c : {CamposEmpresa.get(), CamposResolucao.get(), CamposAliquota.get(), CamposDecreto.get(),
                          CamposRetencao.get(), CamposEfd.get()})
        c->layout()->setColumnMinimumWidth(0, kColunaRotulos);
    CamposEfd->controle(u"DBMemo1"_s)->setFixedHeight(84);
    FirstTabField = DBLookupComboBox1;
    resize(760, 638);
}

// Lets the user pick one of the substitution fields that belong to the current benefit kind and
// puts it into the observation. It is reached from the button and from F3. The focus goes to the
// memo first, so that typing can go on there after the search.
void TF_Grupo_Icms_Item_BeneficioFiscal::InsereCampoSubstituicao()
{
    auto* memo = CamposEfd->get<ui::DBMemo>("DBMemo1");
    memo->setFocus(Qt::OtherFocusReason);
    db::Query& b = Qr_BeneficioFiscal;
    auto* p = F_PesquisaGlobal;
    // The search form is a shared global one, so its query is closed and its text, result column
    // and search mode are set anew before it opens.
    p->Query.Close();
    p->Query.SQL().SetText(u"SELECT CAMPO \"Campo\", SIGNIFICADO \"Significado\"\n"
                            "  FROM PKG_GRUPO_ICMS_BENEFICIOFISCAL.PPL_VARIAVEIS_DADOS_INF_EFD()\n"
                            " WHERE BENEFICIO_FISCAL = :beneficio ORDER BY 1"_s);
    p->Query.ParamByName(u"beneficio"_s).SetAsString(Campo(b, "BENEFICIO_FISCAL").AsString());
    p->ResultField = 1;
    p->WordSearch = false;
    const QVariant campo = p->Open();
    // Leaving the search without a choice returns before the dataset is touched, so a cancelled
    // search doesn't put the row in edit.
    if (campo.isNull() || campo.toString().isEmpty()) return;
    if (!Editando(b)) b.Edit();
    // The chosen field replaces the selection at the cursor.
    memo->insertPlainText(campo.toString());
}

// Opens the earlier observations for this benefit kind, passing the current row's key and the
// dataset being edited. The list is loaded before the dialog is shown, and the guard frees the
// dialog when the method ends, even through an exception.
void TF_Grupo_Icms_Item_BeneficioFiscal::IncluiObservacoesAnteriores()
{
    auto* f = ui::Form::Create<TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais>(this, Qr_BeneficioFiscal);
    ui::FreeAtExit libera(f);
    f->AbreObservacoes(Campo(Qr_BeneficioFiscal, "BENEFICIO_FISCAL").AsString(),
                       Valor(Qr_BeneficioFiscal, "ID_GRUPO_ICMS_BENEFICIO_FISCAL"));
    f->ShowModal();
}

// Handles F3 in the observation memo and reports it as consumed, so the memo doesn't see the key;
// other events go on to the base class.
bool TF_Grupo_Icms_Item_BeneficioFiscal::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3
        && watched == CamposEfd->controle(u"DBMemo1"_s)) {
        // The call is wrapped because an exception, such as an Abort, must not escape from an
        // event filter into Qt's event loop.
        ui::guarded([this] { InsereCampoSubstituicao(); });
        return true;
    }
    return TF_DetailGrid2::eventFilter(watched, e);
}

// Prepares the form for the current row. The account state is reset before the controls are set,
// because HabilitaRetencao reads objetoLivre_ and would otherwise use what the previous row left
// there.
void TF_Grupo_Icms_Item_BeneficioFiscal::FormShow()
{
    // Closing first makes the open read the list again, so kinds added since the last showing
    // appear.
    Q_Tipos.Close();
    Q_Tipos.Open();
    FirstTabField = DBLookupComboBox1;
    TF_DetailGrid2::FormShow();
    V_PossuiObjetoCusto = 0;
    V_CodigoContaContabil = 0;
    V_PlanoContasUnificado = ParametroSistema(u"PLANO_CONTAS_UNIFICADO"_s).toInt();
    objetoLivre_ = true;
    HabilitaRetencao(Campo(Qr_BeneficioFiscal, "GERAR_TITULO_PAGAR_RETENCAO").AsInteger() == 1);
    // Kind and company are fixed once a benefit exists.
    const bool novo = Qr_BeneficioFiscal.State() == db::DataSetState::Insert;
    DBLookupComboBox1->setEnabled(novo);
    CamposEmpresa->codificado(u"Edit_CodigoEmpresa"_s)->Edit->setEnabled(novo);
    CamposEmpresa->codificado(u"Edit_CodigoEmpresa"_s)->Botao->setEnabled(novo);
    CamposEmpresa->codificado(u"Edit_CodigoEmpresa"_s)->Atualiza();
    CamposEfd->codificado(u"DBEdit2"_s)->Atualiza();
    for (const char* c : {"DBEdit12", "DBEdit13", "DBEdit14", "DBEdit15", "DBEdit16"})
        CamposRetencao->codificado(QString::fromLatin1(c))->Atualiza();
    // For a saved benefit with an account key, the account is read again to learn whether its cost
    // object is free, which the reset above had assumed. This comes after HabilitaRetencao, so
    // that its result for the cost object stands. It also puts the dataset in edit if it wasn't.
    if (!novo && Regra.Grupo.plano_contas_unificado == 1 && Campo(Qr_BeneficioFiscal, "CONTA_CONTABIL_RETENCAO").AsFloat() > 0)
        PreencheContaRetencao(Campo(Qr_BeneficioFiscal, "CONTA").AsFloat());
    AjustaPaineisBeneficio(Campo(Qr_BeneficioFiscal, "BENEFICIO_FISCAL").AsString());
}

// Kind ID shows the resolution panel and hides company, rate, decree and retention; another kind,
// or none yet, does the reverse. The kind and EFD panels aren't touched. The height follows, 400
// for ID and 638 otherwise, while the width the user chose is kept.
void TF_Grupo_Icms_Item_BeneficioFiscal::AjustaPaineisBeneficio(const QString& tipo)
{
    const bool id = tipo == u"ID"_s;
    Pnl_PossuiResolucao->setVisible(id);
    for (QWidget* p : {Pnl_Empresa, Pnl_Aliquota, Pnl_Descreto, Pnl_GeraTitulo}) p->setVisible(!id);
    resize(width(), id ? 400 : 638);
}

// Opens or closes the retention rate and the five references with their search buttons. The cost
// object has a second condition: with on true and objetoLivre_ false, the other four open and
// DBEdit16 stays closed. With on false they are all closed.
void TF_Grupo_Icms_Item_BeneficioFiscal::HabilitaRetencao(bool on)
{
    Habilita(CamposRetencao->controle(u"ALIQUOTA_RETENCAO"_s), on);
    for (const char* c : {"DBEdit12", "DBEdit13", "DBEdit14", "DBEdit15", "DBEdit16"}) {
        CampoCodificado* r = CamposRetencao->codificado(QString::fromLatin1(c));
        const bool livre = on && (qstrcmp(c, "DBEdit16") != 0 || objetoLivre_);
        Habilita(r->Edit, livre);
        r->Botao->setEnabled(livre);
    }
}

// Refuses a reference and doesn't return: it ends by throwing, and callers count on that to skip
// their remaining steps. The message comes before the focus, so the cursor lands in the refused
// field once the message is closed. A name column is passed when the caller has not nulled it
// already.
void TF_Grupo_Icms_Item_BeneficioFiscal::recusaReferencia(CampoCodificado& c, const QString& mensagem, const char* nome)
{
    if (nome && Editando(Qr_BeneficioFiscal)) Campo(Qr_BeneficioFiscal, nome).Clear();
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Warning, ui::mbOK);
    c.Edit->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

// Reads the account, decides what follows for the cost object and writes that decision into the
// row, which must be in edit by then. The two V_ values it stores are used later by
// pesquisaObjetoCusto, so they describe the account last passed in here.
void TF_Grupo_Icms_Item_BeneficioFiscal::PreencheContaRetencao(double conta)
{
    db::Query& b = Qr_BeneficioFiscal;
    if (!Editando(b)) b.Edit();
    const ContaRetencao c = LeContaRetencao(conta);
    V_PossuiObjetoCusto = c.possuiObjetoCusto;
    V_CodigoContaContabil = c.codigoContaContabil;
    const DecisaoConta d = DecideContaRetencao(conta, c);
    LinhaDataSet linha(b);
    AplicaContaRetencao(linha, d);
    objetoLivre_ = d.objeto == ObjetoCusto::Livre;
    CampoCodificado* objeto = CamposRetencao->codificado(u"DBEdit16"_s);
    // Refreshes the cost object's control after the row was changed, so the screen shows the
    // object now in the row.
    objeto->Atualiza();
    // The same rule as in HabilitaRetencao, applied to this one field: the account must leave the
    // object free and the retention must be switched on.
    const bool livre = objetoLivre_ && Campo(b, "GERAR_TITULO_PAGAR_RETENCAO").AsInteger() == 1;
    Habilita(objeto->Edit, livre);
    objeto->Botao->setEnabled(livre);
}

// Searches the active cost objects. With the unified chart the account is read again first, so
// that the count and key used below belong to the account now in the row.
QVariant TF_Grupo_Icms_Item_BeneficioFiscal::pesquisaObjetoCusto()
{
    if (V_PlanoContasUnificado == 1) PreencheContaRetencao(Campo(Qr_BeneficioFiscal, "CONTA").AsFloat());
    // The list is narrowed to the account's own objects when it has more than one: a count of 2
    // gives the joined list, while 0 or 1 falls through to the full list of active objects. Both
    // statements put the description first and the code second, so the column numbers passed must
    // change if that order does.
    if (V_PlanoContasUnificado == 1 && V_PossuiObjetoCusto > 1)
        return PesquisaCodigo5(u"SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O\n"
                                "  JOIN KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C ON C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
                                " WHERE O.ATIVO = 1 AND C.CODIGO_CONTA_CONTABIL = "_s +
                                    QString::number(V_CodigoContaContabil.toLongLong()) + u" ORDER BY 1"_s,
                               2, 2, Operador::Contendo);
    return PesquisaCodigo5(u"SELECT DESCRICAO \"Descrição\", CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO"
                            " WHERE ATIVO = 1 ORDER BY 1"_s,
                           2, 2, Operador::Contendo);
}

// Last check before the row is written. Without a problem it simply returns and the save goes on;
// otherwise it shows the message, takes the user to the field concerned and aborts, which keeps
// the row from being saved.
void TF_Grupo_Icms_Item_BeneficioFiscal::AntesDeGravar(DataSet& q)
{
    LinhaDataSet b(q);
    const auto r = VerificaBeneficio(b, Regra.Grupo.utiliza_credito_presumido, Campo(Regra.Q_Item_Grupo_Icms, "NOME").AsString(),
                                     consultas(Regra, q));
    if (!r) return;
    ui::Dialogs::MessageDlg(r->mensagem, r->tipo, ui::mbOK);
    // The check names a column, not a control, so the bound controls of the groups are searched
    // for that column, ignoring case.
    for (const auto* c : {CamposEmpresa.get(), CamposAliquota.get(), CamposDecreto.get(), CamposRetencao.get(), CamposEfd.get(),
                          CamposResolucao.get()})
        for (QWidget* w : c->ordem())
            if (auto* d = dynamic_cast<ui::DataAware*>(w); d && d->DataField().compare(r->campo, Qt::CaseInsensitive) == 0) {
                // A control on a panel hidden for this kind, or one closed by HabilitaRetencao,
                // can't take the focus; the message alone then tells the user what is wrong.
                if (w->isVisible() && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
            }
    throw platform::Abort();
}

} // namespace korva::fiscal
