// The partner rules as tables of cases: the checks before the row is posted,
// the phone rules, the search predicates, the list's loading, the role-rights
// mask and the registry look-up's modes.
#include "integration/Sefaz.h"
#include "partners/registry/Entidade2.h"
#include "tests/partners/registry/PartnersFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Puts the partner rules to the test with tables of cases, comparing the dialogs, errors and rows
// that result. The detail-form tests take a form from hub, fill its edit buffer with preenche,
// spoil one field and post; a refusal shows a message and throws platform::Abort, leaving the row
// in edit. The list tests seed their partners before opening the list, which loads on opening, and
// then search through its controls. Cases share one form and one database, so whatever a case
// changes, be it the buffer, a setting or the recorded dialogs, has to be reset before the next
// one is judged.
class EntidadeRegrasTest : public PartnersFixture {
protected:
    // A complete legal person in the edit buffer, without the dialogs of typing.
    void preenche(TF_Entidade2_Detalhe& h)
    {
        db::DataSet& q = h.qryEntidade;
        // The four empty values matter too: they wipe a bad phone, fax, mobile or e-mail left by
        // the previous case, so that one wrong field at a time meets the checks.
        const std::pair<const char*, const char*> valores[] = {
            {"CPF_CNPJ", "11.222.333/0001-81"}, {"NOME", "FRIGORÍFICO"}, {"CEP", "78005-000"},
            {"ENDERECO", "AVENIDA GETÚLIO VARGAS"}, {"NUMERO", "10"}, {"BAIRRO", "CENTRO"}, {"CIDADE", "CUIABÁ"},
            {"UF", "MT"}, {"RG_INSCRICAO", "ISENTO"}, {"FONE", ""}, {"FAX", ""}, {"CELULAR", ""}, {"E_MAIL", ""}};
        for (const auto& [c, v] : valores) Campo(q, c).SetAsString(QString::fromUtf8(v));
    }
};

} // namespace

TEST_F(EntidadeRegrasTest, TheChecksBeforePostRefuseWithTheirMessagesInOrder)
{
    // Each row spoils one field of a valid record. For the address, dots and blanks do not count:
    // "R. A" leaves two letters and "RUA" three, and both fail because more than three are needed.
    // The fax 99999999 is long enough and falls to the next rule, one digit throughout. The two
    // CNPJs fail for different reasons, a wrong last digit and a repeated digit, with the same
    // message.
    struct Caso {
        const char* campo;
        QString valor;
        QString mensagem;
        const char* config = nullptr;
    } casos[] = {
        {"FONE", u"1234567"_s, u"Campo Telefone, obrigatório ter no mínimo 8 dígitos!"_s},
        {"FAX", u"99999999"_s, u"Número de FAX Inválido!"_s},
        {"CELULAR", u"1234"_s, u"Campo Celular, obrigatório ter no mínimo 8 dígitos!"_s},
        {"CEP", QString(), u"O Campo CEP não pode ser nulo! "_s},
        {"ENDERECO", u"R. A"_s, u"O campo endereço deve conter mais que três caracteres, diferentes de pontos e espaços! "_s},
        {"ENDERECO", u"RUA"_s, u"O campo endereço deve conter mais que três caracteres, diferentes de pontos e espaços! "_s},
        {"NUMERO", QString(), u"O Campo Número não pode ser nulo! "_s},
        {"BAIRRO", QString(), u"O Campo Bairro não pode ser nulo! "_s},
        {"CIDADE", QString(), u"O Campo Cidade não pode ser nulo! "_s},
        {"RG_INSCRICAO", QString(), u"O campo \"RG/Inscr. Est.\" não pode ser nulo."_s},
        {"CPF_CNPJ", u"11.222.333/0001-82"_s, u"CNPJ inválido! "_s},
        {"CPF_CNPJ", u"99.999.999/9999-99"_s, u"CNPJ inválido! "_s},
        {"E_MAIL", u"compras@"_s, u"Atenção! Este email é inválido! Por favor verifique!"_s},
    };
    auto* h = hub();
    for (const Caso& c : casos) {
        if (c.config) config(QString::fromLatin1(c.config), 1);
        // The refused row is still being inserted, so the same buffer is filled afresh instead of
        // opening another form.
        preenche(*h);
        Campo(h->qryEntidade, c.campo).SetAsString(c.valor);
        dialogs.clear();
        EXPECT_THROW(h->qryEntidade.Post(), platform::Abort) << c.campo;
        // Comparing the whole list also proves that the checks stop at the first failure: a second
        // message would make it differ.
        EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem}) << c.campo;
        // A refused post must leave the insert open, so that the user keeps what was typed and can
        // correct it.
        EXPECT_EQ(h->qryEntidade.State(), db::DataSetState::Insert);
        if (c.config) config(QString::fromLatin1(c.config), 0);
    }
    // Four letters between dots and blanks are an address; the row posts.
    preenche(*h);
    Campo(h->qryEntidade, "ENDERECO").SetAsString(u"R. A. B C"_s);
    dialogs.clear();
    h->qryEntidade.Post();
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // The helper above does not set the country, so this 1 is supplied by the code under test.
    EXPECT_EQ(Campo(h->qryEntidade, "ID_PAIS").AsInteger(), 1);
}

TEST_F(EntidadeRegrasTest, ACpfOfOneRepeatedDigitBecomesProvisionalAndAnInvalidOneOnlyWithTheControl)
{
    auto* h = hub();
    preenche(*h);
    // Type F brings in the CPF rules instead of the CNPJ ones; the identity number is filled as
    // well, so that the CPF is the one thing wrong.
    Campo(h->qryEntidade, "TIPO_ENTIDADE").SetAsString(u"F"_s);
    Campo(h->qryEntidade, "NUMERO_RG").SetAsString(u"123456"_s);
    Campo(h->qryEntidade, "CPF_CNPJ").SetAsString(u"111.111.111-11"_s);
    dialogs.clear();
    EXPECT_THROW(h->qryEntidade.Post(), platform::Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{u"CPF inválido !"_s});
    // The refusal has already set the provisional mark in the buffer. That is what lets the very
    // same post succeed on the next line.
    EXPECT_EQ(Campo(h->qryEntidade, "DOCUMENTO_TEMPORARIO").AsInteger(), 1);
    h->qryEntidade.Post();  // the second save keeps it as a provisional document

    h->qryEntidade.Edit();
    // The mark left by the first half is cleared; otherwise the next number would start out as
    // provisional and the refusal could not be seen.
    Campo(h->qryEntidade, "DOCUMENTO_TEMPORARIO").SetAsInteger(0);
    Campo(h->qryEntidade, "CPF_CNPJ").SetAsString(u"529.982.247-24"_s);
    // One refusal would look just like the repeated-digit case, where the second save passes.
    // Trying twice shows that a number with a wrong check digit, 24 in place of 25, stays refused
    // and unmarked.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        dialogs.clear();
        EXPECT_THROW(h->qryEntidade.Post(), platform::Abort);
        EXPECT_EQ(dialogs.texts(), QStringList{u"CPF inválido !"_s});
        EXPECT_EQ(Campo(h->qryEntidade, "DOCUMENTO_TEMPORARIO").AsInteger(), 0);
    }
    config(u"utiliza_controle_cnpj_temp"_s, 1);
    dialogs.clear();
    // With the control on, the message still appears but no longer stops the post, and the mark is
    // set in the same step.
    h->qryEntidade.Post();
    EXPECT_EQ(dialogs.texts(), QStringList{u"CPF inválido !"_s});
    EXPECT_EQ(Campo(h->qryEntidade, "DOCUMENTO_TEMPORARIO").AsInteger(), 1);
}

TEST_F(EntidadeRegrasTest, PhoneRulesByModeAndKind)
{
    // An empty message means that the number must pass. Seven digits fail in both modes, and kind
    // F changes the wording to FAX, while kind C gets the text for a telephone. In mode 0 a single
    // different digit is enough: 88888888 is refused and 88888881 accepted.
    struct Caso {
        int modo;
        bool telemarketing;
        QString texto, tipo, mensagem;
    } casos[] = {
        {0, false, u"1234567"_s, u"T"_s, u"Campo Telefone, obrigatório ter no mínimo 8 dígitos!"_s},
        {0, false, u"1234567"_s, u"F"_s, u"Campo FAX, obrigatório ter no mínimo 8 dígitos!"_s},
        {1, false, u"1234567"_s, u"C"_s, u"Campo Telefone, obrigatório ter no mínimo 8 dígitos!"_s},
        {0, false, u"88888888"_s, u"T"_s, u"Número de Telefone Inválido!"_s},
        {0, false, u"88888881"_s, u"T"_s, QString()},
        {1, false, u"88888888"_s, u"T"_s, QString()},  // mode 1 without phone lists: the length only
        {1, true, u"88888888"_s, u"T"_s, u"Número de Telefone Inválido!"_s},
        {0, false, u"6533221100"_s, u"C"_s, QString()},
    };
    auto* h = hub();
    for (const Caso& c : casos) {
        // The setting is written in both directions for each case, since a value left on by an
        // earlier row would change the result of mode 1.
        config(u"utiliza_telemarketing"_s, c.telemarketing ? 1 : 0);
        dialogs.clear();
        if (c.mensagem.isEmpty()) {
            EXPECT_NO_THROW(ValidaDigitosTelefone(*h, c.modo, c.texto, c.tipo)) << c.texto.toStdString();
            EXPECT_EQ(dialogs.texts(), QStringList{});
        } else {
            EXPECT_THROW(ValidaDigitosTelefone(*h, c.modo, c.texto, c.tipo), platform::Abort);
            EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem}) << c.texto.toStdString();
        }
    }
}

TEST_F(EntidadeRegrasTest, PredicatesBindTheValue)
{
    // The condition carries a placeholder and the typed text comes back apart, to be bound. So the
    // apostrophe in D'ÁGUA needs no doubling; the outer blanks are trimmed, and the operator
    // decides where the % goes: on both sides, after or before the text.
    struct Caso {
        QString operador, valor, condicao, parametro;
    } casos[] = {
        {u"Contendo"_s, u" D'ÁGUA "_s, u"LIKE :VALOR_PESQUISA"_s, u"%D'ÁGUA%"_s},
        {u"Iniciado"_s, u"FRI"_s, u"LIKE :VALOR_PESQUISA"_s, u"FRI%"_s},
        {u"Finalizado"_s, u"LTDA"_s, u"LIKE :VALOR_PESQUISA"_s, u"%LTDA"_s},
        {u">="_s, u"100"_s, u">= :VALOR_PESQUISA"_s, u"100"_s},
        {u"<>"_s, u"X"_s, u"<> :VALOR_PESQUISA"_s, u"X"_s},
        // A typed % _ or \\ matches itself only, as in the search dialogs; a comparison takes it as typed.
        {u"Contendo"_s, u"50%_\\"_s, u"LIKE :VALOR_PESQUISA"_s, u"%50\\%\\_\\\\%"_s},
        {u"="_s, u"50%"_s, u"= :VALOR_PESQUISA"_s, u"50%"_s},
    };
    for (const Caso& c : casos) {
        QString p;
        EXPECT_EQ(Predicado(c.operador, c.valor, &p), c.condicao);
        EXPECT_EQ(p, c.parametro);
    }
    QString p;
    // The operator becomes part of the SQL text itself and cannot be bound, so one that is not
    // known must raise an error instead of being passed on.
    EXPECT_THROW(Predicado(u"; drop table x"_s, u"1"_s, &p), platform::Error);
}

TEST_F(EntidadeRegrasTest, TheListLoadsByRoleAndStateAndSearchesWithABoundValue)
{
    // Partner 1 has no role, 2 is a supplier, 3 a customer and 4 inactive. The customer row that
    // points to partner 3 is what later blocks its deletion.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj) values"
            " (1, 1, 'SEM PAPEL', 1, 'J', '1'), (2, 2, 'FORNECEDOR D''ÁGUA', 1, 'J', '2'), (3, 3, 'CLIENTE', 1, 'J', '3'),"
            " (4, 4, 'INATIVO', 0, 'J', '4');"
            "insert into korva_ven.relacionamento_entidade values (1, 2, 13), (2, 3, 11), (3, 4, 13);"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social) values (3, 3, 'CLIENTE');"_s);
    auto* lista = abre<TF_Entidade2>();
    ASSERT_EQ(errors, QStringList{});
    ASSERT_TRUE(lista->qryEntidades.Active());
    // Walks the whole result and sorts the names, so the expectations do not depend on the loading
    // order. It leaves the cursor at the end, so code that needs a certain row must locate it
    // afterwards.
    auto nomes = [&] {
        QStringList r;
        for (lista->qryEntidades.First(); !lista->qryEntidades.Eof(); lista->qryEntidades.Next())
            r << Campo(lista->qryEntidades, "NOME").AsString();
        r.sort();
        return r;
    };
    EXPECT_EQ(nomes(), (QStringList{u"CLIENTE"_s, u"FORNECEDOR D'ÁGUA"_s, u"SEM PAPEL"_s}));
    click(lista->cbPapel[size_t(Papel::Fornecedor)]);
    EXPECT_FALSE(lista->cbTodas->Checked());
    // The role filter drops partners that have other roles but keeps those with none: CLIENTE
    // goes, while SEM PAPEL stays beside the supplier.
    EXPECT_EQ(nomes(), (QStringList{u"FORNECEDOR D'ÁGUA"_s, u"SEM PAPEL"_s}));
    click(lista->cbPapel[size_t(Papel::Fornecedor)]);  // the last one off: "Todas" again
    EXPECT_TRUE(lista->cbTodas->Checked());
    EXPECT_EQ(nomes().size(), 3);
    clickOption(lista->rgAtivas, 1);
    EXPECT_EQ(nomes(), QStringList{u"INATIVO"_s});
    clickOption(lista->rgAtivas, 0);

    // Enter in "Conteúdo" searches: the form's Enter (the next field) does not take it first.
    type(lista->edtConteudo, u"d'água"_s);
    lista->edtConteudo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(lista->edtConteudo, Qt::Key_Return);
    EXPECT_EQ(nomes(), QStringList{u"FORNECEDOR D'ÁGUA"_s});
    // The focus must still be in the search text after Enter, which shows that the key was not
    // also used to move to the next field.
    EXPECT_EQ(lista->ActiveControl(), lista->edtConteudo);
    // Any case and accents, but "Idêntico" as typed.
    const struct {
        const char *operador, *digitado;
        int caixa;
        QStringList achados;
    } buscas[] = {
        {"Contendo", "agua", 1, {u"FORNECEDOR D'ÁGUA"_s}},
        {"Iniciado", "Fornecedor d'Agua", 0, {u"FORNECEDOR D'ÁGUA"_s}},
        {"Finalizado", "papel", 1, {u"SEM PAPEL"_s}},
        {"Contendo", "água", 2, {}},
        {"Contendo", "AGUA", 2, {}},
        {"Contendo", "ÁGUA", 2, {u"FORNECEDOR D'ÁGUA"_s}},
    };
    for (const auto& b : buscas) {
        lista->cbOperador->SetText(QString::fromUtf8(b.operador));
        clickOption(lista->rgCaixa, b.caixa);
        type(lista->edtConteudo, QString::fromUtf8(b.digitado));
        click(lista->B_Pesquisar);
        EXPECT_EQ(nomes(), b.achados) << b.operador << " " << b.digitado;
    }
    lista->cbOperador->SetText(u"Contendo"_s);
    clickOption(lista->rgCaixa, 0);

    // A partner other data refers to stays.
    ASSERT_TRUE(lista->qryEntidades.Locate(u"NOME"_s, u"FORNECEDOR D'ÁGUA"_s));
    clear(lista->edtConteudo);
    // The last search left just the supplier in the list. Searching with an empty text brings the
    // others back, without which CLIENTE could not be located.
    click(lista->B_Pesquisar);
    ASSERT_TRUE(lista->qryEntidades.Locate(u"NOME"_s, u"CLIENTE"_s));
    dialogs.clear();
    // Yes goes to the confirmation; the refusal then follows as a second text, so both are
    // expected, in that order.
    dialogs.push(ui::IDYES);
    click(lista->B_Exclui);
    EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja excluir a entidade \"CLIENTE\" (código 3)?"_s,
                                            u"A entidade \"CLIENTE\" não pode ser excluída porque está relacionada a outras"
                                            " informações no sistema."_s}));
    // The message alone would not prove that the row survived, so the table is counted as well.
    EXPECT_EQ(linha(u"select count(*) from korva_ven.entidade where id_entidade = 3"_s), u"1"_s);
    // Another column and operator.
    lista->cbCampo->SetText(u"id_entidade"_s);
    lista->cbOperador->SetText(u"="_s);
    type(lista->edtConteudo, u"3"_s);
    click(lista->B_Pesquisar);
    EXPECT_EQ(nomes(), QStringList{u"CLIENTE"_s});
    EXPECT_EQ(errors, QStringList{});
}

// A number or a date column meets the text operators as the text the grid
// shows; a typed % or _ is no wildcard, whatever the case choice.
TEST_F(EntidadeRegrasTest, TheSearchReadsNumbersAndDatesAsTextAndTypedWildcardsAsThemselves)
{
    // The names come in pairs that differ where the wildcard would stand. Read as a pattern, "50%"
    // would also match CAIXA 500 PAPEL, and "tubo_" would also match TUBOXA.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj, data_validade)"
            " values (1, 123, 'CAIXA 50% PAPEL', 1, 'J', '1', '2025-03-10 00:00'), (2, 45, 'CAIXA 500 PAPEL', 1, 'J', '2', null),"
            " (3, 1230, 'TUBO_A', 1, 'J', '3', null), (4, 7, 'TUBOXA', 1, 'J', '4', null)"_s);
    auto* lista = abre<TF_Entidade2>();
    ASSERT_EQ(errors, QStringList{});
    auto nomes = [&] {
        QStringList r;
        for (lista->qryEntidades.First(); !lista->qryEntidades.Eof(); lista->qryEntidades.Next())
            r << Campo(lista->qryEntidades, "NOME").AsString();
        r.sort();
        return r;
    };
    auto busca = [&](const QString& campo, const QString& operador, int caixa, const QString& texto) {
        lista->cbCampo->SetText(campo);
        lista->cbOperador->SetText(operador);
        clickOption(lista->rgCaixa, caixa);
        type(lista->edtConteudo, texto);
        click(lista->B_Pesquisar);
    };
    // Every column of the panel takes every text operator.
    for (int i = 0; i < lista->cbCampo->count(); ++i)
        for (const QString& operador : {u"Contendo"_s, u"Iniciado"_s, u"Finalizado"_s}) {
            const QString campo = lista->cbCampo->itemText(i);
            // The result does not matter here, only that no column raises an error: a text
            // operator applied directly to a number or date column could fail in the database.
            busca(campo, operador, 0, u"1"_s);
            EXPECT_EQ(errors, QStringList{}) << campo.toStdString() << " " << operador.toStdString();
            // Emptied after each search, so that one failing column does not make the following
            // ones fail too.
            errors.clear();
        }
    // The code begins with 123 in both 123 and 1230, and the date is matched as 10/03/2025, day
    // first. With ">" the comparison stays numeric: over 100 come 123 and 1230, whereas a
    // comparison as text would also let in 45 and 7, since "4" and "7" sort after "1".
    const struct {
        const char *campo, *operador;
        int caixa;
        const char* digitado;
        QStringList achados;
    } buscas[] = {
        {"codigo_entidade", "Iniciado", 0, "123", {u"CAIXA 50% PAPEL"_s, u"TUBO_A"_s}},
        {"codigo_entidade", "Finalizado", 2, "5", {u"CAIXA 500 PAPEL"_s}},
        {"id_entidade", "Contendo", 0, "3", {u"TUBO_A"_s}},
        {"data_validade", "Finalizado", 0, "/03/2025", {u"CAIXA 50% PAPEL"_s}},
        {"codigo_entidade", ">", 0, "100", {u"CAIXA 50% PAPEL"_s, u"TUBO_A"_s}},  // still compared as numbers
        {"nome", "Contendo", 0, "50%", {u"CAIXA 50% PAPEL"_s}},
        {"nome", "Contendo", 2, "50%", {u"CAIXA 50% PAPEL"_s}},
        {"nome", "Iniciado", 1, "tubo_", {u"TUBO_A"_s}},
        {"nome", "Finalizado", 2, "O_A", {u"TUBO_A"_s}},
    };
    for (const auto& b : buscas) {
        busca(QString::fromLatin1(b.campo), QString::fromLatin1(b.operador), b.caixa, QString::fromUtf8(b.digitado));
        EXPECT_EQ(nomes(), b.achados) << b.campo << " " << b.operador << " " << b.digitado;
    }
    EXPECT_EQ(errors, QStringList{});
}

// The list shows each document punctuated however it was stored, a foreign
// one as it is, and finds a number typed with or without its punctuation.
TEST_F(EntidadeRegrasTest, TheListShowsDocumentsPunctuatedAndFindsThemTypedEitherWay)
{
    // The same eleven digits are stored for a person and for a foreign partner, so that the type
    // alone decides on the punctuation. ISENTO is no document number and must be shown unchanged.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj) values"
            " (1, 1, 'LETRAS', 1, 'J', '12ABC34501DE35'), (2, 2, 'PONTUADA', 1, 'J', '11.222.333/0001-81'),"
            " (3, 3, 'PESSOA', 1, 'F', '52998224725'), (4, 4, 'EXTERIOR', 1, 'E', '52998224725'),"
            " (5, 5, 'OUTRO', 1, 'J', 'ISENTO')"_s);
    auto* lista = abre<TF_Entidade2>();
    ASSERT_EQ(errors, QStringList{});
    const int coluna = 3;
    // The column number is fixed in the test, so a changed column order stops it here instead of
    // giving misleading differences below.
    ASSERT_EQ(lista->ListaEntidades->Columns().value(coluna).FieldName, u"CPF_CNPJ"_s);
    // Name and document of each row as the grid shows them.
    auto mostrados = [&] {
        QStringList r;
        QAbstractItemModel* m = lista->ListaEntidades->model();
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, 1).data().toString() + u"="_s + m->index(i, coluna).data().toString();
        r.sort();
        return r;
    };
    EXPECT_EQ(mostrados(), (QStringList{u"EXTERIOR=52998224725"_s, u"LETRAS=12.ABC.345/01DE-35"_s, u"OUTRO=ISENTO"_s,
                                        u"PESSOA=529.982.247-25"_s, u"PONTUADA=11.222.333/0001-81"_s}));
    // Both sides are compared without punctuation. So "abc345" matches across the point in
    // 12.ABC.345, and "11222333" finds a number stored with its points. The CPF finds two rows,
    // since the foreign partner holds the same digits, although it is shown without points.
    const struct {
        const char *operador, *digitado;
        QStringList achados;
    } buscas[] = {
        {"=", "12.ABC.345/01DE-35", {u"LETRAS=12.ABC.345/01DE-35"_s}},
        {"Contendo", "abc345", {u"LETRAS=12.ABC.345/01DE-35"_s}},
        {"Iniciado", "11222333", {u"PONTUADA=11.222.333/0001-81"_s}},
        {"=", "529.982.247-25", {u"EXTERIOR=52998224725"_s, u"PESSOA=529.982.247-25"_s}},
        {"Finalizado", "/0001-81", {u"PONTUADA=11.222.333/0001-81"_s}},
    };
    lista->cbCampo->SetText(u"cpf_cnpj"_s);
    for (const auto& b : buscas) {
        lista->cbOperador->SetText(QString::fromUtf8(b.operador));
        type(lista->edtConteudo, QString::fromUtf8(b.digitado));
        click(lista->B_Pesquisar);
        EXPECT_EQ(mostrados(), b.achados) << b.operador << " " << b.digitado;
    }
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(EntidadeRegrasTest, TheRightsMaskTakesRegistrationOrFullRights)
{
    // The old rights are removed first, so that the mask comes from these four types alone: 6 and
    // 7 with registration, 10 with full rights, and 1 with neither. This has to be in place before
    // hub opens the form.
    db.exec(u"delete from korva_ven.item_setup_entidade;"
            "insert into korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro, permissao_full)"
            " select 1, id_tipo_entidade, case when codigo_tipo_entidade in (6, 7) then 1 else 0 end,"
            " case when codigo_tipo_entidade = 10 then 1 else 0 end from korva_ven.tipo_entidade"
            " where codigo_tipo_entidade in (1, 6, 7, 10)"_s);
    auto* h = hub();
    EXPECT_EQ(h->Permissoes, 1 | 8 | 256);  // adviser, employee, third party; the customer item grants nothing
    for (const InfoPapel& i : Papeis())
        EXPECT_EQ(h->rbPapel[size_t(i.papel)]->isEnabled(), (h->Permissoes & i.bit) != 0) << i.nome.toStdString();
}

TEST_F(EntidadeRegrasTest, RegistryLookUpModes)
{
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, uf) values"
            " (5, 5, 'CLIENTE', 'J', '11.222.333/0001-81', 'MT')"_s);
    auto* h = hub(5);
    integration::TXMLCadastro& x = h->F_SEFAZ->XMLCadastro;
    // Gives the number of occurrences and of blocks for customer 77 as one text, so "1:0" would
    // mean an occurrence recorded without a block.
    auto contagem = [&] {
        return linha(u"select (select count(*) from korva_fin.ocorrencia_cliente where codigo_cliente = 77) || ':' ||"
                     " (select count(*) from korva_fin.historico_bloqueio_cliente where codigo_cliente = 77)"_s);
    };
    // The Pesquisa mode must leave no trace: nothing is recorded for the customer, and the
    // partner's row is not put into edit.
    h->ConsultarDadosSefaz(u"11.222.333/0001-81"_s, u"MT"_s, 1, 77, TTipoConsulta::Pesquisa);
    EXPECT_EQ(contagem(), u"0:0"_s);
    EXPECT_FALSE(framework::Editando(h->qryEntidade));
    // The held answer is used once and then dropped; an inactive answer records a block too.
    x.CNPJ = u"11.222.333/0001-81"_s;
    x.SituacaoCadastro = u"0"_s;
    x.XML = u"<retConsCad/>"_s;
    // Situation 0 in the held answer adds both an occurrence and a block, taking the counts from
    // 0:0 to 1:1.
    h->ConsultarDadosSefaz(u"11.222.333/0001-81"_s, u"MT"_s, 1, 77, TTipoConsulta::Consulta);
    EXPECT_EQ(contagem(), u"1:1"_s);
    EXPECT_EQ(x.CNPJ, QString());
    // The query has no condition and counts on a single occurrence, so it has to run before the
    // next consultation adds another. It also shows that the answer's XML is kept with the
    // occurrence.
    EXPECT_EQ(linha(u"select historico || ':' || tipo_consulta || ':' || arquivo from korva_fin.ocorrencia_cliente"_s),
              u"Consulta Automática Sefaz:Z:<retConsCad/>"_s);
    // The number was emptied when the answer was used, so it must be set again. Situation 1 adds
    // an occurrence but no block, hence 2:1.
    x.CNPJ = u"11.222.333/0001-81"_s;
    x.SituacaoCadastro = u"1"_s;
    h->ConsultarDadosSefaz(u"11.222.333/0001-81"_s, u"MT"_s, 1, 77, TTipoConsulta::Consulta);
    EXPECT_EQ(contagem(), u"2:1"_s);
    // None of the consultations may overwrite the partner's own name.
    EXPECT_EQ(Campo(h->qryEntidade, "NOME").AsString(), u"CLIENTE"_s);
}
