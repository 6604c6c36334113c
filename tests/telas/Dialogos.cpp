/*
 * Builds the table of dialogs that the window-size test cannot reach by opening screens alone,
 * each entry pairing a dialog's class name with its owner's class name and a function that
 * produces it. Small templates turn a pair of classes into an entry, and they differ in what they
 * hand to the dialog's constructor and in who frees the result. Building the table creates no
 * form; a form appears only when an entry's function is called with a live owner. JanelasTest
 * looks entries up by owner name as it measures each form, then recurses into what it gets, so a
 * dialog may itself own further entries.
 */
#include "tests/telas/Telas.h"

#include "fiscal/ClassificacaoFiscal.h"
#include "fiscal/ClassificacaoFiscalAtualizaNcm.h"
#include "fiscal/ClassificacaoFiscalCest.h"
#include "fiscal/ClassificacaoFiscalDetalheGeracaoFCP.h"
#include "fiscal/Grupo.h"
#include "fiscal/GrupoConsumo.h"
#include "fiscal/GrupoIcms.h"
#include "fiscal/GrupoIcmsBeneficio.h"
#include "fiscal/GrupoIcmsItem.h"
#include "fiscal/GrupoIcmsObservacoes.h"
#include "fiscal/GrupoUsuario.h"
#include "framework/FiltroGlobal.h"
#include "framework/LoginConfirmacao.h"
#include "framework/PesquisaGlobal.h"
#include "framework/PesquisaGlobal5Report.h"
#include "integration/Cep.h"
#include "integration/Sefaz.h"
#include "materials/Almoxarifado.h"
#include "materials/CopiarMateriais.h"
#include "materials/Material.h"
#include "materials/MaterialDetalhe.h"
#include "materials/MaterialDetalheDialogos.h"
#include "materials/MotivoBloqueio.h"
#include "materials/ProdutoDetalhe.h"
#include "module/Erro.h"
#include "partners/agents/Entidade2Representante.h"
#include "partners/carriers/Entidade2Transportadora.h"
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "partners/customers/Entidade2ClienteRegistros.h"
#include "partners/customers/SimuladorCredito.h"
#include "partners/customers/SolicitaAlteracaoLimiteCredito.h"
#include "partners/registry/CepCadastro.h"
#include "partners/registry/Entidade2.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "partners/registry/HistoricoEntidade.h"
#include "partners/registry/PreCadastro.h"
#include "partners/staff/Entidade2Funcionario.h"
#include "partners/staff/Entidade2FuncionarioDialogos.h"
#include "partners/suppliers/Entidade2Fornecedor.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/CompraDiretaAdicionaGrade.h"
#include "purchasing/CompraDiretaAdicionar.h"
#include "purchasing/CompraDiretaDetalhes.h"
#include "purchasing/CompraDiretaMaterialFornecedor.h"
#include "purchasing/CompraDiretaOrdemDialogo.h"
#include "purchasing/CompraDiretaPagamento.h"
#include "purchasing/CompraDiretaParametros.h"
#include "purchasing/DistribuicaoUtilizacao.h"
#include "purchasing/OcorrenciaMensagem.h"
#include "purchasing/OrdemCompraEdicao.h"
#include "purchasing/OrdemCompraEdicaoItem.h"
#include "purchasing/OrdemCompraEdicaoItemGrade.h"
#include "purchasing/PesquisaPreco.h"
#include "purchasing/PesquisaPrecoCopia.h"
#include "purchasing/PesquisaPrecoItem.h"
#include "purchasing/TestarFatorConversao.h"

#include <QMetaObject>

namespace korva::test {

namespace ui = korva::platform::ui;
using namespace Qt::StringLiterals;
using namespace korva::fiscal;
using namespace korva::framework;
using namespace korva::integration;
using namespace korva::materials;
using namespace korva::partners;
using namespace korva::purchasing;

namespace {

// The class needs its own Q_OBJECT macro: without it staticMetaObject is the one inherited from
// the base, and the entry would carry the base's name.
template <class T>
QString nome()
{
    // The meta-object gives the name with its namespaces, while the tests compare bare class
    // names, including those read from class declarations in the sources.
    const QString n = QString::fromLatin1(T::staticMetaObject.className());
    // Keeps what follows the last colon: in korva::module::TF_Erro that colon is at index 14, so
    // the name starts at 15 and TF_Erro remains. With no colon lastIndexOf returns -1, the start
    // becomes 0 and the whole name is kept.
    return n.mid(n.lastIndexOf(u':') + 1);
}

// Made by the command of an owner of class O, given the owner as its
// constructor takes it (a reference or a pointer).
template <class D, class O>
Dialogo porReferencia()
{
    // The order is dialog, owner, function. The lambda captures nothing, since D and O are fixed
    // by the template, so the entry stays usable after this call returns.
    return {nome<D>(), nome<O>(), [](ui::Form& o) -> ui::Form* {
                // The function receives a plain form because entries for different owners share
                // one list; the cast recovers the owner's type and gives null for a form of
                // another class.
                O* dono = qobject_cast<O*>(&o);
                // A null result is not skipped silently: percorre adds the dialog to naoFeitos,
                // and the test fails with its name.
                return dono ? ui::Form::Create<D>(*dono) : nullptr;
            }};
}
// Separate from porReferencia because Create is given the owner's address here rather than the
// owner itself. Choose between the two by the parameter the dialog's constructor declares.
template <class D, class O>
Dialogo porPonteiro()
{
    // Has the same contract as the reference variant: the caller gets a new form and must free it,
    // or gets null when the form passed is not an O.
    return {nome<D>(), nome<O>(), [](ui::Form& o) -> ui::Form* {
                O* dono = qobject_cast<O*>(&o);
                return dono ? ui::Form::Create<D>(dono) : nullptr;
            }};
}
// Made with no owner by a command of a form of class O.
template <class D, class O>
Dialogo semDono()
{
    // O serves only as the name under which the entry is found. The form passed in is ignored, so
    // there is no cast that could yield null, and the new dialog is the caller's to free.
    return {nome<D>(), nome<O>(), [](ui::Form&) -> ui::Form* { return ui::Form::Create<D>(); }};
}
// Made with whatever the owner of class O gives it.
template <class D, class O, class F>
Dialogo com(F&& cria)
{
    // The callable is moved or copied into the closure, because the entry outlives this call and a
    // reference to the argument would dangle. D supplies only the name: nothing checks that the
    // callable returns a D, and a mismatch would be measured under the real class while D stayed
    // unmeasured.
    return {nome<D>(), nome<O>(), [cria = std::forward<F>(cria)](ui::Form& o) -> ui::Form* {
                // Casting here lets each callable take a typed owner and reach its members without
                // checking for null itself.
                O* dono = qobject_cast<O*>(&o);
                return dono ? cria(*dono) : nullptr;
            }};
}
// Held by the owner of class O, made with it but not as its child: measured, not freed.
template <class D, class O, class F>
Dialogo doDono(F&& acha)
{
    // Reuses the cast and naming of com, but the callable looks up a form the owner already has
    // instead of creating one. If the owner's pointer is null, that null is passed on and reported
    // like a dialog that could not be made.
    Dialogo d = com<D, O>(std::forward<F>(acha));
    // Tells percorre to leave out its Free call after measuring; otherwise the owner would be left
    // with a pointer to a destroyed form.
    d.doDono = true;
    return d;
}
// The module's own forms, made as it loads (and by no form).
template <class D>
Dialogo doModulo()
{
    // The empty owner name keeps the entry out of the walk over owners, as it equals no form's
    // class name. The test picks these entries out afterwards with dono.isEmpty() and passes the
    // hub, which is ignored here.
    return {nome<D>(), QString(), [](ui::Form&) -> ui::Form* { return ui::Form::Create<D>(); }};
}

} // namespace

// The position of an entry does not matter, because percorre scans the whole list for each form it
// measures. TF_Grupo_Icms_Detalhe, for example, leads to TF_Grupo_Icms_Item, then to its
// BeneficioFiscal dialog and on to DadosAdicionais, each kept alive while the next is made from
// it. An entry whose owner is never measured is never called, and its class then shows up in the
// test as not measured.
std::vector<Dialogo> DialogosDeUso()
{
    // A vector copies its elements out of a braced list, so whatever a callable captures must be
    // copyable.
    return {
        // The module's searches, filters and error form.
        doModulo<TF_PesquisaGlobal>(),
        doModulo<TF_PesquisaGlobal2>(),
        doModulo<TF_PesquisaGlobal5>(),
        doModulo<TF_PesquisaGlobal5Report>(),
        doModulo<TF_FiltroGlobal>(),
        doModulo<TF_FiltroGlobal2>(),
        doModulo<module::TF_Erro>(),
        doModulo<module::TF_ProcessarContabilizacaoInconsistencia>(),
        doModulo<TF_Login_Confirmacao>(),

        // Materials.
        doDono<TF_Material_Detalhe, TF_Material>([](TF_Material& l) { return qobject_cast<ui::Form*>(l.F_Material_Detalhe); }),
        semDono<TF_Motivo_Bloqueio, TF_Material>(),
        com<TF_Copiar_Materiais, TF_Material>([](TF_Material&) { return ui::Form::Create<TF_Copiar_Materiais>(nullptr, u"Material"_s); }),
        com<TF_Material_Detalhe_Produto, TF_Material_Detalhe>(
            [](TF_Material_Detalhe& m) { return ui::Form::Create<TF_Material_Detalhe_Produto>(m, &m); }),
        porPonteiro<TF_Material_Detalhe_Tabela_Preco, TF_Material_Detalhe>(),
        porPonteiro<TF_CamaraDetalheBloqueioDesbloqueio, TF_Almoxarifado_Detalhe>(),

        // Fiscal.
        porReferencia<TF_Grupo_Icms_Item, TF_Grupo_Icms_Detalhe>(),
        porReferencia<TF_Grupo_Icms_Detalhe_Copiar, TF_Grupo_Icms_Detalhe>(),
        porReferencia<TF_Grupo_Icms_Item_BeneficioFiscal, TF_Grupo_Icms_Item>(),
        com<TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais, TF_Grupo_Icms_Item_BeneficioFiscal>(
            [](TF_Grupo_Icms_Item_BeneficioFiscal& b) {
                // This constructor takes a member of the owner besides the owner's address, which
                // the one-argument helpers cannot supply, hence com.
                return ui::Form::Create<TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais>(&b, b.Qr_BeneficioFiscal);
            }),
        doDono<TF_ClassificacaoFiscalDetalheGeracaoFCP, TF_Classificacao_Fiscal>(
            [](TF_Classificacao_Fiscal& l) { return static_cast<ui::Form*>(l.F_GeracaoFCP); }),
        porPonteiro<TF_Classificacao_Fiscal_CEST, TF_Classificacao_Fiscal>(),
        porPonteiro<TF_Classificacao_Fiscal_Atualiza_NCM, TF_Classificacao_Fiscal>(),
        porPonteiro<TF_GrupoAdicionaPermissao, TF_Grupo>(),
        porReferencia<TF_Grupo_Detalhe_Assistente, TF_Grupo_Detalhe>(),
        porPonteiro<TF_Grupo_Detalhe_Assistente_Consulta, TF_Grupo_Detalhe_Assistente>(),

        // The partner form and its list.
        doDono<TF_SEFAZ, TF_Entidade2_Detalhe>([](TF_Entidade2_Detalhe& h) { return static_cast<ui::Form*>(h.F_SEFAZ); }),
        doDono<TF_CEP, TF_Entidade2_Detalhe>([](TF_Entidade2_Detalhe& h) { return static_cast<ui::Form*>(h.F_CEP); }),
        semDono<TF_CepCadastro, TF_Entidade2_Detalhe>(),
        porReferencia<TF_CepCadastroDetalhe, TF_CepCadastro>(),
        porReferencia<TF_Entidade2_Cliente_EnderecoR, TF_Entidade2_Detalhe>(),
        porPonteiro<TF_Historico_Entidade, TF_Entidade2_Detalhe>(),
        porPonteiro<TF_ConsultaPreCadastroEntidade, TF_Entidade2>(),
        porPonteiro<TF_PreCadastroEntidadeMotivoCancelamento, TF_ConsultaPreCadastroEntidade>(),

        // The customer form.
        porReferencia<TF_Entidade2_Cliente_Solicitacao_Credito, TF_Entidade2_Cliente>(),
        porReferencia<TF_Entidade2_Cliente_Documento_Credito, TF_Entidade2_Cliente>(),
        porPonteiro<TF_Simulador_Credito, TF_Entidade2_Cliente>(),
        porReferencia<TF_Entidade2_Cliente_Local_Entrega, TF_Entidade2_Cliente>(),
        porReferencia<TF_Entidade2_Cliente_Anexo, TF_Entidade2_Cliente>(),
        porReferencia<TF_Entidade2_Cliente_Anexo_Detalhe, TF_Entidade2_Cliente_Anexo>(),
        porReferencia<TF_Entidade2_Cliente_Detalhe_Especie_Cobranca, TF_Entidade2_Cliente>(),
        porReferencia<TF_Entidade2_Cliente_Itens_Instrucao_Cobranca, TF_Entidade2_Cliente>(),
        porReferencia<TF_Entidade2_ClienteCateg, TF_Entidade2_Cliente>(),
        porReferencia<TF_Entidade2_ClienteLinha, TF_Entidade2_Cliente>(),
        com<TF_Entidade2_Cliente_Agente, TF_Entidade2_Cliente>(
            [](TF_Entidade2_Cliente& c) { return ui::Form::Create<TF_Entidade2_Cliente_Agente>(*c.Abas->Agentes); }),
        com<TF_Entidade2_Cliente_CND, TF_Entidade2_Cliente>(
            [](TF_Entidade2_Cliente& c) { return ui::Form::Create<TF_Entidade2_Cliente_CND>(*c.Abas->CND); }),
        com<TF_Entidade2ClienteContaCategoria, TF_Entidade2_Cliente>(
            [](TF_Entidade2_Cliente& c) { return ui::Form::Create<TF_Entidade2ClienteContaCategoria>(c, *c.Contabilidade); }),
        com<TF_Entidade2_Cliente_Proprietario, TF_Entidade2_Cliente>(
            [](TF_Entidade2_Cliente& c) { return ui::Form::Create<TF_Entidade2_Cliente_Proprietario>(c, *c.Donos); }),
        com<TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia, TF_Entidade2_Cliente>([](TF_Entidade2_Cliente& c) {
            // Registros is dereferenced without a check, so the customer form must have set it by
            // now. The walk calls this only after showing and hiding the owner in mede, not right
            // after construction.
            return ui::Form::Create<TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia>(c, *c.Registros);
        }),
        com<TF_Entidade2_Cliente_Dependente, TF_Entidade2_Cliente>(
            [](TF_Entidade2_Cliente& c) { return ui::Form::Create<TF_Entidade2_Cliente_Dependente>(c, *c.Registros); }),
        com<TF_Entidade2_Cliente_Informacao, TF_Entidade2_Cliente>([](TF_Entidade2_Cliente& c) {
            // The arrow binds before the star, so this passes the object Informacoes points to,
            // and both Contatos and Informacoes must be set by then.
            return ui::Form::Create<TF_Entidade2_Cliente_Informacao>(c, *c.Contatos->Informacoes);
        }),
        semDono<TF_Tipo_Tabela, TF_Entidade2_Cliente>(),
        porReferencia<TF_Tipo_Tabela_Detalhe, TF_Tipo_Tabela>(),
        doDono<TF_Solicita_Alteracao_Limite_Credito_Detalhe, TF_Solicita_Alteracao_Limite_Credito>(
            [](TF_Solicita_Alteracao_Limite_Credito& l) { return static_cast<ui::Form*>(l.Detalhe); }),

        // The staff form.
        com<TF_Entidade2_Funcionario_Subordinado, TF_Entidade2_Funcionario>(
            [](TF_Entidade2_Funcionario& f) { return ui::Form::Create<TF_Entidade2_Funcionario_Subordinado>(&f, f); }),
        com<TF_Entidade2_Funcionario_Dependente, TF_Entidade2_Funcionario>(
            [](TF_Entidade2_Funcionario& f) { return ui::Form::Create<TF_Entidade2_Funcionario_Dependente>(&f, f); }),
        com<TF_Entidade2_Funcionario_Empresa, TF_Entidade2_Funcionario>(
            [](TF_Entidade2_Funcionario& f) { return ui::Form::Create<TF_Entidade2_Funcionario_Empresa>(&f, f); }),
        com<TF_Entidade2_Detalhe_Funcionario_Empresa, TF_Entidade2_Funcionario>(
            [](TF_Entidade2_Funcionario&) { return ui::Form::Create<TF_Entidade2_Detalhe_Funcionario_Empresa>(nullptr); }),

        // The sales-agent form.
        porReferencia<TF_Entidade2_RepresentanteCateg, TF_Entidade2_Representante>(),
        porReferencia<TF_Entidade2_Representante_Detalhe_Especie_Cobranca, TF_Entidade2_Representante>(),
        porReferencia<TF_Entidade2_Representante_Detalhe_Suplente, TF_Entidade2_Representante>(),
        porReferencia<TF_CriterioPagamentoComissao, TF_Entidade2_Representante>(),
        porReferencia<TF_Entidade2_Representante_Detalhe_Linha, TF_Entidade2_Representante>(),
        porReferencia<TF_Entidade2_Representante_Detalhe_Regiao, TF_Entidade2_Representante>(),
        porReferencia<TF_Entidade2_Representante_Adiciona_Cliente, TF_Entidade2_Representante>(),

        // The supplier form.
        porReferencia<TF_Entidade2_Fornecedor_Ocorrencia, TF_Entidade2_Fornecedor>(),
        porReferencia<TF_Entidade2_Fornecedor_Grupo, TF_Entidade2_Fornecedor>(),
        porReferencia<TF_Entidade2_Fornecedor_Grupo_Adiciona, TF_Entidade2_Fornecedor>(),
        porReferencia<TF_Entidade2_Fornecedor_Material, TF_Entidade2_Fornecedor>(),
        porReferencia<TF_Entidade2_Fornecedor_Conta_Categoria, TF_Entidade2_Fornecedor>(),
        porReferencia<TF_Entidade2_FornecedorArmazemDetalhe, TF_Entidade2_Fornecedor>(),
        porReferencia<TF_Entidade2_Fornecedor_ContasBancarias, TF_Entidade2_Fornecedor>(),

        // The carrier form.
        porReferencia<TF_Entidade2_Transportadora_CND, TF_Entidade2_Transportadora>(),
        porReferencia<TF_Entidade2_Transportadora_Seguro, TF_Entidade2_Transportadora>(),
        porReferencia<TF_Entidade2_Transportadora_Serie, TF_Entidade2_Transportadora>(),

        // Purchasing.
        porPonteiro<TF_Ocorrencia_Mensagem, TF_Compra_Direta>(),
        porPonteiro<TF_Compra_Direta_Material_Fornecedor, TF_Compra_Direta>(),
        porPonteiro<TF_Compra_Direta_Detalhe_Projecao, TF_Compra_Direta>(),
        porPonteiro<TF_Compra_Direta_Detalhes, TF_Compra_Direta>(),
        doDono<TF_Compra_Direta_Adicionar, TF_Compra_Direta>([](TF_Compra_Direta& t) { return t.F_Compra_Direta_Adicionar; }),
        doDono<TF_DistribuicaoUtilizacao, TF_Compra_Direta_Adicionar>(
            [](TF_Compra_Direta_Adicionar& a) { return static_cast<ui::Form*>(a.F_DistribuicaoUtilizacao); }),
        porPonteiro<TF_Compra_Direta_Adiciona_Grade, TF_Compra_Direta>(),
        doDono<TF_Compra_Direta_Custo, TF_Compra_Direta_Ordem>(
            [](TF_Compra_Direta_Ordem& o) { return static_cast<ui::Form*>(o.F_Compra_Direta_Custo); }),
        doDono<TF_Compra_Direta_Material_Fornecedor_Detalhe, TF_Compra_Direta_Material_Fornecedor>(
            [](TF_Compra_Direta_Material_Fornecedor& l) { return static_cast<ui::Form*>(l.F_Compra_Direta_Material_Fornecedor_Detalhe); }),
        porReferencia<TF_Compra_Direta_Altera_Item_Grade, TF_Compra_Direta_Altera>(),
        semDono<TF_Pesquisa_Preco_Copia, TF_Pesquisa_Preco_Novo>(),
        porPonteiro<TF_Testar_Fator_Conversao_Novo, TF_Pesquisa_Preco_Novo_Detalhe_Item>(),
    };
}

} // namespace korva::test
