// The carrier role form through its controls, opened from the partner hub on
// a real database, and its freight-payment card against a stand-in service.
#include "partners/carriers/Entidade2Transportadora.h"
#include "platform/core/InstallationSettings.h"
#include "platform/db/Connection.h"
#include "platform/ui/Exceptions.h"
#include "tests/support/StandInServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QXmlStreamReader>

#include "tests/partners/registry/PartnersFixture.h"

// Readable failures: the texts, not their bytes.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(u'|').toStdString(); }

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;
namespace pc = korva::platform::net::pamcard;

namespace {

// Base rows that the checks below depend on. Ledger account 1100 has a child, 1101, so it is not a
// last-level account. Entry 3102 is inactive, 3103 belongs to the expense group and 3104 has a
// child account, which leaves 3101 as the usable one. Tax situation 50 is an inbound one. The
// single title species matters too, because a later test reads it with a subselect that fails on
// more than one row.
const char* const kRegistros =
    "update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
    "insert into korva_fis.empresa (codigo_empresa, razao_social, cgc) values (1, 'Frigorífico', '12.345.678/0001-95'),"
    " (2, 'Filial', '12.345.678/0002-76');"
    "insert into korva_fin.especie_titulo (codigo_especie, descricao) values ('DM', 'DUPLICATA MERCANTIL');"
    "insert into korva_ger.grupo_empenho values (1, 'Receitas', 'R'), (2, 'Despesas', 'D');"
    "insert into korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho, ativo) values"
    " (3101, 'FRETES A PAGAR', 1, 1), (3102, 'INATIVO', 1, 0), (3103, 'DESPESA', 2, 1), (3104, 'COM FILHAS', 1, 1);"
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai) values"
    " (20, 3101, 'FRETES', 1, null), (21, 3102, 'INATIVO', 1, null), (22, 3103, 'DESPESA', 1, null),"
    " (23, 3104, 'PAI', 1, null), (24, 9999, 'FILHA', 1, 23), (30, 1100, 'ATIVO', 1, null), (31, 1101, 'CAIXA', 1, 30);"
    "insert into korva_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao) values"
    " ('01', 'TRIBUTÁVEL', 'S'), ('50', 'CRÉDITO', 'E');"
    "insert into korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, manifesto_eletronico) values (1, 'VENDA', 1);";

// Opens the carrier form from the partner hub and drives it through its controls, then reads the
// outcome back with SQL. The helpers queue scripts for modal forms before the click that opens
// them, because that click does not return until the modal form has closed.
class TransportadoraTest : public PartnersFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, since it provides the database and the hub. The
        // connected company is set after its row is inserted; without a registered company the
        // form refuses to open.
        PartnersFixture::SetUp();
        RegistraTransportadora();
        db.exec(QString::fromUtf8(kRegistros));
        db.exec(u"select pkg_korva.set_empresa(1)"_s);
        recordErrors();
    }
    void TearDown() override
    {
        // The settings are dropped before the base teardown, so the next test does not start with
        // the address of a server that has gone.
        qunsetenv("KORVA_SETTINGS");
        platform::InstallationSettings::load();
        PartnersFixture::TearDown();
    }
    // A partner written as the hub would keep it; its id.
    qint64 parceiro(const QString& tipo, const QString& documento, const QString& nome)
    {
        // The code is the id plus 500, so a lookup that mixes up the two finds nothing. The fixed
        // address and phone are not arbitrary: the card test expects "KM 5", "GALPÃO 3", the
        // postal code and the phone in converted form.
        return db.scalar(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, numero_rg,"
                         " endereco, numero, complemento_endereco, bairro, cidade, uf, cep, fone, id_pais, ativa)"
                         " select id, id + 500, $1, $2, $3, 'ISENTO', '7654321', 'AV. CPA', 'KM 5', 'GALPÃO 3', 'CENTRO', 'CUIABÁ', 'MT',"
                         " '78005-000', '(65)3322-1100', 1, 1 from (select nextval('korva_ven.sq_entidade') id) s returning id_entidade"_s,
                         {nome, tipo, documento})
            .toLongLong();
    }
    // Opens the carrier form of partner `id` in the hub and runs `script` in it.
    void abre(qint64 id, std::function<void(TF_Entidade2_Transportadora&)> script)
    {
        // The script runs inside the modal form while abrePapel waits. If it is still queued
        // afterwards, the form never opened, and the test is failed with the texts of the dialogs
        // shown. Clearing the queue then keeps the script from running in some later form. The
        // cast relies on this role opening this form class.
        hub(id);
        abrePapel(Papel::Transportadora, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Transportadora&>(f)); });
        if (!ui::ModalDriver::empty()) {
            ADD_FAILURE() << "the carrier form did not open: " << dialogs.texts().join(u'|').toStdString();
            ui::ModalDriver::clear();
        }
    }
    // Finds a control by its object name. A wrong name is reported with the name itself, and the
    // null pointer is still returned, so the caller goes on with it.
    static QWidget* controle(QWidget& f, const char* nome)
    {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    QString transportadora(qint64 id, const QString& colunas)
    {
        // PostgreSQL's concat_ws leaves out null arguments together with their separator. A null
        // column therefore vanishes from the text instead of showing as an empty place, which is
        // why callers ask for "column is null" when the null itself matters. Booleans read as t or
        // f.
        return linha(u"select concat_ws(':', %1) from korva_ven.transportadora where id_entidade = $1"_s.arg(colunas), {id});
    }
    // Types into a cell of the current row and leaves the editor; leaving the column is another step.
    static void celula(ui::DBGrid* g, int coluna, const QString& texto)
    {
        // F2 opens the cell's editor, and Return commits the text to the cell. The checks that run
        // on leaving a column have not run yet at that point, so a test moves on with vaiPara when
        // it wants them. The assertion leaves this helper only, not the test that called it.
        vaiPara(g, coluna);
        QTest::keyClick(g, Qt::Key_F2);
        QApplication::processEvents();
        auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        ASSERT_NE(e, nullptr);
        e->selectAll();
        typeInto(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void vaiPara(ui::DBGrid* g, int coluna)
    {
        // Stays on the current row. An empty selection has row -1, which max() turns into the
        // first row. Pending events are processed so that the handlers for the column change have
        // run before the caller looks at the result.
        g->setFocus(Qt::OtherFocusReason);
        g->setCurrentIndex(g->model()->index(std::max(g->currentIndex().row(), 0), coluna));
        QApplication::processEvents();
    }
    // The next record dialog runs `script`.
    static void dialogo(std::function<void(ui::Form&)> script)
    {
        // The dialog is made the active window first, because focus checks and key handling depend
        // on it. Scripts passed in usually capture locals by reference, so the click that opens
        // the dialog has to come before those locals go out of scope.
        ui::ModalDriver::push([script = std::move(script)](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            script(d);
        });
    }
    // Types into a dialog's control and leaves it.
    static void digitaEm(ui::Form& d, const char* nome, const QString& valor)
    {
        // Leaving the control is part of the step: the lookup of a typed code and its message come
        // on exit, not on each key.
        QWidget* w = controle(d, nome);
        type(w, valor);
        leave(w);
    }
    // Leaves the carrier form without saving what is left in edit.
    static void fecha(TF_Entidade2_Transportadora& f)
    {
        // Detail rows are cancelled before the carrier row they belong to. A row still in edit
        // would otherwise be written as the form closes, and the test would find data it never
        // meant to save.
        for (platform::db::Query* q : {&f.Q_Transportadora_Frete_Venda, &f.Q_Rateio_Frete_Compra, &f.QryTransportadora})
            if (framework::Editando(*q)) q->Cancel();
        f.SetModalResult(ui::mrCancel);
    }
    // A refused dialog is left without saving.
    void desiste(framework::TF_DetailGrid5& d)
    {
        // The answer has to be queued before the click, because the exit button asks its question
        // from inside the click.
        dialogs.push(ui::mrNo);
        click(d.B_Sair);
    }
    QString links(qint64 id)
    {
        // Counts the partner's links to the carrier role, whose type code is 4. A second save must
        // leave this at one.
        return linha(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                     " using (id_tipo_entidade) where r.id_entidade = $1 and t.codigo_tipo_entidade = 4"_s, {id});
    }
    void servicoPamCard(const StandInServer& s)
    {
        // The limit of 800 ms keeps the unanswered case short and stays well below that test's
        // delay of 2500 ms. The form also looks for the API and its resource in the database
        // before it calls, so both rows are needed. currval ties the resource to the API inserted
        // just before on the same connection.
        StandInServer::useTestSettings(u"[pamcard]\nhost=%1\nnamespace=http://pamcard.test/ws\ntimeout_ms=800\n"_s.arg(s.url()));
        db.exec(u"insert into korva_mat.integracao_api (id_integracao_api, nome) values (nextval('korva_mat.sq_integracao_api'), 'PamCard');"
                "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso)"
                " values (nextval('korva_mat.sq_integracao_recurso'), currval('korva_mat.sq_integracao_api'), 'FindCard');"_s);
    }
    static QByteArray resposta(const QList<std::pair<QString, QString>>& pares)
    {
        // As in the client's own tests, the values are inserted unescaped, and an empty list gives
        // a return element with no pairs.
        QString xml = u"<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
                      "<ns2:executeResponse xmlns:ns2=\"http://pamcard.test/ws\"><return>"_s;
        for (const auto& [k, v] : pares) xml += u"<fields><key>%1</key><value>%2</value></fields>"_s.arg(k, v);
        return (xml + u"</return></ns2:executeResponse></S:Body></S:Envelope>"_s).toUtf8();
    }
    static StandInReply soap(int status, const QByteArray& corpo)
    {
        StandInReply r = StandInReply::json(status, corpo);
        r.headers = {{"Content-Type", "text/xml"}};
        return r;
    }
    static QList<std::pair<QString, QString>> setePares(const QString& codigo = u"0"_s)
    {
        // The result code comes first and the message second. The four empty pairs keep the card's
        // situation in seventh place.
        return {{u"viagem.mensagem.codigo"_s, codigo}, {u"viagem.mensagem.descricao"_s, u"Consulta realizada"_s},
                {u"c3"_s, u""_s}, {u"c4"_s, u""_s}, {u"c5"_s, u""_s}, {u"c6"_s, u""_s},
                {u"viagem.cartao.status.descricao"_s, u"ATIVO"_s}};
    }
    QString log(const QString& colunas)
    {
        // Reads through a second connection, which sees committed rows only. A log row written in
        // the form's own open transaction would not appear here. Rows come in the order of their
        // ids, separated by a bar, and no rows give an empty string.
        auto outra = db.connect();
        return outra->scalar(u"select string_agg(concat_ws(':', %1), '|' order by id_integracao_log) from korva_mat.integracao_log"_s.arg(
                                 colunas))
            .toString();
    }
};

// The keys of the fields a captured request sent, in order.
QStringList chavesEnviadas(const QByteArray& envelope)
{
    // Reads the envelope with an XML parser and keeps the order. Fields with an empty value are
    // absent, because the request builder leaves them out.
    QStringList out;
    QXmlStreamReader x(envelope);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("key")) out << x.readElementText();
    return out;
}
QString valorEnviado(const QByteArray& envelope, const QString& chave)
{
    // Searches the text for the key element directly followed by its value element. For key "a"
    // and value "42" the start is the match position plus the length of the searched text, and the
    // piece ends at the next closing tag. The marker returned for an absent key cannot be confused
    // with an empty value. Entities are not decoded.
    const QString t = QString::fromUtf8(envelope);
    const QString k = u"<key>"_s + chave + u"</key><value>"_s;
    const qsizetype at = t.indexOf(k);
    if (at < 0) return u"<ausente>"_s;
    return t.mid(at + k.size(), t.indexOf(u"</value>"_s, at) - at - k.size());
}

} // namespace

// The first save inserts the carrier, filled from the partner, and the second has to update that
// same row and add no further link.
TEST_F(TransportadoraTest, ANewCarrierTakesThePartnersCodeAndDefaultsAndOneLinkAfterTwoSaves)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"TRANSPORTES PANTANAL LTDA"_s);
    abre(id, [this](TF_Entidade2_Transportadora& f) {
        EXPECT_EQ(f.windowTitle(), u"Detalhes Transportadora"_s);
        EXPECT_FALSE(f.B_Novo->isVisible());
        EXPECT_EQ(f.lblNome->text(), u"TRANSPORTES PANTANAL LTDA"_s);
        EXPECT_EQ(f.CNPJ_Empresa, u"12.345.678/0001-95"_s);
        // Typed in lower case and expected as MT in the database, so the conversion to capitals is
        // covered as well.
        type(controle(f, "edtUfPlaca"), u"mt"_s);
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    // The key is compared with the partner's code, not with its id. No plate was typed, and the
    // expected text has no place for it between the phone and MT: the column is null, and
    // concat_ws dropped it. An empty string would have left two colons in a row.
    EXPECT_EQ(transportadora(id, u"sequencial_transportadora = (select codigo_entidade from korva_ven.entidade where id_entidade = $1),"
                                 " razao_social, cgc, cidade, telefone, placa_veiculo, uf_placa, aceita_obs_subcontrato, forma_desconto,"
                                 " tipo_transportador, gera_ctrc, subcontratado, mdfe_gerar, gerar_conhecimento_transporte,"
                                 " capacidade_carga, tipo_emitente is null"_s).toStdString(),
              "t:TRANSPORTES PANTANAL LTDA:11.222.333/0001-81:CUIABÁ:(65)3322-1100:MT:1:R:NS:0:0:0:0:0.000:t");
    abre(id, [this](TF_Entidade2_Transportadora& f) {
        type(controle(f, "edtCapacidade"), u"27000"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The window count adds the number of rows to the line, so a second row for the partner would
    // show as a 2.
    EXPECT_EQ(transportadora(id, u"count(*) over (), capacidade_carga"_s), u"1:27000.000"_s);
    EXPECT_EQ(links(id), u"1"_s);
}

TEST_F(TransportadoraTest, CapacitiesShowTheThreePlacesTheyStoreAndKeepWhatIsTyped)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"TRANSPORTES PANTANAL LTDA"_s);
    abre(id, [this](TF_Entidade2_Transportadora& f) {
        // Decimals are typed with a comma. On leaving, "27000,125" is shown as "27.000,125" and
        // "86,5" as "86,500", while the database returns the same numbers with a point. Rounding
        // to two places at either step would lose the last digit of the first value.
        const std::pair<const char*, QString> casos[] = {{"edtCapacidade", u"27000,125"_s}, {"edtCapacidadeM3", u"86,5"_s}};
        for (const auto& [nome, digitado] : casos) {
            type(controle(f, nome), digitado);
            leave(controle(f, nome));
        }
        EXPECT_EQ(qobject_cast<QLineEdit*>(controle(f, "edtCapacidade"))->text(), u"27.000,125"_s);
        EXPECT_EQ(qobject_cast<QLineEdit*>(controle(f, "edtCapacidadeM3"))->text(), u"86,500"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(transportadora(id, u"capacidade_carga, capacidade_m3"_s), u"27000.125:86.500"_s);
}

TEST_F(TransportadoraTest, AnExistingRowIsFoundByThePartnerWhateverItsKeyAndWithoutTheCompanyTheFormDoesNotOpen)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"CERRADO LTDA"_s);
    // Key 7 is not the code a new carrier would get, so the form can only find this row through
    // the partner's id. The stored name also differs from the partner's, and the final check shows
    // that opening and saving does not overwrite it.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade) values (7, 'CERRADO', %1)"_s.arg(id));
    abre(id, [this](TF_Entidade2_Transportadora& f) {
        type(controle(f, "edtUfPlaca"), u"GO"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(transportadora(id, u"sequencial_transportadora, razao_social, uf_placa"_s), u"7:CERRADO:GO"_s);

    // No company 77 exists. The steps of abre are written out here, because that helper would
    // report a form that does not open as a failure.
    db.exec(u"select pkg_korva.set_empresa(77)"_s);
    dialogs.clear();
    bool aberto = false;
    hub(id);
    escolhePapel(Papel::Transportadora);
    // Queued only to notice a form that should not appear. It closes the form if one does, so the
    // test cannot hang, and it is removed after the click so that it does not catch a later form.
    ui::ModalDriver::push([&aberto](ui::Form& f) {
        aberto = true;
        f.SetModalResult(ui::mrCancel);
    });
    click(hub_->bbEditTipoEntidade);
    ui::ModalDriver::clear();
    EXPECT_FALSE(aberto);
    EXPECT_TRUE(dialogs.texts().contains(u"Empresa conectada não cadastrada."_s)) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(TransportadoraTest, TheChecksBeforeSavingRefuseWithTheirMessageAndKeepTheRowInEdit)
{
    // With this switch on, ticking the subcontract box would fill in a type and its defaults. It
    // is off here, so that the checks for the type and the local company meet empty fields.
    db.exec(u"update korva.config_korva set cte_valida_cad_subcontratado = 0"_s);
    struct Caso {
        const char* nome;
        std::function<void(TF_Entidade2_Transportadora&)> prepara;
        QString mensagem;
        const char* foco;
    };
    // Writes straight to the field, past the controls and their handlers, so a case can set up a
    // state that the form would not let a user reach. Edit() is called only when needed, since a
    // new carrier's row may already be in edit.
    const auto poe = [](TF_Entidade2_Transportadora& f, const char* c, const QVariant& v) {
        if (!framework::Editando(f.QryTransportadora)) f.QryTransportadora.Edit();
        Campo(f.QryTransportadora, c).SetValue(v);
    };
    // The checks stop at the first refusal, so a case also fills whatever the earlier ones ask
    // for. The inbound tax situation, for example, comes with a series, or the series message
    // would appear in its place. The inactive entry likewise needs the type, the local company and
    // the species before 3102 is looked up.
    const QList<Caso> casos = {
        {"conta com filhas", [&](auto& f) { poe(f, "NUMERO_CONTA", 1100); }, u"A conta contábil não é do último nível !"_s, nullptr},
        {"série do CT-e",
         [&](auto& f) {
             f.PageControl1->SetActivePage(f.tsFreteCompra);
             marca(f.chkGerarConhecimentoTransporte);
         },
         u"ATENÇÃO: É necessário informar o campo \"Série\" na aba Conhecimento de Transporte!"_s, "edtSerie"},
        {"situação de entrada",
         [&](auto& f) {
             poe(f, "GERAR_CONHECIMENTO_TRANSPORTE", 1);
             poe(f, "SERIE_TRANSPORTE", u"1"_s);
             poe(f, "SITUACAO_TRIBUTARIA_PIS_COFINS", u"50"_s);
         },
         u"ATENÇÃO: Situação Tributária inválida! Selecione uma Situação Tributária de Saída!"_s, nullptr},
        {"empresa local",
         [&](auto& f) {
             poe(f, "SUBCONTRATADO", 1);
             poe(f, "TIPO_SUBCONTRATACAO", u"CF"_s);
         },
         u"ATENÇÃO! É necessário informar a \"Empresa Local\" na aba Frete Venda, por favor verifique."_s, nullptr},
        {"empenho inativo",
         [&](auto& f) {
             poe(f, "SUBCONTRATADO", 1);
             poe(f, "TIPO_SUBCONTRATACAO", u"CI"_s);
             poe(f, "EMPRESA_LOCAL_PAGAR", 1);
             poe(f, "CODIGO_ESPECIE", u"DM"_s);
             poe(f, "CODIGO_EMPENHO_PAGAR", 3102);
         },
         u"ATENÇÃO! Conta Contábil não localizada, por favor verifique!"_s, nullptr},
        {"gerente",
         [&](auto& f) { poe(f, "CODIGO_GERENTE", 424242); }, u"ATENÇÃO! Gerente não localizado, por favor verifique!"_s, "edtGerente"},
        {"série MDF-e",
         [&](auto& f) { poe(f, "MDFE_GERAR", 1); },
         u"ATENÇÃO! É necessário informar o Número de Série na aba Manifesto de Documentos Fiscais!"_s, nullptr},
        {"tipo de subcontratação",
         [&](auto& f) { poe(f, "SUBCONTRATADO", 1); }, u"ATENÇÃO: É necessário informar o Tipo de Subcontratação."_s, nullptr},
    };
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"CHECAGENS LTDA"_s);
    // One partner serves the whole list. Each round cancels the row, so the next one starts again
    // from a carrier not yet stored, and the count after the loop has to be zero.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abre(id, [&](TF_Entidade2_Transportadora& f) {
            dialogs.clear();
            c.prepara(f);
            click(f.B_Grava);
            EXPECT_NE(f.ModalResult(), ui::mrOk);
            EXPECT_TRUE(framework::Editando(f.QryTransportadora));
            // Reads the last message, since preparing a case may have shown others before it. When
            // nothing was shown, value() is asked for index -1 and returns an empty text, which
            // then fails the comparison.
            EXPECT_EQ(dialogs.texts().value(dialogs.texts().size() - 1), c.mensagem);
            if (c.foco) {
                EXPECT_EQ(QApplication::focusWidget(), controle(f, c.foco));
            }
            f.QryTransportadora.Cancel();
            f.SetModalResult(ui::mrCancel);
        });
    }
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_ven.transportadora where id_entidade = $1"_s, {id}), u"0"_s);
}

TEST_F(TransportadoraTest, TheManagerIsANaturalPersonAndAnEmptiedCodeClearsIt)
{
    // The manager is found by the partner's code typed into the field, while the row stores the
    // partner's id. The two differ by 500, so storing the typed number would fail the check.
    const qint64 gerente = parceiro(u"F"_s, u"529.982.247-25"_s, u"JOSÉ GERENTE"_s);
    const QString codigo = linha(u"select codigo_entidade from korva_ven.entidade where id_entidade = $1"_s, {gerente});
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"GERENCIADA LTDA"_s);
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        type(controle(f, "edtGerente"), codigo);
        leave(controle(f, "edtGerente"));
        EXPECT_EQ(qobject_cast<QLabel*>(controle(f, "lblNomeGerente"))->text(), u"JOSÉ GERENTE"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(transportadora(id, u"id_entidade_gerente = %1"_s.arg(gerente)), u"t"_s);
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        EXPECT_EQ(qobject_cast<QLabel*>(controle(f, "lblNomeGerente"))->text(), u"JOSÉ GERENTE"_s);
        // Emptying the field and leaving it has to store null. Reopening the form first proves
        // that the name is also loaded from the stored id.
        clear(controle(f, "edtGerente"));
        leave(controle(f, "edtGerente"));
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(transportadora(id, u"id_entidade_gerente is null"_s), u"t"_s);
}

TEST_F(TransportadoraTest, TransportDocumentBoxesEnableTheirFieldsAndClearThemWhenUnticked)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"DOCUMENTOS LTDA"_s);
    // Both documents are on, and the carrier has a row of series for company 1 with the MDF-e
    // series 5. The emitter type is 2 and the out-of-state series is not in use, which explains
    // the two disabled controls checked first.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, gerar_conhecimento_transporte,"
            " serie_transporte, situacao_tributaria_pis_cofins, aliquota_pis, rntrc, mdfe_gerar, tipo_emitente,"
            " sequencial_categoria_pedido, tipo_transportador) values (600, 'DOC', %1, 1, '1', '01', 1.65, '1234567', 1, 2, 1, 'ETC');"
            "insert into korva_ven.transportadora_cte values (1, 600, 1, null, null, '5')"_s.arg(id));
    abre(id, [this](TF_Entidade2_Transportadora& f) {
        EXPECT_TRUE(f.chkGerarConhecimentoTransporte->isChecked());
        EXPECT_TRUE(controle(f, "edtSerie")->isEnabled());
        EXPECT_FALSE(controle(f, "edtSerieForaEstado")->isEnabled());
        // Emitter type 2 locks the carrier type.
        EXPECT_FALSE(controle(f, "dbTpTrnsp")->isEnabled());
        f.PageControl1->SetActivePage(f.tsConhecimento);
        // The RNTRC belongs to both documents. Turning off the transport document clears its
        // series at once but leaves the RNTRC, and the number goes when the manifest is turned off
        // as well. Clearing it at the first step would take it from a document that is still on.
        marca(f.chkGerarConhecimentoTransporte);
        EXPECT_FALSE(controle(f, "edtSerie")->isEnabled());
        // The MDF-e still needs the RNTRC.
        EXPECT_EQ(Campo(f.QryTransportadora, "RNTRC").AsString(), u"1234567"_s);
        EXPECT_TRUE(Campo(f.QryTransportadora, "SERIE_TRANSPORTE").IsNull());
        f.PageControl1->SetActivePage(f.tsManifesto);
        marca(f.cbxGerarManifesto);
        EXPECT_TRUE(Campo(f.QryTransportadora, "RNTRC").IsNull());
        EXPECT_FALSE(controle(f, "edtCategoriaPedido")->isEnabled());
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(transportadora(id, u"gerar_conhecimento_transporte, serie_transporte is null, situacao_tributaria_pis_cofins is null,"
                                 " aliquota_pis is null, rntrc is null, mdfe_gerar, tipo_emitente is null,"
                                 " sequencial_categoria_pedido is null"_s),
              u"0:t:t:t:t:0:t:t"_s);
}

TEST_F(TransportadoraTest, SubcontractTypesFollowThePartnerKindWhenTheSwitchIsOn)
{
    // Turns on the switch together with the defaults for the CF type. The configuration holds the
    // species by its sequence, while the form's field shows the code DM. The subselect needs
    // exactly one species in the table.
    db.exec(u"update korva.config_korva set cte_valida_cad_subcontratado = 1, cte_codigo_empenho_cf = 3101,"
            " cte_empresa_titulo_cf = 1, cte_especie_titulo_cf = (select sequencial_especie_titulo from korva_fin.especie_titulo)"_s);
    const QString soJuridica = u"Para Transportadora do tipo Juridica só é permitido selecionar o Tipo Subcontratação - Carta Frete."_s;
    const QString soFisica =
        u"Para Transportadora do tipo Fisica só é permitido selecionar os Tipos Subcontratação - Conta Corrente e CIOT Manual."_s;
    // A choice of -1 leaves the type that ticking the box proposes. The last text joins company,
    // species and ledger entry, and "::" means that the three stayed empty.
    struct Caso {
        QString tipo;
        int escolha; // -1: only the box
        QString resultado, mensagem, padroes;
    };
    // A legal person gets CF, and another choice is refused and put back to CF. A natural person
    // gets CC and may change to CI, the option with index 2. Type E is not restricted and may take
    // index 3, CA. The defaults appear with CF alone.
    const QList<Caso> casos = {
        {u"J"_s, -1, u"CF"_s, {}, u"1:DM:3101"_s},
        {u"J"_s, 0, u"CF"_s, soJuridica, u"1:DM:3101"_s},
        {u"J"_s, 3, u"CF"_s, soJuridica, u"1:DM:3101"_s},
        {u"F"_s, -1, u"CC"_s, {}, u"::"_s},
        {u"F"_s, 1, u"CC"_s, soFisica, u"::"_s},
        {u"F"_s, 2, u"CI"_s, {}, u"::"_s},
        {u"E"_s, 3, u"CA"_s, {}, u"::"_s},
    };
    // Taken in step with the cases: three company numbers, three personal ones and a foreign one.
    // A new case needs its document at the same position, and a distinct one, since every round
    // creates another partner.
    const QStringList docs = {u"11.222.333/0001-81"_s, u"30.000.000/0001-52"_s, u"30.000.007/0001-74"_s, u"529.982.247-25"_s,
                              u"111.444.777-35"_s, u"123.456.789-09"_s, u"EXT-1"_s};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(u"%1 %2"_s.arg(c.tipo).arg(c.escolha).toStdString());
        const qint64 id = parceiro(c.tipo, docs[n++], u"SUB "_s + c.tipo);
        abre(id, [&](TF_Entidade2_Transportadora& f) {
            dialogs.clear();
            f.pgcFreteVenda->SetActivePage(f.tsSubcontratacao);
            click(controle(f, "cbxSubcontratado"));
            if (c.escolha >= 0) clickOption(qobject_cast<ui::RadioGroup*>(controle(f, "rdgTipoSubcontrato")), c.escolha);
            EXPECT_EQ(Campo(f.QryTransportadora, "TIPO_SUBCONTRATACAO").AsString(), c.resultado);
            EXPECT_EQ(dialogs.texts().value(0), c.mensagem);
            EXPECT_EQ(u"%1:%2:%3"_s.arg(Campo(f.QryTransportadora, "EMPRESA_LOCAL_PAGAR").AsString(),
                                        Campo(f.QryTransportadora, "CODIGO_ESPECIE").AsString(),
                                        Campo(f.QryTransportadora, "CODIGO_EMPENHO_PAGAR").AsString()),
                      c.padroes);
            // isHidden() tells whether the box itself was hidden. isVisible() would also depend on
            // its parents being on screen, and so on the tab shown.
            EXPECT_EQ(!f.gbCartao->isHidden(), c.resultado == u"CA"_s);
            f.QryTransportadora.Cancel();
            f.SetModalResult(ui::mrCancel);
        });
    }
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(TransportadoraTest, ConsultarWithoutTheServicesSettingsSaysSoAndChangesNothing)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"CARTÃO LTDA"_s);
    // The API and the resource are registered in capitals here and in mixed case elsewhere. The
    // form still gets as far as the settings check, so their names are matched without regard to
    // case.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, subcontratado,"
            " tipo_subcontratacao, numero_cartao) values (601, 'CARTAO', %1, 1, 'CA', '4000');"
            "insert into korva_mat.integracao_api (id_integracao_api, nome) values (nextval('korva_mat.sq_integracao_api'), 'PAMCARD');"
            "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso)"
            " values (nextval('korva_mat.sq_integracao_recurso'), currval('korva_mat.sq_integracao_api'), 'FINDCARD')"_s.arg(id));
    StandInServer::useTestSettings();
    abre(id, [this](TF_Entidade2_Transportadora& f) {
        click(f.SpeedButton2);
        EXPECT_FALSE(framework::Editando(f.QryTransportadora));
        f.SetModalResult(ui::mrCancel);
    });
    // The text comes from the error class, so the test follows a change of wording. Nothing was
    // sent, so neither a status nor a log row may exist.
    EXPECT_EQ(dialogs.texts().value(0), pc::PamCardNotConfigured().message());
    EXPECT_EQ(transportadora(id, u"status is null"_s), u"t"_s);
    EXPECT_EQ(log(u"1"_s), QString());
}

TEST_F(TransportadoraTest, ConsultarStoresTheSituationAndLogsOnItsOwnConnectionThatSurvivesARollback)
{
    StandInServer servidor(StandInTls::Trusted);
    servicoPamCard(servidor);
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"CARTÃO LTDA"_s);
    // The blank in the card number is deliberate: the consultation sends the number as stored,
    // while the inclusion tested further down takes the blanks out.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, numero_cartao)"
            " values (602, 'CARTAO', %1, '4000 1234')"_s.arg(id));
    servidor.push(soap(200, resposta(setePares())));
    abre(id, [this, id](TF_Entidade2_Transportadora& f) {
        dialogs.clear();
        click(f.SpeedButton2);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Consulta realizada"_s});
        // The text goes on after the dash, so only its fixed start is compared. The second check
        // reads the table and shows that the status was already written, without a click on the
        // save button.
        EXPECT_TRUE(Campo(f.QryTransportadora, "STATUS").AsString().startsWith(u"ATIVO - "_s));
        EXPECT_TRUE(transportadora(id, u"status"_s).startsWith(u"ATIVO - "_s));
        // The partner's transaction goes back: the status with it, the log stays.
        database().Rollback();
        // A new transaction is started at once, so the form closes with one open, as it would have
        // found without the rollback.
        database().StartTransaction();
        f.SetModalResult(ui::mrCancel);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(valorEnviado(servidor.requests().value(0).body, u"viagem.cartao.numero"_s), u"4000 1234"_s);
    EXPECT_EQ(valorEnviado(servidor.requests().value(0).body, u"viagem.contratante.documento.numero"_s), u"12.345.678/0001-95"_s);
    // The log keeps the sent fields as "key = value", each ended by a carriage return. Its own key
    // is the company's CNPJ without punctuation, 12345678000195, while the request carries the
    // formatted number. The date is compared with the server's.
    EXPECT_EQ(log(u"identificador, chave, situacao, mensagem_retorno, resolve_integracao, timestamp_log = current_date,"
                  " json_envio = 'viagem.contratante.documento.numero = 12.345.678/0001-95' || chr(13) ||"
                  " 'viagem.cartao.numero = 4000 1234' || chr(13)"_s),
              u"FindCard:12345678000195:ATIVO:Consulta realizada:0:t:t"_s);
    // A separate connection confirms that the status did not survive, while the log row read above
    // did.
    auto outra = db.connect();
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_ven.transportadora where status is not null"_s).toString(), u"0"_s);

    // An alphanumeric company CNPJ keys its log rows with its letters.
    hub_->Free();
    // The pointer is reset because the hub it named has been freed, and the next call to abre
    // needs a new one.
    hub_ = nullptr;
    db.exec(u"update korva_fis.empresa set cgc = '12.ABC.345/01DE-35' where codigo_empresa = 1"_s);
    servidor.push(soap(200, resposta(setePares())));
    abre(id, [this](TF_Entidade2_Transportadora& f) {
        click(f.SpeedButton2);
        f.SetModalResult(ui::mrCancel);
    });
    EXPECT_EQ(errors, QStringList{});
    // Punctuation is dropped and letters stay, so 12.ABC.345/01DE-35 becomes 12ABC34501DE35.
    // Keeping digits alone would shorten the key to 123450135.
    EXPECT_EQ(log(u"chave"_s), u"12345678000195|12ABC34501DE35"_s);
}

TEST_F(TransportadoraTest, EveryFailureOfTheServiceIsShownWritesNoStatusAndIsLoggedAsAnError)
{
    StandInServer servidor(StandInTls::Trusted);
    servicoPamCard(servidor);
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"FALHAS LTDA"_s);
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, numero_cartao, rntrc)"
            " values (603, 'FALHAS', %1, '4000', '123')"_s.arg(id));
    // Held for 2500 ms against the configured 800, so this case ends by the time-out. Its wording
    // is not compared, and the empty message in the table says so.
    StandInReply mudo = soap(200, resposta(setePares()));
    mudo.delayMs = 2500;
    const QByteArray falha = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault><faultcode>S:Server"
                             "</faultcode><faultstring>Contratante inexistente</faultstring></S:Fault></S:Body></S:Envelope>";
    struct Caso {
        const char* nome;
        StandInReply resposta;
        QString mensagem;
    };
    // An answer without pairs is no error for the client, which returns code 0 and an empty list.
    // It is the form that turns it into a failure with its own message.
    const QList<Caso> casos = {
        {"fault", soap(500, falha), u"Contratante inexistente"_s},
        {"403", soap(403, "x"), u"O serviço PamCard respondeu HTTP 403 Forbidden."_s},
        {"xml quebrado", soap(200, "<S:Envelope"), u"Resposta do serviço PamCard ilegível."_s},
        {"sem pares", soap(200, resposta({})), u"O serviço PamCard não retornou nenhuma informação."_s},
        {"código não numérico", soap(200, resposta({{u"c"_s, u"X"_s}})),
         u"O serviço PamCard respondeu um código de resultado que não é número: \"X\"."_s},
        {"sem resposta", mudo, {}},
    };
    // The replies are queued in the order of the cases, and each click takes the next one. A case
    // that made no request would leave its reply to the following case and shift the results from
    // there on.
    for (const Caso& c : casos) servidor.push(c.resposta);
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            dialogs.clear();
            click(f.SpeedButton2);
            ASSERT_EQ(dialogs.texts().size(), 1);
            if (!c.mensagem.isEmpty()) {
                EXPECT_EQ(dialogs.texts()[0], u"Falha na consulta do cartão PamCard: "_s + c.mensagem);
            }
            // A failed consultation must not put the carrier's row in edit, or closing the form
            // would bring up a question about saving.
            EXPECT_FALSE(framework::Editando(f.QryTransportadora));
        }
        // The inclusion's failure is logged by its own rule.
        servidor.push(soap(500, falha));
        dialogs.clear();
        click(f.SpeedButton3);
        EXPECT_EQ(dialogs.texts().value(0), u"Falha na inclusão do cartão PamCard: Contratante inexistente"_s);
        f.SetModalResult(ui::mrCancel);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(transportadora(id, u"status is null"_s), u"t"_s);
    const QStringList linhas = log(u"identificador, situacao, resolve_integracao"_s).split(u'|');
    // Six consultations and one inclusion. The split relies on the bar between rows, so the
    // columns asked for must not contain one. The stored message is the bare error, without the
    // "Falha na consulta" prefix that the dialog adds.
    ASSERT_EQ(linhas.size(), 7);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(linhas[i], u"FindCard:Erro de Consulta:1"_s) << i;
    EXPECT_EQ(linhas[6], u"InsertCardFreight:Erro de Inclusão:1"_s);
    EXPECT_EQ(log(u"mensagem_retorno"_s).split(u'|').value(0), u"Contratante inexistente"_s);
}

TEST_F(TransportadoraTest, IncluirCartaoSendsTheStoredDataIn28FieldsForANaturalPersonAnd31ForALegalOne)
{
    StandInServer servidor(StandInTls::Trusted);
    servicoPamCard(servidor);
    const qint64 fisica = parceiro(u"F"_s, u"529.982.247-25"_s, u"ANTÔNIO RIBEIRO"_s);
    const qint64 juridica = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"JURÍDICA LTDA"_s);
    // The natural person has a staff row, which gives the state, the issue date of the identity
    // card and the sex. The holder columns of this carrier say IGNORADO and must not be sent,
    // because the partner is the holder. The legal person has real holder data in those columns
    // and no staff row.
    db.exec(u"update korva_ven.entidade set data_nascimento = date '1979-03-21', celular = '(65)99876-5432' where id_entidade = %1;"
            "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, uf_emissao_rg,"
            " data_emissao_rg, sexo) values (900, %1, 1, 'TR', 'ANTÔNIO', 'MT', date '2001-05-02', 'M');"
            "insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, numero_cartao, rntrc,"
            " tipo_propriedade, operadora_celular, reside_desde, portador_cpf, portador_nome) values"
            " (604, 'FISICA', %1, '4000 1234 5678', '1234567', 1, 2, date '2015-08-01', 'IGNORADO', 'IGNORADO'),"
            " (605, 'JURIDICA', %2, '5000', '7654321', 2, 1, date '2020-11-30', '111.444.777-35', 'MOTORISTA');"
            "update korva_ven.transportadora set portador_rg = '998877', portador_data_nascimento = date '1990-01-15'"
            " where sequencial_transportadora = 605"_s.arg(fisica).arg(juridica));
    // A default reply serves any request that finds the queue empty, so both inclusions get the
    // same answer.
    servidor.setDefault(soap(200, resposta(setePares())));
    abre(fisica, [this](TF_Entidade2_Transportadora& f) {
        // A typed but unsaved RNTRC does not count: the stored one goes.
        f.QryTransportadora.Edit();
        // The change stays in the form's row and is cancelled after the click. The request is
        // expected to carry 001234567, built from the stored 1234567.
        Campo(f.QryTransportadora, "RNTRC").SetAsString(u"99"_s);
        click(f.SpeedButton3);
        f.QryTransportadora.Cancel();
        f.SetModalResult(ui::mrCancel);
    });
    abre(juridica, [this](TF_Entidade2_Transportadora& f) {
        click(f.SpeedButton3);
        f.SetModalResult(ui::mrCancel);
    });
    EXPECT_EQ(errors, QStringList{});
    const auto pedidos = servidor.requests();
    ASSERT_EQ(pedidos.size(), 2);
    QStringList esperadas;
    // The order is part of the check, since the captured keys are compared as a list. These are
    // the 28 fields sent for a natural person.
    for (auto campo : {pc::fContratanteDocNum, pc::fCartaoNum, pc::fCartaoPortadorDocTipo, pc::fCartaoPortadorDocNum,
                       pc::fCartaoPortadorRg, pc::fCartaoPortadorUfrg, pc::fCartaoPortadorRgEmissorId,
                       pc::fCartaoPortadorRgEmissaoData, pc::fCartaoPortadorRntrc, pc::fCartaoPortadorNome,
                       pc::fCartaoPortadorDataNasc, pc::fCartaoPortadorNacionalidadeId, pc::fCartaoPortadorSexo,
                       pc::fCartaoPortadorEndLogradouro, pc::fCartaoPortadorEndNum, pc::fCartaoPortadorEndCocomplemento,
                       pc::fCartaoPortadorEndBairro, pc::fCartaoPortadorEndCidade, pc::fCartaoPortadorEndUf,
                       pc::fCartaoPortadorEndPais, pc::fCartaoPortadorEndCep, pc::fCartaoPortadorEndPropTipoId,
                       pc::fCartaoPortadorEndResideDesde, pc::fCartaoPortadorTelFoneDdd, pc::fCartaoPortadorTelFoneNum,
                       pc::fCartaoPortadorCelOperadoraId, pc::fCartaoPortadorCelDdd, pc::fCartaoPortadorCelNumero})
        esperadas << pc::TTComunicacaoPamCard::fieldsTitle(campo);
    const QByteArray pf = pedidos[0].body, pj = pedidos[1].body;
    EXPECT_EQ(chavesEnviadas(pf), esperadas);
    EXPECT_TRUE(pf.contains("<context>InsertCardFreight</context>"));
    // Values are converted on the way out. The RNTRC is padded to nine digits and dates become
    // day/month/year. The residence date keeps month and year. "(65)3322-1100" is split into 065
    // and 33221100. "KM 5" sends 5 as the number and is repeated in full after the complement, so
    // the text is not lost.
    const QList<std::pair<QString, QString>> valoresPf = {
        {u"viagem.cartao.numero"_s, u"400012345678"_s},
        {u"viagem.cartao.portador.documento.numero"_s, u"529.982.247-25"_s},
        {u"viagem.cartao.portador.rg"_s, u"7654321"_s},
        {u"viagem.cartao.portador.rg.emissao.data"_s, u"02/05/2001"_s},
        {u"viagem.cartao.portador.rntrc"_s, u"001234567"_s},
        {u"viagem.cartao.portador.nome"_s, u"ANTÔNIO RIBEIRO"_s},
        {u"viagem.cartao.portador.data.nascimento"_s, u"21/03/1979"_s},
        {u"viagem.cartao.portador.sexo"_s, u"M"_s},
        {u"viagem.cartao.portador.endereco.numero"_s, u"5"_s},
        {u"viagem.cartao.portador.endereco.complemento"_s, u"GALPÃO 3, número KM 5"_s},
        {u"viagem.cartao.portador.endereco.pais"_s, u"BRASIL"_s},
        {u"viagem.cartao.portador.endereco.cep"_s, u"78005000"_s},
        {u"viagem.cartao.portador.endereco.reside.desde"_s, u"08/2015"_s},
        {u"viagem.cartao.portador.telefone.ddd"_s, u"065"_s},
        {u"viagem.cartao.portador.telefone.numero"_s, u"33221100"_s},
        {u"viagem.cartao.portador.celular.ddd"_s, u"065"_s},
        {u"viagem.cartao.portador.celular.numero"_s, u"998765432"_s},
    };
    for (const auto& [k, v] : valoresPf) EXPECT_EQ(valorEnviado(pf, k), v) << k.toStdString();

    // The three company fields follow the common ones, which makes 31 fields given for a legal
    // person.
    esperadas << pc::TTComunicacaoPamCard::fieldsTitle(pc::fCartaoEmpresaNome)
              << pc::TTComunicacaoPamCard::fieldsTitle(pc::fCartaoEmpresaCnpj)
              << pc::TTComunicacaoPamCard::fieldsTitle(pc::fCartaoEmpresaRntrc);
    // The legal person has no staff row: those fields are empty and not sent.
    QStringList semFuncionario = esperadas;
    // Three of the 31 are empty and left out, so 28 keys are expected on the wire here as well.
    // The names differ from those of the natural person, which is why the lists are compared and
    // not their sizes.
    for (auto campo : {pc::fCartaoPortadorUfrg, pc::fCartaoPortadorRgEmissaoData, pc::fCartaoPortadorSexo})
        semFuncionario.removeOne(pc::TTComunicacaoPamCard::fieldsTitle(campo));
    EXPECT_EQ(chavesEnviadas(pj), semFuncionario);
    const QList<std::pair<QString, QString>> valoresPj = {
        {u"viagem.cartao.portador.documento.numero"_s, u"111.444.777-35"_s},
        {u"viagem.cartao.portador.nome"_s, u"MOTORISTA"_s},
        // Without a mobile number the fixed phone goes.
        {u"viagem.cartao.portador.celular.ddd"_s, u"065"_s},
        {u"viagem.cartao.portador.celular.numero"_s, u"33221100"_s},
        {u"viagem.cartao.empresa.nome"_s, u"JURÍDICA LTDA"_s},
        {u"viagem.cartao.empresa.cnpj"_s, u"11.222.333/0001-81"_s},
        {u"viagem.cartao.empresa.rntrc"_s, u"007654321"_s},
        {u"viagem.cartao.portador.endereco.reside.desde"_s, u"11/2020"_s},
    };
    for (const auto& [k, v] : valoresPj) EXPECT_EQ(valorEnviado(pj, k), v) << k.toStdString();
    // The log lists every field given, in order, empty ones included.
    EXPECT_EQ(log(u"identificador, situacao, resolve_integracao, array_length(string_to_array(rtrim(json_envio, chr(13)), chr(13)), 1)"_s),
              u"InsertCardFreight:Inclusão OK:0:28|InsertCardFreight:Inclusão OK:0:31"_s);
}

TEST_F(TransportadoraTest, IncluirCartaoNeedsAStoredRntrcAndBothButtonsNeedTheResourceOfThePamCardApi)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"SEM RNTRC LTDA"_s);
    // currval names the API inserted last, so the FindCard resource belongs to "Outra". PamCard
    // exists without a resource, and the consultation must not accept the one of the other API.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, numero_cartao)"
            " values (606, 'SEM', %1, '4000');"
            "insert into korva_mat.integracao_api (id_integracao_api, nome) values (nextval('korva_mat.sq_integracao_api'), 'PamCard'),"
            " (nextval('korva_mat.sq_integracao_api'), 'Outra');"
            "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso)"
            " values (nextval('korva_mat.sq_integracao_recurso'), currval('korva_mat.sq_integracao_api'), 'FindCard')"_s.arg(id));
    abre(id, [this](TF_Entidade2_Transportadora& f) {
        // The three messages also fix the order of the checks. The inclusion stops at the empty
        // RNTRC. The first consultation has a card number and stops at the resource. The second,
        // with the number cleared but not saved, stops earlier at the card, so it reads the form's
        // row and not the stored one.
        dialogs.clear();
        click(f.SpeedButton3);
        click(f.SpeedButton2);
        f.QryTransportadora.Edit();
        Campo(f.QryTransportadora, "NUMERO_CARTAO").Clear();
        click(f.SpeedButton2);
        f.QryTransportadora.Cancel();
        f.SetModalResult(ui::mrCancel);
    });
    EXPECT_EQ(dialogs.texts(),
              (QStringList{u"Verifique o RNTRC está preenchido na aba Conhecimento de Transporte."_s,
                           u"ATENÇÃO! Não foi encontrado nenhum cadastro do recurso referente a consulta de cartão da PamCard."_s,
                           u"Não existe cartão cadastrado. Verifique."_s}));
}

// ---- the detail lists -----------------------------------------------------------------------

TEST_F(TransportadoraTest, TheApportionmentStoresANewCarrierFirstRefusesSharesAbove100AndStoresTheSpeciesIds)
{
    db.exec(u"insert into korva_fin.especie_titulo (codigo_especie, descricao) values ('BL', 'BOLETO')"_s);
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"RATEIO LTDA"_s);
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        ui::DBGrid* g = f.gridRateio;
        auto& r = f.Q_Rateio_Frete_Compra;
        // The first key typed into the empty list of a carrier not yet stored stores it.
        g->setFocus(Qt::OtherFocusReason);
        // Typing into the list needs a carrier to attach the row to, so the key press stores the
        // carrier and its link before the row opens. The new row starts with shares of 100 and 0.
        QTest::keyClick(g, Qt::Key_1);
        EXPECT_EQ(links(id), u"1"_s);
        EXPECT_EQ(transportadora(id, u"count(*)"_s), u"1"_s);
        ASSERT_TRUE(framework::Editando(r));
        EXPECT_EQ(u"%1/%2"_s.arg(Campo(r, "PERCENTUAL1").AsFloat()).arg(Campo(r, "PERCENTUAL2").AsFloat()), u"100/0"_s);
        // Columns 0 to 4 hold the company, then the first share and species, then the second share
        // and species. Here 60 and 50 add up to 110. The message comes when the cursor leaves the
        // last column for the first, which is where the row is checked and stored.
        celula(g, 0, u"1"_s);
        celula(g, 1, u"60"_s);
        celula(g, 2, u"DM"_s);
        celula(g, 3, u"50"_s);
        celula(g, 4, u"BL"_s);
        dialogs.clear();
        vaiPara(g, 0);
        EXPECT_EQ(dialogs.texts().join(u'|'), QStringList{u"Atenção! O percentual não pode ultrapassar 100%"_s}.join(u'|'));
        EXPECT_EQ(linha(u"select count(*) from korva_ven.rateio_valor_frete_compra"_s), u"0"_s);
        // With 40 the shares add up to exactly 100, which is allowed. The cursor goes through the
        // last column again, because leaving it is what stores the row.
        celula(g, 3, u"40"_s);
        vaiPara(g, 4);
        vaiPara(g, 0);
        EXPECT_FALSE(framework::Editando(r));
        // An unknown species code is refused on its column.
        click(f.Rateio->Adiciona);
        celula(g, 0, u"2"_s);
        celula(g, 2, u"XX"_s);
        dialogs.clear();
        vaiPara(g, 4);
        vaiPara(g, 0);
        EXPECT_EQ(dialogs.texts().join(u'|'), QStringList{u"Espécie não encontrada !"_s}.join(u'|'));
        // The refused row is still in edit and has to go before the next steps use the grid, or it
        // would be checked again.
        r.Cancel();
        // The list has no modify command: a double click (as the window system sends a buyer's second
        // click) opens the cell clicked.
        const QPoint p = g->visualRect(g->model()->index(0, 1)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
        EXPECT_EQ(g->currentIndex().column(), 1);
        EXPECT_NE(g->indexWidget(g->currentIndex()), nullptr);
        // Escape closes the open editor. If the row itself is in edit after that, it is cancelled,
        // so that the save finds nothing pending in the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (framework::Editando(r)) r.Cancel();
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The table holds the sequences of the species. The joins turn them back into codes, so the
    // expected DM and BL prove that the typed codes were translated on storing.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', r.codigo_empresa, r.percentual1, e1.codigo_especie, r.percentual2,"
                    " e2.codigo_especie, r.sequencial_transportadora = t.sequencial_transportadora), '|')"
                    " from korva_ven.rateio_valor_frete_compra r join korva_ven.transportadora t using (sequencial_transportadora)"
                    " left join korva_fin.especie_titulo e1 on e1.sequencial_especie_titulo = r.especie1"
                    " left join korva_fin.especie_titulo e2 on e2.sequencial_especie_titulo = r.especie2"_s),
              u"1:60.000:DM:40.000:BL:t"_s);
}

TEST_F(TransportadoraTest, SalesFreightRowsSearchWithF3SayWhatF3SearchesAndAreDroppedOrRefusedByTheirChecks)
{
    db.exec(u"insert into korva_ven.calculo_frete (id_calculo_frete, descricao) values (1, 'POR KM'), (2, 'POR PESO')"_s);
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"VENDA LTDA"_s);
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        ui::DBGrid* g = f.gridFreteVenda;
        auto& v = f.Q_Transportadora_Frete_Venda;
        f.PageControl1->SetActivePage(f.tsFreteVenda);
        EXPECT_EQ(f.pgcFreteVenda->ActivePage(), f.tsFrete);
        click(f.FretesVenda->Adiciona);
        EXPECT_EQ(links(id), u"1"_s);
        // Moves away and back so that column 0 is really entered, since the status text is set
        // when the column changes.
        vaiPara(g, 1);
        vaiPara(g, 0);
        EXPECT_EQ(f.lblStatusFreteVenda->text(), u"F3 - Pesquisa Empresa "_s);
        // Queues the choice for the search window: the row whose code column holds 2. It has to
        // come before F3, which opens that window and waits for it.
        escolheOperador(u"Código"_s, 2);
        QTest::keyClick(g, Qt::Key_F3);
        EXPECT_EQ(Campo(v, "NOME_EMPRESA").AsString(), u"Filial"_s);
        vaiPara(g, 4);
        EXPECT_EQ(f.lblStatusFreteVenda->text(), u"F3 - Pesquisa Método Cálculo "_s);
        // Method 7 is not registered; only 1 and 2 are. Typing it is accepted, and the refusal
        // comes when the row is posted.
        celula(g, 2, u"7"_s);
        vaiPara(g, 1);
        EXPECT_EQ(f.lblStatusFreteVenda->text(), u" "_s);
        dialogs.clear();
        // guarded() turns the exception into the usual dialog, so the message can be read from the
        // dialog list. The refused row stays in edit, and fecha cancels it.
        ui::guarded([&] { v.Post(); });
        EXPECT_TRUE(framework::Editando(v));
        fecha(f);
    });
    EXPECT_EQ(dialogs.texts().value(0), u"Método Calculo Informado não cadastrado!"_s);
    EXPECT_EQ(errors, QStringList{});
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        ui::DBGrid* g = f.gridFreteVenda;
        f.PageControl1->SetActivePage(f.tsFreteVenda);
        // A row without its method is dropped without a word.
        click(f.FretesVenda->Adiciona);
        celula(g, 0, u"1"_s);
        dialogs.clear();
        // Without a method the row is not an error: posting removes it and shows nothing, although
        // the company was already typed.
        ui::guarded([&] { f.Q_Transportadora_Frete_Venda.Post(); });
        EXPECT_EQ(dialogs.texts().join(u'|'), QStringList{}.join(u'|'));
        EXPECT_TRUE(f.Q_Transportadora_Frete_Venda.IsEmpty());
        click(f.FretesVenda->Adiciona);
        celula(g, 0, u"1"_s);
        celula(g, 2, u"2"_s);
        escolheOperador(u"Código"_s, 1);
        vaiPara(g, 4);
        QTest::keyClick(g, Qt::Key_F3);
        // Leaving the form writes the row left in edit.
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // Column 2 holds the freight method and column 4 the transfer method, so the row reads company
    // 1, method 2, transfer method 1.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', codigo_empresa, id_calculo_frete, id_calculo_transbordo), '|')"
                    " from korva_ven.transportadora_frete_venda"_s),
              u"1:2:1"_s);
}

TEST_F(TransportadoraTest, DeletingASeriesOfOneKindOnlyBlanksItWhileTheOtherKindIsSetAndTheCompanySearchOffersTheFreeOnes)
{
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social, cgc) values (3, 'Terceira', null), (4, 'Quarta', null),"
            " (5, 'Quinta', null)"_s);
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"SERIES LTDA"_s);
    // One row holds the series of a company for both documents. Company 1 has both kinds, 2 has
    // transport series only, 3 the manifest series only and 4 both. The sequence is moved to 4
    // because these ids were written by hand, and the next insert would otherwise collide with
    // them.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, gerar_conhecimento_transporte,"
            " serie_transporte, situacao_tributaria_pis_cofins, rntrc, mdfe_gerar, tipo_emitente, sequencial_categoria_pedido,"
            " tipo_transportador) values (610, 'SERIES', %1, 1, '1', '01', '1234567', 1, 2, 1, 'NS');"
            "insert into korva_ven.transportadora_cte values (1, 610, 1, '1', null, '5'), (2, 610, 2, '2', '3', null),"
            " (3, 610, 3, null, null, '6'), (4, 610, 4, '4', null, '8');"
            "select setval('korva_ven.sq_transportadora_cte', 4)"_s.arg(id));
    // Shows a company as "company=series,out-of-state/manifest", with a dash for null. Joining
    // with || needs the coalesce, because a single null would blank the whole entry.
    const auto series = [this] {
        return linha(u"select string_agg(codigo_empresa || '=' || coalesce(serie_transporte, '-') || ','"
                     " || coalesce(serie_transporte_fora_estado, '-') || '/' || coalesce(serie_mdfe, '-'), ' ' order by codigo_empresa)"
                     " from korva_ven.transportadora_cte"_s);
    };
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        f.PageControl1->SetActivePage(f.tsManifesto);
        EXPECT_TRUE(f.SeriesEmpresa->Exclui->isEnabled());
        // Deleting the manifest series of company 1 leaves the row with its transport series,
        // while company 3 has nothing else and loses its row.
        for (int empresa : {1, 3}) {
            ASSERT_TRUE(f.Q_SerieEmpresa.Locate(u"CODIGO_EMPRESA"_s, empresa));
            dialogs.clear();
            dialogs.push(ui::mrYes);
            click(f.SeriesEmpresa->Exclui);
        }
        EXPECT_EQ(series(), u"1=1,-/- 2=2,3/- 4=4,-/8"_s);
        f.PageControl1->SetActivePage(f.tsConhecimento);
        // The same from the other side. Company 4 keeps its row for manifest series 8, and company
        // 2, with no manifest series, disappears.
        for (int empresa : {4, 2}) {
            ASSERT_TRUE(f.qryTransportadora_Serie.Locate(u"CODIGO_EMPRESA"_s, empresa));
            dialogs.clear();
            dialogs.push(ui::mrYes);
            click(f.Series->Exclui);
            EXPECT_EQ(dialogs.texts().value(0), u"Deseja excluir a Série?"_s);
        }
        EXPECT_EQ(series(), u"1=1,-/- 4=-,-/8"_s);
        // The MDF-e grid includes only companies without a row of this carrier, and its series is written by the save.
        f.PageControl1->SetActivePage(f.tsManifesto);
        QStringList oferecidas;
        // Walks the search results before choosing. Companies 1 and 4 still have a row and are
        // left out. Company 2 is offered again because its row has just been deleted.
        ui::ModalDriver::push([&oferecidas](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                oferecidas << pesquisa.Query.Fields(0).AsString();
            ASSERT_TRUE(pesquisa.Query.Locate(u"Código Empresa"_s, 3));
            pesquisa.B_OK->Click();
        });
        click(f.SeriesEmpresa->Adiciona);
        EXPECT_EQ(oferecidas, (QStringList{u"2"_s, u"3"_s, u"5"_s}));
        // Only typed into the cell here. The click on the save button writes it, and the final
        // text shows 3 with manifest series 9.
        celula(f.gridSerieEmpresa, 2, u"9"_s);
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts().filter(u"será apenas modificada"_s).size(), 0);
    EXPECT_EQ(series(), u"1=1,-/- 3=-,-/9 4=-,-/8"_s);
}

TEST_F(TransportadoraTest, TheSeriesDialogWritesTheCompanysSeriesAndWantsTheOutOfStateOneWhenTheCarrierUsesIt)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"SERIE DIALOGO LTDA"_s);
    // The carrier uses a separate out-of-state series, so the dialog enables that field and
    // requires it for the company as well.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, gerar_conhecimento_transporte,"
            " serie_transporte, utiliza_serie_tran_fora_estado, serie_transporte_fora_estado, situacao_tributaria_pis_cofins)"
            " values (611, 'SERIE', %1, 1, '1', 1, '2', '01')"_s.arg(id));
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        f.PageControl1->SetActivePage(f.tsConhecimento);
        dialogo([&](ui::Form& d) {
            auto& s = static_cast<TF_Entidade2_Transportadora_Serie&>(d);
            mostraLinhas(d, *s.Campos);
            EXPECT_TRUE(controle(d, "edtSerieForaEstado")->isEnabled());
            // A code typed into the name field is looked up on leaving, which fills the company's
            // name.
            digitaEm(d, "edtNomeEmpresa", u"2"_s);
            EXPECT_EQ(Campo(f.qryTransportadora_Serie, "RAZAO_SOCIAL").AsString(), u"Filial"_s);
            digitaEm(d, "edtSerie", u"7"_s);
            dialogs.clear();
            // The refusal leaves the dialog open with its data, so the same script can complete
            // the field and save again.
            click(s.B_Grava);
            EXPECT_EQ(dialogs.texts().join(u'|'), QStringList{u"ATENÇÃO: É necessário informar o campo \"Série Fora do Estado\"!"_s}.join(u'|'));
            digitaEm(d, "edtSerieForaEstado", u"8"_s);
            click(s.B_Grava);
        });
        click(f.Series->Adiciona);
        fecha(f);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', codigo_empresa, serie_transporte, serie_transporte_fora_estado, serie_mdfe is null)"
                    " from korva_ven.transportadora_cte"_s),
              u"2:7:8:t"_s);
}

TEST_F(TransportadoraTest, InsurancePoliciesNeedTheRightTheirChecksAndNoLaterValidityOfTheSameInsurer)
{
    db.exec(u"insert into korva_fis.seguradora values (1, 'PORTO SEGURO'), (2, 'ALLIANZ')"_s);
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"SEGURADA LTDA"_s);
    // The stored policy of insurer 1 runs until 2027-06-30, and the cases below are measured
    // against that date. The carrier issues transport documents, because the insurance buttons are
    // disabled without them.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, gerar_conhecimento_transporte,"
            " serie_transporte, situacao_tributaria_pis_cofins) values (612, 'SEGURADA', %1, 1, '1', '01');"
            "insert into korva_ven.transportadora_seguro (id_transportadora_seguro, sequencial_transportadora, id_seguradora,"
            " nome_seguradora, numero_apolice, data_contrato, data_validade) values (50, 612, 1, 'PORTO SEGURO', 'A-1',"
            " date '2026-01-01', date '2027-06-30')"_s.arg(id));
    // Without the right nothing opens.
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        dialogs.clear();
        // Two messages and no dialog: adding and modifying are both refused at the button, before
        // a form is created.
        click(f.Seguros->Adiciona);
        click(f.Seguros->Modifica);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Atenção! Usuário sem permissão para editar dados do seguro!"_s,
                                                u"Atenção! Usuário sem permissão para editar dados do seguro!"_s}));
        fecha(f);
    });
    // The right comes from the staff row whose user name is the database login. It is inserted
    // between two openings, and the second opening has it.
    db.exec(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username,"
            " permite_alterar_dados_seguro) values (901, %1, 1, 'TR', 'SEGURO', pg_temp.login(), 1)"_s.arg(id));
    struct Caso {
        const char* nome;
        QString seguradora, apolice, contrato, validade, mensagem;
    };
    // Each case passes the checks before its own. A policy number of one blank counts as empty. A
    // validity equal to the stored 2027-06-30 is refused like an earlier one, and 2027-12-31 is
    // accepted because it is later.
    const QList<Caso> casos = {
        {"sem seguradora", {}, u"B-1"_s, {}, {}, u"ATENÇÃO! É necessário informar a Seguradora, por favor verifique."_s},
        {"sem apólice", u"1"_s, u" "_s, {}, {}, u"ATENÇÃO! É necessário informar o Número da Apólice, por favor verifique."_s},
        {"validade antes do contrato", u"1"_s, u"B-1"_s, u"2026-05-01"_s, u"2026-04-30"_s,
         u"ATENÇÃO! A Data do Contrato não pode ser maior que a Data de Validade, por favor verifique."_s},
        {"validade igual à guardada", u"1"_s, u"B-1"_s, u"2026-05-01"_s, u"2027-06-30"_s,
         u"Atenção! Já possui um seguro cadastrado com a data de validade posterior a esta! "_s},
        {"validade posterior", u"1"_s, u"B-1"_s, u"2026-05-01"_s, u"2027-12-31"_s, {}},
    };
    const auto data = [](const QString& iso) { return QDateTime(QDate::fromString(iso, Qt::ISODate), QTime()); };
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        auto& s = f.qryTransportadora_Seguro;
        f.PageControl1->SetActivePage(f.tsConhecimento);
        f.pgcConhecimento->SetActivePage(f.tsSeguro);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            dialogo([&](ui::Form& d) {
                auto& g = static_cast<TF_Entidade2_Transportadora_Seguro&>(d);
                EXPECT_EQ(QApplication::focusWidget(), controle(d, "edtSeguradora"));
                // A new policy proposes the current date of the database server. The test asks the
                // same server, so a client clock set differently does not matter.
                EXPECT_EQ(Campo(s, "DATA_VALIDADE").AsDateTime().date(), QDate::fromString(linha(u"select current_date::text"_s),
                                                                                         Qt::ISODate));
                if (!c.seguradora.isEmpty()) digitaEm(d, "edtSeguradora", c.seguradora);
                digitaEm(d, "edtNumeroApolice", c.apolice);
                if (!c.contrato.isEmpty()) Campo(s, "DATA_CONTRATO").SetValue(data(c.contrato));
                if (!c.validade.isEmpty()) Campo(s, "DATA_VALIDADE").SetValue(data(c.validade));
                dialogs.clear();
                click(g.B_Grava);
                EXPECT_EQ(dialogs.texts().value(0), c.mensagem);
                // A refused dialog has to be left by its exit button, or the click that opened it
                // would not return. The last case is saved, and the dialog closes by itself.
                if (!c.mensagem.isEmpty()) desiste(g);
            });
            click(f.Seguros->Adiciona);
        }
        EXPECT_EQ(errors, QStringList{});
        // Shortening the latest policy passes: it is not compared with itself.
        ASSERT_TRUE(s.Locate(u"NUMERO_APOLICE"_s, u"B-1"_s));
        // Moves B-1 from 2027-12-31 back to 2027-09-30. Compared with its own stored date, the
        // policy would be refused as earlier.
        dialogo([&](ui::Form& d) {
            Campo(s, "DATA_VALIDADE").SetValue(data(u"2027-09-30"_s));
            dialogs.clear();
            click(static_cast<TF_Entidade2_Transportadora_Seguro&>(d).B_Grava);
            EXPECT_EQ(dialogs.texts().join(u'|'), QStringList{}.join(u'|'));
        });
        click(f.Seguros->Modifica);
        // The first policy cannot be extended past it, but may change its insurer.
        ASSERT_TRUE(s.Locate(u"NUMERO_APOLICE"_s, u"A-1"_s));
        dialogo([&](ui::Form& d) {
            auto& g = static_cast<TF_Entidade2_Transportadora_Seguro&>(d);
            // July 31 lies after the policy's stored date but before the end of B-1, with the same
            // insurer, so it is refused. The old date is put back before the insurer is changed to
            // 2, who has no other policy to compare with.
            Campo(s, "DATA_VALIDADE").SetValue(data(u"2027-07-31"_s));
            dialogs.clear();
            click(g.B_Grava);
            EXPECT_EQ(dialogs.texts().value(0), u"Atenção! Já possui um seguro cadastrado com a data de validade posterior a esta! "_s);
            Campo(s, "DATA_VALIDADE").SetValue(data(u"2027-06-30"_s));
            digitaEm(d, "edtSeguradora", u"99"_s);
            // Index 1, because the refusal above is still the first text in the list.
            EXPECT_EQ(dialogs.texts().value(1), u"Seguradora não Cadastrada no Sistema!"_s);
            digitaEm(d, "edtSeguradora", u"2"_s);
            click(g.B_Grava);
        });
        click(f.Seguros->Modifica);
        fecha(f);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', numero_apolice, id_seguradora, nome_seguradora, to_char(data_validade, 'YYYY-MM-DD'),"
                    " usuario_criacao is not null and data_criacao is not null), '|' order by numero_apolice)"
                    " from korva_ven.transportadora_seguro"_s),
              u"A-1:2:ALLIANZ:2027-06-30:t|B-1:1:PORTO SEGURO:2027-09-30:t"_s);
}

TEST_F(TransportadoraTest, ACertificateExpiresThirtyDaysAfterTheServersDateAndItsButtonsWorkWithoutTheCte)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"CERTIDÃO LTDA"_s);
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        f.PageControl1->SetActivePage(f.tsConhecimento);
        f.pgcConhecimento->SetActivePage(f.tsCND);
        // This carrier does not issue transport documents, which disables the insurance buttons
        // but leaves those of the certificates working, although both lists are on the same tab.
        EXPECT_FALSE(f.Seguros->Adiciona->isEnabled());
        EXPECT_TRUE(f.CNDs->Adiciona->isEnabled());
        dialogo([&](ui::Form& d) {
            auto& c = static_cast<TF_Entidade2_Transportadora_CND&>(d);
            mostraLinhas(d, *c.Campos);
            // The thirty days are added by the server, so the expected date comes from a query and
            // not from the client's calendar.
            EXPECT_EQ(Campo(f.qryCND, "DATA_VALIDADE").AsDateTime().date(),
                      QDate::fromString(linha(u"select (current_date + 30)::text"_s), Qt::ISODate));
            digitaEm(d, "edtNome", u"CND-7"_s);
            dialogs.clear();
            click(c.B_Grava);
            EXPECT_EQ(dialogs.texts().join(u'|'), QStringList{u"ATENÇÃO! É necessário informar o Número da Protocolo, por favor verifique."_s}.join(u'|'));
            EXPECT_EQ(QApplication::focusWidget(), controle(d, "edtProtocolo"));
            digitaEm(d, "edtProtocolo", u"P-7"_s);
            click(c.B_Grava);
        });
        click(f.CNDs->Adiciona);
        // The carrier, new until then, was stored before its certificate.
        EXPECT_EQ(links(id), u"1"_s);
        fecha(f);
    });
    EXPECT_EQ(errors, QStringList{});
    // The join proves that the certificate hangs on this partner's carrier, which did not exist
    // when the form opened.
    EXPECT_EQ(linha(u"select concat_ws(':', c.numero, c.protocolo, c.data_validade::date = current_date + 30, t.id_entidade = $1)"
                    " from korva_ven.transportadora_cnd c join korva_ven.transportadora t using (sequencial_transportadora)"_s,
                    {id}),
              u"CND-7:P-7:t:t"_s);
}

// ---- the tabs' rules ----------------------------------------------------------------------------

TEST_F(TransportadoraTest, PurchaseFreightMonitoringFeeAndEmailBoxesEnableTheirFieldsAndClearWhatTheyTurnOff)
{
    // Method 1 leads to a debit species that generates a title, and method 2 to a credit one. The
    // transport receipt box accepts the first alone, so the two methods separate the accepted case
    // from the refused one.
    db.exec(u"insert into korva_fin.especie_comissao (sequencial_especie_comissao, descricao, operacao, gerar_titulo)"
            " values (1, 'DÉBITO', 'D', 1), (2, 'CRÉDITO', 'C', 1);"
            "insert into korva_ven.calculo_frete (id_calculo_frete, descricao, sequencial_especie_comissao)"
            " values (1, 'POR KM', 1), (2, 'SEM TÍTULO', 2);"
            "insert into korva.auto_texto (id_auto_texto, nome, id_processo_notificacao) values (1, 'AVISO DE CARGA', 3)"_s);
    const QString semMetodo = u"Defina um método de cálculo!"_s;
    const QString semTitulo =
        u"O método de cálculo tem que estar configurado para espécie de comissão de operação \"Débito\" e \"Gerar Título\"!"_s;
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"REGRAS LTDA"_s);
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        QWidget* ctrc = controle(f, "DBCheckBox1");
        f.QryTransportadora.Edit();
        struct Caso {
            QString metodo, mensagem;
            bool liga;
        };
        // The rounds run on one form and build on each other: no method, then the wrong one, then
        // the right one. A refused tick goes back to unticked, leaves the field at 0 and moves the
        // focus to the method. The accepted one stays on for the save at the end.
        for (const Caso& c : {Caso{{}, semMetodo, false}, Caso{u"2"_s, semTitulo, false}, Caso{u"1"_s, {}, true}}) {
            SCOPED_TRACE(c.metodo.toStdString());
            if (!c.metodo.isEmpty()) {
                type(controle(f, "DBEdit2"), c.metodo);
                leave(controle(f, "DBEdit2"));
            }
            dialogs.clear();
            marca(ctrc);
            EXPECT_EQ(dialogs.texts().value(0), c.mensagem);
            EXPECT_EQ(qobject_cast<QCheckBox*>(ctrc)->isChecked(), c.liga);
            EXPECT_EQ(Campo(f.QryTransportadora, "GERA_CTRC").AsInteger(), c.liga ? 1 : 0);
            EXPECT_EQ(controle(f, "edtEspecie")->isEnabled(), c.liga);
            if (!c.liga) {
                EXPECT_EQ(QApplication::focusWidget(), controle(f, "DBEdit2"));
            }
        }
        f.PageControl1->SetActivePage(f.tsFreteVenda);
        EXPECT_FALSE(controle(f, "edtTaxaMonitoramento")->isEnabled());
        marca(controle(f, "CbDescontarTaxaMonitoramento"));
        EXPECT_TRUE(controle(f, "edtTaxaMonitoramento")->isEnabled());
        type(controle(f, "edtTaxaMonitoramento"), u"12,5"_s);
        leave(controle(f, "edtTaxaMonitoramento"));
        marca(controle(f, "cbComestivel"));
        // Unticking the fee box has to clear what depended on it. The stored row is expected with
        // a null fee and the other box at 0, although both were filled in a moment before.
        marca(controle(f, "CbDescontarTaxaMonitoramento"));
        EXPECT_FALSE(controle(f, "cbComestivel")->isEnabled());
        EXPECT_FALSE(controle(f, "edtAutoTextoTransp")->isEnabled());
        marca(controle(f, "cbxEnviarEmail"));
        ASSERT_TRUE(controle(f, "edtAutoTextoTransp")->isEnabled());
        type(controle(f, "edtAutoTextoTransp"), u"1"_s);
        leave(controle(f, "edtAutoTextoTransp"));
        EXPECT_EQ(qobject_cast<QLabel*>(controle(f, "lblAutoTexto"))->text(), u"AVISO DE CARGA"_s);
        marca(controle(f, "cbxEnviarEmail"));
        EXPECT_FALSE(controle(f, "edtAutoTextoTransp")->isEnabled());
        EXPECT_EQ(qobject_cast<QLineEdit*>(controle(f, "edtAutoTextoTransp"))->text(), QString());
        // The plate takes what is typed, in capitals, in its mask.
        type(controle(f, "edtPlaca"), u"qwe1j23"_s);
        leave(controle(f, "edtPlaca"));
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The three checks for null cover values that were typed and then turned off. The plate
    // "qwe1j23" is expected as "QWE 1J23", with the blank that comes from its mask.
    EXPECT_EQ(transportadora(id, u"gera_ctrc, id_calculo_frete_compra, descontar_taxa_monitoramento, taxa_monitoramento is null,"
                                 " tipo_comestivel, enviar_email_transportadora, id_auto_texto is null, placa_veiculo"_s),
              u"1:1:0:t:0:0:t:QWE 1J23"_s);
}

TEST_F(TransportadoraTest, AnInactivePartnersCarrierIsOnlyShownAndItsCodeFieldsSearchWithF3)
{
    // The legal person created next must not be offered as a manager. This one is made inactive
    // further down and is still offered, so the search looks at the kind of person and not at the
    // active mark.
    const qint64 gerente = parceiro(u"F"_s, u"529.982.247-25"_s, u"MARIA GERENTE"_s);
    parceiro(u"J"_s, u"30.000.000/0001-52"_s, u"NÃO É PESSOA FÍSICA"_s);
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"PESQUISAS LTDA"_s);
    // Two texts with different notification processes. The field's search may offer the one of
    // process 3 and not the other.
    db.exec(u"insert into korva.auto_texto (id_auto_texto, nome, assunto, id_processo_notificacao) values (4, 'CARGA PRONTA', 'Carga', 3),"
            " (5, 'OUTRO PROCESSO', 'x', 1)"_s);
    struct Caso {
        const char* edit;
        const char* rotulo;
        QString coluna;
        QVariant valor;
        QString descricao;
        QStringList oferecidos;
    };
    // The offered list is compared in full and in order, so an extra row fails as well. The
    // company field has no label of its own, and the null there sends the check to the field that
    // holds its description.
    const QList<Caso> casos = {
        {"edtGerente", "lblNomeGerente", u"Nome"_s, u"MARIA GERENTE"_s, u"MARIA GERENTE"_s, {u"MARIA GERENTE"_s}},
        {"edtAutoTextoTransp", "lblAutoTexto", u"Código"_s, 4, u"CARGA PRONTA"_s, {u"CARGA PRONTA"_s}},
        {"edtEmpresaLocal", nullptr, u"Código"_s, 2, u"Filial"_s, {u"Filial"_s, u"Frigorífico"_s}},
    };
    db.exec(u"update korva_ven.entidade set ativa = 0 where id_entidade = %1"_s.arg(gerente));
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        f.pgcFreteVenda->SetActivePage(f.tsSubcontratacao);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.edit);
            QWidget* edit = controle(f, c.edit);
            QStringList oferecidos;
            ui::ModalDriver::push([&](ui::Form& p) {
                // Casting a reference throws if another kind of form opens, so a wrong window
                // cannot be mistaken for the search.
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
                for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                    oferecidos << pesquisa.Query.Fields(1).AsString();
                ASSERT_TRUE(pesquisa.Query.Locate(c.coluna, c.valor));
                pesquisa.B_OK->Click();
            });
            // Where its box keeps it read only, F3 waits for the box.
            if (!edit->isEnabled()) marca(controle(f, "cbxEnviarEmail"));
            edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(edit, Qt::Key_F3);
            // An empty queue means that F3 really opened the search. Otherwise the script would
            // still be waiting and the offered list would be empty.
            EXPECT_TRUE(ui::ModalDriver::empty());
            EXPECT_EQ(oferecidos, c.oferecidos);
            if (c.rotulo) {
                EXPECT_EQ(qobject_cast<QLabel*>(controle(f, c.rotulo))->text(), c.descricao);
            } else {
                EXPECT_EQ(Campo(f.QryTransportadora, "DESCRICAO_LOCAL_PAGAR").AsString(), c.descricao);
            }
        }
        fecha(f);
    });
    EXPECT_EQ(errors, QStringList{});

    // The partner is now inactive and has a stored carrier with transport documents on, so the
    // form has fields it would normally enable.
    db.exec(u"update korva_ven.entidade set ativa = 0 where id_entidade = %1;"
            "insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, gerar_conhecimento_transporte)"
            " values (620, 'INATIVA', %1, 1)"_s.arg(id));
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        for (const char* nome : {"edtPlaca", "edtGerente", "DBCheckBox1", "gridRateio", "chkGerarConhecimentoTransporte", "edtSerie",
                                 "cbxSubcontratado", "rdgTipoSubcontrato", "cbxGerarManifesto", "cbxMonitoramento"})
            if (QWidget* w = controle(f, nome)) {
                auto* e = qobject_cast<QLineEdit*>(w);
                // A field may be closed in one of two ways. Line edits may stay enabled when they
                // are read only, and other controls have to be disabled.
                EXPECT_TRUE(!w->isEnabled() || (e && e->isReadOnly())) << nome;
            }
        for (ui::SpeedButton* b : {f.Rateio->Adiciona, f.FretesVenda->Adiciona, f.Series->Adiciona, f.Seguros->Adiciona,
                                   f.CNDs->Adiciona, f.SeriesEmpresa->Adiciona, f.B_Grava})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // Entering the document tabs changes nothing either.
        f.PageControl1->SetActivePage(f.tsConhecimento);
        f.PageControl1->SetActivePage(f.tsManifesto);
        // Entering a tab runs its own handler. If that handler wrote a default, the row would go
        // into edit and the save button would come back on.
        EXPECT_FALSE(framework::Editando(f.QryTransportadora));
        EXPECT_FALSE(f.B_Grava->isEnabled());
        EXPECT_TRUE(f.B_Sair->isEnabled());
        click(f.B_Sair);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(TransportadoraTest, TheMdfeListsShowTheirCaptionsAndStoreTheirCodes)
{
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"MANIFESTO LTDA"_s);
    // No emitter type is stored, which the list shows as "Nenhum". The series 3 for company 1 is
    // there because a carrier with the manifest on is refused without one.
    db.exec(u"insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, rntrc, mdfe_gerar,"
            " sequencial_categoria_pedido, tipo_transportador) values (630, 'MANIFESTO', %1, '1234567', 1, 1, 'ETC');"
            "insert into korva_ven.transportadora_cte values (nextval('korva_ven.sq_transportadora_cte'), 630, 1, null, null, '3')"_s
                .arg(id));
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        f.PageControl1->SetActivePage(f.tsManifesto);
        auto* emitente = qobject_cast<QComboBox*>(controle(f, "cbxTipoEmitente"));
        auto* tipo = qobject_cast<QComboBox*>(controle(f, "dbTpTrnsp"));
        EXPECT_EQ(emitente->currentText(), u"Nenhum"_s);
        EXPECT_EQ(tipo->currentText(), u"ETC"_s);
        // Emitter type 2 sets the carrier type to NS and locks its list, replacing the stored ETC.
        // Choosing type 1 unlocks it, and the carrier type can be chosen again.
        escolheItem(emitente, 2);
        EXPECT_EQ(Campo(f.QryTransportadora, "TIPO_TRANSPORTADOR").AsString(), u"NS"_s);
        EXPECT_FALSE(tipo->isEnabled());
        escolheItem(emitente, 1);
        EXPECT_EQ(emitente->currentText(), u"Prestação de Serviço de Transporte"_s);
        ASSERT_TRUE(tipo->isEnabled());
        escolheItem(tipo, 2);
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(transportadora(id, u"tipo_emitente, tipo_transportador"_s), u"1:TAC"_s);
}

// A click or a double click on a cell of the sales-freight grid stays on that cell, on a stored row
// as on a new one, and a double click opens that cell; a row Esc discarded, or one left without its
// method, is dropped, and the carrier saves at once without a word.
TEST_F(TransportadoraTest, TheSalesFreightGridKeepsTheClickedCellAndForgetsADiscardedRow)
{
    db.exec(u"insert into korva_ven.calculo_frete (id_calculo_frete, descricao) values (1, 'POR KM'), (2, 'POR PESO')"_s);
    const qint64 id = parceiro(u"J"_s, u"11.222.333/0001-81"_s, u"VENDA LTDA"_s);
    // A buyer's second click on a cell within the double-click time reaches the grid as a double
    // click (the test's own clicks are kept apart in time, so it is sent as the window system does).
    const auto clica = [](ui::DBGrid* g, int coluna, bool duplo = false) {
        QApplication::processEvents();
        const QPoint p = g->visualRect(g->model()->index(std::max(g->currentIndex().row(), 0), coluna)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        if (duplo) {
            QApplication::processEvents();
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
        }
        QApplication::processEvents();
    };
    // Columns 0, 2 and 4 can be searched and name what F3 looks for. The others show a single
    // blank, as the label does.
    const auto status = [](int coluna) {
        return coluna == 0 ? u"F3 - Pesquisa Empresa "_s : coluna == 2 || coluna == 4 ? u"F3 - Pesquisa Método Cálculo "_s : u" "_s;
    };
    // A stored row first.
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        ui::DBGrid* g = f.gridFreteVenda;
        f.PageControl1->SetActivePage(f.tsFreteVenda);
        click(f.FretesVenda->Adiciona);
        celula(g, 0, u"1"_s);
        celula(g, 2, u"1"_s);
        click(f.B_Grava);
    });
    // Stops the test if the row was not stored, because the part that follows clicks on it.
    ASSERT_EQ(linha(u"select string_agg(concat_ws(':', codigo_empresa, id_calculo_frete), '|') from korva_ven.transportadora_frete_venda"_s),
              u"1:1"_s);
    abre(id, [&](TF_Entidade2_Transportadora& f) {
        ui::DBGrid* g = f.gridFreteVenda;
        f.PageControl1->SetActivePage(f.tsFreteVenda);
        struct Clique {
            int coluna;
            bool duplo;
        };
        // Single clicks must not open an editor, and double clicks must, except in column 3, which
        // stays closed. The list ends with a double click on column 2 on purpose: the step after
        // the loop types into the editor it leaves open.
        for (const Clique c : {Clique{2, false}, {0, false}, {4, false}, {2, false}, {3, true}, {4, true}, {2, true}}) {
            SCOPED_TRACE(testing::Message() << c.coluna << (c.duplo ? " double" : ""));
            clica(g, c.coluna, c.duplo);
            EXPECT_EQ(g->currentIndex().column(), c.coluna);
            EXPECT_EQ(f.lblStatusFreteVenda->text(), status(c.coluna));
            EXPECT_EQ(g->indexWidget(g->currentIndex()) != nullptr, c.duplo && c.coluna != 3);
        }
        // The method's cell open by the double click takes what is typed.
        auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        ASSERT_NE(e, nullptr);
        e->selectAll();
        typeInto(e, u"2"_s);
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(g->currentIndex().column(), 2);
        // Leaving the form writes the row left in edit.
        click(f.B_Sair);
    });
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', codigo_empresa, id_calculo_frete), '|') from korva_ven.transportadora_frete_venda"_s),
              u"1:2"_s);
    // The next part needs an empty list, so that the row each case adds is the only one and a
    // dropped row leaves nothing behind.
    db.exec(u"delete from korva_ven.transportadora_frete_venda"_s);
    struct Caso {
        const char* caso;
        bool esc;
    };
    for (const Caso c : {Caso{"Esc discards the row", true}, Caso{"a row without its method is dropped", false}}) {
        SCOPED_TRACE(c.caso);
        dialogs.clear();
        abre(id, [&](TF_Entidade2_Transportadora& f) {
            ui::DBGrid* g = f.gridFreteVenda;
            auto& v = f.Q_Transportadora_Frete_Venda;
            f.PageControl1->SetActivePage(f.tsFreteVenda);
            click(f.FretesVenda->Adiciona);
            celula(g, 0, u"1"_s);
            // Clicking around an unfinished row must neither move the cursor to another column nor
            // store or drop the row. The last click is on the company, so the editor opened below
            // is that cell's.
            for (const auto& [coluna, duplo] : {std::pair{2, true}, {4, false}, {3, true}, {0, false}}) {
                clica(g, coluna, duplo);
                EXPECT_EQ(g->currentIndex().column(), coluna);
            }
            if (c.esc) {
                // The cell's editor open: the first Esc drops the typing, the second the row.
                QTest::keyClick(g, Qt::Key_F2);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
                // Closes the editor without taking the typed 2, so the company is still 1 and the
                // row still in edit. The second Escape cancels the row and must not reach the
                // form, which has to stay open.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                EXPECT_TRUE(framework::Editando(v));
                EXPECT_EQ(Campo(v, "CODIGO_EMPRESA").AsString(), u"1"_s);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                EXPECT_TRUE(f.isVisible());
                EXPECT_FALSE(framework::Editando(v));
                EXPECT_TRUE(v.IsEmpty());
                EXPECT_EQ(dialogs.texts(), QStringList{});
            }
            // The carrier row changed, so that "Grava" is there to click.
            type(controle(f, "edtPlaca"), u"ABC1D23"_s);
            leave(controle(f, "edtPlaca"));
            click(f.B_Grava);
            // The discarded row must leave nothing that the save would check, so no message may
            // appear and the form has to close with its OK result.
            EXPECT_EQ(dialogs.texts(), QStringList{});
            EXPECT_EQ(f.ModalResult(), ui::mrOk);
            if (f.isVisible()) fecha(f);
        });
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(linha(u"select count(*) from korva_ven.transportadora_frete_venda"_s), u"0"_s);
        EXPECT_EQ(transportadora(id, u"placa_veiculo"_s), u"ABC 1D23"_s);
        // Takes the plate back out, because typing the same plate again in the second case would
        // leave the carrier's row unchanged and the save button disabled.
        db.exec(u"update korva_ven.transportadora set placa_veiculo = null"_s);
    }
}
