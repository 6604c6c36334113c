#include "platform/db/UpdateSQL.h"

#include "platform/core/Error.h"
#include "platform/db/Query.h"

namespace korva::platform::db {

QString NenhumaLinhaAfetada()
{
    return QStringLiteral("O registro não foi gravado: outro usuário o alterou ou excluiu depois que ele foi lido. "
                          "Feche e abra a tela de novo para ver o registro como está agora.");
}

UpdateSQL::UpdateSQL()
{
    for (auto& q : queries_) q = std::make_unique<Query>();
    // The statements follow the texts; the queries are built from them on use.
}

UpdateSQL::~UpdateSQL()
{
    if (dataSet_) dataSet_->SetUpdateObject(nullptr);
}

Strings& UpdateSQL::SQL(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Modify: return modify_;
    case UpdateKind::Insert: return insert_;
    case UpdateKind::Delete: return delete_;
    }
    return modify_;
}

Query& UpdateSQL::QueryOf(UpdateKind kind)
{
    Query& q = *queries_[int(kind)];
    const QString text = SQL(kind).Text();
    if (q.SQL().Text() != text) q.SQL().SetText(text);
    if (auto* owner = dynamic_cast<Query*>(dataSet_)) q.DatabaseName = owner->DatabaseName;
    return q;
}

void UpdateSQL::SetParams(UpdateKind kind)
{
    if (!dataSet_) throw Error(QStringLiteral("%1: sem conjunto de dados").arg(Name.isEmpty() ? QStringLiteral("UpdateSQL") : Name));
    Query& q = QueryOf(kind);
    for (int i = 0; i < q.ParamCount(); ++i) {
        Param& p = q.ParamAt(i);
        const QString name = p.Name();
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        Field* f = dataSet_->FindField(old ? name.mid(4) : name);
        if (!f) continue; // left for the handler to fill
        p.SetDataType(f->DataType());
        p.SetValue(old ? dataSet_->oldValueFor(f->Index()) : dataSet_->newValueFor(f->Index()));
    }
}

void UpdateSQL::ExecSQL(UpdateKind kind)
{
    Query& q = QueryOf(kind);
    if (q.SQL().Count() == 0) return;
    q.ExecSQL();
    if (kind != UpdateKind::Insert && !allowNoRow_[int(kind)] && q.RowsAffected() == 0)
        throw Error(NenhumaLinhaAfetada(), QStringLiteral("%1: %2 sem linha afetada\n%3")
                                               .arg(Name.isEmpty() ? QStringLiteral("UpdateSQL") : Name,
                                                    kind == UpdateKind::Modify ? QStringLiteral("ModifySQL") : QStringLiteral("DeleteSQL"),
                                                    q.SQL().Text()));
}

void UpdateSQL::Apply(UpdateKind kind)
{
    if (SQL(kind).Count() == 0)
        throw Error(QStringLiteral("%1: não há comando para esta atualização").arg(Name.isEmpty() ? QStringLiteral("UpdateSQL") : Name));
    SetParams(kind);
    ExecSQL(kind);
}

} // namespace korva::platform::db
