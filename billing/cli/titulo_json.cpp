/*
 * Turns the JSON text of a title or a collection into the billing model, refusing what it does not
 * recognise. Documento parses the text, an Objeto wraps each JSON object, and the Ler functions
 * chain its readers to fill the model's fields; Fim then rejects keys that no reader asked for. A
 * collection is read in one of two ways: CobrancaDeJson parses it whole and stores its titles,
 * while LerCobrancaJsonPorTitulo finds the spans of the titles by a light scan and parses them one
 * by one. In both, the assignor is read before the titles, since each title receives a copy of it.
 */
#include "titulo_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "korva/billing/cnab.h"
#include "korva/billing/erros.h"

namespace korva::cobranca {

using namespace korva::billing;

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

// Reads one JSON object against a table of known keys; an unknown key is an error, so
// that a misspelt field is not silently left at its default.
class Objeto {
public:
    Objeto(const QJsonObject& json, std::string caminho) : json_(json), caminho_(std::move(caminho)) {}

    // Into a std::string or a field that is assigned from one (bank code, state, postcode).
    template <class Destino>
    Objeto& Texto(const char* chave, Destino& destino) {
        // An absent key leaves destino as it was, but an explicit null is a value that is not a
        // string and is refused.
        return Campo(chave, [&](const QJsonValue& v) {
            if (!v.isString()) Falhar(chave, "deve ser um texto");
            destino = Utf8(v.toString());
        });
    }
    Objeto& Inteiro(const char* chave, int& destino) {
        return Campo(chave, [&](const QJsonValue& v) {
            const double d = v.toDouble();
            if (!v.isDouble() || std::abs(d) > 1e9 || d != std::trunc(d)) Falhar(chave, "deve ser um número inteiro");
            destino = static_cast<int>(d);
        });
    }
    Objeto& Logico(const char* chave, bool& destino) {
        return Campo(chave, [&](const QJsonValue& v) {
            if (!v.isBool()) Falhar(chave, "deve ser true ou false");
            destino = v.toBool();
        });
    }
    Objeto& Valor(const char* chave, Currency& destino) {
        return Campo(chave, [&](const QJsonValue& v) {
            // Stays empty when the text does not parse, when the number reaches 1e14 in size, or
            // when the value is of another type, so the one test below refuses all three.
            std::optional<Currency> valor;
            if (v.isString()) valor = Currency::Parse(Utf8(v.toString()));
            else if (v.isDouble() && std::abs(v.toDouble()) < 1e14) valor = Currency::FromDouble(v.toDouble());
            if (!valor) Falhar(chave, "deve ser um valor como \"1234.56\"");
            destino = *valor;
        });
    }
    Objeto& Data(const char* chave, TDateTime& destino) {
        static const QRegularExpression formato(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
        return Momento(chave, destino, formato, "deve ser uma data \"aaaa-mm-dd\"");
    }
    // E is deduced from the destination field and selects the enumeration in which the name is
    // looked up. A value that is not a string ends as nullopt, and so fails with the same message
    // as an unknown name.
    template <class E>
    Objeto& Membro(const char* chave, E& destino) {
        return Campo(chave, [&](const QJsonValue& v) {
            const auto membro = v.isString() ? MembroPorNome<E>(Utf8(v.toString())) : std::nullopt;
            if (!membro) Falhar(chave, "não é um membro conhecido");
            destino = *membro;
        });
    }
    Objeto& Sub(const char* chave, const std::function<void(Objeto&)>& ler) {
        // The child checks its own keys with Fim, because the parent only knows that the key
        // holding the object was read. When the key is absent, ler does not run, so an Exigir
        // inside it demands nothing; a compulsory object needs an Exigir on the parent as well.
        return Campo(chave, [&](const QJsonValue& v) {
            if (!v.isObject()) Falhar(chave, "deve ser um objeto");
            Objeto filho(v.toObject(), Caminho(chave));
            ler(filho);
            filho.Fim();
        });
    }
    Objeto& Textos(const char* chave, std::vector<std::string>& destino) {
        return Campo(chave, [&](const QJsonValue& v) {
            if (!v.isArray()) Falhar(chave, "deve ser uma lista de textos");
            // A list in the file replaces what destino held instead of adding to it; an absent key
            // keeps the old contents.
            destino.clear();
            for (const QJsonValue& item : v.toArray()) {
                if (!item.isString()) Falhar(chave, "deve ser uma lista de textos");
                destino.push_back(Utf8(item.toString()));
            }
        });
    }
    Objeto& Objetos(const char* chave, const std::function<void(Objeto&)>& ler) {
        return Campo(chave, [&](const QJsonValue& v) {
            if (!v.isArray()) Falhar(chave, "deve ser uma lista de objetos");
            const QJsonArray itens = v.toArray();
            for (qsizetype i = 0; i < itens.size(); ++i) {
                // The index becomes part of the path, so an error in the third title's payer is
                // reported under "Titulos[2].Sacado".
                const std::string caminho = Caminho(chave) + "[" + std::to_string(i) + "]";
                if (!itens[i].isObject()) throw ErroCobranca("O campo \"" + caminho + "\" deve ser um objeto");
                Objeto filho(itens[i].toObject(), caminho);
                ler(filho);
                filho.Fim();
            }
        });
    }
    // "aaaa-mm-dd", optionally followed by " hh:mm:ss" or "Thh:mm:ss".
    Objeto& DataHora(const char* chave, TDateTime& destino) {
        static const QRegularExpression formato(
            QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2}):(\\d{2}))?$"));
        return Momento(chave, destino, formato, "deve ser uma data \"aaaa-mm-dd\" ou \"aaaa-mm-dd hh:mm:ss\"");
    }
    // A member the engine cannot do without: absent, null or an empty text would be taken
    // for a default (an amount of zero, bank "000") instead of being refused.
    Objeto& Exigir(const char* chave) {
        // Only looks at the value and does not mark the key as read: a reader for the same key
        // must still be called, or Fim will refuse it as unknown. A number 0 passes, since only
        // absence, null and blank text count as missing.
        const QJsonValue v = json_.value(QString::fromUtf8(chave));
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty())) {
            Falhar(chave, "é obrigatório");
        }
        return *this;
    }
    // Every key of the object must have been read.
    void Fim() const {
        // Call this after the last reader of the object; a key whose reader comes later would be
        // reported as unknown.
        for (auto it = json_.begin(); it != json_.end(); ++it) {
            if (lidas_.count(Utf8(it.key())) == 0) {
                throw ErroCobranca("Campo desconhecido \"" + Caminho(Utf8(it.key()).c_str()) + "\"");
            }
        }
    }

private:
    // The common path of the readers. The key is noted even when the object lacks it, and ler runs
    // only when it is present, which is how optional fields keep their defaults. ler is called
    // before this returns, so the readers' lambdas can capture their arguments by reference.
    Objeto& Campo(const char* chave, const std::function<void(const QJsonValue&)>& ler) {
        lidas_[chave] = true;
        const QJsonValue v = json_.value(QString::fromUtf8(chave));
        if (!v.isUndefined()) ler(v);
        return *this;
    }
    // Null or "" is no date; a format without a time part reads midnight.
    Objeto& Momento(const char* chave, TDateTime& destino, const QRegularExpression& formato, const char* problema) {
        return Campo(chave, [&](const QJsonValue& v) {
            if (v.isNull() || (v.isString() && v.toString().isEmpty())) {
                destino = 0;
                return;
            }
            const auto m = formato.match(v.toString());
            if (!v.isString() || !m.hasMatch()) Falhar(chave, problema);
            // The groups of a part that did not match, or that the format does not have, are
            // captured as empty text, which toInt turns into 0.
            const int h = m.captured(4).toInt();
            const int mi = m.captured(5).toInt();
            const int se = m.captured(6).toInt();
            if (h > 23 || mi > 59 || se > 59) Falhar(chave, "não tem uma hora válida");
            try {
                // The time is added as a fraction of a day: 06:00:00 is 21600 seconds, and 21600 /
                // 86400.0 adds 0.25. EncodeDate's own error is replaced below by one that names
                // the key.
                destino = EncodeDate(m.captured(1).toInt(), m.captured(2).toUInt(), m.captured(3).toUInt()) +
                          (h * 3600 + mi * 60 + se) / 86400.0;
            } catch (const ErroCobranca&) {
                Falhar(chave, "não é uma data válida");
            }
            // Day 0 of the date scale is how the model says "no date": a date written out
            // must not become that.
            if (destino == 0) Falhar(chave, "não pode ser 1899-12-30, a data que marca \"sem data\" (deixe o campo vazio)");
        });
    }
    // The root has an empty path, so its keys appear bare: "Cedente" at the root, then
    // "Cedente.ContaBancaria" one level down.
    std::string Caminho(const char* chave) const { return caminho_.empty() ? chave : caminho_ + "." + chave; }
    [[noreturn]] void Falhar(const char* chave, const char* problema) const {
        throw ErroCobranca("O campo \"" + Caminho(chave) + "\" " + problema);
    }

    QJsonObject json_;
    std::string caminho_;
    // Used as a set of the keys the readers asked for, present in the JSON or not; Fim compares
    // the object's keys with it.
    std::map<std::string, bool> lidas_;
};

// Banco is the one compulsory key of an account. The chain runs from left to right, so its absence
// is reported before any problem in the other fields.
void LerConta(Objeto& o, TcbContaBancaria& conta) {
    o.Exigir("Banco")
        .Texto("Banco", conta.Banco.Codigo)
        .Texto("CodigoAgencia", conta.CodigoAgencia)
        .Texto("DigitoAgencia", conta.DigitoAgencia)
        .Texto("PostoAgencia", conta.PostoAgencia)
        .Texto("NumeroConta", conta.NumeroConta)
        .Texto("DigitoConta", conta.DigitoConta)
        .Texto("BancoCorrespondente", conta.BancoCorrespondente)
        .Texto("CodigoAgenciaCorrespondente", conta.CodigoAgenciaCorrespondente)
        .Texto("TipoContrato", conta.TipoContrato)
        .Texto("NumeroContrato", conta.NumeroContrato)
        .Texto("DigitoContrato", conta.DigitoContrato)
        .Texto("CIP", conta.CIP)
        .Inteiro("ImprimirDigitoBoleto", conta.ImprimirDigitoBoleto)
        .Texto("BoletoResponsabilidade", conta.BoletoResponsabilidade)
        .Texto("UsoBanco", conta.UsoBanco)
        .Texto("TipoConta", conta.TipoConta)
        .Inteiro("NossoNumeroRegraPadrao", conta.NossoNumeroRegraPadrao);
}

void LerEndereco(Objeto& o, TcbEndereco& e) {
    o.Texto("Rua", e.Rua)
        .Texto("Numero", e.Numero)
        .Texto("Complemento", e.Complemento)
        .Texto("Bairro", e.Bairro)
        .Texto("Cidade", e.Cidade)
        .Texto("Estado", e.Estado)
        .Texto("CEP", e.CEP);
}

// ContaBancaria is demanded here because LerConta, with its own demand for Banco, runs only when
// the object exists.
void LerCedente(Objeto& c, TcbCedente& cedente) {
    c.Exigir("ContaBancaria")
        .Membro("TipoInscricao", cedente.TipoInscricao)
        .Texto("NumeroCPFCGC", cedente.NumeroCPFCGC)
        .Texto("Nome", cedente.Nome)
        .Texto("CodigoConvenio", cedente.CodigoConvenio)
        .Texto("CodigoEmpresaBanco", cedente.CodigoEmpresaBanco)
        .Texto("CodigoCedente", cedente.CodigoCedente)
        .Texto("DigitoCodigoCedente", cedente.DigitoCodigoCedente)
        .Logico("Cedente7posicoes", cedente.Cedente7posicoes)
        .Texto("RazaoSocial", cedente.RazaoSocial)
        .Texto("EnderecoCedente", cedente.EnderecoCedente)
        .Texto("LinhaDigitavelRecibPagador", cedente.LinhaDigitavelRecibPagador)
        .Sub("Endereco", [&](Objeto& e) { LerEndereco(e, cedente.Endereco); })
        .Sub("ContaBancaria", [&](Objeto& o) { LerConta(o, cedente.ContaBancaria); });
}

// The title's own keys; the assignor is read by the caller (a title file holds it, a
// collection file holds one for all its titles).
void LerTitulo(Objeto& o, TcbTitulo& titulo) {
    // Accepts only the keys named in this chain. A new field of the title needs a reader here, or
    // files that carry it are refused by the caller's Fim.
    o.Exigir("ValorDocumento")
        .Membro("TipoOcorrencia", titulo.TipoOcorrencia)
        .Texto("SeuNumero", titulo.SeuNumero)
        .Texto("NossoNumero", titulo.NossoNumero)
        .Texto("NumeroDocumento", titulo.NumeroDocumento)
        .Texto("Carteira", titulo.Carteira)
        .Membro("EspecieDocumento", titulo.EspecieDocumento)
        .Membro("AceiteDocumento", titulo.AceiteDocumento)
        .Membro("EmissaoBoleto", titulo.EmissaoBoleto)
        .Data("DataDocumento", titulo.DataDocumento)
        .Data("DataProcessamento", titulo.DataProcessamento)
        .Data("DataVencimento", titulo.DataVencimento)
        .Data("DataMoraJuros", titulo.DataMoraJuros)
        .Data("DataDesconto", titulo.DataDesconto)
        .Data("DataProtesto", titulo.DataProtesto)
        .Data("DataBaixa", titulo.DataBaixa)
        .Valor("ValorDocumento", titulo.ValorDocumento)
        .Valor("ValorMoraJuros", titulo.ValorMoraJuros)
        .Valor("ValorDesconto", titulo.ValorDesconto)
        .Valor("ValorIOF", titulo.ValorIOF)
        .Valor("ValorAbatimento", titulo.ValorAbatimento)
        .Textos("Instrucoes", titulo.Instrucoes)
        .Sub("Sacado",
             [&](Objeto& s) {
                 s.Membro("TipoInscricao", titulo.Sacado.TipoInscricao)
                     .Texto("NumeroCPFCGC", titulo.Sacado.NumeroCPFCGC)
                     .Texto("Nome", titulo.Sacado.Nome)
                     .Sub("Endereco", [&](Objeto& e) { LerEndereco(e, titulo.Sacado.Endereco); });
             })
        .Sub("SacadoAvalista",
             [&](Objeto& s) {
                 // No address is read for the guarantor, so an "Endereco" key inside this object
                 // is refused as unknown, unlike in Sacado.
                 s.Membro("TipoInscricao", titulo.SacadoAvalista.TipoInscricao)
                     .Texto("NumeroCPFCGC", titulo.SacadoAvalista.NumeroCPFCGC)
                     .Texto("Nome", titulo.SacadoAvalista.Nome);
             })
        .Texto("LocalPagamento", titulo.LocalPagamento)
        .Membro("ImprimeComprovanteEntrega", titulo.ImprimeComprovanteEntrega)
        .Membro("ImprimeFichaRegistro", titulo.ImprimeFichaRegistro)
        .Data("DataAbatimento", titulo.DataAbatimento)
        .Valor("ValorOutrosCreditos", titulo.ValorOutrosCreditos)
        .Valor("DescontoAbatimento", titulo.DescontoAbatimento)
        .Valor("ValorCobrado", titulo.ValorCobrado)
        .Inteiro("GeraObsevacaoPadraoVariaveis", titulo.GeraObsevacaoPadraoVariaveis)
        .Texto("Parcela", titulo.Parcela)
        .Inteiro("CobrancaRegistrada", titulo.CobrancaRegistrada)
        .Texto("DataJuliana", titulo.DataJuliana);
}

// origem opens the error messages and oQue names what was expected. A text that parses but has an
// array at its root is refused too, so the callers receive an object.
QJsonObject Documento(const std::string& json, const std::string& origem, const char* oQue) {
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(QByteArray::fromStdString(json), &erro);
    if (erro.error != QJsonParseError::NoError) {
        throw ErroCobranca(origem + ": JSON inválido na posição " + std::to_string(erro.offset) + " (" +
                           Utf8(erro.errorString()) + ")");
    }
    if (!documento.isObject()) throw ErroCobranca(origem + ": " + oQue + " deve ser um objeto JSON");
    return documento.object();
}

}  // namespace

TcbTitulo TituloDeJson(const std::string& json, const std::string& origem) {
    TcbTitulo titulo;
    Objeto raiz(Documento(json, origem, "o título"), "");
    // Reading the assignor through the same root object marks "Cedente" as read, which the Fim
    // below depends on since LerTitulo does not ask for it.
    raiz.Exigir("Cedente").Sub("Cedente", [&](Objeto& c) { LerCedente(c, titulo.Cedente); });
    LerTitulo(raiz, titulo);
    raiz.Fim();
    return titulo;
}

namespace {

// Where the JSON value starting at `i` (after blanks) ends; npos when it is not one the
// scan can follow. Only spans are found here: the values themselves are read by Qt.
std::size_t FimDoValor(std::string_view s, std::size_t i) {
    // Lets callers pass a position at the end of the text without testing it first.
    if (i >= s.size()) return std::string_view::npos;
    if (s[i] == '"') {
        // A backslash skips the character after it, so an escaped quote does not close the string.
        // The six characters "a\"b" scanned from 0 give 6, the position just after the closing
        // quote.
        for (++i; i < s.size(); ++i) {
            if (s[i] == '\\') ++i;
            else if (s[i] == '"') return i + 1;
        }
        return std::string_view::npos;
    }
    if (s[i] == '{' || s[i] == '[') {
        // Braces and brackets share one counter, so a mismatched pair still closes a span and is
        // left for Qt to refuse. For {"a":[1]} the depth goes 1, 2, 1, 0 and the result is 9.
        int profundidade = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                // Strings are skipped whole, so that a bracket inside a text does not change the
                // depth.
                i = FimDoValor(s, i);
                if (i == std::string_view::npos) return i;
                // The call returned the position after the string and the loop is about to add
                // one. Without this step the next character, possibly the closing brace, would be
                // missed.
                --i;
            } else if (c == '{' || c == '[') {
                ++profundidade;
            } else if ((c == '}' || c == ']') && --profundidade == 0) {
                return i + 1;
            }
        }
        return std::string_view::npos;
    }
    // Numbers, true, false and null run up to the next delimiter or the end of the text; an empty
    // run is no value. Whether the characters are valid is not checked here.
    const std::size_t fim = s.find_first_of(",]} \t\r\n", i);
    return fim == i ? std::string_view::npos : (fim == std::string_view::npos ? s.size() : fim);
}

// Returns the size of the text when only blanks remain, so callers compare the result with the
// size before reading a character.
std::size_t Brancos(std::string_view s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    return i;
}

// The span [inicio, fim) of the root object's "Titulos" value; false when the text is not
// an object the scan can follow (the whole document is then parsed, for its message).
bool SpanDosTitulos(std::string_view s, std::size_t& inicio, std::size_t& fim) {
    // Both stay npos when the object has no "Titulos" key. The function can still return true
    // then, so the caller must test inicio before using the span.
    inicio = fim = std::string_view::npos;
    std::size_t i = Brancos(s, 0);
    if (i >= s.size() || s[i] != '{') return false;
    i = Brancos(s, i + 1);
    if (i < s.size() && s[i] == '}') return Brancos(s, i + 1) == s.size();
    for (;;) {
        const std::size_t fimChave = FimDoValor(s, i);
        if (i >= s.size() || s[i] != '"' || fimChave == std::string_view::npos) return false;
        // Drops the two quotes: a key "Titulos" that opens at 1 has fimChave 10, and 10 - 1 - 2
        // leaves its 7 characters.
        const std::string_view chave = s.substr(i + 1, fimChave - i - 2);
        i = Brancos(s, fimChave);
        if (i >= s.size() || s[i] != ':') return false;
        i = Brancos(s, i + 1);
        const std::size_t fimValor = FimDoValor(s, i);
        if (fimValor == std::string_view::npos) return false;
        if (chave == "Titulos") {
            // A repeated key or a value that is not an array gives up the scan, so that the whole
            // document goes through the ordinary reading instead.
            if (inicio != std::string_view::npos || s[i] != '[') return false;
            inicio = i;
            fim = fimValor;
        }
        i = Brancos(s, fimValor);
        if (i < s.size() && s[i] == ',') {
            // The loop now demands another key, so a comma followed directly by the closing brace
            // makes the scan return false.
            i = Brancos(s, i + 1);
            continue;
        }
        // Only blanks may follow the closing brace; other text after it makes the scan fail.
        return i < s.size() && s[i] == '}' && Brancos(s, i + 1) == s.size();
    }
}
// The collection's own members and its assignor; the caller reads "Titulos".
Objeto& LerMembrosDaCobranca(Objeto& raiz, TcbCobranca& cobranca, TcbCedente& cedente) {
    // Returns the root so that the caller chains "Titulos" after this. The order of the chain, not
    // that of the file, decides the order of reading, so cedente is complete before the first
    // title copies it.
    return raiz.Inteiro("NumeroArquivo", cobranca.NumeroArquivo)
        .DataHora("DataArquivo", cobranca.DataArquivo)
        .Membro("LayoutArquivo", cobranca.LayoutArquivo)
        .Membro("TipoMovimento", cobranca.TipoMovimento)
        .Exigir("Cedente")
        .Sub("Cedente", [&](Objeto& c) { LerCedente(c, cedente); });
}


}  // namespace

void LerCobrancaJsonPorTitulo(const std::string& caminho, TcbCobranca& cobranca,
                              const std::function<void(TcbTitulo&)>& aoLerTitulo) {
    // Must live until the last title is read: the view and the raw byte arrays below point into
    // this text.
    const std::string json = LerArquivo(caminho);
    std::size_t inicio = 0, fim = 0;
    if (!SpanDosTitulos(json, inicio, fim)) {
        Documento(json, caminho, "a cobrança");  // fails with the parser's message
        // A document the scan could not follow but Qt reads: read it whole.
        CobrancaDeJson(json, caminho, cobranca);
        // On this path the whole collection has been read and checked before the first title is
        // handed over.
        for (int i = 0; i < cobranca.Titulos.Count(); ++i) aoLerTitulo(cobranca.Titulos[i]);
        // Keeps the promise that Titulos ends empty, as it does when the titles are read one by
        // one.
        cobranca.Titulos.Clear();
        return;
    }
    // The file's data and assignor first, wherever "Titulos" stands among them.
    std::string semTitulos = json;
    // An empty list keeps the JSON well formed and the key in place while the titles are left out
    // of this parse.
    if (inicio != std::string::npos) semTitulos.replace(inicio, fim - inicio, "[]");
    Objeto raiz(Documento(semTitulos, caminho, "a cobrança"), "");
    // Frees the copy before the titles are read, so that a big file is not held twice during the
    // loop.
    semTitulos = std::string();
    TcbCedente cedente;
    // When the scan found the list it is empty here, so the reader has no items to visit; the call
    // is needed to mark "Titulos" as read before Fim.
    LerMembrosDaCobranca(raiz, cobranca, cedente).Objetos("Titulos", [](Objeto&) {});
    raiz.Fim();
    // The file has no "Titulos" key, so there is nothing to hand over and aoLerTitulo is not
    // called.
    if (inicio == std::string::npos) return;

    const std::string_view texto(json);
    std::size_t i = Brancos(texto, inicio + 1);
    // inicio is the opening bracket and fim is one past the closing one, so the loop ends on the
    // bracket at fim - 1. An empty list ends it at once.
    for (int n = 0; i < fim && texto[i] != ']'; ++n) {
        const std::size_t fimItem = FimDoValor(texto, i);
        // Does not return: it parses the whole text so that Qt's message is used, and throws its
        // own if Qt finds no error. i is captured by reference, so the position given is the one
        // at the time of the call.
        const auto malformado = [&] {
            Documento(json, caminho, "a cobrança");
            throw ErroCobranca(caminho + ": JSON inválido na posição " + std::to_string(i));
        };
        if (fimItem == std::string_view::npos || fimItem > fim) malformado();
        const std::string caminhoItem = "Titulos[" + std::to_string(n) + "]";
        QJsonParseError erro{};
        // fromRawData wraps the bytes of json without copying them, so only the parsed title takes
        // new memory.
        const QJsonDocument item = QJsonDocument::fromJson(QByteArray::fromRawData(json.data() + i, static_cast<qsizetype>(fimItem - i)), &erro);
        if (erro.error != QJsonParseError::NoError) {
            // The parser counts from the start of the item, so i is added to give a position in
            // the file: offset 12 in an item that starts at 500 is reported as 512.
            throw ErroCobranca(caminho + ": JSON inválido na posição " + std::to_string(i + static_cast<std::size_t>(erro.offset)) +
                               " (" + Utf8(erro.errorString()) + ")");
        }
        if (!item.isObject()) throw ErroCobranca("O campo \"" + caminhoItem + "\" deve ser um objeto");
        // A new title on each turn, so that a field absent from one item does not keep the value
        // of the item before.
        TcbTitulo titulo;
        titulo.Cedente = cedente;
        Objeto o(item.object(), caminhoItem);
        LerTitulo(o, titulo);
        o.Fim();
        // The reference is valid only during the call, since the title is destroyed at the end of
        // this turn. Titles already handed over are not taken back if a later one fails.
        aoLerTitulo(titulo);
        i = Brancos(texto, fimItem);
        // After an item only a comma or the closing bracket may come, and a comma must be followed
        // by another item: [{},] is refused by the test below.
        if (i < fim && texto[i] == ',') {
            i = Brancos(texto, i + 1);
            if (i < fim && texto[i] == ']') malformado();
        } else if (i < fim && texto[i] != ']') {
            malformado();
        }
    }
}

void CobrancaDeJson(const std::string& json, const std::string& origem, TcbCobranca& cobranca) {
    Objeto raiz(Documento(json, origem, "a cobrança"), "");
    TcbCedente cedente;
    // Each title is built once and handed over whole: Add's copy would leave out the
    // account's correspondent bank, CIP and slip options and the company's code at the
    // bank, which the bar code and the slip read.
    LerMembrosDaCobranca(raiz, cobranca, cedente).Objetos("Titulos", [&](Objeto& o) {
            auto titulo = std::make_unique<TcbTitulo>();
            titulo->Cedente = cedente;
            LerTitulo(o, *titulo);
            // Inserting at the current count appends, which keeps the order of the file. If a
            // later title fails, the ones inserted before it remain in cobranca.
            cobranca.Titulos.Insert(cobranca.Titulos.Count(), std::move(titulo));
        });
    raiz.Fim();
}

// The path serves twice: to read the file and to open the messages about its JSON.
TcbTitulo LerTituloJson(const std::string& caminho) { return TituloDeJson(LerArquivo(caminho), caminho); }

void LerCobrancaJson(const std::string& caminho, TcbCobranca& cobranca) {
    CobrancaDeJson(LerArquivo(caminho), caminho, cobranca);
}

}  // namespace korva::cobranca
