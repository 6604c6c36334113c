/*
 * Edits one row of a product's GTIN list in a dialog whose fields are bound to the product form's
 * Q_EAN13. The constructor builds the fields and hooks that query's AfterInsert and BeforePost, so
 * a new row gets its keys and a post has to pass the standard and duplicate checks. Leaving the
 * company field shows the company's name and may fill the code from the product's bar code, while
 * eventFilter drops unsuitable characters as they are typed. The query belongs to the product
 * form, so the destructor has to unhook it.
 */
#include "materials/ProdutoGtin.h"

#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "materials/ProdutoCodigo.h"
#include "materials/ProdutoDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;

TF_ProdutoDetalheGuiaEan13::TF_ProdutoDetalheGuiaEan13(TF_Material_Detalhe_Produto& produto, QWidget* owner)
    : TF_DetailGrid2(owner), Produto(produto), DS_padrao(&Q_padrao)
{
    setObjectName(u"F_ProdutoDetalheGuiaEan13"_s);
    SetCaption(u"Detalhes GTIN"_s);
    // The zero in GTIN-08 keeps the list sorted by length: under ORDER BY 2 a plain "GTIN-8" would
    // come after "GTIN-14".
    Q_padrao.SQL().SetText(u"SELECT '8' codigo, 'GTIN-08' descricao FROM DUAL UNION ALL SELECT '12', 'GTIN-12' FROM DUAL\n"
                            " UNION ALL SELECT '13', 'GTIN-13' FROM DUAL UNION ALL SELECT '14', 'GTIN-14' FROM DUAL\n"
                            " UNION ALL SELECT 'UI', 'Uso Interno' FROM DUAL ORDER BY 2"_s);
    Campos = std::make_unique<LinhasCampos>(Client(), &Produto.DS_EAN13, std::initializer_list<CampoTela>{
        {.rotulo = u"Código Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 70,
         .codigo = {.pesquisa = u"Select codigo_empresa \"Codigo\", razao_social \"Razão social\"\n"
                                 "FROM korva_fis.empresa\n"
                                 "WHERE razao_social like :wordsearch "_s,
                    .pesquisar = [] { return PesquisaCodigo(u"Select codigo_empresa \"Codigo\", razao_social \"Razão social\"\n"
                                                             "FROM korva_fis.empresa\n"
                                                             "WHERE razao_social like :wordsearch "_s, true, 1); },
                    .aoSair = [this](CampoCodificado&) { saiEmpresa(); },
                    .nomeBotao = u"b_idioma"_s}},
        {.rotulo = u"Empresa"_s, .campo = u"EMPRESA"_s, .nome = u"DBEdit2"_s, .tamanho = 100},
        {.rotulo = u"Código Barras"_s, .campo = u"CODIGO_EAN"_s, .nome = u"DBEdit3"_s, .largura = 180, .tamanho = 30},
        {.rotulo = u"Padrão"_s, .campo = u"PADRAO"_s, .tipo = TipoCampo::ListaDados, .nome = u"DBLookupComboBox1"_s, .largura = 160,
         .fonteLista = &DS_padrao, .chaveLista = u"codigo"_s, .exibeLista = u"descricao"_s},
    });
    ClientLayout()->addLayout(Campos->layout());
    // Wide enough for a company's full name beside its code.
    resize(680, 200);
    Empresa = Campos->codificado(u"DBEdit1"_s);
    Campos->get<QWidget>("DBEdit3")->installEventFilter(this);

    db::Query& q = Produto.Q_EAN13;
    // A fresh row gets the link to the current product, its own key from the sequence, and
    // internal use as its standard, under which eventFilter lets letters through until another
    // standard is picked.
    q.AfterInsert = [this](db::DataSet& d) {
        Campo(d, "SEQUENCIAL_PRODUTO").SetValue(Valor(Produto.Q_Produto, "SEQUENCIAL_PRODUTO"));
        Campo(d, "ID_PRODUTO_EAN").SetValue(qint64(ProximoSequencial(u"KORVA_VEN.SQ_Produto_EAN"_s)));
        Campo(d, "PADRAO").SetAsString(u"UI"_s);
    };
    // Both refusals show the reason, put the focus back on the code and raise Abort, so the post
    // does not go on. The format check comes first, so the database is asked only about a code its
    // standard accepts.
    q.BeforePost = [this](db::DataSet& d) {
        const QString erro = VerificaGtin(Campo(d, "PADRAO").AsString(), Campo(d, "CODIGO_EAN").AsString());
        if (!erro.isEmpty()) {
            ui::Dialogs::MessageDlg(erro, ui::MsgDlgType::Error, ui::mbOK);
            Campos->get<QWidget>("DBEdit3")->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
        // A code another product reads as its own (a GTIN or its main bar code) would make a scale or a till find two.
        if (const QString outro = produtoComGtin(Campo(d, "CODIGO_EAN").AsString().trimmed()); !outro.isEmpty()) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO: O código GTIN informado já foi cadastrado para o produto "_s + outro +
                                        u" e não pode ser duplicado! Por favor Verifique "_s,
                                    ui::MsgDlgType::Error, ui::mbOK);
            Campos->get<QWidget>("DBEdit3")->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
        // Reached only when both checks pass. The stored description follows the standard, so it
        // is derived anew at each post.
        Campo(d, "DESCRICAO_PADRAO").SetAsString(DescricaoPadraoGtin(Campo(d, "PADRAO").AsString()));
    };
    OnCommit = [](bool) {};
}

// The hooks capture this; left in place they would run on a destroyed dialog at the next insert or
// post.
TF_ProdutoDetalheGuiaEan13::~TF_ProdutoDetalheGuiaEan13()
{
    Produto.Q_EAN13.AfterInsert = nullptr;
    Produto.Q_EAN13.BeforePost = nullptr;
}

QString TF_ProdutoDetalheGuiaEan13::produtoComGtin(const QString& codigo) const
{
    // A blank code belongs to nobody; searching for it could match products whose bar code is only
    // spaces.
    if (codigo.isEmpty()) return {};
    db::Query q;
    // The product's own rows are left out, so one code may repeat across its companies. The stored
    // codes are trimmed because the argument arrives trimmed, and the lowest product code is the
    // one reported.
    q.SQL().SetText(u"SELECT /*PRG# 1737*/ P.CODIGO_PRODUTO, P.DESCRICAO FROM KORVA_VEN.PRODUTO P\n"
                     " WHERE P.SEQUENCIAL_PRODUTO <> :SEQUENCIAL_PRODUTO\n"
                     "   AND (TRIM(P.CODIGO_BARRA) = :CODIGO_EAN\n"
                     "        OR EXISTS (SELECT 1 FROM KORVA_VEN.PRODUTO_EAN E WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
                     "                      AND TRIM(E.CODIGO_EAN) = :CODIGO_EAN))\n"
                     " ORDER BY P.CODIGO_PRODUTO LIMIT 1"_s);
    q.ParamByName(u"SEQUENCIAL_PRODUTO"_s).SetValue(Valor(Produto.Q_Produto, "SEQUENCIAL_PRODUTO"));
    q.ParamByName(u"CODIGO_EAN"_s).SetAsString(codigo);
    q.Open();
    if (q.IsEmpty()) return {};
    const QString descricao = Campo(q, "DESCRICAO").AsString().trimmed();
    // Gives for example "1500 - NAME", or just "1500" when the description is blank.
    return Campo(q, "CODIGO_PRODUTO").AsString().trimmed() + (descricao.isEmpty() ? QString() : u" - "_s + descricao);
}

// Runs when the company field is left and also from FormShow, so an existing row shows its
// company's name as soon as the dialog opens.
void TF_ProdutoDetalheGuiaEan13::saiEmpresa()
{
    db::DataSet& d = Produto.Q_EAN13;
    const QVariant codigo = Valor(d, "CODIGO_EMPRESA");
    Empresa->Descricao->SetCaption(Vazio(codigo) ? QString()
                                                  : RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, codigo)
                                                        .toString());
    // Only a row being inserted gets the bar code proposed; an existing row keeps the code it has.
    if (d.State() != db::DataSetState::Insert) return;
    // A new GTIN row starts with the product's main bar code, when this company has not listed it yet.
    const QString barras = Campo(Produto.Q_Produto, "CODIGO_BARRA").AsString();
    db::Query q;
    q.SQL().SetText(u"SELECT 1 FROM KORVA_VEN.PRODUTO_EAN P \n"
                     "WHERE P.CODIGO_EAN = :CODIGO_EAN\n"
                     "AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"_s);
    q.ParamByName(u"CODIGO_EAN"_s).SetAsString(barras);
    q.ParamByName(u"CODIGO_EMPRESA"_s).SetValue(codigo);
    q.Open();
    if (q.IsEmpty()) Campo(d, "CODIGO_EAN").SetAsString(barras);
}

void TF_ProdutoDetalheGuiaEan13::FormShow()
{
    FirstTabField = Empresa->Edit;
    saiEmpresa();
    TF_DetailGrid2::FormShow();
    Q_padrao.Close();
    Q_padrao.Open();
}

bool TF_ProdutoDetalheGuiaEan13::eventFilter(QObject* watched, QEvent* e)
{
    // Only digits (and backspace) unless the standard is internal use.
    if (e->type() == QEvent::KeyPress && watched == Campos->get<QWidget>("DBEdit3")) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        auto* padrao = Campos->get<ui::DBLookupComboBox>("DBLookupComboBox1");
        // Keys without printable text, such as arrows and backspace, go through. Under standard 13
        // a "7" passes and an "A" is swallowed by returning true; under UI both pass.
        if (!t.isEmpty() && t.at(0).isPrint() && padrao->KeyValue().toString() != "UI"_L1 && !SomenteDigitos(t))
            return true;
    }
    return TF_DetailGrid2::eventFilter(watched, e);
}

} // namespace korva::materials
