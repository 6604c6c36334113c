/*
 * Puts taxpayer numbers in their display form, for a plain text or for a dataset field through its
 * OnGetText hook.
 */
#include "framework/CpfCnpj.h"

#include "platform/cpfcnpj/ValidaCpfCnpj.h"
#include "platform/db/Field.h"

#include <string_view>

namespace korva::framework {

QString FormataCpfCnpj(const QString& Numero)
{
    // The view passed on points into these bytes, so they must outlive the call.
    const QByteArray texto = Numero.toUtf8();
    return QString::fromUtf8(platform::cpfcnpj::FormataCpfCnpj(std::string_view(texto.constData(), size_t(texto.size()))));
}

void ExibeCpfCnpj(platform::db::DataSet& DataSet, const QString& Campo, const QString& CampoTipo)
{
    // Null, when no type column is named or found, means every row is formatted.
    platform::db::Field* tipo = CampoTipo.isEmpty() ? nullptr : DataSet.FindField(CampoTipo);
    // Shown only: an edit of the field still takes the stored text.
    DataSet.FieldByName(Campo).OnGetText = [tipo](platform::db::Field& f, QString& texto, bool exibe) {
        if (exibe && !(tipo && tipo->AsString() == QLatin1String("E"))) texto = FormataCpfCnpj(f.AsString());
    };
}

} // namespace korva::framework
