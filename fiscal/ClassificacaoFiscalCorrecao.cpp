/*
 * Holds the steps shared by the correction screens: setting the marks of a cached list, running
 * one write in replication mode, and limiting a grid to its mark and suggestion cells. The marks
 * go through Edit and Post on the caller's list, while BlocoReplicacao works on the shared
 * Data_Base connection and takes care of the transaction around the caller's step.
 */
#include "fiscal/ClassificacaoFiscalCorrecao.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Edits.h"
#include "platform/ui/GridColumns.h"

#include <QTimer>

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
                // Whatever is neither M nor D inverts: a mark of 0 becomes 1 and any other value
                // becomes 0.
                const int novo = modo == u"M"_s ? 1 : modo == u"D"_s ? 0 : (atual == 0 ? 1 : 0);
                // Rows that already hold the wanted value are not posted again. A null mark is
                // written even so, which leaves a real 0 or 1 in it.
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
    // When the caller already has a transaction open, the step joins it, and commit or rollback is
    // left to the caller.
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        c.run(u"SELECT pkg_rpl.enable_replication_mode()"_s, {});
        passo();
        if (propria) base.Commit();
        desliga();
    } catch (...) {
        // The rollback comes before the switch-off, as a failed transaction accepts no further
        // statements. If the commit went through and only the switch-off failed, there is nothing
        // to roll back and the switch-off is tried once more.
        if (propria && base.InTransaction()) base.Rollback();
        try {
            desliga();
        } catch (...) {
            // The connection is gone: so is its replication mode.
        }
        throw;
    }
}

void PreparaGradeCorrecao(platform::ui::DBGrid* grade, db::Query& lista, const char* marca, const char* sugestao,
                          std::function<void()> sugere, std::function<void()> aposDigitar)
{
    namespace ui = platform::ui;
    QList<ui::GridColumn> colunas = grade->Columns();
    int coluna = -1, colunaSugestao = -1;
    for (int i = 0; i < colunas.size(); ++i) {
        const bool m = colunas[i].FieldName.compare(QLatin1String(marca), Qt::CaseInsensitive) == 0;
        const bool s = sugestao && colunas[i].FieldName.compare(QLatin1String(sugestao), Qt::CaseInsensitive) == 0;
        colunas[i].ReadOnly = !m && !s;
        colunas[i].SearchButton = s;
        if (m) coluna = i;
        if (s) colunaSugestao = i;
    }
    grade->SetColumns(colunas);
    grade->SetReadOnly(false);
    ui::CheckColumn(*grade, coluna, u"1"_s, u"0"_s);
    grade->OnSearch = [sugere](ui::DBGrid&, int) { sugere(); };
    // The cell has written its value when the posting runs.
    grade->OnValidate = [grade, &lista, colunaSugestao, aposDigitar](ui::DBGrid&, int c, const QVariant&) {
        // Without a suggestion column colunaSugestao stays -1, so edits count as plain changes and
        // are just posted.
        const bool digitada = c == colunaSugestao && aposDigitar;
        // A zero timer runs once control is back in the event loop. With the grid as its context,
        // the call is dropped if the grid is destroyed first.
        QTimer::singleShot(0, grade, [&lista, digitada, aposDigitar] {
            ui::guarded([&] {
                if (digitada) aposDigitar();
                else if (framework::Editando(lista)) lista.Post();
            });
        });
    };
}

} // namespace korva::fiscal
