// The supplier role form through its controls on a real database, opened
// from the partner hub as the buyer opens it.
#include "framework/PesquisaGlobal.h"
#include "partners/suppliers/Entidade2Fornecedor.h"
#include "platform/db/Database.h"

#include "tests/partners/registry/PartnersFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Each test drives the form through a script that runs while the form is open: checks inside the
// script read its live controls and datasets, checks after it read the database. Answers to
// questions and drivers for nested dialogs are queued before the click that raises them, because
// that click returns once the dialog has closed. To add a test, start with novoFornecedor for a
// new partner and use abrePapel to open the form again for the same one.
class FornecedorTest : public PartnersFixture {
protected:
    // The inherited set-up comes first because the inserts below go through the inherited db. Rows
    // added here are seen by every test of the class, so codes that one test needs alone are
    // inserted in that test.
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraFornecedor();
        // Bank 001 is typed by the payment and bank account tests, 237 belongs to the third party
        // of the bank account test, and IND is the type typed on the second save of the first
        // test. Bank 999 is left out on purpose of that same bank account test, which uses it as
        // an unknown bank; adding it here would empty that check of meaning.
        db.exec(u"insert into korva_fin.banco values ('001', 'BANCO DO BRASIL'), ('237', 'BRADESCO');"
                "insert into korva_mat.tipo_fornecedor (codigo_tipo_fornecedor, descricao) values ('IND', 'INDÚSTRIA');"_s);
    }
    // A new legal person saved in the hub, its supplier form run by `script`.
    qint64 novoFornecedor(std::function<void(TF_Entidade2_Fornecedor&)> script, const QString& cnpj = u"11222333000181"_s)
    {
        // The form needs a saved partner to hang on, so the hub is opened and a legal person saved
        // before the role is opened. A test that calls this more than once has to pass a different
        // cnpj each time.
        hub();
        pessoaJuridica(cnpj);
        // Read while the hub stands on the new partner and before the script runs, so the caller
        // gets a usable id even when the script leaves without saving a supplier.
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        // The cast is unchecked and rests on Papel::Fornecedor opening this form class. The script
        // has finished when abrePapel returns, which is why tests may capture their locals by
        // reference and read them afterwards.
        abrePapel(Papel::Fornecedor, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Fornecedor&>(f)); });
        return id;
    }
    // Looks the control up by object name at any depth below the form. A wrong name is recorded as
    // a failure that prints the name, but EXPECT does not stop the test, so null still goes back
    // to the caller.
    static QWidget* controle(TF_Entidade2_Fornecedor& f, const char* nome)
    {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Gives null when the named control exists but is not a radio group, since qobject_cast checks
    // the real class.
    static ui::RadioGroup* opcoes(TF_Entidade2_Fornecedor& f, const char* nome)
    {
        return qobject_cast<ui::RadioGroup*>(controle(f, nome));
    }
    // Takes SQL expressions, not just column names, and joins their values with colons. They may
    // use $1 again for the partner's id, as the first test does in a subquery. concat_ws skips
    // nulls, so a null column leaves no empty place: 'A', null, 'B' reads "A:B". A column expected
    // to be null is therefore asked as "x is null", which prints t or f.
    QString fornecedor(qint64 id, const QString& colunas)
    {
        return linha(u"select concat_ws(':', %1) from korva_mat.fornecedor where id_entidade = $1"_s.arg(colunas), {id});
    }
};

} // namespace

// Covers both ways through the save: an insert filled from the partner and the defaults, then an
// update of the same row. Only the seller is typed the first time, so the other values in the
// expected string come from elsewhere than this script.
TEST_F(FornecedorTest, ANewSupplierGetsThePartnersCodeIdentityAndDefaultsAndOneLink)
{
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        // The caption doubles as the state of the block: a supplier without one offers to block.
        EXPECT_EQ(f.B_Bloqueio->text(), u"&Bloquear Compra"_s);
        type(controle(f, "edtVendedor"), u"joana"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // The first t compares the supplier's code with the partner's through a subquery, so no fixed
    // number is needed. The last t stands for the empty performance index, which concat_ws would
    // otherwise drop unseen. The seller typed as "joana" is stored as JOANA, while the e-mail
    // keeps its small letters.
    EXPECT_EQ(fornecedor(id, u"codigo_fornecedor = (select codigo_entidade from korva_ven.entidade where id_entidade = $1),"
                             " razao_social, cgc, inscricao_estadual, cidade, uf, e_mail, nome_vendedor, tipo_fornecedor, situacao,"
                             " tipo_conta, balanco_atual, balanco_ultimo, balanco_penultimo, preco_justo, qualidade, pontualidade,"
                             " atendimento, forma_envio_cotacao, forma_calculo_difal, sujeito_retencao_iva, sujeito_prazo_fixo_vecto,"
                             " previdencia_sobre_receita_bru, liminar_excluir_icms_base_pis, forma_lancamento,"
                             " natureza_estabelecimento, indice_desempenho is null"_s),
              u"t:FRIGORÍFICO PANTANAL LTDA:11.222.333/0001-81:133456789:CUIABÁ:MT:compras@pantanal.com.br:JOANA:M:A:1:B:B:B:"
              "0.00:0.00:0.00:0.00:W:U:0:0:0:0:B:0:t"_s);
    // A second save changes the row and adds no link.
    abrePapel(Papel::Fornecedor, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Fornecedor&>(fm);
        // The box takes the code, but the row holds the type's id; the query further down turns
        // the id back into IND to compare it.
        type(controle(f, "edtTipo"), u"IND"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // JOANA is read again to show that the update kept a column which the second script did not
    // touch.
    EXPECT_EQ(fornecedor(id, u"(select codigo_tipo_fornecedor from korva_mat.tipo_fornecedor t where t.id_tipo_fornecedor ="
                             " fornecedor.id_tipo_fornecedor), nome_vendedor"_s),
              u"IND:JOANA"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.relacionamento_entidade where id_entidade = $1"_s, {id}), u"1"_s);
}

// One table drives the cases: the script fills what a case gives, saves, and then expects either
// no dialog and a saved row, or the case's message and no row. The deposit cases leave out bank,
// agency and account in turn with the other two filled, so that a message can be tied to one
// missing field.
TEST_F(FornecedorTest, PaymentDataIsCheckedBeforeTheRowIsWritten)
{
    // An empty string means that the control is not touched, not that an empty text is typed;
    // tipoChave -1 likewise leaves the key type unchosen. A case with an empty mensagem must be
    // saved.
    struct Caso {
        int forma;            // 0 deposit, 2 PIX
        int tipoChave;        // -1 none; 0 telephone, 1 e-mail, 2 CPF/CNPJ, 3 random
        QString banco, agencia, conta, chave;
        QString mensagem;     // empty: saved
        // Has a default so that cases without a stored key can stop at mensagem. When it is empty,
        // the stored key is not compared.
        QString gravada = {}; // the key as stored
    };
    const QString banco = u"Atenção! É obrigatório informar o Banco! Por favor, verifique!!"_s;
    const QString cpf = u"Padrão tipo chave CPF/CNPJ está incorreto! Por favor, verifique!"_s;
    const QString fone = u"Padrão tipo chave Telefone está incorreto! Por favor, verifique!"_s;
    // The key cases sit on both sides of a length. A telephone of 11 digits is stored with +55 in
    // front, one of 10 is refused. For CPF/CNPJ, 11 and 14 digits pass and 12 do not, whether
    // typed bare or as 12.345.678/0001. The random key is typed with 33 letters and stored with
    // 32, so the excess is cut without a message.
    const Caso casos[] = {
        {0, -1, {}, u"1234"_s, u"5678"_s, {}, banco},
        {0, -1, u"001"_s, {}, u"5678"_s, {}, u"Atenção! É obrigatório informar a Agência! Por favor, verifique!!"_s},
        {0, -1, u"001"_s, u"1234"_s, {}, {}, u"Atenção! É obrigatório informar a Conta! Por favor, verifique!!"_s},
        {0, -1, u"001"_s, u"1234"_s, u"5678"_s, {}, {}},
        {2, -1, {}, {}, {}, {}, u"Atenção! É obrigatório informar o Tipo Chave Pix! Por favor, verifique!!"_s},
        {2, 0, {}, {}, {}, {}, u"Atenção! É obrigatório informar a Chave Pix! Por favor, verifique!!"_s},
        {2, 0, {}, {}, {}, u"65999887766"_s, {}, u"+5565999887766"_s},
        {2, 0, {}, {}, {}, u"6599988776"_s, fone},
        {2, 1, {}, {}, {}, u"compras.pantanal.com"_s, u"Padrão tipo chave E-mail está incorreto! Por favor, verifique!"_s},
        {2, 2, {}, {}, {}, u"123456789012"_s, cpf},
        {2, 2, {}, {}, {}, u"12345678901"_s, {}, u"12345678901"_s},
        {2, 2, {}, {}, {}, u"12.345.678/0001"_s, cpf}, // only the 12 digits are taken
        {2, 2, {}, {}, {}, u"12345678000195"_s, {}, u"12345678000195"_s},
        {2, 3, {}, {}, {}, QString(33, u'a'), {}, QString(32, u'a')},
    };
    // Each case its own partner (a document is registered once).
    const QStringList cnpjs = {u"30000000000152"_s, u"30000007000174"_s, u"30000014000176"_s, u"30000021000178"_s,
                               u"30000028000190"_s, u"30000035000191"_s, u"30000042000193"_s, u"30000049000105"_s,
                               u"30000056000107"_s, u"30000063000109"_s, u"30000070000100"_s, u"30000077000122"_s,
                               u"30000084000124"_s, u"30000091000126"_s};
    // Walks cnpjs in step with casos: 14 documents for 14 cases. A new case needs a new document
    // at the end of that list, or the index runs past it.
    int n = 0;
    for (const Caso& c : casos) {
        const QString cnpj = cnpjs[n];
        // The increment comes after the document was picked with the same n, so a failure prints
        // the zero-based place of the case in both lists.
        SCOPED_TRACE(n++);
        // The texts pile up over the test. Without this, a saved case would still find the
        // messages of the refused case before it and fail its empty-list check.
        dialogs.clear();
        // Declared outside the script because the form's result has to outlive the form.
        QString gravou;
        novoFornecedor([&](TF_Entidade2_Fornecedor& f) {
            // The form of payment is chosen first, then the fields that belong to it. The option
            // index is the number kept in the case, 0 or 2.
            clickOption(opcoes(f, "rgFormaPagamento"), c.forma);
            if (!c.banco.isEmpty()) {
                type(controle(f, "edtBanco"), c.banco);
                leave(controle(f, "edtBanco"));
            }
            if (!c.agencia.isEmpty()) type(controle(f, "edtAgencia"), c.agencia);
            if (!c.conta.isEmpty()) type(controle(f, "edtConta"), c.conta);
            if (c.tipoChave >= 0) clickOption(opcoes(f, "rgTipoChave"), c.tipoChave);
            if (!c.chave.isEmpty()) type(f.edtChavePix, c.chave);
            click(f.B_Grava);
            // A successful save ends the form with mrOk. After a refusal the form is still open
            // with unsaved entries, so the answer "No" is queued first and the form left through
            // B_Sair; without that the modal form would not return.
            gravou = f.ModalResult() == ui::mrOk ? u"ok"_s : QString();
            if (gravou.isEmpty()) {
                dialogs.push(ui::IDNO);
                click(f.B_Sair);
            }
        }, cnpj);
        // The hub still stands on this case's partner, so its id must be read before the hub is
        // freed below.
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        const QString& esperado = c.mensagem;
        if (esperado.isEmpty()) {
            EXPECT_EQ(dialogs.texts(), QStringList{});
            EXPECT_EQ(gravou, u"ok"_s);
            if (!c.gravada.isEmpty()) { EXPECT_EQ(fornecedor(id, u"chave_pix"_s), c.gravada); }
        } else {
            // Looks for the message among the texts rather than comparing the whole list, because
            // leaving the refused form adds its own question about saving. The count of 0 then
            // proves that neither the refused save nor the exit wrote a row.
            EXPECT_TRUE(dialogs.texts().contains(esperado)) << dialogs.texts().join(u" | "_s).toStdString();
            EXPECT_EQ(linha(u"select count(*) from korva_mat.fornecedor where id_entidade = $1"_s, {id}), u"0"_s);
        }
        // The next case starts from a fresh hub. The pointer is cleared as well, since it would
        // otherwise still point at the freed form.
        hub_->Free();
        hub_ = nullptr;
    }
    EXPECT_EQ(errors, QStringList{});
}

// Runs in a single opening of the form: two refused saves, each put right on the spot, then one
// that succeeds. The steps build on one another, so the final row shows the state after the last
// correction of each field.
TEST_F(FornecedorTest, ReceptionFormsNeedTheirModelAndRawMaterialNeedsTheSanitaryBody)
{
    // The two models get different ids, 5 and 6, so an id written to the wrong one of the two
    // columns would show in the checks.
    db.exec(u"insert into korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao) values (5, 'EDI');"
            "insert into korva_ven.layout_etiqueta_terceiros (id_layout_etiqueta_terceiros, descricao) values (6, 'GS1')"_s);
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        // The index in the radio group is not the stored code: index 1 is the choice quoted in the
        // message below, and index 2, chosen later, is stored as 1.
        clickOption(opcoes(f, "rgFormaRecepcao"), 1);
        click(f.B_Grava);
        // value(0) gives an empty string when no dialog came up, so a missing refusal fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(dialogs.texts().value(0),
                  u"Campo Modelo Arquivo é obrigatório preenchimento!\nFoi selecionada a Forma Recepção Produtos/Materiais"
                  " \"Recepcionar pela Etiqueta do Fornecedor usando dados do arquivo\"!"_s);
        // The refused save must also bring forward the page on which the missing model is entered.
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TS_Recebimento);
        // Each model's search carries its own caption and gives the model's code.
        auto pesquisa = [&f](const char* edit, int codigo) {
            QString titulo;
            // Queued before the button is clicked, as the click runs the search to its end; titulo
            // is therefore filled when the lambda returns it. The cast to a reference throws if
            // another kind of form opens.
            ui::ModalDriver::push([&titulo, codigo](ui::Form& p) {
                titulo = p.windowTitle();
                auto& g = dynamic_cast<framework::TF_PesquisaGlobal&>(p);
                // The search is run with no filter so that its query holds rows to locate. B_OK
                // then hands back the row on which Locate stopped. A failed ASSERT leaves just
                // this inner lambda, not the test.
                g.B_Pesquisa->Click();
                ASSERT_TRUE(g.Query.Locate(u"Código"_s, codigo));
                g.B_OK->Click();
            });
            click(f.Recebimento->codificado(QString::fromLatin1(edit))->Botao);
            return titulo;
        };
        EXPECT_EQ(pesquisa("edtModeloArquivo", 5), u"Pesquisa Modelo Arquivo"_s);
        // Id and description are both read from the form's own dataset before any save, which
        // shows that the choice lands there at once.
        EXPECT_EQ(Campo(f.Q_Papel, "ID_LAYOUT_ARQUIVO_EXP_REC").AsInteger(), 5);
        EXPECT_EQ(Campo(f.Q_Papel, "DESCRICAO_MODELO_ARQUIVO").AsString(), u"EDI"_s);
        // Form "1" uses the label model: the file model goes.
        clickOption(opcoes(f, "rgFormaRecepcao"), 2);
        // Changing the form of reception has to empty the model that no longer applies, or the row
        // would keep a file model beside the label model. The last query checks the same null in
        // the saved row.
        EXPECT_TRUE(Campo(f.Q_Papel, "ID_LAYOUT_ARQUIVO_EXP_REC").IsNull());
        EXPECT_EQ(pesquisa("edtModeloEtiqueta", 6), u"Pesquisa Modelo Etiqueta"_s);
        EXPECT_EQ(Campo(f.Q_Papel, "ID_LAYOUT_ETIQUETA_TERCEIROS").AsInteger(), 6);
        // Raw material with SIF and no sanitary body.
        clickOption(opcoes(f, "rgTipoFornecedor"), 1);
        EXPECT_TRUE(controle(f, "edtSif")->isEnabled());
        type(controle(f, "edtSif"), u"1234"_s);
        dialogs.clear();
        click(f.B_Grava);
        // Compares the complete list after a clear, so the save must have raised this message and
        // no other; the reception checks are already satisfied by now.
        EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! Órgão Sanitário deve ser informado! Por favor, verifique!!"_s});
        // Item 2 of the list is stored as SIF. With it the next save goes through and closes the
        // form, so the script needs no B_Sair.
        escolheItem(f.cbOrgaoSanitario, 2);
        dialogs.clear();
        click(f.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{});
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(fornecedor(id, u"forma_recepcao_prod_mat, id_layout_arquivo_exp_rec is null, id_layout_etiqueta_terceiros,"
                             " tipo_fornecedor, sif, orgao_sanitario"_s),
              u"1:t:6:P:1234:SIF"_s);
}

// Goes through block, cancelled unblock, unblock and a second block without a reason, and follows
// three things at each stage: the caption, the number of history rows and, at the end, what was
// stored. The history grows by one row for each confirmed click and is not rewritten.
TEST_F(FornecedorTest, BlockingThenUnblockingWritesBThenDAndThePurchasingScreenSeesIt)
{
    // A second connection supplies the reference time, so that it does not come from inside the
    // transaction the form works in.
    auto outro = db.connect();
    QString antes;
    const qint64 id = novoFornecedor([&](TF_Entidade2_Fornecedor& f) {
        // The block is dated by the click, not by the partner form's transaction opened a while ago.
        QTest::qWait(1200);
        // Times are compared to the second, hence the wait of 1.2 seconds before this reading: a
        // row dated by a transaction opened before the wait would fall at least one whole second
        // earlier. Opened at 10.0, read at 11.2, the limit is 11 and a row dated 10 fails.
        antes = outro->scalar(u"select to_char(localtimestamp(0), 'YYYY-MM-DD HH24:MI:SS')"_s).toString();
        // No supplier row yet: the click saves first.
        dialogs.push(ui::mrOk, u"protesto em cartório"_s);
        // The prompt for the reason was answered in advance with mrOk and a text. The one row
        // counted below also shows that the supplier itself now exists, as the history hangs on
        // its code.
        click(f.B_Bloqueio);
        EXPECT_EQ(f.B_Bloqueio->text(), u"Des&bloquear Compra"_s);
        EXPECT_EQ(f.Q_Bloqueio.RecordCount(), 1);
        // Cancelling the prompt must change nothing: the count stays at 1, and the next click
        // still unblocks.
        dialogs.push(ui::mrCancel);
        click(f.B_Bloqueio);
        EXPECT_EQ(f.Q_Bloqueio.RecordCount(), 1);
        dialogs.push(ui::mrOk, u"acordo"_s);
        click(f.B_Bloqueio);
        EXPECT_EQ(f.B_Bloqueio->text(), u"&Bloquear Compra"_s);
        // The newest entry is the last row, so the cursor is moved there before its description is
        // read.
        f.Q_Bloqueio.Last();
        EXPECT_EQ(Campo(f.Q_Bloqueio, "DESCRICAO_TIPO").AsString(), u"Desbloqueado"_s);
        // An empty reason is accepted and is stored as null, which the query below prints as a
        // dash.
        dialogs.push(ui::mrOk, QString());
        click(f.B_Bloqueio);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // The reason goes through coalesce because || with a null gives null, and string_agg would
    // then drop that entry without a trace. Joined with ||, a boolean prints as true, not as the t
    // that concat_ws gives. The order by keeps the three entries in the sequence of the clicks.
    EXPECT_EQ(linha(u"select string_agg(h.tipo || '/' || coalesce(h.motivo, '-') || '/' || (h.usuario = pg_temp.login()), ','"
                    " order by h.sequencial_historico_bloqueio) from korva_mat.historico_bloqueio_fornecedor h"
                    " join korva_mat.fornecedor f using (codigo_fornecedor) where f.id_entidade = $1"_s, {id}),
              u"B/protesto em cartório/true,D/acordo/true,B/-/true"_s);
    // Comparing texts is enough here, since year-to-second order sorts like time. bool_and
    // requires it of every row in the table and gives null for an empty one, so a missing history
    // would fail too.
    EXPECT_EQ(linha(u"select bool_and(to_char(data, 'YYYY-MM-DD HH24:MI:SS') >= $1) from korva_mat.historico_bloqueio_fornecedor"_s,
                    {antes}),
              u"true"_s);
}

// Oracle's SYSDATE is the statement's time: no column default nor routine of the module's schemas
// dates a row by the start of its transaction (the partner form keeps one open while the buyer works).
TEST_F(FornecedorTest, NoDefaultNorRoutineOfTheSchemaDatesARowByItsTransactionsStart)
{
    // In LIKE an underscore stands for any one character, so it is escaped to match only names
    // that really begin with "pkg_". The doubled backslash is C++ writing for a single one.
    const QString modulo = u"(n.nspname like 'korva%' or n.nspname = 'velmorra$aud' or n.nspname like 'pkg\\_%')"_s;
    // The parentheses after now are escaped to be matched as text, so the bare word "now" is not
    // caught. The searches use ~*, which ignores case.
    const QString transacao = u"'(localtimestamp|current_timestamp|transaction_timestamp|now\\(\\))'"_s;
    // pg_get_expr turns a stored default back into readable text for the search. A failure lists
    // the offending columns as table.column; when there are none, string_agg gives null and
    // coalesce makes it the expected dash. The table versao_schema is exempt by name.
    EXPECT_EQ(linha(u"select coalesce(string_agg(c.relname || '.' || a.attname, ','), '-') from pg_attrdef d"
                    " join pg_class c on c.oid = d.adrelid join pg_namespace n on n.oid = c.relnamespace"
                    " join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum"
                    " where "_s + modulo + u" and c.relname <> 'versao_schema' and pg_get_expr(d.adbin, d.adrelid) ~* "_s + transacao),
              u"-"_s);
    // Searches the source text of the routines, so a mention of one of these words in a comment
    // inside a routine counts as a hit as well.
    EXPECT_EQ(linha(u"select coalesce(string_agg(n.nspname || '.' || p.proname, ','), '-') from pg_proc p"
                    " join pg_namespace n on n.oid = p.pronamespace where "_s + modulo + u" and p.prosrc ~* "_s + transacao),
              u"-"_s);
}

// The occurrence is added from a supplier form that has not been saved, so one click on the list's
// button has to store the supplier and then the occurrence. The second half marks it as read and
// opens it again.
TEST_F(FornecedorTest, AnOccurrenceCommitsThePendingPartnerAndAReadOneKeepsItsText)
{
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        // Runs when the Adiciona button opens the dialog. The text goes into the memo through
        // Campos, which finds the dialog's controls by name.
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& o = static_cast<TF_Entidade2_Fornecedor_Ocorrencia&>(d);
            type(o.Campos->controle(u"mmHistorico"_s), u"Entrega atrasada em 3 dias"_s);
            click(o.B_Grava);
        });
        click(f.Ocorrencias->Adiciona);
        EXPECT_EQ(f.Q_Ocorrencia.RecordCount(), 1);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // Another session sees the supplier, the partner and the occurrence (the dialog committed them).
    EXPECT_EQ(linha(u"select concat_ws(':', o.historico, o.usuario = pg_temp.login(), o.data_criacao = current_date,"
                           " o.usuario_leitura is null, e.nome) from korva_mat.ocorrencia_fornecedor o"
                           " join korva_mat.fornecedor f using (codigo_fornecedor) join korva_ven.entidade e on e.id_entidade ="
                           " f.id_entidade where f.id_entidade = "_s + QString::number(id)),
              u"Entrega atrasada em 3 dias:t:t:t:FRIGORÍFICO PANTANAL LTDA"_s);
    // Marks the occurrence as read directly in the table, because what matters here is a reader
    // being present. No filter is needed: the table holds the one occurrence just made.
    db.exec(u"update korva_mat.ocorrencia_fornecedor set usuario_leitura = 'COMPRADOR', data_leitura = current_date"_s);
    abrePapel(Papel::Fornecedor, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Fornecedor&>(fm);
        // The dialog still opens for a read occurrence, with its text disabled; it is closed
        // without an answer queued, since nothing in it was changed.
        ui::ModalDriver::push([](ui::Form& d) {
            auto& o = static_cast<TF_Entidade2_Fornecedor_Ocorrencia&>(d);
            EXPECT_FALSE(o.Campos->controle(u"mmHistorico"_s)->isEnabled());
            click(o.B_Sair);
        });
        click(f.Ocorrencias->Modifica);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(FornecedorTest, AnInactivePartnerOpensTheFormReadOnly)
{
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        // "&Grava" waits for a change.
        type(controle(f, "edtVendedor"), u"joana"_s);
        click(f.B_Grava);
    });
    // The open hub was loaded while the partner was active. It is dropped and opened again by id
    // after the update, so that the form is built from the inactive partner.
    hub_->Free();
    hub_ = nullptr;
    db.exec(u"update korva_ven.entidade set ativa = 0 where id_entidade = "_s + QString::number(id));
    hub(id);
    abrePapel(Papel::Fornecedor, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Fornecedor&>(fm);
        // Two ways of locking are checked: text boxes become read-only, option groups are
        // disabled. B_Sair has to stay enabled, as it is the way out of a form that cannot be
        // saved.
        EXPECT_TRUE(qobject_cast<QLineEdit*>(controle(f, "edtVendedor"))->isReadOnly());
        EXPECT_FALSE(opcoes(f, "rgFormaPagamento")->isEnabled());
        EXPECT_FALSE(f.B_Grava->isEnabled());
        EXPECT_TRUE(f.B_Sair->isEnabled());
        click(f.B_Sair);
    });
}

// One script walks the tab in an order that matters: groups before materials, the refusal to
// delete a group while its materials exist, then the deletions. Group 1.1 gets the three catalogue
// materials and 1.2 gets none, so both answers of the material button can be seen.
TEST_F(FornecedorTest, GroupsAndMaterialsOfTheSupplierThroughTheFornecimentoTab)
{
    db.exec(u"insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade'), ('KG', 'Quilo');"
            "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
            "insert into korva_mat.familia (codigo_familia, nome) values (1, 'EMBALAGENS'), (2, 'TEMPEROS');"
            "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'CAIXAS'), (1, 2, 'FITAS'), (2, 1, 'SAL');"
            "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
            " codigo_identificacao) values (10, 'CAIXA 40X30', 'UN', 1, 1, 1), (11, 'CAIXA 60X40', 'UN', 1, 1, 1),"
            " (12, 'CAIXA TÉRMICA', 'KG', 1, 1, 1)"_s);
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        f.PageControl1->SetActivePage(f.TS_Fornecimento);
        // Queues the driver for the group dialog and then opens it. The family is typed and left
        // before the group, because a group number has meaning only within its family: number 1
        // exists in both families.
        auto grupo = [this](int familia, int g) {
            ui::ModalDriver::push([this, familia, g](ui::Form& d) {
                auto& dg = static_cast<TF_Entidade2_Fornecedor_Grupo&>(d);
                type(dg.Campos->controle(u"edtFamilia"_s), QString::number(familia));
                leave(dg.Campos->controle(u"edtFamilia"_s));
                type(dg.Campos->controle(u"edtGrupo"_s), QString::number(g));
                leave(dg.Campos->controle(u"edtGrupo"_s));
                click(dg.B_Grava);
                // A refused group leaves the dialog open, so it is closed here with "No" to
                // saving. That lets the same lambda serve the duplicate below as well as the
                // groups that are accepted.
                if (dg.ModalResult() != ui::mrOk) {
                    dialogs.push(ui::IDNO);
                    click(dg.B_Sair);
                }
            });
            // Goes through the global form pointer because the lambda captures this alone and has
            // no reference to f.
            click(F_Entidade2_Fornecedor->B_AdicionaGrupo);
        };
        // The new supplier is saved before its first group.
        grupo(1, 2);
        grupo(1, 1);
        EXPECT_EQ(f.Q_Grupos.RecordCount(), 2);
        // The list must stand on the group just added. The material steps below act on the current
        // group and rely on its being CAIXAS.
        EXPECT_EQ(Campo(f.Q_Grupos, "NOME_GRUPO").AsString(), u"CAIXAS"_s);
        grupo(1, 1);
        EXPECT_TRUE(dialogs.texts().contains(u"Esta família e este grupo de materiais já estão cadastrados."_s));
        EXPECT_EQ(f.Q_Grupos.RecordCount(), 2);

        // Every material of the group, one row each, the supplier's code the material's.
        dialogs.clear();
        // Answers the question whether to add the whole group at once. With three materials in
        // family 1, group 1, the list goes from 0 to 3.
        dialogs.push(ui::mrYes);
        click(f.B_AdicionaMaterial);
        EXPECT_EQ(f.Q_Materiais.RecordCount(), 3);
        dialogs.clear();
        // No answer is queued this time: with nothing left to add, the message comes in place of
        // the question.
        click(f.B_AdicionaMaterial);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Todos os materiais desta família/grupo já foram adicionados"_s});
        // A group with materials stays.
        dialogs.clear();
        click(f.B_ExcluiGrupo);
        EXPECT_EQ(dialogs.texts(), QStringList{u"É necessario excluir os materiais! "_s});
        // Two selected materials go in one delete.
        f.GridMateriais->setFocus();
        f.GridMateriais->selectRow(0);
        // Adds the third row to the first instead of replacing it, and takes whole rows. Rows 0
        // and 2 are materials 10 and 12, so 11 is what remains.
        f.GridMateriais->selectionModel()->select(f.GridMateriais->model()->index(2, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(f.B_ExcluiMaterial);
        EXPECT_EQ(f.Q_Materiais.RecordCount(), 1);
        EXPECT_EQ(Campo(f.Q_Materiais, "CODIGO_MATERIAL").AsInteger(), 11);
        // The other group has no catalogue materials.
        f.Q_Grupos.Last();
        dialogs.clear();
        click(f.B_AdicionaMaterial);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Não existe materiais cadastrados pertencentes a família EMBALAGENS e grupo FITAS"_s});
        dialogs.clear();
        dialogs.push(ui::IDYES);
        click(f.B_ExcluiGrupo);
        EXPECT_EQ(f.Q_Grupos.RecordCount(), 1);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // The one row left shows the defaults of the bulk insert: the supplier's code repeats the
    // material's, and the unit is copied from the material.
    EXPECT_EQ(linha(u"select string_agg(mf.codigo_material || '/' || mf.codigo_material_fornecedor || '/' || mf.codigo_unidade_medida, ',')"
                    " from korva_mat.material_fornecedor mf join korva_mat.fornecedor f using (codigo_fornecedor)"
                    " where f.id_entidade = $1"_s, {id}),
              u"11/11/UN"_s);
    EXPECT_EQ(linha(u"select string_agg(g.codigo_familia || '.' || g.codigo_grupo, ',') from korva_mat.grupo_fornecedor g"
                    " join korva_mat.fornecedor f using (codigo_fornecedor) where f.id_entidade = $1"_s, {id}),
              u"1.1"_s);
}

// Separates opening from changing: the first half must close without a question and without
// leaving a row, the second must ask because of one typed name.
TEST_F(FornecedorTest, AnUntouchedNewSupplierClosesWithoutTheQuestion)
{
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        // "&Grava" waits for a change; an empty list offers nothing to modify or delete.
        EXPECT_FALSE(f.B_Grava->isEnabled());
        // Both lists are checked alike. Adding is offered although the supplier has no row yet, as
        // the add button saves it first.
        for (framework::ListaDependente* l : {f.Ocorrencias, f.ContasBancarias}) {
            EXPECT_TRUE(l->Adiciona->isEnabled());
            EXPECT_FALSE(l->Modifica->isEnabled());
            EXPECT_FALSE(l->Exclui->isEnabled());
            EXPECT_FALSE(l->Exclui1->isEnabled());
        }
        // The form as it opens and every one of its pages fit a 1366x768 screen less its task bar.
        EXPECT_LE(f.frameGeometry().height(), 728);
        for (int i = 0; i < f.PageControl1->count(); ++i) {
            // Events are processed after each change of page so that the layout has settled before
            // it is measured. minimumSizeHint leaves out the window frame that frameGeometry
            // counts, hence the lower limit; the page's title is printed on failure.
            f.PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            EXPECT_LE(f.minimumSizeHint().height(), 700) << f.PageControl1->tabText(i).toStdString();
        }
        // Leaves from a page other than the first to show that moving between pages does not count
        // as a change.
        f.PageControl1->SetActivePage(f.TS_Fiscal);
        click(f.B_Sair);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_mat.fornecedor where id_entidade = $1"_s, {id}), u"0"_s);
    // A typed change still asks.
    abrePapel(Papel::Fornecedor, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Fornecedor&>(fm);
        type(controle(f, "edtVendedor"), u"joana"_s);
        EXPECT_TRUE(f.B_Grava->isEnabled());
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    // The list was not cleared since the start of the test, so this single text also confirms that
    // the first exit stayed silent.
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
    EXPECT_EQ(errors, QStringList{});
}

// Opens the form twice for the same partner: before the company's line of business is set to
// agribusiness, when the page is hidden, and after, when a warehouse is entered from start to
// finish.
TEST_F(FornecedorTest, WarehousesAreForAgribusinessAndTakeStreetCityAndUnitFromTheRegisters)
{
    db.exec(u"insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('KG', 'Quilo')"_s);
    // Not agribusiness: no tab.
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        EXPECT_FALSE(f.PageControl1->TabVisible(f.TS_Armazem));
        click(f.B_Sair);
    });
    // The upsert works whether or not company 1 is already there. It has to run, together with
    // set_empresa, before the form is opened again, because the form in the first half did not
    // show the page.
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (1, 'Agro', 'agri')"
            " on conflict (codigo_empresa) do update set ramo_atividade = 'agri'; select pkg_korva.set_empresa(1)"_s);
    abrePapel(Papel::Fornecedor, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Fornecedor&>(fm);
        EXPECT_TRUE(f.PageControl1->TabVisible(f.TS_Armazem));
        f.PageControl1->SetActivePage(f.TS_Armazem);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& a = static_cast<TF_Entidade2_FornecedorArmazemDetalhe&>(d);
            // The warehouse belongs to the supplier it was opened from, so that box is filled and
            // locked.
            EXPECT_FALSE(a.Campos->controle(u"edtFornecedor"_s)->isEnabled());
            EXPECT_EQ(a.Campos->codificado(u"edtFornecedor"_s)->Descricao->text(), u"FRIGORÍFICO PANTANAL LTDA"_s);
            type(a.Campos->controle(u"edtNome"_s), u"silo norte"_s);
            type(a.Campos->controle(u"edtBairro"_s), u"distrito industrial"_s);
            // A postal code of the register fills street, city and state; an unknown one empties them, not the district.
            type(a.Campos->controle(u"edtCep"_s), u"78005-000"_s);
            leave(a.Campos->controle(u"edtCep"_s));
            // The dialog edits the main form's own dataset, so what leaving the box filled in can
            // be read there before the dialog is saved.
            EXPECT_EQ(Campo(F_Entidade2_Fornecedor->Q_Armazem, "CIDADE").AsString(), u"CUIABÁ"_s);
            type(a.Campos->controle(u"edtCep"_s), u"78999-000"_s);
            leave(a.Campos->controle(u"edtCep"_s));
            EXPECT_TRUE(Campo(F_Entidade2_Fornecedor->Q_Armazem, "CIDADE").IsNull());
            // The known postal code is typed again because the unknown one emptied the street,
            // city and state that the saved row is expected to have. The district typed before
            // both must come through unchanged.
            type(a.Campos->controle(u"edtCep"_s), u"78005-000"_s);
            leave(a.Campos->controle(u"edtCep"_s));
            // An unknown unit is emptied when the box is left. The known one, typed in small
            // letters, is found and stored as KG.
            type(a.Campos->controle(u"edtUnidade"_s), u"xx"_s);
            leave(a.Campos->controle(u"edtUnidade"_s));
            EXPECT_TRUE(Campo(F_Entidade2_Fornecedor->Q_Armazem, "UNIDADE_MEDIDA").IsNull());
            type(a.Campos->controle(u"edtUnidade"_s), u"kg"_s);
            leave(a.Campos->controle(u"edtUnidade"_s));
            // The number is typed with a decimal comma and stored as 1500.250, one and a half
            // thousand and a quarter.
            type(a.Campos->controle(u"edtCapacidade"_s), u"1500,250"_s);
            click(a.B_Grava);
        });
        // The supplier has no row yet: it is saved before its first warehouse.
        click(f.Armazens->Adiciona);
        EXPECT_EQ(f.Q_Armazem.RecordCount(), 1);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // Committed by the dialog: another session reads it.
    EXPECT_EQ(linha(u"select concat_ws(':', a.id_armazem = currval('korva_mat.sq_id_armazem'), a.codigo_fornecedor = f.codigo_fornecedor,"
                    " a.nome, a.endereco, a.bairro, a.cep, a.cidade, a.estado, a.unidade_medida, a.capacidade_armazenamento)"
                    " from korva_mat.armazem a join korva_mat.fornecedor f using (codigo_fornecedor) where f.id_entidade = $1"_s,
                    {id}),
              u"t:t:SILO NORTE:AVENIDA GETÚLIO VARGAS:DISTRITO INDUSTRIAL:78005-000:CUIABÁ:MT:KG:1500.250"_s);
}

TEST_F(FornecedorTest, BankAccountsDefaultToThePartnerCopyABeneficiaryAndRefuseDoubtfulOnes)
{
    // Supplier 900 is active, has an entity of its own and complete bank data to copy. Supplier
    // 901 is inactive and has neither entity nor bank, so it serves as the beneficiary to be
    // refused.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values (900, 900, 'Cerealista Sul', 1);"
            "insert into korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social, cgc, tipo_pessoa, situacao, codigo_banco,"
            " codigo_agencia, digito_agencia, conta_corrente_fornecedor, digito_conta_corrente) values"
            " (900, 900, 'CEREALISTA SUL LTDA', '44.555.666/0001-99', 'J', 'A', '237', '3344', '5', '998877', '1'),"
            " (901, null, 'INATIVO LTDA', null, 'J', 'I', null, null, null, null, null)"_s);
    const QString favorecidoRepetido = u"Atenção! Favorecido já cadastrado para essa Entidade."_s;
    const QString semFavorecido = u"Atenção! É Necessário informar o Favorecido!"_s;
    const qint64 id = novoFornecedor([&](TF_Entidade2_Fornecedor& f) {
        f.PageControl1->SetActivePage(f.TS_ContasBancarias);
        // The partner's own account: its name, document and person type.
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& c = static_cast<TF_Entidade2_Fornecedor_ContasBancarias&>(d);
            // An own account starts with the beneficiary locked on the partner, and the document
            // label follows the person type: CNPJ for this legal person.
            EXPECT_FALSE(c.Campos->controle(u"edtFavorecido"_s)->isEnabled());
            EXPECT_EQ(c.Campos->rotulo(u"edtDocumento"_s)->text(), u"CNPJ"_s);
            type(c.Campos->controle(u"edtBanco"_s), u"001"_s);
            leave(c.Campos->controle(u"edtBanco"_s));
            type(c.Campos->controle(u"edtAgencia"_s), u"1234"_s);
            type(c.Campos->controle(u"edtConta"_s), u"55667"_s);
            click(c.B_Grava);
        });
        click(f.ContasBancarias->Adiciona);
        // A third party: the code is needed, then its own supplier row's bank data come with it.
        auto terceiro = [&](const QString& codigo, const QString& recusa) {
            // An empty recusa means that the save must succeed and close the dialog. Otherwise the
            // message is looked for, the dialog must still be open, and it is left with "No" so
            // that the click that opened it can return.
            ui::ModalDriver::push([&, codigo, recusa](ui::Form& d) {
                auto& c = static_cast<TF_Entidade2_Fornecedor_ContasBancarias&>(d);
                // On its box: the check box spans the dialog's row, and its empty end takes no click.
                QWidget* marca = c.Campos->controle(u"cbTerceiro"_s);
                QTest::mouseClick(marca, Qt::LeftButton, {}, QPoint(8, marca->height() / 2));
                EXPECT_TRUE(c.Campos->controle(u"edtFavorecido"_s)->isEnabled());
                // Ticking the box opens the beneficiary's code alone; the name stays read-only, as
                // it comes from the supplier found by that code.
                EXPECT_TRUE(qobject_cast<QLineEdit*>(c.Campos->controle(u"edtRazao"_s))->isReadOnly());
                // Earlier attempts leave their texts behind, so the list is emptied to make sure
                // that the refusal found below belongs to this dialog.
                dialogs.clear();
                if (!codigo.isEmpty()) {
                    type(c.Campos->controle(u"edtFavorecido"_s), codigo);
                    leave(c.Campos->controle(u"edtFavorecido"_s));
                }
                click(c.B_Grava);
                if (!recusa.isEmpty()) {
                    EXPECT_TRUE(dialogs.texts().contains(recusa)) << dialogs.texts().join(u" | "_s).toStdString();
                    EXPECT_TRUE(c.isVisible());
                    dialogs.push(ui::mrNo);
                    click(c.B_Sair);
                }
            });
            click(f.ContasBancarias->Adiciona);
        };
        // The order matters for the last two: 900 is accepted first and refused when it comes
        // again. The two refusals before it must leave no row, so the count is 2, the partner's
        // own account and that of 900.
        terceiro({}, semFavorecido);
        terceiro(u"901"_s, u"Favorecido inválido, ou não ativo no Sistema!"_s);
        terceiro(u"900"_s, {});
        terceiro(u"900"_s, favorecidoRepetido);
        EXPECT_EQ(f.Q_ContasBancarias.RecordCount(), 2);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // The own account has neither digits nor a beneficiary id, and concat_ws skips those nulls:
    // its entry has 9 parts, the third party's has 12. The bank, agency, account and digits of the
    // second entry were not typed but copied from supplier 900.
    EXPECT_EQ(linha(u"select string_agg(concat_ws('/', codigo_banco, agencia, digito_agencia, conta, digito_conta, tipo_conta, ativa,"
                    " nome, beneficiario_terceiro, id_entidade_favorecido, cnpj_cpf_favorecido, tipo_pessoa_favorecido), ','"
                    " order by id_conta_corrente_entidade) from korva_fin.conta_corrente_entidade where id_entidade = $1"_s,
                    {id}),
              u"001/1234/55667/1/1/FRIGORÍFICO PANTANAL LTDA/0/11.222.333/0001-81/J,"
              "237/3344/5/998877/1/1/1/CEREALISTA SUL LTDA/1/900/44.555.666/0001-99/J"_s);
    // An account of an unknown bank stays listed, inactive ones last and in italics.
    db.exec(u"update korva_fin.conta_corrente_entidade set codigo_banco = '999', ativa = 0 where id_entidade_favorecido is null"_s);
    // The update before this picks the own account by its missing beneficiary id. That was the
    // first account entered, so finding it in the second row shows that the order follows the
    // active flag and not the order of entry.
    abrePapel(Papel::Fornecedor, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Fornecedor&>(fm);
        f.PageControl1->SetActivePage(f.TS_ContasBancarias);
        // Stops the script here if a row is missing, because the checks below ask the grid for
        // rows 0 and 1.
        ASSERT_EQ(f.Q_ContasBancarias.RecordCount(), 2);
        EXPECT_FALSE(f.GridContasBancarias->RowColorsAt(0).Italic);
        EXPECT_TRUE(f.GridContasBancarias->RowColorsAt(1).Italic);
        f.Q_ContasBancarias.Last();
        EXPECT_EQ(Campo(f.Q_ContasBancarias, "DESCRICAO_ATIVA").AsString(), u"Não"_s);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// A second connection commits group 1.1 while the form is open on the same supplier, so the
// duplicate is not in the list the form has loaded. Its lock timeout of 5 seconds turns a wait on
// a lock held by the form into an error instead of a test that hangs.
TEST_F(FornecedorTest, AGroupAnotherWorkstationAddedFirstIsRefusedAndNothingElseIsLost)
{
    db.exec(u"insert into korva_mat.familia (codigo_familia, nome) values (1, 'EMBALAGENS');"
            "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'CAIXAS'), (1, 2, 'FITAS')"_s);
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        // "&Grava" waits for a change.
        type(controle(f, "edtVendedor"), u"joana"_s);
        click(f.B_Grava);
    });
    // The other connection writes to the table directly and needs the supplier's code, which
    // exists once the first form has saved.
    const QString codigo = linha(u"select codigo_fornecedor from korva_mat.fornecedor where id_entidade = $1"_s, {id});
    abrePapel(Papel::Fornecedor, [&](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Fornecedor&>(fm);
        // Left unsaved on purpose: the refusal that follows must not take this change with it, and
        // MARTA is looked for in the row at the end.
        type(controle(f, "edtVendedor"), u"marta"_s);
        f.PageControl1->SetActivePage(f.TS_Fornecimento);
        // Another workstation adds and commits the same group meanwhile.
        db.connect()->execScript(u"set lock_timeout = '5s'; insert into korva_mat.grupo_fornecedor (codigo_fornecedor,"
                                 " codigo_familia, codigo_grupo) values (%1, 1, 1)"_s.arg(codigo));
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& dg = static_cast<TF_Entidade2_Fornecedor_Grupo&>(d);
            type(dg.Campos->controle(u"edtFamilia"_s), u"1"_s);
            leave(dg.Campos->controle(u"edtFamilia"_s));
            type(dg.Campos->controle(u"edtGrupo"_s), u"1"_s);
            leave(dg.Campos->controle(u"edtGrupo"_s));
            click(dg.B_Grava);
            // The first save fails on the group that is already there, with the form's own message
            // and no other dialog.
            EXPECT_EQ(dialogs.texts(), QStringList{u"Esta família e este grupo de materiais já estão cadastrados."_s});
            // The record must still be in editing after the refusal. The group alone is then
            // corrected from 1 to 2, while the family stays as typed, and the same dialog saves.
            EXPECT_TRUE(framework::Editando(dg.Q_Grupo));
            type(dg.Campos->controle(u"edtGrupo"_s), u"2"_s);
            leave(dg.Campos->controle(u"edtGrupo"_s));
            click(dg.B_Grava);
            EXPECT_EQ(dg.ModalResult(), ui::mrOk);
        });
        // The supplier was saved before the dialog opened, the typed seller with it.
        click(f.B_AdicionaGrupo);
        // Counts both groups: 1.2 from this dialog and 1.1 from the other connection, so the list
        // was read again after the save.
        EXPECT_EQ(f.Q_Grupos.RecordCount(), 2);
        // Esc leaves the dialog as "&Sair" does: asked, "No" keeps nothing.
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& dg = static_cast<TF_Entidade2_Fornecedor_Grupo&>(d);
            type(dg.Campos->controle(u"edtFamilia"_s), u"1"_s);
            dialogs.clear();
            dialogs.push(ui::IDNO);
            // The typed family makes the dialog changed, so Escape has to raise the question. "No"
            // was queued for it, and the unchanged count below shows that no half-filled group was
            // kept.
            QTest::keyClick(dg.Campos->controle(u"edtFamilia"_s), Qt::Key_Escape);
            EXPECT_FALSE(dg.isVisible());
            EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
        });
        click(f.B_AdicionaGrupo);
        EXPECT_EQ(f.Q_Grupos.RecordCount(), 2);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(fornecedor(id, u"nome_vendedor, (select string_agg(g.codigo_grupo::text, ',' order by g.codigo_grupo)"
                             " from korva_mat.grupo_fornecedor g where g.codigo_fornecedor = fornecedor.codigo_fornecedor)"_s),
              u"MARTA:1,2"_s);
}

// Grants groups first narrowly and then widely, searches the resulting list, and ends with a
// single material added and changed. Group 2.2 is inactive, so three of the four groups can be
// granted in bulk.
TEST_F(FornecedorTest, TheBulkGrantTheSearchesAndTheMaterialDialogOfFornecimento)
{
    db.exec(u"insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade');"
            "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
            "insert into korva_mat.familia (codigo_familia, nome) values (1, 'EMBALAGENS'), (2, 'TEMPEROS');"
            "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) values (1, 1, 'CAIXAS', 1), (1, 2, 'FITAS', 1),"
            " (2, 1, 'SAL', 1), (2, 2, 'PIMENTA', 0);"
            "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
            " codigo_identificacao) values (20, 'FITA ADESIVA', 'UN', 1, 2, 1)"_s);
    const qint64 id = novoFornecedor([this](TF_Entidade2_Fornecedor& f) {
        f.PageControl1->SetActivePage(f.TS_Fornecimento);
        // Family and group: granted without a question.
        ui::ModalDriver::push([](ui::Form& d) {
            auto& a = static_cast<TF_Entidade2_Fornecedor_Grupo_Adiciona&>(d);
            // The group box opens once a family has been recognised, so the family is typed and
            // left first. The labels show the names found for both codes.
            EXPECT_FALSE(a.edtGrupo->isEnabled());
            type(a.edtFamilia, u"1"_s);
            leave(a.edtFamilia);
            EXPECT_EQ(a.lblFamilia->text(), u"EMBALAGENS"_s);
            EXPECT_TRUE(a.edtGrupo->isEnabled());
            type(a.edtGrupo, u"2"_s);
            leave(a.edtGrupo);
            EXPECT_EQ(a.lblGrupo->text(), u"FITAS"_s);
            click(a.SpeedButton2);
        });
        click(f.B_AdicionaTodos);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        EXPECT_EQ(f.Q_Grupos.RecordCount(), 1);
        // Nothing typed: every active group, after the question.
        dialogs.push(ui::mrYes);
        // Nothing is typed in the dialog, which widens the grant to all active groups. The answer
        // to the question was queued just before.
        ui::ModalDriver::push([](ui::Form& d) { click(static_cast<TF_Entidade2_Fornecedor_Grupo_Adiciona&>(d).SpeedButton2); });
        click(f.B_AdicionaTodos);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja incluir todas as familias e grupos ?"_s});
        // Goes from 1 to 3: 1.2 was granted already and is not doubled, 1.1 and 2.1 are added, and
        // the inactive 2.2 is left out.
        EXPECT_EQ(f.Q_Grupos.RecordCount(), 3);

        // The search moves to the first row beginning with the text; a code column takes digits only.
        const struct {
            int coluna;
            QString texto;
            QString grupo; // the group row reached
        } buscas[] = {{3, u"s"_s, u"SAL"_s}, {3, u"fi"_s, u"FITAS"_s}, {3, u"zz"_s, u"FITAS"_s}, {0, u"x2"_s, u"SAL"_s}};
        for (const auto& b : buscas) {
            SCOPED_TRACE(b.texto.toStdString());
            // The column is chosen before typing because the search runs while the text is typed,
            // and the old text is cleared so that it does not become part of the new one.
            f.cbPesquisaGrupo->SetItemIndex(b.coluna);
            f.edtPesquisaGrupo->clear();
            type(f.edtPesquisaGrupo, b.texto);
            EXPECT_EQ(Campo(f.Q_Grupos, "NOME_GRUPO").AsString(), b.grupo);
        }
        EXPECT_EQ(f.edtPesquisaGrupo->text(), u"2"_s);

        // "No" to adding them all: one material in the dialog, the supplier's code defaulting to the material's.
        f.Q_Grupos.Locate(u"NOME_GRUPO"_s, u"FITAS"_s);
        dialogs.clear();
        dialogs.push(ui::mrNo);
        ui::ModalDriver::push([](ui::Form& d) {
            auto& m = static_cast<TF_Entidade2_Fornecedor_Material&>(d);
            EXPECT_TRUE(m.Campos->controle(u"edtMaterial"_s)->isEnabled());
            type(m.Campos->controle(u"edtMaterial"_s), u"20"_s);
            leave(m.Campos->controle(u"edtMaterial"_s));
            EXPECT_EQ(m.Campos->codificado(u"edtMaterial"_s)->Descricao->text(), u"FITA ADESIVA"_s);
            // The default appears when the material's box is left, before the save, and may then
            // be changed, as the next dialog does.
            EXPECT_EQ(Campo(m.Q_Material, "CODIGO_MATERIAL_FORNECEDOR").AsString(), u"20"_s);
            type(m.Campos->controle(u"edtDescricao"_s), u"Fita 45mm transparente"_s);
            // The first item is UN, the one unit this test inserts.
            escolheItem(m.cbUnidade, 0);
            click(m.B_Grava);
        });
        click(f.B_AdicionaMaterial);
        // Stops the script if the material was not stored, as the modification below needs a
        // current row.
        ASSERT_EQ(f.Q_Materiais.RecordCount(), 1);
        // Modifying keeps the material's code.
        ui::ModalDriver::push([](ui::Form& d) {
            auto& m = static_cast<TF_Entidade2_Fornecedor_Material&>(d);
            // The material is fixed once the row exists; what can change is the supplier's own
            // code for it, here from 20 to FT-45.
            EXPECT_FALSE(m.Campos->controle(u"edtMaterial"_s)->isEnabled());
            type(m.Campos->controle(u"edtCodigoFornecedor"_s), u"FT-45"_s);
            click(m.B_Grava);
        });
        click(f.B_ModificaMaterial);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select string_agg(g.codigo_familia || '.' || g.codigo_grupo, ',' order by g.codigo_familia, g.codigo_grupo) from korva_mat.grupo_fornecedor g"
                    " join korva_mat.fornecedor f using (codigo_fornecedor) where f.id_entidade = $1"_s, {id}),
              u"1.1,1.2,2.1"_s);
    // The description keeps its capitals and small letters as typed, unlike the seller's name in
    // the supplier form. FT-45 in place of the default 20 shows that the modification reached the
    // table.
    EXPECT_EQ(linha(u"select concat_ws(':', mf.codigo_material, mf.codigo_material_fornecedor, mf.descricao, mf.codigo_unidade_medida)"
                    " from korva_mat.material_fornecedor mf join korva_mat.fornecedor f using (codigo_fornecedor)"
                    " where f.id_entidade = $1"_s, {id}),
              u"20:FT-45:Fita 45mm transparente:UN"_s);
}
