#pragma once

// The bank's side of a remittance, for round trips: the return a bank would send for a
// remittance it accepted whole, each title confirmed. Fields are moved from their
// remittance positions to their return positions as the layout tables give them; what a
// return carries that the remittance does not (fees, credit) is zeros.

#include <string>
#include <string_view>
#include <vector>

namespace korva::billing::teste {

class Linha {
public:
    explicit Linha(std::size_t tamanho) : texto_(tamanho, ' ') {}
    // Writes `valor` from position `pos` (from 1).
    Linha& Em(std::size_t pos, std::string_view valor) {
        texto_.replace(pos - 1, valor.size(), valor);
        return *this;
    }
    // Copies `len` characters of `origem` from `de` to `para`.
    Linha& Copia(std::size_t para, const std::string& origem, std::size_t de, std::size_t len) {
        return Em(para, std::string_view(origem).substr(de - 1, len));
    }
    Linha& Zeros(std::size_t pos, std::size_t len) { return Em(pos, std::string(len, '0')); }
    std::string Texto() const { return texto_; }

private:
    std::string texto_;
};

// Bank 104, CNAB 240: a segment T and a segment U for each segment P and Q.
inline std::vector<std::string> Retorno104Cnab240(const std::vector<std::string>& remessa) {
    std::vector<std::string> r;
    r.reserve(remessa.size());
    std::string header = remessa[0];
    header[142] = '2';
    r.push_back(header);
    std::string lote = remessa[1];
    lote[8] = 'T';
    r.push_back(lote);
    for (std::size_t i = 2; i + 1 < remessa.size() - 2; i += 2) {
        const std::string& p = remessa[i];
        const std::string& q = remessa[i + 1];
        r.push_back(Linha(240)
                        .Copia(1, p, 1, 13).Em(14, "T").Em(16, "02").Copia(18, p, 18, 20)
                        .Copia(47, p, 48, 10).Copia(59, p, 63, 11).Copia(74, p, 78, 8).Copia(82, p, 86, 15)
                        .Copia(133, q, 18, 16).Copia(149, q, 34, 40).Zeros(199, 15)
                        .Texto());
        r.push_back(Linha(240)
                        .Copia(1, q, 1, 13).Em(14, "U").Em(16, "02").Copia(18, p, 127, 15).Copia(33, p, 151, 15)
                        .Copia(48, p, 181, 15).Copia(63, p, 166, 15).Zeros(78, 68).Zeros(146, 8)
                        .Texto());
    }
    r.push_back(remessa[remessa.size() - 2]);
    r.push_back(remessa.back());
    return r;
}

inline std::string HeaderRetorno400(const std::string& h) {
    return Linha(400).Em(1, "02RETORNO01COBRANCA").Copia(27, h, 27, 74).Copia(395, h, 395, 6).Texto();
}

// Bank 104, CNAB 400: each detail confirmed (occurrence 001).
inline std::vector<std::string> Retorno104Cnab400(const std::vector<std::string>& remessa) {
    std::vector<std::string> r;
    r.reserve(remessa.size());
    r.push_back(Linha(400).Em(1, HeaderRetorno400(remessa[0])).Copia(390, remessa[0], 390, 5).Texto());
    for (std::size_t i = 1; i + 1 < remessa.size(); ++i) {
        const std::string& d = remessa[i];
        r.push_back(Linha(400)
                        .Copia(1, d, 1, 72).Em(80, "001").Copia(107, d, 107, 2).Copia(153, d, 127, 13)
                        .Zeros(176, 13).Zeros(215, 39).Zeros(267, 26).Zeros(294, 6).Copia(325, d, 235, 30)
                        .Copia(395, d, 395, 6)
                        .Texto());
    }
    r.push_back(remessa.back());
    return r;
}

// Banks 341 and 653, CNAB 400: each detail confirmed (occurrence 02).
inline std::vector<std::string> RetornoItau400(const std::vector<std::string>& remessa) {
    std::vector<std::string> r;
    r.reserve(remessa.size());
    r.push_back(Linha(400).Em(1, HeaderRetorno400(remessa[0])).Em(101, std::string(8, ' ')).Em(109, "00001").Texto());
    for (std::size_t i = 1; i + 1 < remessa.size(); ++i) {
        const std::string& d = remessa[i];
        r.push_back(Linha(400)
                        .Copia(1, d, 1, 70).Copia(83, d, 84, 3).Em(109, "02").Copia(153, d, 127, 13)
                        .Copia(174, d, 148, 2).Zeros(176, 13).Zeros(215, 39).Zeros(267, 26).Zeros(296, 6)
                        .Copia(325, d, 235, 30).Copia(395, d, 395, 6)
                        .Texto());
    }
    r.push_back(remessa.back());
    return r;
}

}  // namespace korva::billing::teste
