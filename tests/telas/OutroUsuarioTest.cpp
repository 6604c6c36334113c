// Two workstations on one row of a register: the second save over a row the
// first changed since it was read is refused, and the first change stays.
// Each register the module registers, through its list and record form.
#include "framework/Cadastros.h"
#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "platform/db/Database.h"
#include "platform/db/UpdateSQL.h"
#include "tests/telas/TelasFixture.h"

#include <QRegularExpression>

using namespace korva;
using namespace Qt::StringLiterals;
namespace ui = korva::platform::ui;
namespace db = korva::platform::db;

namespace {

class OutroUsuarioTest : public test::TelasFixture {};

// A text column the record form's modify statement writes as typed
// ("COLUNA = :COLUNA"), other than the key it finds the row by.
QString colunaDeTexto(db::Query& q)
{
    db::UpdateSQL* u = q.UpdateObject();
    if (!u) return {};
    const QString sql = u->ModifySQL().Text();
    const int where = sql.lastIndexOf(QRegularExpression(u"\\bWHERE\\b"_s, QRegularExpression::CaseInsensitiveOption));
    static const QRegularExpression simples(u"(\\w+)\\s*=\\s*:(\\w+)\\b"_s);
    for (auto it = simples.globalMatch(sql.left(where)); it.hasNext();) {
        const auto m = it.next();
        const QString campo = m.captured(2);
        db::Field* f = q.FindField(campo);
        if (!f || f->DataType() != db::FieldType::String || (f->Size > 0 && f->Size < 5)) continue;
        // A code or key of the row is not what a buyer retypes.
        if (campo.startsWith(u"CODIGO"_s, Qt::CaseInsensitive) || campo.startsWith(u"ID_"_s, Qt::CaseInsensitive)
            || campo.startsWith(u"SEQUENCIAL"_s, Qt::CaseInsensitive))
            continue;
        if (sql.mid(where).contains(campo, Qt::CaseInsensitive)) continue;
        return campo;
    }
    return {};
}

} // namespace

TEST_F(OutroUsuarioTest, ASaveOverARowAnotherWorkstationChangedIsRefusedOnEveryRegister)
{
    auto conexao = db.connect();
    db::Database outra(u"Outra_Estacao"_s);
    outra.SetHandle(conexao.get());
    QStringList semLinhas, conferidos, paradosAntes;
    for (const framework::Cadastro& c : framework::Cadastros()) {
        SCOPED_TRACE(c.classe.toStdString());
        ui::Form* tela = c.cria(nullptr);
        ASSERT_NE(tela, nullptr);
        tela->Show();
        QApplication::processEvents();
        auto* lista = dynamic_cast<framework::TF_EntryGridBase*>(tela);
        db::Query* q = lista ? lista->MainTable : nullptr;
        const QString campo = q && q->Active() && !q->IsEmpty() ? colunaDeTexto(*q) : QString();
        if (campo.isEmpty()) {
            semLinhas << c.classe;
            tela->hide();
            tela->Free();
            continue;
        }
        q->First();
        // The other workstation reads the same row and changes the column
        // while this one has it open.
        db::Query segunda(u"Outra_Estacao"_s);
        db::UpdateSQL upd;
        upd.ModifySQL().SetText(q->UpdateObject()->ModifySQL().Text());
        segunda.SQL().SetText(q->SQL().Text());
        for (int i = 0; i < segunda.ParamCount(); ++i)
            if (const db::Param* p = q->ParamsList().FindParam(segunda.ParamAt(i).Name())) {
                segunda.ParamAt(i).SetDataType(p->DataType());
                segunda.ParamAt(i).SetValue(p->Value());
            }
        segunda.SetCachedUpdates(true);
        segunda.SetUpdateObject(&upd);
        const QString daOutra = u"OUTRA"_s, desta = u"ESTA"_s;
        esquece();
        bool gravou = false;
        ui::ModalDriver::push([&](ui::Form& f) {
            auto* registro = dynamic_cast<framework::TF_DetailGridBase*>(&f);
            if (!registro || registro->MainTable != q) {
                f.SetModalResult(ui::mrCancel);
                return;
            }
            segunda.Open();
            segunda.SetRecNo(q->RecNo());
            ASSERT_EQ(segunda.FieldByName(campo).AsString(), q->FieldByName(campo).AsString());
            segunda.Edit();
            segunda.FieldByName(campo).SetAsString(daOutra);
            outra.ApplyUpdates({&segunda});
            // This workstation changes the row as it read it, and saves.
            q->FieldByName(campo).SetAsString(desta);
            click(registro->B_Grava);
            // A form may tell the refusal in a message of its own.
            for (const QString& t : dialogs.texts()) errors << t;
            gravou = true;
            if (f.isVisible()) {
                dialogs.push(ui::mrNo);
                f.Close();
            }
        });
        click(lista->B_Altera);
        if (gravou) {
            // A rule of the form that stops the save before it reaches the
            // database (a row of the demo it finds incomplete) proves nothing here.
            if (errors.contains(db::NenhumaLinhaAfetada())) conferidos << c.classe;
            else if (!errors.isEmpty()) paradosAntes << c.classe + u": "_s + errors.first();
            else ADD_FAILURE() << "saved over the other workstation's change: " << campo.toStdString();
            // The other's change is what the database holds.
            segunda.Close();
            segunda.Open();
            segunda.SetRecNo(q->RecNo());
            EXPECT_EQ(segunda.FieldByName(campo).AsString(), daOutra) << campo.toStdString();
        }
        esquece();
        tela->hide();
        tela->Free();
        QApplication::processEvents();
    }
    outra.SetHandle(nullptr);
    EXPECT_GE(conferidos.size(), 11) << "checked: " << conferidos.join(u", "_s).toStdString()
                                     << "; no row or no text column: " << semLinhas.join(u", "_s).toStdString()
                                     << "; stopped by the form: " << paradosAntes.join(u", "_s).toStdString();
}
