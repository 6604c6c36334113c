#pragma once

#include "materials/ConversaoUnidade.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <functional>

// The rows that hang off one material: equivalent units, suppliers, stock
// balances and stock rows per warehouse, observations, components, change and
// blocking history. The record form owns one, over the material list's row;
// the sub-record dialogs edit its datasets.
namespace korva::materials {

class LinhasMaterial {
public:
    // `material`: the material's row (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA,
    // CODIGO_IDENTIFICACAO, XYZ and DESCRICAO_IDENTIFICACAO are read).
    explicit LinhasMaterial(db::DataSet& material);
    LinhasMaterial(const LinhasMaterial&) = delete;
    LinhasMaterial& operator=(const LinhasMaterial&) = delete;

    ConversaoUnidade Conversoes;

    db::Query Q_Unidade_Equivalente;
    db::UpdateSQL Upd_Unidade_Equivalente;
    db::DataSource DS_Unidade_Equivalente;

    db::Query Q_Fornecimento;
    db::UpdateSQL Upd_Fornecimento;
    db::DataSource DSQ_Fornecimento;

    db::Query Q_Estoque;
    db::DataSource DS_Estoque;
    db::Query Q_Informativo;
    db::DataSource DS_Informativo;

    db::Query Q_Enderecamento;
    db::UpdateSQL Upd_Enderecamento;
    db::DataSource DS_Enderecamento;

    db::Query Q_Observacao_Material;
    db::UpdateSQL Upd_Observacao_Material;
    db::DataSource DS_Observacao_Material;

    db::Query Q_Composicao;
    db::UpdateSQL Upd_Composicao;
    db::DataSource DS_Composicao;

    db::Query Q_Historico;
    db::DataSource DS_Historico;
    db::Query Q_Bloqueio;
    db::DataSource DS_Bloqueio;

    db::DataSet& Material() const { return material_; }
    QVariant CodigoMaterial() const;

    // Each reopens its rows for the material's current code.
    void AbreUnidadesEquivalentes();
    void AbreFornecedores();
    void AbreEstoque();        // balances and stock rows
    void AbreInformativo();
    void AbreObservacoes();
    void AbreComposicao();
    void AbreBloqueios();

    // Removes, in one transaction, every supplier row of the material whose
    // supplier is one of these; then reopens the suppliers.
    void ExcluiFornecedores(const QList<QVariant>& fornecedores);
    // True when the warehouse of the current stock row had stock movements of the material.
    bool EstoqueMovimentado() const;

    // The change history for the table choice ("<<TODAS>>", "PRODUTO",
    // "MATERIAL") between two days; false (after the message) when the period
    // is incomplete or reversed.
    bool PesquisaHistorico(const QString& tabela, const QDate& inicial, const QDate& final);

    // What the stock rows' post rule tells its dialog: focus the warehouse or
    // the address edit.
    std::function<void()> FocaAlmoxarifado;
    std::function<void()> FocaEndereco;
    // After the stock rows moved: whether the company may see the row's warehouse.
    std::function<void(bool permitido)> AoRolarEstoque;

private:
    void abre(db::Query& q);
    void regrasEnderecamento();
    db::DataSet& material_;
};

} // namespace korva::materials
