// The employee role form through its controls, opened from the partner hub.
#include "partners/staff/Entidade2Funcionario.h"
#include "platform/db/Database.h"
#include "tests/partners/staff/FuncionarioFixture.h"
#include "tests/support/LoginRole.h"
#include "tests/support/Pesquisa.h"

#include "framework/Campos.h"

#include <QCheckBox>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {
// The coded field (edit, search button, description) of the edit named so.
framework::CampoCodificado* codificado(QWidget& f, const char* nome)
{
    // The coded field is a child of the widget that bears the name, so the search has two steps.
    // Only direct children count, which keeps a field nested deeper from being returned. Callers
    // get null when either step finds nothing and must test for it.
    auto* e = f.findChild<QWidget*>(QString::fromLatin1(nome));
    return e ? e->findChild<framework::CampoCodificado*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
} // namespace

// Fills in the form for a new partner, saves it and reads the row both on the fixture's connection
// and from another session. novoFuncionario returns the partner's id, by which the row is found
// afterwards.
TEST_F(FuncionarioTelaTest, ANewEmployeeGetsTheKeyTheNumberTheDefaultsAndOneLinkCommittedAtOnce)
{
    test::LoginRole outro{db, u"outro"_s};
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        // A user without the administrative role neither sees the rights nor names the user.
        EXPECT_FALSE(f.PageControl1->TabVisible(f.TS_Permissoes));
        EXPECT_TRUE(qobject_cast<QLineEdit*>(controle(f, "edtUsername"))->isReadOnly());
        EXPECT_FALSE(controle(f, "b_edtUsername")->isEnabled());
        EXPECT_TRUE(controle(f, "edtEmpresa")->isEnabled());
        // Typing alone is not enough: leave() moves out of the edit, as a user would, so that the
        // value is taken over before the next step.
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        type(controle(f, "edtReferencia"), u"123"_s);
        leave(controle(f, "edtReferencia"));
        // Typed with a decimal comma; the check below expects 25.50 in the row.
        type(controle(f, "edtHoraNormal"), u"25,50"_s);
        leave(controle(f, "edtHoraNormal"));
        // Asked again after the fields were filled in, since editing the row must not enable the
        // button either.
        EXPECT_FALSE(controle(f, "b_edtUsername")->isEnabled());
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // The two comparisons print "t" when key and number both equal the partner's id. Only the
    // company, the reference and the hourly cost were typed here; the partner's name and the other
    // values come from the form's defaults. The "-" stands for a user name that is still null.
    EXPECT_EQ(funcionario(id, u"codigo_funcionario = id_entidade, codigo_re = id_entidade, codigo_empresa, tipo, situacao, nome,"
                              " referencia_numerica, custo_hora_normal, permite_reabrir_pedido, modo_alteracao_comissao,"
                              " aprovacao_modo, modo_emissao_documento_edoc, cte_permitir_faturar, observacao_sigilosa, sexo,"
                              " dias_primeiro_periodo, periodicidade_exame, tipo_conta, recebe_hora_extra, coalesce(username, '-'),"
                              " codbar_manual_dev_fisica is null"_s),
              u"t:t:1:PR:A:FRIGORÍFICO PANTANAL LTDA:123:25.50:1:2:N:I:1:0:F:30:6:S:1:-:t"_s);
    // Committed by the post: another session sees the row and its one link.
    auto c = outro.connect();
    // A second session sees only committed data, so a row still inside the form's transaction
    // would be counted as 0.
    c->execScript(u"set role korva_user"_s);
    EXPECT_EQ(c->scalar(u"select count(*) from korva_rh.funcionario where id_entidade = $1"_s, {id}).toInt(), 1);
    // Counting the links instead of looking for one also catches a link written twice.
    EXPECT_EQ(c->scalar(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                        " on t.id_tipo_entidade = r.id_tipo_entidade where r.id_entidade = $1 and t.codigo_tipo_entidade = 7"_s,
                        {id})
                  .toInt(),
              1);
}

TEST_F(FuncionarioTelaTest, TheDocumentsDatesStandBesideTheirCaptions)
{
    novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        // The page is made active and the pending events are handled first, because the positions
        // measured below are final only after the page has been laid out.
        f.PageControl1->SetActivePage(f.TS_Documentos);
        QApplication::processEvents();
        for (const char* nome : {"edtEmissaoRG", "edtValidadeCNH", "edtVigencia"}) {
            QWidget* data = controle(f, nome);
            // Each caption is named after its edit with "lbl_" in front.
            QWidget* rotulo = controle(f, (std::string("lbl_") + nome).c_str());
            ASSERT_TRUE(data && rotulo);
            // Both edges are mapped to the form's coordinates, since the two widgets may have
            // different parents. A caption ending at x = 100 and an edit starting at 108 give a
            // gap of 8; a negative gap means that they overlap.
            const int folga = data->mapTo(&f, QPoint(0, 0)).x() - rotulo->mapTo(&f, QPoint(rotulo->width(), 0)).x();
            EXPECT_GE(folga, 0) << nome;
            EXPECT_LE(folga, 16) << nome;
        }
        // Drops the unsaved row before closing, so nothing is written.
        f.qryFuncionario.Cancel();
        f.Close();
    });
}

TEST_F(FuncionarioTelaTest, ThePartnersSecondStaffRowTakesASequenceKeyAndEachModeItsNumber)
{
    // Company 1 already numbers up to 41, company 2 up to 90 ("R" draws over
    // the company only); partner 9003 was a third party (ended).
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, ativa, endereco,"
            " numero, bairro, cidade, uf, cep) values (9001, 9001, 'OUTRO', 'J', '30.000.021/0001-78', 1, null, null, null,"
            " null, null, null), (9003, 9003, 'TERCEIRO LTDA', 'J', '30.000.028/0001-90', 1, 'RUA A', '1', 'CENTRO', 'CUIABÁ',"
            " 'MT', '78005-000');"
            "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, codigo_re, tipo, nome) values"
            " (9001, 9001, 1, 41, 'PR', 'OUTRO'), (9002, 9001, 2, 90, 'PR', 'OUTRO'), (9003, 9003, 2, 7, 'TR', 'TERCEIRO LTDA');"
            "update korva_rh.funcionario set situacao = 'D' where codigo_funcionario = 9003;"
            "select setval('korva_rh.sq_codigo_re', 500);"_s);
    struct Caso {
        QString modo;
        qint64 parceiro;   // 0: a new partner typed in the hub
        QString codigoRe;  // expected: "chave" (= the key), or the number
    };
    // In "E" the ended third-party row 9003 already uses the partner's id as its key, so the new
    // row draws one and its number follows. In "R" the highest of company 1 is 41, which gives 42
    // and not 91. In "S" the sequence set to 500 gives 501. The row saved by "E" is in company 1
    // too, so 42 holds only while its drawn key is not above 41.
    const Caso casos[] = {
        {u"E"_s, 9003, u"chave"_s},
        {u"R"_s, 0, u"42"_s},
        {u"S"_s, 0, u"501"_s},
    };
    const QStringList cnpjs = {u"30000000000152"_s, u"30000007000174"_s};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo.toStdString());
        // The mode is stored before the hub and the form are opened, so the form works with it
        // from the start.
        db.exec(u"update korva.config_korva set codigo_re_funcionario = '%1'"_s.arg(c.modo));
        hub(c.parceiro);
        // The counter moves only for partners typed in the hub, so the list must have one CNPJ for
        // each case with parceiro 0.
        if (!c.parceiro) pessoaJuridica(cnpjs[n++]);
        // Taken from the hub before the role form opens; it is the id the new row is looked up by.
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        abrePapel(Papel::Funcionario, [this](ui::Form& fm) {
            // The cast is valid because the role asked for is Papel::Funcionario, whose form is
            // this class.
            auto& f = static_cast<TF_Entidade2_Funcionario&>(fm);
            type(controle(f, "edtEmpresa"), u"1"_s);
            leave(controle(f, "edtEmpresa"));
            click(f.B_Grava);
        });
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(dialogs.texts(), QStringList{});
        // The kind is part of the condition because partner 9003 also has his old 'TR' row.
        const QString linhaPr = linha(u"select concat_ws(':', codigo_funcionario, codigo_re) from korva_rh.funcionario"
                                      " where id_entidade = $1 and tipo = 'PR'"_s, {id});
        const QString chave = linhaPr.section(u':', 0, 0);
        // The partner's first staff row takes his id; a later one the partner sequence.
        EXPECT_EQ(chave == QString::number(id), c.parceiro == 0) << linhaPr.toStdString();
        EXPECT_EQ(linhaPr.section(u':', 1), c.codigoRe == u"chave"_s ? chave : c.codigoRe);
        // The hub is freed for each case so that the next one starts with a new hub, and the
        // pointer is cleared because it would otherwise point to a destroyed form.
        hub_->Free();
        hub_ = nullptr;
    }
}

TEST_F(FuncionarioTelaTest, TheCostObjectsAreSetAtOnceOneStatementEach)
{
    // The buttons work on the table at once, so the counts are read while the form is still open,
    // before B_Grava is clicked. Inverting a full selection leaves 0 rows; selecting all, clearing
    // and inverting again ends with the full selection, which is what the final check finds.
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        // The new row is saved first, then one statement sets every active cost object.
        click(f.B_SelecionaTodos);
        // Three objects are offered. Their codes are 1, 2 and 4; number 3 is inactive and is left
        // out.
        EXPECT_EQ(f.qryFuncObjCusto.RecordCount(), 3);
        EXPECT_EQ(linha(u"select count(*) from korva_ger.objeto_custo_funcionario"_s), u"3"_s);
        click(f.B_InverterSelecao);
        EXPECT_EQ(linha(u"select count(*) from korva_ger.objeto_custo_funcionario"_s), u"0"_s);
        click(f.B_SelecionaTodos);
        click(f.B_DesmarcarTodos);
        click(f.B_InverterSelecao);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select string_agg(o.codigo_objeto_custo::text, ',' order by 1) from korva_ger.objeto_custo_funcionario o"
                    " join korva_rh.funcionario f on f.codigo_funcionario = o.codigo_funcionario where f.id_entidade = $1"_s,
                    {id}),
              u"1,2,4"_s);
}

TEST_F(FuncionarioTelaTest, SavingWithoutACompanyNamesTheField)
{
    // A refused save must leave the form open, so the test itself cancels the row and closes it.
    novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        type(controle(f, "edtReferencia"), u"7"_s);
        leave(controle(f, "edtReferencia"));
        click(f.B_Grava);
        EXPECT_TRUE(f.isVisible());
        f.qryFuncionario.Cancel();
        f.Close();
    });
    // value(0) gives an empty text when no dialog was shown, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(dialogs.texts().value(0), u"Preencha o campo código da empresa."_s);
    EXPECT_EQ(linha(u"select count(*) from korva_rh.funcionario"_s), u"0"_s);
}

TEST_F(FuncionarioTelaTest, ARefusedOrFailedSaveLeavesNoNumberingLockForAnotherWorkstation)
{
    // Another partner holds the numeric reference 123; the database refuses a row with the reference 77.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, ativa) values"
            " (9001, 9001, 'OUTRO', 'J', '30.000.021/0001-78', 1);"
            "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, codigo_re, tipo, nome,"
            " referencia_numerica) values (9001, 9001, 2, 1, 'PR', 'OUTRO', 123);"
            "create function korva_rh.recusa_teste() returns trigger language plpgsql as $$"
            " begin raise exception 'gravação recusada pelo teste'; end $$;"
            "create trigger recusa_teste before insert on korva_rh.funcionario for each row"
            " when (new.referencia_numerica = 77) execute function korva_rh.recusa_teste();"_s);
    // The second workstation saves a staff row of another company: it takes the numbering lock, or gives up after 2 s.
    auto outra = db.connect();
    // Without a limit, a lock left behind by the form would hang the test; with it, the wait ends
    // in an error that outraSalva reports.
    outra->execScript(u"set lock_timeout = '2s'"_s);
    // Takes the numbering lock in a transaction of its own and rolls back, so the probe keeps no
    // lock that could block the form's next save.
    auto outraSalva = [&] {
        outra->StartTransaction();
        EXPECT_NO_THROW(outra->scalar(u"select korva_rh.trava_numeracao_funcionario(2)"_s));
        outra->Rollback();
    };
    const qint64 id = novoFuncionario([&](TF_Entidade2_Funcionario& f) {
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        type(controle(f, "edtReferencia"), u"123"_s);
        leave(controle(f, "edtReferencia"));
        // First failure: the rule about the reference refuses the row, and no insert is tried. The
        // lock must be free while the form still stands open with the unsaved row.
        click(f.B_Grava);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(dialogs.texts(), QStringList{u"A Referência Numérica 123 ,  já está cadastrada para o funcionário: 9001 - OUTRO!"_s});
        outraSalva();

        // A write the database refuses: the buyer's text and the database's, the row kept for another try.
        dialogs.clear();
        // Second failure: no other partner has the reference 77, so the rules pass and the trigger
        // stops the insert itself. By then the save has gone as far as writing, and its
        // transaction must end all the same.
        type(controle(f, "edtReferencia"), u"77"_s);
        leave(controle(f, "edtReferencia"));
        click(f.B_Grava);
        EXPECT_TRUE(f.isVisible());
        // The row has to stay in edit state, as the next attempt types into the same row.
        EXPECT_TRUE(framework::Editando(f.qryFuncionario));
        // Checked as an assertion because the next lines read the first element.
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith(u"Erro durante a gravação dos dados.\r"_s)) << dialogs.texts()[0].toStdString();
        EXPECT_TRUE(dialogs.texts()[0].contains(u"gravação recusada pelo teste"_s)) << dialogs.texts()[0].toStdString();
        outraSalva();

        dialogs.clear();
        // Third attempt on the same open form: 78 is neither taken nor refused by the trigger, so
        // the save goes through and shows that the two failures left the form usable.
        type(controle(f, "edtReferencia"), u"78"_s);
        leave(controle(f, "edtReferencia"));
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(funcionario(id, u"referencia_numerica, codigo_empresa"_s), u"78:1"_s);
}

TEST_F(FuncionarioTelaTest, TheDriverRuleRunsThroughTheFormWherePayrollIsShown)
{
    // The rule needs all of these: function 5 as the driver's, the payroll in use so that its tab
    // is shown, and the company's parameter. The parameter row is inserted only where it is
    // missing, and the update then sets its values in either case.
    db.exec(u"select pkg_korva.set_empresa(1);"
            "update korva.config_korva set codigo_funcao_motorista = 5, utiliza_folha_pagamento = 1;"
            "insert into korva_rh.funcao (codigo_funcao, descricao) values (5, 'Motorista'), (6, 'Ajudante');"
            "insert into korva_ven.parametros (codigo_empresa) select pkg_korva.get_empresa()"
            " where not exists (select 1 from korva_ven.parametros where codigo_empresa = pkg_korva.get_empresa());"
            "update korva_ven.parametros set obrigatorio_motorista_cte = 1, layout_exportacao_dados = 2;"_s);
    const QString sufixo = u" quando parâmetro Comercial obriga validar os dados do motorista!"_s;
    const qint64 id = novoFuncionario([&](TF_Entidade2_Funcionario& f) {
        // The driver's data are checked only when this tab is shown, so with it hidden the
        // refusals below would never come.
        ASSERT_TRUE(f.PageControl1->TabVisible(f.TS_Folha));
        // The company exports to Visilog's router: the romaneio right says so.
        EXPECT_EQ(qobject_cast<QCheckBox*>(f.Permissao[u"PERMITE_ALTERAR_ROM_INTEGRADO"_s])->text(),
                  u"Permite alterar Romaneio já Integrado no Roteirizador Visilog"_s);
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        type(controle(f, "edtFuncao"), u"5"_s);
        leave(controle(f, "edtFuncao"));
        // The address belongs to the partner and is edited in the hub's query, while the CNH and
        // the PIS belong to the staff row. The save has to look at both.
        auto& partner = hub_->qryEntidade;
        const QVariant endereco = framework::Valor(partner, "ENDERECO");
        // The partner's address, then the licence, then the PIS, each refused until given.
        struct Passo {
            std::function<void()> preenche;
            QString mensagem;
        };
        // Each step keeps what the former ones filled in, so the list also fixes the order of the
        // checks: address, CNH, PIS. The last step expects no message and is the save that
        // succeeds.
        const Passo passos[] = {
            {[&] {
                 // Edit is called only if the hub's row is not being edited already. The next step
                 // writes the address without calling it, so the row must still be in edit state
                 // after the refused save.
                 if (!framework::Editando(partner)) partner.Edit();
                 Campo(partner, "ENDERECO").Clear();
             },
             u"É obrigatório informar Endereço"_s + sufixo},
            {[&] { Campo(partner, "ENDERECO").SetAsString(u"RUA DAS PALMEIRAS"_s); }, u"É obrigatório informar CNH"_s + sufixo},
            {[&] { Campo(f.qryFuncionario, "CNH").SetAsString(u"04512345678"_s); },
             u"É obrigatório informar O número do PIS"_s + sufixo},
            {[&] { Campo(f.qryFuncionario, "NUMERO_PIS").SetAsString(u"12056324760"_s); }, {}},
        };
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.mensagem.toStdString());
            p.preenche();
            // Cleared after the step's changes, so that only the messages of this save are
            // compared.
            dialogs.clear();
            click(f.B_Grava);
            EXPECT_EQ(dialogs.texts(), p.mensagem.isEmpty() ? QStringList{} : QStringList{p.mensagem});
        }
        Q_UNUSED(endereco);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(funcionario(id, u"codigo_funcao, cnh, numero_pis"_s), u"5:04512345678:12056324760"_s);
}

TEST_F(FuncionarioTelaTest, TheLookUpsShowTheirDescriptionOrRefuseAndTheSearchesOfferWhatTheRowMayTake)
{
    // Accounts of company 1 and of company 2, of which company 1 is a branch; company 3's stay out.
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (3, 'Outra') on conflict do nothing;"
            "insert into korva_fis.filial (codigo_empresa, codigo_empresa_filial) values (2, 1);"
            "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, ativa, classificacao) values"
            " (100, 3100, 'Salários', 1, 1, '3.1'), (101, 3200, 'Inativa', 1, 0, '3.2'), (102, 3300, 'Grupo', 1, 1, '3.3'),"
            " (103, 3301, 'Filha', 1, 1, '3.3.1'), (104, 4100, 'Da matriz', 2, 1, '4.1'), (105, 5100, 'De outra', 3, 1, '5.1');"
            "update korva_fis.conta_contabil set codigo_conta_pai = 102 where codigo_conta_contabil = 103;"
            "insert into korva_mat.estado (uf, nome) select 'MT', 'Mato Grosso' where not exists"
            " (select 1 from korva_mat.estado where uf = 'MT');"_s);
    const qint64 id = novoFuncionario([&](TF_Entidade2_Funcionario& f) {
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        struct Caso {
            const char* campo;
            QString codigo;
            QString descricao; // shown beside the field
            QString recusa;    // the refusal, the field emptied
        };
        // The order matters: the refused code 3 must bring back the 2 chosen just before. Account
        // 4100 belongs to company 2, of which company 1 is a branch, and is found; 5100 belongs to
        // company 3 and leaves the description empty without a message.
        const Caso casos[] = {
            {"edtObjetoCusto", u"2"_s, u"Desossa"_s, {}},
            // Refused: the code it had comes back.
            {"edtObjetoCusto", u"3"_s, u"Desossa"_s, u"Objeto de Custo não esta Ativo!!"_s},
            {"edtConta", u"3100"_s, u"Salários"_s, {}},
            {"edtConta", u"4100"_s, u"Da matriz"_s, {}},
            {"edtConta", u"5100"_s, {}, {}},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.campo) + " " + c.codigo.toStdString());
            dialogs.clear();
            auto* campo = codificado(f, c.campo);
            ASSERT_TRUE(campo);
            type(campo->Edit, c.codigo);
            // The look-up is checked after the edit is left, when the description is filled in or
            // the code refused.
            leave(campo->Edit);
            EXPECT_EQ(dialogs.texts(), c.recusa.isEmpty() ? QStringList{} : QStringList{c.recusa});
            EXPECT_EQ(campo->Descricao->text(), c.descricao);
            // The literal 2 fits because the only refused case is the cost object's.
            if (!c.recusa.isEmpty()) { EXPECT_EQ(campo->Edit->text(), u"2"_s); }
        }
        // Saves the row first, since the link inserted below refers to its key.
        click(f.B_Grava);
        // Cost object 1 linked: the search offers the other active ones.
        db.exec(u"insert into korva_ger.objeto_custo_funcionario (sequencial_objeto_funcionario, codigo_objeto_custo,"
                " codigo_funcionario) values (nextval('korva_ger.sq_objeto_funcionario'), 1, %1)"_s
                    .arg(Campo(f.qryFuncionario, "CODIGO_FUNCIONARIO").AsString()));
        QStringList oferecidos;
        // The choice is arranged before the click, because the search opens as a dialog and the
        // click returns only when it is closed. The codes it offered are collected on the way.
        escolheNaPesquisa(u"Código"_s, 4, {}, &oferecidos);
        click(codificado(f, "edtObjetoCusto")->Botao);
        // Object 1 is left out as already linked and object 3 as inactive.
        EXPECT_EQ(oferecidos, (QStringList{u"2"_s, u"4"_s}));
        EXPECT_EQ(codificado(f, "edtObjetoCusto")->Descricao->text(), u"Expedição"_s);
        // The accounts: active, of the last level (3300 has a child, 3301), of the company and its head office.
        oferecidos.clear();
        escolheNaPesquisa(u"Conta"_s, 4100, {}, &oferecidos);
        click(codificado(f, "edtConta")->Botao);
        // Left out are 3200 as inactive, 3300 as the parent of 3301, and 5100 as company 3's.
        EXPECT_EQ(oferecidos, (QStringList{u"3100"_s, u"3301"_s, u"4100"_s}));
        EXPECT_EQ(codificado(f, "edtConta")->Descricao->text(), u"Da matriz"_s);
        // The state of the identity card by its name.
        escolheNaPesquisa(u"U.F."_s, u"MT"_s, u"grosso"_s);
        click(codificado(f, "edtUFRG")->Botao);
        // The search went by part of the state's name, but the row takes its code.
        EXPECT_EQ(Campo(f.qryFuncionario, "UF_EMISSAO_RG").AsString(), u"MT"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The row stores the key 104 of the account, not the number 4100 that the user sees.
    EXPECT_EQ(funcionario(id, u"codigo_objeto_custo, conta_contabil, uf_emissao_rg"_s), u"4:104:MT"_s);
}

// Every look-up of the form opens the plain search, by a typed word or not as
// its field says, and a lower-case word finds the rows by the column it names;
// the chosen row gives the field its code.
TEST_F(FuncionarioTelaTest, EachLookUpSearchesByItsColumnAndReturnsItsCode)
{
    db.exec(u"insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, ativa, classificacao)"
            " values (100, 3100, 'Salários', 1, 1, '3.1'), (101, 3200, 'Encargos', 1, 1, '3.2');"
            "insert into korva_rh.funcao (codigo_funcao, descricao) values (7, 'Magarefe'), (8, 'Desossador');"
            "insert into korva_fis.seguradora (id_seguradora, nome) values (5, 'Porto Seguro'), (6, 'Mapfre');"
            "insert into korva_mat.estado (uf, nome) select 'MT', 'Mato Grosso' where not exists"
            " (select 1 from korva_mat.estado where uf = 'MT');"_s);
    // porPalavra and resultado are what the opened search must report about itself. An empty
    // palavra means that the search is only opened and no row is chosen.
    struct Caso {
        const char* campo;
        bool porPalavra;
        int resultado;
        QString palavra, coluna; // the typed word and the column of the rows it finds
        QStringList achados;
        QString codigo; // the field's text after the last row found is chosen
    };
    // The words are fragments in another case than the stored text: "OSSA" finds "Desossador" but
    // not "Magarefe", and "salár" finds "Salários", whose code 3100 then stands in the field.
    const Caso casos[] = {
        {"edtEmpresa", false, 2, {}, {}, {}, {}},
        {"edtObjetoCusto", true, 2, u"desoss"_s, u"Descrição"_s, {u"Desossa"_s}, u"2"_s},
        {"edtConta", true, 2, u"salár"_s, u"Descrição"_s, {u"Salários"_s}, u"3100"_s},
        {"edtFuncao", true, 2, u"OSSA"_s, u"Descrição"_s, {u"Desossador"_s}, u"8"_s},
        {"edtUFRG", true, 2, u"grosso"_s, u"Nome"_s, {u"Mato Grosso"_s}, u"MT"_s},
        {"edtSeguradora", true, 1, u"porto"_s, u"Nome"_s, {u"Porto Seguro"_s}, u"5"_s},
    };
    novoFuncionario([&](TF_Entidade2_Funcionario& f) {
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.campo);
            auto* campo = codificado(f, k.campo);
            ASSERT_TRUE(campo);
            // The button is clicked twice for each field: here to see which dialog opens and how,
            // further down to search in it and choose a row.
            const PesquisaAberta vista = pesquisaAberta([&] { click(campo->Botao); });
            EXPECT_EQ(vista.dialogo, u"F_PesquisaGlobal"_s);
            EXPECT_EQ(vista.porPalavra, k.porPalavra);
            EXPECT_EQ(vista.resultado, k.resultado);
            if (k.palavra.isEmpty()) continue;
            QStringList achados;
            // The row to choose is named by the text in the searched column, not by its code; the
            // code must then come from the look-up itself.
            escolheNaPesquisa(k.coluna, k.achados.last(), k.palavra, &achados);
            click(campo->Botao);
            EXPECT_EQ(achados, k.achados);
            EXPECT_EQ(campo->Edit->text(), k.codigo);
        }
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The driver of the dialogs keeps its own list of failures, so it is asked separately from the
    // errors above.
    EXPECT_EQ(ui::ModalDriver::failures(), QStringList{});
}
