/*
 * Switches controls between editing and reading, and reorders a grid's query from a title click.
 * HabilitaControles walks a container's tree and picks a switch by family of control, skipping
 * what MantemDesabilitado marked with a dynamic property; AplicaEstadoEdicao treats a single
 * control and also sets its tab stop and colour. The two deferral overloads share one template
 * that turns an edit on or off from a tax situation. AlternaOrdenacaoGrid rewrites the SQL text,
 * reopens the query and goes back to the former text if that fails.
 */
#include "framework/Controles.h"

#include "framework/Globais.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace korva::framework {

namespace ui = platform::ui;

namespace {

// Compares the metaobject itself, so a subclass with a Q_OBJECT of its own does not match, as it
// would with qobject_cast. A match is also what makes the static_casts in AplicaEstadoEdicao
// valid.
template <class T>
bool exactly(const QObject* o)
{
    return o->metaObject() == &T::staticMetaObject;
}

constexpr char kMantemDesabilitado[] = "korvaMantemDesabilitado";

} // namespace

void MantemDesabilitado(QWidget* Controle)
{
    Controle->setProperty(kMantemDesabilitado, true);
    Controle->setEnabled(false);
}

void HabilitaControles(QWidget* Container, bool Habilita)
{
    for (QObject* child : Container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        // The test comes before the descent, so a marked container shields its whole subtree too.
        if (w->property(kMantemDesabilitado).toBool()) continue;
        // Children are switched before their parent. A grid is not entered, since it is switched
        // as one control just below.
        if (!w->children().isEmpty() && !qobject_cast<ui::DBGrid*>(w)) HabilitaControles(w, Habilita);
        if (qobject_cast<ui::DateEdit*>(w) || qobject_cast<ui::CurrencyEdit*>(w) || qobject_cast<ui::DBLookupComboBox*>(w) ||
            qobject_cast<ui::DBGrid*>(w) || qobject_cast<ui::DBCheckBox*>(w) || qobject_cast<ui::RadioGroup*>(w) ||
            qobject_cast<ui::CheckBox*>(w) || qobject_cast<QAbstractButton*>(w)) {
            w->setEnabled(Habilita);
        } else if (auto* e = qobject_cast<ui::DBEdit*>(w)) {
            // An edit goes read-only and keeps its enabled state, unlike the kinds above.
            e->SetReadOnly(!Habilita);
        } else if (auto* plain = qobject_cast<ui::Edit*>(w)) {
            plain->SetReadOnly(!Habilita);
        } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            // Other edit controls (memos, masked edits) are switched as a whole.
            if (!qobject_cast<ui::DBGrid*>(w->parentWidget()) && !qobject_cast<QComboBox*>(w->parentWidget())) w->setEnabled(Habilita);
        }
    }
}

void HabilitaEdicao(QWidget* Controle, bool Habilita)
{
    AplicaEstadoEdicao(Controle, Habilita);
}

void AplicaEstadoEdicao(QWidget* Controle, bool Habilita)
{
    // By the exact kind: a control of a subclass is left alone.
    auto apply = [&](auto setReadOnly, bool memo) {
        // The branches are not mirror images: enabling also lifts a disabled state, while the
        // other one only sets read-only and never disables.
        if (Habilita) {
            Controle->setEnabled(true);
            setReadOnly(false);
            ui::SetTabStop(Controle, true);
            ui::SetColor(Controle, ui::clWindow());
        } else {
            setReadOnly(true);
            // A read-only memo keeps its tab stop, so the keyboard still reaches its text; the
            // other kinds lose theirs.
            ui::SetTabStop(Controle, memo);
            ui::SetColor(Controle, ui::clMenu());
        }
    };
    if (exactly<ui::Edit>(Controle)) apply([&](bool r) { static_cast<ui::Edit*>(Controle)->SetReadOnly(r); }, false);
    else if (exactly<ui::DBEdit>(Controle)) apply([&](bool r) { static_cast<ui::DBEdit*>(Controle)->SetReadOnly(r); }, false);
    else if (exactly<ui::Memo>(Controle)) apply([&](bool r) { static_cast<ui::Memo*>(Controle)->SetReadOnly(r); }, true);
    else if (exactly<ui::DBMemo>(Controle)) apply([&](bool r) { static_cast<ui::DBMemo*>(Controle)->SetReadOnly(r); }, true);
    else if (exactly<ui::DateEdit>(Controle)) apply([&](bool r) { static_cast<ui::DateEdit*>(Controle)->SetReadOnly(r); }, false);
    else if (exactly<ui::DBDateEdit>(Controle)) apply([&](bool r) { static_cast<ui::DBDateEdit*>(Controle)->SetReadOnly(r); }, false);
    else if (exactly<ui::DBLookupComboBox>(Controle)) apply([&](bool r) { static_cast<ui::DBLookupComboBox*>(Controle)->SetReadOnly(r); }, false);
    else if (exactly<ui::DBCurrencyEdit>(Controle)) apply([&](bool r) { static_cast<ui::DBCurrencyEdit*>(Controle)->SetReadOnly(r); }, false);
    else if (exactly<ui::DBComboBox>(Controle)) apply([&](bool r) { static_cast<ui::DBComboBox*>(Controle)->SetReadOnly(r); }, false);
}

namespace {
// The deferral edit of a tax situation, whatever kind of data-aware edit it is.
template <class Edit>
void habilitaDiferimento(const QString& CodigoSituacao, Edit* Campo, int Diferimento)
{
    // -1 asks for the flag to be read from the table. With an empty code no look-up runs and the
    // -1 falls through to the branch that turns the edit off. A caller passing 0 or 1 decides
    // without a look-up.
    if (Diferimento == -1 && !CodigoSituacao.isEmpty()) {
        const QVariant v = RetornaCampo(QStringLiteral("KORVA_FIS.Situacao_Tributaria"), QStringLiteral("diferimento"),
                                        QStringLiteral("codigo_situacao_tributaria"), QString(), CodigoSituacao);
        bool ok = false;
        Diferimento = v.toString().toInt(&ok);
        // Text that is not a whole number throws, empty text included, before the edit is touched.
        if (!ok) throw platform::Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
    }
    if (Diferimento == 1) {
        Campo->setEnabled(true);
        ui::SetColor(Campo, ui::clWindow());
    } else {
        Campo->setEnabled(false);
        // Turning the edit off also zeroes the bound field, so a percentage entered under another
        // situation does not remain.
        if (platform::db::Field* f = Campo->Field()) f->SetAsFloat(0);
        ui::SetColor(Campo, ui::clMenu());
    }
}
} // namespace

void HabilitaCampoDiferimento(const QString& CodigoSituacao, ui::DBEdit* Campo, int Diferimento)
{
    habilitaDiferimento(CodigoSituacao, Campo, Diferimento);
}

void HabilitaCampoDiferimento(const QString& CodigoSituacao, ui::DBCurrencyEdit* Campo, int Diferimento)
{
    habilitaDiferimento(CodigoSituacao, Campo, Diferimento);
}

void AlternaOrdenacaoGrid(ui::DBGrid& Grid, int Column)
{
    ui::HourGlass wait;
    // Only a grid fed by a Query can be reordered; another dataset, or a column without a field,
    // leaves everything as it is.
    auto* q = Grid.DataSource() ? dynamic_cast<platform::db::Query*>(Grid.DataSource()->dataSet()) : nullptr;
    platform::db::Field* f = Grid.ColumnField(Column);
    if (!q || !f) return;
    const QString oldText = q->SQL().Text();
    std::vector<std::pair<QString, QVariant>> params;
    // Copied by name before the text changes, to be given back to the new text's parameters, or to
    // the old one's after a failure.
    for (int i = 0; i < q->ParamCount(); ++i) params.emplace_back(q->ParamAt(i).Name(), q->ParamAt(i).Value());

    QString text = oldText;
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    // Lower case serves only to find the keywords; the pieces are cut from the text as written, so
    // literals keep their case.
    const QString lower = text.toLower();
    const int where = lower.indexOf(QLatin1String("where"));
    const int order = lower.indexOf(QLatin1String("order by"));
    QString head, condition, oldOrder;
    if (where >= 0) {
        head = text.left(where);
        // 6 skips "where" and the character after it, as 9 below skips "order by" and one more.
        // From "select * from T where A = 1 order by B" come the head "select * from T ", the
        // condition "A = 1 " and the old order "B".
        const int condStart = where + 6;
        condition = order >= 0 && order > where ? text.mid(condStart, order - condStart) : text.mid(condStart);
    } else if (order >= 0) {
        head = text.left(order);
    } else {
        head = text;
    }
    if (order >= 0) oldOrder = text.mid(order + 9);
    const QString quoted = QLatin1Char('"') + f->FieldName() + QLatin1Char('"');
    QString next = head;
    if (!condition.trimmed().isEmpty()) next += QStringLiteral(" where ") + condition.trimmed();
    // The SQL comment after the direction is how the next click recognises this order. A first
    // click on NOME writes ASC with its mark; the second finds that text and writes DESC; the
    // third no longer finds it and writes ASC again.
    const QString direction = oldText.contains(QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */"))
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : QStringLiteral(" ASC /* ORDER ASC */");
    // An old order that is just the quoted column, with no direction, is dropped and not replaced.
    if (oldOrder != quoted) next += QStringLiteral(" order by ") + quoted + direction;
    auto restoreParams = [&] {
        for (const auto& [name, value] : params)
            if (auto* p = q->ParamsList().FindParam(name)) p->SetValue(value);
    };
    try {
        q->Close();
        q->SQL().SetText(next);
        restoreParams();
        q->Open();
    } catch (...) {
        ui::Dialogs::MessageDlg(QStringLiteral("Erro no filtro!"), ui::MsgDlgType::Error, ui::mbOK);
        q->Close();
        q->SQL().SetText(oldText);
        restoreParams();
        // The user has been told already, so a second failure is swallowed and the query is left
        // unopened.
        try {
            q->Open();
        } catch (...) {
        }
    }
}

} // namespace korva::framework
