// The customer's owners through the buttons of their grid and their dialog:
// the document by its length and check digits, the participation total, the
// owners shared with other customers, and what a refusal leaves pending.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include "tests/partners/customers/ClienteRegistrosFixture.h"

#include <QDir>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

class ClienteProprietarioTest : public ClienteRegistrosFixture {
protected:
    // An empty nome or percentual leaves what the dialog already shows, so an edit can change one
    // field alone. An empty cpf is different: the field is cleared first and then saved blank.
    struct Dono {
        QString nome, cpf, percentual;
    };
    // "Adiciona" (or "Modifica") of the owners' list with the dialog filled and saved; the dialog is
    // left with "No" when it stays open. True when it closed by itself.
    bool dono(TF_Entidade2_Cliente& f, const Dono& d, bool novo = true)
    {
        bool fechou = false;
        // The script has to be queued before the click at the end, because that click opens the
        // modal dialog and returns once it has closed. That is also why fechou can be captured by
        // reference and is final by the time it is returned.
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& p = static_cast<TF_Entidade2_Cliente_Proprietario&>(fd);
            QApplication::setActiveWindow(&p);
            EXPECT_EQ(p.windowTitle(), u"Cliente Proprietário"_s);
            if (!d.nome.isEmpty()) preenche(&p, "DBEdit1", d.nome);
            auto* cpf = p.Campos->get<QLineEdit>("DBEdit2");
            // Cleared even when nothing will be typed, so that an edit with an empty cpf tests a
            // blank document and not the stored one. An edit that means to keep the document must
            // therefore pass it again.
            cpf->clear();
            if (!d.cpf.isEmpty()) preenche(&p, "DBEdit2", d.cpf);
            if (!d.percentual.isEmpty()) preenche(&p, "DBEdit3", d.percentual);
            click(p.B_Grava);
            fechou = !p.isVisible();
            if (!fechou) {
                screenshot(&p, "cliente-proprietario");
                // Queued after the save, so that a question raised by the save itself meets the
                // answer the caller queued and not this one.
                dialogs.push(ui::IDNO);
                click(p.B_Sair);
            }
        });
        click(novo ? f.Proprietarios->Adiciona : f.Proprietarios->Modifica);
        return fechou;
    }
    QString donos()
    {
        // Rows come in id order with the percentage in the database's form, 10.00 and not 10,00.
        // An empty table gives '-', since string_agg over no rows is null.
        return linha(u"select coalesce(string_agg(concat_ws('/', nome, cpf, percentual), ' ' order by id_cliente_proprietario), '-')"
                     " from korva_fin.cliente_proprietario"_s);
    }
};

} // namespace

TEST_F(ClienteProprietarioTest, TheOwnersDocumentIsCheckedByItsLengthAndCheckDigits)
{
    db.exec(u"update korva.config_korva set validar_cnpj_cpf = 1"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        EXPECT_TRUE(f.Proprietarios->Adiciona->isVisible());
        // An empty erro marks a document that must be accepted; otherwise it is the one message
        // expected.
        const struct {
            QString cpf, erro;
        } casos[] = {
            {{}, u"CPF inválido !"_s},                      // empty: the length rule
            {u"5299822472"_s, u"CPF inválido !"_s},         // 10
            {u"529982247250"_s, u"CNPJ inválido !"_s},      // 12
            {u"5299822472500"_s, u"CNPJ inválido !"_s},     // 13
            {u"52998224724"_s, u"CPF inválido !"_s},        // 11, wrong digits
            {u"529.982.247-25"_s, u"CNPJ inválido !"_s},    // a formatted CPF is 14 long: a CNPJ
            {u"11222333000182"_s, u"CNPJ inválido !"_s},    // 14, wrong digits
            {u"12ABC34501DE36"_s, u"CNPJ inválido !"_s},    // alphanumeric, wrong digits
            {u"52998224725"_s, {}},
            {u"11222333000181"_s, {}},
            {u"12abc34501de35"_s, {}},                      // alphanumeric, kept in capitals
        };
        // All cases run in the same open customer form, so errors is cleared each time, while
        // accepted owners pile up in the table.
        for (const auto& c : casos) {
            SCOPED_TRACE(c.cpf.toStdString());
            errors.clear();
            const bool gravou = dono(f, {u"ana"_s, c.cpf, u"10"_s});
            EXPECT_EQ(errors, c.erro.isEmpty() ? QStringList{} : QStringList{c.erro});
            EXPECT_EQ(gravou, c.erro.isEmpty());
        }
        // Three rows for eleven cases: the eight refused ones left nothing behind. The name and
        // the alphanumeric document were typed in small letters and are stored in capitals.
        EXPECT_EQ(donos(), u"ANA/52998224725/10.00 ANA/11222333000181/10.00 ANA/12ABC34501DE35/10.00"_s);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    errors.clear();
    // Without the check any text of up to 14 characters is taken.
    db.exec(u"update korva.config_korva set validar_cnpj_cpf = 0"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        EXPECT_TRUE(dono(f, {u"bia"_s, u"abc"_s, u"5"_s}));
        EXPECT_EQ(errors, QStringList{});
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
}

TEST_F(ClienteProprietarioTest, TheParticipationCountsTheEditedRowAsEnteredAndSharedOwnersAreAsked)
{
    // The type has id 6 and code 60: the link to the user takes the id, while the form below is
    // given the code.
    db.exec(u"update korva.config_korva set aprovacao_limite_credito = 1;"
            "insert into korva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) values (6, 60, 'VAREJO');"
            "insert into korva_fin.tipo_cadastro_usuario values (6, pg_temp.login())"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        f.PageControl1->FocusControl(f.TipoCadastro->Edit);
        type(f.TipoCadastro->Edit, u"60"_s);
        leave(f.TipoCadastro->Edit);
        // Drops whatever opening the form and entering the type recorded, so that the texts
        // compared next come from the owner's save alone.
        dialogs.clear();
        EXPECT_TRUE(dono(f, {u"ana"_s, u"52998224725"_s, u"60"_s}));
        EXPECT_EQ(dialogs.texts(), QStringList{u"Percentual sobre participação não Excedeu 100%"_s});
        // 60 + 40,01 = 100,01
        dialogs.clear();
        EXPECT_FALSE(dono(f, {u"bruno"_s, u"11144477735"_s, u"40,01"_s}));
        EXPECT_EQ(errors, QStringList{u"Percentual sobre participação Excede 100%"_s});
        errors.clear();
        // 60 + 39,99 = 99,99
        dialogs.clear();
        EXPECT_TRUE(dono(f, {u"bruno"_s, u"11144477735"_s, u"39,99"_s}));
        EXPECT_EQ(dialogs.texts(), QStringList{u"Percentual sobre participação não Excedeu 100%"_s});
        // Bruno to 40: 60 + 40 = 100 (his stored 39,99 is not counted), no message about the total; his own
        // stored row names this customer in the shared-owner question.
        ASSERT_TRUE(f.Q_Entidade2_Proprietario.Locate(u"NOME"_s, u"BRUNO"_s));
        dialogs.clear();
        dialogs.push(ui::mrYes);
        // The empty name keeps BRUNO and the document is typed again because dono clears it.
        // Counting the stored row as well would give 60 + 39,99 + 40 = 139,99 and a refusal.
        EXPECT_TRUE(dono(f, {{}, u"11144477735"_s, u"40"_s}, false));
        EXPECT_EQ(dialogs.texts(), QStringList{u"O sócio BRUNO é também sócio do(s) seguinte(s) cliente(s): %1. Deseja continuar o"
                                               " Cadastramento do mesmo?"_s.arg(f.CodigoCliente())});
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(donos(), u"ANA/52998224725/60.00 BRUNO/11144477735/40.00"_s);
        // The customer's own document is no owner.
        EXPECT_FALSE(dono(f, {u"eu"_s, u"11222333000181"_s, u"0"_s}));
        // The 0 keeps the total at 60 + 40 + 0 = 100, so the percentage cannot be the cause of the
        // refusal. The first test, which sets neither the credit approval option nor a customer
        // type, saves this same number as an owner.
        EXPECT_EQ(errors, QStringList{u"CPF/CNPJ Inválido !"_s});
        errors.clear();
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});

    // Another customer with Ana among its owners: the question names it; "No" refuses silently.
    db.exec(u"insert into korva_fin.cliente_proprietario (id_cliente_proprietario, codigo_cliente, nome, cpf, percentual)"
            " select 900, codigo_cliente + 1000, 'ANA', '52998224725', 10 from korva_fin.cliente"_s);
    const QString codigo = linha(u"select codigo_cliente from korva_fin.cliente"_s);
    // Mirrors the + 1000 of the insert above. The second customer exists just as a code in that
    // owner row; no row is added to cliente for it.
    const QString outro = QString::number(codigo.toLongLong() + 1000);
    cliente([&](TF_Entidade2_Cliente& f) {
        ASSERT_TRUE(f.Q_Entidade2_Proprietario.Locate(u"NOME"_s, u"ANA"_s));
        dialogs.clear();
        dialogs.push(ui::mrNo);
        // The mrNo answers the shared-owner question; the dialog then stays open and dono leaves
        // it, which is why false is expected.
        EXPECT_FALSE(dono(f, {u"ana maria"_s, u"52998224725"_s, {}}, false));
        const QString pergunta = u"O sócio ANA MARIA é também sócio do(s) seguinte(s) cliente(s): %1, %2. Deseja continuar o"
                                 " Cadastramento do mesmo?"_s;
        ASSERT_FALSE(dialogs.texts().isEmpty());
        // Just the first text is compared, since leaving the refused dialog may record another
        // after it.
        const QString feita = dialogs.texts()[0];
        // The order in which the two codes are listed is not fixed, so both are accepted.
        EXPECT_TRUE(feita == pergunta.arg(codigo, outro) || feita == pergunta.arg(outro, codigo)) << feita.toStdString();
        EXPECT_EQ(errors, QStringList{});
        // Row 900 carries the same document and is left out; what remains is this customer's row,
        // still with its old name.
        EXPECT_EQ(linha(u"select string_agg(nome, ',') from korva_fin.cliente_proprietario where cpf = '52998224725'"
                        " and id_cliente_proprietario <> 900"_s),
                  u"ANA"_s);
        dialogs.clear();
        dialogs.push(ui::mrYes);
        EXPECT_TRUE(dono(f, {u"ana maria"_s, u"52998224725"_s, {}}, false));
        // Sorted by name, ANA MARIA comes before BRUNO, so the first row is the renamed one.
        EXPECT_EQ(linha(u"select nome from korva_fin.cliente_proprietario where id_cliente_proprietario <> 900 order by 1 limit 1"_s),
                  u"ANA MARIA"_s);

        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(f.Proprietarios->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir registro?"_s});
        // Two owners less the deleted one leave 1. Row 900 belongs to the other code and is not
        // counted.
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente_proprietario where codigo_cliente = $1"_s, {codigo}), u"1"_s);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// The customer's own number is no owner, however punctuated; a CNPJ with the
// same digits and other letters is another company.
TEST_F(ClienteProprietarioTest, TheCustomersOwnAlphanumericCnpjIsRefusedLettersAndAll)
{
    db.exec(u"update korva.config_korva set aprovacao_limite_credito = 1, validar_cnpj_cpf = 1;"
            "insert into korva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) values (6, 60, 'VAREJO');"
            "insert into korva_fin.tipo_cadastro_usuario values (6, pg_temp.login())"_s);
    // Opened by hand because cliente would otherwise create its default legal person, with another
    // document.
    hub();
    pessoaJuridica(u"12abc34501de35"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        f.PageControl1->FocusControl(f.TipoCadastro->Edit);
        type(f.TipoCadastro->Edit, u"60"_s);
        leave(f.TipoCadastro->Edit);
        EXPECT_FALSE(dono(f, {u"eu"_s, u"12ABC34501DE35"_s, u"10"_s}));
        EXPECT_EQ(errors, QStringList{u"CPF/CNPJ Inválido !"_s});
        errors.clear();
        dialogs.clear();
        // C and N stand 11 apart in the character table, and the check digits are remainders of a
        // division by 11. Swapping one for the other therefore keeps the final 35 valid, and the
        // number differs from the customer's by that letter alone.
        EXPECT_TRUE(dono(f, {u"outra"_s, u"12ABN34501DE35"_s, u"10"_s}));
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(donos(), u"OUTRA/12ABN34501DE35/10.00"_s);
    });
    // The customer's number is stored with punctuation and the owner's was typed without it, so
    // the refusal above had to compare them without the marks.
    EXPECT_EQ(linha(u"select cpf_cnpj from korva_ven.entidade"_s), u"12.ABC.345/01DE-35"_s);
}

TEST_F(ClienteProprietarioTest, ARefusedOwnerCommitsNothingSoThePartnersRollbackLeavesNoEarlierChange)
{
    db.exec(u"update korva.config_korva set validar_cnpj_cpf = 1"_s);
    // A second connection sees committed rows only, which tells a pending change from a stored
    // one.
    auto outra = db.connect();
    const auto clientes = [&outra] { return outra->scalar(u"select count(*) from korva_fin.cliente"_s).toString(); };
    cliente([&](TF_Entidade2_Cliente& f) {
        type(f.findChild<QWidget*>(u"dbeContato"_s), u"joana"_s);
        // "Adiciona" stores the customer in the open transaction; the refused owner commits nothing.
        EXPECT_FALSE(dono(f, {u"ana"_s, u"123"_s, u"100"_s}));
        EXPECT_EQ(errors, QStringList{u"CPF inválido !"_s});
        errors.clear();
        EXPECT_EQ(linha(u"select contato from korva_fin.cliente"_s), u"JOANA"_s);
        // The same customer, seen from both sides: the form's own transaction reads JOANA while
        // the other connection still counts 0.
        EXPECT_EQ(clientes(), u"0"_s);
        db::Database::Get(u"Data_Base"_s).Rollback();
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente"_s), u"0"_s);
        // Leaving with "No" keeps the form from storing the customer again after the rollback; the
        // counts below would notice it.
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(clientes(), u"0"_s);
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_fin.cliente_proprietario"_s).toString(), u"0"_s);
}

TEST_F(ClienteProprietarioTest, ASavedOwnerCommitsTheCustomerAndItself)
{
    auto outra = db.connect();
    cliente([&](TF_Entidade2_Cliente& f) {
        EXPECT_TRUE(dono(f, {u"ana"_s, u"52998224725"_s, u"100"_s}));
        // The two tables are joined without a condition, which gives one row because each holds
        // one. The final t says that the owner carries the code of the customer committed with it.
        EXPECT_EQ(outra->scalar(u"select concat_ws('/', p.nome, p.percentual, p.codigo_cliente = c.codigo_cliente)"
                                " from korva_fin.cliente_proprietario p, korva_fin.cliente c"_s)
                      .toString(),
                  u"ANA/100.00/t"_s);
        EXPECT_EQ(f.Q_Entidade2_Proprietario.RecordCount(), 1);
        // The grid shows the decimal comma, where the query above returned 100.00.
        EXPECT_EQ(f.DBGrid10->model()->index(0, 2).data().toString(), u"100,00"_s);
        screenshot(&f, "cliente-dados-pessoais");
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}
