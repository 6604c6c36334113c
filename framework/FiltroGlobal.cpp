/*
 * Lets a user narrow and sort the query behind a list through two dialogs, and tries the resulting
 * statement on a query of its own before it is used. In the first dialog the criterion is SQL text
 * in a memo: buttons append conditions to it, passoOK composes and tests the command, and Filtro
 * returns its text to the caller. In the second the criteria are records of Q_Criterio, shown one
 * panel per record; its Filtro turns them into conditions with bound parameters and rewrites and
 * reopens the caller's query itself. Both save the caller's parameter values first and put them
 * back after changing a statement's text. RegistraDialogosFiltro installs the two entry points,
 * which create a form for the call, copy the state in, run it and copy the result out.
 */
#include "framework/FiltroGlobal.h"

#include "framework/OperadorPesquisa.h"
#include "platform/core/InstallationSettings.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace korva::framework {

using platform::db::DataSet;
using platform::db::FieldType;
using platform::ui::Dialogs;

// Points to the first dialog's form only while a call through its hook runs; the hook sets it back
// to null before it frees the form.
TF_FiltroGlobal* F_FiltroGlobal = nullptr;

namespace {

void erro(const QString& texto)
{
    Dialogs::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
}

bool ehTexto(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }
bool ehDataHora(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }
// The types whose typed text the second dialog parses as a decimal number before binding; an
// integer field is not among them, so its value is bound as text.
bool ehFracionario(FieldType t) { return t == FieldType::Float || t == FieldType::Currency; }

// A text literal: the value between single quotes, its quotes doubled.
QString aspas(const QString& valor)
{
    // For example D'Água becomes 'D''Água'. The copy is needed because replace changes the string
    // it is called on.
    return QLatin1Char('\'') + QString(valor).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// A field name as a quoted identifier.
QString campoSql(const QString& nome)
{
    // Quoting keeps the case and any odd characters of the name, so the name must be spelled as
    // the server knows it.
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The server's LIKE takes the backslash as its escape; a typed backslash is a
// character like any other.
QString padraoLike(const QString& valor)
{
    // Only the backslash is doubled: a\b becomes a\\b. A typed % or _ passes unchanged and still
    // works as a wildcard.
    return QString(valor).replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

// LIKE compares texts: a number or a date is compared through its text, as the
// buyers' former database converted it by itself.
QString campoLike(const QString& nome, FieldType tipo)
{
    // A text field gives just its quoted name; a field of any other type, unknown included, gives
    // for example CAST("CODIGO" AS varchar).
    return ehTexto(tipo) ? campoSql(nome) : QStringLiteral("CAST(") + campoSql(nome) + QStringLiteral(" AS varchar)");
}

// The server takes every character beyond ASCII as part of a name, letter or not.
bool caracterDeNome(QChar c)
{
    return c.unicode() > 0x7F || c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Calls codigo(c) for each character of the text that the server reads as SQL:
// outside quoted texts, quoted names, comments and dollar-quoted bodies.
// Returns false when the text ends inside one of them.
template <class F>
bool percorreCodigo(const QString& s, F&& codigo)
{
    // The index i is moved inside the branches as well: each one leaves it on the last character
    // it consumed, and the loop's own ++i then steps to the next.
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            // E'...' takes backslash escapes; E must begin its own word.
            const bool escapes = i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
                                 (i < 2 || !caracterDeNome(s[i - 2]));
            // Looks for the closing quote. In E'a\'b' the backslash skips the quote after it, so
            // the text ends at the last quote; without the E the quote after the backslash would
            // close it.
            for (++i; i < n; ++i) {
                if (escapes && s[i] == QLatin1Char('\\')) { ++i; continue; }
                if (s[i] == QLatin1Char('\'')) {
                    // Two quotes in a row are one quote inside the text: in 'a''b' the scan jumps
                    // over the pair and ends at the last one.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { ++i; continue; }
                    break;
                }
            }
            if (i >= n) return false;
        } else if (c == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (s[i] == QLatin1Char('"')) {
                    // A doubled double quote belongs to the name, the same form that campoSql
                    // writes.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('"')) { ++i; continue; }
                    break;
                }
            }
            if (i >= n) return false;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int depth = 1; // block comments nest
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) { ++depth; i += 2; }
                else if (s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) { --depth; i += 2; }
                else ++i;
            }
            if (depth > 0) return false;
            // The inner loop stopped one past the closing slash; stepping back keeps the for loop
            // from skipping the character that follows the comment.
            --i;
        } else if (c == QLatin1Char('$') && (i == 0 || !caracterDeNome(s[i - 1]))) {
            // Looks for a tag such as $$ or $corpo$. A tag name cannot begin with a digit, so $1
            // is no opening and its $ is reported as plain code. A $ right after a name character
            // is part of that name and does not come here.
            int j = i + 1;
            if (j < n && caracterDeNome(s[j]) && !s[j].isDigit() && s[j] != QLatin1Char('$')) {
                while (j < n && caracterDeNome(s[j]) && s[j] != QLatin1Char('$')) ++j;
            }
            if (j < n && s[j] == QLatin1Char('$')) {
                const QString tag = s.mid(i, j - i + 1);
                // The body ends only at the very same tag. In $a$;$a$ the tag is found again at
                // position 4 and i becomes 4 + 3 - 1 = 6, the last character, so the semicolon
                // inside is not reported.
                const int end = int(s.indexOf(tag, j + 1));
                if (end < 0) return false;
                i = end + int(tag.size()) - 1;
            } else {
                codigo(c);
            }
        } else {
            codigo(c);
        }
    }
    return true;
}

// True when the text separates statements: a ";" the server would read as such.
// A criterion is one condition; nothing may run after it. (The statement goes
// prepared as well, so the server refuses a second one whatever this finds.)
bool separaInstrucoes(const QString& s)
{
    // The result of the walk is not used here: a text left open is refused by
    // parentesesEquilibrados, which passoOK calls next on the criterion and the extra condition. A
    // semicolon inside quotes, as in NOME = 'a;b', does not count.
    bool separa = false;
    percorreCodigo(s, [&](QChar c) { separa = separa || c == QLatin1Char(';'); });
    return separa;
}

// A criterion is wrapped in parentheses: its own must close, in order, what
// they open, or it would reach past the wrapping.
bool parentesesEquilibrados(const QString& s)
{
    // The final level alone is not enough: "a = 1) OR (b = 2" ends at 0, but its first parenthesis
    // takes the level to -1, which sets fechouAntes and refuses the text.
    int nivel = 0;
    bool fechouAntes = false;
    const bool completo = percorreCodigo(s, [&](QChar c) {
        if (c == QLatin1Char('(')) ++nivel;
        else if (c == QLatin1Char(')') && --nivel < 0) fechouAntes = true;
    });
    // An empty text passes, since nothing is opened or closed, so a missing criterion or extra
    // condition is accepted.
    return completo && !fechouAntes && nivel == 0;
}

QString mensagemDe(const std::exception& e)
{
    // The platform's own error carries its message as a QString; for any other exception what() is
    // read as UTF-8.
    if (const auto* err = dynamic_cast<const platform::Error*>(&e)) return err->message();
    return QString::fromUtf8(e.what());
}

// The parent owns the button. The object name is set so that the control can be found by name, and
// an empty hint leaves the button without one.
ui::SpeedButton* botao(QWidget* parent, const QString& name, const QString& caption, const QString& hint = {})
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    if (!hint.isEmpty()) b->SetHint(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    b->setMinimumWidth(48);
    b->setMinimumHeight(26);
    return b;
}

QListWidget* lista(QWidget* parent, const QString& name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

// The one order of the field lists: Filtro sorts by it and insereOrdenado looks for its place by
// it. Both must use the same comparison, or a field put back would land in the wrong place.
bool menorSemCaixa(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

// ---- TF_FiltroGlobal ----------------------------------------------------------------

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* owner) : TFilter(owner), Query1(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    SetCaption(QStringLiteral("Filtro"));
    Query1.Name = QStringLiteral("Query1");
    Query1.Prepared = true;
    // Limits how long the trial run of a criterion may take, with the value of the installation's
    // settings.
    Query1.StatementTimeout = platform::InstallationSettings::current().filterTimeoutMs();

    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ClientLayout()->addWidget(PageControl1, 1);
    TabCriterio = PageControl1->AddSheet(QStringLiteral("TabCriterio"), QStringLiteral("Critério de Seleção"));
    TabClassificacao = PageControl1->AddSheet(QStringLiteral("TabClassificacao"), QStringLiteral("Classificação"));

    // Criterion: fields on the left, the condition text on the right, the operators below.
    auto* g = new QGridLayout(TabCriterio);
    g->addWidget(new ui::Label(QStringLiteral("Campos disponíveis"), TabCriterio), 0, 0);
    g->addWidget(new ui::Label(QStringLiteral("Critério"), TabCriterio), 0, 1);
    ListFieldWhere = lista(TabCriterio, QStringLiteral("ListFieldWhere"));
    ListFieldWhere->setMinimumWidth(190);
    g->addWidget(ListFieldWhere, 1, 0, 2, 1);
    MemoWhere = new ui::Memo(TabCriterio);
    MemoWhere->setObjectName(QStringLiteral("MemoWhere"));
    MemoWhere->setMinimumWidth(360);
    g->addWidget(MemoWhere, 1, 1);
    auto* memoBotoes = new QHBoxLayout;
    SpeedButton1 = botao(TabCriterio, QStringLiteral("SpeedButton1"), QStringLiteral("&Limpar"));
    SpeedButton2 = botao(TabCriterio, QStringLiteral("SpeedButton2"), QStringLiteral("&Restaurar"));
    memoBotoes->addWidget(SpeedButton1);
    memoBotoes->addWidget(SpeedButton2);
    memoBotoes->addStretch(1);
    g->addLayout(memoBotoes, 2, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(1, 1);

    GroupOperadores = new ui::GroupBox(QStringLiteral("Operadores"), TabCriterio);
    GroupOperadores->setObjectName(QStringLiteral("GroupOperadores"));
    auto* ops = new QGridLayout(GroupOperadores);
    // Each entry holds the address of the member pointer to fill, so the loop below creates the
    // button and stores it in the form at once. The OnClick assignments further down need those
    // members set, so they must stay after the loop.
    const struct {
        ui::SpeedButton** b;
        const char* name;
        QString caption;
        QString hint;
    } operadores[] = {
        {&B_Igual, "B_Igual", QStringLiteral("="), QStringLiteral("Igual")},
        {&B_Diferente, "B_Diferente", QStringLiteral("<>"), QStringLiteral("Diferente")},
        {&B_Menor, "B_Menor", QStringLiteral("<"), QStringLiteral("Menor")},
        {&B_Maior, "B_Maior", QStringLiteral(">"), QStringLiteral("Maior")},
        {&B_MenorIgual, "B_MenorIgual", QStringLiteral("<="), QStringLiteral("Menor ou Igual")},
        {&B_MaiorIgual, "B_MaiorIgual", QStringLiteral(">="), QStringLiteral("Maior ou Igual")},
        {&B_AbreParenteses, "B_AbreParenteses", QStringLiteral("("), QStringLiteral("Abre Parênteses")},
        {&B_FechaParenteses, "B_FechaParenteses", QStringLiteral(")"), QStringLiteral("Fecha Parênteses")},
        {&B_E, "B_E", QStringLiteral("E"), {}},
        {&B_OU, "B_OU", QStringLiteral("OU"), {}},
        {&B_IniciadoPor, "B_IniciadoPor", QStringLiteral("Iniciado por"), {}},
        {&B_Contendo, "B_Contendo", QStringLiteral("Contendo"), {}},
        {&B_FinalizadoPor, "B_FinalizadoPor", QStringLiteral("Finalizado por"), {}},
        {&B_Periodo, "B_Periodo", QStringLiteral("Período"), {}},
    };
    int n = 0;
    for (const auto& o : operadores) {
        *o.b = botao(GroupOperadores, QString::fromLatin1(o.name), o.caption, o.hint);
        // Eight buttons to a row: B_FechaParenteses is number 7 and goes to row 0, column 7; B_E
        // is number 8 and starts row 1 at column 0.
        ops->addWidget(*o.b, n / 8, n % 8);
        ++n;
    }
    g->addWidget(GroupOperadores, 3, 0, 1, 2);

    // The first text is the title of the input box; the second is the SQL operator that goes into
    // the criterion.
    B_Igual->OnClick = [this](QObject*) { comparacao(QStringLiteral("Valor igual a"), QStringLiteral("=")); };
    B_Diferente->OnClick = [this](QObject*) { comparacao(QStringLiteral("Diferente de"), QStringLiteral("<>")); };
    B_Menor->OnClick = [this](QObject*) { comparacao(QStringLiteral("Menor que"), QStringLiteral("<")); };
    B_Maior->OnClick = [this](QObject*) { comparacao(QStringLiteral("Maior que"), QStringLiteral(">")); };
    B_MenorIgual->OnClick = [this](QObject*) { comparacao(QStringLiteral("Menor ou igual a"), QStringLiteral("<=")); };
    B_MaiorIgual->OnClick = [this](QObject*) { comparacao(QStringLiteral("Maior ou igual a"), QStringLiteral(">=")); };
    // The blanks around parentheses and connectors keep them apart from what is already in the
    // memo, because acrescenta adds no separator of its own.
    B_AbreParenteses->OnClick = [this](QObject*) { acrescenta(QStringLiteral(" ( ")); };
    B_FechaParenteses->OnClick = [this](QObject*) { acrescenta(QStringLiteral(" ) ")); };
    B_E->OnClick = [this](QObject*) { acrescenta(QStringLiteral(" AND ")); };
    B_OU->OnClick = [this](QObject*) { acrescenta(QStringLiteral(" OR ")); };
    // The last two arguments go before and after the typed value: "Iniciado por" with AB gives
    // AB%, "Contendo" %AB% and "Finalizado por" %AB.
    B_IniciadoPor->OnClick = [this](QObject*) { semelhanca(QStringLiteral("Iniciado por"), QString(), QStringLiteral("%")); };
    B_Contendo->OnClick = [this](QObject*) { semelhanca(QStringLiteral("Contendo"), QStringLiteral("%"), QStringLiteral("%")); };
    B_FinalizadoPor->OnClick = [this](QObject*) { semelhanca(QStringLiteral("Finalizado por"), QStringLiteral("%"), QString()); };
    B_Periodo->OnClick = [this](QObject*) { periodo(); };
    SpeedButton1->OnClick = [this](QObject*) { MemoWhere->clear(); };
    // StrWhere is the criterion as it stood when Filtro began, so restoring drops whatever was
    // changed since the dialog opened.
    SpeedButton2->OnClick = [this](QObject*) { MemoWhere->SetText(StrWhere); };

    // Order: the fields on the left, the chosen order on the right.
    auto* o = new QGridLayout(TabClassificacao);
    o->addWidget(new ui::Label(QStringLiteral("Campos disponíveis"), TabClassificacao), 0, 0);
    o->addWidget(new ui::Label(QStringLiteral("Classificar por"), TabClassificacao), 0, 2);
    ListFieldOrder = lista(TabClassificacao, QStringLiteral("ListFieldOrder"));
    ListFieldOrderSelect = lista(TabClassificacao, QStringLiteral("ListFieldOrderSelect"));
    o->addWidget(ListFieldOrder, 1, 0);
    o->addWidget(ListFieldOrderSelect, 1, 2);
    auto* meio = new QVBoxLayout;
    B_adiciona = botao(TabClassificacao, QStringLiteral("B_adiciona"), QStringLiteral("&Adiciona >>"));
    B_Remove = botao(TabClassificacao, QStringLiteral("B_Remove"), QStringLiteral("<< &Remove"));
    ckDesc = new ui::CheckBox(QStringLiteral("Decrescente"), TabClassificacao);
    ckDesc->setObjectName(QStringLiteral("ckDesc"));
    B_adiciona->setMinimumWidth(110);
    B_Remove->setMinimumWidth(110);
    meio->addStretch(1);
    meio->addWidget(B_adiciona);
    meio->addWidget(B_Remove);
    meio->addWidget(ckDesc);
    meio->addStretch(2);
    o->addLayout(meio, 1, 1);
    o->setColumnStretch(0, 1);
    o->setColumnStretch(2, 1);
    B_adiciona->OnClick = [this](QObject* s) { B_adicionaClick(s); };
    B_Remove->OnClick = [this](QObject* s) { B_RemoveClick(s); };
    // A double click goes through the button, so the mouse and the button share one handler and
    // the same use of ckDesc.
    connect(ListFieldOrder, &QListWidget::itemDoubleClicked, this, [this] { B_adiciona->Click(); });
    connect(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this, [this] { B_Remove->Click(); });

    setSizeGripEnabled(false);
    resize(720, 470);
}

// Gives the chosen order from first to last key, each item being a field name with " desc" after
// it when descending.
QStringList TF_FiltroGlobal::OrdemSelecionada() const
{
    QStringList out;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i) out << ListFieldOrderSelect->item(i)->text();
    return out;
}

// Must be called before Filtro, which leaves the fields chosen here out of the available list.
void TF_FiltroGlobal::SetOrdemSelecionada(const QStringList& itens)
{
    ListFieldOrderSelect->clear();
    ListFieldOrderSelect->addItems(itens);
}

// Runs one filtering over the caller's query and returns the SQL to use. The criterion, the extra
// condition, the base SQL and the chosen order must already be set on the form. The query serves
// here for its fields, parameters and current text; its SQL is not changed.
QString TF_FiltroGlobal::Filtro(Query& MainTable, bool Oculto)
{
    // Kept so that tipoCampo can look up field types while the dialog is open; the query must
    // therefore outlive the call.
    MTable = &MainTable;
    // Saved before anything else so that passoOK can give the test query the same parameter values
    // the caller's statement has.
    ParametersValues = SalvaParametros(MainTable);
    ParametersCount = int(ParametersValues.size());

    QStringList campos;
    for (int i = 0; i < MainTable.FieldCount(); ++i) campos << MainTable.Fields(i).FieldName();
    std::sort(campos.begin(), campos.end(), menorSemCaixa);
    ListFieldWhere->clear();
    ListFieldWhere->addItems(campos);
    const QStringList escolhidos = OrdemSelecionada();
    ListFieldOrder->clear();
    for (const QString& c : campos) {
        // A field counts as chosen with or without " desc", whatever its case: both NOME and "nome
        // desc" take NOME off the available list.
        const bool escolhido = std::any_of(escolhidos.begin(), escolhidos.end(), [&](const QString& e) {
            return e.compare(c, Qt::CaseInsensitive) == 0 || e.compare(c + QStringLiteral(" desc"), Qt::CaseInsensitive) == 0;
        });
        if (!escolhido) ListFieldOrder->addItem(c);
    }
    StrWhere = MemoWhere->Text();

    // The hidden mode applies the criterion without showing the form. An error in it leaves here
    // as an exception, so the ResultCommand returned is one that has just been tested.
    if (Oculto) {
        passoOK(true);
        return ResultCommand;
    }
    // When the dialog is cancelled the caller gets back the statement its query already has, so
    // using the result changes nothing.
    return ShowModal() == ui::mrOk ? ResultCommand : MainTable.SQL().Text();
}

// Composes two commands from the same parts: TestCommand is run here and ResultCommand is what the
// caller receives. ResultCommand is stored only after the test opened, so a refused criterion
// never replaces it.
void TF_FiltroGlobal::passoOK(bool oculto)
{
    const FiltroComposto f = ComporFiltro(SQL_MAINTABLE, MemoWhere->Text(), CONDICAO_EXTRA, OrdemSelecionada());
    try {
        if (separaInstrucoes(f.TestCommand))
            throw platform::Error(QStringLiteral("O critério deve ser uma só condição, sem \";\"."));
        // Each part is checked by itself, because two parts can balance only together: "(a = 1"
        // leaves level 1 and "b = 2)" goes to -1, yet joined they would end at 0.
        if (!parentesesEquilibrados(MemoWhere->Text()) || !parentesesEquilibrados(CONDICAO_EXTRA))
            throw platform::Error(QStringLiteral("Os parênteses do critério não se fecham (ou há um texto entre aspas sem fechamento)."));
        Query1.Close();
        Query1.SQL().SetText(f.TestCommand);
        // The saved values go in after the new text is set and before the query opens, so that the
        // statement runs with the caller's parameters.
        RestauraParametros(Query1, ParametersValues);
        Query1.Open();
        // Opening is the whole test; no row is read.
        Query1.Close();
    } catch (const std::exception& e) {
        // With no dialog on screen the error belongs to the caller. Otherwise it is shown, and as
        // the modal result is not set the dialog stays open with the criterion ready to be
        // corrected.
        if (oculto) throw;
        erro(QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r") + mensagemDe(e));
        return;
    }
    ResultCommand = f.ResultCommand;
    if (!oculto) SetModalResult(ui::mrOk);
}

void TF_FiltroGlobal::B_OKClick(QObject* sender)
{
    (void)sender;
    passoOK(false);
}

void TF_FiltroGlobal::B_CancelaClick(QObject* sender)
{
    (void)sender;
    SetModalResult(ui::mrCancel);
    // A modal result ends only a modal run; a form shown in the ordinary way has to be closed
    // explicitly.
    if (!Modal()) Close();
}

// An empty result means that no field is selected; the callers test for it before they open an
// input box.
QString TF_FiltroGlobal::campoSelecionado() const
{
    const QList<QListWidgetItem*> sel = ListFieldWhere->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}

// Unknown is returned for a name the query does not have and also before Filtro has set MTable;
// formataValor then decides by the look of the value alone.
FieldType TF_FiltroGlobal::tipoCampo(const QString& campo) const
{
    platform::db::Field* f = MTable ? MTable->FindField(campo) : nullptr;
    return f ? f->DataType() : FieldType::Unknown;
}

// Returns the typed value as an SQL literal. Nothing is returned only for an invalid date, after
// the user has been told, so callers simply stop without a second message.
std::optional<QString> TF_FiltroGlobal::formataValor(const QString& campo, const QString& valor) const
{
    const FieldType t = tipoCampo(campo);
    // A text field is quoted even when the value looks like a number, so 007 stays '007' and keeps
    // its zeros.
    if (ehTexto(t)) return aspas(valor);
    if (ehDataHora(t)) {
        const std::optional<QDate> d = platform::TryStrToDate(valor);
        if (!d) {
            erro(QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"));
            return std::nullopt;
        }
        // The literal is rebuilt from the parsed date, not from what was typed, so it holds only
        // digits and slashes.
        return QStringLiteral("TO_DATE('") + d->toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("', 'DD-MM-YYYY')");
    }
    // A number goes as typed; anything else stays a quoted text, so what is
    // typed into an input box never becomes SQL.
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    // For a field that is neither text nor date, -12.5 goes in bare, while 12,5 and 1e5 do not
    // match the pattern and become quoted texts.
    if (numero.match(valor.trimmed()).hasMatch()) return valor.trimmed();
    return aspas(valor);
}

// Adds at the end of the memo, wherever the cursor was, and then moves the cursor there so that
// typing goes on after the new piece.
void TF_FiltroGlobal::acrescenta(const QString& texto)
{
    MemoWhere->SetText(MemoWhere->Text() + texto);
    MemoWhere->moveCursor(QTextCursor::End);
}

// With the field CODIGO, the operator >= and the value 10 this adds "CODIGO" >= 10. A cancelled
// box, a blank value or an invalid date leaves the memo as it was. Connectors are not added; the
// user puts them in with E and OU.
void TF_FiltroGlobal::comparacao(const QString& titulo, const QString& operador)
{
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        erro(QStringLiteral("Selecione um campo disponível!"));
        return;
    }
    QString valor;
    if (!Dialogs::InputQuery(titulo, campo, valor) || valor.trimmed().isEmpty()) return;
    const std::optional<QString> v = formataValor(campo, valor);
    if (!v) return;
    acrescenta(QLatin1Char(' ') + campoSql(campo) + QLatin1Char(' ') + operador + QLatin1Char(' ') + *v);
}

void TF_FiltroGlobal::semelhanca(const QString& titulo, const QString& prefixo, const QString& sufixo)
{
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        erro(QStringLiteral("Nenhum campo foi selecionado !"));
        return;
    }
    QString valor;
    if (!Dialogs::InputQuery(titulo, campo, valor)) return;
    // The value is trimmed before the wildcards are added, because a stray blank would become part
    // of the pattern.
    valor = valor.trimmed();
    if (valor.isEmpty()) return;
    // Regardless of case and accents, as the criteria and the search dialogs compare.
    acrescenta(QLatin1Char(' ') + campoLike(campo, tipoCampo(campo)) + QLatin1Char(' ') + kComparaTexto + QLatin1Char(' ') +
               aspas(prefixo + padraoLike(valor) + sufixo));
}

void TF_FiltroGlobal::periodo()
{
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        erro(QStringLiteral("Selecione um campo disponível!"));
        return;
    }
    QString inicial;
    if (!Dialogs::InputQuery(QStringLiteral("Valor Inicial"), campo, inicial) || inicial.trimmed().isEmpty()) return;
    const std::optional<QString> v1 = formataValor(campo, inicial);
    if (!v1) return;
    // Both values are asked for and converted before anything is appended, so cancelling the
    // second box never leaves half a BETWEEN in the memo. BETWEEN includes both ends.
    QString final_;
    if (!Dialogs::InputQuery(QStringLiteral("Valor Final"), campo, final_) || final_.trimmed().isEmpty()) return;
    const std::optional<QString> v2 = formataValor(campo, final_);
    if (!v2) return;
    acrescenta(QLatin1Char(' ') + campoSql(campo) + QStringLiteral(" BETWEEN ") + *v1 + QStringLiteral(" AND ") + *v2);
}

// Puts the item before the first one that sorts after it, so the list must already be in order: B
// into A, C goes to position 1. An equal name goes after the existing one, and an empty list gives
// position 0.
void TF_FiltroGlobal::insereOrdenado(QListWidget* l, const QString& item)
{
    int pos = 0;
    while (pos < l->count() && !menorSemCaixa(item, l->item(pos)->text())) ++pos;
    l->insertItem(pos, item);
}

void TF_FiltroGlobal::B_adicionaClick(QObject* sender)
{
    (void)sender;
    const int row = ListFieldOrder->currentRow();
    if (row < 0) return;
    // takeItem hands the item over to the caller, so it has to be deleted here, after its text has
    // been copied.
    QListWidgetItem* item = ListFieldOrder->takeItem(row);
    const QString nome = item->text();
    delete item;
    // The new key goes to the end, as the least significant of the order. The field leaves the
    // available list, so it cannot be added twice.
    ListFieldOrderSelect->addItem(ckDesc->Checked() ? nome + QStringLiteral(" desc") : nome);
}

void TF_FiltroGlobal::B_RemoveClick(QObject* sender)
{
    (void)sender;
    const int row = ListFieldOrderSelect->currentRow();
    if (row < 0) return;
    QListWidgetItem* item = ListFieldOrderSelect->takeItem(row);
    QString nome = item->text();
    delete item;
    // The 5 is the length of " desc", blank included: "NOME desc" goes back to the available list
    // as NOME, in its sorted place.
    if (nome.endsWith(QStringLiteral(" desc"), Qt::CaseInsensitive)) nome.chop(5);
    insereOrdenado(ListFieldOrder, nome);
}

// ---- TF_FiltroGlobal2 ---------------------------------------------------------------

namespace {

// These markers are searched for in the SQL text exactly as written, case and blanks included.
// Filtro writes the first one back ahead of the WHERE it builds, so that the next filtering finds
// where the earlier criteria begin.
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// A criterion's value as it is bound.
struct ValorLigado {
    QString nome;
    QVariant valor;
};

// The kind of the value chooses the setter: a date and a double keep their types, and the rest
// goes as text. The parameter must exist in the query, so its SQL has to be set before this is
// called.
void liga(Query& q, const ValorLigado& v)
{
    platform::db::Param& p = q.ParamByName(v.nome);
    switch (v.valor.typeId()) {
    case QMetaType::QDate: p.SetAsDate(v.valor.toDate()); break;
    case QMetaType::Double: p.SetAsFloat(v.valor.toDouble()); break;
    default: p.SetAsString(v.valor.toString()); break;
    }
}

// Lets the items of a DENTRO list be typed with or without quotes: " 'A1' " gives A1. An item made
// only of blanks and quotes becomes empty, and the caller drops it.
QString semAspas(QString item)
{
    item = item.trimmed();
    auto aspa = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); };
    while (!item.isEmpty() && aspa(item.front())) item.remove(0, 1);
    while (!item.isEmpty() && aspa(item.back())) item.chop(1);
    return item.trimmed();
}

// Searches from the end, so a marker repeated in an inner part of the statement loses to the last
// one. Returns -1 when there is none.
int ultimaLinhaCom(const QStringList& linhas, const QString& marca)
{
    for (int i = int(linhas.size()) - 1; i >= 0; --i)
        if (linhas[i].contains(marca)) return i;
    return -1;
}

} // namespace

// These words are what the OPERADOR field stores, and Filtro, operadorEscolhido and ajustaValores
// compare against them letter by letter. A word changed here must be changed there too, and one
// that Filtro does not know would be taken as IGUAL.
const QStringList& TF_FiltroGlobal2::Operadores()
{
    static const QStringList ops = {
        QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"), QStringLiteral("DIFERENTE"), QStringLiteral("ENTRE"),
        QStringLiteral("FINALIZADO"), QStringLiteral("IGUAL"), QStringLiteral("INICIADO"), QStringLiteral("MAIOR"),
        QStringLiteral("MAIOR IGUAL"), QStringLiteral("MENOR"), QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO"),
    };
    return ops;
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* owner) : TFilter(owner), QryTeste(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    SetCaption(QStringLiteral("Filtro"));
    Q_Criterio.Name = QStringLiteral("Q_Criterio");
    // The sizes bound what a row can hold: 40 for the values is also the maximum length
    // montaLinhas gives the two edits, so a longer text cannot be typed.
    Q_Criterio.AddField(QStringLiteral("CONECTOR"), FieldType::String, 2);
    Q_Criterio.AddField(QStringLiteral("CAMPO"), FieldType::String, 30);
    Q_Criterio.AddField(QStringLiteral("OPERADOR"), FieldType::String, 15);
    Q_Criterio.AddField(QStringLiteral("VALOR1"), FieldType::String, 40);
    Q_Criterio.AddField(QStringLiteral("VALOR2"), FieldType::String, 40);
    QryTeste.Name = QStringLiteral("QryTeste");

    LabelCriterio = new ui::Label(QStringLiteral("Critério de Seleção"), Client());
    LabelCriterio->setObjectName(QStringLiteral("LabelCriterio"));
    QFont bold = LabelCriterio->font();
    bold.setBold(true);
    LabelCriterio->setFont(bold);
    auto* topo = new QHBoxLayout;
    topo->addWidget(LabelCriterio);
    topo->addStretch(1);
    DBNavigator1Insert = botao(Client(), QStringLiteral("DBNavigator1Insert"), QStringLiteral("+"), QStringLiteral("Inserir registro"));
    DBNavigator1Delete = botao(Client(), QStringLiteral("DBNavigator1Delete"), QStringLiteral("−"), QStringLiteral("Excluir registro"));
    DBNavigator1Insert->setMinimumWidth(32);
    DBNavigator1Delete->setMinimumWidth(32);
    topo->addWidget(DBNavigator1Insert);
    topo->addWidget(DBNavigator1Delete);
    ClientLayout()->addLayout(topo);

    // The column titles line up with the controls of each row.
    auto* titulos = new QHBoxLayout;
    // The 6 is the sum of the 2 of the rows' body and the 4 of each row's panel. The widths 62,
    // 200 and 130 below repeat those of the three combo boxes in montaLinhas; change them
    // together.
    titulos->setContentsMargins(6, 0, 6, 0);
    const struct {
        QString texto;
        int largura;
    } colunas[] = {{QString(), 62}, {QStringLiteral("Campo"), 200}, {QStringLiteral("Operador"), 130}, {QStringLiteral("Valor"), 0}};
    for (const auto& c : colunas) {
        auto* l = new ui::Label(c.texto, Client());
        if (c.largura > 0) l->setFixedWidth(c.largura);
        titulos->addWidget(l, c.largura > 0 ? 0 : 1);
    }
    ClientLayout()->addLayout(titulos);

    DBCtrlGrid1 = new QScrollArea(Client());
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setWidgetResizable(true);
    DBCtrlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* corpo = new QWidget(DBCtrlGrid1);
    corpo->setObjectName(QStringLiteral("DBCtrlGrid1Rows"));
    auto* linhas = new QVBoxLayout(corpo);
    linhas->setContentsMargins(2, 2, 2, 2);
    linhas->setSpacing(2);
    // The stretch stays the last item of this layout and pushes the rows to the top; montaLinhas
    // inserts each panel just before it.
    linhas->addStretch(1);
    DBCtrlGrid1->setWidget(corpo);
    // Eight rows in sight.
    const int alturaLinha = QComboBox().sizeHint().height() + 10;
    DBCtrlGrid1->setFixedHeight(8 * alturaLinha + 8);
    ClientLayout()->addWidget(DBCtrlGrid1, 1);

    DBNavigator1Insert->OnClick = [this](QObject*) { InsereLinha(); };
    DBNavigator1Delete->OnClick = [this](QObject*) { ExcluiLinha(); };

    setSizeGripEnabled(false);
    resize(760, 8 * alturaLinha + 150);
}

// Rebuilds the panels from the records of Q_Criterio. The position i of a row ties three things
// together: the panel in Linhas, the record number i + 1 and the index held by the handlers. That
// is why inserting or deleting a record rebuilds them all.
void TF_FiltroGlobal2::montaLinhas()
{
    // Deleting a panel deletes its child controls as well, at once, so this must not be called
    // from an event of a control inside a row.
    for (Linha& l : Linhas) delete l.Painel;
    Linhas.clear();
    auto* corpo = DBCtrlGrid1->widget();
    auto* layout = static_cast<QVBoxLayout*>(corpo->layout());
    if (!Q_Criterio.Active()) return;

    int i = 0;
    for (Q_Criterio.First(); !Q_Criterio.Eof(); Q_Criterio.Next(), ++i) {
        Linha l;
        l.Painel = new QFrame(corpo);
        l.Painel->setObjectName(QStringLiteral("Linha%1").arg(i + 1));
        l.Painel->setAutoFillBackground(true);
        auto* h = new QHBoxLayout(l.Painel);
        h->setContentsMargins(4, 3, 4, 3);
        l.DBComboBox3 = new ui::ComboBox(l.Painel);
        l.DBComboBox3->setObjectName(QStringLiteral("DBComboBox3"));
        l.DBComboBox3->SetItems({QStringLiteral("E"), QStringLiteral("OU")});
        l.DBComboBox3->setFixedWidth(62);
        l.DBComboBox1 = new ui::ComboBox(l.Painel);
        l.DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
        l.DBComboBox1->SetItems(camposDaLista_);
        l.DBComboBox1->setFixedWidth(200);
        l.DBComboBox2 = new ui::ComboBox(l.Painel);
        l.DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
        l.DBComboBox2->SetItems(Operadores());
        l.DBComboBox2->setFixedWidth(130);
        l.DBEdit1 = new ui::Edit(l.Painel);
        l.DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
        l.DBEdit1->setMaxLength(40);
        l.DBEdit2 = new ui::Edit(l.Painel);
        l.DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
        l.DBEdit2->setMaxLength(40);
        h->addWidget(l.DBComboBox3);
        h->addWidget(l.DBComboBox1);
        h->addWidget(l.DBComboBox2);
        h->addWidget(l.DBEdit1, 1);
        h->addWidget(l.DBEdit2, 1);

        // The texts are set before the handlers below are assigned, so filling a row does not
        // write to the records while this loop is walking through them.
        l.DBComboBox3->SetText(Q_Criterio.FieldByName(QStringLiteral("CONECTOR")).AsString().trimmed());
        l.DBComboBox1->SetText(Q_Criterio.FieldByName(QStringLiteral("CAMPO")).AsString().trimmed());
        l.DBComboBox2->SetText(Q_Criterio.FieldByName(QStringLiteral("OPERADOR")).AsString().trimmed());
        l.DBEdit1->SetText(Q_Criterio.FieldByName(QStringLiteral("VALOR1")).AsString().trimmed());
        l.DBEdit2->SetText(Q_Criterio.FieldByName(QStringLiteral("VALOR2")).AsString().trimmed());

        // Each control writes its criteria row at once.
        l.DBComboBox3->OnChange = [this, i](QObject*) { gravaCampo(i, QStringLiteral("CONECTOR"), Linhas[size_t(i)].DBComboBox3->Text()); };
        l.DBComboBox1->OnChange = [this, i](QObject*) { gravaCampo(i, QStringLiteral("CAMPO"), Linhas[size_t(i)].DBComboBox1->Text()); };
        // The handler reaches the controls through Linhas at the time of the event, because l is
        // only a local copy that ends with this pass of the loop.
        l.DBComboBox2->OnChange = [this, i](QObject*) {
            gravaCampo(i, QStringLiteral("OPERADOR"), Linhas[size_t(i)].DBComboBox2->Text());
            operadorEscolhido(i);
        };
        l.DBEdit1->OnChange = [this, i](QObject*) { gravaCampo(i, QStringLiteral("VALOR1"), Linhas[size_t(i)].DBEdit1->Text()); };
        l.DBEdit2->OnChange = [this, i](QObject*) { gravaCampo(i, QStringLiteral("VALOR2"), Linhas[size_t(i)].DBEdit2->Text()); };
        l.DBComboBox3->OnEnter = [this, i](QObject*) { marcaLinhaAtual(i); };
        l.DBComboBox1->OnEnter = [this, i](QObject*) { marcaLinhaAtual(i); };
        l.DBComboBox2->OnEnter = [this, i](QObject*) { marcaLinhaAtual(i); };
        l.DBEdit1->OnEnter = [this, i](QObject*) { marcaLinhaAtual(i); ajustaValores(i); };
        l.DBEdit2->OnEnter = [this, i](QObject*) { marcaLinhaAtual(i); ajustaValores(i); };

        layout->insertWidget(layout->count() - 1, l.Painel);
        // The row must be in Linhas before ajustaValores runs, since that looks it up by index.
        Linhas.push_back(l);
        ajustaValores(i);
    }
    // After the last of three rows is deleted, LinhaAtual is 2 and Linhas holds 2, so it becomes
    // 1; with no rows left it becomes -1. Marking the row then also moves the dataset from its end
    // back to that record.
    if (LinhaAtual >= int(Linhas.size())) LinhaAtual = int(Linhas.size()) - 1;
    marcaLinhaAtual(LinhaAtual);
}

// Stores one control's text in its record as soon as it changes, so Filtro can read everything
// from Q_Criterio when the dialog ends. Rows count from 0 and records from 1; a row outside the
// records is ignored.
void TF_FiltroGlobal2::gravaCampo(int linha, const QString& campo, const QString& valor)
{
    if (linha < 0 || linha >= Q_Criterio.RecordCount()) return;
    Q_Criterio.SetRecNo(linha + 1);
    Q_Criterio.Edit();
    Q_Criterio.FieldByName(campo).SetAsString(valor);
    Q_Criterio.Post();
}

// Empties the values the chosen operator does not use: both for NULO and the second for everything
// but ENTRE. A value left from an earlier operator would otherwise stay in a field that can no
// longer be edited.
void TF_FiltroGlobal2::operadorEscolhido(int linha)
{
    const Linha& l = Linhas[size_t(linha)];
    const QString op = l.DBComboBox2->Text();
    if (op == QLatin1String("NULO")) {
        l.DBEdit1->clear();
        l.DBEdit2->clear();
    } else if (op != QLatin1String("ENTRE")) {
        l.DBEdit2->clear();
    }
    ajustaValores(linha);
}

// Sets which values can be typed for the row's operator, and shows it by colour and cursor. It
// changes only the controls' state, not their text, so it can be called on building a row and on
// each entry into its edits.
void TF_FiltroGlobal2::ajustaValores(int linha)
{
    const Linha& l = Linhas[size_t(linha)];
    const QString op = l.DBComboBox2->Text();
    const bool semValor = op == QLatin1String("NULO");
    const bool segundo = op == QLatin1String("ENTRE");
    l.DBEdit1->SetReadOnly(semValor);
    l.DBEdit1->setCursor(semValor ? Qt::ForbiddenCursor : Qt::IBeamCursor);
    l.DBEdit2->SetReadOnly(!segundo);
    l.DBEdit2->setCursor(segundo ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    ui::SetColor(l.DBEdit1, semValor ? ui::clMenu() : ui::clWindow());
    ui::SetColor(l.DBEdit2, segundo ? ui::clWindow() : ui::clMenu());
}

// Makes a row the current one for ExcluiLinha and colours it. With -1 no record is selected and
// every panel takes the form's own colour.
void TF_FiltroGlobal2::marcaLinhaAtual(int linha)
{
    LinhaAtual = linha;
    if (linha >= 0 && linha < Q_Criterio.RecordCount()) Q_Criterio.SetRecNo(linha + 1);
    for (size_t i = 0; i < Linhas.size(); ++i) {
        QPalette p = Linhas[i].Painel->palette();
        p.setColor(QPalette::Window, int(i) == linha ? QColor(0xDC, 0xE8, 0xF5) : palette().color(QPalette::Window));
        Linhas[i].Painel->setPalette(p);
    }
}

// The record goes in at the end, so the current row becomes the last one. It starts with E, IGUAL
// and the query's first field, and the focus goes to the field combo of the new row.
void TF_FiltroGlobal2::InsereLinha()
{
    if (!Q_Criterio.Active()) Q_Criterio.Open();
    Q_Criterio.Append();
    Q_Criterio.FieldByName(QStringLiteral("CONECTOR")).SetAsString(QStringLiteral("E"));
    Q_Criterio.FieldByName(QStringLiteral("OPERADOR")).SetAsString(QStringLiteral("IGUAL"));
    Q_Criterio.FieldByName(QStringLiteral("CAMPO")).SetAsString(CampoDefault);
    Q_Criterio.Post();
    LinhaAtual = Q_Criterio.RecordCount() - 1;
    montaLinhas();
    if (!Linhas.empty()) Linhas.back().DBComboBox1->setFocus(Qt::OtherFocusReason);
}

// Does nothing without a current row. LinhaAtual itself is not changed here: montaLinhas brings it
// back into range, so the row that followed becomes the current one.
void TF_FiltroGlobal2::ExcluiLinha()
{
    if (!Q_Criterio.Active() || LinhaAtual < 0 || LinhaAtual >= Q_Criterio.RecordCount()) return;
    Q_Criterio.SetRecNo(LinhaAtual + 1);
    Q_Criterio.Delete();
    montaLinhas();
}

// Shows the dialog over the criteria already in Q_Criterio and, once confirmed, builds the new
// statement, tests it and only then changes MTable. OK becomes true at the very end; cancelling,
// an invalid date or a failed test returns earlier and leaves MTable as it was. MTable must
// already have its fields, since they fill the combos and give the types.
void TF_FiltroGlobal2::Filtro(Query& MTable)
{
    camposDaLista_.clear();
    for (int i = 0; i < MTable.FieldCount(); ++i) camposDaLista_ << MTable.Fields(i).FieldName();
    CampoDefault = camposDaLista_.isEmpty() ? QString() : camposDaLista_.first();
    ParametersValues = SalvaParametros(MTable);

    // All the cutting is done on this copy of the lines, not on the query's own text.
    QStringList trabalho = MTable.SQL().lines();
    if (!Q_Criterio.Active()) Q_Criterio.Open();
    LinhaAtual = Q_Criterio.IsEmpty() ? -1 : 0;
    montaLinhas();
    Q_Criterio.First();
    OK = false;
    if (!Linhas.empty()) Linhas.front().DBComboBox1->setFocus(Qt::OtherFocusReason);
    if (ShowModal() != ui::mrOk) return;

    // The criteria replace whatever stands between the two markers.
    const int where = ultimaLinhaCom(trabalho, kWhere);
    const int orderBy = ultimaLinhaCom(trabalho, kOrderBy);
    QStringList cauda;
    if (orderBy > 0) {
        cauda = trabalho.mid(orderBy);
        trabalho = trabalho.mid(0, orderBy);
    }
    if (where > 0 && where < trabalho.size()) trabalho = trabalho.mid(0, where);
    // A statement without the marker is filtered as a derived table: its own
    // WHERE (and an ORDER BY without its marker) stay inside.
    if (where < 0) {
        // The alias X is needed for the derived table, and the WHERE added later sees only the
        // columns it returns. The tail was taken off before, so a marked ORDER BY ends up outside.
        trabalho.prepend(QStringLiteral("SELECT * FROM ("));
        trabalho.append(QStringLiteral(") X"));
    }

    std::vector<ValorLigado> valores;
    // Stores a value and returns its mark for the SQL: the first gives :CRITERIO1, the next
    // :CRITERIO2. Typed values reach the statement only through these marks. They are numbered
    // across all rows, so a row with two values cannot clash with the next.
    auto marca = [&](const QVariant& v) {
        ValorLigado l{QStringLiteral("CRITERIO%1").arg(valores.size() + 1), v};
        valores.push_back(l);
        return QLatin1Char(':') + l.nome;
    };
    bool primeira = true;
    for (Q_Criterio.First(); !Q_Criterio.Eof(); Q_Criterio.Next()) {
        const QString conector = Q_Criterio.FieldByName(QStringLiteral("CONECTOR")).AsString().trimmed();
        const QString campo = Q_Criterio.FieldByName(QStringLiteral("CAMPO")).AsString().trimmed();
        const QString op = Q_Criterio.FieldByName(QStringLiteral("OPERADOR")).AsString().trimmed();
        QString v1 = Q_Criterio.FieldByName(QStringLiteral("VALOR1")).AsString().trimmed();
        const QString v2 = Q_Criterio.FieldByName(QStringLiteral("VALOR2")).AsString().trimmed();
        platform::db::Field* f = MTable.FindField(campo);
        // A field the query does not have counts as Unknown, and its value is then bound as text.
        const FieldType tipo = f ? f->DataType() : FieldType::Unknown;
        const bool like = op == QLatin1String("INICIADO") || op == QLatin1String("FINALIZADO") || op == QLatin1String("CONTENDO");
        // The wildcards become part of the bound value, not of the SQL, so the condition holds a
        // single mark as in the other cases.
        if (op == QLatin1String("INICIADO")) v1 = padraoLike(v1) + QLatin1Char('%');
        else if (op == QLatin1String("FINALIZADO")) v1 = QLatin1Char('%') + padraoLike(v1);
        else if (op == QLatin1String("CONTENDO")) v1 = QLatin1Char('%') + padraoLike(v1) + QLatin1Char('%');

        // The value by the field's class: a date-time field takes a date.
        bool dataInvalida = false;
        // Cannot leave Filtro by itself, so a bad date only sets dataInvalida, which is tested
        // once the row's condition is built. A decimal that does not parse is passed on as text.
        auto converte = [&](const QString& texto) -> QVariant {
            if (ehDataHora(tipo)) {
                const std::optional<QDate> d = platform::TryStrToDate(texto);
                if (!d) dataInvalida = true;
                return d ? QVariant(*d) : QVariant();
            }
            if (!like && ehFracionario(tipo)) {
                if (const std::optional<double> n = platform::TryStrToFloat(texto)) return *n;
            }
            return texto;
        };

        QString expr;
        if (op == QLatin1String("NULO")) {
            expr = campoSql(campo) + QStringLiteral(" IS NULL");
        } else if (op == QLatin1String("ENTRE")) {
            const QString a = marca(converte(v1));
            const QString b = marca(converte(v2));
            expr = campoSql(campo) + QStringLiteral(" BETWEEN ") + a + QStringLiteral(" AND ") + b;
        } else if (op == QLatin1String("DENTRO")) {
            QStringList itens;
            // The list is split at commas and each item gets its own mark: 10, 'A',,20 gives IN
            // (:CRITERIO1, :CRITERIO2, :CRITERIO3), the blank item being skipped.
            for (const QString& item : v1.split(QLatin1Char(','))) {
                const QString limpo = semAspas(item);
                if (!limpo.isEmpty()) itens << marca(converte(limpo));
            }
            expr = campoSql(campo) + QStringLiteral(" IN (") + itens.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else if (like) {
            expr = campoLike(campo, tipo) + QLatin1Char(' ') + kComparaTexto + QLatin1Char(' ') + marca(converte(v1));
        } else {
            static const QHash<QString, QString> sql = {
                {QStringLiteral("IGUAL"), QStringLiteral("=")},        {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
                {QStringLiteral("MAIOR"), QStringLiteral(">")},        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")},
                {QStringLiteral("MENOR"), QStringLiteral("<")},        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")},
            };
            // An operator not in the table, an empty one included, compares with =.
            expr = campoSql(campo) + QLatin1Char(' ') + sql.value(op, QStringLiteral("=")) + QLatin1Char(' ') + marca(converte(v1));
        }
        if (dataInvalida) {
            erro(QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
            return;
        }
        // The marker and the WHERE are written once, with the first row; with no rows neither is
        // added.
        if (primeira) trabalho << kWhere << QStringLiteral("WHERE ");
        // The first row's connector is ignored, and anything but OU joins with AND. The conditions
        // are not grouped, so SQL's own precedence applies: A, OU B, E C reads as A OR (B AND C).
        const QString ligacao = primeira ? QString() : (conector == QLatin1String("OU") ? QStringLiteral("OR") : QStringLiteral("AND"));
        trabalho << ligacao + QStringLiteral("  ") + expr;
        primeira = false;
    }

    bool abriu = false;
    try {
        QryTeste.Close();
        // The added condition has to open the WHERE itself when there are no criteria, and
        // continues it with AND when there are. The tail with the ORDER BY is not part of the
        // test.
        QryTeste.SQL().Assign(trabalho + QStringList{primeira ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0")});
        RestauraParametros(QryTeste, ParametersValues);
        // The criteria are bound after the saved parameters. MTable may still carry a CRITERIO1
        // from an earlier filtering, and the new value has to be the last one written.
        for (const ValorLigado& v : valores) liga(QryTeste, v);
        QryTeste.Open();
        QryTeste.Close();
        abriu = true;
    } catch (...) {
    }
    if (!abriu) {
        erro(QStringLiteral("Erro no Critério de Seleção!"));
        return;
    }
    // From here on the caller's query is changed, in the same order as the test: close, new text
    // with the tail back in place, saved parameters, criteria, open.
    MTable.Close();
    MTable.SQL().Assign(trabalho + cauda);
    RestauraParametros(MTable, ParametersValues);
    for (const ValorLigado& v : valores) liga(MTable, v);
    MTable.Open();
    OK = true;
}

void TF_FiltroGlobal2::B_OKClick(QObject* sender)
{
    (void)sender;
    // Takes the focus off the control in use before the dialog ends.
    SetActiveControl(nullptr);
    SetModalResult(ui::mrOk);
    if (!Modal()) Close();
}

void TF_FiltroGlobal2::B_CancelaClick(QObject* sender)
{
    (void)sender;
    SetModalResult(ui::mrCancel);
    if (!Modal()) Close();
}

// ---- the hooks of the list bases --------------------------------------------------

void RegistraDialogosFiltro()
{
    // Each call gets a new form, so nothing is kept from one filtering to the next except what the
    // caller passes in again through the request.
    RegistraFiltroGlobal([](Query& mainTable, const PedidoFiltro& pedido) {
        TF_FiltroGlobal* f = ui::Form::Create<TF_FiltroGlobal>();
        F_FiltroGlobal = f;
        // Frees the form on every way out, which matters in hidden mode, where passoOK throws for
        // a bad criterion. The pointer is cleared before the form goes, so it never refers to a
        // freed one.
        struct Libera {
            TF_FiltroGlobal* f;
            ~Libera()
            {
                F_FiltroGlobal = nullptr;
                f->Free();
            }
        } libera{f};
        // These have to be set before Filtro, which takes the memo's text as the one to restore
        // and the chosen order as the fields to leave out.
        f->SQL_MAINTABLE = pedido.SQL_MAINTABLE;
        f->MemoWhere->SetText(pedido.Criterio);
        f->CONDICAO_EXTRA = pedido.CondicaoExtra;
        f->SetOrdemSelecionada(pedido.Ordem);
        // The answer holds its own values, read from the form while it still exists; the form is
        // freed only when the function returns.
        RespostaFiltro r;
        r.SQL = f->Filtro(mainTable, pedido.Oculto);
        r.Parametros = f->ParametersValues;
        r.Criterio = f->MemoWhere->Text();
        r.Ordem = f->OrdemSelecionada();
        return r;
    });
    RegistraFiltroGlobal2([](Query& mainTable, DataSet& criterios, QWidget* owner) {
        TF_FiltroGlobal2* f = ui::Form::Create<TF_FiltroGlobal2>(owner);
        struct Libera {
            TF_FiltroGlobal2* f;
            ~Libera() { f->Free(); }
        } libera{f};
        // The dialog works on a copy of the caller's criteria. They are copied back only when the
        // filter was applied, so after a cancel or an error the caller's set still matches the
        // query it has.
        CopiaCriterios(f->Q_Criterio, criterios);
        f->Filtro(mainTable);
        if (f->OK) CopiaCriterios(criterios, f->Q_Criterio);
        return f->OK;
    });
}

} // namespace korva::framework
