/*
 * Builds the detail dialog of a direct purchase order and runs its field checks. The widgets are
 * bound to data sources of the owning window tela_, so the dialog keeps no copy of the order:
 * edits go into Q_Ordem_Compra and the checks read the codes back through codigo(). The
 * constructor creates the rows of fields and then looks up the widgets by name, FormShow puts the
 * order in edit state, fills the descriptions and decides on the confidential memo, and the exit
 * checks run as fields are left. FormCloseQuery writes the pending edits to the query, and the
 * cost dialog it may open can still veto the closing.
 */
#include "purchasing/CompraDiretaOrdemDialogo.h"

#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/CompraDiretaPagamento.h"
#include "framework/Tela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>

namespace korva::purchasing {

using framework::RetornaCampo;
using platform::Abort;
namespace db = platform::db;

namespace {

using framework::CampoTela;
using framework::Codificacao;
using framework::TipoCampo;
using namespace Qt::StringLiterals;

// A coded field whose exit check is the dialog's own.
CampoTela codificado(const QString& rotulo, const QString& campo, const QString& nome, Codificacao c,
                     std::function<void()> aoSair)
{
    // The field passed to the handler is dropped, because the checks take the code from the query
    // and not from the widget. This assignment replaces any aoSair already set in the argument.
    c.aoSair = [aoSair = std::move(aoSair)](framework::CampoCodificado&) { aoSair(); };
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Codigo, .nome = nome, .largura = 70, .codigo = std::move(c)};
}

// The layout flag is inverted: novaLinha = true gives mesmaLinha = false. With the calls below,
// DESCONTO, DESCONTO2 and DESCONTO3 share the first line and DESCONTO4 to DESCONTO6 the second.
CampoTela desconto(const char* campo, const char* nome, bool novaLinha)
{
    return {.campo = QString::fromLatin1(campo), .nome = QString::fromLatin1(nome), .largura = 70, .mesmaLinha = !novaLinha,
            .sufixo = u"%"_s, .direita = true};
}

} // namespace

// The order of the steps matters: first the rows are created, then the member pointers are looked
// up in them, and last come the tab order and the click handler, which need those pointers. tela
// is the parent and also supplies the data sources.
TF_Compra_Direta_Ordem::TF_Compra_Direta_Ordem(TF_Compra_Direta* tela) : TF_Single_Form(tela), tela_(tela)
{
    setObjectName(u"F_Compra_Direta_Ordem"_s);
    SetCaption(u"Detalhe Compra Direta"_s);
    db::DataSource* ds = &tela->DS_Ordem_Compra;
    QWidget* c = Client();
    // Turns an exit method into a callback without arguments. The sender becomes nullptr, so a
    // method wired this way must not use its parameter; the ones used here leave it unnamed.
    auto sai = [this](void (TF_Compra_Direta_Ordem::*f)(QObject*)) { return [this, f] { (this->*f)(nullptr); }; };

    auto* cabecalho = new QWidget(c);
    // The company search lists just those that permissao_empresa allows. A code typed into the
    // field does not pass through this search, which is why DBEdit15Exit asks the same function
    // again.
    Cabecalho = std::make_unique<framework::LinhasCampos>(cabecalho, ds, std::initializer_list<CampoTela>{
        codificado(u"Empresa"_s, u"CODIGO_EMPRESA"_s, u"DBEdit15"_s,
                   {.pesquisa = u"select /*PRG #1513*/ Razao_Social \"Razão Social\", Codigo_Empresa \"Código\"\n"
                                "  from KORVA_FIS.Empresa\n"
                                " where Razao_Social like :wordsearch\n"
                                "   and korva.permissao_empresa(empresa.codigo_empresa) = 1\n"
                                " order by Codigo_Empresa"_s,
                    .hint = u"Pesquisa Empresa"_s, .nomeBotao = u"b_empresa"_s, .nomeDescricao = u"Label22"_s},
                   sai(&TF_Compra_Direta_Ordem::DBEdit15Exit)),
        {.rotulo = u"Ordem Compra"_s, .campo = u"ANO_ORDEM_COMPRA"_s, .nome = u"DBEdit1"_s, .largura = 60, .somenteLeitura = true,
         .mesmaLinha = true, .sufixo = u"/"_s, .direita = true},
        {.campo = u"NUMERO_ORDEM_COMPRA"_s, .nome = u"DBEdit2"_s, .largura = 90, .somenteLeitura = true, .mesmaLinha = true,
         .direita = true},
        codificado(u"Índice"_s, u"CODIGO_INDICE"_s, u"DBEdit16"_s,
                   {.pesquisa = u"select /*PRG #1513*/ Descricao \"Descrição\", Codigo_Indice \"Código\"\n"
                                "  from KORVA_FIN.Indice\n"
                                " where descricao like :wordsearch\n"
                                " order by Codigo_Indice"_s,
                    .hint = u"Pesquisa Índice"_s, .nomeBotao = u"b_moeda"_s, .nomeDescricao = u"Label25"_s},
                   sai(&TF_Compra_Direta_Ordem::DBEdit16Exit)),
        {.rotulo = u"Documento"_s, .campo = u"NUMERO_ORDEM"_s, .nome = u"DBEdit4"_s, .largura = 160, .tamanho = 22,
         .mesmaLinha = true},
        codificado(u"Empenho"_s, u"CODIGO_EMPENHO"_s, u"dbEmpenho"_s,
                   {.pesquisa = u"select /*PRG #1513*/ Descricao \"Descrição\", Codigo_Empenho \"Código\"\n"
                                "  from KORVA_GER.Empenho\n"
                                " where descricao like :wordsearch\n"
                                "   and ativo = 1 and tipo_empenho_financeiro = 1\n"
                                " order by Codigo_Empenho"_s,
                    .hint = u"Pesquisa Empenho"_s, .nomeBotao = u"pesq_Empenho"_s, .nomeDescricao = u"lblEmpenhoDesc"_s},
                   sai(&TF_Compra_Direta_Ordem::dbEmpenhoExit)),
        {.rotulo = u"Emissão"_s, .campo = u"DATA_EMISSAO"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit1"_s, .largura = 120},
        {.rotulo = u"Data Faturamento"_s, .campo = u"DATA_FATURAMENTO"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit3"_s,
         .largura = 120, .mesmaLinha = true},
        {.rotulo = u"Previsão Entrega"_s, .campo = u"PREVISAO_ENTREGA"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit2"_s,
         .largura = 120, .mesmaLinha = true},
    });
    Cabecalho->rotulo(u"dbEmpenho"_s)->setObjectName(u"lblEmpenho"_s);
    ClientLayout()->addWidget(cabecalho);

    // Discounts and freight side by side.
    auto* meio = new QHBoxLayout;
    meio->setSpacing(8);
    auto* descontos = new ui::GroupBox(u"Descontos"_s, c);
    descontos->setObjectName(u"GroupBoxDescontos"_s);
    Descontos = std::make_unique<framework::LinhasCampos>(descontos, ds, std::initializer_list<CampoTela>{
        desconto("DESCONTO", "DBEdit3", true), desconto("DESCONTO2", "DBEdit5", false), desconto("DESCONTO3", "DBEdit8", false),
        desconto("DESCONTO4", "DBEdit9", true), desconto("DESCONTO5", "DBEdit10", false), desconto("DESCONTO6", "DBEdit12", false),
    });
    meio->addWidget(descontos);
    auto* frete = new ui::GroupBox(u"Frete"_s, c);
    frete->setObjectName(u"GroupBoxFrete"_s);
    // The order of itens and valores is a contract with AdrockDBRadioGroup1Click, which decides by
    // index: 0 is CIF (C), 1 is FOB (F), 2 is A Retirar (A) and 3 is CIF/FOB (I). Inserting or
    // moving an option means changing the index tests there too.
    Frete = std::make_unique<framework::LinhasCampos>(frete, ds, std::initializer_list<CampoTela>{
        {.campo = u"TIPO_FRETE"_s, .tipo = TipoCampo::Opcoes, .nome = u"AdrockDBRadioGroup1"_s,
         .itens = {u"CIF"_s, u"FOB"_s, u"A Retirar"_s, u"CIF/FOB"_s}, .valores = {u"C"_s, u"F"_s, u"A"_s, u"I"_s}, .colunas = 4},
        {.rotulo = u"Valor Frete "_s, .campo = u"FRETE"_s, .nome = u"DBEdit6"_s, .largura = 100, .direita = true},
        {.rotulo = u"CIF Até"_s, .campo = u"LIMITE_FRETE_CIF"_s, .nome = u"DBEdit14"_s, .largura = 150, .tamanho = 20,
         .mesmaLinha = true, .nomeRotulo = u"Label20"_s},
    });
    meio->addWidget(frete, 1);
    ClientLayout()->addLayout(meio);

    auto* entrega = new QWidget(c);
    // The inner join with v_entidade leaves out carriers that have no matching row there. The
    // search text itself does not ask whether the carrier is active; DBEdit13Exit does that after
    // the code is entered.
    Entrega = std::make_unique<framework::LinhasCampos>(entrega, ds, std::initializer_list<CampoTela>{
        codificado(u"Transportadora"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, u"DBEdit13"_s,
                   {.pesquisa = u"select /*PRG #1513*/ T.razao_social \"Razão Social\", T.sequencial_transportadora \"Código\"\n"
                                "  from Korva_Ven.Transportadora T, korva_ven.v_entidade e\n"
                                " where t.razao_social like :wordsearch\n"
                                "   and t.id_entidade = e.id_entidade"_s,
                    .hint = u"Pesquisa Transportadora"_s, .nomeBotao = u"b_transportadora"_s,
                    .nomeDescricao = u"lb_transportadora"_s},
                   sai(&TF_Compra_Direta_Ordem::DBEdit13Exit)),
        codificado(u"Local de Entrega"_s, u"SEQUENCIAL_LOCAL_ENTREGA"_s, u"DBEdit11"_s,
                   {.pesquisa = u"select /*PRG #1513*/ Descricao_Local \"Local\", sequencial_local_entrega \"Código\"\n"
                                "  from Korva_Mat.Local_Entrega\n"
                                " where Descricao_Local like :wordsearch"_s,
                    .hint = u"Pesquisa Local de Entrega"_s, .nomeBotao = u"b_local_entrega"_s, .nomeDescricao = u"Label12"_s},
                   sai(&TF_Compra_Direta_Ordem::DBEdit11Exit)),
    });
    ClientLayout()->addWidget(entrega);

    auto* obs = new ui::GroupBox(u"Observações"_s, c);
    obs->setObjectName(u"GroupBoxObservacoes"_s);
    Observacoes = std::make_unique<framework::LinhasCampos>(obs, ds, std::initializer_list<CampoTela>{
        {.campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo1"_s},
        {.campo = u"OBSERVACAO_SIGILOSA"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo2"_s, .mesmaLinha = true},
    });
    ClientLayout()->addWidget(obs);

    // The lookups go by the names given in the row descriptions above, so a field renamed there
    // must be renamed here as well. The type in get<> has to fit the kind of field described.
    auto* cab = Cabecalho.get();
    DBEdit15 = cab->get<ui::DBEdit>("DBEdit15");
    Label22 = cab->get<ui::Label>("Label22");
    DBEdit1 = cab->get<ui::DBEdit>("DBEdit1");
    DBEdit2 = cab->get<ui::DBEdit>("DBEdit2");
    DBEdit4 = cab->get<ui::DBEdit>("DBEdit4");
    lblEmpenho = cab->rotulo(u"dbEmpenho"_s);
    dbEmpenho = cab->get<ui::DBEdit>("dbEmpenho");
    pesq_Empenho = cab->get<ui::SpeedButton>("pesq_Empenho");
    lblEmpenhoDesc = cab->get<ui::Label>("lblEmpenhoDesc");
    DBEdit16 = cab->get<ui::DBEdit>("DBEdit16");
    Label25 = cab->get<ui::Label>("Label25");
    DBDateEdit3 = cab->get<ui::DBDateEdit>("DBDateEdit3");
    DBDateEdit2 = cab->get<ui::DBDateEdit>("DBDateEdit2");
    DBEdit3 = Descontos->get<ui::DBEdit>("DBEdit3");
    DBEdit12 = Descontos->get<ui::DBEdit>("DBEdit12");
    AdrockDBRadioGroup1 = Frete->get<ui::DBRadioGroup>("AdrockDBRadioGroup1");
    AdrockDBRadioGroup1->setFlat(true);
    DBEdit6 = Frete->get<ui::DBEdit>("DBEdit6");
    // The label is found through the name of its field, not its own. AdrockDBRadioGroup1Click
    // needs it to hide the caption together with DBEdit14.
    Label20 = Frete->rotulo(u"DBEdit14"_s);
    DBEdit14 = Frete->get<ui::DBEdit>("DBEdit14");
    DBEdit13 = Entrega->get<ui::DBEdit>("DBEdit13");
    b_transportadora = Entrega->get<ui::SpeedButton>("b_transportadora");
    lb_transportadora = Entrega->get<ui::Label>("lb_transportadora");
    DBEdit11 = Entrega->get<ui::DBEdit>("DBEdit11");
    Label12 = Entrega->get<ui::Label>("Label12");
    DBMemo1 = Observacoes->get<ui::DBMemo>("DBMemo1");
    DBMemo2 = Observacoes->get<ui::DBMemo>("DBMemo2");
    DBMemo1->setToolTip(u"Observação Pública"_s);
    DBMemo2->setToolTip(u"Observação Sigilosa"_s);
    DBMemo2->SetDataSource(nullptr); // bound when shown, for users with the right
    for (ui::DBMemo* m : {DBMemo1, DBMemo2}) {
        m->setMinimumHeight(60);
        m->setMaximumHeight(90);
    }

    GroupBoxPagamento = new ui::GroupBox(u"Pagamento"_s, c);
    GroupBoxPagamento->setObjectName(u"GroupBoxPagamento"_s);
    auto* pl = new QHBoxLayout(GroupBoxPagamento);
    DBGrid2 = new ui::DBGrid(GroupBoxPagamento);
    DBGrid2->setObjectName(u"DBGrid2"_s);
    DBGrid2->SetDataSource(&tela->DS_Pagamento_Ordem);
    // Rows are not typed into the grid; adding and modifying go through Pagamentos and the payment
    // dialog it opens.
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetColumns({{u"CODIGO_FORMA_PAGAMENTO"_s, u"Forma"_s, 60}, {u"DESCRICAO_FORMA"_s, u"Descrição"_s, 300},
                         {u"DATA"_s, u"Data"_s, 100}, {u"PERCENTUAL_PAGAMENTO"_s, u"Percentual"_s, 90}});
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->setMinimumHeight(110);
    pl->addWidget(DBGrid2, 1);
    Pagamentos = new framework::ListaDependente(GroupBoxPagamento, DBGrid2, tela->Q_Pagamento_Ordem,
                                                {.sufixo = u"2"_s, .sufixoMenu = u"1"_s, .atalhoExclui = u"Ctrl+Del"_s});
    // The payment dialog is read from tela_ at each call, not captured here, so it may be created
    // after this constructor has run. While the pointer is null the action does nothing. The cast
    // is unchecked: the member must hold a TF_Compra_Direta_Ordem_Pagamento. novo is set before
    // ShowModal so that the dialog already knows whether it handles a new record or an existing
    // one.
    Pagamentos->AbreRegistro = [this](bool novo) {
        auto* f = static_cast<TF_Compra_Direta_Ordem_Pagamento*>(tela_->F_Compra_Direta_Ordem_Pagamento);
        if (!f) return;
        f->novo = novo;
        f->ShowModal();
    };
    pl->addLayout(Pagamentos->botoes());
    b_adiciona2 = Pagamentos->Adiciona;
    b_modifica2 = Pagamentos->Modifica;
    b_exclui2 = Pagamentos->Exclui;
    ClientLayout()->addWidget(GroupBoxPagamento, 1);

    // One tab sequence across separate containers: the fields of each group are joined in the
    // order header, discounts, freight, delivery, notes, and the payment grid closes the list. A
    // new group of fields has to be added to this loop to take part.
    std::vector<QWidget*> ordem;
    for (auto* l : {cab, Descontos.get(), Frete.get(), Entrega.get(), Observacoes.get()})
        ordem.insert(ordem.end(), l->ordem().begin(), l->ordem().end());
    ordem.push_back(DBGrid2);
    framework::OrdemTab(ordem);
    // Connected only at the end, since the handler uses Label20, DBEdit14, DBEdit6, DBEdit13,
    // b_transportadora and lb_transportadora without null tests.
    AdrockDBRadioGroup1->OnClick = [this](QObject* s) { AdrockDBRadioGroup1Click(s); };
    resize(860, 660);
}

void TF_Compra_Direta_Ordem::FormCreate()
{
    TF_Single_Form::FormCreate();
    // One cost dialog is created along with this form and reused at each closing. That is why
    // FormCloseQuery has to reset its cancela flag.
    F_Compra_Direta_Custo = ui::Form::Create<TF_Compra_Direta_Custo>(tela_);
}

void TF_Compra_Direta_Ordem::FormDestroy()
{
    TF_Single_Form::FormDestroy();
    if (F_Compra_Direta_Custo) F_Compra_Direta_Custo->Free();
    // FormCloseQuery tests this pointer before use, so it must not keep pointing at the freed
    // dialog.
    F_Compra_Direta_Custo = nullptr;
}

// Reads a code of the current order as a number. A closed or empty query gives 0, which the
// callers treat as "no code", so they need no test of the query's state. A double holds whole
// numbers exactly up to 2^53, so codes below that lose nothing.
double TF_Compra_Direta_Ordem::codigo(const char* campo) const
{
    const db::Query& q = tela_->Q_Ordem_Compra;
    if (!q.Active() || q.IsEmpty()) return 0;
    return q.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

// Call this before writing any field of the order. It leaves a row already being edited alone, so
// repeated calls are harmless to pending changes; otherwise it edits the current row, or appends
// one when the query has no rows.
void TF_Compra_Direta_Ordem::poeEmEdicao()
{
    db::Query& q = tela_->Q_Ordem_Compra;
    if (framework::Editando(q)) return;
    if (q.IsEmpty()) q.Append();
    else q.Edit();
}

void TF_Compra_Direta_Ordem::FormShow()
{
    TF_Single_Form::FormShow();
    // The Empenho group is only hidden for other application types; its code stays in the order
    // and its description is still looked up below.
    const bool porOrdem = tela_->TipoAplicacao == QLatin1String("U");
    for (QWidget* w : std::initializer_list<QWidget*>{lblEmpenho, dbEmpenho, pesq_Empenho, lblEmpenhoDesc})
        w->setVisible(porOrdem);
    // Has to come before the code below, which may clear CODIGO_EMPRESA and, through the freight
    // handler, write other fields.
    poeEmEdicao();
    if (db::Field* f = tela_->Q_Pagamento_Ordem.FindField(QStringLiteral("PERCENTUAL_PAGAMENTO")))
        f->DisplayFormat = QStringLiteral("##0.00 %");

    // With the parameter at "1" the user is expected to start at the company: a code of 0 is
    // turned into an empty field, the captions are filled by descricoes() without any message, and
    // the focus goes to DBEdit15. With other values the exit checks themselves fill the captions,
    // so their warnings can appear while the form is being shown.
    if (framework::ParametroSistema(QStringLiteral("UTILIZA_EMPRESA_COMPRA_DIRETA")).toString().trimmed()
        == QLatin1String("1")) {
        if (codigo("CODIGO_EMPRESA") == 0) tela_->Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Clear();
        descricoes();
        SetActiveControl(DBEdit15);
    } else {
        // The currency check ends silently on a missing index; the rest of the
        // showing must still run.
        try {
            DBEdit15Exit(DBEdit15);
            SetActiveControl(DBEdit4);
            dbEmpenhoExit(dbEmpenho);
            DBEdit11Exit(DBEdit11);
            // Stays last in the block because it throws Abort when the index is missing. The
            // checks before it have then already run; placed earlier, it would skip them.
            DBEdit16Exit(DBEdit16);
        } catch (const Abort&) {
        }
    }

    db::Query sigilo;
    sigilo.SQL().SetText(QStringLiteral("SELECT /*PRG #1513*/ username, observacao_sigilosa\n"
                                        "  FROM KORVA_RH.Funcionario\n"
                                        " WHERE username=:usuario\n"
                                        "   AND observacao_sigilosa = 1"));
    sigilo.ParamByName(QStringLiteral("usuario")).SetAsString(framework::UsuarioBanco());
    sigilo.Open();
    // The query returns a row only for a user whose observacao_sigilosa is 1, so having a row is
    // the whole answer. The result is kept because FormCloseQuery needs it to decide whether to
    // write the confidential text.
    sigilosa_ = !sigilo.IsEmpty();
    // Without the right the memo is not even bound: the text never reaches it.
    DBMemo2->SetDataSource(sigilosa_ ? &tela_->DS_Ordem_Compra : nullptr);
    // Removes text left from an earlier showing. It comes after the unbinding, so that only the
    // widget is emptied and not the order's field.
    if (!sigilosa_) DBMemo2->clear();
    DBMemo2->setVisible(sigilosa_);

    // Called by hand so that visible and enabled fields match the stored freight type. This is
    // more than display: for an order with type C or A it also sets FRETE to 0 and clears the
    // carrier.
    AdrockDBRadioGroup1Click(AdrockDBRadioGroup1);
    // A missing or non-numeric parameter converts to 0 and therefore gives the caption "Empenho".
    lblEmpenho->SetCaption(framework::ParametroSistema(QStringLiteral("plano_contas_unificado")).toDouble() != 0
                               ? QStringLiteral("Conta Contábil")
                               : QStringLiteral("Empenho"));
}

// Refreshes the five description captions from the codes, with no messages, focus changes or
// Abort, unlike the exit checks. Only the Empenho code is tested for 0 and shown as "< Nenhum >";
// the others are looked up even when the code is 0.
void TF_Compra_Direta_Ordem::descricoes()
{
    Label22->SetCaption(RetornaCampo(QStringLiteral("KORVA_FIS.Empresa"), QStringLiteral("RAZAO_SOCIAL"),
                                     QStringLiteral("Codigo_Empresa"), QString(), codigo("CODIGO_EMPRESA"))
                            .toString());
    lblEmpenhoDesc->SetCaption(codigo("CODIGO_EMPENHO") != 0
                                   ? RetornaCampo(QStringLiteral("KORVA_GER.Empenho"), QStringLiteral("DESCRICAO"),
                                                  QStringLiteral("Codigo_Empenho"), QString(), codigo("CODIGO_EMPENHO"))
                                         .toString()
                                   : QStringLiteral("< Nenhum >"));
    Label12->SetCaption(RetornaCampo(QStringLiteral("KORVA_MAT.Local_Entrega"), QStringLiteral("DESCRICAO_LOCAL"),
                                     QStringLiteral("Sequencial_Local_Entrega"), QString(),
                                     codigo("SEQUENCIAL_LOCAL_ENTREGA"))
                            .toString());
    Label25->SetCaption(RetornaCampo(QStringLiteral("KORVA_FIN.Indice"), QStringLiteral("DESCRICAO"),
                                     QStringLiteral("Codigo_Indice"), QString(), codigo("CODIGO_INDICE"))
                            .toString());
    lb_transportadora->SetCaption(RetornaCampo(QStringLiteral("korva_ven.transportadora"), QStringLiteral("RAZAO_SOCIAL"),
                                               QStringLiteral("Sequencial_Transportadora"), QString(),
                                               codigo("SEQUENCIAL_TRANSPORTADORA"))
                                      .toString());
}

void TF_Compra_Direta_Ordem::FormKeyPress(int& key)
{
    // Enter on the payment grid is its menu's "&Modifica" (the menu's keys
    // come before the form's Enter rule).
    if (key == Qt::Key_Return && ActiveControl() == DBGrid2) {
        // The key is marked as used before the menu action runs, and the return keeps NavegaEnter
        // from also moving the focus.
        key = 0;
        Pagamentos->Modifica1->Click();
        return;
    }
    // Enter: the next control, the next column in a grid; a memo keeps it.
    framework::NavegaEnter(*this, key, {true, true, false, false});
}

// ---- freight type ------------------------------------------------------------

void TF_Compra_Direta_Ordem::AdrockDBRadioGroup1Click(QObject*)
{
    const int item = AdrockDBRadioGroup1->ItemIndex();
    // With no option selected the index is negative, and neither the fields nor the order are
    // touched.
    if (item < 0) return;
    db::Query& q = tela_->Q_Ordem_Compra;
    const bool cifFob = item == 3;
    // Worked cases: item 3 shows the CIF limit and keeps freight and carrier open; item 1 hides
    // and clears the limit but leaves freight and carrier open; items 0 and 2 clear the limit, set
    // freight to 0 and lock freight and carrier.
    const bool semFrete = item == 0 || item == 2;
    Label20->setVisible(cifFob);
    DBEdit14->setVisible(cifFob);
    // The limit is cleared because its field is now hidden, and the user could not see or remove
    // an old value. Testing for null first avoids a write when there is nothing to clear.
    if (!cifFob && !q.FieldByName(QStringLiteral("LIMITE_FRETE_CIF")).IsNull()) {
        poeEmEdicao();
        q.FieldByName(QStringLiteral("LIMITE_FRETE_CIF")).Clear();
    }
    framework::Habilita(DBEdit6, !semFrete);
    framework::Habilita(DBEdit13, !semFrete);
    b_transportadora->setEnabled(!semFrete);
    // Freight and carrier have just been disabled, so old values must be removed here; the user
    // can no longer reach them. The caption is set by code and not bound to the order, hence its
    // separate clear.
    if (semFrete) {
        poeEmEdicao();
        q.FieldByName(QStringLiteral("FRETE")).SetAsFloat(0);
        q.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).Clear();
        lb_transportadora->clear();
    }
}

// ---- exit checks ---------------------------------------------------------------

void TF_Compra_Direta_Ordem::DBEdit15Exit(QObject*)
{
    const double empresa = codigo("CODIGO_EMPRESA");
    // An empty company ends the check before the permission query. It warns and returns without
    // throwing, so FormShow can go on with the remaining checks.
    if (empresa == 0) {
        Label22->clear();
        ui::Dialogs::MessageDlg(QStringLiteral("Informe uma Empresa!"), ui::MsgDlgType::Warning, ui::mbOK);
        DBEdit15->setFocus(Qt::OtherFocusReason);
        return;
    }
    db::Query q;
    // Yields one row if the company exists and the user may use it, otherwise none, so an unknown
    // code gets the same message as a forbidden one. The code is bound as a double, and the casts
    // bring it to bigint before the comparison.
    q.SQL().SetText(QStringLiteral("select /*PRG #1513*/ 1 from korva_fis.empresa e\n"
                                   " where korva.permissao_empresa(e.codigo_empresa) = 1\n"
                                   "   and e.codigo_empresa = CAST(CAST(:p_codigo_empresa AS numeric) AS bigint)"));
    q.ParamByName(QStringLiteral("p_codigo_empresa")).SetAsFloat(empresa);
    q.Open();
    if (q.IsEmpty()) {
        Label22->clear();
        ui::Dialogs::MessageDlg(QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"),
                                ui::MsgDlgType::Warning, ui::mbOK);
        DBEdit15->setFocus(Qt::OtherFocusReason);
        return;
    }
    Label22->SetCaption(RetornaCampo(QStringLiteral("KORVA_FIS.Empresa"), QStringLiteral("RAZAO_SOCIAL"),
                                     QStringLiteral("Codigo_Empresa"), QString(), empresa)
                            .toString());
}

// The Empenho is optional here: code 0 shows "< Nenhum >" and raises no message.
void TF_Compra_Direta_Ordem::dbEmpenhoExit(QObject*)
{
    const double empenho = codigo("CODIGO_EMPENHO");
    lblEmpenhoDesc->SetCaption(empenho != 0 ? RetornaCampo(QStringLiteral("KORVA_GER.Empenho"), QStringLiteral("DESCRICAO"),
                                                           QStringLiteral("Codigo_Empenho"), QString(), empenho)
                                                  .toString()
                                            : QStringLiteral("< Nenhum >"));
}

// The index is mandatory. Besides warning and returning the focus, a code of 0 throws Abort, which
// stops whatever the caller was going to do next; FormShow catches it for that reason.
void TF_Compra_Direta_Ordem::DBEdit16Exit(QObject*)
{
    const double indice = codigo("CODIGO_INDICE");
    if (indice == 0) {
        Label25->clear();
        ui::Dialogs::MessageDlg(QStringLiteral("Informe uma moeda válida!"), ui::MsgDlgType::Warning, ui::mbOK);
        DBEdit16->setFocus(Qt::OtherFocusReason);
        throw Abort();
    }
    Label25->SetCaption(RetornaCampo(QStringLiteral("KORVA_FIN.Indice"), QStringLiteral("DESCRICAO"),
                                     QStringLiteral("Codigo_Indice"), QString(), indice)
                            .toString());
}

// The delivery place is optional: code 0 empties the caption and skips the lookup.
void TF_Compra_Direta_Ordem::DBEdit11Exit(QObject*)
{
    const double local = codigo("SEQUENCIAL_LOCAL_ENTREGA");
    Label12->SetCaption(local != 0 ? RetornaCampo(QStringLiteral("KORVA_MAT.Local_Entrega"), QStringLiteral("DESCRICAO_LOCAL"),
                                                  QStringLiteral("Sequencial_Local_Entrega"), QString(), local)
                                         .toString()
                                   : QString());
}

void TF_Compra_Direta_Ordem::DBEdit13Exit(QObject*)
{
    const double transportadora = codigo("SEQUENCIAL_TRANSPORTADORA");
    const QString tabela = QStringLiteral("korva_ven.transportadora"), chave = QStringLiteral("Sequencial_Transportadora");
    const QString nome = RetornaCampo(tabela, QStringLiteral("RAZAO_SOCIAL"), chave, QString(), transportadora).toString();
    lb_transportadora->SetCaption(nome);
    // No name means no carrier was found for the code, including an empty one, so there is no
    // entity to test and the check ends quietly.
    if (nome.isEmpty()) return;
    const QVariant entidade = RetornaCampo(tabela, QStringLiteral("ID_ENTIDADE"), chave, QString(), transportadora);
    // Whether a carrier is active is recorded on its entity, so ID_ENTIDADE is fetched first. The
    // caption was set before this test, so the name of an inactive carrier remains visible when
    // Abort is thrown.
    if (framework::EntidadeAtiva(entidade.toDouble()) == 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. "
                                               "Verificar o Cadastro de Entidades! "),
                                ui::MsgDlgType::Error, ui::mbOK);
        throw Abort();
    }
}

// ---- closing -----------------------------------------------------------------

void TF_Compra_Direta_Ordem::FormCloseQuery(bool& canClose)
{
    // The base form decides first; if it refuses, nothing below is written or asked.
    TF_Single_Form::FormCloseQuery(canClose);
    if (!canClose) return;
    db::Query& q = tela_->Q_Ordem_Compra;
    // The order of these steps counts: the row must be in edit state before UpdateRecord and the
    // memo writes can change it. The call is needed again because the query may have left edit
    // state since FormShow.
    poeEmEdicao();
    q.UpdateRecord(); // what the edits still hold
    q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(DBMemo1->Text());
    // Without the right the stored confidential text is left as it was.
    if (sigilosa_) q.FieldByName(QStringLiteral("OBSERVACAO_SIGILOSA")).SetAsString(DBMemo2->Text());

    // The sum is compared as whole hundredths of a percent, so 100% is 10000 and no rounding of
    // doubles gets in the way. Three payments of 33.33 give 9999 and cause the message; 33.33,
    // 33.33 and 33.34 give 10000 and do not. It only informs: the closing goes on.
    if (SomaPercentuaisCentavos(tela_->Q_Pagamento_Ordem) != 10000)
        ui::Dialogs::MessageDlg(QStringLiteral("ATENÇÃO: A soma dos percentuais de pagamento é diferente de 100% !"),
                                ui::MsgDlgType::Information, ui::mbOK);

    const db::Query& parametros = tela_->Q_Parametro_Materiais;
    // The tests run left to right, so the parameter field is read only from an open query that has
    // a row. The cost dialog opens when COMPRA_ATUALIZA_TABELA_PRECO is 1, after the edits have
    // reached the query.
    if (F_Compra_Direta_Custo && parametros.Active() && !parametros.IsEmpty()
        && parametros.FieldByName(QStringLiteral("COMPRA_ATUALIZA_TABELA_PRECO")).AsInteger() == 1) {
        F_Compra_Direta_Custo->ShowModal();
        if (F_Compra_Direta_Custo->cancela) {
            // Cancelling the cost dialog keeps this form open, but what was written to the query
            // above stays there. The flag is reset because the same dialog instance serves the
            // next attempt, which would otherwise start with an old cancellation.
            canClose = false;
            F_Compra_Direta_Custo->cancela = false;
        }
    }
}

} // namespace korva::purchasing
