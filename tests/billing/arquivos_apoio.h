#pragma once

// Helpers of the collection-file tests: fixture files, the message a call fails with,
// and (from titulos_apoio.h) a few titles of each bank.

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
#include "titulos_apoio.h"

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

}  // namespace korva::billing::teste
