/*
 * Brings the stored fiscal classifications, and the materials and products that use them, into
 * line with the NCM table fetched from a web service. On activation the stored copy of that table
 * is refreshed, then two lists are opened: Q_Divergente compares the classifications with the
 * copy, and Q_Expirado finds materials and products whose classification has run out. Rows are
 * ticked in APLICAR, a column that exists only in the result sets, and B_Aplicar runs the
 * correction of the page shown. The classifications come first, since their dates decide what the
 * expired list contains. After a correction, finished or failed, both lists are read again.
 */
#include "fiscal/ClassificacaoFiscalAtualizaNcm.h"
#include "framework/Rotinas.h"

#include "fiscal/ClassificacaoFiscalCorrecao.h"
#include "fiscal/NcmWebService.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <QApplication>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

namespace {

// Takes the column by value and returns it with its band set, so a banded column can be written
// inline in the SetColumns lists.
ui::GridColumn banda(ui::GridColumn c, const QString& nome)
{
    c.Band = nome;
    return c;
}

} // namespace

using namespace framework;

namespace {

// "Incluir" rows are open NCMs of the web copy that no classification holds, plain or formatted.
// "Atualizar" rows match on either form and differ in a date; a start missing on one side is no
// difference, but an end known only to the web copy is. LINHA numbers the inclusions first,
// because their null id sorts first, and builds their proposed code: with 500 as the highest code,
// LINHA 1 gets 502 and LINHA 2 gets 503; on an empty table they get 1 and 2. FORMATAR and IGUAL
// are table-wide flags, the same on each row.
const QString kDivergentes =
    u"SELECT X.*,\n"
     "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_FIS.CLASSIFICACAO_FISCAL C\n"
     "                          WHERE C.FIM_VIGENCIA IS NULL AND C.CODIGO_NCM LIKE '%.%') THEN 1 ELSE 0 END FORMATAR,\n"
     "       COALESCE((SELECT MAX(C.CODIGO_CLASSIFICACAO) + 1 FROM KORVA_FIS.CLASSIFICACAO_FISCAL C), 0) + X.LINHA CODIGO_CLASSIFICACAO,\n"
     "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_FIS.CLASSIFICACAO_FISCAL C\n"
     "                          WHERE C.ID_CLASSIFICACAO_FISCAL = C.CODIGO_CLASSIFICACAO) THEN 1 ELSE 0 END IGUAL\n"
     "  FROM (SELECT U.*, ROW_NUMBER() OVER (ORDER BY U.ID_CLASSIFICACAO_FISCAL NULLS FIRST, U.NCM_FORMATADO, U.NCM) LINHA\n"
     "          FROM (SELECT CAST(NULL AS BIGINT) ID_CLASSIFICACAO_FISCAL, CAST(NULL AS BIGINT) CODIGO_CLASSIFICACAO_FISCAL,\n"
     "                       W.NCM_FORMATADO::TEXT DESC_CLASSIFICACAO_FISCAL, W.NCM_FORMATADO, W.NCM, W.DESCRICAO DESC_NCM,\n"
     "                       W.INICIO_VIGENCIA, W.FIM_VIGENCIA, W.CODIGO_SITUACAO_PC_FISICA CST_PIS,\n"
     "                       W.ALIQUOTA_PIS_FISICA ALIQUOTA_PIS, W.ALIQUOTA_COFINS_FISICA ALIQUOTA_COFINS,\n"
     "                       'Incluir' OPERACAO, 0 APLICAR\n"
     "                  FROM KORVA_FIS.NCM_WS W\n"
     "                 WHERE W.FIM_VIGENCIA IS NULL\n"
     "                   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.CLASSIFICACAO_FISCAL C WHERE C.CODIGO_NCM = W.NCM)\n"
     "                   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.CLASSIFICACAO_FISCAL C WHERE C.CODIGO_NCM = W.NCM_FORMATADO)\n"
     "                UNION\n"
     "                SELECT C.ID_CLASSIFICACAO_FISCAL, C.CODIGO_CLASSIFICACAO, C.DESCRICAO::TEXT, W.NCM_FORMATADO, W.NCM, W.DESCRICAO,\n"
     "                       W.INICIO_VIGENCIA, W.FIM_VIGENCIA, W.CODIGO_SITUACAO_PC_FISICA, W.ALIQUOTA_PIS_FISICA,\n"
     "                       W.ALIQUOTA_COFINS_FISICA, 'Atualizar', 0\n"
     "                  FROM KORVA_FIS.CLASSIFICACAO_FISCAL C JOIN KORVA_FIS.NCM_WS W ON W.NCM = C.CODIGO_NCM\n"
     "                 WHERE (C.INICIO_VIGENCIA IS NOT NULL AND W.INICIO_VIGENCIA IS NOT NULL AND C.INICIO_VIGENCIA <> W.INICIO_VIGENCIA)\n"
     "                    OR (C.FIM_VIGENCIA IS NOT NULL AND W.FIM_VIGENCIA IS NOT NULL AND C.FIM_VIGENCIA <> W.FIM_VIGENCIA)\n"
     "                    OR (C.FIM_VIGENCIA IS NULL AND W.FIM_VIGENCIA IS NOT NULL)\n"
     "                UNION\n"
     "                SELECT C.ID_CLASSIFICACAO_FISCAL, C.CODIGO_CLASSIFICACAO, C.DESCRICAO::TEXT, W.NCM_FORMATADO, W.NCM, W.DESCRICAO,\n"
     "                       W.INICIO_VIGENCIA, W.FIM_VIGENCIA, W.CODIGO_SITUACAO_PC_FISICA, W.ALIQUOTA_PIS_FISICA,\n"
     "                       W.ALIQUOTA_COFINS_FISICA, 'Atualizar', 0\n"
     "                  FROM KORVA_FIS.CLASSIFICACAO_FISCAL C JOIN KORVA_FIS.NCM_WS W ON W.NCM_FORMATADO = C.CODIGO_NCM\n"
     "                 WHERE (C.INICIO_VIGENCIA IS NOT NULL AND W.INICIO_VIGENCIA IS NOT NULL AND C.INICIO_VIGENCIA <> W.INICIO_VIGENCIA)\n"
     "                    OR (C.FIM_VIGENCIA IS NOT NULL AND W.FIM_VIGENCIA IS NOT NULL AND C.FIM_VIGENCIA <> W.FIM_VIGENCIA)\n"
     "                    OR (C.FIM_VIGENCIA IS NULL AND W.FIM_VIGENCIA IS NOT NULL)) U) X\n"
     " ORDER BY X.NCM_FORMATADO, X.NCM"_s;

// Materials and their main products (a material without one is listed too:
// its code, name and type stand in) whose classification has expired.
const QString kExpirados =
    u"SELECT X.*, CAST(NULL AS VARCHAR) NCM_SUGERIDO, CAST(NULL AS BIGINT) ID_CLASSIFICACAO_SUGERIDO,\n"
     "       CAST(NULL AS BIGINT) CODIGO_CLASSIFICACAO_SUGERIDO, CAST(NULL AS VARCHAR) DESC_CLASSIFICACAO_SUGERIDO\n"
     "  FROM (SELECT COALESCE(P.CODIGO_PRODUTO, M.CODIGO_MATERIAL::TEXT) CODIGO, COALESCE(P.DESCRICAO, M.NOME) DESC_PRODUTO_MATERIAL,\n"
     "               P.CODIGO_PRODUTO, M.CODIGO_MATERIAL,\n"
     "               CASE WHEN M.TIPO_PRODUTO::TEXT = '1' THEN 'Produto' WHEN M.TIPO_SERVICO::TEXT = '1' THEN 'Serviço'\n"
     "                    WHEN P.CODIGO_PRODUTO IS NOT NULL THEN 'Produto' ELSE 'Material' END TIPO,\n"
     "               C.CODIGO_NCM NCM_ATUAL, C.FIM_VIGENCIA FIM_VIGENCIA_ATUAL, C.ID_CLASSIFICACAO_FISCAL,\n"
     "               C.DESCRICAO DESC_CLASSIFICACAO_FISCAL, 0 APLICAR\n"
     "          FROM KORVA_MAT.MATERIAL M\n"
     "          LEFT JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND COALESCE(P.PRINCIPAL, 1) = 1\n"
     "          JOIN KORVA_FIS.CLASSIFICACAO_FISCAL C\n"
     "            ON C.ID_CLASSIFICACAO_FISCAL = COALESCE(P.ID_CLASSIFICACAO_FISCAL, M.ID_CLASSIFICACAO_FISCAL)\n"
     "         WHERE C.FIM_VIGENCIA < TRUNC(SYSDATE()) + 1) X\n"
     " ORDER BY X.CODIGO"_s;


// Scans from the top until the first ticked row, which moves the cursor of the list the grid
// shows; the bookmark puts the user back on the same row. An empty list gives false.
bool temMarcada(db::Query& q)
{
    const auto marca = q.GetBookmark();
    bool achou = false;
    for (q.First(); !q.Eof() && !achou; q.Next()) achou = Campo(q, "APLICAR").AsInteger() == 1;
    if (q.BookmarkValid(marca)) q.GotoBookmark(marca);
    return achou;
}

} // namespace

// Builds both lists, their buttons and their grids. The two queries share one setup loop, so a
// change there touches both; only the expired list gets a BeforePost check and a suggestion
// lookup.
TF_Classificacao_Fiscal_Atualiza_NCM::TF_Classificacao_Fiscal_Atualiza_NCM(QWidget* owner)
    : TFilter(owner), Q_NCM_WS(u"Data_Base"_s), Q_Divergente(u"Data_Base"_s), DS_Divergente(&Q_Divergente),
      Q_Expirado(u"Data_Base"_s), DS_Expirado(&Q_Expirado)
{
    setObjectName(u"F_Classificacao_Fiscal_Atualiza_NCM"_s);
    SetCaption(u"Códigos NCM Divergentes"_s);
    Q_NCM_WS.Name = u"Q_NCM_WS"_s;
    Q_NCM_WS.SQL().SetText(u"select * from korva_fis.ncm_ws"_s);
    Q_NCM_WS.SetCachedUpdates(true);
    Q_NCM_WS.SetUpdateObject(&Upd_NCM_WS);
    for (auto [q, u, nome, sql] : {std::tuple{&Q_Divergente, &Upd_Divergente, "Q_Divergente", kDivergentes},
                                   std::tuple{&Q_Expirado, &Upd_Expirado, "Q_Expirado", kExpirados}}) {
        q->Name = QString::fromLatin1(nome);
        q->SQL().SetText(sql);
        // With cached updates, posting a tick or a suggestion changes only the rows held by the
        // form. The corrections themselves are written by the SQL of the AplicaCorrecao methods.
        q->SetCachedUpdates(true);
        q->SetUpdateObject(u);
        q->AfterOpen = [](db::DataSet& d) {
            Campo(d, "APLICAR").OnGetText = [](db::Field& f, QString& texto, bool exibicao) {
                // Only the shown text: the tick cell reads the value.
                if (exibicao) texto = f.AsInteger() == 1 ? u"Marcado"_s : u"Desmarcado"_s;
            };
        };
        // Posting may change whether the list can be corrected, so the state of B_Aplicar is
        // worked out again after each post.
        q->AfterPost = [this](db::DataSet&) { habilitaAplicar(); };
    }
    // Guards the suggestion at the moment the row is posted, whether it was typed or chosen in the
    // search. Abort stops the post after the message has been shown; DefineSugestao catches it and
    // cancels the edit.
    Q_Expirado.BeforePost = [](db::DataSet& d) {
        // No suggestion, or the 0 that DefineSugestao writes for an unknown one, passes: a row can
        // be ticked before it has a replacement.
        const QVariant id = Valor(d, "ID_CLASSIFICACAO_SUGERIDO");
        if (framework::Vazio(id) || id.toLongLong() <= 0) return;
        // Even a future end of validity is refused.
        const QVariant fim = RetornaCampo(u"KORVA_FIS.CLASSIFICACAO_FISCAL"_s, u"FIM_VIGENCIA"_s, u"ID_CLASSIFICACAO_FISCAL"_s, {}, id);
        // No end of validity means the classification is open, the one case in which a positive id
        // may be posted. An id that finds no end date also passes here.
        if (framework::Vazio(fim)) return;
        ui::Dialogs::MessageDlg(u"Não é possível gravar porque a Classificação Fiscal escolhida possui  NCM com vigência expirada! Por favor, efetue a correção para prosseguir."_s,
                                ui::MsgDlgType::Warning, ui::mbOK);
        throw platform::Abort();
    };

    // Corrections are applied by B_Aplicar and leave the form open, so the only standard button
    // kept is the one that leaves.
    B_OK->setVisible(false);
    B_Cancela->SetCaption(u"&Sair"_s);
    B_Aplicar = AddButton(u"B_Aplicar"_s, u"&Aplicar Correção"_s, u"Substituir CEST incorreto pelo CEST Sugerido"_s, u"executa"_s);
    B_Sugerir = AddButton(u"B_Sugerir"_s, u"Classificação Sugerida"_s, u"F3 Pesquisa a Classificação Fiscal que substitui a expirada"_s, u"localiza"_s);
    B_Marcar = AddButton(u"B_Marcar"_s, u"Marcar todas"_s, {}, u"selecionatodos"_s);
    B_Desmarcar = AddButton(u"B_Desmarcar"_s, u"Desmarcar todas"_s, {}, u"desmarcatodos"_s);
    B_Inverter = AddButton(u"B_Inverter"_s, u"Inverter"_s, {}, u"inverte"_s);
    B_Aplicar->OnClick = [this](QObject*) {
        // The handler can be reached by code as well as by the mouse, so it checks the enabled
        // state itself.
        if (!B_Aplicar->isEnabled()) return;
        if (PageControl1->ActivePage() == TS_Divergente) AplicaCorrecaoClassificacao();
        else AplicaCorrecaoMateriais();
    };
    B_Sugerir->OnClick = [this](QObject*) {
        // The grid of the expired list also clicks this button from its lookup, so page, open
        // query and rows are checked here and not left to the enabled state alone.
        if (PageControl1->ActivePage() != TS_Expirado || !Q_Expirado.Active() || Q_Expirado.IsEmpty()) return;
        const QString id = SugereClassificacao();
        // An empty id means nothing was chosen; the row then keeps the suggestion it had.
        if (!id.isEmpty()) DefineSugestao(id);
    };
    B_Marcar->OnClick = [this](QObject*) { MarcaRegistrosNcm(u"M"_s); };
    B_Desmarcar->OnClick = [this](QObject*) { MarcaRegistrosNcm(u"D"_s); };
    B_Inverter->OnClick = [this](QObject*) { MarcaRegistrosNcm(u"I"_s); };

    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    TS_Divergente = PageControl1->AddSheet(u"TS_Divergente"_s, u"Códigos NCM Divergentes"_s);
    TS_Expirado = PageControl1->AddSheet(u"TS_Expirado"_s, u"Materiais e Produtos com a vigência do NCM expirada"_s);
    // Connected only after both sheets exist: QTabWidget also signals when its first tab is added,
    // and the handler compares the active page with TS_Expirado. B_Aplicar depends on the rows of
    // the page shown, so it must be worked out at each change.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        habilitaAplicar();
        B_Sugerir->setEnabled(PageControl1->ActivePage() == TS_Expirado);
    });
    DBGrid_Divergente = new ui::DBGrid(TS_Divergente);
    DBGrid_Divergente->setObjectName(u"DBGrid_Divergente"_s);
    DBGrid_Divergente->SetDataSource(&DS_Divergente);
    DBGrid_Divergente->SetColumns({{u"ID_CLASSIFICACAO_FISCAL"_s, u"Código"_s, 70},
                                   {u"CODIGO_CLASSIFICACAO_FISCAL"_s, u"Classificação"_s, 90},
                                   {u"DESC_NCM"_s, u"Descrição"_s, 480},
                                   {u"NCM_FORMATADO"_s, u"NCM"_s, 90},
                                   banda({u"INICIO_VIGENCIA"_s, u"Ínicio"_s, 100}, u"Vigência"_s),
                                   banda({u"FIM_VIGENCIA"_s, u"Fim"_s, 100}, u"Vigência"_s),
                                   {u"OPERACAO"_s, u"Operação"_s, 80},
                                   {u"APLICAR"_s, u" Aplicar "_s, 90}});
    // The divergent list has nothing to look up, so no lookup column is named and the last
    // callback does nothing; the expired grid below supplies both.
    PreparaGradeCorrecao(DBGrid_Divergente, Q_Divergente, "APLICAR", nullptr, [] {});
    (new QVBoxLayout(TS_Divergente))->addWidget(DBGrid_Divergente);
    DBGrid_Expirado = new ui::DBGrid(TS_Expirado);
    DBGrid_Expirado->setObjectName(u"DBGrid_Expirado"_s);
    DBGrid_Expirado->SetDataSource(&DS_Expirado);
    const QString material = u"Material/ Produto ou Serviço"_s, atual = u"NCM Atual"_s, sugerido = u"NCM Surgerido"_s;
    DBGrid_Expirado->SetColumns({banda({u"CODIGO"_s, u"Código"_s, 90}, material),
                                 banda({u"DESC_PRODUTO_MATERIAL"_s, u"Descrição"_s, 240}, material),
                                 banda({u"TIPO"_s, u"Tipo"_s, 70}, material),
                                 banda({u"NCM_ATUAL"_s, u"NCM"_s, 90}, atual),
                                 banda({u"FIM_VIGENCIA_ATUAL"_s, u"Data Fim Vigência"_s, 120}, atual),
                                 banda({u"ID_CLASSIFICACAO_SUGERIDO"_s, u"Classificação Fiscal"_s, 120}, sugerido),
                                 banda({u"DESC_CLASSIFICACAO_SUGERIDO"_s, u"Descrição"_s, 200}, sugerido),
                                 banda({u"NCM_SUGERIDO"_s, u"NCM"_s, 90}, sugerido),
                                 {u"APLICAR"_s, u" Aplicar "_s, 90}});
    // A typed classification brings its description and NCM, as a chosen one does.
    PreparaGradeCorrecao(DBGrid_Expirado, Q_Expirado, "APLICAR", "ID_CLASSIFICACAO_SUGERIDO", [this] { B_Sugerir->Click(); },
                         [this] { DefineSugestao(Valor(Q_Expirado, "ID_CLASSIFICACAO_SUGERIDO")); });
    (new QVBoxLayout(TS_Expirado))->addWidget(DBGrid_Expirado);
    resize(1180, 520); // the expired list shows every column, "Aplicar" too, without scrolling
}

// The list that ticking and enabling act on. The divergent list is the fallback: whatever page is
// active, only TS_Expirado selects the other one.
db::Query& TF_Classificacao_Fiscal_Atualiza_NCM::listaAtiva()
{
    return PageControl1->ActivePage() == TS_Expirado ? Q_Expirado : Q_Divergente;
}

// Looks at rows, not ticks: the button is enabled as soon as the active list has a row, and
// confirmaCorrecao deals with the case where none is ticked.
void TF_Classificacao_Fiscal_Atualiza_NCM::habilitaAplicar()
{
    db::Query& q = listaAtiva();
    B_Aplicar->setEnabled(q.Active() && !q.IsEmpty());
}

void TF_Classificacao_Fiscal_Atualiza_NCM::FormShow()
{
    TFilter::FormShow();
    PageControl1->SetActivePage(TS_Divergente);
    // Set by hand because QTabWidget does not signal a change when the divergent page is already
    // the current one.
    B_Sugerir->setEnabled(false);
}

// Pending events are processed first so that the form can paint before the wait for the web
// service. User input is left out, so no click can start a correction on lists that are about to
// be reopened.
void TF_Classificacao_Fiscal_Atualiza_NCM::FormActivate()
{
    TFilter::FormActivate();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    AtualizaNcmWebService();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ReabreConsultasNcm();
}

// Works in two steps under separate wait panels: the request fills corpo and status, and only the
// status "OK" lets the body be stored. Any other status skips the storing without an exception,
// and the lists compare against the copy already there.
void TF_Classificacao_Fiscal_Atualiza_NCM::AtualizaNcmWebService()
{
    QString corpo, status;
    ui::WaitPanel::Run(this, u"Aguarde!! "_s, 0, [&](ui::WaitPanel&) {
        Q_NCM_WS.Close();
        Q_NCM_WS.Open();
        ConsultaNcmWebService(corpo, status);
    });
    // A failed request leaves the stored copy to work with; the lists are reopened either way.
    if (status == u"OK"_s) {
        try {
            ui::WaitPanel::Run(this, u"Aguarde!! "_s, 0, [&](ui::WaitPanel&) { GravaNcmWebService(corpo); });
        } catch (...) {
            // Storing may fail after the request went well; the lists are read again before the
            // exception goes on, so the form does not stay without data.
            ReabreConsultasNcm();
            throw;
        }
    }
    ReabreConsultasNcm();
}

// Closing first makes the SQL run again. It yields APLICAR 0 and null suggestions, so ticks and
// choices not yet applied are lost; call this only when they are done with or to be dropped.
void TF_Classificacao_Fiscal_Atualiza_NCM::ReabreConsultasNcm()
{
    for (db::Query* q : {&Q_Divergente, &Q_Expirado}) {
        q->Close();
        q->Open();
    }
    habilitaAplicar();
}

// The common gate of both corrections: true only for an open list with rows, at least one tick and
// a "Yes". The callers pass their own query, not the active one, so each gate checks the list it
// is about to correct.
bool TF_Classificacao_Fiscal_Atualiza_NCM::confirmaCorrecao(db::Query& q, const QString& pergunta)
{
    if (!q.Active() || q.IsEmpty()) return false;
    // A tick or suggestion still in edit is posted first, otherwise the scan would move off a row
    // in edit. On the expired list this runs the BeforePost check, whose Abort then ends the
    // correction before anything is written.
    if (Editando(q)) q.Post();
    if (!temMarcada(q)) {
        ui::Dialogs::MessageDlg(u"Nenhum Registro Selecionado para fazer a Correção!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        return false;
    }
    if (ui::Dialogs::MessageDlg(pergunta, ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) != ui::mrYes) {
        // Answering "No" reads the lists again and so clears the ticks, while the "none selected"
        // case above leaves the list as it is.
        ReabreConsultasNcm();
        return false;
    }
    return true;
}

// Applies the ticked rows of the divergent list by the first letter of OPERACAO: "A" updates the
// dates of an existing classification, "I" includes a new one. On success it moves to the expired
// page, because an end of validity just handed over can bring materials into that list.
void TF_Classificacao_Fiscal_Atualiza_NCM::AplicaCorrecaoClassificacao()
{
    db::Query& q = Q_Divergente;
    if (!confirmaCorrecao(q, u"Deseja aplicar a correção do NCM no Cadastro de Classificação Fiscal para todos os Códigos selecionados?"_s))
        return;
    const auto fim = [this] { ReabreConsultasNcm(); };
    // Without the right to insert, a single ticked "Incluir" row refuses the whole batch before
    // anything is written, ticked "Atualizar" rows included. The lists are not reopened, so the
    // ticks stay and only those rows need to be unticked.
    if (NO_Insert) {
        bool inclui = false;
        for (q.First(); !q.Eof() && !inclui; q.Next())
            inclui = Campo(q, "APLICAR").AsInteger() == 1 && Campo(q, "OPERACAO").AsString().startsWith(u'I');
        if (inclui) {
            ui::Dialogs::MessageDlg(u"Você não tem permissão para incluir Classificações Fiscais: desmarque as linhas \"Incluir\"."_s,
                                    ui::MsgDlgType::Warning, ui::mbOK);
            return;
        }
    }
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    // Turns an empty date into a null QVariant, so the database function receives NULL where the
    // web copy has no date.
    auto data = [&q](const char* campo) { return framework::Vazio(Valor(q, campo)) ? QVariant() : Valor(q, campo); };
    try {
        ui::WaitPanel::Run(this, u"Aguarde!! "_s, q.RecordCount(), [&](ui::WaitPanel& painel) {
            int feitos = 0;
            for (q.First(); !q.Eof(); q.Next()) {
                if (Campo(q, "APLICAR").AsInteger() == 1) {
                    const QString operacao = Campo(q, "OPERACAO").AsString();
                    // An empty OPERACAO gives a null QChar, which matches neither branch, so the
                    // row is only counted.
                    const QChar op = operacao.isEmpty() ? QChar() : operacao.front();
                    // Each row in its own transaction: rows done before a failure stay.
                    if (op == u'A')
                        ExecutaEmTransacao(base, [&] {
                            base.connection().run(u"SELECT pkg_classificacao_fiscal.atualiza_ncm($1, $2, $3)"_s,
                                                  {Valor(q, "ID_CLASSIFICACAO_FISCAL"), data("INICIO_VIGENCIA"), data("FIM_VIGENCIA")});
                        });
                    else if (op == u'I')
                        ExecutaEmTransacao(base, [&] {
                            // The values follow the order of $1 to $11. CODIGO_CLASSIFICACAO,
                            // IGUAL and FORMATAR were worked out when the list was opened and are
                            // not refreshed between rows. With proposed codes 502, 503 and 504 and
                            // only the third row ticked, 504 is sent.
                            base.connection().run(
                                u"SELECT pkg_classificacao_fiscal.incluir_ncm($1, $2, $3, $4, $5, $6, $7::timestamp, $8::timestamp, $9, $10, $11)"_s,
                                {Valor(q, "DESC_NCM"), Valor(q, "IGUAL"), Valor(q, "CODIGO_CLASSIFICACAO"), Valor(q, "NCM"),
                                 Valor(q, "NCM_FORMATADO"), Valor(q, "FORMATAR"), data("INICIO_VIGENCIA"), data("FIM_VIGENCIA"),
                                 Valor(q, "CST_PIS"), Valor(q, "ALIQUOTA_PIS"), Valor(q, "ALIQUOTA_COFINS")});
                        });
                }
                // Each row counts, ticked or not, because the panel's total is RecordCount.
                painel.Progress(++feitos);
            }
        });
    } catch (...) {
        ui::Dialogs::MessageDlg(u"Erro ao efetuar correções! Aguarde uns Minutos para Atualização dos Dados"_s, ui::MsgDlgType::Warning,
                                ui::mbOK);
        // The rows committed before the failure are in the database, so the lists are read again
        // to compare with what is stored now, before the exception goes on to the caller.
        fim();
        throw;
    }
    ui::Dialogs::MessageDlg(u"Processo de atualização concluído com sucesso!"_s, ui::MsgDlgType::Information, ui::mbOK);
    // The page is changed before the lists are reopened, so that habilitaAplicar, called at the
    // end of the reopening, judges the fresh expired list.
    PageControl1->SetActivePage(TS_Expirado);
    fim();
}

// Writes the suggested classification to each ticked row's material and, where there is one, its
// product. The list takes the product's own classification before the material's, so both records
// have to change for the row to leave it.
void TF_Classificacao_Fiscal_Atualiza_NCM::AplicaCorrecaoMateriais()
{
    db::Query& q = Q_Expirado;
    if (!confirmaCorrecao(q, u"Deseja aplicar a correção do NCM dos Materiais, Serviços e Produtos selecionados?"_s)) return;
    const auto fim = [this] { ReabreConsultasNcm(); };
    db::Connection& c = db::Database::Get(u"Data_Base"_s).connection();
    try {
        ui::WaitPanel::Run(this, u"Aguarde!! "_s, q.RecordCount(), [&](ui::WaitPanel& painel) {
            int feitos = 0;
            for (q.First(); !q.Eof(); q.Next()) {
                const QVariant sugerida = Valor(q, "ID_CLASSIFICACAO_SUGERIDO");
                // A tick alone is not enough: without a positive suggestion, null or the 0 of a
                // cleared one, the row is passed over and keeps its classification.
                if (Campo(q, "APLICAR").AsInteger() == 1 && !framework::Vazio(sugerida) && sugerida.toLongLong() > 0) {
                    const QString produto = Campo(q, "CODIGO_PRODUTO").AsString();
                    const QVariant material = Valor(q, "CODIGO_MATERIAL");
                    // The product and its material move together.
                    BlocoReplicacao([&] {
                        // CODIGO_PRODUTO is empty for a material listed without a main product,
                        // and then only the material is updated. The displayed CODIGO cannot serve
                        // as the key, since it falls back to the material's code.
                        if (!produto.isEmpty())
                            c.run(u"UPDATE KORVA_VEN.PRODUTO SET ID_CLASSIFICACAO_FISCAL = $1 WHERE CODIGO_PRODUTO = $2"_s, {sugerida, produto});
                        c.run(u"UPDATE KORVA_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = $1 WHERE CODIGO_MATERIAL = $2"_s, {sugerida, material});
                    });
                }
                painel.Progress(++feitos);
            }
        });
    } catch (...) {
        ui::Dialogs::MessageDlg(u"Erro ao efetuar correções! Aguarde uns Minutos para Atualização dos Dados"_s, ui::MsgDlgType::Warning,
                                ui::mbOK);
        fim();
        throw;
    }
    ui::Dialogs::MessageDlg(u"Processo de atualização concluído com sucesso!"_s, ui::MsgDlgType::Information, ui::mbOK);
    fim();
}

// Acts on the list of the page shown only; ticks on the other page stay as they are. The modes
// passed by the buttons are "M" to tick, "D" to untick and "I" to invert.
void TF_Classificacao_Fiscal_Atualiza_NCM::MarcaRegistrosNcm(const QString& modo)
{
    MarcaRegistros(this, listaAtiva(), "APLICAR", modo);
}

// Reduces the search result to text: an empty string stands for no choice, which the caller takes
// as "change nothing".
QString TF_Classificacao_Fiscal_Atualiza_NCM::PesquisaClassificacao(const QString& sql)
{
    const QVariant v = PesquisaCodigo5(sql, 1, 2, Operador::Contendo);
    return framework::Vazio(v) ? QString() : v.toString();
}

// Offers classifications that are open or end today or later. Being listed does not settle it: the
// BeforePost of Q_Expirado still refuses one with an end date. The result is handed to
// DefineSugestao as an ID_CLASSIFICACAO_FISCAL, so the key column has to stay in the query.
QString TF_Classificacao_Fiscal_Atualiza_NCM::SugereClassificacao()
{
    return PesquisaClassificacao(u"SELECT ID_CLASSIFICACAO_FISCAL \"Chave\", CODIGO_CLASSIFICACAO \"Código\","
                                 " SUBSTR(DESCRICAO, 1, 240) \"Descrição\", CODIGO_NCM \"NCM\"\n"
                                 "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL\n"
                                 " WHERE FIM_VIGENCIA IS NULL OR FIM_VIGENCIA >= TRUNC(SYSDATE())"_s);
}

// Fills the four suggestion columns of the current expired row together, so that description, NCM
// and code match the id, then posts the row. It serves both the search and an id typed in the
// grid. The row must exist: B_Sugerir checks for an empty list before calling.
void TF_Classificacao_Fiscal_Atualiza_NCM::DefineSugestao(const QVariant& id)
{
    db::Query& q = Q_Expirado;
    if (!Editando(q)) q.Edit();
    // Null, empty, zero and negative ids skip the lookup and end in the same branch as an id that
    // is not registered.
    const qint64 chave = framework::Vazio(id) ? 0 : id.toLongLong();
    const auto c = chave > 0 ? RetornaCampos(u"KORVA_FIS.CLASSIFICACAO_FISCAL"_s, u"DESCRICAO,CODIGO_NCM,CODIGO_CLASSIFICACAO"_s,
                                             u"ID_CLASSIFICACAO_FISCAL"_s, {}, chave)
                             : nullptr;
    if (c) {
        Campo(q, "ID_CLASSIFICACAO_SUGERIDO").SetValue(chave);
        Campo(q, "DESC_CLASSIFICACAO_SUGERIDO").SetAsString(c->ParamByName(u"DESCRICAO"_s).AsString());
        Campo(q, "NCM_SUGERIDO").SetAsString(c->ParamByName(u"CODIGO_NCM"_s).AsString());
        Campo(q, "CODIGO_CLASSIFICACAO_SUGERIDO").SetAsString(c->ParamByName(u"CODIGO_CLASSIFICACAO"_s).AsString());
    } else {
        // Writes 0 and clears the texts, so nothing of an earlier suggestion remains beside an id
        // that was not found. The checks for a positive id, in BeforePost and in
        // AplicaCorrecaoMateriais, treat this 0 like null.
        Campo(q, "ID_CLASSIFICACAO_SUGERIDO").SetValue(0);
        for (const char* f : {"DESC_CLASSIFICACAO_SUGERIDO", "NCM_SUGERIDO", "CODIGO_CLASSIFICACAO_SUGERIDO"}) Campo(q, f).Clear();
    }
    try {
        q.Post();
    } catch (const platform::Abort&) {
        // The BeforePost check has refused the classification and already told the user. Cancel
        // takes the row out of edit with its last posted values: if 40 was posted and 77 has an
        // end date, the row shows 40 again. Other exceptions pass through.
        q.Cancel();
    }
}

// Asks before leaving while either list still has rows, ticked or not. It only ever sets canClose
// to false, so a refusal by the base form stands even when the answer is "Yes".
void TF_Classificacao_Fiscal_Atualiza_NCM::FormCloseQuery(bool& canClose)
{
    TFilter::FormCloseQuery(canClose);
    const bool restam = (Q_Divergente.Active() && !Q_Divergente.IsEmpty()) || (Q_Expirado.Active() && !Q_Expirado.IsEmpty());
    if (restam
        && ui::Dialogs::MessageDlg(u"Ainda existem registros pra serem corrigidos! Deseja sair mesmo assim?"_s,
                                   ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo)
               != ui::mrYes)
        canClose = false;
}

void TF_Classificacao_Fiscal_Atualiza_NCM::B_OKClick(QObject*) { Close(); }

// An edit left open in either list is dropped, not posted, so leaving does not run the BeforePost
// check on a half-typed suggestion. Closing still goes through the question in FormCloseQuery.
void TF_Classificacao_Fiscal_Atualiza_NCM::B_CancelaClick(QObject*)
{
    for (db::Query* q : {&Q_Divergente, &Q_Expirado})
        if (Editando(*q)) q->Cancel();
    Close();
}

} // namespace korva::fiscal
