#include "titulo_json.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <map>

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

    Objeto& Texto(const char* chave, std::string& destino) {
        return Campo(chave, [&](const QJsonValue& v) {
            if (!v.isString()) Falhar(chave, "deve ser um texto");
            destino = Utf8(v.toString());
        });
    }
    template <class Atribuivel>
    Objeto& TextoEm(const char* chave, Atribuivel& destino) {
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
            std::optional<Currency> valor;
            if (v.isString()) valor = Currency::Parse(Utf8(v.toString()));
            else if (v.isDouble() && std::abs(v.toDouble()) < 1e14) valor = Currency::FromDouble(v.toDouble());
            if (!valor) Falhar(chave, "deve ser um valor como \"1234.56\"");
            destino = *valor;
        });
    }
    Objeto& Data(const char* chave, TDateTime& destino) {
        return Campo(chave, [&](const QJsonValue& v) {
            if (v.isNull() || (v.isString() && v.toString().isEmpty())) {
                destino = 0;
                return;
            }
            static const QRegularExpression formato(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
            const auto m = formato.match(v.toString());
            if (!v.isString() || !m.hasMatch()) Falhar(chave, "deve ser uma data \"aaaa-mm-dd\"");
            try {
                destino = EncodeDate(m.captured(1).toInt(), m.captured(2).toUInt(), m.captured(3).toUInt());
            } catch (const ErroCobranca&) {
                Falhar(chave, "não é uma data válida");
            }
        });
    }
    template <class E>
    Objeto& Membro(const char* chave, E& destino) {
        return Campo(chave, [&](const QJsonValue& v) {
            const auto membro = v.isString() ? MembroPorNome<E>(Utf8(v.toString())) : std::nullopt;
            if (!membro) Falhar(chave, "não é um membro conhecido");
            destino = *membro;
        });
    }
    Objeto& Sub(const char* chave, const std::function<void(Objeto&)>& ler) {
        return Campo(chave, [&](const QJsonValue& v) {
            if (!v.isObject()) Falhar(chave, "deve ser um objeto");
            Objeto filho(v.toObject(), Caminho(chave));
            ler(filho);
            filho.Fim();
        });
    }
    // Every key of the object must have been read.
    void Fim() const {
        for (auto it = json_.begin(); it != json_.end(); ++it) {
            if (lidas_.count(Utf8(it.key())) == 0) {
                throw ErroCobranca("Campo desconhecido \"" + Caminho(Utf8(it.key()).c_str()) + "\"");
            }
        }
    }

private:
    Objeto& Campo(const char* chave, const std::function<void(const QJsonValue&)>& ler) {
        lidas_[chave] = true;
        const QJsonValue v = json_.value(QString::fromUtf8(chave));
        if (!v.isUndefined()) ler(v);
        return *this;
    }
    std::string Caminho(const char* chave) const { return caminho_.empty() ? chave : caminho_ + "." + chave; }
    [[noreturn]] void Falhar(const char* chave, const char* problema) const {
        throw ErroCobranca("O campo \"" + Caminho(chave) + "\" " + problema);
    }

    QJsonObject json_;
    std::string caminho_;
    std::map<std::string, bool> lidas_;
};

void LerConta(Objeto& o, TcbContaBancaria& conta) {
    o.TextoEm("Banco", conta.Banco.Codigo)
        .Texto("CodigoAgencia", conta.CodigoAgencia)
        .Texto("DigitoAgencia", conta.DigitoAgencia)
        .Texto("PostoAgencia", conta.PostoAgencia)
        .Texto("NumeroConta", conta.NumeroConta)
        .Texto("DigitoConta", conta.DigitoConta)
        .Texto("BancoCorrespondente", conta.BancoCorrespondente)
        .Texto("CodigoAgenciaCorrespondente", conta.CodigoAgenciaCorrespondente)
        .Texto("TipoContrato", conta.TipoContrato)
        .Texto("NumeroContrato", conta.NumeroContrato)
        .Texto("DigitoContrato", conta.DigitoContrato);
}

}  // namespace

TcbTitulo TituloDeJson(const std::string& json, const std::string& origem) {
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(QByteArray::fromStdString(json), &erro);
    if (erro.error != QJsonParseError::NoError) {
        throw ErroCobranca(origem + ": JSON inválido na posição " + std::to_string(erro.offset) + " (" +
                           Utf8(erro.errorString()) + ")");
    }
    if (!documento.isObject()) throw ErroCobranca(origem + ": o título deve ser um objeto JSON");

    TcbTitulo titulo;
    Objeto raiz(documento.object(), "");
    raiz.Sub("Cedente",
             [&](Objeto& c) {
                 c.Texto("Nome", titulo.Cedente.Nome)
                     .Texto("CodigoConvenio", titulo.Cedente.CodigoConvenio)
                     .Texto("CodigoEmpresaBanco", titulo.Cedente.CodigoEmpresaBanco)
                     .Texto("CodigoCedente", titulo.Cedente.CodigoCedente)
                     .Texto("DigitoCodigoCedente", titulo.Cedente.DigitoCodigoCedente)
                     .Logico("Cedente7posicoes", titulo.Cedente.Cedente7posicoes)
                     .Sub("ContaBancaria", [&](Objeto& o) { LerConta(o, titulo.Cedente.ContaBancaria); });
             })
        .Texto("NossoNumero", titulo.NossoNumero)
        .Texto("NumeroDocumento", titulo.NumeroDocumento)
        .Texto("Carteira", titulo.Carteira)
        .Membro("EspecieDocumento", titulo.EspecieDocumento)
        .Data("DataDocumento", titulo.DataDocumento)
        .Data("DataProcessamento", titulo.DataProcessamento)
        .Data("DataVencimento", titulo.DataVencimento)
        .Valor("ValorDocumento", titulo.ValorDocumento)
        .Texto("Parcela", titulo.Parcela)
        .Inteiro("CobrancaRegistrada", titulo.CobrancaRegistrada)
        .Texto("DataJuliana", titulo.DataJuliana);
    raiz.Fim();
    return titulo;
}

TcbTitulo LerTituloJson(const std::string& caminho) {
    QFile arquivo(QString::fromStdString(caminho));
    if (!arquivo.open(QIODevice::ReadOnly)) {
        throw ErroCobranca("Não foi possível ler o arquivo " + caminho + ": " + Utf8(arquivo.errorString()));
    }
    return TituloDeJson(arquivo.readAll().toStdString(), caminho);
}

}  // namespace korva::cobranca
