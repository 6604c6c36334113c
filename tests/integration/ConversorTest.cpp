/*
 * Checks the conversion between data sets and JSON in both directions. Records go out through
 * DataSetParaJson or TConversor's ComoArrayJson; JSON comes in through ParaDataSet, which appends
 * records, or ParaRegistro, which writes into those already there. A converter is given its source
 * first and its output call last, and an output call without a source raises EConversaoJson. The
 * field type decides how a value is written, and the Origin hint decides how a nested set and some
 * Booleans are. Most tests share the in-memory order Pedido; only the query test needs a database.
 */
#include "integration/Conversor.h"

#include "platform/core/Format.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::integration;
using korva::platform::db::Database;
using korva::platform::db::FieldType;
using korva::platform::db::Query;
using korva::platform::net::JsonValue;

namespace {

// Shows a missing result as <nada>, so that it cannot be mistaken for an empty object or array and
// a failed check prints readable text.
std::string texto(const std::optional<JsonObject>& o) { return o ? o->toJson().toStdString() : "<nada>"; }
std::string texto(const std::optional<JsonArray>& a) { return a ? a->toJson().toStdString() : "<nada>"; }

// An order with its items (array), its carrier (object) and a note the
// converter must leave out (no hint).
struct Pedido {
    DataSet ds;
    Pedido()
    {
        ds.AddField(QStringLiteral("NUMERO"), FieldType::Integer);
        // Written in mixed case while its neighbours are in capitals: look-ups ignore case, and
        // the JSON member is "valor".
        ds.AddField(QStringLiteral("Valor"), FieldType::Currency);
        ds.AddField(QStringLiteral("HORA"), FieldType::Time);
        ds.AddField(QStringLiteral("ENTREGA"), FieldType::Date);
        ds.AddField(QStringLiteral("ATIVO"), FieldType::Boolean);
        // With this hint a Boolean goes out as 1 or 0 instead of true or false. The blanks around
        // it are there to show that they do not matter.
        ds.AddField(QStringLiteral("URGENTE"), FieldType::Boolean).Origin = QStringLiteral(" integer ");
        platform::db::Field& itens = ds.AddField(QStringLiteral("ITENS"), FieldType::DataSet);
        // The hint picks an array of all nested rows; the one for TRANSPORTADORA picks a single
        // object. They are spelled in different cases because case is ignored.
        itens.Origin = QStringLiteral("JSONArray");
        itens.NestedFields().AddField(QStringLiteral("QTD"), FieldType::Float);
        itens.NestedFields().AddField(QStringLiteral("PRECO"), FieldType::Currency);
        platform::db::Field& transp = ds.AddField(QStringLiteral("TRANSPORTADORA"), FieldType::DataSet);
        transp.Origin = QStringLiteral("jsonobject");
        transp.NestedFields().AddField(QStringLiteral("NOME"), FieldType::String, 30);
        ds.AddField(QStringLiteral("NOTA"), FieldType::DataSet).NestedFields().AddField(QStringLiteral("X"), FieldType::String);
        ds.Open();
    }
};

} // namespace

// A query's record as the webhook documents carry it: member names in lower
// case, nulls by type, dates and date-times as fixed texts, bytes as numbers.
TEST(ConversorTest, QueryRecordBecomesOneObject)
{
    test::TestDatabase db;
    Database database{QStringLiteral("Data_Base")};
    database.SetHandle(&db.connection());
    Query q;
    // Pairs filled columns with null or empty ones. The first number is 2^53 + 1, which would lose
    // its last digit as a double.
    q.SQL().Add(QStringLiteral(
        "select 9007199254740993::bigint as CODIGO, 'Linguiça \"fina\"'::varchar(30) as NOME, null::varchar(10) as VAZIO,"
        " 2.5::numeric as PESO, null::numeric as SEM_PESO, null::bigint as SEM_GRUPO,"
        " timestamp '2026-03-04 14:05:09' as ALTERADO, null::timestamp as SEM_DATA,"
        " '\\x00ff10'::bytea as FOTO, ''::bytea as SEM_FOTO, true as ATIVO"));
    q.Open();
    // Null depends on the type: an empty text for strings, 0 for numbers and null for date-times.
    // The bytes 00 ff 10 become 0, 255 and 16, and an empty bytea becomes an empty array.
    EXPECT_EQ(texto(DataSetParaJson(q)),
              std::string("{\"codigo\":9007199254740993,\"nome\":\"Linguiça \\\"fina\\\"\",\"vazio\":\"\",\"peso\":2.5,"
                         "\"sem_peso\":0,\"sem_grupo\":0,\"alterado\":\"2026-03-04 14:05:09\",\"sem_data\":null,"
                         "\"foto\":[0,255,16],\"sem_foto\":[],\"ativo\":true}"));
}

// Memory-table kinds: currency in the module's notation, time of day,
// Boolean hints, nested rows by their hints, and the types it refuses.
TEST(ConversorTest, MemoryTableKindsAndNestedRows)
{
    Pedido p;
    p.ds.Append();
    p.ds.FieldByName(QStringLiteral("NUMERO")).SetValue(7);
    p.ds.FieldByName(QStringLiteral("VALOR")).SetValue(12.5);
    p.ds.FieldByName(QStringLiteral("HORA")).SetValue(QTime(14, 5, 9));
    p.ds.FieldByName(QStringLiteral("ENTREGA")).SetValue(QDate(2026, 3, 4));
    p.ds.FieldByName(QStringLiteral("ATIVO")).SetValue(true);
    p.ds.FieldByName(QStringLiteral("URGENTE")).SetValue(true);
    DataSet& itens = p.ds.FieldByName(QStringLiteral("ITENS")).NestedDataSet();
    // The prices become 10.123456 and 22.777776, so they have more decimals than currency keeps
    // and come out as "10,1235" and "22,7778".
    for (double qtd : {1.0, 2.25}) {
        itens.Append();
        itens.FieldByName(QStringLiteral("QTD")).SetValue(qtd);
        itens.FieldByName(QStringLiteral("PRECO")).SetValue(qtd * 10.123456);
        itens.Post();
    }
    p.ds.Post();
    p.ds.Append(); // everything null
    p.ds.Post();

    p.ds.First();
    // Currency is a text with two to four decimals: 12.5 gives "12,50". The carrier has no nested
    // row, so its object is null.
    EXPECT_EQ(texto(DataSetParaJson(p.ds)),
              std::string("{\"numero\":7,\"valor\":\"12,50\",\"hora\":\"14:05:09\",\"entrega\":\"2026-03-04\",\"ativo\":true,\"urgente\":1,"
                         "\"itens\":[{\"qtd\":1,\"preco\":\"10,1235\"},{\"qtd\":2.25,\"preco\":\"22,7778\"}],"
                         "\"transportadora\":null}"));
    p.ds.Next();
    // A null currency stays null, unlike the integer, which becomes 0. A null Boolean is false, or
    // 0 with the integer hint, and an array without rows is empty, not null.
    EXPECT_EQ(texto(DataSetParaJson(p.ds)),
              std::string("{\"numero\":0,\"valor\":null,\"hora\":null,\"entrega\":null,\"ativo\":false,\"urgente\":0,\"itens\":[],"
                         "\"transportadora\":null}"));

    // With a decimal point as the module's separator the currency follows it.
    platform::formatSettings().decimalSeparator = QLatin1Char('.');
    p.ds.First();
    const std::string comPonto = texto(DataSetParaJson(p.ds));
    // These settings are shared by the whole process, so the comma goes back before the check;
    // other expectations such as "12,50" rely on it.
    platform::formatSettings().decimalSeparator = QLatin1Char(',');
    EXPECT_NE(comPonto.find("\"valor\":\"12.50\""), std::string::npos) << comPonto;

    DataSet estranho;
    estranho.AddField(QStringLiteral("Coisa"), FieldType::Unknown);
    estranho.Open();
    estranho.Append();
    estranho.Post();
    try {
        DataSetParaJson(estranho);
        ADD_FAILURE() << "no error";
    } catch (const EConversaoJson& e) {
        // The message names the field by its JSON member, so "Coisa" appears in lower case.
        EXPECT_EQ(e.message(), QStringLiteral("Tipo não suportado para o campo \"coisa\""));
    }
}

TEST(ConversorTest, ArrayOfRecordsKeepsThePositionAndEmptyGivesNothing)
{
    Pedido p;
    // Without records there is no result at all, neither an empty object nor an empty array.
    EXPECT_EQ(texto(DataSetParaJson(p.ds)), std::string("<nada>"));
    EXPECT_EQ(texto(TConversor::Novo()->DataSet(p.ds)->ComoArrayJson()), std::string("<nada>"));
    for (int n : {1, 2, 3, 4}) {
        p.ds.Append();
        p.ds.FieldByName(QStringLiteral("NUMERO")).SetValue(n);
        p.ds.Post();
    }
    // Placed in the middle, because the array is built from all four records and the position must
    // be back at 3 afterwards.
    p.ds.SetRecNo(3);
    const std::optional<JsonArray> todos = TConversor::Novo()->DataSet(p.ds)->ComoArrayJson();
    ASSERT_TRUE(todos);
    ASSERT_EQ(todos->size(), 4);
    EXPECT_EQ(todos->at(0).toObject().value(QStringLiteral("numero")), JsonValue(1));
    EXPECT_EQ(todos->at(3).toObject().value(QStringLiteral("numero")), JsonValue(4));
    EXPECT_EQ(p.ds.RecNo(), 3);

    try {
        TConversor::Novo()->DataSet()->ComoObjetoJson();
        ADD_FAILURE() << "no error";
    } catch (const EConversaoJson& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dataset não informado."));
    }
}

// An owned source goes with its converter or with the next source.
TEST(ConversorTest, OwnedSourcesAreFreed)
{
    // Reports its own destruction through a flag. The flags live outside the converter's scope, so
    // they can still be read when it is gone.
    struct Sonda : DataSet {
        bool* livre;
        explicit Sonda(bool* l) : livre(l) {}
        ~Sonda() override { *livre = true; }
    };
    bool primeiro = false, segundo = false;
    Pedido p;
    {
        // The second argument hands the data set over to the converter, which from then on must
        // delete it.
        auto c = TConversor::Novo()->DataSet(new Sonda(&primeiro), true);
        EXPECT_FALSE(primeiro);
        // Giving a new source frees the owned one at once, not only when the converter ends. p.ds
        // is passed by reference and remains with Pedido.
        c->Source(p.ds); // not owned
        EXPECT_TRUE(primeiro);
        c->Source(new Sonda(&segundo), true);
    }
    EXPECT_TRUE(segundo);
}

// JSON into records: appended or written into the current records, nested
// arrays replace the rows, bad values name the member and the field.
TEST(ConversorTest, JsonIntoRecords)
{
    Pedido p;
    // The second element is itself an array, and its object becomes a record like the first. The
    // member "ignorado" has no field and is passed over.
    const JsonArray entrada = JsonArray::parse(
        R"([{"numero":"5","valor":3.14159,"hora":"08:30:15","ativo":true,"urgente":false,
             "itens":[{"qtd":2,"preco":1.5}],"transportadora":{"nome":"Rodo Sul"},"ignorado":1},
            [{"numero":"seis","ativo":"sim"}]])");
    TConversor::Novo()->JSON(entrada)->ParaDataSet(p.ds);
    ASSERT_EQ(p.ds.RecordCount(), 2);
    p.ds.First();
    EXPECT_EQ(p.ds.FieldByName(QStringLiteral("numero")).AsInteger(), 5);
    // Currency fields keep four decimals, so 3.14159 is stored as 3.1416.
    EXPECT_DOUBLE_EQ(p.ds.FieldByName(QStringLiteral("valor")).AsFloat(), 3.1416);
    EXPECT_EQ(p.ds.FieldByName(QStringLiteral("hora")).Value().toTime(), QTime(8, 30, 15));
    EXPECT_EQ(p.ds.FieldByName(QStringLiteral("itens")).NestedDataSet().RecordCount(), 1);
    EXPECT_EQ(p.ds.FieldByName(QStringLiteral("transportadora")).NestedDataSet().FieldByName(QStringLiteral("nome")).AsString(),
              QStringLiteral("Rodo Sul"));
    p.ds.Next();
    EXPECT_EQ(p.ds.FieldByName(QStringLiteral("numero")).AsInteger(), 0); // not a number
    EXPECT_TRUE(p.ds.FieldByName(QStringLiteral("ativo")).IsNull());       // not a Boolean: left alone

    // Record mode: the array's objects go into the records in turn; nested
    // rows are replaced, a null clears.
    TConversor::Novo()->JSON(JsonArray::parse(R"([{"itens":[{"qtd":9},{"qtd":8}],"valor":null},{"numero":66}])"))
        ->ParaRegistro(p.ds);
    // Still two records: the two objects were written into the existing ones and nothing was
    // appended.
    ASSERT_EQ(p.ds.RecordCount(), 2);
    p.ds.First();
    // The first object has no "numero", and a member that is absent leaves its field as it was.
    EXPECT_EQ(p.ds.FieldByName(QStringLiteral("numero")).AsInteger(), 5);
    EXPECT_TRUE(p.ds.FieldByName(QStringLiteral("valor")).IsNull());
    DataSet& itens = p.ds.FieldByName(QStringLiteral("itens")).NestedDataSet();
    // The single item from the first load is gone, and the two new rows stand in its place.
    ASSERT_EQ(itens.RecordCount(), 2);
    itens.First();
    EXPECT_EQ(itens.FieldByName(QStringLiteral("qtd")).AsFloat(), 9.0);
    p.ds.Next();
    EXPECT_EQ(p.ds.FieldByName(QStringLiteral("numero")).AsInteger(), 66);

    struct Caso { const char* json; const char* mensagem; };
    // Texts that do not fit a time or currency field raise an error, whereas the integer field
    // above took "seis" as 0. A nested set without a hint is refused on the way in as well.
    for (const Caso& c : {Caso{R"({"hora":"8h30"})", "Valor [8h30] inválido para o campo [hora]"},
                          Caso{R"({"valor":"dez"})", "Valor [dez] inválido para o campo [valor]"},
                          Caso{R"({"nota":{"x":"1"}})", "Valor [{\"x\":\"1\"}] inválido para o campo [nota]"}}) {
        // A fresh order for each case, so a record left half written by one error does not reach
        // the next.
        Pedido alvo;
        try {
            TConversor::Novo()->JSON(JsonObject::parse(c.json))->ParaDataSet(alvo.ds);
            ADD_FAILURE() << c.json;
        } catch (const EConversaoJson& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
    try {
        TConversor::Novo()->JSON()->ParaDataSet(p.ds);
        ADD_FAILURE() << "no error";
    } catch (const EConversaoJson& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valor JSON não informado."));
    }
}
