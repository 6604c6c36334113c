#pragma once

#include <QHash>

#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"

#include <functional>
#include <memory>

namespace korva::platform::db {

class Database;
class Query;

// The message of a modify or delete that found its row gone.
QString NenhumaLinhaAfetada();

// The statements that write a dataset's changed records: ":NAME" takes the
// record's new value, ":OLD_NAME" the value it had when it was read.
//
// A modify or delete that touches no row fails with NenhumaLinhaAfetada: the
// record was removed or its key changed by someone else since it was read, and
// reporting the save as done would lose the user's change without a word. A
// statement that may rightly find no row says so where it is written:
//     Upd.AllowNoRow(UpdateKind::Delete);
class UpdateSQL {
public:
    UpdateSQL();
    ~UpdateSQL();

    QString Name;
    Strings& ModifySQL() { return modify_; }
    Strings& InsertSQL() { return insert_; }
    Strings& DeleteSQL() { return delete_; }
    Strings& SQL(UpdateKind kind);

    DataSet* dataSet() const { return dataSet_; }
    // The statement of a kind, for handlers that set extra parameters.
    Query& QueryOf(UpdateKind kind);
    // Binds the dataset's record into the statement of that kind, then runs it.
    void SetParams(UpdateKind kind);
    void ExecSQL(UpdateKind kind);
    void Apply(UpdateKind kind);
    // The statement of that kind may touch no row (the row may be absent).
    void AllowNoRow(UpdateKind kind, bool allow = true) { allowNoRow_[int(kind)] = allow; }
    // Runs between a modify statement's other-workstation check and its
    // write: tests put a second workstation's write there.
    static std::function<void()> DepoisDaConferencia;

private:
    friend class DataSet;
    // Raises NenhumaLinhaAfetada when the row the modify statement writes no
    // longer holds the values the record was read with.
    void conferePorOutroUsuario(Query& alteracao);
    // The statement, after that check when `db` is given, in the transaction open on it.
    void execConfere(Query& q, UpdateKind kind, Database* db);
    // The readable columns and their types of the table the modify statement
    // writes, read from the catalog at its first save, for the check above.
    const QHash<QString, QString>& tiposDe(const QString& database, const QString& tabela);
    QString tabelaTipos_;
    QHash<QString, QString> tipos_;
    Strings modify_, insert_, delete_;
    DataSet* dataSet_ = nullptr;
    std::unique_ptr<Query> queries_[3];
    bool allowNoRow_[3] = {false, false, false};
};

} // namespace korva::platform::db
