#pragma once

// A partner's roles: the record that carries the partner's identity to a role
// form, the catalogue of the nine roles, the registry that plugs a role form
// into the partner hub, and the base every role form is declared on.
//
// A role form declares only what is its own:
//
//     TF_Entidade2_Fornecedor::TF_Entidade2_Fornecedor(QWidget* owner)
//         : TF_Entidade2_Papel(owner, 3)
//     {
//         Declara({.sql = u"select * from korva_mat.fornecedor where id_entidade = :ID_ENTIDADE"_s,
//                  .insere = ..., .altera = ..., .exclui = ...,
//                  .identidade = {{u"RAZAO_SOCIAL"_s, &TEntidade::Nome}, ...},
//                  .novaLinha = [](DataSet& q, const TEntidade& e) { Campo(q, "CODIGO_FORNECEDOR").SetAsInteger(e.CodigoEntidade); }});
//         ... its controls on Client() ...
//     }
//     const bool registrado = RegistraPapel(3, AbreFormulario<TF_Entidade2_Fornecedor>());
//
// The base opens the row for the hub's partner (inserting one when there is
// none), saves it with the role-link protocol, shows it read-only for an
// inactive partner, hides "&Novo" and asks before closing with changes.

#include "framework/DetalheProprio.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Controls.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace korva::partners {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Entidade2_Detalhe;

// One partner's identity as the role forms copy it.
struct TEntidade {
    qint32 ID = 0;
    qint32 CodigoEntidade = 0;
    QString Aprovacao;
    QString TipoPessoa;
    QString CGC;
    QString IE;
    QString Nome;
    QDateTime DataNascimento;
    QString Fantasia;
    QString CEP;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString CaixaPostal;
    QString EMail;
    QString Fone;
    QString FAX;
    QString Obs;
    QString Celular;
    QDateTime DataValidade;
};

enum class Papel { Assessor, Cliente, Fornecedor, Funcionario, Pecuarista, Representante, Transportadora, Cooperado, Terceiro };

// One role of the catalogue.
struct InfoPapel {
    Papel papel;
    int codigo;             // CODIGO_TIPO_ENTIDADE
    QString coluna;         // its column in the role-type query ("Cliente", "Representante", ...)
    QString parametro;      // the query's parameter for its code
    QString nome;           // the caption of its radio button, check box and list filter box
    QString radio, marca;   // object names in the hub (rbCliente / cbCliente)
    int bit;                // its bit in the user's role-rights mask
    QString pergunta;       // the removal question
    QString consulta;       // its role query over the partner (:ID_ENTIDADE)
    QString exclusao;       // the statement that removes its row (:ID_ENTIDADE and the query's keys)
};

// The nine roles in the order adviser, customer, supplier, employee, rancher,
// sales agent, carrier, cooperative member, third party.
const std::vector<InfoPapel>& Papeis();
const InfoPapel& Info(Papel papel);
const InfoPapel* InfoPorCodigo(int codigo);

// The role-type query: one row, a column per role with the id of its type.
QString SqlParametroSetup();
// The partner list's copy, with each role's ATIVADO as "Situacao_<role>".
QString SqlTipoEntidade();
// Binds the nine codes of the role-type query (customer 1, agent 2, supplier 3,
// adviser 6, carrier 4, rancher 5, employee 7, cooperative 9, third party 10).
void BindCodigosPapeis(db::Query& q);

// The connected user's role-rights mask, from his setup items: a role's bit
// is set when the item grants registration or full rights.
int CarregaPermissoesPapeis(db::Query& parametroSetup);

// How the hub opens a role: the role form (or, for the employee, first its
// per-company list), modal, released afterwards.
using AbrePapel = std::function<void(TF_Entidade2_Detalhe& hub)>;
// The partner's document changed (old, new): a role keeping its own copy of it follows.
using DocumentoAlterado = std::function<void(TF_Entidade2_Detalhe& hub, const QString& antigo, const QString& novo)>;

// Plugs a role form into the hub. Returns true (for a constant's initialiser).
bool RegistraPapel(int codigo, AbrePapel abre, DocumentoAlterado documento = {});
const AbrePapel* AbridorPapel(int codigo);
const DocumentoAlterado* DocumentoPapel(int codigo);

// The opener of a role form class: created with the application as owner,
// shown modally and released, also when an error passes.
template <class T>
AbrePapel AbreFormulario()
{
    return [](TF_Entidade2_Detalhe&) {
        T* f = ui::Form::Create<T>(nullptr);
        ui::FreeAtExit libera(f);
        f->ShowModal();
    };
}

// A role row's statements over its columns, as every role writes them: the
// insert of `colunas`, and the update of `colunas` by the old `chave`; each
// column takes the value `valor` gives it (":COLUMN" when there is none).
using ValorColuna = std::function<QString(const QString& coluna)>;
QString SqlInserePapel(const QString& tag, const QString& tabela, const QStringList& colunas, const ValorColuna& valor = {});
QString SqlAlteraPapel(const QString& tag, const QString& tabela, const QStringList& colunas, const QString& chave,
                       const ValorColuna& valor = {});

// A page's panel for its field rows: on top, the rest of the page left empty.
QWidget* PainelDaPagina(QWidget* folha);

// A role's record dialog saving its row: posted, applied (inside a savepoint
// of the open transaction when `pontoDeSalvamento`) and the cache committed;
// on a failure the row goes back to edit and the error passes.
void GravaLinha(db::Query& q, bool pontoDeSalvamento = false);

// What a role form declares of its row.
struct DeclaracaoPapel {
    QString sql{};          // the row over :ID_ENTIDADE
    QString insere{}, altera{}, exclui{};
    // Identity columns: column <- field of TEntidade (ID_ENTIDADE is always copied).
    std::vector<std::pair<QString, QString TEntidade::*>> identidade{};
    // Keys and defaults of a new row.
    std::function<void(db::DataSet&, const TEntidade&)> novaLinha{};
    // Commit the hub's transaction after each post (employee, third party).
    bool confirmaAposGravar = false;
    // The form opens and starts its row itself when shown (employee): the
    // base starts none, so a new row draws its numbers once.
    bool linhaPropria = false;
};

class TF_Entidade2_Papel : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    TF_Entidade2_Papel(QWidget* owner, int codigo);
    ~TF_Entidade2_Papel() override;

    db::Query Q_Papel;
    db::UpdateSQL Upd_Papel;
    db::DataSource DS_Papel;

    int Codigo() const { return codigo_; }
    // The live hub (raises when none is shown).
    TF_Entidade2_Detalhe& Hub() const;
    // Its role's ID_TIPO_ENTIDADE, from the hub's role-type query.
    qint64 IdTipo() const;

    // The role-link protocol: identity copied, row applied, link inserted when
    // missing; on a failure the row goes back to edit and the error passes.
    bool VinculaPapelEntidade();
    bool Grava() override;

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

protected:
    void Declara(DeclaracaoPapel d);
    // The role's page control ("PageControl1"), filling the client area below
    // what is already there.
    ui::PageControl* CriaPaginas();
    const DeclaracaoPapel& Declaracao() const { return d_; }

private:
    int codigo_;
    DeclaracaoPapel d_;
};

} // namespace korva::partners
