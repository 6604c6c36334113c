// Product families through their record form on a real database: the
// mandatory defaults when products are registered from materials, the coded
// fields and the references they store, and the save hook's protocol.
#include "framework/Tela.h"
#include "materials/Familia.h"
#include "tests/materials/MateriaisFixture.h"
#include "tests/support/StandInServer.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Codes shown to the user differ from the keys stored: line '20' has key 32 and ICMS group 5 has
// key 1, so a test can tell which of the two was saved. Warehouse 2 is inactive, and family 1 has
// references that can be kept, changed or emptied.
const char* const kFamilias =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
    "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
    "insert into korva_mat.marca values (3, 'Pantanal');"
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('KG', 'Quilograma');"
    "insert into korva_mat.almoxarifado values (1, 'Central', 1, 1), (2, 'Desativado', 1, 0);"
    "insert into korva_ven.grupo_icms values (1, 5, 'Carnes');"
    "insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values"
    " (31, '10', 'BOV', 'Bovinos', 'P'), (32, '20', 'SUI', 'Suínos', 'P');"
    "insert into korva_mat.familia (codigo_familia, nome, id_tipo_item_efd, sequencial_linha, sequencial_grupo_icms,"
    " codigo_almoxarifado) values (1, 'EMBALAGENS', 8, 31, 1, 1);";

// The tests work through the family list: a script is queued, B_Novo or B_Altera opens the record
// form modally, and the script fills it in and saves. Afterwards familia gives the stored row as
// text and enviados the requests the server received. Nothing is announced until a test calls
// recurso, so those without it check the form alone.
class FamiliaTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        StandInServer::useTestSettings(u"idle_timeout_ms=1500\nconnect_timeout_ms=1500"_s);
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kFamilias));
    }
    void recurso(const QString& url)
    {
        db.exec(u"insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
                " (1, 'VelmorraWebhooks', '%1', 'usr', 'x');"
                "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
                " values (1, 1, 'Familia', 'webhooks/familia')"_s.arg(url));
    }
    // Reduces each request to its method and operation, such as "POST insert". The 12 is the
    // length of the searched text "operacao":" with its quotes and colon, so i stands on the first
    // letter of the value. This relies on JSON written without a space after the colon.
    QStringList enviados()
    {
        QStringList r;
        for (const StandInRequest& q : server.requests()) {
            const QByteArray b = q.body;
            const int i = b.indexOf("\"operacao\":\"") + 12;
            r << QString::fromLatin1(q.method + ' ' + b.mid(i, b.indexOf('"', i) - i));
        }
        return r;
    }
    int logs() { return db.scalar(u"select count(*) from korva_mat.integracao_log"_s).toInt(); }

    StandInServer server;
    // Empty references are written as '-', because concat_ws leaves nulls out and the later fields
    // would move up. The tests rely on these positions: the name is section 0 and the warehouse
    // section 4.
    QString familia(int codigo)
    {
        return linha(u"select concat_ws(':', nome, coalesce(codigo_identificacao::text, '-'), coalesce(codigo_marca::text, '-'),"
                     " coalesce(codigo_unidade_medida, '-'), coalesce(codigo_almoxarifado::text, '-'),"
                     " coalesce(id_tipo_item_efd::text, '-'), coalesce(sequencial_linha::text, '-'),"
                     " coalesce(sequencial_grupo_icms::text, '-'), coalesce(especie_volume, '-'), lead_time, forma_compra,"
                     " classificacao_xyz, aplicacao_direta, imprime_inventario, lote_validade_compra, metodo_conversao_unidade,"
                     " utiliza_produto, obrigatorio_controle_cota) from korva_mat.familia where codigo_familia = $1"_s, {codigo});
    }
    // Looks among the basic fields first, then the product ones. Null means a plain field without
    // a lookup, such as DBEdit11, and callers must allow for it.
    static framework::CampoCodificado* codigo(TF_Familia_Detalhe& d, const char* nome)
    {
        auto* c = d.CamposBasicos->codificado(QString::fromLatin1(nome));
        return c ? c : d.CamposProduto->codificado(QString::fromLatin1(nome));
    }
    // The page is brought up first, as the form opens on TS_Geral. A coded field must also be left
    // after typing, since that is when its code is looked up and the reference stored; a plain one
    // is only typed into.
    void digita(TF_Familia_Detalhe& d, const char* nome, const QString& valor)
    {
        d.PageControl1->SetActivePage(d.TS_Informacoes);
        auto* c = codigo(d, nome);
        if (!c) {
            type(d.CamposProduto->controle(QString::fromLatin1(nome)), valor);
            return;
        }
        type(c->Edit, valor);
        leave(c->Edit);
    }

};

} // namespace

TEST_F(FamiliaTest, WithProductRegistrationTheDefaultsAreAskedInOrder)
{
    // This setting makes the defaults mandatory; without it a name alone can be saved, as a later
    // test shows.
    config(u"ativa_cad_produto_suprimento"_s, 1);
    auto* lista = abre<TF_Familia>();
    // One entry per mandatory field: the control, the value that satisfies it and the message
    // expected while it is empty. The entries must stand in the order in which the form checks
    // them.
    struct Passo {
        const char* controle;
        QString valor, mensagem;
    } passos[] = {
        {"DBEdit3", u"1"_s, u"Atenção! É Obrigatório informar a Identificação. Por favor verifique!"_s},
        {"DBEdit7", u"3"_s, u"Atenção! É Obrigatório informar a Marca. Por favor verifique!"_s},
        {"DBEdit5", u"KG"_s, u"Atenção! É Obrigatório informar a Unidade Medida. Por favor verifique!"_s},
        {"DBEdit4", u"1"_s, u"Atenção! É Obrigatório informar o Almoxarifado. Por favor verifique!"_s},
        {"DBEdit8", u"07"_s, u"Atenção! É Obrigatório informar o Tipo EFD. Por favor verifique!"_s},
        {"DBEdit9", u"20"_s, u"Atenção! É Obrigatório informar a Linha Por favor verifique!"_s},
        {"DBEdit10", u"5"_s, u"Atenção! É Obrigatório informar o Grupo ICMS. Por favor verifique!"_s},
        {"DBEdit11", u"CAIXA"_s, u"Atenção! É Obrigatório informar a Espécie Volume. Por favor verifique!"_s},
    };
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Familia_Detalhe&>(f);
        EXPECT_EQ(d.ActiveControl(), d.DBEdit2);
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TS_Geral);
        type(d.DBEdit2, u"condimentos"_s);
        // Each save must stop at the first field still empty and put the focus there; filling it
        // moves the next save on to the following entry. After eight refusals the ninth save goes
        // through.
        for (const Passo& p : passos) {
            dialogs.clear();
            click(d.B_Grava);
            ASSERT_EQ(dialogs.texts(), QStringList{p.mensagem});
            EXPECT_EQ(dialogs.calls().first().type, ui::MsgDlgType::Information);
            EXPECT_EQ(d.ActiveControl(), codigo(d, p.controle) ? codigo(d, p.controle)->Edit
                                                               : d.CamposProduto->controle(QString::fromLatin1(p.controle)));
            digita(d, p.controle, p.valor);
        }
        dialogs.clear();
        shot(&d, u"familia_detalhe"_s);
        click(d.B_Grava);
    });
    click(lista->B_Novo);
    EXPECT_EQ(familia(100), u"CONDIMENTOS:1:3:KG:1:8:32:1:CAIXA:0:PC:X:0:1:0:E:0:0"_s);
    EXPECT_EQ(errors, QStringList{});
}

// The list goes by the families' sales line codes, those without a line last
// (as the server puts empty values last in an ascending order), families of
// one line by their codes; a title click orders by that column.
TEST_F(FamiliaTest, TheListGoesByLineCodeWithFamiliesWithoutALineLast)
{
    db.exec(u"insert into korva_mat.familia (codigo_familia, nome, sequencial_linha) values"
            " (2, 'A SEM LINHA', null), (3, 'SUINOS', 32), (4, 'BOVINOS', 31)"_s);
    auto* lista = abre<TF_Familia>();
    const auto ordem = [&] {
        QStringList codigos;
        for (int r = 0; r < lista->Q_Familia.RecordCount(); ++r)
            lista->Q_Familia.withRow(r, [&] { codigos << Campo(lista->Q_Familia, "CODIGO_FAMILIA").AsString(); });
        return codigos.join(u',');
    };
    EXPECT_EQ(ordem(), u"1,4,3,2"_s);
    // Column 1 is the name: A SEM LINHA, BOVINOS, EMBALAGENS, SUINOS, hence 2,4,1,3.
    lista->DBGrid1->OnTitleClick(*lista->DBGrid1, 1);
    EXPECT_EQ(ordem(), u"2,4,1,3"_s);
}

TEST_F(FamiliaTest, ANameAloneIsEnoughOtherwiseAndCodedFieldsKeepTheirReferencesRight)
{
    auto* lista = abre<TF_Familia>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Familia_Detalhe&>(f);
        type(d.DBEdit2, u"QUIMICOS"_s);
        click(d.B_Grava);
    });
    click(lista->B_Novo);
    EXPECT_EQ(familia(100), u"QUIMICOS:-:-:-:-:-:-:-:-:0:PC:X:0:1:0:E:0:0"_s);

    // B_Altera opens the current row, so the list has to be moved to family 1 first.
    ASSERT_TRUE(lista->Q_Familia.Locate(u"CODIGO_FAMILIA"_s, 1));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Familia_Detalhe&>(f);
        EXPECT_EQ(codigo(d, "DBEdit9")->Descricao->text(), u"Bovinos"_s);
        EXPECT_EQ(codigo(d, "DBEdit8")->Edit->text(), u"07"_s);
        // An unknown line is refused and the line it had stays; an inactive warehouse is refused and cleared.
        digita(d, "DBEdit9", u"99"_s);
        digita(d, "DBEdit4", u"2"_s);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Linha não localizada!"_s, u"Almoxarifado não cadastrado ou inativo no Sistema!"_s}));
        EXPECT_EQ(codigo(d, "DBEdit9")->Edit->text(), u"10"_s);
        // The stored key is checked besides the code on screen, because restoring only one of them
        // would leave the two apart.
        EXPECT_EQ(Campo(lista->Q_Familia, "SEQUENCIAL_LINHA").AsInteger(), 31);
        EXPECT_TRUE(Campo(lista->Q_Familia, "CODIGO_ALMOXARIFADO").IsNull());
        // Another line by its code; EFD type and ICMS group emptied: their references go.
        digita(d, "DBEdit9", u"20"_s);
        // A cleared field gives up its reference when it is left, just as a typed code takes one.
        for (const char* c : {"DBEdit8", "DBEdit10"}) {
            clear(codigo(d, c)->Edit);
            leave(codigo(d, c)->Edit);
        }
        click(d.B_Grava);
    });
    click(lista->B_Altera);
    EXPECT_EQ(familia(1), u"EMBALAGENS:-:-:-:-:-:32:-:-:0:PC:X:0:1:0:E:0:0"_s);
    EXPECT_EQ(errors, QStringList{});
}

// The save hook against a stand-in endpoint: a new family and a new name are
// announced, a change of another default or a disabled resource is not; each
// failed announcement undoes the save, the log rows stay.
TEST_F(FamiliaTest, TheSaveHookAnnouncesNewFamiliesAndNewNamesAndAFailureUndoesTheSave)
{
    auto* lista = abre<TF_Familia>();
    // Opens a new or the current family, applies muda and saves. A successful save closes the form
    // and the script ends there. If the form is still visible the save failed: the row must still
    // be in edit, and the form is left with a No, or the modal run would not end.
    auto salva = [&](bool novo, const std::function<void(TF_Familia_Detalhe&)>& muda) {
        ui::ModalDriver::push([&, muda](ui::Form& f) {
            auto& d = static_cast<TF_Familia_Detalhe&>(f);
            muda(d);
            click(d.B_Grava);
            if (!d.isVisible()) return;
            EXPECT_TRUE(framework::Editando(lista->Q_Familia));
            dialogs.push(ui::mrNo);
            click(d.B_Sair);
        });
        click(novo ? lista->B_Novo : lista->B_Altera);
    };
    // Saved before any resource exists, so nothing is sent; it takes code 100, which makes the
    // next family 101.
    salva(true, [&](TF_Familia_Detalhe& d) { type(d.DBEdit2, u"SEM RECURSO"_s); });
    EXPECT_EQ(enviados(), QStringList{});

    recurso(server.url());
    salva(true, [&](TF_Familia_Detalhe& d) { type(d.DBEdit2, u"SAL"_s); });
    ASSERT_TRUE(lista->Q_Familia.Locate(u"CODIGO_FAMILIA"_s, 101));
    salva(false, [&](TF_Familia_Detalhe& d) { digita(d, "DBEdit4", u"1"_s); }); // the warehouse only
    salva(false, [&](TF_Familia_Detalhe& d) { type(d.DBEdit2, u"SAL GROSSO"_s); });
    // Three saves, two requests: the change of warehouse sent none, though the line below shows
    // that it was stored.
    EXPECT_EQ(enviados(), (QStringList{u"POST insert"_s, u"POST update"_s}));
    EXPECT_EQ(familia(101).section(u':', 0, 4), u"SAL GROSSO:-:-:-:1"_s);
    EXPECT_EQ(errors, QStringList{});

    StandInReply lenta;
    lenta.delayMs = 3000;
    // The four ways to fail are an error status inside a 200 reply, an HTTP 403, a reply slower
    // than the 1500 ms limit and a refused connection. The last one overwrites the stored url, so
    // it has to stay at the end.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
    } casos[] = {
        {"error reply", [&] { server.push(StandInReply::json(200, R"({"status":"Erro","message":"Família já existe"})")); }},
        {"403", [&] { server.push(StandInReply::json(403, R"({"message":"sem acesso"})")); }},
        {"time-out", [&] { server.push(lenta); }},
        {"refused", [&] { db.exec(u"update korva_mat.integracao_api set url = '%1'"_s.arg(StandInServer::refusedUrl())); }},
    };
    for (const Caso& c : casos) {
        errors.clear();
        c.prepara();
        const int antes = logs();
        ASSERT_TRUE(lista->Q_Familia.Locate(u"CODIGO_FAMILIA"_s, 101));
        // The same new name serves every case, because each failed save puts SAL GROSSO back and
        // SAL FINO is a change again.
        salva(false, [&](TF_Familia_Detalhe& d) { type(d.DBEdit2, u"SAL FINO"_s); });
        ASSERT_FALSE(errors.isEmpty()) << c.nome;
        EXPECT_TRUE(errors.first().startsWith(u"Erro ao comunicar com o WebHooks \r"_s)) << errors.first().toStdString();
        EXPECT_EQ(familia(101).section(u':', 0, 0), u"SAL GROSSO"_s) << c.nome;
        // Log rows must outlive the undone save; the count may grow but not fall.
        EXPECT_GE(logs(), antes) << c.nome;
    }
    errors.clear();
}
