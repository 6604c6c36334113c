// The sales product form through its controls on a real database: a product
// typed on every page, saved, reopened and changed, column by column; what a
// posted product carries over to its siblings and the material.
#include "materials/ProdutoGtin.h"
#include "tests/materials/ProdutoFixture.h"
#include "tests/support/LoginRole.h"

#include "platform/docs/Documentos.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <cmath>

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Adds what the form's tests share: rows to point to, stored products, and one way to set and read
// a control whatever its kind. A test usually types with `poe`, saves through the form's button
// and then reads the table with `coluna` or `linha`, so the control, the form's rules and the
// stored column are checked together.
class ProdutoFormularioTest : public ProdutoFixture {
protected:
    // The registers every coded field of the form points to, two of each.
    void registros()
    {
        // With two rows a field can take one on insert and the other on update. Codes mostly
        // differ from ids, which shows whether the form resolved them: inspection 55 is id 1 and
        // chamber 8 is id 2. Address 5 lies in chamber 7 and address 6 in chamber 8, so chamber
        // and address have to change together. Classification 103 shares taxation type 1 with 101;
        // the fixture's 102 has type 2, which hides the IPI box.
        db.exec(u"insert into korva_ven.embalagem (id_embalagem, descricao, peso) values (3, 'Caixa 20', 0.5), (4, 'Caixa 25', 0.6);"
                "insert into korva_pcp.ficha_tecnica values (1, 'F1', 'Picanha', 'P', null), (3, 'F3', 'Picanha extra', 'P', null);"
                "insert into korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm, descricao,"
                " codigo_tipo_tributacao) values (3, '103', '02023000', 'Carne desossada', 1);"
                "insert into korva_pec.inspecao_federal values (1, 55, 'SIF 55'), (2, 56, 'SIF 56');"
                "insert into korva_ven.categoria_sif (id_categoria_sif, descricao) values (4, 'Bovinos'), (5, 'Suínos');"
                "insert into korva_ven.layout_exp (id_layout_exp, descricao) values (7, 'Interna A'), (8, 'Interna B');"
                "insert into korva_pcp.grupo values (1, 'R1', 'Traseiro', 1), (2, 'R2', 'Dianteiro', 1);"
                "insert into korva_mat.tipo_embalagem values (2, 'Caixa');"
                "insert into korva_mat.embalagem values ('E1', 'Saco');"
                "insert into korva_mat.camara (id_camara, codigo_camara, descricao) values (1, 7, 'Câmara 7'), (2, 8, 'Câmara 8');"
                "insert into korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, busca, id_camara)"
                " values (1, 'Rua A', 10, 5, 1), (2, 'Rua B', 10, 6, 2)"_s);
        // Included here, so a test that calls `registros` must not call it again: the rows have
        // fixed ids.
        permiteTaras();
    }
    // The session's user may change tares.
    void permiteTaras()
    {
        // The staff row is tied to the session by its user name, `pg_temp.login()`. Without it the
        // form's tare permission is 0 and the tare controls are read-only, which another test
        // relies on by leaving this call out.
        db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values (900, 900, 'Comprador', 1);"
                "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username,"
                " permite_alterar_tara_produto) values (900, 900, 1, 'PR', 'Comprador', pg_temp.login(), 1)"_s);
    }

    // What a control is set to: a box "1"/"0", an option or list item by its
    // index, any other control by what the keyboard types.
    static void poe(TF_Material_Detalhe_Produto& p, QWidget* w, const QString& v)
    {
        // The form is asked to focus the field first, because the controls are spread over several
        // pages.
        if (auto* d = dynamic_cast<ui::DataAware*>(w)) p.FocaCampo(d->DataField());
        if (auto* c = dynamic_cast<ui::DBCheckBox*>(w)) {
            // Clicks when the wanted state differs from the shown one, so asking for the state a
            // box already has raises no event. A box that refuses to be unticked is still ticked
            // at the next call and is clicked again.
            if (c->isChecked() != (v == "1"_L1)) marca(c);
        } else if (auto* g = dynamic_cast<ui::DBRadioGroup*>(w)) {
            clickOption(g, v.toInt());
        } else if (auto* l = dynamic_cast<ui::DBLookupComboBox*>(w)) {
            escolheItem(l, v.toInt());
            // Leaving the control runs its exit, where the form's rules for the field may ask or
            // refuse. The option group and the box get no such step.
            leave(l);
        } else if (auto* m = dynamic_cast<QPlainTextEdit*>(w)) {
            m->setFocus(Qt::OtherFocusReason);
            // Selecting everything first makes the typed text replace the old; otherwise the
            // second observation would be added to the first.
            m->selectAll();
            typeInto(m, v);
            leave(m);
        } else {
            type(w, v);
            leave(w);
        }
    }
    // What a control shows, in the terms `poe` takes.
    static QString mostra(QWidget* w)
    {
        // The kinds are tried in turn. A control of another kind, or a null pointer, falls through
        // to an empty string, so a comparison reports a difference instead of crashing.
        if (auto* c = dynamic_cast<ui::DBCheckBox*>(w)) return c->isChecked() ? u"1"_s : u"0"_s;
        if (auto* g = dynamic_cast<ui::DBRadioGroup*>(w)) return QString::number(g->ItemIndex());
        if (auto* l = dynamic_cast<ui::DBLookupComboBox*>(w)) return QString::number(l->currentIndex());
        if (auto* m = dynamic_cast<QPlainTextEdit*>(w)) return m->toPlainText();
        if (auto* e = dynamic_cast<QLineEdit*>(w)) return e->text();
        return {};
    }
    // Numbers compare by value (typed and shown "2,5" or "2,500", stored "2.5").
    static bool igual(const QString& a, const QString& b)
    {
        // A comma selects Brazilian notation, otherwise the text is read with a decimal point:
        // "2,500" and "2.5" both give 2.5 and match. If either side is not a number, as with "CX"
        // or an empty text, the strings must be identical. Codes made of digits compare by value
        // too, so "0201" matches "201".
        const auto numero = [](const QString& t, bool* ok) {
            return t.contains(u',') ? QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t, ok) : QLocale::c().toDouble(t, ok);
        };
        bool okA = false, okB = false;
        const double x = numero(a, &okA), y = numero(b, &okB);
        return okA && okB ? std::abs(x - y) < 1e-9 : a == b;
    }
    // Three stored products of the material, each with its language and GTIN
    // rows: 9100 the main product in the main unit (KG), 9101 a box of ten
    // (CX), 9102 a pack of two in the main unit.
    void produtosGuardados()
    {
        // Weights follow the quantity per box: 1.2 gross for one, 12 for ten, 2.4 for two. The
        // language and GTIN rows are selected from the whole product table and reuse each
        // product's key as their own id, so call this while no other product is stored.
        db.exec(u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
                " quantidade_caixa, sequencial_linha, sequencial_grupo_icms, id_classificacao_fiscal, especie_volume, peso_bruto,"
                " peso_liquido, codigo_barra, id_tipo_conservacao, dias_validade, movimentacao_producao, forma_movimentacao, volume,"
                " aliquota_ipi, tributa_ipi, tipo_classificacao, permite_pedido_sem_leitor, forma_expedicao_padrao)"
                " values (9100, '123', 'PICANHA', 123, 'KG', 1, 1, 1, 1, 'CX', 1.2, 1, '7890000001236', 1, 30, 'A', 'C', 0.1, 0, 0, 'CSO', 1, 'L'),"
                " (9101, '124', 'PICANHA CX', 123, 'CX', 10, 1, 1, 1, 'CX', 12, 10, '7890000001243', 1, 30, 'A', 'C', 1, 0, 0, 'CSO', 1, 'L'),"
                " (9102, '125', 'PICANHA PAR', 123, 'KG', 2, 1, 1, 1, 'CX', 2.4, 2, '7890000001250', 1, 30, 'A', 'C', 0.2, 0, 0, 'CSO', 1, 'L');"
                "insert into korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)"
                " select sequencial_produto, sequencial_produto, 1, descricao from korva_ven.produto;"
                "insert into korva_ven.produto_ean (id_produto_ean, sequencial_produto, codigo_empresa, codigo_ean, padrao)"
                " select sequencial_produto, sequencial_produto, 1, codigo_barra, '13' from korva_ven.produto"_s);
    }
    // The product form on a stored product, from the material form's "Modifica".
    void modifica(qint64 sequencial, const std::function<void(TF_Material_Detalhe_Produto&)>& passos)
    {
        // The material form must already be showing, since its product list is searched here. If
        // the product is not there, the helper returns before queuing a step, so nothing is left
        // over for a later form. The click returns after `passos` has run and the product form has
        // closed, which lets callers check the table on the next line.
        ASSERT_TRUE(form->Q_Produto.Locate(u"SEQUENCIAL_PRODUTO"_s, sequencial));
        noProduto(passos);
        click(form->Produtos->Modifica);
    }
    QString coluna(qint64 sequencial, const QString& c)
    {
        // Null comes back as '<nulo>', which keeps it apart from an empty text and lets a table of
        // cases expect it. `c` may be an expression as well as a column name; if one part of a
        // concatenation is null, the whole result is '<nulo>'.
        return linha(u"select coalesce(%1::text, '<nulo>') from korva_ven.produto where sequencial_produto = $1"_s.arg(c),
                     {sequencial});
    }
};

// One control of the form: what is typed on insert and on update ("-": left
// as it is, the control being closed to changes by then), the column it
// writes and what that column holds afterwards (empty: what was typed).
struct Entrada {
    const char* controle;
    // A "-" needs its stored value spelled out in the matching field below, because `gravado`
    // would otherwise compare the column with "-".
    QString insere, altera;
    const char* coluna;
    // Filled where the stored value is not the typed one, as for a code kept as an id: inspection
    // 55 is stored as 1.
    QString gravaInsere{}, gravaAltera{};
    // Zero queues no answer. The update has no counterpart, because no question is expected there.
    int respostaInsere = 0; // the answer to the question leaving it on insert asks
};

// The order of the entries is part of the test, because they are typed from first to last and some
// open others. The print unit CX comes before the sales unit KG, which is what raises the
// question; the retention box comes before its value and rate, the hanger box before its tare, the
// classification "Tendal" before the piece type, and automatic addressing before the chamber,
// which comes before the address. A new entry belongs after whatever enables it.
const std::vector<Entrada>& entradas()
{
    // Built on the first call and shared by reference afterwards. Two traces: "DBEdit25" types 55
    // and then 56, and its column must hold 1 and then 2. "DBEdit8" types PICANHA EXTRA on update,
    // but the column must keep PICANHA NOBRE, since the changed text goes to the material's name.
    static const std::vector<Entrada> e{
        // header
        {"DBEdit1", u"1230"_s, u"1231"_s, "CODIGO_PRODUTO"},
        {"DBEdit8", u"PICANHA NOBRE"_s, u"PICANHA EXTRA"_s, "DESCRICAO", {}, u"PICANHA NOBRE"_s},
        {"DBEdit32", u"PICANHA FAT"_s, u"PICANHA FAT 2"_s, "DESCRICAO_FATURAMENTO"},
        {"DBEdit9", u"PICANHA EXP"_s, u"PICANHA EXP 2"_s, "DESCRICAO_EXPORTACAO"},
        // Geral
        {"DBEdit3", u"CX"_s, u"-"_s, "CODIGO_UNIDADE_PESO", {}, u"CX"_s},
        // A new product's sales unit other than the print unit asks to make them equal: no.
        // (kept on update: the material needs a product in its main unit)
        {"DBEdit17", u"KG"_s, u"-"_s, "CODIGO_UNIDADE_MEDIDA", {}, u"KG"_s, ui::mrCancel},
        {"DBEdit23", u"L2"_s, u"L1"_s, "SEQUENCIAL_LINHA", u"2"_s, u"1"_s},
        {"DBEditCodigoBarra", u"7890000001236"_s, u"7890000001243"_s, "CODIGO_BARRA"},
        {"DBEditEmbalagem", u"CAIXA 20"_s, u"CAIXA 25"_s, "EMBALAGEM"},
        {"DBMemoObservacao", u"obs um"_s, u"obs dois"_s, "OBSERVACAO"},
        {"RG_Natureza", u"2"_s, u"1"_s, "NATUREZA", u"M"_s, u"S"_s},
        {"DBEdit46", u"F1"_s, u"F3"_s, "ID_FICHA_TECNICA", u"1"_s, u"3"_s},
        // Expedição
        {"DBEditPesoBruto", u"2,5"_s, u"3,5"_s, "PESO_BRUTO"},
        {"DBEditPesoLiquido", u"2,25"_s, u"3,25"_s, "PESO_LIQUIDO"},
        {"DBEditEspecie", u"CX"_s, u"PC"_s, "ESPECIE_VOLUME"},
        {"DBEditVolume", u"0,05"_s, u"0,07"_s, "VOLUME"},
        {"DBEdit7", u"3"_s, u"4"_s, "ID_EMBALAGEM"},
        // Ticked only once the material has compositions (the main product's case below).
        {"CB_RomaneioComposicao", u"0"_s, u"0"_s, "ROMANEIO_COMPOSICAO"},
        {"CB_EmitirEtiqueta", u"1"_s, u"0"_s, "EMITIR_ETIQUETA"},
        {"RG_TipoMedida", u"1"_s, u"0"_s, "TIPO_UNIDADE_EXPEDICAO", u"P"_s, u"U"_s},
        {"DBEditQtdPecas", u"12"_s, u"14"_s, "QUANTIDADE_EMBALAGEM"},
        {"CB_ProducaoDia", u"1"_s, u"0"_s, "PERMITE_CARREGAR_PRODUCAO_DIA"},
        {"DBEditLimitePeso", u"80"_s, u"85"_s, "PERCENTUAL_LIMITE_PESO"},
        {"CB_TodasEtiquetas", u"1"_s, u"0"_s, "EXIGE_EXPEDIR_TODAS_ETIQUETAS"},
        {"CB_MultiplasEtiquetas", u"1"_s, u"0"_s, "MULTIPLAS_ETQ_EXPEDICAO"},
        {"CB_PesoBrutoRomaneio", u"1"_s, u"0"_s, "INF_PESO_BRUTO_FECHA_ROMANEIO"},
        {"RG_FormaPadrao", u"1"_s, u"-"_s, "FORMA_EXPEDICAO_PADRAO", u"B"_s, u"B"_s},
        // On an existing product only an administrator's untick puts the standard form back to the reader.
        {"CB_PedidoManual", u"1"_s, u"0"_s, "PERMITE_PEDIDO_SEM_LEITOR"},
        {"CB_ValidarFaixaPeso", u"1"_s, u"-"_s, "VALIDAR_LIMITE_PESO", {}, u"1"_s},
        {"RG_TipoLimitePeso", u"1"_s, u"0"_s, "TIPO_LIMITE_PESO", u"B"_s, u"L"_s},
        {"DBEditPesoMinimo", u"1,5"_s, u"1,25"_s, "PESO_EXPED_MINIMO"},
        {"DBEditPesoMaximo", u"2,75"_s, u"2,5"_s, "PESO_EXPED_MAXIMO"},
        // Fiscal
        {"DBEdit16", u"101"_s, u"103"_s, "ID_CLASSIFICACAO_FISCAL", u"1"_s, u"3"_s},
        {"CB_DestacaIpi", u"1"_s, u"0"_s, "DESTACA_IPI_BASE_CALCULO_ICMS"},
        {"dbGrpICMS", u"6"_s, u"5"_s, "SEQUENCIAL_GRUPO_ICMS", u"2"_s, u"1"_s},
        {"CB_SubstituicaoPisCofins", u"1"_s, u"0"_s, "SUBSTITUICAO_PIS_COFINS"},
        {"CB_SubstituicaoRetencao", u"1"_s, u"-"_s, "SUBSTITUICAO_RETENCAO", {}, u"1"_s},
        {"DBEditValorRetencao", u"1,25"_s, u"1,75"_s, "VALOR_UNITARIO_RETENCAO"},
        {"DBEditAliquotaRetencao", u"4"_s, u"7"_s, "ALIQUOTA_RETENCAO"},
        {"CB_DescontaDiferencaIcms", u"1"_s, u"0"_s, "DESCONTA_DIFERENCA_ICMS"},
        // ePDV, Composição
        {"RG_Epdv", u"1"_s, u"0"_s, "EPDV_QUANTIDADE_SECUNDARIA", u"2"_s, u"1"_s},
        {"RG_ConverteCaixa", u"0"_s, u"1"_s, "CONVERTE_CAIXA", u"C"_s, u"V"_s},
        // Informações Complementares
        {"DBEditEmbalagemColetiva", u"0,4"_s, u"0,45"_s, "EMBALAGEM_COLETIVA"},
        {"DBEditEmbalagemIndividual", u"0,1"_s, u"0,15"_s, "EMBALAGEM_INDIVIDUAL"},
        {"CB_Gancheira", u"1"_s, u"-"_s, "UTILIZA_GANCHEIRA", {}, u"1"_s},
        // Shown in its format (",0.0"), one decimal.
        {"DBEditTaraGancheira", u"0,3"_s, u"0,4"_s, "TARA_GANCHEIRA"},
        {"DBEditTaraCarretilha", u"0,2"_s, u"0,25"_s, "TARA_CARRETILHA"},
        {"DBEditTaraVara", u"0,6"_s, u"0,65"_s, "TARA_VARA"},
        {"DBEditTaraBalancim", u"0,7"_s, u"0,75"_s, "TARA_BALANCIM"},
        {"CB_RecipienteIndustrial", u"1"_s, u"0"_s, "UTILIZA_RECIPIENTE_INDUSTRIAL"},
        // Faturamento
        {"RG_TipoClassificacao", u"0"_s, u"-"_s, "TIPO_CLASSIFICACAO", u"CCO"_s, u"CCO"_s},
        {"RG_TipoFrete", u"1"_s, u"2"_s, "TIPO_FRETE", u"S"_s, u"F"_s},
        {"DBEditDescricaoMinisterio", u"MIN 1"_s, u"MIN 2"_s, "DESCRICAO_MINISTERIO"},
        {"DBEditDescricaoCertificado", u"CERT 1"_s, u"CERT 2"_s, "DESCRICAO_CERTIFICADO"},
        {"DBEditNbm", u"0201"_s, u"0202"_s, "NBM"},
        {"DBEditCreditoPresumido", u"3"_s, u"4"_s, "CREDITO_PRESUMIDO"},
        {"CB_Comestivel", u"1"_s, u"0"_s, "COMESTIVEL"},
        {"CB_PagamentoIcms", u"1"_s, u"0"_s, "UTILIZA_PAGAMENTO_ICMS"},
        {"CB_Principal", u"0"_s, u"1"_s, "PRINCIPAL"},
        {"DBEditInac", u"INAC1"_s, u"INAC2"_s, "CODIGO_INAC"},
        {"DBEditHam", u"HAM1"_s, u"HAM2"_s, "HAM"},
        {"DBLookupTipoPeca", u"2"_s, u"4"_s, "TIPO_PECA", u"3"_s, u"5"_s},
        // Produção
        {"DBEditFatorRastreabilidade", u"2"_s, u"3"_s, "FATOR_RASTREABILIDADE_DESOSSA"},
        {"DBEditDiasValidade", u"30"_s, u"45"_s, "DIAS_VALIDADE"},
        {"RG_CalculaValidade", u"1"_s, u"0"_s, "CALCULA_VALIDADE_SOBRE", u"A"_s, u"E"_s},
        {"DBEditRegistroRotulo", u"ROT1"_s, u"ROT2"_s, "REGISTRO_ROTULO"},
        {"DBEditDescricaoEtiqueta", u"ETQ 1"_s, u"ETQ 2"_s, "DESCRICAO_ETIQUETA"},
        {"DBEdit25", u"55"_s, u"56"_s, "ID_INSPECAO_FEDERAL", u"1"_s, u"2"_s},
        {"DBEdit4", u"4"_s, u"5"_s, "ID_CATEGORIA_SIF"},
        {"DBEditTempoIncubacao", u"12"_s, u"24"_s, "TEMPO_INCUBACAO"},
        {"DBLookupTipoConservacao", u"1"_s, u"0"_s, "ID_TIPO_CONSERVACAO", u"2"_s, u"1"_s},
        {"DBEditPecasMinimo", u"2"_s, u"3"_s, "QUANTIDADE_MINIMA_PECAS"},
        {"DBEditPecasMaximo", u"20"_s, u"30"_s, "QUANTIDADE_MAXIMA_PECAS"},
        {"CB_PermitePesoPadrao", u"1"_s, u"0"_s, "PERMITE_PESO_PADRAO"},
        {"RG_TipoPesoPadrao", u"1"_s, u"-"_s, "TIPO_PESO_PADRAO", u"V"_s, u"V"_s},
        {"DBEditVariacaoMinima", u"0,1"_s, u"-"_s, "VARIACAO_PESO_PADRAO_MINIMO", {}, u"0,1"_s},
        {"DBEditVariacaoMaxima", u"0,2"_s, u"-"_s, "VARIACAO_PESO_PADRAO_MAXIMO", {}, u"0,2"_s},
        {"DBEditCaixaPallet", u"40"_s, u"48"_s, "QUANTIDADE_CAIXA_PALLET"},
        {"DBEditCpe", u"CPE1"_s, u"CPE2"_s, "CPE"},
        {"RG_ApuracaoEstoque", u"1"_s, u"0"_s, "APURACAO_QUANTIDADE_EXPEDIDA"},
        {"DBEditLimitePesoMinimo", u"1"_s, u"1,5"_s, "LIMITE_PESO_MINIMO"},
        {"DBEditLimitePesoMaximo", u"5"_s, u"6"_s, "LIMITE_PESO_MAXIMO"},
        {"CB_ImprimirEtiqueta", u"0"_s, u"1"_s, "IMPRIMIR_ETIQUETA_PRODUCAO"},
        {"EdtID_LAYOUT_ETQ_INTERNA", u"7"_s, u"8"_s, "ID_LAYOUT_ETQ_INTERNA"},
        {"DBLookupMovimentacao", u"1"_s, u"-"_s, "MOVIMENTACAO_PRODUCAO", u"A"_s, u"A"_s},
        {"RG_FormaMovimentacao", u"1"_s, u"2"_s, "FORMA_MOVIMENTACAO", u"S"_s, u"L"_s},
        {"DBLookupTipoLinha", u"0"_s, u"1"_s, "TIPO_LINHA", u"0"_s, u"1"_s},
        {"RG_Sexo", u"0"_s, u"1"_s, "SEXO", u"M"_s, u"F"_s},
        {"CB_EnderecarAutomaticamente", u"1"_s, u"-"_s, "ENDERECAR_AUTOMATICAMENTE", {}, u"1"_s},
        {"edtCamara", u"7"_s, u"8"_s, "ID_CAMARA", u"1"_s, u"2"_s},
        {"edtEnderecoAlmoxarifado", u"5"_s, u"6"_s, "ID_ENDERECO_ALMOXARIFADO", u"1"_s, u"2"_s},
        {"CB_EtiquetaInterna", u"1"_s, u"0"_s, "EXIGE_ETIQUETA_INTERNA"},
        {"CB_PrePesagem", u"1"_s, u"0"_s, "UTILIZA_PRE_PESAGEM"},
        // Rendimento, Recepção
        {"DBEdit37", u"R1"_s, u"R2"_s, "ID_GRUPO", u"1"_s, u"2"_s},
        {"CB_RendimentoComposto", u"1"_s, u"0"_s, "RENDIMENTO_COMPOSTO"},
        {"CB_VariasFamilias", u"1"_s, u"0"_s, "PERTENCE_VARIAS_FAMILIAS"},
        {"CB_AtualizacaoEtiqueta", u"1"_s, u"0"_s, "UTILIZA_ATUALIZACAO_ETQ_RECP"},
        // With the production movement "Agrupar por Lote" and no standard weight, the weight label.
        {"CB_Prefixo2", u"0"_s, u"1"_s, "UTILIZA_ETQ_PESO_PREFIXO2"},
        // "Tabela Nutricional " (FRIG) on insert, "INDEA" (AGRI) on update.
        {"DBMemoIngredientes", u"sal"_s, u"-"_s, "INGREDIENTES", {}, u"sal"_s},
        {"DBEditRegistroIndea", u"-"_s, u"IND1"_s, "REGISTRO_MINISTERIO", u"<nulo>"_s},
        {"DBEdit36", u"-"_s, u"2"_s, "CODIGO_TIPO_EMBALAGEM", u"<nulo>"_s},
        {"DBEdit43", u"-"_s, u"CX"_s, "UNIDADE_MEDIDA_INDEA", u"<nulo>"_s},
        {"DBEdit45", u"-"_s, u"E1"_s, "CODIGO_EMBALAGEM_INDEA", u"<nulo>"_s},
    };
    return e;
}

// Takes one product through insert, reopening, change and reopening again. After each save the
// columns are read from the table, and on each reopening the controls are read from the screen, so
// a value stored wrongly and a value shown wrongly fail in different places.
TEST_F(ProdutoFormularioTest, AProductTypedOnEveryPageIsStoredShownAgainAndChangedColumnByColumn)
{
    registros();
    // Set inside the first product form and captured by reference, so `gravado` gives a meaningful
    // result only after that point.
    qint64 sequencial = 0;
    // Types one side of the table, or checks what the form shows of it.
    const auto digita = [this](TF_Material_Detalhe_Produto& p, bool insere) {
        for (const Entrada& e : entradas()) {
            const QString& v = insere ? e.insere : e.altera;
            // A closed or hidden control is skipped in this round; typing into it would test
            // nothing the user can do.
            if (v == "-"_L1) continue;
            QWidget* w = p.Controle(QString::fromLatin1(e.controle));
            ASSERT_NE(w, nullptr) << e.controle;
            // The answer has to be waiting before the control is left, because the question comes
            // up during that exit.
            if (insere && e.respostaInsere) dialogs.push(e.respostaInsere);
            poe(p, w, v);
        }
    };
    const auto confere = [](TF_Material_Detalhe_Produto& p, bool insere) {
        // Differences are collected and compared once with an empty list, so a single run names
        // every control that is wrong instead of stopping at the first.
        QStringList diferentes;
        for (const Entrada& e : entradas()) {
            // A control left alone on update must still show what the insert typed: "DBEdit3" has
            // "-" and is expected to show CX. In the insert round a "-" means that nothing was
            // typed, so the control is passed over.
            QString v = insere ? e.insere : (e.altera == "-"_L1 ? e.insere : e.altera);
            if (v == "-"_L1) continue;
            QWidget* w = p.Controle(QString::fromLatin1(e.controle));
            if (!igual(mostra(w), v)) diferentes << u"%1 mostra '%2', era '%3'"_s.arg(QString::fromLatin1(e.controle), mostra(w), v);
        }
        EXPECT_EQ(diferentes, QStringList{});
    };
    const auto gravado = [this, &sequencial](bool insere) {
        QStringList diferentes;
        for (const Entrada& e : entradas()) {
            // The stored value wins over the typed one wherever it is given. A weight needs none:
            // 2,5 is typed, 2.5 is read back, and `igual` treats them as the same number.
            QString esperado = insere ? (e.gravaInsere.isEmpty() ? e.insere : e.gravaInsere)
                                      : (!e.gravaAltera.isEmpty() ? e.gravaAltera : e.altera);
            const QString lido = coluna(sequencial, QString::fromLatin1(e.coluna));
            if (!igual(lido, esperado)) diferentes << u"%1 = '%2', esperado '%3'"_s.arg(QString::fromLatin1(e.coluna), lido, esperado);
        }
        EXPECT_EQ(diferentes, QStringList{});
    };

    comMaterial(123, [&] {
        // The product list sits on this page, so it is shown before its buttons are used.
        form->PageControl1->SetActivePage(form->TS_Produtos);
        // This block is queued here and runs during the click on "Adiciona" below it. The later
        // product blocks read the same way: steps first, then the click that starts them.
        noProduto([&](TF_Material_Detalhe_Produto& p) {
            digita(p, true);
            // The one question of the whole insert: the print unit was CX when the sales unit KG
            // was left. The queued cancel keeps them different, as the table expects.
            EXPECT_EQ(dialogs.texts(), QStringList{u"Igualar \"Unidade Venda\" e \"Unidade Impressão Nota\" ?"_s});
            dialogs.clear();
            // The new row has its key before it is saved, which lets the language row below name
            // it.
            sequencial = Campo(p.Q_Produto, "SEQUENCIAL_PRODUTO").AsInteger();
            // The GTIN list's "Adiciona" stores the product (past its language
            // check), then its dialog adds the product's first GTIN row.
            ui::ModalDriver::push([&](ui::Form& f) {
                auto& g = static_cast<TF_ProdutoDetalheGuiaEan13&>(f);
                // Inserted from within the dialog because the product's row reaches the table with
                // the click that opens it; before that there would be no stored product for this
                // language row to belong to.
                db.exec(u"insert into korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)"
                        " values (1, %1, 1, 'Picanha')"_s.arg(sequencial));
                type(g.Empresa->Edit, u"1"_s);
                leave(g.Empresa->Edit);
                click(g.B_Grava);
            });
            click(p.Gtin->Adiciona);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            // Checked before the form's own save: the GTIN button alone must already have stored
            // every typed column.
            gravado(true);
            EXPECT_EQ(coluna(sequencial, u"SITUACAO"_s), u"0"_s);
            click(p.B_Grava);
            // A hidden form is the sign that the save was accepted. On failure the dialog texts
            // are printed, since they hold the rule that refused it.
            EXPECT_FALSE(p.isVisible()) << dialogs.texts().join(u'|').toStdString();
        });
        click(form->Produtos->Adiciona);
        // The product was saved twice, by the GTIN button and by the form, and must still be a
        // single row.
        ASSERT_EQ(produtos(), 1);
        // The update in an AGRI company, whose "INDEA" page shows.
        db.scalar(u"select pkg_korva.set_empresa(2)"_s);
        noProduto([&](TF_Material_Detalhe_Produto& p) {
            confere(p, true);
            // Written behind the open form so that the later check for "0:0" proves something:
            // without it the situation would be 0 already, whether or not the save resets it.
            db.exec(u"update korva_ven.produto set situacao = '2', usuario_aprovacao = '7' where sequencial_produto = %1"_s.arg(sequencial));
            digita(p, false);
            click(p.B_Grava);
            EXPECT_FALSE(p.isVisible()) << dialogs.texts().join(u'|').toStdString();
        });
        click(form->Produtos->Modifica);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        // Read after the click has returned, when the form has closed and its save is finished.
        gravado(false);
        // Every save puts the product back to situation 0 with no approving user;
        // the changed description reaches the material's name instead.
        EXPECT_EQ(coluna(sequencial, u"SITUACAO || ':' || USUARIO_APROVACAO"_s), u"0:0"_s);
        // The dataset of the open material form must carry the new name at once, without being
        // read again.
        EXPECT_EQ(Campo(form->Q_Material, "NOME").AsString(), u"PICANHA EXTRA"_s);
        noProduto([&](TF_Material_Detalhe_Produto& p) {
            // The description box is expected to show PICANHA EXTRA here, although the product's
            // own column still holds PICANHA NOBRE.
            confere(p, false);
            // No answer is queued: a form that was only looked at closes without a question.
            click(p.B_Sair);
        });
        click(form->Produtos->Modifica);
        // Empties the list so that the check after the material form closes sees just what that
        // closing asks.
        dialogs.clear();
    });
    // The material's name took the changed description with the product's save.
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // The material form was closed with a "no" waiting and asked nothing, so the name can only
    // have been written by the product's save.
    EXPECT_EQ(linha(u"select nome from korva_mat.material where codigo_material = 123"_s), u"PICANHA EXTRA"_s);
    EXPECT_EQ(errors, QStringList{});
}

// Saves first a product that must not hand anything on, then the one that must, and compares all
// three rows each time. The rule under test depends on the unit: 9100 is in the main unit KG, 9101
// in CX receives the columns, and 9102, also in KG, does not.
TEST_F(ProdutoFormularioTest, TheMainProductHandsItsSixteenColumnsToTheOtherUnitsAndItsClassificationToTheMaterial)
{
    produtosGuardados();
    // The order of this list fixes the order of the values in the expected strings below.
    const QString herdadas = u"peso_bruto, peso_liquido, especie_volume, sequencial_grupo_icms, id_classificacao_fiscal, volume,"
                              " substituicao_pis_cofins, percentual_limite_peso, romaneio_composicao, substituicao_retencao,"
                              " valor_unitario_retencao, aliquota_retencao, desconta_diferenca_icms, destaca_ipi_base_calculo_icms,"
                              " aliquota_ipi, tributa_ipi"_s;
    const auto de = [&](int s) {
        return linha(u"select concat_ws(':', %1) from korva_ven.produto where sequencial_produto = $1"_s.arg(herdadas), {s});
    };
    // Taken before any save, as the value the pack of two must still have at the end.
    const QString par = de(9102);
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        // A product in another unit hands nothing on.
        modifica(9101, [&](TF_Material_Detalhe_Produto& p) {
            poe(p, p.Controle(u"DBEditEmbalagem"_s), u"CAIXA 10"_s);
            click(p.B_Grava);
            EXPECT_FALSE(p.isVisible()) << dialogs.texts().join(u'|').toStdString();
        });
        // Eight values for sixteen columns, because the others are still null and are skipped:
        // weights 1.2 and 1, CX, ICMS group 1, classification 1, volume 0.1, then the two IPI
        // columns at 0.
        EXPECT_EQ(de(9100), u"1.2:1:CX:1:1:0.1:0:0"_s);
        // The main product in the main unit: typed through its controls (the
        // material has a composition, so "Por Composição Produto" may be ticked).
        db.exec(u"insert into korva_ven.composicao (sequencial_composicao, sequencial_produto, sequencial_produto_filho,"
                " codigo_almoxarifado, quantidade, percentual_peso) values (900, 9102, 9101, 10, 1, 100)"_s);
        modifica(9100, [&](TF_Material_Detalhe_Produto& p) {
            // The retention box comes before its value and rate, which are visible only while it
            // is ticked. Classification and ICMS group are typed as codes, 102 and 6, and both are
            // stored as id 2.
            for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QString>>{
                     {"DBEditPesoBruto", u"3"_s}, {"DBEditPesoLiquido", u"2,8"_s}, {"DBEditEspecie", u"FD"_s}, {"DBEditVolume", u"0,2"_s},
                     {"CB_RomaneioComposicao", u"1"_s}, {"DBEditLimitePeso", u"90"_s}, {"DBEdit16", u"102"_s}, {"dbGrpICMS", u"6"_s},
                     {"CB_SubstituicaoPisCofins", u"1"_s}, {"CB_SubstituicaoRetencao", u"1"_s}, {"DBEditValorRetencao", u"1,5"_s},
                     {"DBEditAliquotaRetencao", u"3"_s}, {"CB_DescontaDiferencaIcms", u"1"_s}})
                poe(p, p.Controle(QString::fromLatin1(c)), v);
            click(p.B_Grava);
            EXPECT_FALSE(p.isVisible()) << dialogs.texts().join(u'|').toStdString();
        });
        EXPECT_EQ(dialogs.texts(), QStringList{});
        // Now all sixteen are present: weights 3 and 2.8, FD, ICMS group 2, classification 2,
        // volume 0.2, PIS/COFINS 1, weight limit 90, composition 1, retention 1 with value 1.5 and
        // rate 3, ICMS difference 1, and zeros for the three IPI columns.
        const QString esperado = u"3:2.8:FD:2:2:0.2:1:90:1:1:1.5:3:1:0:0:0"_s;
        EXPECT_EQ(de(9100), esperado);
        EXPECT_EQ(de(9101), esperado);
        // The pack of two is in the main unit: not another unit's product.
        EXPECT_EQ(de(9102), par);
        // The material takes the classification, to be written with its own save.
        EXPECT_EQ(Campo(form->Q_Material, "ID_CLASSIFICACAO_FISCAL").AsInteger(), 2);
        // The material row is left in edit with classification 2 while the table still has 1.
        // `comMaterial` then closes the form with a "no".
        EXPECT_TRUE(framework::Editando(form->Q_Material));
        EXPECT_EQ(db.scalar(u"select id_classificacao_fiscal from korva_mat.material where codigo_material = 123"_s).toInt(), 1);
    });
    EXPECT_EQ(errors, QStringList{});
}

// Makes the database refuse one write of the save and checks that no part of it remains. What
// matters is that the product and the siblings it hands columns to are stored together or not at
// all, and that the user keeps what was typed.
TEST_F(ProdutoFormularioTest, ADatabaseErrorInTheSaveLeavesTheProductAndWhatItCarriesOverAsStored)
{
    produtosGuardados();
    // The database refuses the write of one product: the main one, or the sibling it hands its columns to.
    db.exec(u"create table korva_ven.falha_produto (sequencial bigint);"
            "create function korva_ven.falha_produto() returns trigger language plpgsql as $$ begin"
            " if exists (select 1 from korva_ven.falha_produto where sequencial = new.sequencial_produto) then"
            " raise exception 'gravação recusada pelo banco'; end if; return new; end $$;"
            "create trigger falha_produto before update on korva_ven.produto for each row execute function korva_ven.falha_produto()"_s);
    const auto guardado = [&] {
        // All three products go into one ordered string, so a change to any of them, not just the
        // edited one, makes the comparison fail.
        return linha(u"select string_agg(concat_ws(':', sequencial_produto, peso_bruto, peso_liquido, especie_volume), ','"
                     " order by sequencial_produto) from korva_ven.produto"_s);
    };
    const QString antes = guardado();
    // With 9100 the main product's own write is refused; with 9101 it is the hand-over to the
    // sibling, and then the main product must keep its old weight and volume kind too.
    for (const qint64 recusado : {9100, 9101}) {
        // Emptied first, so that one product is refused in each round.
        db.exec(u"delete from korva_ven.falha_produto; insert into korva_ven.falha_produto values (%1)"_s.arg(recusado));
        comMaterial(123, [&] {
            form->PageControl1->SetActivePage(form->TS_Produtos);
            modifica(9100, [&](TF_Material_Detalhe_Produto& p) {
                poe(p, p.Controle(u"DBEditPesoBruto"_s), u"3"_s);
                poe(p, p.Controle(u"DBEditEspecie"_s), u"FD"_s);
                click(p.B_Grava);
                // Checked before `last()`, which needs a list that is not empty.
                ASSERT_FALSE(errors.isEmpty()) << recusado;
                EXPECT_TRUE(errors.last().contains(u"gravação recusada pelo banco"_s)) << errors.last().toStdString();
                // The expected error is removed, so that the next round cannot pass on it and the
                // final check finds just unexpected ones.
                errors.clear();
                EXPECT_EQ(guardado(), antes) << recusado;
                // The form stays open; what was typed is still there to save again or leave.
                EXPECT_TRUE(p.isVisible()) << recusado;
                EXPECT_EQ(Campo(p.Q_Produto, "ESPECIE_VOLUME").AsString(), u"FD"_s) << recusado;
                // The typed values are still pending, so closing asks whether to save them; "no"
                // ends the form without another attempt.
                dialogs.push(ui::mrNo);
                p.Close();
            });
            // Checked again after the form has closed, because leaving with "no" must not write
            // anything either.
            EXPECT_EQ(guardado(), antes) << recusado;
        });
    }
    EXPECT_EQ(errors, QStringList{});
}

// The first opening of the form on a stored product (the form is made then,
// over a row already read) shows the row's options ticked and its numbers in
// their formats: weights with three decimals, counts without any.
TEST_F(ProdutoFormularioTest, AStoredProductShowsItsOptionsAndNumbersInTheirFormatsFromTheFirstOpening)
{
    produtosGuardados();
    // The two products get different options, so a group that kept the first product's choice
    // would be caught on the second. Examples are nature P against M and freight F against C.
    db.exec(u"update korva_ven.produto set natureza = 'P', tipo_unidade_expedicao = 'U', tipo_frete = 'F', sexo = 'S',"
            " peso_exped_minimo = 1.25, dias_validade = 20, quantidade_embalagem = 12, percentual_limite_peso = 80,"
            " tara_gancheira = 0.3, embalagem_coletiva = 0.4, emitir_etiqueta = 0 where sequencial_produto = 9100;"
            "update korva_ven.produto set natureza = 'M', tipo_unidade_expedicao = 'P', forma_expedicao_padrao = 'B', tipo_frete = 'C',"
            " sexo = 'M', dias_validade = 45, emitir_etiqueta = 1 where sequencial_produto = 9102"_s);
    struct Mostra {
        const char* controle;
        // An empty second value means the control is not checked on product 9102.
        QString primeiro, segundo; // product 9100, then 9102
    };
    // Option groups are given by index: nature 'P' is option 0 and 'M' option 2, while freight 'F'
    // is 2 and 'C' is 0. Numbers are given exactly as shown: 1.2 becomes "1,200", a volume of 0.1
    // "0,10" and a limit of 80 "80,00".
    const std::vector<Mostra> casos{
        {"RG_Natureza", u"0"_s, u"2"_s},       {"RG_TipoMedida", u"0"_s, u"1"_s},        {"RG_FormaPadrao", u"0"_s, u"1"_s},
        {"RG_TipoFrete", u"2"_s, u"0"_s},      {"RG_Sexo", u"2"_s, u"0"_s},              {"DBEditPesoBruto", u"1,200"_s, u"2,400"_s},
        {"DBEditPesoLiquido", u"1,000"_s, u"2,000"_s}, {"DBEditPesoMinimo", u"1,250"_s, {}}, {"DBEditDiasValidade", u"20"_s, u"45"_s},
        {"DBEditQtdPecas", u"12"_s, {}},       {"DBEditVolume", u"0,10"_s, u"0,20"_s},   {"DBEditLimitePeso", u"80,00"_s, {}},
        {"DBEditTaraGancheira", u"0,3"_s, {}}, {"DBEditEmbalagemColetiva", u"0,400"_s, {}}, {"CB_EmitirEtiqueta", u"0"_s, u"1"_s},
    };
    const auto confere = [&](TF_Material_Detalhe_Produto& p, bool primeiro) {
        QStringList diferentes;
        for (const Mostra& c : casos) {
            const QString esperado = primeiro ? c.primeiro : c.segundo;
            if (!primeiro && esperado.isEmpty()) continue;
            const QString visto = mostra(p.Controle(QString::fromLatin1(c.controle)));
            // Compared as text and not with `igual`, which would accept "1,2" for "1,200" and so
            // miss a lost format.
            if (visto != esperado) diferentes << u"%1 mostra '%2', era '%3'"_s.arg(QString::fromLatin1(c.controle), visto, esperado);
        }
        EXPECT_EQ(diferentes, QStringList{}) << (primeiro ? "9100" : "9102");
        click(p.B_Sair);
    };
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        // This product must stay first: the case of interest is the opening that creates the form,
        // and the second checks that the same controls follow another row.
        modifica(9100, [&](TF_Material_Detalhe_Produto& p) { confere(p, true); });
        modifica(9102, [&](TF_Material_Detalhe_Produto& p) { confere(p, false); });
    });
    // Viewing changed nothing stored: the product's code copied into the
    // material's row is a display column, and nothing asks.
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(errors, QStringList{});
}

// On a stored product the standard dispatch form is the administrators': a
// member of korva_admin may choose it, and unticking manual orders sets it
// back to the reader; anyone else changes neither.
TEST_F(ProdutoFormularioTest, AStoredProductsStandardFormAndTheManualOrderRuleAreTheAdministrators)
{
    produtosGuardados();
    // Starts from 'B', so that being set back to the reader, 'L', shows as a change.
    db.exec(u"update korva_ven.produto set forma_expedicao_padrao = 'B' where sequencial_produto = 9100"_s);
    struct Caso {
        bool administrador;
        bool escolhe;
        QString forma; // after unticking manual orders
    };
    // The administrator may choose the form and ends with 'L'; the buyer may not, and the stored
    // 'B' stays after the same untick.
    for (const Caso& k : {Caso{true, true, u"L"_s}, Caso{false, false, u"B"_s}}) {
        SCOPED_TRACE(k.administrador ? "administrador" : "comprador");
        if (k.administrador) bindAdministrator();
        else bindBuyer();
        Q_Material.Open(); // closed with the module's datasets by the binding
        comMaterial(123, [&] {
            form->PageControl1->SetActivePage(form->TS_Produtos);
            modifica(9100, [&](TF_Material_Detalhe_Produto& p) {
                // Read before the untick, because afterwards the group is closed for both users.
                EXPECT_EQ(p.Controle(u"RG_FormaPadrao"_s)->isEnabled(), k.escolhe);
                poe(p, p.Controle(u"CB_PedidoManual"_s), u"0"_s);
                EXPECT_EQ(Campo(p.Q_Produto, "FORMA_EXPEDICAO_PADRAO").AsString(), k.forma);
                EXPECT_FALSE(p.Controle(u"RG_FormaPadrao"_s)->isEnabled());
                // Cancelling drops the untick, so "Sair" has nothing to ask about and the next
                // user starts from the same stored row.
                p.Q_Produto.Cancel();
                click(p.B_Sair);
            });
        });
    }
    EXPECT_EQ(errors, QStringList{});
}

// A stored product without manual orders, with no standard form (as the
// demo's) or "Manual", only looked at by an administrator or a buyer and
// closed ("&Sair" or the title bar): nothing asks and the row stays as it
// was; a description typed still asks.
TEST_F(ProdutoFormularioTest, AStoredProductWithoutManualOrdersOnlyLookedAtByAnAdministratorOrABuyerClosesWithoutAsking)
{
    produtosGuardados();
    // Hashes the whole row as text, so a change in any column shows, including ones the test does
    // not name.
    const auto guardado = [&] { return linha(u"select md5(p::text) from korva_ven.produto p where sequencial_produto = 9100"_s); };
    for (const bool administrador : {true, false}) {
        if (administrador) bindAdministrator();
        else bindBuyer();
        Q_Material.Open(); // closed with the module's datasets by the binding
        // Two standard forms and two ways of closing give four rounds for each user. All are
        // needed because the form's rules for the missing standard form run on opening and could
        // leave the row looking changed.
        for (const QString& forma : {u"null"_s, u"'B'"_s})
            for (const bool barraDeTitulo : {false, true}) {
                SCOPED_TRACE(u"%1, forma %2, %3"_s
                                 .arg(administrador ? u"administrador"_s : u"comprador"_s, forma,
                                      barraDeTitulo ? u"title bar"_s : u"Sair"_s)
                                 .toStdString());
                // The row is put back before every round, and the hash is taken after that, so
                // rounds do not depend on each other.
                db.exec(u"update korva_ven.produto set permite_pedido_sem_leitor = 0, forma_expedicao_padrao = %1"
                        " where sequencial_produto = 9100"_s.arg(forma));
                const QString antes = guardado();
                QStringList perguntas;
                comMaterial(123, [&] {
                    form->PageControl1->SetActivePage(form->TS_Produtos);
                    modifica(9100, [&](TF_Material_Detalhe_Produto& p) {
                        // Earlier texts are dropped so that `perguntas` holds only what the
                        // closing itself asks.
                        dialogs.clear();
                        dialogs.push(ui::mrNo); // used only when the form asks
                        // `close()` is the window's own closing, the path the title bar takes,
                        // while the other branch goes through the button.
                        if (barraDeTitulo) p.close();
                        else click(p.B_Sair);
                        perguntas = dialogs.texts();
                        // Also drops the unused "no", which would otherwise wait for some later
                        // question.
                        dialogs.clear();
                    });
                });
                EXPECT_EQ(perguntas, QStringList{});
                EXPECT_EQ(guardado(), antes);
            }
        QStringList perguntas;
        comMaterial(123, [&] {
            form->PageControl1->SetActivePage(form->TS_Produtos);
            // The counterpart of the silent rounds: with one real change the question must still
            // come, or those rounds would also pass with a form that does not ask at all.
            modifica(9100, [&](TF_Material_Detalhe_Produto& p) {
                poe(p, p.Controle(u"DBEdit8"_s), u"PICANHA EXTRA"_s);
                dialogs.clear();
                dialogs.push(ui::mrNo);
                click(p.B_Sair);
                perguntas = dialogs.texts();
                dialogs.clear();
            });
        });
        EXPECT_EQ(perguntas, QStringList{u"Dados alterados. Deseja gravar o registro?"_s}) << administrador;
        // The answer was "no", so the typed description must not have reached the table.
        EXPECT_EQ(coluna(9100, u"descricao"_s), u"PICANHA"_s);
    }
    EXPECT_EQ(errors, QStringList{});
}

// Runs a table of small cases on product 9100. Each case opens the form anew, acts, compares the
// exact messages, looks at the result and cancels, so the cases do not build on one another and
// can be read or added to singly.
TEST_F(ProdutoFormularioTest, TheFieldRulesOfThePagesEnableClearAndRefuseAsTheRowSays)
{
    produtosGuardados();
    permiteTaras();
    // Each row makes one rule apply. Group R0 is inactive; chamber 9 has its address in warehouse
    // 20, not in the material's 10; address 6 is in the right chamber and warehouse but inactive.
    // The active label blocks manual movement, the family composition blocks unticking "Rendimento
    // Composto", and being a component of 9102 blocks counting by label.
    db.exec(u"insert into korva_pcp.grupo values (1, 'R1', 'Traseiro', 1), (2, 'R0', 'Antigo', 0);"
            "insert into korva_mat.camara (id_camara, codigo_camara, descricao) values (1, 7, 'Câmara 7'), (2, 9, 'Câmara 9');"
            "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (20, 'OUTRO', 1);"
            "insert into korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, busca, id_camara, ativo)"
            " values (1, 'Rua A', 10, 5, 1, 1), (2, 'Rua Velha', 10, 6, 1, 0), (3, 'Rua Longe', 20, 8, 2, 1);"
            "insert into korva_pcp.familia_composicao_produto values (1, 9100);"
            "insert into korva.etiqueta (id_etiqueta, sequencial_produto, codigo_almoxarifado, tipo) values (1, 9100, 10, 'E');"
            "insert into korva_ven.composicao (sequencial_composicao, sequencial_produto, sequencial_produto_filho, quantidade, percentual_peso)"
            " values (1, 9102, 9100, 1, 50);"
            "update korva_ven.produto set tipo_peca = 3, tipo_classificacao = 'CCO', apuracao_quantidade_expedida = 1,"
            " quantidade_embalagem = 4, rendimento_composto = 1 where sequencial_produto = 9100"_s);
    using F = TF_Material_Detalhe_Produto;
    const auto texto = [](F& p, const char* c) { return Campo(p.Q_Produto, c).AsString(); };
    // The messages are compared after `acao` and before `confere`. A `confere` may go on typing to
    // try the opposite state, but questions raised there are not compared.
    const struct {
        const char* nome;
        std::function<void(TF_Material_Detalhe_Produto&)> acao;
        QStringList mensagens;
        std::function<void(TF_Material_Detalhe_Produto&)> confere;
    } casos[] = {
        {"classificação sem IPI", [](F& p) {
             // Set to 1 first, so that the 0 expected afterwards is the work of classification 102
             // and not the row's earlier value.
             Campo(p.Q_Produto, "DESTACA_IPI_BASE_CALCULO_ICMS").SetAsInteger(1);
             poe(p, p.Controle(u"DBEdit16"_s), u"102"_s);
         }, {}, [&](F& p) {
             EXPECT_EQ(texto(p, "DESTACA_IPI_BASE_CALCULO_ICMS"), u"0"_s);
             EXPECT_FALSE(p.PanelDestacaIpi->isVisibleTo(&p));
             // 102's own NCM, which shows that the other fields of the classification were filled
             // in from its code.
             EXPECT_EQ(texto(p, "CODIGO_NCM"), u"02032900"_s);
         }},
        {"classificação com IPI", [](F& p) { poe(p, p.Controle(u"DBEdit16"_s), u"101"_s); }, {},
         [](F& p) { EXPECT_TRUE(p.PanelDestacaIpi->isVisibleTo(&p)); }},
        {"retenção", [](F& p) { poe(p, p.Controle(u"CB_SubstituicaoRetencao"_s), u"1"_s); }, {}, [](F& p) {
             EXPECT_TRUE(p.Controle(u"DBEditAliquotaRetencao"_s)->isVisibleTo(&p));
             poe(p, p.Controle(u"CB_SubstituicaoRetencao"_s), u"0"_s);
             EXPECT_FALSE(p.Controle(u"DBEditAliquotaRetencao"_s)->isVisibleTo(&p));
             // The control's suffix has to disappear together with it.
             EXPECT_FALSE(p.Controle(u"suf_DBEditAliquotaRetencao"_s)->isVisibleTo(&p));
         }},
        {"peso padrão variável", [](F& p) {
             // The order counts: the type of standard weight opens once the box is ticked, and the
             // variation limits once the type is variable. `confere` then goes back the same way
             // and sees each level close.
             poe(p, p.Controle(u"CB_PermitePesoPadrao"_s), u"1"_s);
             poe(p, p.Controle(u"RG_TipoPesoPadrao"_s), u"1"_s);
         }, {}, [](F& p) {
             EXPECT_TRUE(p.Controle(u"DBEditVariacaoMinima"_s)->isEnabled());
             poe(p, p.Controle(u"RG_TipoPesoPadrao"_s), u"0"_s);
             EXPECT_FALSE(p.Controle(u"DBEditVariacaoMaxima"_s)->isEnabled());
             poe(p, p.Controle(u"CB_PermitePesoPadrao"_s), u"0"_s);
             EXPECT_FALSE(p.Controle(u"RG_TipoPesoPadrao"_s)->isEnabled());
         }},
        {"faixa de peso", [](F& p) { poe(p, p.Controle(u"CB_ValidarFaixaPeso"_s), u"1"_s); }, {}, [](F& p) {
             EXPECT_TRUE(p.Controle(u"DBEditPesoMaximo"_s)->isEnabled());
             EXPECT_TRUE(p.Controle(u"RG_TipoLimitePeso"_s)->isEnabled());
         }},
        {"gancheira", [](F& p) { poe(p, p.Controle(u"CB_Gancheira"_s), u"1"_s); }, {}, [&](F& p) {
             EXPECT_EQ(texto(p, "UTILIZA_GANCHEIRA"), u"1"_s);
             EXPECT_TRUE(p.Controle(u"DBEditTaraGancheira"_s)->isEnabled());
         }},
        {"família de rendimento inativa", [](F& p) { poe(p, p.Controle(u"DBEdit37"_s), u"R0"_s); },
         {u"Atenção! Família Rendimento Inativa no sistema!"_s}, [&](F& p) {
             // The two texts are joined, so the result is empty only if both the code and the id
             // were cleared.
             EXPECT_EQ(texto(p, "CODIGO_GRUPO_RENDIMENTO") + texto(p, "ID_GRUPO"), QString());
             EXPECT_TRUE(p.Controle(u"DBEdit37"_s)->hasFocus());
         }},
        {"família de rendimento não cadastrada", [](F& p) { poe(p, p.Controle(u"DBEdit37"_s), u"R9"_s); },
         {u"Atenção! Família Rendimento Inativa no sistema!"_s}, [&](F& p) { EXPECT_EQ(texto(p, "CODIGO_GRUPO_RENDIMENTO"), QString()); }},
        {"família de rendimento ativa", [](F& p) { poe(p, p.Controle(u"DBEdit37"_s), u"R1"_s); }, {},
         [&](F& p) { EXPECT_EQ(texto(p, "ID_GRUPO") + texto(p, "DESCRICAO_GRUPO_RENDIMENTO"), u"1Traseiro"_s); }},
        {"rendimento composto cadastrado, duas vezes", [](F& p) {
             poe(p, p.Controle(u"CB_RendimentoComposto"_s), u"0"_s);
             // The refusal ticks the box again, so this second call finds it ticked and clicks
             // once more. The message must therefore come twice; a box left unticked on screen
             // would give it once.
             poe(p, p.Controle(u"CB_RendimentoComposto"_s), u"0"_s);
         }, {u"Este Produto possui \"Rendimento Composto\" cadastrado nos parâmetros de Rendimentos.\rExclua a composição de rendimento "
             "para poder desmarcá-lo!"_s, u"Este Produto possui \"Rendimento Composto\" cadastrado nos parâmetros de Rendimentos.\rExclua a "
             "composição de rendimento para poder desmarcá-lo!"_s},
         [&](F& p) {
             // Row and box are checked separately, because a refused change could be put right in
             // one and not in the other.
             EXPECT_EQ(texto(p, "RENDIMENTO_COMPOSTO"), u"1"_s);
             EXPECT_TRUE(p.get<ui::DBCheckBox>("CB_RendimentoComposto")->isChecked());
         }},
        {"apuração por etiqueta de um componente", [](F& p) { poe(p, p.Controle(u"RG_ApuracaoEstoque"_s), u"0"_s); },
         {u"Este Produto possui \"Composição Produto\" cadastrada. Para Apurar Expedição \"Por etiquetas\" lidas o produto não deve fazer "
          "parte de nenhuma composição."_s},
         [&](F& p) { EXPECT_EQ(texto(p, "APURACAO_QUANTIDADE_EXPEDIDA"), u"1"_s); }},
        {"movimentação manual com etiquetas ativas", [](F& p) { poe(p, p.Controle(u"DBLookupMovimentacao"_s), u"0"_s); },
         {u"Não foi possível alterar o tipo de movimentação da produção para \"Manual\" pois existem etiquetas ativas no "
          "estoque(Almoxarifado 10). Efetue um inventário para que as etiquetas sejam canceladas e então proceda com a alteração!"_s},
         [&](F& p) {
             EXPECT_EQ(texto(p, "MOVIMENTACAO_PRODUCAO"), u"A"_s);
             // The form of movement stays open, as it belongs to the automatic movement that was
             // kept.
             EXPECT_TRUE(p.Controle(u"RG_FormaMovimentacao"_s)->isEnabled());
         }},
        {"câmara e endereço fechados sem endereçamento", [](F& p) {
             // Addressing is off in the stored product, so the chamber starts closed; ticking the
             // box must open it for the steps that follow.
             EXPECT_FALSE(p.Controle(u"edtCamara"_s)->isEnabled());
             poe(p, p.Controle(u"CB_EnderecarAutomaticamente"_s), u"1"_s);
             poe(p, p.Controle(u"edtCamara"_s), u"7"_s);
             poe(p, p.Controle(u"edtEnderecoAlmoxarifado"_s), u"5"_s);
         }, {}, [&](F& p) {
             // Chamber code 7 brings its description, and search code 5 becomes address id 1.
             EXPECT_EQ(texto(p, "DESCRICAO_CAMARA") + u"|"_s + texto(p, "ID_ENDERECO_ALMOXARIFADO"), u"Câmara 7|1"_s);
             poe(p, p.Controle(u"CB_EnderecarAutomaticamente"_s), u"0"_s);
             // Turning addressing off has to empty chamber and address as well as close them, so
             // that no place stays stored for a product that is not addressed.
             EXPECT_EQ(texto(p, "CODIGO_CAMARA") + texto(p, "ID_ENDERECO_ALMOXARIFADO") + texto(p, "CODIGO_ENDERECO"), QString());
             EXPECT_FALSE(p.Controle(u"edtEnderecoAlmoxarifado"_s)->isEnabled());
         }},
        {"câmara de outro almoxarifado", [](F& p) {
             poe(p, p.Controle(u"CB_EnderecarAutomaticamente"_s), u"1"_s);
             // The chamber exists, so the refusal comes from its warehouse: its one address is in
             // 20, while material 123 has 10.
             poe(p, p.Controle(u"edtCamara"_s), u"9"_s);
         }, {u"Câmara não localizada para o almoxarifado padrão!"_s},
         [&](F& p) { EXPECT_EQ(texto(p, "CODIGO_CAMARA"), QString()); }},
        {"endereço sem câmara", [](F& p) {
             poe(p, p.Controle(u"CB_EnderecarAutomaticamente"_s), u"1"_s);
             poe(p, p.Controle(u"edtEnderecoAlmoxarifado"_s), u"5"_s);
         }, {u"Atenção! É necessário informar a Câmara!"_s}, [](F&) {}},
        {"endereço inativo", [](F& p) {
             poe(p, p.Controle(u"CB_EnderecarAutomaticamente"_s), u"1"_s);
             poe(p, p.Controle(u"edtCamara"_s), u"7"_s);
             // Chamber and warehouse both fit this address, which leaves its inactive state as the
             // reason for the refusal.
             poe(p, p.Controle(u"edtEnderecoAlmoxarifado"_s), u"6"_s);
         }, {u"Endereço não cadastrado no Sistema ou não pertence ao Almoxarifado cadastrado no Material, ou não está ativo! Verifique!"_s},
         [&](F& p) { EXPECT_EQ(texto(p, "CODIGO_ENDERECO") + texto(p, "ID_ENDERECO_ALMOXARIFADO"), QString()); }},
        {"pesquisa de endereço sem câmara", [](F& p) {
             poe(p, p.Controle(u"CB_EnderecarAutomaticamente"_s), u"1"_s);
             click(p.Controle(u"b_edtEnderecoAlmoxarifado"_s));
         }, {u"Atenção! Informe uma Câmara!"_s}, [](F&) {}},
    };
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        for (const auto& c : casos) {
            modifica(9100, [&](TF_Material_Detalhe_Produto& p) {
                // Drops what opening the form and the previous case left, so the messages belong
                // to this case alone.
                dialogs.clear();
                c.acao(p);
                EXPECT_EQ(dialogs.texts(), c.mensagens) << c.nome;
                c.confere(p);
                // The edits are dropped before leaving, so product 9100 is unchanged for the next
                // case. The "no" is there in case the form asks all the same.
                p.Q_Produto.Cancel();
                dialogs.push(ui::mrNo);
                click(p.B_Sair);
                EXPECT_FALSE(p.isVisible()) << c.nome;
            });
        }
    });
    EXPECT_EQ(errors, QStringList{});
}

// Looks at a new product first and a stored one afterwards, in the same material form. The two
// differ in what leaving the sales unit asks, and the session's user has no staff row, since
// `permiteTaras` is not called here.
TEST_F(ProdutoFormularioTest, ANewProductMayTakeTheSalesUnitForTheInvoiceAndTaresAreForAllowedUsersOnly)
{
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        noProduto([&](TF_Material_Detalhe_Produto& p) {
            dialogs.clear();
            // Leaving the sales unit equal to the print unit asks nothing.
            Campo(p.Q_Produto, "CODIGO_UNIDADE_PESO").SetAsString(u"KG"_s);
            poe(p, p.Controle(u"DBEdit17"_s), u"KG"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            // The opposite answer to the one in the long insert test: accepting must copy the
            // sales unit CX over the print unit, which had been KG.
            dialogs.push(ui::mrOk);
            poe(p, p.Controle(u"DBEdit17"_s), u"CX"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Igualar \"Unidade Venda\" e \"Unidade Impressão Nota\" ?"_s});
            EXPECT_EQ(Campo(p.Q_Produto, "CODIGO_UNIDADE_MEDIDA").AsString() + Campo(p.Q_Produto, "CODIGO_UNIDADE_PESO").AsString(),
                      u"CXCX"_s);
            // The piece type belongs to "Tendal" alone.
            poe(p, p.Controle(u"RG_TipoClassificacao"_s), u"0"_s);
            // Asserted, since choosing a piece type in a closed list would make the next checks
            // meaningless.
            ASSERT_TRUE(p.Controle(u"DBLookupTipoPeca"_s)->isEnabled());
            poe(p, p.Controle(u"DBLookupTipoPeca"_s), u"2"_s);
            // The list counts from 0, so item 2 is the third entry, and '3' is what gets stored.
            EXPECT_EQ(Campo(p.Q_Produto, "TIPO_PECA").AsString(), u"3"_s);
            // Another classification must both clear the piece type and close its list, or the row
            // would keep a type the user can no longer see or change.
            poe(p, p.Controle(u"RG_TipoClassificacao"_s), u"2"_s);
            EXPECT_TRUE(Campo(p.Q_Produto, "TIPO_PECA").IsNull());
            EXPECT_FALSE(p.Controle(u"DBLookupTipoPeca"_s)->isEnabled());
            // The new product is dropped, so the product table is still empty when the stored
            // products are inserted below.
            p.Q_Produto.Cancel();
            click(p.B_Sair);
        });
        click(form->Produtos->Adiciona);
        produtosGuardados();
        // The list was read before those rows existed; it is opened again so that `modifica` can
        // find 9101.
        form->Q_Produto.Close();
        form->Q_Produto.Open();
        // A stored product asks nothing; no staff row: no tare can be changed.
        modifica(9101, [&](TF_Material_Detalhe_Produto& p) {
            dialogs.clear();
            // The unit really changes here, from CX to UN, so the silence is due to the product
            // being stored and not to equal units.
            poe(p, p.Controle(u"DBEdit17"_s), u"UN"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            EXPECT_EQ(p.V_PERMITE_ALTERAR_TARA_PRODUTO, 0);
            for (const char* c : {"DBEditEmbalagemIndividual", "DBEditEmbalagemColetiva", "DBEdit7", "DBEditTaraCarretilha",
                                  "DBEditTaraGancheira", "CB_Gancheira"})
                EXPECT_TRUE(dynamic_cast<ui::DataAware*>(p.Controle(QString::fromLatin1(c)))->ReadOnly()) << c;
            EXPECT_FALSE(p.Controle(u"b_DBEdit7"_s)->isEnabled());
            // Without a default warehouse the chamber search warns and opens nothing.
            Campo(form->Q_Material, "CODIGO_ALMOXARIFADO").Clear();
            // Writing the field directly does not go through the box, so the rule that opens the
            // chamber is called by hand. Without it the chamber would still be closed and F3 would
            // not reach it.
            Campo(p.Q_Produto, "ENDERECAR_AUTOMATICAMENTE").SetAsInteger(1);
            p.RegraEnderecamento();
            p.FocaCampo(u"CODIGO_CAMARA"_s);
            QTest::keyClick(p.Controle(u"edtCamara"_s), Qt::Key_F3);
            // No step was queued for another form, so the warning alone has to end the search.
            EXPECT_EQ(dialogs.texts(), QStringList{u"É necessário informar o Almoxarifado Padrâo!"_s});
            p.Q_Produto.Cancel();
            click(p.B_Sair);
        });
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ProdutoFormularioTest, TheRegisterButtonsOpenTheirRegistersAndTheConservationListIsReadAgain)
{
    produtosGuardados();
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        modifica(9100, [&](TF_Material_Detalhe_Produto& p) {
            // An existing product's print unit is closed; no tare right: no packaging register.
            EXPECT_FALSE(p.Controle(u"b_cad_unidade"_s)->isEnabled());
            EXPECT_FALSE(p.Controle(u"SpeedButton2"_s)->isEnabled());
            const struct {
                // The button, the register it must open, and the field that must hold the focus
                // meanwhile; a null field means the focus is not checked.
                const char* botao;
                const char* registro;
                const char* foco;
            } casos[] = {{"b_cad_linha", "F_Linha", "DBEdit23"},
                         {"b_cad_und", "F_Unidade_Medida", "DBEdit17"},
                         {"B_CAD_CLASSIFICACAO", "F_Classificacao_Fiscal", "DBEdit16"},
                         {"b_cad_icms", "F_Grupo_Icms", "dbGrpICMS"},
                         {"SpeedButton8", "F_Tipo_Conservacao", nullptr}};
            for (const auto& c : casos) {
                QString aberto;
                bool focado = false;
                ui::ModalDriver::push([&](ui::Form& r) {
                    aberto = r.objectName();
                    // Asks the product form for its own focused control, which Qt keeps even while
                    // the register is the active window.
                    focado = !c.foco || p.focusWidget() == p.Controle(QString::fromLatin1(c.foco));
                    // A third conservation type is added while the register is open. The fixture
                    // has two, so the count of 3 further down shows that the list was read again
                    // after closing.
                    if (!c.foco) db.exec(u"insert into korva_ven.tipo_conservacao values (3, 'Seco')"_s);
                    r.Close();
                });
                p.FocaCampo(dynamic_cast<ui::DataAware*>(p.Controle(QString::fromLatin1(c.foco ? c.foco : "DBLookupTipoConservacao")))->DataField());
                // The focus is moved away on purpose after the field's page has been shown, so
                // finding it on the expected control is the work of the button.
                p.Controle(u"DBEdit1"_s)->setFocus(Qt::OtherFocusReason);
                click(p.Controle(QString::fromLatin1(c.botao)));
                EXPECT_EQ(aberto, QString::fromLatin1(c.registro)) << c.botao;
                EXPECT_TRUE(focado) << c.botao;
            }
            EXPECT_EQ(p.Q_Tipo_Conservacao.RecordCount(), 3);
            p.Q_Produto.Cancel();
            click(p.B_Sair);
        });
    });
    EXPECT_EQ(errors, QStringList{});
}

} // namespace

// The technical sheet's document: "+" offers PDF files and writes the sheet at
// once, the label opens a private copy, "-" takes it from every product of
// the sheet; a file that is gone is refused.
TEST_F(ProdutoFormularioTest, TheSheetsDocumentIsAttachedOpenedFromAPrivateCopyAndRemovedForAllItsProducts)
{
    produtosGuardados();
    registros();
    // Two products share sheet 1, which lets the test attach the document through one and remove
    // it through the other.
    db.exec(u"update korva_ven.produto set id_ficha_tecnica = 1 where sequencial_produto in (9100, 9101)"_s);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(u"ficha picanha.pdf"_s);
    {
        // The inner block closes the file, so its content is on disk before the form reads it.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 ficha");
    }
    QStringList abertos;
    QByteArray lido;
    // Stands in for the program that would open the document. It notes the path and reads the
    // content at the moment of the call, so the check does not depend on the copy still existing
    // later. The previous opener is kept to be put back.
    const auto anterior = platform::docs::DefineAbridor([&](const QString& caminho) {
        abertos << caminho;
        QFile f(caminho);
        if (f.open(QIODevice::ReadOnly)) lido = f.readAll();
        return true;
    });
    // A null path and an empty one both read as '<nulo>', so "no document" has a single form in
    // the checks.
    const auto caminho = [&] { return linha(u"select coalesce(nullif(caminho_documento, ''), '<nulo>') from korva_pcp.ficha_tecnica where id_ficha_tecnica = 1"_s); };
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        modifica(9100, [&](TF_Material_Detalhe_Produto& p) {
            EXPECT_EQ(p.lbl_Documento->Caption(), u"Nenhum"_s);
            dialogs.clear();
            // The file dialog is accepted with a path that was never created, which leads to the
            // second call, the message. The stored path must stay as it was.
            dialogs.push(ui::mrOk, pasta.filePath(u"sumiu.pdf"_s));
            click(p.btnAdicDocumento);
            ASSERT_EQ(dialogs.calls().size(), 2);
            // The file dialog lists PDF files (a filter the dialog understands).
            EXPECT_EQ(dialogs.calls()[0].value, u"SomentePDF (*.pdf)"_s);
            EXPECT_EQ(dialogs.calls()[1].text, u"O arquivo não foi encontrado!"_s);
            EXPECT_EQ(caminho(), u"<nulo>"_s);
            dialogs.push(ui::mrOk, pdf);
            click(p.btnAdicDocumento);
            // Read straight after the click, with the product form still open: the path does not
            // wait for the product's save.
            EXPECT_EQ(caminho(), pdf);
            EXPECT_EQ(p.lbl_Documento->Caption(), u"ficha picanha.pdf"_s);
            p.lbl_Documento->OnClick(p.lbl_Documento);
            // The product is left without saving, and yet the second product shows the document,
            // because it belongs to the sheet.
            dialogs.push(ui::mrNo);
            click(p.B_Sair);
        });
    });
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        modifica(9101, [&](TF_Material_Detalhe_Produto& p) {
            // The other product of the sheet shows it, and loses it with "-".
            EXPECT_EQ(p.lbl_Documento->Caption(), u"ficha picanha.pdf"_s);
            click(p.btnExcDocumento);
            EXPECT_EQ(p.lbl_Documento->Caption(), u"Nenhum"_s);
            dialogs.push(ui::mrNo);
            click(p.B_Sair);
        });
    });
    // Restored before the assertion below, which could end the test early and leave an opener that
    // refers to local variables.
    platform::docs::DefineAbridor(anterior);
    ASSERT_EQ(abertos.size(), 1);
    // The opened path lies in the application's own document folder, not where the user's file is,
    // while the content must be the same.
    EXPECT_TRUE(abertos[0].startsWith(platform::docs::Documentos::Pasta())) << abertos[0].toStdString();
    EXPECT_EQ(lido, QByteArray("%PDF-1.4 ficha"));
    EXPECT_EQ(caminho(), u"<nulo>"_s);
    EXPECT_EQ(errors, QStringList{});
}

// A chamber code typed into a stored product, and the product form closed
// before the code's exit ran ("&Sair" or the title bar): the close asks; "Sim"
// stores the id of the chamber typed, "Não" leaves the one it had.
TEST_F(ProdutoFormularioTest, AChamberTypedAndClosedBeforeItsExitAsksYesStoresItsIdNoLeavesTheOldOne)
{
    // Gives the two chambers: code 7 is id 1, the one stored, and code 8 is id 2, the one typed.
    registros();
    produtosGuardados();
    for (const bool barraDeTitulo : {false, true})
        for (const int resposta : {ui::mrYes, ui::mrNo}) {
            SCOPED_TRACE(std::string(barraDeTitulo ? "title bar" : "Sair") + (resposta == ui::mrYes ? ", Sim" : ", Não"));
            // Set again in every round, since a round answered with "Sim" leaves id 2 behind.
            // Addressing has to be on, or the chamber would be closed.
            db.exec(u"update korva_ven.produto set enderecar_automaticamente = 1, id_camara = 1 where sequencial_produto = 9101"_s);
            QStringList perguntas;
            comMaterial(123, [&] {
                form->PageControl1->SetActivePage(form->TS_Produtos);
                modifica(9101, [&](TF_Material_Detalhe_Produto& p) {
                    QWidget* e = p.Controle(u"edtCamara"_s);
                    ASSERT_NE(e, nullptr);
                    p.FocaCampo(u"CODIGO_CAMARA"_s);
                    ASSERT_TRUE(e->isEnabled());
                    // Typed without leaving the control, so when the close begins the code has not
                    // yet been turned into an id. That work falls to the closing.
                    type(e, u"8"_s);
                    dialogs.clear();
                    dialogs.push(resposta);
                    if (barraDeTitulo) p.close();
                    else click(p.B_Sair);
                    perguntas = dialogs.texts();
                    dialogs.clear();
                    // Reached when the save was refused and the form stayed open. It is closed
                    // with "no", so the round can end and report its failure.
                    if (p.isVisible()) {
                        dialogs.push(ui::mrNo);
                        p.Close();
                    }
                });
            });
            // `value(0)` gives an empty text when nothing was asked, so that case fails the
            // comparison instead of reading past the list.
            EXPECT_EQ(perguntas.value(0), u"Dados alterados. Deseja gravar o registro?"_s) << perguntas.join(u" | "_s).toStdString();
            // "Sim" must store 2, the id of code 8, and not the old id or the code itself; "Não"
            // must leave 1.
            EXPECT_EQ(coluna(9101, u"id_camara"_s), resposta == ui::mrYes ? u"2"_s : u"1"_s) << perguntas.join(u" | "_s).toStdString();
            EXPECT_EQ(errors, QStringList{});
            // Cleared so that an error in one round is reported there and not again in those that
            // follow.
            errors.clear();
        }
}
