#include "framework/EntryGrid.h"

#include "platform/core/InstallationSettings.h"

#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QEvent>
#include <QRegularExpression>

namespace korva::framework {

namespace {

// The pop-up menu's "Imprime" (and its Ctrl+P) goes with the print button: a
// list that hides the button prints from nowhere, and one that disables it
// prints from nowhere while it is so.
class ImprimeSegueBotao : public QObject {
public:
    ImprimeSegueBotao(QWidget* botao, QAction* item) : QObject(botao), botao_(botao), item_(item) { botao->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::HideToParent || t == QEvent::ShowToParent || t == QEvent::EnabledChange) segue();
        return false;
    }
    void segue() const
    {
        item_->setVisible(!botao_->isHidden());
        item_->setEnabled(botao_->isEnabled() && !botao_->isHidden());
    }

private:
    QWidget* botao_;
    QAction* item_;
};

} // namespace

using platform::db::DataSet;
using platform::db::FieldType;

namespace {

FiltroGlobalFn& filtroGlobal()
{
    static FiltroGlobalFn fn;
    return fn;
}

FiltroGlobal2Fn& filtroGlobal2()
{
    static FiltroGlobal2Fn fn;
    return fn;
}

ListagemFn& listagem()
{
    static ListagemFn fn;
    return fn;
}

// The classic comma text of a list: items with blanks, commas or quotes are
// quoted, with quotes doubled.
QString toCommaText(const QStringList& items)
{
    QStringList out;
    for (const QString& i : items) {
        if (i.contains(QLatin1Char(' ')) || i.contains(QLatin1Char(',')) || i.contains(QLatin1Char('"')))
            out << QLatin1Char('"') + QString(i).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        else
            out << i;
    }
    return out.join(QLatin1Char(','));
}

QStringList fromCommaText(const QString& text)
{
    QStringList out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && (text[i] == QLatin1Char(',') || text[i].isSpace())) ++i;
        if (i >= n) break;
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) { item += QLatin1Char('"'); i += 2; continue; }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != QLatin1Char(',')) item += text[i++];
            item = item.trimmed();
        }
        out << item;
    }
    return out;
}

void reopen(Query& q, const QStringList& lines)
{
    q.Close();
    q.SQL().Assign(lines);
    q.Open();
}

const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");
const QString kWhere = QStringLiteral("/* Clausula WHERE */");

// The last ordering marker at the given depth of parentheses (outside quotes
// and other comments), and where the parenthesis holding it closes (the
// text's end at depth 0); -1 when there is none.
struct Marcador {
    int inicio = -1;
    int fim = -1;
    int abre = -1; // the parenthesis that holds it (depth 1 and more)
};
Marcador marcadorNaProfundidade(const QString& text, int alvo)
{
    int depth = 0, aberto = -1;
    Marcador m;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const int end = int(text.indexOf(c, i + 1));
            if (end < 0) break;
            i = end;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            const int end = int(text.indexOf(u'\n', i + 2));
            if (end < 0) break;
            i = end;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            if (depth == alvo && QStringView(text).mid(i).startsWith(kOrderBy)) m = {i, -1, aberto};
            const int end = int(text.indexOf(QStringLiteral("*/"), i + 2));
            if (end < 0) break;
            i = end + 1;
        } else if (c == u'(') {
            if (++depth == alvo) aberto = i;
        } else if (c == u')') {
            if (depth == alvo && m.inicio >= 0 && m.fim < 0) m.fim = i;
            --depth;
        }
    }
    if (m.inicio >= 0 && m.fim < 0) m.fim = alvo == 0 ? n : -1;
    return m.fim < 0 ? Marcador{} : m;
}

// Where the statement's own ordering marker starts: the last one outside
// parentheses, quotes and other comments, or -1. A marker inside parentheses
// orders a statement a search wrapped (SELECT * FROM (...) X WHERE ...):
// cutting there lost the search and left the text unbalanced.
int marcadorDaOrdem(const QString& text)
{
    return marcadorNaProfundidade(text, 0).inicio;
}

// A statement about to be ordered as a whole loses the ordering of the
// statement it wraps (a search's SELECT * FROM (...) X): the server sorted
// those rows for nothing, and kept the inner statement from being read as
// one with the outer, by an index of the new order. Only that wrapping's
// (not a subquery's elsewhere, which an aggregate may read in order), and
// not when the rows the inner statement gives depend on its order (a limit,
// the first of each DISTINCT ON, ROWNUM) or it locks them.
QString semOrdemEnvolvida(const QString& text)
{
    static const QRegularExpression envolve(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s*\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch e = envolve.match(text);
    if (!e.hasMatch()) return text;
    const Marcador m = marcadorNaProfundidade(text, 1);
    if (m.inicio < 0 || m.abre != int(e.capturedEnd()) - 1) return text;
    static const QRegularExpression depende(QStringLiteral("\\b(limit|offset|fetch|for)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression emTudo(QStringLiteral("\\b(rownum|distinct\\s+on)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (depende.match(QStringView(text).mid(m.inicio, m.fim - m.inicio)).hasMatch() || emTudo.match(text).hasMatch())
        return text;
    return text.left(m.inicio) + text.mid(m.fim);
}

} // namespace

Query* QueryDaGrade(ui::DBGrid& grid)
{
    return grid.DataSource() ? dynamic_cast<Query*>(grid.DataSource()->dataSet()) : nullptr;
}

void ReordenaTexto(Query& q, const QString& orderLine)
{
    const QString text = q.SQL().Text();
    const int marker = marcadorDaOrdem(text);
    // The line break before the marker goes too: kept, each ordering would
    // add one, and every click would send the server a statement new to it.
    QString before = marker >= 0 ? semOrdemEnvolvida(text.left(marker))
                                 : QStringLiteral("SELECT * FROM (") + semOrdemEnvolvida(text) + QStringLiteral(") X");
    while (marker >= 0 && before.endsWith(QLatin1Char('\n'))) before.chop(1);
    reopen(q, {before, kOrderBy, orderLine});
}

void ReordenaLinhas(Query& q, const QString& orderLine, MarcadorWhere regra)
{
    QStringList lines = q.SQL().lines();
    int marker = -1;
    for (int i = int(lines.size()) - 1; i >= 0 && marker < 0; --i)
        if (lines[i].contains(kOrderBy)) marker = i;
    const bool addWhere = regra == MarcadorWhere::SemMarcadorOrderBy ? marker <= 0 : !q.SQL().Text().contains(kWhere);
    if (marker > 0) lines = lines.mid(0, marker);
    if (addWhere) lines << kWhere;
    lines << kOrderBy << orderLine;
    reopen(q, lines);
}

// ---- parameters and the filter's composition ----------------------------------

std::vector<ParametroSalvo> SalvaParametros(Query& q)
{
    std::vector<ParametroSalvo> out;
    for (int i = 0; i < q.ParamCount(); ++i) out.push_back({q.ParamAt(i).Name(), q.ParamAt(i).DataType(), q.ParamAt(i).Value()});
    return out;
}

void RestauraParametros(Query& q, const std::vector<ParametroSalvo>& params)
{
    for (const ParametroSalvo& p : params) {
        if (auto* target = q.ParamsList().FindParam(p.Nome)) {
            target->SetDataType(p.Tipo);
            target->SetValue(p.Valor);
        }
    }
}

QString CorrigeDescendente(const QString& commaText)
{
    QString s = commaText;
    static const QRegularExpression desc(QStringLiteral(" desc\""), QRegularExpression::CaseInsensitiveOption);
    s.replace(desc, QStringLiteral("\" desc"));
    return s;
}

FiltroComposto ComporFiltro(const QString& sqlMainTable, const QString& criterio, const QString& condicaoExtra,
                            const QStringList& ordem)
{
    const QString memo = criterio.trimmed();
    const QString extra = condicaoExtra.trimmed();
    QString condicao;
    if (!memo.isEmpty() && !extra.isEmpty()) condicao = QStringLiteral("(") + memo + QStringLiteral(") AND (") + extra + QStringLiteral(")");
    else if (!memo.isEmpty()) condicao = QStringLiteral("(") + memo + QStringLiteral(")");
    else if (!extra.isEmpty()) condicao = QStringLiteral("(") + extra + QStringLiteral(")");
    QString order;
    if (!ordem.isEmpty()) order = CorrigeDescendente(toCommaText(ordem).trimmed());

    const QString base = QStringLiteral("SELECT * FROM ( ") + sqlMainTable + QStringLiteral(") X");
    FiltroComposto out;
    out.TestCommand = base + (condicao.isEmpty() ? QStringLiteral(" where 1 = 0")
                                                 : QStringLiteral(" where ") + condicao.trimmed() + QStringLiteral(" and 1 = 0"));
    out.ResultCommand = base + (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao.trimmed());
    if (!order.isEmpty()) {
        const QString tail = kOrderBy + QStringLiteral(" order by ") + order;
        out.TestCommand += tail;
        out.ResultCommand += tail;
    }
    return out;
}

void RegistraFiltroGlobal(FiltroGlobalFn fn) { filtroGlobal() = std::move(fn); }
void RegistraFiltroGlobal2(FiltroGlobal2Fn fn) { filtroGlobal2() = std::move(fn); }
void RegistraListagem(ListagemFn fn) { listagem() = std::move(fn); }
bool ListagemDisponivel() { return bool(listagem()); }

namespace {
// Whether a composed statement is the one a list already runs: a search with
// another value composes the same text (the value is bound).
bool MesmoComando(const QString& composto, const QString& emUso)
{
    return composto.compare(emUso, Qt::CaseInsensitive) == 0;
}
} // namespace

RespostaFiltro ExecutaFiltroGlobal(Query& mainTable, const PedidoFiltro& pedido)
{
    if (!pedido.Oculto && filtroGlobal()) return filtroGlobal()(mainTable, pedido);
    // The OK step without the dialog: the criterion is tested before it is used.
    RespostaFiltro r;
    r.Parametros = SalvaParametros(mainTable);
    r.Criterio = pedido.Criterio;
    r.Ordem = pedido.Ordem;
    const FiltroComposto f = ComporFiltro(pedido.SQL_MAINTABLE, pedido.Criterio, pedido.CondicaoExtra, pedido.Ordem);
    // The text the list runs now was tested when it was applied (the test
    // reads no row, so it never reached the value).
    if (!(mainTable.Active() && MesmoComando(f.ResultCommand, mainTable.SQL().Text()))) {
        Query test(mainTable.DatabaseName);
        test.SQL().SetText(f.TestCommand);
        RestauraParametros(test, r.Parametros);
        test.Open();
        test.Close();
    }
    r.SQL = f.ResultCommand;
    return r;
}

void OrdenaPorColuna(ui::DBGrid& grid, int column)
{
    ui::HourGlass wait;
    platform::db::Field* f = grid.ColumnField(column);
    Query* q = QueryDaGrade(grid);
    if (!f || !q) return;
    ReordenaTexto(*q, QStringLiteral("ORDER BY \"") + f->FieldName() + QLatin1Char('"'));
}

void CopiaCriterios(DataSet& Destino, DataSet& Origem)
{
    Destino.Close();
    Destino.Open();
    if (!Origem.Active()) return;
    for (Origem.First(); !Origem.Eof(); Origem.Next()) {
        Destino.Append();
        for (int i = 0; i < Origem.FieldCount() && i < Destino.FieldCount(); ++i) Destino.Fields(i).SetValue(Origem.Fields(i).Value());
        Destino.Post();
    }
}

// ---- the common list base ---------------------------------------------------------

TF_EntryGridBase::TF_EntryGridBase(QWidget* owner, bool generation5) : TF_BaseForm(owner), generation5_(generation5)
{
    KeyPreview = true;
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    B_Novo = AddButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"), QStringLiteral("novo"));
    B_Altera = AddButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"),
                         QStringLiteral("altera"));
    B_Exclui = AddButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"),
                         QStringLiteral("exclui"));
    if (generation5) {
        B_Localiza = AddButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"), QStringLiteral("Localiza um registro"),
                               QStringLiteral("localiza"));
        B_Pesquisa_Principal = AddButton(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"), QString(),
                                         QStringLiteral("localiza"));
        B_Pesquisa_Principal->setVisible(false);
    }
    B_Filtro = AddButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"), QStringLiteral("filtro"));
    B_Print = AddButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório de conferência"),
                        QStringLiteral("imprime"));
    B_Sair = AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), QStringLiteral("sair"));
    B_Print->setEnabled(false);
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    B_Filtro->OnClick = [this](QObject* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](QObject* s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->AddItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("Insert"), this);
    Altera1 = PopupMenu1->AddItem(QStringLiteral("Altera1"), QStringLiteral("&Altera"), QStringLiteral("Alt+Enter"), this);
    Exclui1 = PopupMenu1->AddItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QStringLiteral("Ctrl+Del"), this);
    Filtro1 = PopupMenu1->AddItem(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QStringLiteral("Ctrl+F"), this);
    Imprime1 = PopupMenu1->AddItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QStringLiteral("Ctrl+P"), this);
    Sair1 = PopupMenu1->AddItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("Alt+F4"), this);
    Novo1->OnClick = [this](QObject*) { B_Novo->Click(); };
    Altera1->OnClick = [this](QObject*) { B_Altera->Click(); };
    Exclui1->OnClick = [this](QObject*) { B_Exclui->Click(); };
    Filtro1->OnClick = [this](QObject*) { B_Filtro->Click(); };
    Imprime1->OnClick = [this](QObject*) {
        if (!B_Print->isHidden() && B_Print->isEnabled()) B_Print->Click();
    };
    new ImprimeSegueBotao(B_Print, Imprime1);
    Sair1->OnClick = [this](QObject*) { B_Sair->Click(); };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
}

void TF_EntryGridBase::leDireitos()
{
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_EntryGridBase::FormDestroy()
{
    if (MainTable) MainTable->Close();
}

QString TF_EntryGridBase::tituloListagem() const
{
    return QStringLiteral("Listagem ") + Caption();
}

void TF_EntryGridBase::B_PrintClick(QObject* sender)
{
    (void)sender;
    if (!Grid || !listagem()) return;
    listagem()(*Grid, tituloListagem(), generation5_);
}

// ---- TF_EntryGrid2 -----------------------------------------------------------------

TF_EntryGrid2::TF_EntryGrid2(QWidget* owner) : TF_EntryGridBase(owner, false)
{
    setObjectName(QStringLiteral("F_EntryGrid2"));
    Permisses1 = PopupMenu1->AddItem(QStringLiteral("Permisses1"), QStringLiteral("Permissões"), QString(), this);
}

void TF_EntryGrid2::FormShow()
{
    if (!MainTableFiltro) MainTableFiltro = MainTable;
    SQL_INICIAL_Filtro = MainTableFiltro ? MainTableFiltro->SQL().Text() : QString();
    FormularioAtual = objectName();
    ui::ProcessMessages();
    leDireitos();
    B_Novo->setEnabled(!NO_Insert);
    B_Altera->SetCaption(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    if (MainTable) MainTable->Open();
}

void TF_EntryGrid2::FormDestroy()
{
    TF_EntryGridBase::FormDestroy();
    FormularioAtual.clear();
}

void TF_EntryGrid2::FormKeyPress(int& key)
{
    NavegaEnter(*this, key, {false, false, false, false});
}

void TF_EntryGrid2::filtra(bool oculto, const QString& condicaoExtra, const QString* valor)
{
    if (!MainTableFiltro) return;
    const QString kept = MainTableFiltro->SQL().Text();
    PedidoFiltro pedido;
    pedido.SQL_MAINTABLE = SQL_INICIAL_Filtro;
    pedido.Criterio = ULTIMO_CRITERIO_Filtro;
    pedido.CondicaoExtra = condicaoExtra;
    pedido.Ordem = fromCommaText(ULTIMO_ORDER_BY_Filtro);
    pedido.Oculto = oculto;
    // A new condition is checked with the new value, not the last search's
    // (a numeric comparison must not meet a LIKE pattern); a refused one keeps it.
    auto* p = valor ? MainTableFiltro->ParamsList().FindParam(QStringLiteral("VALOR_PESQUISA")) : nullptr;
    const QString antes = p ? p->AsString() : QString();
    if (p) p->SetAsString(*valor);
    RespostaFiltro r;
    try {
        r = ExecutaFiltroGlobal(*MainTableFiltro, pedido);
    } catch (...) {
        if (p) p->SetAsString(antes);
        throw;
    }
    if (MesmoComando(r.SQL, kept)) {
        // The same condition with another typed value: the list is not the same.
        if (!p || antes == *valor) return;
        ui::HourGlass wait;
        MainTableFiltro->Close();
        MainTableFiltro->Open();
        return;
    }
    ULTIMO_CRITERIO_Filtro = r.Criterio;
    ULTIMO_ORDER_BY_Filtro = toCommaText(r.Ordem);
    ui::HourGlass wait;
    MainTableFiltro->Close();
    // The criterion is the user's text: one statement or none, within the time allowed.
    MainTableFiltro->Prepared = true;
    MainTableFiltro->StatementTimeout = platform::InstallationSettings::current().filterTimeoutMs();
    MainTableFiltro->SQL().SetText(r.SQL);
    RestauraParametros(*MainTableFiltro, r.Parametros);
    if (valor) {
        // The new text's own parameter: the one above went with the old text.
        if (auto* novo = MainTableFiltro->ParamsList().FindParam(QStringLiteral("VALOR_PESQUISA"))) novo->SetAsString(*valor);
    }
    MainTableFiltro->Open();
}

void TF_EntryGrid2::B_FiltroClick(QObject* sender)
{
    (void)sender;
    filtra(false, ULTIMA_CONDICAO_EXTRA, nullptr);
}

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao, const QString& Valor)
{
    ULTIMA_CONDICAO_EXTRA = Condicao;
    filtra(true, Condicao, &Valor);
}

void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    if (!MainTable || !MainTable->UpdateObject()) return;
    platform::db::UpdateSQL& upd = *MainTable->UpdateObject();
    const QString keptModify = upd.ModifySQL().Text();
    struct Restore {
        platform::db::UpdateSQL& u;
        QString text;
        ~Restore()
        {
            u.ModifySQL().SetText(text);
            u.AllowNoRow(platform::db::UpdateKind::Modify, false);
        }
    } restore{upd, keptModify};
    Query q(MainTable->DatabaseName);
    q.SQL().Add(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" ) X"));
    q.SQL().Add(QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica"));
    for (int i = 0; i < q.ParamCount(); ++i) {
        platform::db::Param& p = q.ParamAt(i);
        if (p.Name().compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            platform::db::Field& key = MainTable->FieldByName(pChaveUnica);
            p.SetDataType(key.DataType());
            p.SetValue(key.Value());
        } else if (i < MainTable->ParamCount()) {
            p.SetDataType(MainTable->ParamAt(i).DataType());
            p.SetValue(MainTable->ParamAt(i).Value());
        }
    }
    q.Open();
    if (q.IsEmpty()) return;
    // Nothing is written: the row only takes the values the database has now.
    upd.ModifySQL().SetText(QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = 0"));
    upd.AllowNoRow(platform::db::UpdateKind::Modify); // the statement writes nothing on purpose
    MainTable->Edit();
    for (int i = 0; i < q.FieldCount() && i < MainTable->FieldCount(); ++i) {
        platform::db::Field& f = MainTable->Fields(i);
        const bool wasReadOnly = f.ReadOnly;
        f.ReadOnly = false;
        f.SetValue(q.Fields(i).Value());
        f.ReadOnly = wasReadOnly;
    }
    MainTable->Post();
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
}

void TF_EntryGrid2::OnCliqueTitulo(ui::DBGrid& grid, int column)
{
    ui::HourGlass wait;
    platform::db::Field* f = grid.ColumnField(column);
    Query* q = QueryDaGrade(grid);
    if (!f || !q) return;
    const QString text = q->SQL().Text();
    const QString quoted = QLatin1Char('"') + f->FieldName() + QLatin1Char('"');
    const QString direction = text.contains(QStringLiteral("ORDER BY ") + quoted + QStringLiteral(" ASC /* ORDER ASC */"))
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : QStringLiteral(" ASC /* ORDER ASC */");
    ReordenaTexto(*q, QStringLiteral("ORDER BY ") + quoted + direction);
    if (q == MainTableFiltro) ULTIMO_ORDER_BY_Filtro = quoted;
}

// ---- TF_EntryGrid5 -----------------------------------------------------------------

TF_EntryGrid5::TF_EntryGrid5(QWidget* owner)
    : TF_EntryGridBase(owner, true), MainTableQuery(QStringLiteral("Data_Base")), DS_MainTable(&MainTableQuery),
      siLang_F_EntryGrid5(this)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    MainTable = &MainTableQuery;
    MainTableQuery.Name = QStringLiteral("MainTable");
    MainTableQuery.SetCachedUpdates(true);
    MainTableQuery.SetUpdateObject(&UPD_MainTable);
    UPD_MainTable.Name = QStringLiteral("UPD_MainTable");
    DS_MainTable.Name = QStringLiteral("DS_MainTable");
    MainTableQuery.AfterOpen = [this](DataSet&) { Ativa_Desativa_Botoes(); };
    MainTableQuery.AfterPost = [this](DataSet&) { Ativa_Desativa_Botoes(); };
    MainTableQuery.AfterDelete = [this](DataSet&) { Ativa_Desativa_Botoes(); };

    Q_Criterio_Filtro2.Name = QStringLiteral("Q_Criterio_Filtro2");
    Q_Criterio_Filtro2.AddField(QStringLiteral("conector"), FieldType::String, 2);
    Q_Criterio_Filtro2.AddField(QStringLiteral("campo"), FieldType::String, 30);
    Q_Criterio_Filtro2.AddField(QStringLiteral("operador"), FieldType::String, 15);
    Q_Criterio_Filtro2.AddField(QStringLiteral("valor1"), FieldType::String, 40);
    Q_Criterio_Filtro2.AddField(QStringLiteral("valor2"), FieldType::String, 40);

    siLang_F_EntryGrid5.Name = QStringLiteral("siLang_F_EntryGrid5");
    siLang_F_EntryGrid5.AddString(QStringLiteral("IDS_0"), QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report"));
    siLang_F_EntryGrid5.AddCaption(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit"));
    siLang_F_EntryGrid5.AddCaption(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"), QStringLiteral("En&contra"),
                                   QStringLiteral("&Find"));
    siLang_F_EntryGrid5.AddCaption(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter"));
    siLang_F_EntryGrid5.AddCaption(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    if (B_Localiza) B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
}

QString TF_EntryGrid5::tituloListagem() const
{
    return siLang_F_EntryGrid5.String(QStringLiteral("IDS_0")) + Caption();
}

void TF_EntryGrid5::FormShow()
{
    siLang_F_EntryGrid5.Apply();
    FormularioAtual = objectName();
    Q_Criterio_Filtro2.Open();
    ui::ProcessMessages();
    leDireitos();
    MainTable->Open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(ui::CloseAction& action)
{
    (void)action;
    Q_Criterio_Filtro2.Close();
}

void TF_EntryGrid5::FormKeyPress(int& key)
{
    NavegaEnter(*this, key, {true, false, false, false});
}

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    const bool rows = MainTable && MainTable->Active() && !MainTable->IsEmpty();
    if (B_Altera->isVisible() || !isVisible()) B_Altera->setEnabled(rows);
    if (B_Print->isVisible() || !isVisible()) B_Print->setEnabled(rows);
    if (B_Exclui->isVisible() || !isVisible()) B_Exclui->setEnabled(rows && !NO_Delete);
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled() && !B_Print->isHidden());
}

void TF_EntryGrid5::B_FiltroClick(QObject* sender)
{
    (void)sender;
    if (!filtroGlobal2()) return;
    filtroGlobal2()(*MainTable, Q_Criterio_Filtro2, this);
}

void TF_EntryGrid5::B_LocalizaClick(QObject* sender)
{
    (void)sender;
    SetActiveControl(nullptr);
}

void TF_EntryGrid5::CliqueTitulo(ui::DBGrid& grid, int column)
{
    ui::HourGlass wait;
    platform::db::Field* f = grid.ColumnField(column);
    Query* q = QueryDaGrade(grid);
    if (!f || !q) return;
    ReordenaLinhas(*q, QStringLiteral("ORDER BY \"%1\"").arg(f->FieldName()), MarcadorWhere::SemMarcadorWhere);
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::DBGrid& grid, int column)
{
    ui::HourGlass wait;
    platform::db::Field* f = grid.ColumnField(column);
    Query* q = QueryDaGrade(grid);
    if (!f || !q) return;
    // The view's sort order of the column decides the direction.
    const QString prop = QStringLiteral("korva_sort_%1").arg(f->FieldName());
    const bool ascending = grid.property(prop.toUtf8().constData()).toBool();
    grid.setProperty(prop.toUtf8().constData(), !ascending);
    ReordenaLinhas(*q, QStringLiteral("ORDER BY \"%1\" %2").arg(f->FieldName(), ascending ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                   MarcadorWhere::SemMarcadorWhere);
}

} // namespace korva::framework
