/*
 * Lists the units of measure and edits them, keeping each CT-e unit tied to at most one of them
 * when a row is posted. The list form owns the dataset, its write statements and its handlers; the
 * detail form it creates binds its fields to that same dataset. A CT-e code found or cleared in
 * the detail updates the joined description in the row, and the post handler then checks the tie
 * against the table.
 */
#include "materials/UnidadeMedida.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;

// The left join keeps units without a CT-e tie in the list, with a null description; an inner join
// would hide them.
TF_Unidade_Medida::TF_Unidade_Medida(QWidget* owner)
    : TF_ListaRegistro(owner, {u"F_Unidade_Medida"_s, u"Unidade de Medida"_s, u"Query1"_s, u"UpdateSQL1"_s, u"DataSource1"_s},
                       u"SELECT U.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO, U.FATOR, U.UNIDADE_MEDIDA_CTE,\n"
                        "       C.DESCRICAO DESCRICAO_UNIDADE_CTE\n"
                        "  FROM KORVA_MAT.UNIDADE_MEDIDA U\n"
                        "  LEFT JOIN KORVA_FIS.V_CTE_UNIDADE_MEDIDA C ON C.CODIGO = U.UNIDADE_MEDIDA_CTE\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY U.CODIGO_UNIDADE_MEDIDA"_s,
                       {{u"CODIGO_UNIDADE_MEDIDA"_s, u"Sigla"_s, 80}, {u"DESCRICAO"_s, u"Descrição"_s, 360}})
{
    // DESCRICAO_UNIDADE_CTE comes from the join, so no write statement carries it. The where
    // clauses use the OLD_ value because the code is itself an editable key: with KG changed to
    // KGM, the row is still looked up as KG.
    Comandos(u"insert into KORVA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO, FATOR, UNIDADE_MEDIDA_CTE)\n"
              "values (:CODIGO_UNIDADE_MEDIDA, :DESCRICAO, :FATOR, :UNIDADE_MEDIDA_CTE)"_s,
             u"update KORVA_MAT.UNIDADE_MEDIDA\n"
              "   set CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA, DESCRICAO = :DESCRICAO, FATOR = :FATOR,\n"
              "       UNIDADE_MEDIDA_CTE = :UNIDADE_MEDIDA_CTE\n"
              " where CODIGO_UNIDADE_MEDIDA = :OLD_CODIGO_UNIDADE_MEDIDA"_s,
             u"delete from KORVA_MAT.UNIDADE_MEDIDA where CODIGO_UNIDADE_MEDIDA = :OLD_CODIGO_UNIDADE_MEDIDA"_s);
    // A new unit starts as "D", the value the detail's radio group shows as Decimal.
    Query1.OnNewRecord = [](DataSet& q) { Campo(q, "FATOR").SetAsString(u"D"_s); };
    // Upper-casing comes first because the query below leaves out the row's own code by comparing
    // it: a typed "kg" would not match a stored "KG", and the unit would collide with itself. A
    // null tie returns early, so many units may stay untied.
    Query1.BeforePost = [](DataSet& q) {
        Campo(q, "CODIGO_UNIDADE_MEDIDA").SetAsString(Campo(q, "CODIGO_UNIDADE_MEDIDA").AsString().toUpper());
        if (Campo(q, "UNIDADE_MEDIDA_CTE").IsNull()) return;
        db::Query outra;
        // Looks for another unit holding the same tie. If UN already has code 03, posting CX with
        // 03 finds UN, names it in the message and aborts; reposting UN unchanged finds nothing.
        outra.SQL().SetText(u"SELECT CODIGO_UNIDADE_MEDIDA, DESCRICAO FROM KORVA_MAT.UNIDADE_MEDIDA\n"
                             " WHERE UNIDADE_MEDIDA_CTE = :UNIDADE_MEDIDA_CTE AND CODIGO_UNIDADE_MEDIDA <> :CODIGO_UNIDADE_MEDIDA"_s);
        outra.ParamByName(u"UNIDADE_MEDIDA_CTE"_s).SetAsString(Campo(q, "UNIDADE_MEDIDA_CTE").AsString());
        outra.ParamByName(u"CODIGO_UNIDADE_MEDIDA"_s).SetAsString(Campo(q, "CODIGO_UNIDADE_MEDIDA").AsString());
        outra.Open();
        if (outra.IsEmpty()) return;
        ui::Dialogs::MessageDlg(u"Operação Não Permitida! A Unidade de Medida \""_s + Campo(outra, "CODIGO_UNIDADE_MEDIDA").AsString() +
                                    u"-"_s + Campo(outra, "DESCRICAO").AsString() +
                                    u"\" já está vinculada a esta Unidade de Medida CTe.\r\n"
                                    "Somente é permitido vincular a Unidade de Medida de CTe a apenas uma Unidade de Medida!"_s,
                                ui::MsgDlgType::Warning, ui::mbOK);
        // Leaving by exception is what keeps the row from being written; a plain return would let
        // the post go on.
        throw platform::Abort();
    };
}

// Passes the list itself, since the detail's constructor takes its dataset and data source from
// it.
TF_DetailGrid2* TF_Unidade_Medida::criaDetalhe() { return ui::Form::Create<TF_Unidade_Medida_Detalhe>(*this); }

TF_Unidade_Medida_Detalhe::TF_Unidade_Medida_Detalhe(TF_Unidade_Medida& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(u"F_Unidade_Medida_Detalhe"_s);
    SetCaption(u"Detalhe de Unidade de Medida"_s);
    // A reference to the list's own dataset, so the lambdas below that capture it stay valid after
    // this constructor returns, for as long as the list lives.
    db::Query& q = lista.Query1;
    // The radio group pairs itens and valores by position: Inteiro stores "I", Decimal stores "D".
    // The nome strings are also lookup keys further down, so renaming DBEdit1 or DBEdit3 here
    // means changing those calls too.
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.Fonte, std::initializer_list<CampoTela>{
        {.rotulo = u"Sigla"_s, .campo = u"CODIGO_UNIDADE_MEDIDA"_s, .nome = u"DBEdit1"_s, .largura = 80, .tamanho = 6,
         .caixa = Caixa::Maiusculas},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 60},
        {.rotulo = u"Fator"_s, .campo = u"FATOR"_s, .tipo = TipoCampo::Opcoes, .nome = u"DBRadioGroup1"_s,
         .itens = {u"Inteiro"_s, u"Decimal"_s}, .valores = {u"I"_s, u"D"_s}, .colunas = 2},
        {.rotulo = u"Unidade Medida CTe"_s, .campo = u"UNIDADE_MEDIDA_CTE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s,
         .largura = 60, .tamanho = 2,
         .codigo = {.tabela = u"KORVA_FIS.V_CTE_UNIDADE_MEDIDA"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO"_s,
                    .desconhecido = u"ATENÇÃO! Unidade Medida não localizada, por favor verifique!"_s,
                    .seDesconhecido = SeDesconhecido::Limpa,
                    .pesquisar = [] {
                        // Searches the same view the field resolves its codes in, so a picked code
                        // is one the field can find.
                        return PesquisaCodigo5(u"SELECT /*PRG# 9111*/ CODIGO \"Código\", DESCRICAO \"Descrição\"\n"
                                                "  FROM KORVA_FIS.V_CTE_UNIDADE_MEDIDA"_s,
                                               1, 2, Operador::Contendo, u"Descrição"_s);
                    },
                    .nomeBotao = u"B_Pesquisa_Cte"_s, .nomeDescricao = u"lbl_Descricao_Cte"_s}},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    UnidadeCte = Campos->codificado(u"DBEdit3"_s);
    // The list keeps the tie's description beside the tie.
    UnidadeCte->AoEncontrar = [&q](CampoCodificado& c) { Campo(q, "DESCRICAO_UNIDADE_CTE").SetAsString(c.Descricao->Caption()); };
    // Both columns are emptied together, or the list would go on showing the description of a
    // removed tie. The null code also makes the post handler skip its duplicate check.
    UnidadeCte->AoLimpar = [&q](CampoCodificado&) {
        Campo(q, "UNIDADE_MEDIDA_CTE").Clear();
        Campo(q, "DESCRICAO_UNIDADE_CTE").Clear();
    };
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    resize(520, 220);
}

} // namespace korva::materials
