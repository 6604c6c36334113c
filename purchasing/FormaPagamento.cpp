/*
 * Lists the payment methods in a grid and edits one of them in a detail window. The list form owns
 * the query, its update statements and the data source; the detail window binds its fields to that
 * same data source, so both work on one current row and the detail must not outlive the list. New
 * rows get their defaults in OnNewRecord, and BeforePost refreshes the two description columns,
 * which the select computes and the update statements never write.
 */
#include "purchasing/FormaPagamento.h"

#include "framework/Tela.h"

using namespace Qt::StringLiterals;

namespace korva::purchasing {

using namespace framework;
using platform::db::DataSet;

namespace {
// Static initialisation registers the screen under its class name, with a factory that builds the
// form when it is asked for. The (void) use in the constructor keeps the constant from counting as
// unused.
const bool registrado = RegistraCadastro(u"TF_Forma_Pagamento"_s, u"Formas de Pagamento"_s,
                                         [](QWidget* dono) { return ui::Form::Create<TF_Forma_Pagamento>(dono); });
}

TF_Forma_Pagamento::TF_Forma_Pagamento(QWidget* owner)
    : TF_Cadastro(owner, Q_Forma_Pagamento, DS_Forma_Pagamento), Q_Forma_Pagamento(u"Data_Base"_s),
      DS_Forma_Pagamento(&Q_Forma_Pagamento)
{
    (void)registrado;
    setObjectName(u"F_Forma_Pagamento"_s);
    SetCaption(u"Forma de Pagamento"_s);
    Q_Forma_Pagamento.Name = u"Q_Forma_Pagamento"_s;
    // The last argument of DECODE is the default: a DATA of 0 or null reads 'Não', and a TIPO
    // other than 'VI' reads 'A Prazo'. The BeforePost handler has to keep the same mapping.
    Q_Forma_Pagamento.SQL().SetText(
        u"SELECT FORMA_PAGAMENTO.CODIGO_FORMA_PAGAMENTO, FORMA_PAGAMENTO.DESCRICAO, FORMA_PAGAMENTO.DATA,\n"
         "       FORMA_PAGAMENTO.DIAS, FORMA_PAGAMENTO.TIPO,\n"
         "       DECODE(FORMA_PAGAMENTO.DATA, 1, 'Sim', 'Não') DESCRICAO_DATA,\n"
         "       DECODE(FORMA_PAGAMENTO.TIPO, 'VI', 'A Vista', 'A Prazo') DESCRICAO_TIPO\n"
         "  FROM KORVA_MAT.FORMA_PAGAMENTO\n"
         "/* Clausula WHERE */\n"
         "/* Clausula ORDER BY */\n"
         "ORDER BY FORMA_PAGAMENTO.CODIGO_FORMA_PAGAMENTO"_s);
    Q_Forma_Pagamento.SetCachedUpdates(true);
    Q_Forma_Pagamento.SetUpdateObject(&UpdateSQL1);
    UpdateSQL1.InsertSQL().SetText(
        u"insert into KORVA_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO, DATA, DIAS, TIPO)\n"
         "values (:CODIGO_FORMA_PAGAMENTO, :DESCRICAO, :DATA, :DIAS, :TIPO)"_s);
    // The code is itself editable, so the row is found by its OLD_ value: changing code 5 to 7
    // updates the row stored under 5.
    UpdateSQL1.ModifySQL().SetText(
        u"update KORVA_MAT.FORMA_PAGAMENTO\n"
         "   set CODIGO_FORMA_PAGAMENTO = :CODIGO_FORMA_PAGAMENTO, DESCRICAO = :DESCRICAO, DATA = :DATA, DIAS = :DIAS, TIPO = :TIPO\n"
         " where CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO"_s);
    UpdateSQL1.DeleteSQL().SetText(u"delete from KORVA_MAT.FORMA_PAGAMENTO where CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO"_s);
    Q_Forma_Pagamento.OnNewRecord = [](DataSet& q) {
        Campo(q, "DATA").SetAsInteger(0);
        Campo(q, "TIPO").SetAsString(u"PR"_s);
    };
    // The list's texts follow the edit without reading the table again.
    Q_Forma_Pagamento.BeforePost = [](DataSet& q) {
        // Null is tested first and counts as "no", as in the default branch of the select's
        // DECODE.
        const bool data = !Campo(q, "DATA").IsNull() && Campo(q, "DATA").AsInteger() == 1;
        Campo(q, "DESCRICAO_DATA").SetAsString(data ? u"Sim"_s : u"Não"_s);
        Campo(q, "DESCRICAO_TIPO").SetAsString(Campo(q, "TIPO").AsString() == u"VI"_s ? u"A Vista"_s : u"A Prazo"_s);
    };

    DBGrid1 = Grade("DBGrid1", {{u"CODIGO_FORMA_PAGAMENTO"_s, u"Código"_s, 70},
                                {u"DESCRICAO"_s, u"Forma de Pagamento"_s, 300},
                                {u"DESCRICAO_TIPO"_s, u"Tipo"_s, 80},
                                {u"DESCRICAO_DATA"_s, u"Prazo em Data"_s, 100},
                                {u"DIAS"_s, u"Dias"_s, 60}});
    CriaRegistro = [this] { return ui::Form::Create<TF_Forma_Pagamento_Detalhe>(*this); };
    resize(680, 400);
}

TF_Forma_Pagamento_Detalhe::TF_Forma_Pagamento_Detalhe(TF_Forma_Pagamento& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(u"F_Forma_Pagamento_Detalhe"_s);
    SetCaption(u"Detalhes Forma de Pagamento"_s);
    // The entries of valores are what the table stores, paired by position with itens: the first
    // option writes VI, the second PR. The nome strings are the keys by which the get calls below
    // fetch the controls, so both places must change together.
    Campos = std::make_unique<LinhasCampos>(Client(), &lista.DS_Forma_Pagamento, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"CODIGO_FORMA_PAGAMENTO"_s, .nome = u"DBEdit1"_s, .largura = 90},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 58, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Tipo"_s, .campo = u"TIPO"_s, .tipo = TipoCampo::Opcoes, .nome = u"AdrockDBRadioGroup1"_s,
         .itens = {u"À Vista"_s, u"A Prazo"_s}, .valores = {u"VI"_s, u"PR"_s}, .colunas = 2},
        {.rotulo = u"Informa Prazo em Data"_s, .campo = u"DATA"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Dias"_s, .campo = u"DIAS"_s, .nome = u"DBEdit3"_s, .largura = 90},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    DBEdit1 = Campos->get<ui::DBEdit>("DBEdit1");
    DBEdit2 = Campos->get<ui::DBEdit>("DBEdit2");
    AdrockDBRadioGroup1 = Campos->get<ui::DBRadioGroup>("AdrockDBRadioGroup1");
    DBCheckBox1 = Campos->get<ui::DBCheckBox>("DBCheckBox1");
    DBEdit3 = Campos->get<ui::DBEdit>("DBEdit3");
    FirstTabField = DBEdit1;
    resize(460, 260);
}

} // namespace korva::purchasing
