// "Agentes de Vendas" of the customer form: the customer's links to its sales
// agents with their visit schedule, and the link dialog. Links are never
// removed: "Exclui" marks them, and adding the same agent again brings the
// newest marked link back.
#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "framework/OperadorPesquisa.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "partners/agents/Entidade2Representante.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Runs the customer form's tab of agent links and the dialog that edits one link; both work on the
// tab's dataset, Q_ClienteRepresentante, and changes posted to it stay cached until applied.
// Adding, changing and marking a link each pass a permission check first, and the dialog receives
// the tab's dataset rather than a copy. On saving, the dialog clears the visit days that the
// periodicity does not use, then tries to revive a marked link, and goes on to the base form's
// save only when there was none to revive. Weekdays and periodicity exist twice in the record, as
// a stored code and as a text computed by the query, and the code here keeps the pairs in step.
TF_Entidade2_Cliente_Agente* F_Entidade2_Cliente_Agente = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;
// The order carries the stored number, which is the position plus one: Domingo is 1 and Sábado is
// 7. Both sqlLinks and NumeroDiaSemana rely on it.
const QStringList kDias = {u"Domingo"_s, u"Segunda"_s, u"Terça"_s, u"Quarta"_s, u"Quinta"_s, u"Sexta"_s, u"Sábado"_s};
// Runs parallel to kLetras, so position 1 is both Bi-Semanal and B. The positions are also the
// radio group's ItemIndex, which MostraDias and ValidaVisita test as plain numbers; reordering the
// lists would change which days are shown and cleared.
const QStringList kPeriodos = {u"Semanal"_s, u"Bi-Semanal"_s, u"Quinzenal"_s, u"Mensal"_s, u"Diário"_s};
const QStringList kLetras = {u"S"_s, u"B"_s, u"Q"_s, u"M"_s, u"D"_s};
// What the insert writes; the update adds the deletion columns.
const QStringList kColunas = {u"ID_CLIENTE_REPRESENTANTE"_s, u"CODIGO_CLIENTE"_s, u"CODIGO_REPRESENTANTE"_s,
                              u"PERIODICIDADE_VISITA"_s,     u"ROTA_VISITA"_s,    u"SEQUENCIA_VISITA"_s,
                              u"MEDIA_COMPRA"_s,             u"LIMITE_PEDIDO"_s,  u"DIA_VISITA"_s,
                              u"DIA_VISITA2"_s,              u"DIA_MES_VISITA"_s};

// Builds a CASE expression that turns a stored code into its text. Keys go in as they come, so
// text keys must arrive already quoted; with the weekdays it starts CASE CR.DIA_VISITA WHEN 1 THEN
// 'Domingo'. There is no ELSE, so a null or unlisted code gives a null text. nomes needs at least
// as many entries as chaves.
QString decodifica(const QString& coluna, const QStringList& chaves, const QStringList& nomes)
{
    QString s = u"CASE "_s + coluna;
    for (int i = 0; i < chaves.size(); ++i) s += u" WHEN "_s + chaves[i] + u" THEN '"_s + nomes[i] + u"'"_s;
    return s + u" END"_s;
}

// The three computed texts sit beside the raw columns of CR.*, and the dialog edits those texts in
// the record although the table has only the codes. Marked links are filtered out here, which is
// why they vanish from the grid after a reopen.
QString sqlLinks()
{
    const QStringList numeros = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    QStringList letras;
    for (const QString& l : kLetras) letras << u"'"_s + l + u"'"_s;
    return kTag + u" SELECT CR.*, E.FANTASIA, E.ID_ENTIDADE,\n       %1 descricao_periodicidade,\n       %2 DESC_DIA_VISITA,\n"
                  "       %3 DESC_DIA_VISITA2\n"
                  "  FROM KORVA_FIN.CLIENTE_REPRESENTANTE CR\n"
                  "  JOIN KORVA_VEN.ENTIDADE E ON E.CODIGO_ENTIDADE = CR.CODIGO_REPRESENTANTE\n"
                  " WHERE CR.CODIGO_CLIENTE = :CODIGO_CLIENTE AND CR.DATA_EXCLUSAO IS NULL\n"
                  " ORDER BY CR.ID_CLIENTE_REPRESENTANTE"_s.arg(decodifica(u"CR.PERIODICIDADE_VISITA"_s, letras, kPeriodos),
                                                                decodifica(u"CR.DIA_VISITA"_s, numeros, kDias),
                                                                decodifica(u"CR.DIA_VISITA2"_s, numeros, kDias));
}

// The agents of a sales region (bound as :REGIAO) that may be chosen.
QString sqlAgentesRegiao(const QString& mais = {})
{
    // DBEdit1Exit reads the second column by position as the agent's name, so the column order
    // matters. The extra condition is appended after the WHERE and must therefore begin with AND.
    return kTag + u" SELECT R.CODIGO_REPRESENTANTE \"Código\", R.NOME_FANTASIA \"Fantasia\", R.CGC_CPF \"CPF/CNPJ\"\n"
                  "  FROM KORVA_FIN.REGIAO_REPRESENTANTE RR\n"
                  "  JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = RR.CODIGO_REPRESENTANTE\n"
                  " WHERE RR.SEQUENCIAL_REGIAO_VENDA = :REGIAO AND RR.SEQUENCIAL_REGIAO_REPRESENTANT > 0"_s +
           mais;
}

// DIA_VISITA and DIA_VISITA2 from the names held in the record; another name leaves the number.
void diasDosNomes(db::DataSet& q)
{
    // The day combos edit the names while only the numbers are written to the table, so this has
    // to run before the numbers are read or saved.
    for (auto [nome, numero] : {std::pair{"DESC_DIA_VISITA", "DIA_VISITA"}, std::pair{"DESC_DIA_VISITA2", "DIA_VISITA2"}}) {
        const int n = NumeroDiaSemana(Campo(q, nome).AsString());
        if (n) Campo(q, numero).SetAsInteger(n);
    }
}

} // namespace

// Matches the whole name after trimming, with case and accents respected: "Terça" is at index 2
// and gives 3. Zero means no such day, and an empty name also ends there, so callers can use the
// result as a test.
int NumeroDiaSemana(const QString& nome)
{
    const int i = kDias.indexOf(nome.trimmed());
    return i < 0 ? 0 : i + 1;
}

// ---- the tab -----------------------------------------------------------------------------

AbaAgentes::AbaAgentes(TF_Entidade2_Cliente& cliente) : c(cliente), DS_ClienteRepresentante(&Q_ClienteRepresentante)
{
    Q_ClienteRepresentante.SQL().SetText(sqlLinks());
    // A Post only reaches the cache; the statements below run when the pending updates are
    // applied, which lets ExcluiClick do that inside a transaction.
    Q_ClienteRepresentante.SetCachedUpdates(true);
    Q_ClienteRepresentante.SetUpdateObject(&Upd_ClienteRepresentante);
    QStringList valores, sets;
    for (const QString& col : kColunas) valores << u":"_s + col;
    // Skipping the first column keeps the key out of the SET list; the row is found by its old key
    // instead. The two deletion columns are added because ExcluiClick saves its mark through this
    // statement.
    for (const QString& col : kColunas.mid(1) + QStringList{u"DATA_EXCLUSAO"_s, u"USUARIO_EXCLUSAO"_s}) sets << col + u" = :"_s + col;
    // Names and parameters both come from kColunas, so the two lists cannot fall out of order.
    Upd_ClienteRepresentante.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_FIN.CLIENTE_REPRESENTANTE (%1)\nVALUES (%2)"_s.arg(
                                                            kColunas.join(u", "_s), valores.join(u", "_s)));
    Upd_ClienteRepresentante.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_FIN.CLIENTE_REPRESENTANTE SET %1\n WHERE ID_CLIENTE_REPRESENTANTE = :OLD_ID_CLIENTE_REPRESENTANTE"_s.arg(
                   sets.join(u", "_s)));
    Upd_ClienteRepresentante.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_FIN.CLIENTE_REPRESENTANTE WHERE ID_CLIENTE_REPRESENTANTE = :OLD_ID_CLIENTE_REPRESENTANTE"_s);
    Q_ClienteRepresentante.AfterOpen = [](db::DataSet& q) {
        for (const char* col : {"LIMITE_PEDIDO", "MEDIA_COMPRA"}) Campo(q, col).DisplayFormat = u"###,###,##0.00"_s;
    };
    // Fills a link as soon as it is appended. The key is drawn from the sequence at this point, so
    // an abandoned link leaves a gap in the numbers.
    Q_ClienteRepresentante.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_CLIENTE_REPRESENTANTE").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_CLIENTE_REPRESENTANTE"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
        Campo(q, "PERIODICIDADE_VISITA").SetAsString(u"S"_s);
        // The text is computed only when the query runs, so a new record needs it set by hand to
        // agree with the letter S above.
        Campo(q, "descricao_periodicidade").SetAsString(u"Semanal"_s);
        Campo(q, "MEDIA_COMPRA").SetAsFloat(0);
        Campo(q, "LIMITE_PEDIDO").SetAsFloat(0);
    };
    // Converts the day names once more at each post, so a post that did not come through
    // ValidaVisita still carries the right numbers.
    Q_ClienteRepresentante.BeforePost = [](db::DataSet& q) { diasDosNomes(q); };

    TbsCliente_Repres = c.PageControl1->AddSheet(u"TbsCliente_Repres"_s, u"Agentes de Vendas"_s);
    auto* h = new QHBoxLayout(TbsCliente_Repres);
    DBGrid1 = new ui::DBGrid(TbsCliente_Repres);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_ClienteRepresentante);
    DBGrid1->SetReadOnly(true);
    ui::GridColumn fantasia{u"FANTASIA"_s, u"Fantasia"_s, 200};
    fantasia.Stretch = true;
    DBGrid1->SetColumns({{u"CODIGO_REPRESENTANTE"_s, u"Código"_s, 70}, fantasia, {u"ROTA_VISITA"_s, u"Rota"_s, 80},
                         {u"SEQUENCIA_VISITA"_s, u"Seq. Visita"_s, 80}, {u"descricao_periodicidade"_s, u"Periodicidade"_s, 100},
                         {u"DESC_DIA_VISITA"_s, u"Dia Semana"_s, 90}, {u"DESC_DIA_VISITA2"_s, u"Dia Semana 2"_s, 90},
                         {u"DIA_MES_VISITA"_s, u"Dia do Mês"_s, 80}});
    h->addWidget(DBGrid1, 1);
    Lista = new ListaDependente(TbsCliente_Repres, DBGrid1, Q_ClienteRepresentante,
                                {.sufixo = u"_agente"_s, .sufixoMenu = u"3"_s, .atalhoExclui = u"Ctrl+Del"_s, .pergunta = {}});
    Lista->Adiciona->setObjectName(u"SpeedButton1"_s);
    Lista->Modifica->setObjectName(u"SpeedButton8"_s);
    Lista->Exclui->setObjectName(u"SpeedButton3"_s);
    Lista->Adiciona1->setObjectName(u"Adiciona2"_s);
    Lista->Modifica1->setObjectName(u"Modifica4"_s);
    Lista->Exclui1->setObjectName(u"Exclui2"_s);
    // The kit's commands only after the right check of the partner form.
    Lista->Adiciona->OnClick = [this](QObject*) { AdicionaClick(); };
    Lista->Modifica->OnClick = [this](QObject*) { ModificaClick(); };
    Lista->Exclui->OnClick = [this](QObject*) { ExcluiClick(); };
    SpeedButton17 = Botao(TbsCliente_Repres, u"SpeedButton17"_s, u"Detalhes"_s, {}, 100);
    SpeedButton17->OnClick = [this](QObject*) { DetalhesClick(); };
    // Index 3 makes this the fourth item in the list's button layout.
    Lista->botoes()->insertWidget(3, SpeedButton17);
    h->addLayout(Lista->botoes());
}

// Closes the dataset while the update object and the data source, which are members too, still
// exist.
AbaAgentes::~AbaAgentes() { Q_ClienteRepresentante.Close(); }

// Loads the links of the current customer; call it again whenever the customer or the stored links
// change. A customer code of zero is bound as null, and since a comparison with null matches no
// row, a customer without a code gets an empty list.
void AbaAgentes::Abre()
{
    Q_ClienteRepresentante.Close();
    Q_ClienteRepresentante.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c.CodigoCliente() ? QVariant(c.CodigoCliente()) : QVariant());
    Q_ClienteRepresentante.Open();
}

void AbaAgentes::AdicionaClick()
{
    if (!Lista->Adiciona->isEnabled() || !c.Hub().Verifica_Permissao_Manutencao_Agente()) return;
    // The destructor reopens the list on every way out of the method, including a refused customer
    // save and an exception. It is declared before the dialog's guard, so the dialog is freed
    // first and the dataset is closed only after that.
    struct Reabre {
        AbaAgentes& a;
        ~Reabre() { a.Abre(); }
    } reabre{*this};
    // The new link copies CODIGO_CLIENTE from the customer's record, so this step has to come
    // before the dialog appends. A false result ends the add.
    if (!GravaClienteAntes(c, true)) return;
    auto* d = ui::Form::Create<TF_Entidade2_Cliente_Agente>(*this);
    ui::FreeAtExit libera(d);
    d->NovoRegistro(Q_ClienteRepresentante);
}

// Opens the dialog on the grid's current row, which puts the shared dataset in edit; an empty list
// has no row to edit.
void AbaAgentes::ModificaClick()
{
    if (!Lista->Modifica->isEnabled() || Q_ClienteRepresentante.IsEmpty() || !c.Hub().Verifica_Permissao_Manutencao_Agente()) return;
    auto* d = ui::Form::Create<TF_Entidade2_Cliente_Agente>(*this);
    ui::FreeAtExit libera(d);
    d->AlteraRegistro(Q_ClienteRepresentante);
}

// Marks the current link instead of deleting it: the date and user are posted to the cache,
// written in a transaction through the update statement, and the reopened query then leaves the
// row out.
void AbaAgentes::ExcluiClick()
{
    if (!Lista->Exclui->isEnabled() || Q_ClienteRepresentante.IsEmpty() || !c.Hub().Verifica_Permissao_Manutencao_Agente()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    db::Query agora;
    // Date and user are taken from the database session, so the mark does not depend on the
    // workstation's clock or login.
    agora.SQL().SetText(u"Select SYSDATE() SYSDATE, SESSION_USER \"USER\" From Dual"_s);
    agora.Open();
    auto& q = Q_ClienteRepresentante;
    q.Edit();
    Campo(q, "DATA_EXCLUSAO").SetValue(Valor(agora, "SYSDATE"));
    Campo(q, "USUARIO_EXCLUSAO").SetValue(Valor(agora, "USER"));
    q.Post();
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    Abre();
}

void AbaAgentes::DetalhesClick()
{
    if (Q_ClienteRepresentante.IsEmpty()) return;
    TF_Entidade2_Detalhe& hub = c.Hub();
    // Both keys are read before the hub is moved to the agent, and the customer's key is what
    // brings it back.
    const qint64 cliente = Campo(c.qryCliente, "ID_ENTIDADE").AsInteger();
    const qint64 agente = Campo(Q_ClienteRepresentante, "ID_ENTIDADE").AsInteger();
    // Back at the customer whatever happens while the agent is shown.
    struct Volta {
        TF_Entidade2_Detalhe& hub;
        qint64 id;
        ~Volta() { hub.PreparaDetalhe(id, false); }
    } volta{hub, cliente};
    hub.PreparaDetalhe(agente, false);
    // Created after the guard above, so the agent's form is freed before the hub goes back to the
    // customer.
    auto* f = ui::Form::Create<TF_Entidade2_Representante>(&c);
    ui::FreeAtExit libera(f);
    F_Entidade2_Representante = f;
    f->SomenteLeitura = true;
    // Switches off the controls of the whole client area, so the exit button has to be enabled
    // again afterwards.
    HabilitaControles(f->Client(), false);
    f->B_Sair->setEnabled(true);
    f->ShowModal();
}

// Revives a marked link between this customer and agent in place of inserting a second one. True
// means the pending insert was cancelled and the list reopened, so the caller must not go on to
// save; false means nothing was changed and the normal save applies.
bool AbaAgentes::AtualizaDataExclusaoAgente(qint64 p_codigo_cliente, qint64 p_codigo_representante)
{
    auto& q = Q_ClienteRepresentante;
    // Only a link being added can revive another; one being edited is already active and keeps its
    // own row.
    if (q.State() != db::DataSetState::Insert) return false;
    db::Query s;
    // The key in the ORDER BY settles ties between links marked at the same moment.
    s.SQL().SetText(kTag + u" SELECT ID_CLIENTE_REPRESENTANTE FROM KORVA_FIN.CLIENTE_REPRESENTANTE\n"
                           " WHERE CODIGO_CLIENTE = :CLIENTE AND CODIGO_REPRESENTANTE = :AGENTE AND DATA_EXCLUSAO IS NOT NULL\n"
                           " ORDER BY DATA_EXCLUSAO DESC, ID_CLIENTE_REPRESENTANTE DESC LIMIT 1"_s);
    s.ParamByName(u"CLIENTE"_s).SetAsInteger(p_codigo_cliente);
    s.ParamByName(u"AGENTE"_s).SetAsInteger(p_codigo_representante);
    s.Open();
    if (s.IsEmpty()) return false;
    // The link returns with the schedule and amounts just typed.
    diasDosNomes(q);
    db::Query u;
    // The mark is tested again in the WHERE, so a link that has been revived in the meantime is
    // not overwritten.
    u.SQL().SetText(kTag + u" UPDATE KORVA_FIN.CLIENTE_REPRESENTANTE SET DATA_EXCLUSAO = NULL, USUARIO_EXCLUSAO = NULL,\n"
                           "       PERIODICIDADE_VISITA = :PERIODICIDADE_VISITA, ROTA_VISITA = :ROTA_VISITA,\n"
                           "       SEQUENCIA_VISITA = :SEQUENCIA_VISITA, MEDIA_COMPRA = :MEDIA_COMPRA, LIMITE_PEDIDO = :LIMITE_PEDIDO,\n"
                           "       DIA_VISITA = :DIA_VISITA, DIA_VISITA2 = :DIA_VISITA2, DIA_MES_VISITA = :DIA_MES_VISITA\n"
                           " WHERE ID_CLIENTE_REPRESENTANTE = :ID AND DATA_EXCLUSAO IS NOT NULL"_s);
    // Skips the key, the customer and the agent, which the revived row already has, and binds the
    // other eight columns by name. A column added to kColunas needs a matching parameter in this
    // UPDATE.
    for (const QString& col : kColunas.mid(3)) u.ParamByName(col).SetValue(Campo(q, col.toUtf8().constData()).Value());
    u.ParamByName(u"ID"_s).SetValue(Valor(s, "ID_CLIENTE_REPRESENTANTE"));
    db::Database& base = q.database();
    ExecutaEmTransacao(base, [&u] { u.ExecSQL(); });
    // The block commits the partner's transaction; the partner form goes on in a new one.
    if (base.InTransaction()) {
        base.Commit();
        base.StartTransaction();
    }
    // Drops the record typed in the dialog, whose values now live in the revived row; left
    // pending, it would still be there to be saved as a duplicate link.
    q.Cancel();
    Abre();
    return true;
}

// ---- the dialog --------------------------------------------------------------------------

TF_Entidade2_Cliente_Agente::TF_Entidade2_Cliente_Agente(AbaAgentes& aba) : TF_DetailGrid2(&aba.c), a_(aba)
{
    setObjectName(u"F_Entidade2_Cliente_Agente"_s);
    SetCaption(u"Detalhes Agente"_s);
    F_Entidade2_Cliente_Agente = this;
    auto* ds = &aba.DS_ClienteRepresentante;
    // Days of the month are stored as shown, from 1 to 31, so unlike the weekdays they need no
    // conversion.
    QStringList dias;
    for (int i = 1; i <= 31; ++i) dias << QString::number(i);
    // Binds each control to the tab's dataset. The weekday combos are tied to the computed names
    // and not to the numbers, and the periodicity group shows kPeriodos while it stores the
    // matching letter of kLetras.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Agente"_s, .campo = u"CODIGO_REPRESENTANTE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 80,
         .codigo = {.pesquisar = [] { return QVariant(); }, .aoSair = [this](CampoCodificado&) { DBEdit1Exit(); },
                    .nomeBotao = u"b_agente"_s, .nomeDescricao = u"lblAgente"_s}},
        {.campo = u"FANTASIA"_s, .tipo = TipoCampo::Exibe, .nome = u"DBText2"_s, .mesmaLinha = true},
        {.rotulo = u"Rota"_s, .campo = u"ROTA_VISITA"_s, .nome = u"DBEdit2"_s, .largura = 120, .tamanho = 20},
        {.rotulo = u"Sequencia Visita"_s, .campo = u"SEQUENCIA_VISITA"_s, .nome = u"DBEdit3"_s, .largura = 80, .mesmaLinha = true},
        {.rotulo = u"Média Compra"_s, .campo = u"MEDIA_COMPRA"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit4"_s, .largura = 120},
        {.rotulo = u"Limite Pedido"_s, .campo = u"LIMITE_PEDIDO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit5"_s, .largura = 120,
         .mesmaLinha = true},
        {.rotulo = u"Periodicidade"_s, .campo = u"PERIODICIDADE_VISITA"_s, .tipo = TipoCampo::Opcoes, .nome = u"AdrockDBRadioGroup1"_s,
         .itens = kPeriodos, .valores = kLetras, .colunas = 5},
        {.rotulo = u"Dia Semana"_s, .campo = u"DESC_DIA_VISITA"_s, .tipo = TipoCampo::Lista, .nome = u"DBComboBox1"_s,
         .largura = 120, .itens = kDias, .nomeRotulo = u"Label7"_s},
        {.campo = u"DESC_DIA_VISITA2"_s, .tipo = TipoCampo::Lista, .nome = u"DBComboBoxDias2"_s, .largura = 120, .mesmaLinha = true,
         .itens = kDias},
        {.rotulo = u"Dia do Mês"_s, .campo = u"DIA_MES_VISITA"_s, .tipo = TipoCampo::Lista, .nome = u"DBComboBoxDiaMes"_s,
         .largura = 70, .itens = dias, .nomeRotulo = u"LBL_DiaMes"_s},
    });
    Agente = Campos->codificado(u"DBEdit1"_s);
    // The agent's name is already shown by DBText2 from the record, so the coded field's own
    // description stays hidden.
    Agente->Descricao->setVisible(false);
    // Replaces the field's own search, which was given a function that returns no code, with the
    // one limited to the customer's region.
    Agente->Botao->OnClick = [this](QObject*) { b_agenteClick(); };
    AdrockDBRadioGroup1 = Campos->get<ui::DBRadioGroup>("AdrockDBRadioGroup1");
    DBComboBox1 = Campos->get<ui::DBComboBox>("DBComboBox1");
    DBComboBoxDias2 = Campos->get<ui::DBComboBox>("DBComboBoxDias2");
    DBComboBoxDiaMes = Campos->get<ui::DBComboBox>("DBComboBoxDiaMes");
    Label7 = Campos->rotulo(u"DBComboBox1"_s);
    LBL_DiaMes = Campos->rotulo(u"DBComboBoxDiaMes"_s);
    AdrockDBRadioGroup1->OnClick = [this](QObject*) { MostraDias(); };
    // Leaving any of the edits checks the agent; F3 in any of them searches it.
    for (const char* n : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5"}) {
        QWidget* e = Campos->controle(QString::fromLatin1(n));
        // DBEdit1 already has the check through aoSair, so only the other edits are hooked here.
        if (e != Agente->Edit)
            if (auto* x = dynamic_cast<ui::ExitControl*>(e)) x->OnExit = [this](QObject*) { DBEdit1Exit(); };
        e->installEventFilter(this);
        // eventFilter uses this list to tell these edits from other watched objects.
        edits_ << e;
    }
    FirstTabField = Agente->Edit;
    resize(620, 300);
}

TF_Entidade2_Cliente_Agente::~TF_Entidade2_Cliente_Agente()
{
    // A later dialog may have taken over the global pointer, so it is cleared only if it still
    // points here.
    if (F_Entidade2_Cliente_Agente == this) F_Entidade2_Cliente_Agente = nullptr;
}

bool TF_Entidade2_Cliente_Agente::eventFilter(QObject* watched, QEvent* e)
{
    // The event type is tested first because the cast to QKeyEvent is valid only for key events.
    // F3 is consumed in these edits even when the search button is disabled, as it is for an
    // existing link.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3 && edits_.contains(watched)) {
        if (Agente->Botao->isEnabled()) ui::guarded([this] { b_agenteClick(); });
        return true;
    }
    return TF_DetailGrid2::eventFilter(watched, e);
}

// Searches the agents of the customer's sales region and puts the chosen one in the record.
// Without a region there is nothing to search in, so the user is told to fill it in first.
void TF_Entidade2_Cliente_Agente::b_agenteClick()
{
    TF_Entidade2_Cliente& c = a_.c;
    const QVariant regiao = Valor(c.qryCliente, "SEQUENCIAL_REGIAO_VENDA");
    if (Vazio(regiao)) {
        ui::Dialogs::MessageDlg(u"Informe a Região de Venda para o Cliente!"_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    Agente->Edit->setFocus(Qt::OtherFocusReason);
    const QVariant codigo = PesquisaCodigo2(sqlAgentesRegiao(), 1, 2, Operador::Contendo, {{u"REGIAO"_s, regiao}});
    if (codigo.isNull()) return;
    auto& q = a_.Q_ClienteRepresentante;
    if (!Editando(q)) q.Edit();
    Campo(q, "CODIGO_REPRESENTANTE").SetValue(codigo);
    // The check reads the text of the edit, not the field, so the code must be in the bound field
    // before this call.
    DBEdit1Exit();
    Campos->controle(u"DBEdit2"_s)->setFocus(Qt::OtherFocusReason);
}

// Checks the typed agent against the customer's region and then against its block history, filling
// the name on the way. Problems are shown to the user and the focus goes back to the agent; an
// empty code only returns the focus, with no message.
void TF_Entidade2_Cliente_Agente::DBEdit1Exit()
{
    auto& q = a_.Q_ClienteRepresentante;
    const QString codigo = Agente->Edit->text().trimmed();
    if (codigo.isEmpty()) {
        Agente->Edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    db::Query r;
    r.SQL().SetText(sqlAgentesRegiao(u" AND R.CODIGO_REPRESENTANTE = :AGENTE"_s));
    r.ParamByName(u"REGIAO"_s).SetValue(Valor(a_.c.qryCliente, "SEQUENCIAL_REGIAO_VENDA"));
    bool numero = false;
    const qint64 agente = codigo.toLongLong(&numero);
    // Text that is not a number, such as 12a, is bound as null and matches no agent, so it ends in
    // the same message as an agent from another region.
    r.ParamByName(u"AGENTE"_s).SetValue(numero ? QVariant(agente) : QVariant());
    r.Open();
    if (r.IsEmpty()) {
        ui::Dialogs::MessageDlg(u"O agente não pertence a região desse cliente!"_s, ui::MsgDlgType::Error, ui::mbOK);
        // Removes the previous agent's name, which would otherwise stand beside a code that was
        // refused.
        if (Editando(q)) Campo(q, "FANTASIA").Clear();
        Agente->Edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Neither of these columns is in kColunas: they are set for the grid and for DetalhesClick and
    // are not saved with the link.
    if (Editando(q)) {
        Campo(q, "FANTASIA").SetValue(r.Fields(1).Value());
        // The agent's partner, for "Detalhes".
        Campo(q, "ID_ENTIDADE").SetValue(RetornaCampo(u"KORVA_VEN.ENTIDADE"_s, u"ID_ENTIDADE"_s, u"CODIGO_ENTIDADE"_s, {}, agente));
    }
    if (AgenteBloqueado(agente)) {
        ui::Dialogs::MessageDlg(u"Não é possível realizar esta operação com um agente bloqueado !"_s, ui::MsgDlgType::Error, ui::mbOK);
        Agente->Edit->setFocus(Qt::OtherFocusReason);
    }
}

// The newest history entry alone decides. An agent with an entry B followed by one of another type
// is not blocked, and neither is an agent with no history.
bool TF_Entidade2_Cliente_Agente::AgenteBloqueado(qint64 agente)
{
    db::Query b;
    b.SQL().SetText(kTag + u" SELECT TIPO FROM KORVA_FIN.HIST_BLOQUEIO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = :AGENTE"
                           " ORDER BY ID_HISTORICO_BLOQUEIO DESC LIMIT 1"_s);
    b.ParamByName(u"AGENTE"_s).SetAsInteger(agente);
    b.Open();
    return !b.IsEmpty() && b.Fields(0).AsString() == u"B"_s;
}

void TF_Entidade2_Cliente_Agente::MostraDias()
{
    const int i = AdrockDBRadioGroup1->ItemIndex();
    if (i < 0) return;
    // Indexes 0 to 2 (Semanal, Bi-Semanal, Quinzenal) use a weekday, only 1 uses a second one, and
    // 3 (Mensal) uses a day of the month. Diário, index 4, shows no day at all.
    const bool semana = i <= 2, segundo = i == 1, mes = i == 3;
    DBComboBox1->setVisible(semana);
    Label7->setVisible(semana);
    DBComboBoxDias2->setVisible(segundo);
    DBComboBoxDiaMes->setVisible(mes);
    LBL_DiaMes->setVisible(mes);
    auto& q = a_.Q_ClienteRepresentante;
    // The text is written only when it differs, so showing the dialog does not modify a record
    // whose text already agrees.
    if (Editando(q) && Campo(q, "descricao_periodicidade").AsString() != kPeriodos[i])
        Campo(q, "descricao_periodicidade").SetAsString(kPeriodos[i]);
}

// Writes the three day columns straight to the table by key, past the cached updates. A link still
// being added has no stored row with its key, so the statement then changes nothing.
void TF_Entidade2_Cliente_Agente::LimpaDadosVisita(const QString& d1, const QString& d2, const QString& dm)
{
    db::Query u;
    u.SQL().SetText(kTag + u" UPDATE KORVA_FIN.CLIENTE_REPRESENTANTE SET DIA_VISITA = CAST(:D1 AS integer),"
                           " DIA_VISITA2 = CAST(:D2 AS integer), DIA_MES_VISITA = CAST(:DM AS integer)\n"
                           " WHERE ID_CLIENTE_REPRESENTANTE = :ID"_s);
    u.ParamByName(u"D1"_s).SetAsString(d1);
    u.ParamByName(u"D2"_s).SetAsString(d2);
    u.ParamByName(u"DM"_s).SetAsString(dm);
    u.ParamByName(u"ID"_s).SetValue(Valor(a_.Q_ClienteRepresentante, "ID_CLIENTE_REPRESENTANTE"));
    u.ExecSQL();
}

// Brings the visit days into line with the chosen periodicity, first in the record and then in the
// stored row. With no periodicity selected, the days are left as they are.
void TF_Entidade2_Cliente_Agente::ValidaVisita()
{
    auto& q = a_.Q_ClienteRepresentante;
    if (!Editando(q)) q.Edit();
    const int i = AdrockDBRadioGroup1->ItemIndex();
    if (i < 0) return;
    // A day cleared goes with its name, so a later post does not bring it back.
    auto limpa = [&q](std::initializer_list<const char*> campos) {
        for (const char* col : campos) Campo(q, col).Clear();
    };
    auto texto = [&q](const char* col) { return Campo(q, col).AsString(); };
    // A link changed from Bi-Semanal, with Segunda and Quinta, to Semanal keeps DIA_VISITA 2 and
    // loses DIA_VISITA2 5 together with its name.
    if (i == 0 || i == 2) limpa({"DIA_VISITA2", "DESC_DIA_VISITA2", "DIA_MES_VISITA"});
    else if (i == 1) limpa({"DIA_MES_VISITA"});
    else if (i == 3) limpa({"DIA_VISITA", "DESC_DIA_VISITA", "DIA_VISITA2", "DESC_DIA_VISITA2"});
    else limpa({"DIA_VISITA", "DESC_DIA_VISITA", "DIA_VISITA2", "DESC_DIA_VISITA2", "DIA_MES_VISITA"});
    // Runs after the clearing, so that only the remaining names are converted, and before the
    // numbers are read for the update below.
    diasDosNomes(q);
    LimpaDadosVisita(texto("DIA_VISITA"), texto("DIA_VISITA2"), texto("DIA_MES_VISITA"));
}

// Sets what may be edited, from the state of the record and of the partner. The agent identifies
// the link, so it can be chosen for a new link but not changed on an existing one.
void TF_Entidade2_Cliente_Agente::FormShow()
{
    TF_DetailGrid2::FormShow();
    const bool altera = a_.Q_ClienteRepresentante.State() == db::DataSetState::Edit;
    Agente->Edit->setEnabled(!altera);
    Agente->Botao->setEnabled(!altera);
    ui::SetColor(Agente->Edit, altera ? ui::clMenu() : ui::clWindow());
    const bool ativa = a_.c.Hub().Ativa();
    HabilitaControles(Client(), ativa);
    // HabilitaControles has just enabled the whole client area, agent included, so the agent must
    // be locked again for an existing link.
    if (ativa && altera) {
        Agente->Edit->setEnabled(false);
        Agente->Botao->setEnabled(false);
    }
    if (!ativa) {
        B_Grava->setEnabled(false);
        B_Novo->setEnabled(false);
    }
    B_Sair->setEnabled(true);
    // Starts at the agent for a new link and at the route when the agent cannot be changed.
    FocaPrimeiroCampo(ativa && !altera ? static_cast<QWidget*>(Agente->Edit) : Campos->controle(u"DBEdit2"_s));
}

void TF_Entidade2_Cliente_Agente::FormActivate()
{
    TF_DetailGrid2::FormActivate();
    // Shows the day controls that fit the loaded periodicity, before the user has clicked the
    // group.
    MostraDias();
}

void TF_Entidade2_Cliente_Agente::B_GravaClick(QObject* sender)
{
    ExecutaOnExit();
    // Must precede the revival, which copies the days from the record into the marked row.
    ValidaVisita();
    auto& q = a_.Q_ClienteRepresentante;
    // After a revival the typed record is gone, so the base save is skipped and the dialog closes.
    if (a_.AtualizaDataExclusaoAgente(Campo(q, "CODIGO_CLIENTE").AsInteger(), Campo(q, "CODIGO_REPRESENTANTE").AsInteger())) {
        Close();
        return;
    }
    TF_DetailGrid2::B_GravaClick(sender);
}

void TF_Entidade2_Cliente_Agente::B_NovoClick(QObject* sender)
{
    ExecutaOnExit();
    auto& q = a_.Q_ClienteRepresentante;
    if (a_.AtualizaDataExclusaoAgente(Campo(q, "CODIGO_CLIENTE").AsInteger(), Campo(q, "CODIGO_REPRESENTANTE").AsInteger())) {
        // The revival cancelled the insert and reopened the list, so a new record is appended here
        // and the show step is repeated for it, keeping the dialog open for the next link.
        q.Append();
        RunShowStep();
        return;
    }
    TF_DetailGrid2::B_NovoClick(sender);
}

} // namespace korva::partners
