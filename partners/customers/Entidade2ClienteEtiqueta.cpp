// "Modelo Etiqueta" (the label models the expedition prints for the
// customer) and "CNAE" (its economic activities, from which the end-consumer
// flag may follow) of the customer form's "Preferências". Rows are added by
// a search and written at once.
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "framework/PesquisaGlobal.h"
#include "framework/OperadorPesquisa.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

// Runs two lists that link the customer to label models and to economic activities. Each addition
// follows the same path: the customer row is stored if needed, a search offers entries not yet
// linked, a row is appended and posted to the cache, and the cache is written in a transaction. A
// change in the activities goes further: the end-consumer flag may be recalculated in the database
// and the customer row is read again. For that reason the customer row has to be stored before an
// activity changes.
const QString kTag = u"/*PRG#4358*/"_s;

} // namespace

AbaEtiquetas::AbaEtiquetas(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas)
    : c(cliente), DS_Modelo_Etiqueta(&Q_Modelo_Etiqueta), DS_CNAECliente(&Q_CNAECliente)
{
    // The join keeps only links to active models. A link to a model that was deactivated stays in
    // its table but does not show in the list.
    Q_Modelo_Etiqueta.SQL().SetText(kTag + u" SELECT CE.*, L.DESCRICAO FROM KORVA_FIN.CLIENTE_ETIQUETA CE\n"
                                           "  JOIN KORVA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = CE.ID_LAYOUT_EXP\n"
                                           " WHERE CE.CODIGO_CLIENTE = :CODIGO_CLIENTE AND L.ATIVO = 1\n"
                                           " ORDER BY CE.ID_CLIENTE_ETIQUETA"_s);
    // With cached updates a Post or Delete changes only memory. The database sees the change when
    // escreve applies it.
    Q_Modelo_Etiqueta.SetCachedUpdates(true);
    Q_Modelo_Etiqueta.SetUpdateObject(&Upd_Modelo_Etiqueta);
    // DESCRICAO is displayed but not declared for writing, because it belongs to the joined model
    // table and not to the link.
    DeclaraEscrita(Upd_Modelo_Etiqueta, u"KORVA_FIN.CLIENTE_ETIQUETA"_s, u"ID_CLIENTE_ETIQUETA"_s,
                   {u"CODIGO_CLIENTE"_s, u"ID_LAYOUT_EXP"_s}, {u"CODIGO_CLIENTE"_s, u"ID_LAYOUT_EXP"_s});
    Q_Modelo_Etiqueta.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
        Campo(q, "ID_CLIENTE_ETIQUETA").SetAsFloat(ProximoSequencial(u"KORVA_FIN.SQ_CLIENTE_ETIQUETA"_s));
    };
    // A row appended in memory has not been through the join, so its description is looked up from
    // the chosen model. The grid can then show it without reopening the query.
    Q_Modelo_Etiqueta.BeforePost = [](db::DataSet& q) {
        Campo(q, "descricao").SetValue(RetornaCampo(u"KORVA_VEN.LAYOUT_EXP"_s, u"DESCRICAO"_s, u"ID_LAYOUT_EXP"_s, {}, Valor(q, "ID_LAYOUT_EXP")));
    };

    // The activities of the customer row's code, taken again at each opening.
    Q_CNAECliente.SQL().SetText(kTag + u" SELECT CC.*, C.CODIGO_CNAE, C.DESCRICAO, C.REVENDA FROM KORVA_VEN.CNAE_CLIENTE CC\n"
                                       "  JOIN KORVA_VEN.CNAE C ON C.ID_CNAE = CC.ID_CNAE\n"
                                       " WHERE CC.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                                       " ORDER BY C.CODIGO_CNAE"_s);
    Q_CNAECliente.SetCachedUpdates(true);
    Q_CNAECliente.SetUpdateObject(&Upd_CNAECliente);
    DeclaraEscrita(Upd_CNAECliente, u"KORVA_VEN.CNAE_CLIENTE"_s, u"ID_CNAE_CLIENTE"_s, {u"CODIGO_CLIENTE"_s, u"ID_CNAE"_s},
                   {u"CODIGO_CLIENTE"_s, u"ID_CNAE"_s});
    // Binding the code at each opening means that a plain Close and Open follows the current
    // customer. A customer without a code gives null, and a comparison with null matches no row,
    // so the list is empty.
    Q_CNAECliente.BeforeOpen = [this](db::DataSet&) {
        Q_CNAECliente.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c.CodigoCliente() ? QVariant(c.CodigoCliente()) : QVariant());
    };
    Q_CNAECliente.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "ID_CNAE_CLIENTE").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_CNAE_CLIENTE"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
    };

    TabSheet2 = paginas->AddSheet(u"TabSheet2"_s, u"Modelo Etiqueta"_s);
    DBGrid_Etiqueta = GradeDaPagina(TabSheet2, &DS_Modelo_Etiqueta, u"DBGrid_Etiqueta"_s,
                                    {{u"ID_LAYOUT_EXP"_s, u"Modelo"_s, 70}, {u"DESCRICAO"_s, u"Etiqueta"_s, 260}});
    Etiquetas = new ListaDependente(TabSheet2, DBGrid_Etiqueta, Q_Modelo_Etiqueta,
                                    {.sufixo = u"Etiqueta"_s, .sufixoMenu = u"12"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Etiquetas->Adiciona->setObjectName(u"B_AdicionaEtiqueta"_s);
    Etiquetas->Exclui->setObjectName(u"B_ExcluiEtiqueta"_s);
    // A link has nothing to modify, so the button and its menu entry are hidden. AbreRegistro
    // accordingly ignores a call that is not for a new row.
    Etiquetas->Modifica->setVisible(false);
    Etiquetas->Modifica1->setVisible(false);
    Etiquetas->Adiciona1->setObjectName(u"Adiciona7"_s);
    Etiquetas->Exclui1->setObjectName(u"Exclui8"_s);
    Etiquetas->AbreRegistro = [this](bool novo) {
        if (novo) AdicionaEtiqueta();
    };
    qobject_cast<QHBoxLayout*>(TabSheet2->layout())->addLayout(Etiquetas->botoes());

    TabSheet6 = paginas->AddSheet(u"TabSheet6"_s, u"CNAE"_s);
    CXG_CNAE = GradeDaPagina(TabSheet6, &DS_CNAECliente, u"CXG_CNAE"_s,
                             {{u"CODIGO_CNAE"_s, u"Código"_s, 90}, {u"DESCRICAO"_s, u"Descrição"_s, 300}, {u"REVENDA"_s, u"Revenda"_s, 70}});
    // Index 2 counts from zero: it is the third column declared above, REVENDA.
    ColunaMarca(CXG_CNAE, 2, Q_CNAECliente, u"REVENDA"_s, false);
    CNAE = new ListaDependente(TabSheet6, CXG_CNAE, Q_CNAECliente, {.sufixo = u"CNAE"_s, .sufixoMenu = u"16"_s,
                                                                    .atalhoExclui = u"Ctrl+Del"_s, .pergunta = {}});
    CNAE->Adiciona->setObjectName(u"B_AddCNAE"_s);
    CNAE->Exclui->setObjectName(u"B_ExcluiCNAE"_s);
    CNAE->Modifica->setVisible(false);
    CNAE->Modifica1->setVisible(false);
    CNAE->AbreRegistro = [this](bool novo) {
        if (novo) AdicionaCNAE();
    };
    // The button goes straight to AdicionaCNAE, which stores the customer row itself before it
    // searches.
    CNAE->Adiciona->OnClick = [this](QObject*) {
        if (CNAE->Adiciona->isEnabled()) AdicionaCNAE();
    };
    // ExcluiCNAE asks its own question and reloads afterwards, so the button calls it directly and
    // the list is configured with an empty question.
    CNAE->Exclui->OnClick = [this](QObject*) { ExcluiCNAE(); };
    qobject_cast<QHBoxLayout*>(TabSheet6->layout())->addLayout(CNAE->botoes());
}

AbaEtiquetas::~AbaEtiquetas()
{
    Q_Modelo_Etiqueta.Close();
    Q_CNAECliente.Close();
}

// Closing first makes the new customer code take effect. The label query gets its parameter here;
// the activities query gets it from its BeforeOpen handler.
void AbaEtiquetas::Abre()
{
    Q_Modelo_Etiqueta.Close();
    Q_Modelo_Etiqueta.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c.CodigoCliente() ? QVariant(c.CodigoCliente()) : QVariant());
    Q_Modelo_Etiqueta.Open();
    Q_CNAECliente.Close();
    Q_CNAECliente.Open();
}

// CommitUpdates comes after the transaction has succeeded. If writing throws, it is not reached
// and the changes are not marked as written.
void AbaEtiquetas::escreve(db::Query& q)
{
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    q.CommitUpdates();
}

void AbaEtiquetas::AdicionaEtiqueta()
{
    // A new customer is stored first.
    if (c.qryCliente.State() == db::DataSetState::Insert && !GravaClienteAntes(c, true)) return;
    DBGrid_Etiqueta->setFocus(Qt::OtherFocusReason);
    // The search form is shared, so its query is closed and given its statement, parameter and
    // options before each use. Models already linked to this customer are left out, which keeps
    // the user from choosing one twice.
    auto* p = F_PesquisaGlobal;
    p->Query.Close();
    p->Query.SQL().SetText(u"SELECT /*PRG#4358*/ distinct L.Id_layout_exp \"Código\", L.Descricao \"Descrição\" FROM KORVA_VEN.LAYOUT_EXP L\n"
                           " WHERE L.Descricao LIKE :wordsearch AND L.destino = 'ET' AND L.ativo = 1\n"
                           "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE_ETIQUETA CE WHERE CE.ID_LAYOUT_EXP = L.ID_LAYOUT_EXP"
                           " AND CE.CODIGO_CLIENTE = :CODIGO_CLIENTE)"_s);
    p->Query.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c.CodigoCliente());
    p->ResultField = 1;
    p->WordSearch = true;
    const QVariant escolhido = p->Open();
    if (escolhido.isNull() || escolhido.toString().isEmpty()) return;
    // Append runs OnNewRecord, which gives the key and the customer; Post runs BeforePost, which
    // needs the model set in between.
    Q_Modelo_Etiqueta.Append();
    Campo(Q_Modelo_Etiqueta, "ID_LAYOUT_EXP").SetValue(escolhido);
    Q_Modelo_Etiqueta.Post();
    escreve(Q_Modelo_Etiqueta);
}

void AbaEtiquetas::AdicionaCNAE()
{
    // Adding stores the customer row first, so the reload below loses nothing typed.
    if (!GravaClienteAntes(c, true)) return;
    const QVariant codigo = PesquisaCodigo5(
        kTag + u" SELECT C.CODIGO_CNAE \"Código\", SUBSTR(C.DESCRICAO, 1, 250) \"Descrição\","
               " CASE C.REVENDA WHEN 1 THEN 'Sim' ELSE 'Não' END \"Revenda\" FROM KORVA_VEN.CNAE C\n"
               " WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.CNAE_CLIENTE CC WHERE CC.ID_CNAE = C.ID_CNAE AND CC.CODIGO_CLIENTE = :CODIGO_CLIENTE)\n"
               " ORDER BY C.ID_CNAE"_s,
        1, 2, Operador::Iniciado, {}, {{u"CODIGO_CLIENTE"_s, c.CodigoCliente()}});
    if (codigo.isNull()) return;
    // The search returns the activity's visible code, while the link stores its internal id, so
    // the code is translated before a row is appended.
    const QVariant id = RetornaCampo(u"KORVA_VEN.CNAE"_s, u"ID_CNAE"_s, u"CODIGO_CNAE"_s, {}, codigo.toString());
    if (Vazio(id)) {
        ui::Dialogs::MessageDlg(u"Código CNAE não encontrado! Por favor, verifique."_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    Q_CNAECliente.Append();
    Campo(Q_CNAECliente, "ID_CNAE").SetValue(id);
    Q_CNAECliente.Post();
    escreve(Q_CNAECliente);
    depoisDasAtividades();
}

void AbaEtiquetas::ExcluiCNAE()
{
    if (!Q_CNAECliente.Active() || Q_CNAECliente.IsEmpty()) return;
    // The question comes before the customer is stored, so a refusal changes nothing. Storing
    // comes before the deletion, because the reload afterwards would lose edits that were not
    // written.
    if (ui::Dialogs::MessageDlg(u"Deseja excluir o registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    if (!GravaClienteAntes(c, true)) return;
    Q_CNAECliente.Delete();
    escreve(Q_CNAECliente);
    depoisDasAtividades();
}

void AbaEtiquetas::depoisDasAtividades()
{
    // Reopening fetches code, description and resale mark through the join; a row just appended
    // holds only its ids.
    Q_CNAECliente.Close();
    Q_CNAECliente.Open();
    AtualizaConsumidorFinal();
    // The customer row as the database now holds it.
    db::Query& q = c.qryCliente;
    // Runs after the flag update so that the row read shows its result. Closing drops the row in
    // memory, then the row is found again by the partner's id and put back into edit so the user
    // can go on typing.
    q.Close();
    q.ParamByName(u"ID_ENTIDADE"_s).SetValue(Valor(c.Hub().qryEntidade, "ID_ENTIDADE"));
    q.Open();
    if (!q.IsEmpty()) q.Edit();
}

void AbaEtiquetas::AtualizaConsumidorFinal()
{
    // Without the parameter at 1 the function is not called and no transaction is committed here.
    if (ParametroSistema(u"ATUALIZA_CONSUMIDOR_FINAL"_s).toInt() != 1) return;
    db::Query u;
    u.SQL().SetText(u"SELECT PKG_CLIENTE.ATUALIZA_CONSUMIDOR_FINAL(:CODIGO_CLIENTE)"_s);
    u.ParamByName(u"CODIGO_CLIENTE"_s).SetAsInteger(c.CodigoCliente());
    db::Database& base = u.database();
    // Opening the query is what runs the database function; its returned value is not read.
    u.Open();
    // The block commits: everything written before in the partner's transaction becomes permanent.
    if (base.InTransaction()) {
        // A new transaction is started at once, so work that follows still finds one open. What
        // was committed here can no longer be undone by cancelling the form.
        base.Commit();
        base.StartTransaction();
    }
}

} // namespace korva::partners
