/*
 * Builds the dialog that edits one transfer record of a group: three code fields, for company,
 * order category and carrier, bound to the group form's transfer query. When a code is found, its
 * description is written back into the same record. The carrier goes one step further, since
 * finding it also runs a check that refuses one that is not registered or not active. A refusal
 * shows its message and then throws, so whatever called the check stops there.
 */
#include "fiscal/GrupoTransferencia.h"
#include "framework/Rotinas.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;

namespace {


// Shows the message and then throws, so the code after a call runs just when the check has passed.
[[noreturn]] void recusa(const QString& mensagem)
{
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    throw platform::Abort();
}

} // namespace

TF_Grupo_Detalhe_Transferencia::TF_Grupo_Detalhe_Transferencia(TF_Grupo_Detalhe& grupo) : TF_DetailGrid5(&grupo), grupo_(grupo)
{
    setObjectName(u"F_Grupo_Detalhe_Transferencia"_s);
    SetCaption(u"Transferências  Detalhe"_s);
    db::Query& q = grupo.Q_Transferencia;
    // Makes a handler that stores the description shown beside a code field in the given column.
    // It keeps a reference to the query and a bare pointer to the column name, so the group form
    // must outlive this dialog and the name must be a string literal.
    auto descricao = [&q](const char* campo) {
        return [&q, campo](CampoCodificado& c) { Campo(q, campo).SetAsString(c.Descricao->Caption()); };
    };
    // In each field, busca turns a code into its description and pesquisar runs the search behind
    // the button.
    Campos = std::make_unique<LinhasCampos>(Client(), &grupo.dsTrasnferencia, std::initializer_list<CampoTela>{
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 70,
         .codigo = {.busca = [](const QVariant& c) {
                        return RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, c).toString();
                    },
                    .pesquisar = [] {
                        return PesquisaCodigo(u"  SELECT /* PRG # 8073 */  E.CODIGO_EMPRESA \"Código\",E.RAZAO_SOCIAL \"Descrição\" FROM  KORVA_FIS.EMPRESA E  \n"
                                               "WHERE  UPPER(E.RAZAO_SOCIAL) like :wordsearch "_s, true, 1);
                    },
                    .nomeBotao = u"b_Empresa"_s}},
        {.rotulo = u"Categoria"_s, .campo = u"CATEGORIA_SAIDA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s, .largura = 70,
         .codigo = {.busca = [](const QVariant& c) {
                        // The lookup and the search below both ask for ativa = 1; change one and
                        // the other has to follow, or a category could be typed but not found in
                        // the list.
                        return RetornaCampo(u"KORVA_VEN.CATEGORIA_PEDIDO"_s, u"DESCRICAO"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s,
                                            u"ativa = 1"_s, c).toString();
                    },
                    .pesquisar = [] {
                        return PesquisaCodigo(u"SELECT  /* PRG # 8073 */ C.SEQUENCIAL_CATEGORIA_PEDIDO  \"Código\"       ,C.DESCRICAO \"Descrição\"     FROM KORVA_VEN.CATEGORIA_PEDIDO C  WHERE UPPER(C.DESCRICAO)  like :wordsearch   and c.ativa = 1 "_s,
                                              true, 1);
                    },
                    .nomeBotao = u"b_Categoria"_s}},
        {.rotulo = u"Transportadora"_s, .campo = u"SEQUENCIAL_TRANSPORTADORA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s,
         .largura = 70,
         .codigo = {.busca = [](const QVariant& c) {
                        return RetornaCampo(u"KORVA_VEN.TRANSPORTADORA"_s, u"RAZAO_SOCIAL"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, {}, c)
                            .toString();
                    },
                    .pesquisar = [] {
                        // The join drops carriers without a matching entity. The query has no
                        // condition of its own on the active state, which VerificaTransportadora
                        // tests once the code is found.
                        return PesquisaCodigo(u"SELECT /* PRG # 8073 */  T.SEQUENCIAL_TRANSPORTADORA \"Código\"    ,T.RAZAO_SOCIAL \"Razão Social\"   FROM   KORVA_VEN.TRANSPORTADORA T, KORVA_VEN.V_ENTIDADE E   WHERE T.ID_ENTIDADE = E.ID_ENTIDADE AND UPPER(T.RAZAO_SOCIAL)  like :wordsearch "_s,
                                              true, 1);
                    },
                    .nomeBotao = u"b_Transportadora"_s}},
    });
    // The rows above whatever the client area holds already.
    if (Campos->layout() != Client()->layout()) ClientLayout()->insertLayout(0, Campos->layout());
    ClientLayout()->addStretch(1);
    // Fields are fetched by the nome given above, so renaming one there means renaming it here.
    Campos->codificado(u"DBEdit1"_s)->AoEncontrar = descricao("DESCRICAO_EMPRESA");
    Campos->codificado(u"DBEdit2"_s)->AoEncontrar = descricao("DESCRICAO_CATEGORIA");
    CampoCodificado* transportadora = Campos->codificado(u"DBEdit3"_s);
    // The check takes the code from the query's record, not from the field control.
    transportadora->AoEncontrar = [this, &q](CampoCodificado& c) {
        Campo(q, "DESCRICAO_TRANSPORTADORA").SetAsString(c.Descricao->Caption());
        VerificaTransportadora(Valor(q, "SEQUENCIAL_TRANSPORTADORA"));
    };
    FirstTabField = Campos->codificado(u"DBEdit1"_s)->Edit;
    resize(520, 220);
}

void TF_Grupo_Detalhe_Transferencia::VerificaTransportadora(const QVariant& transportadora)
{
    if (framework::Vazio(transportadora) || transportadora.toDouble() == 0) return;
    // A null entity has two causes: there is no such carrier, or its row has no entity. The second
    // lookup reads the key column itself, which is null just when the row is missing, so only that
    // case gets the first message. A carrier without an entity goes on to the next test with id 0.
    const QVariant entidade =
        RetornaCampo(u"KORVA_VEN.TRANSPORTADORA"_s, u"ID_ENTIDADE"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, {}, transportadora);
    if (entidade.isNull() &&
        RetornaCampo(u"KORVA_VEN.TRANSPORTADORA"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, {}, transportadora)
            .isNull())
        recusa(u"Transportadora não cadastrada!"_s);
    if (EntidadeAtiva(entidade.toDouble()) != 1)
        recusa(u"Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "_s);
}

void TF_Grupo_Detalhe_Transferencia::FormShow() { TF_DetailGrid5::FormShow(); }

} // namespace korva::fiscal
