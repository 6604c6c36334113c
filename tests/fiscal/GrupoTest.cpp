// Material groups through their forms on a real database: numbering, the
// save's checks and announcement, users and the bulk grant, suppliers and
// transfers, the ledger accounts per company and the consumption modes.
#include "fiscal/Grupo.h"
#include "fiscal/GrupoConsumo.h"
#include "fiscal/GrupoConta.h"
#include "fiscal/GrupoTransferencia.h"
#include "fiscal/GrupoUsuario.h"
#include "framework/Tela.h"
#include "tests/materials/MateriaisFixture.h"
#include "tests/support/LoginRole.h"

#include <QGroupBox>
#include "tests/support/StandInServer.h"

using namespace korva;
using namespace korva::fiscal;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Seed shared by the tests. An account has two numbers: `codigo_conta_contabil` is the internal
// key that other tables store, `conta` is what a user types. Typing 1100 in company 1 must
// therefore end up as key 2, while the same 1100 in company 2 is key 3. 3200 counts as synthetic
// because 3201 names it as its parent. Parents are inserted before the rows that refer to them,
// and the closing select makes company 1 the current one, which the form's account lookups depend
// on.
const char* const kBase =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico'), (2, 'Coligada'), (3, 'Filial');"
    "insert into korva_fis.filial (codigo_empresa, codigo_empresa_filial, coligada) values (1, 3, 0);"
    "insert into korva.usuario_empresa values (pg_temp.login(), 1), (pg_temp.login(), 2) on conflict do nothing;"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'EMBALAGENS'), (2, 'LIMPEZA');"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'CAIXAS'), (1, 5, 'FITAS');"
    "insert into korva_ger.grupo_empenho values (1, 'Consumo', 'D');"
    "insert into korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) values"
    " (3101, 'Embalagem', 1), (3102, 'Limpeza', 1), (3200, 'Sintética', 1);"
    "insert into korva_ger.objeto_custo (codigo_objeto_custo, descricao) values (10, 'Abate'), (20, 'Desossa');"
    // Accounts: 1100 stock of company 1 (a parent 1000 above it), 1100 again in company 2, 4100 an expense,
    // 1200 inactive; 3101/3102 consumption accounts, 3200 synthetic.
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai, ativa,"
    " tipo_classificacao) values"
    " (1, 1000, 'Estoques', 1, null, 1, 'A'), (2, 1100, 'Estoque embalagens', 1, 1, 1, 'A'),"
    " (3, 1100, 'Estoque coligada', 2, null, 1, 'A'), (4, 4100, 'Despesa frete', 1, null, 1, 'D'),"
    " (5, 1200, 'Estoque inativo', 1, null, 0, 'A'), (6, 3101, 'Embalagem', 1, null, 1, 'D'),"
    " (7, 3102, 'Limpeza', 1, null, 1, 'D'), (8, 3200, 'Sintética', 1, null, 1, 'D'), (9, 3201, 'Filha', 1, 8, 1, 'D');"
    "insert into korva_fis.historico (id_historico, codigo_historico, descricao) values (1, 11, 'Entrada estoque');"
    "select pkg_korva.set_empresa(1);";

// Fixture for the group forms. The tests drive the real forms through clicks and typed text, then
// read the result back from the database with plain SQL, so a value that shows well in a form but
// is stored wrongly still fails.
class GrupoTest : public MateriaisFixture {
protected:
    // The short timeouts are set before the base SetUp so that whatever it starts already finds
    // them. The seed comes last because it runs through `db`, which belongs to the base fixture.
    void SetUp() override
    {
        StandInServer::useTestSettings(u"idle_timeout_ms=1500\nconnect_timeout_ms=1500"_s);
        MateriaisFixture::SetUp();
        // The seed holds accented text in a narrow literal, so it has to be decoded as UTF-8; a
        // Latin-1 conversion would store broken names, and the comparisons with "Frigorífico"
        // would fail.
        db.exec(QString::fromUtf8(kBase));
    }
    // Registers the webhook resource for groups and points it at `url`. Until a test calls this
    // the seed has no such resource, and saving a group sends nothing. Both rows take the fixed id
    // 1, so it is meant for one call per test.
    void recurso(const QString& url)
    {
        db.exec(u"insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
                " (1, 'VelmorraWebhooks', '%1', 'usr', 'x');"
                "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
                " values (1, 1, 'Grupos', 'webhooks/grupos')"_s.arg(url));
    }
    QStringList enviados()
    {
        QStringList r;
        for (const StandInRequest& q : server.requests()) {
            const QByteArray b = q.body;
            // 12 is the length of the searched text `"operacao":"`, so `i` lands on the first
            // character of the value. For a body starting `{"operacao":"insert"` the key is found
            // at 1, `i` becomes 13, the next quote is at 19 and six characters are taken. The key
            // must be written without spaces around the colon.
            const int i = b.indexOf("\"operacao\":\"") + 12;
            r << QString::fromLatin1(b.mid(i, b.indexOf('"', i) - i));
        }
        return r;
    }
    // Returns one group's stored columns as a single text joined by ":". Tests pick columns by
    // position with `section`: 0 name, 1 purchase week, 2 account, 3 history, 4 tolerance, 5
    // active, 6 margin, 7 automatic request, 8 all consumption accounts, 9 PDV export, 10 sales
    // cost, 11 commitment. Adding a column in the middle shifts those positions in the tests
    // below.
    QString grupo(int familia, int codigo)
    {
        // `concat_ws` leaves out nulls together with their separator, which would move the later
        // columns one place to the left. The nullable columns are therefore turned into "-" first.
        return linha(u"select concat_ws(':', nome, coalesce(semana_compra, '-'), coalesce(conta_contabil::text, '-'),"
                     " coalesce(id_historico::text, '-'), indice_tolerancia, ativo, margem, gera_solicitacao_automatica,"
                     " permite_todas_contas_consumo, exportar_modulo_pdv, utiliza_custo_venda_produto,"
                     " coalesce(codigo_empenho::text, '-')) from korva_mat.grupo where codigo_familia = $1 and codigo_grupo = $2"_s,
                     {familia, codigo});
    }
    // Opens the group form on a new or the current group, runs `passos` and answers the closing question.
    void edita(TF_Grupo* lista, bool novo, const std::function<void(TF_Grupo_Detalhe&)>& passos)
    {
        // The handler is queued before the button is clicked, because the click opens the form
        // modally and returns only after it has closed. The steps run inside that call, so checks
        // on stored data can be made either within `passos` or after `edita` returns.
        ui::ModalDriver::push([&, passos](ui::Form& f) {
            auto& d = static_cast<TF_Grupo_Detalhe&>(f);
            passos(d);
            // A successful save closes the form, and then nothing is left to do. If it is still
            // open, after a refusal or when the steps only looked at it, the answer "No" is queued
            // before the exit button is clicked, so the pending edits are dropped.
            if (!d.isVisible()) return;
            dialogs.push(ui::mrNo);
            click(d.B_Sair);
        });
        // Editing opens whatever row the list stands on, so a test has to `Locate` its group
        // before calling with `novo` false.
        click(novo ? lista->B_Novo : lista->B_Altera);
    }
    // A role's name holds "_", which the offscreen keyboard does not type: the text is put in.
    static void poe(QLineEdit* e, const QString& texto)
    {
        // Focus is given first so that a later `leave` has a focused field to leave; the checks
        // and lookups of the field hang on that. `setText` alone would change the text without the
        // field having been entered.
        e->setFocus(Qt::OtherFocusReason);
        e->setText(texto);
    }
    // Plays the webhook endpoint: it records the requests and hands out the replies pushed to it.
    // It belongs to the fixture, so each test starts with an empty request list.
    StandInServer server;
};

} // namespace

TEST_F(GrupoTest, NewGroupsAreNumberedPerFamilyAndStoredColumnByColumn)
{
    auto* lista = abre<TF_Grupo>();
    EXPECT_EQ(lista->Q_Grupo.RecordCount(), 2);
    // An empty family starts at 1; the next code passes the gaps of the family.
    struct Caso {
        const char* familia;
        int codigo;
    } casos[] = {{"2", 1}, {"1", 6}};
    for (const Caso& c : casos) {
        edita(lista, true, [&](TF_Grupo_Detalhe& d) {
            EXPECT_EQ(d.ActiveControl(), d.Familia->Edit);
            type(d.Familia->Edit, QString::fromLatin1(c.familia));
            // The code is proposed when the family field is left, so the expectation on the next
            // line holds only after this step.
            leave(d.Familia->Edit);
            EXPECT_EQ(d.DBEdit2->text(), QString::number(c.codigo)) << c.familia;
            type(d.Campos->controle(u"DBEdit3"_s), u"sacos plásticos"_s);
            // Item 3 of the week list is the one stored as "Terca", which the row checks after the
            // loop rely on.
            escolheItem(d.Campos->get<QComboBox>("DBComboBox1"), 3);
            // Typed with a decimal comma as a user would; the database must return 12.50. Without
            // the conversion the value would be refused or stored as something else.
            type(d.DBEdit4, u"12,5"_s);
            // The tolerance sits in its box, as "Quantidade".
            auto* caixa = d.findChild<QGroupBox*>(u"GroupBox1"_s);
            EXPECT_TRUE(caixa && caixa->title() == u"Índice Tolerância para Fechamento da Recepção Física"_s
                        && caixa->isAncestorOf(d.DBEdit4) && caixa->isAncestorOf(d.Campos->rotulo(u"DBEdit4"_s))
                        && d.Campos->rotulo(u"DBEdit4"_s)->text() == u"Quantidade"_s);
            marca(d.Campos->controle(u"DBCheckBox2"_s));
            marca(d.DBCheckBoxCustoVenda);
            click(d.B_Grava);
        });
    }
    // Traces the whole row: the name typed in lower case is stored in capitals, the week and the
    // tolerance follow, and the active flag, the automatic request and the sales-cost flag are 1.
    // The margin nobody touched is 0.00, and the account, history and commitment left empty come
    // back as "-".
    EXPECT_EQ(grupo(2, 1), u"SACOS PLÁSTICOS:Terca:-:-:12.50:1:0.00:1:0:0:1:-"_s);
    EXPECT_EQ(grupo(1, 6).section(u':', 0, 1), u"SACOS PLÁSTICOS:Terca"_s);
    EXPECT_EQ(errors, QStringList{});

    // Stored, the family, the code and the sales-cost flag stay as they are.
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_FAMILIA;CODIGO_GRUPO"_s, QVariant(QVariantList{2, 1})));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        EXPECT_TRUE(d.Familia->Edit->isReadOnly());
        EXPECT_TRUE(d.DBEdit2->isReadOnly());
        EXPECT_FALSE(d.DBCheckBoxCustoVenda->isEnabled());
        type(d.DBEdit4, u"101"_s);
        // The upper limit is checked on leaving the field, not on saving: 101 brings one message
        // and the focus goes back to the field. The 100 typed next is accepted, so the limit
        // itself is allowed.
        leave(d.DBEdit4);
        EXPECT_EQ(dialogs.texts(), QStringList{u"O valor digitado não pode ser maior que 100%"_s});
        EXPECT_EQ(d.ActiveControl(), d.DBEdit4);
        type(d.DBEdit4, u"100"_s);
        click(d.B_Grava);
    });
    EXPECT_EQ(grupo(2, 1).section(u':', 4, 4), u"100.00"_s);

    // Only the inactive ones under "Desativados".
    db.exec(u"update korva_mat.grupo set ativo = 0 where codigo_familia = 1 and codigo_grupo = 5"_s);
    click(lista->RB_Inativo);
    EXPECT_EQ(lista->Q_Grupo.RecordCount(), 1);
    EXPECT_EQ(Campo(lista->Q_Grupo, "NOME_GRUPO").AsString(), u"FITAS"_s);
}

TEST_F(GrupoTest, TheSingleStockAccountIsTheCompanysLastLevelAccount)
{
    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    // Another company's, an inactive, a parent or an unknown account is refused; so is an unknown history.
    struct Caso {
        const char* conta;
        const char* historico;
        QString mensagem;
    } casos[] = {
        {"1000", "", u"A conta de estoque não é do último nível !"_s},
        {"1200", "", u"Conta Estoque inválida !"_s},
        {"9999", "", u"Conta Estoque inválida !"_s},
        {"1100", "99", u"Código Histórico Estoque inválido !"_s},
    };
    for (const Caso& c : casos) {
        dialogs.clear();
        edita(lista, false, [&](TF_Grupo_Detalhe& d) {
            type(d.CamposConta->codificado(u"DBEdit_Conta"_s)->Edit, QString::fromLatin1(c.conta));
            type(d.CamposConta->codificado(u"DBEdit_Historico"_s)->Edit, QString::fromLatin1(c.historico));
            // Leaving the account field can raise a warning of its own while the history is being
            // typed. Clearing here, just before the save, leaves only the save's answer to
            // compare.
            dialogs.clear();
            click(d.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem}) << c.conta;
            EXPECT_TRUE(d.isVisible());
        });
        // Sections 2 and 3 are the account and the history. Both must still be empty after each
        // refusal, even in the last case, where the account was valid by itself.
        EXPECT_EQ(grupo(1, 1).section(u':', 2, 3), u"-:-"_s) << c.conta;
    }
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        type(d.CamposConta->codificado(u"DBEdit_Conta"_s)->Edit, u"1100"_s);
        leave(d.CamposConta->codificado(u"DBEdit_Conta"_s)->Edit);
        EXPECT_EQ(d.CamposConta->codificado(u"DBEdit_Conta"_s)->Descricao->text(), u"Estoque embalagens"_s);
        type(d.CamposConta->codificado(u"DBEdit_Historico"_s)->Edit, u"11"_s);
        click(d.B_Grava);
    });
    // The row holds internal keys, not the numbers typed: 1100 of company 1 is key 2 and history
    // 11 has id 1. A 3 in place of the 2 would mean that the account of company 2 had been picked.
    EXPECT_EQ(grupo(1, 1).section(u':', 2, 3), u"2:1"_s);
    EXPECT_EQ(errors, QStringList{});

    // With accounts per company the group row's account is neither checked nor cleared.
    config(u"utiliza_grupo_contas"_s, 1);
    // Key 1 is the parent account 1000, which the save refused above. With accounts per company
    // switched on the same value must pass through a save unchecked and stay in the row, so a
    // refusal or an emptied column would show that the single-account code still runs.
    db.exec(u"update korva_mat.grupo set conta_contabil = 1 where codigo_grupo = 1 and codigo_familia = 1"_s);
    // The list still holds the row as it was read before the direct update. Reopening it makes the
    // form start from the stored account; otherwise the last check would say nothing about a value
    // the form had loaded.
    lista->Q_Grupo.Close();
    lista->Q_Grupo.Open();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        EXPECT_FALSE(d.Panel_ContaUnica->isVisible());
        EXPECT_TRUE(d.DBGridConta->isVisible());
        type(d.Campos->controle(u"DBEdit3"_s), u"CAIXAS GRANDES"_s);
        click(d.B_Grava);
    });
    EXPECT_EQ(grupo(1, 1).section(u':', 0, 2), u"CAIXAS GRANDES:-:1"_s);
}

// The announcement against a stand-in endpoint: a new group once as "insert"
// (also when a tab button saved it early), a rename as "update"; a change of
// the tolerance, a disabled resource and a deletion send nothing; a refusal
// undoes the save and keeps the form in editing.
TEST_F(GrupoTest, TheSaveAnnouncesNewAndRenamedGroupsAndARefusalUndoesIt)
{
    auto* lista = abre<TF_Grupo>();
    // Saved before any resource is registered. This also takes code 1 of family 2, which is why
    // the group announced further down is 2/2.
    edita(lista, true, [&](TF_Grupo_Detalhe& d) {
        type(d.Familia->Edit, u"2"_s);
        leave(d.Familia->Edit);
        type(d.Campos->controle(u"DBEdit3"_s), u"SEM RECURSO"_s);
        click(d.B_Grava);
    });
    EXPECT_EQ(enviados(), QStringList{});

    recurso(server.url());
    // Saved early by a tab button, then renamed before the final save.
    edita(lista, true, [&](TF_Grupo_Detalhe& d) {
        type(d.Familia->Edit, u"2"_s);
        leave(d.Familia->Edit);
        type(d.Campos->controle(u"DBEdit3"_s), u"DETERGENTES"_s);
        d.PageControl1->SetActivePage(d.TabSheet2);
        ui::ModalDriver::push([](ui::Form& p) { p.Close(); }); // the supplier search, given up
        // The button has to store the new group before a supplier can be linked to it, and that
        // early save sends the "insert". The search it then opens is closed without a choice by
        // the handler queued on the line before.
        click(d.Fornecedores->Adiciona);
        EXPECT_EQ(enviados(), QStringList{u"insert"_s});
        type(d.Campos->controle(u"DBEdit3"_s), u"DETERGENTES NEUTROS"_s);
        click(d.B_Grava);
    });
    // The final save finds the row already stored under another name and announces an "update". A
    // second "insert" here would mean that the form still treated the group as new after the early
    // save.
    EXPECT_EQ(enviados(), (QStringList{u"insert"_s, u"update"_s}));
    EXPECT_EQ(grupo(2, 2).section(u':', 0, 0), u"DETERGENTES NEUTROS"_s);

    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_FAMILIA;CODIGO_GRUPO"_s, QVariant(QVariantList{2, 2})));
    // Changes the tolerance and leaves the name alone. Its silence is proved further down, where
    // the list of operations has grown by one entry although two saves were made.
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        type(d.DBEdit4, u"5"_s);
        click(d.B_Grava);
    });
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_FAMILIA;CODIGO_GRUPO"_s, QVariant(QVariantList{2, 2})));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        type(d.Campos->controle(u"DBEdit3"_s), u"DETERGENTES ÁCIDOS"_s);
        click(d.B_Grava);
    });
    EXPECT_EQ(enviados(), (QStringList{u"insert"_s, u"update"_s, u"update"_s}));
    EXPECT_EQ(errors, QStringList{});

    // The reply has HTTP status 200 and carries the refusal in its body, so the save must read the
    // "status" field and cannot go by the HTTP code. It is queued for the next request, which is
    // the rename below.
    server.push(StandInReply::json(200, R"({"status":"Erro","message":"Grupo recusado"})"));
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_FAMILIA;CODIGO_GRUPO"_s, QVariant(QVariantList{2, 2})));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        type(d.Campos->controle(u"DBEdit3"_s), u"RECUSADO"_s);
        click(d.B_Grava);
        // An ASSERT inside a lambda returns from the lambda only. `edita` then carries on, finds
        // the form open and closes it, so a failure here does not leave a modal form hanging.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(u"Erro ao comunicar com o WebHooks \r"_s)) << errors.first().toStdString();
        EXPECT_TRUE(d.isVisible());
        // The transaction is undone, but the record stays in editing with the rejected name, so
        // the user can correct it without typing everything again. The database check after the
        // form closes shows that the old name survived.
        EXPECT_TRUE(framework::Editando(lista->Q_Grupo));
        EXPECT_EQ(Campo(lista->Q_Grupo, "NOME_GRUPO").AsString(), u"RECUSADO"_s);
    });
    EXPECT_EQ(grupo(2, 2).section(u':', 0, 0), u"DETERGENTES ÁCIDOS"_s);
    errors.clear();

    // The count is taken after the refused attempt, since that request was received by the server
    // too. Comparing totals keeps the deletion check independent of how many announcements came
    // before.
    const int antes = int(server.requests().size());
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_FAMILIA;CODIGO_GRUPO"_s, QVariant(QVariantList{2, 2})));
    dialogs.push(ui::mrYes);
    click(lista->B_Exclui);
    EXPECT_EQ(int(server.requests().size()), antes);
    EXPECT_EQ(db.scalar(u"select count(*) from korva_mat.grupo where codigo_familia = 2 and codigo_grupo = 2"_s).toInt(), 0);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(GrupoTest, TwoBuyersProposingOneCodeTheSecondSaveFailsAndKeepsItsValues)
{
    auto* lista = abre<TF_Grupo>();
    edita(lista, true, [&](TF_Grupo_Detalhe& d) {
        type(d.Familia->Edit, u"1"_s);
        leave(d.Familia->Edit);
        // The proposal reserves nothing: it is one past the highest code at the moment the family
        // field is left. That gap up to the save is what the insert below uses.
        EXPECT_EQ(d.DBEdit2->text(), u"6"_s);
        // Meanwhile another buyer stores group 6 of the family.
        db.exec(u"insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 6, 'OUTRO')"_s);
        type(d.Campos->controle(u"DBEdit3"_s), u"MEU GRUPO"_s);
        click(d.B_Grava);
        // The save ends in an error and does not quietly take the next code. The form stays open,
        // still in editing, with the typed name, and the other buyer's row is left as it was.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Campo(lista->Q_Grupo, "NOME_GRUPO").AsString(), u"MEU GRUPO"_s);
        EXPECT_TRUE(framework::Editando(lista->Q_Grupo));
    });
    EXPECT_EQ(grupo(1, 6).section(u':', 0, 0), u"OUTRO"_s);
    errors.clear();
}

// ---- users and the bulk grant ---------------------------------------------------------------------------

namespace {

// Materials make the groups "Materiais/Serviços" (1/1, 1/5) or "Produtos" (2/3); 1/7 has none.
const char* const kMateriais =
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) values (2, 3, 'SABÕES', 1), (1, 7, 'VAZIO', null);"
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade');"
    "insert into korva_mat.identificacao (codigo_identificacao, descricao) values (1, 'Consumo');"
    "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,"
    " codigo_identificacao) values (1, 'CAIXA', 'M', 'UN', 1, 1, 1), (2, 'FITA', 'S', 'UN', 1, 5, 1), (3, 'SABÃO', 'P', 'UN', 2, 3, 1);"
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values (901, 901, 'Ana Compradora', 1);";

} // namespace

TEST_F(GrupoTest, TheAdministratorsBulkGrantChecksTheUsersGroupsAndKeepsWhatWasGrantedBeforeAFailure)
{
    // The group's users and their flags are rights: the administrator's.
    bindAdministrator();
    db.exec(QString::fromUtf8(kMateriais));
    // A real database login, needed because the dialog accepts only existing users and because the
    // test signs in as her at the end. She starts with a row for group 1/5 whose flags are left to
    // their defaults.
    LoginRole ana(db, u"ana"_s);
    db.exec(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username)"
            " values (901, 901, 1, 'PR', 'Ana Compradora', '%1');"
            "insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo) values ('%1', 1, 5)"_s.arg(ana.name()));
    auto* lista = abre<TF_Grupo>();
    // Writes the dialog's groups as "family/group:selected", for example "1/5:1". It walks the
    // dataset from first to last, so the current row is at the end afterwards.
    auto grupos = [](TF_GrupoAdicionaPermissao& p) {
        QStringList r;
        for (p.Q_FamiliaGrupo.First(); !p.Q_FamiliaGrupo.Eof(); p.Q_FamiliaGrupo.Next())
            r << u"%1/%2:%3"_s.arg(Campo(p.Q_FamiliaGrupo, "CODIGO_FAMILIA").AsString(), Campo(p.Q_FamiliaGrupo, "CODIGO_GRUPO").AsString(),
                                  Campo(p.Q_FamiliaGrupo, "SELECIONADO").AsString());
        return r.join(u' ');
    };
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& p = static_cast<TF_GrupoAdicionaPermissao&>(f);
        // The dialog opens on the materials filter: 1/1 has a material of type M and 1/5 one of
        // type S, while 2/3 has only a product. 1/7 has no material at all and shows up only under
        // the filter for all kinds, even though its active flag is null.
        EXPECT_EQ(grupos(p), u"1/1:0 1/5:0"_s);
        // The filters: products, every kind, inactive and empty flags.
        click(p.RDProdutos);
        EXPECT_EQ(grupos(p), u"2/3:0"_s);
        click(p.RDTodosMatProd);
        EXPECT_EQ(grupos(p), u"1/1:0 1/5:0 1/7:0 2/3:0"_s);
        click(p.RDMateriais);
        // The user's groups come checked.
        poe(p.Edit_Usuario, ana.name().toUpper());
        leave(p.Edit_Usuario);
        EXPECT_EQ(grupos(p), u"1/1:0 1/5:1"_s);
        click(p.B_DesmarcarTodos);
        EXPECT_EQ(grupos(p), u"1/1:0 1/5:0"_s);
        click(p.B_InverterSelecao);
        EXPECT_EQ(grupos(p), u"1/1:1 1/5:1"_s);

        // "Todos" spreads while l_marca is on; clearing one box clears "Todos".
        auto estado = [&p] {
            QString s;
            for (ui::CheckBox* c : {p.CBoxAutReq, p.CBoxRequisitar, p.CBoxManut, p.CBoxConfCom, p.CBoxPermiteCompraDireta,
                                    p.CBoxSolicitaCompra, p.CBoxTodos})
                s += c->Checked() ? u'1' : u'0';
            return s;
        };
        EXPECT_EQ(estado(), u"0110110"_s);
        marca(p.CBoxTodos);
        EXPECT_EQ(estado(), u"1111111"_s);
        marca(p.CBoxManut);
        EXPECT_EQ(estado(), u"1101110"_s);
        marca(p.CBoxManut);
        EXPECT_EQ(estado(), u"1111110"_s);
        p.l_marca = false;
        marca(p.CBoxTodos);
        EXPECT_EQ(estado(), u"1111111"_s);
        EXPECT_TRUE(p.l_marca);

        // Nobody's name: nothing granted.
        type(p.Edit_Usuario, u"NINGUEM"_s);
        click(p.B_OK);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! Informe um usuário válido."_s});

        // The second grant fails: the first stays.
        db.exec(u"create function pg_temp.recusa() returns trigger language plpgsql as $$ begin"
                " if new.codigo_grupo = 5 then raise exception 'grupo bloqueado'; end if; return new; end $$;"
                "create trigger recusa before insert or update on korva_mat.grupo_usuario for each row execute function pg_temp.recusa()"_s);
        dialogs.clear();
        poe(p.Edit_Usuario, ana.name().toUpper());
        leave(p.Edit_Usuario);
        click(p.B_SelecionaTodos);
        click(p.B_OK);
        ASSERT_EQ(dialogs.calls().size(), 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.calls().first().text.startsWith(u"Permissão não concluída !\r"_s));
        EXPECT_TRUE(dialogs.calls().first().text.contains(u"grupo bloqueado"_s));
        EXPECT_EQ(dialogs.calls().first().caption, u"Erro"_s);
        // After the failure the dialog goes back to its starting state: no user, no group selected
        // and the default rights. The name has to be entered again for the next attempt.
        EXPECT_TRUE(p.Edit_Usuario->text().isEmpty());
        EXPECT_EQ(grupos(p), u"1/1:0 1/5:0"_s);
        EXPECT_EQ(estado(), u"0110110"_s);
        db.exec(u"drop trigger recusa on korva_mat.grupo_usuario"_s);

        dialogs.clear();
        poe(p.Edit_Usuario, ana.name());
        // With nothing selected the grant still reports success, but it must neither add nor take
        // away. The final query relies on this: 1/1 and 1/5 both keep their rows.
        click(p.B_DesmarcarTodos);
        click(p.B_OK);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Permissão concluída!"_s});
        click(p.B_Cancela);
    });
    click(lista->b_permissao);
    // Group 1 carries six ones from the attempt that failed on group 5, since all boxes were on at
    // that time. Group 5 still has the zeros of its seeded row, because its update was rejected
    // and the last pass selected nothing.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', codigo_grupo, autoriza_requisicao, confirma_compra, requisitar, manutencao,"
                    " permite_compra_direta, solicita_compra), ' ' order by codigo_grupo) from korva_mat.grupo_usuario"
                    " where usuario = $1"_s,
                    {ana.name()}),
              u"1:1:1:1:1:1:1 5:0:0:0:0:0:0"_s);
    // The grant is the user's own as he signs in: the purchasing screen reads it so.
    auto conexao = ana.connect();
    EXPECT_EQ(conexao->scalar(u"select string_agg(codigo_grupo::text, ',') from korva_mat.grupo_usuario"
                              " where usuario = trim(session_user) and permite_compra_direta = 1"_s).toString(),
              u"1"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(GrupoTest, AUserOfTheGroupIsALoginRoleWithItsSixFlagsSetByTheAdministrator)
{
    // The group's users and their flags are rights: the administrator's.
    bindAdministrator();
    const QString eu = db.scalar(u"select pg_temp.login()"_s).toString();
    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet3);
        // An unknown name and then the test's own login in capitals. The final query expects `eu`
        // as the database gives it, so the dialog must store the role's own spelling and not the
        // text typed.
        for (const QString& nome : {u"NINGUEM"_s, eu.toUpper()}) {
            ui::ModalDriver::push([&, nome](ui::Form& f) {
                auto& u = static_cast<TF_Grupo_Detalhe_Usuario&>(f);
                type(u.Usuario->Edit, nome);
                marca(u.Opcoes->controle(u"DBCheckBox1"_s));
                marca(u.Opcoes->controle(u"DBCheckBox5"_s));
                click(u.B_Grava);
                // A refused name keeps the dialog open, so it is left with "No". The accepted one
                // has closed already, and clicking its exit button would make no sense.
                if (!u.isVisible()) return;
                dialogs.push(ui::mrNo);
                click(u.B_Sair);
            });
            click(d.Usuarios->Adiciona);
        }
        EXPECT_EQ(dialogs.texts().first(), u"Atenção! Informe um usuário válido."_s);
        // One row for two attempts: the unknown user left nothing behind. Boxes 1 and 5 were
        // ticked, which gives "Sim" for authorising and for direct purchase and "Não" for
        // requesting, and 1:0:0:0:1:0 in the table.
        ASSERT_EQ(d.Q_Usuario.RecordCount(), 1);
        EXPECT_EQ(Campo(d.Q_Usuario, "AUTORIZA_REQUISICAO_DESCRICAO").AsString(), u"Sim"_s);
        EXPECT_EQ(Campo(d.Q_Usuario, "REQUISITAR_DESCRICAO").AsString(), u"Não"_s);
        EXPECT_EQ(Campo(d.Q_Usuario, "PERMITE_COMPRA_DIRETA_DESC").AsString(), u"Sim"_s);
    });
    EXPECT_EQ(linha(u"select concat_ws(':', usuario, autoriza_requisicao, confirma_compra, requisitar, manutencao,"
                    " permite_compra_direta, solicita_compra) from korva_mat.grupo_usuario"_s),
              eu + u":1:0:0:0:1:0"_s);
    errors.clear();
}

// ---- suppliers and transfers ------------------------------------------------------------------------------

namespace {

// Whether a supplier or a carrier is active is decided by its entity, not by its own row: supplier
// 2 points to the inactive 802 and carrier 2 to the inactive 804. Suppliers 1 and 3 share entity
// 801, and 3 is already linked to group 1/1, so it must be missing from the search.
const char* const kParceiros =
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values"
    " (801, 801, 'Serra Azul', 1), (802, 802, 'Papelaria Antiga', 0), (803, 803, 'Cerrado', 1), (804, 804, 'Encerrada', 0);"
    "insert into korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social, cgc) values"
    " (1, 801, 'Embalagens Serra Azul', '04111222000110'), (2, 802, 'Papelaria Antiga', null), (3, 801, 'Serra Azul Filial', null);"
    "insert into korva_mat.grupo_fornecedor values (1, 1, 3);"
    "insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade) values"
    " (1, 'Transportes Cerrado', 803), (2, 'Transportes Encerrados', 804);"
    "insert into korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa) values (90, 'Transferência', 1),"
    " (91, 'Desativada', 0);";

} // namespace

TEST_F(GrupoTest, SuppliersAreLinkedOnceAndOnlyActiveOnes)
{
    db.exec(QString::fromUtf8(kParceiros));
    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet2);
        // The inactive supplier goes first. Its refusal stores nothing, so the second round must
        // be offered exactly the same list, and one expectation inside the handler serves both.
        for (int fornecedor : {2, 1}) {
            ui::ModalDriver::push([&, fornecedor](ui::Form& p) {
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
                QStringList codigos;
                // Column 0 is the code and column 3 the registration number as shown to the user:
                // 04111222000110 becomes 04.111.222/0001-10. Supplier 2 has none, which leaves
                // "2=" with nothing after it.
                for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                    codigos << pesquisa.Query.Fields(0).AsString() + u"="_s + pesquisa.Query.Fields(3).AsString();
                // The one already linked is not offered.
                EXPECT_EQ(codigos.join(u' '), u"1=04.111.222/0001-10 2="_s);
                ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, fornecedor));
                pesquisa.B_OK->Click();
            });
            click(d.Fornecedores->Adiciona);
        }
        // Two rounds, one message: the inactive supplier is refused and the active one is linked
        // without comment. The grid then has two rows, the seeded 3 and the new 1.
        EXPECT_EQ(dialogs.texts(),
                  QStringList{u"Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "_s});
        EXPECT_EQ(d.Q_Fornecedor.RecordCount(), 2);
        // A deletion the database refuses shows why and keeps the link.
        db.exec(u"create function pg_temp.mantem() returns trigger language plpgsql as $$ begin"
                " raise exception 'vínculo em uso'; end $$;"
                "create trigger mantem before delete on korva_mat.grupo_fornecedor for each row execute function pg_temp.mantem()"_s);
        ASSERT_TRUE(d.Q_Fornecedor.Locate(u"CODIGO_FORNECEDOR"_s, 1));
        dialogs.push(ui::mrYes);
        click(d.Fornecedores->Exclui);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(d.Q_Fornecedor.RecordCount(), 2);
        // Closes the form here without queueing an answer: the group's own fields were not
        // changed, and the link was stored when it was added. `edita` then finds the form closed
        // and returns.
        click(d.B_Sair);
    });
    EXPECT_EQ(db.scalar(u"select string_agg(codigo_fornecedor::text, ',' order by codigo_fornecedor) from korva_mat.grupo_fornecedor"_s)
                  .toString(),
              u"1,3"_s);
    errors.clear();
}

TEST_F(GrupoTest, ATransferRowNeedsAnExistingActiveCarrierAndANewGroupIsStoredFirst)
{
    db.exec(QString::fromUtf8(kParceiros));
    auto* lista = abre<TF_Grupo>();
    edita(lista, true, [&](TF_Grupo_Detalhe& d) {
        type(d.Familia->Edit, u"2"_s);
        leave(d.Familia->Edit);
        type(d.Campos->controle(u"DBEdit3"_s), u"TRANSFERIDOS"_s);
        d.PageControl1->SetActivePage(d.TabSheet6);
        // By the time this dialog opens the new group must already be in the table, since a
        // transfer row refers to its family and code. The count of 1 is read through SQL while the
        // group form is still open behind it.
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& t = static_cast<TF_Grupo_Detalhe_Transferencia&>(f);
            EXPECT_EQ(db.scalar(u"select count(*) from korva_mat.grupo where codigo_familia = 2"_s).toInt(), 1);
            type(t.Campos->codificado(u"DBEdit1"_s)->Edit, u"2"_s);
            leave(t.Campos->codificado(u"DBEdit1"_s)->Edit);
            type(t.Campos->codificado(u"DBEdit2"_s)->Edit, u"91"_s);
            leave(t.Campos->codificado(u"DBEdit2"_s)->Edit);
            // An inactive category is not refused: it only has no description.
            EXPECT_EQ(t.Campos->codificado(u"DBEdit2"_s)->Descricao->text(), QString());
            type(t.Campos->codificado(u"DBEdit2"_s)->Edit, u"90"_s);
            // 77 has no carrier row, 2 has one whose entity is inactive, and 1 is good. The
            // refused cases keep the dialog open, so the next carrier is typed over the last one;
            // the good one closes it and has to come last.
            struct Caso {
                const char* transportadora;
                QString mensagem;
            } casos[] = {
                {"77", u"Transportadora não cadastrada!"_s},
                {"2", u"Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "_s},
                {"1", QString()},
            };
            for (const Caso& c : casos) {
                dialogs.clear();
                type(t.Campos->codificado(u"DBEdit3"_s)->Edit, QString::fromLatin1(c.transportadora));
                click(t.B_Grava);
                // `value(0)` gives an empty string when there was no dialog, so the same line
                // covers the refusals and the silent success.
                EXPECT_EQ(dialogs.texts().value(0), c.mensagem) << c.transportadora;
                EXPECT_EQ(t.isVisible(), !c.mensagem.isEmpty()) << c.transportadora;
            }
        });
        click(d.Transferencias->Adiciona);
        EXPECT_EQ(d.Q_Transferencia.RecordCount(), 1);
        EXPECT_EQ(Campo(d.Q_Transferencia, "DESCRICAO_TRANSPORTADORA").AsString(), u"Transportes Cerrado"_s);
        click(d.B_Grava);
    });
    // Reads as family 2, group 1, company 2, outgoing category 90, carrier 1. Category 91, typed
    // earlier and replaced, has left no trace.
    EXPECT_EQ(linha(u"select concat_ws(':', codigo_familia, codigo_grupo, codigo_empresa, categoria_saida, sequencial_transportadora)"
                    " from korva_mat.grupo_parametro_transferencia"_s),
              u"2:1:2:90:1"_s);
    EXPECT_EQ(errors, QStringList{});
}

// ---- ledger accounts per company ------------------------------------------------------------------------

TEST_F(GrupoTest, ACompanyRowRefusesItsSlotsInTheFixedOrderAndStoresTheCompanysAccounts)
{
    // The save's refusals, without the warnings of the fields left on the way.
    auto recusas = [&] {
        QStringList r;
        for (const QString& t : dialogs.texts())
            if (!t.startsWith(u"A conta informada"_s)) r << t;
        return r;
    };
    config(u"utiliza_grupo_contas"_s, 1);
    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        EXPECT_TRUE(d.DBGridConta->isVisible());
        ui::ModalDriver::push([&](ui::Form& f) {
            // Company 3 is a branch of company 1 with `coligada` 0, so it is turned down on
            // leaving the field. Company 1 is then accepted and shows its name.
            auto& c = static_cast<TF_Grupo_Detalhe_Conta&>(f);
            // A branch that is not affiliated keeps no chart of its own.
            type(c.Empresa->Edit, u"3"_s);
            leave(c.Empresa->Edit);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Empresa inexistente ou não possui plano de contas relacionado!"_s});
            type(c.Empresa->Edit, u"1"_s);
            leave(c.Empresa->Edit);
            EXPECT_EQ(c.Empresa->Descricao->text(), u"Frigorífico"_s);
            // Every slot unknown: the save names them one by one in its order.
            const char* ordem[][2] = {
                {"DBEdtAjRec", "Conta Ajuste Saída inválida !"}, {"DBEdit2", "Conta Estoque inválida !"},
                {"DBEdit4", "Conta Devolução de Venda inválida !"}, {"DBEdit6", "Conta Devolução de Compra inválida !"},
                {"DBEdit8", "Conta de Venda inválida !"}, {"DBEdit10", "Conta Custo inválida !"},
                {"DBEdit12", "Conta Transferência Expedida inválida !"}, {"DBEdit14", "Conta Transferência Recebida inválida !"},
                {"DBEdit20", "Conta Acerto Entrada inválida !"}, {"DBEdit22", "Conta Acerto Saída inválida !"},
                {"DBEdit24", "Conta Ordem Produção inválida !"}, {"DBEditContaDesp", "Conta Despesa inválida !"},
            };
            // All slots are filled with the unknown 9999 before the first save. Each save stops at
            // the first bad slot, and clearing that one brings the next to the front, so twelve
            // saves walk through the whole order. An empty slot passes, otherwise the second round
            // would already fail.
            for (const auto& o : ordem) type(c.Codificado(QString::fromLatin1(o[0]))->Edit, u"9999"_s);
            for (const auto& o : ordem) {
                dialogs.clear();
                click(c.B_Grava);
                ASSERT_EQ(recusas(), QStringList{QString::fromUtf8(o[1])});
                // The focus must land in the slot that was refused, so the user sees which of the
                // many similar fields is meant.
                EXPECT_EQ(c.ActiveControl(), c.Codificado(QString::fromLatin1(o[0]))->Edit) << o[0];
                clear(c.Codificado(QString::fromLatin1(o[0]))->Edit);
            }
            // Another company's, an inactive, a parent account; an expense slot of another kind; an unknown history.
            struct Caso {
                const char* edit;
                const char* valor;
                QString mensagem;
            } casos[] = {
                {"DBEdit2", "1200", u"Conta Estoque inválida !"_s},
                {"DBEdit2", "1000", u"Conta Estoque não é do último nível !"_s},
                {"DBEditContaDesp", "1100", u"Conta contábil informado não é uma Conta de Despesa!"_s},
                {"DBEdit3", "99", u"Código Histórico Estoque inválido !"_s},
            };
            for (const Caso& k : casos) {
                type(c.Codificado(QString::fromLatin1(k.edit))->Edit, QString::fromLatin1(k.valor));
                dialogs.clear();
                click(c.B_Grava);
                EXPECT_EQ(recusas(), QStringList{k.mensagem}) << k.edit << k.valor;
                clear(c.Codificado(QString::fromLatin1(k.edit))->Edit);
            }
            type(c.Codificado(u"DBEdit2"_s)->Edit, u"1100"_s);
            type(c.Codificado(u"DBEdit3"_s)->Edit, u"11"_s);
            type(c.Codificado(u"DBEditContaDesp"_s)->Edit, u"4100"_s);
            click(c.B_Grava);
        });
        click(d.Contas->Adiciona);
        EXPECT_EQ(d.Q_GrupoConta.RecordCount(), 1);
        EXPECT_EQ(Campo(d.Q_GrupoConta, "NR_CONTA_ESTOQUE").AsString(), u"1100"_s);
    });
    // Company 1, stock account key 2 (number 1100), history id 1 (code 11), expense account key 4
    // (number 4100). The sales slot was cleared during the refusals and must be stored as null,
    // shown here as "-".
    EXPECT_EQ(linha(u"select concat_ws(':', codigo_empresa, conta_estoque, id_historico_estoque, conta_despesa_estoque,"
                    " coalesce(conta_venda::text, '-')) from korva_mat.grupo_conta_contabil"_s),
              u"1:2:1:4:-"_s);

    // The same number in the other company is that company's account; an
    // eight-digit number shows whole in its format.
    db.exec(u"update korva_fis.conta_contabil set conta = 11010001 where codigo_conta_contabil = 3"_s);
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& c = static_cast<TF_Grupo_Detalhe_Conta&>(f);
            type(c.Empresa->Edit, u"2"_s);
            type(c.Codificado(u"DBEdit2"_s)->Edit, u"11010001"_s);
            leave(c.Codificado(u"DBEdit2"_s)->Edit);
            EXPECT_EQ(c.Codificado(u"DBEdit2"_s)->Edit->text(), u"11.010.001"_s);
            click(c.B_Grava);
        });
        click(d.Contas->Adiciona);
    });
    EXPECT_EQ(db.scalar(u"select conta_estoque from korva_mat.grupo_conta_contabil where codigo_empresa = 2"_s).toInt(), 3);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(GrupoTest, CategoryRowsWaitForTheirStoredCompanyRowAndComeInPairs)
{
    db.exec(QString::fromUtf8(kParceiros));
    config(u"utiliza_grupo_contas"_s, 1);
    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& c = static_cast<TF_Grupo_Detalhe_Conta&>(f);
            type(c.Empresa->Edit, u"1"_s);
            leave(c.Empresa->Edit);
            ListaCategoria& v = *c.Venda;
            // A category row needs the id of its company row, so the first click stores the
            // company's accounts before it opens the category row. The count taken next proves
            // that this happens before the dialog's own save.
            click(v.adiciona);
            // The company row went first.
            EXPECT_EQ(db.scalar(u"select count(*) from korva_mat.grupo_conta_contabil"_s).toInt(), 1);
            // Half a pair is refused from either side. A row with both fields empty is dropped
            // without a message and stores nothing, and only the complete pair raises the count to
            // 1.
            struct Caso {
                const char* categoria;
                const char* conta;
                QString mensagem;
                int linhas; // stored category rows afterwards
            } casos[] = {
                {"90", "", u"É necessário preencher a conta contábil!"_s, 0},
                {"", "1100", u"É necessário preencher a categoria de Pedido!"_s, 0},
                {"", "", QString(), 0},
                {"90", "1100", QString(), 1},
            };
            for (const Caso& k : casos) {
                // The click that posts a row also opens the next one, unless the post was refused.
                // After a cancelled row there is nothing in editing and a new row has to be asked
                // for; otherwise the open one is used.
                if (!framework::Editando(v.q)) click(v.adiciona);
                type(v.categoria->Edit, QString::fromLatin1(k.categoria));
                type(v.conta->Edit, QString::fromLatin1(k.conta));
                leave(v.conta->Edit);
                dialogs.clear();
                click(v.adiciona); // posts the row before the next one
                EXPECT_EQ(dialogs.texts().value(0), k.mensagem) << k.categoria << k.conta;
                // A refused row would stay in editing with its half pair and spoil the next case,
                // so it is thrown away here.
                if (!k.mensagem.isEmpty()) v.q.Cancel();
                EXPECT_EQ(db.scalar(u"select count(*) from korva_mat.grupo_conta_venda_categoria"_s).toInt(), k.linhas);
            }
            // Posting the last good pair opened one more blank row. It is cancelled so that saving
            // the company row has no unfinished category row to deal with.
            v.q.Cancel();
            click(c.B_Grava);
        });
        click(d.Contas->Adiciona);
    });
    EXPECT_EQ(linha(u"select concat_ws(':', v.sequencial_categoria_pedido, v.codigo_conta_contabil, g.codigo_empresa)"
                    "  from korva_mat.grupo_conta_venda_categoria v join korva_mat.grupo_conta_contabil g using (id_grupo_conta_contabil)"_s),
              u"90:2:1"_s);
    EXPECT_EQ(errors, QStringList{});
}

// ---- consumption -------------------------------------------------------------------------------------------

TEST_F(GrupoTest, TheConsumptionModeShownFollowsTheGroupAndSingleIsRefusedWithRows)
{
    // How the mode is derived: the "all accounts" flag wins; without it a commitment on the group
    // means the single mode, and no commitment means the list. In the last case the group has both
    // a commitment and a row, so the form falls back to the list and says why.
    struct Caso {
        int todas;
        const char* empenho;
        bool comLinha;
        const char* marcado;
        QString aviso;
    } casos[] = {
        {1, "null", false, "RadioButton5", QString()},
        {0, "null", false, "RadioButton2", QString()},
        {0, "3101", false, "RadioButton1", QString()},
        {0, "3101", true, "RadioButton2", u"Existe Objeto(s) de Custo e/ou Empenho(s) cadastrados.\rProcessamento cancelado !"_s},
    };
    auto* lista = abre<TF_Grupo>();
    for (const Caso& c : casos) {
        // The commitment goes in as bare SQL text, so "null" becomes a real null and "3101" a
        // number. The rows of the case before are deleted first, because a leftover row would turn
        // the single mode into the refused one.
        db.exec(u"delete from korva_mat.grupo_objeto_empenho;"
                "update korva_mat.grupo set permite_todas_contas_consumo = %1, codigo_empenho = %2 where codigo_grupo = 1"_s
                    .arg(c.todas)
                    .arg(QString::fromLatin1(c.empenho)));
        if (c.comLinha)
            db.exec(u"insert into korva_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho) values (1, 1, 3102)"_s);
        lista->Q_Grupo.Close();
        lista->Q_Grupo.Open();
        ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
        dialogs.clear();
        edita(lista, false, [&](TF_Grupo_Detalhe& d) {
            EXPECT_TRUE(d.findChild<ui::RadioButton*>(QString::fromLatin1(c.marcado))->Checked()) << c.marcado;
            EXPECT_EQ(dialogs.texts().value(0), c.aviso) << c.marcado;
            // The list's button and the single commitment's button must follow the mode: the first
            // is enabled with RadioButton2, the second with RadioButton1, and neither with
            // RadioButton5.
            EXPECT_EQ(d.Empenhos->Adiciona->isEnabled(), QLatin1String(c.marcado) == QLatin1String("RadioButton2")) << c.marcado;
            EXPECT_EQ(d.EmpenhoUnico->Botao->isEnabled(), QLatin1String(c.marcado) == QLatin1String("RadioButton1")) << c.marcado;
        });
    }
    // "Todas as Contas" keeps the rows; the group stores the mode.
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    // Starts from what the last case left: commitment 3101 on the group and one row for 3102. The
    // save must set the flag and empty the commitment, giving "1" and "-", while the row stays in
    // its table.
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet4);
        click(d.RadioButton5);
        EXPECT_FALSE(d.Empenhos->Adiciona->isEnabled());
        click(d.B_Grava);
    });
    EXPECT_EQ(grupo(1, 1).section(u':', 8, 8) + grupo(1, 1).section(u':', 11, 11), u"1-"_s);
    EXPECT_EQ(db.scalar(u"select count(*) from korva_mat.grupo_objeto_empenho"_s).toInt(), 1);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(GrupoTest, TheGeneratorCombinesEachCostObjectWithEachCommitmentOnce)
{
    // Blanks around a code and empty pieces between commas are ignored, and an empty text gives an
    // empty list. A piece that is not a number stops the whole text; the error quotes it together
    // with the field name passed in.
    struct Texto {
        QString texto;
        QString codigos; // or the refusal
    } textos[] = {
        {u" 10, 20 ,,"_s, u"10,20"_s},
        {u""_s, u""_s},
        {u"10,x1"_s, u"\"x1\" não é um código válido em Empenhos."_s},
    };
    for (const Texto& t : textos) {
        QString r;
        try {
            QStringList l;
            for (qlonglong c : CodigosDoTexto(t.texto, u"Empenhos"_s)) l << QString::number(c);
            r = l.join(u',');
        } catch (const platform::Error& e) {
            r = e.message();
        }
        EXPECT_EQ(r, t.codigos) << t.texto.toStdString();
    }

    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    // Runs the generator once from the consumption tab. A refusal leaves the assistant open and it
    // is closed here; after a successful run it may be gone already, hence the check.
    auto gera = [&](const QString& objetos, const QString& empenhos) {
        edita(lista, false, [&](TF_Grupo_Detalhe& d) {
            d.PageControl1->SetActivePage(d.TabSheet4);
            ui::ModalDriver::push([&](ui::Form& f) {
                auto& a = static_cast<TF_Grupo_Detalhe_Assistente&>(f);
                type(a.edtObjetoCusto, objetos);
                type(a.edtEmpenho, empenhos);
                click(a.btnGerar);
                if (a.isVisible()) click(a.B_Sair);
            });
            click(d.btnAssistente);
        });
    };
    // A leftover entry under key 1, with a commitment the test never asks for. It serves twice: it
    // must survive the refused run, and 3200 must not appear among the combinations generated
    // afterwards.
    db.exec(u"insert into korva.clausula_in (chave, numero) values (1, 3200)"_s);
    gera(u"10,20"_s, u"3101,3102,x"_s);
    EXPECT_EQ(errors, QStringList{u"\"x\" não é um código válido em Empenhos."_s});
    // Refused before the IN-list was touched.
    EXPECT_EQ(db.scalar(u"select count(*) from korva.clausula_in where chave = 1"_s).toInt(), 1);
    errors.clear();
    // Two objects and two commitments give four pairs. The second run reports success as well but
    // must add nothing, so the table still holds four rows and not eight.
    for (int vez = 0; vez < 2; ++vez) {
        dialogs.clear();
        gera(u"10, 20"_s, u"3101,3102"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Processo Gerado."_s});
    }
    EXPECT_EQ(db.scalar(u"select string_agg(codigo_objeto_custo || '/' || codigo_empenho, ' ' order by 1)"
                        " from korva_mat.grupo_objeto_empenho"_s).toString(),
              u"10/3101 10/3102 20/3101 20/3102"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(GrupoTest, OneDefaultConsumptionAccountAndOnlyValidAccounts)
{
    config(u"plano_contas_unificado"_s, 1);
    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet5);
        // With the unified chart of accounts the consumption accounts have a tab of their own, and
        // the tab with cost objects and commitments is hidden.
        EXPECT_FALSE(d.PageControl1->TabVisible(d.TabSheet4));
        EXPECT_TRUE(d.RadioButton4->Checked());
        // 3200 is refused because 3201 lies below it. 3101 is stored as the default. 3102 also
        // asks to be the default and brings the warning, yet the final query finds it stored with
        // 0, so the warning costs it the mark and not the row.
        struct Caso {
            const char* codigo;
            bool padrao;
            QString aviso;
        } casos[] = {
            {"3200", false, u"Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "_s},
            {"3101", true, QString()},
            {"3102", true, u"ATENÇÃO: É permitido informar apenas 1 (uma) conta contábil como padrão na aba consumo! Por favor verifique."_s},
        };
        for (const Caso& c : casos) {
            click(d.ContasConsumo->Adiciona);
            ASSERT_TRUE(framework::Editando(d.Q_GrupoObjetoEmpenho));
            Campo(d.Q_GrupoObjetoEmpenho, "CODIGO_EMPENHO").SetAsString(QString::fromLatin1(c.codigo));
            Campo(d.Q_GrupoObjetoEmpenho, "PADRAO").SetAsInteger(c.padrao ? 1 : 0);
            dialogs.clear();
            try {
                d.Q_GrupoObjetoEmpenho.Post();
            } catch (const platform::Abort&) {
                d.Q_GrupoObjetoEmpenho.Cancel();
            }
            EXPECT_EQ(dialogs.texts().value(0), c.aviso) << c.codigo;
        }
        click(d.B_Grava);
    });
    EXPECT_EQ(db.scalar(u"select string_agg(codigo_empenho || '=' || padrao, ' ' order by codigo_empenho)"
                        " from korva_mat.grupo_objeto_empenho"_s).toString(),
              u"3101=1 3102=0"_s);
    EXPECT_EQ(errors, QStringList{});
}

// The account list is edited in its cells: a typed code is checked in the
// cell (refused, the cell keeps the text and nothing is written), leaving the
// cell stores the row with its account's name; the cell's search (F3) stores
// the chosen account at once.
TEST_F(GrupoTest, ConsumptionAccountsAreTypedOrSearchedInTheirCells)
{
    config(u"plano_contas_unificado"_s, 1);
    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    // Reads the table and not the grid, so it tells whether a cell has really been stored. Without
    // rows it gives "-", which is easier to tell apart in a failure than an empty text.
    const auto gravadas = [&] {
        return db.scalar(u"select coalesce(string_agg(codigo_empenho || '=' || padrao, ' ' order by codigo_empenho), '-')"
                         " from korva_mat.grupo_objeto_empenho"_s).toString();
    };
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet5);
        ui::DBGrid* g = d.cxGrid1;
        EXPECT_FALSE(g->isEnabled()); // until a button of the list
        EXPECT_TRUE(g->VisibleColumn(0)->SearchButton);
        // The editor open in the current cell, or null when the cell is not being edited. It is
        // looked up anew on each use because the grid may create and destroy the editor between
        // two steps.
        const auto celula = [&] { return qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex())); };
        // Types into the first column of the last row, which is the one just added: F2 opens the
        // editor and Return commits it. Events are processed in between because the row and its
        // editor may appear only after queued events have run.
        const auto digita = [&](const QString& texto) {
            QApplication::processEvents();
            g->setCurrentIndex(g->model()->index(g->model()->rowCount() - 1, 0));
            QTest::keyClick(g, Qt::Key_F2);
            QApplication::processEvents();
            ASSERT_NE(celula(), nullptr);
            celula()->selectAll();
            typeInto(celula(), texto);
            QTest::keyClick(celula(), Qt::Key_Return);
            QApplication::processEvents();
        };
        click(d.ContasConsumo->Adiciona);
        ASSERT_TRUE(g->isEnabled());
        digita(u"3200"_s);
        EXPECT_EQ(errors, QStringList{u"Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "_s});
        ASSERT_NE(celula(), nullptr);
        EXPECT_EQ(celula()->text(), u"3200"_s);
        EXPECT_EQ(gravadas(), u"-"_s);
        errors.clear();
        // The editor is still open with the refused 3200, so the text is replaced in place.
        // Calling `digita` again would press F2 on a cell already being edited and would not show
        // that the user can simply correct the entry.
        celula()->selectAll();
        typeInto(celula(), u"3101"_s);
        QTest::keyClick(celula(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(gravadas(), u"3101=0"_s);
        EXPECT_EQ(Campo(d.Q_GrupoObjetoEmpenho, "DESCRICAO_EMPENHO").AsString(), u"Embalagem"_s);

        // F3 in a new row's code cell: only last-level consumption accounts are offered.
        click(d.ContasConsumo->Adiciona);
        QStringList oferecidas;
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidas << pesquisa.Query.Fields(0).AsString();
            ASSERT_TRUE(pesquisa.Query.Locate(u"Conta Contábil"_s, 3102));
            pesquisa.B_OK->Click();
        });
        g->setFocus(Qt::OtherFocusReason);
        g->setCurrentIndex(g->model()->index(g->model()->rowCount() - 1, 0));
        QTest::keyClick(g, Qt::Key_F3);
        // 3200 is left out as a parent. 3201 and 4100 are expense accounts too, but the seed has
        // no commitment with their numbers. 3101 is still offered although the group already has
        // it.
        EXPECT_EQ(oferecidas, (QStringList{u"3101"_s, u"3102"_s}));
        // Checked before the group is saved: the account chosen in the search is in the table at
        // once, with the default mark at 0.
        EXPECT_EQ(gravadas(), u"3101=0 3102=0"_s);
        click(d.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
}

// The pop-up's "&Adiciona" opens the user dialog on a new group as it stands;
// the button stores the group first.
TEST_F(GrupoTest, TheAdministratorsUsersPopupDoesNotStoreANewGroupTheButtonDoes)
{
    // The group's users are the administrator's to change.
    bindAdministrator();
    auto* lista = abre<TF_Grupo>();
    const auto grupos = [&] { return db.scalar(u"select count(*) from korva_mat.grupo"_s).toInt(); };
    edita(lista, true, [&](TF_Grupo_Detalhe& d) {
        type(d.Familia->Edit, u"2"_s);
        leave(d.Familia->Edit);
        type(d.Campos->controle(u"DBEdit3"_s), u"lonas"_s);
        d.PageControl1->SetActivePage(d.TabSheet3);
        int vistos = 0;
        // Serves both openings of the dialog and uses `vistos` to tell them apart. From the pop-up
        // the table still has the two seeded groups; from the button it has three, as the new
        // group was stored before the dialog opened.
        const auto fechaDialogo = [&](ui::Form& f) {
            ++vistos;
            EXPECT_EQ(grupos(), vistos == 1 ? 2 : 3) << vistos;
            dialogs.push(ui::mrNo);
            click(static_cast<TF_Grupo_Detalhe_Usuario&>(f).B_Sair);
        };
        ui::ModalDriver::push(fechaDialogo);
        d.Usuarios->Adiciona1->trigger();
        // After the pop-up's dialog has closed the group is still an unsaved insert, so the button
        // clicked next is what stores it.
        EXPECT_EQ(d.Q_Grupo.State(), db::DataSetState::Insert);
        ui::ModalDriver::push(fechaDialogo);
        click(d.Usuarios->Adiciona);
        EXPECT_EQ(vistos, 2);
        click(d.B_Grava);
    });
    EXPECT_EQ(grupo(2, 1).section(u':', 0, 0), u"LONAS"_s);
    EXPECT_EQ(errors, QStringList{});
}

// "Margem" is shown only to a company whose line of business is "AGRI".
TEST_F(GrupoTest, TheMarginIsShownOnlyForAgriculturalCompanies)
{
    auto* lista = abre<TF_Grupo>();
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    // The element type is spelled out because a list mixing string literals and `nullptr` gives
    // the compiler no single type to deduce. The null stands for a company without a line of
    // business and is written to the table as SQL null.
    for (const char* ramo : std::initializer_list<const char*>{"AGRI", "INDU", nullptr}) {
        db.exec(u"update korva_fis.empresa set ramo_atividade = %1 where codigo_empresa = 1"_s
                    .arg(ramo ? u"'%1'"_s.arg(QString::fromLatin1(ramo)) : u"null"_s));
        const bool mostra = ramo && QLatin1String(ramo) == QLatin1String("AGRI");
        edita(lista, false, [&](TF_Grupo_Detalhe& d) {
            // `isHidden` reports what was set on the widget itself, while `isVisible` would also
            // be false for a widget on a tab page that is not in front. The field's panel, label
            // and suffix are checked separately, so no stray caption remains.
            EXPECT_EQ(!d.Panel_Margem->isHidden(), mostra) << (ramo ? ramo : "null");
            EXPECT_EQ(!d.Campos->rotulo(u"DBEdit5"_s)->isHidden(), mostra) << (ramo ? ramo : "null");
            EXPECT_EQ(!d.findChild<QWidget*>(u"suf_DBEdit5"_s)->isHidden(), mostra) << (ramo ? ramo : "null");
        });
    }
}

TEST_F(GrupoTest, TheListPrintsWhileItHasRows)
{
    auto* lista = abre<TF_Grupo>();
    ASSERT_GT(lista->Q_Grupo.RecordCount(), 0);
    EXPECT_TRUE(lista->B_Print->isEnabled());
    EXPECT_TRUE(lista->Imprime1->isEnabled());
    // Closing the query leaves no rows, and the button and the menu entry must follow at once,
    // without any click in the list.
    lista->Q_Grupo.Close();
    EXPECT_FALSE(lista->B_Print->isEnabled());
    EXPECT_FALSE(lista->Imprime1->isEnabled());
}

// A plain buyer (no administrator) sees the group's users but is offered no
// write of them: the tab's commands and "&Permissões" stay off.
TEST_F(GrupoTest, APlainBuyerSeesTheGroupsUsersReadOnlyAndNoBulkGrant)
{
    LoginRole comprador(db, u"comprador"_s);
    // With NOINHERIT the role gets the rights of the groups it belongs to only after a SET ROLE,
    // which the next connection does. The seeded row gives the tab one user to show.
    db.exec(u"alter role %1 noinherit;"
            "insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao) values ('%1', 1, 1, 1)"_s
                .arg(comprador.name()));
    auto conexao = comprador.connect();
    // This is a new session, so the role and the current company have to be set again; what the
    // seed selected for the fixture's connection is not taken as valid here.
    conexao->execScript(u"SET ROLE korva_user; SELECT pkg_korva.set_empresa(1)"_s);
    // Points the forms at the buyer's connection, so that the rights they check are the buyer's.
    // It has to come before the list is opened, and the error recording is set up again after the
    // switch.
    module::DBSync(conexao.get());
    recordErrors();
    auto* lista = abre<TF_Grupo>();
    EXPECT_FALSE(lista->b_permissao->isEnabled());
    ASSERT_TRUE(lista->Q_Grupo.Locate(u"CODIGO_GRUPO"_s, 1));
    edita(lista, false, [&](TF_Grupo_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet3);
        // Reading stays allowed: the row is there, while the three buttons and their menu entries
        // below are off.
        EXPECT_EQ(d.Q_Usuario.RecordCount(), 1);
        for (QWidget* b : {static_cast<QWidget*>(d.Usuarios->Adiciona), static_cast<QWidget*>(d.Usuarios->Modifica),
                           static_cast<QWidget*>(d.Usuarios->Exclui)})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        for (ui::MenuItem* m : {d.Usuarios->Adiciona1, d.Usuarios->Modifica1, d.Usuarios->Exclui1}) EXPECT_FALSE(m->isEnabled());
    });
    // The forms are closed while the buyer's connection is still in use. After that the module is
    // given the fixture's connection back, because `conexao` is destroyed at the end of the test
    // and must not remain the one in use.
    fecha();
    EXPECT_EQ(errors, QStringList{});
    module::DBSync(&db.connection());
    recordErrors();
}
