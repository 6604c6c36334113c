// The sales products of a material through the record form's product
// buttons and the product form's controls, on a real database: the defaults,
// the post rules with their messages, the refuse-once language and GTIN road,
// the carry-over to siblings and material, the code exit and bar code, GTIN rows.
#include "materials/ProdutoGtin.h"
#include "tests/materials/ProdutoFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the product form through the material form's buttons and compares three things after each
// step: the dialogs shown, the state and fields of the product dataset, and the rows found by SQL.
// The handler for a form is registered before the click that opens it, so the checks made while
// the form is open stand above that click and those on the outcome below it. Dialog answers are
// queued ahead of the action that asks in the same way. The shown texts pile up until cleared,
// which is why a clear comes before a step whose messages are compared as a whole list.
class ProdutoTest : public ProdutoFixture {};

// One product goes from insert to a closed form within a single opening, so the order of the steps
// counts: refused twice, stored by the GTIN list's add button, stored again by its delete button,
// and finally saved by the form's own button.
TEST_F(ProdutoTest, ANewProductTakesTheDefaultsIsRefusedOnceForItsLanguageAndIsThenSaved)
{
    comMaterial(123, [this] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        ASSERT_TRUE(form->Produtos->Adiciona->isEnabled());
        noProduto([this](TF_Material_Detalhe_Produto& p) {
            platform::db::DataSet& q = p.Q_Produto;
            EXPECT_EQ(q.State(), platform::db::DataSetState::Insert);
            // No row answers the query while the record is only being inserted, so the values
            // checked next come from the dataset's defaults and not from the table.
            EXPECT_EQ(produto(u"1"_s), QString());
            EXPECT_EQ(Campo(q, "CODIGO_PRODUTO").AsString(), u"123"_s);
            EXPECT_EQ(Campo(q, "DESCRICAO_PRODUTO").AsString(), u"PICANHA"_s);
            EXPECT_EQ(Campo(q, "CODIGO_LINHA").AsString(), u"L1"_s);
            EXPECT_EQ(Campo(q, "TIPO").AsString(), u"T"_s);
            EXPECT_EQ(Campo(q, "PESO_BRUTO").AsFloat(), 1.2);
            EXPECT_EQ(Campo(q, "quantidade_maxima_pecas").AsInteger(), 99);
            EXPECT_EQ(Campo(q, "FORMA_MOVIMENTACAO").AsString(), u"C"_s);
            EXPECT_FALSE(p.B_Novo->isEnabled());
            // The line through its coded field.
            type(p.get<QWidget>("DBEdit23"), u"L2"_s);
            // The field is left before the check because the typed code has to be turned into the
            // line's key: "L2" becomes SEQUENCIAL_LINHA 2, which is also the value found in the
            // stored row at the end of the test.
            leave(p.get<QWidget>("DBEdit23"));
            EXPECT_EQ(Campo(q, "SEQUENCIAL_LINHA").AsInteger(), 2);
            // Fills in what the post rules ask for, so that the missing language is the first
            // thing the save can complain about.
            completa(p);
            // Saving asks for a language, then (one given) for a GTIN code: the
            // form stays on the missing page and nothing is written.
            click(p.B_Grava);
            // The whole list is compared, so a second complaint in the same save would fail here
            // as well.
            EXPECT_EQ(dialogs.texts(), QStringList{u"É obrigatório informar ao menos um Idioma para o Produto!"_s});
            EXPECT_EQ(p.PageControl1->ActivePage(), p.Paginas.at(u"Idiomas"_s));
            EXPECT_TRUE(p.isVisible());
            EXPECT_EQ(produtos(), 0);
            click(p.B_Grava);
            // The texts were not cleared since the first save, so a total of 2 means that this
            // save added exactly one message.
            EXPECT_EQ(dialogs.texts().size(), 2);
            EXPECT_EQ(produtos(), 0);
            // The language's own dialog stands aside here: its row, as it writes it.
            const qint64 s = Campo(q, "SEQUENCIAL_PRODUTO").AsInteger();
            // From here the list has to stay empty until the GTIN dialog has closed, which shows
            // that the add button raised neither refusal again.
            dialogs.clear();
            // "Adiciona" of the GTIN list saves the product past the check, then opens its dialog.
            ui::ModalDriver::push([this, s](ui::Form& f) {
                auto& g = static_cast<TF_ProdutoDetalheGuiaEan13&>(f);
                // The product is already stored when the dialog opens, although both saves before
                // were refused. The child rows written below can therefore refer to its key.
                EXPECT_EQ(produtos(), 1);
                // With this language row and the GTIN row saved in this dialog, the final save of
                // the product finds both kinds of child record.
                db.exec(u"insert into korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)"
                        " values (1, %1, 1, 'Picanha')"_s.arg(s));
                // A long name gives the width check below something to measure; a short one would
                // fit in almost any layout.
                db.exec(u"update korva_fis.empresa set razao_social = 'Frigorífico Vale do Korva Indústria e Comércio Ltda'"
                        " where codigo_empresa = 1"_s);
                type(g.Empresa->Edit, u"1"_s);
                leave(g.Empresa->Edit);
                EXPECT_EQ(g.Empresa->Descricao->text(), u"Frigorífico Vale do Korva Indústria e Comércio Ltda"_s);
                // The company's name is shown whole beside its code.
                QWidget* nome = g.Empresa->Descricao;
                // The label's left edge in dialog coordinates plus the width its full text asks
                // for must stay within the dialog. The size hint is used because the label's
                // actual width could be smaller than its text and hide a cut.
                EXPECT_LE(nome->mapTo(&g, QPoint(0, 0)).x() + nome->sizeHint().width(), g.width());
                // Nothing was typed into this field: the dialog proposes the code by itself.
                EXPECT_EQ(Campo(g.Produto.Q_EAN13, "CODIGO_EAN").AsString(), u"7890000001236"_s);
                // The item index counts from 0, so this is the third entry, whose stored value is
                // "13".
                escolheItem(g.Campos->get<QComboBox>("DBLookupComboBox1"), 2);
                leave(g.Campos->get<QWidget>("DBLookupComboBox1"));
                EXPECT_EQ(Campo(g.Produto.Q_EAN13, "PADRAO").AsString(), u"13"_s);
                click(g.B_Grava);
            });
            click(p.Gtin->Adiciona);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            EXPECT_EQ(linha(u"select codigo_empresa || ':' || codigo_ean || ':' || padrao from korva_ven.produto_ean"_s),
                      u"1:7890000001236:13"_s);
            // After the save made on the way to the dialog the product is back in editing, so the
            // user can go on changing it without reopening the form.
            EXPECT_EQ(q.State(), platform::db::DataSetState::Edit);
            // "Exclui" of the GTIN list saves the product first too.
            db.exec(u"insert into korva_ven.produto_ean (id_produto_ean, sequencial_produto, codigo_empresa, codigo_ean, padrao)"
                    " values (900, %1, 1, 'INTERNO', 'UI')"_s.arg(s));
            // The row was inserted by SQL behind the open dataset, so the dataset is reopened to
            // read it. Locate then makes it the current row, the one the delete button acts on.
            p.Q_EAN13.Close();
            p.Q_EAN13.Open();
            ASSERT_TRUE(p.Q_EAN13.Locate(u"ID_PRODUTO_EAN"_s, 900));
            // Leaves an unsaved change, 1.2 to 1.5, so that the save made by the delete button can
            // be seen in the table.
            Campo(q, "PESO_BRUTO").SetAsFloat(1.5);
            dialogs.push(ui::mrYes);
            click(p.Gtin->Exclui);
            EXPECT_EQ(produto(u"peso_bruto"_s), u"1.5"_s);
            EXPECT_EQ(linha(u"select count(*) from korva_ven.produto_ean where id_produto_ean = 900"_s), u"0"_s);
            EXPECT_EQ(q.State(), platform::db::DataSetState::Edit);
            dialogs.clear();
            click(p.B_Grava);
            // A refused save would leave the form open; in that case the messages it gave are
            // printed with the failure.
            EXPECT_FALSE(p.isVisible()) << dialogs.texts().join(u'|').toStdString();
        });
        click(form->Produtos->Adiciona);
        EXPECT_EQ(produtos(), 1);
        // Once the material has its product the add button is disabled, so a second one cannot be
        // started from here.
        EXPECT_FALSE(form->Produtos->Adiciona->isEnabled());
    });
    EXPECT_EQ(errors, QStringList{});
    // The row as stored, the values set in the form mixed with defaults: the line is 2 because
    // "L2" was typed over the default "L1", while PICANHA was never typed.
    EXPECT_EQ(produto(u"codigo_material, descricao, sequencial_linha, sequencial_grupo_icms, id_classificacao_fiscal, classificacao_fiscal,"
                      " marca, situacao, usuario_aprovacao, especie_volume, aliquota_icms, dias_incubacao, tipo, converte_caixa"_s),
              u"123:PICANHA:2:1:1:02013000:Vale:0:0:CX:0:0:T:A"_s);
}

// One product form stays open for all the cases. Each round fills a valid record, spoils it, tries
// to save, checks the refusal, then cancels and inserts afresh, so no case inherits the values of
// the one before.
TEST_F(ProdutoTest, EachPostRuleRefusesWithItsMessageAndWritesNothing)
{
    // The rows that the cases run into: sheet F2 exists but is of type M, while F9 does not exist;
    // chamber 7 exists and 99 does not; product 9000 already holds code 124 and bar code
    // 7890000009999.
    db.exec(u"insert into korva_pcp.ficha_tecnica values (1, 'F1', 'Picanha', 'P', null), (2, 'F2', 'Sebo', 'M', null);"
            "insert into korva_mat.camara values (1, 7, 'Câmara 7');"
            "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,"
            " codigo_identificacao) values (124, 'ALCATRA', 'P', 'KG', 1, 1, 1);"
            "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
            " codigo_barra) values (9000, '124', 'ALCATRA', 124, 'KG', '7890000009999')"_s);
    // Returns a step that writes one column later, inside the loop. Name and value are captured by
    // copy because the step outlives this call. A value given as {} is a null variant and empties
    // the field.
    const auto poe = [](const char* campo, const QVariant& v) {
        return [campo, v](platform::db::DataSet& q) { Campo(q, campo).SetValue(v); };
    };
    using Passo = std::function<void(platform::db::DataSet&)>;
    // `campo`: the column whose edit takes the focus, its pages brought to
    // front; none: the page in front and the focus stay as they were.
    const struct {
        // Run in the order given. Some rules need two columns set: address 5 alone asks for the
        // chamber, while chamber 7 followed by address 5 gets as far as the unknown address.
        std::vector<Passo> passos;
        QString mensagem;
        const char* campo = nullptr;
    } casos[] = {
        {{poe("CODIGO_PRODUTO", u"  "_s)}, u"É obrigatório informar o Código do Produto!"_s, "CODIGO_PRODUTO"},
        {{poe("CODIGO_FICHA_TECNICA", u"F9"_s)}, u"Ficha técnica inexistente !"_s},
        {{poe("CODIGO_FICHA_TECNICA", u"F2"_s)}, u"A ficha técnica deve ser do tipo 'Produto Acabado' !"_s},
        {{poe("CODIGO_CLASSIFICACAO_FISCAL", {})}, u"ATENÇÃO: O campo Classificação Fiscal deve ser preenchido. Por favor verifique!"_s,
         "CODIGO_CLASSIFICACAO_FISCAL"},
        {{poe("ESPECIE_VOLUME", {})}, u"É obrigatório informar o campo \"Espécie\"!"_s, "ESPECIE_VOLUME"},
        {{poe("CODIGO_GRUPO_ICMS", {})}, u"É obrigatório informar o campo \"Grupo ICMS\"!"_s, "CODIGO_GRUPO_ICMS"},
        {{poe("CODIGO_GRUPO_ICMS", 77)}, u"É obrigatório informar o campo \"Grupo ICMS\"!"_s, "CODIGO_GRUPO_ICMS"},
        {{poe("PESO_LIQUIDO", -1)}, u"O \"Peso Líquido/Peso Bruto\" do produto deve ser maior do que zero!"_s, "PESO_LIQUIDO"},
        {{poe("PESO_BRUTO", -1)}, u"O \"Peso Líquido/Peso Bruto\" do produto deve ser maior do que zero!"_s, "PESO_BRUTO"},
        {{poe("EMBALAGEM_INDIVIDUAL", -0.1)}, u"O \"Peso da Embalagem Individual\" do produto não pode ser menor que zero!"_s,
         "EMBALAGEM_INDIVIDUAL"},
        {{poe("EMBALAGEM_COLETIVA", -0.1)}, u"O \"Peso da Embalagem Coletiva\" do produto não pode ser menor que zero!"_s,
         "EMBALAGEM_COLETIVA"},
        {{poe("TARA_GANCHEIRA", -0.1)}, u"O \"Peso da Tara Trciária Gancheira\" do produto não pode ser menor que zero!"_s,
         "TARA_GANCHEIRA"},
        {{poe("TARA_CARRETILHA", -0.1)}, u"O \"Peso da Tara Terciária Carretilha\" do produto não pode ser menor que zero!"_s,
         "TARA_CARRETILHA"},
        {{poe("CODIGO_LINHA", u"ZZ"_s), poe("SEQUENCIAL_LINHA", {})}, u"É obrigatório informar a Linha do Produto!"_s, "CODIGO_LINHA"},
        {{poe("CODIGO_BARRA", u" "_s)}, u"É obrigatório informar o Código de Barras do Produto!"_s, "CODIGO_BARRA"},
        {{poe("ID_TIPO_CONSERVACAO", {})}, u"É obrigatório informar o Tipo de Conservação do Produto!"_s, "ID_TIPO_CONSERVACAO"},
        {{poe("DIAS_VALIDADE", 0)}, u"O campo Dias Validade deve ser maior que 0 (zero)!"_s, "DIAS_VALIDADE"},
        {{poe("APURACAO_QUANTIDADE_EXPEDIDA", 1), poe("QUANTIDADE_EMBALAGEM", {})},
         u"Operação não permitida! A Apuração do Estoque deste produto está configurada por Peças da Etiqueta e não foi informado o "
         "campo \"Qde Peças Embalagem\".\rInforme este campo na aba \"Geral\""_s,
         "QUANTIDADE_EMBALAGEM"},
        {{poe("CODIGO_BARRA", u"7890000009999"_s)},
         u"ATENÇÃO: O Código de Barras informado já foi cadastrado e não pode ser duplicado! Por favor Verifique "_s,
         "CODIGO_BARRA"},
        {{poe("PERMITE_PESO_PADRAO", 1), poe("TIPO_PESO_PADRAO", u"V"_s), poe("VARIACAO_PESO_PADRAO_MINIMO", {})},
         u"Variação Mínima deve ser maior ou igual a zero!"_s, "VARIACAO_PESO_PADRAO_MINIMO"},
        {{poe("PERMITE_PESO_PADRAO", 1), poe("TIPO_PESO_PADRAO", u"V"_s), poe("VARIACAO_PESO_PADRAO_MAXIMO", -1)},
         u"Variação Máxima deve ser maior ou igual a zero!"_s, "VARIACAO_PESO_PADRAO_MAXIMO"},
        {{poe("FORMA_MOVIMENTACAO", {})}, u"É Necessário Informar a Forma de Movimentação do Produto!"_s, "FORMA_MOVIMENTACAO"},
        {{poe("PESO_LIQUIDO", 2)}, u"ATENÇÃO: O Peso Bruto não Pode ser Menor que o Peso Líquido, Verifique a aba \"Geral/Expedição\"! "_s},
        {{poe("CODIGO_CAMARA", 99)}, u"Câmara não localizada para o almoxarifado padrão!"_s},
        {{poe("CODIGO_ENDERECO", 5)}, u"Informe a Câmara!"_s},
        {{poe("CODIGO_CAMARA", 7), poe("CODIGO_ENDERECO", 5)}, u"Endereço Almoxarifado não localizado para a Câmara informada!"_s},
        {{poe("VALIDAR_LIMITE_PESO", 1), poe("PESO_EXPED_MAXIMO", 2)},
         u"Atenção! Foi marcada a opção Validar Faixa Peso, porém não foi informado Peso Mínimo. Por favor, verifique!"_s},
        {{poe("VALIDAR_LIMITE_PESO", 1), poe("PESO_EXPED_MINIMO", 1)},
         u"Atenção! Foi marcada a opção Validar Faixa Peso, porém não foi informado Peso Máximo. Por favor, verifique!"_s},
        {{poe("UTILIZA_ATUALIZACAO_ETQ_RECP", 1), poe("FORMA_MOVIMENTACAO", u"L"_s)},
         u"Só é permitido realizar Processo de Atualização Etiqueta nos Produtos com Movimentação Automática com Código de Barra!"_s},
        {{poe("UTILIZA_ETQ_PESO_PREFIXO2", 1)},
         u"Só é permitido marcar \"Utiliza etiqueta de peso (prefixo \"2\") para separar ou expedir\", caso o produto não permita "
         "\"Peso Padrão\" e for \"Etiqueta por Lote\"!"_s},
    };
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        noProduto([&](TF_Material_Detalhe_Produto& p) {
            form->ValidarTabelasFilhasProduto = false;
            platform::db::DataSet& q = p.Q_Produto;
            for (const auto& c : casos) {
                // The record starts valid in every round, so the one message expected can only
                // come from the columns the case changes.
                completa(p);
                for (const auto& passo : c.passos) passo(q);
                dialogs.clear();
                // Past the refusal: the flag stays off for the language check.
                p.Material.ValidarTabelasFilhasProduto = false;
                // From a page that holds none of the fields.
                p.MostraPagina(u"Idiomas"_s);
                // Lets pending focus events run before the focused widget is read, so that the
                // value kept for comparison is the settled one.
                QApplication::processEvents();
                QWidget* const antes = QApplication::focusWidget();
                // The refusal leaves Grava as an exception, which guarded takes care of here. The
                // last save of this test calls Grava bare, because there the exception itself is
                // what is checked.
                ui::guarded([&] { p.Grava(); });
                QApplication::processEvents();
                EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem});
                if (c.campo) {
                    QWidget* w = p.ControleDoCampo(QString::fromLatin1(c.campo));
                    // The widget is dereferenced right after, hence ASSERT. It returns from this
                    // lambda only; the test code after the form's closing still runs.
                    ASSERT_NE(w, nullptr) << c.campo;
                    EXPECT_TRUE(w->isVisible()) << c.campo; // every page on its way in front
                    // A disabled edit (the hook tare until "Gancheira" is ticked) cannot take it.
                    // A radio group hands it to its button.
                    QWidget* const foco = QApplication::focusWidget();
                    if (w->isEnabled()) {
                        EXPECT_TRUE(foco == w || w->isAncestorOf(foco))
                            << c.campo << " focus on " << (foco ? foco->objectName().toStdString() : "nothing");
                    }
                } else {
                    EXPECT_EQ(p.PageControl1->ActivePage(), p.Paginas.at(u"Idiomas"_s)) << c.mensagem.toStdString();
                    EXPECT_EQ(QApplication::focusWidget(), antes) << c.mensagem.toStdString();
                }
                // A refused save must leave the user's typing in place: the record stays in
                // editing and the table stays empty for this material.
                EXPECT_TRUE(framework::Editando(q)) << c.mensagem.toStdString();
                EXPECT_EQ(produtos(), 0) << c.mensagem.toStdString();
                // Back to a valid row for the next case.
                q.Cancel();
                q.Insert();
            }
            // Rule 3 without billing leaves a taken code; the unique index refuses it.
            completa(p);
            Campo(q, "CODIGO_PRODUTO").SetAsString(u"124"_s);
            // A bar code that no product holds keeps the duplicate bar code rule quiet, so that
            // code 124 is the only clash left.
            Campo(q, "CODIGO_BARRA").SetAsString(u"7890000001243"_s);
            dialogs.clear();
            // This refusal comes from the database and not from a rule with its own message, so an
            // exception is expected here and no dialog text is compared.
            EXPECT_THROW(p.Grava(), platform::Error);
            EXPECT_EQ(produtos(), 0);
            q.Cancel();
            // Queued in case the closing asks whether to save; a No lets the form go without
            // storing anything.
            dialogs.push(ui::mrNo);
            p.Close();
        });
        click(form->Produtos->Adiciona);
        // A product of its own lets the material's form close without removing it.
        db.exec(u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)"
                " values (9001, '123', 'PICANHA', 123, 'KG')"_s);
    });
}

// With generated bar codes, leaving the product code gives the contract's
// bar code or stops what left it, the save included.
TEST_F(ProdutoTest, WithGeneratedBarCodesTheCodesExitGivesTheContractsCodeOrStopsTheSave)
{
    config(u"validar_ean_produto"_s, 1);
    // The contract covers codes 1 to 999 with prefix 789100031. Code 7 is padded to 007, giving
    // 789100031007; the weighted sum is 74, so the EAN-13 check digit is 6 and the bar code
    // 7891000310076. Code 3000 lies outside the range, and 500 lies inside it but is taken by
    // product 9000.
    db.exec(u"insert into korva_mat.ean_homologado values (1, '789100031', 1, 999);"
            "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,"
            " codigo_identificacao) values (124, 'ALCATRA', 'P', 'KG', 1, 1, 1);"
            "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
            " codigo_barra) values (9000, '500', 'ALCATRA', 124, 'KG', '7890000009999')"_s);
    // `codigo` empty: the product stored by the cases before, only left.
    const struct {
        const char* nome;
        QString codigo;
        QStringList mensagens;
        // What the two fields hold after the attempt. An uncovered code stays as typed, 3000,
        // while a taken one falls back from 500 to the material's 123; in both cases the bar code
        // keeps its earlier value.
        QString codigoDepois, barrasDepois;
        int produtos; // of the material, afterwards
    } casos[] = {
        {"no contract covers the code", u"3000"_s, {u"Contrato EAN não encontrado para o código do produto!"_s}, u"3000"_s,
         u"7890000001236"_s, 0},
        {"a code already taken", u"500"_s, {u"ATENÇÃO: Já existe um produto cadastrado com este código!"_s}, u"123"_s,
         u"7890000001236"_s, 0},
        {"a contract covers the code", u"7"_s, {}, u"7"_s, u"7891000310076"_s, 1},
        {"a stored product with its bar code", {}, {}, u"7"_s, u"7890000005555"_s, 1},
    };
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        // The order is part of the test. The first two cases must store nothing, or the add button
        // would be disabled for the next; the third stores product 7, and the fourth opens that
        // same product.
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            const bool novo = !c.codigo.isEmpty();
            noProduto([&](TF_Material_Detalhe_Produto& p) {
                platform::db::DataSet& q = p.Q_Produto;
                auto* codigo = p.get<ui::DBEdit>("DBEdit1");
                // With generation switched on the bar code cannot be typed, so its value changes
                // only through the product code.
                EXPECT_FALSE(p.get<QWidget>("DBEditCodigoBarra")->isEnabled());
                if (novo) completa(p); // the material's bar code, "7890000001236"
                dialogs.clear();
                p.Material.ValidarTabelasFilhasProduto = false;
                // For the stored product the same code is typed again, so leaving the field has no
                // new code to work on.
                type(codigo, novo ? c.codigo : u"7"_s);
                if (novo) {
                    // The field is not left by hand before this call, so the check of the code has
                    // to take effect in the save itself.
                    ui::guarded([&] { p.Grava(); });
                } else {
                    leave(codigo);
                    QApplication::processEvents();
                }
                EXPECT_EQ(dialogs.texts(), c.mensagens);
                EXPECT_EQ(Campo(q, "CODIGO_PRODUTO").AsString(), c.codigoDepois);
                EXPECT_EQ(Campo(q, "CODIGO_BARRA").AsString(), c.barrasDepois);
                // A refused save leaves the record in editing; it is dropped first so that closing
                // the form has no pending change to ask about.
                if (framework::Editando(q)) q.Cancel();
                p.Close();
            });
            if (novo) {
                ASSERT_TRUE(form->Produtos->Adiciona->isEnabled());
                click(form->Produtos->Adiciona);
            } else {
                // Gives the stored product a bar code that the contract would not produce. If
                // leaving the code generated a new one, 7891000310076 would replace it and the
                // case would fail.
                db.exec(u"update korva_ven.produto set codigo_barra = '7890000005555' where codigo_produto = '7'"_s);
                // Rereads the products, since the bar code was changed by SQL and not through the
                // form's dataset.
                form->AbreProdutos();
                click(form->Produtos->Modifica);
            }
            EXPECT_EQ(produtos(), c.produtos);
        }
    });
    // The codes sort as text, so 500 comes before 7. The refused code 3000 left no row.
    EXPECT_EQ(linha(u"select string_agg(codigo_produto || ':' || codigo_barra, ',' order by codigo_produto)"
                    " from korva_ven.produto"_s),
              u"500:7890000009999,7:7890000005555"_s);
}

// Only viewing a product leaves nothing to save: neither form asks.
TEST_F(ProdutoTest, ViewingAProductOfAMaterialAsksNothingWhenEitherFormCloses)
{
    // The product comes with a language and a GTIN row, so the demand for child records has no
    // ground to stop either form from closing.
    db.exec(u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
            " quantidade_caixa, codigo_barra) values (9000, '123', 'PICANHA', 123, 'KG', 1, '7890000001236');"
            "insert into korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao) values (1, 9000, 1, 'Picanha');"
            "insert into korva_ven.produto_ean (id_produto_ean, sequencial_produto, codigo_empresa, codigo_ean, padrao)"
            " values (1, 9000, 1, '7890000001236', '13')"_s);
    // The material's form opens on the current row of this query, so the row has to be found
    // first.
    ASSERT_TRUE(Q_Material.Locate(u"CODIGO_MATERIAL"_s, 123));
    QStringList perguntas;
    // The closing of the material's form is itself under test, so its handler is pushed here and
    // ends with the call to Close.
    ui::ModalDriver::push([&](ui::Form&) {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        noProduto([this](TF_Material_Detalhe_Produto& p) {
            dialogs.push(ui::mrNo); // were it asked
            click(p.B_Sair);
        });
        click(form->Produtos->Modifica);
        // Kept before the list is cleared, so that questions from the product form and from the
        // material's form are both counted at the end.
        perguntas = dialogs.texts();
        dialogs.clear();
        dialogs.push(ui::mrNo); // were it asked
        form->Close();
        perguntas += dialogs.texts();
    });
    form->AlteraRegistro(Q_Material);
    EXPECT_EQ(perguntas, QStringList{});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(errors, QStringList{});
}

} // namespace
