// The collection driver: the bank of the first title writes the remittance, the bank
// named in the return file reads it, and the report shows whatever titles are held.

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bancos/arquivos.h"
#include "korva/billing/bancos.h"
#include "korva/billing/cnab.h"
#include "korva/billing/erros.h"
#include "korva/billing/rotinas.h"

namespace korva::billing {

namespace {

// The %s receives the code as TextoDoArquivo returns it, since on the reading path that code is
// cut straight from a file.
constexpr std::string_view kSemClasse = "Processamento de arquivos remessa / retorno para o banco %s não está disponível";

// Turns a bank code into a registry key by putting "TcbBanco" in front: "237" is looked up as
// "TcbBanco237". The code must therefore arrive in its three-character form. The result is a
// reference to what the registry returned, so it is meant to be used while that registry is alive.
// An unknown bank ends in ErroCobranca, and callers need no null test.
const TcbBancoBase& ProcurarBanco(const TcbRegistroBancos& registro, const std::string& codigo) {
    const TcbBancoBase* regras = registro.Procurar("TcbBanco" + codigo);
    if (regras == nullptr) throw ErroCobranca(FormatarMensagem(kSemClasse, {TextoDoArquivo(codigo)}));
    return *regras;
}

// The whole file, read to its end. Only a regular file is read: a directory or a device
// has no size to trust. A file that another process changes while it is read is refused,
// so that half of an old file and half of a new one are never taken for one.
}  // namespace

std::string LerArquivo(const std::string& caminho) {
    // Throws in every case. The std::string return type is there so that LerArquivo can write
    // "return falhar(...)" wherever it gives up.
    const auto falhar = [&](const std::string& motivo) -> std::string {
        throw ErroCobranca("Não foi possível ler o arquivo " + caminho + ": " + motivo);
    };
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return falhar(std::strerror(errno));
    // Closes the descriptor on every way out, including the throws from falhar. The strerror text
    // is built before this destructor runs, so the close cannot change the reason that is
    // reported.
    struct Fechar {
        int fd;
        ~Fechar() { ::close(fd); }
    } fechar{fd};
    // Taken from the open descriptor, not from the path, so the checks concern the very file being
    // read. It is kept to be compared with a second fstat after the last read.
    struct stat antes {};
    if (::fstat(fd, &antes) != 0) return falhar(std::strerror(errno));
    if (!S_ISREG(antes.st_mode)) {
        return falhar(S_ISDIR(antes.st_mode) ? "é uma pasta" : "não é um arquivo comum");
    }
    std::string conteudo;
    // The size is just a hint for the allocation. The loop below reads until end of file, whatever
    // this number says.
    conteudo.reserve(static_cast<std::size_t>(antes.st_size));
    char bloco[1 << 16];
    for (;;) {
        const ssize_t lidos = ::read(fd, bloco, sizeof bloco);
        if (lidos < 0) {
            // A signal that arrives before any data was read is not a failure, so the same read is
            // tried again.
            if (errno == EINTR) continue;
            return falhar(std::strerror(errno));
        }
        // Zero bytes from a regular file means its end. A short read is not the end: it is
        // appended and the loop goes on.
        if (lidos == 0) break;
        conteudo.append(bloco, static_cast<std::size_t>(lidos));
    }
    struct stat depois {};
    if (::fstat(fd, &depois) != 0) return falhar(std::strerror(errno));
    // Three things must agree: the size before and after, the bytes really read, and the
    // modification time down to the nanosecond. A file that grows from 4000 to 4402 bytes fails on
    // size; one rewritten at the same length is caught by its time.
    if (depois.st_size != antes.st_size || static_cast<off_t>(conteudo.size()) != antes.st_size ||
        depois.st_mtim.tv_sec != antes.st_mtim.tv_sec || depois.st_mtim.tv_nsec != antes.st_mtim.tv_nsec) {
        return falhar("o arquivo mudou enquanto era lido");
    }
    return conteudo;
}

std::vector<std::string> CarregarRetorno(const std::string& nomeArquivo) {
    std::error_code erro;
    // The error_code overload keeps exists from throwing a filesystem error of its own, so a path
    // that cannot be examined is reported as not found, like a missing one.
    if (nomeArquivo.empty() || !std::filesystem::exists(nomeArquivo, erro)) {
        throw ErroCobranca(FormatarMensagem("O arquivo %s não foi localizado", {nomeArquivo}));
    }
    std::vector<std::string> linhas = DividirLinhas(LerArquivo(nomeArquivo));
    // The end must be trimmed before the lines are handed on, because LerRetornoLinhas decides by
    // the number of lines whether there is anything to read.
    DescartarFimDoRetorno(linhas);
    return linhas;
}

// Cuts what follows the last record: empty lines, one DOS end-of-file mark, then the empty lines
// that the mark was hiding. For example, "A", a line holding just the mark, and "" become "A"
// alone. A mark glued to the last record loses that one character and the record stays. Empty
// lines in the middle are kept.
void DescartarFimDoRetorno(std::vector<std::string>& linhas) {
    const auto vazias = [&] {
        while (!linhas.empty() && linhas.back().empty()) linhas.pop_back();
    };
    vazias();
    // Taking the last character of the last line is valid here because vazias has just removed
    // every empty line from the end.
    if (!linhas.empty() && linhas.back().back() == kFimDeArquivoDos) {
        linhas.back().pop_back();
        vazias();
    }
}

namespace {

// The bank that writes the remittance: the first title's, with the driver's messages.
const TcbBancoBase& BancoDaRemessa(TcbCobranca& cobranca, const TcbTitulo& primeiro, const TcbRegistroBancos& registro) {
    // A test remittance keeps its type; anything else, such as the tmRetorno left by reading a
    // return file, becomes tmRemessa. This changes the caller's object before the bank is looked
    // up, so it stays changed even if the lookup throws.
    if (cobranca.TipoMovimento != TTipoMovimento::tmRemessa && cobranca.TipoMovimento != TTipoMovimento::tmRemessaTeste) {
        cobranca.TipoMovimento = TTipoMovimento::tmRemessa;
    }
    // Formatted to width 3 with '0' as the filler, so that the key has the same shape as the
    // three-character codes taken from return files.
    const std::string codigo = Formatar(primeiro.Cedente.ContaBancaria.Banco.Codigo.str(), 3, false, '0');
    const TcbBancoBase& regras = ProcurarBanco(registro, codigo);
    // A bank may be registered and still not offer remittances. Asking first gives that case its
    // own message, apart from that of an unknown bank.
    if (!regras.Publica(TcbMetodo::GerarRemessa)) {
        throw ErroCobranca(FormatarMensagem("A geração de arquivo remessa para o banco %s não está disponível", {codigo}));
    }
    return regras;
}

}  // namespace

// Hands back the remittance as lines and writes no file. ExigirTitulos has to come first, because
// the next line takes Titulos[0] without looking at the count. That first title picks the bank for
// the whole remittance.
bool GerarRemessaLinhas(TcbCobranca& cobranca, std::vector<std::string>& linhas, const TcbRegistroBancos& registro) {
    arquivos::ExigirTitulos(cobranca);
    return BancoDaRemessa(cobranca, cobranca.Titulos[0], registro).GerarRemessa(cobranca, linhas);
}

// Gives the bank's writer instead of finished lines. The first title comes as an argument, so the
// bank can be chosen without any title being held in cobranca.
std::unique_ptr<TcbEscritorRemessa> EscritorDaRemessa(TcbCobranca& cobranca, const TcbTitulo& primeiro,
                                                      const TcbRegistroBancos& registro) {
    return BancoDaRemessa(cobranca, primeiro, registro).EscritorRemessa(cobranca);
}

// Reads lines already in memory, in this order: empty the titles, find the layout from the
// header's length, check that it is a collection return, take the bank code, and let that bank
// read the records. Too few lines give false; a header that is not recognized, or a bank that
// cannot read, gives ErroCobranca.
bool LerRetornoLinhas(TcbCobranca& cobranca, const std::vector<std::string>& linhas, const TcbRegistroBancos& registro,
                      bool semMovimento) {
    // Done before any check, so after a false or an exception the titles of an earlier file are
    // not mistaken for those of this one.
    cobranca.Titulos.Clear();
    // A CNAB 400 day without movement is a header and a trailer: read, when asked, as a
    // file without titles (the bank's reader still checks both records).
    const bool soCabecalhoETrailer = semMovimento && linhas.size() == 2 && linhas.front().size() == 400;
    // Also covers an empty vector, which makes the front() below valid. Two lines of 240
    // characters give false even with semMovimento, since the exception is for 400 alone.
    if (linhas.size() <= 2 && !soCabecalhoETrailer) return false;

    const std::string& primeira = linhas.front();
    std::string codigo;
    // The exact length selects the layout, and it also guarantees that the fixed positions read
    // below exist.
    if (primeira.size() == 240) {
        cobranca.LayoutArquivo = TLayoutArquivo::laCNAB240;
        // Index 142 is position 143 of the CNAB 240 file header, where '1' marks a remittance and
        // '2' a return.
        if (primeira[142] != '2') {
            throw ErroCobranca(cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
        }
        codigo = primeira.substr(0, 3);
    } else if (primeira.size() == 400) {
        cobranca.LayoutArquivo = TLayoutArquivo::laCNAB400;
        // These 19 characters open a CNAB 400 collection return header: record type 0, operation
        // 2, the word RETORNO, service 01 and the word COBRANCA.
        if (primeira.compare(0, 19, "02RETORNO01COBRANCA") != 0) {
            throw ErroCobranca(cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
        }
        // Indexes 76 to 78, which are positions 77 to 79 of the CNAB 400 header, hold the bank
        // code.
        codigo = primeira.substr(76, 3);
    } else {
        cobranca.LayoutArquivo = TLayoutArquivo::laOutro;
        throw ErroCobranca(cobranca.NomeArquivo +
                           " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
    }
    // Set once the header is accepted and before the bank runs, so the bank's reader sees a
    // return. Whatever type the caller had set, tmRetornoTeste included, is replaced.
    cobranca.TipoMovimento = TTipoMovimento::tmRetorno;

    const TcbBancoBase& regras = ProcurarBanco(registro, codigo);
    if (!regras.Publica(TcbMetodo::LerRetorno)) {
        throw ErroCobranca(FormatarMensagem("O processamento de arquivo retorno do banco %s não está disponível",
                                            {TextoDoArquivo(codigo)}));
    }
    // What the bank answered: a bank that reads no files says false.
    return regras.LerRetorno(cobranca, linhas);
}

bool TcbCobranca::GerarRemessa() { return GerarRemessa(RegistroBancos()); }

// Writes the remittance to NomeArquivo. The bank is resolved before any file is made, and the text
// goes to a temporary file that takes the final name in Concluir. If the bank answers false or
// something throws, the arquivo destructor removes the temporary file and a file already at the
// destination is left as it was.
bool TcbCobranca::GerarRemessa(const TcbRegistroBancos& registro) {
    arquivos::ExigirTitulos(*this);
    const TcbBancoBase& banco = BancoDaRemessa(*this, Titulos[0], registro);
    // Through the bank's own GerarRemessa: one that overrides it answers with its lines;
    // the base's streams the file into `arquivo` as it writes it.
    TcbArquivoRemessa arquivo(NomeArquivo);
    bool gravado = false;
    // Called with a block of text when the bank streams. The flag records that the file was fed
    // this way, so the lines vector is not written as well.
    const std::function<void(std::string&)> gravar = [&](std::string& bloco) {
        gravado = true;
        arquivo.Gravar(bloco);
    };
    // gravarRemessa_ is going to point at a local function object. This guard clears it on every
    // exit, and since it is declared after gravar it is destroyed first, so the member does not
    // outlive what it points to.
    struct Devolve {
        const std::function<void(std::string&)>*& destino;
        ~Devolve() { destino = nullptr; }
    } devolve{gravarRemessa_};
    gravarRemessa_ = &gravar;
    std::vector<std::string> linhas;
    if (!banco.GerarRemessa(*this, linhas)) return false;
    gravarRemessa_ = nullptr;
    // No block came through the callback, so the bank answered with lines; they are joined and
    // written here in one go.
    if (!gravado) {
        std::string texto = JuntarLinhas(linhas);
        arquivo.Gravar(texto);
    }
    arquivo.Concluir();
    return true;
}

// Cleans up after an unfinished remittance. Once Concluir has succeeded, fd_ is -1 and temporario_
// is empty, so nothing is closed or deleted.
TcbArquivoRemessa::~TcbArquivoRemessa() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporario_.empty()) ::unlink(temporario_.c_str());
}

// Reads errno, so it must be called right after the system call that failed, or after errno has
// been put back.
void TcbArquivoRemessa::Falhar() const {
    throw ErroCobranca("Não foi possível gravar o arquivo " + destino_ + ": " + std::strerror(errno));
}

// Writes the whole of texto and then empties it, so the caller can go on filling the same buffer.
// The first call creates the temporary file, even when the text is empty.
void TcbArquivoRemessa::Gravar(std::string& texto) {
    if (fd_ < 0) {
        // The temporary file lies beside the destination because rename works only within one file
        // system. mkstemp replaces the six X characters in place, hence the writable copy.
        std::string modelo = destino_ + ".XXXXXX";
        fd_ = ::mkstemp(modelo.data());
        if (fd_ < 0) Falhar();
        // Stored after mkstemp has succeeded, so the destructor does not try to delete a name that
        // was never created.
        temporario_ = std::move(modelo);
    }
    for (std::size_t feito = 0; feito < texto.size();) {
        // One write may take just part of the data. If 4096 of 10000 bytes are accepted, feito
        // becomes 4096 and the next turn offers the remaining 5904.
        const ssize_t n = ::write(fd_, texto.data() + feito, texto.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Falhar();
        feito += static_cast<std::size_t>(n);
    }
    texto.clear();
}

// Completes the file: set the permissions, close, then rename. The order matters, because the
// destination name must not show a file that is still incomplete or still private to its owner.
void TcbArquivoRemessa::Concluir() {
    std::string vazio;
    if (fd_ < 0) Gravar(vazio);  // an empty remittance is still a file
    // mkstemp makes the file for its owner alone; it gets what a new file of this user gets.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    const int fd = fd_;
    // The member gives up the descriptor before anything can fail. From here this method closes
    // it, and the destructor will not close it a second time.
    fd_ = -1;
    // With a mask of 022 this gives 0644, where mkstemp had left 0600.
    if (::fchmod(fd, 0666 & ~mascara) != 0) {
        // close may overwrite errno, and Falhar must report why fchmod failed.
        const int erro = errno;
        ::close(fd);
        errno = erro;
        Falhar();
    }
    // A delayed write error can surface at close, so the result is checked before the file may
    // replace the destination.
    if (::close(fd) != 0) Falhar();
    // Replaces an existing destination in a single step. If it fails, temporario_ is still set and
    // the destructor deletes the temporary file.
    if (::rename(temporario_.c_str(), destino_.c_str()) != 0) Falhar();
    // The temporary name no longer exists. Clearing it tells the destructor that nothing is left
    // to delete.
    temporario_.clear();
}

bool TcbCobranca::LerRetorno() { return LerRetorno(RegistroBancos()); }

bool TcbCobranca::LerRetorno(const TcbRegistroBancos& registro) {
    // Emptied before loading, because CarregarRetorno may throw before LerRetornoLinhas gets to
    // clear them. A missing file thus leaves no old titles behind.
    Titulos.Clear();
    return LerRetornoLinhas(*this, CarregarRetorno(NomeArquivo), registro);
}

// ---- report ----

namespace {

// The views point at string literals, so they stay valid after the call. An occurrence without a
// case of its own gets the last text, so a new enumerator needs a line here to be named in the
// report.
std::string_view TextoOcorrencia(TTipoOcorrencia o) {
    using T = TTipoOcorrencia;
    switch (o) {
        case T::toRemessaRegistrar: return "Registrar o título no banco";
        case T::toRemessaBaixar: return "Baixar o título no banco";
        case T::toRemessaDebitarEmConta: return "Debitar em conta";
        case T::toRemessaConcederAbatimento: return "Conceder abatimento";
        case T::toRemessaCancelarAbatimento: return "Cancelar abatimento";
        case T::toRemessaConcederDesconto: return "Conceder desconto";
        case T::toRemessaCancelarDesconto: return "Cancelar desconto";
        case T::toRemessaAlterarVencimento: return "Alterar vencimento";
        case T::toRemessaProtestar: return "Protestar o título";
        case T::toRemessaCancelarInstrucaoProtesto: return "Cancelar instrução de protesto";
        case T::toRemessaDispensarJuros: return "Dispensar juros";
        case T::toRemessaAlterarNomeEnderecoSacado: return "Alterar nome e endereço do sacado";
        case T::toRemessaOutrasOcorrencias: return "Outras ocorrências de remessa";
        case T::toRetornoRegistroConfirmado: return "Registro do título foi confirmado";
        case T::toRetornoRegistroRecusado: return "Registro do título foi recusado";
        case T::toRetornoComandoRecusado: return "Comando recusado";
        case T::toRetornoLiquidado: return "O título foi liquidado";
        case T::toRetornoBaixado: return "O título foi baixado";
        case T::toRetornoRecebimentoInstrucaoBaixar: return "Recebimento de instrução para baixar título";
        case T::toRetornoBaixaOuLiquidacaoEstornada: return "Baixa / liquidação estornada";
        case T::toRetornoTituloEmSer: return "Título em ser";
        case T::toRetornoRecebimentoInstrucaoConcederAbatimento:
            return "Recebimento de instrução para conceder abatimento";
        case T::toRetornoAbatimentoConcedido: return "Abatimento concedido";
        case T::toRetornoRecebimentoInstrucaoCancelarAbatimento:
            return "Recebimento de instrução para cancelar abatimento";
        case T::toRetornoAbatimentoCancelado: return "Abatimento cancelado";
        case T::toRetornoRecebimentoInstrucaoConcederDesconto: return "Recebimento de instrução para conceder desconto";
        case T::toRetornoDescontoConcedido: return "Desconto concedido";
        case T::toRetornoRecebimentoInstrucaoCancelarDesconto: return "Recebimento de instrução para cancelar desconto";
        case T::toRetornoDescontoCancelado: return "Desconto cancelado";
        case T::toRetornoRecebimentoInstrucaoAlterarDados: return "Recebimento de instrução para alterar dados";
        case T::toRetornoDadosAlterados: return "Dados alterados";
        case T::toRetornoRecebimentoInstrucaoAlterarVencimento:
            return "Recebimento de instrução para alterar vencimento";
        case T::toRetornoVencimentoAlterado: return "Vencimento alterado";
        case T::toRetornoRecebimentoInstrucaoProtestar: return "Recebimento de instrução para protestar título";
        case T::toRetornoProtestado: return "Título protestado";
        case T::toRetornoRecebimentoInstrucaoSustarProtesto: return "Recebimento de instrução para sustar protesto";
        case T::toRetornoProtestoSustado: return "Protesto sustado";
        case T::toRetornoDebitoEmConta: return "Debitado em conta";
        case T::toRetornoRecebimentoInstrucaoAlterarNomeSacado:
            return "Recebimento de instrução para alterar nome do sacado";
        case T::toRetornoNomeSacadoAlterado: return "Nome do sacado alterado";
        case T::toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
            return "Recebimento instrução para alterar endereço do sacado";
        case T::toRetornoEnderecoSacadoAlterado: return "Endereço do sacado alterado";
        case T::toRetornoEncaminhadoACartorio: return "Título encaminhado para cartório";
        case T::toRetornoRetiradoDeCartorio: return "Título retirado do cartório";
        case T::toRetornoRecebimentoInstrucaoDispensarJuros: return "Recebimento de instrucão para dispensar juros";
        case T::toRetornoJurosDispensados: return "Juros dispensados";
        case T::toRetornoManutencaoTituloVencido: return "Manutenção de título vencido";
        case T::toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
            return "Recebimento de instrução para alterar tipo de cobrança";
        case T::toRetornoTipoCobrancaAlterado: return "Tipo de cobrança alterado";
        case T::toRetornoDespesasProtesto: return "Despesas com protesto";
        case T::toRetornoDespesasSustacaoProtesto: return "Despesas com sustação de protesto";
        case T::toRetornoProtestoOuSustacaoEstornado: return "Protesto ou sustação estornado";
        case T::toRetornoDebitoTarifas: return "Débito de tarifas";
        case T::toRetornoOutrasOcorrencias: return "Outra ocorrência de retorno";
        default: return "Outra ocorrência não identificada";
    }
}

// "dd/mm/yyyy", followed by " hh:mm:ss" unless the time is exactly midnight.
std::string DataHora(TDateTime data) {
    // A file date that is not set is shown empty rather than as 30/12/1899.
    if (data == 0) return {};
    std::string texto = FormatarData(data);
    // The whole part counts days and the rest is the fraction of a day, so 0.5 is noon.
    const double fracao = data - std::floor(data);
    if (fracao == 0) return texto;
    // Rounded to milliseconds before the seconds are cut. Ten o'clock is 10/24, which has no exact
    // binary form; cutting directly could show 09:59:59, while rounding first gives 36000000 ms
    // and so 36000 s.
    long long segundos = std::llround(fracao * 86400000.0) / 1000;
    // A time within half a millisecond of midnight rounds up to 86400 s, which would print as
    // 24:00:00. It is held at 23:59:59 because the date already printed is that of the day before.
    if (segundos > 86399) segundos = 86399;
    char hora[40];
    std::snprintf(hora, sizeof hora, " %02lld:%02lld:%02lld", segundos / 3600, segundos / 60 % 60, segundos % 60);
    return texto + hora;
}

bool EmBranco(std::string_view texto) { return Aparar(texto).empty(); }

// Appends a name line chosen by the kind of registration, then an address line and an account line
// where there is something to show. It serves both the CEDENTE and the SACADO blocks.
void LinhasDaPessoa(std::vector<std::string>& r, const TcbPessoa& p, const TcbRegistroBancos& registro) {
    switch (p.TipoInscricao) {
        case TTipoInscricao::tiPessoaFisica:
            r.push_back(" Nome / CPF      : " + p.Nome + " / " +
                        FormatarCPF(p.NumeroCPFCGC));
            break;
        case TTipoInscricao::tiPessoaJuridica:
            r.push_back(" Nome / CNPJ     : " + p.Nome + " / " +
                        FormatarCNPJ(p.NumeroCPFCGC));
            break;
        case TTipoInscricao::tiOutro:
            r.push_back(" Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC);
            break;
    }
    const TcbEndereco& e = p.Endereco;
    const std::string cep = e.CEP.str();
    // The parts are joined for one blank test. A single filled part is enough to print the line,
    // with the separators standing around the empty ones.
    if (!EmBranco(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado.str() + cep)) {
        // The CEP is shown as five characters, a hyphen and three more: "01310100" becomes
        // "01310-100". The second piece starts where the first really ended, not at a fixed 5, so
        // a shorter CEP does not push substr past its end.
        r.push_back(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro + " - " +
                    e.Cidade + " - " + e.Estado.str() + " - " + std::string(PrimeirosCaracteres(cep, 5)) + "-" +
                    std::string(PrimeirosCaracteres(std::string_view(cep).substr(PrimeirosCaracteres(cep, 5).size()), 3)));
    }
    const TcbContaBancaria& c = p.ContaBancaria;
    if (!EmBranco(c.Banco.Codigo.str())) {
        r.push_back(" Banco/Ag./Conta : " + c.Banco.Codigo.str() + "-" + c.Banco.Digito() + " - " +
                    c.Banco.Nome(registro) + " / " + std::string(Aparar(c.CodigoAgencia)) + " / " +
                    std::string(Aparar(c.NumeroConta)) + "-" + std::string(Aparar(c.DigitoConta)));
    }
}

}  // namespace

std::vector<std::string> TcbCobranca::GerarRelatorio() const { return GerarRelatorio(RegistroBancos()); }

// Builds the report from the object's current state, a heading and then a block per title, and
// changes nothing in the object. The registry is needed for bank names and for the check digit of
// NossoNumero.
std::vector<std::string> TcbCobranca::GerarRelatorio(const TcbRegistroBancos& registro) const {
    const std::string duplo(80, '=');
    std::vector<std::string> r;
    r.push_back(duplo);
    r.emplace_back();
    r.push_back("Nome do arquivo  : " + NomeArquivo);
    r.push_back("Número do arquivo: " + std::to_string(NumeroArquivo));
    r.push_back("Data do arquivo  : " + DataHora(DataArquivo));
    switch (LayoutArquivo) {
        case TLayoutArquivo::laCNAB240: r.emplace_back("Layout do arquivo: CNAB240"); break;
        case TLayoutArquivo::laCNAB400: r.emplace_back("Layout do arquivo: CNAB400"); break;
        case TLayoutArquivo::laOutro: r.emplace_back("Layout do arquivo: Outro"); break;
    }
    switch (TipoMovimento) {
        case TTipoMovimento::tmRemessa: r.emplace_back("Tipo de movimento: Remessa"); break;
        case TTipoMovimento::tmRetorno: r.emplace_back("Tipo de movimento: Retorno"); break;
        case TTipoMovimento::tmRemessaTeste: r.emplace_back("Tipo de movimento: Remessa - Teste"); break;
        case TTipoMovimento::tmRetornoTeste: r.emplace_back("Tipo de movimento: Retorno - Teste"); break;
        case TTipoMovimento::tmOutro: r.emplace_back("Tipo de movimento: Outro"); break;
    }
    r.emplace_back();
    r.push_back(duplo);

    // Optional amounts are printed when greater than this, so zero and negative ones get no line.
    // ValorDocumento is printed whatever its value.
    const Currency zero{};
    for (int i = 0; i < Titulos.Count(); ++i) {
        const TcbTitulo& t = Titulos[i];
        r.emplace_back();
        r.push_back("Tipo ocorrência  : " + std::string(TextoOcorrencia(t.TipoOcorrencia)));
        if (!EmBranco(t.MotivoRejeicaoComando)) r.push_back("Motivo rejeição  : " + t.MotivoRejeicaoComando);
        if (!EmBranco(t.SeuNumero)) r.push_back("Seu número       : " + t.SeuNumero);
        if (!EmBranco(t.NossoNumero)) {
            std::string nn = "Nosso número     : " + t.NossoNumero;
            // The check digit is worked out from the title through the registry, and just for
            // accounts where ImprimirDigitoBoleto is 1.
            if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) {
                nn += "-" + korva::billing::CalcularDigitoNossoNumero(t, registro);
            }
            r.push_back(std::move(nn));
        }
        if (!EmBranco(t.Carteira)) r.push_back("Carteira         : " + t.Carteira);
        if (!EmBranco(t.NumeroDocumento)) r.push_back("Número documento : " + t.NumeroDocumento);
        // A date of 0 means not set, here and in the other date tests, and its line is left out.
        if (t.DataDocumento != 0) r.push_back("Data documento   : " + FormatarData(t.DataDocumento));
        if (t.DataVencimento != 0) r.push_back("Data vencimento  : " + FormatarData(t.DataVencimento));
        if (t.DataOcorrencia != 0) r.push_back("Data ocorrência  : " + FormatarData(t.DataOcorrencia));
        if (t.DataCredito != 0) r.push_back("Data crédito     : " + FormatarData(t.DataCredito));
        r.push_back("Valor documento  : " + FormatarValor(t.ValorDocumento));
        if (t.ValorDespesaCobranca > zero) r.push_back("Despesa cobrança : " + FormatarValor(t.ValorDespesaCobranca));
        if (t.DataAbatimento != 0) r.push_back("Abatimento até   : " + FormatarData(t.DataAbatimento));
        if (t.ValorAbatimento > zero) r.push_back("Valor abatimento : " + FormatarValor(t.ValorAbatimento));
        // The same field appears under one of two labels: with a DataDesconto it follows the date
        // as an amount per day, without one it is a plain amount. Interest below works the same
        // way with DataMoraJuros.
        if (t.ValorDesconto > zero) {
            if (t.DataDesconto != 0) {
                r.push_back("Desconto até     : " + FormatarData(t.DataDesconto));
                r.push_back("Vr. desconto/dia : " + FormatarValor(t.ValorDesconto));
            } else {
                r.push_back("Valor desconto   : " + FormatarValor(t.ValorDesconto));
            }
        }
        if (t.ValorMoraJuros > zero) {
            if (t.DataMoraJuros != 0) {
                r.push_back("Juros a partir de: " + FormatarData(t.DataMoraJuros));
                r.push_back("Valor juros/dia  : " + FormatarValor(t.ValorMoraJuros));
            } else {
                r.push_back("Valor mora/juros : " + FormatarValor(t.ValorMoraJuros));
            }
        }
        if (t.ValorOutrosCreditos > zero) r.push_back("Outros acréscimos: " + FormatarValor(t.ValorOutrosCreditos));
        if (t.ValorIOF > zero) r.push_back("Valor IOF        : " + FormatarValor(t.ValorIOF));
        if (t.DataCredito != 0) {
            // What reaches the account: 100.00 less 2.00 of collection cost and 5.00 of discount,
            // plus 1.50 of interest, gives 94.50 when the other amounts are zero.
            const Currency credito = t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto +
                                     t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas;
            r.push_back("Valor do crédito : " + FormatarValor(credito));
        }
        if (t.DataProtesto != 0) r.push_back("Protestar em     : " + FormatarData(t.DataProtesto));
        if (t.DataBaixa != 0) r.push_back("Baixar em        : " + FormatarData(t.DataBaixa));

        r.emplace_back("CEDENTE");
        LinhasDaPessoa(r, t.Cedente, registro);
        if (!EmBranco(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente)) {
            r.push_back(" Código cedente  : " + std::string(Aparar(t.Cedente.CodigoCedente)) + "-" +
                        std::string(Aparar(t.Cedente.DigitoCodigoCedente)));
        }
        r.emplace_back("SACADO");
        LinhasDaPessoa(r, t.Sacado, registro);

        std::string instrucoes;
        // The instructions become one element of the report with line breaks inside: "A" and "B"
        // give "A\nB\n". The number of elements is therefore not the number of printed lines.
        for (const auto& linha : t.Instrucoes) instrucoes += linha + "\n";
        if (!EmBranco(instrucoes)) {
            r.emplace_back("<INSTRUÇÕES>     :");
            r.push_back(std::move(instrucoes));
        }
        r.emplace_back();
        r.push_back(std::string(80, '-'));
    }
    return r;
}

}  // namespace korva::billing
