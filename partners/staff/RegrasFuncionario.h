#pragma once

// The staff row's rules, shared by the employee and third party forms: the
// key and registration-number rules, the employee defaults, the save steps,
// the experience contract, and the small checks on pictures and file sizes.

#include "platform/db/DataSet.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace korva::partners::staff {

namespace db = platform::db;

// The key of a new staff row: the partner's id for his first row (any company,
// any kind), else a new value of the partner sequence.
qint64 ChaveNovoFuncionario(qint64 idEntidade);
// The configuration's registration-number mode ("E", "R" or another value).
QString ModoCodigoRe();
// The numbering lock of a company (and of the numeric references), held until
// the open transaction ends: a save takes it before it checks and posts its
// numbers, so that two users saving at once get distinct ones.
void TravaNumeracao(qint64 empresa);
// Mode "R": the highest registration number plus one, over the company (0: the
// whole table).
qint64 ProximoCodigoRe(qint64 empresa);
// The registration number of a new row or readmission by the mode: "E" the
// row's key, "R" the next of the company, else the registration sequence.
qint64 CodigoReNovo(const QString& modo, qint64 chave, qint64 empresa);
// The next numeric reference over the whole table.
qint64 ProximaReferenciaNumerica();

// The employee defaults of a new row (flags by the catalogue).
void PadroesFuncionario(db::DataSet& q, qint64 idEntidade);

// What the save steps need to know of the form.
struct ContextoGravacao {
    bool folhaVisivel = false;          // the payroll tab is shown
    bool enderecoPreenchido = true;     // the partner's address
    QVariant admissaoAoEntrar;          // the admission date when its edit was last entered
    bool pagamentoOrcamento = false;    // the "Pagamento Orçamento" box
    std::function<bool()> aprovacaoPagamento; // payment approval on (APROVACAO_PAGAMENTO by default)
    // A refusal brings this field's control to front (tab and focus).
    std::function<void(const QString& campo)> foco;
};

// The staff row's before-post rules in their order (under the numbering
// lock, so the caller posts in the same transaction); a refusal shows its
// message, focuses its field and aborts the post (platform::Abort).
void ValidaFuncionario(db::DataSet& q, const ContextoGravacao& c);

// The user-name check of the form: the login role, a direct member of the
// application role, as the server spells it (compared without case); empty
// when there is none.
QString UsuarioBancoRegistrado(const QString& nome);
// The staff row of another partner that holds this login name (its code), or 0.
qint64 UsuarioDeOutroFuncionario(const QString& nome, qint64 idEntidade);

// The experience contract (at most 90 days in all).
struct Experiencia {
    int primeiroPeriodo = 0;
    std::optional<int> prorrogacao;
    QDate inicio, fim, inicioProrrogacao, fimProrrogacao;
};
Experiencia CalculaContratoExperiencia(const QDate& admissao, int primeiroPeriodo, std::optional<int> prorrogacao);
void CalculaProrrogacaoExperiencia(Experiencia& e);

// A file's size as the attached-files list shows it ("1,024.00 KB", "1.00 MB").
QString TamanhoArquivo(qint64 bytes);
// A photo's file name (without folder) fits the column.
bool NomeFotoAceito(const QString& nomeArquivo);
// The stored photo is a bitmap (else a JPEG).
bool FotoBitmap(const QString& nomeArquivo);
// A signature file: the extension ".bmp" or ".BMP" exactly.
bool AssinaturaAceita(const QString& caminho);

} // namespace korva::partners::staff
