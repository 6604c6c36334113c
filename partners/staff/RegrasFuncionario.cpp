/*
 * Carries a staff row from its defaults to its storage, and reads and writes the photo and
 * signature kept on it. A new row gets its defaults and key first. Before a save, the validation
 * steps run with their dialogs and fill derived columns, then the uniqueness checks are repeated
 * under the company's numbering lock. The save runs behind a savepoint and ends by committing and
 * opening the next transaction. The lock and the savepoints share the transaction of "Data_Base",
 * so validation has to run inside the transaction that the save will commit. A refusal reaches the
 * caller as platform::Abort, after the user has seen the reason.
 */
#include "partners/staff/RegrasFuncionario.h"

#include "framework/Globais.h"
#include "framework/Imagens.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/staff/Permissoes.h"
#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korva::partners::staff {

namespace ui = platform::ui;
using framework::Vazio;

namespace {

const QString kTag = u"/*PRG #4375*/"_s;

// One value of a statement with bound values (null when it gives no row).
QVariant valor(const QString& sql, const QVariantList& valores = {})
{
    // Values are bound by position, and the loop stops at the shorter of the two lists. Callers
    // that test the result with isNull() select a constant or a key column, so that null can only
    // mean "no row".
    db::Query q;
    q.SQL().Add(sql);
    for (int i = 0; i < valores.size() && i < q.ParamCount(); ++i) q.ParamAt(i).SetValue(valores[i]);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

db::Field* campo(db::DataSet& q, const char* nome) { return q.FindField(QString::fromUtf8(nome)); }

// A column the dataset does not carry reads as an empty one, so the rules also run on datasets
// that hold only some of the columns.
QVariant v(db::DataSet& q, const char* nome)
{
    db::Field* f = campo(q, nome);
    return f ? f->Value() : QVariant();
}

// Writing to a column the dataset does not carry does nothing, without an error.
void define(db::DataSet& q, const char* nome, const QVariant& x)
{
    if (db::Field* f = campo(q, nome)) f->SetValue(x);
}

// Empty and 0 become the same number here, so a test against 0 covers a blank field too.
qint64 inteiro(const QVariant& x) { return Vazio(x) ? 0 : x.toLongLong(); }

// Callers rely on this never returning: the lines after a refusal may assume that the refused
// condition is absent. An empty campo leaves the focus where it is, for refusals that no column of
// the row can answer.
[[noreturn]] void recusa(const ContextoGravacao& c, const QString& campo, const QString& texto,
                         ui::MsgDlgType tipo = ui::MsgDlgType::Error)
{
    ui::Dialogs::MessageDlg(texto, tipo, ui::mbOK);
    if (c.foco && !campo.isEmpty()) c.foco(campo);
    throw platform::Abort();
}

QString nomeEmpresa(qint64 empresa)
{
    return framework::RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, empresa).toString();
}

// An id by the code of a coded look-up; empty for an empty or unregistered code.
void traduz(db::DataSet& q, const char* id, const char* codigo, const QString& tabela, const QString& colunaId,
            const QString& colunaCodigo)
{
    // The id is rewritten on each save, so an id left from an earlier code cannot survive a
    // changed or cleared one. A dataset that has the id column but lacks the code column gets its
    // id cleared, so the two must be loaded together.
    const QVariant c = v(q, codigo);
    define(q, id, Vazio(c) ? QVariant() : framework::RetornaCampo(tabela, colunaId, colunaCodigo, {}, c));
}

} // namespace

// The partner's first row takes the partner's own id as its key and later rows take a sequence
// value. Partner 500 without rows gets key 500; once it has a row, the next one gets whatever the
// sequence gives.
qint64 ChaveNovoFuncionario(qint64 idEntidade)
{
    const bool temLinhas =
        !valor(kTag + u" SELECT 1 FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = :ID_ENTIDADE LIMIT 1"_s, {idEntidade}).isNull();
    return temLinhas ? qint64(framework::ProximoSequencial(u"KORVA_VEN.SQ_ENTIDADE"_s)) : idEntidade;
}

// Trimmed because the callers compare the mode with single letters, which a padded value would
// miss.
QString ModoCodigoRe() { return framework::ParametroSistema(u"CODIGO_RE_FUNCIONARIO"_s).toString().trimmed(); }

// The SELECT is run for its effect alone and its result is dropped. The lock lasts as long as the
// transaction or savepoint it was taken in, see TravaEConfere.
void TravaNumeracao(qint64 empresa) { valor(u"SELECT korva_rh.trava_numeracao_funcionario(:EMPRESA)"_s, {empresa}); }

qint64 ProximoCodigoRe(qint64 empresa) { return valor(u"SELECT korva_rh.proximo_codigo_re(:EMPRESA)"_s, {empresa}).toLongLong(); }

// Mode "E" repeats the row's key, "R" counts within the company, and any other value, an empty one
// included, draws from the common sequence.
qint64 CodigoReNovo(const QString& modo, qint64 chave, qint64 empresa)
{
    if (modo == u"E"_s) return chave;
    if (modo == u"R"_s) return ProximoCodigoRe(empresa);
    return qint64(framework::ProximoSequencial(u"KORVA_RH.SQ_CODIGO_RE"_s));
}

qint64 ProximaReferenciaNumerica() { return valor(u"SELECT korva_rh.proxima_referencia_numerica()"_s).toLongLong(); }

// Expects a row already in insert or edit state, as it only sets fields. It does not set a
// company; the user's choice is tested later, in the validation.
void PadroesFuncionario(db::DataSet& q, qint64 idEntidade)
{
    define(q, "ID_ENTIDADE", idEntidade);
    define(q, "SITUACAO", u"A"_s);
    define(q, "TIPO", u"PR"_s);
    // A flag whose padrao is null is written as null, so the column stays empty instead of
    // becoming 0.
    for (const Permissao& p : Permissoes()) define(q, p.coluna.toUtf8().constData(), p.padrao);
    define(q, "SEXO", u"F"_s);
    for (const char* zero : {"CASADO_BRASILEIRO", "POSSUI_ADICIONAL_PERICULOSIDAD", "POSSUI_ADICIONAL_INSALUBRIDADE",
                             "CONTRIBUI_PREVIDENCIA", "CONTRIBUI_MENSALIDADE", "UTILIZA_VALE_TRANSPORTE", "UTILIZA_VALE_REFEICAO",
                             "RECEBE_CESTA_BASICA", "RECEBE_GRATIFICACAO_FUNCAO", "CARTAO_PONTO_AUTOMATICO", "DEFICIENTE_FISICO",
                             "APRENDIZ", "CONTRIBUICAO_SINDICAL_ADMISSAO", "ESTAGIARIO", "PERCENTUAL_INSALUBRIDADE"})
        define(q, zero, 0);
    for (const char* um : {"CONTRIBUI_CONFEDERATIVA", "CONTRIBUI_SINDICAL", "RECEBE_ADIANTAMENTO_SALARIAL", "RECEBE_HORA_EXTRA"})
        define(q, um, 1);
    define(q, "DIAS_PRIMEIRO_PERIODO", 30);
    define(q, "PERIODICIDADE_EXAME", 6);
    define(q, "TIPO_CONTA", u"S"_s);
    define(q, "TIPO_DEFICIENCIA", QVariant());
    // Fetched once and used for both columns: a second call could draw another sequence value, and
    // in mode "E" the registration number would no longer equal the key.
    const qint64 chave = ChaveNovoFuncionario(idEntidade);
    define(q, "CODIGO_FUNCIONARIO", chave);
    define(q, "CODIGO_RE", CodigoReNovo(ModoCodigoRe(), chave, 0));
}

namespace {

// Only an insert is tested, so saving changes to a stored row never trips on this rule. The values
// follow the order of :1 to :4.
bool linhaRepetida(db::DataSet& q)
{
    return q.State() == db::DataSetState::Insert &&
           !valor(kTag + u" SELECT 1 FROM KORVA_RH.FUNCIONARIO WHERE ID_ENTIDADE = :1 AND CODIGO_EMPRESA = :2 AND TIPO = :3"
                         " AND CODIGO_FUNCIONARIO <> :4"_s,
                  {inteiro(v(q, "ID_ENTIDADE")), inteiro(v(q, "CODIGO_EMPRESA")), v(q, "TIPO"), inteiro(v(q, "CODIGO_FUNCIONARIO"))})
                .isNull();
}

// The registration number held by another row of the company (mode "R").
bool codigoReDeOutro(db::DataSet& q)
{
    // Looks only at the holder with the lowest CODIGO_FUNCIONARIO, the same row step 4 of the
    // validation looks at. The two must agree: if this found a clash that step 4 does not,
    // ValidaFuncionario would repeat without ever asking the user anything.
    if (ModoCodigoRe() != u"R"_s || Vazio(v(q, "CODIGO_RE"))) return false;
    const QVariant outro = valor(kTag + u" SELECT CODIGO_FUNCIONARIO FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_EMPRESA = :1"
                                        " AND CODIGO_RE = :2 ORDER BY CODIGO_FUNCIONARIO LIMIT 1"_s,
                                 {inteiro(v(q, "CODIGO_EMPRESA")), inteiro(v(q, "CODIGO_RE"))});
    return !outro.isNull() && outro.toLongLong() != inteiro(v(q, "CODIGO_FUNCIONARIO"));
}

void passosValidacao(db::DataSet& q, const ContextoGravacao& c);

} // namespace

// Each pass runs the steps, which may wait on a dialog, before taking the lock, so other users are
// not held up by an open question. If a number was taken in the meantime, the locked check fails,
// the lock is given back and the next pass reports the clash. The loop ends by returning with the
// lock held or by an exception. Each condition repeated under the lock needs its counterpart in
// the steps, here 1, 2 and 4.
void ValidaFuncionario(db::DataSet& q, const ContextoGravacao& c)
{
    for (;;) {
        passosValidacao(q, c);
        const QVariant referencia = v(q, "REFERENCIA_NUMERICA");
        if (TravaEConfere(inteiro(v(q, "CODIGO_EMPRESA")), [&] {
                return !linhaRepetida(q) && ReferenciaDeOutro(inteiro(referencia), inteiro(v(q, "ID_ENTIDADE"))).isEmpty() &&
                       !codigoReDeOutro(q);
            }))
            return;
    }
}

namespace {

// May run several times for one save, so each step has to give the same result when repeated.
// Steps write straight into the row, and what earlier steps changed stays there when a later one
// refuses.
void passosValidacao(db::DataSet& q, const ContextoGravacao& c)
{
    const qint64 empresa = inteiro(v(q, "CODIGO_EMPRESA"));
    const qint64 idEntidade = inteiro(v(q, "ID_ENTIDADE"));
    const qint64 codigo = inteiro(v(q, "CODIGO_FUNCIONARIO"));
    if (empresa == 0)
        recusa(c, u"CODIGO_EMPRESA"_s, u"Preencha o campo código da empresa."_s, ui::MsgDlgType::Warning);

    // 1. One row per partner, company and kind.
    if (linhaRepetida(q))
        recusa(c, u"CODIGO_EMPRESA"_s,
               u"O Funcionário: %1 - %2 já cadastrado para empresa %3 - %4!"_s.arg(codigo).arg(v(q, "NOME").toString())
                   .arg(empresa).arg(nomeEmpresa(empresa)),
               ui::MsgDlgType::Information);

    // 2. The numeric reference belongs to one partner.
    {
        // A blank reference reads as 0, for which ReferenciaDeOutro finds nobody, so many partners
        // may go without one. The list holds the other row's code and name, in that order.
        const qint64 ref = inteiro(v(q, "REFERENCIA_NUMERICA"));
        const QStringList outro = ReferenciaDeOutro(ref, idEntidade);
        if (!outro.isEmpty())
            recusa(c, u"REFERENCIA_NUMERICA"_s,
                   u"A Referência Numérica %1 ,  já está cadastrada para o funcionário: %2 - %3!"_s.arg(ref).arg(outro[0], outro[1]));
    }

    // 3. Drivers carry their documents when the sales parameters say so.
    const QVariant motorista = framework::ParametroSistema(u"CODIGO_FUNCAO_MOTORISTA"_s);
    // The cheap tests come first, so the parameter query runs only for a driver with the payroll
    // sheet visible. That parameter is read for the current company, which need not be the company
    // of the row.
    if (c.folhaVisivel && !Vazio(motorista) && !Vazio(v(q, "CODIGO_FUNCAO")) && inteiro(v(q, "CODIGO_FUNCAO")) == inteiro(motorista) &&
        valor(u"SELECT OBRIGATORIO_MOTORISTA_CTE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :1"_s,
              {framework::EmpresaAtual()}).toInt() == 1) {
        const QString sufixo = u" quando parâmetro Comercial obriga validar os dados do motorista!"_s;
        // The address is known only through the context, not through a column of the row, hence no
        // field to focus.
        if (!c.enderecoPreenchido) recusa(c, {}, u"É obrigatório informar Endereço"_s + sufixo);
        if (Vazio(v(q, "CNH"))) recusa(c, u"CNH"_s, u"É obrigatório informar CNH"_s + sufixo);
        if (Vazio(v(q, "NUMERO_PIS"))) recusa(c, u"NUMERO_PIS"_s, u"É obrigatório informar O número do PIS"_s + sufixo);
    }

    // 4. Mode "R": a number another row of the company holds is replaced by the next one, if the user agrees.
    if (ModoCodigoRe() == u"R"_s && !Vazio(v(q, "CODIGO_RE"))) {
        // Queries again instead of using codigoReDeOutro because the question needs the holder's
        // name. Suppose row 812 has number 40, row 305 holds it too and the next free one is 97:
        // the user is asked about 97, and "yes" writes it into the row.
        db::Query r;
        r.SQL().Add(kTag + u" SELECT CODIGO_FUNCIONARIO, NOME FROM KORVA_RH.FUNCIONARIO"
                           " WHERE CODIGO_EMPRESA = :EMPRESA AND CODIGO_RE = :CODIGO_RE ORDER BY CODIGO_FUNCIONARIO"_s);
        r.ParamByName(u"EMPRESA"_s).SetAsInteger(empresa);
        r.ParamByName(u"CODIGO_RE"_s).SetAsInteger(inteiro(v(q, "CODIGO_RE")));
        r.Open();
        if (!r.IsEmpty() && r.Fields(0).AsInteger() != codigo) {
            // No lock is held yet, so this number is a proposal. If someone else stores it while
            // the question is open, the locked check fails and the next pass proposes another.
            const qint64 proximo = ProximoCodigoRe(empresa);
            const QString pergunta = u"Número de Registro %1 já cadastrado para o funcionário \"%2\", na empresa %3 - %4, será gravado"
                                     " o número %5, confirma o novo número?"_s.arg(inteiro(v(q, "CODIGO_RE")))
                                         .arg(r.Fields(1).AsString().toUpper()).arg(empresa).arg(nomeEmpresa(empresa)).arg(proximo);
            // Throws directly instead of going through recusa, which would show a second message
            // after the user's "no".
            if (ui::Dialogs::MessageDlg(pergunta, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) {
                if (c.foco) c.foco(u"CODIGO_RE"_s);
                throw platform::Abort();
            }
            define(q, "CODIGO_RE", proximo);
        }
    }

    // 5. Codes to ids.
    traduz(q, "ID_OCORRENCIA_SEFIP", "CODIGO_OCORRENCIA_SEFIP", u"KORVA_RH.OCORRENCIA_SEFIP"_s, u"ID_OCORRENCIA_SEFIP"_s,
           u"CODIGO_OCORRENCIA_SEFIP"_s);
    traduz(q, "ID_FPAS", "CODIGO_FPAS", u"KORVA_RH.FPAS"_s, u"ID_FPAS"_s, u"CODIGO_FPAS"_s);
    traduz(q, "ID_ESTADO_CIVIL", "CODIGO_ESTADO_CIVIL", u"KORVA_RH.ESTADO_CIVIL"_s, u"ID_ESTADO_CIVIL"_s, u"CODIGO_ESTADO_CIVIL"_s);
    traduz(q, "ID_NACIONALIDADE", "CODIGO_NACIONALIDADE", u"KORVA_RH.NACIONALIDADE"_s, u"ID_NACIONALIDADE"_s,
           u"CODIGO_NACIONALIDADE"_s);
    // The parents' nationalities use the same table as the employee's, so only the row's column
    // names differ from the look-up's.
    traduz(q, "ID_NACIONALIDADE_PAI", "CODIGO_NACIONALIDADE_PAI", u"KORVA_RH.NACIONALIDADE"_s, u"ID_NACIONALIDADE"_s,
           u"CODIGO_NACIONALIDADE"_s);
    traduz(q, "ID_NACIONALIDADE_MAE", "CODIGO_NACIONALIDADE_MAE", u"KORVA_RH.NACIONALIDADE"_s, u"ID_NACIONALIDADE"_s,
           u"CODIGO_NACIONALIDADE"_s);
    traduz(q, "ID_COR_RACA", "CODIGO_COR_RACA", u"KORVA_RH.COR_RACA"_s, u"ID_COR_RACA"_s, u"CODIGO_COR_RACA"_s);
    traduz(q, "ID_VINCULO_EMPREGATICIO", "CODIGO_VINCULO_EMPREGATICIO", u"KORVA_RH.VINCULO_EMPREGATICIO"_s,
           u"ID_VINCULO_EMPREGATICIO"_s, u"CODIGO_VINCULO_EMPREGATICIO"_s);
    traduz(q, "ID_GRAU_INSTRUCAO", "CODIGO_GRAU_INSTRUCAO", u"KORVA_RH.GRAU_INSTRUCAO"_s, u"ID_GRAU_INSTRUCAO"_s,
           u"CODIGO_GRAU_INSTRUCAO"_s);

    // 6. Flags that depend on another.
    auto zeraSe = [&](const char* chave, const char* dependente) {
        // The dependent flag is only ever cleared. A key flag that is 1 leaves it as the user set
        // it, while one that is blank or not loaded counts as 0 and clears it.
        if (inteiro(v(q, chave)) == 0) define(q, dependente, 0);
    };
    zeraSe("PERMITE_EXCLUIR_DISTRIB_FIN", "ALTERAR_DISTRIBUICAO");
    zeraSe("PESO_MANUAL", "OBRIGA_NUMERO_CAIXA_RECEPCAO");
    zeraSe("PERMITE_ALTERAR_LOTE_IMP_EQTA", "SOLICITA_SENHA_ALTERA_LOTE");
    // When the context supplies the callback, its answer replaces the row's own column.
    const bool aprovacao = c.aprovacaoPagamento ? c.aprovacaoPagamento() : inteiro(v(q, "APROVACAO_PAGAMENTO")) == 1;
    if (!aprovacao) define(q, "APROVACAO_MODO", u"N"_s);
    if (!c.pagamentoOrcamento) define(q, "APROVACAO_ORCAMENTO", u"N"_s);
    zeraSe("PERMITE_ESTORNAR_PRODUCAO", "ESTORNAR_PRODUCAO_LEITOR");
    zeraSe("PERMITE_ESTORNAR_PRODUCAO", "ESTORNAR_PRODUCAO_MANUAL");

    // 7. The account number, among the company's and its head offices'.
    if (campo(q, "NUMERO_CONTA")) {
        // The column test around this step matters: without it, a dataset that does not load
        // NUMERO_CONTA would have its CONTA_CONTABIL cleared.
        const QVariant numero = v(q, "NUMERO_CONTA");
        db::Query r;
        // The subquery adds the companies of which this one is a branch. True sorts before false
        // under DESC, so if company 3 and its head office 1 both have account 1050, the row of
        // company 3 is taken.
        r.SQL().Add(kTag + u" SELECT C.CODIGO_CONTA_CONTABIL, PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) FILHOS, C.ATIVA"
                           "   FROM KORVA_FIS.CONTA_CONTABIL C"
                           "  WHERE C.CONTA = :CONTA"
                           "    AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F"
                           "                                                          WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))"
                           "  ORDER BY C.CODIGO_EMPRESA = :EMPRESA DESC LIMIT 1"_s);
        // A blank number is bound as -1 so that the query still runs and, finding nothing, clears
        // CONTA_CONTABIL below.
        r.ParamByName(u"CONTA"_s).SetValue(Vazio(numero) ? QVariant(-1) : QVariant(inteiro(numero)));
        r.ParamByName(u"EMPRESA"_s).SetAsInteger(empresa);
        r.Open();
        // An unknown number is not refused, it only empties the account id. An account that is
        // found must be active and have no child accounts.
        if (r.IsEmpty()) define(q, "CONTA_CONTABIL", QVariant());
        else if (r.Fields(2).AsInteger() != 1) recusa(c, u"NUMERO_CONTA"_s, u"A conta contábil não está ativa !"_s);
        else if (r.Fields(1).AsInteger() != 0) recusa(c, u"NUMERO_CONTA"_s, u"A conta contábil não é do último nível !"_s);
        else define(q, "CONTA_CONTABIL", r.Fields(0).Value());
    }

    // 8. The last exam defaults to a changed admission date.
    const QVariant admissao = v(q, "DATA_ADMISSAO");
    // An exam date already there is never overwritten. If the form opened with admission on 1
    // March and it is now 4 March, a blank exam date becomes 4 March; with the admission untouched
    // it stays blank. A row that had no admission date on entry counts as changed.
    if (!Vazio(admissao) && Vazio(v(q, "DATA_ULTIMO_EXAME")) &&
        (Vazio(c.admissaoAoEntrar) || c.admissaoAoEntrar.toDateTime() != admissao.toDateTime()))
        define(q, "DATA_ULTIMO_EXAME", admissao);

    // 9. A deficiency has its type.
    if (inteiro(v(q, "DEFICIENTE_FISICO")) == 0) define(q, "TIPO_DEFICIENCIA", QVariant());
    else if (Vazio(v(q, "TIPO_DEFICIENCIA"))) recusa(c, u"TIPO_DEFICIENCIA"_s, u"Informar o Tipo da Deficiência !"_s);

    // 10.
    if (Vazio(v(q, "CANCELAR_ORDEM_COMPRA_GADO")))
        define(q, "CANCELAR_ORDEM_COMPRA_GADO", inteiro(campo(q, "CANCELAR_OC_GADO") ? v(q, "CANCELAR_OC_GADO") : QVariant(0)));

    // 11.
    if (!Vazio(v(q, "USERNAME"))) define(q, "USERNAME", v(q, "USERNAME").toString().trimmed());

    // 12. The insurer exists.
    const QVariant seguradora = v(q, "ID_SEGURADORA");
    // Looks the id up by itself, purely to learn whether the insurer exists.
    if (!Vazio(seguradora) &&
        framework::RetornaCampo(u"KORVA_FIS.SEGURADORA"_s, u"ID_SEGURADORA"_s, u"ID_SEGURADORA"_s, {}, seguradora).isNull())
        recusa(c, u"ID_SEGURADORA"_s, u"ATENÇÃO! Seguradora não localizada. Por favor verifique."_s);

    // 13. A dismissed staff member loses the user record.
    if (v(q, "SITUACAO").toString() == u"D"_s) define(q, "USERNAME", QVariant());
}

} // namespace

// Compares partners, not rows: several rows of one partner may share a reference. Returns the code
// and name of the matching row with the lowest code, or an empty list when there is none.
QStringList ReferenciaDeOutro(qint64 referencia, qint64 idEntidade)
{
    if (referencia == 0) return {};
    db::Query r;
    r.SQL().Add(kTag + u" SELECT CODIGO_FUNCIONARIO, NOME FROM KORVA_RH.FUNCIONARIO"
                       " WHERE COALESCE(REFERENCIA_NUMERICA, 0) = :REF AND ID_ENTIDADE <> :ID_ENTIDADE"
                       " ORDER BY CODIGO_FUNCIONARIO LIMIT 1"_s);
    r.ParamByName(u"REF"_s).SetAsInteger(referencia);
    r.ParamByName(u"ID_ENTIDADE"_s).SetAsInteger(idEntidade);
    r.Open();
    if (r.IsEmpty()) return {};
    return {r.Fields(0).AsString(), r.Fields(1).AsString()};
}

namespace {
db::Database& base() { return db::Database::Get(u"Data_Base"_s); }
// Savepoint statements go unguarded: a statement's own savepoint would end theirs.
void script(const QString& sql) { base().connection().execScript(sql); }
} // namespace

// Takes the numbering lock and then asks livres whether the numbers are still free. True leaves
// the lock with the caller's open transaction, so nobody else can take the numbers before the row
// is stored; false gives it back.
bool TravaEConfere(qint64 empresa, const std::function<bool()>& livres)
{
    // Without an open transaction livres is not called and the answer is true, so the repeated
    // check only takes part when the caller has opened one.
    if (!base().InTransaction()) {
        TravaNumeracao(empresa);
        return true;
    }
    script(u"SAVEPOINT korva_numeracao"_s);
    bool ok = false;
    try {
        TravaNumeracao(empresa);
        ok = livres();
    } catch (...) {
        // A failed statement blocks the PostgreSQL transaction until it is rolled back to a
        // savepoint, so this keeps the caller's earlier work usable. An error of the rollback
        // itself is swallowed, so that the first error is the one thrown on.
        try {
            script(u"ROLLBACK TO SAVEPOINT korva_numeracao; RELEASE SAVEPOINT korva_numeracao"_s);
        } catch (...) {
        }
        throw;
    }
    // Released, the lock passes to the enclosing transaction; rolled back, it ends.
    script(ok ? u"RELEASE SAVEPOINT korva_numeracao"_s : u"ROLLBACK TO SAVEPOINT korva_numeracao; RELEASE SAVEPOINT korva_numeracao"_s);
    return ok;
}

// Only an exception undoes the write. A false from grava is passed on as the result, but the
// transaction is committed all the same. After a normal end a new transaction is open; after an
// error the old one stays open with the work done before the savepoint.
bool GravaLinhaFuncionario(db::DataSet& linha, const std::function<bool()>& grava,
                           const std::function<bool(const platform::Error&)>& restricaoConhecida)
{
    if (!base().InTransaction()) base().StartTransaction();
    script(u"SAVEPOINT korva_gravacao_funcionario"_s);
    // Brings the dataset back in line with the database after a failed write. The rollback's own
    // error is ignored, because on a lost connection it cannot work and the original error has to
    // reach the handler.
    auto desfaz = [&] {
        try {
            script(u"ROLLBACK TO SAVEPOINT korva_gravacao_funcionario; RELEASE SAVEPOINT korva_gravacao_funcionario"_s);
        } catch (const platform::Error&) {
        }
        // What was written behind the savepoint is gone: pending again.
        linha.ForgetAppliedUpdates();
        // Returns a row that was already posted to edit state, so the user can correct it and save
        // again. A row still being edited or inserted keeps its state.
        if (linha.Active() && !framework::Editando(linha) && !linha.IsEmpty()) linha.Edit();
    };
    bool ok = false;
    try {
        ok = grava();
    } catch (const platform::Abort&) {
        // The user has already been told why, so no second message is shown here.
        desfaz();
        throw;
    } catch (const platform::Error& e) {
        desfaz();
        // A lost connection and the constraints the caller recognises go up for the caller to
        // handle. Any other database error is shown here and becomes false.
        if (platform::db::isConnectionLost(e) || (restricaoConhecida && restricaoConhecida(e))) throw;
        ui::Dialogs::MessageDlg(u"Erro durante a gravação dos dados.\r"_s + e.message(), ui::MsgDlgType::Error, ui::mbOK);
        return false;
    } catch (...) {
        desfaz();
        throw;
    }
    script(u"RELEASE SAVEPOINT korva_gravacao_funcionario"_s);
    // Commits everything pending in the transaction, not just this row, and ends the numbering
    // lock with it. The next transaction starts at once, so the following validation again finds
    // one open.
    base().Commit();
    base().StartTransaction();
    return ok;
}

// Gives the name as the server spells it, or empty when there is no such user: typing "VENDAS1"
// finds the role "vendas1". An exact spelling wins over one that differs in case. Only login roles
// that are direct members of korva_user count, and KORVA itself is left out.
QString UsuarioBancoRegistrado(const QString& nome)
{
    if (nome.trimmed().isEmpty()) return {};
    return valor(u"SELECT u.rolname FROM pg_catalog.pg_roles u"
                 "  JOIN pg_catalog.pg_auth_members m ON m.member = u.oid"
                 "  JOIN pg_catalog.pg_roles r ON r.oid = m.roleid AND r.rolname = 'korva_user'"
                 " WHERE u.rolcanlogin AND lower(u.rolname) = lower(:NAME) AND upper(u.rolname) <> 'KORVA'"
                 " ORDER BY u.rolname = :NAME DESC LIMIT 1"_s,
                 {nome.trimmed()})
        .toString();
}

// Returns 0 when nobody else has the user. Other rows of the same partner do not count, so one
// user may serve them all. Only the argument is trimmed; the stored names are trimmed by
// validation step 11.
qint64 UsuarioDeOutroFuncionario(const QString& nome, qint64 idEntidade)
{
    return valor(kTag + u" SELECT CODIGO_FUNCIONARIO FROM KORVA_RH.FUNCIONARIO WHERE lower(USERNAME) = lower(:1)"
                        " AND ID_ENTIDADE <> :2 ORDER BY CODIGO_FUNCIONARIO LIMIT 1"_s,
                 {nome.trimmed(), idEntidade})
        .toLongLong();
}

// Periods count their first day, hence the -1. Admission on 1 March with 30 days ends on 30 March;
// with no extension given, it becomes 90 - 30 = 60 days, from 31 March to 29 May. An extension
// given as 0 is kept and means none.
Experiencia CalculaContratoExperiencia(const QDate& admissao, int primeiroPeriodo, std::optional<int> prorrogacao)
{
    Experiencia e;
    e.primeiroPeriodo = primeiroPeriodo;
    e.prorrogacao = prorrogacao;
    e.inicio = admissao;
    e.fim = admissao.addDays(primeiroPeriodo - 1);
    if (!e.prorrogacao) e.prorrogacao = 90 - primeiroPeriodo;
    CalculaProrrogacaoExperiencia(e);
    return e;
}

// Can be called again after the extension changes; it reads primeiroPeriodo and fim, which must be
// set, and rewrites the extension and its dates.
void CalculaProrrogacaoExperiencia(Experiencia& e)
{
    int dias = e.prorrogacao.value_or(0);
    if (dias > 0) {
        // Both periods together stay within 90 days: 45 plus a requested 60 is cut to 45.
        if (dias + e.primeiroPeriodo > 90) dias = 90 - e.primeiroPeriodo;
        e.inicioProrrogacao = e.fim.addDays(1);
        e.fimProrrogacao = e.inicioProrrogacao.addDays(dias - 1);
    }
    // A separate test, not an else, because the cut above can bring the days to 0 or below. With a
    // first period of 90, a requested 10 becomes 0 and the dates just set are cleared again.
    if (dias <= 0) {
        dias = 0;
        e.inicioProrrogacao = e.fimProrrogacao = QDate();
    }
    e.prorrogacao = dias;
}

// Puts the mask's literals between the characters of the text: "123456" with "000.000;1;_" gives
// "123.456". Only the part before the first semicolon is used, and the characters are not checked
// against the kind of place they fill.
QString ComMascara(const QString& texto, const QString& mascaraClassica)
{
    const QString mascara = mascaraClassica.section(u';', 0, 0);
    QString literais;   // the mask's places: '\0' a character of the text, else the literal
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        // A backslash makes the next character a literal even when it would otherwise be a place.
        // The case marks > and < take no place, and the text's case is not changed.
        if (c == u'\\' && i + 1 < mascara.size()) literais += mascara[++i];
        else if (c == u'>' || c == u'<') continue;
        else if (QStringView(u"09#LlAaCc").contains(c)) literais += QChar();
        else literais += c;
    }
    const qsizetype lugares = literais.count(QChar());
    // A text that does not fill the places exactly is returned unchanged, which also keeps j below
    // within the text.
    if (texto.isEmpty() || lugares == 0 || texto.size() != lugares) return texto;
    QString r;
    qsizetype j = 0;
    for (QChar c : literais) r += c.isNull() ? texto[j++] : c;
    return r;
}

// Changes only what the field shows, not its value. The handler keeps its own copy of the mask
// because it runs long after this call; a blank mask leaves the current handler in place.
void MascaraExibicao(db::Field& campo, const QString& mascaraClassica)
{
    if (mascaraClassica.trimmed().isEmpty()) return;
    campo.OnGetText = [mascaraClassica](db::Field& f, QString& texto, bool) { texto = ComMascara(f.AsString(), mascaraClassica); };
}

// Counts the name with its extension but without the folders: 30 characters pass, 31 do not.
bool NomeFotoAceito(const QString& nomeArquivo) { return QFileInfo(nomeArquivo).fileName().size() <= 30; }

void MostraFoto(QLabel* quadro, const QByteArray& bytes, const QString& nomeArquivo)
{
    quadro->clear();
    quadro->setToolTip({});
    if (bytes.isEmpty()) return;
    const framework::ImagemLida lida =
        framework::LeImagemArmazenada(bytes, nomeArquivo, std::max(quadro->width(), quadro->height()));
    // The reason takes the picture's place in the frame and the technical detail goes to the
    // tooltip, so a stored but unreadable photo does not look like a missing one.
    if (lida.imagem.isNull()) {
        quadro->setWordWrap(true);
        quadro->setAlignment(Qt::AlignCenter);
        quadro->setText(u"A foto gravada não pode ser exibida: "_s + lida.erro);
        quadro->setToolTip(lida.tecnico);
        return;
    }
    quadro->setPixmap(QPixmap::fromImage(lida.imagem).scaled(quadro->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

namespace {

// A picture file's bytes, refused (with `recusa` and the reason) when over the
// size limit or not a picture anyone could show: a name says nothing of them.
QByteArray leImagemArquivo(const QString& arquivo, const QString& recusa)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw platform::Error(u"O arquivo não foi encontrado!"_s, arquivo);
    // Checked before reading, so an oversized file is turned down without loading it. Here recusa
    // is the text put before the reason, not the function of that name above.
    if (const QString e = framework::TamanhoImagemExcedido(f.size()); !e.isEmpty()) throw platform::Error(recusa + e);
    // Reads one byte past the limit, so a file that grew after the first check still shows up as
    // too large without being read whole.
    const QByteArray bytes = f.read(framework::kBytesMaximosImagem + 1);
    if (const QString e = framework::TamanhoImagemExcedido(bytes.size()); !e.isEmpty()) throw platform::Error(recusa + e);
    if (const QString problema = framework::ProblemaImagem(bytes, QFileInfo(arquivo).fileName()); !problema.isEmpty())
        throw platform::Error(recusa + problema);
    return bytes;
}

} // namespace

QByteArray LeFotoArquivo(const QString& arquivo) { return leImagemArquivo(arquivo, u"A foto não pode ser gravada: "_s); }

// Looks at the name only and accepts just these two spellings, so "x.Bmp" is refused. The content
// is checked when GravaAssinatura reads the file.
bool AssinaturaAceita(const QString& caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    return nome.endsWith(u".bmp"_s) || nome.endsWith(u".BMP"_s);
}

void MostraFotoGravada(QLabel* quadro, const QString& tag, const QVariant& funcionario)
{
    db::Query q;
    q.SQL().SetText(tag + u" SELECT FOTO, NOME_ARQUIVO_FOTO FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :1"_s);
    q.ParamAt(0).SetValue(funcionario);
    q.Open();
    // A missing row and a row without a photo look the same: an empty frame.
    if (q.IsEmpty() || q.Fields(0).IsNull()) {
        quadro->clear();
        return;
    }
    MostraFoto(quadro, q.Fields(0).AsBytes(), q.Fields(1).AsString());
}

// False means only that the name was too long, which the user has been told. A file that cannot be
// read or is no usable picture throws platform::Error instead, before anything is written.
// Committing is left to the caller.
bool GravaFoto(const QString& tag, const QVariant& funcionario, const QString& arquivo)
{
    const QString nome = QFileInfo(arquivo).fileName();
    if (!NomeFotoAceito(nome)) {
        ui::Dialogs::MessageDlg(u"O nome do arquivo não pode ter mais que trinta caracteres!"_s, ui::MsgDlgType::Information, ui::mbOK);
        return false;
    }
    const QByteArray bytes = LeFotoArquivo(arquivo);
    db::Query q;
    q.SQL().SetText(tag + u" UPDATE KORVA_RH.FUNCIONARIO SET FOTO = :FOTO, NOME_ARQUIVO_FOTO = :NOME"
                          " WHERE CODIGO_FUNCIONARIO = :CODIGO"_s);
    q.ParamByName(u"FOTO"_s).SetAsBlob(bytes);
    q.ParamByName(u"NOME"_s).SetAsString(nome);
    q.ParamByName(u"CODIGO"_s).SetValue(funcionario);
    q.ExecSQL();
    return true;
}

// Returns the stored bytes so that the caller can pass them to MostraAssinatura without reading
// the row again. It does not apply AssinaturaAceita, so the name has to be tested beforehand.
QByteArray GravaAssinatura(const QString& tag, const QVariant& funcionario, const QString& arquivo)
{
    const QByteArray bytes = leImagemArquivo(arquivo, u"A assinatura não pode ser gravada: "_s);
    db::Query q;
    q.SQL().SetText(tag + u" UPDATE KORVA_RH.FUNCIONARIO SET ASSINATURA = :ASSINATURA WHERE CODIGO_FUNCIONARIO = :CODIGO"_s);
    q.ParamByName(u"ASSINATURA"_s).SetAsBlob(bytes);
    q.ParamByName(u"CODIGO"_s).SetValue(funcionario);
    q.ExecSQL();
    return bytes;
}

// Bytes that give no image leave the frame as it was, unlike MostraFoto, which clears it first.
// The name is fixed because GravaAssinatura stores none.
void MostraAssinatura(QLabel* quadro, const QByteArray& bytes)
{
    const QImage imagem = framework::ImagemArmazenada(bytes, u"assinatura.bmp"_s);
    if (!imagem.isNull())
        quadro->setPixmap(QPixmap::fromImage(imagem).scaled(quadro->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace korva::partners::staff
