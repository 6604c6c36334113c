/*
 * Declares one final class per bank, each deriving from TcbBancoBase and overriding the same five
 * operations through a shared macro. The operations are const and take the title as const, so
 * results leave by return value, by the string references of FormatarBoleto or through the buffer
 * given to EscreverCampoLivre. Banks 341, 653 and 104 also override the pair that supplies a
 * remittance writer and reads a return into the collection. Bank 237 alone is built with a clock,
 * because its number can depend on the current year.
 */
#pragma once

// The rules classes of the 27 banks, one per bank code. Each is registered under its
// class name by RegistrarBancos.

#include <cstdint>
#include <string>
#include <vector>

#include "korva/billing/bancos.h"

namespace korva::billing {

// Each class that expands this must define all five functions in its own source, or the program
// does not link; an operation added here therefore has to be written for all 27 banks. `override`
// stops compilation if a signature drifts from the one in TcbBancoBase. The last declaration
// carries its own semicolon, so the uses below add none.
#define KORVA_OPERACOES_BANCO                                                                  \
    std::string GetNomeBanco() const override;                                                 \
    std::string CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const override;            \
    std::string GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const override;             \
    std::size_t EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const override;    \
    void FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,          \
                        std::string& ANossoNumero, std::string& ACarteira,                     \
                        std::string& AEspecieDocumento, std::string& AUsoBanco) const override;

class TcbBanco707 final : public TcbBancoBase {
public:
    TcbBanco707();
    KORVA_OPERACOES_BANCO
};

class TcbBanco237 final : public TcbBancoBase {
public:
    // The correspondent "422" writes the current year into the number: read from `relogio`.
    explicit TcbBanco237(TcbRelogio relogio);
    // Last two digits of the current year.
    std::string AnoCorrente() const;
    KORVA_OPERACOES_BANCO

private:
    // Held by value, but whatever the callable captured by reference must outlive this object. An
    // empty TcbRelogio throws std::bad_function_call when called.
    TcbRelogio relogio_;
};

class TcbBanco001 final : public TcbBancoBase {
public:
    // No argument is needed: the definition hands the base its code "001" and
    // TcbArquivos::NaoDisponivel.
    TcbBanco001();
    KORVA_OPERACOES_BANCO
};

class TcbBanco004 final : public TcbBancoBase {
public:
    TcbBanco004();
    KORVA_OPERACOES_BANCO
};

class TcbBanco275 final : public TcbBancoBase {
public:
    TcbBanco275();
    KORVA_OPERACOES_BANCO
};

class TcbBanco356 final : public TcbBancoBase {
public:
    TcbBanco356();
    KORVA_OPERACOES_BANCO
};

class TcbBanco033 final : public TcbBancoBase {
public:
    TcbBanco033();
    KORVA_OPERACOES_BANCO
};

class TcbBanco341 final : public TcbBancoBase {
public:
    TcbBanco341();
    KORVA_OPERACOES_BANCO
    std::unique_ptr<TcbEscritorRemessa> EscritorRemessa(const TcbCobranca& ACobranca) const override;
    // The lines are read only and the results go into ACobranca; TcbCobranca::LerRetorno passes
    // the bool on as the bank's answer.
    bool LerRetorno(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const override;
};

class TcbBanco453 final : public TcbBancoBase {
public:
    TcbBanco453();
    KORVA_OPERACOES_BANCO
};

class TcbBanco422 final : public TcbBancoBase {
public:
    TcbBanco422();
    KORVA_OPERACOES_BANCO
};

// DataJuliano returns an int, so leading zeros are lost: 5 February 2024 is day 36, written 0364
// but returned as 364. A caller that needs four characters has to pad it.
class TcbBanco399 final : public TcbBancoBase {
public:
    TcbBanco399();
    KORVA_OPERACOES_BANCO
    std::uint32_t MetodosPublicados() const override;
    // The date as HSBC's Julian form: day of the year (3 digits) then the year's last digit;
    // 0 for a date that is not set.
    int DataJuliano(TDateTime DT) const;
};

class TcbBanco479 final : public TcbBancoBase {
public:
    TcbBanco479();
    KORVA_OPERACOES_BANCO
};

class TcbBanco409 final : public TcbBancoBase {
public:
    TcbBanco409();
    KORVA_OPERACOES_BANCO
};

class TcbBanco347 final : public TcbBancoBase {
public:
    TcbBanco347();
    KORVA_OPERACOES_BANCO
};

class TcbBanco653 final : public TcbBancoBase {
public:
    TcbBanco653();
    KORVA_OPERACOES_BANCO
    std::unique_ptr<TcbEscritorRemessa> EscritorRemessa(const TcbCobranca& ACobranca) const override;
    // Counterpart of EscritorRemessa above: the writer is handed over as a unique_ptr the caller
    // owns, while this one fills a collection the caller already holds.
    bool LerRetorno(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const override;
};

class TcbBanco745 final : public TcbBancoBase {
public:
    TcbBanco745();
    KORVA_OPERACOES_BANCO
};

class TcbBanco748 final : public TcbBancoBase {
public:
    TcbBanco748();
    KORVA_OPERACOES_BANCO
};

class TcbBanco756 final : public TcbBancoBase {
public:
    TcbBanco756();
    KORVA_OPERACOES_BANCO
};

// Writing goes by the collection's LayoutArquivo and reading by the file itself, so a return can
// be read whatever layout the collection was set to.
class TcbBanco104 final : public TcbBancoBase {
public:
    TcbBanco104();
    KORVA_OPERACOES_BANCO
    // By the collection's LayoutArquivo; none (no file) for laOutro.
    std::unique_ptr<TcbEscritorRemessa> EscritorRemessa(const TcbCobranca& ACobranca) const override;
    // By the length of the first record: 240 or 400.
    bool LerRetorno(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const override;
    // Not an override, unlike the two functions above: this and the three below are reachable only
    // through TcbBanco104 itself, not through a TcbBancoBase reference. The lines go to Remessa.
    bool GerarRemessaCNAB240(TcbCobranca& ACobranca, std::vector<std::string>& Remessa) const;
    bool LerRetornoCNAB240(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const;
    bool GerarRemessaCNAB400(TcbCobranca& ACobranca, std::vector<std::string>& Remessa) const;
    bool LerRetornoCNAB400(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const;
};

class TcbBanco246 final : public TcbBancoBase {
public:
    TcbBanco246();
    KORVA_OPERACOES_BANCO
};

class TcbBanco212 final : public TcbBancoBase {
public:
    TcbBanco212();
    KORVA_OPERACOES_BANCO
};

class TcbBanco643 final : public TcbBancoBase {
public:
    TcbBanco643();
    KORVA_OPERACOES_BANCO
};

class TcbBanco224 final : public TcbBancoBase {
public:
    TcbBanco224();
    KORVA_OPERACOES_BANCO
};

// The leading zero belongs to the code, since TCodigoBanco stores three digits: 21 is kept as
// "021".
class TcbBanco021 final : public TcbBancoBase {
public:
    TcbBanco021();
    KORVA_OPERACOES_BANCO
};

class TcbBanco604 final : public TcbBancoBase {
public:
    TcbBanco604();
    KORVA_OPERACOES_BANCO
};

class TcbBanco329 final : public TcbBancoBase {
public:
    TcbBanco329();
    KORVA_OPERACOES_BANCO
};

// A further bank class must stand above the #undef below, or the macro it expands no longer
// exists.
class TcbBanco457 final : public TcbBancoBase {
public:
    TcbBanco457();
    KORVA_OPERACOES_BANCO
};

#undef KORVA_OPERACOES_BANCO

}  // namespace korva::billing
