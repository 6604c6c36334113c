/*
 * Prepares a database and an output folder in which a test can print purchase orders and examine
 * the result without a printer. SetUp lets the base fixture build its catalogue, replaces the
 * printer chooser with one that writes a PDF, then inserts the reference rows before the orders
 * that use them. A test sets the style if it needs one, then hands an open purchasing screen to
 * the print helper, which selects an order through the screen's own fields. Stock movements and
 * most order dates are counted from today, so they keep their distance from the day of the run.
 * TearDown gives the previous chooser back.
 */
#pragma once

// Printed orders on the purchasing screen's catalogue: the company's and the
// supplier's addresses, a delivery place, payment methods, stock movements of
// the last three months for material 100, and three orders inserted as the
// screen leaves them:
//   2024/501  two items, payments, a 150-character observation (one page);
//   2024/502  twenty items, one with a 45-character name (two pages);
//   2024/503  a size-grid item (sizes P, M, G; two quantity rows) and a plain one.

#include "platform/report/Render.h"
#include "platform/report/TextPrinter.h"
#include "tests/purchasing/CompraDiretaFixture.h"

#include <QDate>
#include <QPrinter>
#include <QTemporaryDir>
#include <ostream>

namespace korva::test {

class ImpressaoFixture : public CompraDiretaFixture {
protected:
    // Gives a date as a quoted SQL literal, for example '2024-03-05' with its quotes, so the
    // statements put their placeholders in without quotes of their own. The ISO form reads the
    // same under any date style of the server.
    static QString data(const QDate& d) { return QStringLiteral("'%1'").arg(d.toString(Qt::ISODate)); }

    // These four fields are initialised in the order they are declared, each from an earlier one,
    // so hoje must stay first and mes0 before mes1 and mes2. googletest builds a new fixture for
    // each test, so the day is read again each time.
    QDate hoje = QDate::currentDate();
    // Starting from the first of the month keeps addMonths from shortening a day such as the 31st.
    // On 2024-03-15 the three fields are 2024-03-01, 2024-02-01 and 2024-01-01.
    QDate mes0 = QDate(hoje.year(), hoje.month(), 1);
    QDate mes1 = mes0.addMonths(-1);
    QDate mes2 = mes0.addMonths(-2);
    // Goes into the insert of order 501 between single quotes without escaping, so it must not
    // contain an apostrophe.
    QString observacaoA = QStringLiteral(
        "Entregar de segunda a sexta, das 8h as 17h, na portaria 2. Informar o numero desta ordem na nota fiscal. "
        "Paletes devem retornar com o motorista.");
    // The folder and the PDF in it are deleted with the fixture object, so a file worth keeping
    // has to be copied out before the test ends.
    QTemporaryDir pasta;
    platform::report::PrinterChooser chooserAnterior;

    // Item 5012 of order 501 has a worked total: 3 x 12.5 = 37.5, less 20% is 30, plus 5% is 31.5,
    // plus 10% IPI is 34.65. The order's own 1234.56 is a fixed figure, not the sum of its items.
    // In order 502 quantities run from 1 to 20 at price 1, so its items add up to 210. In the grid
    // of item 5031 the row of tipo 1 holds the product numbers 1001 to 1003 in t1 to t3, and the
    // rows of tipo 2 hold quantities in the same columns.
    void SetUp() override
    {
        // Must come first: the statements below update company 1 and supplier 10 and refer to
        // materials 100 and 101, none of which is inserted here.
        CompraDiretaFixture::SetUp();
        // The text print goes to a PDF file, never to a printer.
        chooserAnterior = platform::report::setPrinterChooser([this](QPrinter& p) {
            // The chooser holds a pointer to this fixture and must not outlive it. Each print uses
            // the same file name, so a second print in one test replaces the first.
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pasta.filePath(QStringLiteral("ordem.pdf")));
            return true;
        });
        // Referenced rows go in before the rows that name them: the index before the company that
        // uses it, the group before its empenho, the price list and product before the price.
        // Payment methods 2 and 3 differ on purpose for order 501: method 2 has 30 days and its
        // payment no date, while method 3 has no days and its payment a date ten days ahead.
        db.exec(QStringLiteral(
            "insert into korva_fin.indice values (1, 'Real', 'R$');"
            "update korva_fis.empresa set endereco = 'Rua das Flores', numero = '100', bairro = 'Centro',"
            " cidade = 'Chapecó', cep = '89800-000', fone = '(49) 3322-1000', fax = '(49) 3322-1001',"
            " inscricao_estadual = '254.123.456', cgc = '12.345.678/0001-90', uf = 'SC', codigo_indice = 1"
            " where codigo_empresa = 1;"
            "update korva_mat.fornecedor set endereco = 'Av. Brasil', numero = '2000', cidade = 'Concórdia',"
            " cep = '89700-000', fone = '(49) 3444-5555', fax = '(49) 3444-5556' where codigo_fornecedor = 10;"
            "insert into korva_ven.transportadora (sequencial_transportadora, razao_social) values (1, 'Transportes Rápidos');"
            "insert into korva_mat.local_entrega values (1, 'Almoxarifado Central', 'Rua das Flores, 100', 1);"
            "insert into korva_mat.forma_pagamento values (1, 'A Vista', 0, 0, 'VI'), (2, '30 Dias', 0, 30, 'PR'),"
            " (3, 'Boleto', 1, null, 'PR');"
            "insert into korva_ger.grupo_empenho values (1, 'Despesas', 'D');"
            "insert into korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) values (5, 'Manutenção', 1);"
            "insert into korva_ven.tabela_preco values (1, '1', 'Tabela padrão', 1, 0);"
            "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
            " codigo_unidade_medida) values (900, 'P-100', 'Caixa de papelão', 100, 'UN');"
            "insert into korva_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco) values (1, 900, 3.5);"));
        // Material 100: entries 30, 20, 10 (cost 140 in all) and exits 15, 18, 12 in the three months.
        db.exec(QStringLiteral(
                    "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
                    " codigo_tipo_movimentacao, data_saldo, quantidade, valor) values"
                    " (1, 1, 100, 1, %1, 30, 60), (1, 1, 100, 3, %1, 15, 0),"
                    " (1, 1, 100, 1, %2, 20, 50), (1, 1, 100, 3, %2, 18, 0),"
                    " (1, 1, 100, 1, %3, 10, 30), (1, 1, 100, 3, %3, 12, 0);")
                    .arg(data(mes2.addDays(4)), data(mes1.addDays(9)), data(mes0)));

        // 2024/501
        db.exec(QStringLiteral(
                    "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, previsao_entrega,"
                    " data_emissao, codigo_fornecedor, codigo_empresa, codigo_empenho, codigo_indice, desconto, desconto2,"
                    " frete, tipo_frete, sequencial_transportadora, sequencial_local_entrega, observacao, valor_total)"
                    " values (2024, 501, '2024/501', %1, %2, 10, 1, 5, 1, 2.5, 1, 45.9, 'F', 1, 1, '%3', 1234.56);"
                    "insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,"
                    " codigo_unidade_medida, quantidade, valor_unitario, valor_total, desconto_percentual, acrescimo_percentual,"
                    " percentual_ipi, tipo_aplicacao) values"
                    " (5011, 2024, 501, 100, 'UN', 10, 2.5, 25, null, null, 10, 'E'),"
                    " (5012, 2024, 501, 101, 'UN', 3, 12.5, 34.65, 20, 5, 10, 'E');"
                    "insert into korva_mat.pagamento_ordem values (2024, 501, 2, null, 50), (2024, 501, 3, %4, 50);")
                    .arg(data(hoje.addDays(15)), data(hoje), observacaoA, data(hoje.addDays(10))));

        // 2024/502: a week older, twenty materials of their own
        db.exec(QStringLiteral(
                    "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
                    " codigo_identificacao) select 200 + g, case when g = 0"
                    " then 'Parafuso sextavado inox M8 x 40 mm com porcas'"
                    " else 'Material de teste ' || lpad(g::text, 2, '0') end, 'UN', 1, 2, 1 from generate_series(0, 19) g;"
                    "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao,"
                    " codigo_fornecedor, codigo_empresa, sequencial_local_entrega, observacao)"
                    " values (2024, 502, '2024/502', %1, 10, 1, 1, 'Urgente');"
                    "insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,"
                    " codigo_unidade_medida, quantidade, valor_unitario, valor_total, percentual_ipi, tipo_aplicacao)"
                    " select 5200 + g, 2024, 502, 200 + g, 'UN', g + 1, 1, g + 1, 0, 'E' from generate_series(0, 19) g;")
                    .arg(data(hoje.addDays(-7))));

        // 2024/503: a size-grid item of three sizes and a plain item
        db.exec(QStringLiteral(
            "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
            " codigo_grupo, codigo_identificacao) values (104, 'Camiseta promocional', 'P', 'UN', 1, 2, 1);"
            "insert into korva_ven.tamanho values (1, 'P', 'Pequeno'), (2, 'M', 'Médio'), (3, 'G', 'Grande');"
            "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
            " codigo_unidade_medida, id_tamanho) values (1001, '104-P', 'Camiseta P', 104, 'UN', 1),"
            " (1002, '104-M', 'Camiseta M', 104, 'UN', 2), (1003, '104-G', 'Camiseta G', 104, 'UN', 3);"
            "insert into korva_mat.almoxarifado values (2, 'Loja', 1, 1);"
            "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao,"
            " codigo_fornecedor, codigo_empresa, sequencial_local_entrega, tipo_frete)"
            " values (2024, 503, '2024/503', current_date - 20, 10, 1, 1, 'C');"
            "insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,"
            " codigo_unidade_medida, quantidade, valor_unitario, valor_total, percentual_ipi) values"
            " (5031, 2024, 503, 104, 'UN', 15, 15, 225, 0), (5032, 2024, 503, 100, 'UN', 2, 2.5, 5, 0);"
            "insert into korva_mat.item_compra_grade (id_item_compra_grade, id_item_compra, t1, t2, t3, destino, tipo,"
            " complemento, valor_unitario) values (1, 5031, 1001, 1002, 1003, null, 1, null, null),"
            " (2, 5031, 2, 4, 0, '1', 2, 'Logo na frente', 15), (3, 5031, 1, 1, 1, '1,2', 2, null, 15);"));
    }
    void TearDown() override
    {
        // Restored before the base is torn down and the fixture destroyed, so no later print can
        // call a chooser whose folder is gone.
        platform::report::setPrinterChooser(chooserAnterior);
        CompraDiretaFixture::TearDown();
    }

    // Prints an order from the open screen, as the reprint list does.
    void imprime(purchasing::TF_Compra_Direta* tela, int ano, int numero)
    {
        // Impressao takes no arguments, so the order is chosen through these two fields, which are
        // not put back afterwards.
        tela->ano_ordem = ano;
        tela->numero_ordem = numero;
        tela->Impressao();
    }

    // A null pointer stores SQL null, which differs from an empty string; other text is stored as
    // given and must not contain an apostrophe. The update has no where clause, so it changes
    // every row of the table.
    void estilo(const char* valor)
    {
        db.exec(QStringLiteral("update korva.config_korva set calculo_faturamento = %1")
                    .arg(valor ? QStringLiteral("'%1'").arg(QString::fromLatin1(valor)) : QStringLiteral("null")));
    }

    // Copies a file for looking at when KORVA_SCREENSHOTS names a folder.
    static void guarda(const QString& arquivo, const QString& nome)
    {
        const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS");
        if (dir.isEmpty()) return;
        // QFile::copy refuses to overwrite, so the copy of an earlier run has to go first. Neither
        // result is checked: a missing folder leaves no copy and does not fail the test.
        QFile::remove(dir + QLatin1Char('/') + nome);
        QFile::copy(arquivo, dir + QLatin1Char('/') + nome);
    }
};

} // namespace korva::test
