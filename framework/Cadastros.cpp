/*
 * Keeps one table of registers, each with a class name, title and factory, and opens them by name:
 * RegistraCadastro fills it, ProcuraCadastro reads it, and AbreCadastro calls the factory and
 * shows the form. TF_Cadastro is the list a register can build on; its FormCreate makes the record
 * dialog that the new, alter and delete commands then use, and FormDestroy frees it.
 */
#include "framework/Cadastros.h"

#include "framework/Controles.h"
#include "platform/core/Error.h"

#include <algorithm>
#include <map>

namespace korva::framework {

namespace ui = platform::ui;

namespace {

std::map<QString, Cadastro>& registro()
{
    // A local static is built on first use, so registrations run by constants in other source
    // files find it ready whatever their initialisation order.
    static std::map<QString, Cadastro> r;
    return r;
}

// " tf_lista " and "TF_Lista" both become "TF_LISTA", so case and outer spaces do not matter.
QString chave(const QString& classe) { return classe.trimmed().toUpper(); }

} // namespace

bool RegistraCadastro(const QString& classe, const QString& titulo, FabricaCadastro cria)
{
    registro()[chave(classe)] = Cadastro{classe, titulo, std::move(cria)};
    return true;
}

const Cadastro* ProcuraCadastro(const QString& classe)
{
    const auto it = registro().find(chave(classe));
    // Points into the map: registering other classes leaves it valid, and registering the same
    // class again changes what it points to.
    return it == registro().end() ? nullptr : &it->second;
}

std::vector<Cadastro> Cadastros()
{
    std::vector<Cadastro> todos;
    for (const auto& [k, c] : registro()) todos.push_back(c);
    std::sort(todos.begin(), todos.end(), [](const Cadastro& a, const Cadastro& b) {
        return QString::localeAwareCompare(a.titulo, b.titulo) < 0;
    });
    return todos;
}

int AbreCadastro(const QString& classe, bool modal, QWidget* dono)
{
    const Cadastro* c = ProcuraCadastro(classe);
    if (!c) throw platform::Error(QStringLiteral("O cadastro %1 ainda não está disponível").arg(classe));
    ui::Form* f = c->cria(dono);
    if (modal) {
        ui::FreeAtExit libera(f);
        return f->ShowModal();
    }
    f->FreeOnClose = true;
    f->Show();
    return ui::mrNone;
}

void LigaCadastro(ui::SpeedButton* botao, const QString& classe)
{
    const Cadastro* c = ProcuraCadastro(classe);
    botao->setEnabled(c != nullptr);
    if (!c) {
        MantemDesabilitado(botao);
        const QString hint = botao->Hint().isEmpty() ? classe : botao->Hint();
        botao->SetHint(hint + QStringLiteral(" (ainda não disponível)"));
        return;
    }
    // The class is looked up again at each click, but the enabled state is settled once, when the
    // button is tied.
    botao->OnClick = [classe](QObject*) { AbreCadastro(classe, true); };
}

QString ListaCadastros()
{
    QString lista;
    for (const Cadastro& c : Cadastros()) lista += c.classe + QLatin1Char('\t') + c.titulo + QLatin1Char('\n');
    return lista;
}

// ---- a register's list ----------------------------------------------------------

namespace {

// The list's watch on its rows, gone with the form.
struct Imprimivel : QObject {
    using QObject::QObject;
    platform::db::CallbackLink link;
};

} // namespace

// Only binds the references: a query and source that are the descendant's own members are
// constructed after this base, so they must not be used here.
TF_Cadastro::TF_Cadastro(QWidget* owner, platform::db::Query& tabela, platform::db::DataSource& fonte)
    : TF_EntryGrid2(owner), tabela_(tabela), fonte_(fonte)
{
}

ui::DBGrid* TF_Cadastro::Grade(const char* nome, std::initializer_list<ui::GridColumn> colunas)
{
    auto* g = new ui::DBGrid(Client());
    g->setObjectName(QString::fromLatin1(nome));
    g->SetReadOnly(true);
    g->SetDataSource(&fonte_);
    g->SetColumns(QList<ui::GridColumn>(colunas.begin(), colunas.end()));
    g->OnTitleClick = [this](ui::DBGrid& grade, int coluna) { OnCliqueTitulo(grade, coluna); };
    g->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    ClientLayout()->addWidget(g, 1);
    Grid = g;
    return g;
}

void TF_Cadastro::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    MainTable = &tabela_;
    if (CriaRegistro) Registro = CriaRegistro();
    // "Imprime" prints the list while it has rows, as every register's list does.
    auto* imprimivel = new Imprimivel(this);
    imprimivel->link.OnEvent = [this](platform::db::DataEvent e, platform::db::Field*) {
        if (e == platform::db::DataEvent::ActiveChange || e == platform::db::DataEvent::DataSetChange) {
            B_Print->setEnabled(temLinha());
            // isHidden, not isVisible: before the form is shown, isVisible is false even for a
            // button that was not hidden.
            Imprime1->setEnabled(B_Print->isEnabled() && !B_Print->isHidden());
        }
    };
    imprimivel->link.SetDataSource(&fonte_);
    // Called once by hand so the starting state is right even if the tie itself sent no event.
    imprimivel->link.OnEvent(platform::db::DataEvent::DataSetChange, nullptr);
}

void TF_Cadastro::FormDestroy()
{
    TF_EntryGrid2::FormDestroy();
    if (Registro) Registro->Free();
    Registro = nullptr;
}

void TF_Cadastro::B_NovoClick(QObject*) { Registro->NovoRegistro(tabela_); }

void TF_Cadastro::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    // Checked after the inherited step; a closed or empty table opens no dialog.
    if (temLinha()) Registro->AlteraRegistro(tabela_);
}

void TF_Cadastro::B_ExcluiClick(QObject* sender)
{
    TF_EntryGrid2::B_ExcluiClick(sender);
    if (temLinha()) Registro->ExcluiRegistro(tabela_);
}

} // namespace korva::framework
