#include "fiscal/ClassificacaoFiscalCorrecao.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Edits.h"

using namespace Qt::StringLiterals;

namespace korva::fiscal {

namespace db = platform::db;

void MarcaRegistros(QWidget* sobre, db::Query& lista, const char* campo, const QString& modo)
{
    if (!lista.Active()) return;
    lista.First();
    lista.DisableControls();
    try {
        platform::ui::WaitPanel::Run(sobre, u"Aguarde!! "_s, lista.RecordCount(), [&](platform::ui::WaitPanel& painel) {
            int feitos = 0;
            for (lista.First(); !lista.Eof(); lista.Next()) {
                db::Field& f = framework::Campo(lista, campo);
                const int atual = f.AsInteger();
                const int novo = modo == u"M"_s ? 1 : modo == u"D"_s ? 0 : (atual == 0 ? 1 : 0);
                if (atual != novo || f.IsNull()) {
                    lista.Edit();
                    f.SetAsInteger(novo);
                    lista.Post();
                }
                painel.Progress(++feitos);
            }
        });
    } catch (...) {
        lista.EnableControls();
        throw;
    }
    lista.EnableControls();
    lista.First();
}

void BlocoReplicacao(const std::function<void()>& passo)
{
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    db::Connection& c = base.connection();
    const auto desliga = [&c] { c.run(u"SELECT pkg_rpl.disable_replication_mode()"_s, {}); };
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        c.run(u"SELECT pkg_rpl.enable_replication_mode()"_s, {});
        passo();
        if (propria) base.Commit();
        desliga();
    } catch (...) {
        if (propria && base.InTransaction()) base.Rollback();
        try {
            desliga();
        } catch (...) {
            // The connection is gone: so is its replication mode.
        }
        throw;
    }
}

void AlternaMarca(db::Query& lista, const char* campo)
{
    if (!lista.Active() || lista.IsEmpty()) return;
    db::Field& f = framework::Campo(lista, campo);
    const int novo = f.AsInteger() == 1 ? 0 : 1;
    if (!framework::Editando(lista)) lista.Edit();
    f.SetAsInteger(novo);
    lista.Post();
}

void LigaMarcaNaGrade(platform::ui::DBGrid* grade, db::Query& lista, const char* campo)
{
    grade->SetReadOnly(true);
    grade->OnDblClick = [&lista, campo](QObject*) { AlternaMarca(lista, campo); };
    grade->OnKeyDown = [&lista, campo](platform::ui::DBGrid&, int& key) {
        if (key == Qt::Key_Space) {
            key = 0;
            AlternaMarca(lista, campo);
        }
    };
    grade->setToolTip(u"Duplo clique ou espaço marca e desmarca a linha"_s);
}

} // namespace korva::fiscal
