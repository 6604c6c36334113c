#pragma once

// Titles of the collection-file tests and benchmark, with the data every layout reads;
// no test framework here, so that the benchmark can use them.

#include <string>
#include <vector>

#include "korva/billing/modelo.h"

namespace korva::billing::teste {

// A title of the given bank with the data every layout reads.
inline TcbTitulo TituloDoBanco(const std::string& banco, const std::string& nn, const std::string& seu) {
    TcbTitulo t;
    t.Cedente.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = "12345678000195";
    t.Cedente.Nome = "Frigorífico Exemplo Ltda";
    t.Cedente.CodigoCedente = "123456";
    t.Cedente.DigitoCodigoCedente = "7";
    auto& conta = t.Cedente.ContaBancaria;
    conta.Banco.Codigo = banco;
    conta.CodigoAgencia = "1234";
    conta.DigitoAgencia = "5";
    conta.NumeroConta = "98765";
    conta.DigitoConta = "3";
    t.NossoNumero = nn;
    t.SeuNumero = seu;
    t.Carteira = banco == "104" ? "14" : "109";
    t.NumeroDocumento = "NF " + seu;
    t.DataDocumento = EncodeDate(2025, 7, 11);
    t.DataVencimento = EncodeDate(2025, 8, 10);
    t.ValorDocumento = Currency::FromCents(167900);
    t.Sacado.TipoInscricao = TTipoInscricao::tiPessoaFisica;
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Sacado.Nome = "José da Silva";
    t.Sacado.Endereco.Rua = "Rua das Flores";
    t.Sacado.Endereco.Numero = "123";
    t.Sacado.Endereco.Cidade = "São Paulo";
    t.Sacado.Endereco.Estado = "SP";
    t.Sacado.Endereco.CEP = "01310100";
    return t;
}

inline void Cobranca(TcbCobranca& c, TLayoutArquivo layout, const std::vector<TcbTitulo>& titulos) {
    c.LayoutArquivo = layout;
    c.NumeroArquivo = 1;
    c.DataArquivo = EncodeDate(2025, 7, 12);
    for (const auto& t : titulos) c.Titulos.Add(t);
}

}  // namespace korva::billing::teste
