// What suppliers keep about the customer ("Informações"), through the tab's
// buttons and its dialog: the rows written at once, the value checked
// against a restricted type, only the value changed by "Modifica".
#include "platform/db/Connection.h"

#include "tests/partners/customers/ClienteRegistrosFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

class ClienteInformacaoTest : public ClienteRegistrosFixture {
protected:
    void SetUp() override
    {
        ClienteRegistrosFixture::SetUp();
        db.exec(u"update korva.config_korva set cliente_fornecedor = '1';"
                "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social) values (71, 'Sal do Norte'), (72, 'Embalagens Sul');"
                "insert into korva_fin.tipo_informacao (id_tipo_informacao, descricao, restricao_valor) values"
                " (1, 'CONCEITO', 1), (2, 'OBSERVAÇÃO', 0);"
                "insert into korva_fin.tipo_informacao_valor values (1, 'A', 'Ótimo'), (1, 'B', 'Bom')"_s);
    }
    struct Info {
        QString fornecedor, tipo, valor;
    };
    // "Adiciona" (or "Modifica") with the dialog filled and saved; a dialog left open goes with "No".
    // The errors shown, in order.
    QStringList informa(InformacoesCliente& t, const Info& i, bool novo = true)
    {
        errors.clear();
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = static_cast<TF_Entidade2_Cliente_Informacao&>(fd);
            QApplication::setActiveWindow(&d);
            EXPECT_EQ(d.windowTitle(), u"Cliente Informações"_s);
            // Supplier and type only for a new row.
            for (const char* n : {"DBEdit1", "DBEdit2"}) EXPECT_EQ(d.Campos->controle(QString::fromLatin1(n))->isEnabled(), novo) << n;
            if (novo) {
                preenche(&d, "DBEdit1", i.fornecedor);
                preenche(&d, "DBEdit2", i.tipo);
            }
            preenche(&d, "DBEdit3", i.valor);
            screenshot(&d, "cliente-informacao");
            click(d.B_Grava);
            if (d.isVisible()) {
                dialogs.push(ui::IDNO);
                click(d.B_Sair);
            }
        });
        click(novo ? t.Informacoes->Adiciona : t.Informacoes->Modifica);
        const QStringList e = errors;
        errors.clear();
        return e;
    }
    QString infos()
    {
        return linha(u"select coalesce(string_agg(concat_ws('/', codigo_fornecedor, id_tipo_informacao, valor), ' '"
                     " order by id_cliente_fornecedor), '-') from korva_fin.cliente_fornecedor"_s);
    }
    static QString grade(ui::DBGrid* g)
    {
        QStringList linhas;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QStringList c;
            for (int k = 0; k < g->model()->columnCount(); ++k) c << g->model()->index(r, k).data().toString();
            linhas << c.join(u'|');
        }
        return linhas.join(u' ');
    }
};

} // namespace

TEST_F(ClienteInformacaoTest, ValuesAreWrittenAtOnceCheckedAgainstARestrictedTypeAndFollowTheSupplier)
{
    const QString erro = u"Valor inválido para este tipo de informação !"_s;
    auto outra = db.connect();
    cliente([&](TF_Entidade2_Cliente& f) {
        InformacoesCliente& t = *f.Contatos->Informacoes;
        ASSERT_TRUE(f.PageControl1->TabVisible(t.tsInformacoes));
        f.PageControl1->SetActivePage(t.tsInformacoes);
        // A value outside the restricted type's list: refused when left and again at the post.
        EXPECT_EQ(informa(t, {u"71"_s, u"1"_s, u"C"_s}), (QStringList{erro, erro}));
        EXPECT_EQ(infos(), u"-"_s);
        EXPECT_EQ(informa(t, {u"71"_s, u"1"_s, u"A"_s}), QStringList{});
        // Written and committed: seen from another connection.
        EXPECT_EQ(outra->scalar(u"select concat_ws('/', codigo_fornecedor, id_tipo_informacao, valor, codigo_cliente > 0)"
                                " from korva_fin.cliente_fornecedor"_s)
                      .toString(),
                  u"71/1/A/t"_s);
        // Any value for an unrestricted type; a second supplier.
        EXPECT_EQ(informa(t, {u"71"_s, u"2"_s, u"paga em dia"_s}), QStringList{});
        EXPECT_EQ(informa(t, {u"72"_s, u"1"_s, u"B"_s}), QStringList{});
        EXPECT_EQ(grade(t.DBGrid11), u"71|Sal do Norte 72|Embalagens Sul"_s);
        EXPECT_EQ(grade(t.DBGrid12), u"CONCEITO|A|Ótimo OBSERVAÇÃO|paga em dia|"_s);
        // The information follows the supplier selected.
        t.DBGrid11->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(t.DBGrid11, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(grade(t.DBGrid12), u"CONCEITO|B|Bom"_s);
        screenshot(&f, "cliente-informacoes");

        // "Modifica": only the value (the dialog's one field), still checked.
        EXPECT_EQ(informa(t, {{}, {}, u"Z"_s}, false), QStringList{erro});
        EXPECT_EQ(informa(t, {{}, {}, u"A"_s}, false), QStringList{});
        EXPECT_EQ(infos(), u"71/1/A 71/2/paga em dia 72/1/A"_s);

        // The post's own check: the value typed before its type, the supplier's edit left last.
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = static_cast<TF_Entidade2_Cliente_Informacao&>(fd);
            preenche(&d, "DBEdit1", u"71"_s);
            preenche(&d, "DBEdit3", u"Q"_s);
            QWidget* tipo = d.Campos->controle(u"DBEdit2"_s);
            type(tipo, u"1"_s);
            d.Campos->controle(u"DBEdit1"_s)->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(errors, QStringList{});
            click(d.B_Grava);
            EXPECT_TRUE(d.isVisible());
            dialogs.push(ui::IDNO);
            click(d.B_Sair);
        });
        errors.clear();
        click(t.Informacoes->Adiciona);
        EXPECT_EQ(errors, QStringList{erro});
        errors.clear();
        EXPECT_EQ(infos(), u"71/1/A 71/2/paga em dia 72/1/A"_s);

        // "Exclui": asked, deleted and committed; the supplier without rows leaves the list.
        ASSERT_EQ(Campo(t.Q_Entidade2_Fornecedor, "CODIGO_FORNECEDOR").AsInteger(), 71);
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(t.Informacoes->Exclui);
        dialogs.push(ui::mrYes);
        click(t.Informacoes->Exclui);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja excluir registro?"_s, u"Deseja excluir registro?"_s}));
        EXPECT_EQ(outra->scalar(u"select string_agg(concat_ws('/', codigo_fornecedor, valor), ' ') from korva_fin.cliente_fornecedor"_s)
                      .toString(),
                  u"72/A"_s);
        EXPECT_EQ(grade(t.DBGrid11), u"72|Embalagens Sul"_s);
        EXPECT_EQ(grade(t.DBGrid12), u"CONCEITO|A|Ótimo"_s);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClienteInformacaoTest, TheTabShowsOnlyWhenTheInstallationKeepsSupplierInformation)
{
    db.exec(u"update korva.config_korva set cliente_fornecedor = '0'"_s);
    cliente([](TF_Entidade2_Cliente& f) { EXPECT_FALSE(f.PageControl1->TabVisible(f.Contatos->Informacoes->tsInformacoes)); });
}
