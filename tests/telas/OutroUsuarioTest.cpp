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
#include <algorithm>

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
    // The buyer maintains every family and group (the material list shows
    // those) and may ask for credit; a pending request dated today (the
    // requests' list opens on today); the first classification complete for
    // both kinds of person (the demo's lacks the nature of its second).
    grantBuyerRows();
    db.exec(u"update korva_fin.limite_solicitacao set data = localtimestamp(0)"
            " where id_limite_solicitacao = (select min(id_limite_solicitacao) from korva_fin.limite_solicitacao"
            "                                 where situacao = 'P');"
            "update korva_fis.classificacao_fiscal set id_natureza_receita_pc_fisica = id_natureza_receita_pis_cofins"
            " where codigo_situacao_pc_fisica = codigo_situacao_pis_cofins and id_natureza_receita_pc_fisica is null"_s);
    auto conexao = db.connect();
    // A row this workstation's open transaction holds fails the other's write, not the test.
    conexao->SetTimeouts(2000, 0);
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
        if (!q || !q->Active() || q->IsEmpty()) {
            semLinhas << c.classe;
            tela->hide();
            tela->Free();
            continue;
        }
        q->First();
        // A partner with its document: one without is stopped by the form's rules.
        if (db::Field* documento = q->FindField(u"CPF_CNPJ"_s))
            while (documento->AsString().isEmpty() && !q->Eof()) q->Next();
        // The record form's row: the list's own, or one the form reads
        // itself (the partner's).
        db::Query* r = nullptr;
        ui::SpeedButton* grava = nullptr;
        QString campo;
        int linha = 0;
        // The other workstation reads the same row and changes the column
        // while this one has it open.
        db::Query segunda(u"Outra_Estacao"_s);
        db::UpdateSQL upd;
        const QString daOutra = u"OUTRA"_s, desta = u"ESTA"_s;
        esquece();
        bool gravou = false;
        ui::ModalDriver::push([&](ui::Form& f) {
            if (auto* registro = dynamic_cast<framework::TF_DetailGridBase*>(&f); registro && registro->MainTable == q) {
                r = q;
                grava = registro->B_Grava;
            } else if (auto* parceiro = dynamic_cast<partners::TF_Entidade2_Detalhe*>(&f)) {
                r = &parceiro->qryEntidade;
                grava = parceiro->B_Grava;
            }
            if (r && r->Active() && !r->IsEmpty()) campo = colunaDeTexto(*r);
            if (campo.isEmpty()) {
                f.SetModalResult(ui::mrCancel);
                return;
            }
            linha = r->RecNo();
            upd.ModifySQL().SetText(r->UpdateObject()->ModifySQL().Text());
            segunda.SQL().SetText(r->SQL().Text());
            for (int i = 0; i < segunda.ParamCount(); ++i)
                if (const db::Param* p = r->ParamsList().FindParam(segunda.ParamAt(i).Name())) {
                    segunda.ParamAt(i).SetDataType(p->DataType());
                    segunda.ParamAt(i).SetValue(p->Value());
                }
            segunda.SetCachedUpdates(true);
            segunda.SetUpdateObject(&upd);
            segunda.Open();
            segunda.SetRecNo(linha);
            ASSERT_EQ(segunda.FieldByName(campo).AsString(), r->FieldByName(campo).AsString());
            segunda.Edit();
            segunda.FieldByName(campo).SetAsString(daOutra);
            outra.ApplyUpdates({&segunda});
            // This workstation changes the row as it read it, and saves.
            if (r->State() == db::DataSetState::Browse) r->Edit();
            r->FieldByName(campo).SetAsString(desta);
            click(grava);
            // A form may tell the refusal in a message of its own.
            for (const QString& t : dialogs.texts()) errors << t;
            gravou = true;
            if (f.isVisible()) {
                dialogs.push(ui::mrNo);
                f.Close();
            }
        });
        click(lista->B_Altera);
        if (!gravou) semLinhas << c.classe;
        if (gravou) {
            // A rule of the form that stops the save before it reaches the
            // database (a row of the demo it finds incomplete) proves nothing here.
            const bool recusado = std::any_of(errors.begin(), errors.end(),
                                              [](const QString& e) { return e.contains(db::NenhumaLinhaAfetada()); });
            if (recusado) conferidos << c.classe;
            else if (!errors.isEmpty()) paradosAntes << c.classe + u": "_s + errors.first();
            else ADD_FAILURE() << "saved over the other workstation's change: " << campo.toStdString();
            // The other's change is what the database holds.
            segunda.Close();
            segunda.Open();
            segunda.SetRecNo(linha);
            EXPECT_EQ(segunda.FieldByName(campo).AsString(), daOutra) << campo.toStdString();
        }
        esquece();
        tela->hide();
        tela->Free();
        QApplication::processEvents();
    }
    outra.SetHandle(nullptr);
    const QString lidos = u"checked: "_s + conferidos.join(u", "_s) + u"; no row or no text column: "_s + semLinhas.join(u", "_s) +
                          u"; stopped by the form: "_s + paradosAntes.join(u" | "_s);
    // Each register with a row in the demo, the partner's, the material's,
    // the credit requests' and the classification's among them.
    for (const char* classe : {"TF_Entidade2", "TF_Material", "TF_Solicita_Alteracao_Limite_Credito", "TF_Classificacao_Fiscal"})
        EXPECT_TRUE(conferidos.contains(QString::fromLatin1(classe))) << classe << "; " << lidos.toStdString();
    EXPECT_GE(conferidos.size(), 15) << lidos.toStdString();
}
