#pragma once

// The purchasing screen's catalogue with what an order needs besides: the
// company's currency index, commitments with their ledger accounts, payment
// methods and a price survey of supplier 10 with prices and payment terms.

#include "framework/PesquisaGlobal.h"
#include "module/Erro.h"
#include "platform/core/Error.h"
#include "purchasing/CompraDiretaAdicionar.h"
#include "purchasing/DistribuicaoUtilizacao.h"
#include "tests/purchasing/CompraDiretaFixture.h"

#include <QDir>

namespace korva::test {

inline const char* const CatalogoOrdem =
    "insert into korva_fin.indice values (1, 'Real', 'R$');"
    "update korva_fis.empresa set codigo_indice = 1 where codigo_empresa = 1;"
    "insert into korva_ger.grupo_empenho values (1, 'Despesas', 'D'), (2, 'Receitas', 'R');"
    "insert into korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) values"
    " (500, 'Material de consumo', 1), (501, 'Manutenção', 1), (502, 'Vendas', 2);"
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_grupo_empenho)"
    " values (1, 500, 'Material de consumo', 1, 1), (2, 501, 'Manutenção', 1, 1), (3, 502, 'Vendas', 1, 2);"
    "insert into korva_ger.objeto_custo values (70, 'Abate', 1), (71, 'Desossa', 1), (72, 'Antigo', 0);"
    "update korva_mat.grupo set permite_todas_contas_consumo = 1;"
    "insert into korva_mat.forma_pagamento (codigo_forma_pagamento, descricao) values (1, '30 dias'), (2, 'À vista');"
    "insert into korva_mat.local_entrega values (3, 'Doca 1', null, 1);"
    "insert into korva_mat.pesquisa_preco_fornecedor (id_pesquisa_preco_fornecedor, data, codigo_fornecedor,"
    " data_validade) values (900, current_date, 10, current_date + 10);"
    "insert into korva_mat.item_pesquisa_preco_fornecedor (id_item_pesq_preco_fornecedor, id_pesquisa_preco_fornecedor,"
    " codigo_material, preco, desconto, desconto_promocional, desconto_outros, ipi) values"
    " (1, 900, 100, 100, 10, 5, 0, 10), (2, 900, 102, 100, 0, 0, 0, 0);"
    "insert into korva_mat.pagamento_pes_preco_fornecedor values"
    " (1, 900, 1, current_date + 30, 60), (2, 900, 2, null, 40);";

class OrdemFixture : public CompraDiretaFixture {
protected:
    void SetUp() override
    {
        CompraDiretaFixture::SetUp();
        db.exec(QString::fromUtf8(CatalogoOrdem));
    }
    void TearDown() override
    {
        if (esperaErro && module::F_Erro) module::F_Erro->sMensagemTecnica.clear();
        CompraDiretaFixture::TearDown();
    }

    // A test that provokes a database error says so; the error form's script closes it.
    bool esperaErro = false;
    void fechaFormErro()
    {
        esperaErro = true;
        platform::ui::ModalDriver::push([](platform::ui::Form& f) { f.SetModalResult(platform::ui::mrOk); });
    }

    bool disse(const QString& trecho) const
    {
        for (const QString& t : dialogs.texts())
            if (t.contains(trecho)) return true;
        return false;
    }

    // Clicks as the mouse does: the handler runs guarded, a refusal stays on screen.
    static void clica(QAbstractButton* b) { b->click(); }

    // Types into a control of a form and leaves it; false when the exit refused.
    static bool digita(platform::ui::Form& f, QWidget* w, const QString& texto)
    {
        f.SetActiveControl(w);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        typeInto(w, texto);
        try {
            f.SetActiveControl(nullptr);
        } catch (const platform::Abort&) {
            return false;
        }
        return true;
    }

    // The commitment search of the first item: the row with this code.
    static void escolheEmpenho(qint64 codigo)
    {
        platform::ui::ModalDriver::push([codigo](platform::ui::Form& f) {
            auto* p = dynamic_cast<framework::TF_PesquisaGlobal2*>(&f);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->Query.Locate(QStringLiteral("Código"), codigo)) << codigo;
            p->SetModalResult(platform::ui::mrOk);
        });
    }

    // The item dialog's script.
    static void noItem(std::function<void(purchasing::TF_Compra_Direta_Adicionar&)> script)
    {
        platform::ui::ModalDriver::push([script](platform::ui::Form& f) {
            auto* d = dynamic_cast<purchasing::TF_Compra_Direta_Adicionar*>(&f);
            ASSERT_NE(d, nullptr) << f.objectName().toStdString();
            script(*d);
        });
    }

    // Quantity typed, then "&Grava".
    static void quantidadeEGrava(const QString& quantidade)
    {
        noItem([quantidade](purchasing::TF_Compra_Direta_Adicionar& d) {
            digita(d, d.DBEdit2, quantidade);
            clica(d.B_Grava);
        });
    }

    // Puts the material on the current row of the list and adds it.
    void adiciona(purchasing::TF_Compra_Direta* tela, qint64 material)
    {
        ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), material)) << material;
        clica(tela->b_adiciona);
        QApplication::processEvents();
    }

    purchasing::TF_Compra_Direta* telaCom(int fornecedor)
    {
        purchasing::TF_Compra_Direta* tela = abreTela();
        if (!tela) return nullptr;
        informaFornecedor(tela, fornecedor);
        return tela;
    }

    qint64 conta(const QString& sql, const QVariantList& valores = {})
    {
        return db.scalar(sql, valores).toLongLong();
    }

    // Supplier 10: item 100 at 282.15 (survey price, 3 units) and 102 at 200.00 (2 units).
    // Header: 10 % and 10 % discount, freight 5, delivery forecast set.
    purchasing::TF_Compra_Direta* ordemPronta()
    {
        purchasing::TF_Compra_Direta* tela = telaCom(10);
        EXPECT_NE(tela, nullptr);
        if (!tela) return nullptr;
        escolheEmpenho(500);
        quantidadeEGrava(QStringLiteral("3"));
        adiciona(tela, 100);
        quantidadeEGrava(QStringLiteral("2"));
        adiciona(tela, 102);
        auto& o = tela->Q_Ordem_Compra;
        o.Edit();
        o.FieldByName(QStringLiteral("DESCONTO")).SetAsFloat(10);
        o.FieldByName(QStringLiteral("DESCONTO2")).SetAsFloat(10);
        o.FieldByName(QStringLiteral("FRETE")).SetAsFloat(5);
        o.FieldByName(QStringLiteral("PREVISAO_ENTREGA")).SetValue(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0)));
        o.Post();
        return tela;
    }
    QString ordem(const QString& colunas, double numero)
    {
        return db.scalar(QStringLiteral("select concat_ws('|', %1) from korva_mat.ordem_compra"
                                        " where numero_ordem_compra = $1")
                             .arg(colunas),
                         {numero})
            .toString();
    }
    void screenshot(QWidget* w, const char* nome)
    {
        const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) w->grab().toImage().save(QDir(dir).filePath(QString::fromLatin1(nome)));
    }
};

} // namespace korva::test
