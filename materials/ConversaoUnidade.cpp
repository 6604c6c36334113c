/*
 * Loads a material's purchase-unit conversions into a cached-update query and edits them one at a
 * time on a detail form. ConversaoUnidade ties the query, its write statements and its data source
 * to the material's current row; Abre has to run again when that row changes, because the open
 * result keeps the code it was read with. The form binds its fields to the same query, so what is
 * typed goes into the shared row, and the query's own BeforePost has the last word on the factor.
 */
#include "materials/ConversaoUnidade.h"

#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;

// Keeps only a reference to `material`, which must outlive this object. The data source takes the
// address of the query, declared before it, and a handler captures `this`, so the object has to
// stay where it was built.
ConversaoUnidade::ConversaoUnidade(DataSet& material)
    : Q_Conversao_Unidade(u"Data_Base"_s), DS_Conversao_Unidade(&Q_Conversao_Unidade), material_(material)
{
    Q_Conversao_Unidade.Name = u"Q_Conversao_Unidade"_s;
    Upd_Conversao_Unidade.Name = u"Upd_Conversao_Unidade"_s;
    Q_Conversao_Unidade.SQL().SetText(u"SELECT /*PRG# 1733*/ V.*, DECODE(V.UNIDADE_DEFAULT, 0, 'Não', 'Sim') DESCRICAO_DEFAULT\n"
                                       "  FROM KORVA_MAT.V_CONVERSAO_UNIDADE V\n"
                                       " WHERE V.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                                       " ORDER BY V.UNIDADE_MEDIDA_CONVERSAO"_s);
    // The rows come from a view with a computed column, so a post only caches the change and the
    // statements below write it to the table.
    Q_Conversao_Unidade.SetCachedUpdates(true);
    Q_Conversao_Unidade.SetUpdateObject(&Upd_Conversao_Unidade);
    // The unit is part of the key and can be edited: the OLD_ parameters find the row by its
    // values before the edit. Changing CX to FD looks for CX and stores FD.
    Upd_Conversao_Unidade.ModifySQL().SetText(
        u"update /*PRG# 1733*/ KORVA_MAT.CONVERSAO_UNIDADE\n"
         "   set CODIGO_MATERIAL = :CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO = :UNIDADE_MEDIDA_CONVERSAO,\n"
         "       FATOR_CONVERSAO = :FATOR_CONVERSAO, UNIDADE_DEFAULT = :UNIDADE_DEFAULT\n"
         " where CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL and UNIDADE_MEDIDA_CONVERSAO = :OLD_UNIDADE_MEDIDA_CONVERSAO"_s);
    // A null factor or default is stored as 0. The casts fix the parameter types inside COALESCE;
    // beside the literal 0 alone, PostgreSQL would take the factor as an integer.
    Upd_Conversao_Unidade.InsertSQL().SetText(
        u"insert /*PRG# 1733*/ into KORVA_MAT.CONVERSAO_UNIDADE\n"
         "  (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, UNIDADE_DEFAULT)\n"
         "values (:CODIGO_MATERIAL, :UNIDADE_MEDIDA_CONVERSAO, COALESCE(CAST(:FATOR_CONVERSAO AS numeric), 0),\n"
         "        COALESCE(CAST(:UNIDADE_DEFAULT AS integer), 0))"_s);
    Upd_Conversao_Unidade.DeleteSQL().SetText(
        u"delete /*PRG# 1733*/ from KORVA_MAT.CONVERSAO_UNIDADE\n"
         " where CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL and UNIDADE_MEDIDA_CONVERSAO = :OLD_UNIDADE_MEDIDA_CONVERSAO"_s);
    // The material's code is copied when the row is created, so the material must be on its right
    // row by then. A new row is not the default until someone ticks it.
    Q_Conversao_Unidade.OnNewRecord = [this](DataSet& q) {
        Campo(q, "CODIGO_MATERIAL").SetValue(Valor(material_, "CODIGO_MATERIAL"));
        Campo(q, "UNIDADE_DEFAULT").SetAsInteger(0);
    };
    Q_Conversao_Unidade.AfterOpen = [](DataSet& q) { Campo(q, "FATOR_CONVERSAO").DisplayFormat = u"##,##0.0000"_s; };
    Q_Conversao_Unidade.BeforePost = [](DataSet& q) {
        // This text is computed by the SELECT and not by the post, so it is set here to keep the
        // grid in step with the tick: 1 gives "Sim", 0 or null gives "Não".
        Campo(q, "DESCRICAO_DEFAULT").SetAsString(Campo(q, "UNIDADE_DEFAULT").AsInteger() == 1 ? u"Sim"_s : u"Não"_s);
        // A factor of zero or less would turn a purchase into no stock, or a negative one.
        if (Campo(q, "FATOR_CONVERSAO").IsNull() || Campo(q, "FATOR_CONVERSAO").AsFloat() <= 0) {
            ui::Dialogs::MessageBox(u"Atenção! O Fator de Conversão tem que ser maior que zero"_s, u"Atenção"_s,
                                    ui::MB_OK | ui::MB_ICONWARNING);
            // The exception leaves BeforePost and stops the post. A factor of 0.5 passes; 0, -1
            // and null end here.
            throw platform::Abort();
        }
    };
}

// Closes first so that the new parameter value takes effect on the next open. A null material code
// matches no row and leaves the list empty.
void ConversaoUnidade::Abre()
{
    Q_Conversao_Unidade.Close();
    Q_Conversao_Unidade.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(Valor(material_, "CODIGO_MATERIAL"));
    Q_Conversao_Unidade.Open();
}

TF_Material_Detalhe_Conversao_Unidade::TF_Material_Detalhe_Conversao_Unidade(ConversaoUnidade& conversoes, QWidget* owner)
    : TF_DetailGrid2(owner), c_(conversoes)
{
    setObjectName(u"F_Material_Detalhe_Conversao_Unidade"_s);
    SetCaption(u"Detalhes Conversão Unidade Medida"_s);
    db::Query& q = c_.Q_Conversao_Unidade;
    Campos = std::make_unique<LinhasCampos>(Client(), &c_.DS_Conversao_Unidade, std::initializer_list<CampoTela>{
        {.rotulo = u"Unidade Compra"_s, .campo = u"UNIDADE_MEDIDA_CONVERSAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s,
         .largura = 70, .tamanho = 6, .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Código\"\n"
                                 "  FROM KORVA_MAT.UNIDADE_MEDIDA ORDER BY DESCRICAO"_s,
                    .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_UNIDADE_MEDIDA"_s,
                    .porPalavra = false, .nomeBotao = u"B_Pesquisa_Unidade"_s, .nomeDescricao = u"DBText1"_s}},
        {.rotulo = u"Fator Conversão"_s, .campo = u"FATOR_CONVERSAO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit2"_s,
         .largura = 120},
        {.rotulo = u"Padrão"_s, .campo = u"UNIDADE_DEFAULT"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s,
         .valores = {u"1"_s, u"0"_s}},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    // The controls are looked up by the `nome` given in the list above, so both spellings have to
    // change together.
    UnidadeCompra = Campos->codificado(u"DBEdit1"_s);
    DBEdit2 = Campos->get<ui::DBCurrencyEdit>("DBEdit2");
    DBEdit2->DisplayFormat = u"##,##0.0000"_s;
    DBCheckBox1 = Campos->get<ui::DBCheckBox>("DBCheckBox1");
    // The row keeps the unit's description (the conversion grid shows it).
    UnidadeCompra->AoEncontrar = [&q](CampoCodificado& c) { Campo(q, "UNIDADE_MEDIDA").SetAsString(c.Descricao->Caption()); };
    // Without this the row would still show the previous unit's name. UNIDADE_MEDIDA is in none of
    // the write statements, so it serves the display only.
    UnidadeCompra->AoLimpar = [&q](CampoCodificado&) { Campo(q, "UNIDADE_MEDIDA").Clear(); };
    FirstTabField = UnidadeCompra->Edit;
    resize(460, 180);
}

void TF_Material_Detalhe_Conversao_Unidade::FormShow()
{
    UnidadeCompra->Edit->setFocus(Qt::OtherFocusReason);
    TF_DetailGrid2::FormShow();
    // On the main unit's own row only "Padrão" can change.
    const bool outra = Campo(c_.Q_Conversao_Unidade, "UNIDADE_MEDIDA_CONVERSAO").AsString() !=
                       Campo(c_.Material(), "CODIGO_UNIDADE_MEDIDA").AsString();
    // With KG as the main unit, the KG row locks unit and factor while a CX row leaves them open.
    // A new row, its unit still empty, counts as another unit.
    Habilita(DBEdit2, outra);
    Habilita(UnidadeCompra->Edit, outra);
    UnidadeCompra->Botao->setEnabled(outra);
    FocaPrimeiroCampo(outra ? static_cast<QWidget*>(UnidadeCompra->Edit) : DBCheckBox1);
}

// UpdateRecord comes first, so that the tick on the screen is in the row before it is tested. The
// search leaves out the row's own unit, so saving the current default again does not collide with
// itself. If CX is the stored default, ticking FD finds CX, shows the message and returns false.
bool TF_Material_Detalhe_Conversao_Unidade::umPadrao()
{
    db::Query& q = c_.Q_Conversao_Unidade;
    q.UpdateRecord();
    if (Campo(q, "UNIDADE_DEFAULT").AsInteger() != 1) return true;
    db::Query outra;
    outra.SQL().SetText(u"SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE\n"
                         " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND UNIDADE_MEDIDA_CONVERSAO <> :UNIDADE\n"
                         "   AND UNIDADE_DEFAULT = 1"_s);
    outra.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(Valor(c_.Material(), "CODIGO_MATERIAL"));
    outra.ParamByName(u"UNIDADE"_s).SetAsString(Campo(q, "UNIDADE_MEDIDA_CONVERSAO").AsString());
    outra.Open();
    if (outra.IsEmpty()) return true;
    ui::Dialogs::MessageDlg(u"Já existe uma outra unidade conversão marcada como default !"_s, ui::MsgDlgType::Error, ui::mbOK);
    DBCheckBox1->setFocus(Qt::OtherFocusReason);
    return false;
}

// The base action runs only after the check passes; otherwise the row stays as it is with the
// focus on "Padrão".
void TF_Material_Detalhe_Conversao_Unidade::B_NovoClick(QObject* sender)
{
    if (umPadrao()) TF_DetailGrid2::B_NovoClick(sender);
}

void TF_Material_Detalhe_Conversao_Unidade::B_GravaClick(QObject* sender)
{
    if (umPadrao()) TF_DetailGrid2::B_GravaClick(sender);
}

} // namespace korva::materials
