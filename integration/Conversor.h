#pragma once

#include "platform/core/Error.h"
#include "platform/net/Json.h"

#include <memory>
#include <optional>

namespace korva::platform::db {
class DataSet;
}

// Dataset records to JSON and back. One member per field, named by the field
// in lower case; nested datasets become objects or arrays by their origin
// text ("JSONObject", "JSONArray"), Boolean fields numbers with the origin
// "Integer". Reached through `TConversor::Novo()`:
//
//     auto json = TConversor::Novo()->DataSet(query)->ComoObjetoJson();
//     TConversor::Novo()->JSON(objeto)->ParaRegistro(tabela);
//
// The module itself calls `DataSetParaJson`.
namespace korva::integration {

using platform::db::DataSet;
using platform::net::JsonArray;
using platform::net::JsonObject;

// Every conversion error.
class EConversaoJson : public platform::Error {
public:
    using Error::Error;
};

class IConversorDataSet {
public:
    virtual ~IConversorDataSet() = default;
    // Each Source drops the previous one (freeing it when owned) and returns
    // the same converter.
    virtual std::shared_ptr<IConversorDataSet> Source(DataSet& dataSet) = 0;
    virtual std::shared_ptr<IConversorDataSet> Source(DataSet* dataSet, bool owns) = 0;
    // The current record; nothing when the dataset is empty.
    virtual std::optional<JsonObject> ComoObjetoJson() = 0;
    // All records, first to last, the position kept; nothing when empty.
    virtual std::optional<JsonArray> ComoArrayJson() = 0;
};

class IConversorJson {
public:
    virtual ~IConversorJson() = default;
    virtual std::shared_ptr<IConversorJson> Source(const JsonObject& objeto) = 0;
    virtual std::shared_ptr<IConversorJson> Source(JsonObject* objeto, bool owns) = 0;
    virtual std::shared_ptr<IConversorJson> Source(const JsonArray& array) = 0;
    virtual std::shared_ptr<IConversorJson> Source(JsonArray* array, bool owns) = 0;
    // Appends a record per object.
    virtual void ParaDataSet(DataSet& dataSet) = 0;
    // Writes into the current record (an array: into the records in turn).
    virtual void ParaRegistro(DataSet& dataSet) = 0;
};

class IConversor {
public:
    virtual ~IConversor() = default;
    virtual std::shared_ptr<IConversorDataSet> DataSet() = 0;
    virtual std::shared_ptr<IConversorDataSet> DataSet(platform::db::DataSet& dataSet) = 0;
    virtual std::shared_ptr<IConversorDataSet> DataSet(platform::db::DataSet* dataSet, bool owns) = 0;
    virtual std::shared_ptr<IConversorJson> JSON() = 0;
    virtual std::shared_ptr<IConversorJson> JSON(const JsonObject& objeto) = 0;
    virtual std::shared_ptr<IConversorJson> JSON(JsonObject* objeto, bool owns) = 0;
    virtual std::shared_ptr<IConversorJson> JSON(const JsonArray& array) = 0;
    virtual std::shared_ptr<IConversorJson> JSON(JsonArray* array, bool owns) = 0;
};

class TConversor : public IConversor {
public:
    static std::shared_ptr<IConversor> Novo();

    std::shared_ptr<IConversorDataSet> DataSet() override;
    std::shared_ptr<IConversorDataSet> DataSet(platform::db::DataSet& dataSet) override;
    std::shared_ptr<IConversorDataSet> DataSet(platform::db::DataSet* dataSet, bool owns) override;
    std::shared_ptr<IConversorJson> JSON() override;
    std::shared_ptr<IConversorJson> JSON(const JsonObject& objeto) override;
    std::shared_ptr<IConversorJson> JSON(JsonObject* objeto, bool owns) override;
    std::shared_ptr<IConversorJson> JSON(const JsonArray& array) override;
    std::shared_ptr<IConversorJson> JSON(JsonArray* array, bool owns) override;
};

// The current record of a dataset as one JSON object (the dataset not owned).
std::optional<JsonObject> DataSetParaJson(DataSet& dataSet);

} // namespace korva::integration
