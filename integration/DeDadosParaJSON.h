#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// How the columns of a bank-slip dataset map to the field names of an outside
// bank-slip API, and which JSON type each field takes. The five lists exist
// from the module's load to LibExit; nothing of the module reads them yet.
namespace korva::integration {

enum TJSONTipoCampo { tpString = 0, tpNumeric = 1, tpInteger = 2, tpBoolean = 3, tpDate = 4, tpDateTime = 5, tpMoney = 6 };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : NomeColunaDataSet_(ANomeColunaDataSet), NomeColunaAPI_(ANomeColunaAPI), TipoDoCampoJSON_(ATipoDoCampoJSon)
    {
    }

    const QString& NomeColunaDataSet() const { return NomeColunaDataSet_; }
    TJSONTipoCampo TipoDoCampoJSON() const { return TipoDoCampoJSON_; }
    const QString& NomeColunaAPI() const { return NomeColunaAPI_; }
    void SetNomeColunaDataSet(const QString& value) { NomeColunaDataSet_ = value; }
    void SetTipoDoCampoJSON(TJSONTipoCampo value) { TipoDoCampoJSON_ = value; }
    void SetNomeColunaAPI(const QString& value) { NomeColunaAPI_ = value; }

private:
    QString NomeColunaDataSet_;
    QString NomeColunaAPI_;
    TJSONTipoCampo TipoDoCampoJSON_;
};

// A text list in insertion order (duplicates allowed) whose items each own one
// entry; the entries go with the list.
class TListaCampos {
public:
    void Add(const QString& texto, std::unique_ptr<TDeDadosParaJSON> entrada)
    {
        itens_.emplace_back(texto, std::move(entrada));
    }
    int Count() const { return int(itens_.size()); }
    const QString& Strings(int i) const { return itens_.at(size_t(i)).first; }
    TDeDadosParaJSON& Objects(int i) const { return *itens_.at(size_t(i)).second; }
    // The first item with exactly this text; -1 when none.
    int IndexOf(const QString& texto) const;
    // The entry of the first item with this text; nullptr when none.
    TDeDadosParaJSON* Find(const QString& texto) const;

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> itens_;
};

// Item text: the dataset column (title, printing) or the API name (payee,
// account, agreement).
extern TListaCampos* ListaCamposTitulo;
extern TListaCampos* ListaCamposImpressao;
extern TListaCampos* ListaCamposCedente;
extern TListaCampos* ListaCamposConta;
extern TListaCampos* ListaCamposConvenio;

// Builds the five lists (at load; again after LiberaListasCampos) and frees them (at LibExit).
void CriaListasCampos();
void LiberaListasCampos();

} // namespace korva::integration
