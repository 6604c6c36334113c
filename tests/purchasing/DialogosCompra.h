#pragma once

// The dialogs the purchasing screen opens, each made as the screen makes it, for
// the tests that hold a mechanism over all of them (the fit, Esc).
#include "purchasing/CompraDireta.h"
#include "purchasing/CompraDiretaAdicionaGrade.h"
#include "purchasing/CompraDiretaDetalhes.h"
#include "purchasing/CompraDiretaMaterialFornecedor.h"
#include "purchasing/CompraDiretaPagamento.h"
#include "purchasing/CompraDiretaParametros.h"
#include "purchasing/CompraDiretaReimpressao.h"
#include "purchasing/OcorrenciaMensagem.h"
#include "purchasing/SelecionaPesquisaPreco.h"

#include <functional>
#include <vector>

namespace korva::test {

struct DialogoCompra {
    const char* nome;
    std::function<platform::ui::Form*()> cria;
    bool libera = true; // made by the test, freed after use; the screen's own (and the supply list) are kept
};

// The screen's own dialogs and those made on use; `fornecimento` gets the supply
// list once made (its detail needs it), which the caller frees.
inline std::vector<DialogoCompra> DialogosDaCompra(purchasing::TF_Compra_Direta* tela,
                                                   purchasing::TF_Compra_Direta_Material_Fornecedor*& fornecimento)
{
    using namespace purchasing;
    using platform::ui::Form;
    return {
        {"TF_Compra_Direta_Adicionar", [tela] { return tela->F_Compra_Direta_Adicionar; }, false},
        {"TF_Compra_Direta_Ordem", [tela] { return tela->F_Compra_Direta_Ordem; }, false},
        {"TF_Compra_Direta_Ordem_Pagamento", [tela] { return tela->F_Compra_Direta_Ordem_Pagamento; }, false},
        {"TF_Seleciona_Pesquisa_Preco", [tela] { return tela->F_Seleciona_Pesquisa_Preco; }, false},
        {"TF_Compra_Direta_Parametros", [tela] { return tela->F_Compra_Direta_Parametros; }, false},
        {"TF_Compra_Direta_Adiciona_Grade", [tela] { return Form::Create<TF_Compra_Direta_Adiciona_Grade>(tela); }},
        {"TF_Compra_Direta_Custo", [tela] { return Form::Create<TF_Compra_Direta_Custo>(tela); }},
        {"TF_Compra_Direta_Detalhes", [tela] { return Form::Create<TF_Compra_Direta_Detalhes>(tela); }},
        {"TF_Compra_Direta_Detalhe_Projecao", [tela] { return Form::Create<TF_Compra_Direta_Detalhe_Projecao>(tela); }},
        {"TF_Compra_Direta_Material_Fornecedor",
         [tela, &fornecimento] { return fornecimento = Form::Create<TF_Compra_Direta_Material_Fornecedor>(tela); }, false},
        {"TF_Compra_Direta_Material_Fornecedor_Detalhe",
         [tela, &fornecimento] { return Form::Create<TF_Compra_Direta_Material_Fornecedor_Detalhe>(fornecimento, tela); }},
        {"TF_Ocorrencia_Mensagem", [tela] { return Form::Create<TF_Ocorrencia_Mensagem>(tela); }},
        {"TF_Compra_Direta_Reimpressao", [] { return Form::Create<TF_Compra_Direta_Reimpressao>(nullptr); }},
    };
}

} // namespace korva::test
