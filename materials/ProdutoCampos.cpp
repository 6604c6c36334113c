// The field rules of the sales product form: what leaving a field, ticking a
// box or choosing an option does to the others.
#include "framework/Cadastros.h"
#include "framework/Campos.h"
#include "framework/Globais.h"
#include "framework/Tela.h"
#include "materials/MaterialDetalhe.h"
#include "materials/ProdutoDetalhe.h"
#include "materials/ProdutoRegras.h"
#include "framework/PesquisaGlobal.h"
#include "platform/ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSetState;

namespace {

// Runs the SQL with the values bound by name and returns the first column of the first row. No row
// gives an invalid QVariant, which toInt() turns into 0 and isNull() reports as null, so callers
// cannot tell a missing row from a NULL column.
QVariant primeiro(const QString& sql, const QList<QPair<QString, QVariant>>& valores = {})
{
    db::Query q;
    q.SQL().SetText(sql);
    for (const auto& [nome, v] : valores) q.ParamByName(nome).SetValue(v);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

void erro(const QString& texto) { ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK); }
void aviso(const QString& texto) { ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK); }

// A null, disabled or hidden control is skipped, so callers can pass the result of Controle
// directly.
void foca(QWidget* w)
{
    if (w && w->isEnabled() && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
}

// The warehouses where the material has stock, as a sub-select.
const QString kAlmoxarifadosDoMaterial =
    u"(SELECT ES.CODIGO_ALMOXARIFADO FROM KORVA_MAT.ESTOQUE ES WHERE ES.CODIGO_MATERIAL = :CODIGO_MATERIAL)"_s;

} // namespace

// Searches each group of field rows for the coded field behind this edit and returns null when no
// group has it, which is why callers test the result before hooking rules to it.
CampoCodificado* TF_Material_Detalhe_Produto::Codificado(const char* edit) const
{
    for (const auto& l : campos_)
        if (CampoCodificado* c = l->codificado(QString::fromLatin1(edit))) return c;
    return nullptr;
}

// Connects the rules to the controls. The coded fields are optional here, but each get<> result is
// used without a test, so those boxes, groups and lookups must already have been created under
// these names.
void TF_Material_Detalhe_Produto::regrasCampos()
{
    if (CampoCodificado* u = Codificado("DBEdit17")) {
        u->AoEncontrar = [this](CampoCodificado&) { RegraUnidade(); };
    }
    if (CampoCodificado* cf = Codificado("DBEdit16")) {
        cf->AoEncontrar = [this](CampoCodificado&) {
            // The NCM follows the classification just found: the code is trimmed before the query,
            // and a classification with no row hands an empty value to CODIGO_NCM. RegraIpi then
            // reads the same classification column from the row.
            const QString c = Campo(Q_Produto, "CODIGO_CLASSIFICACAO_FISCAL").AsString().trimmed();
            Campo(Q_Produto, "CODIGO_NCM").SetValue(
                primeiro(u"SELECT CODIGO_NCM FROM KORVA_FIS.CLASSIFICACAO_FISCAL WHERE CODIGO_CLASSIFICACAO = :c"_s, {{u"c"_s, c}}));
            RegraIpi();
        };
        cf->AoLimpar = [this](CampoCodificado&) { RegraIpi(); };
    }
    for (const char* c : {"CB_SubstituicaoRetencao", "CB_DescontaDiferencaIcms"})
        get<ui::DBCheckBox>(c)->OnClick = [this](QObject*) { RegraRetencao(); };
    get<ui::DBCheckBox>("CB_PermitePesoPadrao")->OnClick = [this](QObject*) { RegraPesoPadrao(); };
    get<ui::DBRadioGroup>("RG_TipoPesoPadrao")->OnClick = [this](QObject*) { RegraPesoPadrao(); };
    get<ui::DBCheckBox>("CB_ValidarFaixaPeso")->OnClick = [this](QObject*) { RegraFaixaPeso(); };
    for (const char* c : {"CB_Gancheira", "CB_RecipienteIndustrial", "CB_PrePesagem"})
        get<ui::DBCheckBox>(c)->OnClick = [this](QObject*) {
            // The field is written before the rule runs because VerificaUtilizaGancheira reads the
            // row, not the box. All three boxes share this handler, but the value stored comes
            // from CB_Gancheira alone: ticked gives 1, unticked 0. Outside editing nothing is
            // written and only the enabled state is refreshed.
            if (Editando(Q_Produto))
                Campo(Q_Produto, "UTILIZA_GANCHEIRA").SetAsInteger(get<ui::DBCheckBox>("CB_Gancheira")->isChecked() ? 1 : 0);
            VerificaUtilizaGancheira();
        };
    get<ui::DBCheckBox>("CB_PedidoManual")->OnClick = [this](QObject*) { RegraPedidoManual(); };
    get<ui::DBLookupComboBox>("DBLookupMovimentacao")->OnClick = [this](QObject*) { RegraMovimentacao(); };
    get<ui::DBRadioGroup>("RG_TipoClassificacao")->OnClick = [this](QObject*) { RegraTipoPeca(); };
    for (const char* c : {"CB_RendimentoComposto", "CB_AtualizacaoEtiqueta"})
        get<ui::DBCheckBox>(c)->OnClick = [this](QObject*) { RegraRendimentoComposto(); };
    get<ui::DBRadioGroup>("RG_ApuracaoEstoque")->OnClick = [this](QObject*) { RegraApuracao(); };
    get<ui::DBCheckBox>("CB_EnderecarAutomaticamente")->OnClick = [this](QObject*) { RegraEnderecamento(); };
    botoesCadastro();
}

// The register buttons beside the coded fields: the register opens (modal)
// with the field focused first.
void TF_Material_Detalhe_Produto::botoesCadastro()
{
    const struct {
        const char* nome;
        const char* apos; // the control (of a coded field: its search button) the button follows
        const char* classe;
        const char* hint;
        bool reabreConservacao;
    } botoes[] = {
        {"b_cad_linha", "DBEdit23", "TF_Linha", "Linhas", false},
        {"b_cad_und", "DBEdit17", "TF_Unidade_Medida", "Unidade de Medida", false},
        {"b_cad_unidade", "DBEdit3", "TF_Unidade_Medida", "Unidade de Medida", false},
        {"SpeedButton2", "DBEdit7", "TF_Embalagem", "Embalagem", false},
        {"B_CAD_CLASSIFICACAO", "DBEdit16", "TF_Classificacao_Fiscal", "Classificação Fiscal - Tabela TIPI", false},
        {"b_cad_icms", "dbGrpICMS", "TF_Grupo_Icms", "Grupo Icms", false},
        {"SpeedButton8", "DBLookupTipoConservacao", "TF_Tipo_Conservacao", "Registro Tipo Conservação", true},
    };
    // For each entry, finds the control by object name among all field rows, then places the new
    // button after it and gives it the register class to open.
    for (const auto& b : botoes) {
        const QString apos = QString::fromLatin1(b.apos);
        LinhasCampos* linhas = nullptr;
        QWidget* foco = nullptr;
        for (const auto& l : campos_)
            for (QWidget* w : l->ordem())
                if (w->objectName() == apos) {
                    linhas = l.get();
                    foco = w;
                }
        // A control that is not on the form simply gets no register button.
        if (!linhas) continue;
        CampoCodificado* cod = linhas->codificado(apos);
        auto* botao = Botao(foco->parentWidget(), QString::fromLatin1(b.nome), {}, u"cadastro"_s, 24, QString::fromUtf8(b.hint));
        // A coded field already has its search button beside the edit, so the new button goes
        // after that one; for other controls it follows the control itself.
        linhas->insereApos(cod ? cod->Botao->objectName() : apos, botao);
        const QString classe = QString::fromLatin1(b.classe);
        const bool reabre = b.reabreConservacao;
        // The values are captured as copies because the table and the loop variable b are gone by
        // the time the button is clicked.
        botao->OnClick = [this, foco, classe, reabre](QObject*) {
            foca(foco);
            AbreCadastro(classe, true, this);
            if (reabre) {
                // Closing and opening the query reloads the lookup, so a conservation type just
                // registered can be chosen without reopening the form.
                Q_Tipo_Conservacao.Close();
                Q_Tipo_Conservacao.Open();
            }
        };
    }
}

// Unit rule: a new product may print the sales unit on the invoice.
void TF_Material_Detalhe_Produto::RegraUnidade()
{
    // Stored products are never asked: the question belongs to the insertion of a new row, when a
    // unit has been found for the field.
    if (Q_Produto.State() != DataSetState::Insert) return;
    const QString venda = Campo(Q_Produto, "CODIGO_UNIDADE_MEDIDA").AsString();
    // Equal units leave nothing to copy, so the question is not shown.
    if (venda == Campo(Q_Produto, "CODIGO_UNIDADE_PESO").AsString()) return;
    if (ui::Dialogs::MessageDlg(u"Igualar \"Unidade Venda\" e \"Unidade Impressão Nota\" ?"_s, ui::MsgDlgType::Confirmation,
                                ui::mbOKCancel) == ui::mrOk)
        Campo(Q_Produto, "CODIGO_UNIDADE_PESO").SetAsString(venda);
}

// IPI rule: the IPI box only for a classification taxed by IPI (type 1).
// On showing, an empty column already means "not highlighted": the row is
// left as stored, so a product only looked at has nothing to save.
void TF_Material_Detalhe_Produto::RegraIpi(bool aoMostrar)
{
    // A blank classification skips the query altogether, and one that is not found yields 0; both
    // count as not taxed by IPI.
    const QString c = Campo(Q_Produto, "CODIGO_CLASSIFICACAO_FISCAL").AsString().trimmed();
    const bool ipi = !c.isEmpty() &&
                     primeiro(u"SELECT /*PRG# 1737*/ CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.CLASSIFICACAO_FISCAL WHERE CODIGO_CLASSIFICACAO = :c"_s,
                              {{u"c"_s, c}})
                             .toInt() == 1;
    PanelDestacaIpi->setVisible(ipi);
    if (ipi) return;
    get<ui::DBCheckBox>("CB_DestacaIpi")->setChecked(false);
    db::Field& f = Campo(Q_Produto, "DESTACA_IPI_BASE_CALCULO_ICMS");
    // A stored 1 is reset to 0 even while showing, which puts the row in edit. An empty column
    // becomes 0 only when aoMostrar is false, and a stored 0 is never rewritten.
    if (f.AsInteger() != 0 || (f.IsNull() && !aoMostrar)) {
        if (!Editando(Q_Produto)) Q_Produto.Edit();
        f.SetAsInteger(0);
    }
}

// Shows or hides the value and rate edits together with their labels and suffix, following the
// box. Only visibility changes; the stored values are kept. Names with no control on the form are
// passed over.
void TF_Material_Detalhe_Produto::RegraRetencao()
{
    const bool sim = get<ui::DBCheckBox>("CB_SubstituicaoRetencao")->isChecked();
    for (const char* c : {"DBEditValorRetencao", "lbl_DBEditValorRetencao", "DBEditAliquotaRetencao", "lbl_DBEditAliquotaRetencao",
                          "suf_DBEditAliquotaRetencao"})
        if (QWidget* w = Controle(QString::fromLatin1(c))) w->setVisible(sim);
}

// Two conditions decide the variation edits: the box must be ticked and the option at index 1
// chosen. With the box ticked and index 0, the option group is enabled but both edits stay
// disabled; with the box unticked, everything is disabled whatever the index.
void TF_Material_Detalhe_Produto::RegraPesoPadrao()
{
    const bool permite = get<ui::DBCheckBox>("CB_PermitePesoPadrao")->isChecked();
    auto* tipo = get<ui::DBRadioGroup>("RG_TipoPesoPadrao");
    tipo->setEnabled(permite);
    const bool variavel = permite && tipo->ItemIndex() == 1;
    for (const char* c : {"DBEditVariacaoMinima", "DBEditVariacaoMaxima"}) Habilita(Controle(QString::fromLatin1(c)), variavel);
}

// The limit type and both weight edits follow the box. Unticking it only disables them; the
// weights in the row are not cleared.
void TF_Material_Detalhe_Produto::RegraFaixaPeso()
{
    const bool sim = get<ui::DBCheckBox>("CB_ValidarFaixaPeso")->isChecked();
    get<ui::DBRadioGroup>("RG_TipoLimitePeso")->setEnabled(sim);
    for (const char* c : {"DBEditPesoMinimo", "DBEditPesoMaximo"}) Habilita(Controle(QString::fromLatin1(c)), sim);
}

// Reads the row instead of the box so that it gives the right answer both on showing and after a
// click, provided the click has already stored its value.
void TF_Material_Detalhe_Produto::VerificaUtilizaGancheira()
{
    // With the dataset closed there is no row to read, so the edit is left as it is.
    if (!Q_Produto.Active()) return;
    Habilita(Controle(u"DBEditTaraGancheira"_s), Campo(Q_Produto, "UTILIZA_GANCHEIRA").AsInteger() == 1);
}

// Manual orders: only a new product or an administrator moves the standard form.
void TF_Material_Detalhe_Produto::RegraPedidoManual(bool aoMostrar)
{
    const DataSetState s = Q_Produto.State();
    // Any state other than Browse or Edit counts as new. An administrator who opens a stored
    // product gets novo false and aoMostrar true, so only the enabled state of the group is
    // updated; the same administrator clicking the box also resets the form.
    const bool novo = s != DataSetState::Browse && s != DataSetState::Edit;
    // Looking at a stored product changes nothing in it, or leaving it
    // untouched would ask to save a form nobody chose.
    if (novo || UsuarioPossuiRole(u"KORVA_ADMIN"_s)) AplicaFormaExpedicaoPadrao(novo || !aoMostrar);
}

// The standard form can be chosen only while manual orders are ticked. poeLeitor tells whether
// unticking may also write to the row.
void TF_Material_Detalhe_Produto::AplicaFormaExpedicaoPadrao(bool poeLeitor)
{
    const bool manual = get<ui::DBCheckBox>("CB_PedidoManual")->isChecked();
    get<ui::DBRadioGroup>("RG_FormaPadrao")->setEnabled(manual);
    // Without manual orders the form goes back to "L", but only when the caller allows it and the
    // row is already being edited; this method never starts an edit itself.
    if (!manual && poeLeitor && Editando(Q_Produto)) Campo(Q_Produto, "FORMA_EXPEDICAO_PADRAO").SetAsString(u"L"_s);
}

// The movement form is open to choice only while production movement is "A". This writes nothing,
// so it can also run when the form shows.
void TF_Material_Detalhe_Produto::AplicaMovimentacaoProducao()
{
    get<ui::DBRadioGroup>("RG_FormaMovimentacao")->setEnabled(Campo(Q_Produto, "MOVIMENTACAO_PRODUCAO").AsString() == "A"_L1);
}

// Reacts to a new movement choice by the user. Changing to "M" is refused while the product still
// has active labels in stock; other choices just refresh the dependent group.
void TF_Material_Detalhe_Produto::RegraMovimentacao()
{
    if (!Editando(Q_Produto)) return;
    // The stock check runs only when "M" was chosen, because of the short circuit. When it finds
    // labels, the field is put back to "A" before the message appears.
    if (Campo(Q_Produto, "MOVIMENTACAO_PRODUCAO").AsString() == "M"_L1 && Produtos.validarEstoqueProduto()) {
        Campo(Q_Produto, "MOVIMENTACAO_PRODUCAO").SetAsString(u"A"_s);
        erro(u"Não foi possível alterar o tipo de movimentação da produção para \"Manual\" pois existem etiquetas ativas no "
             "estoque(Almoxarifado "_s +
             QString::number(Material.cod_almoxarifado, 'f', 0) +
             u"). Efetue um inventário para que as etiquetas sejam canceladas e então proceda com a alteração!"_s);
        // Applied after the field is back to "A", so the group is enabled for the restored value
        // and not for the refused one.
        AplicaMovimentacaoProducao();
        return;
    }
    AplicaMovimentacaoProducao();
}

// The piece type applies only to the option at index 0. Another choice disables the lookup and,
// while editing, clears the stored type so that no hidden value is saved with the row.
void TF_Material_Detalhe_Produto::RegraTipoPeca()
{
    const bool tendal = get<ui::DBRadioGroup>("RG_TipoClassificacao")->ItemIndex() == 0;
    Habilita(Controle(u"DBLookupTipoPeca"_s), tendal);
    if (!tendal && Editando(Q_Produto)) Campo(Q_Produto, "TIPO_PECA").Clear();
}

// Checks the yield group code when its field is left. On success it stores the group's id and
// description beside the code; it returns false only when the code was refused and the focus went
// back to the edit.
bool TF_Material_Detalhe_Produto::SaiGrupoRendimento(CampoCodificado& c)
{
    const QString codigo = Campo(Q_Produto, "CODIGO_GRUPO_RENDIMENTO").AsString().trimmed();
    // Clears what was derived from the code, and the code itself on request. It starts an edit if
    // needed, so callers should use it only when there is something to clear.
    const auto limpa = [this, &c](bool tambemCodigo) {
        if (!Editando(Q_Produto)) Q_Produto.Edit();
        Campo(Q_Produto, "ID_GRUPO").Clear();
        Campo(Q_Produto, "DESCRICAO_GRUPO_RENDIMENTO").Clear();
        if (tambemCodigo) Campo(Q_Produto, "CODIGO_GRUPO_RENDIMENTO").Clear();
        c.Descricao->SetCaption({});
    };
    if (codigo.isEmpty()) {
        // The row is touched only if an old id or description remains. Leaving an empty field on a
        // product with no group therefore does not put the row in edit.
        if (!Campo(Q_Produto, "ID_GRUPO").IsNull() || !Campo(Q_Produto, "DESCRICAO_GRUPO_RENDIMENTO").IsNull()) limpa(false);
        c.Descricao->SetCaption({});
        return true;
    }
    db::Query q;
    q.SQL().SetText(u"SELECT /*PRG# 1737*/ ID_GRUPO, DESCRICAO, ATIVO FROM KORVA_PCP.GRUPO WHERE CODIGO_GRUPO = :c"_s);
    q.ParamByName(u"c"_s).SetAsString(codigo);
    q.Open();
    // A code that is not registered counts as an inactive group.
    if (q.IsEmpty() || q.FieldByName(u"ATIVO"_s).AsInteger() != 1) {
        // The code is cleared too, so a refused group cannot be saved; the user types again in an
        // empty field.
        limpa(true);
        aviso(u"Atenção! Família Rendimento Inativa no sistema!"_s);
        c.Edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!Editando(Q_Produto)) Q_Produto.Edit();
    Campo(Q_Produto, "ID_GRUPO").SetValue(q.FieldByName(u"ID_GRUPO"_s).Value());
    Campo(Q_Produto, "DESCRICAO_GRUPO_RENDIMENTO").SetValue(q.FieldByName(u"DESCRICAO"_s).Value());
    c.Descricao->SetCaption(q.FieldByName(u"DESCRICAO"_s).AsString());
    return true;
}

// Keeps the composite yield box ticked while the product has rows in the yield composition.
// Unticking it is undone in both the row and the box, and then explained.
void TF_Material_Detalhe_Produto::RegraRendimentoComposto()
{
    // Clicks fired before the form is visible come from loading, not from the user. The flag stops
    // the rule from entering itself when setChecked below triggers the click handler again.
    if (!isVisible() || alterandoRendimentoComposicao) return;
    alterandoRendimentoComposicao = true;
    // The destructor lowers the flag on every way out, including an exception from the query;
    // otherwise the rule would stay switched off for the rest of the form's life.
    struct Solta {
        bool& b;
        ~Solta() { b = false; }
    } solta{alterandoRendimentoComposicao};
    const int n = primeiro(u"SELECT /*PRG# 1737*/ count(1) FROM KORVA_PCP.FAMILIA_COMPOSICAO_PRODUTO WHERE sequencial_produto = :s"_s,
                           {{u"s"_s, Valor(Q_Produto, "SEQUENCIAL_PRODUTO")}})
                      .toInt();
    auto* caixa = get<ui::DBCheckBox>("CB_RendimentoComposto");
    if (n > 0 && !caixa->isChecked()) {
        if (!Editando(Q_Produto)) Q_Produto.Edit();
        Campo(Q_Produto, "RENDIMENTO_COMPOSTO").SetAsInteger(1);
        caixa->setChecked(true);
        erro(u"Este Produto possui \"Rendimento Composto\" cadastrado nos parâmetros de Rendimentos.\rExclua a composição de "
             "rendimento para poder desmarcá-lo!"_s);
    }
}

// Refuses the option at index 0 when the product takes part in a composition, whether as the
// parent or as a component.
void TF_Material_Detalhe_Produto::RegraApuracao()
{
    auto* g = get<ui::DBRadioGroup>("RG_ApuracaoEstoque");
    // Only index 0 carries a restriction; choosing another option needs no query.
    if (g->ItemIndex() != 0) return;
    const int n = primeiro(u"SELECT /*PRG# 1737*/ count(1) FROM KORVA_VEN.COMPOSICAO WHERE sequencial_produto = :s OR sequencial_produto_filho = :s"_s,
                           {{u"s"_s, Valor(Q_Produto, "SEQUENCIAL_PRODUTO")}})
                      .toInt();
    if (n == 0) return;
    // The choice is refused: the stored value goes back.
    Campo(Q_Produto, "APURACAO_QUANTIDADE_EXPEDIDA").SetAsInteger(1);
    erro(u"Este Produto possui \"Composição Produto\" cadastrada. Para Apurar Expedição \"Por etiquetas\" lidas o produto não deve fazer "
         "parte de nenhuma composição."_s);
}

// Ties the chamber and address fields to automatic addressing: they open when the box is ticked,
// and are closed and emptied when it is not.
void TF_Material_Detalhe_Produto::RegraEnderecamento()
{
    const bool sim = get<ui::DBCheckBox>("CB_EnderecarAutomaticamente")->isChecked();
    for (const char* c : {"edtCamara", "edtEnderecoAlmoxarifado"}) {
        Habilita(Controle(QString::fromLatin1(c)), sim);
        // The search button is switched separately, because disabling the edit alone would still
        // let the user pick a value through the search.
        if (CampoCodificado* cod = Codificado(c)) cod->Botao->setEnabled(sim);
    }
    if (sim || !Editando(Q_Produto)) return;
    // A chamber or address of 0 is none already: a product only viewed is not changed.
    for (const char* c : {"CODIGO_CAMARA", "DESCRICAO_CAMARA", "ID_ENDERECO_ALMOXARIFADO", "DESCRICAO_ENDERECO", "CODIGO_ENDERECO"})
        if (db::Field& f = Campo(Q_Produto, c); !f.IsNull() && f.AsString().trimmed() != "0"_L1 && !f.AsString().trimmed().isEmpty()) f.Clear();
    // The descriptions are plain labels beside the edits, so clearing the fields does not empty
    // them.
    for (const char* c : {"edtCamara", "edtEnderecoAlmoxarifado"})
        if (CampoCodificado* cod = Codificado(c)) cod->Descricao->SetCaption({});
}

// Offers the chambers that have addresses in a warehouse where the material has a stock row. An
// empty result means that the warehouse is missing or that nothing was chosen.
QVariant TF_Material_Detalhe_Produto::PesquisaCamara()
{
    // The default warehouse only has to be filled in; its code does not take part in the query,
    // which goes by the stock rows.
    if (Campo(Material.Q_Material, "CODIGO_ALMOXARIFADO").AsString().trimmed().isEmpty()) {
        aviso(u"É necessário informar o Almoxarifado Padrâo!"_s);
        return {};
    }
    foca(Controle(u"edtCamara"_s));
    const QString material = Campo(Material.Q_Material, "CODIGO_MATERIAL").AsString();
    // DISTINCT is needed because the join gives one row per address, so a chamber with five
    // addresses would be listed five times. The material code is converted to a number first, so
    // only an integer enters the SQL text.
    return PesquisaCodigo2(u"SELECT DISTINCT /*PRG# 1737*/ c.codigo_camara \"Código\", c.descricao \"Descrição\"\n"
                            "  FROM KORVA_MAT.CAMARA c\n"
                            "  JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO a ON a.id_camara = c.id_camara\n"
                            " WHERE a.codigo_almoxarifado IN (SELECT ES.CODIGO_ALMOXARIFADO FROM KORVA_MAT.ESTOQUE ES\n"
                            "                                  WHERE ES.CODIGO_MATERIAL = "_s +
                               QString::number(material.toLongLong()) + u")\n ORDER BY 1"_s,
                           1, 2, 3);
}

// Checks a typed chamber by the same rule as the search: it must have an address in one of the
// material's warehouses. Returns false after clearing a refused code, and true for an empty one.
bool TF_Material_Detalhe_Produto::SaiCamara(CampoCodificado& c)
{
    const QString codigo = Campo(Q_Produto, "CODIGO_CAMARA").AsString().trimmed();
    if (codigo.isEmpty()) {
        if (Editando(Q_Produto)) Campo(Q_Produto, "DESCRICAO_CAMARA").Clear();
        c.Descricao->SetCaption({});
        return true;
    }
    // The join may repeat the chamber for each of its addresses; one row is enough to prove that
    // it belongs and to read the description.
    const QVariant d = primeiro(u"SELECT /*PRG# 1737*/ C.DESCRICAO FROM KORVA_MAT.CAMARA C\n"
                                 "  JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_CAMARA = C.ID_CAMARA\n"
                                 " WHERE C.CODIGO_CAMARA = CAST(:c AS numeric) AND E.CODIGO_ALMOXARIFADO IN "_s +
                                     kAlmoxarifadosDoMaterial + u"\n LIMIT 1"_s,
                                 {{u"c"_s, codigo}, {u"CODIGO_MATERIAL"_s, Campo(Material.Q_Material, "CODIGO_MATERIAL").Value()}});
    // Both outcomes below write to the row, so the edit starts before they split.
    if (!Editando(Q_Produto)) Q_Produto.Edit();
    if (d.isNull()) {
        aviso(u"Câmara não localizada para o almoxarifado padrão!"_s);
        Campo(Q_Produto, "CODIGO_CAMARA").Clear();
        Campo(Q_Produto, "DESCRICAO_CAMARA").Clear();
        c.Descricao->SetCaption({});
        foca(c.Edit);
        return false;
    }
    Campo(Q_Produto, "DESCRICAO_CAMARA").SetValue(d);
    c.Descricao->SetCaption(d.toString());
    return true;
}

// Lists the active addresses of the chosen chamber, again limited to the material's warehouses.
// Without a chamber it sends the focus there and returns an empty value.
QVariant TF_Material_Detalhe_Produto::PesquisaEndereco()
{
    const QString camara = Campo(Q_Produto, "CODIGO_CAMARA").AsString().trimmed();
    if (camara.isEmpty()) {
        erro(u"Atenção! Informe uma Câmara!"_s);
        foca(Controle(u"edtCamara"_s));
        return {};
    }
    foca(Controle(u"edtEnderecoAlmoxarifado"_s));
    return PesquisaCodigo2(u"SELECT /*PRG# 1737*/ e.busca \"Código\", e.descricao \"Descrição\"\n"
                            "  FROM KORVA_MAT.ENDERECO_ALMOXARIFADO e\n"
                            "  JOIN KORVA_MAT.CAMARA c ON e.id_camara = c.id_camara\n"
                            " WHERE e.ativo = 1 AND c.codigo_camara = "_s +
                               QString::number(camara.toLongLong()) +
                               u"\n   AND e.codigo_almoxarifado IN (SELECT ES.CODIGO_ALMOXARIFADO FROM KORVA_MAT.ESTOQUE ES\n"
                               "                                  WHERE ES.CODIGO_MATERIAL = "_s +
                               QString::number(Campo(Material.Q_Material, "CODIGO_MATERIAL").AsString().toLongLong()) + u")"_s,
                           1, 2, 3);
}

// Turns the typed address code into the address id and description stored in the row. The code
// alone is not enough: it is looked up within the chosen chamber, so that one has to be filled in
// first.
bool TF_Material_Detalhe_Produto::SaiEndereco(CampoCodificado& c)
{
    const QString codigo = Campo(Q_Produto, "CODIGO_ENDERECO").AsString().trimmed();
    if (!Editando(Q_Produto)) Q_Produto.Edit();
    if (codigo.isEmpty()) {
        Campo(Q_Produto, "DESCRICAO_ENDERECO").Clear();
        c.Descricao->SetCaption({});
        return true;
    }
    const QString camara = Campo(Q_Produto, "CODIGO_CAMARA").AsString().trimmed();
    if (camara.isEmpty()) {
        erro(u"Atenção! É necessário informar a Câmara!"_s);
        foca(Controle(u"edtCamara"_s));
        return false;
    }
    db::Query q;
    // An address counts only if code, active flag, chamber and warehouse all match, which is why
    // the message for an empty result names several possible causes.
    q.SQL().SetText(u"SELECT /*PRG# 1737*/ e.descricao, e.id_endereco_almoxarifado FROM KORVA_MAT.ENDERECO_ALMOXARIFADO e\n"
                     "  JOIN KORVA_MAT.CAMARA c ON e.id_camara = c.id_camara\n"
                     " WHERE e.BUSCA = CAST(:CODIGO_ENDERECO AS numeric) AND e.ativo = 1\n"
                     "   AND c.codigo_camara = CAST(:codigo_camara AS numeric)\n"
                     "   AND e.codigo_almoxarifado IN "_s +
                     kAlmoxarifadosDoMaterial);
    q.ParamByName(u"CODIGO_ENDERECO"_s).SetAsString(codigo);
    q.ParamByName(u"codigo_camara"_s).SetAsString(camara);
    q.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(Campo(Material.Q_Material, "CODIGO_MATERIAL").Value());
    q.Open();
    if (q.IsEmpty()) {
        erro(u"Endereço não cadastrado no Sistema ou não pertence ao Almoxarifado cadastrado no Material, ou não está ativo! Verifique!"_s);
        foca(c.Edit);
        // Id, description and code are cleared together, so the row cannot keep the id of an
        // earlier address beside a refused code.
        for (const char* f : {"ID_ENDERECO_ALMOXARIFADO", "DESCRICAO_ENDERECO", "CODIGO_ENDERECO"}) Campo(Q_Produto, f).Clear();
        c.Descricao->SetCaption({});
        return false;
    }
    // Fields are read by position, so the column order of the SELECT matters: description first,
    // id second.
    Campo(Q_Produto, "DESCRICAO_ENDERECO").SetValue(q.Fields(0).Value());
    Campo(Q_Produto, "ID_ENDERECO_ALMOXARIFADO").SetValue(q.Fields(1).Value());
    c.Descricao->SetCaption(q.Fields(0).AsString());
    return true;
}

// The rules that also run when the form shows, so the pages match the row.
void TF_Material_Detalhe_Produto::AplicaRegrasAoMostrar()
{
    // Most of these rules avoid writing on a product that is only viewed, either through aoMostrar
    // or by testing for an edit in progress. A rule added here should do the same, or opening the
    // form would leave changes to save.
    RegraRetencao();
    VerificaUtilizaGancheira();
    RegraIpi(true);
    RegraPesoPadrao();
    RegraPedidoManual(true);
    RegraEnderecamento();
    RegraFaixaPeso();
    // Called directly because RegraMovimentacao does nothing outside editing and would leave the
    // group in the wrong state for a product only viewed.
    AplicaMovimentacaoProducao();
    // Tests the stored classification instead of calling RegraTipoPeca, which could also clear
    // TIPO_PECA when the row is in edit.
    Habilita(Controle(u"DBLookupTipoPeca"_s), Campo(Q_Produto, "TIPO_CLASSIFICACAO").AsString() == "CCO"_L1);
    // The descriptions of the fields with their own exit rules.
    const std::pair<const char*, const char*> descricoes[] = {
        {"edtCamara", "DESCRICAO_CAMARA"}, {"edtEnderecoAlmoxarifado", "DESCRICAO_ENDERECO"}, {"DBEdit37", "DESCRICAO_GRUPO_RENDIMENTO"}};
    for (const auto& [edit, campo] : descricoes)
        if (CampoCodificado* c = Codificado(edit)) c->Descricao->SetCaption(Campo(Q_Produto, campo).AsString());
    // Stock by label cannot be switched for a product with movements.
    const bool movimentado =
        !primeiro(u"Select /*PRG# 1737*/ 1 \n  from korva_ven.conta_corrente_produto cc\n where cc.sequencial_produto = :SEQUENCIAL_PRODUTO\n"
                  "   LIMIT 1"_s,
                  {{u"SEQUENCIAL_PRODUTO"_s, Valor(Q_Produto, "SEQUENCIAL_PRODUTO")}})
             .isNull();
    // One movement row makes the query return 1 and locks the group; no row gives a null value and
    // leaves it open.
    get<ui::DBRadioGroup>("RG_ApuracaoEstoque")->SetReadOnly(movimentado);
}

} // namespace korva::materials
