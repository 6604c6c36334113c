/*
 * Turns dataset records into JSON objects and arrays and writes such JSON back into records,
 * descending through nested datasets in both directions. Going out, one routine builds an object
 * from the current record and another walks the dataset to collect those objects; coming in, one
 * fills a record field by field and another feeds it the elements of an array. The converter
 * classes hold just a source, borrowed or owned, and a write mode, and call these routines when a
 * result is asked for. A source must therefore be set first, and a borrowed one must still be
 * alive at that moment.
 */
#include "integration/Conversor.h"

#include "platform/core/Format.h"
#include "platform/db/DataSet.h"

#include <QLocale>

#include <cmath>

namespace korva::integration {

using platform::db::Field;
using platform::db::FieldType;
using platform::net::JsonValue;

namespace {

enum class TipoBoolean { Unknown, Boolean, Integer };
// Unknown matters here: going out, such a field is left out of the object; coming in, a value for
// it other than null is an error.
enum class TipoAninhado { Unknown, JSONObject, JSONArray };

// Kind hints from a field's origin text; anything else counts as Unknown.
TipoBoolean tipoBoolean(const Field& f)
{
    const QString o = f.Origin.trimmed();
    if (o.compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0) return TipoBoolean::Boolean;
    if (o.compare(QLatin1String("Integer"), Qt::CaseInsensitive) == 0) return TipoBoolean::Integer;
    return TipoBoolean::Unknown;
}

TipoAninhado tipoAninhado(const Field& f)
{
    const QString o = f.Origin.trimmed();
    if (o.compare(QLatin1String("JSONObject"), Qt::CaseInsensitive) == 0) return TipoAninhado::JSONObject;
    if (o.compare(QLatin1String("JSONArray"), Qt::CaseInsensitive) == 0) return TipoAninhado::JSONArray;
    return TipoAninhado::Unknown;
}

// Both directions take the member name from here, so what the export writes is what the import
// looks up.
QString nomeMembro(const Field& f) { return QLocale().toLower(f.FieldName()); }

EConversaoJson tipoNaoSuportado(const QString& membro)
{
    return EConversaoJson(QStringLiteral("Tipo não suportado para o campo \"%1\"").arg(membro));
}

// Declared ahead because the two export routines call each other for nested datasets.
JsonObject registroParaObjeto(const DataSet& ds);

JsonArray registrosParaArray(DataSet& ds)
{
    JsonArray array;
    const int posicao = ds.RecNo();
    // Puts the cursor back when the function is left, also when a field's type makes the loop
    // throw. The guard skips the move when there was no current record number or the dataset now
    // has fewer records than that.
    struct Volta {
        DataSet& ds;
        int posicao;
        ~Volta()
        {
            if (posicao > 0 && ds.RecordCount() >= posicao) ds.SetRecNo(posicao);
        }
    } volta{ds, posicao};
    for (ds.First(); !ds.Eof(); ds.Next()) array.append(registroParaObjeto(ds));
    return array;
}

JsonObject registroParaObjeto(const DataSet& ds)
{
    JsonObject objeto;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const Field& f = ds.Fields(i);
        const QString membro = nomeMembro(f);
        const bool nulo = f.DataType() != FieldType::DataSet && f.IsNull();
        // A null text goes out as empty text, a null number as 0 and a null boolean as false; null
        // currency, dates and times go out as JSON null, so only for these can a reader tell null
        // from a real value.
        switch (f.DataType()) {
        case FieldType::String:
        case FieldType::Memo:
            objeto.insert(membro, nulo ? QString() : f.AsString());
            break;
        case FieldType::Integer:
        case FieldType::LargeInt:
            objeto.insert(membro, nulo ? qint64(0) : f.AsInteger());
            break;
        case FieldType::Boolean:
            if (tipoBoolean(f) == TipoBoolean::Integer) objeto.insert(membro, qint64(nulo ? 0 : f.AsInteger()));
            else objeto.insert(membro, !nulo && f.AsBoolean());
            break;
        case FieldType::Float:
            objeto.insert(membro, nulo ? 0.0 : f.AsFloat());
            break;
        // Sent as text with two to four decimals: 12.5 gets two, 12.3456 keeps all four.
        case FieldType::Currency:
            // The module's own decimal separator, as the peers of this document read it.
            objeto.insert(membro, nulo ? JsonValue() : JsonValue(platform::FormatFloat(QStringLiteral("0.00##"), f.AsFloat())));
            break;
        case FieldType::Date:
            objeto.insert(membro, nulo ? JsonValue() : JsonValue(f.AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"))));
            break;
        case FieldType::Time:
            objeto.insert(membro, nulo ? JsonValue() : JsonValue(f.Value().toTime().toString(QStringLiteral("hh:mm:ss"))));
            break;
        case FieldType::DateTime:
            objeto.insert(membro, nulo ? JsonValue()
                                       : JsonValue(f.AsDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
            break;
        case FieldType::Blob: {
            JsonArray bytes;
            // The cast through unsigned char keeps bytes in 0 to 255; where char is signed, 0xFF
            // would otherwise go out as -1.
            for (char c : f.AsBytes()) bytes.append(qint64(static_cast<unsigned char>(c)));
            objeto.insert(membro, std::move(bytes));
            break;
        }
        case FieldType::DataSet: {
            const TipoAninhado tipo = tipoAninhado(f);
            // No member is written at all in this case. For the known kinds an empty dataset gives
            // null as an object but an empty list as an array.
            if (tipo == TipoAninhado::Unknown) break;
            DataSet& aninhado = f.NestedDataSet();
            if (tipo == TipoAninhado::JSONObject)
                objeto.insert(membro, aninhado.IsEmpty() ? JsonValue() : JsonValue(registroParaObjeto(aninhado)));
            else
                objeto.insert(membro, registrosParaArray(aninhado));
            break;
        }
        default:
            throw tipoNaoSuportado(membro);
        }
    }
    return objeto;
}

// ---- JSON into records ------------------------------------------------------

QString textoDe(const JsonValue& v)
{
    // Text is returned bare, other values as their JSON text, so the number 12 and the text "12"
    // look the same to the integer fields.
    if (v.isString()) return v.toString();
    if (v.isNull()) return QString();
    return QString::fromUtf8(v.toJson());
}

// A number of the text at fixed positions (1-based), or a failure.
int digitos(const QString& texto, int de, int quantos)
{
    bool ok = false;
    const int n = texto.mid(de - 1, quantos).toInt(&ok);
    if (!ok) throw EConversaoJson(QStringLiteral("'%1' não é uma data ou hora válida").arg(texto));
    return n;
}

// Reads year, month and day at positions 1, 6 and 9, as in "2024-03-05". The separators are not
// checked; the calendar is, so "2024-02-30" fails.
QDate dataDe(const QString& t)
{
    const QDate d(digitos(t, 1, 4), digitos(t, 6, 2), digitos(t, 9, 2));
    if (!d.isValid()) throw EConversaoJson(QStringLiteral("'%1' não é uma data válida").arg(t));
    return d;
}

// The hour starts at position de, with minutes and seconds 3 and 6 further on; anything after the
// seconds is ignored.
QTime horaDe(const QString& t, int de)
{
    const QTime h(digitos(t, de, 2), digitos(t, de + 3, 2), digitos(t, de + 6, 2));
    if (!h.isValid()) throw EConversaoJson(QStringLiteral("'%1' não é uma hora válida").arg(t));
    return h;
}

double numeroDe(const JsonValue& v)
{
    if (!v.isNumber()) throw EConversaoJson(QStringLiteral("'%1' não é um número").arg(textoDe(v)));
    return v.toDouble();
}

void objetoParaRegistro(const JsonObject& objeto, DataSet& ds, int registro, bool modoRegistro);
void arrayParaRegistros(const JsonArray& array, DataSet& ds, bool modoRegistro);

void ponhaCampo(Field& f, const JsonValue& v)
{
    if (v.isNull()) {
        // Null leaves the nested records as they are, whereas it clears a field of another type.
        if (f.DataType() == FieldType::DataSet) return;
        f.Clear();
        return;
    }
    const QString texto = textoDe(v);
    switch (f.DataType()) {
    case FieldType::String:
    case FieldType::Memo:
        f.SetValue(texto);
        break;
    case FieldType::Integer: {
        bool ok = false;
        const int n = texto.trimmed().toInt(&ok);
        // Text that is not a whole number, such as "12.5" or one beyond the int range, is stored
        // as 0 and raises nothing.
        f.SetValue(ok ? n : 0);
        break;
    }
    case FieldType::LargeInt: {
        bool ok = false;
        const qint64 n = texto.trimmed().toLongLong(&ok);
        f.SetValue(ok ? n : qint64(0));
        break;
    }
    case FieldType::Boolean:
        // Any value other than true or false leaves the field unchanged.
        if (v.isBool()) f.SetValue(v.toBool());
        break;
    case FieldType::Float:
        f.SetValue(numeroDe(v));
        break;
    case FieldType::Currency:
        // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
        f.SetValue(std::round(numeroDe(v) * 10000.0) / 10000.0);
        break;
    case FieldType::Date:
        f.SetValue(dataDe(texto));
        break;
    case FieldType::Time:
        f.SetValue(horaDe(texto, 1));
        break;
    case FieldType::DateTime:
        // The date fills positions 1 to 10 and position 11 is the separator, so the time starts at
        // 12; a space or a "T" between them works alike.
        f.SetValue(QDateTime(dataDe(texto), horaDe(texto, 12)));
        break;
    case FieldType::Blob: {
        if (!v.isArray()) throw EConversaoJson(QStringLiteral("'%1' não é uma lista de bytes").arg(texto));
        // Collected apart, so the field is set only once each element has proved to be a number
        // from 0 to 255.
        QByteArray bytes;
        for (const JsonValue& b : v.toArray()) {
            const qint64 n = b.toInteger(-1);
            if (!b.isNumber() || n < 0 || n > 255) throw EConversaoJson(QStringLiteral("'%1' não é um byte").arg(textoDe(b)));
            bytes.append(char(n));
        }
        f.SetAsBytes(bytes);
        break;
    }
    case FieldType::DataSet: {
        DataSet& aninhado = f.NestedDataSet();
        const TipoAninhado tipo = tipoAninhado(f);
        if (tipo == TipoAninhado::JSONObject) {
            // Record number 0 means no move: the nested dataset's current record is edited.
            objetoParaRegistro(v.toObject(), aninhado, 0, true);
        } else if (tipo == TipoAninhado::JSONArray) {
            // The array replaces the nested records, so the old ones go first, or the new ones
            // would be appended after them.
            while (!aninhado.IsEmpty()) {
                aninhado.First();
                aninhado.Delete();
            }
            arrayParaRegistros(v.toArray(), aninhado, false);
        } else {
            throw tipoNaoSuportado(nomeMembro(f));
        }
        break;
    }
    default:
        throw tipoNaoSuportado(nomeMembro(f));
    }
}

// Walks the dataset's fields, not the object's members: members without a field are ignored, and
// fields without a member are not touched. Post runs only after the last field has taken its
// value.
void objetoParaRegistro(const JsonObject& objeto, DataSet& ds, int registro, bool modoRegistro)
{
    // Has to come before Edit, which works on the current record. With a single record there is
    // nowhere to move.
    if (registro > 0 && ds.RecordCount() > 1) ds.SetRecNo(registro);
    if (modoRegistro) ds.Edit();
    else ds.Append();
    for (int i = 0; i < ds.FieldCount(); ++i) {
        Field& f = ds.Fields(i);
        const QString nome = nomeMembro(f);
        const JsonValue* v = objeto.find(nome);
        if (!v) continue;
        try {
            ponhaCampo(f, *v);
        } catch (const std::exception&) {
            // Errors from nested datasets pass through here once per level, so the final message
            // names the outermost field and shows its whole value.
            throw EConversaoJson(QStringLiteral("Valor [%1] inválido para o campo [%2]").arg(textoDe(*v), nome));
        }
    }
    ds.Post();
}

// In record mode the first element goes to record 1, the second to record 2, and so on. Elements
// that are neither object nor array write nothing but still count: with three records, [null,
// {...}] writes into record 2. An inner array starts its own count.
void arrayParaRegistros(const JsonArray& array, DataSet& ds, bool modoRegistro)
{
    int registro = 0;
    for (const JsonValue& v : array) {
        if (ds.IsEmpty()) registro = 0;
        else ++registro;
        if (v.isArray()) arrayParaRegistros(v.toArray(), ds, modoRegistro);
        else if (v.isObject()) objetoParaRegistro(v.toObject(), ds, registro, modoRegistro);
    }
}

// ---- the converters ---------------------------------------------------------

template <class T>
struct Fonte {
    T* valor = nullptr;
    // True when this holder must delete valor.
    bool dono = false;
    void troca(T* novo, bool possui)
    {
        // Passing the pointer already held changes only the ownership; deleting it here would
        // leave valor dangling.
        if (dono && valor != novo) delete valor;
        valor = novo;
        dono = possui;
    }
    ~Fonte() { troca(nullptr, false); }
};

// Source hands out shared_from_this, so instances must be owned by a shared_ptr, as those from
// TConversor::DataSet are.
class TConversorDataSet : public IConversorDataSet, public std::enable_shared_from_this<TConversorDataSet> {
public:
    std::shared_ptr<IConversorDataSet> Source(DataSet& dataSet) override { return Source(&dataSet, false); }
    std::shared_ptr<IConversorDataSet> Source(DataSet* dataSet, bool owns) override
    {
        fonte_.troca(dataSet, owns);
        return shared_from_this();
    }
    std::optional<JsonObject> ComoObjetoJson() override
    {
        DataSet& ds = dataSet();
        if (ds.IsEmpty()) return std::nullopt;
        return registroParaObjeto(ds);
    }
    std::optional<JsonArray> ComoArrayJson() override
    {
        DataSet& ds = dataSet();
        if (ds.IsEmpty()) return std::nullopt;
        return registrosParaArray(ds);
    }

private:
    DataSet& dataSet()
    {
        if (!fonte_.valor) throw EConversaoJson(QStringLiteral("Dataset não informado."));
        return *fonte_.valor;
    }
    Fonte<DataSet> fonte_;
};

// At most one of the two holders is filled, because each Source empties the other before taking
// its value.
class TConversorJson : public IConversorJson, public std::enable_shared_from_this<TConversorJson> {
public:
    std::shared_ptr<IConversorJson> Source(const JsonObject& objeto) override
    {
        // The cast only lets the shared holder store the pointer. The object is not changed, as
        // escreve just reads it, nor deleted, as it is not owned.
        return Source(const_cast<JsonObject*>(&objeto), false);
    }
    std::shared_ptr<IConversorJson> Source(JsonObject* objeto, bool owns) override
    {
        array_.troca(nullptr, false);
        objeto_.troca(objeto, owns);
        return shared_from_this();
    }
    std::shared_ptr<IConversorJson> Source(const JsonArray& array) override
    {
        return Source(const_cast<JsonArray*>(&array), false);
    }
    std::shared_ptr<IConversorJson> Source(JsonArray* array, bool owns) override
    {
        objeto_.troca(nullptr, false);
        array_.troca(array, owns);
        return shared_from_this();
    }
    void ParaDataSet(DataSet& dataSet) override { escreve(dataSet); }
    void ParaRegistro(DataSet& dataSet) override
    {
        modoRegistro_ = true;
        // Resets the mode on return and on an exception, so that a later ParaDataSet on the same
        // converter appends again.
        struct Fim { bool& modo; ~Fim() { modo = false; } } fim{modoRegistro_};
        escreve(dataSet);
    }

private:
    void escreve(DataSet& ds)
    {
        // An object always passes record number 0, so in record mode it lands in the dataset's
        // current record.
        if (objeto_.valor) objetoParaRegistro(*objeto_.valor, ds, 0, modoRegistro_);
        else if (array_.valor) arrayParaRegistros(*array_.valor, ds, modoRegistro_);
        else throw EConversaoJson(QStringLiteral("Valor JSON não informado."));
    }
    Fonte<JsonObject> objeto_;
    Fonte<JsonArray> array_;
    bool modoRegistro_ = false;
};

} // namespace

std::shared_ptr<IConversor> TConversor::Novo() { return std::make_shared<TConversor>(); }

std::shared_ptr<IConversorDataSet> TConversor::DataSet() { return std::make_shared<TConversorDataSet>(); }
// Each call makes a fresh converter that does not depend on the TConversor, which may be gone
// while the result is still in use.
std::shared_ptr<IConversorDataSet> TConversor::DataSet(platform::db::DataSet& dataSet) { return DataSet()->Source(dataSet); }
// With owns true the dataset is deleted when the converter is freed or given another source, so
// the caller must not free it.
std::shared_ptr<IConversorDataSet> TConversor::DataSet(platform::db::DataSet* dataSet, bool owns)
{
    return DataSet()->Source(dataSet, owns);
}
std::shared_ptr<IConversorJson> TConversor::JSON() { return std::make_shared<TConversorJson>(); }
std::shared_ptr<IConversorJson> TConversor::JSON(const JsonObject& objeto) { return JSON()->Source(objeto); }
std::shared_ptr<IConversorJson> TConversor::JSON(JsonObject* objeto, bool owns) { return JSON()->Source(objeto, owns); }
std::shared_ptr<IConversorJson> TConversor::JSON(const JsonArray& array) { return JSON()->Source(array); }
std::shared_ptr<IConversorJson> TConversor::JSON(JsonArray* array, bool owns) { return JSON()->Source(array, owns); }

// Gives nothing for an empty dataset and throws EConversaoJson when a field's type is not
// supported.
std::optional<JsonObject> DataSetParaJson(DataSet& dataSet) { return TConversor::Novo()->DataSet(dataSet)->ComoObjetoJson(); }

} // namespace korva::integration
