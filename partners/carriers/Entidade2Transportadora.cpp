/*
 * Edits the carrier record of a partner: a single row shown through field tables on tabs, where a
 * tick or a choice enables edits, clears columns and fills defaults. The constructor hands the SQL
 * to the base class and builds the tabs; FormShow copies the row into the unbound boxes, lets the
 * base set the general enabling and then applies the carrier's own rules. Click handlers write to
 * the row at once, and two flags stop the document tabs from starting an edit on mere entry. The
 * BeforePost handler has the last word: it turns typed codes into stored keys and aborts the post
 * at the first rule broken. The company series must be applied before the row is saved, because
 * that check reads them from the database.
 */
#include "partners/carriers/Entidade2Transportadora.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Exceptions.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;
namespace pc = platform::net::pamcard;

// Points to the form constructed last. The destructor clears it only while it still names that
// form.
TF_Entidade2_Transportadora* F_Entidade2_Transportadora = nullptr;

namespace {

// Prefix of most statements here. Being an SQL comment it has no effect on the result, but it has
// to stay outside fragments such as kEmpenhosPagar, which are nested inside another SELECT.
const QString kTag = u"/*PRG # 6003*/"_s;

// Every column the form writes; the keys first.
const QStringList kColunas = {
    u"SEQUENCIAL_TRANSPORTADORA"_s, u"ID_ENTIDADE"_s, u"RAZAO_SOCIAL"_s, u"ENDERECO"_s, u"NUMERO"_s, u"BAIRRO"_s, u"CIDADE"_s,
    u"CEP"_s, u"UF"_s, u"CGC"_s, u"INSCRICAO_ESTADUAL"_s, u"TELEFONE"_s, u"FAX"_s, u"PLACA_VEICULO"_s, u"UF_PLACA"_s,
    u"CAPACIDADE_CARGA"_s, u"CAPACIDADE_M3"_s, u"ID_ENTIDADE_GERENTE"_s, u"CODIGO_CONTA_CONTABIL"_s,
    u"ID_CALCULO_FRETE_COMPRA"_s, u"GERA_CTRC"_s, u"ESPECIE"_s, u"SERIE"_s, u"SEQUENCIAL_CATEGORIA_ENTRADA"_s,
    u"NATUREZA_OPERACAO_DE"_s, u"NATUREZA_OPERACAO_FE"_s, u"ACEITA_OBS_SUBCONTRATO"_s, u"DESCONTAR_TAXA_MONITORAMENTO"_s,
    u"TAXA_MONITORAMENTO"_s, u"FORMA_DESCONTO"_s, u"TIPO_COMESTIVEL"_s, u"TIPO_NAO_COMESTIVEL"_s,
    u"ENVIAR_EMAIL_TRANSPORTADORA"_s, u"ID_AUTO_TEXTO"_s, u"SUBCONTRATADO"_s, u"TIPO_SUBCONTRATACAO"_s,
    u"EMPRESA_LOCAL_PAGAR"_s, u"ESPECIE_TITULO_PAGAR"_s, u"CODIGO_EMPENHO_PAGAR"_s, u"GERAR_CONHECIMENTO_TRANSPORTE"_s,
    u"SERIE_TRANSPORTE"_s, u"UTILIZA_SERIE_TRAN_FORA_ESTADO"_s, u"SERIE_TRANSPORTE_FORA_ESTADO"_s,
    u"SITUACAO_TRIBUTARIA_PIS_COFINS"_s, u"ALIQUOTA_PIS"_s, u"ALIQUOTA_COFINS"_s, u"RNTRC"_s, u"MDFE_GERAR"_s,
    u"MDFE_SERIE"_s, u"TIPO_EMITENTE"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"GERA_MDFE_AUTOMATICO"_s,
    u"TIPO_TRANSPORTADOR"_s, u"UTILIZA_SISTEMA_MONITORAMENTO"_s, u"CODIGO_BANCO"_s, u"NUMERO_CARTAO"_s, u"TIPO_CARTAO"_s,
    u"NUMERO_CONTROLE"_s, u"PORTADOR_NOME"_s, u"OPERADORA_CELULAR"_s, u"TIPO_PROPRIEDADE"_s, u"RESIDE_DESDE"_s,
    u"PORTADOR_CPF"_s, u"PORTADOR_RG"_s, u"PORTADOR_DATA_NASCIMENTO"_s, u"STATUS"_s};

// TIPO_EMITENTE 0 ("Nenhum") is kept as NULL.
QString parametro(const QString& c)
{
    // The select undoes this with COALESCE: a typed 0 is stored as NULL and comes back as 0 in
    // TIPO_EMITENTE_LISTA, while 1 and 2 pass through both ways unchanged. Every other column gets
    // a plain parameter of its own name.
    return c == u"TIPO_EMITENTE"_s ? u"NULLIF(:TIPO_EMITENTE, 0)"_s : u":"_s + c;
}

// The insert takes the whole list, keys included, because novaLinha supplies the carrier key
// before the row is written.
QString sqlInsere() { return SqlInserePapel(kTag, u"KORVA_VEN.TRANSPORTADORA"_s, kColunas, parametro); }

QString sqlAltera()
{
    // The first two entries, SEQUENCIAL_TRANSPORTADORA and ID_ENTIDADE, are skipped so that an
    // update never rewrites the keys. This relies on their position: a column put in front of them
    // in kColunas would push a key into the SET list.
    return SqlAlteraPapel(kTag, u"KORVA_VEN.TRANSPORTADORA"_s, kColunas.mid(2), u"SEQUENCIAL_TRANSPORTADORA"_s, parametro);
}

// The look-ups are LEFT JOINs so that a carrier with an empty or vanished code still opens, with a
// null description. Joined columns such as CODIGO_GERENTE or CODIGO_ESPECIE can be edited in the
// dataset but are not in kColunas, so they are not written; BeforePost converts those two into the
// stored keys. A column added for display belongs here only, a stored one in kColunas as well.
const QString kSelect =
    u" SELECT T.*, COALESCE(T.TIPO_EMITENTE, 0) TIPO_EMITENTE_LISTA, CF.DESCRICAO DESCRICAO_CALCULO_FRETE,"
    " CFC.DESCRICAO DESCRICAO_CALCULO_FRETE_COMPRA, CC.CONTA NUMERO_CONTA, CC.DESCRICAO DESCRICAO_CONTA_CONTABIL,"
    " CNE.DESCRICAO DESCRICAO_CATEGORIA, NDE.NOME NOME_NATUREZA_DE, NFE.NOME NOME_NATUREZA_FE,"
    " ST.DESCRICAO DESC_SITUACAO_PIS_COFIS, EMP.RAZAO_SOCIAL DESCRICAO_LOCAL_PAGAR, ET.CODIGO_ESPECIE,"
    " ET.DESCRICAO DESCRICAO_ESPECIE_TITULO, EM.DESCRICAO DESCRICAO_EMPENHO, G.CODIGO_ENTIDADE CODIGO_GERENTE,"
    " G.NOME NOME_GERENTE, CP.DESCRICAO DESCRICAO_CATEGORIA_PEDIDO, AT.NOME DESCRICAO_AUTO_TEXTO, B.NOME DESCRICAO_BANCO\n"
    "  FROM KORVA_VEN.TRANSPORTADORA T\n"
    "  LEFT JOIN KORVA_VEN.CALCULO_FRETE CF ON CF.ID_CALCULO_FRETE = T.ID_CALCULO_FRETE\n"
    "  LEFT JOIN KORVA_VEN.CALCULO_FRETE CFC ON CFC.ID_CALCULO_FRETE = T.ID_CALCULO_FRETE_COMPRA\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = T.CODIGO_CONTA_CONTABIL\n"
    "  LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = T.SEQUENCIAL_CATEGORIA_ENTRADA\n"
    "  LEFT JOIN KORVA_MAT.NATUREZA_OPERACAO NDE ON NDE.CODIGO_NATUREZA_OPERACAO = T.NATUREZA_OPERACAO_DE\n"
    "  LEFT JOIN KORVA_MAT.NATUREZA_OPERACAO NFE ON NFE.CODIGO_NATUREZA_OPERACAO = T.NATUREZA_OPERACAO_FE\n"
    "  LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS ST ON ST.CODIGO_SITUACAO_PIS_COFINS = T.SITUACAO_TRIBUTARIA_PIS_COFINS\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.EMPRESA_LOCAL_PAGAR\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.ESPECIE_TITULO_PAGAR\n"
    "  LEFT JOIN KORVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = T.CODIGO_EMPENHO_PAGAR\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE G ON G.ID_ENTIDADE = T.ID_ENTIDADE_GERENTE\n"
    "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = T.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "  LEFT JOIN KORVA.AUTO_TEXTO AT ON AT.ID_AUTO_TEXTO = T.ID_AUTO_TEXTO\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
    " WHERE T.ID_ENTIDADE = :ID_ENTIDADE"_s;

// Commitments allowed for payables.
const QString kEmpenhosPagar =
    u"SELECT E.CODIGO_EMPENHO \"Código\", E.DESCRICAO \"Descrição\" FROM KORVA_GER.EMPENHO E\n"
    "  JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
    " WHERE G.TIPO IN ('R', 'I') AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
    "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CONTA = E.CODIGO_EMPENHO\n"
    "                AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0)"_s;

// The position is the radio group's item number: 0 is CC, 1 is CF, 2 is CI and 3 is CA.
// ValidaTipoSubcontratacao and rdgTipoSubcontratoClick compare against those numbers, so
// reordering the list changes their rules.
const QStringList kTiposSubcontratacao = {u"CC"_s, u"CF"_s, u"CI"_s, u"CA"_s};

void aviso(const QString& m) { ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Warning, ui::mbOK); }
void informa(const QString& m) { ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Information, ui::mbOK); }

// The control's pages come to front (a check names a field of another tab),
// then it takes the focus when it can.
void foca(QWidget* w)
{
    // A null control is accepted, so a caller can pass the result of a look-up by name straight
    // in.
    if (!w) return;
    // Qt keeps a tab page inside a stacked widget that belongs to the QTabWidget, hence the two
    // steps up from each ancestor. The walk goes from the inside out: for edtSerie it turns
    // pgcConhecimento to tsGeral first and PageControl1 to tsConhecimento next. The indexOf test
    // skips children of a tab widget that are not pages.
    for (QWidget* a = w; a; a = a->parentWidget()) {
        QWidget* pilha = a->parentWidget();
        auto* paginas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
        if (paginas && paginas->indexOf(a) >= 0) paginas->setCurrentWidget(a);
    }
    // Tested after the pages have turned, since a control on a hidden page counts as not visible.
    // A disabled control is brought into view but gets no focus.
    if (w->isVisible() && w->isEnabled()) w->setFocus();
}

// Leaves BeforePost by exception, so the post does not go on. It carries no text; the user is told
// by the caller beforehand.
[[noreturn]] void aborta() { throw platform::Abort(); }

QString descricao(const QString& tabela, const QString& coluna, const QString& chave, const QString& condicao, const QVariant& v)
{
    // A null result becomes an empty string, which the callers take as "code not found".
    return RetornaCampo(tabela, coluna, chave, condicao, v).toString();
}

// A look-up box of an unbound register: key in the item data, 0 for none.
void preencheLista(ui::ComboBox* c, const QString& sql)
{
    // The statement must return the key in its first column and the caption in its second. The
    // blank line with key 0 is always at index 0; escolhe falls back to it and
    // cbxSubcontratadoClick resets to it.
    c->clear();
    c->addItem(QString(), 0);
    db::Query q;
    q.SQL().SetText(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) c->addItem(q.Fields(1).AsString(), q.Fields(0).AsInteger());
}

void escolhe(ui::ComboBox* c, qint64 chave)
{
    // A key that is not in the list gives -1 and shows the blank line, so a box never stays on the
    // value of the row shown before.
    const int i = c->findData(chave);
    c->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

// The carrier names of the query, the update statements and the data source are bound to the
// base's Q_Papel, Upd_Papel and DS_Papel, so the base and this form work on the same row. The 4
// passed to the base is the same role number under which RegistraTransportadora registers the
// opening function.
TF_Entidade2_Transportadora::TF_Entidade2_Transportadora(QWidget* owner)
    : TF_Entidade2_Papel(owner, 4), QryTransportadora(Q_Papel), UpdQryTransportadora(Upd_Papel), DsqryTransportadora(DS_Papel),
      DS_Rateio_Frete_Compra(&Q_Rateio_Frete_Compra), DS_Transportadora_Frete_Venda(&Q_Transportadora_Frete_Venda),
      dsQryTransportadora_Serie(&qryTransportadora_Serie), DS_SerieEmpresa(&Q_SerieEmpresa),
      dsTransportadora_Seguro(&qryTransportadora_Seguro), dsCND(&qryCND), dsTipoEmitente(&qryTipoEmitente),
      dsTipoTransportador(&Q_tipoTransportador)
{
    setObjectName(u"F_Entidade2_Transportadora"_s);
    SetCaption(u"Detalhes Transportadora"_s);
    F_Entidade2_Transportadora = this;
    using E = TEntidade;
    // The delete compares with the OLD_ value of the key, the one the row was read with. No
    // identity statement is given, because novaLinha takes the key from the partner's code.
    Declara({.sql = kTag + kSelect, .insere = sqlInsere(), .altera = sqlAltera(),
             .exclui = kTag + u" DELETE FROM KORVA_VEN.TRANSPORTADORA WHERE SEQUENCIAL_TRANSPORTADORA = :OLD_SEQUENCIAL_TRANSPORTADORA"_s,
             .identidade = {},
             .novaLinha = [this](db::DataSet& q, const E& e) { novaLinha(q, e); }});
    QryTransportadora.BeforePost = [this](db::DataSet&) { QryTransportadoraBeforePost(); };
    QryTransportadora.AfterOpen = [this](db::DataSet&) { QryTransportadoraAfterOpen(); };
    // A post shuts the two gates and an edit opens them. Without this, entering a document tab
    // right after a save would call its click handler and put the freshly saved row back into
    // edit.
    QryTransportadora.AfterPost = [this](db::DataSet&) { AcionaEventoChkBox = AcionaEventoCbxManifesto = false; };
    QryTransportadora.AfterEdit = [this](db::DataSet&) { AcionaEventoChkBox = AcionaEventoCbxManifesto = true; };

    // Holds the company-wide defaults for subcontracting. They are read once, when the form is
    // built, so a change in the configuration shows only in a form opened later.
    Q_ConfigKorva.SQL().SetText(kTag + u" SELECT CTE_VALIDA_CAD_SUBCONTRATADO, CTE_CODIGO_EMPENHO_CF, CTE_CODIGO_EMPENHO_CIOT,"
                                       " CTE_EMPRESA_TITULO_CF, CTE_EMPRESA_TITULO_CIOT, CTE_ESPECIE_TITULO_CF,"
                                       " CTE_ESPECIE_TITULO_CIOT FROM KORVA.CONFIG_KORVA"_s);
    Q_ConfigKorva.Open();
    // Has to be read before the pages are built, because criaSubcontratacao gives this mask to the
    // holder's CPF edit while creating it.
    MASK_CPF = ParametroSistema(u"MASCARA_CPF"_s).toString();
    // Identifies the contracting company in both card requests. AbreTransportadora refuses to open
    // the form when the connected company has no row, so that a company exists to read it from.
    CNPJ_Empresa = RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"CGC"_s, u"CODIGO_EMPRESA"_s, {}, EmpresaAtual()).toString();

    // The header goes first, above the tabs, and the order of the calls that follow is the order
    // in which the tabs appear.
    criaCabecalho();
    PageControl1 = CriaPaginas();
    criaFreteCompra();
    criaFreteVenda();
    criaConhecimento();
    criaManifesto();
    tsMonitoramento = PageControl1->AddSheet(u"tsMonitoramento"_s, u"Monitoramento Viagem"_s);
    auto* mv = new QVBoxLayout(tsMonitoramento);
    auto* mw = new QWidget(tsMonitoramento);
    mv->addWidget(mw);
    mv->addStretch(1);
    Monitoramento = std::make_unique<LinhasCampos>(mw, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Realizar Integração Automática com Sistema de Monitoramento"_s, .campo = u"UTILIZA_SISTEMA_MONITORAMENTO"_s,
         .tipo = TipoCampo::Marca, .nome = u"cbxMonitoramento"_s, .valores = {u"1"_s, u"0"_s}}});
    // The first tab is chosen before the handler below is connected, so that building the form
    // does not run the tab rules on a form that is not shown yet.
    PageControl1->SetActivePage(tsFreteCompra);
    // Entering a document tab replays its check box handler, which brings the enabling and the
    // dependent columns into line with the box; the gates decide whether it does anything. The
    // guarded call is needed because Qt does not support exceptions leaving a slot, and these
    // handlers work on the database.
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        ui::guarded([this] {
            if (PageControl1->ActivePage() == tsConhecimento) {
                chkGerarConhecimentoTransporteClick();
            } else if (PageControl1->ActivePage() == tsManifesto) {
                cbxGerarManifestoClick();
            } else if (PageControl1->ActivePage() == tsFreteVenda) {
                // Entering the sales freight tab always starts at its first inner page with the
                // grid focused, whichever inner page was open before.
                pgcFreteVenda->SetActivePage(tsFrete);
                gridFreteVenda->setFocus(Qt::OtherFocusReason);
                gridFreteVenda->SetSelectedIndex(0);
            }
        });
    });
    resize(900, 640);
}

TF_Entidade2_Transportadora::~TF_Entidade2_Transportadora()
{
    // Closed while the members still exist: the event handlers set in the constructor capture this
    // form, and members are destroyed only after this body ends.
    QryTransportadora.Close();
    // A second form may have taken the pointer over since; clearing it without the test would lose
    // that one.
    if (F_Entidade2_Transportadora == this) F_Entidade2_Transportadora = nullptr;
}

// Read from the hub's partner row, not from the carrier's. The subcontracting rules tell "J" from
// "F" with it, and the card holder rule asks only whether it is "J".
QString TF_Entidade2_Transportadora::TipoEntidade() const { return Campo(Hub().qryEntidade, "TIPO_ENTIDADE").AsString(); }

int TF_Entidade2_Transportadora::config(const char* coluna) const
{
    // A missing configuration row reads as 0. Callers compare with 1, so without a configuration
    // the optional check is simply off.
    return Q_ConfigKorva.IsEmpty() ? 0 : Campo(Q_ConfigKorva, coluna).AsInteger();
}

// ---- layout --------------------------------------------------------------------

void TF_Entidade2_Transportadora::criaCabecalho()
{
    // The two labels are not bound to the row; FormShow fills them from the hub's partner.
    auto* topo = new QGridLayout;
    ClientLayout()->addLayout(topo);
    lblCodigo = RotuloDescricao(Client(), u"lblCodigo"_s);
    lblNome = RotuloDescricao(Client(), u"lblNome"_s);
    topo->addWidget(new ui::Label(u"Transportadora"_s, Client()), 0, 0);
    topo->addWidget(lblCodigo, 0, 1);
    topo->addWidget(lblNome, 0, 2);
    topo->setColumnStretch(2, 1);
    auto* w = new QWidget(Client());
    ClientLayout()->addWidget(w);
    // The manager is typed as a partner code in CODIGO_GERENTE, a joined column, and BeforePost
    // looks up the key to store in ID_ENTIDADE_GERENTE. The plate mask given here is only the
    // starting one, as FormShow replaces it according to the partner's country.
    Cabecalho = std::make_unique<LinhasCampos>(w, &DS_Papel, std::initializer_list<CampoTela>{
        // The mask upper-cases the plate itself: a case validator on a masked edit
        // rewrites the text after each key and loses every letter but the first.
        {.rotulo = u"Placa Veículo / UF"_s, .campo = u"PLACA_VEICULO"_s, .nome = u"edtPlaca"_s, .largura = 100,
         .mascara = u">LLL 0A00;1;_"_s},
        {.rotulo = {}, .campo = u"UF_PLACA"_s, .nome = u"edtUfPlaca"_s, .largura = 40, .tamanho = 2, .caixa = Caixa::Maiusculas,
         .mesmaLinha = true},
        {.rotulo = u"Capacidade Carga (kg)"_s, .campo = u"CAPACIDADE_CARGA"_s, .tipo = TipoCampo::Valor, .nome = u"edtCapacidade"_s,
         .largura = 110, .mesmaLinha = true},
        {.rotulo = u"(m³)"_s, .campo = u"CAPACIDADE_M3"_s, .tipo = TipoCampo::Valor, .nome = u"edtCapacidadeM3"_s, .largura = 90,
         .mesmaLinha = true},
        {.rotulo = u"Gerente"_s, .campo = u"CODIGO_GERENTE"_s, .tipo = TipoCampo::Codigo, .nome = u"edtGerente"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_VEN.ENTIDADE"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_ENTIDADE"_s,
                    .desconhecido = u"ATENÇÃO! Gerente não localizado, por favor verifique!"_s,
                    .seDesconhecido = SeDesconhecido::Limpa,
                    .busca = [](const QVariant& c) {
                        // The manager must be a partner of type "F". The same condition stands in
                        // the search window below and in step 4 of BeforePost; the three have to
                        // change together, or a code could be picked here and refused on saving.
                        return descricao(u"KORVA_VEN.ENTIDADE"_s, u"NOME"_s, u"CODIGO_ENTIDADE"_s, u"TIPO_ENTIDADE = 'F'"_s, c);
                    },
                    .pesquisar = [] {
                        return PesquisaCodigo5(kTag + u" SELECT CODIGO_ENTIDADE \"Código\", NOME \"Nome\", CPF_CNPJ \"CPF\""
                                                      " FROM KORVA_VEN.ENTIDADE WHERE TIPO_ENTIDADE = 'F'"_s,
                                               1, 2, Operador::Contendo, u"\"Nome\""_s);
                    },
                    .nomeBotao = u"btnGerente"_s, .nomeDescricao = u"lblNomeGerente"_s, .campoDescricao = u"NOME_GERENTE"_s}},
    });
}

void TF_Entidade2_Transportadora::criaFreteCompra()
{
    tsFreteCompra = PageControl1->AddSheet(u"tsFreteCompra"_s, u"Frete Compra"_s);
    auto* v = new QVBoxLayout(tsFreteCompra);
    auto* w = new QWidget(tsFreteCompra);
    v->addWidget(w);
    const auto codigo = [](const QString& tabela, const QString& desc, const QString& chave, const QString& pesquisa,
                           const QString& botao, const QString& campoDesc) {
        // These codes are described by table, caption and key alone, with a search by :WordSearch.
        // Fields that must restrict the accepted codes, like the manager, supply their own busca
        // instead.
        return Codificacao{.pesquisa = pesquisa, .tabela = tabela, .descricao = desc, .chave = chave, .nomeBotao = botao,
                           .campoDescricao = campoDesc};
    };
    // The operation natures inside and outside the state read the same register.
    const auto natureza = [&codigo](const QString& botao, const QString& campoDesc) {
        return codigo(u"KORVA_MAT.NATUREZA_OPERACAO"_s, u"NOME"_s, u"CODIGO_NATUREZA_OPERACAO"_s,
                      kTag + u" SELECT NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM KORVA_MAT.NATUREZA_OPERACAO"
                             " WHERE UPPER(NOME) LIKE :WordSearch"_s,
                      botao, campoDesc);
    };
    // Espécie, Série, the entry category and the two natures depend on the GERA_CTRC box:
    // DBCheckBox1Click and FormShow enable them as one group, by control name. Renaming an edit
    // here means changing both lists, since habilitaCampos passes over a name it cannot find.
    FreteCompra = std::make_unique<LinhasCampos>(w, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Método Cálculo"_s, .campo = u"ID_CALCULO_FRETE_COMPRA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s,
         .largura = 80,
         .codigo = codigo(u"KORVA_VEN.CALCULO_FRETE"_s, u"DESCRICAO"_s, u"ID_CALCULO_FRETE"_s,
                          kTag + u" SELECT DESCRICAO \"Descrição\", ID_CALCULO_FRETE \"Código\" FROM KORVA_VEN.CALCULO_FRETE"
                                 " WHERE UPPER(DESCRICAO) LIKE :WordSearch"_s,
                          u"b_calculo_frete1"_s, u"DESCRICAO_CALCULO_FRETE_COMPRA"_s)},
        {.rotulo = u"Gerar CTRC no Fechamento do Frete"_s, .campo = u"GERA_CTRC"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Espécie"_s, .campo = u"ESPECIE"_s, .nome = u"edtEspecie"_s, .largura = 60, .tamanho = 5, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Série"_s, .campo = u"SERIE"_s, .nome = u"edtSerieCtrc"_s, .largura = 60, .tamanho = 5, .caixa = Caixa::Maiusculas,
         .mesmaLinha = true},
        {.rotulo = u"Categoria Entrada"_s, .campo = u"SEQUENCIAL_CATEGORIA_ENTRADA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit5"_s,
         .largura = 80,
         .codigo = codigo(u"KORVA_MAT.CATEGORIA_NOTA_ENTRADA"_s, u"DESCRICAO"_s, u"SEQUENCIAL_CATEGORIA_ENTRADA"_s,
                          kTag + u" SELECT DESCRICAO \"Descrição\", SEQUENCIAL_CATEGORIA_ENTRADA \"Código\""
                                 " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE UPPER(DESCRICAO) LIKE :WordSearch"_s,
                          u"b_categoria"_s, u"DESCRICAO_CATEGORIA"_s)},
        {.rotulo = u"Natureza Dentro Estado"_s, .campo = u"NATUREZA_OPERACAO_DE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit6"_s,
         .largura = 80, .codigo = natureza(u"b_natureza_de"_s, u"NOME_NATUREZA_DE"_s)},
        {.rotulo = u"Natureza Fora Estado"_s, .campo = u"NATUREZA_OPERACAO_FE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit7"_s,
         .largura = 80, .codigo = natureza(u"b_natureza_fe"_s, u"NOME_NATUREZA_FE"_s)},
    });
    if (auto* c = FreteCompra->get<ui::DBCheckBox>("DBCheckBox1"))
        c->OnClick = [this](QObject*) { DBCheckBox1Click(); };
    criaRateio(tsFreteCompra, v);
}

void TF_Entidade2_Transportadora::criaFreteVenda()
{
    // Freight and subcontracting share this tab as two inner pages. The subcontracting page is
    // added last, so it comes second.
    tsFreteVenda = PageControl1->AddSheet(u"tsFreteVenda"_s, u"Frete Venda"_s);
    auto* v = new QVBoxLayout(tsFreteVenda);
    pgcFreteVenda = new ui::PageControl(tsFreteVenda);
    pgcFreteVenda->setObjectName(u"pgcFreteVenda"_s);
    v->addWidget(pgcFreteVenda);
    tsFrete = pgcFreteVenda->AddSheet(u"tsFrete"_s, u"Frete"_s);
    auto* fv = new QVBoxLayout(tsFrete);
    auto* w = new QWidget(tsFrete);
    fv->addWidget(w);
    FreteVenda = std::make_unique<LinhasCampos>(w, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Aceita Observação de Subcontrato"_s, .campo = u"ACEITA_OBS_SUBCONTRATO"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbxAceitaObs"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Descontar Taxa de Monitoramento"_s, .campo = u"DESCONTAR_TAXA_MONITORAMENTO"_s, .tipo = TipoCampo::Marca,
         .nome = u"CbDescontarTaxaMonitoramento"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Taxa de Monitoramento a Descontar"_s, .campo = u"TAXA_MONITORAMENTO"_s, .tipo = TipoCampo::Valor,
         .nome = u"edtTaxaMonitoramento"_s, .largura = 120},
        {.rotulo = u"Forma de Desconto"_s, .campo = u"FORMA_DESCONTO"_s, .tipo = TipoCampo::Opcoes, .nome = u"rgFormaDesconto"_s,
         .itens = {u"Romaneio"_s, u"Pedido"_s}, .valores = {u"R"_s, u"P"_s}, .colunas = 2},
        {.rotulo = u"Comestíveis"_s, .campo = u"TIPO_COMESTIVEL"_s, .tipo = TipoCampo::Marca, .nome = u"cbComestivel"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Não Comestíveis"_s, .campo = u"TIPO_NAO_COMESTIVEL"_s, .tipo = TipoCampo::Marca, .nome = u"cbNaoComestivel"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Enviar email para Transportadora"_s, .campo = u"ENVIAR_EMAIL_TRANSPORTADORA"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbxEnviarEmail"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Auto Texto"_s, .campo = u"ID_AUTO_TEXTO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtAutoTextoTransp"_s,
         .largura = 80,
         .codigo = {.tabela = u"KORVA.AUTO_TEXTO"_s, .descricao = u"NOME"_s, .chave = u"ID_AUTO_TEXTO"_s,
                    .desconhecido = u"ATENÇÃO! Auto Texto não localizado. Por favor verifique."_s,
                    .seDesconhecido = SeDesconhecido::Limpa,
                    .busca = [](const QVariant& c) {
                        // The auto text is limited to one notification process, here and in the
                        // search window, so that a typed code and a picked one obey the same rule.
                        return descricao(u"KORVA.AUTO_TEXTO"_s, u"NOME"_s, u"ID_AUTO_TEXTO"_s, u"ID_PROCESSO_NOTIFICACAO = 3"_s, c);
                    },
                    .pesquisar = [] {
                        return PesquisaCodigo5(kTag + u" SELECT ID_AUTO_TEXTO \"Código\", NOME \"Descrição\", ASSUNTO \"Assunto\""
                                                      " FROM KORVA.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = 3"_s,
                                               1, 2, Operador::Finalizado, u"\"Código\""_s);
                    },
                    .nomeBotao = u"btnAutoTextoTransp"_s, .nomeDescricao = u"lblAutoTexto"_s,
                    .campoDescricao = u"DESCRICAO_AUTO_TEXTO"_s}},
    });
    if (auto* c = FreteVenda->get<ui::DBCheckBox>("CbDescontarTaxaMonitoramento"))
        c->OnClick = [this](QObject*) { CbDescontarTaxaMonitoramentoClick(); };
    if (auto* c = FreteVenda->get<ui::DBCheckBox>("cbxEnviarEmail"))
        c->OnClick = [this](QObject*) { controlaCheckEnvEmail(); };
    criaGradeFreteVenda(tsFrete, fv);
    criaSubcontratacao();
}

void TF_Entidade2_Transportadora::criaSubcontratacao()
{
    tsSubcontratacao = pgcFreteVenda->AddSheet(u"tsSubcontratacao"_s, u"Subcontratação"_s);
    auto* v = new QVBoxLayout(tsSubcontratacao);
    auto* w = new QWidget(tsSubcontratacao);
    v->addWidget(w);
    // The captures are copies because busca and pesquisar run much later, when the user types or
    // searches, and the strings passed to this helper are gone by then.
    const auto pagavel = [](const QString& tabela, const QString& desc, const QString& chave, const QString& msg,
                            const QString& pesquisa, const QString& ordem, const QString& botao, const QString& campoDesc,
                            const QString& condicao = {}) {
        return Codificacao{.tabela = tabela, .descricao = desc, .chave = chave, .desconhecido = msg,
                           .seDesconhecido = SeDesconhecido::Restaura,
                           .busca = [=](const QVariant& c) { return descricao(tabela, desc, chave, condicao, c); },
                           .pesquisar = [=] { return PesquisaCodigo5(pesquisa, 1, 2, Operador::Contendo, ordem); },
                           .nomeBotao = botao, .campoDescricao = campoDesc};
    };
    // The captions run parallel to kTiposSubcontratacao: the second caption, "Carta Frete", stores
    // "CF". Espécie Título edits the readable CODIGO_ESPECIE, and BeforePost stores the matching
    // sequence in ESPECIE_TITULO_PAGAR. For Conta Contábil the whole payables query is wrapped as
    // a derived table, which lets the look-up address its quoted aliases like ordinary columns and
    // keeps typed codes inside the same filter as the search.
    Subcontratacao = std::make_unique<LinhasCampos>(w, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Subcontratado"_s, .campo = u"SUBCONTRATADO"_s, .tipo = TipoCampo::Marca, .nome = u"cbxSubcontratado"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Tipo Subcontratação"_s, .campo = u"TIPO_SUBCONTRATACAO"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"rdgTipoSubcontrato"_s,
         .itens = {u"Conta Corrente"_s, u"Carta Frete"_s, u"CIOT Manual"_s, u"CIOT Automático"_s}, .valores = kTiposSubcontratacao,
         .colunas = 4},
        {.rotulo = u"Empresa Local"_s, .campo = u"EMPRESA_LOCAL_PAGAR"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEmpresaLocal"_s,
         .largura = 80, .caixa = Caixa::Maiusculas,
         .codigo = pagavel(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s,
                           u"ATENÇÃO! Empresa Local não localizada, por favor verifique!"_s,
                           kTag + u" SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Descrição\" FROM KORVA_FIS.EMPRESA"_s,
                           u"\"Descrição\""_s, u"btnEmpresaLocal"_s, u"DESCRICAO_LOCAL_PAGAR"_s)},
        {.rotulo = u"Espécie Título"_s, .campo = u"CODIGO_ESPECIE"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEspecieTitulo"_s,
         .largura = 80, .caixa = Caixa::Maiusculas,
         .codigo = pagavel(u"KORVA_FIN.ESPECIE_TITULO"_s, u"DESCRICAO"_s, u"CODIGO_ESPECIE"_s,
                           u"ATENÇÃO! Espécie do Título não localizada, por favor verifique!"_s,
                           kTag + u" SELECT CODIGO_ESPECIE \"Código\", DESCRICAO \"Descrição\" FROM KORVA_FIN.ESPECIE_TITULO"_s,
                           u"\"Descrição\""_s, u"btnEspecieTitulo"_s, u"DESCRICAO_ESPECIE_TITULO"_s)},
        {.rotulo = u"Conta Contábil"_s, .campo = u"CODIGO_EMPENHO_PAGAR"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEmpenho"_s,
         .largura = 80, .caixa = Caixa::Maiusculas,
         .codigo = pagavel(u"("_s + kEmpenhosPagar + u") EP"_s, u"\"Descrição\""_s, u"\"Código\""_s,
                           u"ATENÇÃO! Conta Contábil não localizada, por favor verifique!"_s,
                           u"SELECT * FROM ("_s + kEmpenhosPagar + u") EP"_s, u"\"Código\""_s, u"btnEmpenho"_s,
                           u"DESCRICAO_EMPENHO"_s)},
    });
    if (auto* c = Subcontratacao->get<ui::DBCheckBox>("cbxSubcontratado"))
        c->OnClick = [this](QObject*) { cbxSubcontratadoClick(); };
    if (auto* g = Subcontratacao->get<ui::DBRadioGroup>("rdgTipoSubcontrato"))
        g->OnClick = [this](QObject*) { rdgTipoSubcontratoClick(); };

    // The card group belongs to the automatic CIOT type only; rdgTipoSubcontratoClick shows it for
    // item 3 and hides it for the others.
    gbCartao = new ui::GroupBox(u"Cartão"_s, tsSubcontratacao);
    gbCartao->setObjectName(u"gbCartao"_s);
    v->addWidget(gbCartao);
    auto* gv = new QVBoxLayout(gbCartao);
    PageControl2 = new ui::PageControl(gbCartao);
    PageControl2->setObjectName(u"PageControl2"_s);
    gv->addWidget(PageControl2);
    tsDadosCartao = PageControl2->AddSheet(u"tsDadosCartao"_s, u"Dados do Cartão"_s);
    tsPortador = PageControl2->AddSheet(u"tsPortador"_s, u"Portador"_s);
    auto* dv = new QVBoxLayout(tsDadosCartao);
    auto* dw = new QWidget(tsDadosCartao);
    dv->addWidget(dw);
    // STATUS is read only because its text comes from the card enquiry in SpeedButton2Click, which
    // puts the time of the answer behind the returned situation.
    Cartao = std::make_unique<LinhasCampos>(dw, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Banco"_s, .campo = u"CODIGO_BANCO"_s, .tipo = TipoCampo::Codigo, .nome = u"dbeBanco"_s, .largura = 60,
         .tamanho = 3, .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisa = kTag + u" SELECT NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO"
                                       " WHERE UPPER(NOME) LIKE :WordSearch"_s,
                    .tabela = u"KORVA_FIN.BANCO"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_BANCO"_s,
                    .nomeBotao = u"btnPesquisaBanco"_s, .campoDescricao = u"DESCRICAO_BANCO"_s}},
        {.rotulo = u"Número"_s, .campo = u"NUMERO_CARTAO"_s, .nome = u"edtNumeroCartao"_s, .largura = 180, .tamanho = 30,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Número Controle"_s, .campo = u"NUMERO_CONTROLE"_s, .nome = u"edtNumeroControle"_s, .largura = 140,
         .tamanho = 30, .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Status"_s, .campo = u"STATUS"_s, .nome = u"edtStatus"_s, .somenteLeitura = true},
    });
    auto* linhaTipo = new QHBoxLayout;
    dv->addLayout(linhaTipo);
    linhaTipo->addWidget(new ui::Label(u"Tipo"_s, tsDadosCartao));
    // This box and the two on the holder page are not bound to the dataset. The row's keys reach
    // them in QryTransportadoraAfterOpen and go back in step 6 of BeforePost, so code that clears
    // their columns has to reset the boxes as well.
    cbxTipoCartao = new ui::ComboBox(tsDadosCartao);
    cbxTipoCartao->setObjectName(u"cbxTipoCartao"_s);
    linhaTipo->addWidget(cbxTipoCartao, 1);
    SpeedButton2 = Botao(tsDadosCartao, u"SpeedButton2"_s, u"Consultar"_s, u"localiza"_s);
    SpeedButton3 = Botao(tsDadosCartao, u"SpeedButton3"_s, u"Incluir Cartão"_s, u"novo"_s, 120);
    linhaTipo->addWidget(SpeedButton2);
    linhaTipo->addWidget(SpeedButton3);
    SpeedButton2->OnClick = [this](QObject*) { SpeedButton2Click(); };
    SpeedButton3->OnClick = [this](QObject*) { SpeedButton3Click(); };

    auto* pv = new QVBoxLayout(tsPortador);
    auto* pw = new QWidget(tsPortador);
    pv->addWidget(pw);
    // CPF, RG and name are switched by PageControl2Changing: typed for a company, copied from the
    // partner for anyone else. The two dates are left to the user in both cases.
    Portador = std::make_unique<LinhasCampos>(pw, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Portador Nome"_s, .campo = u"PORTADOR_NOME"_s, .nome = u"edtPortadorNome"_s, .tamanho = 150,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"CPF"_s, .campo = u"PORTADOR_CPF"_s, .nome = u"edtPortadorCpf"_s, .largura = 130,
         .mascara = MASK_CPF},
        {.rotulo = u"RG"_s, .campo = u"PORTADOR_RG"_s, .nome = u"edtPortadorRg"_s, .largura = 120, .tamanho = 20,
         .caixa = Caixa::Maiusculas, .mesmaLinha = true},
        {.rotulo = u"Data Nacimento"_s, .campo = u"PORTADOR_DATA_NASCIMENTO"_s, .tipo = TipoCampo::Data, .nome = u"edtDataNascimento"_s,
         .largura = 110},
        {.rotulo = u"Reside desde"_s, .campo = u"RESIDE_DESDE"_s, .tipo = TipoCampo::Data, .nome = u"edtResideDesde"_s, .largura = 110,
         .mesmaLinha = true},
    });
    auto* linhaPortador = new QHBoxLayout;
    pv->addLayout(linhaPortador);
    linhaPortador->addWidget(new ui::Label(u"Operadora Celular"_s, tsPortador));
    cbxOperadora = new ui::ComboBox(tsPortador);
    cbxOperadora->setObjectName(u"cbxOperadora"_s);
    linhaPortador->addWidget(cbxOperadora, 1);
    linhaPortador->addWidget(new ui::Label(u"Tipo Propriedade"_s, tsPortador));
    cbxTipoPropriedade = new ui::ComboBox(tsPortador);
    cbxTipoPropriedade->setObjectName(u"cbxTipoPropriedade"_s);
    linhaPortador->addWidget(cbxTipoPropriedade, 1);
    // The lists are loaded while the form is built, so that the AfterOpen handler can find the
    // row's keys in them. A key read before its list is filled would show as blank.
    preencheLista(cbxTipoCartao, u"SELECT \"Código\", \"Descrição\" FROM KORVA_FIS.V_TIPO_CARTAO ORDER BY 1"_s);
    preencheLista(cbxOperadora, u"SELECT \"ID\", \"Descrição\" FROM KORVA_VEN.V_OPERADORA_CELULAR ORDER BY 1"_s);
    preencheLista(cbxTipoPropriedade, u"SELECT \"ID\", \"Descrição\" FROM KORVA_FIS.V_TIPO_PROPRIEDADE ORDER BY 1"_s);
    // Dropping a list down starts editing the row.
    for (ui::ComboBox* c : {cbxTipoCartao, cbxOperadora, cbxTipoPropriedade})
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), this, [this] { ui::guarded([this] { poeEmEdicao(); }); });
    // The signal comes after the page has changed, and its handler decides again who may type the
    // holder's data.
    QObject::connect(PageControl2, &QTabWidget::currentChanged, this, [this] { ui::guarded([this] { PageControl2Changing(); }); });
    // Only ever shows the card group, and only for type "CA"; hiding it stays with
    // rdgTipoSubcontratoClick.
    QObject::connect(pgcFreteVenda, &QTabWidget::currentChanged, this, [this] {
        if (Campo(QryTransportadora, "TIPO_SUBCONTRATACAO").AsString() == u"CA"_s) gbCartao->setVisible(true);
    });
    v->addStretch(1);
}

void TF_Entidade2_Transportadora::criaConhecimento()
{
    tsConhecimento = PageControl1->AddSheet(u"tsConhecimento"_s, u"Conhecimento de Transporte"_s);
    auto* pv = new QVBoxLayout(tsConhecimento);
    pgcConhecimento = new ui::PageControl(tsConhecimento);
    pgcConhecimento->setObjectName(u"pgcConhecimento"_s);
    pv->addWidget(pgcConhecimento);
    tsGeral = pgcConhecimento->AddSheet(u"tsGeral"_s, u"Geral"_s);
    auto* v = new QVBoxLayout(tsGeral);
    // Both boxes on this page are unbound. FormShow sets them from the row, and their click
    // handlers write the flags together with everything that depends on them, which a plain bound
    // box would not do.
    chkGerarConhecimentoTransporte = new ui::CheckBox(u"Gerar Conhecimento de Transporte"_s, tsGeral);
    chkGerarConhecimentoTransporte->setObjectName(u"chkGerarConhecimentoTransporte"_s);
    v->addWidget(chkGerarConhecimentoTransporte);
    ckbUtilizaSerieForaDoEstado =
        new ui::CheckBox(u"Série Específica para CTe's com  início de prestação fora do estado"_s, tsGeral);
    ckbUtilizaSerieForaDoEstado->setObjectName(u"ckbUtilizaSerieForaDoEstado"_s);
    v->addWidget(ckbUtilizaSerieForaDoEstado);
    auto* w = new QWidget(tsGeral);
    v->addWidget(w);
    // RNTRC appears here and again on the manifest tab, and both edits are bound to the same
    // column. That is why each tab clears it only when the other document is switched off too.
    Conhecimento = std::make_unique<LinhasCampos>(w, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Série"_s, .campo = u"SERIE_TRANSPORTE"_s, .nome = u"edtSerie"_s, .largura = 60, .tamanho = 3},
        {.rotulo = u"Série Fora do Estado"_s, .campo = u"SERIE_TRANSPORTE_FORA_ESTADO"_s, .nome = u"edtSerieForaEstado"_s,
         .largura = 60, .tamanho = 3, .mesmaLinha = true},
        {.rotulo = u"Situação Tributária"_s, .campo = u"SITUACAO_TRIBUTARIA_PIS_COFINS"_s, .tipo = TipoCampo::Codigo,
         .nome = u"edtSituacaoTributariaPisCofins"_s, .largura = 60,
         .codigo = {.pesquisar = [] {
                        return PesquisaCodigo(kTag + u" SELECT CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\""
                                                     " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE OPERACAO = 'S'"
                                                     " AND UPPER(DESCRICAO) LIKE :WordSearch ORDER BY 1"_s,
                                              true, 1);
                    },
                    .aoSair = [this](CampoCodificado&) {
                        // The row is put into edit before anything else because the branches below
                        // write to it. An emptied code takes its description with it, a valid one
                        // refreshes the description, and a refused one sends the user back to the
                        // edit.
                        poeEmEdicao();
                        if (Campo(QryTransportadora, "SITUACAO_TRIBUTARIA_PIS_COFINS").AsString().trimmed().isEmpty()) {
                            limpa({u"SITUACAO_TRIBUTARIA_PIS_COFINS"_s, u"DESC_SITUACAO_PIS_COFIS"_s});
                        } else if (ValidaSituacaoTributaria()) {
                            Campo(QryTransportadora, "DESC_SITUACAO_PIS_COFIS")
                                .SetAsString(descricao(u"KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"_s, u"DESCRICAO"_s,
                                                       u"CODIGO_SITUACAO_PIS_COFINS"_s, u"OPERACAO = 'S'"_s,
                                                       Valor(QryTransportadora, "SITUACAO_TRIBUTARIA_PIS_COFINS")));
                        } else {
                            // ValidaSituacaoTributaria has already told the user why, so only the
                            // focus is moved here.
                            foca(Conhecimento->controle(u"edtSituacaoTributariaPisCofins"_s));
                        }
                    },
                    .nomeBotao = u"btnPesquisaSituacaoTributariaPisCofins"_s, .nomeDescricao = u"lblSituacaoTributaria"_s,
                    .campoDescricao = u"DESC_SITUACAO_PIS_COFIS"_s}},
        {.rotulo = u"Alíquota PIS"_s, .campo = u"ALIQUOTA_PIS"_s, .tipo = TipoCampo::Valor, .nome = u"edtAliquotaPis"_s, .largura = 90},
        {.rotulo = u"Alíquota COFINS"_s, .campo = u"ALIQUOTA_COFINS"_s, .tipo = TipoCampo::Valor, .nome = u"edtAliquotaCofins"_s,
         .largura = 90, .mesmaLinha = true},
        {.rotulo = u"RNTRC"_s, .campo = u"RNTRC"_s, .nome = u"edtRTNRC"_s, .largura = 100, .tamanho = 8},
        {.rotulo = u"Validade"_s, .campo = u"RNTRC_DATA_VALIDADE"_s, .tipo = TipoCampo::Exibe, .nome = u"lblRntrcValidade"_s,
         .mesmaLinha = true},
        {.rotulo = u"Situação"_s, .campo = u"RNTRC_SITUACAO"_s, .tipo = TipoCampo::Exibe, .nome = u"lblRntrcSituacao"_s,
         .mesmaLinha = true},
    });
    chkGerarConhecimentoTransporte->OnClick = [this](QObject*) { chkGerarConhecimentoTransporteClick(); };
    ckbUtilizaSerieForaDoEstado->OnClick = [this](QObject*) { ckbUtilizaSerieForaDoEstadoClick(); };
    // The series list goes below the fields of this page; insurance and CND are built after it.
    criaSeries(tsGeral, v);
    criaSeguro();
    criaCND();
}

void TF_Entidade2_Transportadora::criaManifesto()
{
    tsManifesto = PageControl1->AddSheet(u"tsManifesto"_s, u"Manifesto de Documentos Fiscais"_s);
    // The choices come from a constant query so that the list box can take them from a data source
    // like a real table. Code 0 exists for the screen only and is stored as NULL.
    qryTipoEmitente.SQL().SetText(kTag + u" SELECT 0 CODIGO, 'Nenhum' DESCRICAO UNION ALL"
                                         " SELECT 1, 'Prestação de Serviço de Transporte' UNION ALL"
                                         " SELECT 2, 'Não Prestação de Serviço de Transporte' ORDER BY 1"_s);
    // ORDEM exists to keep "Não selecionado" on top; sorted by code the list would read CTC, ETC,
    // NS, TAC.
    Q_tipoTransportador.SQL().SetText(kTag + u" SELECT 'NS' CODIGO, 'Não selecionado' DESCRICAO, 1 ORDEM UNION ALL"
                                             " SELECT 'ETC', 'ETC', 2 UNION ALL SELECT 'TAC', 'TAC', 3 UNION ALL"
                                             " SELECT 'CTC', 'CTC', 4 ORDER BY 3"_s);
    // Both lists are opened before the fields that show them are created.
    qryTipoEmitente.Open();
    Q_tipoTransportador.Open();
    auto* v = new QVBoxLayout(tsManifesto);
    cbxGerarManifesto = new ui::CheckBox(u"Gerar Manifesto Eletrônico de Documentos Fiscais"_s, tsManifesto);
    cbxGerarManifesto->setObjectName(u"cbxGerarManifesto"_s);
    v->addWidget(cbxGerarManifesto);
    auto* w = new QWidget(tsManifesto);
    v->addWidget(w);
    // The issuer list is bound to TIPO_EMITENTE_LISTA, the copy in which NULL already reads as 0,
    // so that "Nenhum" is shown for a row without an issuer type. BeforePost copies the choice to
    // the stored column.
    Manifesto = std::make_unique<LinhasCampos>(w, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"RNTRC"_s, .campo = u"RNTRC"_s, .nome = u"edtRntrcManifesto"_s, .largura = 100, .tamanho = 8},
        // The fixed lists store their codes, not the captions shown.
        {.rotulo = u"Tipo Emitente"_s, .campo = u"TIPO_EMITENTE_LISTA"_s, .tipo = TipoCampo::ListaDados, .nome = u"cbxTipoEmitente"_s,
         .largura = 300, .fonteLista = &dsTipoEmitente, .chaveLista = u"CODIGO"_s, .exibeLista = u"DESCRICAO"_s},
        {.rotulo = u"Tipo Transportador"_s, .campo = u"TIPO_TRANSPORTADOR"_s, .tipo = TipoCampo::ListaDados, .nome = u"dbTpTrnsp"_s,
         .largura = 200, .fonteLista = &dsTipoTransportador, .chaveLista = u"CODIGO"_s, .exibeLista = u"DESCRICAO"_s},
        {.rotulo = u"Categoria"_s, .campo = u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtCategoriaPedido"_s,
         .largura = 80,
         .codigo = {.tabela = u"KORVA_VEN.CATEGORIA_PEDIDO"_s, .descricao = u"DESCRICAO"_s, .chave = u"SEQUENCIAL_CATEGORIA_PEDIDO"_s,
                    .desconhecido = u"Categoria inválida ou não cadastrada."_s, .seDesconhecido = SeDesconhecido::Limpa,
                    .vazio = u"<Nenhuma>"_s,
                    .busca = [](const QVariant& c) {
                        // Only categories marked for the electronic manifest are accepted, under
                        // the same condition as in the search window.
                        return descricao(u"KORVA_VEN.CATEGORIA_PEDIDO"_s, u"DESCRICAO"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s,
                                         u"MANIFESTO_ELETRONICO = 1"_s, c);
                    },
                    .pesquisar = [] {
                        return PesquisaCodigo5(kTag + u" SELECT SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", DESCRICAO \"Descrição\""
                                                      " FROM KORVA_VEN.CATEGORIA_PEDIDO WHERE MANIFESTO_ELETRONICO = 1"_s,
                                               1, 2, Operador::Contendo, u"\"Código\""_s);
                    },
                    .nomeBotao = u"btnCategoriaPedido"_s, .nomeDescricao = u"lblCategoriaPedido"_s,
                    .campoDescricao = u"DESCRICAO_CATEGORIA_PEDIDO"_s}},
        {.rotulo = u"Gerar Automaticamente MDFe no Faturamento"_s, .campo = u"GERA_MDFE_AUTOMATICO"_s, .tipo = TipoCampo::Marca,
         .nome = u"cbxMdfeAutomatico"_s, .valores = {u"1"_s, u"0"_s}},
    });
    cbxGerarManifesto->OnClick = [this](QObject*) { cbxGerarManifestoClick(); };
    if (auto* c = Manifesto->get<QComboBox>("cbxTipoEmitente"))
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), this, [this] { ui::guarded([this] { cbxTipoEmitenteCloseUp(); }); });
    criaSeriesEmpresa(tsManifesto, v);
}

// ---- the row ------------------------------------------------------------------

void TF_Entidade2_Transportadora::novaLinha(db::DataSet& q, const TEntidade&)
{
    // Runs on the row the base prepares for this partner and takes its values from the hub's
    // current partner row.
    db::Query& p = Hub().qryEntidade;
    // An existing row keeps its key; a new carrier takes the partner's code.
    if (Campo(q, "SEQUENCIAL_TRANSPORTADORA").IsNull())
        Campo(q, "SEQUENCIAL_TRANSPORTADORA").SetAsInteger(Campo(p, "CODIGO_ENTIDADE").AsInteger());
    // An empty name marks a carrier that has not been filled yet. A row that has one keeps its own
    // address, numbers and flags: neither the partner's data nor the defaults below may overwrite
    // what was edited here.
    if (!Campo(q, "RAZAO_SOCIAL").IsNull()) return;
    // Each pair is target first, source second; CGC, for instance, receives the partner's
    // CPF_CNPJ. It is a one-time copy, so a later change of the partner's address does not reach
    // the carrier through this method.
    const std::pair<const char*, const char*> copia[] = {
        {"RAZAO_SOCIAL", "NOME"}, {"ENDERECO", "ENDERECO"}, {"NUMERO", "NUMERO"}, {"BAIRRO", "BAIRRO"}, {"CIDADE", "CIDADE"},
        {"CEP", "CEP"}, {"UF", "UF"}, {"CGC", "CPF_CNPJ"}, {"INSCRICAO_ESTADUAL", "RG_INSCRICAO"}, {"TELEFONE", "FONE"},
        {"FAX", "FAX"}};
    for (const auto& [destino, origem] : copia) Campo(q, destino).SetValue(Valor(p, origem));
    // The check boxes know just "1" and "0", so the flags start at a real 0 instead of null. The
    // PIS and COFINS rates are left null on purpose of the rule in
    // chkGerarConhecimentoTransporteClick, which sets empty rates to 0 when the document is
    // switched on.
    for (const char* c : {"CAPACIDADE_CARGA", "CAPACIDADE_M3", "GERA_CTRC", "DESCONTAR_TAXA_MONITORAMENTO", "TAXA_MONITORAMENTO",
                          "TIPO_COMESTIVEL", "TIPO_NAO_COMESTIVEL", "GERAR_CONHECIMENTO_TRANSPORTE", "SUBCONTRATADO", "MDFE_GERAR",
                          "GERA_MDFE_AUTOMATICO", "ENVIAR_EMAIL_TRANSPORTADORA", "UTILIZA_SERIE_TRAN_FORA_ESTADO",
                          "UTILIZA_SISTEMA_MONITORAMENTO", "TIPO_EMITENTE_LISTA"})
        Campo(q, c).SetAsInteger(0);
    // These three do not start at zero or null: observations are accepted, and the other two begin
    // with values their lists offer, "R" for Romaneio and "NS" for not selected.
    Campo(q, "ACEITA_OBS_SUBCONTRATO").SetAsInteger(1);
    Campo(q, "FORMA_DESCONTO").SetAsString(u"R"_s);
    Campo(q, "TIPO_TRANSPORTADOR").SetAsString(u"NS"_s);
}

void TF_Entidade2_Transportadora::QryTransportadoraAfterOpen()
{
    // Formats are set after each opening, when the field objects are there to receive them: two
    // decimals for the fee and the rates, three for the capacities.
    for (const char* c : {"TAXA_MONITORAMENTO", "ALIQUOTA_PIS", "ALIQUOTA_COFINS"})
        Campo(QryTransportadora, c).DisplayFormat = u"##,###,##0.00"_s;
    for (const char* c : {"CAPACIDADE_CARGA", "CAPACIDADE_M3"}) Campo(QryTransportadora, c).DisplayFormat = u"##,###,##0.000"_s;
    // Choosing the entry in code does not start an edit, because the boxes react to Qt's activated
    // signal, which is emitted for a user's choice and not for setCurrentIndex.
    escolhe(cbxTipoCartao, Campo(QryTransportadora, "TIPO_CARTAO").AsInteger());
    escolhe(cbxOperadora, Campo(QryTransportadora, "OPERADORA_CELULAR").AsInteger());
    escolhe(cbxTipoPropriedade, Campo(QryTransportadora, "TIPO_PROPRIEDADE").AsInteger());
}

void TF_Entidade2_Transportadora::poeEmEdicao()
{
    // Does nothing on a closed dataset or on a row already being edited, so handlers can call it
    // freely before they write. It also opens the gates, by way of the AfterEdit event.
    if (QryTransportadora.Active() && !Editando(QryTransportadora)) QryTransportadora.Edit();
}

void TF_Entidade2_Transportadora::limpa(const QStringList& campos)
{
    // Columns that are already null are left untouched. The row must be in edit when something has
    // to be cleared; callers see to that beforehand.
    for (const QString& c : campos)
        if (!QryTransportadora.FieldByName(c).IsNull()) QryTransportadora.FieldByName(c).Clear();
}

bool TF_Entidade2_Transportadora::tipoPagavel() const
{
    // "CF", "CI" and "CA" lead to a payable title and need a company, a title type and an account.
    // "CC" and an empty type do not.
    const QString t = Campo(QryTransportadora, "TIPO_SUBCONTRATACAO").AsString();
    return t == u"CF"_s || t == u"CI"_s || t == u"CA"_s;
}

void TF_Entidade2_Transportadora::QryTransportadoraBeforePost()
{
    // The steps run in order and the first failure aborts the post, so the user gets one message
    // at a time. Values assigned by earlier steps stay in the edit buffer after an abort; running
    // the steps again must therefore give the same result, and it does, since each value is
    // derived afresh from its code.
    db::Query& q = QryTransportadora;
    // A lone "0" counts as missing, as does blank text: " 0 " is trimmed and refused, while "00"
    // and "1" are accepted.
    const auto vazio = [&q](const char* c) {
        const QString t = Campo(q, c).AsString().trimmed();
        return t.isEmpty() || t == u"0"_s;
    };
    // 1. The ledger account, re-resolved from its number.
    {
        // The account key is derived from NUMERO_CONTA each time, so the two cannot drift apart.
        // If several accounts share a number, the one with the lowest key wins.
        db::Query c;
        c.SQL().SetText(kTag + u" SELECT CODIGO_CONTA_CONTABIL, PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) FILHOS\n"
                               "  FROM KORVA_FIS.CONTA_CONTABIL WHERE CONTA = :CONTA ORDER BY CODIGO_CONTA_CONTABIL LIMIT 1"_s);
        bool ok = false;
        // Text that is not a whole number is looked up as -1, meant to match no account: "11201"
        // searches for 11201, while "1.12" or an empty text searches for -1. Nothing found means
        // the key is cleared, not that the save is refused.
        const qint64 numero = Campo(q, "NUMERO_CONTA").AsString().trimmed().toLongLong(&ok);
        c.ParamByName(u"CONTA"_s).SetAsFloat(ok ? double(numero) : -1.0);
        c.Open();
        if (c.IsEmpty()) {
            Campo(q, "CODIGO_CONTA_CONTABIL").Clear();
        } else if (Campo(c, "FILHOS").AsInteger() > 0) {
            // Only a last-level account may be used; one with accounts below it stops the post.
            ui::Dialogs::MessageDlg(u"A conta contábil não é do último nível !"_s, ui::MsgDlgType::Error, ui::mbOK);
            aborta();
        } else {
            Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(Valor(c, "CODIGO_CONTA_CONTABIL"));
        }
    }
    // 2. Transport documents.
    if (Campo(q, "GERAR_CONHECIMENTO_TRANSPORTE").AsInteger() == 1) {
        // The series, the tax situation and, if its flag is set, the second series are required
        // only while the carrier issues transport documents. With the document off this whole step
        // is skipped.
        if (vazio("SERIE_TRANSPORTE")) {
            informa(u"ATENÇÃO: É necessário informar o campo \"Série\" na aba Conhecimento de Transporte!"_s);
            foca(Conhecimento->controle(u"edtSerie"_s));
            aborta();
        }
        // The out-of-state series counts only when its own flag is on; otherwise an empty one is
        // accepted.
        if (Campo(q, "UTILIZA_SERIE_TRAN_FORA_ESTADO").AsInteger() == 1 && vazio("SERIE_TRANSPORTE_FORA_ESTADO")) {
            informa(u"ATENÇÃO: É necessário informar o campo \"Série Fora do Estado\" na aba Conhecimento de Transporte!"_s);
            foca(Conhecimento->controle(u"edtSerieForaEstado"_s));
            aborta();
        }
        if (Campo(q, "SITUACAO_TRIBUTARIA_PIS_COFINS").AsString().trimmed().isEmpty()) {
            informa(u"ATENÇÃO: É necessário informar o campo \"Situação Tributária\" na aba Conhecimento de Transporte!"_s);
            foca(Conhecimento->controle(u"edtSituacaoTributariaPisCofins"_s));
            aborta();
        }
        // The validation shows its own message, so nothing is added here. The code is checked
        // again although the edit did so on leaving, since a row can be posted without that edit
        // having been visited.
        if (!ValidaSituacaoTributaria()) aborta();
    }
    // 3. Payables.
    if (!tipoPagavel()) {
        // Without a payable only the typed title code is dropped here. The other payable columns
        // are cleared by the click handlers when the type changes.
        limpa({u"CODIGO_ESPECIE"_s});
    } else {
        // Ends in an exception when the column is blank, so the lines after a call can count on a
        // value.
        const auto falta = [&](const char* campo, const char* edit, const QString& msg) {
            if (!Campo(q, campo).AsString().trimmed().isEmpty()) return;
            aviso(msg);
            foca(Subcontratacao->controle(QString::fromLatin1(edit)));
            aborta();
        };
        // A found description is written back to the row, which refreshes a caption left over from
        // an earlier code. An unknown code loses its caption, and its text is selected so that the
        // next key replaces it.
        const auto confere = [&](const QString& desc, const char* descCampo, const char* edit, const QString& msg) {
            if (desc.isEmpty()) {
                limpa({QString::fromLatin1(descCampo)});
                aviso(msg);
                if (auto* e = qobject_cast<QLineEdit*>(Subcontratacao->controle(QString::fromLatin1(edit)))) {
                    foca(e);
                    e->selectAll();
                }
                aborta();
            }
            Campo(q, descCampo).SetAsString(desc);
        };
        // Each code is tested for being filled in before it is looked up, so that a blank field
        // and an unknown code get different messages. The look-up in the next call is not even run
        // for a blank one.
        falta("EMPRESA_LOCAL_PAGAR", "edtEmpresaLocal",
              u"ATENÇÃO! É necessário informar a \"Empresa Local\" na aba Frete Venda, por favor verifique."_s);
        confere(descricao(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, Valor(q, "EMPRESA_LOCAL_PAGAR")),
                "DESCRICAO_LOCAL_PAGAR", "edtEmpresaLocal", u"ATENÇÃO! Empresa Local não localizado, por favor verifique!"_s);
        falta("CODIGO_ESPECIE", "edtEspecieTitulo",
              u"ATENÇÃO! É necessário informar a \"Espécie Título\" na aba Frete Venda, por favor verifique."_s);
        confere(descricao(u"KORVA_FIN.ESPECIE_TITULO"_s, u"DESCRICAO"_s, u"CODIGO_ESPECIE"_s, {}, Valor(q, "CODIGO_ESPECIE")),
                "DESCRICAO_ESPECIE_TITULO", "edtEspecieTitulo",
                u"ATENÇÃO! Espécie do Título não localizada, por favor verifique!"_s);
        falta("CODIGO_EMPENHO_PAGAR", "edtEmpenho",
              u"ATENÇÃO! É necessário informar a \"Conta Contábil\" na aba Frete Venda, por favor verifique."_s);
        // Reads the same filtered query as the search button. An account that exists but has
        // children, is inactive or belongs to another group is therefore treated as not found.
        confere(descricao(u"("_s + kEmpenhosPagar + u") EP"_s, u"\"Descrição\""_s, u"\"Código\""_s, {},
                          Valor(q, "CODIGO_EMPENHO_PAGAR")),
                "DESCRICAO_EMPENHO", "edtEmpenho", u"ATENÇÃO! Conta Contábil não localizada, por favor verifique!"_s);
        // Turns the code the user sees into the sequence the table stores. The code has just been
        // confirmed above, so the look-up has a row to find. PreenchePadroesSubcontratacao does
        // the reverse conversion.
        Campo(q, "ESPECIE_TITULO_PAGAR")
            .SetValue(RetornaCampo(u"KORVA_FIN.ESPECIE_TITULO"_s, u"SEQUENCIAL_ESPECIE_TITULO"_s, u"CODIGO_ESPECIE"_s, {},
                                   Valor(q, "CODIGO_ESPECIE")));
    }
    // 4. The manager; an emptied code clears it.
    if (Campo(q, "CODIGO_GERENTE").AsString().trimmed().isEmpty()) {
        limpa({u"ID_ENTIDADE_GERENTE"_s});
    } else {
        // The key is looked up again on each post, so it follows a code that was typed but not yet
        // resolved. Only a partner of type "F" can be the manager.
        const QVariant id = RetornaCampo(u"KORVA_VEN.ENTIDADE"_s, u"ID_ENTIDADE"_s, u"CODIGO_ENTIDADE"_s, u"TIPO_ENTIDADE = 'F'"_s,
                                         Valor(q, "CODIGO_GERENTE"));
        if (id.isNull()) {
            QWidget* edit = Cabecalho->controle(u"edtGerente"_s);
            // The edit has this same message for an unknown code, so it is not repeated while the
            // edit still holds the focus. The post is aborted in both cases.
            if (!edit->hasFocus()) {
                aviso(u"ATENÇÃO! Gerente não localizado, por favor verifique!"_s);
                foca(edit);
            }
            aborta();
        }
        Campo(q, "ID_ENTIDADE_GERENTE").SetValue(id);
    }
    // 5. MDF-e.
    if (Campo(q, "MDFE_GERAR").AsInteger() == 1) {
        // At least one company must have a manifest series; TRIM and NULLIF make a series of
        // blanks count as none. The query sees only what is already in the table, which is why
        // B_GravaClick applies the series list before saving the carrier.
        db::Query s;
        s.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_VEN.TRANSPORTADORA_CTE C\n"
                               "  JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = C.SEQUENCIAL_TRANSPORTADORA\n"
                               "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
                               " WHERE C.SEQUENCIAL_TRANSPORTADORA = :SEQ AND NULLIF(TRIM(C.SERIE_MDFE), '') IS NOT NULL LIMIT 1"_s);
        s.ParamByName(u"SEQ"_s).SetAsInteger(Campo(q, "SEQUENCIAL_TRANSPORTADORA").AsInteger());
        s.Open();
        const int emitente = Campo(q, "TIPO_EMITENTE_LISTA").AsInteger();
        if (s.IsEmpty()) {
            aviso(u"ATENÇÃO! É necessário informar o Número de Série na aba Manifesto de Documentos Fiscais!"_s);
            aborta();
        }
        // RNTRC is required of issuer type 1 alone. With type 2 an empty one passes, and type 0 is
        // stopped by the next test, which asks for the type itself.
        if (vazio("RNTRC") && emitente == 1) {
            aviso(u"ATENÇÃO! É necessário informar o \"RNTRC\" na aba Manifesto de Documentos Fiscais!"_s);
            foca(Manifesto->controle(u"edtRntrcManifesto"_s));
            aborta();
        }
        if (emitente == 0) {
            informa(u"ATENÇÃO: É necessário informar o campo \"Tipo Emitente\" na aba Manifesto de Documentos Fiscais!"_s);
            foca(Manifesto->controle(u"cbxTipoEmitente"_s));
            aborta();
        }
        // The category is checked last, whatever the issuer type; a stored 0 is refused like an
        // empty one.
        if (vazio("SEQUENCIAL_CATEGORIA_PEDIDO")) {
            informa(u"ATENÇÃO: É necessário informar o campo \"Categoria\" na aba Manifesto de Documentos Fiscais!"_s);
            foca(Manifesto->controle(u"edtCategoriaPedido"_s));
            aborta();
        }
    }
    // Runs even with the manifest off, so that the reset to 0 made by cbxGerarManifestoClick also
    // reaches the stored column, where the SQL turns it into NULL.
    Campo(q, "TIPO_EMITENTE").SetAsInteger(Campo(q, "TIPO_EMITENTE_LISTA").AsInteger());
    // 6. The card look-up boxes.
    const std::pair<ui::ComboBox*, const char*> listas[] = {
        {cbxTipoCartao, "TIPO_CARTAO"}, {cbxOperadora, "OPERADORA_CELULAR"}, {cbxTipoPropriedade, "TIPO_PROPRIEDADE"}};
    // Key 0, the blank line, leaves the column as it is. Emptying these columns is therefore done
    // explicitly, as in cbxSubcontratadoClick.
    for (const auto& [c, coluna] : listas)
        if (const int k = c->currentData().toInt(); k != 0) Campo(q, coluna).SetAsInteger(k);
    // 7. A subcontractor needs its type.
    if (Campo(q, "SUBCONTRATADO").AsInteger() == 1 && Campo(q, "TIPO_SUBCONTRATACAO").AsString().isEmpty()) {
        informa(u"ATENÇÃO: É necessário informar o Tipo de Subcontratação."_s);
        PageControl1->SetActivePage(tsFreteVenda);
        aborta();
    }
}

bool TF_Entidade2_Transportadora::ValidaSituacaoTributaria()
{
    // Shared by the edit's exit handler and BeforePost. It reads the code from the row, not from
    // the control, and reports each refusal itself, so callers only have to act on the result.
    db::Query s;
    s.SQL().SetText(kTag + u" SELECT DESCRICAO, OPERACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                           " WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO"_s);
    s.ParamByName(u"CODIGO"_s).SetAsString(Campo(QryTransportadora, "SITUACAO_TRIBUTARIA_PIS_COFINS").AsString().trimmed());
    s.Open();
    // An unknown code stays in the row, so the user can correct a typing error instead of starting
    // over.
    if (s.IsEmpty()) {
        informa(u"ATENÇÃO: Situação Tributária não cadastrada!"_s);
        return false;
    }
    // Only "E" is refused; any other operation passes.
    if (Campo(s, "OPERACAO").AsString() != u"E"_s) return true;
    informa(u"ATENÇÃO: Situação Tributária inválida! Selecione uma Situação Tributária de Saída!"_s);
    // Unlike an unknown code, an entry situation is removed from the row along with its
    // description. During a post the row is already in edit and this call does nothing.
    poeEmEdicao();
    limpa({u"SITUACAO_TRIBUTARIA_PIS_COFINS"_s, u"DESC_SITUACAO_PIS_COFIS"_s});
    return false;
}

// ---- show, save, close ------------------------------------------------------------

void TF_Entidade2_Transportadora::FormShow()
{
    db::Query& p = Hub().qryEntidade;
    lblCodigo->SetCaption(Campo(p, "CODIGO_ENTIDADE").AsString());
    lblNome->SetCaption(Campo(p, "NOME").AsString());
    // With country code 55 the second character after the space may be a letter or a digit, so ABC
    // 1D23 fits. Any other country gets three digits there, as in ABC 123.
    if (auto* placa = Cabecalho->get<ui::DBMaskEdit>("edtPlaca"))
        placa->SetEditMask(Campo(p, "CODIGO_PAIS").AsInteger() == 55 ? u">LLL 0A00;1;_"_s : u">LLL 000;1;_"_s);
    abreListas();
    lblStatusFreteVenda->SetCaption(u" "_s);
    PageControl1->SetActivePage(tsFreteCompra);
    pgcFreteVenda->SetActivePage(tsFrete);
    pgcConhecimento->SetActivePage(tsGeral);
    // The three unbound boxes take their state from the row here, before the enabling rules
    // further down read the boxes instead of the columns.
    chkGerarConhecimentoTransporte->setChecked(Campo(QryTransportadora, "GERAR_CONHECIMENTO_TRANSPORTE").AsInteger() == 1);
    ckbUtilizaSerieForaDoEstado->setChecked(Campo(QryTransportadora, "UTILIZA_SERIE_TRAN_FORA_ESTADO").AsInteger() == 1);
    cbxGerarManifesto->setChecked(Campo(QryTransportadora, "MDFE_GERAR").AsInteger() == 1);
    // The general enabling first (the base: read only for an inactive
    // partner), the specific rules after it so that they hold at show.
    TF_Entidade2_Papel::FormShow();
    const bool ativa = Hub().Ativa();
    if (ativa) {
        // The edits are enabled from the stored flag alone. Calling DBCheckBox1Click would query
        // the calculation method again and, on a refusal, change the row just by showing it.
        habilitaCampos(*FreteCompra, {u"edtEspecie"_s, u"edtSerieCtrc"_s, u"DBEdit5"_s, u"DBEdit6"_s, u"DBEdit7"_s},
                       Campo(QryTransportadora, "GERA_CTRC").AsInteger() == 1);
        // These handlers double as enabling rules. The first and the third change columns only
        // when the row is already being edited; the second ends in rdgTipoSubcontratoClick, which
        // can start an edit when a type has to be corrected or a default is due.
        CbDescontarTaxaMonitoramentoClick();
        cbxSubcontratadoClick();
        controlaCheckEnvEmail();
        // The document tabs are enabled directly, because their click handlers also write columns
        // and depend on the gates, which get their value for the shown form only further down.
        const bool cte = chkGerarConhecimentoTransporte->isChecked();
        habilitaCampos(*Conhecimento, {u"edtSerie"_s, u"edtSituacaoTributariaPisCofins"_s, u"edtAliquotaPis"_s,
                                       u"edtAliquotaCofins"_s, u"edtRTNRC"_s}, cte);
        ckbUtilizaSerieForaDoEstado->setEnabled(cte);
        habilitaCampos(*Conhecimento, {u"edtSerieForaEstado"_s}, cte && ckbUtilizaSerieForaDoEstado->isChecked());
        const bool mdfe = cbxGerarManifesto->isChecked();
        habilitaCampos(*Manifesto, {u"edtRntrcManifesto"_s, u"cbxTipoEmitente"_s, u"edtCategoriaPedido"_s, u"cbxMdfeAutomatico"_s},
                       mdfe);
        // The carrier type makes no sense for issuer type 2, so that choice keeps the box disabled
        // even while the manifest is on.
        if (auto* t = Manifesto->controle(u"dbTpTrnsp"_s))
            t->setEnabled(mdfe && Campo(QryTransportadora, "TIPO_EMITENTE_LISTA").AsInteger() != 2);
        Series->Habilita(cte);
        Seguros->Habilita(cte);
        gridSerieEmpresa->setEnabled(mdfe);
        SeriesEmpresa->Habilita(mdfe);
        HabilitaExclusaoSerieEmpresa();
    }
    if (CampoCodificado* g = Cabecalho->codificado(u"edtGerente"_s)) g->Atualiza();
    // Shown only, an inactive partner's carrier keeps the gates shut: entering a
    // document tab does not start editing it.
    AcionaEventoChkBox = AcionaEventoCbxManifesto = ativa;
    // Comes after the general enabling, which would otherwise leave the holder's edits open. If
    // the row is not being edited they stay disabled, whatever the type of partner.
    PageControl2Changing();
    foca(Cabecalho->controle(u"edtPlaca"_s));
}

void TF_Entidade2_Transportadora::habilitaCampos(LinhasCampos& l, const QStringList& nomes, bool sim)
{
    // Names not found are skipped. For coded fields the search button is switched together with
    // the edit; left enabled, it could still change a field that is meant to be locked.
    for (const QString& n : nomes) {
        QWidget* w = l.controle(n);
        if (!w) continue;
        Habilita(w, sim);
        if (CampoCodificado* c = l.codificado(n)) c->Botao->setEnabled(sim);
    }
}

void TF_Entidade2_Transportadora::B_GravaClick(QObject*)
{
    // Taking the focus away makes the current control finish first, so that text still being typed
    // reaches the row before it is checked.
    SetActiveControl(nullptr);
    // Must come before the save: step 5 of BeforePost counts the company series in the table, and
    // a series still waiting in the grid would be reported as missing.
    AplicaSerieEmpresa();
    // The form closes only after a successful save; a refused one leaves it open on the field at
    // fault.
    if (GravaComMensagem()) SetModalResult(ui::mrOk);
}

void TF_Entidade2_Transportadora::FormCloseQuery(bool& canClose)
{
    // After a successful save this has been done already. In the other cases the control in use is
    // left first, so that its text is counted among the pending changes.
    if (ModalResult() != ui::mrOk) SetActiveControl(nullptr);
    // The rows left in edit are written on leaving, before the close question
    // (which counts rows still typed into the lists).
    postaPendentes();
    TF_Entidade2_Papel::FormCloseQuery(canClose);
}

// ---- transport documents ----------------------------------------------------------

void TF_Entidade2_Transportadora::chkGerarConhecimentoTransporteClick()
{
    // With the gate shut, merely entering the tab or setting the box in code changes nothing.
    if (!AcionaEventoChkBox) return;
    poeEmEdicao();
    const bool sim = chkGerarConhecimentoTransporte->isChecked();
    habilitaCampos(*Conhecimento, {u"edtSerie"_s, u"edtSituacaoTributariaPisCofins"_s, u"edtAliquotaPis"_s, u"edtAliquotaCofins"_s,
                                   u"edtRTNRC"_s}, sim);
    ckbUtilizaSerieForaDoEstado->setEnabled(sim);
    Series->Habilita(sim);
    Seguros->Habilita(sim);
    db::Query& q = QryTransportadora;
    if (sim) {
        Campo(q, "GERAR_CONHECIMENTO_TRANSPORTE").SetAsInteger(1);
        // A missing rate becomes 0 when the document is switched on, while a rate already typed is
        // kept.
        for (const char* c : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS"})
            if (Campo(q, c).IsNull()) Campo(q, c).SetAsFloat(0);
    } else {
        // Unticked before the last call of this method, which reads the box and then sets the
        // out-of-state flag to 0 and clears the second series.
        ckbUtilizaSerieForaDoEstado->setChecked(false);
        Campo(q, "GERAR_CONHECIMENTO_TRANSPORTE").SetAsInteger(0);
        limpa({u"SERIE_TRANSPORTE"_s, u"SITUACAO_TRIBUTARIA_PIS_COFINS"_s, u"DESC_SITUACAO_PIS_COFIS"_s, u"ALIQUOTA_PIS"_s,
               u"ALIQUOTA_COFINS"_s});
        // RNTRC is shared with the manifest. Switching this document off clears it if MDFE_GERAR
        // is 0 and keeps it if the manifest still needs it.
        if (Campo(q, "MDFE_GERAR").AsInteger() == 0) limpa({u"RNTRC"_s});
    }
    // Called on both paths: the edit of the out-of-state series was not in the list above, and its
    // state depends on the second box as well as on the first.
    ckbUtilizaSerieForaDoEstadoClick();
}

void TF_Entidade2_Transportadora::ckbUtilizaSerieForaDoEstadoClick()
{
    // Uses the same gate as the main document box, since both belong to one page.
    if (!AcionaEventoChkBox) return;
    poeEmEdicao();
    const bool sim = ckbUtilizaSerieForaDoEstado->isChecked();
    habilitaCampos(*Conhecimento, {u"edtSerieForaEstado"_s}, sim);
    Campo(QryTransportadora, "UTILIZA_SERIE_TRAN_FORA_ESTADO").SetAsInteger(sim ? 1 : 0);
    // The series is dropped with its flag, so that no unused series remains stored.
    if (!sim) limpa({u"SERIE_TRANSPORTE_FORA_ESTADO"_s});
}

void TF_Entidade2_Transportadora::cbxGerarManifestoClick()
{
    // The manifest has its own gate, though the dataset events and FormShow move both together.
    if (!AcionaEventoCbxManifesto) return;
    poeEmEdicao();
    const bool sim = cbxGerarManifesto->isChecked();
    habilitaCampos(*Manifesto, {u"edtRntrcManifesto"_s, u"cbxTipoEmitente"_s, u"edtCategoriaPedido"_s, u"cbxMdfeAutomatico"_s}, sim);
    db::Query& q = QryTransportadora;
    Campo(q, "MDFE_GERAR").SetAsInteger(sim ? 1 : 0);
    gridSerieEmpresa->setEnabled(sim);
    SeriesEmpresa->Habilita(sim);
    if (sim) {
        abreSerieEmpresa();
    } else {
        // A series row still being typed is abandoned before the list closes. Rows already in the
        // table are not deleted here; they are read again when the manifest is switched back on.
        if (Editando(Q_SerieEmpresa)) Q_SerieEmpresa.Cancel();
        Q_SerieEmpresa.Close();
    }
    HabilitaExclusaoSerieEmpresa();
    if (!sim) {
        // The issuer goes back to 0, which is stored as NULL. The flag, the series and the
        // category follow, so a carrier without a manifest keeps none of its settings.
        Campo(q, "TIPO_EMITENTE_LISTA").SetAsInteger(0);
        Campo(q, "GERA_MDFE_AUTOMATICO").SetAsInteger(0);
        limpa({u"MDFE_SERIE"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"DESCRICAO_CATEGORIA_PEDIDO"_s});
        // Mirror of the rule on the transport document tab: RNTRC goes only when neither document
        // uses it.
        if (Campo(q, "GERAR_CONHECIMENTO_TRANSPORTE").AsInteger() == 0) limpa({u"RNTRC"_s});
    }
    if (auto* t = Manifesto->controle(u"dbTpTrnsp"_s)) t->setEnabled(sim && Campo(q, "TIPO_EMITENTE_LISTA").AsInteger() != 2);
}

void TF_Entidade2_Transportadora::cbxTipoEmitenteCloseUp()
{
    // Type 2 rules out a carrier type, so "NS" is stored and the box locked. Changing to 0 or 1
    // unlocks it but leaves "NS" until the user picks another. There is no need to test the
    // manifest flag, as the issuer list is itself disabled while the manifest is off.
    const bool naoPresta = Campo(QryTransportadora, "TIPO_EMITENTE_LISTA").AsInteger() == 2;
    if (naoPresta) {
        poeEmEdicao();
        Campo(QryTransportadora, "TIPO_TRANSPORTADOR").SetAsString(u"NS"_s);
    }
    if (auto* t = Manifesto->controle(u"dbTpTrnsp"_s)) t->setEnabled(!naoPresta);
}

// ---- freight ---------------------------------------------------------------------

void TF_Entidade2_Transportadora::DBCheckBox1Click()
{
    auto* box = FreteCompra->get<ui::DBCheckBox>("DBCheckBox1");
    const QStringList edits = {u"edtEspecie"_s, u"edtSerieCtrc"_s, u"DBEdit5"_s, u"DBEdit6"_s, u"DBEdit7"_s};
    // Unticking only locks the edits; what was typed in them stays in the row.
    if (!box->isChecked()) {
        habilitaCampos(*FreteCompra, edits, false);
        return;
    }
    // Takes the tick back in both places, column and box, and leads the user to the calculation
    // method, which is what has to be changed.
    const auto recusa = [&](const QString& m) {
        aviso(m);
        poeEmEdicao();
        Campo(QryTransportadora, "GERA_CTRC").SetAsInteger(0);
        box->setChecked(false);
        foca(FreteCompra->controle(u"DBEdit2"_s));
    };
    const QVariant metodo = Valor(QryTransportadora, "ID_CALCULO_FRETE_COMPRA");
    if (metodo.isNull() || metodo.toString().trimmed().isEmpty()) return recusa(u"Defina um método de cálculo!"_s);
    // The method must point to a commission type with operation "D" that also generates a title. A
    // method without a linked type finds no row in the join and is refused like one with the wrong
    // type.
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_FIN.ESPECIE_COMISSAO EC\n"
                           "  JOIN KORVA_VEN.CALCULO_FRETE CF ON CF.SEQUENCIAL_ESPECIE_COMISSAO = EC.SEQUENCIAL_ESPECIE_COMISSAO\n"
                           " WHERE CF.ID_CALCULO_FRETE = :ID AND EC.OPERACAO = 'D' AND EC.GERAR_TITULO = 1"_s);
    q.ParamByName(u"ID"_s).SetAsInteger(metodo.toLongLong());
    q.Open();
    if (q.IsEmpty())
        return recusa(u"O método de cálculo tem que estar configurado para espécie de comissão de operação \"Débito\" e \"Gerar Título\"!"_s);
    // Reached only when both tests have passed, so the edits are never opened for a method that
    // cannot be used.
    habilitaCampos(*FreteCompra, edits, true);
}

void TF_Entidade2_Transportadora::CbDescontarTaxaMonitoramentoClick()
{
    // Reads the column instead of the box, which lets FormShow call this as well.
    const bool sim = Campo(QryTransportadora, "DESCONTAR_TAXA_MONITORAMENTO").AsInteger() == 1;
    habilitaCampos(*FreteVenda, {u"edtTaxaMonitoramento"_s, u"rgFormaDesconto"_s, u"cbComestivel"_s, u"cbNaoComestivel"_s}, sim);
    // Outside an edit only the enabling is set, so showing a carrier does not alter it. When the
    // user unticks the box, the fee and both goods flags are reset, while FORMA_DESCONTO keeps its
    // value.
    if (sim || !Editando(QryTransportadora)) return;
    Campo(QryTransportadora, "TIPO_COMESTIVEL").SetAsInteger(0);
    Campo(QryTransportadora, "TIPO_NAO_COMESTIVEL").SetAsInteger(0);
    limpa({u"TAXA_MONITORAMENTO"_s});
}

void TF_Entidade2_Transportadora::controlaCheckEnvEmail()
{
    const bool sim = Campo(QryTransportadora, "ENVIAR_EMAIL_TRANSPORTADORA").AsInteger() == 1;
    habilitaCampos(*FreteVenda, {u"edtAutoTextoTransp"_s}, sim);
    // As with the monitoring fee, the text is dropped only during an edit, code and caption
    // together.
    if (!sim && Editando(QryTransportadora)) limpa({u"ID_AUTO_TEXTO"_s, u"DESCRICAO_AUTO_TEXTO"_s});
}

// ---- subcontracting ------------------------------------------------------------------

void TF_Entidade2_Transportadora::cbxSubcontratadoClick()
{
    db::Query& q = QryTransportadora;
    const bool sim = Campo(q, "SUBCONTRATADO").AsInteger() == 1;
    Subcontratacao->controle(u"rdgTipoSubcontrato"_s)->setEnabled(sim);
    if (Editando(q)) {
        if (sim) {
            // The default is a type that ValidaTipoSubcontratacao accepts: "CF" for a partner of
            // type "J", "CC" for the others. It is proposed only when that check is configured and
            // no type was chosen yet; otherwise the user has to choose, and BeforePost insists on
            // it.
            if (Campo(q, "TIPO_SUBCONTRATACAO").AsString().isEmpty() && config("CTE_VALIDA_CAD_SUBCONTRATADO") == 1)
                Campo(q, "TIPO_SUBCONTRATACAO").SetAsString(TipoEntidade() == u"J"_s ? u"CF"_s : u"CC"_s);
        } else {
            // Everything that belongs to subcontracting goes with the flag: payables, card, holder
            // and the type itself. The captions are cleared too, or they would stay on screen
            // beside empty codes.
            limpa({u"EMPRESA_LOCAL_PAGAR"_s, u"CODIGO_ESPECIE"_s, u"ESPECIE_TITULO_PAGAR"_s, u"CODIGO_EMPENHO_PAGAR"_s,
                   u"DESCRICAO_LOCAL_PAGAR"_s, u"DESCRICAO_ESPECIE_TITULO"_s, u"DESCRICAO_EMPENHO"_s, u"CODIGO_BANCO"_s,
                   u"DESCRICAO_BANCO"_s, u"NUMERO_CARTAO"_s, u"NUMERO_CONTROLE"_s, u"STATUS"_s, u"PORTADOR_CPF"_s,
                   u"PORTADOR_RG"_s, u"PORTADOR_NOME"_s, u"PORTADOR_DATA_NASCIMENTO"_s, u"RESIDE_DESDE"_s, u"TIPO_CARTAO"_s,
                   u"OPERADORA_CELULAR"_s, u"TIPO_PROPRIEDADE"_s, u"TIPO_SUBCONTRATACAO"_s});
            // These boxes are not bound to the columns just cleared. Left on their old entries,
            // they would have step 6 of BeforePost write the old keys back.
            for (ui::ComboBox* c : {cbxTipoCartao, cbxOperadora, cbxTipoPropriedade}) c->setCurrentIndex(0);
        }
    }
    // Runs in every case, because the payable edits and the card group depend on the type as it
    // stands now.
    rdgTipoSubcontratoClick();
}

void TF_Entidade2_Transportadora::rdgTipoSubcontratoClick()
{
    db::Query& q = QryTransportadora;
    // An empty or unlisted type gives -1, which matches none of the items tested below.
    const int item = kTiposSubcontratacao.indexOf(Campo(q, "TIPO_SUBCONTRATACAO").AsString());
    // On a refusal the column has already been set back to a permitted type, and nothing below may
    // act on the rejected one.
    if (!ValidaTipoSubcontratacao(item)) return;
    // Remembers the last type accepted. ValidaTipoSubcontratacao returns to it when a partner of
    // type "F" picks one that is not allowed.
    tipoAnterior_ = Campo(q, "TIPO_SUBCONTRATACAO").AsString();
    const bool contaCorrente = item == 0;
    const QStringList edits = {u"edtEmpresaLocal"_s, u"edtEspecieTitulo"_s, u"edtEmpenho"_s};
    habilitaCampos(*Subcontratacao, edits, !contaCorrente);
    // A current account has no payable, so its columns are emptied, though only during an edit.
    // The other types get the configured defaults instead.
    if (!contaCorrente) PreenchePadroesSubcontratacao();
    else if (Editando(q))
        limpa({u"EMPRESA_LOCAL_PAGAR"_s, u"CODIGO_ESPECIE"_s, u"ESPECIE_TITULO_PAGAR"_s, u"CODIGO_EMPENHO_PAGAR"_s,
               u"DESCRICAO_LOCAL_PAGAR"_s, u"DESCRICAO_ESPECIE_TITULO"_s, u"DESCRICAO_EMPENHO"_s});
    gbCartao->setVisible(item == 3);
}

bool TF_Entidade2_Transportadora::ValidaTipoSubcontratacao(int item)
{
    db::Query& q = QryTransportadora;
    // The restrictions hold only for a subcontractor and only while the configuration asks for
    // them; otherwise any type is accepted.
    if (Campo(q, "SUBCONTRATADO").AsInteger() != 1 || config("CTE_VALIDA_CAD_SUBCONTRATADO") != 1) return true;
    const QString tipo = TipoEntidade();
    // The configured account is only proposed: one already entered is kept, a 0 counts as empty,
    // and a configuration without a value changes nothing.
    const auto empenhoPadrao = [&](const char* chave) {
        if (!Campo(q, "CODIGO_EMPENHO_PAGAR").AsString().trimmed().isEmpty() && Campo(q, "CODIGO_EMPENHO_PAGAR").AsInteger() != 0)
            return;
        if (Campo(Q_ConfigKorva, chave).IsNull()) return;
        poeEmEdicao();
        Campo(q, "CODIGO_EMPENHO_PAGAR").SetValue(Valor(Q_ConfigKorva, chave));
        if (CampoCodificado* c = Subcontratacao->codificado(u"edtEmpenho"_s)) c->Verifica();
    };
    // Puts a permitted type back into the row before the message appears, and returns false so
    // that the caller stops.
    const auto volta = [&](const QString& t, const QString& msg) {
        poeEmEdicao();
        Campo(q, "TIPO_SUBCONTRATACAO").SetAsString(t);
        informa(msg);
        return false;
    };
    // A partner of type "J" may use item 1, "CF", and nothing else. Picking item 0, for example,
    // returns the row to "CF" with the message.
    if (tipo == u"J"_s) {
        if (item == 1) {
            empenhoPadrao("CTE_CODIGO_EMPENHO_CF");
            return true;
        }
        return volta(u"CF"_s, u"Para Transportadora do tipo Juridica só é permitido selecionar o Tipo Subcontratação - Carta Frete."_s);
    }
    if (tipo == u"F"_s) {
        if (item == 0) return true;
        if (item == 2) {
            empenhoPadrao("CTE_CODIGO_EMPENHO_CIOT");
            return true;
        }
        // For type "F" items 0 and 2 are valid. If "CI" was the last accepted type and the user
        // picks item 3, the row goes back to "CI"; with any other last type it goes to "CC".
        return volta(tipoAnterior_ == u"CI"_s ? u"CI"_s : u"CC"_s,
                     u"Para Transportadora do tipo Fisica só é permitido selecionar os Tipos Subcontratação - Conta Corrente e CIOT Manual."_s);
    }
    // Partner types other than "J" and "F" are not restricted. While the check is on, "CA" can be
    // chosen for those alone.
    return true;
}

void TF_Entidade2_Transportadora::PreenchePadroesSubcontratacao()
{
    db::Query& q = QryTransportadora;
    const QString tipo = Campo(q, "TIPO_SUBCONTRATACAO").AsString();
    const char *empresa = nullptr, *especie = nullptr;
    // Defaults exist for "CF" and "CI". "CA" also needs a company and a title type, but they must
    // be typed.
    if (tipo == u"CF"_s) empresa = "CTE_EMPRESA_TITULO_CF", especie = "CTE_ESPECIE_TITULO_CF";
    else if (tipo == u"CI"_s) empresa = "CTE_EMPRESA_TITULO_CIOT", especie = "CTE_ESPECIE_TITULO_CIOT";
    else return;
    // Company and title type are used as a pair: if the configuration lacks one of them, neither
    // is proposed.
    if (Q_ConfigKorva.IsEmpty() || Campo(Q_ConfigKorva, empresa).IsNull() || Campo(Q_ConfigKorva, especie).IsNull()) return;
    // A single filled field is enough to leave both alone, so a default is never mixed with
    // something the user entered.
    if (!Campo(q, "EMPRESA_LOCAL_PAGAR").IsNull() || !Campo(q, "CODIGO_ESPECIE").AsString().isEmpty()) return;
    poeEmEdicao();
    Campo(q, "EMPRESA_LOCAL_PAGAR").SetValue(Valor(Q_ConfigKorva, empresa));
    if (CampoCodificado* c = Subcontratacao->codificado(u"edtEmpresaLocal"_s)) c->Verifica();
    // The configuration keeps the sequence of the title type while the row shows its code, so it
    // is translated here. BeforePost turns it back into the sequence when saving.
    Campo(q, "CODIGO_ESPECIE")
        .SetValue(RetornaCampo(u"KORVA_FIN.ESPECIE_TITULO"_s, u"CODIGO_ESPECIE"_s, u"SEQUENCIAL_ESPECIE_TITULO"_s, {},
                               Valor(Q_ConfigKorva, especie)));
    if (CampoCodificado* c = Subcontratacao->codificado(u"edtEspecieTitulo"_s)) c->Verifica();
}

// ---- the card ------------------------------------------------------------------------

void TF_Entidade2_Transportadora::PageControl2Changing()
{
    // The edits are locked first and opened again only for a company's row in edit, so each way
    // out of the method leaves them in a defined state.
    const QStringList portador = {u"edtPortadorCpf"_s, u"edtPortadorRg"_s, u"edtPortadorNome"_s};
    habilitaCampos(*Portador, portador, false);
    if (!Editando(QryTransportadora)) return;
    db::Query& p = Hub().qryEntidade;
    // Unless the partner is of type "J", the partner is the card holder, and the three columns are
    // overwritten with its data at every page change during an edit. For type "J" the holder is
    // another person, so the fields are opened and their contents kept.
    if (TipoEntidade() != u"J"_s) {
        Campo(QryTransportadora, "PORTADOR_CPF").SetValue(Valor(p, "CPF_CNPJ"));
        Campo(QryTransportadora, "PORTADOR_RG").SetValue(Valor(p, "NUMERO_RG"));
        Campo(QryTransportadora, "PORTADOR_NOME").SetValue(Valor(p, "NOME"));
    } else {
        habilitaCampos(*Portador, portador, true);
    }
}

namespace {

// The API and resource rows the card needs; false (after the message) when one is missing.
bool recursoPamCard(qint64& recurso)
{
    // Missing API and missing resource are reported separately, because different registrations
    // have to be completed. The output argument is set only on success.
    const RecursoPamCard r = LocalizaRecursoPamCard();
    if (r.api == 0) {
        ui::Dialogs::ShowMessage(u"ATENÇÃO! Não foi encontrado nenhum cadastro de API referente a PamCard para executar a consulta."_s);
        return false;
    }
    if (r.recurso == 0) {
        ui::Dialogs::ShowMessage(u"ATENÇÃO! Não foi encontrado nenhum cadastro do recurso referente a consulta de cartão da PamCard."_s);
        return false;
    }
    recurso = r.recurso;
    return true;
}

void avisaLog(const ResultadoPamCard& r)
{
    // A failed log entry is reported but does not undo or hide the result of the card operation.
    if (!r.erroLog.isEmpty())
        aviso(u"O registro desta comunicação no log de integração não pôde ser gravado: "_s + r.erroLog);
}

} // namespace

void TF_Entidade2_Transportadora::SpeedButton2Click()
{
    // Finishes the control in use, so the number sent is the one on screen.
    SetActiveControl(nullptr);
    if (Campo(QryTransportadora, "NUMERO_CARTAO").AsString().trimmed().isEmpty()) {
        aviso(u"Não existe cartão cadastrado. Verifique."_s);
        return;
    }
    qint64 recurso = 0;
    if (!recursoPamCard(recurso)) return;
    // All local conditions are checked before the service is called, so an incomplete setup costs
    // no request.
    if (!pc::PamCardSettings::current().configured()) {
        aviso(pc::PamCardNotConfigured().message());
        return;
    }
    const ResultadoPamCard r = ExecutaPamCard(pc::cFinCard,
                                              {{pc::fContratanteDocNum, CNPJ_Empresa},
                                               {pc::fCartaoNum, Campo(QryTransportadora, "NUMERO_CARTAO").AsString()}},
                                              recurso, CNPJ_Empresa);
    if (!r.ok) {
        ui::Dialogs::MessageDlg(u"Falha na consulta do cartão PamCard: "_s + r.mensagem, ui::MsgDlgType::Error, ui::mbOK);
        // The log warning is given on failure too, after the actual error. The row and its earlier
        // STATUS stay as they were.
        avisaLog(r);
        return;
    }
    ui::Dialogs::ShowMessage(r.mensagem);
    avisaLog(r);
    // Editing starts only after a successful answer, so a failed enquiry never leaves the row
    // open.
    poeEmEdicao();
    Campo(QryTransportadora, "STATUS")
        .SetAsString(r.situacaoConsulta + u" - "_s + QDateTime::currentDateTime().toString(u"dd/MM/yyyy HH:mm:ss"_s));
    // The status is saved at once, without waiting for the save button. Posting runs all the
    // BeforePost rules and takes any other pending edits of the row along; if a rule aborts, the
    // two calls below are not reached. ApplyUpdates sends the cached change to the database and
    // CommitUpdates then empties the cache.
    QryTransportadora.Post();
    QryTransportadora.ApplyUpdates();
    QryTransportadora.CommitUpdates();
}

void TF_Entidade2_Transportadora::SpeedButton3Click()
{
    SetActiveControl(nullptr);
    bool encontrado = false;
    // The request is built from the partner's key and the company's CNPJ; values typed on this
    // form are not passed along, so the carrier should be saved before a card is requested.
    const pc::ARFields campos = CamposIncluirCartao(Campo(Hub().qryEntidade, "ID_ENTIDADE").AsInteger(), CNPJ_Empresa, &encontrado);
    if (!encontrado) {
        aviso(u"Verifique o RNTRC está preenchido na aba Conhecimento de Transporte."_s);
        return;
    }
    qint64 recurso = 0;
    if (!recursoPamCard(recurso)) return;
    if (!pc::PamCardSettings::current().configured()) {
        aviso(pc::PamCardNotConfigured().message());
        return;
    }
    const ResultadoPamCard r = ExecutaPamCard(pc::cInsertCardFreight, campos, recurso, CNPJ_Empresa);
    // The returned fields are read only when the call succeeded. Nothing is written to the
    // carrier's row here, in contrast to the enquiry.
    if (!r.ok) ui::Dialogs::MessageDlg(u"Falha na inclusão do cartão PamCard: "_s + r.mensagem, ui::MsgDlgType::Error, ui::mbOK);
    else ui::Dialogs::ShowMessage(r.retorno->toString());
    avisaLog(r);
}

// ---- opening ----------------------------------------------------------------------------

void AbreTransportadora(TF_Entidade2_Detalhe&)
{
    // Without the connected company's row there is no contracting CNPJ.
    if (RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"CODIGO_EMPRESA"_s, u"CODIGO_EMPRESA"_s, {}, EmpresaAtual()).isNull()) {
        aviso(u"Empresa conectada não cadastrada."_s);
        return;
    }
    // The form has no owner, so its release depends on the guard in the next line, which also
    // works when showing the form ends in an exception.
    auto* f = ui::Form::Create<TF_Entidade2_Transportadora>(nullptr);
    ui::FreeAtExit libera(f);
    f->ShowModal();
}

// The number must equal the one the constructor passes to the base, or the role would be opened
// and loaded under different numbers.
void RegistraTransportadora() { RegistraPapel(4, AbreTransportadora); }

} // namespace korva::partners
