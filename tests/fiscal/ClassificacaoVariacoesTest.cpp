// The child lists of a classification through the detail form's buttons and
// their record dialogs: type, save, answer, then read the stored rows.
#include "fiscal/ClassificacaoFiscal.h"
#include "fiscal/ClassificacaoFiscalVariacoes.h"
#include "framework/Tela.h"
#include "tests/fiscal/NcmFixture.h"

using namespace korva;
using namespace korva::fiscal;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Compared with the whole recorded message list, so the IPI dialog and the consumer PIS/COFINS
// dialog must both use exactly this wording when a CFOP repeats.
const QString kCfopRepetido = u"ATENÇÃO: CFOP já Cadastrado. Por favor Verifique"_s;

// Dialogs here are modal, so the tests are written inside out: detalhe and dialogo queue the steps
// for a form first, and the click that opens the form then runs them. Steps nest the same way, a
// record dialog's inside those of the detail form. The answers queued in `dialogs` and the texts
// recorded there are shared by all levels, which is why tests clear it before expecting an exact
// list.
class ClassificacaoVariacoesTest : public NcmFixture {
protected:
    void SetUp() override
    {
        NcmFixture::SetUp();
        // Three clients with codes 1 to 3. The tests rely on these being the whole set: 99 is an
        // unknown client, and with client 2 taken a search has to offer exactly 1 and 3.
        db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values"
                " (701, 701, 'Açougue Central', 1), (702, 702, 'Mercado Norte', 1), (703, 703, 'Casa de Carnes', 1);"
                "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social) values"
                " (1, 701, 'Açougue Central'), (2, 702, 'Mercado Norte'), (3, 703, 'Casa de Carnes')"_s);
    }
    // Enters a code as a user would, by typing and then leaving the field. Leaving is what sets
    // off the lookup, so callers can check its message, the filled description or the focus
    // straight afterwards, without saving.
    static void digita(framework::CampoCodificado* c, const QString& texto)
    {
        // A search dialog closed just before leaves no window active offscreen.
        QApplication::setActiveWindow(c->Edit->window());
        if (texto.isEmpty()) clear(c->Edit);
        else type(c->Edit, texto);
        leave(c->Edit);
    }
    // Opens the detail form on the list's current row (or a new one), runs `passos`, closes it without saving.
    void detalhe(TF_Classificacao_Fiscal* lista, bool novo, const std::function<void(TF_Classificacao_Fiscal_Detalhe&)>& passos)
    {
        // Queued before the click below, since that click opens the form and comes back after it
        // has closed. Code after detalhe can therefore read what was finally stored.
        ui::ModalDriver::push([&, passos](ui::Form& f) {
            auto& d = static_cast<TF_Classificacao_Fiscal_Detalhe&>(f);
            passos(d);
            // The steps may have closed the form themselves. Queuing a No in that case would leave
            // an answer behind for some later question to pick up.
            if (!d.isVisible()) return;
            dialogs.push(ui::mrNo);
            click(d.B_Sair);
        });
        click(novo ? lista->B_Novo : lista->B_Altera);
    }
    // The next record dialog of type T: `passos`, then closed without saving when still open.
    template <class T>
    void dialogo(const std::function<void(T&)>& passos)
    {
        // `passos` must be captured by value. dialogo returns before the click that opens the
        // dialog, and the std::function it received is a temporary built from the caller's lambda,
        // so a captured reference would dangle by then.
        ui::ModalDriver::push([this, passos](ui::Form& f) {
            // A reference dynamic_cast throws std::bad_cast if the form that opens is not a T, so
            // a wrong dialog fails here instead of being driven through the wrong type.
            auto& t = dynamic_cast<T&>(f);
            passos(t);
            if (!t.isVisible()) return;
            // A dialog whose save was refused is still open at this point. Answering No drops the
            // pending row, so a refused record does not linger in the list.
            dialogs.push(ui::mrNo);
            click(t.B_Sair);
        });
    }
    // Reads a single value, so queries fold the columns, and where needed the rows, into one
    // string. They wrap nullable columns in coalesce(..., '-') because concat_ws skips nulls,
    // which would shift the later parts unnoticed.
    QString linhas(const QString& sql) { return db.scalar(sql).toString(); }
};

TEST_F(ClassificacaoVariacoesTest, IpiExceptionsStoreTheNewClassificationFirstAndOneCfopEach)
{
    // The same CFOP in another classification does not count.
    classificacao(2, u"84139190"_s);
    // Same CFOP 5101 as the one typed below, but under classification 2. Its null situation and
    // observation come out as the two dashes in the final string.
    db.exec(u"insert into korva_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal,"
            " codigo_natureza_operacao, tipo_tributacao_ipi, aliquota_ipi) values (900, 2, 5101, 1, 5)"_s);
    auto* lista = abre<TF_Classificacao_Fiscal>();
    detalhe(lista, true, [&](TF_Classificacao_Fiscal_Detalhe& d) {
        type(d.DBEdit_Classificacao, u"10"_s);
        type(d.DBEdit_NCM, u"02101100"_s);
        type(d.CamposTopo->controle(u"DBMemo1"_s), u"Carnes salgadas"_s);
        dialogo<TF_Classificacao_Fiscal_Detalhe_IPI_CFOP>([&](auto& e) {
            // The classification was typed but not saved by hand. It must already be in the table
            // when the child dialog opens, because the exception row refers to its key.
            EXPECT_EQ(db.scalar(u"select count(*) from korva_fis.classificacao_fiscal where codigo_classificacao = 10"_s).toInt(), 1);
            EXPECT_EQ(e.ActiveControl(), e.CFOP->Edit);
            digita(e.CFOP, u"9999"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Natureza de Operação não encontrada !"_s});
            EXPECT_EQ(e.ActiveControl(), e.CFOP->Edit);
            digita(e.CFOP, u"5101"_s);
            // The dialog edits the detail form's own query, so the description found for the CFOP
            // is visible in d.Q_IPI_CFOP before anything is saved.
            EXPECT_EQ(Campo(d.Q_IPI_CFOP, "DESCRICAO_CFOP").AsString(), u"Venda de produção"_s);
            // A situation without a type leaves the choice to the buyer; "Isento" zeroes and hides the rate.
            digita(e.Situacao, u"99"_s);
            clickOption(e.RG_TipoTributacao, 0);
            EXPECT_FALSE(e.DBEdit_Aliquota->isHidden());
            // A non-zero rate is typed first so that choosing the second option has something to
            // reset: 7,5 must end up as 0.00 in the stored row.
            type(e.DBEdit_Aliquota, u"7,5"_s);
            clickOption(e.RG_TipoTributacao, 1);
            EXPECT_TRUE(e.DBEdit_Aliquota->isHidden());
            type(e.Campos->controle(u"DBMemo_Observacao"_s), u"Isenção na exportação"_s);
            click(e.B_Grava);
            EXPECT_FALSE(e.isVisible());
        });
        click(d.Lista_IPI_CFOP->Adiciona);
        EXPECT_EQ(Campo(d.Q_IPI_CFOP, "DESCRICAO_TIPO_TRIBUTACAO_IPI").AsString(), u"(2) Isento"_s);
        // The grid's last column shows the observation just saved.
        auto* grade = d.DBGrid_IPI_CFOP;
        EXPECT_EQ(grade->model()->index(0, grade->model()->columnCount() - 1).data().toString(), u"Isenção na exportação"_s);
        // A second row with the CFOP is refused: nothing written, the dialog keeps what was typed.
        dialogs.clear();
        dialogo<TF_Classificacao_Fiscal_Detalhe_IPI_CFOP>([&](auto& e) {
            digita(e.CFOP, u"5101"_s);
            digita(e.Situacao, u"50"_s);
            // Situation 50 fixes the type, so the choice is locked, in contrast to 99 above, which
            // left it open.
            EXPECT_FALSE(e.RG_TipoTributacao->isEnabled());
            click(e.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{kCfopRepetido});
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(e.CFOP->Edit->text(), u"5101"_s);
        });
        click(d.Lista_IPI_CFOP->Adiciona);
        // The refused record was still pending when the dialog returned. A count of 1 shows that
        // closing with No removed it from the list as well.
        EXPECT_EQ(d.Q_IPI_CFOP.RecordCount(), 1);
    });
    // One string covers both classifications in code order. The second option of the group is
    // stored as type 2, with rate 0.00, although 7,5 had been typed.
    EXPECT_EQ(linhas(u"select string_agg(concat_ws(':', c.codigo_classificacao, x.codigo_natureza_operacao::int, x.tipo_tributacao_ipi,"
                     " x.aliquota_ipi, coalesce(x.codigo_situacao_ipi, '-'), coalesce(x.observacao, '-')), ' ' order by c.codigo_classificacao)"
                     " from korva_fis.classificacao_fiscal_cfop x join korva_fis.classificacao_fiscal c using (id_classificacao_fiscal)"_s),
              u"2:5101:1:5.00:-:- 10:5101:2:0.00:99:Isenção na exportação"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClassificacaoVariacoesTest, PisCofinsExceptionsFollowTheCfopsOperationAndTheirNature)
{
    classificacao(1, u"02101100"_s);
    auto* lista = abre<TF_Classificacao_Fiscal>();
    detalhe(lista, false, [&](TF_Classificacao_Fiscal_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TS_PisCofins);
        dialogo<TF_ClassificacaoFiscalDetalhePISCOFINSCFOP>([&](auto& e) {
            // An incoming CFOP offers incoming situations only.
            digita(e.CFOP, u"1101"_s);
            QStringList oferecidas;
            // Queues the choice of code 70 in the search window and collects the codes offered
            // there. It has to come before the click on the button that opens the search.
            escolhe(u"Código"_s, u"70"_s, &oferecidas);
            click(e.Situacao->Botao);
            EXPECT_EQ(oferecidas, (QStringList{u"50"_s, u"70"_s}));
            EXPECT_FALSE(e.DBEdit_AliquotaPis->isEnabled());
            EXPECT_FALSE(e.Natureza->Edit->isEnabled());
            // An outgoing situation does not belong to it.
            digita(e.Situacao, u"07"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Situação Tributária não cadastrada!"_s});
            // The same situation 07 that was just refused for 1101 is accepted once the CFOP is
            // 5101, so the check must use the current CFOP and not the one first typed.
            digita(e.CFOP, u"5101"_s);
            digita(e.Situacao, u"07"_s);
            EXPECT_TRUE(e.Natureza->Edit->isEnabled());
            dialogs.clear();
            click(e.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{kMensagemErroNaturezaReceita});
            // The refusal has to come before any write: the table is still empty and the dialog
            // keeps the situation, so adding the nature is enough to save.
            EXPECT_EQ(db.scalar(u"select count(*) from korva_fis.classificacao_fiscal_pc"_s).toInt(), 0);
            EXPECT_EQ(e.Situacao->Edit->text(), u"07"_s);
            digita(e.Natureza, u"201"_s);
            click(e.B_Grava);
            EXPECT_FALSE(e.isVisible());
        });
        click(d.Lista_PC_CFOP->Adiciona);
        EXPECT_EQ(Campo(d.Q_PC_CFOP, "CONCAT_SITUACAO").AsString(), u"07 - Isenta"_s);
        EXPECT_EQ(Campo(d.Q_PC_CFOP, "CONCAT_NATUREZA_RECEITA_PC").AsString(), u"201 - Exportação"_s);
        // The consumer list is a list of its own: the same CFOP goes in; twice it does not.
        d.PageControl2->SetActivePage(d.TS_Fisica);
        // The same input is entered twice. The first pass saves although 5101 is already in the
        // other list; the second is refused and dialogo closes it.
        for (bool primeira : {true, false}) {
            dialogs.clear();
            dialogo<TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica>([&, primeira](auto& e) {
                EXPECT_EQ(e.windowTitle(), u"Variações PIS/COFINS por CFOP da Classificação Fiscal - Consumidor Final/Pessoa Fisica"_s);
                digita(e.CFOP, u"5101"_s);
                digita(e.Situacao, u"01"_s);
                EXPECT_FALSE(e.Natureza->Edit->isEnabled());
                type(e.DBEdit_AliquotaPis, u"1,65"_s);
                click(e.B_Grava);
                EXPECT_EQ(dialogs.texts(), primeira ? QStringList{} : QStringList{kCfopRepetido});
            });
            click(d.Lista_PC_CFOP_Fisica->Adiciona);
        }
        // A delete the database refuses says so and the row stays.
        db.exec(u"create function pg_temp.mantem() returns trigger language plpgsql as $$ begin raise exception 'em uso'; end $$;"
                "create trigger mantem before delete on korva_fis.classificacao_fiscal_pc for each row execute function pg_temp.mantem()"_s);
        d.PageControl2->SetActivePage(d.TS_Juridica);
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(d.Lista_PC_CFOP->Exclui);
        // Text 0 is the confirmation answered with Yes, so the failure message is the second one.
        // value(1) gives an empty string if it is missing, which fails the comparison without an
        // out-of-range access.
        EXPECT_EQ(dialogs.texts().value(1), u"Problema ao excluir o registro"_s);
        EXPECT_EQ(d.Q_PC_CFOP.RecordCount(), 1);
    });
    // The last part is the nature's key, 2, not the code 201 that was typed. The row being there
    // at all also confirms that the refused delete left the table alone.
    EXPECT_EQ(linhas(u"select concat_ws(':', codigo_natureza_operacao::int, codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins,"
                     " coalesce(id_natureza_receita_pis_cofins::text, '-')) from korva_fis.classificacao_fiscal_pc"_s),
              u"5101:07:0.0000:0.0000:2"_s);
    EXPECT_EQ(linhas(u"select concat_ws(':', codigo_natureza_operacao::int, codigo_situacao_pis_cofins, aliquota_pis,"
                     " coalesce(id_natureza_receita_pis_cofins::text, '-')) from korva_fis.classificacao_fiscal_pc_fisica"_s),
              u"5101:01:1.6500:-"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClassificacaoVariacoesTest, AClientVariationIsCheckedInOrderAndOneClientHasOne)
{
    classificacao(1, u"02101100"_s);
    // Client 2 starts with a variation, which gives the duplicate check something to find and the
    // refused saves a known state to compare with.
    db.exec(u"insert into korva_fis.classificacao_fiscal_cliente (id_cf_cliente, id_classificacao_fiscal, codigo_cliente,"
            " codigo_situacao_pis_cofins) values (nextval('korva_fis.sq_cf_cliente'), 1, 2, '01')"_s);
    const auto variacoes = [&] {
        return linhas(u"select coalesce(string_agg(concat_ws(':', codigo_cliente, codigo_situacao_pis_cofins, aliquota_pis,"
                      " coalesce(id_natureza_receita_pis_cofins::text, '-')), ' ' order by codigo_cliente), '-')"
                      " from korva_fis.classificacao_fiscal_cliente"_s);
    };
    auto* lista = abre<TF_Classificacao_Fiscal>();
    detalhe(lista, false, [&](TF_Classificacao_Fiscal_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TS_PisCofins);
        d.PageControl2->SetActivePage(d.TS_Clientes);
        dialogo<TF_ClassificacaoFiscalDetalheCliente>([&](auto& e) {
            // The steps share one open dialog and build on each other: each fills just enough to
            // get past the previous refusal and meet the next. Reordering them changes which
            // message appears.
            struct Passo {
                const char* nome;
                std::function<void()> faz;
                QString mensagem; // empty: saved
            } passos[] = {
                {"no client", [] {}, u"ATENÇÃO: É necessário informar o campo Cliente! Por favor verifique."_s},
                {"no situation", [&] { digita(e.Cliente, u"1"_s); }, u"ATENÇÃO: É necessário informar o campo Situacao Tributária! Por favor verifique."_s},
                {"exempt needs a nature", [&] { digita(e.Situacao, u"07"_s); },
                 u"ATENÇÃO: É necessário informar o campo Natureza Receita Não Tributada! Por favor verifique."_s},
                {"a client that has one", [&] {
                     digita(e.Natureza, u"201"_s);
                     digita(e.Cliente, u"2"_s);
                 }, u"ATENÇÃO: O Cliente informado já foi cadastrado! Selecione outro cliente ou altere o registro existente."_s},
                {"saved", [&] { digita(e.Cliente, u"1"_s); }, {}},
            };
            for (const Passo& p : passos) {
                SCOPED_TRACE(p.nome);
                p.faz();
                // Cleared after the typing and before the save, so the expected list holds only
                // what the save itself reports.
                dialogs.clear();
                click(e.B_Grava);
                EXPECT_EQ(dialogs.texts(), p.mensagem.isEmpty() ? QStringList{} : QStringList{p.mensagem});
                EXPECT_EQ(e.isVisible(), !p.mensagem.isEmpty());
                if (!p.mensagem.isEmpty()) { EXPECT_EQ(variacoes(), u"2:01:0.0000:-"_s); }
            }
        });
        click(d.Lista_Cliente->Adiciona);
        EXPECT_EQ(Campo(d.Q_Cliente, "RAZAO_SOCIAL").AsString(), u"Açougue Central"_s);
        // An unknown client is cleared at once; a taxed situation takes the nature away.
        ASSERT_TRUE(d.Q_Cliente.Locate(u"CODIGO_CLIENTE"_s, 1));
        dialogo<TF_ClassificacaoFiscalDetalheCliente>([&](auto& e) {
            dialogs.clear();
            digita(e.Cliente, u"99"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{u"ATENÇÃO: O cliente informado é inválido!"_s});
            EXPECT_TRUE(Campo(d.Q_Cliente, "CODIGO_CLIENTE").IsNull());
            // Typing back the row's own client must not count as a duplicate of itself, or the
            // save below would be refused.
            digita(e.Cliente, u"1"_s);
            digita(e.Situacao, u"01"_s);
            EXPECT_FALSE(e.Natureza->Edit->isEnabled());
            type(e.DBEdit_AliquotaPis, u"1,65"_s);
            click(e.B_Grava);
        });
        click(d.Lista_Cliente->Modifica);
    });
    // Client 1 was saved earlier with situation 07 and a nature. The dash shows that switching to
    // 01 removed the stored nature and did not merely disable its field.
    EXPECT_EQ(variacoes(), u"1:01:1.6500:- 2:01:0.0000:-"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClassificacaoVariacoesTest, FcpRatesOnePerStateAndSuspendedClientsStoredAtOnce)
{
    classificacao(1, u"02101100"_s);
    // Client 2 is already suspended for classification 1, so the search further down has to leave
    // it out.
    db.exec(u"insert into korva_fis.classificacao_fis_sem_ipi values (nextval('korva_fis.sq_classificacao_fis_sem_ipi'), 2, 1)"_s);
    const auto fcp = [&] {
        return linhas(u"select coalesce(string_agg(concat_ws(':', uf, aliquota_fcp, coalesce(aliquota_icms::text, '-')), ' ' order by uf), '-')"
                      " from korva_fis.classificacao_fiscal_fcp"_s);
    };
    auto* lista = abre<TF_Classificacao_Fiscal>();
    detalhe(lista, false, [&](TF_Classificacao_Fiscal_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TS_FCP);
        dialogo<TF_ClassificacaoFiscalDetalheFCP>([&](auto& e) {
            EXPECT_EQ(e.ActiveControl(), e.UF->Edit);
            // Typed in lower case: the state is still found, and the row is stored as SP.
            digita(e.UF, u"sp"_s);
            EXPECT_EQ(Campo(d.Q_FCP, "NOME_ESTADO").AsString(), u"São Paulo"_s);
            click(e.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{u"ATENÇÃO: É necessário informar o campo \"% Aliquota\"! Por favor verifique."_s});
            type(e.Campos->controle(u"DBEdit_AliquotaFCP"_s), u"2"_s);
            type(e.Campos->controle(u"DBEdit_AliquotaICMS"_s), u"18"_s);
            click(e.B_Grava);
        });
        click(d.Lista_FCP->Adiciona);
        EXPECT_EQ(fcp(), u"SP:2.00:18.00"_s);
        dialogs.clear();
        dialogo<TF_ClassificacaoFiscalDetalheFCP>([&](auto& e) {
            digita(e.UF, u"SP"_s);
            type(e.Campos->controle(u"DBEdit_AliquotaFCP"_s), u"3"_s);
            click(e.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{u"ATENÇÃO: A UF informada já foi cadastrada para Classificação Fiscal: (1) CLASSIFICAÇÃO 1."_s});
            // The focus goes back to the state, the field that has to change. The 3 typed as rate
            // is lost when the dialog closes, as the next check of the stored row shows.
            EXPECT_EQ(e.ActiveControl(), e.UF->Edit);
        });
        click(d.Lista_FCP->Adiciona);
        // The row just added is changed and deleted by the key the database gave it.
        dialogo<TF_ClassificacaoFiscalDetalheFCP>([&](auto& e) {
            type(e.Campos->controle(u"DBEdit_AliquotaFCP"_s), u"4"_s);
            click(e.B_Grava);
        });
        click(d.Lista_FCP->Modifica);
        // Only the FCP rate was retyped, so the ICMS rate of 18.00 must survive the change.
        EXPECT_EQ(fcp(), u"SP:4.00:18.00"_s);
        dialogs.push(ui::mrYes);
        click(d.Lista_FCP->Exclui);
        EXPECT_EQ(fcp(), u"-"_s);

        // Suspensions: only clients without one are offered; the choice is stored at once.
        d.PageControl1->SetActivePage(d.TS_IPI);
        // A suspension can be added or removed but not edited, so the list hides that button.
        EXPECT_TRUE(d.Lista_Sem_IPI->Modifica->isHidden());
        QStringList oferecidos;
        escolhe(u"Código"_s, 3, &oferecidos);
        click(d.Lista_Sem_IPI->Adiciona);
        EXPECT_EQ(oferecidos, (QStringList{u"1"_s, u"3"_s}));
        EXPECT_EQ(d.Q_Sem_IPI.RecordCount(), 2);
        ASSERT_TRUE(d.Q_Sem_IPI.Locate(u"CODIGO_CLIENTE"_s, 2));
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(d.Lista_Sem_IPI->Exclui);
        // Exactly one text: the confirmation, with no failure message after it.
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir registro?"_s});
    });
    // The detail form was left without saving, yet client 3 is stored and client 2 is gone, so
    // both changes were written when they were made.
    EXPECT_EQ(linhas(u"select string_agg(codigo_cliente::text, ',') from korva_fis.classificacao_fis_sem_ipi"_s), u"3"_s);
    EXPECT_EQ(errors, QStringList{});
}

} // namespace
