// Sales lines through their record form on a real database: the before-post
// checks by the chart-of-accounts setting, the quota and storage options, the
// agents with their block history, and the cities and customers of a line.
#include "framework/Tela.h"
#include "materials/Linha.h"
#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

const char* const kLinhas =
    "insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (1, 'Frigorífico', 'FRIG');"
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('KG', 'Quilograma'), ('CX', 'Caixa');"
    "insert into korva_ger.grupo_empenho values (1, 'Vendas', 'R');"
    "insert into korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho, ativo) values"
    " (100, 'Receita de vendas', 1, 1), (200, 'Receitas', 1, 1), (300, 'Antiga', 1, 0), (400, 'Vendas externas', 1, 1);"
    "insert into korva_ger.objeto_custo values (7, 'Expedição', 1), (8, 'Frota', 1);"
    // 100: a leaf account; 200: has a child; 400: a leaf with cost centres and a tied cost object.
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, possui_centro_custo) values"
    " (1, 100, 'Receita de vendas', 1, 0), (2, 200, 'Receitas', 1, 0), (3, 201, 'Receitas - filha', 1, 0),"
    " (4, 400, 'Vendas externas', 1, 1);"
    "update korva_fis.conta_contabil set codigo_conta_pai = 2 where codigo_conta_contabil = 3;"
    "insert into korva_fis.conta_contabil_objeto_custo values (4, 7);"
    "insert into korva_fin.representante values (1, 'Ana Representações', 'R'), (2, 'Bruno Vendas', 'V'), (3, 'Carla', 'S');"
    "insert into korva_fin.hist_bloqueio_representante (codigo_representante, tipo, data) values"
    " (1, 'B', now() - interval '10 days'), (1, 'D', now() - interval '2 days'), (2, 'D', now() - interval '9 days'),"
    " (2, 'B', now() - interval '1 day');"
    "insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem, forma_apuracao_cota,"
    " codigo_unidade_peso, habilita_peps, dias_alerta_peps, dias_bloqueio_peps) values"
    " (nextval('korva_ven.sq_linha'), '10', 'BOV', 'Bovinos', 'P', 'P', 'KG', 1, 5, 10);"
    "insert into korva_fin.cidade (id_cidade, codigo, descricao, uf) values (50, 5107602, 'Rondonópolis', 'MT');"
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome) values (900, 900, 'Açougue Central');"
    "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, cgc) values (900, 900, 'Açougue Central', '1');";

class LinhaTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kLinhas));
    }
    // Picks the rule set for the before-post checks. The cases write it before the form is
    // created, so it counts whether the form reads it on creation or on posting.
    void plano(int valor) { config(u"plano_contas_unificado"_s, valor); }
    QString linha10()
    {
        return linha(u"select concat_ws(':', forma_apuracao_cota, coalesce(codigo_unidade_quantidade, '-'),"
                     " coalesce(codigo_unidade_peso, '-'), habilita_peps, coalesce(dias_alerta_peps::text, '-'))"
                     " from korva_ven.linha where codigo_linha = '10'"_s);
    }
};

} // namespace

// The checks in their order, by the chart of accounts: 0 commitments, 1 and
// 2 accounts, the cost-object rule only with exactly 1.
TEST_F(LinhaTest, TheBeforePostChecksFollowTheChartOfAccounts)
{
    // A {} leaves its field null. The same number can pass or fail by setting: 200 is an active
    // commitment, so with 0 it passes as vista and the check goes on to refuse 999 as prazo; with
    // 2 it is refused as vista, because account 200 has a child. With 1, vista 100 is a leaf and
    // passes, then prazo 300 has no account. Object 8 is refused for 400 because
    // conta_contabil_objeto_custo ties that account to 7.
    struct Caso {
        int plano;
        QString codigo, sigla, descricao;
        QVariant empenho, vista, prazo, objeto;
        QString mensagem; // empty: saved
    } casos[] = {
        {0, u"  "_s, u"S"_s, u"D"_s, {}, {}, {}, {}, u"É necessário informar um código para a Linha!"_s},
        {0, u"20"_s, u"S"_s, u"D"_s, {}, 300, {}, {}, u"Empenho a vista inexistente ou não está ativo !"_s},
        {0, u"20"_s, u"S"_s, u"D"_s, {}, 200, 999, {}, u"Empenho a prazo inexistente ou não está ativo !"_s},
        {2, u"20"_s, u"S"_s, u"D"_s, {}, 200, {}, {},
         u"Conta Contábil a vista inválida! É necessário configurá-la no cadastro de Plano de Contas! "_s},
        {1, u"20"_s, u"S"_s, u"D"_s, {}, 100, 300, {},
         u"Conta Contábil a prazo inválida! É necessário configurá-la no cadastro de Plano de Contas! "_s},
        {1, u"20"_s, u"S"_s, u"D"_s, 200, {}, {}, {},
         u"Conta Contábil inválida! É necessário configurá-la no cadastro de Plano de Contas! "_s},
        {1, u"20"_s, u"S"_s, u"D"_s, 400, {}, {}, 8,
         u"Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "_s},
        {0, u"20"_s, u"S"_s, u" "_s, {}, {}, {}, {}, u"Descrição não informada! Por favor informe a Descrição"_s},
        {0, u"20"_s, u""_s, u"D"_s, {}, {}, {}, {}, u"Sigla não informada! Por favor informe a Sigla"_s},
        {2, u"21"_s, u"S"_s, u"D"_s, 200, 100, 100, {}, QString()}, // the account rule of step 4 needs exactly 1
        {1, u"22"_s, u"S"_s, u"D"_s, 400, 100, {}, 7, QString()},
    };
    // Refused cases may share code 20 because none of them leaves a row behind. A case that saves
    // needs a code of its own (21, 22), or the count below would find another case's row.
    for (const Caso& c : casos) {
        plano(c.plano);
        auto* lista = abre<TF_Linha>();
        // Emptied for each case, since the check below reads the first dialog text and must not
        // find one from the case before.
        errors.clear();
        dialogs.clear();
        // Queued before B_Novo is clicked: the click opens the modal form, and the script is what
        // works it and closes it. The captures by reference hold because c and lista outlive that
        // click.
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& d = static_cast<TF_Linha_Detalhe&>(f);
            type(d.Campos->controle(u"DBEdit1"_s), c.codigo);
            // An empty sigla is not typed at all, so the field stays as the new record has it.
            if (!c.sigla.isEmpty()) type(d.Campos->controle(u"DBEdit2"_s), c.sigla);
            type(d.Campos->controle(u"DBEdit3"_s), c.descricao);
            // These four values go straight into the list's query, which the detail form edits,
            // and not through the controls. That way a number like 999, which no register holds,
            // still reaches the checks made on posting.
            db::Query& l = lista->Q_Linha;
            Campo(l, "CODIGO_EMPENHO").SetValue(c.empenho);
            Campo(l, "CODIGO_EMPENHO_VISTA").SetValue(c.vista);
            Campo(l, "CODIGO_EMPENHO_PRAZO").SetValue(c.prazo);
            Campo(l, "CODIGO_OBJETO_CUSTO").SetValue(c.objeto);
            click(d.B_Grava);
            // A form that has gone away has saved, and there is nothing left to close. A refused
            // one must still be editing, so the user can correct the record.
            if (!d.isVisible()) return;
            EXPECT_TRUE(framework::Editando(l));
            // The answer has to be waiting before B_Sair is clicked, because leaving an unsaved
            // record asks a question. That question comes after the refusal, so the refusal stays
            // at index 0.
            dialogs.push(ui::mrNo);
            click(d.B_Sair);
        });
        click(lista->B_Novo);
        const QString esperado = c.mensagem.isEmpty() ? QString() : c.mensagem;
        // value(0) gives an empty text when no dialog came up, so a case that saves also proves
        // that nothing was asked or refused.
        EXPECT_EQ(dialogs.texts().value(0), esperado) << c.plano << " " << c.codigo.toStdString();
        // The blank code is trimmed to '' here, so its case also shows that no line with an empty
        // code was stored.
        EXPECT_EQ(linha(u"select count(*) from korva_ven.linha where codigo_linha = $1"_s, {c.codigo.trimmed()}),
                  c.mensagem.isEmpty() ? u"1"_s : u"0"_s);
        EXPECT_EQ(errors, QStringList{});
        fecha();
    }
    // With accounts, the cost object of an account without cost centres goes.
    EXPECT_EQ(linha(u"select coalesce(codigo_objeto_custo::text, '-') from korva_ven.linha where codigo_linha = '22'"_s), u"7"_s);
}

TEST_F(LinhaTest, QuotaAndStorageOptionsClearWhatNoLongerApplies)
{
    auto* lista = abre<TF_Linha>();
    ASSERT_TRUE(lista->Q_Linha.Locate(u"CODIGO_LINHA"_s, u"10"_s));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Linha_Detalhe&>(f);
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TS_Agentes);
        // Existing line: the code does not reach the shipping order; production check locked.
        type(d.Campos->controle(u"DBEdit1"_s), u"11"_s);
        // The new line further down gets its shipping order after the same typing and Tab, so both
        // are needed for the null check to mean anything.
        leave(d.Campos->controle(u"DBEdit1"_s));
        EXPECT_TRUE(Campo(lista->Q_Linha, "ORDEM_EXPEDICAO").IsNull());
        EXPECT_FALSE(d.CamposLogistica->controle(u"DBCheckBox4"_s)->isEnabled());
        // The page is brought to the front first, since a control on a hidden page cannot hold the
        // focus that typing needs.
        d.PageControl1->SetActivePage(d.TS_Cotas);
        auto* peso = d.CamposCotas->codificado(u"E_Unidade_Peso"_s);
        EXPECT_EQ(peso->Descricao->text(), u"Quilograma"_s);
        EXPECT_FALSE(d.CamposCotas->codificado(u"E_Unidade_Quantidade"_s)->Edit->isEnabled());
        // The seed has forma_apuracao_cota 'P'. Moving to quantity must empty the weight unit in
        // the record, blank its description and lock its edit, while the quantity unit, locked
        // until now, opens.
        clickOption(d.CamposCotas->get<ui::DBRadioGroup>("DBRadioGroup2"), 0); // "Quantidade"
        EXPECT_TRUE(Campo(lista->Q_Linha, "CODIGO_UNIDADE_PESO").IsNull());
        EXPECT_EQ(peso->Descricao->text(), QString());
        EXPECT_FALSE(peso->Edit->isEnabled());
        // Typed in lower case on purpose: the row read after the save holds CX, the code as the
        // register has it.
        type(d.CamposCotas->codificado(u"E_Unidade_Quantidade"_s)->Edit, u"cx"_s);
        leave(d.CamposCotas->codificado(u"E_Unidade_Quantidade"_s)->Edit);
        // FIFO to FEFO clears the days; "Nenhum" makes them read-only.
        auto* metodo = d.CamposLogistica->get<ui::DBRadioGroup>("DBRadioGroup3");
        // The seed's 5 and 10 days belong to the method being left, so both go, but the edit stays
        // open for new ones. The 3 typed next shows that it takes input before option 0 locks it.
        clickOption(metodo, 2);
        EXPECT_TRUE(Campo(lista->Q_Linha, "DIAS_ALERTA_PEPS").IsNull());
        EXPECT_TRUE(Campo(lista->Q_Linha, "DIAS_BLOQUEIO_PEPS").IsNull());
        EXPECT_FALSE(d.CamposLogistica->get<ui::DBEdit>("DBEdit6")->isReadOnly());
        type(d.CamposLogistica->controle(u"DBEdit6"_s), u"3"_s);
        clickOption(metodo, 0);
        EXPECT_TRUE(d.CamposLogistica->get<ui::DBEdit>("DBEdit6")->isReadOnly());
        click(d.B_Grava);
    });
    click(lista->B_Altera);
    // concat_ws skips nulls, so each nullable column is turned into '-' to keep its place in the
    // text. No where clause is needed, as the seed's line, now renamed from 10 to 11, is the one
    // row. The Q and the 0 are the stored values of the options chosen last.
    EXPECT_EQ(linha(u"select concat_ws(':', codigo_linha, forma_apuracao_cota, coalesce(codigo_unidade_quantidade, '-'),"
                    " coalesce(codigo_unidade_peso, '-'), habilita_peps, coalesce(dias_alerta_peps::text, '-'))"
                    " from korva_ven.linha"_s),
              u"11:Q:CX:-:0:-"_s);

    // A new line: the code proposes the shipping order; the production check can be set.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Linha_Detalhe&>(f);
        type(d.Campos->controle(u"DBEdit1"_s), u"12"_s);
        leave(d.Campos->controle(u"DBEdit1"_s));
        EXPECT_EQ(d.Campos->get<ui::DBEdit>("DBEdit4")->text(), u"12"_s);
        EXPECT_TRUE(d.CamposLogistica->controle(u"DBCheckBox4"_s)->isEnabled());
        type(d.Campos->controle(u"DBEdit2"_s), u"SUI"_s);
        type(d.Campos->controle(u"DBEdit3"_s), u"Suínos"_s);
        // Takes the page from the check box itself. This holds as long as the box sits directly on
        // its TabSheet; with a panel in between, the cast would be wrong.
        d.PageControl1->SetActivePage(static_cast<ui::TabSheet*>(d.CamposLogistica->controle(u"DBCheckBox4"_s)->parentWidget()));
        marca(d.CamposLogistica->controle(u"DBCheckBox4"_s));
        shot(&d, u"linha_detalhe"_s);
        click(d.B_Grava);
    });
    click(lista->B_Novo);
    // The script sets neither origem, forma_apuracao_cota, the pallet check nor local_embarque: P,
    // Q, 0 and 1 are what a new line starts with. The 12 is the proposed order, and the first 1 is
    // the box ticked above.
    EXPECT_EQ(linha(u"select concat_ws(':', ordem_expedicao, origem, forma_apuracao_cota, valida_producao_expedicao,"
                    " valida_palletizacao_expedicao, local_embarque) from korva_ven.linha where codigo_linha = '12'"_s),
              u"12:P:Q:1:0:1"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(LinhaTest, AgentsCitiesAndCustomersOfALine)
{
    auto* lista = abre<TF_Linha>();
    ASSERT_TRUE(lista->Q_Linha.Locate(u"CODIGO_LINHA"_s, u"10"_s));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Linha_Detalhe&>(f);
        // The line has no city or customer rows yet, which the boxes show as "all".
        EXPECT_TRUE(d.CB_TodasCidades->isChecked());
        EXPECT_TRUE(d.CB_TodosClientes->isChecked());
        // An agent whose newest event is a block is refused; one unblocked later is taken.
        ui::ModalDriver::push([&](ui::Form& a) {
            auto& r = static_cast<TF_Linha_Detalhe_Representante&>(a);
            type(r.Agente->Edit, u"2"_s);
            leave(r.Agente->Edit);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Representante Bloqueado!"_s});
            EXPECT_EQ(r.Agente->Edit->text(), QString());
            QStringList nomes;
            // The search is opened by F3, so its choice must be queued before the key is pressed.
            escolhe(u"Código"_s, 1, nullptr);
            QTest::keyClick(r.Agente->Edit, Qt::Key_F3);
            EXPECT_EQ(r.Agente->Descricao->text(), u"Ana Representações"_s);
            marca(r.CB_Principal);
            click(r.B_Grava);
        });
        click(d.Agentes->Adiciona);
        EXPECT_EQ(d.Q_Linha_Representante.RecordCount(), 1);
        EXPECT_EQ(Campo(d.Q_Linha_Representante, "AGENTE_PRINCIPAL").AsString(), u"Sim"_s);

        // A city and a customer, written at once; the "all" boxes follow.
        d.PageControl1->SetActivePage(d.TS_Cidades);
        // The search goes by the city's codigo, 5107602, while linha_cidade stores id_cidade,
        // which is why 50 is expected at the end.
        escolheOperador(u"Código"_s, 5107602);
        click(d.Cidades->Adiciona);
        EXPECT_FALSE(d.CB_TodasCidades->isChecked());
        EXPECT_EQ(Campo(d.Q_Linha_Cidade, "DESCRICAO").AsString(), u"Rondonópolis"_s);
        d.PageControl1->SetActivePage(d.TS_Clientes);
        escolheOperador(u"Código"_s, 900);
        click(d.Clientes->Adiciona);
        EXPECT_FALSE(d.CB_TodosClientes->isChecked());
        shot(&d, u"linha_clientes"_s);
        // Removing asks for confirmation, so the yes is queued first. The customer was the line's
        // last one, so its box goes back to "all".
        dialogs.push(ui::mrYes);
        click(d.Clientes->Exclui);
        EXPECT_TRUE(d.CB_TodosClientes->isChecked());
        click(d.B_Grava);
    });
    click(lista->B_Altera);
    // No discount was entered: 0.00 is what a new agent row is stored with. The last 1 is the
    // ticked CB_Principal.
    EXPECT_EQ(linha(u"select concat_ws(':', codigo_representante, desconto, principal) from korva_ven.linha_representante"_s),
              u"1:0.00:1"_s);
    EXPECT_EQ(linha(u"select string_agg(id_cidade::text, ',') from korva_ven.linha_cidade"_s), u"50"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.linha_cliente"_s), u"0"_s);
    EXPECT_EQ(errors, QStringList{});
}
