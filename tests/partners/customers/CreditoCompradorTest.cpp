// The credit roads as a plain buyer walks them, with and without the request
// right: what a screen offers the database accepts, what the database refuses
// the screen does not offer, nothing typed before is lost, and a refusal that
// still comes is told in Portuguese and undoes only the dialog's own save.
#include "partners/customers/SolicitaAlteracaoLimiteCredito.h"

#include "tests/partners/customers/CompradorCreditoFixture.h"

#include <QPlainTextEdit>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

class CreditoCompradorTest : public CompradorCreditoFixture {
protected:
    void abreCliente(std::function<void(TF_Entidade2_Cliente&)> script)
    {
        abrePapel(Papel::Cliente, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Cliente&>(f)); });
    }
    void digita(TF_Entidade2_Cliente& f, const char* nome, const QString& valor)
    {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        ASSERT_TRUE(w) << nome;
        f.PageControl1->FocusControl(w);
        type(w, valor);
        leave(w);
    }
    // A new legal person saved by the buyer as a customer; `script` runs in its form.
    qint64 novoCliente(std::function<void(TF_Entidade2_Cliente&)> script)
    {
        hub();
        pessoaJuridica();
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        abreCliente(std::move(script));
        return id;
    }
    // The customer's requests, newest first, as "situation:value:reason:observation".
    QString pedidos()
    {
        return linha(u"select string_agg(concat_ws(':', situacao, valor_solicitado, motivo, observacao), ','"
                     " order by id_limite_solicitacao desc) from korva_fin.limite_solicitacao"_s);
    }
    static void trocaTexto(QWidget* w, const QString& texto)
    {
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        type(w, texto);
    }
    // Approved, refused and under evaluation: none of them pending, so a new one may be asked.
    void pedidosAnalisados()
    {
        db.exec(u"insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, usuario, valor_solicitado,"
                " motivo, situacao, valor_aprovado, usuario_aprovacao) select v.id, c.codigo_cliente, localtimestamp(0), '%1',"
                " v.valor, v.motivo, v.situacao, v.aprovado, v.analista from korva_fin.cliente c,"
                " (values (10, 2000, 'SAFRA', 'A', 1800, 'ANALISTA'), (11, 3000, 'AMPLIAÇÃO', 'E', null, null),"
                "         (12, 4000, 'NOVA LOJA', 'C', null, 'ANALISTA')) v(id, valor, motivo, situacao, aprovado, analista);"
                "update korva_fin.cliente set limite_credito = 1800;"
                "select setval('korva_fin.sq_limite_solicitacao', 20)"_s.arg(usuario()));
    }
    void caminhos(bool direito);
};

void CreditoCompradorTest::caminhos(bool direito)
{
    entraComprador(direito);
    // The initial limit: typable only with the right, and then filed as a request.
    const qint64 id = novoCliente([&](TF_Entidade2_Cliente& f) {
        EXPECT_TRUE(f.panLimiteCredito->isVisible());
        EXPECT_EQ(f.DBE_LimiteCliente->isEnabled(), direito);
        digita(f, "DBESITUACAO", u"1"_s);
        digita(f, "DBEdit20", u"60"_s);
        if (direito) digita(f, "DBE_LimiteCliente", u"1000"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(pedidos(), direito ? u"P:1000.00:LIMITE DE CRÉDITO INICIAL"_s : QString());
    EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente where id_entidade = $1"_s, {id}), u"1"_s);

    db.exec(u"delete from korva_fin.limite_solicitacao"_s);
    pedidosAnalisados();
    hub_->PreparaDetalhe(id, false);
    abreCliente([&](TF_Entidade2_Cliente& f) {
        EXPECT_EQ(f.B_SolicitarCredito->isEnabled(), direito);
        f.PageControl1->SetActivePage(f.TbSCredito);
        EXPECT_EQ(f.Solicitacoes->Adiciona->isEnabled(), direito);
        EXPECT_EQ(f.Solicitacoes->Adiciona1->isEnabled(), direito);
        // "Modifica" on the approved request: its observation, with or without the right.
        ASSERT_TRUE(f.Q_Limite.Locate(u"ID_LIMITE_SOLICITACAO"_s, 10));
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            EXPECT_FALSE(d.findChild<QWidget*>(u"DBEdit3"_s)->isEnabled());
            trocaTexto(d.findChild<QWidget*>(u"DBMemo1"_s), u"cliente pontual"_s);
            click(static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d).B_Grava);
            EXPECT_FALSE(d.isVisible());
        });
        click(f.Solicitacoes->Modifica);
        EXPECT_EQ(errors, QStringList{});
        if (direito) {
            ui::ModalDriver::push([&](ui::Form& d) {
                QApplication::setActiveWindow(&d);
                type(d.findChild<QWidget*>(u"DBEdit3"_s), u"5000"_s);
                type(d.findChild<QWidget*>(u"DBMemo1"_s), u"segunda loja"_s);
                click(static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d).B_Grava);
                EXPECT_FALSE(d.isVisible());
            });
            click(f.Solicitacoes->Adiciona);
            EXPECT_EQ(errors, QStringList{});
            EXPECT_FALSE(f.Solicitacoes->Adiciona->isEnabled());
        }
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(pedidos(), (direito ? u"P:5000.00:segunda loja,"_s : QString()) +
                             u"C:4000.00:NOVA LOJA,E:3000.00:AMPLIAÇÃO,A:2000.00:SAFRA:cliente pontual"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_fin.limite_solicitacao where usuario <> $1"_s, {usuario()}), u"0"_s);

    // "Solicitar Crédito" and the request list: the refused and the evaluated
    // request take a new value and reason and keep their situation.
    if (!direito) {
        // The request list says why and closes itself.
        dialogs.clear();
        auto* lista = ui::Form::Create<TF_Solicita_Alteracao_Limite_Credito>();
        ui::FreeAtExit libera(lista);
        lista->Show();
        QTRY_VERIFY(!lista->isVisible());
        EXPECT_EQ(dialogs.texts(),
                  QStringList{u"Atenção! Usuário concectado não possui permissão para Solicitar Crédito! Por favor, verifique em "
                              "Parâmetros de Vendas, abas Crédito e Cobrança, Análise de Crédito."_s});
        return;
    }
    db.exec(u"update korva_fin.limite_solicitacao set data = timestamp '2026-03-11 10:00' where situacao <> 'P';"
            "delete from korva_fin.limite_solicitacao where situacao = 'P'"_s);
    ui::ModalDriver::push([&](ui::Form& fm) {
        auto& d = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(fm);
        type(d.DBE_LimiteSolicitado, u"6000"_s);
        type(d.DBM_Motivo, u"exportação"_s);
        click(d.B_Grava);
    });
    SolicitaCreditoCliente(linha(u"select codigo_cliente from korva_fin.cliente where id_entidade = $1"_s, {id}).toLongLong());
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', situacao, valor_solicitado, motivo, origem) from korva_fin.limite_solicitacao"
                    " where id_limite_solicitacao > 12"_s),
              u"P:6000.00:exportação:ES"_s);
    auto* lista = abre<TF_Solicita_Alteracao_Limite_Credito>();
    for (auto [campo, valor] : {std::pair{lista->edtDataInicial, u"11/03/2026"_s}, {lista->edtDataFinal, u"11/03/2026"_s}}) {
        type(campo, valor);
        leave(campo);
    }
    lista->B_Localiza->Click();
    for (const int pedido : {11, 12}) {
        SCOPED_TRACE(pedido);
        ASSERT_TRUE(lista->MainTableQuery.Locate(u"ID_LIMITE_SOLICITACAO"_s, pedido));
        ui::ModalDriver::push([&](ui::Form& fm) {
            auto& d = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(fm);
            EXPECT_TRUE(d.DBE_LimiteSolicitado->isEnabled());
            EXPECT_TRUE(d.B_Grava->isEnabled());
            trocaTexto(d.DBE_LimiteSolicitado, u"3500"_s);
            trocaTexto(d.DBM_Motivo, u"revista"_s);
            click(d.B_Grava);
        });
        lista->B_Altera->Click();
        EXPECT_EQ(errors, QStringList{});
    }
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', id_limite_solicitacao, situacao, valor_solicitado, motivo), ','"
                    " order by 1) from korva_fin.limite_solicitacao where id_limite_solicitacao between 11 and 12"_s),
              u"11:E:3500.00:revista,12:C:3500.00:revista"_s);
}

} // namespace

TEST_F(CreditoCompradorTest, WithTheRequestRightEveryRoadIsOfferedAndStored) { caminhos(true); }

TEST_F(CreditoCompradorTest, WithoutTheRequestRightNoRoadOffersARequestAndTheObservationStillChanges) { caminhos(false); }

// The right taken away while the form is open: the request the dialog saves is
// refused in the database's words, the customer and partner written before it
// stay, the request is written by the next save once the right is back, and
// the partner is then saved whole.
TEST_F(CreditoCompradorTest, ARefusedRequestUndoesOnlyItselfAndThePartnerIsSavedWhole)
{
    entraComprador(true);
    const qint64 id = novoCliente([&](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        digita(f, "DBEdit20", u"60"_s);
        digita(f, "dbeContato", u"maria"_s);
        f.PageControl1->SetActivePage(f.TbSCredito);
        ASSERT_TRUE(f.Solicitacoes->Adiciona->isEnabled());
        db.exec(u"update korva_ven.permissao_analise_credito set solicitar_credito = 0"_s);
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto& s = static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d);
            type(d.findChild<QWidget*>(u"DBEdit3"_s), u"5000"_s);
            type(d.findChild<QWidget*>(u"DBMemo1"_s), u"primeira compra"_s);
            click(s.B_Grava);
            EXPECT_EQ(errors, QStringList{u"O usuário %1 não possui permissão para solicitar crédito na empresa 1."_s.arg(usuario())});
            EXPECT_TRUE(d.isVisible());
            // Nothing typed is lost.
            EXPECT_EQ(static_cast<QPlainTextEdit*>(d.findChild<QWidget*>(u"DBMemo1"_s))->toPlainText(), u"primeira compra"_s);
            // The right given back: the same request is written by the next save.
            errors.clear();
            db.exec(u"update korva_ven.permissao_analise_credito set solicitar_credito = 1"_s);
            click(s.B_Grava);
            EXPECT_EQ(errors, QStringList{});
            EXPECT_FALSE(d.isVisible());
        });
        click(f.Solicitacoes->Adiciona);
        digita(f, "dbeCargoContato", u"gerente"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // Stored and committed: another session reads them.
    EXPECT_EQ(linha(u"select concat_ws(':', e.nome, c.contato, c.cargo_contato,"
                    " (select count(*) from korva_ven.relacionamento_entidade r where r.id_entidade = e.id_entidade),"
                    " (select count(*) from korva_fin.limite_solicitacao))"
                    " from korva_ven.entidade e join korva_fin.cliente c on c.id_entidade = e.id_entidade where e.id_entidade = $1"_s,
                    {id}),
              u"FRIGORÍFICO PANTANAL LTDA:MARIA:GERENTE:1:1"_s);
    EXPECT_EQ(linha(u"select concat_ws(':', situacao, valor_solicitado, observacao) from korva_fin.limite_solicitacao"_s),
              u"P:5000.00:primeira compra"_s);
}

// Letters in "Limite Solicitado": "Sair" asks whether to discard instead of
// repeating the error, "Cancel" keeps everything typed, "No" discards it.
TEST_F(CreditoCompradorTest, LeavingARequestWithABadValueOffersToDiscardItAndKeepsTheTypedText)
{
    entraComprador(true);
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome) values (90, 500, 'AGRO');"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, cgc, tipo_pessoa)"
            " values (500, 90, 'AGRO LTDA', '11.222.333/0001-81', 'J')"_s);
    auto* lista = abre<TF_Solicita_Alteracao_Limite_Credito>();
    ui::ModalDriver::push([&](ui::Form& fm) {
        auto& d = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(fm);
        QApplication::setActiveWindow(&d);
        type(d.DBE_Codigo, u"500"_s);
        leave(d.DBE_Codigo);
        type(d.DBM_Motivo, u"safra de inverno"_s);
        leave(d.DBM_Motivo);
        type(d.DBE_LimiteSolicitado, u"abc"_s);
        dialogs.clear();
        dialogs.push(ui::mrCancel);
        click(d.B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Dados alterados. Deseja gravar o registro?"_s});
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.DBE_LimiteSolicitado->text(), u"abc"_s);
        EXPECT_EQ(d.DBM_Motivo->toPlainText(), u"safra de inverno"_s);
        // "Yes": the save stops at the value, with its word, and the dialog stays.
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(d.B_Sair);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(u"Limite Solicitado"_s)) << errors.first().toStdString();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.DBM_Motivo->toPlainText(), u"safra de inverno"_s);
        errors.clear();
        dialogs.clear();
        dialogs.push(ui::mrNo);
        click(d.B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Dados alterados. Deseja gravar o registro?"_s});
        EXPECT_FALSE(d.isVisible());
    });
    click(lista->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_fin.limite_solicitacao"_s), u"0"_s);
}
