#pragma once

// Helpers shared by the engine's tests: titles built from a few fields, and a registry
// whose clock is fixed.

#include <memory>
#include <string>

#include "korva/billing/bancos.h"
#include "korva/billing/modelo.h"
#include "korva/billing/tipos.h"

namespace korva::billing::teste {

// The fields of a title that the bank rules read, by the rules' short names.
struct Dados {
    const char* Ag = "";
    const char* DAg = "";
    const char* Posto = "";
    const char* Cc = "";
    const char* DCc = "";
    const char* Corr = "";
    const char* AgCorr = "";
    const char* Uso = "";
    const char* Conv = "";
    const char* Ced = "";
    const char* DCed = "";
    const char* Cart = "";
    const char* NN = "";
    const char* TipoConta = "";
    const char* TipoContrato = "";
    const char* NumeroContrato = "";
    const char* DigitoContrato = "";
    const char* CodEmp = "";
    const char* Julian = "";
    const char* Parcela = "";
    bool Ced7 = false;
    int Reg = 1;
};

inline TcbTitulo Titulo(const std::string& banco, const Dados& d) {
    TcbTitulo t;
    auto& conta = t.Cedente.ContaBancaria;
    conta.Banco.Codigo = banco;
    conta.CodigoAgencia = d.Ag;
    conta.DigitoAgencia = d.DAg;
    conta.PostoAgencia = d.Posto;
    conta.NumeroConta = d.Cc;
    conta.DigitoConta = d.DCc;
    conta.BancoCorrespondente = d.Corr;
    conta.CodigoAgenciaCorrespondente = d.AgCorr;
    conta.UsoBanco = d.Uso;
    conta.TipoConta = d.TipoConta;
    conta.TipoContrato = d.TipoContrato;
    conta.NumeroContrato = d.NumeroContrato;
    conta.DigitoContrato = d.DigitoContrato;
    t.Cedente.CodigoConvenio = d.Conv;
    t.Cedente.CodigoCedente = d.Ced;
    t.Cedente.DigitoCodigoCedente = d.DCed;
    t.Cedente.CodigoEmpresaBanco = d.CodEmp;
    t.Cedente.Cedente7posicoes = d.Ced7;
    t.Carteira = d.Cart;
    t.NossoNumero = d.NN;
    t.DataJuliana = d.Julian;
    t.Parcela = d.Parcela;
    t.CobrancaRegistrada = d.Reg;
    t.DataVencimento = EncodeDate(2025, 3, 15);
    t.ValorDocumento = Currency::FromCents(123456);
    return t;
}

// A registry of the 27 banks whose clock always answers the given day.
inline std::unique_ptr<TcbRegistroBancos> RegistroNoDia(int ano, unsigned mes, unsigned dia) {
    auto registro = std::make_unique<TcbRegistroBancos>();
    const TDateTime hoje = EncodeDate(ano, mes, dia) + 0.5;
    RegistrarBancos(*registro, [hoje] { return hoje; });
    return registro;
}

}  // namespace korva::billing::teste
