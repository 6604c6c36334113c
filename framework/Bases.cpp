/*
 * Builds the shared frame and behaviour of the base forms and reads the user's rights. TF_BaseForm
 * lays out the tool bar and the client area first; descendants then add buttons to that bar and
 * tie them to virtual click methods, so a click reaches the override furthest down. FormKeyPress
 * hands its key to NavegaEnter with the rule of that form, and a key set to 0 counts as used up.
 * The single-window forms also note their name in FormularioAtual when shown and clear it when
 * destroyed.
 */
#include "framework/Bases.h"

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace korva::framework {

QString FormularioAtual;

// Queries the database on each call; nothing is cached. NVL turns a null flag into 0, and only the
// value 1 denies: flags 1, null and 0 give NO_Insert true, NO_Update false and NO_Delete false.
Direitos LeDireitos()
{
    platform::db::Query q(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT NVL(pkg_korva.get_NO_INSERT(),0) NO_INSERT, NVL(pkg_korva.get_NO_UPDATE(),0) NO_UPDATE, "
                               "NVL(pkg_korva.get_NO_DELETE(),0) NO_DELETE from DUAL"));
    q.Open();
    Direitos d;
    d.NO_Insert = q.FieldByName(QStringLiteral("NO_INSERT")).AsInteger() == 1;
    d.NO_Update = q.FieldByName(QStringLiteral("NO_UPDATE")).AsInteger() == 1;
    d.NO_Delete = q.FieldByName(QStringLiteral("NO_DELETE")).AsInteger() == 1;
    return d;
}

namespace {

// Starts at the widget itself, so it finds the grid both when the grid has the focus and when an
// editor inside it has; null when there is no grid on the way up.
ui::DBGrid* gridOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* g = qobject_cast<ui::DBGrid*>(p)) return g;
    return nullptr;
}

bool isMemo(QWidget* w)
{
    return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

} // namespace

// Either clears the key and moves the focus, or returns with the key untouched. The tests go in
// order: no active control, grid, memo, plain move. With {true, true, false, false}, Enter in a
// memo returns with the key intact; with {true, false, false, false} the same memo loses the key
// and the focus goes on.
void NavegaEnter(ui::Form& form, int& key, const EnterRule& rule)
{
    if (key != Qt::Key_Return) return;
    QWidget* active = form.ActiveControl();
    if (!active) {
        if (rule.noControlPasses) return;
        key = 0;
        form.SelectNext();
        return;
    }
    if (ui::DBGrid* grid = gridOf(active)) {
        if (grid != active) return; // a cell being edited takes its Enter
        if (rule.gridColumns) {
            key = 0;
            grid->SelectNextColumn();
            return;
        }
    }
    if (isMemo(active) && rule.memoKeepsEnter) return;
    // Cleared before the move, so the key stays used up even when SelectNext raises.
    key = 0;
    if (rule.ignoreMoveFailure) {
        try {
            form.SelectNext();
        } catch (...) {
        }
    } else {
        form.SelectNext();
    }
}

// ---- the frame ------------------------------------------------------------------

TF_BaseForm::TF_BaseForm(QWidget* owner) : ui::Form(owner)
{
    frame_ = new QVBoxLayout(this);
    frame_->setContentsMargins(0, 0, 0, 0);
    frame_->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // A child widget paints its palette's Window colour only with autoFillBackground on; without
    // it the white would not show.
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    auto* bar = new QVBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(3);
    Panel_TopToolBar->setAutoFillBackground(true);
    QPalette strip = Panel_TopToolBar->palette();
    strip.setColor(QPalette::Window, QColor(0x1F, 0x4E, 0x79));
    Panel_TopToolBar->setPalette(strip);
    bar->addWidget(Panel_TopToolBar);
    ToolBar1 = new ui::ToolBar(Panel_ToolBar);
    bar->addWidget(ToolBar1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    bar->addWidget(Bevel_Panel);
    frame_->addWidget(Panel_ToolBar);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    clientLayout_ = new QVBoxLayout(client_);
    clientLayout_->setContentsMargins(8, 8, 8, 8);
    clientLayout_->setSpacing(6);
    frame_->addWidget(client_, 1);
}

TF_Global_Form::TF_Global_Form(QWidget* owner) : TF_BaseForm(owner)
{
    // Descendant constructors run later and put their own name over this one; FormShow notes
    // whichever name stands when the form is shown.
    setObjectName(QStringLiteral("F_Global_Form"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
}

void TF_Global_Form::B_SairClick(QObject* sender)
{
    (void)sender;
    Close();
}

namespace {

// The close command of the single-window forms: "Sair" and its Esc menu item.
template <class F>
void montaSaida(F& form, const QString& hint, const QString& menuCaption)
{
    // A template because TF_Single_Form and TF_Single_Form5 each declare their own B_Sair,
    // PopupMenu3 and Sair1, and their common base TF_BaseForm has none of them.
    form.setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    form.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    form.setSizeGripEnabled(true);
    form.KeyPreview = true;
    form.B_Sair = form.AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), hint, QStringLiteral("sair"));
    // This runs from a constructor, but the lambda makes the virtual call only at the click, when
    // the whole object exists, so a descendant's B_SairClick is used.
    form.B_Sair->OnClick = [&form](QObject* s) { form.B_SairClick(s); };
    form.PopupMenu3 = new ui::PopupMenu(&form);
    form.PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    form.Sair1 = form.PopupMenu3->AddItem(QStringLiteral("Sair1"), menuCaption, QStringLiteral("Esc"), &form);
    // Esc and the button end in the same place: Sair1 calls Sair1Click, which clicks B_Sair, which
    // calls B_SairClick and closes.
    form.Sair1->OnClick = [&form](QObject* s) { form.Sair1Click(s); };
    // Qt emits customContextMenuRequested only under this policy; its point is in the form's
    // coordinates, hence mapToGlobal below.
    form.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&form, &QWidget::customContextMenuRequested, &form,
                     [&form](const QPoint& p) { form.PopupMenu3->popup(form.mapToGlobal(p)); });
}

} // namespace

TF_Single_Form::TF_Single_Form(QWidget* owner) : TF_Global_Form(owner)
{
    setObjectName(QStringLiteral("F_Single_Form"));
    montaSaida(*this, QStringLiteral("Fechar a janela"), QStringLiteral("&Sair"));
}

void TF_Single_Form::FormCreate() { ui::ProcessMessages(); }
void TF_Single_Form::FormShow() { FormularioAtual = objectName(); }
void TF_Single_Form::FormDestroy() { FormularioAtual.clear(); }
void TF_Single_Form::B_SairClick(QObject* sender) { TF_Global_Form::B_SairClick(sender); }
void TF_Single_Form::Sair1Click(QObject* sender) { (void)sender; B_Sair->Click(); }
void TF_Single_Form::FormKeyPress(int& key) { NavegaEnter(*this, key, {true, false, false, false}); }

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : TF_BaseForm(owner)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    Panel_Separator_1 = new QFrame(Panel_ToolBar);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedHeight(2);
    Panel_ToolBar->layout()->addWidget(Panel_Separator_1);
}

void TF_Global_Form5::B_SairClick(QObject* sender)
{
    (void)sender;
    Close();
}

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    montaSaida(*this, QStringLiteral("Fechar a tela"), QStringLiteral("&Sair"));
}

void TF_Single_Form5::FormCreate() { ui::ProcessMessages(); }
void TF_Single_Form5::FormShow() { FormularioAtual = objectName(); }
void TF_Single_Form5::FormDestroy() { FormularioAtual.clear(); }
void TF_Single_Form5::B_SairClick(QObject* sender) { TF_Global_Form5::B_SairClick(sender); }
void TF_Single_Form5::Sair1Click(QObject* sender) { (void)sender; B_Sair->Click(); }
void TF_Single_Form5::FormKeyPress(int& key) { NavegaEnter(*this, key, {true, true, false, false}); }

TFilter::TFilter(QWidget* owner) : TF_BaseForm(owner)
{
    setObjectName(QStringLiteral("Filter"));
    KeyPreview = true;
    B_OK = AddButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), QStringLiteral("ok"));
    B_Cancela = AddButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), QStringLiteral("cancela"));
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
}

void TFilter::B_OKClick(QObject* sender) { (void)sender; Close(); }
void TFilter::B_CancelaClick(QObject* sender) { (void)sender; Close(); }
void TFilter::FormKeyPress(int& key) { NavegaEnter(*this, key, {true, true, false, false}); }

TFilter5::TFilter5(QWidget* owner) : TF_BaseForm(owner)
{
    setObjectName(QStringLiteral("Filter5"));
    KeyPreview = true;
    SpeedButton2 = AddButton(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"), QString(), QStringLiteral("ok"));
    SpeedButton1 = AddButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"), QString(), QStringLiteral("cancela"));
    SpeedButton2->OnClick = [this](QObject* s) { SpeedButton2Click(s); };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
}

void TFilter5::SpeedButton2Click(QObject* sender)
{
    (void)sender;
    SetActiveControl(nullptr); // the pending exit runs; a failure keeps the dialog open
    // Set only after the exit step has passed, so a failed exit leaves no OK result behind.
    SetModalResult(ui::mrOk);
    // Shown modeless, there is no modal loop to end on the result, so the form closes itself.
    if (!Modal()) Close();
}

void TFilter5::SpeedButton1Click(QObject* sender)
{
    (void)sender;
    // Cancelling runs the pending exit too, so a failure there also keeps the dialog open.
    SetActiveControl(nullptr);
    SetModalResult(ui::mrCancel);
    if (!Modal()) Close();
}

// Unlike the other forms here, it leaves Enter alone when no control is active and ignores a move
// that fails.
void TFilter5::FormKeyPress(int& key) { NavegaEnter(*this, key, {true, false, true, true}); }

TDetail_Form::TDetail_Form(QWidget* owner) : TF_BaseForm(owner)
{
    setObjectName(QStringLiteral("Detail_Form"));
    B_OK = AddButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Grava e insere um novo registro"), QStringLiteral("ok"));
    B_Sair = AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Cancela"), QStringLiteral("Fechar a tela"), QStringLiteral("cancela"));
    // Only B_Sair is tied here; a descendant that wants B_OK to act sets its OnClick itself.
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
}

void TDetail_Form::B_SairClick(QObject* sender) { (void)sender; Close(); }

} // namespace korva::framework
