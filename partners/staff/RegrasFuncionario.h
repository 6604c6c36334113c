#pragma once

// The staff row's rules, shared by the employee and third party forms: the
// key and registration-number rules, the employee defaults, the save steps,
// the experience contract, and the small checks on pictures and file sizes.

#include "platform/core/Error.h"
#include "platform/db/DataSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QLabel;
#include <optional>

namespace korva::partners::staff {

namespace db = platform::db;

// The key of a new staff row: the partner's id for his first row (any company,
// any kind), else a new value of the partner sequence.
qint64 ChaveNovoFuncionario(qint64 idEntidade);
// The configuration's registration-number mode ("E", "R" or another value).
QString ModoCodigoRe();
// The numbering lock of a company (and of the numeric references), held until
// the open transaction ends, so that two users saving at once get distinct
// numbers.
void TravaNumeracao(qint64 empresa);
// The last step of a save's checks, right before the row is written: the lock
// taken behind a savepoint and the numbers checked again under it (`livres`).
// True: the lock stays until the transaction ends. False: another save took a
// number meanwhile; the lock is given back at once and the caller runs its
// checks again (which now show the refusal). Outside a transaction the lock
// would end with its statement: it is taken and true returned.
bool TravaEConfere(qint64 empresa, const std::function<bool()>& livres);
// The staff row's save (post, apply, role link: `grava`) behind a savepoint,
// then committed: a refusal or a failed write undoes only itself and frees
// the numbering lock, so no other user waits on it. A database failure shows
// "Erro durante a gravação dos dados." with the database's message and gives
// false (the row back in edit); a refused constraint the form names passes on.
bool GravaLinhaFuncionario(db::DataSet& linha, const std::function<bool()>& grava,
                           const std::function<bool(const platform::Error&)>& restricaoConhecida = {});
// Mode "R": the highest registration number plus one, over the company (0: the
// whole table).
qint64 ProximoCodigoRe(qint64 empresa);
// The registration number of a new row or readmission by the mode: "E" the
// row's key, "R" the next of the company, else the registration sequence.
qint64 CodigoReNovo(const QString& modo, qint64 chave, qint64 empresa);
// The staff row of another partner that holds the numeric reference (its code
// and name); empty for none and for the reference 0.
QStringList ReferenciaDeOutro(qint64 referencia, qint64 idEntidade);
// The next numeric reference over the whole table.
qint64 ProximaReferenciaNumerica();

// The employee defaults of a new row (flags by the catalogue).
void PadroesFuncionario(db::DataSet& q, qint64 idEntidade);

// What the save steps need to know of the form.
struct ContextoGravacao {
    bool folhaVisivel = false;          // the payroll tab is shown
    bool enderecoPreenchido = true;     // the partner's address
    QVariant admissaoAoEntrar{};        // the admission date when its edit was last entered
    bool pagamentoOrcamento = false;    // the "Pagamento Orçamento" box
    std::function<bool()> aprovacaoPagamento{}; // payment approval on (APROVACAO_PAGAMENTO by default)
    // A refusal brings this field's control to front (tab and focus).
    std::function<void(const QString& campo)> foco{};
};

// The staff row's before-post rules in their order, the numbers checked once
// more under the numbering lock at the end (TravaEConfere); a refusal shows
// its message, focuses its field and aborts the post (platform::Abort) with
// no lock held.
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

// The dependants' grids show the CPF through the configuration's MASCARA_CPF
// (a classic edit mask, "000\.000\.000\-00;1;_"): a stored text of the
// mask's length without its literals gets them; any other shows as stored.
// Set in the list's AfterOpen, since opening makes its fields anew.
void MascaraExibicao(db::Field& campo, const QString& mascaraClassica);
QString ComMascara(const QString& texto, const QString& mascaraClassica);

// A photo's file name (without folder) fits the column.
bool NomeFotoAceito(const QString& nomeArquivo);
// The stored photo in its frame, decoded at the frame's size (a bitmap when
// the name holds "BMP", else a JPEG); what cannot be shown is said there.
void MostraFoto(QLabel* quadro, const QByteArray& bytes, const QString& nomeArquivo);
// The chosen photo file's bytes, or raises saying why it may not be stored.
QByteArray LeFotoArquivo(const QString& arquivo);
// A signature file: the extension ".bmp" or ".BMP" exactly.
bool AssinaturaAceita(const QString& caminho);

// The staff row's photo and signature, as both staff forms keep them (`tag`:
// the form's program tag; nothing is committed).
// The row's stored photo in its frame (an empty frame when it has none).
void MostraFotoGravada(QLabel* quadro, const QString& tag, const QVariant& funcionario);
// The photo file stored in the row with its name: false, the user told, when
// the name does not fit; raises when the file may not be stored.
bool GravaFoto(const QString& tag, const QVariant& funcionario, const QString& arquivo);
// The signature file stored in the row: its bytes (raises when it cannot be read).
QByteArray GravaAssinatura(const QString& tag, const QVariant& funcionario, const QString& arquivo);
// A signature in its frame, when it decodes.
void MostraAssinatura(QLabel* quadro, const QByteArray& bytes);

} // namespace korva::partners::staff
