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

ui::SpeedButton* botao(QWidget* parent, const char* name, const QString& caption, const QString& glyph)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->SetGlyph(glyph);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(100);
    return b;
}

} // namespace

TF_Compra_Direta_Ordem::TF_Compra_Direta_Ordem(TF_Compra_Direta* tela) : TF_Single_Form(tela), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Ordem"));
    SetCaption(QStringLiteral("Detalhe Compra Direta"));
    db::DataSource* ds = &tela->DS_Ordem_Compra;
    QWidget* c = Client();

    auto edit = [&](const char* name, const char* campo, int largura) {
        auto* e = framework::Liga(new ui::DBEdit(c), ds, campo, name);
        if (largura) e->setFixedWidth(largura);
        return e;
    };
    auto data = [&](const char* name, const char* campo) {
        auto* e = framework::Liga(new ui::DBDateEdit(c), ds, campo, name);
        e->setFixedWidth(120);
        return e;
    };
    auto rotulo = [&](const QString& caption, QWidget* buddy) {
        auto* l = new ui::Label(caption, c);
        l->setBuddy(buddy);
        return l;
    };
    auto codificado = [&](QWidget* e, QWidget* b, QWidget* l) {
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        h->addWidget(e);
        h->addWidget(b);
        h->addSpacing(4);
        h->addWidget(l, 1);
        return h;
    };

    DBEdit15 = edit("DBEdit15", "CODIGO_EMPRESA", 70);
    b_empresa = framework::BotaoPesquisa(c, "b_empresa", QStringLiteral("Pesquisa Empresa"));
    Label22 = framework::RotuloDescricao(c, "Label22");
    DBEdit1 = edit("DBEdit1", "ANO_ORDEM_COMPRA", 60);
    DBEdit2 = edit("DBEdit2", "NUMERO_ORDEM_COMPRA", 90);
    for (ui::DBEdit* e : {DBEdit1, DBEdit2}) {
        e->SetReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        ui::SetColor(e, ui::clMenu());
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    DBEdit4 = edit("DBEdit4", "NUMERO_ORDEM", 160);
    DBEdit4->setMaxLength(22);
    dbEmpenho = edit("dbEmpenho", "CODIGO_EMPENHO", 70);
    pesq_Empenho = framework::BotaoPesquisa(c, "pesq_Empenho", QStringLiteral("Pesquisa Empenho"));
    lblEmpenhoDesc = framework::RotuloDescricao(c, "lblEmpenhoDesc");
    DBEdit16 = edit("DBEdit16", "CODIGO_INDICE", 70);
    b_moeda = framework::BotaoPesquisa(c, "b_moeda", QStringLiteral("Pesquisa Índice"));
    Label25 = framework::RotuloDescricao(c, "Label25");
    DBDateEdit1 = data("DBDateEdit1", "DATA_EMISSAO");
    DBDateEdit3 = data("DBDateEdit3", "DATA_FATURAMENTO");
    DBDateEdit2 = data("DBDateEdit2", "PREVISAO_ENTREGA");

    auto* g = new QGridLayout;
    g->setContentsMargins(4, 4, 4, 0);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->addWidget(rotulo(QStringLiteral("Empresa"), DBEdit15), 0, 0, Qt::AlignRight);
    g->addLayout(codificado(DBEdit15, b_empresa, Label22), 0, 1);
    g->addWidget(rotulo(QStringLiteral("Ordem Compra"), DBEdit1), 0, 2, Qt::AlignRight);
    auto* ordem = new QHBoxLayout;
    ordem->setSpacing(4);
    ordem->addWidget(DBEdit1);
    ordem->addWidget(new ui::Label(QStringLiteral("/"), c));
    ordem->addWidget(DBEdit2);
    ordem->addStretch(1);
    g->addLayout(ordem, 0, 3);
    g->addWidget(rotulo(QStringLiteral("Índice"), DBEdit16), 1, 0, Qt::AlignRight);
    g->addLayout(codificado(DBEdit16, b_moeda, Label25), 1, 1);
    g->addWidget(rotulo(QStringLiteral("Documento"), DBEdit4), 1, 2, Qt::AlignRight);
    g->addWidget(DBEdit4, 1, 3, Qt::AlignLeft);
    lblEmpenho = rotulo(QStringLiteral("Empenho"), dbEmpenho);
    lblEmpenho->setObjectName(QStringLiteral("lblEmpenho"));
    g->addWidget(lblEmpenho, 2, 0, Qt::AlignRight);
    g->addLayout(codificado(dbEmpenho, pesq_Empenho, lblEmpenhoDesc), 2, 1, 1, 3);
    auto* datas = new QHBoxLayout;
    datas->setSpacing(8);
    datas->addWidget(DBDateEdit1);
    datas->addSpacing(12);
    datas->addWidget(rotulo(QStringLiteral("Data Faturamento"), DBDateEdit3));
    datas->addWidget(DBDateEdit3);
    datas->addSpacing(12);
    datas->addWidget(rotulo(QStringLiteral("Previsão Entrega"), DBDateEdit2));
    datas->addWidget(DBDateEdit2);
    datas->addStretch(1);
    g->addWidget(rotulo(QStringLiteral("Emissão"), DBDateEdit1), 3, 0, Qt::AlignRight);
    g->addLayout(datas, 3, 1, 1, 3);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 2);
    ClientLayout()->addLayout(g);

    // Discounts and freight side by side.
    auto* meio = new QHBoxLayout;
    meio->setSpacing(8);
    auto* descontos = new ui::GroupBox(QStringLiteral("Descontos"), c);
    descontos->setObjectName(QStringLiteral("GroupBoxDescontos"));
    auto* dl = new QGridLayout(descontos);
    dl->setHorizontalSpacing(4);
    const char* nomes[] = {"DBEdit3", "DBEdit5", "DBEdit8", "DBEdit9", "DBEdit10", "DBEdit12"};
    const char* campos[] = {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"};
    ui::DBEdit** alvos[] = {&DBEdit3, &DBEdit5, &DBEdit8, &DBEdit9, &DBEdit10, &DBEdit12};
    for (int i = 0; i < 6; ++i) {
        ui::DBEdit* e = edit(nomes[i], campos[i], 70);
        e->setParent(descontos);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *alvos[i] = e;
        const int linha = i / 3, coluna = (i % 3) * 2;
        dl->addWidget(e, linha, coluna);
        dl->addWidget(new ui::Label(QStringLiteral("%"), descontos), linha, coluna + 1);
    }
    dl->setColumnStretch(6, 1);
    meio->addWidget(descontos);

    auto* frete = new ui::GroupBox(QStringLiteral("Frete"), c);
    frete->setObjectName(QStringLiteral("GroupBoxFrete"));
    auto* fl = new QGridLayout(frete);
    fl->setHorizontalSpacing(6);
    AdrockDBRadioGroup1 = new ui::DBRadioGroup(QString(), frete);
    AdrockDBRadioGroup1->setObjectName(QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB"), QStringLiteral("A Retirar"),
                                   QStringLiteral("CIF/FOB")});
    AdrockDBRadioGroup1->Values = {QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("I")};
    AdrockDBRadioGroup1->SetColumns(4);
    AdrockDBRadioGroup1->setFlat(true);
    AdrockDBRadioGroup1->SetDataSource(ds);
    AdrockDBRadioGroup1->SetDataField(QStringLiteral("TIPO_FRETE"));
    DBEdit6 = edit("DBEdit6", "FRETE", 100);
    DBEdit6->setParent(frete);
    DBEdit6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEdit14 = edit("DBEdit14", "LIMITE_FRETE_CIF", 150);
    DBEdit14->setParent(frete);
    DBEdit14->setMaxLength(20);
    Label20 = new ui::Label(QStringLiteral("CIF Até"), frete);
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setBuddy(DBEdit14);
    fl->addWidget(AdrockDBRadioGroup1, 0, 0, 1, 4);
    auto* valorFrete = new ui::Label(QStringLiteral("Valor Frete "), frete);
    valorFrete->setBuddy(DBEdit6);
    fl->addWidget(valorFrete, 1, 0, Qt::AlignRight);
    fl->addWidget(DBEdit6, 1, 1);
    fl->addWidget(Label20, 1, 2, Qt::AlignRight);
    fl->addWidget(DBEdit14, 1, 3);
    fl->setColumnStretch(3, 1);
    meio->addWidget(frete, 1);
    ClientLayout()->addLayout(meio);

    DBEdit13 = edit("DBEdit13", "SEQUENCIAL_TRANSPORTADORA", 70);
    b_transportadora = framework::BotaoPesquisa(c, "b_transportadora", QStringLiteral("Pesquisa Transportadora"));
    lb_transportadora = framework::RotuloDescricao(c, "lb_transportadora");
    DBEdit11 = edit("DBEdit11", "SEQUENCIAL_LOCAL_ENTREGA", 70);
    b_local_entrega = framework::BotaoPesquisa(c, "b_local_entrega", QStringLiteral("Pesquisa Local de Entrega"));
    Label12 = framework::RotuloDescricao(c, "Label12");
    auto* g2 = new QGridLayout;
    g2->setContentsMargins(4, 0, 4, 0);
    g2->setHorizontalSpacing(8);
    g2->addWidget(rotulo(QStringLiteral("Transportadora"), DBEdit13), 0, 0, Qt::AlignRight);
    g2->addLayout(codificado(DBEdit13, b_transportadora, lb_transportadora), 0, 1);
    g2->addWidget(rotulo(QStringLiteral("Local de Entrega"), DBEdit11), 1, 0, Qt::AlignRight);
    g2->addLayout(codificado(DBEdit11, b_local_entrega, Label12), 1, 1);
    g2->setColumnStretch(1, 1);
    ClientLayout()->addLayout(g2);

    auto* obs = new ui::GroupBox(QStringLiteral("Observações"), c);
    obs->setObjectName(QStringLiteral("GroupBoxObservacoes"));
    auto* ol = new QHBoxLayout(obs);
    DBMemo1 = new ui::DBMemo(obs);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setToolTip(QStringLiteral("Observação Pública"));
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACAO"));
    DBMemo2 = new ui::DBMemo(obs);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    DBMemo2->setToolTip(QStringLiteral("Observação Sigilosa"));
    DBMemo2->SetDataField(QStringLiteral("OBSERVACAO_SIGILOSA"));
    for (ui::DBMemo* m : {DBMemo1, DBMemo2}) {
        m->setTabChangesFocus(true);
        m->setMinimumHeight(60);
        m->setMaximumHeight(90);
        ol->addWidget(m, 1);
    }
    ClientLayout()->addWidget(obs);

    GroupBoxPagamento = new ui::GroupBox(QStringLiteral("Pagamento"), c);
    GroupBoxPagamento->setObjectName(QStringLiteral("GroupBoxPagamento"));
    auto* pl = new QHBoxLayout(GroupBoxPagamento);
    DBGrid2 = new ui::DBGrid(GroupBoxPagamento);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(&tela->DS_Pagamento_Ordem);
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetColumns({ui::GridColumn(QStringLiteral("CODIGO_FORMA_PAGAMENTO"), QStringLiteral("Forma"), 60),
                         ui::GridColumn(QStringLiteral("DESCRICAO_FORMA"), QStringLiteral("Descrição"), 300),
                         ui::GridColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 100),
                         ui::GridColumn(QStringLiteral("PERCENTUAL_PAGAMENTO"), QStringLiteral("Percentual"), 90)});
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->setMinimumHeight(110);
    pl->addWidget(DBGrid2, 1);
    auto* pb = new QVBoxLayout;
    b_adiciona2 = botao(GroupBoxPagamento, "b_adiciona2", QStringLiteral("&Adiciona"), QStringLiteral("adiciona"));
    b_modifica2 = botao(GroupBoxPagamento, "b_modifica2", QStringLiteral("&Modifica"), QStringLiteral("altera"));
    b_exclui2 = botao(GroupBoxPagamento, "b_exclui2", QStringLiteral("&Exclui"), QStringLiteral("exclui"));
    pb->addWidget(b_adiciona2);
    pb->addWidget(b_modifica2);
    pb->addWidget(b_exclui2);
    pb->addStretch(1);
    pl->addLayout(pb);
    ClientLayout()->addWidget(GroupBoxPagamento, 1);

    PopupMenu1 = new ui::PopupMenu(DBGrid2);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Adiciona1 = PopupMenu1->AddItem(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QStringLiteral("Ins"), DBGrid2);
    Modifica1 = PopupMenu1->AddItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), QStringLiteral("Enter"), DBGrid2);
    Exclui1 = PopupMenu1->AddItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QStringLiteral("Ctrl+Del"), DBGrid2);
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(p)); });

    QWidget* ordemTab[] = {DBEdit15, DBEdit16, DBEdit4, dbEmpenho, DBDateEdit1, DBDateEdit3, DBDateEdit2,
                           DBEdit3, DBEdit5, DBEdit8, DBEdit9, DBEdit10, DBEdit12, AdrockDBRadioGroup1,
                           DBEdit6, DBEdit14, DBEdit13, DBEdit11, DBMemo1, DBMemo2, DBGrid2};
    for (size_t i = 1; i < std::size(ordemTab); ++i) setTabOrder(ordemTab[i - 1], ordemTab[i]);

    AdrockDBRadioGroup1->OnClick = [this](QObject* s) { AdrockDBRadioGroup1Click(s); };
    b_empresa->OnClick = [this](QObject* s) { b_empresaClick(s); };
    pesq_Empenho->OnClick = [this](QObject* s) { pesq_EmpenhoClick(s); };
    b_moeda->OnClick = [this](QObject* s) { b_moedaClick(s); };
    b_local_entrega->OnClick = [this](QObject* s) { b_local_entregaClick(s); };
    b_transportadora->OnClick = [this](QObject* s) { b_transportadoraClick(s); };
    DBEdit15->OnExit = [this](QObject* s) { DBEdit15Exit(s); };
    dbEmpenho->OnExit = [this](QObject* s) { dbEmpenhoExit(s); };
    DBEdit16->OnExit = [this](QObject* s) { DBEdit16Exit(s); };
    DBEdit11->OnExit = [this](QObject* s) { DBEdit11Exit(s); };
    DBEdit13->OnExit = [this](QObject* s) { DBEdit13Exit(s); };
    b_adiciona2->OnClick = [this](QObject* s) { b_adiciona2Click(s); };
    b_modifica2->OnClick = [this](QObject* s) { b_modifica2Click(s); };
    b_exclui2->OnClick = [this](QObject* s) { b_exclui2Click(s); };
    Adiciona1->OnClick = [this](QObject*) { b_adiciona2->Click(); };
    Modifica1->OnClick = [this](QObject*) { b_modifica2->Click(); };
    Exclui1->OnClick = [this](QObject*) { b_exclui2->Click(); };
    DBGrid2->OnDblClick = [this](QObject*) { b_modifica2->Click(); };
    resize(860, 660);
}

void TF_Compra_Direta_Ordem::FormCreate()
{
    TF_Single_Form::FormCreate();
    F_Compra_Direta_Custo = ui::Form::Create<TF_Compra_Direta_Custo>(tela_);
}

void TF_Compra_Direta_Ordem::FormDestroy()
{
    TF_Single_Form::FormDestroy();
    if (F_Compra_Direta_Custo) F_Compra_Direta_Custo->Free();
    F_Compra_Direta_Custo = nullptr;
}

double TF_Compra_Direta_Ordem::codigo(const char* campo) const
{
    const db::Query& q = tela_->Q_Ordem_Compra;
    if (!q.Active() || q.IsEmpty()) return 0;
    return q.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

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
    const bool porOrdem = tela_->TipoAplicacao == QLatin1String("U");
    for (QWidget* w : std::initializer_list<QWidget*>{lblEmpenho, dbEmpenho, pesq_Empenho, lblEmpenhoDesc})
        w->setVisible(porOrdem);
    poeEmEdicao();
    if (db::Field* f = tela_->Q_Pagamento_Ordem.FindField(QStringLiteral("PERCENTUAL_PAGAMENTO")))
        f->DisplayFormat = QStringLiteral("##0.00 %");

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
    sigilosa_ = !sigilo.IsEmpty();
    // Without the right the memo is not even bound: the text never reaches it.
    DBMemo2->SetDataSource(sigilosa_ ? &tela_->DS_Ordem_Compra : nullptr);
    if (!sigilosa_) DBMemo2->clear();
    DBMemo2->setVisible(sigilosa_);

    AdrockDBRadioGroup1Click(AdrockDBRadioGroup1);
    lblEmpenho->SetCaption(framework::ParametroSistema(QStringLiteral("plano_contas_unificado")).toDouble() != 0
                               ? QStringLiteral("Conta Contábil")
                               : QStringLiteral("Empenho"));
}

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
    if (key == Qt::Key_F3) {
        QWidget* ativo = ActiveControl();
        const std::pair<QWidget*, ui::SpeedButton*> pares[] = {{DBEdit15, b_empresa},
                                                               {dbEmpenho, pesq_Empenho},
                                                               {DBEdit16, b_moeda},
                                                               {DBEdit11, b_local_entrega},
                                                               {DBEdit13, b_transportadora}};
        for (const auto& [e, b] : pares) {
            if (ativo != e) continue;
            if (b == b_transportadora && !b->isEnabled()) return;
            key = 0;
            b->Click();
            return;
        }
    }
    // Enter on the payment grid is its menu's "&Modifica" (the menu's keys
    // come before the form's Enter rule).
    if (key == Qt::Key_Return && ActiveControl() == DBGrid2) {
        key = 0;
        Modifica1->Click();
        return;
    }
    // Enter: the next control, the next column in a grid; a memo keeps it.
    framework::NavegaEnter(*this, key, {true, true, false, false});
}

// ---- freight type ------------------------------------------------------------

void TF_Compra_Direta_Ordem::AdrockDBRadioGroup1Click(QObject*)
{
    const int item = AdrockDBRadioGroup1->ItemIndex();
    if (item < 0) return;
    db::Query& q = tela_->Q_Ordem_Compra;
    const bool cifFob = item == 3;
    const bool semFrete = item == 0 || item == 2;
    Label20->setVisible(cifFob);
    DBEdit14->setVisible(cifFob);
    if (!cifFob && !q.FieldByName(QStringLiteral("LIMITE_FRETE_CIF")).IsNull()) {
        poeEmEdicao();
        q.FieldByName(QStringLiteral("LIMITE_FRETE_CIF")).Clear();
    }
    framework::Habilita(DBEdit6, !semFrete);
    framework::Habilita(DBEdit13, !semFrete);
    b_transportadora->setEnabled(!semFrete);
    if (semFrete) {
        poeEmEdicao();
        q.FieldByName(QStringLiteral("FRETE")).SetAsFloat(0);
        q.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).Clear();
        lb_transportadora->clear();
    }
}

// ---- searches and exit checks ------------------------------------------------

bool TF_Compra_Direta_Ordem::pesquisa(const QString& sql, const char* campo)
{
    const QVariant v = framework::PesquisaCodigo(sql);
    if (!v.isValid() || v.isNull()) return false;
    poeEmEdicao();
    tela_->Q_Ordem_Compra.FieldByName(QString::fromLatin1(campo)).SetValue(v);
    return true;
}

void TF_Compra_Direta_Ordem::b_empresaClick(QObject*)
{
    SetActiveControl(DBEdit15);
    if (pesquisa(QStringLiteral("select /*PRG #1513*/ Razao_Social \"Razão Social\", Codigo_Empresa \"Código\"\n"
                                "  from KORVA_FIS.Empresa\n"
                                " where Razao_Social like :wordsearch\n"
                                "   and korva.permissao_empresa(empresa.codigo_empresa) = 1\n"
                                " order by Codigo_Empresa"),
                 "CODIGO_EMPRESA"))
        DBEdit15Exit(DBEdit15);
}

void TF_Compra_Direta_Ordem::pesq_EmpenhoClick(QObject*)
{
    SetActiveControl(dbEmpenho);
    if (pesquisa(QStringLiteral("select /*PRG #1513*/ Descricao \"Descrição\", Codigo_Empenho \"Código\"\n"
                                "  from KORVA_GER.Empenho\n"
                                " where descricao like :wordsearch\n"
                                "   and ativo = 1 and tipo_empenho_financeiro = 1\n"
                                " order by Codigo_Empenho"),
                 "CODIGO_EMPENHO"))
        dbEmpenhoExit(dbEmpenho);
}

void TF_Compra_Direta_Ordem::b_moedaClick(QObject*)
{
    SetActiveControl(DBEdit16);
    if (pesquisa(QStringLiteral("select /*PRG #1513*/ Descricao \"Descrição\", Codigo_Indice \"Código\"\n"
                                "  from KORVA_FIN.Indice\n"
                                " where descricao like :wordsearch\n"
                                " order by Codigo_Indice"),
                 "CODIGO_INDICE"))
        DBEdit16Exit(DBEdit16);
}

void TF_Compra_Direta_Ordem::b_local_entregaClick(QObject*)
{
    SetActiveControl(DBEdit11);
    if (pesquisa(QStringLiteral("select /*PRG #1513*/ Descricao_Local \"Local\", sequencial_local_entrega \"Código\"\n"
                                "  from Korva_Mat.Local_Entrega\n"
                                " where Descricao_Local like :wordsearch"),
                 "SEQUENCIAL_LOCAL_ENTREGA"))
        DBEdit11Exit(DBEdit11);
}

void TF_Compra_Direta_Ordem::b_transportadoraClick(QObject*)
{
    SetActiveControl(DBEdit13);
    if (pesquisa(QStringLiteral("select /*PRG #1513*/ T.razao_social \"Razão Social\", T.sequencial_transportadora \"Código\"\n"
                                "  from Korva_Ven.Transportadora T, korva_ven.v_entidade e\n"
                                " where t.razao_social like :wordsearch\n"
                                "   and t.id_entidade = e.id_entidade"),
                 "SEQUENCIAL_TRANSPORTADORA"))
        DBEdit13Exit(DBEdit13);
}

void TF_Compra_Direta_Ordem::DBEdit15Exit(QObject*)
{
    const double empresa = codigo("CODIGO_EMPRESA");
    if (empresa == 0) {
        Label22->clear();
        ui::Dialogs::MessageDlg(QStringLiteral("Informe uma Empresa!"), ui::MsgDlgType::Warning, ui::mbOK);
        DBEdit15->setFocus(Qt::OtherFocusReason);
        return;
    }
    db::Query q;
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

void TF_Compra_Direta_Ordem::dbEmpenhoExit(QObject*)
{
    const double empenho = codigo("CODIGO_EMPENHO");
    lblEmpenhoDesc->SetCaption(empenho != 0 ? RetornaCampo(QStringLiteral("KORVA_GER.Empenho"), QStringLiteral("DESCRICAO"),
                                                           QStringLiteral("Codigo_Empenho"), QString(), empenho)
                                                  .toString()
                                            : QStringLiteral("< Nenhum >"));
}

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
    if (nome.isEmpty()) return;
    const QVariant entidade = RetornaCampo(tabela, QStringLiteral("ID_ENTIDADE"), chave, QString(), transportadora);
    if (framework::EntidadeAtiva(entidade.toDouble()) == 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. "
                                               "Verificar o Cadastro de Entidades! "),
                                ui::MsgDlgType::Error, ui::mbOK);
        throw Abort();
    }
}

// ---- payment rows ------------------------------------------------------------

void TF_Compra_Direta_Ordem::b_adiciona2Click(QObject*)
{
    auto* f = static_cast<TF_Compra_Direta_Ordem_Pagamento*>(tela_->F_Compra_Direta_Ordem_Pagamento);
    if (!f) return;
    f->novo = true;
    f->ShowModal();
}

void TF_Compra_Direta_Ordem::b_modifica2Click(QObject*)
{
    auto* f = static_cast<TF_Compra_Direta_Ordem_Pagamento*>(tela_->F_Compra_Direta_Ordem_Pagamento);
    // Nothing to change in an empty list.
    if (!f || tela_->Q_Pagamento_Ordem.IsEmpty()) return;
    f->novo = false;
    f->ShowModal();
}

void TF_Compra_Direta_Ordem::b_exclui2Click(QObject*)
{
    db::Query& q = tela_->Q_Pagamento_Ordem;
    if (!q.Active() || q.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgDlgType::Confirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    q.Delete();
    // A refused delete brings the row the database kept back to the list.
    framework::AplicaPendentes(q);
    DBGrid2->setFocus(Qt::OtherFocusReason);
}

// ---- closing -----------------------------------------------------------------

void TF_Compra_Direta_Ordem::FormCloseQuery(bool& canClose)
{
    TF_Single_Form::FormCloseQuery(canClose);
    if (!canClose) return;
    db::Query& q = tela_->Q_Ordem_Compra;
    poeEmEdicao();
    q.UpdateRecord(); // what the edits still hold
    q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(DBMemo1->Text());
    // Without the right the stored confidential text is left as it was.
    if (sigilosa_) q.FieldByName(QStringLiteral("OBSERVACAO_SIGILOSA")).SetAsString(DBMemo2->Text());

    if (SomaPercentuaisCentavos(tela_->Q_Pagamento_Ordem) != 10000)
        ui::Dialogs::MessageDlg(QStringLiteral("ATENÇÃO: A soma dos percentuais de pagamento é diferente de 100% !"),
                                ui::MsgDlgType::Information, ui::mbOK);

    const db::Query& parametros = tela_->Q_Parametro_Materiais;
    if (F_Compra_Direta_Custo && parametros.Active() && !parametros.IsEmpty()
        && parametros.FieldByName(QStringLiteral("COMPRA_ATUALIZA_TABELA_PRECO")).AsInteger() == 1) {
        F_Compra_Direta_Custo->ShowModal();
        if (F_Compra_Direta_Custo->cancela) {
            canClose = false;
            F_Compra_Direta_Custo->cancela = false;
        }
    }
}

} // namespace korva::purchasing
