#pragma once

// Helpers of the collection-file tests: fixture files, the message a call fails with,
// and a few titles of each bank.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "korva/billing/bancos.h"
#include "korva/billing/cnab.h"
#include "korva/billing/erros.h"
#include "korva/billing/modelo.h"

namespace korva::billing::teste {

inline std::string CaminhoFixture(const std::string& nome) { return std::string(FIXTURES_DIR) + "/cnab/" + nome; }

inline std::string LerArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::vector<std::string> LinhasFixture(const std::string& nome) {
    return DividirLinhas(LerArquivo(CaminhoFixture(nome)));
}

inline const TcbRegistroBancos& Registro() {
    RegistrarBancos();
    return RegistroBancos();
}

// The message the call fails with; empty when it does not fail.
inline std::string Falha(const std::function<void()>& chamada) {
    try {
        chamada();
    } catch (const ErroCobranca& e) {
        return e.what();
    }
    return {};
}

// Characters pos to pos+len-1 of a record, as the layout tables count them.
inline std::string Pos(const std::string& linha, std::size_t pos, std::size_t len) {
    return linha.substr(pos - 1, len);
}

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
