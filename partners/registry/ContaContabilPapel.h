#pragma once

// The ledger accounts a partner role keeps on its "Contabilidade" tab, shared
// by the customer and the supplier forms: the accounts per company edited in
// their grid, and the automatic analytic account created under a synthetic
// one. Each role gives its tables, names and the few steps that are its own.

#include "framework/ListaDependente.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace korva::partners::contabil {

namespace db = platform::db;
namespace ui = platform::ui;

// What tells the roles apart in their accounting.
struct Papel {
    QString tag;        // the screen's SQL tag
    QString nome;       // "Cliente", "Fornecedor" (in the messages)
    QString codigo;     // the role's code column: CODIGO_CLIENTE
    QString usaveis;    // the accounts the role may be booked to: KORVA_FIS.CONTA_CONTABIL_CLIENTE
    QString parametro;  // the accounts per company: KORVA_FIS.PARAMETRO_CLIENTE
    QString chave;      // its key: ID_PARAMETRO_CLIENTE
    QString sequencia;  // its key's sequence
    QString criar;      // the parameter that creates analytic accounts: CRIAR_CONTA_ANALIT_CLIENTE
    QString tipo;       // the account type it creates them for: TIPO_CLASSIFICACAO_CLIENTE
    QString pacote;     // the role's package: PKG_PARAMETRO_CLIENTE
    QString insere;     // its routine creating the account
};

extern const Papel Cliente;
extern const Papel Fornecedor;

// An account number typed as text (0 when it is none).
qint64 Numero(const QString& texto);
// D "Despesas", R "Receitas", C "Custo", A "Ativo", P "Passivo"; another type as it is.
QString NomeTipoClassificacao(const QString& tipo);
// "FROM" the accounts, joined to the role's usable ones.
QString DeUsaveis(const Papel& p);
// The accounts of :EMPRESA: its own and those of the heads it is a branch of.
extern const QString EmpresaOuMatriz;
// The parameter rows that create the role's analytic accounts in the company set of :EMPRESA.
QString ParametrosAnalitica(const Papel& p);

struct Conta {
    bool achou = false;
    QVariant id, descricao;
    qint64 ativa = 0, filhos = 0;
};
// The account of that number in that company (among the role's usable ones when `usavel`).
Conta ContaDaEmpresa(const Papel& p, const QVariant& empresa, const QString& conta, bool usavel);
// The account of that number among EmpresaOuMatriz's, the company's own first, then the lowest key.
std::unique_ptr<db::Query> ContaDaCategoria(const Papel& p, const QString& tag, const QVariant& empresa, const QVariant& conta,
                                            bool usavel, bool soAtivas);
// The company's name when it exists and has a chart of accounts; a null value otherwise.
QVariant EmpresaComPlano(const Papel& p, const QVariant& empresa);
// How many usable last-level active accounts the company (0: any) has; none tells the user
// (`mensagem`, or the general one).
int VerificaContas(const Papel& p, qint64 empresa, const QString& mensagem = {});

// ---- accounts per company -----------------------------------------------------------------------

struct OpcoesPorEmpresa {
    // Object names and texts.
    QString grupo{}, grade{}, sufixo{}, sufixoMenu{}, atalhoAdiciona = QStringLiteral("Ins"), pergunta{}, nomeAdiciona{},
        nomeExclui{}, legendaExclui{};
    // Leaving "Descrição" checks the account as leaving "Conta" does.
    bool contaNaDescricao = false;
    // Leaving an emptied account column cancels the row.
    bool contaVaziaCancela = false;
    // The account the search chose is read among the role's usable ones.
    bool pesquisaEntreUsaveis = false;
    // After the account search the grid returns to its first column.
    bool voltaAoInicio = false;
    // "Exclui" only while the grid has rows.
    bool excluiComLinhas = false;
    // The role's search dialog over `sql` (the row's company bound as :EMPRESA where named).
    std::function<QVariant(const QString& sql, const QVariantMap& valores)> pesquisa{};
    std::function<bool()> podePesquisar{};
    std::function<QVariant()> codigo{};      // the role's code for a new row
    std::function<QString()> contaUnica{};   // the role's single account: filled, "Adiciona" refuses
    std::function<bool()> gravaPai{};        // then its role row stored first: false stops it
    std::function<void()> antesDeAdicionar{}; // the list opened for the role's code, when needed
    std::function<void()> antesDeGravar{};   // the role's checks before a post (refusing with Recusa)
};

class ContasPorEmpresa : public QObject {
    Q_OBJECT
public:
    ContasPorEmpresa(const Papel& p, QWidget* pai, db::Query& q, db::UpdateSQL& upd, db::DataSource& ds, OpcoesPorEmpresa o);

    ui::GroupBox* Grupo;
    ui::DBGrid* Grade;
    framework::ListaDependente* Lista;

    // A refused post: the message, the account column selected (that move is no column exit), the post stopped.
    [[noreturn]] void Recusa(const QString& mensagem, ui::MsgDlgType tipo = ui::MsgDlgType::Error);

private:
    void saidaColuna(int coluna);
    void pesquisaColuna(int coluna);
    void habilita();
    const Papel& p_;
    db::Query& q_;
    OpcoesPorEmpresa o_;
    bool permiteInsercao_ = false, selecionando_ = false;
};

// ---- accounts per order or entry category -------------------------------------------------------

struct OpcoesPorCategoria {
    QString titulo{}, grupo{}, grade{};
    framework::NomesLista nomes{};
    QString legendaExclui{};
    // The grid's columns; the last takes the width the others leave.
    QList<ui::GridColumn> colunas{};
    int alturaMinima = 0;
    // "Modifica" on an empty list starts a row (it follows "Adiciona"); otherwise it needs a row.
    bool modificaSemLinhas = false;
    // The commands while the role may change ("Adiciona" with them); none: as "Adiciona" stands.
    std::function<bool()> ativa{};
};

// The list of the role's accounts per category in its box: a read-only grid,
// its buttons beside it, enabled as the list and the role allow; the role
// gives the record dialog and the delete.
class ContasPorCategoria : public QObject {
    Q_OBJECT
public:
    ContasPorCategoria(QWidget* pai, db::Query& q, db::DataSource& ds, OpcoesPorCategoria o);

    ui::GroupBox* Grupo;
    ui::DBGrid* Grade;
    framework::ListaDependente* Lista;

    void Habilita();

private:
    db::Query& q_;
    OpcoesPorCategoria o_;
};

// The company search of the categories' rows: the companies permitted to the user that have a chart of accounts.
extern const QString PesquisaEmpresasComPlano;
// Refuses (the message, `foco` focused) a company out of EmpresasComPlano.
void ValidaEmpresaComPlano(const QString& tag, const QVariant& empresa, QWidget* foco);
// The category row's account (NUMERO_CONTA) among the role's usable ones of the row's company:
// refused (`foco` focused) when missing, unknown, inactive or not of the last level; its key goes
// to CODIGO_CONTA_CONTABIL.
void ValidaContaCategoria(const Papel& p, const QString& tag, db::DataSet& q, const QVariant& empresa, QWidget* foco);
// The category dialogs' account search (after `inicio`, its tag): the role's usable last-level active accounts of :EMPRESA.
QString PesquisaContasCategoria(const Papel& p, const QString& inicio);

// ---- the automatic analytic account -------------------------------------------------------------

struct NomesAutomatica {
    QString grupo, edit, pesquisa, rotulo, confirma;
};

class ContaAnaliticaAutomatica : public QObject {
    Q_OBJECT
public:
    ContaAnaliticaAutomatica(const Papel& p, QWidget* pai, const NomesAutomatica& nomes);

    ui::GroupBox* Grupo;
    ui::Edit* Edit;                 // the synthetic account (upper case)
    ui::SpeedButton *Pesquisa, *Confirma;
    ui::Label* Rotulo;              // its description

    std::function<qint64()> codigo;   // the role's code
    std::function<bool()> gravaPapel; // "Confirma"'s first step: the role's row stored (false stops)
    std::function<void()> aposCriar;  // the role reads its new account and its lists again

    // True when the company set of the company creates the role's analytic accounts.
    bool Ativa(qint64 empresa) const;
    // Empties the edit and its label; enabled when `livre`.
    void Prepara(bool livre);
    // The role package's yes-or-no routine ('S' for yes) for the company and the role's code.
    bool Resultado(const QString& rotina, qint64 empresa, qint64 codigo) const;
    void PesquisaSintetica();
    bool SaiSintetica();
    bool ValidaTipoContaSintetica(const QString& tipo, qint64 empresa) const;
    // The role package's routine, then the commit its block ends with; a failure keeps its prefix and commits nothing.
    void InsereContaAnalitica(qint64 sintetica, qint64 empresa, qint64 codigo);
    void ConfirmaClick();

private:
    const Papel& p_;
};

} // namespace korva::partners::contabil
