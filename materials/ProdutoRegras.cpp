/*
 * Carries the data rules of a sales product: which columns are written, what a new product starts
 * with, what a post must satisfy and what follows it. ProdutosMaterial attaches itself to the
 * caller's product query, so control arrives through dataset events: opening sets formats,
 * inserting copies from the material, BeforePost derives links and refuses bad values by raising
 * Abort, and AfterPost hands columns on to sibling products and the material. The material
 * dataset, validar_ and almoxarifado_ are shared with the owner by reference, and descricaoMudou_
 * carries one fact from BeforePost to AfterPost.
 */
#include "materials/ProdutoRegras.h"

#include "materials/ProdutoCodigo.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace korva::materials {

namespace ui = korva::platform::ui;
using db::ColunaGravada;
using db::TipoColuna;
using framework::Campo;
using framework::Editando;

namespace {

const QString kAdvertencia = u".:: Advertência ::."_s;
// The table and key shared by the write commands of Upd_Produto and the sibling update, so both
// address rows by SEQUENCIAL_PRODUTO.
const db::TabelaGravada kTabela{.tag = u"/*PRG# 1733*/"_s, .tabela = u"KORVA_VEN.PRODUTO"_s, .chave = u"SEQUENCIAL_PRODUTO"_s};

// Null, empty and all-space values count as blank; a "0" does not. Rules that must also refuse
// zero test the number instead.
bool vazio(const db::Field& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// The rows of a select with its parameters.
std::unique_ptr<db::Query> consulta(const QString& sql, const QList<QPair<QString, QVariant>>& valores = {})
{
    auto q = std::make_unique<db::Query>();
    q->SQL().SetText(sql);
    for (const auto& [nome, valor] : valores) q->ParamByName(nome).SetValue(valor);
    q->Open();
    return q;
}

// An invalid QVariant means no row was found, which is why callers use isValid() as an existence
// test, often with SELECT 1. A row whose column is null still counts as found, so a caller that
// needs a real value has to check isNull() as well.
QVariant primeiro(const QString& sql, const QList<QPair<QString, QVariant>>& valores = {})
{
    auto q = consulta(sql, valores);
    return q->IsEmpty() ? QVariant() : q->Fields(0).Value();
}

} // namespace

// Upd_Produto's commands are built from this list, so a product column missing here is not saved
// by it, however it is set on the dataset.
const std::vector<ColunaGravada>& ColunasProduto()
{
    using T = TipoColuna;
    // Built once, on the first call, and handed out by reference afterwards; callers that need
    // more columns copy it, as the ProdutosMaterial constructor does.
    static const std::vector<ColunaGravada> colunas = [] {
        const QStringList nomes =
            u"SEQUENCIAL_PRODUTO CODIGO_PRODUTO SEQUENCIAL_LINHA CLASSIFICACAO_FISCAL CODIGO_UNIDADE_MEDIDA ALIQUOTA_ICMS PESO_BRUTO "
            "PESO_LIQUIDO ESPECIE_VOLUME MARCA DESCRICAO SEQUENCIAL_GRUPO_ICMS DESCRICAO_FATURAMENTO CODIGO_SITUACAO_TRIBUTARIA TIPO "
            "DESCRICAO_EXPORTACAO SIF QUANTIDADE_CAIXA QUANTIDADE_CAIXA_PALLET SITUACAO USUARIO_APROVACAO DIAS_VALIDADE DIAS_INCUBACAO "
            "CODIGO_ALMOXARIFADO CODIGO_MATERIAL CODIGO_UNIDADE_PESO ROMANEIO_COMPOSICAO ID_TAMANHO EMBALAGEM VOLUME CODIGO_BARRA "
            "PADRAO_CODIGO_BARRA SUBSTITUICAO_PIS_COFINS METODO_CONVERSAO_UNIDADE ID_EMBALAGEM ID_CLASSIFICACAO_FISCAL "
            "SUBSTITUICAO_RETENCAO VALOR_UNITARIO_RETENCAO ALIQUOTA_RETENCAO DESCONTA_DIFERENCA_ICMS EMBALAGEM_INDIVIDUAL "
            "EMBALAGEM_COLETIVA REGISTRO_ROTULO DESCRICAO_MINISTERIO CONVERTE_CAIXA QUANTIDADE_EMBALAGEM TEMPO_INCUBACAO "
            "DESCRICAO_CERTIFICADO NBM TIPO_FRETE COMESTIVEL CREDITO_PRESUMIDO OBSERVACAO TIPO_CLASSIFICACAO DESCRICAO_ETIQUETA "
            "UTILIZA_PAGAMENTO_ICMS ID_TIPO_CONSERVACAO SEXO PERMITE_CARREGAR_PRODUCAO_DIA REGISTRO_MINISTERIO CODIGO_TIPO_EMBALAGEM "
            "ID_GRUPO TARA_PRODUCAO PRINCIPAL QUANTIDADE_MINIMA_PECAS QUANTIDADE_MAXIMA_PECAS NATUREZA CODIGO_INAC RENDIMENTO_PADRAO "
            "PERMITE_PESO_PADRAO HAM EMITIR_ETIQUETA UNIDADE_MEDIDA_INDEA CODIGO_EMBALAGEM_INDEA ID_FICHA_TECNICA ID_INSPECAO_FEDERAL "
            "DESTACA_IPI_BASE_CALCULO_ICMS PERMITE_PEDIDO_SEM_LEITOR MOVIMENTACAO_PRODUCAO TIPO_UNIDADE_EXPEDICAO TARA_CARRETILHA "
            "TARA_GANCHEIRA APURACAO_QUANTIDADE_EXPEDIDA RENDIMENTO_COMPOSTO FATOR_RASTREABILIDADE_DESOSSA UTILIZA_GANCHEIRA "
            "VALIDA_PRODUCAO_PESO_PADRAO VARIACAO_PESO_PADRAO_MINIMO VARIACAO_PESO_PADRAO_MAXIMO PERCENTUAL_LIMITE_PESO TIPO_PESO_PADRAO "
            "CPE LIMITE_PESO_MINIMO LIMITE_PESO_MAXIMO PERTENCE_VARIAS_FAMILIAS FORMA_EXPEDICAO_PADRAO EXIGE_EXPEDIR_TODAS_ETIQUETAS "
            "MULTIPLAS_ETQ_EXPEDICAO IMPRIMIR_ETIQUETA_PRODUCAO EPDV_QUANTIDADE_SECUNDARIA ID_LAYOUT_ETQ_INTERNA FORMA_MOVIMENTACAO "
            "TIPO_PECA INF_PESO_BRUTO_FECHA_ROMANEIO ENDERECAR_AUTOMATICAMENTE ID_CAMARA ID_ENDERECO_ALMOXARIFADO TARA_VARA "
            "VALIDAR_LIMITE_PESO TIPO_LIMITE_PESO PESO_EXPED_MINIMO PESO_EXPED_MAXIMO UTILIZA_RECIPIENTE_INDUSTRIAL INGREDIENTES "
            "EXIGE_ETIQUETA_INTERNA CODIGO_GRUPO TIPO_LINHA ID_CATEGORIA_SIF UTILIZA_ATUALIZACAO_ETQ_RECP TARA_BALANCIM "
            "UTILIZA_PRE_PESAGEM CALCULA_VALIDADE_SOBRE UTILIZA_ETQ_PESO_PREFIXO2"_s.split(u' ');
        const QStringList textos =
            u"CODIGO_PRODUTO CLASSIFICACAO_FISCAL CODIGO_UNIDADE_MEDIDA ESPECIE_VOLUME MARCA DESCRICAO DESCRICAO_FATURAMENTO "
            "CODIGO_SITUACAO_TRIBUTARIA TIPO DESCRICAO_EXPORTACAO SIF SITUACAO USUARIO_APROVACAO CODIGO_UNIDADE_PESO EMBALAGEM "
            "CODIGO_BARRA PADRAO_CODIGO_BARRA METODO_CONVERSAO_UNIDADE REGISTRO_ROTULO DESCRICAO_MINISTERIO CONVERTE_CAIXA "
            "DESCRICAO_CERTIFICADO NBM TIPO_FRETE OBSERVACAO TIPO_CLASSIFICACAO DESCRICAO_ETIQUETA SEXO REGISTRO_MINISTERIO NATUREZA "
            "CODIGO_INAC HAM UNIDADE_MEDIDA_INDEA CODIGO_EMBALAGEM_INDEA MOVIMENTACAO_PRODUCAO TIPO_UNIDADE_EXPEDICAO TIPO_PESO_PADRAO "
            "CPE FORMA_EXPEDICAO_PADRAO FORMA_MOVIMENTACAO TIPO_LIMITE_PESO INGREDIENTES CALCULA_VALIDADE_SOBRE"_s.split(u' ');
        const QStringList inteiros =
            u"SEQUENCIAL_PRODUTO SEQUENCIAL_LINHA SEQUENCIAL_GRUPO_ICMS CODIGO_ALMOXARIFADO CODIGO_MATERIAL ID_TAMANHO ID_EMBALAGEM "
            "ID_CLASSIFICACAO_FISCAL ID_TIPO_CONSERVACAO CODIGO_TIPO_EMBALAGEM ID_GRUPO PRINCIPAL ID_FICHA_TECNICA ID_INSPECAO_FEDERAL "
            "ID_LAYOUT_ETQ_INTERNA ID_CAMARA ID_ENDERECO_ALMOXARIFADO CODIGO_GRUPO ID_CATEGORIA_SIF"_s.split(u' ');
        std::vector<ColunaGravada> v;
        for (const QString& n : nomes) {
            // Text is tried first, then integer, and a name in neither list becomes a number:
            // CODIGO_PRODUTO is text, CODIGO_MATERIAL an integer, PESO_BRUTO a number. A new text
            // column therefore has to be added to textos as well as to nomes.
            ColunaGravada c{n, textos.contains(n) ? T::Texto : inteiros.contains(n) ? T::Inteiro : T::Numero};
            if (n == "DESCRICAO"_L1) c.regra = {.campo = u"DESCRICAO_PRODUTO"_s, .soInsercao = true};
            if (n == "ALIQUOTA_ICMS"_L1 || n == "DIAS_VALIDADE"_L1 || n == "DIAS_INCUBACAO"_L1) c.regra.nuloZero = true;
            // Every save puts the product back to situation 0 with no approving user.
            if (n == "SITUACAO"_L1 || n == "USUARIO_APROVACAO"_L1) c.regra.constante = u"'0'"_s;
            v.push_back(c);
        }
        return v;
    }();
    return colunas;
}

// The columns a product in the main unit passes to its siblings. The list is used twice, to build
// the update command and to fill its parameters in aposGravar, so each name must also be a field
// of Q_Produto.
const QStringList& ColunasHerdadas()
{
    static const QStringList c{u"ALIQUOTA_IPI"_s, u"PESO_BRUTO"_s, u"PESO_LIQUIDO"_s, u"ESPECIE_VOLUME"_s, u"SEQUENCIAL_GRUPO_ICMS"_s,
                               u"ROMANEIO_COMPOSICAO"_s, u"SUBSTITUICAO_RETENCAO"_s, u"VALOR_UNITARIO_RETENCAO"_s,
                               u"ALIQUOTA_RETENCAO"_s, u"VOLUME"_s, u"TRIBUTA_IPI"_s, u"DESTACA_IPI_BASE_CALCULO_ICMS"_s,
                               u"SUBSTITUICAO_PIS_COFINS"_s, u"DESCONTA_DIFERENCA_ICMS"_s, u"PERCENTUAL_LIMITE_PESO"_s,
                               u"ID_CLASSIFICACAO_FISCAL"_s};
    return c;
}

// Groups of fields that share one display format. Only the display is touched, not the stored
// value, and aposAbrir skips a name the open query does not have.
const std::vector<std::pair<QStringList, QString>>& FormatosProduto()
{
    static const std::vector<std::pair<QStringList, QString>> f{
        {{u"peso_bruto"_s, u"peso_liquido"_s, u"PESO_EXPED_MINIMO"_s, u"PESO_EXPED_MAXIMO"_s}, u"#0.000"_s},
        {{u"aliquota_icms"_s, u"aliquota_ipi"_s, u"credito_presumido"_s}, u"##0.00"_s},
        {{u"volume"_s, u"PERCENTUAL_LIMITE_PESO"_s}, u",0.00"_s},
        {{u"TARA_GANCHEIRA"_s}, u",0.0"_s},
        {{u"peso_embalagem"_s, u"embalagem_individual"_s, u"embalagem_coletiva"_s, u"Tara_Producao"_s, u"rendimento_padrao"_s,
          u"TARA_CARRETILHA"_s, u"VARIACAO_PESO_PADRAO_MINIMO"_s, u"VARIACAO_PESO_PADRAO_MAXIMO"_s, u"limite_peso_minimo"_s,
          u"limite_peso_maximo"_s, u"TARA_VARA"_s, u"TARA_BALANCIM"_s},
         u",0.000"_s},
    };
    return f;
}

// Keeps references to the query, the material and the two owner variables, so all four must
// outlive this object. The query is prepared here but not opened; the formats wait for AfterOpen,
// since the fields are looked up on the open query.
ProdutosMaterial::ProdutosMaterial(db::Query& produtos, db::DataSet& material, bool& validar, double& almoxarifado)
    : Q_Produto(produtos), material_(material), validar_(validar), almoxarifado_(almoxarifado)
{
    // The joins are left joins because inspection, category, layout, chamber and address are
    // optional; an inner join would hide products that lack one of them. CODIGO_CAMARA and
    // CODIGO_ENDERECO come from here, and the post turns them back into ids.
    Q_Produto.SQL().SetText(u"SELECT /*PRG# 1733*/ V.*, I.CODIGO_INSPECAO, I.DESCRICAO DESCRICAO_CERTIFICADO_INSPECAO,\n"
                             "       CS.DESCRICAO DESC_CATEGORIA_SIF, LE.DESCRICAO Descricao_Layout_Etq_Interna,\n"
                             "       C.CODIGO_CAMARA, C.DESCRICAO DESCRICAO_CAMARA, E.DESCRICAO DESCRICAO_ENDERECO, E.BUSCA CODIGO_ENDERECO\n"
                             "  FROM KORVA_VEN.V_PRODUTO V\n"
                             "  LEFT JOIN KORVA_PEC.INSPECAO_FEDERAL I ON I.ID_INSPECAO_FEDERAL = V.ID_INSPECAO_FEDERAL\n"
                             "  LEFT JOIN KORVA_VEN.V_CATEGORIA_SIF CS ON CS.ID_CATEGORIA_SIF = V.ID_CATEGORIA_SIF\n"
                             "  LEFT JOIN KORVA_VEN.LAYOUT_EXP LE ON V.ID_LAYOUT_ETQ_INTERNA = LE.ID_LAYOUT_EXP\n"
                             "  LEFT JOIN KORVA_MAT.CAMARA C ON C.ID_CAMARA = V.ID_CAMARA\n"
                             "  LEFT JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = V.ID_ENDERECO_ALMOXARIFADO\n"
                             "  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = V.ID_CLASSIFICACAO_FISCAL\n"
                             " WHERE V.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                             " ORDER BY V.CODIGO_PRODUTO"_s);
    Upd_Produto.Name = u"Upd_Produto"_s;
    db::MontaGravacao(Upd_Produto, kTabela, ColunasProduto());
    // A post only changes the row in memory; the write to the table goes through Upd_Produto when
    // the cached updates are applied. AfterPost therefore runs at the post, not after the row has
    // reached the table.
    Q_Produto.SetCachedUpdates(true);
    Q_Produto.SetUpdateObject(&Upd_Produto);
    Q_AlteraProdutos.Name = u"Q_AlteraProdutos"_s;
    // The IPI columns are not in the written list (the table's defaults fill
    // them); the siblings take them all the same.
    std::vector<ColunaGravada> herdadas = ColunasProduto();
    // Without these two entries the update would name columns that the column list it is built
    // from does not describe.
    herdadas.push_back({u"ALIQUOTA_IPI"_s, TipoColuna::Numero});
    herdadas.push_back({u"TRIBUTA_IPI"_s, TipoColuna::Numero});
    // The command takes one parameter per inherited column, named after it, plus the key;
    // aposGravar fills them by those names.
    Q_AlteraProdutos.SQL().SetText(db::ComandoAlteracao(kTabela, herdadas, ColunasHerdadas()));

    Q_Produto.AfterInsert = [this](db::DataSet&) { aposInserir(); };
    Q_Produto.BeforePost = [this](db::DataSet&) { antesDeGravar(); };
    Q_Produto.AfterPost = [this](db::DataSet&) { aposGravar(); };
    Q_Produto.AfterOpen = [this](db::DataSet&) { aposAbrir(); };
}

// The query belongs to the caller and may live on. Its events hold this, and its update object is
// a member about to be destroyed, so both are detached. The comparison leaves alone an update
// object somebody else has set in the meantime.
ProdutosMaterial::~ProdutosMaterial()
{
    Q_Produto.AfterInsert = nullptr;
    Q_Produto.BeforePost = nullptr;
    Q_Produto.AfterPost = nullptr;
    Q_Produto.AfterOpen = nullptr;
    if (Q_Produto.UpdateObject() == &Upd_Produto) Q_Produto.SetUpdateObject(nullptr);
}

// Read from the material at each call, so the answer follows its current row and unsaved edits.
QString ProdutosMaterial::TipoMaterial() const { return Campo(material_, "TIPO_MATERIAL").AsString(); }
QVariant ProdutosMaterial::CodigoMaterial() const { return Campo(material_, "CODIGO_MATERIAL").Value(); }

// Puts the formats on the opened fields, then tells the owner whether the material has no product
// at all.
void ProdutosMaterial::aposAbrir()
{
    for (const auto& [campos, formato] : FormatosProduto())
        for (const QString& c : campos)
            if (db::Field* campo = Q_Produto.FindField(c)) campo->DisplayFormat = formato;
    if (AoContar) AoContar(Q_Produto.IsEmpty());
}

// Fills a new product from its material, the family and fixed defaults. The defaults already
// satisfy several post rules: MOVIMENTACAO_PRODUCAO "A" comes with FORMA_MOVIMENTACAO "C", and the
// options tested by rules 23 to 25 start at 0. ESPECIE_VOLUME and the ICMS group are not set here,
// so whoever inserts must supply them before rules 11 and 12 let the post through.
void ProdutosMaterial::aposInserir()
{
    db::DataSet& p = Q_Produto;
    db::DataSet& m = material_;
    const auto poe = [&p](const char* campo, const QVariant& v) { Campo(p, campo).SetValue(v); };
    // A field the material dataset does not have yields an empty value instead of an error, so the
    // new product simply starts without it.
    const auto doMaterial = [&m](const char* campo) {
        db::Field* f = m.FindField(QString::fromLatin1(campo));
        return f ? f->Value() : QVariant();
    };
    const QVariant familia = doMaterial("CODIGO_FAMILIA");
    // The key is drawn at the insert, not at the write, because the child-table checks already
    // look rows up by it before the product is posted. An insert that is cancelled leaves a gap in
    // the sequence.
    poe("sequencial_produto", qint64(framework::ProximoSequencial(u"KORVA_VEN.SQ_PRODUTO"_s)));
    poe("tributa_ipi", 0);
    poe("aliquota_ipi", 0);
    // One per box, together with the material's own unit, is what makes aposGravar treat a product
    // as the main one and pass its columns on.
    poe("quantidade_caixa", 1);
    // Every product of a material starts with the same code, so a second one normally needs
    // another. With billing enabled rule 3 finds it: if 1500 is taken, the post tries 1501.
    poe("codigo_produto", doMaterial("CODIGO_MATERIAL").toString());
    poe("descricao_produto", doMaterial("NOME"));
    poe("descricao", doMaterial("NOME"));
    poe("codigo_material", doMaterial("CODIGO_MATERIAL"));
    poe("codigo_almoxarifado", doMaterial("CODIGO_ALMOXARIFADO"));
    poe("tipo", primeiro(u"SELECT /*PRG# 1733*/ TIPO_PRODUTO FROM KORVA_MAT.FAMILIA WHERE CODIGO_FAMILIA = :f"_s, {{u"f"_s, familia}}));
    poe("classificacao_fiscal", doMaterial("CLASSIFICACAO_FISCAL"));
    poe("codigo_unidade_medida", doMaterial("CODIGO_UNIDADE_MEDIDA"));
    for (const char* c : {"substituicao_pis_cofins", "substituicao_retencao", "volume"}) poe(c, 0);
    poe("converte_caixa", u"A"_s);
    // Only filled when blank, so a billing description already on the row is kept.
    if (vazio(Campo(p, "descricao_faturamento"))) poe("descricao_faturamento", doMaterial("NOME"));
    poe("romaneio_composicao", 0);
    poe("metodo_conversao_unidade", u"E"_s);
    // Only the line's visible code is set here; rule 5 turns it into SEQUENCIAL_LINHA when the
    // product is posted, and rule 14 requires that link.
    poe("codigo_linha", primeiro(u"SELECT /*PRG# 1733*/ L.CODIGO_LINHA FROM KORVA_VEN.LINHA L\n"
                                  "  JOIN KORVA_MAT.FAMILIA F ON F.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA\n"
                                  " WHERE F.CODIGO_FAMILIA = :f"_s,
                                  {{u"f"_s, familia}}));
    // Starting values only. Should a weight be zero at the post, rule 1 copies it from the
    // material again.
    poe("peso_bruto", doMaterial("PESO_BRUTO"));
    poe("peso_liquido", doMaterial("PESO_LIQUIDO"));
    for (const char* c : {"desconta_diferenca_icms", "credito_presumido", "comestivel", "embalagem_individual", "embalagem_coletiva"})
        poe(c, 0);
    poe("tipo_frete", u"C"_s);
    poe("tipo_classificacao", u"CSO"_s);
    for (const char* c : {"utiliza_pagamento_icms", "PERMITE_CARREGAR_PRODUCAO_DIA", "TARA_PRODUCAO"}) poe(c, 0);
    poe("PRINCIPAL", 1);
    poe("natureza", u"P"_s);
    poe("quantidade_minima_pecas", 1);
    poe("quantidade_maxima_pecas", 99);
    for (const char* c : {"RENDIMENTO_PADRAO", "PERMITE_PESO_PADRAO", "EMITIR_ETIQUETA"}) poe(c, 0);
    poe("SEXO", u"S"_s);
    poe("PERMITE_PEDIDO_SEM_LEITOR", 1);
    poe("TIPO_UNIDADE_EXPEDICAO", u"U"_s);
    for (const char* c : {"TARA_GANCHEIRA", "TARA_CARRETILHA", "APURACAO_QUANTIDADE_EXPEDIDA", "RENDIMENTO_COMPOSTO",
                          "FATOR_RASTREABILIDADE_DESOSSA", "UTILIZA_GANCHEIRA", "VALIDA_PRODUCAO_PESO_PADRAO",
                          "VARIACAO_PESO_PADRAO_MINIMO", "VARIACAO_PESO_PADRAO_MAXIMO", "PERCENTUAL_LIMITE_PESO"})
        poe(c, 0);
    poe("TIPO_PESO_PADRAO", u"A"_s);
    poe("DESTACA_IPI_BASE_CALCULO_ICMS", doMaterial("DESTACA_IPI_BASE_CALCULO_ICMS"));
    poe("CODIGO_BARRA", doMaterial("CODIGO_BARRA"));
    poe("PADRAO_CODIGO_BARRA", doMaterial("PADRAO_CODIGO_BARRA"));
    poe("CODIGO_GRUPO", doMaterial("CODIGO_GRUPO"));
    poe("PERTENCE_VARIAS_FAMILIAS", 0);
    poe("FORMA_EXPEDICAO_PADRAO", u"L"_s);
    poe("EXIGE_EXPEDIR_TODAS_ETIQUETAS", 0);
    poe("MULTIPLAS_ETQ_EXPEDICAO", 0);
    poe("IMPRIMIR_ETIQUETA_PRODUCAO", 1);
    poe("EPDV_QUANTIDADE_SECUNDARIA", 1);
    poe("FORMA_MOVIMENTACAO", u"C"_s);
    for (const char* c : {"ENDERECAR_AUTOMATICAMENTE", "TARA_VARA", "VALIDAR_LIMITE_PESO"}) poe(c, 0);
    poe("TIPO_LIMITE_PESO", u"L"_s);
    poe("UTILIZA_RECIPIENTE_INDUSTRIAL", 0);
    poe("EXIGE_ETIQUETA_INTERNA", 0);
    poe("TIPO_LINHA", 1);
    poe("UTILIZA_ATUALIZACAO_ETQ_RECP", 0);
    poe("MOVIMENTACAO_PRODUCAO", u"A"_s);
    poe("UTILIZA_PRE_PESAGEM", 0);
    poe("CALCULA_VALIDADE_SOBRE", u"E"_s);
    poe("UTILIZA_ETQ_PESO_PREFIXO2", 0);
}

// Focusing is a courtesy, so a failure in the form is swallowed: an exception from here would
// replace the message and the Abort that the caller is about to raise.
void ProdutosMaterial::foca(const QString& campo)
{
    if (campo.isEmpty() || !Form.Foca) return;
    try {
        Form.Foca(campo);
    } catch (...) {
    }
}

// Does not return: after the message it raises Abort, which stops the post. The rules rely on that
// and use the checked value right afterwards without an else. The focus moves first, so the field
// is already active when the message closes.
void ProdutosMaterial::caixa(const QString& texto, const QString& campo)
{
    foca(campo);
    ui::Dialogs::MessageBox(texto, kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
    throw platform::Abort();
}

// Same course as caixa, with an error dialog; an empty campo leaves the focus where it is.
void ProdutosMaterial::erro(const QString& texto, const QString& campo)
{
    foca(campo);
    ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
    throw platform::Abort();
}

// Same course as caixa, with a warning dialog.
void ProdutosMaterial::aviso(const QString& texto, const QString& campo)
{
    foca(campo);
    ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
    throw platform::Abort();
}

bool ProdutosMaterial::paginaVisivel(const QString& pagina) const
{
    // The pages are only hidden by the form; without it they count as shown.
    return Form.PaginaVisivel ? Form.PaginaVisivel(pagina) : true;
}

// Runs the numbered rules on the row about to be posted. Early steps fill in defaults and
// translate visible codes into ids, and later ones check the result, so the order matters: rule 12
// tests the link set by rule 6, and rule 13 the weights completed by rule 1. A refusal throws at
// once, so one problem is reported per attempt. The steps derive their values again at each
// attempt.
void ProdutosMaterial::antesDeGravar()
{
    db::DataSet& p = Q_Produto;
    db::DataSet& m = material_;
    const bool insere = p.State() == db::DataSetState::Insert;
    const QString tipoMaterial = TipoMaterial();
    // Compares with the value the row had before editing. That means little on an insert, so each
    // use is paired with a test of insere.
    const auto mudou = [&p](const char* campo) {
        const db::Field& f = Campo(p, campo);
        return f.Value() != f.OldValue();
    };

    // Only the rules about a field of the product form (2, 3, 10 for "P", 11 to 16)
    // bring its page forward and focus it; the others only say why.
    // 1.
    if (Campo(p, "UTILIZA_ATUALIZACAO_ETQ_RECP").IsNull()) Campo(p, "UTILIZA_ATUALIZACAO_ETQ_RECP").SetAsInteger(0);
    // A product weight of 0 takes the material's: with 12.5 on the material the product gets 12.5.
    // If the material also has 0, rule 13 refuses the post unless the material type is "S".
    if (Campo(p, "PESO_BRUTO").AsFloat() == 0) Campo(p, "PESO_BRUTO").SetValue(Campo(m, "PESO_BRUTO").Value());
    if (Campo(p, "PESO_LIQUIDO").AsFloat() == 0) Campo(p, "PESO_LIQUIDO").SetValue(Campo(m, "PESO_LIQUIDO").Value());
    // Forgets the warehouse of an earlier attempt; validarEstoqueProduto sets it again when it
    // finds active labels.
    almoxarifado_ = 0;
    // 2.
    if (vazio(Campo(p, "CODIGO_PRODUTO"))) caixa(u"É obrigatório informar o Código do Produto!"_s, u"CODIGO_PRODUTO"_s);
    // 3. Billing raises a taken code until it is free; a code that is no
    // whole number cannot be raised.
    if (insere && Campo(m, "HABILITA_FATURAMENTO").AsInteger() == 1) {
        // With 1500 and 1501 taken the loop ends at 1502. Rewriting the number drops leading
        // zeros, so a taken "007" becomes "8". A taken "A12" cannot be raised and is refused. The
        // loop runs only for an insert with billing enabled.
        while (CodigoProdutoExiste(Campo(p, "CODIGO_PRODUTO").AsString())) {
            bool ok = false;
            const qint64 n = Campo(p, "CODIGO_PRODUTO").AsString().trimmed().toLongLong(&ok);
            if (!ok) erro(u"ATENÇÃO: Já existe um produto cadastrado com este código!"_s, u"CODIGO_PRODUTO"_s);
            Campo(p, "CODIGO_PRODUTO").SetAsString(QString::number(n + 1));
        }
    }
    // 4.
    if (db::Field* marca = m.FindField(u"DESCRICAO_MARCA"_s)) Campo(p, "MARCA").SetValue(marca->Value());
    // 5.
    const QVariant linha = primeiro(u"SELECT /*PRG# 1733*/ sequencial_linha FROM KORVA_VEN.LINHA WHERE Codigo_Linha = :c"_s,
                                    {{u"c"_s, Campo(p, "CODIGO_LINHA").AsString()}});
    // An unknown line code leaves the link as it was. A new product has none yet, so rule 14 then
    // refuses it.
    if (linha.isValid() && !linha.isNull()) Campo(p, "SEQUENCIAL_LINHA").SetValue(linha);
    // 6.
    {
        bool ok = false;
        // The code is parsed first because it is looked up as a number. Blank or non-numeric text
        // gives no lookup, the link becomes null and rule 12 refuses the post.
        const qint64 g = Campo(p, "CODIGO_GRUPO_ICMS").AsString().trimmed().toLongLong(&ok);
        const QVariant s = ok ? primeiro(u"SELECT /*PRG# 1733*/ sequencial_grupo_icms FROM KORVA_VEN.GRUPO_ICMS WHERE Codigo_Grupo_Icms = :c"_s,
                                         {{u"c"_s, g}})
                              : QVariant();
        Campo(p, "SEQUENCIAL_GRUPO_ICMS").SetValue(s);
    }
    // 7.
    {
        // A blank size skips the lookup, since blank text cannot be cast to bigint, and clears
        // id_tamanho.
        const QVariant t = vazio(Campo(p, "codigo_tamanho"))
                               ? QVariant()
                               : primeiro(u"SELECT /*PRG# 1733*/ id_tamanho FROM KORVA_VEN.TAMANHO WHERE codigo_tamanho = CAST(:c AS bigint)"_s,
                                          {{u"c"_s, Campo(p, "codigo_tamanho").Value()}});
        Campo(p, "id_tamanho").SetValue(t);
    }
    // 8.
    if (Campo(p, "SUBSTITUICAO_RETENCAO").AsInteger() == 0) {
        // Without the retention option neither figure may remain from an earlier choice, so both
        // go back to zero.
        Campo(p, "VALOR_UNITARIO_RETENCAO").SetAsInteger(0);
        Campo(p, "ALIQUOTA_RETENCAO").SetAsInteger(0);
    }
    // 9.
    if (!vazio(Campo(p, "codigo_ficha_tecnica"))) {
        auto f = consulta(u"SELECT /*PRG# 1733*/ tipo, id_ficha_tecnica FROM KORVA_PCP.FICHA_TECNICA WHERE codigo_ficha_tecnica = :c"_s,
                          {{u"c"_s, Campo(p, "codigo_ficha_tecnica").AsString().trimmed()}});
        // The sheet must exist and be of type "P" before its id is taken; erro throws, so the
        // assignment below is reached only with a valid sheet.
        if (f->IsEmpty()) erro(u"Ficha técnica inexistente !"_s);
        if (f->FieldByName(u"tipo"_s).AsString() != "P"_L1) erro(u"A ficha técnica deve ser do tipo 'Produto Acabado' !"_s);
        Campo(p, "ID_FICHA_TECNICA").SetValue(f->FieldByName(u"id_ficha_tecnica"_s).Value());
    }
    // 10.
    {
        QString codigo;
        // For types "M" and "S" the material decides: its bar code and IPI setting overwrite the
        // product's, and the classification is taken from it. Type "P" keeps the product's own
        // values. For other types codigo stays empty and the classification is not touched.
        if (tipoMaterial == "M"_L1 || tipoMaterial == "S"_L1) {
            Campo(p, "CODIGO_BARRA").SetValue(Campo(m, "CODIGO_BARRA").Value());
            Campo(p, "PADRAO_CODIGO_BARRA").SetValue(Campo(m, "PADRAO_CODIGO_BARRA").Value());
            Campo(p, "DESTACA_IPI_BASE_CALCULO_ICMS").SetValue(Campo(m, "DESTACA_IPI_BASE_CALCULO_ICMS").Value());
            if (vazio(Campo(m, "codigo_classificacao_fiscal")))
                caixa(u"É obrigatório informar o campo \"Classificação Fiscal\" na aba \"Geral\"!"_s);
            codigo = Campo(m, "codigo_classificacao_fiscal").AsString().trimmed();
        } else if (tipoMaterial == "P"_L1) {
            if (vazio(Campo(p, "CODIGO_CLASSIFICACAO_FISCAL"))) {
                // The page has to come forward before erro moves the focus to a field on it.
                if (Form.MostraPagina) Form.MostraPagina(u"Geral/Fiscal"_s);
                erro(u"ATENÇÃO: O campo Classificação Fiscal deve ser preenchido. Por favor verifique!"_s, u"CODIGO_CLASSIFICACAO_FISCAL"_s);
            }
            codigo = Campo(p, "CODIGO_CLASSIFICACAO_FISCAL").AsString().trimmed();
        }
        // Turns the visible classification code into its id and NCM. Fields(0) and Fields(1)
        // follow the order of the select, so a column added in front would shift both.
        if (!codigo.isEmpty()) {
            auto c = consulta(u"SELECT /*PRG# 1733*/ id_classificacao_fiscal, codigo_ncm FROM KORVA_FIS.CLASSIFICACAO_FISCAL\n"
                               " WHERE codigo_classificacao = :c"_s,
                               {{u"c"_s, codigo}});
            if (c->IsEmpty()) {
                Campo(p, "id_classificacao_fiscal").Clear();
            } else {
                Campo(p, "id_classificacao_fiscal").SetValue(c->Fields(0).Value());
                Campo(p, "classificacao_fiscal").SetValue(c->Fields(1).Value());
            }
        }
    }
    // 11.
    if (Campo(p, "ESPECIE_VOLUME").IsNull()) caixa(u"É obrigatório informar o campo \"Espécie\"!"_s, u"ESPECIE_VOLUME"_s);
    // 12.
    if (vazio(Campo(p, "SEQUENCIAL_GRUPO_ICMS"))) caixa(u"É obrigatório informar o campo \"Grupo ICMS\"!"_s, u"CODIGO_GRUPO_ICMS"_s);
    // 13.
    if (tipoMaterial != "S"_L1) {
        // Both weights must be above zero, and the focus goes to the net weight first: with net 0
        // and gross 5 it lands on PESO_LIQUIDO. The packaging and tare weights below may be zero,
        // just not negative.
        if (Campo(p, "PESO_LIQUIDO").AsFloat() <= 0 || Campo(p, "PESO_BRUTO").AsFloat() <= 0)
            caixa(u"O \"Peso Líquido/Peso Bruto\" do produto deve ser maior do que zero!"_s,
                  Campo(p, "PESO_LIQUIDO").AsFloat() <= 0 ? u"PESO_LIQUIDO"_s : u"PESO_BRUTO"_s);
        if (Campo(p, "EMBALAGEM_INDIVIDUAL").AsFloat() < 0)
            caixa(u"O \"Peso da Embalagem Individual\" do produto não pode ser menor que zero!"_s, u"EMBALAGEM_INDIVIDUAL"_s);
        if (Campo(p, "EMBALAGEM_COLETIVA").AsFloat() < 0)
            caixa(u"O \"Peso da Embalagem Coletiva\" do produto não pode ser menor que zero!"_s, u"EMBALAGEM_COLETIVA"_s);
        if (Campo(p, "TARA_GANCHEIRA").AsFloat() < 0)
            caixa(u"O \"Peso da Tara Trciária Gancheira\" do produto não pode ser menor que zero!"_s, u"TARA_GANCHEIRA"_s);
        if (Campo(p, "TARA_CARRETILHA").AsFloat() < 0)
            caixa(u"O \"Peso da Tara Terciária Carretilha\" do produto não pode ser menor que zero!"_s, u"TARA_CARRETILHA"_s);
    }
    // 14.
    if (vazio(Campo(p, "SEQUENCIAL_LINHA"))) caixa(u"É obrigatório informar a Linha do Produto!"_s, u"CODIGO_LINHA"_s);
    // 15.
    if (tipoMaterial == "P"_L1) {
        if (vazio(Campo(p, "CODIGO_BARRA"))) caixa(u"É obrigatório informar o Código de Barras do Produto!"_s, u"CODIGO_BARRA"_s);
        // These fields are demanded only while their page is shown, so the user is not stopped by
        // a field that cannot be reached.
        if (paginaVisivel(u"Informações Complementares"_s)) {
            if (Campo(p, "ID_TIPO_CONSERVACAO").IsNull())
                caixa(u"É obrigatório informar o Tipo de Conservação do Produto!"_s, u"ID_TIPO_CONSERVACAO"_s);
            // Zero days of validity pass only when the material's group, found by family and group
            // together, has exportar_modulo_pdv set to something other than 0. A group that is not
            // found counts as not set, so the post is refused.
            if (Campo(p, "DIAS_VALIDADE").AsFloat() <= 0) {
                const QVariant pdv = primeiro(u"SELECT /*PRG# 1733*/ exportar_modulo_pdv FROM KORVA_MAT.GRUPO\n"
                                               " WHERE codigo_familia = :f AND codigo_grupo = :g"_s,
                                               {{u"f"_s, Campo(m, "CODIGO_FAMILIA").Value()}, {u"g"_s, Campo(m, "CODIGO_GRUPO").Value()}});
                if (pdv.isNull() || pdv.toInt() == 0) caixa(u"O campo Dias Validade deve ser maior que 0 (zero)!"_s, u"DIAS_VALIDADE"_s);
            }
            if (Campo(p, "APURACAO_QUANTIDADE_EXPEDIDA").AsInteger() == 1 && Campo(p, "QUANTIDADE_EMBALAGEM").IsNull()) {
                // Has its own title, "Atenção", so it repeats the steps of caixa instead of
                // calling it.
                foca(u"QUANTIDADE_EMBALAGEM"_s);
                ui::Dialogs::MessageBox(u"Operação não permitida! A Apuração do Estoque deste produto está configurada por Peças da "
                                         "Etiqueta e não foi informado o campo \"Qde Peças Embalagem\".\rInforme este campo na aba \"Geral\""_s,
                                         u"Atenção"_s, ui::MB_OK | ui::MB_ICONWARNING);
                throw platform::Abort();
            }
        }
        if (!vazio(Campo(p, "codigo_barra"))) {
            // The comparison on codigo_produto keeps an already saved product from finding its own
            // row. Only existence matters, hence the SELECT 1 and isValid().
            const QVariant outro = primeiro(u"SELECT /*PRG# 1733*/ 1 FROM KORVA_VEN.PRODUTO\n"
                                             " WHERE codigo_barra = :b AND codigo_produto <> :c"_s,
                                             {{u"b"_s, Campo(p, "codigo_barra").AsString().trimmed()},
                                              {u"c"_s, Campo(p, "codigo_produto").AsString()}});
            if (outro.isValid())
                caixa(u"ATENÇÃO: O Código de Barras informado já foi cadastrado e não pode ser duplicado! Por favor Verifique "_s,
                      u"CODIGO_BARRA"_s);
        }
        // Comes after the product's own bar code and conservation checks, so the user is sent to
        // the child pages only once those are in order.
        validaTabelasFilhasProduto();
        // The variation limits matter only for standard weight of type "V". Zero is accepted for
        // each of them; null and negative values are refused.
        if (Campo(p, "PERMITE_PESO_PADRAO").AsInteger() == 1 && Campo(p, "TIPO_PESO_PADRAO").AsString() == "V"_L1) {
            if (Campo(p, "VARIACAO_PESO_PADRAO_MINIMO").IsNull() || Campo(p, "VARIACAO_PESO_PADRAO_MINIMO").AsFloat() < 0)
                aviso(u"Variação Mínima deve ser maior ou igual a zero!"_s, u"VARIACAO_PESO_PADRAO_MINIMO"_s);
            if (Campo(p, "VARIACAO_PESO_PADRAO_MAXIMO").IsNull() || Campo(p, "VARIACAO_PESO_PADRAO_MAXIMO").AsFloat() < 0)
                aviso(u"Variação Máxima deve ser maior ou igual a zero!"_s, u"VARIACAO_PESO_PADRAO_MAXIMO"_s);
        }
    }
    // 16.
    if (Campo(p, "MOVIMENTACAO_PRODUCAO").AsString() == "A"_L1 && vazio(Campo(p, "FORMA_MOVIMENTACAO")))
        aviso(u"É Necessário Informar a Forma de Movimentação do Produto!"_s, u"FORMA_MOVIMENTACAO"_s);
    // An existing product's way of moving cannot change while it has active labels.
    if (!insere && mudou("FORMA_MOVIMENTACAO") && validarEstoqueProduto()) {
        // The number is copied before almoxarifado_ is cleared, since the message needs it.
        // Converting to an integer keeps a large code readable: as a double, 1000000 would print
        // as 1e+06.
        const QString almox = QString::number(qint64(almoxarifado_));
        almoxarifado_ = 0;
        erro(u"Não foi possível alterar a Forma de Movimentação pois existem etiquetas ativas no estoque(Almoxarifado "_s + almox +
                 u"). Efetue um inventário para que as etiquetas sejam canceladas e então proceda com a alteração!"_s,
             u"FORMA_MOVIMENTACAO"_s);
    }
    // 17.
    if (Campo(p, "MOVIMENTACAO_PRODUCAO").AsString() == "M"_L1) Campo(p, "FORMA_MOVIMENTACAO").SetAsString(u"S"_s);
    // 18.
    if (insere || mudou("ROMANEIO_COMPOSICAO")) {
        // Every component needs a weight percentage other than 0, and the first one without it is
        // named in the message. An edit that leaves ROMANEIO_COMPOSICAO alone skips this query.
        auto c = consulta(u"SELECT /*PRG# 1733*/ C.percentual_peso, P.descricao FROM KORVA_VEN.COMPOSICAO C\n"
                           "  JOIN KORVA_VEN.PRODUTO P ON P.sequencial_produto = C.sequencial_produto_filho\n"
                           " WHERE C.SEQUENCIAL_PRODUTO = :s"_s,
                           {{u"s"_s, Campo(p, "SEQUENCIAL_PRODUTO").Value()}});
        for (c->First(); !c->Eof(); c->Next())
            if (c->Fields(0).AsFloat() == 0)
                caixa(u"ATENÇÃO: É Necessário informar o Percentual de Peso para a Composição, Produto: "_s + c->Fields(1).AsString());
    }
    // 19.
    if ((insere || mudou("PESO_BRUTO") || mudou("PESO_LIQUIDO")) && Campo(p, "PESO_LIQUIDO").AsFloat() > Campo(p, "PESO_BRUTO").AsFloat())
        caixa(u"ATENÇÃO: O Peso Bruto não Pode ser Menor que o Peso Líquido, Verifique a aba \"Geral/Expedição\"! "_s);
    // 21.
    {
        // Blank, "0" and non-numeric text all read as 0, which means no chamber and clears the
        // link. A non-zero code must exist.
        const qint64 camara = Campo(p, "CODIGO_CAMARA").AsString().trimmed().toLongLong();
        if (camara != 0) {
            const QVariant id = primeiro(u"SELECT /*PRG# 1733*/ ID_CAMARA FROM KORVA_MAT.CAMARA WHERE CODIGO_CAMARA = :c"_s, {{u"c"_s, camara}});
            if (!id.isValid()) aviso(u"Câmara não localizada para o almoxarifado padrão!"_s);
            Campo(p, "ID_CAMARA").SetValue(id);
        } else {
            Campo(p, "ID_CAMARA").Clear();
        }
        // 22.
        const qint64 endereco = Campo(p, "CODIGO_ENDERECO").AsString().trimmed().toLongLong();
        // An address is only meaningful within a chamber, so this follows the chamber step and
        // uses the ID_CAMARA just set. The address must also lie in a warehouse where the material
        // has a stock row; without an address code the link is cleared.
        if (endereco != 0) {
            if (camara == 0) aviso(u"Informe a Câmara!"_s);
            const QVariant id = primeiro(u"SELECT /*PRG# 1733*/ E.ID_ENDERECO_ALMOXARIFADO FROM KORVA_MAT.ENDERECO_ALMOXARIFADO E\n"
                                          " WHERE E.BUSCA = :b\n"
                                          "   AND E.CODIGO_ALMOXARIFADO IN (SELECT S.CODIGO_ALMOXARIFADO FROM KORVA_MAT.ESTOQUE S\n"
                                          "                                  WHERE S.CODIGO_MATERIAL = :m)\n"
                                          "   AND E.ID_CAMARA = :i"_s,
                                          {{u"b"_s, endereco}, {u"m"_s, CodigoMaterial()}, {u"i"_s, Campo(p, "ID_CAMARA").Value()}});
            if (!id.isValid()) aviso(u"Endereço Almoxarifado não localizado para a Câmara informada!"_s);
            Campo(p, "ID_ENDERECO_ALMOXARIFADO").SetValue(id);
        } else {
            Campo(p, "ID_ENDERECO_ALMOXARIFADO").Clear();
        }
    }
    // 23.
    if (Campo(p, "VALIDAR_LIMITE_PESO").AsInteger() == 1) {
        // Only a missing limit is refused here; a limit of 0 counts as informed.
        if (Campo(p, "PESO_EXPED_MINIMO").IsNull())
            erro(u"Atenção! Foi marcada a opção Validar Faixa Peso, porém não foi informado Peso Mínimo. Por favor, verifique!"_s);
        if (Campo(p, "PESO_EXPED_MAXIMO").IsNull())
            erro(u"Atenção! Foi marcada a opção Validar Faixa Peso, porém não foi informado Peso Máximo. Por favor, verifique!"_s);
    }
    // 24.
    if (Campo(p, "UTILIZA_ATUALIZACAO_ETQ_RECP").AsInteger() == 1 && Campo(p, "MOVIMENTACAO_PRODUCAO").AsString() == "A"_L1 &&
        Campo(p, "FORMA_MOVIMENTACAO").AsString() == "L"_L1)
        aviso(u"Só é permitido realizar Processo de Atualização Etiqueta nos Produtos com Movimentação Automática com Código de Barra!"_s);
    // 25.
    if (Campo(p, "UTILIZA_ETQ_PESO_PREFIXO2").AsInteger() == 1 &&
        (Campo(p, "PERMITE_PESO_PADRAO").AsInteger() == 1 || Campo(p, "FORMA_MOVIMENTACAO").AsString() != "L"_L1))
        aviso(u"Só é permitido marcar \"Utiliza etiqueta de peso (prefixo \"2\") para separar ou expedir\", caso o produto não permita "
               "\"Peso Padrão\" e for \"Etiqueta por Lote\"!"_s);
    // Taken last, so it is set only for a post that passed every rule, and here because the old
    // value is still at hand for comparison. aposGravar reads and resets it.
    descricaoMudou_ = !insere && mudou("DESCRICAO_PRODUTO");
}

// Requires a row in the language and GTIN tables, each only while its page is shown. The owner's
// validar_ switches the whole check off.
void ProdutosMaterial::validaTabelasFilhasProduto()
{
    if (!validar_) return;
    // The child queries are reopened before the tables are asked, so the form and the checks work
    // from the same state.
    if (Form.ReabreFilhas) Form.ReabreFilhas();
    const QVariant s = Campo(Q_Produto, "SEQUENCIAL_PRODUTO").Value();
    const bool insere = Q_Produto.State() == db::DataSetState::Insert;
    // Takes the page, the table to look in and the message. The table name is joined into the SQL
    // because it cannot be a parameter; it comes only from the literals below. The key is passed
    // as a parameter.
    const auto exige = [&](const QString& pagina, const QString& tabela, const QString& texto) {
        if (!paginaVisivel(pagina)) return;
        if (primeiro(u"SELECT /*PRG# 1733*/ 1 FROM "_s + tabela + u" WHERE SEQUENCIAL_PRODUTO = :s"_s, {{u"s"_s, s}}).isValid()) return;
        ui::Dialogs::MessageBox(texto, kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        if (Form.MostraPagina) Form.MostraPagina(pagina);
        // A new product is held back only once: with the flag off, the next post skips both checks
        // until the owner sets it again. An existing product is refused each time until the row is
        // there.
        if (insere) validar_ = false;
        throw platform::Abort();
    };
    // The first missing row throws, so a language is asked for before a GTIN.
    exige(u"Idiomas"_s, u"KORVA_VEN.PRODUTO_PCP"_s, u"É obrigatório informar ao menos um Idioma para o Produto!"_s);
    exige(u"GTIN"_s, u"KORVA_VEN.PRODUTO_EAN"_s, u"É obrigatório informar ao menos registro GTIN"_s);
}

// Looks for labels of the product that are neither cancelled nor dispatched: type 'E' as they are,
// type 'G' only when released for entry and not yet for exit. Besides answering, it leaves the
// warehouse of the first row found in almoxarifado_ for the caller's message; with no row that
// variable is untouched.
bool ProdutosMaterial::validarEstoqueProduto()
{
    const QVariant a = primeiro(u"SELECT /*PRG# 1733*/ codigo_almoxarifado FROM korva.v_posicao_etiqueta\n"
                                 " WHERE sequencial_produto = :s AND cancelado = 0 AND expedido = 0 AND tipo = 'E'\n"
                                 "UNION ALL\n"
                                 "SELECT codigo_almoxarifado FROM korva.v_posicao_etiqueta\n"
                                 " WHERE sequencial_produto = :s AND cancelado = 0 AND expedido = 0 AND tipo = 'G'\n"
                                 "   AND liberado_entrada = 1 AND liberado_saida = 0"_s,
                                 {{u"s"_s, Campo(Q_Produto, "SEQUENCIAL_PRODUTO").Value()}});
    // An invalid value means that neither half of the union gave a row.
    if (!a.isValid()) return false;
    almoxarifado_ = a.toDouble();
    return true;
}

// Runs only after antesDeGravar has let the post through. It passes values on to the siblings and
// the material, then informs the owner and the form.
void ProdutosMaterial::aposGravar()
{
    db::DataSet& p = Q_Produto;
    db::DataSet& m = material_;
    // 1. The main product in the main unit hands its fiscal and weight columns on.
    if (Campo(p, "QUANTIDADE_CAIXA").AsFloat() == 1 &&
        Campo(p, "CODIGO_UNIDADE_MEDIDA").AsString() == Campo(m, "CODIGO_UNIDADE_MEDIDA").AsString()) {
        // Siblings are the products of the same material in a unit other than the material's. The
        // posted product has the material's unit, so it is not among them and is not updated
        // twice.
        auto outros = consulta(u"SELECT /*PRG# 1733*/ P.SEQUENCIAL_PRODUTO FROM KORVA_VEN.PRODUTO P\n"
                                "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
                                " WHERE P.CODIGO_MATERIAL = :m AND P.CODIGO_UNIDADE_MEDIDA <> M.CODIGO_UNIDADE_MEDIDA"_s,
                                {{u"m"_s, CodigoMaterial()}});
        for (outros->First(); !outros->Eof(); outros->Next()) {
            // One command serves all siblings: each round fills the inherited values and then the
            // key of the next one. ExecSQL goes straight to the table, so siblings pass neither
            // the post rules nor the cached updates, and rows already loaded in Q_Produto do not
            // show the change.
            for (const QString& c : ColunasHerdadas()) Q_AlteraProdutos.ParamByName(c).SetValue(p.FieldByName(c).Value());
            Q_AlteraProdutos.ParamByName(u"SEQUENCIAL_PRODUTO"_s).SetValue(outros->Fields(0).Value());
            Q_AlteraProdutos.ExecSQL();
        }
    }
    // 2. The material takes the product's classification, written with its own next save.
    if (db::Field* id = m.FindField(u"ID_CLASSIFICACAO_FISCAL"_s); id && Campo(p, "ID_CLASSIFICACAO_FISCAL").Value() != id->Value()) {
        // Edit is called only when the material is not being edited yet, so changes already under
        // way are kept. The outer test for a difference avoids putting the material in edit for
        // nothing.
        if (!Editando(m)) m.Edit();
        id->SetValue(Campo(p, "ID_CLASSIFICACAO_FISCAL").Value());
        if (db::Field* c = m.FindField(u"codigo_classificacao_fiscal"_s)) c->SetValue(Campo(p, "codigo_classificacao_fiscal").Value());
    }
    // Once a product has been posted the list cannot be empty, so this is false without counting.
    if (AoContar) AoContar(false);
    // 3.
    if (descricaoMudou_ && Form.DescricaoMudou) Form.DescricaoMudou(Campo(p, "DESCRICAO_PRODUTO").AsString());
    // Cleared whether or not the form listens, so the change is reported once and does not carry
    // over to the next product.
    descricaoMudou_ = false;
}

} // namespace korva::materials
