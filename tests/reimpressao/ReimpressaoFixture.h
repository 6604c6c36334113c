/*
 * Seeds a test database with a fixed set of purchase orders by running one SQL script on top of
 * what the base fixture prepared. Tests derive from the fixture, so the rows exist before a test
 * body opens a form, and tests then adjust them with their own updates.
 */
#pragma once

// Saved orders for the reprint list and the order edit form, on top of the
// purchasing screen's catalogue: a currency index, a carrier, delivery place,
// payment methods, a second company, and six orders of known situation.

#include "tests/purchasing/CompraDiretaFixture.h"

namespace korva::test {

// Receipts and closing date set each order's situation: 1001 has nothing received, 1004 has 4 of
// 4, 1005 has 3 of 10, and 1006 carries a data_baixa; 1002 and 1003 have no items. Dates are
// relative to current_date, so 1001 is 5 days late on whatever day the tests run. The header
// totals add up to 340, which the list test expects. Order 1001 stores 150, its items without the
// freight of 5, so a recomputation gives 155. Inserts without a column list depend on the table's
// column order. The final setval calls move the sequences past the ids written by hand.
inline const char* const OrdensSalvas =
    "insert into korva_fin.indice (codigo_indice, descricao) values (1, 'Real');"
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (2, 'Outra Empresa');"
    "insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)"
    " values (2, current_date - 30, current_date);"
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values (20, 20, 'Transportes', 1),"
    " (21, 21, 'Transportes Inativa', 0);"
    "insert into korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade) values"
    " (1, 'Transportes Rápidos', 20), (2, 'Transportes Parados', 21);"
    "insert into korva_mat.local_entrega (sequencial_local_entrega, descricao_local) values (1, 'Doca 1');"
    "insert into korva_mat.forma_pagamento (codigo_forma_pagamento, descricao, data) values (1, 'Boleto', 1),"
    " (2, 'Depósito', 0);"
    "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao,"
    " previsao_entrega, codigo_fornecedor, codigo_empresa, codigo_indice, frete, tipo_frete, sequencial_transportadora,"
    " valor_total, data_baixa) values"
    " (2026, 1001, '2026/1001', current_date - 10, current_date - 5, 10, 1, 1, 5, 'F', 1, 150, null),"
    " (2026, 1002, '2026/1002', current_date - 2, current_date + 1, 11, 1, 1, 0, 'C', null, 0, null),"
    " (2026, 1003, '2026/1003', current_date - 3, current_date, 10, 2, 1, 0, 'C', null, 0, null),"
    " (2026, 1004, '2026/1004', current_date - 20, current_date - 15, 10, 1, 1, 0, 'F', null, 40, null),"
    " (2026, 1005, '2026/1005', current_date - 40, current_date - 30, 10, 1, 1, 0, 'F', null, 100, null),"
    " (2026, 1006, '2026/1006', current_date - 60, current_date - 50, 10, 1, 1, 0, 'F', null, 50, current_date - 1);"
    "insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,"
    " codigo_unidade_medida, quantidade, quantidade_recebida, valor_unitario, valor_total, desconto_percentual,"
    " desconto_promocional, desconto_outros, acrescimo_percentual, percentual_ipi, aprovado, tipo_aplicacao) values"
    " (1, 2026, 1001, 100, 'UN', 10, 0, 10, 100, 0, 0, 0, 0, 0, 1, 'E'),"
    " (2, 2026, 1001, 101, 'UN', 5, 0, 10, 50, 0, 0, 0, 0, 0, 1, 'E'),"
    " (3, 2026, 1004, 102, 'UN', 4, 4, 10, 40, 0, 0, 0, 0, 0, 1, 'A'),"
    " (4, 2026, 1005, 101, 'UN', 10, 3, 10, 100, 0, 0, 0, 0, 0, 1, 'E'),"
    " (5, 2026, 1006, 100, 'UN', 5, 0, 10, 50, 0, 0, 0, 0, 0, 1, 'E');"
    "insert into korva_mat.pagamento_ordem values (2026, 1001, 1, current_date + 30, 60), (2026, 1001, 2, null, 40),"
    " (2026, 1004, 2, null, 100);"
    // order 1004 carries every kind of row an item can have
    "insert into korva_ger.grupo_empenho values (1, 'Despesas', 'D');"
    "insert into korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) values (7, 'Manutenção', 1);"
    "insert into korva_mat.item_compra_custo values (1, 3, null, 7, 40);"
    "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)"
    " values (1, 'P102', 'Filme 500m', 102, 'UN');"
    "insert into korva_mat.lote_validade values (1, 1, 4, 'NF 1', null, 3);"
    "insert into korva_mat.item_compra_grade (id_item_compra_grade, id_item_compra, t1, destino, tipo) values"
    " (1, 3, 4, '1', 2);"
    "select setval('korva_mat.sq_item_compra', 100), setval('korva_mat.sq_item_compra_grade', 100),"
    " setval('korva_mat.sq_lote_validade', 100), setval('korva_mat.sq_item_compra_custo', 100);";

// Changing a seeded row here affects every test built on this fixture, since they assert exact
// ids, sums and dates.
class ReimpressaoFixture : public CompraDiretaFixture {
protected:
    void SetUp() override
    {
        // Must come first: the script refers to suppliers 10 and 11 and materials 100 to 102,
        // which it does not insert itself.
        CompraDiretaFixture::SetUp();
        // The script holds accented text such as 'Depósito', so it is decoded as UTF-8; a Latin-1
        // conversion would store garbled names.
        db.exec(QString::fromUtf8(OrdensSalvas));
    }
};

} // namespace korva::test
