// The customer form's commercial tabs together: made with the form, opened
// for the customer's code when it is shown.
#include "partners/Entidade2ClienteAbas.h"

#include "framework/Controles.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using framework::Editando;

// Saves the customer row if it is being edited; true means the caller may go on. An Abort from
// GravaDadosCliente is swallowed and counts as not saved. A new row still in Insert afterwards
// gives false whatever sempre says. For an existing row whose save failed, sempre true gives false
// and sempre false still gives true.
bool GravaClienteAntes(TF_Entidade2_Cliente& c, bool sempre)
{
    db::Query& q = c.qryCliente;
    if (!Editando(q)) return true;
    const bool novo = q.State() == db::DataSetState::Insert;
    c.SetActiveControl(nullptr);
    bool gravou = false;
    try {
        gravou = c.GravaDadosCliente();
    } catch (const platform::Abort&) {
    }
    if (novo && q.State() == db::DataSetState::Insert) return false;
    // Saving leaves edit state, so the row is put back in edit for the form to go on with.
    if (!Editando(q) && !q.IsEmpty()) q.Edit();
    return gravou || !sempre;
}

// With key ID, insere {A, B} and altera {A}, the insert lists ID, A, B with :ID, :A, :B, and the
// update becomes SET A = :A WHERE ID = :OLD_ID. altera must not be empty, or the SET list has no
// column.
void DeclaraEscrita(db::UpdateSQL& u, const QString& tabela, const QString& chave, const QStringList& insere,
                    const QStringList& altera)
{
    const QStringList colunas = QStringList{chave} + insere;
    QStringList valores, sets;
    for (const QString& col : colunas) valores << u":"_s + col;
    for (const QString& col : altera) sets << col + u" = :"_s + col;
    const QString tag = u"/*PRG#4358*/"_s;
    u.InsertSQL().SetText(tag + u" INSERT INTO %1 (%2)\nVALUES (%3)"_s.arg(tabela, colunas.join(u", "_s), valores.join(u", "_s)));
    u.ModifySQL().SetText(tag + u" UPDATE %1 SET %2\n WHERE %3 = :OLD_%3"_s.arg(tabela, sets.join(u", "_s), chave));
    u.DeleteSQL().SetText(tag + u" DELETE FROM %1 WHERE %2 = :OLD_%2"_s.arg(tabela, chave));
}

ui::DBGrid* GradeDaPagina(QWidget* pagina, db::DataSource* ds, const QString& nome, QList<ui::GridColumn> colunas)
{
    auto* h = new QHBoxLayout(pagina);
    auto* g = new ui::DBGrid(pagina);
    g->setObjectName(nome);
    g->SetDataSource(ds);
    g->SetReadOnly(true);
    // The second column takes the spare width; a single-column grid keeps its given width.
    if (colunas.size() > 1) colunas[1].Stretch = true;
    g->SetColumns(colunas);
    g->OnTitleClick = [](ui::DBGrid& grade, int coluna) { framework::AlternaOrdenacaoGrid(grade, coluna); };
    h->addWidget(g, 1);
    return g;
}

AbasCliente::AbasCliente(TF_Entidade2_Cliente& c)
    : Agentes(std::make_unique<AbaAgentes>(c)), CND(std::make_unique<AbaCND>(c))
{
    // The inner pages go below the switches of "Preferências", taking the room left.
    auto* v = qobject_cast<QVBoxLayout*>(c.tsPreferencias->layout());
    // A trailing spacer would share the free height with the inner pages. takeAt hands over
    // ownership, so the item is deleted here.
    if (v && v->count() && v->itemAt(v->count() - 1)->spacerItem()) delete v->takeAt(v->count() - 1);
    PagePreferencias = new ui::PageControl(c.tsPreferencias);
    PagePreferencias->setObjectName(u"PagePreferencias"_s);
    if (v) v->addWidget(PagePreferencias, 1);
    Cobranca = std::make_unique<AbaCobranca>(c, PagePreferencias);
    Linhas = std::make_unique<AbaLinhas>(c, PagePreferencias);
    TabelaPreco = std::make_unique<AbaTabelaPreco>(c, PagePreferencias);
    Etiquetas = std::make_unique<AbaEtiquetas>(c, PagePreferencias);
    Expedicao = std::make_unique<AbaExpedicao>(c, PagePreferencias);
    Classificacao = std::make_unique<AbaClassificacao>(c);
    // "Preferências" shows "Espécie Cobrança" first.
    c.PageControl1->OnChange = [&c, anterior = c.PageControl1->OnChange, this](QObject* s) {
        // The handler installed earlier still runs first; replacing it without this call would
        // drop the form's own page step.
        if (anterior) anterior(s);
        if (c.PageControl1->ActivePage() == c.tsPreferencias) PagePreferencias->SetActivePage(Cobranca->TsEspecieCobranca);
    };
}

AbasCliente::~AbasCliente() = default;

void AbasCliente::Abre()
{
    Agentes->Abre();
    CND->Abre();
    Cobranca->Abre();
    Linhas->Abre();
    TabelaPreco->Abre();
    Etiquetas->Abre();
    Expedicao->Abre();
    Classificacao->Abre();
}

void AbasCliente::AntesDeGravar()
{
    // A price row still being typed is posted now, so that it takes part in the save that follows.
    if (Editando(TabelaPreco->Q_TabelaPreco)) TabelaPreco->Q_TabelaPreco.Post();
}

} // namespace korva::partners
