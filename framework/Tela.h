#pragma once

// The screen kit: what every screen of the module is written with.
//
// A screen reads like its description: its SQL, its fields in their order,
// its rules. The plumbing is here, once:
//
// - Tela.h (this file): binding a control to a field, the code search, the
//   own-transaction and apply-pending steps, "is the dataset editing", the
//   enable-and-colour rule, the small buttons and labels every form repeats.
// - Campos.h: declared field rows (caption, field, kind, width or length,
//   case, mask, read-only) laid out in labelled rows, and the coded field
//   (code edit, search button, description label, exit look-up).
// - ListaDependente.h: the "Adiciona"/"Modifica"/"Exclui" buttons of a grid
//   over a dependent list and its record dialog.
// - Cadastros.h: the register registry (a register opens by its class name).
//
// Conventions, so that a line says what it does and nothing else:
// - Texts: `using namespace Qt::StringLiterals;` and write u"Forma de
//   Pagamento"_s for a QString (built at compile time, accents kept). The old
//   QStringLiteral(...) is the same thing, longer; do not mix them in one file.
// - Fields: Campo(q, "DATA") is q.FieldByName(u"DATA"_s); Valor(q, "DATA")
//   its value. Names stay as the SQL gives them (look-up is case-insensitive).
// - Controls are named with setObjectName as the original screen named them,
//   through Liga or a declared field row; a screen keeps a member pointer only
//   where its rules need the control.
// - No piece of the kit knows a business table: tables, SQL and messages are
//   the screen's.

#include "framework/PesquisaGlobal.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace korva::framework {

// ---- field access ------------------------------------------------------------

inline platform::db::Field& Campo(platform::db::DataSet& d, const char* nome)
{
    return d.FieldByName(QString::fromUtf8(nome));
}
inline const platform::db::Field& Campo(const platform::db::DataSet& d, const char* nome)
{
    return d.FieldByName(QString::fromUtf8(nome));
}
inline QVariant Valor(const platform::db::DataSet& d, const char* nome) { return Campo(d, nome).Value(); }

// The dataset is in edit or insert.
inline bool Editando(const platform::db::DataSet& d)
{
    return d.State() == platform::db::DataSetState::Edit || d.State() == platform::db::DataSetState::Insert;
}

// ---- controls ------------------------------------------------------------------

// Names a data-aware control and ties it to a field of the source.
template <class Controle>
Controle* Liga(Controle* controle, platform::db::DataSource* ds, const QString& campo, const char* nome)
{
    controle->setObjectName(QString::fromLatin1(nome));
    controle->SetDataSource(ds);
    controle->SetDataField(campo);
    return controle;
}

template <class Controle>
Controle* Liga(Controle* controle, platform::db::DataSource* ds, const char* campo, const char* nome)
{
    return Liga(controle, ds, QString::fromLatin1(campo), nome);
}

// The enable-and-colour rule: an enabled control is white, a disabled one
// takes the menu colour.
void Habilita(QWidget* controle, bool sim);

// The small search button beside a code edit ("localiza" glyph, no focus of its
// own: F3 in the edit is the keyboard's way to it).
platform::ui::SpeedButton* BotaoPesquisa(QWidget* parent, const QString& nome, const QString& hint = QStringLiteral("F3 Pesquisa"),
                                         const QString& glyph = QStringLiteral("localiza"));
// F3 in the edit clicks the search button beside it (while the button is on).
void PesquisaPorF3(platform::ui::Edit* edit, platform::ui::SpeedButton* botao);
// A command button with caption and, when given, glyph.
platform::ui::SpeedButton* Botao(QWidget* parent, const QString& nome, const QString& caption, const QString& glyph = {},
                                 int larguraMinima = 96, const QString& hint = {});
// A caption for a control (its accelerator focuses the buddy).
platform::ui::Label* Rotulo(QWidget* parent, const QString& caption, QWidget* buddy = nullptr);
// The bold, selectable description beside a code.
platform::ui::Label* RotuloDescricao(QWidget* parent, const QString& nome);

// Tab goes through the controls in this order.
void OrdemTab(const std::vector<QWidget*>& controles);

// Whatever is typed into the edit comes out in capitals (or small letters).
void Maiusculas(QLineEdit* edit);
void Minusculas(QLineEdit* edit);

// ---- searching and writing ----------------------------------------------------------

// The global search over sql, whose second column is the code (by word, the
// typed words bound as :wordsearch): the chosen code, or a null value when the
// user gave up. `coluna` (from 1) when the code is another column.
QVariant PesquisaCodigo(const QString& sql, bool porPalavra = true, int coluna = 2);
// The same through the operator searches: the chosen value of column
// `coluna` (from 1), or a null value.
// `valores` binds the query's own parameters by name.
QVariant PesquisaCodigo2(const QString& sql, int coluna = 2, int campoPadrao = 1, int operadorPadrao = 1,
                         const QVariantMap& valores = {});
QVariant PesquisaCodigo5(const QString& sql, int coluna = 2, int campoPadrao = 1, int operadorPadrao = 1, const QString& ordem = {},
                         const QVariantMap& valores = {});

// Runs `passo` and commits it: in a transaction of its own, unless one is
// already open (then the opener commits).
void ExecutaEmTransacao(platform::db::Database& base, const std::function<void()>& passo);

// Sends what the dataset holds pending; when the database refuses, the list
// drops the change (a refused row goes, a refused delete brings the row back)
// so nothing stays there as if written or is sent again.
void AplicaPendentes(platform::db::DataSet& q);

// The insert, update and delete of a list kept in `upd`, by its key (the
// first column): every column inserted, all but the key updated (when
// `altera`), by the old key. A quoted column ("default") takes the parameter
// of its plain name in capitals.
void DeclaraEscrita(platform::db::UpdateSQL& upd, const QString& tag, const QString& tabela, const QStringList& colunas,
                    bool altera = true);
// A list's grid: its name, its rows, its columns (the last taking the width
// the others leave when `ultimaOcupaSobra`), read-only unless typed into.
platform::ui::DBGrid* GradeLista(QWidget* pai, const QString& nome, platform::db::DataSource* ds, QList<platform::ui::GridColumn> colunas,
                                 bool somenteLeitura = true, bool ultimaOcupaSobra = false);

// The same, the list's changes kept in it until applied.
void DeclaraEscrita(platform::db::DataSet& lista, platform::db::UpdateSQL& upd, const QString& tag, const QString& tabela,
                    const QStringList& colunas, bool altera = true);

} // namespace korva::framework
