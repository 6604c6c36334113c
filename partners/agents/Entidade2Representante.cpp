/*
 * Edits the agent role of a partner: one row of KORVA_FIN.REPRESENTANTE held in Q_Papel, plus
 * lists bound to its CODIGO_REPRESENTANTE. The constructor declares the row's statements, hooks
 * its events and builds the tabs; FormShow() then opens the lists and settles which tabs and
 * controls are visible and enabled. A save goes from B_GravaClick() to the BeforePost rules, which
 * refuse by showing a message and throwing Abort, and FormCloseQuery() adds checks on the lists
 * before the form may close. List changes go through Prepara() first, so a new agent row is tied
 * to its partner before other rows name its code. The members tipoMudando_, tipoRecusado_ and
 * tipoComissaoAnterior carry state from one event to a later one.
 */
#include "partners/agents/Entidade2Representante.h"
#include "partners/agents/Entidade2RepresentanteInterno.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumns.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Set by the constructor and reset by the destructor, so it is null while no agent form exists.
TF_Entidade2_Representante* F_Entidade2_Representante = nullptr;

using agente::confirma;
using agente::informa;
using agente::kTag;

namespace {

// The insert and the update are both built from this one list. The select reads R.*, so a new
// stored column has to be added only here to be written. The joined names (DESCRICAO_...,
// NUMERO_CONTA) stay out because they belong to other tables.
const QStringList kColunas = {
    u"ID_ENTIDADE"_s, u"CODIGO_REPRESENTANTE"_s, u"RAZAO_SOCIAL"_s, u"NOME_FANTASIA"_s, u"ENDERECO"_s, u"NUMERO"_s,
    u"BAIRRO"_s, u"CIDADE"_s, u"CEP"_s, u"UF"_s, u"E_MAIL"_s, u"FONE"_s, u"FAX"_s, u"CAIXA_POSTAL"_s, u"FONE_CELULAR"_s,
    u"TIPO_PESSOA"_s, u"CGC_CPF"_s, u"INSCRICAO_ESTADUAL_RG"_s, u"COMISSAO"_s, u"COMISSAO_AVISTA"_s, u"COMISSAO_OUTROS"_s,
    u"PERCENTUAL_FATURAMENTO"_s, u"PERCENTUAL_RECEBIMENTO"_s, u"CODIGO_FUNCIONARIO"_s, u"DESCONTO_ESPECIAL"_s,
    u"DESCONTO_CONCEDIDO"_s, u"TIPO_AGENTE"_s, u"ID_TIPO_COMISSAO"_s, u"ID_TIPO_COMISSAO_EQUIPE"_s,
    u"RECEBE_COMISSAO_EQUIPE"_s, u"BASE_COMISSAO_SUPERVISOR"_s, u"ID_TIPO_FECHAMENTO_COMISSAO"_s,
    u"DATA_ALTERACAO_TIPO_COMISSAO"_s, u"USUARIO_ALTERA_TIPO_COMISSAO"_s, u"VENDA_BALCAO"_s, u"VENDA_TELEFONE"_s,
    u"VENDA_VISITA"_s, u"VENDA_PADRAO"_s, u"DESCONTO_PROMOCIONAL"_s, u"BLOQUEIO_AUTOMATICO"_s,
    u"VERIFICA_LIMITE_CREDITO"_s, u"PERCENTUAL_LIMITE_PEDIDO"_s, u"CODIGO_CONTA_CONTABIL"_s, u"CODIGO_OBJETO_CUSTO"_s,
    u"SENHA_POCKET"_s, u"ABATIMENTO_AUTOMATICO_TIT"_s, u"ACESSAR_COBRANCA"_s, u"PARTICIPA_CAMPANHA_VENDA"_s,
    u"CODIGO_GERENTE"_s};

QString sqlInsere() { return SqlInserePapel(kTag, u"KORVA_FIN.REPRESENTANTE"_s, kColunas); }
QString sqlAltera() { return SqlAlteraPapel(kTag, u"KORVA_FIN.REPRESENTANTE"_s, kColunas, u"ID_ENTIDADE"_s); }

// Trimmed, so a value made of blanks counts as empty in the rules that test isEmpty().
QString texto(db::DataSet& q, const char* c) { return Campo(q, c).AsString().trimmed(); }

// Only G and S may carry commission by team; an empty type counts as one without it.
bool tipoComEquipe(const QString& t) { return t == u"G"_s || t == u"S"_s; }

void aviso(const QString& m) { ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Warning, ui::mbOK); }
// Does not return: the throw leaves the caller at once, so the code after a call runs only when
// its check passed. Focus moves before the throw, while the control is still at hand.
[[noreturn]] void recusa(const QString& m, ui::MsgDlgType tipo = ui::MsgDlgType::Warning, QWidget* foco = nullptr)
{
    ui::Dialogs::MessageDlg(m, tipo, ui::mbOK);
    if (foco) foco->setFocus();
    throw platform::Abort();
}

// A list's statement run with the agent code bound, inside the open transaction.
void executa(const QString& sql, qint64 agente, const std::map<QString, QVariant>& outros = {})
{
    db::Query q;
    q.SQL().SetText(sql);
    q.ParamByName(u"CODIGO_REPRESENTANTE"_s).SetAsFloat(double(agente));
    for (const auto& [nome, valor] : outros) q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
}

}

// Commits what the connection has pending and opens the next transaction,
// so the hub's later writes stay in one again.
void ConfirmaTransacao()
{
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    // The commit is skipped when nothing is open, but the start below runs in both cases, so the
    // caller is inside a transaction afterwards.
    if (base.InTransaction()) base.Commit();
    base.StartTransaction();
}

namespace {

} // namespace

// ---- the form -----------------------------------------------------------------------

TF_Entidade2_Representante::TF_Entidade2_Representante(QWidget* owner) : TF_Entidade2_Papel(owner, 2)
{
    setObjectName(u"F_Entidade2_Representante"_s);
    SetCaption(u"Agente"_s);
    F_Entidade2_Representante = this;
    using E = TEntidade;
    // Left joins keep the agent's row when it has no commission type, closing type, account or
    // cost object; the joined descriptions are then null.
    Declara({.sql = kTag + u" SELECT R.*, TC.DESCRICAO DESCRICAO_TIPO_COMISSAO, TE.DESCRICAO DESCRICAO_TIPO_COMISSAO_EQUIPE,"
                           " TE.COMPOSICAO, TF.DESCRICAO DESC_TIPO_FECHAMENTO_COMISSAO, CC.CONTA NUMERO_CONTA,"
                           " CC.DESCRICAO DESCRICAO_CONTA, OC.DESCRICAO DESCRICAO_OBJ_CUSTO\n"
                           "  FROM KORVA_FIN.REPRESENTANTE R\n"
                           "  LEFT JOIN KORVA_FIN.TIPO_COMISSAO TC ON TC.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO\n"
                           "  LEFT JOIN KORVA_FIN.TIPO_COMISSAO TE ON TE.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO_EQUIPE\n"
                           "  LEFT JOIN KORVA_FIN.TIPO_FECHAMENTO_COMISSAO TF ON TF.ID_TIPO_FECHAMENTO_COMISSAO = R.ID_TIPO_FECHAMENTO_COMISSAO\n"
                           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = R.CODIGO_CONTA_CONTABIL\n"
                           "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = R.CODIGO_OBJETO_CUSTO\n"
                           " WHERE R.ID_ENTIDADE = :ID_ENTIDADE"_s,
             .insere = sqlInsere(), .altera = sqlAltera(),
             .exclui = kTag + u" DELETE FROM KORVA_FIN.REPRESENTANTE WHERE ID_ENTIDADE = :OLD_ID_ENTIDADE"_s,
             .identidade = {{u"TIPO_PESSOA"_s, &E::TipoPessoa}, {u"CGC_CPF"_s, &E::CGC}, {u"INSCRICAO_ESTADUAL_RG"_s, &E::IE},
                            {u"RAZAO_SOCIAL"_s, &E::Nome}, {u"NOME_FANTASIA"_s, &E::Fantasia}, {u"CEP"_s, &E::CEP},
                            {u"ENDERECO"_s, &E::Endereco}, {u"NUMERO"_s, &E::Numero}, {u"BAIRRO"_s, &E::Bairro},
                            {u"CIDADE"_s, &E::Cidade}, {u"UF"_s, &E::UF}, {u"CAIXA_POSTAL"_s, &E::CaixaPostal},
                            {u"E_MAIL"_s, &E::EMail}, {u"FONE"_s, &E::Fone}, {u"FAX"_s, &E::FAX},
                            {u"FONE_CELULAR"_s, &E::Celular}},
             .novaLinha = [this](db::DataSet& q, const E& e) { novaLinha(q, e); }});
    // Hooked to the row's post and not to the save button, so the rules hold for whatever path
    // posts the row.
    Q_Papel.BeforePost = [this](db::DataSet&) { regrasAntesDeGravar(); };
    // The format and the handlers sit on the field objects, so they are put in place after each
    // open.
    Q_Papel.AfterOpen = [this](db::DataSet& q) {
        Campo(q, "PERCENTUAL_LIMITE_PEDIDO").DisplayFormat = u"##0.00"_s;
        // Refuses to leave types G and S while team commission is still filled in. For example, G
        // to R with RECEBE_COMISSAO_EQUIPE = 1 warns and aborts; with 0 and no team commission
        // type it passes. tipoMudando_ lets the defaults of novaLinha() through unchecked.
        Campo(q, "TIPO_AGENTE").OnValidate = [this](db::Field& f) {
            if (tipoMudando_ || tipoComEquipe(f.AsString())) return;
            QString m;
            if (Campo(Q_Papel, "RECEBE_COMISSAO_EQUIPE").AsInteger() == 1)
                m = u"Não é Permitido alterar o Tipo do Agente quando o Parâmetro \"Recebe Comissão por Equipe\" estiver marcado. !"_s;
            else if (Campo(Q_Papel, "ID_TIPO_COMISSAO_EQUIPE").AsInteger() != 0)
                m = u"Não é Permitido alterar o Tipo do Agente quando o Parâmetro \"Tipo Comissão\" do grupo \"Recebe Comissão"
                    " por Equipe\" for informado. !"_s;
            if (m.isEmpty()) return;
            // One click may write the choice twice: one warning.
            if (tipoRecusado_ == f.AsString()) throw platform::Abort();
            tipoRecusado_ = f.AsString();
            aviso(m);
            // The choice goes back to the row's type.
            QTimer::singleShot(0, this, [this] {
                // Runs from the event loop, after the Abort has unwound, when the field still
                // holds its old type; the radio group is then set back from it. Clearing the
                // refused type only now lets a later try of the same type warn again.
                tipoAgenteMudou();
                tipoRecusado_.clear();
            });
            throw platform::Abort();
        };
        Campo(q, "TIPO_AGENTE").OnChange = [this](db::Field&) { tipoAgenteMudou(); };
    };
    // Moving to a row fires no field change, so the type's controls are brought in line here too.
    Q_Papel.AfterScroll = [this](db::DataSet&) { tipoAgenteMudou(); };

    PageControl1 = CriaPaginas();
    TS_Comissoes = PageControl1->AddSheet(u"TS_Comissoes"_s, u"Comissões"_s);
    TS_Clientes = PageControl1->AddSheet(u"TS_Clientes"_s, u"Clientes"_s);
    TS_Historico = PageControl1->AddSheet(u"TS_Historico"_s, u"Histórico Bloqueio"_s);
    TS_Preferencias = PageControl1->AddSheet(u"TS_Preferencias"_s, u"Preferências"_s);
    TS_Equipe = PageControl1->AddSheet(u"TS_Equipe"_s, u"Equipe Vendas"_s);
    TS_Suplente = PageControl1->AddSheet(u"TS_Suplente"_s, u"Suplente"_s);

    criaComissoes();
    criaPreferencias();
    criaListas();
    criaClientes();
    criaEquipe();
    criaOutrasListas();

    // Only 'B' reads as blocked; another value, null included, falls to the ELSE and reads as
    // unblocked. The oldest entry comes first.
    Q_Historico.SQL().SetText(kTag + u" SELECT H.ID_HISTORICO_BLOQUEIO, H.DATA, H.MOTIVO,"
                                     " CASE H.TIPO WHEN 'B' THEN 'Bloqueado' ELSE 'Desbloqueado' END TIPO, H.USUARIO\n"
                                     "  FROM KORVA_FIN.HIST_BLOQUEIO_REPRESENTANTE H\n"
                                     " WHERE H.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY H.DATA"_s);
    auto* h = new QVBoxLayout(TS_Historico);
    GridHistorico = new ui::DBGrid(TS_Historico);
    GridHistorico->setObjectName(u"GridHistorico"_s);
    GridHistorico->SetDataSource(&DS_Historico);
    GridHistorico->SetReadOnly(true);
    GridHistorico->SetColumns({{u"DATA"_s, u"Data"_s, 130}, {u"MOTIVO"_s, u"Motivo"_s, 380}, {u"TIPO"_s, u"Tipo"_s, 110},
                               {u"USUARIO"_s, u"Usuário"_s, 120}});
    h->addWidget(GridHistorico);

    // botoesClientes() comes second because habilitacao() has just gone over the controls of the
    // whole client area.
    PageControl1->OnChange = [this](QObject*) {
        habilitacao();
        botoesClientes();
    };
    PageControl1->SetActivePage(TS_Comissoes);
    PagePreferencias->SetActivePage(TS_Categoria);
    resize(1040, 692);
}

TF_Entidade2_Representante::~TF_Entidade2_Representante()
{
    // The scroll handlers go before the queries close, so that closing cannot call back into a
    // form that is being destroyed.
    Q_Papel.AfterScroll = nullptr;
    Q_Setor.AfterScroll = nullptr;
    Q_Tipo_Comissao.AfterScroll = nullptr;
    for (db::Query* q : {&Clientes.Q, &Criterios.Q, &Numeracao.Q, &Categorias.Q, &Linhas.Q, &Tabelas.Q, &Condicoes.Q, &Especies.Q,
                         &Cotas.Q, &Vendedores.Q, &Suplentes.Q, &Regioes.Q, &Q_Setor,
                         &Q_Historico, &Q_Comissao_Variavel, &Q_Tipo_Comissao})
        q->Close();
    Q_Papel.Close();
    // If another form has taken over the global pointer in the meantime, it is left alone.
    if (F_Entidade2_Representante == this) F_Entidade2_Representante = nullptr;
}

qint64 TF_Entidade2_Representante::CodigoRepresentante() const
{
    // With the role query closed the code is 0, and a list reopened at that moment is bound to 0.
    return Q_Papel.Active() ? Campo(Q_Papel, "CODIGO_REPRESENTANTE").AsInteger() : 0;
}

void TF_Entidade2_Representante::novaLinha(db::DataSet& q, const TEntidade& e)
{
    // A code already in the row is kept; otherwise the agent takes the partner's own code.
    if (Campo(q, "CODIGO_REPRESENTANTE").IsNull()) Campo(q, "CODIGO_REPRESENTANTE").SetAsInteger(e.CodigoEntidade);
    // A filled type marks a row that already has its values, so the defaults below are not laid
    // over them.
    if (!Campo(q, "TIPO_AGENTE").IsNull()) return;
    tipoMudando_ = true;
    // Resets the flag on every way out, an exception from a field write included; left set, it
    // would switch off the type check in OnValidate for good.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{tipoMudando_};
    for (const char* c : {"COMISSAO", "COMISSAO_AVISTA", "COMISSAO_OUTROS", "PERCENTUAL_FATURAMENTO", "PERCENTUAL_RECEBIMENTO",
                          "DESCONTO_CONCEDIDO", "DESCONTO_ESPECIAL", "RECEBE_COMISSAO_EQUIPE", "VENDA_BALCAO", "VENDA_TELEFONE",
                          "VENDA_VISITA", "DESCONTO_PROMOCIONAL", "ABATIMENTO_AUTOMATICO_TIT", "ACESSAR_COBRANCA",
                          "PARTICIPA_CAMPANHA_VENDA"})
        Campo(q, c).SetAsInteger(0);
    if (Campo(q, "TIPO_PESSOA").IsNull()) Campo(q, "TIPO_PESSOA").SetAsString(u"F"_s);
    // This write fires OnChange, so the team commission controls are hidden for the new agent, R
    // being neither G nor S.
    Campo(q, "TIPO_AGENTE").SetAsString(u"R"_s);
    Campo(q, "BASE_COMISSAO_SUPERVISOR").SetAsString(u"C"_s);
    Campo(q, "VENDA_PADRAO").SetAsString(u"BA"_s);
    Campo(q, "BLOQUEIO_AUTOMATICO").SetAsInteger(1);
    Campo(q, "VERIFICA_LIMITE_CREDITO").SetAsInteger(1);
    Campo(q, "PERCENTUAL_LIMITE_PEDIDO").SetAsInteger(20);
}

void TF_Entidade2_Representante::B_GravaClick(QObject*)
{
    if (!B_Grava->isEnabled()) return;
    // Takes the focus away from the current editor before saving, so that its leave handling comes
    // ahead of the post.
    SetActiveControl(nullptr);
    // The form closes only after a successful save; otherwise it stays open with the row as typed.
    if (GravaComMensagem()) SetModalResult(ui::mrOk);
}

// Works through the rules in order and stops at the first refusal. Some steps also change the row
// (clearing team commission, filling the account key, stamping the commission change), so these
// writes belong before the post.
void TF_Entidade2_Representante::regrasAntesDeGravar()
{
    auto& q = Q_Papel;
    const QString tipo = texto(q, "TIPO_AGENTE");
    // 1, 2: commission by team.
    if (tipoComEquipe(tipo)) {
        if (Campo(q, "RECEBE_COMISSAO_EQUIPE").AsInteger() == 1) {
            if (texto(q, "ID_TIPO_COMISSAO_EQUIPE").isEmpty())
                recusa(u"É necessário informar o Tipo de Comissão referente a Comissão por Equipe!"_s);
            const QString composicao = RetornaCampo(u"KORVA_FIN.TIPO_COMISSAO"_s, u"COMPOSICAO"_s, u"ID_TIPO_COMISSAO"_s, {},
                                                    Valor(q, "ID_TIPO_COMISSAO_EQUIPE")).toString();
            // Compared with exactly 'S', so a commission type with an empty composition is refused
            // as well.
            if (composicao != u"S"_s)
                recusa(u"O Tipo Comissão por Equipe informado não é do Tipo Método Apuração Padrão! Informe outro Tipo Comissão"
                       " que seja do Tipo Método Apuração Padrão."_s);
        }
    } else {
        // For the other agent types the team commission is dropped without a message, which also
        // means the next check can only stop types G and S.
        Campo(q, "RECEBE_COMISSAO_EQUIPE").SetAsInteger(0);
        Campo(q, "ID_TIPO_COMISSAO_EQUIPE").Clear();
    }
    // Catches the opposite mismatch to the one above: a team commission type is given but the flag
    // is not ticked.
    if (!texto(q, "ID_TIPO_COMISSAO_EQUIPE").isEmpty() && Campo(q, "RECEBE_COMISSAO_EQUIPE").AsInteger() != 1)
        recusa(u"É necessário marcar o parâmetro \"Recebe Comissão por Equipe\" quando o \"Tipo Comissão\" for informado!"_s);
    // 3: the manager is a supervisor or a manager.
    if (!texto(q, "CODIGO_GERENTE").isEmpty()) {
        // The type filter is part of the lookup, so an unknown code and an agent of another type
        // both come back empty and get the same refusal.
        const QVariant t = RetornaCampo(u"KORVA_FIN.REPRESENTANTE"_s, u"TIPO_AGENTE"_s, u"CODIGO_REPRESENTANTE"_s,
                                        u"TIPO_AGENTE IN ('S', 'G')"_s, Valor(q, "CODIGO_GERENTE"));
        if (Vazio(t)) recusa(u"ATENÇÃO: O Gerente deve ser um Agente do Tipo \"Supervisor\" ou \"Gerente\""_s);
    }
    // 4: the account number becomes its key.
    QWidget* conta = Contabilidade->controle(u"edtContaContabil"_s);
    // The user edits the account number while the row stores the key, so an emptied number must
    // clear the key too, or the old account would stay linked.
    if (texto(q, "NUMERO_CONTA").isEmpty()) {
        Campo(q, "CODIGO_CONTA_CONTABIL").Clear();
    } else {
        db::Query c;
        // If several accounts share the number, the one with the lowest key is taken.
        c.SQL().SetText(kTag + u" SELECT CODIGO_CONTA_CONTABIL, ATIVA, PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) FILHOS\n"
                               "  FROM KORVA_FIS.CONTA_CONTABIL WHERE CONTA = :CONTA ORDER BY CODIGO_CONTA_CONTABIL LIMIT 1"_s);
        bool ok = false;
        const qint64 numero = texto(q, "NUMERO_CONTA").toLongLong(&ok);
        // Text that is not a whole number, such as "1.2.3", is searched as -1 rather than raising
        // a conversion error.
        c.ParamByName(u"CONTA"_s).SetAsFloat(ok ? double(numero) : -1.0);
        c.Open();
        if (c.IsEmpty()) {
            // The page is switched first so that the control given the focus is on the page being
            // shown.
            PageControl1->SetActivePage(TS_Preferencias);
            recusa(u"Conta Contábil não cadastrada!"_s, ui::MsgDlgType::Error, conta);
        }
        if (Campo(c, "ATIVA").AsInteger() == 0) {
            PageControl1->SetActivePage(TS_Preferencias);
            recusa(u"Conta Contábil informada está desativada!"_s, ui::MsgDlgType::Error, conta);
        }
        if (Campo(c, "FILHOS").AsInteger() > 0) recusa(u"A conta contábil não é do último nível !"_s, ui::MsgDlgType::Error);
        Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(Valor(c, "CODIGO_CONTA_CONTABIL"));
    }
    // 5: who changed the commission type, and when.
    const QVariant atual = Valor(q, "ID_TIPO_COMISSAO");
    // Changed means that one side is empty and the other is not, or that both are filled with
    // different ids. Nothing to 5 and 5 to 7 stamp the date and user; 5 to 5 and nothing to
    // nothing do not.
    if (Vazio(atual) != Vazio(tipoComissaoAnterior) ||
        (!Vazio(atual) && atual.toLongLong() != tipoComissaoAnterior.toLongLong())) {
        Campo(q, "DATA_ALTERACAO_TIPO_COMISSAO").SetAsDateTime(DataHoraServidor());
        Campo(q, "USUARIO_ALTERA_TIPO_COMISSAO").SetAsString(UsuarioBanco());
    }
}

void TF_Entidade2_Representante::tipoAgenteMudou()
{
    if (!Q_Papel.Active()) return;
    const QString tipo = texto(Q_Papel, "TIPO_AGENTE");
    if (rgTipoAgente) {
        // A type missing from Values gives -1, which leaves the group with no choice marked.
        const int i = rgTipoAgente->Values.indexOf(tipo);
        if (rgTipoAgente->ItemIndex() != i) rgTipoAgente->SetItemIndex(i);
    }
    const bool equipe = tipoComEquipe(tipo);
    gbComissaoEquipe->setVisible(equipe);
    // The calculation base needs both conditions: type G or S, and the system parameter for
    // variable commission at 0.
    PnlBaseCalculo->setVisible(equipe && ParametroSistema(u"UTILIZA_COMISSAO_VARIAVEL"_s).toInt() == 0);
}

void TF_Entidade2_Representante::HabilitaComissaoEquipe(int recebe)
{
    CampoCodificado* c = Equipe->codificado(u"edtTipoComissaoEquipe"_s);
    // A disabled parent wins over the flag, so the field does not become editable in a view only
    // form.
    const bool sim = recebe == 1 && c->Edit->parentWidget()->isEnabled();
    c->Edit->SetReadOnly(!sim);
    ui::SetColor(c->Edit, sim ? ui::clWindow() : ui::clMenu());
    c->Botao->setEnabled(sim);
    if (auto* base = PnlBaseCalculo->findChild<QWidget*>(u"rgBaseCalculo"_s)) base->setEnabled(sim);
    // Clears the type only while the row is in edit, so showing an agent does not alter the row.
    // Emptying it also removes one of the two reasons for which OnValidate refuses a change of
    // agent type.
    if (recebe == 0 && Campo(Q_Papel, "ID_TIPO_COMISSAO_EQUIPE").AsInteger() != 0 && Editando(Q_Papel)) {
        Campo(Q_Papel, "ID_TIPO_COMISSAO_EQUIPE").Clear();
        Campo(Q_Papel, "DESCRICAO_TIPO_COMISSAO_EQUIPE").Clear();
    }
}

void TF_Entidade2_Representante::abreTipoComissao()
{
    Q_Tipo_Comissao.Close();
    Q_Tipo_Comissao.ParamByName(u"ID_TIPO_COMISSAO"_s).SetValue(Valor(Q_Papel, "ID_TIPO_COMISSAO"));
    Q_Tipo_Comissao.Open();
}

// Gives the agent code between close and open, so the rows fit the current agent. A statement
// without that parameter is simply run again.
void TF_Entidade2_Representante::reabre(db::Query& q)
{
    q.Close();
    if (db::Param* p = q.ParamsList().FindParam(u"CODIGO_REPRESENTANTE"_s)) p->SetAsFloat(double(CodigoRepresentante()));
    q.Open();
}

void TF_Entidade2_Representante::AbreSetores()
{
    reabre(Q_Setor); // its first sector's regions follow (AfterScroll)
}

void TF_Entidade2_Representante::AbreListas()
{
    AbreClientes();
    reabre(Q_Historico);
    for (ListaAgente* l : {&Linhas, &Tabelas, &Categorias, &Condicoes, &Especies, &Vendedores, &Suplentes}) reabre(l->Q);
    // Quotas are read only when their tab is visible.
    if (PagePreferencias->TabVisible(TS_Cotas)) reabre(Cotas.Q);
    AbreSetores();
    reabre(Numeracao.Q);
    abreTipoComissao();
    reabre(Criterios.Q);
}

void TF_Entidade2_Representante::FormShow()
{
    TF_Entidade2_Papel::FormShow();
    AbreListas();
    // An agent has at most one numbering row: adding is offered only while the list is empty.
    Numeracao.Adiciona->setEnabled(Numeracao.Q.IsEmpty());
    const QString ramo = RamoAtividadeEmpresa(EmpresaAtual().toDouble()).toUpper();
    // The sales team tab belongs to the AGRI branch and the quota tab to OUTR; any other branch
    // shows neither.
    PageControl1->SetTabVisible(TS_Equipe, ramo == u"AGRI"_s);
    PagePreferencias->SetTabVisible(TS_Cotas, ramo == u"OUTR"_s);
    // AbreListas() ran before the tab's visibility was decided, so the quotas are opened again
    // here once it is known.
    if (PagePreferencias->TabVisible(TS_Cotas)) reabre(Cotas.Q);
    PagePreferencias->SetActivePage(TS_Categoria);
    db::Query g;
    g.SQL().SetText(kTag + u" SELECT TIPO_AGRUPAMENTO FROM KORVA_VEN.AGRUPAMENTO_AGENTE WHERE CODIGO_REPRESENTANTE = :C"_s);
    g.ParamByName(u"C"_s).SetAsFloat(double(CodigoRepresentante()));
    g.Open();
    // An agent without a stored row shows item 0, just like a stored 0. FormCloseQuery() goes by
    // the row and not by the item shown.
    rgAgrupamento->SetItemIndex(g.IsEmpty() ? 0 : int(Campo(g, "TIPO_AGRUPAMENTO").AsInteger()));
    // Starts afresh at each showing; once set, it lets the form close without a sector even where
    // the company requires one.
    Excluiu_Regiao_Representante = false;
    // Who may see the order increase limit.
    db::Query u;
    u.SQL().SetText(u"SELECT VISUALIZA_PERC_LIMITE_PEDIDO FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = :U"_s);
    u.ParamByName(u"U"_s).SetAsString(UsuarioBanco());
    u.Open();
    // A user without an employee row counts as not allowed.
    const bool ve = !u.IsEmpty() && Campo(u, "VISUALIZA_PERC_LIMITE_PEDIDO").AsInteger() == 1;
    gbAcrescimo->setVisible(ve);
    gbContabilidade->setMinimumWidth(ve ? 325 : 749);
    if (CampoCodificado* c = Gerente->codificado(u"edtGerente"_s)) c->Atualiza();
    PageComissoes->SetActivePage(TS_ComissaoVariavel);
    // The starting value for the change test in regrasAntesDeGravar(), so it has to be read before
    // the user can edit the row.
    tipoComissaoAnterior = Valor(Q_Papel, "ID_TIPO_COMISSAO");
    // The customers' document caption.
    const int forma = Hub().dbrgFormaJuridica->ItemIndex();
    // Country 55 always gives CNPJ or CPF. Elsewhere the configured name is used if there is one:
    // form 0 with country 1 and the name "X" gives "X", and with an empty name it gives "CNPJ". A
    // form other than 0 and 1 keeps the general caption.
    const int pais = Campo(Hub().Q_ConfigKorva, "CODIGO_PAIS_EMPRESA").AsInteger();
    QString documento = u"NºDocumento"_s;
    if (forma == 0) {
        const QString ext = Campo(Hub().Q_ConfigKorva, "NOMENCLATURA_REGISTRO_EXTERIOR").AsString();
        documento = pais != 55 && !ext.isEmpty() ? ext : u"CNPJ"_s;
    } else if (forma == 1) {
        const QString ext = Campo(Hub().Q_ConfigKorva, "EXTERIOR_NOMENCLATURA_FISICA").AsString();
        documento = pais != 55 && !ext.isEmpty() ? ext : u"CPF"_s;
    }
    // The columns are changed in a copy and handed back whole; the size test protects the access
    // to the third one.
    auto colunas = Clientes.Grid->Columns();
    if (colunas.size() > 2) {
        colunas[2].Title = documento;
        Clientes.Grid->SetColumns(colunas);
    }
    tipoAgenteMudou();
    habilitacao();
    // Repeated because habilitacao() makes this call only in its editable branch; a view only form
    // needs the field's read-only state and colour as well.
    HabilitaComissaoEquipe(int(Campo(Q_Papel, "RECEBE_COMISSAO_EQUIPE").AsInteger()));
}

// Editable for an active partner, unless the opener asked for a view only.
void TF_Entidade2_Representante::habilitacao()
{
    if (Hub().Ativa() && !SomenteLeitura) {
        // Enables everything first; the narrower rules for team commission and numbering must
        // follow, or this call would undo them.
        HabilitaControles(Client(), true);
        B_Grava->setEnabled(true);
        HabilitaComissaoEquipe(Q_Papel.Active() ? int(Campo(Q_Papel, "RECEBE_COMISSAO_EQUIPE").AsInteger()) : 0);
        // Add needs an empty numbering list and delete a filled one, so at most one of them is
        // enabled, and neither while the query is closed.
        Numeracao.Adiciona->setEnabled(Numeracao.Q.Active() && Numeracao.Q.IsEmpty());
        Numeracao.Exclui->setEnabled(Numeracao.Q.Active() && !Numeracao.Q.IsEmpty());
        return;
    }
    HabilitaControles(Client(), false);
    B_Grava->setEnabled(false);
    MantemDesabilitado(B_Grava);
    // The pass above may have disabled the exit button too, and the user must still be able to
    // leave.
    B_Sair->setEnabled(true);
}

void TF_Entidade2_Representante::Prepara(bool emEdicao)
{
    // The row is tied to the partner before it is put in edit, since the test relies on the insert
    // state. A row already being edited is left as it is.
    if (Pendente() || Q_Papel.State() == db::DataSetState::Insert) VinculaPapelEntidade();
    if (emEdicao && !Editando(Q_Papel)) Q_Papel.Edit();
}

void TF_Entidade2_Representante::AgrupamentoClick(int tipo)
{
    if (Pendente() || Q_Papel.State() == db::DataSetState::Insert) VinculaPapelEntidade();
    if (!Editando(Q_Papel)) Q_Papel.Edit();
    // Any other value, such as -1 for no choice, leaves the grouping table untouched and commits
    // nothing.
    if (tipo != 0 && tipo != 1) return;
    const qint64 agente = CodigoRepresentante();
    db::Query u;
    u.SQL().SetText(kTag + u" UPDATE KORVA_VEN.AGRUPAMENTO_AGENTE SET TIPO_AGRUPAMENTO = :TIPO"
                           " WHERE CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE"_s);
    u.ParamByName(u"TIPO"_s).SetAsInteger(tipo);
    u.ParamByName(u"CODIGO_REPRESENTANTE"_s).SetAsFloat(double(agente));
    u.ExecSQL();
    // No row updated means the agent has no grouping yet, so one is inserted; later choices find
    // it and only update. This keeps one row per agent without asking first.
    if (u.RowsAffected() == 0)
        executa(kTag + u" INSERT INTO KORVA_VEN.AGRUPAMENTO_AGENTE (ID_AGRUPAMENTO_AGENTE, CODIGO_REPRESENTANTE, TIPO_AGRUPAMENTO)\n"
                       "VALUES (nextval('korva_ven.sq_agrupamento_agente'), :CODIGO_REPRESENTANTE, :TIPO)"_s,
                agente, {{u"TIPO"_s, tipo}});
    // The block ends with a commit: whatever the hub had pending goes with it.
    ConfirmaTransacao();
}

bool TF_Entidade2_Representante::VerificaCriterios()
{
    // No criteria at all is accepted; the 100% rule applies only to the ones entered.
    if (!Criterios.Q.Active() || Criterios.Q.IsEmpty()) return true;
    // On a refusal the loop stops with the cursor on the failing row, so that row is the current
    // one when the message closes.
    for (Criterios.Q.First(); !Criterios.Q.Eof(); Criterios.Q.Next()) {
        // Compared in cents: 33,33 + 33,33 + 33,34 is 100.
        const qint64 total = std::llround(Campo(Criterios.Q, "PERCENTUAL_TOTAL").AsFloat() * 100.0);
        // 10000 stands for 100.00%. A total of 99.99 becomes 9999 and is refused as too small,
        // while 100.004 rounds to 10000 and passes.
        if (total > 10000) {
            informa(u"O Percentual Pagamento não pode ser maior que 100%"_s);
            return false;
        }
        if (total < 10000) {
            informa(u"O Percentual Pagamento não pode ser menor que 100%"_s);
            return false;
        }
    }
    return true;
}

void TF_Entidade2_Representante::FormCloseQuery(bool& canClose)
{
    // Read before the base class runs, so that nothing it does to the button can change the test
    // further down.
    const bool gravaHabilitado = B_Grava->isEnabled();
    TF_Entidade2_Papel::FormCloseQuery(canClose);
    // A view only could never fix what it shows: it closes.
    if (!canClose || SomenteLeitura || !Hub().Ativa()) return;
    if (!VerificaCriterios()) {
        canClose = false;
        return;
    }
    // The company's demands below apply only if the user could save when the close began.
    if (!gravaHabilitado) return;
    db::Query p;
    p.SQL().SetText(kTag + u" SELECT REGIAO_VENDA_AGENTE, AGRUPAMENTO_AGENTE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E"_s);
    p.ParamByName(u"E"_s).SetValue(EmpresaAtual());
    p.Open();
    // A company without a parameter row demands neither a sector nor a grouping.
    if (p.IsEmpty()) return;
    if (Campo(p, "REGIAO_VENDA_AGENTE").AsInteger() == 1) {
        // Reads the sectors again, so the test sees what is stored now and not what the grid last
        // showed.
        AbreSetores();
        if (Q_Setor.IsEmpty() && !Excluiu_Regiao_Representante) {
            informa(u"É necessário o Agente possuir um Setor/Região de Venda!!!"_s);
            canClose = false;
            return;
        }
    }
    if (Campo(p, "AGRUPAMENTO_AGENTE").AsInteger() == 1) {
        const QVariant g = RetornaCampo(u"KORVA_VEN.AGRUPAMENTO_AGENTE"_s, u"ID_AGRUPAMENTO_AGENTE"_s, u"CODIGO_REPRESENTANTE"_s, {},
                                        double(CodigoRepresentante()));
        if (Vazio(g)) {
            informa(u"É necessário definir o Tipo do Agente (Atacado ou Varejo)!!!"_s);
            canClose = false;
        }
    }
}

// ---- lists ----------------------------------------------------------------------------

ui::DBGrid* TF_Entidade2_Representante::grade(QWidget* pai, ListaAgente& l, const char* nome, std::vector<ui::GridColumn> colunas)
{
    // Fills in l.Grid, which ligaDialogo() uses without a test, so a list's grid has to be made
    // before its dialog is connected. The grid is read-only because changes go through the
    // buttons.
    l.Grid = new ui::DBGrid(pai);
    l.Grid->setObjectName(QString::fromLatin1(nome));
    l.Grid->SetDataSource(&l.DS);
    l.Grid->SetReadOnly(true);
    l.Grid->SetColumns(QList<ui::GridColumn>(colunas.begin(), colunas.end()));
    l.Grid->OnTitleClick = [](ui::DBGrid& g, int c) { AlternaOrdenacaoGrid(g, c); };
    return l.Grid;
}

void TF_Entidade2_Representante::ligaDialogo(ListaAgente& l, const std::function<void(bool novo)>& abre)
{
    l.Adiciona->OnClick = [abre](QObject*) { abre(true); };
    l.Modifica->OnClick = [abre](QObject*) { abre(false); };
    // The list is captured by reference and must live as long as its grid. Testing the edit button
    // makes a double click obey the same enabling as a click.
    l.Grid->OnDblClick = [&l, abre](QObject*) {
        if (l.Modifica->isEnabled()) abre(false);
    };
}

void TF_Entidade2_Representante::exclui(ListaAgente& l, const QString& pergunta)
{
    // A closed or empty list has no current row to delete, so the question is not asked either.
    if (!l.Q.Active() || l.Q.IsEmpty()) return;
    if (!confirma(pergunta)) return;
    l.Q.Delete();
    AplicaPendentes(l.Q);
}

void TF_Entidade2_Representante::adicionaTodas(ListaAgente& l)
{
    // Runs before the question, so the agent's row is prepared even if the answer is no; the
    // statement below can then refer to its code.
    Prepara();
    if (!confirma(l.perguntaTodas)) return;
    executa(l.sqlTodas, CodigoRepresentante());
    // The rows came in by a direct statement that the list's query knows nothing of, so it is read
    // again.
    reabre(l.Q);
}

// The role number 2 must match the one the constructor passes to TF_Entidade2_Papel.
void RegistraRepresentante() { RegistraPapel(2, AbreFormulario<TF_Entidade2_Representante>()); }

} // namespace korva::partners
