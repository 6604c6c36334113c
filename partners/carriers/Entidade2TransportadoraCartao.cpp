// The carrier's freight-payment card: the two service operations, the fields
// "Incluir Cartão" sends and the log row of every exchange.
#include "partners/carriers/Entidade2Transportadora.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "integration/Conexao.h"
#include "platform/core/Error.h"
#include "platform/cpfcnpj/ValidaCpfCnpj.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;
namespace pc = platform::net::pamcard;

namespace {

// Builds the fields of a card inclusion from the database, sends one exchange to the PamCard
// service and records it in the integration log. LocalizaRecursoPamCard finds the resource id a
// log row points to, CamposIncluirCartao the fields to send, and a caller passes both to
// ExecutaPamCard, which serves the consultation as well. Platform errors of the exchange and of
// the log come back as texts in the result, so the caller reads ok, mensagem and erroLog instead
// of catching them.
const QString kTag = u"/*PRG # 6003*/"_s;

// A null or invalid date becomes an empty text, so an unset column still yields its field, without
// a value.
QString dataTexto(const QVariant& v)
{
    const QDateTime d = v.toDateTime();
    return v.isNull() || !d.isValid() ? QString() : d.toString(u"dd/MM/yyyy"_s);
}

// Keeps the digits alone: "123-A" gives "123" and "S/N" an empty text.
QString digitos(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

// Characters `de` to `ate` (from 1) of a text, as far as it goes.
QString trecho(const QString& s, int de, int ate) { return s.mid(de - 1, ate - de + 1); }

// The positions fit a phone written as "(11)3456-7890": characters 2 and 3 make the area code
// "011", and numeroFone reads from character 5 and drops the hyphen, giving "34567890". A
// different mask would shift both parts.
QString ddd(const QString& fone) { return u"0"_s + trecho(fone, 2, 3); }
QString numeroFone(const QString& fone) { return trecho(fone, 5, 17).remove(u'-'); }

} // namespace

RecursoPamCard LocalizaRecursoPamCard()
{
    RecursoPamCard r;
    const QVariant api = RetornaCampo(u"KORVA_MAT.INTEGRACAO_API"_s, u"ID_INTEGRACAO_API"_s, u"UPPER(NOME)"_s, {}, u"PAMCARD"_s);
    // Without the API there is nothing to search the resource under, so both ids stay 0.
    if (api.isNull()) return r;
    r.api = api.toLongLong();
    const QVariant recurso = RetornaCampo(u"KORVA_MAT.INTEGRACAO_RECURSO"_s, u"ID_INTEGRACAO_RECURSO"_s, u"UPPER(NOME_RECURSO)"_s,
                                          u"ID_INTEGRACAO_API = %1"_s.arg(r.api), u"FINDCARD"_s);
    if (!recurso.isNull()) r.recurso = recurso.toLongLong();
    return r;
}

pc::ARFields CamposIncluirCartao(qint64 idEntidade, const QString& cnpjEmpresa, bool* encontrado)
{
    db::Query q;
    // The lateral subquery takes one staff row, the lowest CODIGO_FUNCIONARIO, so a partner with
    // several staff records still gives one row here; with none, the F columns are null and the
    // partner is kept.
    q.SQL().SetText(kTag + u" SELECT E.TIPO_ENTIDADE, E.CPF_CNPJ, E.NUMERO_RG, E.NOME, E.DATA_NASCIMENTO, E.ENDERECO, E.NUMERO,"
                           " E.COMPLEMENTO_ENDERECO, E.BAIRRO, E.CIDADE, E.UF, E.CEP, E.FONE, E.CELULAR, P.DESCRICAO PAIS,\n"
                           "       F.UF_EMISSAO_RG, F.DATA_EMISSAO_RG, F.SEXO, T.NUMERO_CARTAO, T.PORTADOR_CPF, T.PORTADOR_RG,"
                           " T.PORTADOR_NOME, T.PORTADOR_DATA_NASCIMENTO, T.RNTRC, T.TIPO_PROPRIEDADE, T.RESIDE_DESDE,"
                           " T.OPERADORA_CELULAR\n"
                           "  FROM KORVA_VEN.ENTIDADE E\n"
                           "  JOIN KORVA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE\n"
                           "  LEFT JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS\n"
                           "  LEFT JOIN LATERAL (SELECT UF_EMISSAO_RG, DATA_EMISSAO_RG, SEXO FROM KORVA_RH.FUNCIONARIO FU\n"
                           "                      WHERE FU.ID_ENTIDADE = E.ID_ENTIDADE ORDER BY FU.CODIGO_FUNCIONARIO LIMIT 1) F ON TRUE\n"
                           " WHERE E.ID_ENTIDADE = :ID_ENTIDADE AND NULLIF(TRIM(T.RNTRC), '') IS NOT NULL"_s);
    q.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(idEntidade);
    q.Open();
    // The flag is optional: a null pointer is accepted, and the empty list then tells the same.
    if (encontrado) *encontrado = !q.IsEmpty();
    if (q.IsEmpty()) return {};
    const auto t = [&q](const char* c) { return Campo(q, c).AsString(); };
    const bool fisica = t("TIPO_ENTIDADE") == u"F"_s;
    // Padded with zeros on the left to nine characters: "1234567" is sent as "001234567". A longer
    // number is not cut.
    const QString rntrc = t("RNTRC").trimmed().rightJustified(9, u'0');
    const QString fone = t("FONE");
    const QString celular = t("CELULAR");
    const QString dddFone = ddd(fone), numFone = numeroFone(fone);
    // A natural person is the card holder, so document, name and birth date come from the
    // partner's row; for other types they come from the PORTADOR columns. RESIDE_DESDE is sent as
    // month and year: "15/03/2010" becomes "03/2010". The house number goes as digits, and its
    // full text is repeated in the complement so that letters are not lost. Without a mobile
    // number the fixed phone fills those fields.
    pc::ARFields f = {
        {pc::fContratanteDocNum, cnpjEmpresa},
        {pc::fCartaoNum, t("NUMERO_CARTAO").remove(u' ')},
        {pc::fCartaoPortadorDocTipo, u"2"_s},
        {pc::fCartaoPortadorDocNum, fisica ? t("CPF_CNPJ") : t("PORTADOR_CPF")},
        {pc::fCartaoPortadorRg, fisica ? t("NUMERO_RG") : t("PORTADOR_RG")},
        {pc::fCartaoPortadorUfrg, t("UF_EMISSAO_RG")},
        {pc::fCartaoPortadorRgEmissorId, u"1"_s},
        {pc::fCartaoPortadorRgEmissaoData, dataTexto(Valor(q, "DATA_EMISSAO_RG"))},
        {pc::fCartaoPortadorRntrc, rntrc},
        {pc::fCartaoPortadorNome, fisica ? t("NOME") : t("PORTADOR_NOME")},
        {pc::fCartaoPortadorDataNasc, dataTexto(fisica ? Valor(q, "DATA_NASCIMENTO") : Valor(q, "PORTADOR_DATA_NASCIMENTO"))},
        {pc::fCartaoPortadorNacionalidadeId, u"1"_s},
        {pc::fCartaoPortadorSexo, t("SEXO")},
        {pc::fCartaoPortadorEndLogradouro, t("ENDERECO")},
        {pc::fCartaoPortadorEndNum, digitos(t("NUMERO"))},
        {pc::fCartaoPortadorEndCocomplemento, t("COMPLEMENTO_ENDERECO") + u", número "_s + t("NUMERO")},
        {pc::fCartaoPortadorEndBairro, t("BAIRRO")},
        {pc::fCartaoPortadorEndCidade, t("CIDADE")},
        {pc::fCartaoPortadorEndUf, t("UF")},
        {pc::fCartaoPortadorEndPais, t("PAIS")},
        {pc::fCartaoPortadorEndCep, t("CEP").remove(u'-')},
        {pc::fCartaoPortadorEndPropTipoId, t("TIPO_PROPRIEDADE")},
        {pc::fCartaoPortadorEndResideDesde, trecho(dataTexto(Valor(q, "RESIDE_DESDE")), 4, 10)},
        {pc::fCartaoPortadorTelFoneDdd, dddFone},
        {pc::fCartaoPortadorTelFoneNum, numFone},
        {pc::fCartaoPortadorCelOperadoraId, t("OPERADORA_CELULAR")},
        {pc::fCartaoPortadorCelDdd, celular.isEmpty() ? dddFone : ddd(celular)},
        {pc::fCartaoPortadorCelNumero, celular.isEmpty() ? numFone : numeroFone(celular)},
    };
    // Here the holder and the carrier are different parties, so the carrier's own name, document
    // and RNTRC follow as company fields.
    if (!fisica) {
        f.append({pc::fCartaoEmpresaNome, t("NOME")});
        f.append({pc::fCartaoEmpresaCnpj, t("CPF_CNPJ")});
        f.append({pc::fCartaoEmpresaRntrc, rntrc});
    }
    return f;
}

ResultadoPamCard ExecutaPamCard(pc::TContext contexto, const pc::ARFields& campos, qint64 idRecurso, const QString& cnpjEmpresa)
{
    ResultadoPamCard r;
    const bool consulta = contexto == pc::cFinCard;
    QString envio;
    for (const pc::RFields& f : campos) envio += pc::TTComunicacaoPamCard::fieldsTitle(f.field) + u" = "_s + f.value + u'\r';

    QString retornoTexto;
    try {
        r.retorno = pc::TTComunicacaoPamCard::getPamCard(contexto, campos);
        if (r.retorno->ArrayReturn.isEmpty()) {
            r.mensagem = u"O serviço PamCard não retornou nenhuma informação."_s;
        } else {
            // This says that the answer held at least one pair, not that the service accepted the
            // request; acceptance is judged below by codigoResultado.
            r.ok = true;
            // Pairs the answer lacks read as empty texts.
            r.mensagem = r.retorno->ArrayReturn.value(1).valor;
            r.situacaoConsulta = r.retorno->ArrayReturn.value(6).valor;
        }
        retornoTexto = r.retorno->toString();
    } catch (const platform::Error& e) {
        r.retorno.reset();
        r.mensagem = e.message();
        retornoTexto = e.technical();
    }
    // The order of the test matters: when getPamCard threw there is no retorno to read a result
    // code from.
    const bool falhou = !r.ok || r.retorno->codigoResultado != 0;
    QString situacao;
    // A consultation with an answer logs the state the service reported, even under a nonzero
    // result code; RESOLVE_INTEGRACAO is still 1 then, because it follows falhou.
    if (consulta) situacao = r.ok ? r.situacaoConsulta : u"Erro de Consulta"_s;
    else situacao = falhou ? u"Erro de Inclusão"_s : u"Inclusão OK"_s;
    QDateTime quando = QDateTime::currentDateTime();
    // A consultation is logged with its day alone, at midnight; an inclusion keeps the time down
    // to the second, so 14:35:27.812 is stored as 14:35:27.
    if (consulta) quando.setTime(QTime(0, 0));
    else quando.setTime(QTime(quando.time().hour(), quando.time().minute(), quando.time().second()));

    // The record of a remote exchange must survive a rollback of the
    // partner's transaction: it goes through the integration connection.
    try {
        integration::TConexao conexao;
        conexao.Conexao().scalar(
            u"INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE,"
            " SITUACAO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO, JSON_ENVIO)\n"
            "VALUES (NEXTVAL('KORVA_MAT.SQ_INTEGRACAO_LOG'), $1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING ID_INTEGRACAO_LOG"_s,
            {idRecurso, quando, pc::TTComunicacaoPamCard::contextTitle(contexto),
             QString::fromStdString(platform::cpfcnpj::SemPontuacao(cnpjEmpresa.toStdString())),
             situacao.isNull() ? u""_s : situacao, retornoTexto, r.mensagem, falhou ? 1 : 0, envio});
    } catch (const platform::Error& e) {
        // The exchange has already happened by now, so a log failure is reported beside its result
        // and leaves ok and mensagem as they were.
        r.erroLog = e.message();
    }
    return r;
}

} // namespace korva::partners
