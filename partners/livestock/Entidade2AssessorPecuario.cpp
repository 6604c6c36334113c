/*
 * Builds the form that edits one role row of a partner, holding a commission type and a commission
 * closing type. The constructor hands the base class the SQL for that row and binds two coded
 * fields to it. FormShow then titles the form from the hub's partner and puts the row in edit, and
 * B_GravaClick stores it through the base class. The form works on the base's own query, so
 * whatever the base class does to Q_Papel is seen here as well. RegistraAssessorPecuario must run
 * before the hub can open the form as role 6.
 */
#include "partners/livestock/Entidade2AssessorPecuario.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

TF_Entidade2_AssessorPecuario* F_Entidade2_AssessorPecuario = nullptr;

// Q_AssessorPecuario is a reference to the base's Q_Papel, not a second query: closing, editing or
// posting through one name acts on the other. The 6 must match the number given to RegistraPapel
// below.
TF_Entidade2_AssessorPecuario::TF_Entidade2_AssessorPecuario(QWidget* owner)
    : TF_Entidade2_Papel(owner, 6), Q_AssessorPecuario(Q_Papel)
{
    setObjectName(u"F_Entidade2_AssessorPecuario"_s);
    SetCaption(u"Entidade Assessor Pecuário"_s);
    F_Entidade2_AssessorPecuario = this;
    // The two LEFT JOINs keep the adviser's row when a type is empty or no longer exists; an inner
    // join would make the role look absent. The joined descriptions are for display, which is why
    // neither the insert nor the update names them.
    Declara({.sql = u"SELECT A.ID_ASSESSOR_PECUARIO, A.ID_ENTIDADE, A.ID_TIPO_COMISSAO, A.ID_TIPO_FECHAMENTO_COMISSAO,\n"
                    "       T.DESCRICAO DESCRICAO_TIPO_COMISSAO, F.DESCRICAO DESCRICAO_TIPO_FECHAMENTO\n"
                    "  FROM KORVA_PEC.ASSESSOR_PECUARIO A\n"
                    "  LEFT JOIN KORVA_PEC.TIPO_COMISSAO T ON T.ID_TIPO_COMISSAO = A.ID_TIPO_COMISSAO\n"
                    "  LEFT JOIN KORVA_FIN.TIPO_FECHAMENTO_COMISSAO F ON F.ID_TIPO_FECHAMENTO_COMISSAO = A.ID_TIPO_FECHAMENTO_COMISSAO\n"
                    " WHERE A.ID_ENTIDADE = :ID_ENTIDADE"_s,
             .insere = u"INSERT INTO KORVA_PEC.ASSESSOR_PECUARIO (ID_ASSESSOR_PECUARIO, ID_ENTIDADE, ID_TIPO_COMISSAO,"
                       " ID_TIPO_FECHAMENTO_COMISSAO)\nVALUES (:ID_ASSESSOR_PECUARIO, :ID_ENTIDADE, :ID_TIPO_COMISSAO,"
                       " :ID_TIPO_FECHAMENTO_COMISSAO)"_s,
             .altera = u"UPDATE KORVA_PEC.ASSESSOR_PECUARIO SET ID_ENTIDADE = :ID_ENTIDADE, ID_TIPO_COMISSAO = :ID_TIPO_COMISSAO,"
                       " ID_TIPO_FECHAMENTO_COMISSAO = :ID_TIPO_FECHAMENTO_COMISSAO\n"
                       " WHERE ID_ASSESSOR_PECUARIO = :OLD_ID_ASSESSOR_PECUARIO"_s,
             .exclui = u"DELETE FROM KORVA_PEC.ASSESSOR_PECUARIO WHERE ID_ASSESSOR_PECUARIO = :OLD_ID_ASSESSOR_PECUARIO"_s,
             .identidade = {},
             .novaLinha = [](db::DataSet& q, const TEntidade&) {
                 // A key is drawn only for a row that has none, so running this again on the same
                 // new row keeps its first number.
                 if (Campo(q, "ID_ASSESSOR_PECUARIO").IsNull())
                     Campo(q, "ID_ASSESSOR_PECUARIO").SetAsFloat(ProximoSequencial(u"KORVA_PEC.SQ_ASSESSOR_PECUARIO"_s));
             }});

    auto* cabecalho = new QHBoxLayout;
    ClientLayout()->addLayout(cabecalho);
    lblAssessor = RotuloDescricao(Client(), u"lblAssessor"_s);
    cabecalho->addWidget(new ui::Label(u"Assessor Pecuário"_s, Client()));
    cabecalho->addWidget(lblAssessor, 1);
    auto* campos = new QWidget(Client());
    ClientLayout()->addWidget(campos);
    ClientLayout()->addStretch(1);
    // An unknown or empty code only leaves the description empty.
    Campos = std::make_unique<LinhasCampos>(campos, &DS_Papel, std::initializer_list<CampoTela>{
        {.rotulo = u"Tipo Comissão"_s, .campo = u"ID_TIPO_COMISSAO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtTipoComissao"_s,
         .largura = 80,
         .codigo = {.tabela = u"KORVA_PEC.TIPO_COMISSAO"_s, .descricao = u"DESCRICAO"_s, .chave = u"ID_TIPO_COMISSAO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u" SELECT ID_TIPO_COMISSAO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_PEC.TIPO_COMISSAO"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"sbPesquisaComissao"_s, .nomeDescricao = u"lblTipoComissao"_s,
                    .campoDescricao = u"DESCRICAO_TIPO_COMISSAO"_s}},
        {.rotulo = u"Tipo Fechamento"_s, .campo = u"ID_TIPO_FECHAMENTO_COMISSAO"_s, .tipo = TipoCampo::Codigo,
         .nome = u"edtTipoFechamento"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_FIN.TIPO_FECHAMENTO_COMISSAO"_s, .descricao = u"DESCRICAO"_s,
                    .chave = u"ID_TIPO_FECHAMENTO_COMISSAO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u" SELECT ID_TIPO_FECHAMENTO_COMISSAO \"Código\", DESCRICAO \"Descrição\" from"
                                               " korva_fin.tipo_fechamento_comissao"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"SpeedButton1"_s, .nomeDescricao = u"lblTipoFechamento"_s,
                    .campoDescricao = u"DESCRICAO_TIPO_FECHAMENTO"_s}},
    });
    // Found by the control names given in the list above; a name changed there must be changed
    // here too.
    TipoComissao = Campos->codificado(u"edtTipoComissao"_s);
    TipoFechamento = Campos->codificado(u"edtTipoFechamento"_s);
    resize(560, 220);
}

TF_Entidade2_AssessorPecuario::~TF_Entidade2_AssessorPecuario()
{
    // Closed while the controls in Campos still exist, since members are released only after this
    // body ends.
    Q_Papel.Close();
    // A later instance may have taken over the global pointer in its constructor; only the form it
    // still points to may clear it.
    if (F_Entidade2_AssessorPecuario == this) F_Entidade2_AssessorPecuario = nullptr;
}

void TF_Entidade2_AssessorPecuario::FormShow()
{
    TF_Entidade2_Papel::FormShow();
    lblAssessor->SetCaption(Campo(Hub().qryEntidade, "CODIGO_ENTIDADE").AsString() + u" - "_s +
                            Campo(Hub().qryEntidade, "NOME").AsString());
    // Edit is skipped for an inactive partner, for a row already in edit or insert, and for an
    // empty result, which has no row to edit.
    if (Hub().Ativa() && !Editando(Q_Papel) && !Q_Papel.IsEmpty()) Q_Papel.Edit();
    // Both coded fields are refreshed before the save button is disabled, so a change signalled by
    // the refresh cannot leave it enabled.
    TipoComissao->Atualiza();
    TipoFechamento->Atualiza();
    // Enabled by the first change.
    if (Hub().Ativa()) B_Grava->setEnabled(false);
    if (TipoComissao->Edit->isEnabled()) TipoComissao->Edit->setFocus(Qt::OtherFocusReason);
}

void TF_Entidade2_AssessorPecuario::B_GravaClick(QObject*)
{
    // Taking the focus away makes the field being typed in hand over its text before the row is
    // stored.
    SetActiveControl(nullptr);
    if (GravaComMensagem()) SetModalResult(ui::mrOk);
}

void TF_Entidade2_AssessorPecuario::FormCloseQuery(bool& canClose)
{
    // What is typed in the field left last counts as a change.
    if (ModalResult() != ui::mrOk) SetActiveControl(nullptr);
    TF_Entidade2_Papel::FormCloseQuery(canClose);
}

// The role number has to equal the one the constructor passes to its base.
void RegistraAssessorPecuario() { RegistraPapel(6, AbreFormulario<TF_Entidade2_AssessorPecuario>()); }

} // namespace korva::partners
