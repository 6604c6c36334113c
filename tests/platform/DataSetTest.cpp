/*
 * Checks the dataset layer from opening a query to writing its changes back, mainly against a
 * PostgreSQL schema that the fixture builds in SetUp. The fixture ties one test connection to a
 * Database, a Query over the product table and an UpdateSQL with its three statements. A test
 * chooses cached or immediate writes, opens the query, edits through its fields and then reads the
 * table itself to see what was stored. With cached updates a Post stays in the dataset until
 * ApplyUpdates; without them it is written at once. Later tests run the same select directly
 * through QSqlQuery and demand equal types and values. Nested datasets are tested in memory,
 * without the fixture.
 */
#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Constraint.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <string>
#include <gtest/gtest.h>

using namespace korva::platform;
using namespace korva::platform::db;

namespace {

// GoogleTest builds a new fixture object for each test, so handlers, filters and cached changes
// set on q in one test do not reach the next. SetUp leaves q closed and without its update object:
// a test that writes must call SetUpdateObject or supply OnUpdateRecord, and the tests choose the
// caching mode before Open.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are created with no "if not exists", so db must start without them. The rows
        // are picked for contrasts the tests use: 'Sal grosso' and 'sal refinado' differ in case
        // but share a prefix, two products have a null criado, and order 10 has two items where
        // order 20 has one, so a detail that follows its master changes its record count.
        db.exec(QStringLiteral(
            "create table korva.produto_t (codigo bigint primary key, nome varchar(50), preco numeric(12,2), criado timestamp(0));"
            "insert into korva.produto_t values (1, 'Sal grosso', 10.5, '2026-01-10 08:00'), (2, 'Cal virgem', 20, null),"
            " (3, 'sal refinado', 3.25, null);"
            "create table korva.pedido_t (id bigint primary key, cliente varchar(30));"
            "create table korva.item_t (id bigint references korva.pedido_t, linha int, qtd numeric, primary key (id, linha));"
            "insert into korva.pedido_t values (10, 'Ana'), (20, 'Bia');"
            "insert into korva.item_t values (10, 1, 5), (10, 2, 7), (20, 1, 1);"));
        // Database works on the very connection that names() and db.exec use, so a check made
        // through them sees this connection's own writes even before a commit.
        database.SetHandle(&db.connection());
        q.Name = QStringLiteral("Q_Produto");
        // The order by matters: tests address records by position (First, Last, RecNo, valueAt)
        // and count on codigo 1, 2, 3 being records 1, 2, 3.
        q.SQL().Add(QStringLiteral("select codigo, nome, preco, criado from korva.produto_t order by codigo"));
        // The key is both written and searched for: :CODIGO is the edited value and :OLD_CODIGO
        // the one read. Changing 1 to 11 therefore runs "set codigo = 11 where codigo = 1" and
        // still finds the row. The column criado is in neither the update nor the insert, so edits
        // to it would not be stored.
        upd.ModifySQL().SetText(QStringLiteral(
            "update korva.produto_t set codigo = :CODIGO, nome = :NOME, preco = :PRECO where codigo = :OLD_CODIGO"));
        upd.InsertSQL().SetText(QStringLiteral("insert into korva.produto_t (codigo, nome, preco) values (:CODIGO, :NOME, :PRECO)"));
        upd.DeleteSQL().SetText(QStringLiteral("delete from korva.produto_t where codigo = :OLD_CODIGO"));
    }

    // Shows the table as it stands in the database, not as the dataset holds it, one "codigo:nome"
    // per row. The coalesce is needed because a null nome would make the whole concatenation null
    // and string_agg would skip the row. Sorting is by number, so 11 comes after 4. An empty table
    // gives a list with one empty text, and a comma inside a name would split it in two.
    QStringList names() { return db.connection().scalar(QStringLiteral(
        "select string_agg(codigo || ':' || coalesce(nome, '<null>'), ',' order by codigo) from korva.produto_t")).toString().split(QLatin1Char(',')); }

    // Declared before database, which holds a pointer to its connection: members are destroyed in
    // reverse order, so the connection outlives its user.
    korva::test::TestDatabase db;
    Database database{QStringLiteral("Data_Base")};
    Query q{QStringLiteral("data_base")}; // the name is matched without regard to case
    UpdateSQL upd;
};

// Why a value read differs from the driver's, or nothing: its type, null,
// valid, value (a number that is not a number compared as such) and a time's
// kind.
std::string differs(const QVariant& lido, const QVariant& esperado)
{
    const auto texto = [&] { return " (" + lido.toString().toStdString() + " / " + esperado.toString().toStdString() + ")"; };
    // The type is compared first and on its own because QVariant converts between numeric types
    // when comparing: an int 7 equals a 64-bit 7, and a wrong column type would go unnoticed.
    if (lido.metaType() != esperado.metaType())
        return std::string("type ") + lido.metaType().name() + " / " + esperado.metaType().name();
    // A null QString equals an empty one in Qt, so the value comparison below could not tell a
    // null text from ''.
    if (lido.isNull() != esperado.isNull() || lido.isValid() != esperado.isValid()) return "null or valid" + texto();
    // NaN is unequal even to itself; without this branch a correctly read NaN would be reported as
    // a different value.
    if (esperado.metaType().id() == QMetaType::Double && !esperado.isNull() && std::isnan(esperado.toDouble()))
        return std::isnan(lido.toDouble()) ? std::string() : "not NaN" + texto();
    if (lido != esperado) return "value" + texto();
    // Two QDateTime values are equal when they mark the same instant, so a UTC time and a local
    // one can pass the comparison above; the time spec has to be checked apart.
    if (esperado.metaType().id() == QMetaType::QDateTime && lido.toDateTime().timeSpec() != esperado.toDateTime().timeSpec())
        return "local or UTC" + texto();
    return {};
}

// Each row of the dataset holds the values the driver reads, of its types,
// a column left out; the first values that differ are named.
void expectRowsAsTheDriverReadsThem(Query& t, QSqlQuery& driver, int leftOut = -1)
{
    // The driver's query must be executed and still stand before its first row, as the loop starts
    // with next(). Its rows are matched to the dataset's by position, so both statements need the
    // same total order.
    int rows = 0, failures = 0;
    for (; driver.next(); ++rows) {
        for (int c = 0; c < t.FieldCount(); ++c) {
            // The default of -1 matches no column index, so nothing is left out unless the caller
            // asks.
            if (c == leftOut) continue;
            const std::string d = differs(t.valueAt(rows, c), driver.value(c));
            if (d.empty()) continue;
            ADD_FAILURE() << "row " << rows + 1 << ", column " << t.Fields(c).FieldName().toStdString() << ": " << d;
            // Stops after 20 differences so that one systematic error in a large result does not
            // flood the log. The row count below is then not compared, but the test has failed
            // already.
            if (++failures == 20) return;
        }
    }
    // The count comes from the driver's side, so a dataset with extra rows at the end fails here
    // although every row compared was equal.
    EXPECT_EQ(rows, t.RecordCount());
}

} // namespace

// Walks the three rows and pins down where the cursor stands after each kind of move or search,
// since the other tests build on those positions.
TEST_F(DataSetTest, OpensFieldsAndNavigates)
{
    q.Open();
    ASSERT_EQ(q.FieldCount(), 4);
    // The lookups use upper, mixed and lower case on purpose: field names are matched without
    // regard to case. The types follow the columns, so bigint gives LargeInt and numeric(12,2)
    // gives Float.
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO")).DataType(), FieldType::LargeInt);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).DataType(), FieldType::String);
    EXPECT_EQ(q.FieldByName(QStringLiteral("preco")).DataType(), FieldType::Float);
    EXPECT_EQ(q.FieldByName(QStringLiteral("criado")).DataType(), FieldType::DateTime);
    // The two lookups differ for an unknown name: FieldByName throws, while FindField returns null
    // and leaves the decision to the caller.
    EXPECT_THROW(q.FieldByName(QStringLiteral("nao_tem")), Error);
    EXPECT_EQ(q.FindField(QStringLiteral("nao_tem")), nullptr);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    QStringList seen;
    // The loop ends when a Next finds no further record. Eof is then true but the cursor still
    // stands on the last record, which is why RecNo is 3 below and not 4.
    for (q.First(); !q.Eof(); q.Next()) seen << q.FieldByName(QStringLiteral("nome")).AsString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Sal grosso"), QStringLiteral("Cal virgem"), QStringLiteral("sal refinado")}));
    EXPECT_EQ(q.RecNo(), 3);
    // From the end, Prior goes to record 2 and not back to 3, because record 3 was still the
    // current one. It also clears Eof.
    q.Prior();
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 2);
    EXPECT_FALSE(q.Eof());
    const Bookmark mark = q.GetBookmark();
    q.First();
    q.GotoBookmark(mark);
    EXPECT_EQ(q.RecNo(), 2);

    // Both options are needed for this match: "SAL R" is only the start of 'sal refinado' and in
    // another case. 'Sal grosso' fails at its fifth character.
    EXPECT_TRUE(q.Locate(QStringLiteral("nome"), QStringLiteral("SAL R"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 3);
    // The same search without options finds nothing, and a failed Locate leaves the cursor where
    // it was, on record 3.
    EXPECT_FALSE(q.Locate(QStringLiteral("nome"), QStringLiteral("SAL R"), 0));
    EXPECT_EQ(q.RecNo(), 3);
    // Several fields are named in one text separated by semicolons, with their values in a list of
    // the same order; a record must match them all.
    EXPECT_TRUE(q.Locate(QStringLiteral("codigo;preco"), QVariantList{2, 20.0}));
    EXPECT_EQ(q.Lookup(QStringLiteral("codigo"), 1, QStringLiteral("nome")).toString(), QStringLiteral("Sal grosso"));
    // A Lookup that finds no record returns an invalid QVariant.
    EXPECT_FALSE(q.Lookup(QStringLiteral("codigo"), 99, QStringLiteral("nome")).isValid());

    q.Locate(QStringLiteral("codigo"), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("preco")).AsFloat(), 10.5);
    // Dates become text day first, so 2026-01-10 reads 10/01/2026, with the time written out to
    // the seconds.
    EXPECT_EQ(q.FieldByName(QStringLiteral("criado")).AsString(), QStringLiteral("10/01/2026 08:00:00"));
    // The pattern is written with a comma for thousands and a point for decimals, but the text
    // shown follows Brazilian usage: 10.5 becomes "10,50". DisplayFormat is used by DisplayText,
    // while AsFloat above gives the number itself.
    q.FieldByName(QStringLiteral("preco")).DisplayFormat = QStringLiteral("#,##0.00");
    EXPECT_EQ(q.FieldByName(QStringLiteral("preco")).DisplayText(), QStringLiteral("10,50"));
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("criado")).IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("criado")).AsString(), QString());
}

// Runs one statement with two values to show that a parameter's text reaches the server as a value
// and is not read as SQL.
TEST_F(DataSetTest, ParametersAreBoundNeverSpliced)
{
    q.SQL().Clear();
    // The parameter appears twice but counts once, so a single assignment fills both places.
    q.SQL().Add(QStringLiteral("select codigo from korva.produto_t where nome = :nome or nome like :nome || '%'"));
    ASSERT_EQ(q.ParamCount(), 1);
    // Put between quotes in the statement, this text would close the literal and add a condition
    // that is true for every row. Bound as a value it is compared whole with nome, and no product
    // has that name.
    q.ParamByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("x' or '1'='1"));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    q.Close();
    // The same query is closed, given another value and opened again. 'Cal' equals no name but
    // matches the like branch as 'Cal%', which finds 'Cal virgem' alone.
    q.ParamByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Cal"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_THROW(q.ParamByName(QStringLiteral("outro")), Error);
}

// Records the name of each event as it fires and compares the whole sequence, so an event that is
// missing, repeated or out of place fails the test.
TEST_F(DataSetTest, EventsRunInTheClassicOrder)
{
    QStringList log;
    // The name is captured by value because the inner lambda outlives the call that made it; log
    // is captured by reference, so all handlers write to the same list.
    auto rec = [&log](const char* name) { return [&log, name](DataSet&) { log << QString::fromLatin1(name); }; };
    q.BeforeOpen = rec("BeforeOpen");
    q.AfterOpen = rec("AfterOpen");
    q.BeforeInsert = rec("BeforeInsert");
    // Fills a default while the record is being created. The Modified check after Append relies on
    // this assignment not counting as a change.
    q.OnNewRecord = [&log](DataSet& ds) {
        log << QStringLiteral("OnNewRecord");
        ds.FieldByName(QStringLiteral("preco")).SetAsFloat(1);
    };
    q.AfterInsert = rec("AfterInsert");
    q.BeforeEdit = rec("BeforeEdit");
    q.AfterEdit = rec("AfterEdit");
    q.BeforePost = rec("BeforePost");
    q.AfterPost = rec("AfterPost");
    q.BeforeCancel = rec("BeforeCancel");
    q.AfterCancel = rec("AfterCancel");
    q.BeforeDelete = rec("BeforeDelete");
    q.AfterDelete = rec("AfterDelete");
    q.BeforeScroll = rec("BeforeScroll");
    q.AfterScroll = rec("AfterScroll");
    q.BeforeClose = rec("BeforeClose");
    q.AfterClose = rec("AfterClose");
    q.SetUpdateObject(&upd);

    q.Open();
    EXPECT_EQ(q.State(), DataSetState::Browse);
    q.Append();
    EXPECT_EQ(q.State(), DataSetState::Insert);
    EXPECT_FALSE(q.Modified()); // defaults of a new record are no change of the user's
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(4);
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Soda"));
    EXPECT_TRUE(q.Modified());
    q.Post();
    // Edit acts on the record just posted, codigo 4, and so do the Cancel and the Delete that
    // follow. The table therefore ends with the three rows it began with.
    q.Edit();
    EXPECT_EQ(q.State(), DataSetState::Edit);
    q.Cancel();
    q.Delete();
    q.Next();
    q.Close();
    EXPECT_EQ(q.State(), DataSetState::Inactive);
    // Append and Post fire no scroll events. Delete has its scroll pair woven in, with
    // BeforeScroll ahead of AfterDelete. The deleted record was the last one, so the Next after it
    // has nowhere to go and no AfterScroll follows.
    const QStringList expected = {
        "BeforeOpen", "AfterOpen", "AfterScroll",
        "BeforeInsert", "OnNewRecord", "AfterInsert",
        "BeforePost", "AfterPost",
        "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel",
        "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll",
        "BeforeScroll", "BeforeClose", "AfterClose"};
    EXPECT_EQ(log, expected);
    // Without cached updates the update statements wrote each change at once.
    EXPECT_EQ(names(), (QStringList{"1:Sal grosso", "2:Cal virgem", "3:sal refinado"}));
}

// Two ways for Post to fail, a refusal by the server and a handler that throws, must both leave
// the dataset in Edit with the user's values still there to correct.
TEST_F(DataSetTest, AFailedPostKeepsTheRecordInEditing)
{
    q.SetUpdateObject(&upd);
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(2); // duplicate key
    EXPECT_THROW(q.Post(), DatabaseError);
    EXPECT_EQ(q.State(), DataSetState::Edit);
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 2);
    // The second try works because the failed Post did not move the old value: :OLD_CODIGO is
    // still 1, so row 1 becomes 7. Had it become 2, the update would have hit 'Cal virgem'.
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(7);
    q.Post();
    EXPECT_EQ(names(), (QStringList{"2:Cal virgem", "3:sal refinado", "7:Sal grosso"}));

    // Abort thrown by the handler reaches the caller of Post as Abort, not turned into another
    // error.
    q.BeforePost = [](DataSet&) { throw Abort(); };
    q.Edit();
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("x"));
    EXPECT_THROW(q.Post(), Abort);
    EXPECT_EQ(q.State(), DataSetState::Edit);
}

// Here there is neither an update object, nor an OnUpdateRecord handler, nor cached updates, so a
// change would have no way to be stored. It is refused as early as Edit, before the user types
// anything. Setting a field outside editing is refused as well.
TEST_F(DataSetTest, AQueryWithoutStatementsCannotBeChanged)
{
    q.Open();
    EXPECT_THROW(q.Edit(), Error);
    EXPECT_THROW(q.Delete(), Error);
    EXPECT_THROW(q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("x")), Error);
}

// Makes one change of each kind, a modify that alters the key, a delete and an insert, and applies
// them together.
TEST_F(DataSetTest, CachedUpdatesAreAppliedWithOldValues)
{
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.Open();
    q.Locate(QStringLiteral("codigo"), 1);
    q.Edit();
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(11); // the key itself changes: WHERE uses :OLD_CODIGO
    q.FieldByName(QStringLiteral("nome")).SetAsString(QString()); // empty text is Null
    q.Post();
    // The old value stays the one read from the database even after Post, until the change is
    // applied: the update's WHERE depends on it.
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).OldValue().toLongLong(), 1);
    q.Locate(QStringLiteral("codigo"), 2);
    q.Delete();
    q.Append();
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(4);
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Soda cáustica"));
    // Text is converted by Brazilian rules: the point separates thousands and the comma decimals,
    // so "1.234,5" is stored as 1234.5.
    q.FieldByName(QStringLiteral("preco")).SetAsString(QStringLiteral("1.234,5"));
    q.Post();
    EXPECT_TRUE(q.UpdatesPending());
    // Nothing reached the database yet.
    EXPECT_EQ(names(), (QStringList{"1:Sal grosso", "2:Cal virgem", "3:sal refinado"}));

    // Row 1 becomes 11 with a null name, row 2 is deleted and row 4 inserted, which leaves 3, 4
    // and 11. After a successful apply nothing is pending.
    database.ApplyUpdates({&q});
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(names(), (QStringList{"3:sal refinado", "4:Soda cáustica", "11:<null>"}));
    EXPECT_EQ(db.scalar(QStringLiteral("select preco from korva.produto_t where codigo = 4")).toDouble(), 1234.5);
}

TEST_F(DataSetTest, CancelledUpdatesRestoreEveryRecord)
{
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("mudado"));
    q.Post();
    q.Last();
    q.Delete();
    q.Append();
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(9);
    q.Post();
    // Three rows, less the deleted one, plus the appended one. The count alone would look
    // unchanged, so the names are compared after the cancel.
    EXPECT_EQ(q.RecordCount(), 3);
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    QStringList seen;
    for (q.First(); !q.Eof(); q.Next()) seen << q.FieldByName(QStringLiteral("nome")).AsString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Sal grosso"), QStringLiteral("Cal virgem"), QStringLiteral("sal refinado")}));
    // Applying after CancelUpdates must write nothing: a change still remembered somewhere would
    // show up in the table here.
    database.ApplyUpdates({&q});
    EXPECT_EQ(names(), (QStringList{"1:Sal grosso", "2:Cal virgem", "3:sal refinado"}));
}

// Tens of megabytes of rows: their memory is kept for the reopen and used
// again, so a reopen must read only the new values, and changed, deleted or
// inserted rows must keep theirs until cancelled.
TEST_F(DataSetTest, ALargeResultKeepsItsRowsThroughChangesAndReopens)
{
    Query big{QStringLiteral("Data_Base")};
    // Adds eight number columns where column k holds g * (k + 1). A value can thus be checked from
    // its row's key alone: c8 of row 15000 is 135000.
    const QString colunas = QStringLiteral(", g * 2 AS c1, g * 3 AS c2, g * 4 AS c3, g * 5 AS c4, g * 6 AS c5, g * 7 AS c6,"
                                           " g * 8 AS c7, g * 9 AS c8 FROM generate_series(1, 30000) g ORDER BY g");
    big.SQL().SetText(QStringLiteral("SELECT g AS codigo, 'nome ' || g AS nome") + colunas);
    big.SetCachedUpdates(true);
    big.Open();
    ASSERT_EQ(big.RecordCount(), 30000);
    // Moves the cursor to the record as well as reading it; the Edit further down relies on this
    // and changes the row that nome(15000) has just found.
    auto nome = [&](int codigo) {
        EXPECT_TRUE(big.Locate(QStringLiteral("codigo"), codigo)) << codigo;
        return big.FieldByName(QStringLiteral("nome")).Value();
    };
    EXPECT_EQ(nome(15000).toString(), QStringLiteral("nome 15000"));
    big.Edit();
    big.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("mudado"));
    big.Post();
    ASSERT_TRUE(big.Locate(QStringLiteral("codigo"), 2));
    big.Delete();
    big.Append();
    // The key 0 lies outside the generated range of 1 to 30000, so finding it can only mean the
    // appended row.
    big.FieldByName(QStringLiteral("codigo")).SetAsInteger(0);
    big.Post();
    EXPECT_EQ(nome(15000).toString(), QStringLiteral("mudado"));
    EXPECT_FALSE(big.Locate(QStringLiteral("codigo"), 2));
    big.CancelUpdates();
    EXPECT_EQ(big.RecordCount(), 30000);
    EXPECT_EQ(nome(15000).toString(), QStringLiteral("nome 15000"));
    EXPECT_EQ(nome(2).toString(), QStringLiteral("nome 2"));
    EXPECT_FALSE(big.Locate(QStringLiteral("codigo"), 0));

    // The new statement gives a null where the first open had a text in each row, so a name left
    // in reused memory would appear as a value that is not null. The first, middle and last rows
    // are sampled. The second pass repeats the reopen when the memory has already been reused
    // once.
    for (int vez = 0; vez < 2; ++vez) {
        big.Close();
        big.SQL().SetText(QStringLiteral("SELECT g AS codigo, CAST(NULL AS text) AS nome") + colunas);
        big.Open();
        ASSERT_EQ(big.RecordCount(), 30000);
        for (int codigo : {1, 15000, 30000}) {
            EXPECT_TRUE(nome(codigo).isNull()) << vez << ' ' << codigo;
            EXPECT_EQ(big.FieldByName(QStringLiteral("c8")).AsInteger(), codigo * 9);
        }
    }
}

// The first change is valid and the second is not, so the test can tell a full rollback from one
// that undoes only the failing statement.
TEST_F(DataSetTest, AFailedApplyWritesNothingAndCanBeRetried)
{
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("primeiro"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(2); // collides with an existing row
    q.Post();
    EXPECT_THROW(database.ApplyUpdates({&q}), DatabaseError);
    // ApplyUpdates opened the transaction itself, so it must also end it when it fails, leaving
    // the connection free for the retry.
    EXPECT_FALSE(database.InTransaction());
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(names(), (QStringList{"1:Sal grosso", "2:Cal virgem", "3:sal refinado"}));

    // The appended record is the last one. Only its key is corrected; the change to row 1 was kept
    // from the first try, and the retry writes both.
    q.Last();
    q.Edit();
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(5);
    q.Post();
    database.ApplyUpdates({&q});
    EXPECT_EQ(names(), (QStringList{"1:primeiro", "2:Cal virgem", "3:sal refinado", "5:<null>"}));
}

// No update object is set: the handler alone does the writing, with a query of its own.
TEST_F(DataSetTest, UpdateHandlerCanReplaceTheStatements)
{
    q.SetCachedUpdates(true);
    QStringList kinds;
    q.OnUpdateRecord = [&](DataSet& ds, UpdateKind kind, UpdateAction& action) {
        kinds << (kind == UpdateKind::Modify ? QStringLiteral("M") : kind == UpdateKind::Insert ? QStringLiteral("I") : QStringLiteral("D"));
        Query w(QStringLiteral("Data_Base"));
        w.SQL().Add(QStringLiteral("update korva.produto_t set nome = upper(:n) where codigo = :c"));
        w.ParamByName(QStringLiteral("n")).SetAsString(ds.FieldByName(QStringLiteral("nome")).AsString());
        // The row is searched for by its old key, as in the fixture's update statement, so the
        // handler would still find it if the user had changed codigo.
        w.ParamByName(QStringLiteral("c")).SetValue(ds.FieldByName(QStringLiteral("codigo")).OldValue());
        w.ExecSQL();
        // Reports the change as written, so that the dataset looks for no statement of its own and
        // no longer holds the change as pending.
        action = UpdateAction::Applied;
    };
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("sal"));
    q.Post();
    database.ApplyUpdates({&q});
    // Exactly one entry: the handler runs for the changed record and not for the two untouched
    // ones.
    EXPECT_EQ(kinds, QStringList{QStringLiteral("M")});
    EXPECT_EQ(names().first(), QStringLiteral("1:SAL"));
}

// Goes through conversions from text, a validation handler and a required field. Cached updates
// are enough to allow Edit here, although no update object is set.
TEST_F(DataSetTest, FieldValuesAreConvertedOrRefused)
{
    q.SetCachedUpdates(true);
    q.Open();
    q.Edit();
    Field& codigo = q.FieldByName(QStringLiteral("codigo"));
    Field& preco = q.FieldByName(QStringLiteral("preco"));
    Field& criado = q.FieldByName(QStringLiteral("criado"));
    // A text that is no number is refused at the assignment and the field keeps its previous
    // value, 1.
    EXPECT_THROW(codigo.SetAsString(QStringLiteral("abc")), Error);
    EXPECT_EQ(codigo.AsInteger(), 1);
    // Text as typed by a user may carry the currency sign and thousands points: "R$ 1.250,75"
    // becomes 1250.75.
    preco.SetText(QStringLiteral("R$ 1.250,75"));
    EXPECT_DOUBLE_EQ(preco.AsFloat(), 1250.75);
    criado.SetAsString(QStringLiteral("05/12/2026"));
    // The text is read day first, so 05/12 is 5 December. A date without a time gets midnight.
    EXPECT_EQ(criado.AsDateTime(), QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
    // A day that does not exist is an error; it is not carried over into March.
    EXPECT_THROW(criado.SetAsString(QStringLiteral("31/02/2026")), Error);
    int validated = 0;
    // The handler already sees the new value through the field itself. When it throws, the
    // assignment is undone: the price goes back to 1250.75.
    preco.OnValidate = [&validated](Field& f) {
        ++validated;
        if (f.AsFloat() < 0) throw Error(QStringLiteral("Preço negativo"));
    };
    EXPECT_THROW(preco.SetAsFloat(-1), Error);
    EXPECT_DOUBLE_EQ(preco.AsFloat(), 1250.75);
    // The handler was attached after the price had been set to 1250.75, so only the refused -1 is
    // counted. Putting the old value back must not validate again.
    EXPECT_EQ(validated, 1);
    q.FieldByName(QStringLiteral("nome")).Required = true;
    // An empty text is a null, which a required field may hold while the record is being edited.
    // The refusal comes at Post.
    q.FieldByName(QStringLiteral("nome")).SetAsString(QString());
    EXPECT_THROW(q.Post(), Error);
}

// The handler doubles the price. The checks cover the moments when the result must be fresh: after
// the open, a move, a change of the source field and a Post.
TEST_F(DataSetTest, CalculatedFieldsFollowTheRecord)
{
    q.SetCachedUpdates(true);
    // Added before the open, beside the four fields that come from the select, hence the count of
    // five below.
    q.AddCalculatedField(QStringLiteral("dobro"), FieldType::Float);
    q.OnCalcFields = [](DataSet& ds) {
        ds.FieldByName(QStringLiteral("dobro")).SetAsFloat(ds.FieldByName(QStringLiteral("preco")).AsFloat() * 2);
    };
    q.Open();
    EXPECT_EQ(q.FieldCount(), 5);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("dobro")).AsFloat(), 21);
    q.Next();
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("dobro")).AsFloat(), 40);
    q.Edit();
    q.FieldByName(QStringLiteral("preco")).SetAsFloat(1);
    // The double follows the new price at once, 1 * 2 = 2, while the record is still being edited.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("dobro")).AsFloat(), 2);
    q.Post();
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("dobro")).AsFloat(), 2);
    // Settings of a field survive a reopen.
    q.FieldByName(QStringLiteral("nome")).SetDisplayLabel(QStringLiteral("Descrição"));
    q.CancelUpdates();
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("nome")).DisplayLabel(), QStringLiteral("Descrição"));
}

// Links two queries through a DataSource, so that a move in the orders reopens the items.
TEST_F(DataSetTest, DetailFollowsItsMaster)
{
    Query master(QStringLiteral("Data_Base"));
    master.SQL().Add(QStringLiteral("select id, cliente from korva.pedido_t order by id"));
    DataSource dsMaster(&master);
    Query detail(QStringLiteral("Data_Base"));
    // No code sets :ID. It takes its value from the master's current record, from the field of the
    // same name regardless of case.
    detail.SQL().Add(QStringLiteral("select linha, qtd from korva.item_t where id = :ID order by linha"));
    detail.SetDataSource(&dsMaster);
    master.Open();
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    // The counter is attached after the first open, so it counts only the reopens caused by the
    // master.
    int reopened = 0;
    detail.AfterOpen = [&reopened](DataSet&) { ++reopened; };
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(detail.FieldByName(QStringLiteral("qtd")).AsFloat(), 1);
    master.Next(); // at the end already: no move, no reopen
    EXPECT_EQ(reopened, 1);
    master.DisableControls();
    // The master is back on order 10, which has two items, but the detail still holds the single
    // item of order 20. EnableControls brings it up to date; anyone reading the detail in between
    // sees the rows of the previous order.
    master.First();
    EXPECT_EQ(detail.RecordCount(), 1); // details wait while controls are disabled
    master.EnableControls();
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Close();
    EXPECT_TRUE(detail.IsEmpty()); // a closed master leaves the detail empty
}

// The model is set up while the dataset is still closed, and must pick up the rows, labels and
// formats once it opens.
TEST_F(DataSetTest, ModelShowsRecordsAndFollowsTheCursor)
{
    q.SetCachedUpdates(true);
    DataSource ds(&q);
    DataSetModel model;
    model.SetDataSource(&ds);
    // Columns are given by name because the query has no open result yet. They also choose what is
    // shown: two of the four fields, in this order.
    model.SetColumns({QStringLiteral("nome"), QStringLiteral("preco")});
    EXPECT_EQ(model.rowCount(), 0);
    q.Open();
    q.FieldByName(QStringLiteral("preco")).DisplayFormat = QStringLiteral("#,##0.00");
    q.FieldByName(QStringLiteral("nome")).SetDisplayLabel(QStringLiteral("Nome"));
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("Cal virgem"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("3,25"));
    // The alignment is masked because the role may combine a horizontal flag with a vertical one;
    // only the right alignment of numbers matters here.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    int current = -1;
    QObject::connect(&model, &DataSetModel::currentRowChanged, [&current](int row) { current = row; });
    q.Next();
    // Model rows count from 0, so the second record is row 1, where RecNo would say 2.
    EXPECT_EQ(current, 1);
    q.Append();
    // A record being inserted has a row before it is posted, and the model shows its values as
    // they are typed. Cancel takes the row away again.
    EXPECT_EQ(model.rowCount(), 4);
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Novo"));
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QStringLiteral("Novo"));
    q.Cancel();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(DataSetTest, FilterHidesRowsButKeepsTheirPendingChanges)
{
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.Open();
    q.Locate(QStringLiteral("codigo"), 1);
    q.Edit();
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Sal grosso 25 kg"));
    q.Post();

    // The filter is given the integer 20 and the field holds a floating-point 20, so the match is
    // by value and not by type. Only 'Cal virgem' passes, and the edited row 1 is hidden.
    q.SetFilter(DataSet::Equals({{QStringLiteral("preco"), 20}}));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("codigo")).AsInteger(), 2);
    EXPECT_TRUE(q.UpdatesPending()) << "the hidden row's change is still there";
    q.Append();
    q.FieldByName(QStringLiteral("codigo")).SetAsInteger(5);
    // The price makes the new record pass the filter. It therefore stays visible after Post, and
    // the reopened query shows two rows, 2 and 5.
    q.FieldByName(QStringLiteral("preco")).SetAsFloat(20);
    q.Post();

    // Writing covers the rows the filter hides.
    database.ApplyUpdates({&q});
    EXPECT_EQ(names(), (QStringList{"1:Sal grosso 25 kg", "2:Cal virgem", "3:sal refinado", "5:<null>"}));

    // The filter holds across a reopen; cleared, every row is back in its order.
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    q.ClearFilter();
    QList<qint64> codigos;
    for (q.First(); !q.Eof(); q.Next()) codigos << q.FieldByName(QStringLiteral("codigo")).AsInteger();
    EXPECT_EQ(codigos, (QList<qint64>{1, 2, 3, 5}));

    // Text compares as text; a null never matches.
    q.SetFilter(DataSet::Equals({{QStringLiteral("nome"), QStringLiteral("sal refinado")}}));
    EXPECT_EQ(q.RecordCount(), 1);
    // Rows 2 and 3 have a null criado, which must not match the empty text; row 1 has a time,
    // which does not match it either.
    q.SetFilter(DataSet::Equals({{QStringLiteral("criado"), QStringLiteral("")}}));
    EXPECT_EQ(q.RecordCount(), 0);
}

// Another session removes or renumbers the row between read and save: the
// save fails with the message instead of reporting a write that never happened.
TEST_F(DataSetTest, AModifyOrDeleteThatFindsNoRowFails)
{
    // One round of the test: the statement run by the other session, and how our own change is
    // made and saved.
    struct Case {
        const char* other; // what the other session did meanwhile
        bool remove;       // our change: delete instead of modify
        bool cached;
    };
    const Case cases[] = {
        {"delete from korva.produto_t where codigo = 1", false, false},
        {"update korva.produto_t set codigo = 9 where codigo = 1", false, true},
        {"delete from korva.produto_t where codigo = 1", true, false},
        {"delete from korva.produto_t where codigo = 1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        // Rebuilds the table for each case, since the one before removed or renumbered row 1. Only
        // rows 1 and 2 are needed.
        db.exec(QStringLiteral("delete from korva.produto_t; insert into korva.produto_t values (1, 'Sal grosso', 10.5, null), (2, 'Cal virgem', 20, null);"));
        q.Close();
        q.SetCachedUpdates(c.cached);
        q.SetUpdateObject(&upd);
        q.Open();
        // The other session writes after our open, so the dataset still holds row 1 as it was. Its
        // statement is not inside a transaction of ours.
        auto other = db.connect();
        other->execScript(QString::fromLatin1(c.other));
        // Taken after the other session's write: a failed save must leave exactly this state, not
        // the one our dataset read.
        const QStringList afterOther = names();
        try {
            if (c.remove) {
                q.Delete();
            } else {
                if (c.cached) { // the untouched row goes first, in the same transaction
                    // Gives the failing apply something to undo. The change to row 2 finds its row
                    // and is written, then row 1 is not found. If 'Cal' stayed in the table, the
                    // comparison with afterOther would fail.
                    q.Last();
                    q.Edit();
                    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Cal"));
                    q.Post();
                    q.First();
                }
                q.Edit();
                q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Sal do usuário"));
                q.Post();
            }
            // Without cached updates the error has already come from Delete or Post; with them it
            // comes only here.
            if (c.cached) database.ApplyUpdates({&q});
            ADD_FAILURE() << "the save was reported done";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), NenhumaLinhaAfetada());
        }
        EXPECT_EQ(names(), afterOther); // nothing half-written
        EXPECT_FALSE(database.InTransaction());
        if (!c.remove) {
            if (c.cached) {
                EXPECT_TRUE(q.UpdatesPending()); // the change is still there to retry or drop
                q.First();
            } else {
                EXPECT_EQ(q.State(), DataSetState::Edit);
            }
            // The name the user typed survives the failure in both modes: in the record still
            // being edited, or in the change still pending.
            EXPECT_EQ(q.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Sal do usuário"));
        }
        // Cancel ends the edit that a failed uncached Post leaves open, and CancelUpdates drops
        // what a cached case still holds, so the next case starts with nothing pending.
        q.Cancel();
        q.CancelUpdates();
    }

    // A statement written for a row that may be absent says so.
    db.exec(QStringLiteral("delete from korva.produto_t; insert into korva.produto_t values (1, 'Sal grosso', 10.5, null), (2, 'Cal virgem', 20, null);"));
    q.Close();
    q.SetCachedUpdates(false);
    q.Open();
    // From here on a delete that finds no row counts as done. Row 1 is gone already when our
    // Delete runs, so no error is raised and the dataset goes from two records to one.
    upd.AllowNoRow(UpdateKind::Delete);
    db.connect()->execScript(QStringLiteral("delete from korva.produto_t where codigo = 1"));
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 1);
}

// Between the check that the row is as read and the write, another
// workstation cannot write the row: outside an open transaction the two run
// in one of their own, inside one they run in it, and it stays open.
TEST_F(DataSetTest, NoOtherWriteSlipsInBetweenTheCheckAndTheModify)
{
    // A road is one way for the write to be started; open says whether the caller has begun a
    // transaction of its own before it.
    struct Case {
        const char* road;
        bool cached, open;
    };
    const Case cases[] = {{"written at post", false, false}, {"applied by the dataset", true, false}, {"in an open transaction", true, true}};
    auto other = db.connect();
    // The wait for a lock has to be short. The other session's update runs inside the hook, on
    // this same thread, so it waits for a lock that our transaction cannot release until the hook
    // returns; without a limit the test would hang.
    other->SetTimeouts(300, 0);
    // The hook belongs to the class UpdateSQL and not to this test, and its lambda refers to local
    // variables. The destructor clears it even when the test leaves through an exception, so that
    // no later test calls into variables that are gone.
    struct Limpa {
        ~Limpa() { UpdateSQL::DepoisDaConferencia = nullptr; }
    } limpa;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        db.exec(QStringLiteral("update korva.produto_t set nome = 'Sal grosso' where codigo = 1"));
        q.Close();
        q.SetCachedUpdates(c.cached);
        q.SetUpdateObject(&upd);
        q.Open();
        int conferencias = 0;
        bool barrada = false;
        // Called after the row has been checked and before it is written. The other session tries
        // to change the same row at that moment; only a lock timeout counts as being held off, not
        // some other error.
        UpdateSQL::DepoisDaConferencia = [&] {
            ++conferencias;
            try {
                other->execScript(QStringLiteral("update korva.produto_t set nome = 'Outra estação' where codigo = 1"));
            } catch (const Error& e) {
                barrada = isLockTimeout(e);
            }
        };
        if (c.open) database.StartTransaction();
        q.Edit();
        q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Desta estação"));
        q.Post();
        // The dataset's own ApplyUpdates writes but leaves the changes remembered. CommitUpdates,
        // called after the transaction's Commit, is what drops them.
        if (c.cached) q.ApplyUpdates();
        // The save must leave the transaction state as it found it: its own transaction is closed,
        // the caller's remains open.
        EXPECT_EQ(database.InTransaction(), c.open);
        if (c.open) database.Commit();
        if (c.cached) q.CommitUpdates();
        UpdateSQL::DepoisDaConferencia = nullptr;
        // Shows that the hook really ran, and once only.
        EXPECT_EQ(conferencias, 1);
        EXPECT_TRUE(barrada) << "the other workstation wrote between the check and the save";
        EXPECT_EQ(names().first(), QStringLiteral("1:Desta estação"));
    }

    // A statement that fails outside a transaction leaves none open and
    // undoes only itself: a row applied before it stays applied, not
    // written again at the retry (it would be refused, changed meanwhile).
    q.Close();
    q.SetCachedUpdates(true);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("codigo"), 3));
    q.Edit();
    q.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Sal fino"));
    q.Post();
    // Row 1 is changed after row 3, and changes are applied in that order: the rename of row 3 is
    // written before the price of row 1 fails.
    q.First();
    q.Edit();
    q.FieldByName(QStringLiteral("preco")).SetAsFloat(1e12); // beyond numeric(12,2)
    q.Post();
    EXPECT_THROW(q.ApplyUpdates(), Error);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(names(), (QStringList{"1:Desta estação", "2:Cal virgem", "3:Sal fino"}));
    other->execScript(QStringLiteral("update korva.produto_t set nome = 'Sal fino da outra' where codigo = 3"));
    q.First();
    q.Edit();
    // Replaces the price the server refused, so the only write left for the retry is row 1.
    q.FieldByName(QStringLiteral("preco")).SetAsFloat(12);
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    // Reads both rows in one text. A numeric(12,2) prints 12 as 12.00, and the second half shows
    // that the retry did not write 'Sal fino' over the other session's name.
    EXPECT_EQ(db.scalar(QStringLiteral("select preco || ':' || (select nome from korva.produto_t where codigo = 3)"
                                       " from korva.produto_t where codigo = 1")).toString(),
              QStringLiteral("12.00:Sal fino da outra"));
}

TEST_F(DataSetTest, ASavepointStepUndoesOnlyItself)
{
    // Writes straight through the connection, without a dataset, so only the savepoint's effect on
    // the table is being tested.
    auto rename = [&](int codigo, const char* nome) {
        db.connection().run(QStringLiteral("update korva.produto_t set nome = $1 where codigo = $2"), {QString::fromUtf8(nome), codigo});
    };
    database.StartTransaction();
    rename(1, "antes");
    // The inner step on row 3 succeeds, but it lies inside the outer one, so the outer failure
    // undoes rows 2 and 3 together. The change to row 1, made before the savepoint, stays. The
    // exception goes on to the caller.
    EXPECT_THROW(database.Savepoint([&] {
        rename(2, "desfeito");
        database.Savepoint([&] { rename(3, "interno"); }); // nested steps keep their own savepoint
        throw Error(QStringLiteral("recusado"));
    }),
                 Error);
    EXPECT_TRUE(database.InTransaction());
    // The transaction must still be usable after the failed step: this write is accepted and
    // committed together with "antes".
    database.Savepoint([&] { rename(3, "mantido"); });
    database.Commit();
    EXPECT_EQ(names(), (QStringList{"1:antes", "2:Cal virgem", "3:mantido"}));

    // Without an open transaction the step has one of its own.
    EXPECT_THROW(database.Savepoint([&] {
        rename(1, "fora");
        throw Error(QStringLiteral("recusado"));
    }),
                 Error);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(names().first(), QStringLiteral("1:antes"));
}

// A change written behind a savepoint that was rolled back is pending again;
// one written before the savepoint stays written (not written twice).
TEST_F(DataSetTest, ARollbackToASavepointForgetsOnlyTheWritesMadeAfterIt)
{
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.Open();
    // Counts the updates that reach the table, including those later undone: a PostgreSQL sequence
    // does not go back on rollback, while a counter kept in a table would.
    db.exec(QStringLiteral("create sequence korva.escritas_t;"
                           "create function korva.conta_t() returns trigger language plpgsql as $$ begin"
                           " perform nextval('korva.escritas_t'); return new; end $$;"
                           "create trigger conta_t before update on korva.produto_t for each row execute function korva.conta_t()"));
    auto renomeia = [&](int codigo, const char* nome) {
        ASSERT_TRUE(q.Locate(QStringLiteral("codigo"), codigo));
        q.Edit();
        q.FieldByName(QStringLiteral("nome")).SetAsString(QString::fromUtf8(nome));
        q.Post();
    };
    database.StartTransaction();
    renomeia(1, "antes");
    q.ApplyUpdates();
    // Row 2 is written and then undone by the throw. The dataset must notice, or it would take the
    // change as stored and lose it.
    EXPECT_THROW(database.Savepoint([&] {
        renomeia(2, "depois");
        q.ApplyUpdates();
        throw Error(QStringLiteral("recusado"));
    }),
                 Error);
    // Must write row 2 again and leave row 1 alone. Both changes are still held by the dataset at
    // this point, as CommitUpdates has not run.
    q.ApplyUpdates();
    database.Commit();
    q.CommitUpdates();
    EXPECT_EQ(names(), (QStringList{"1:antes", "2:depois", "3:sal refinado"}));
    // Row 1 once, row 2 twice (the undone write and the one that stayed).
    EXPECT_EQ(db.scalar(QStringLiteral("select last_value from korva.escritas_t")).toInt(), 3);
}

// Provokes refusals by the server and checks that the constraint's name is found in the error and
// turned into a message for the user.
TEST_F(DataSetTest, ARefusalNamesItsConstraint)
{
    // Gives the constraints known names, so that the expected texts do not depend on names the
    // server makes up.
    db.exec(QStringLiteral("alter table korva.produto_t add constraint ck_produto_preco check (preco >= 0);"
                           "alter table korva.item_t rename constraint item_t_id_fkey to fk_item_pedido;"));
    // The key is in upper case while the server reports the name in lower case, so the lookup has
    // to ignore case.
    const ConstraintMessages mensagens{{QStringLiteral("FK_ITEM_PEDIDO"), QStringLiteral("O pedido tem itens.")}};
    struct Case {
        const char* sql;
        const char* constraint;
    };
    // The foreign key is broken from both ends: an item for order 99, which does not exist, and
    // the removal of order 10, which still has items. Both must give the same name.
    const Case cases[] = {
        {"insert into korva.produto_t (codigo) values (1)", "produto_t_pkey"},
        {"update korva.produto_t set preco = -1 where codigo = 1", "ck_produto_preco"},
        {"insert into korva.item_t values (99, 1, 1)", "fk_item_pedido"},
        {"delete from korva.pedido_t where id = 10", "fk_item_pedido"}, // the message ends with the other table
        {"insert into korva.pedido_t (cliente) values ('x')", ""},     // not null: no constraint to name
        {"select 1/0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            Query x;
            x.SQL().SetText(QString::fromLatin1(c.sql));
            x.ExecSQL();
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(ConstraintName(e), QString::fromLatin1(c.constraint));
            // Only the foreign key has a text in the table. For a constraint without one, and for
            // an error that names none, the message is empty.
            EXPECT_EQ(ConstraintMessage(e, mensagens),
                      QString::fromLatin1(c.constraint) == QLatin1String("fk_item_pedido") ? QStringLiteral("O pedido tem itens.") : QString());
        }
    }
}

// A memory table with a nested-dataset field: each record keeps its own rows,
// also through insert, edit and cancel, and the origin text is copied with
// the definitions.
TEST(MemoryTableTest, NestedRowsBelongToTheirRecord)
{
    // Needs no database: the fields are defined by hand and the rows live only in memory.
    DataSet pedido;
    pedido.AddField(QStringLiteral("NUMERO"), FieldType::Integer);
    Field& itens = pedido.AddField(QStringLiteral("ITENS"), FieldType::DataSet);
    itens.Origin = QStringLiteral("JSONArray");
    // The columns of the nested rows are defined once, on the field. Each record's own dataset
    // then gets them, as the Origin and Decimals checks on the first record show.
    Field& qtd = itens.NestedFields().AddField(QStringLiteral("QTD"), FieldType::Float);
    qtd.Origin = QStringLiteral("peso");
    qtd.Decimals = 4; // a copied definition keeps the column's scale, as its display depends on it
    pedido.Open();
    // The table is open but has no record yet, so there is nothing for nested rows to belong to.
    EXPECT_THROW(itens.NestedDataSet(), Error);

    auto addPedido = [&](int numero, QList<double> qtds) {
        pedido.Append();
        pedido.FieldByName(QStringLiteral("NUMERO")).SetValue(numero);
        // Taken after Append, so it is the set of the new record. Its rows are posted one by one
        // before the order itself is posted.
        DataSet& rows = itens.NestedDataSet();
        for (double q : qtds) {
            rows.Append();
            rows.FieldByName(QStringLiteral("QTD")).SetValue(q);
            rows.Post();
        }
        pedido.Post();
    };
    addPedido(1, {5, 7});
    addPedido(2, {1});
    pedido.Append(); // a record given up takes its rows with it
    itens.NestedDataSet().Append();
    itens.NestedDataSet().Post();
    pedido.Cancel();

    ASSERT_EQ(pedido.RecordCount(), 2);
    pedido.First();
    // The field is the same object throughout; NestedDataSet gives the rows of the record the
    // cursor is on, so it has to be asked for again after each move.
    DataSet& first = itens.NestedDataSet();
    EXPECT_EQ(first.RecordCount(), 2);
    EXPECT_EQ(first.FieldByName(QStringLiteral("qtd")).Origin, QStringLiteral("peso"));
    EXPECT_EQ(first.FieldByName(QStringLiteral("qtd")).Decimals, 4);
    pedido.Next();
    EXPECT_EQ(itens.NestedDataSet().RecordCount(), 1);
    EXPECT_EQ(itens.NestedDataSet().FieldByName(QStringLiteral("QTD")).AsFloat(), 1.0);
    pedido.Edit(); // editing sees the record's rows, not a fresh set
    EXPECT_EQ(itens.NestedDataSet().RecordCount(), 1);
    pedido.Cancel();
    pedido.First();
    EXPECT_EQ(itens.NestedDataSet().RecordCount(), 2);

    // Only a field of the dataset type has nested columns; asking an integer field for them is an
    // error.
    EXPECT_THROW(pedido.FieldByName(QStringLiteral("NUMERO")).NestedFields(), Error);
    DataSet copia;
    copia.CopyFieldDefs(pedido);
    copia.Open();
    ASSERT_EQ(copia.FieldCount(), 2);
    EXPECT_EQ(copia.Fields(1).Origin, QStringLiteral("JSONArray"));
    copia.Append();
    // The copied definition includes the nested column QTD, so a new record in the copy can take
    // nested rows straight away.
    EXPECT_EQ(copia.Fields(1).NestedDataSet().FieldCount(), 1);
}

// A query's rows are read from the server's text without the driver's
// per-value work: every kind of column must come out as the driver gives it
// (type and value), nulls, values repeated from the row above and the ones
// the quick reading leaves to the driver included.
TEST_F(DataSetTest, ValuesAreReadAsTheDriverGivesThem)
{
    // Rows 1 and 2 are alike except for n, which gives values repeated from the row above; row 4
    // is null throughout; rows 3 and 5 hold extremes and empties. The number 9007199254740993 is
    // 2^53 + 1, which a double cannot hold: read through one it would come out as
    // 9007199254740992.
    db.exec(QStringLiteral(
        "create table korva.tipos_t (n int, b boolean, i2 int2, i4 int4, i8 int8, nu numeric(14,4), nl numeric, f4 float4,"
        " f8 float8, t text, v varchar(20), c char(4), nm name, d date, ts timestamp(0), tz timestamptz, tm time, by bytea,"
        " iv interval, ar int[], js json);"
        "insert into korva.tipos_t values"
        " (1, true, 7, -70000, 9007199254740993, 1234.5678, 0.1, 1.5, 1e300, 'ação', 'Suíno', 'ab', 'nome', '2026-03-08',"
        "  '2026-10-18 00:30:00', '2026-01-01 10:00+03', '12:34:56', '\\x00ff', '1 day', '{1,2}', '{\"a\": 1}'),"
        " (2, true, 7, -70000, 9007199254740993, 1234.5678, 0.1, 1.5, 1e300, 'ação', 'Suíno', 'ab', 'nome', '2026-03-08',"
        "  '2026-10-18 00:30:00', '2026-01-01 10:00+03', '12:34:56', '\\x00ff', '1 day', '{1,2}', '{\"a\": 1}'),"
        " (3, false, -1, 0, -5, -0.0001, 'NaN', '-Infinity', 'Infinity', '', 'a', 'abcd', 'x', '1999-12-31',"
        "  '2026-02-17 23:59:59', '1999-12-31 23:59:59-02', '00:00:00', '\\x', '-2 hours', '{}', '[]'),"
        " (4, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),"
        " (5, true, 32767, 2147483647, 0, 99999999.9999, 123456789012345678901234567890, 3.25, -2.5e-300, 'linha\nnova', 'b',"
        "  'z', 'y', '0044-01-01', '2027-01-01 00:00:00', '2026-06-01 12:00Z', '23:59:59', '\\xdeadbeef', '3 mons', '{3}', 'null')"));
    Query t(QStringLiteral("Data_Base"));
    t.SQL().SetText(QStringLiteral("select * from korva.tipos_t order by n"));
    t.Open();
    QSqlQuery driver(db.connection().database());
    // Makes the driver return numeric columns as doubles, the type the dataset's values are
    // compared against. Under another policy the types would differ before any value was looked
    // at.
    driver.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    ASSERT_TRUE(driver.exec(QStringLiteral("select * from korva.tipos_t order by n")));
    ASSERT_EQ(t.RecordCount(), 5);
    ASSERT_EQ(t.FieldCount(), driver.record().count());
    expectRowsAsTheDriverReadsThem(t, driver);
}

// An open with values goes by the protocol's own execution where its
// columns allow: the same fields and values as the driver gives, the texts
// the reader leaves to the driver (not-a-number, infinities, dates before
// Christ, a time rounded into the next second) included.
TEST_F(DataSetTest, AnOpenByTheProtocolReadsWhatTheDriverReads)
{
    db.exec(QStringLiteral(
        "create table korva.tipos_p (n int, b boolean, i2 int2, i8 int8, nu numeric(14,4), nl numeric, f4 float4, f8 float8,"
        " t text, v varchar(20), c char(4), nm name, d date, ts timestamp, t0 timestamp(0));"
        "insert into korva.tipos_p values"
        " (1, true, 7, 9007199254740993, 1234.5678, 0.1, 1.5, 1e300, 'ação', 'Suíno', 'ab', 'nome', '2026-03-08',"
        "  '2026-01-01 12:34:56.789999', '2026-10-18 00:30:00'),"
        " (2, false, -1, -5, -0.0001, 'NaN', '-Infinity', 'Infinity', '', 'a', 'abcd', 'x', '0044-03-15 BC',"
        "  '2026-01-01 12:34:56.9996', 'infinity'),"
        " (3, null, null, null, null, null, null, null, null, null, null, null, 'infinity', '0044-03-15 10:00 BC', null),"
        " (4, true, 32767, 0, 99999999.9999, 123456789012345678901234567890, 3.25, -2.5e-300, 'linha\nnova', 'b', 'z', 'y',"
        "  '12345-01-01', '2026-01-01 12:34:56.0005', '2027-01-01 00:00:00')"));
    // The column consulta holds the text the server reports for the statement now running on this
    // connection, so the result itself shows by which road it was fetched. The %1 becomes a
    // parameter for one road and a literal 1 for the other.
    const QString sql = QStringLiteral(
        "select p.*, (select query from pg_stat_activity where pid = pg_backend_pid()) consulta from korva.tipos_p p"
        " where n >= %1 order by n");
    Query t(QStringLiteral("Data_Base"));
    t.SQL().SetText(sql.arg(QStringLiteral(":desde")));
    t.ParamByName(QStringLiteral("desde")).SetAsInteger(1);
    t.Open();
    QSqlQuery driver(db.connection().database());
    driver.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    ASSERT_TRUE(driver.exec(sql.arg(1)));
    ASSERT_EQ(t.RecordCount(), 4);
    ASSERT_EQ(t.FieldCount(), driver.record().count());
    // This column is left out of the comparison at the end, because its text differs between the
    // two roads by design.
    const int consulta = t.FieldByName(QStringLiteral("consulta")).Index();
    // Run as its prepared statement, not as an EXECUTE of it.
    EXPECT_TRUE(t.valueAt(0, consulta).toString().startsWith(QStringLiteral("PREPARE "))) << t.valueAt(0, consulta).toString().toStdString();
    // The fields as an open through the driver defines them.
    Query porDriver(QStringLiteral("Data_Base"));
    // With the value written into the text there is no parameter, so this open goes through the
    // driver. The check after the loop confirms it: its statement does not begin with PREPARE.
    porDriver.SQL().SetText(sql.arg(1));
    porDriver.Open();
    ASSERT_EQ(porDriver.FieldCount(), t.FieldCount());
    for (int c = 0; c < t.FieldCount(); ++c) {
        SCOPED_TRACE(t.Fields(c).FieldName().toStdString());
        EXPECT_EQ(t.Fields(c).FieldName(), porDriver.Fields(c).FieldName());
        EXPECT_EQ(t.Fields(c).DataType(), porDriver.Fields(c).DataType());
        EXPECT_EQ(t.Fields(c).Size, porDriver.Fields(c).Size);
    }
    EXPECT_FALSE(porDriver.FieldByName(QStringLiteral("consulta")).AsString().startsWith(QStringLiteral("PREPARE ")));
    expectRowsAsTheDriverReadsThem(t, driver, consulta);
}

// A big result is read in parts side by side: by either road, every value of
// every part (texts, the values kept converted and shared down a column, those
// left to the driver) is the driver's, in the driver's row.
TEST_F(DataSetTest, ABigResultReadInPartsReadsWhatTheDriverReads)
{
    db.exec(QStringLiteral(
        "create table korva.tipos_g (n int, b boolean, i8 int8, nu numeric(14,4), nl numeric, f8 float8, t text, c char(4),"
        " d date, ts timestamp, t0 timestamp(0));"
        "insert into korva.tipos_g values"
        " (1, true, 9007199254740993, 1234.5678, 0.1, 1e300, 'ação', 'ab', '2026-03-08', '2026-01-01 12:34:56.789999',"
        "  '2026-10-18 00:30:00'),"
        " (2, false, -5, -0.0001, 'NaN', 'Infinity', '', 'abcd', '0044-03-15 BC', '2026-01-01 12:34:56.9996', 'infinity'),"
        " (3, null, null, null, null, null, null, null, 'infinity', '0044-03-15 10:00 BC', null),"
        " (4, true, 0, 99999999.9999, 123456789012345678901234567890, -2.5e-300, 'linha\nnova', 'z', '12345-01-01',"
        "  '2026-01-01 12:34:56.0005', '2027-01-01 00:00:00'),"
        " (5, false, 42, 10.5, 2.25, 0.5, 'comum', 'cd', '2026-12-17', '2026-12-17 08:00:00.25', '2026-12-17 08:00:00')"));
    // 60 000 rows of 36 columns, more than two million values, four parts:
    // the plain row 5 with the four others every 4 000 rows, in every part.
    QString mais;
    // The extra columns take turns: x1 is a number, x2 a text, x3 null, and so on up to x22. With
    // the eleven of tipos_g and the three computed ones they make 36.
    for (int i = 1; i <= 22; ++i)
        mais += i % 3 == 0 ? QStringLiteral(", null::int x%1").arg(i)
              : i % 3 == 1 ? QStringLiteral(", g * %1 x%1").arg(i) : QStringLiteral(", 'x' || (g + %1) x%1").arg(i);
    // The join picks the template row by position: g = 4000 takes row 1, 4001 row 2, 4002 row 3,
    // 4003 row 4, and 4004 onwards the plain row 5. Since g and the texts built from it differ in
    // each row, a part placed at the wrong offset would show. The only %1 left in the text is the
    // one in the where.
    const QString sql = QStringLiteral(
        "select p.*, g, 'linha ' || g texto, case when mod(g, 7) = 0 then null else g * 1.5 end metade") + mais +
        QStringLiteral(" from generate_series(1, 60000) g join korva.tipos_g p"
                       " on p.n = case when mod(g, 4000) < 4 then 1 + mod(g, 4000) else 5 end where n >= %1 order by g");
    for (const bool comValor : {true, false}) {
        SCOPED_TRACE(comValor ? "by the protocol" : "by the driver");
        Query t(QStringLiteral("Data_Base"));
        if (comValor) {
            t.SQL().SetText(sql.arg(QStringLiteral(":desde")));
            t.ParamByName(QStringLiteral("desde")).SetAsInteger(1);
        } else {
            t.SQL().SetText(sql.arg(1));
        }
        t.Open();
        QSqlQuery driver(db.connection().database());
        driver.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        // The driver's rows are read once, in order, so it need not support moving back through
        // 60,000 of them.
        driver.setForwardOnly(true);
        ASSERT_TRUE(driver.exec(sql.arg(1)));
        ASSERT_EQ(t.RecordCount(), 60000);
        ASSERT_EQ(t.FieldCount(), driver.record().count());
        expectRowsAsTheDriverReadsThem(t, driver);
    }
}

// A row's values stay as fetched until the row is changed: every way of
// reading a row (lookups, the record being written, old values, a cancel)
// must see the same values, those kept as the driver read them included.
TEST_F(DataSetTest, RowsAsFetchedGiveTheSameValuesToEveryReader)
{
    // The rows mix repeated times, nulls, a NaN and a date before Christ, so that plain values and
    // special ones are both read by each route.
    db.exec(QStringLiteral(
        "create table korva.lote_t (codigo bigint primary key, nome varchar(20), criado timestamp(0), nota numeric, dia date);"
        "insert into korva.lote_t values (1, 'um', '2026-01-10 08:00', 1.5, '2026-01-01'),"
        " (2, 'dois', '2026-01-10 08:00', 'NaN', '0044-03-15 BC'), (3, 'três', '2026-02-01 09:30', null, null),"
        " (4, null, '2026-01-10 08:00', 4, '2026-04-04')"));
    Query t(QStringLiteral("Data_Base"));
    t.SQL().SetText(QStringLiteral("select * from korva.lote_t order by codigo"));
    QList<QVariantList> written;
    // Stands in for the update statements: it notes what they would be given and reports the
    // change as applied. The table itself is not touched.
    t.OnUpdateRecord = [&](DataSet& ds, UpdateKind, UpdateAction& action) {
        QVariantList seen;
        // What the update statements are given.
        for (const char* f : {"codigo", "nome", "criado", "dia"}) {
            // Adds an old and new pair for each field, eight values per change: positions 0 and 1
            // are codigo, 2 and 3 nome, 4 and 5 criado, 6 and 7 dia.
            const int i = ds.FieldByName(QString::fromLatin1(f)).Index();
            seen << ds.oldValueFor(i) << ds.newValueFor(i);
        }
        written << seen;
        action = UpdateAction::Applied;
    };
    t.Open();
    // Reads the reference values straight from the driver. The lists count from 0, so criado[2]
    // belongs to codigo 3.
    QSqlQuery driver(db.connection().database());
    ASSERT_TRUE(driver.exec(QStringLiteral("select criado, dia from korva.lote_t order by codigo")));
    QVariantList criado, dia;
    while (driver.next()) {
        criado << driver.value(0);
        dia << driver.value(1);
    }
    ASSERT_EQ(criado.size(), 4);
    // When several result fields are asked for, Lookup returns their values as a list in the order
    // named; with one field it returns the value itself.
    EXPECT_EQ(t.Lookup(QStringLiteral("nome"), QStringLiteral("três"), QStringLiteral("codigo;criado")),
              QVariant(QVariantList{qulonglong(3), criado[2]}));
    EXPECT_EQ(t.Lookup(QStringLiteral("codigo"), 2, QStringLiteral("dia")), dia[1]);
    EXPECT_TRUE(std::isnan(t.Lookup(QStringLiteral("codigo"), 2, QStringLiteral("nota")).toDouble()));

    // Written at once: the handler reads the row being deleted, as fetched.
    ASSERT_TRUE(t.Locate(QStringLiteral("codigo"), 3));
    t.Delete();
    ASSERT_EQ(written.size(), 1);
    // For a deleted row the old and the new values are the same, those fetched.
    EXPECT_EQ(written[0], (QVariantList{qulonglong(3), qulonglong(3), QStringLiteral("três"), QStringLiteral("três"), criado[2],
                                        criado[2], dia[2], dia[2]}));
    // After the delete the cursor stands on the record that followed, codigo 4, and its values
    // must be its own and not those of the removed row.
    EXPECT_EQ(t.FieldByName(QStringLiteral("codigo")).AsInteger(), 4);
    EXPECT_EQ(t.FieldByName(QStringLiteral("criado")).Value(), criado[3]);

    // Row 3 returns with the reopen, as the handler deleted nothing in the table. The second half
    // uses cached updates on all four rows.
    t.Close();
    t.SetCachedUpdates(true);
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("mudado"));
    t.Cancel();
    EXPECT_EQ(t.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("um"));
    t.Next();
    t.Edit();
    t.FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("mudado"));
    t.Post();
    // The field dia was not edited, yet its old value must still be available once another field
    // of the row has changed.
    EXPECT_EQ(t.FieldByName(QStringLiteral("dia")).OldValue(), dia[1]);
    t.Next();
    t.Delete();
    written.clear();
    t.ApplyUpdates();
    ASSERT_EQ(written.size(), 2);
    // The changes arrive in the order they were made, the modify of row 2 and then the delete of
    // row 3. Only nome differs between old and new.
    EXPECT_EQ(written[0], (QVariantList{qulonglong(2), qulonglong(2), QStringLiteral("dois"), QStringLiteral("mudado"), criado[1],
                                        criado[1], dia[1], dia[1]}));
    EXPECT_EQ(written[1][0], qulonglong(3));
    EXPECT_EQ(written[1][4], criado[2]);
    // Without a CommitUpdates the applied changes can still be cancelled: row 3 comes back and row
    // 2 gets its name again.
    t.CancelUpdates();
    ASSERT_EQ(t.RecordCount(), 4);
    const int n = t.FieldByName(QStringLiteral("nome")).Index(), c = t.FieldByName(QStringLiteral("criado")).Index();
    QVariantList nomes, horas;
    for (int row = 0; row < 4; ++row) {
        nomes << t.valueAt(row, n);
        horas << t.valueAt(row, c);
    }
    // The null name must come back as a null of the text type.
    EXPECT_EQ(nomes, (QVariantList{QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três"), QVariant(QMetaType::fromType<QString>())}));
    EXPECT_EQ(horas, criado);
}

// Locate and Lookup find the same row on rows still held as the server's
// texts as on rows made values (here by an edit each): numbers by their
// value whatever the kind searched with, texts byte for byte, and the cases
// their texts cannot answer (options, nulls, kept kinds) as before.
TEST_F(DataSetTest, LocateFindsTheSameRowOnTextsAsOnValues)
{
    // The rows hold near misses: names that differ only in the case of their first letter, an
    // empty text, nulls, a number that also appears as text, and a bigint too large for a double.
    db.exec(QStringLiteral(
        "create table korva.busca_t (i int primary key, b bigint, n numeric, d double precision, t varchar(10), dia date);"
        "insert into korva.busca_t values (1, 10, 1.50, 2.5, 'Ávila', '2026-01-01'), (2, -5, 2, 3, 'ávila', null),"
        " (3, 9007199254740993, null, null, '', '2026-02-02'), (4, null, 10, 1e300, '10', '2026-01-01')"));
    struct Caso {
        const char* campos;
        QVariant valor;
        LocateOptions opcoes;
        int linha; // its i, 0: none
    };
    // Some results are less obvious. The text "10" finds the bigint 10, but "1.5" does not find
    // the numeric 1.50, which the number 1.5 does. A null value finds the null in b, and a null
    // text finds the empty one in row 3. "ÁVILA" without regard to case stops at row 1, the first
    // match, while "áv" as a prefix respects case and goes to row 2.
    const Caso casos[] = {
        {"b", 10, 0, 1},
        {"b", 10.0, 0, 1},
        {"b", qlonglong(-5), 0, 2},
        {"b", QStringLiteral("10"), 0, 1},
        {"b", 11, 0, 0},
        {"b", 9007199254740992.0, 0, 3}, // compared as doubles, as always
        {"b", QVariant(), 0, 4},
        {"n", 2, 0, 2},
        {"n", 1.5, 0, 1},
        {"n", QStringLiteral("1.5"), 0, 0},
        {"d", 1e300, 0, 4},
        {"t", QStringLiteral("ávila"), 0, 2},
        {"t", QStringLiteral("ÁVILA"), loCaseInsensitive, 1},
        {"t", QStringLiteral("áv"), loPartialKey, 2},
        {"t", QStringLiteral("Ávil"), 0, 0},
        {"t", QString(), 0, 3},
        {"t", 10, 0, 4},
        {"dia", QDate(2026, 2, 2), 0, 3},
        {"i;t", QVariantList{2, QStringLiteral("ávila")}, 0, 2},
        {"i;t", QVariantList{1, QStringLiteral("ávila")}, 0, 0},
    };
    for (const bool valores : {false, true}) {
        Query t(QStringLiteral("Data_Base"));
        t.SQL().SetText(QStringLiteral("select * from korva.busca_t order by i"));
        t.SetCachedUpdates(true);
        t.OnUpdateRecord = [](DataSet&, UpdateKind, UpdateAction& action) { action = UpdateAction::Applied; };
        t.Open();
        if (valores) {
            for (t.First(); !t.Eof(); t.Next()) {
                // Nothing is changed between Edit and Post; passing through them is enough to have
                // the row held as values, which the second round needs.
                t.Edit();
                t.Post();
            }
        }
        for (const Caso& c : casos) {
            const QString campos = QString::fromLatin1(c.campos);
            const QVariant valor = campos.contains(u';') ? QVariant(c.valor.toList()) : c.valor;
            // Each search starts from the first record, so a result does not depend on where the
            // case before it left the cursor.
            t.First();
            const bool achou = t.Locate(campos, valor, c.opcoes);
            // The column i starts at 1, so 0 can stand for "not found" both here and in the table
            // of cases.
            EXPECT_EQ(achou ? t.FieldByName(QStringLiteral("i")).AsInteger() : 0, c.linha)
                << c.campos << " = " << qPrintable(c.valor.toString()) << (valores ? " (values)" : " (texts)");
            // Lookup takes no options, so it is compared only in the cases without them. When it
            // finds nothing its invalid result converts to 0, the same mark the table uses.
            if (c.opcoes == 0) {
                EXPECT_EQ(t.Lookup(campos, valor, QStringLiteral("i")).toInt(), c.linha) << c.campos << (valores ? " (values)" : "");
            }
        }
    }
}
