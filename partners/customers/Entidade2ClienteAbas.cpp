// The customer form's commercial tabs together: made with the form, opened
// for the customer's code when it is shown.
#include "partners/customers/Entidade2ClienteAbas.h"

#include "framework/Controles.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Exceptions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using framework::Editando;

// The result is read from the dataset's state after the save as well as from what GravaCliente
// returned. With no edit open it returns true and stores nothing.
bool GravaClienteAntes(TF_Entidade2_Cliente& c, bool sempre)
{
    db::Query& q = c.qryCliente;
    if (!Editando(q)) return true;
    const bool novo = q.State() == db::DataSetState::Insert;
    c.SetActiveControl(nullptr);
    bool gravou = false;
    try {
        // An Abort raised by the save is swallowed and leaves gravou false, so the state tests
        // below decide the result. Other exceptions reach the caller.
        gravou = c.GravaCliente();
    } catch (const platform::Abort&) {
    }
    // A row still in Insert has not been stored, so sempre makes no difference here.
    if (novo && q.State() == db::DataSetState::Insert) return false;
    // A stored row goes back into edit, so the form carries on as it was before the list action;
    // an empty dataset has no row to reopen.
    if (!Editando(q) && !q.IsEmpty()) q.Edit();
    // When an existing row's save is refused, sempre = false still gives true and the list action
    // goes on, while sempre = true gives false.
    return gravou || !sempre;
}

// For table T, key ID, insere {A, B} and altera {B}, this gives INSERT INTO T (ID, A, B) VALUES
// (:ID, :A, :B) and UPDATE T SET B = :B WHERE ID = :OLD_ID. Leave the key out of insere, since it
// is prepended here, and keep altera non-empty, or the SET clause has no column.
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

namespace {

// Draws the column's text as a check box and toggles it through the dataset instead of the grid's
// model. It keeps only a reference to the list, which must outlive the delegate.
class MarcaDelegate : public QStyledItemDelegate {
public:
    MarcaDelegate(QObject* pai, db::DataSet& lista, QString campo, bool editavel)
        : QStyledItemDelegate(pai), lista_(lista), campo_(std::move(campo)), editavel_(editavel) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const bool marcado = o.text.trimmed() == u"1"_s;
        // The text is cleared so that the item draws its background and selection without a "1" or
        // "0" behind the box.
        o.text.clear();
        QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QStyleOptionViewItem caixa = o;
        caixa.rect = caixaEm(option.rect, estilo, o.widget);
        caixa.state = (o.state & ~QStyle::State_HasFocus) | (marcado ? QStyle::State_On : QStyle::State_Off);
        estilo->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &caixa, p, o.widget);
    }
    // No text editor opens on this column; values change only through editorEvent.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
    bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        if (!editavel_) return false;
        const QWidget* grade = option.widget;
        if (grade && !grade->isEnabled()) return false;
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) return false;
            QStyle* estilo = grade ? grade->style() : QApplication::style();
            if (!caixaEm(option.rect, estilo, grade).contains(m->position().toPoint())) return false;
        } else if (e->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Space) return false;
        } else {
            // A double click is consumed without toggling; other events, such as the mouse press,
            // are left to the view.
            return e->type() == QEvent::MouseButtonDblClick;
        }
        ui::guarded([&] {
            // Model rows count from 0 and records from 1, so a click on row 4 selects record 5.
            if (lista_.State() == db::DataSetState::Browse && lista_.RecNo() != index.row() + 1) lista_.SetRecNo(index.row() + 1);
            if (lista_.State() == db::DataSetState::Browse) lista_.Edit();
            db::Field& f = lista_.FieldByName(campo_);
            // Whatever is not "1" after trimming, blank included, becomes "1".
            f.SetAsString(f.AsString().trimmed() == u"1"_s ? u"0"_s : u"1"_s);
            lista_.Post();
        });
        return true;
    }

private:
    // Shared by paint and editorEvent, so the clickable area matches the drawn box. With an
    // indicator 16 wide and a cell centred at (50, 10), the box starts at (42, 2).
    static QRect caixaEm(const QRect& celula, QStyle* estilo, const QWidget* w)
    {
        const int lado = estilo->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
        return QRect(celula.center().x() - lado / 2, celula.center().y() - lado / 2, lado, lado);
    }
    db::DataSet& lista_;
    QString campo_;
    bool editavel_;
};

} // namespace

void ColunaMarca(ui::DBGrid* grade, int coluna, db::DataSet& lista, const QString& campo, bool editavel)
{
    // The view does not take ownership of a column delegate; the grid as its parent deletes it.
    grade->setItemDelegateForColumn(coluna, new MarcaDelegate(grade, lista, campo, editavel));
}

ui::DBGrid* GradeDaPagina(QWidget* pagina, db::DataSource* ds, const QString& nome, QList<ui::GridColumn> colunas)
{
    auto* h = new QHBoxLayout(pagina);
    auto* g = new ui::DBGrid(pagina);
    g->setObjectName(nome);
    g->SetDataSource(ds);
    g->SetReadOnly(true);
    // The second column takes the spare width; a grid with a single column is left as given.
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
    // A trailing spacer would compete with the pages for the free height. takeAt hands over
    // ownership of the item, hence the delete.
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
    // Of the tabs' lists only the price table is checked here; when it is not being edited,
    // nothing happens.
    if (Editando(TabelaPreco->Q_TabelaPreco)) TabelaPreco->Q_TabelaPreco.Post();
}

} // namespace korva::partners
