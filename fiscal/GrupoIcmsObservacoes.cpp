/*
 * Lists the distinct observations already stored for the same fiscal benefit in other records, and
 * copies the chosen one into the benefit record being edited. AbreObservacoes has to run first,
 * since the constructor only prepares the query and grid. The button then writes to the caller's
 * dataset, held by reference, so that dataset must outlive this window. Nothing is posted here;
 * saving stays with the caller.
 */
#include "fiscal/GrupoIcmsObservacoes.h"

#include "framework/Tela.h"

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;

TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais::TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais(QWidget* owner,
                                                                                                       db::DataSet& beneficio)
    : TF_Single_Form(owner), Beneficio(beneficio), Qr_Formulas(u"Data_Base"_s), DS_Formulas(&Qr_Formulas)
{
    setObjectName(u"F_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais"_s);
    SetCaption(u"Detalhes Benefício Fiscal Observações Anteriores"_s);
    // Blank observations drop out, and the current record's own text appears only if another
    // record has it too.
    Qr_Formulas.SQL().SetText(u"SELECT DISTINCT OBSERVACAO FROM KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL\n"
                               " WHERE BENEFICIO_FISCAL = :BENEFICIO_FISCAL\n"
                               "   AND ID_GRUPO_ICMS_BENEFICIO_FISCAL <> :ID_GRUPO_ICMS_BENEFICIO_FISCAL\n"
                               "   AND LENGTH(TRIM(OBSERVACAO)) > 0\n"
                               " ORDER BY OBSERVACAO"_s);
    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_Formulas);
    DBGrid1->SetReadOnly(true);
    ui::GridColumn observacao{u"OBSERVACAO"_s, u"Observação EFD"_s, 660};
    observacao.Stretch = true;
    DBGrid1->SetColumns({observacao});
    // The whole observation in a pop-up of the grid's width.
    MemoObservacao = new ui::GridMemo(DBGrid1, 0, 660);
    ClientLayout()->addWidget(DBGrid1, 1);
    B_Grava = AddButton(u"B_Grava"_s, u"&Retornar Observação para o Valor Selecionado"_s, u"Gravar e fechar a tela"_s,
                        u"grava"_s);
    B_Grava->OnClick = [this](QObject*) { B_GravaClick(); };
    resize(700, 420);
}

void TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais::AbreObservacoes(const QString& tipo, const QVariant& chave)
{
    // Closed first so that reopening runs the query with the new parameters. A null key would
    // match no rows, as SQL's <> is never true against null.
    Qr_Formulas.Close();
    Qr_Formulas.ParamByName(u"BENEFICIO_FISCAL"_s).SetAsString(tipo);
    Qr_Formulas.ParamByName(u"ID_GRUPO_ICMS_BENEFICIO_FISCAL"_s).SetValue(chave);
    Qr_Formulas.Open();
}

void TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais::B_GravaClick()
{
    // With no rows, the window stays open and the record is untouched.
    if (Qr_Formulas.IsEmpty()) return;
    // A record already being edited keeps its pending changes.
    if (!Editando(Beneficio)) Beneficio.Edit();
    Campo(Beneficio, "OBSERVACAO").SetValue(Valor(Qr_Formulas, "OBSERVACAO"));
    Close();
}

} // namespace korva::fiscal
