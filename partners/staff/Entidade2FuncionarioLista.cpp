// The per-company list of a partner's employee rows and the employee role's opener.
#include "partners/staff/Entidade2Funcionario.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Points at the list form constructed last. The constructor sets it and the destructor clears it,
// so it is null before the first instance exists and after the latest one is destroyed.
TF_Entidade2_Detalhe_Funcionario_Empresa* F_Entidade2_Detalhe_Funcionario_Empresa = nullptr;

namespace {

// Reabre and FormShow reach the entity screen through this helper, so with that screen closed they
// stop with a message instead of dereferencing a null pointer.
TF_Entidade2_Detalhe& hub()
{
    if (!F_Entidade2_Detalhe) throw platform::Error(u"O cadastro da entidade não está aberto."_s);
    return *F_Entidade2_Detalhe;
}

} // namespace

TF_Entidade2_Detalhe_Funcionario_Empresa::TF_Entidade2_Detalhe_Funcionario_Empresa(QWidget* owner) : TF_EntryGrid5(owner)
{
    setObjectName(u"F_Entidade2_Detalhe_Funcionario_Empresa"_s);
    SetCaption(u"Funcionário"_s);
    F_Entidade2_Detalhe_Funcionario_Empresa = this;
    for (QWidget* b : std::initializer_list<QWidget*>{B_Localiza, B_Pesquisa_Principal, B_Filtro, B_Print})
        if (b) b->setVisible(false);
    for (ui::MenuItem* m : {Filtro1, Imprime1}) m->setVisible(false);
    // Folds the partner's 'PR' rows into one line per company and name, carrying the highest
    // CODIGO_FUNCIONARIO: rows 10 and 14 of the same company and name show as one line with 14.
    // The delete statement below takes that code as its key.
    MainTableQuery.SQL().SetText(u"/* PRG # 8650*/ SELECT F.CODIGO_EMPRESA, E.RAZAO_SOCIAL, F.NOME,"
                                 " MAX(F.CODIGO_FUNCIONARIO) CODIGO_FUNCIONARIO, MAX(F.CODIGO_RE) CODIGO_RE"
                                 "  FROM KORVA_RH.FUNCIONARIO F JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = F.CODIGO_EMPRESA"
                                 " WHERE F.ID_ENTIDADE = :id_entidade AND F.TIPO = 'PR'"
                                 " GROUP BY F.CODIGO_EMPRESA, E.RAZAO_SOCIAL, F.NOME ORDER BY F.CODIGO_EMPRESA"_s);
    MainTableQuery.SetCachedUpdates(true);
    MainTableQuery.SetUpdateObject(&UPD_MainTable);
    UPD_MainTable.DeleteSQL().SetText(u"DELETE FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :OLD_CODIGO_FUNCIONARIO"_s);
    MainTable = &MainTableQuery;
    Grid = new ui::DBGrid(Client());
    Grid->setObjectName(u"DBGrid1"_s);
    Grid->SetDataSource(&DS_MainTable);
    Grid->SetColumns({{u"CODIGO_EMPRESA"_s, u"Código"_s, 80}, {u"RAZAO_SOCIAL"_s, u"Empresa"_s, 380}});
    Grid->SetReadOnly(true);
    // A double click goes through the same handler as the button and respects its state, so it
    // cannot open a row while editing is disabled.
    Grid->OnDblClick = [this](QObject* s) {
        if (B_Altera->isEnabled()) B_AlteraClick(s);
    };
    ClientLayout()->addWidget(Grid, 1);
    resize(560, 360);
}

TF_Entidade2_Detalhe_Funcionario_Empresa::~TF_Entidade2_Detalhe_Funcionario_Empresa()
{
    MainTableQuery.Close();
    // The check matters when a newer instance has taken over the global: destroying the older one
    // must not clear a pointer that is still valid.
    if (F_Entidade2_Detalhe_Funcionario_Empresa == this) F_Entidade2_Detalhe_Funcionario_Empresa = nullptr;
}

db::Query& TF_Entidade2_Detalhe_Funcionario_Empresa::Lista() { return MainTableQuery; }

// Has to run before the form is shown, because it stores the entity id that B_NovoClick and
// B_AlteraClick hand on. Closing first makes Open run again with the new parameter. The buttons
// are refreshed only on a visible form, so the first load skips that and a reload after a deletion
// does it.
void TF_Entidade2_Detalhe_Funcionario_Empresa::Reabre()
{
    entidade_ = Campo(hub().qryEntidade, "ID_ENTIDADE").AsInteger();
    MainTableQuery.Close();
    MainTableQuery.ParamByName(u"id_entidade"_s).SetAsInteger(entidade_);
    MainTableQuery.Open();
    if (isVisible()) Ativa_Desativa_Botoes();
}

void TF_Entidade2_Detalhe_Funcionario_Empresa::FormShow()
{
    TF_EntryGrid5::FormShow();
    TEntidade e;
    hub().PegaDadosEntidade(e);
    SetCaption(u"Funcionário: %1 - %2"_s.arg(e.CodigoEntidade).arg(e.Nome));
}

void TF_Entidade2_Detalhe_Funcionario_Empresa::B_NovoClick(QObject*)
{
    MainTableQuery.Close();
    auto* f = ui::Form::Create<TF_Entidade2_Funcionario>(this);
    ui::FreeAtExit libera(f);
    f->AbreNovo(entidade_);
    f->ShowModal();
}

void TF_Entidade2_Detalhe_Funcionario_Empresa::B_AlteraClick(QObject*)
{
    if (MainTableQuery.IsEmpty()) return;
    auto* f = ui::Form::Create<TF_Entidade2_Funcionario>(this);
    ui::FreeAtExit libera(f);
    f->AbreQuery(entidade_, Campo(MainTableQuery, "CODIGO_RE").AsInteger(), Campo(MainTableQuery, "CODIGO_EMPRESA").AsInteger());
    f->ShowModal();
}

void TF_Entidade2_Detalhe_Funcionario_Empresa::B_ExcluiClick(QObject*)
{
    if (MainTableQuery.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) != ui::mrYes) return;
    // With cached updates on, the deletion is first held locally. ApplyUpdates sends it through
    // UPD_MainTable and CommitUpdates drops the pending change, so Reabre then reads fresh rows.
    MainTableQuery.Delete();
    MainTableQuery.ApplyUpdates();
    MainTableQuery.CommitUpdates();
    Reabre();
}

void RegistraFuncionario()
{
    // With the payroll parameter at 1 and at least one row, the list opens and the handler ends
    // there. With the parameter at 1 and no rows, or with any other value, the employee form opens
    // directly. The unused list is freed at the end of the if block, before that form opens.
    RegistraPapel(7, [](TF_Entidade2_Detalhe& h) {
        if (ParametroSistema(u"UTILIZA_FOLHA_PAGAMENTO"_s).toInt() == 1) {
            auto* lista = ui::Form::Create<TF_Entidade2_Detalhe_Funcionario_Empresa>(nullptr);
            ui::FreeAtExit libera(lista);
            lista->Reabre();
            if (!lista->Lista().IsEmpty()) {
                lista->ShowModal();
                return;
            }
        }
        AbreFormulario<TF_Entidade2_Funcionario>()(h);
    });
}

} // namespace korva::partners
