// The customer form of a head office with 5 000 branches and 2 000 block-history
// rows: opening it (target < 1 s) and a keystroke in one of its fields (target
// < 30 ms), through the form itself, over the partner hub. The data goes into a
// copy of the given database, dropped at the end.
//   korva-bench-clientes [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "framework/Tela.h"
#include "module/Library.h"
#include "partners/customers/Entidade2Cliente.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

using namespace korva;

namespace {

// Measures the customer form in two stages on the head office, partner 1. First the form is
// created, shown and freed seven times, with the row counts checked against these constants. Then
// one more form stays open while synthetic key events type a text into two of its edits, one event
// pair per character, and the focus is moved away to time what leaving the edit costs. The edits
// are cancelled at the end, so the typed values are not posted by this program.
const int kFiliais = 5000;
// Both constants repeat numbers written as literals in the SQL below, 5001 partners (the head
// office and its branches) and 2000 history rows; change them together.
const int kBloqueios = 2000;

// Partner 1 is the head office, and all 5 001 customers carry its number in cgc_matriz, itself
// included; the form lists the other 5 000. The number is built from g: g = 1 gives
// 90.000.001/0002-00 and g = 5001 gives 90.005.001/5002-00, so no two are equal. The history
// belongs to customer 70001, the head office's code (70000 + 1), with odd rows as 'B' and even
// rows as 'D'.
const char* const Dados = R"SQL(
insert into korva.config_korva select where not exists (select 1 from korva.config_korva);
insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico') on conflict do nothing;
insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, aprovacao, ativa,
                                cep, cidade, uf, data_cadastro)
  select g, 70000 + g, 'SUPERMERCADOS REDE BENCH LTDA - LOJA ' || g, 'REDE BENCH ' || g, 'J',
         '90.' || lpad((g / 1000)::text, 3, '0') || '.' || lpad((g % 1000)::text, 3, '0') || '/' || lpad((g + 1)::text, 4, '0') || '-00',
         'S', 1, '78005-000', 'CUIABÁ', 'MT', date '2026-01-10'
    from generate_series(1, 5001) g;
insert into korva_fin.cliente (codigo_cliente, id_entidade, tipo_pessoa, razao_social, nome_fantazia, cgc, cgc_matriz,
                               sequencial_situacao_cliente, origem, cep, cidade, uf, cep_cobranca, cidade_cobranca, uf_cobranca)
  select e.codigo_entidade, e.id_entidade, 'J', e.nome, e.fantasia, e.cpf_cnpj,
         (select cpf_cnpj from korva_ven.entidade where id_entidade = 1), 1, 'C', e.cep, e.cidade, e.uf, e.cep, e.cidade, e.uf
    from korva_ven.entidade e where e.id_entidade between 1 and 5001;
insert into korva_fin.historico_bloqueio_cliente (id_historico_bloqueio, data, motivo, tipo, codigo_cliente, usuario, tipo_motivo)
  select g, timestamp '2020-01-01' + g * interval '1 day', case when g % 2 = 0 then 'DESBLOQUEIO MANUAL' else 'ATRASO NO PAGAMENTO' end,
         case when g % 2 = 0 then 'D' else 'B' end, 70001, 'comprador', 1
    from generate_series(1, 2000) g;
-- The user may change the head-office CNPJ.
insert into korva_ven.setup_entidade values (1, upper(current_user));
insert into korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, altera_cnpj_matriz)
  select 1, id_tipo_entidade, 1 from korva_ven.tipo_entidade;
)SQL";

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    // Must precede QApplication, which reads the variable during construction; an explicit setting
    // is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_clientes");

    auto [admin, c] = bench::carregaCopia(origem, copia, Dados);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    module::LibraryLoad();
    module::DBSync(c.get());
    {
        auto* hub = platform::ui::Form::Create<partners::TF_Entidade2_Detalhe>();
        hub->PreparaDetalhe(1, false);
        hub->Show();
        QApplication::processEvents();
        // Declared outside the lambda because the form, and its datasets with it, is gone when a
        // run ends. They hold the counts of the last run.
        int filiais = 0, bloqueios = 0;
        // Cancelling, freeing and the last round of events are inside the timing too, so the
        // figure is slightly more than the opening alone.
        const auto abre = bench::mede(7, [&] {
            auto* f = platform::ui::Form::Create<partners::TF_Entidade2_Cliente>(nullptr);
            f->Show();
            QApplication::processEvents();
            filiais = f->qryFilial.RecordCount();
            bloqueios = f->Q_Bloqueio.RecordCount();
            f->qryCliente.Cancel();
            f->Free();
            QApplication::processEvents();
        });
        std::printf("open on %d branches and %d block rows: %.1f ms (median of 7, fastest %.1f ms; target < 1 s)%s\n", filiais,
                    bloqueios, abre.mediana, abre.menor, bench::marca(abre.mediana, 1000));
        // A wrong row count means the time was taken on other data than intended. It is reported,
        // but the run goes on.
        if (filiais != kFiliais || bloqueios != kBloqueios) std::printf("  (expected %d and %d rows)\n", kFiliais, kBloqueios);

        auto* f = platform::ui::Form::Create<partners::TF_Entidade2_Cliente>(nullptr);
        f->Show();
        QApplication::processEvents();
        // One key into an edit of the form, as the keyboard sends it.
        auto tecla = [](QWidget* w, QChar ch) {
            // Qt's key codes for digits, capitals and space equal their ASCII codes, so the offset
            // works for the texts used here: 'M' gives Key_A + 12 = Key_M, and a space gives 0x41
            // + 0x20 - 0x41 = Key_Space. Lower-case letters would give wrong codes, so keep the
            // texts in capitals.
            const int key = ch.isDigit() ? Qt::Key_0 + (ch.unicode() - u'0') : Qt::Key_A + (ch.unicode() - u'A');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            // sendEvent delivers straight to the widget and returns once it is handled, so the
            // handler's work falls within the measured time; processEvents then adds the repaints
            // and queued work it caused.
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
            QApplication::processEvents();
        };
        // edit is the Qt object name looked up in the form, coluna the dataset column printed
        // afterwards, and texto what is typed.
        struct Digitado {
            const char* edit;
            const char* coluna;
            QString texto;
        };
        // The contact, and another head-office CNPJ (of nobody: the branches list empties when the edit is left).
        const Digitado campos[] = {{"dbeContato", "CONTATO", QStringLiteral("MARIA APARECIDA DOS SANTOS SOUZA LIMA")},
                                {"dbeCgcMatriz", "CGC_MATRIZ", QStringLiteral("11222333000181")}};
        for (const Digitado& digitado : campos) {
            auto* e = f->findChild<QLineEdit*>(QString::fromLatin1(digitado.edit));
            // Focus is moved and settled before the timing starts, otherwise the first key would
            // pay for it.
            f->PageControl1->FocusControl(e);
            QApplication::processEvents();
            // With the old content selected, the first key replaces it and the rest append.
            e->selectAll();
            int i = 0;
            double maior = 0;
            // One run per character, 37 for the contact and 14 for the CNPJ. The body advances i
            // itself, so it must run exactly as often as the text has characters, or at(i++) would
            // go past the end.
            const auto t = bench::mede(int(digitado.texto.size()), [&] {
                QElapsedTimer um;
                um.start();
                tecla(e, digitado.texto.at(i++));
                // Keeps the slowest key in milliseconds, because a single long stall would not
                // show in the median.
                maior = std::max(maior, double(um.nsecsElapsed()) / 1e6);
            });
            QElapsedTimer sai;
            sai.start();
            // Moving to a third edit makes the current one lose focus, which sets off the work
            // done on leaving it; that is timed apart from the keys.
            f->PageControl1->FocusControl(f->findChild<QLineEdit*>(QStringLiteral("dbeCargoContato")));
            QApplication::processEvents();
            const double saida = double(sai.nsecsElapsed()) / 1e6;
            // The column is read back from the dataset, so the line also shows whether the typed
            // text arrived there and how many branches the form lists after it.
            std::printf("a keystroke in %s: %.2f ms (median of %lld, slowest %.2f ms; target < 30 ms); leaving it %.1f ms;"
                        " %s now \"%s\", %d branches listed%s\n",
                        digitado.edit, t.mediana, qlonglong(digitado.texto.size()), maior, saida, digitado.coluna,
                        qPrintable(framework::Campo(f->qryCliente, digitado.coluna).AsString()), f->qryFilial.RecordCount(),
                        bench::marca(t.mediana, 30));
        }
        // Throws away the typed contact and CNPJ before the form is freed.
        f->qryCliente.Cancel();
        f->Free();
        hub->Free();
    }
    module::LibraryExit();
    // The copy can only be dropped once its own session is closed, and the module, which holds the
    // raw pointer, has to be shut down before that.
    c.reset();
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
