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
    static std::map<QString, Cadastro> r;
    return r;
}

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
    botao->OnClick = [classe](QObject*) { AbreCadastro(classe, true); };
}

QString ListaCadastros()
{
    QString lista;
    for (const Cadastro& c : Cadastros()) lista += c.classe + QLatin1Char('\t') + c.titulo + QLatin1Char('\n');
    return lista;
}

} // namespace korva::framework
