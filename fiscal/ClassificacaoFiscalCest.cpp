/*
 * Reads a work list of classifications through a database function, lets the user tick rows and
 * change their suggested CEST, and writes the ticked suggestions to
 * KORVA_FIS.CLASSIFICACAO_FISCAL. Everything done in the grid stays in the cached rows of
 * Q_Cest_Divergente; AplicaCorrecao alone writes to the table, and it does so with its own UPDATE.
 * ListaCestDivergente fills the list on activation and again after every correction run, and it
 * also decides whether B_Aplicar is enabled. The grid editing, the marking loop and the
 * replication mode come from the helpers shared with the NCM screen.
 */
#include "fiscal/ClassificacaoFiscalCest.h"

#include "fiscal/ClassificacaoFiscalCorrecao.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;

namespace {

// The CEST codes allowed for an NCM, as the classification form offers them.
const QString kCestPermitidos =
    u"SELECT C.CODIGO_CEST \"Código CEST\", SUBSTR(C.DESCRICAO, 1, 60) \"Descririção CEST\", P.CODIGO_NCM \"NCM\"\n"
     "  FROM KORVA_FIS.CEST C JOIN KORVA_FIS.CEST_NCM_PERMITIDO P ON P.ID_CEST = C.ID_CEST\n"
     " WHERE COALESCE(P.NCM_INICIADO_POR, 0) = 0 AND KORVA.SO_NUMERO(P.CODIGO_NCM) = KORVA.SO_NUMERO(:NCM)\n"
     "UNION\n"
     "SELECT SUBSTR(C.CODIGO_CEST, 1, 9), SUBSTR(C.DESCRICAO, 1, 60), P.CODIGO_NCM\n"
     "  FROM KORVA_FIS.CEST C JOIN KORVA_FIS.CEST_NCM_PERMITIDO P ON P.ID_CEST = C.ID_CEST\n"
     " WHERE P.NCM_INICIADO_POR = 1 AND KORVA.SO_NUMERO(:NCM) LIKE KORVA.SO_NUMERO(P.CODIGO_NCM) || '%'"_s;

} // namespace

TF_Classificacao_Fiscal_CEST::TF_Classificacao_Fiscal_CEST(QWidget* owner)
    : TFilter(owner), Q_Cest_Divergente(u"Data_Base"_s), DS_Cest_Divergente(&Q_Cest_Divergente)
{
    setObjectName(u"F_Classificacao_Fiscal_CEST"_s);
    SetCaption(u"Código CEST Divergente"_s);
    Q_Cest_Divergente.Name = u"Q_Cest_Divergente"_s;
    Q_Cest_Divergente.SQL().SetText(u"SELECT * FROM pkg_cest_ncm_permitido.ppl_cest_divergente(:p_codigo_ncm, :p_listar_todos)"_s);
    // The rows come from a function, not a table, so cached updates and the statement-less
    // UpdateSQL1 are what let Edit and Post work on them without sending anything to the database.
    Q_Cest_Divergente.SetCachedUpdates(true);
    Q_Cest_Divergente.SetUpdateObject(&UpdateSQL1);
    Q_Cest_Divergente.AfterOpen = [](db::DataSet& q) {
        Campo(q, "ATUALIZA").OnGetText = [](db::Field& f, QString& texto, bool exibicao) {
            // Only the shown text: the tick cell reads the value.
            if (exibicao) texto = f.AsInteger() == 1 ? u"Marcado"_s : u"Desmarcado"_s;
        };
    };
    B_OK->setVisible(false);
    B_Cancela->SetCaption(u"&Sair"_s);
    B_Aplicar = AddButton(u"B_Aplicar"_s, u"&Aplicar Correção"_s, u"Substituir CEST incorreto pelo CEST Sugerido"_s, u"executa"_s);
    B_Sugerir = AddButton(u"B_Sugerir"_s, u"CEST Sugerido"_s, u"F3 Pesquisa os CEST permitidos para o NCM da linha"_s, u"localiza"_s);
    B_Marcar = AddButton(u"B_Marcar"_s, u"Marcar todas"_s, {}, u"selecionatodos"_s);
    B_Desmarcar = AddButton(u"B_Desmarcar"_s, u"Desmarcar todas"_s, {}, u"desmarcatodos"_s);
    B_Inverter = AddButton(u"B_Inverter"_s, u"Inverter"_s, {}, u"inverte"_s);
    B_Aplicar->OnClick = [this](QObject*) { AplicaCorrecao(); };
    // An empty answer means nothing was chosen, and the row keeps its suggestion. The row may
    // already be in edit mode when F3 is pressed, so Edit is called only when needed; Post then
    // keeps the new code in the local row.
    B_Sugerir->OnClick = [this](QObject*) {
        const QString cest = SugereCest();
        if (cest.isEmpty()) return;
        if (!Editando(Q_Cest_Divergente)) Q_Cest_Divergente.Edit();
        Campo(Q_Cest_Divergente, "CODIGO_CEST_SUGERIDO").SetAsString(cest);
        Q_Cest_Divergente.Post();
    };
    B_Marcar->OnClick = [this](QObject*) { MarcaRegistrosCest(u"M"_s); };
    B_Desmarcar->OnClick = [this](QObject*) { MarcaRegistrosCest(u"D"_s); };
    B_Inverter->OnClick = [this](QObject*) { MarcaRegistrosCest(u"I"_s); };

    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_Cest_Divergente);
    DBGrid1->SetColumns({{u"ID_CLASSIFICACAO_FISCAL"_s, u"Código"_s, 70},
                         {u"CODIGO_CLASSIFICACAO"_s, u"Classificação"_s, 90},
                         {u"CODIGO_NCM"_s, u"NCM"_s, 90},
                         {u"DESCRICAO"_s, u"Descrição"_s, 320},
                         {u"CODIGO_CEST_ATUAL"_s, u"Código CEST"_s, 90},
                         {u"CODIGO_CEST_SUGERIDO"_s, u"CEST Sugerido"_s, 100},
                         {u"ATUALIZA"_s, u"Aplicar"_s, 90}});
    // Must follow SetColumns, because the helper reads the columns back and looks the two editable
    // ones up by name: here ATUALIZA at index 6 and CODIGO_CEST_SUGERIDO at index 5. No typing
    // callback is given, so a typed suggestion is simply posted as it stands.
    PreparaGradeCorrecao(DBGrid1, Q_Cest_Divergente, "ATUALIZA", "CODIGO_CEST_SUGERIDO", [this] { B_Sugerir->Click(); });
    ClientLayout()->addWidget(DBGrid1, 1);
    resize(900, 480);
}

bool TF_Classificacao_Fiscal_CEST::ListaCestDivergente()
{
    // Disabled before the read and enabled again only if rows came back. If Open throws, the
    // button stays disabled and AplicaCorrecao returns at its first test.
    B_Aplicar->setEnabled(false);
    ui::WaitPanel::Run(this, u"Aguarde!! "_s, 0, [this](ui::WaitPanel&) {
        Q_Cest_Divergente.Close();
        Q_Cest_Divergente.ParamByName(u"p_codigo_ncm"_s).SetValue(u"0"_s);
        Q_Cest_Divergente.ParamByName(u"p_listar_todos"_s).SetValue(0);
        Q_Cest_Divergente.Open();
    });
    const bool tem = !Q_Cest_Divergente.IsEmpty();
    B_Aplicar->setEnabled(tem);
    return tem;
}

void TF_Classificacao_Fiscal_CEST::FormActivate()
{
    TFilter::FormActivate();
    // Lets the window paint before the wait panel takes over; user input is held back so that no
    // click reaches a button while the list is still unread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Only this path closes the screen on an empty list. AplicaCorrecao ignores the result, so
    // correcting the last row leaves the screen open with B_Aplicar disabled.
    if (!ListaCestDivergente()) {
        ui::Dialogs::MessageDlg(u"Não encontrado NCM com CEST divergente!"_s, ui::MsgDlgType::Information, ui::mbOK);
        Close();
    }
}

QString TF_Classificacao_Fiscal_CEST::PesquisaCest(const QString& sql)
{
    const QVariant v = PesquisaCodigo5(sql, 1, 2, Operador::Contendo);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

QString TF_Classificacao_Fiscal_CEST::SugereCest()
{
    if (!Q_Cest_Divergente.Active() || Q_Cest_Divergente.IsEmpty()) return {};
    // This search takes no parameters: the NCM goes in as its digits only.
    QString digitos;
    // Keeping only 0 to 9 turns 8471.30.12 into 84713012 and also keeps quotes out of the SQL
    // text. The replace below fills both places where kCestPermitidos names the NCM: the exact
    // match and the prefix match, where a permitted 8471 accepts 84713012.
    for (QChar c : Campo(Q_Cest_Divergente, "CODIGO_NCM").AsString())
        if (c >= u'0' && c <= u'9') digitos += c;
    return PesquisaCest(QString(kCestPermitidos).replace(u":NCM"_s, u"'"_s + digitos + u"'"_s));
}

void TF_Classificacao_Fiscal_CEST::MarcaRegistrosCest(const QString& modo)
{
    MarcaRegistros(this, Q_Cest_Divergente, "ATUALIZA", modo);
}

void TF_Classificacao_Fiscal_CEST::AplicaCorrecao()
{
    if (!B_Aplicar->isEnabled()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja Aplicar as Correções dos registros?"_s, ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo)
        != ui::mrYes)
        return;
    db::Query& q = Q_Cest_Divergente;
    // A tick or suggestion still being edited must be in the row before the loop moves through the
    // list and reads it.
    if (Editando(q)) q.Post();
    auto recarrega = [this] { ListaCestDivergente(); };
    try {
        // The bar counts rows visited, not rows corrected: with 40 rows and 3 marked it still runs
        // to 40.
        ui::WaitPanel::Run(this, u"Aguarde!! "_s, q.RecordCount(), [&](ui::WaitPanel& painel) {
            int feitos = 0;
            for (q.First(); !q.Eof(); q.Next()) {
                if (Campo(q, "ATUALIZA").AsInteger() == 1) {
                    const QVariant id = Valor(q, "ID_CLASSIFICACAO_FISCAL");
                    // A marked row without a suggestion writes an empty CEST: none is allowed for its NCM.
                    const QVariant cest = Valor(q, "CODIGO_CEST_SUGERIDO");
                    // One block per row, so with no transaction already open each row commits by
                    // itself. If the third marked row fails, the first two stay corrected and the
                    // rest are not tried. An empty suggestion goes in as NULL, not as an empty
                    // text.
                    BlocoReplicacao([&] {
                        db::Database::Get(u"Data_Base"_s)
                            .connection()
                            .run(u"UPDATE KORVA_FIS.CLASSIFICACAO_FISCAL SET CODIGO_CEST = $2 WHERE ID_CLASSIFICACAO_FISCAL = $1"_s,
                                 {id, cest.toString().isEmpty() ? QVariant() : cest});
                    });
                }
                painel.Progress(++feitos);
            }
        });
    } catch (...) {
        ui::Dialogs::MessageDlg(u"Erro ao efetuaar correções! Aguarde uns Minutos para Atualização dos Dados"_s,
                                ui::MsgDlgType::Warning, ui::mbOK);
        // Rows before the failing one may already be written, so the list is read again before the
        // error goes on; otherwise it would still show them as divergent.
        recarrega();
        throw;
    }
    ui::Dialogs::MessageDlg(u"Processo Concluido! Aguarde uns Minutos para Atualização dos Dados"_s, ui::MsgDlgType::Information,
                            ui::mbOK);
    recarrega();
}

void TF_Classificacao_Fiscal_CEST::B_CancelaClick(QObject*)
{
    // Drops the half-edited row before closing. Rows already posted locally need no undoing, since
    // they never reached the database.
    if (Editando(Q_Cest_Divergente)) Q_Cest_Divergente.Cancel();
    Close();
}

} // namespace korva::fiscal
