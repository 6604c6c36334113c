#pragma once

// The staff row's permission flags, one catalogue: column, sub-tab of the
// "Permissões" tab (empty: a flag no check box shows), group inside the
// sub-tab, caption, stored values and the value a new employee row receives.
// The tab, the defaults and the statements' column lists are built from it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace korva::partners::staff {

enum class TipoPermissao {
    Marca,  // a check box: valores = {checked, unchecked}
    Opcoes  // a radio group: itens with their valores
};

struct Permissao {
    QString coluna;
    QString subAba;
    QString grupo;
    QString rotulo;
    TipoPermissao tipo;
    QStringList itens;
    QStringList valores;
    QVariant padrao; // null: the column stays empty
};

const std::vector<Permissao>& Permissoes();
// The sub-tabs in their order.
const QStringList& SubAbasPermissoes();
const Permissao* PermissaoPorColuna(const QString& coluna);
// What a new third party row receives.
QVariant PadraoTerceiro(const Permissao& p);
// The columns, for the statements.
QStringList ColunasPermissoes();
// The order-approval options when the company's line of business is "AGRI".
const QStringList& ItensAprovacaoPedidoAgri();

} // namespace korva::partners::staff
