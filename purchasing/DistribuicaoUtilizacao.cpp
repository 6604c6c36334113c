/*
 * Edits and checks how a purchase item's value is split among commitments (or ledger accounts) and
 * cost objects, and can fill that split from an apportionment table. The form works on the current
 * row of MainTable and asks the ItemAtual callback for the item's company, material and
 * application. Leaving a code field or picking from a search validates the code and writes its
 * description into the row; ConsisteLinha repeats the stricter checks on a whole row. The
 * plano_contas_unificado parameter, read in FormShow, decides which statements and locks apply, so
 * FormShow has to run before the handlers.
 */
#include "purchasing/DistribuicaoUtilizacao.h"
#include "framework/Rotinas.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "framework/PesquisaGlobal.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/Dinheiro.h"
#include "purchasing/DetalhesItem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <cmath>

namespace korva::purchasing {

using platform::Abort;

namespace {

// Stored as UTF-8 bytes, so it is turned into a QString with fromUtf8; a Latin-1 conversion would
// garble the accented letter.
const char* const kAdvertencia = ".:: Advertência ::.";

// Companies whose accounts the given company may use: itself and the
// companies it is a branch of.
QString empresasDaConta(const QString& empresa = QStringLiteral("CAST(:codigo_empresa AS bigint)"))
{
    // The company expression is inserted twice, so it must be repeatable text: either the bind
    // parameter or the subquery of valorDaSessao. If company 12 is registered as a branch of
    // company 3, accounts of both 12 and 3 qualify.
    return QStringLiteral("(CC.CODIGO_EMPRESA = %1\n"
                          "        OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI\n"
                          "                                  WHERE FI.CODIGO_EMPRESA_FILIAL = %1))")
        .arg(empresa);
}

// The search dialogs take a statement only: the values their lists depend on
// travel as this connection's IN-list rows under these keys.
constexpr int kChaveMaterial = 7577;
// Separate from the material's key because the commitment search needs both values at the same
// time.
constexpr int kChaveEmpresa = 7578;
// Used by the cost object search to pass the account whose cost objects may be listed.
constexpr int kChaveConta = 7579;

// Gives SQL text, not a value: a scalar subquery that can stand wherever a number is expected. MAX
// guarantees exactly one row, and it is NULL when nothing is stored under the key, so a comparison
// with it matches nothing.
QString valorDaSessao(int chave)
{
    return QStringLiteral("(SELECT MAX(CI.NUMERO) FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = %1)").arg(chave);
}

// The key is emptied before the new value is stored because valorDaSessao reads the maximum: with
// 900 left over from an earlier search, storing 120 would still give 900.
void gravaValorDaSessao(int chave, double valor)
{
    framework::LimpaClausulaIn(chave);
    framework::GravaClausulaIn(chave, valor);
}


} // namespace

// Halves go to the even cent, the rule shared with the order's other figures: 0.125 gives 0.12.
double CentavosPar(double valor) { return dinheiro::Arredonda(valor); }

// The caller's prg text is placed right after SELECT, so it has to be something SQL accepts there,
// such as a comment. A cancelled or null choice comes back as an invalid QVariant, which lets
// callers test isValid alone.
QVariant EscolheTabelaRateio(const QString& prg)
{
    const QVariant r = framework::PesquisaCodigo2(
        QStringLiteral("SELECT %1 t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" "
                       "FROM korva_ger.tabela_rateio t").arg(prg),
        1, 2, framework::Operador::Contendo);
    return r.isValid() && !r.isNull() ? r : QVariant();
}

// Text that is empty or not a whole number gives an empty description without a query, so this can
// run on half-typed input. Reporting a bad number is left to AplicaTabelaRateio.
QString DescricaoTabelaRateio(const QString& numero)
{
    bool ok = false;
    const qint64 tabela = numero.trimmed().toLongLong(&ok);
    return ok ? framework::RetornaCampo(QStringLiteral("KORVA_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"),
                                        QStringLiteral("ID_TABELA_RATEIO"), QString(), tabela)
                    .toString()
              : QString();
}

// Returns true only after the routine has run. An empty number or a refused confirmation returns
// false with nothing changed, while a number that is not whole throws Abort after its message.
bool AplicaTabelaRateio(ui::Edit* edit, const QString& descricao, const QVariant& idItem, db::Database& base)
{
    const QString texto = edit->Text().trimmed();
    if (texto.isEmpty()) return false;
    bool ok = false;
    const qint64 tabela = texto.toLongLong(&ok);
    if (!ok) {
        ui::Dialogs::MessageDlg(QStringLiteral("O número da tabela de rateio deve ser um número inteiro."),
                                ui::MsgDlgType::Error, ui::mbOK);
        // The focus goes back before the throw, since nothing after it runs and the user has to
        // correct this field.
        edit->setFocus();
        throw platform::Abort();
    }
    if (ui::Dialogs::MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + descricao
                                    + QStringLiteral("?"),
                                ui::MsgDlgType::Confirmation, ui::mbYesNo)
        != ui::mrYes)
        return false;
    // The routine does not commit: the module commits right after it.
    framework::ExecutaEmTransacao(base, [&] {
        // The routine is a database function called through a SELECT, so opening the query is what
        // executes it; its result is not read.
        db::Query q;
        q.SQL().SetText(QStringLiteral("SELECT pkg_tabela_rateio_item.incluir_distribuicao_compra("
                                       "CAST(:p_id_tabela_rateio AS numeric), CAST(:p_id_item_compra AS numeric))"));
        q.ParamByName(QStringLiteral("p_id_tabela_rateio")).SetAsFloat(double(tabela));
        q.ParamByName(QStringLiteral("p_id_item_compra")).SetValue(idItem);
        q.Open();
        q.Close();
    });
    return true;
}

// Builds the number field, its search button, the description and the apply button. The panel does
// not apply anything by itself: the apply button calls OnAplicar, and the host is expected to
// answer by calling Aplica with its item and database.
TPainelTabelaRateio::TPainelTabelaRateio(QWidget* parent, const QString& prg) : ui::Panel(parent)
{
    setObjectName(QStringLiteral("Panel4"));
    auto* pl = new QHBoxLayout(this);
    pl->setContentsMargins(0, 0, 0, 0);
    Edit1 = new ui::Edit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(80);
    SpeedButton1 = new ui::SpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetGlyph(QStringLiteral("localiza"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SpeedButton1->setMinimumWidth(0);
    SpeedButton1->SetHint(QStringLiteral("Pesquisa tabela de rateio"));
    SpeedButton2 = new ui::SpeedButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->SetCaption(QStringLiteral("Aplicar"));
    SpeedButton2->SetGlyph(QStringLiteral("grava"));
    SpeedButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2->setMinimumWidth(92);
    SpeedButton2->SetHint(QStringLiteral("Incluir a distribuição da tabela de rateio"));
    Label2 = new ui::Label(QString(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    pl->addWidget(new ui::Label(QStringLiteral("Tabela"), this));
    pl->addWidget(Edit1);
    pl->addWidget(SpeedButton1);
    pl->addWidget(Label2, 1);
    pl->addWidget(SpeedButton2);

    // prg is captured by value because the click comes long after the constructor's reference
    // argument has gone.
    SpeedButton1->OnClick = [this, prg](QObject*) {
        const QVariant r = EscolheTabelaRateio(prg);
        // A cancelled search leaves the typed number and its description as they were.
        if (!r.isValid()) return;
        Edit1->SetText(r.toString());
        // Setting the text from code is not an exit from the field, so the description is
        // refreshed here explicitly.
        MostraDescricao();
    };
    SpeedButton2->OnClick = [this](QObject*) {
        // The host assigns the callback after construction; until then the button does nothing.
        if (OnAplicar) OnAplicar();
    };
    Edit1->OnExit = [this](QObject*) { MostraDescricao(); };
    Edit1->OnKeyDown = [this](QObject*, int& key) {
        if (key == Qt::Key_F3) {
            // The key is consumed before the search opens, so F3 is not handled a second time by
            // whoever gets the key next.
            key = 0;
            SpeedButton1->Click();
        }
    };
}

void TPainelTabelaRateio::MostraDescricao() { Label2->SetCaption(DescricaoTabelaRateio(Edit1->Text())); }

bool TPainelTabelaRateio::Aplica(const QVariant& idItem, db::Database& base)
{
    // The confirmation question quotes the label, so the label is brought in line with the number
    // first; the number may have changed without the field's exit handler having run.
    MostraDescricao();
    return AplicaTabelaRateio(Edit1, Label2->Caption(), idItem, base);
}

// Builds the controls and connects their events, but leaves them without data: Liga supplies the
// data sources, and MainTable, ItemAtual and AtualizaTotais are set apart from this constructor.
TF_DistribuicaoUtilizacao::TF_DistribuicaoUtilizacao(QWidget* owner) : TF_DetailGrid5(owner)
{
    setObjectName(QStringLiteral("F_DistribuicaoUtilizacao"));
    SetCaption(QStringLiteral("Distribuição Financeira"));

    // The lateral subquery counts the cost objects linked to the account. Being an aggregate it
    // yields one row even for none, so accounts without cost objects are kept. The cost object and
    // its description are filled only when the count is 1; with 0 or 3 they are NULL.
    // verifica_conta_contabil reads just the first row, so the ORDER BY makes the lowest account
    // code win when several match.
    Q_ContaContabil.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #7575*/ E.CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO, L.QTDE POSSUI_OBJETO_CUSTO,\n"
        "       CASE WHEN L.QTDE = 1 THEN L.UNICO END CODIGO_OBJETO_CUSTO, CC.CODIGO_CONTA_CONTABIL, CC.CONTA,\n"
        "       O.DESCRICAO\n"
        "  FROM KORVA_GER.EMPENHO E\n"
        "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO\n"
        "  CROSS JOIN LATERAL (SELECT COUNT(*) QTDE, MIN(CO.CODIGO_OBJETO_CUSTO) UNICO\n"
        "                        FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
        "                       WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) L\n"
        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = CASE WHEN L.QTDE = 1 THEN L.UNICO END\n"
        " WHERE E.CODIGO_EMPENHO = CAST(CAST(:codigo_empenho AS numeric) AS bigint)\n"
        "   AND ") + empresasDaConta() + QStringLiteral("\n"
        " ORDER BY CC.CODIGO_CONTA_CONTABIL"));

    QGridLayout* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    dbValor = new ui::DBCurrencyEdit(Client());
    dbValor->setObjectName(QStringLiteral("dbValor"));
    dbValor->setFixedWidth(140);
    g->addWidget(framework::Rotulo(Client(), QStringLiteral("Valor")), 0, 0);
    g->addWidget(dbValor, 0, 1, Qt::AlignLeft);
    ClientLayout()->addLayout(g);

    gbDestino = new ui::GroupBox(QStringLiteral("Destino"), Client());
    gbDestino->setObjectName(QStringLiteral("gbDestino"));
    auto* d = new QGridLayout(gbDestino);
    d->setHorizontalSpacing(6);
    // The caption is provisional: FormShow replaces it according to the chart of accounts in use.
    lbEmpenho = framework::Rotulo(gbDestino, QStringLiteral("Empenho"));
    dbEmpenho = new ui::DBEdit(gbDestino);
    dbEmpenho->setObjectName(QStringLiteral("dbEmpenho"));
    dbEmpenho->setFixedWidth(110);
    sbEmpenho = new ui::SpeedButton(gbDestino);
    sbEmpenho->setObjectName(QStringLiteral("sbEmpenho"));
    sbEmpenho->SetGlyph(QStringLiteral("localiza"));
    sbEmpenho->SetHint(QStringLiteral("Pesquisa"));
    dbLbl_Empenho = new ui::DBText(gbDestino);
    dbLbl_Empenho->setObjectName(QStringLiteral("dbLbl_Empenho"));
    dbLbl_Empenho->setMinimumWidth(260);
    auto* lbObjeto = framework::Rotulo(gbDestino, QStringLiteral("Objeto Custo"));
    dbObjCusto = new ui::DBEdit(gbDestino);
    dbObjCusto->setObjectName(QStringLiteral("dbObjCusto"));
    dbObjCusto->setFixedWidth(110);
    sbObjCusto = new ui::SpeedButton(gbDestino);
    sbObjCusto->setObjectName(QStringLiteral("sbObjCusto"));
    sbObjCusto->SetGlyph(QStringLiteral("localiza"));
    sbObjCusto->SetHint(QStringLiteral("Pesquisa"));
    dbLbl_Objeto = new ui::DBText(gbDestino);
    dbLbl_Objeto->setObjectName(QStringLiteral("dbLbl_Objeto"));
    d->addWidget(lbEmpenho, 0, 0);
    d->addWidget(dbEmpenho, 0, 1);
    d->addWidget(sbEmpenho, 0, 2);
    d->addWidget(dbLbl_Empenho, 0, 3);
    d->addWidget(lbObjeto, 1, 0);
    d->addWidget(dbObjCusto, 1, 1);
    d->addWidget(sbObjCusto, 1, 2);
    d->addWidget(dbLbl_Objeto, 1, 3);
    d->setColumnStretch(3, 1);
    ClientLayout()->addWidget(gbDestino);

    auto* t = new QHBoxLayout;
    dbLbl_Distribuido = new ui::DBText(Client());
    dbLbl_Distribuido->setObjectName(QStringLiteral("dbLbl_Distribuido"));
    dbLbl_ADistribuir = new ui::DBText(Client());
    dbLbl_ADistribuir->setObjectName(QStringLiteral("dbLbl_ADistribuir"));
    QFont negrito = dbLbl_Distribuido->font();
    negrito.setBold(true);
    for (ui::DBText* l : {dbLbl_Distribuido, dbLbl_ADistribuir}) {
        l->setFont(negrito);
        l->setMinimumWidth(90);
    }
    t->addWidget(framework::Rotulo(Client(), QStringLiteral("Distribuído")));
    t->addWidget(dbLbl_Distribuido);
    t->addSpacing(16);
    t->addWidget(framework::Rotulo(Client(), QStringLiteral("A Distribuir")));
    t->addWidget(dbLbl_ADistribuir);
    t->addStretch(1);
    ClientLayout()->addLayout(t);
    ClientLayout()->addStretch(1);
    // The value is where typing starts on a row.
    FirstTabField = dbValor;

    // The base form knows nothing of these fields, so each event is passed on to its method here.
    dbEmpenho->OnExit = [this](QObject* s) { dbEmpenhoExit(s); };
    dbObjCusto->OnExit = [this](QObject* s) { dbObjCustoExit(s); };
    sbEmpenho->OnClick = [this](QObject* s) { sbEmpenhoClick(s); };
    sbObjCusto->OnClick = [this](QObject* s) { sbObjCustoClick(s); };
    resize(560, 230);
}

// Takes two sources: the distribution row being edited and the totals of the item. The handlers
// write through MainTable, so MainTable has to be the dataset behind the first source for their
// changes to show in these controls. The field names must match those used with campo.
void TF_DistribuicaoUtilizacao::Liga(db::DataSource* distribuicao, db::DataSource* totais)
{
    dbValor->SetDataSource(distribuicao);
    dbValor->SetDataField(QStringLiteral("VALOR"));
    dbEmpenho->SetDataSource(distribuicao);
    dbEmpenho->SetDataField(QStringLiteral("CODIGO_EMPENHO"));
    dbLbl_Empenho->SetDataSource(distribuicao);
    dbLbl_Empenho->SetDataField(QStringLiteral("DESCRICAO_EMPENHO"));
    dbObjCusto->SetDataSource(distribuicao);
    dbObjCusto->SetDataField(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    dbLbl_Objeto->SetDataSource(distribuicao);
    dbLbl_Objeto->SetDataField(QStringLiteral("DESCRICAO_OBJ"));
    // The totals come from their own dataset, so editing the row does not change them by itself;
    // AtualizaTotais is the hook for bringing them up to date.
    dbLbl_Distribuido->SetDataSource(totais);
    dbLbl_Distribuido->SetDataField(QStringLiteral("VALOR_DISTRIBUIDO"));
    dbLbl_ADistribuir->SetDataSource(totais);
    dbLbl_ADistribuir->SetDataField(QStringLiteral("VALOR_A_DISTRIBUIR"));
}

// Asks the host on each call instead of keeping a copy, so the answer follows the item the host is
// on. Without a callback a default item is returned.
ItemDistribuido TF_DistribuicaoUtilizacao::item() const { return ItemAtual ? ItemAtual() : ItemDistribuido{}; }

// Throws when no dataset has been assigned, so callers may use the reference without a test.
// Handlers that can run before then check MainTable themselves.
db::Field& TF_DistribuicaoUtilizacao::campo(const char* nome) const
{
    if (!MainTable) throw platform::Error(QStringLiteral("Distribuição sem conjunto de dados."));
    return MainTable->FieldByName(QString::fromLatin1(nome));
}

// To be called before writing a field from code, because a row that is only being browsed must
// first enter edit state. A row already in edit or insert is left alone, so a new row stays an
// insert.
void TF_DistribuicaoUtilizacao::editaLinha()
{
    if (MainTable && MainTable->State() != db::DataSetState::Edit && MainTable->State() != db::DataSetState::Insert)
        MainTable->Edit();
}

// Button, field and colour change together so the lock is visible as well as effective.
// FormKeyPress relies on the button's enabled state to know whether F3 may search.
void TF_DistribuicaoUtilizacao::travaObjeto(bool travado)
{
    sbObjCusto->setEnabled(!travado);
    dbObjCusto->SetReadOnly(travado);
    ui::SetColor(dbObjCusto, travado ? ui::clMenu() : ui::clWindow());
}

// Empresa and plano_contas_unificado are loaded before the account check, which binds the company.
// The cost object starts unlocked, so a lock left by the previous row does not carry over.
void TF_DistribuicaoUtilizacao::FormShow()
{
    TF_DetailGrid5::FormShow();
    Empresa = item().codigoEmpresa;
    plano_contas_unificado = int(framework::ParametroSistema(QStringLiteral("plano_contas_unificado")).toDouble());
    travaObjeto(false);
    // Applies to a row opened for editing, whose stored account decides again whether the cost
    // object is fixed, free or absent. A row being inserted has its account checked once a code is
    // entered.
    if (MainTable && MainTable->State() == db::DataSetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(campo("CODIGO_EMPENHO").Value());
    lbEmpenho->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
}

// F3 opens the search of whichever code field has the focus; all other keys, and F3 elsewhere, go
// to the base form.
void TF_DistribuicaoUtilizacao::FormKeyPress(int& key)
{
    if (key == Qt::Key_F3) {
        if (dbEmpenho->hasFocus()) {
            key = 0;
            sbEmpenho->Click();
            return;
        }
        if (dbObjCusto->hasFocus()) {
            // The key is consumed even when the cost object is locked, so F3 then does nothing
            // instead of reaching the base form.
            key = 0;
            if (sbObjCusto->isEnabled()) sbObjCusto->Click();
            return;
        }
    }
    TF_DetailGrid5::FormKeyPress(key);
}

void TF_DistribuicaoUtilizacao::B_NovoClick(QObject* sender)
{
    TF_DetailGrid5::B_NovoClick(sender);
    // The base form has to finish with the current row and start the new one first, so that the
    // totals are worked out from the state it leaves.
    if (AtualizaTotais) AtualizaTotais();
}

// Looks up the ledger account behind a commitment code and adapts the row to it. This is more than
// a query: it puts the row into edit state and may fill or clear the cost object. Callers use the
// returned data for their own checks, while the field locks are set here.
ContaContabil TF_DistribuicaoUtilizacao::verifica_conta_contabil(const QVariant& codigo_empenho)
{
    ContaContabil conta;
    Q_ContaContabil.Close();
    // An empty code is bound as null, which equals no code, so the search finds no account instead
    // of failing on a conversion.
    Q_ContaContabil.ParamByName(QStringLiteral("codigo_empenho")).SetValue(framework::Vazio(codigo_empenho) ? QVariant() : codigo_empenho);
    Q_ContaContabil.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(Empresa);
    Q_ContaContabil.Open();
    if (!Q_ContaContabil.IsEmpty()) {
        conta.encontrada = true;
        conta.possuiCentroCusto = int(Q_ContaContabil.FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).AsInteger());
        conta.possuiObjetoCusto = int(Q_ContaContabil.FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO")).AsInteger());
        conta.codigoObjetoCusto = Q_ContaContabil.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value();
        conta.descricaoObjeto = Q_ContaContabil.FieldByName(QStringLiteral("DESCRICAO")).AsString();
        conta.codigoContaContabil = Q_ContaContabil.FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).Value();
    }
    // The branches below may write to the row, so edit state is ensured first.
    editaLinha();
    // A single permitted cost object leaves nothing to choose: it is filled in and locked.
    if (conta.possuiCentroCusto == 1 && conta.possuiObjetoCusto == 1) {
        campo("CODIGO_OBJETO_CUSTO").SetValue(conta.codigoObjetoCusto);
        campo("DESCRICAO_OBJ").SetAsString(conta.descricaoObjeto);
        travaObjeto(true);
    } else if (conta.possuiCentroCusto != 0) {
        // With none or several linked cost objects the user decides, and what the row already
        // holds is kept.
        travaObjeto(false);
    } else {
        // An account without a cost centre takes no cost object, so an earlier one is removed with
        // its description and the field is locked.
        campo("CODIGO_OBJETO_CUSTO").Clear();
        campo("DESCRICAO_OBJ").Clear();
        travaObjeto(true);
    }
    return conta;
}

// The commitments the item may charge, by its application and the chart in use.
QString TF_DistribuicaoUtilizacao::sqlEmpenhos(bool comCodigo) const
{
    // comCodigo selects between two uses of the same rules: true builds the check of one code,
    // with bind parameters and a filter on :empenho; false builds the list for the search dialog,
    // which cannot bind anything. Keeping both here keeps the two uses side by side when a rule
    // changes.
    const ItemDistribuido it = item();
    // The search's list reads the item's values from the session, the check binds them.
    const QString material = comCodigo ? QStringLiteral("CAST(CAST(:material AS numeric) AS bigint)")
                                       : valorDaSessao(kChaveMaterial);
    const QString empresa = comCodigo ? QStringLiteral("CAST(:codigo_empresa AS bigint)") : valorDaSessao(kChaveEmpresa);
    const QString codigo = comCodigo ? QStringLiteral("   AND E.CODIGO_EMPENHO = CAST(CAST(:empenho AS numeric) AS bigint)\n")
                                     : QString();
    // For applications other than E the material's group decides. If it permits all consumption
    // accounts, each active one qualifies; otherwise its own CODIGO_EMPENHO is the one allowed,
    // and when that is null, those listed for the group in GRUPO_OBJETO_EMPENHO. The company plays
    // no part in this statement.
    if (it.tipoAplicacao != QLatin1String("E")) {
        return QStringLiteral(
                   "SELECT /*PRG# 5049*/ DISTINCT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Conta Contábil\"\n"
                   "  FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO GE, KORVA_MAT.MATERIAL M, KORVA_MAT.GRUPO G\n"
                   " WHERE GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
                   "   AND M.CODIGO_MATERIAL = ") + material + QStringLiteral("\n"
                   "   AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
                   "   AND E.ATIVO = 1\n"
                   "   AND ((G.PERMITE_TODAS_CONTAS_CONSUMO = 0 AND G.CODIGO_EMPENHO IS NOT NULL\n"
                   "         AND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO)\n"
                   "     OR (G.PERMITE_TODAS_CONTAS_CONSUMO = 0 AND G.CODIGO_EMPENHO IS NULL\n"
                   "         AND EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_OBJETO_EMPENHO GO\n"
                   "                      WHERE GO.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND GO.CODIGO_GRUPO = G.CODIGO_GRUPO\n"
                   "                        AND GO.CODIGO_EMPENHO = E.CODIGO_EMPENHO))\n"
                   "     OR G.PERMITE_TODAS_CONTAS_CONSUMO = 1)\n")
               + (comCodigo ? codigo : QStringLiteral("   AND GE.TIPO IN ('D', 'I')\n"));
    }
    // With the unified chart an application E item may use active financial accounts of the
    // company, or of a company it is a branch of, provided POSSUI_FILHOS gives 0 for them.
    // DISTINCT merges the repeats that arise when several ledger accounts share one number.
    if (plano_contas_unificado == 1) {
        return QStringLiteral(
                   "SELECT /*PRG# 5049*/ DISTINCT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Conta Contábil\"\n"
                   "  FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO GE, KORVA_FIS.CONTA_CONTABIL CC\n"
                   " WHERE GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
                   "   AND CC.CONTA = E.CODIGO_EMPENHO\n"
                   "   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND GE.TIPO IN ('D', 'I')\n"
                   "   AND ") + empresasDaConta(empresa) + QStringLiteral("\n"
                   "   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n") + codigo;
    }
    // Without the unified chart the choice depends on who is connected: the commitment must be
    // tied, for this company, to a cost object assigned to the employee whose USERNAME is the
    // session user. Two users may therefore see different lists for the same item.
    return QStringLiteral(
               "SELECT /*PRG# 5049*/ DISTINCT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código Empenho\"\n"
               "  FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO GE\n"
               " WHERE GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
               "   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND GE.TIPO IN ('D', 'I')\n"
               "   AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC, KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OF,\n"
               "                      KORVA_RH.FUNCIONARIO F\n"
               "                WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO\n"
               "                  AND EC.CODIGO_EMPRESA = ") + empresa + QStringLiteral("\n"
               "                  AND OF.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO\n"
               "                  AND F.CODIGO_FUNCIONARIO = OF.CODIGO_FUNCIONARIO\n"
               "                  AND F.USERNAME = SESSION_USER)\n")
           + codigo;
}

namespace {
// The statements of sqlEmpenhos do not share one set of parameters: the material one has no
// company, the others have no material. Each is looked up and bound only if present. The code
// parameter, :empenho, is left to the caller.
void ligaParametros(db::Query& q, double material, int empresa)
{
    if (db::Param* p = q.ParamsList().FindParam(QStringLiteral("material"))) p->SetAsFloat(material);
    if (db::Param* p = q.ParamsList().FindParam(QStringLiteral("codigo_empresa"))) p->SetAsInteger(empresa);
}
} // namespace

// Validates the code in the row, typed or picked, and fills in its description. A refused code
// shows a message, returns the focus and throws Abort, so callers do not continue after it.
void TF_DistribuicaoUtilizacao::dbEmpenhoExit(QObject*)
{
    if (!MainTable || !MainTable->Active()) return;
    const QVariant codigo = campo("CODIGO_EMPENHO").Value();
    if (framework::Vazio(codigo)) {
        // Clearing the code also clears its description, but only when the row is already being
        // edited: merely passing through an empty field must not start an edit.
        if (MainTable->State() == db::DataSetState::Edit || MainTable->State() == db::DataSetState::Insert)
            campo("DESCRICAO_EMPENHO").Clear();
        return;
    }
    // Read again because the host may have moved to another item since the form was shown.
    Empresa = item().codigoEmpresa;
    // The account also governs the cost object, so the row is adapted to it here, before the code
    // itself is checked against the item's permitted list.
    if (plano_contas_unificado == 1) verifica_conta_contabil(codigo);
    db::Query q;
    q.SQL().SetText(sqlEmpenhos(true));
    ligaParametros(q, item().codigoMaterial, Empresa);
    q.ParamByName(QStringLiteral("empenho")).SetValue(codigo);
    q.Open();
    if (q.IsEmpty()) {
        const ItemDistribuido it = item();
        QString texto;
        // The three messages follow the three statements of sqlEmpenhos, as each refuses a code
        // for different reasons. A new rule there needs its message changed here.
        if (it.tipoAplicacao != QLatin1String("E"))
            texto = QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no "
                                   "grupo famila deste material! Verifique o cadastro de Conta Contábil!");
        else if (plano_contas_unificado == 1)
            texto = QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada "
                                   "como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!");
        else
            texto = QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não "
                                   "estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!");
        ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
        dbEmpenho->setFocus();
        throw Abort();
    }
    editaLinha();
    campo("DESCRICAO_EMPENHO").SetValue(
        framework::RetornaCampo(QStringLiteral("KORVA_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                QStringLiteral("CODIGO_EMPENHO"), QString(), codigo));
}

// Offers the commitments permitted for the item and puts the choice through the same check as a
// typed code.
void TF_DistribuicaoUtilizacao::sbEmpenhoClick(QObject*)
{
    SetActiveControl(dbEmpenho);
    Empresa = item().codigoEmpresa;
    // The list's parameters travel as values inside the search's own query.
    gravaValorDaSessao(kChaveMaterial, item().codigoMaterial);
    // Both values must be stored before the dialog opens, because its statement reads them from
    // the session when it runs.
    gravaValorDaSessao(kChaveEmpresa, Empresa);
    const QVariant r = framework::PesquisaCodigo2(sqlEmpenhos(false), 2, 1, framework::Operador::Contendo);
    // Leaving the dialog without a choice changes nothing and does not start an edit.
    if (!r.isValid() || r.isNull()) return;
    editaLinha();
    campo("CODIGO_EMPENHO").SetValue(r);
    campo("DESCRICAO_EMPENHO").SetValue(framework::RetornaCampo(QStringLiteral("KORVA_GER.EMPENHO"),
                                                                QStringLiteral("DESCRICAO"),
                                                                QStringLiteral("CODIGO_EMPENHO"),
                                                                QStringLiteral("ATIVO = 1"), r));
    // Writing the field from code does not trigger its exit event. Calling the handler here also
    // adapts the cost object to the picked account.
    dbEmpenhoExit(dbEmpenho);
}

// Fills in the cost object's description after checking that it exists and is active. Unlike the
// commitment check it does not throw: it shows the message, returns the focus and leaves the row
// as it is. Whether the account permits the object is tested in ConsisteLinha.
void TF_DistribuicaoUtilizacao::dbObjCustoExit(QObject*)
{
    if (!MainTable || !MainTable->Active()) return;
    const QVariant codigo = campo("CODIGO_OBJETO_CUSTO").Value();
    const bool editando = MainTable->State() == db::DataSetState::Edit || MainTable->State() == db::DataSetState::Insert;
    if (framework::Vazio(codigo)) {
        // Outside an edit the description is left alone, so tabbing through an empty field does
        // not try to write to a browsed row.
        if (editando) campo("DESCRICAO_OBJ").Clear();
        return;
    }
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #7577*/ O.CODIGO_OBJETO_CUSTO, O.DESCRICAO, O.ATIVO FROM KORVA_GER.OBJETO_CUSTO O\n"
        " WHERE O.CODIGO_OBJETO_CUSTO = CAST(CAST(:codigo AS numeric) AS bigint)"));
    q.ParamByName(QStringLiteral("codigo")).SetValue(codigo);
    q.Open();
    // The empty result is tested first, because ATIVO can be read only when there is a row.
    if (q.IsEmpty() || q.FieldByName(QStringLiteral("ATIVO")).AsInteger() != 1) {
        ui::Dialogs::MessageBox(q.IsEmpty() ? QStringLiteral("\"Objeto de Custo\" não encontrado!")
                                            : QStringLiteral("\"Objeto de Custo\" não ativado!"),
                                QString::fromUtf8(kAdvertencia), ui::MB_OK | ui::MB_ICONWARNING);
        dbObjCusto->setFocus();
        return;
    }
    editaLinha();
    campo("DESCRICAO_OBJ").SetValue(q.FieldByName(QStringLiteral("DESCRICAO")).Value());
}

// Lists the active cost objects, narrowed to those of the account when the unified chart links
// several to it.
void TF_DistribuicaoUtilizacao::sbObjCustoClick(QObject*)
{
    SetActiveControl(dbObjCusto);
    QString sql = QStringLiteral(
        "SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Descrição\" FROM KORVA_GER.OBJETO_CUSTO O\n"
        " WHERE O.ATIVO = 1\n");
    if (plano_contas_unificado == 1) {
        const ContaContabil conta = verifica_conta_contabil(campo("CODIGO_EMPENHO").Value());
        // With 4 linked cost objects the list shows those 4. With none the account sets no limit,
        // so the list stays complete.
        if (conta.possuiObjetoCusto > 1) {
            // The dialog takes no parameters, so the account goes through the session and the
            // condition below reads it from there.
            gravaValorDaSessao(kChaveConta, conta.codigoContaContabil.toDouble());
            sql += QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
                                  "                WHERE CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
                                  "                  AND CO.CODIGO_CONTA_CONTABIL = ")
                   + valorDaSessao(kChaveConta) + QStringLiteral(")\n");
        }
    }
    // Added last because the optional EXISTS condition has to come before the ORDER BY.
    sql += QStringLiteral(" ORDER BY O.CODIGO_OBJETO_CUSTO");
    const QVariant r = framework::PesquisaCodigo2(sql, 1, 2, framework::Operador::Contendo);
    if (!r.isValid() || r.isNull()) return;
    editaLinha();
    campo("CODIGO_OBJETO_CUSTO").SetValue(r);
    campo("DESCRICAO_OBJ").SetValue(framework::RetornaCampo(QStringLiteral("KORVA_GER.OBJETO_CUSTO"),
                                                            QStringLiteral("DESCRICAO"),
                                                            QStringLiteral("CODIGO_OBJETO_CUSTO"),
                                                            QStringLiteral(" ATIVO = 1 "), r));
}

// Checks a whole row, whether typed or made from an apportionment table, and throws Abort at the
// first failure after telling the user. The cheap value checks come before those that query the
// database. With the unified chart it also adapts the row through verifica_conta_contabil, which
// writes to MainTable, so MainTable must be set.
void TF_DistribuicaoUtilizacao::ConsisteLinha(db::DataSet& linha, double aDistribuir, double valorAntigo,
                                              int permiteBemBaixado)
{
    const QString advertencia = QString::fromUtf8(kAdvertencia);
    const double valor = linha.FieldByName(QStringLiteral("VALOR")).AsFloat();
    // Written as a negation so that NaN is refused too; valor <= 0 would let it through.
    if (!(valor > 0)) {
        ui::Dialogs::MessageBox(QStringLiteral("O Valor deve ser maior do que 0 (zero)."), advertencia,
                                ui::MB_OK | ui::MB_ICONERROR);
        throw Abort();
    }
    // Compared in cents: what is left may carry a fraction of a cent.
    if (CentavosPar(aDistribuir) < CentavosPar(valor - valorAntigo)) {
        // Only the increase over the old value needs room: raising a row from 30 to 50 asks for
        // 20, so 20 left is enough and 19.99 is not. A new row is meant to come with an old value
        // of 0.
        ui::Dialogs::MessageBox(QStringLiteral("Valor a ser distribuído foi ultrapassado !"), advertencia,
                                ui::MB_OK | ui::MB_ICONERROR);
        throw Abort();
    }
    Empresa = item().codigoEmpresa;
    if (plano_contas_unificado == 1) {
        const QVariant empenho = linha.FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value();
        const ContaContabil conta = verifica_conta_contabil(empenho);
        // An account with linked cost objects requires one of them. An account with none skips
        // this check and leaves any cost object to the tests below.
        if (conta.possuiObjetoCusto >= 1) {
            const QVariant objeto = linha.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value();
            // Starts as refused, so a row without a cost object fails here without a query.
            bool permitido = false;
            if (!framework::Vazio(objeto)) {
                db::Query q;
                q.SQL().SetText(QStringLiteral(
                    "SELECT /*PRG #7577*/ O.CODIGO_OBJETO_CUSTO \"Objeto Custo\", O.DESCRICAO \"Descrição\"\n"
                    "  FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1\n"
                    "   AND EXISTS (SELECT 1 FROM korva_fis.conta_contabil_objeto_custo co\n"
                    "                WHERE co.codigo_objeto_custo = O.codigo_objeto_custo\n"
                    "                  AND co.codigo_conta_contabil = CAST(:conta AS bigint))\n"
                    "   AND O.codigo_objeto_custo = CAST(CAST(:codigo_objeto_custo AS numeric) AS bigint)"));
                q.ParamByName(QStringLiteral("conta")).SetValue(conta.codigoContaContabil);
                q.ParamByName(QStringLiteral("codigo_objeto_custo")).SetValue(objeto);
                q.Open();
                // A row comes back only if the object is active and linked to this very account.
                permitido = !q.IsEmpty();
            }
            if (!permitido) {
                ui::Dialogs::MessageDlg(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar "
                                                       "Tabela de Rateio! "),
                                        ui::MsgDlgType::Error, ui::mbOK);
                throw Abort();
            }
        }
        // Without a cost centre the row must not keep a cost object, so it is removed from linha
        // before the later checks read it.
        if (conta.possuiCentroCusto == 0) {
            linha.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Clear();
            linha.FieldByName(QStringLiteral("DESCRICAO_OBJ")).Clear();
        }
        // An empty commitment is not an error at this point; the check applies to a code that is
        // present. The code must be an active financial one of type D or I, its ledger account
        // must belong to the same group and to a permitted company, and POSSUI_FILHOS must give 0.
        if (!framework::Vazio(empenho)) {
            db::Query q;
            q.SQL().SetText(QStringLiteral(
                                "SELECT /*PRG #1754*/ E.CODIGO_EMPENHO\n"
                                "  FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO G, KORVA_FIS.CONTA_CONTABIL CC\n"
                                " WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
                                "   AND CC.CONTA = E.CODIGO_EMPENHO\n"
                                "   AND CC.CODIGO_GRUPO_EMPENHO = G.CODIGO_GRUPO_EMPENHO\n"
                                "   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('D', 'I')\n"
                                "   AND ")
                            + empresasDaConta()
                            + QStringLiteral("\n"
                                             "   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n"
                                             "   AND E.CODIGO_EMPENHO = CAST(CAST(:CODIGO_EMPENHO AS numeric) AS bigint)"));
            q.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(Empresa);
            q.ParamByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(empenho);
            q.Open();
            if (q.IsEmpty()) {
                ui::Dialogs::MessageDlg(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível "
                                                       "no Módulo Financeiro! É necessário configurá-la no cadastro de "
                                                       "Plano de Contas! "),
                                        ui::MsgDlgType::Error, ui::mbOK);
                throw Abort();
            }
        }
    }
    // Read only now because the block above may have cleared it; an object that was removed needs
    // no asset check.
    const QVariant objeto = linha.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value();
    // A permiteBemBaixado other than 0 skips this check altogether.
    if (permiteBemBaixado == 0 && !framework::Vazio(objeto)) {
        db::Query q;
        q.SQL().SetText(QStringLiteral(
            "SELECT B.ID_BEM, \n"
            "       B.CODIGO_BEM, \n"
            "       B.DATA_BAIXA \n"
            "  FROM KORVA_FIS.BEM B \n"
            " WHERE B.CODIGO_OBJETO_CUSTO = CAST(CAST(:CODIGO_OBJETO_CUSTO AS numeric) AS bigint) \n"
            " ORDER BY B.ID_BEM"));
        q.ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(objeto);
        q.Open();
        // A cost object without an asset passes, as does one whose first asset by ID_BEM has no
        // write-off date.
        if (!q.IsEmpty() && !q.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull()) {
            ui::Dialogs::MessageDlg(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um "
                                                   "Bem que já foi baixado. Por favor verifique."),
                                    ui::MsgDlgType::Error, ui::mbOK);
            throw Abort();
        }
    }
}

} // namespace korva::purchasing
