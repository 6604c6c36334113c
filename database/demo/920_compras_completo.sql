-- Purchasing demo, the whole road: a lab coat bought by size with stock and
-- sales per size, a sales price table, the buyer's approval level, the
-- commitments and cost objects an item is charged to, purchase conditions,
-- and saved orders in each situation for the reprint list. Dates are
-- relative to the day the demo is loaded.

-- Sized materials go through the size grid; orders wait for approval, which
-- the buyer's own level grants on saving.
UPDATE korva.config_korva
   SET compra_grade = 1, utiliza_aprovacao_ordem_compra = 1,
       responsavel_autoriza_compra = 'Helena Duarte - Gerente de Suprimentos';

UPDATE korva_fis.empresa SET uf = 'MT', fax = '(66) 3421-0001' WHERE codigo_empresa = 1;
UPDATE korva_mat.fornecedor f
   SET endereco = v.endereco, numero = v.numero, cep = v.cep, email = v.email
  FROM (VALUES (1, 'Av. Fernando Corrêa da Costa', '2100', '78060-600', 'vendas@serraazul.com.br'),
               (2, 'Rua Barão do Rio Branco', '455', '79002-170', 'pedidos@salpantanal.com.br'),
               (3, 'Av. Rondon Pacheco', '3900', '38408-343', 'comercial@paranaibaquimica.com.br'),
               (4, 'Av. Leopoldino de Oliveira', '1200', '38010-000', 'ana@triangulo-epi.com.br'),
               (5, 'Av. Lions Internacional', '870', '78740-010', 'paulo@serraazul.com.br'))
       v(codigo, endereco, numero, cep, email)
 WHERE f.codigo_fornecedor = v.codigo;

-- The wardrobe is a warehouse of its own; size-grid rows may send part of a
-- purchase there.
INSERT INTO korva_mat.almoxarifado VALUES (3, 'Vestiário - Uniformes', 1, 1);

------------------------------------------------------------------------------
-- Uniforms: a lab coat in five sizes, bought from Triângulo EPI by the buyer.
------------------------------------------------------------------------------
INSERT INTO korva_mat.familia (codigo_familia, nome, lote_validade_compra) VALUES (5, 'Uniformes', 0);
INSERT INTO korva_mat.grupo (codigo_familia, codigo_grupo, nome) VALUES (5, 1, 'Jalecos e calças');
INSERT INTO korva_mat.grupo_fornecedor (codigo_familia, codigo_grupo, codigo_fornecedor) VALUES (5, 1, 4);
INSERT INTO korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, permite_compra_direta, confirma_compra)
VALUES ('comprador', 5, 1, 1, 1);

INSERT INTO korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_marca, codigo_identificacao, codigo_almoxarifado, forma_compra, peso_bruto, peso_liquido, lead_time) VALUES
  (5001, 'JALECO BRIM BRANCO MANGA LONGA COM VELCRO', 'P', 'UN', 5, 1, 4, 1, 1, 'DI', 0.450, 0.420, 15);
INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, estoque_minimo) VALUES (5001, 1, 120), (5001, 3, 40);
INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material, descricao, codigo_unidade_medida)
VALUES (nextval('korva_mat.sq_material_fornecedor'), 4, 5001, 'JALECO BRIM PROFISSIONAL BRANCO', 'UN');

INSERT INTO korva_ven.tamanho (id_tamanho, sigla, descricao) VALUES
  (1, 'PP', 'Extra pequeno'), (2, 'P', 'Pequeno'), (3, 'M', 'Médio'), (4, 'G', 'Grande'), (5, 'GG', 'Extra grande');
-- Product codes sort in size order: the grid lists the sizes by code.
INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida, quantidade_caixa, id_tamanho)
SELECT nextval('korva_ven.sq_produto'), '5001-' || t.id_tamanho || t.sigla, 'JALECO BRIM BRANCO TAM ' || t.sigla, 5001, 'UN', 1, t.id_tamanho
  FROM korva_ven.tamanho t
 WHERE t.id_tamanho BETWEEN 1 AND 5
 ORDER BY t.id_tamanho;

-- Per size: an inventory two months ago, a delivery a month ago, a transfer
-- of part of it to the wardrobe, and the wardrobe's issues every working day.
CREATE TEMP TABLE demo_tamanho (id_tamanho bigint, inicial numeric, compra numeric, diario numeric) ON COMMIT DROP;
INSERT INTO demo_tamanho VALUES (1, 30, 10, 0.6), (2, 60, 30, 1.0), (3, 110, 60, 2.0), (4, 90, 50, 1.6), (5, 40, 20, 0.6);

INSERT INTO korva_ven.conta_corrente_produto (codigo_empresa, codigo_almoxarifado, sequencial_produto, codigo_material,
                                              codigo_tipo_movimentacao, data, quantidade)
SELECT 1, 1, p.sequencial_produto, 5001, 5, current_date - 60, d.inicial
  FROM demo_tamanho d JOIN korva_ven.produto p ON p.id_tamanho = d.id_tamanho AND p.codigo_material = 5001
UNION ALL
SELECT 1, 1, p.sequencial_produto, 5001, 1, current_date - 30, d.compra
  FROM demo_tamanho d JOIN korva_ven.produto p ON p.id_tamanho = d.id_tamanho AND p.codigo_material = 5001
UNION ALL
SELECT 1, 1, p.sequencial_produto, 5001, 4, current_date - 29, round(d.compra / 2)
  FROM demo_tamanho d JOIN korva_ven.produto p ON p.id_tamanho = d.id_tamanho AND p.codigo_material = 5001
UNION ALL
SELECT 1, 3, p.sequencial_produto, 5001, 5, current_date - 29, round(d.compra / 2)
  FROM demo_tamanho d JOIN korva_ven.produto p ON p.id_tamanho = d.id_tamanho AND p.codigo_material = 5001
UNION ALL
SELECT 1, CASE WHEN dia > current_date - 29 AND extract(day FROM dia)::int % 3 = 0 THEN 3 ELSE 1 END, p.sequencial_produto, 5001, 2, dia,
       round(d.diario * (0.5 + ((extract(day FROM dia)::int + d.id_tamanho) % 4) / 3.0))
  FROM demo_tamanho d JOIN korva_ven.produto p ON p.id_tamanho = d.id_tamanho AND p.codigo_material = 5001,
       generate_series(current_date - 59, current_date - 1, interval '1 day') dia
 WHERE extract(isodow FROM dia) < 6
   AND round(d.diario * (0.5 + ((extract(day FROM dia)::int + d.id_tamanho) % 4) / 3.0)) > 0;

-- The material's own stock is the sum of its sizes (the transfer's entry in
-- the wardrobe is an adjustment there, so the pair nets to nothing).
INSERT INTO korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, codigo_tipo_movimentacao, data_saldo, quantidade, valor, documento)
SELECT c.codigo_empresa, c.codigo_almoxarifado, c.codigo_material, c.codigo_tipo_movimentacao, c.data, sum(c.quantidade),
       CASE WHEN c.codigo_tipo_movimentacao IN (1, 5) THEN sum(c.quantidade) * 52.40 ELSE 0 END,
       CASE c.codigo_tipo_movimentacao WHEN 1 THEN 'NF 88412' WHEN 5 THEN 'INVENTARIO' WHEN 4 THEN 'TRANSF 3'
            ELSE 'REQ ' || to_char(c.data, 'DDMM') END
  FROM korva_ven.conta_corrente_produto c
 WHERE c.codigo_material = 5001
 GROUP BY c.codigo_empresa, c.codigo_almoxarifado, c.codigo_material, c.codigo_tipo_movimentacao, c.data;

------------------------------------------------------------------------------
-- Sales price table: the configured default table.
------------------------------------------------------------------------------
INSERT INTO korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa)
SELECT sequencial_tab_preco_default, '001', 'Tabela padrão mercado interno', 1 FROM korva.config_korva;
SELECT setval('korva_ven.sq_tabela_preco', (SELECT max(sequencial_tabela_preco) FROM korva_ven.tabela_preco));

INSERT INTO korva_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco, permite_desconto)
SELECT (SELECT sequencial_tab_preco_default FROM korva.config_korva), p.sequencial_produto, v.preco, 1
  FROM korva_ven.produto p
  JOIN (VALUES ('2001-SC', 58.90), ('2003-CX', 279.00), ('5001-1PP', 79.90), ('5001-2P', 79.90), ('5001-3M', 79.90),
               ('5001-4G', 84.90), ('5001-5GG', 89.90)) v(codigo, preco) ON v.codigo = p.codigo_produto;

------------------------------------------------------------------------------
-- Commitments: the uniforms' account, the groups' accounts for direct
-- application, the buyer as an employee with the cost objects he charges.
------------------------------------------------------------------------------
INSERT INTO korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) VALUES (31010005, 'Uniformes e vestuário', 1);
INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_grupo_empenho, possui_objeto_custo, possui_centro_custo)
VALUES (5, 31010005, 'Uniformes e vestuário', 1, 1, 1, 1);
UPDATE korva_fis.conta_contabil SET possui_objeto_custo = 1 WHERE codigo_conta_contabil IN (1, 2, 3, 4);
-- Packaging is charged to the slaughter floor or the boning room; the other
-- accounts to any production area.
INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) VALUES
  (1, 101), (1, 102), (2, 101), (2, 102), (2, 103), (2, 104), (3, 101), (3, 102),
  (4, 101), (4, 102), (4, 103), (4, 104), (5, 101), (5, 102), (5, 103), (5, 104);

UPDATE korva_mat.grupo g
   SET codigo_empenho = v.empenho
  FROM (VALUES (1, 31010001), (2, 31010002), (3, 31010004), (4, 31010003), (5, 31010005)) v(familia, empenho)
 WHERE g.codigo_familia = v.familia;
-- Chemicals may also go to production inputs; uniforms to any account.
UPDATE korva_mat.grupo SET codigo_empenho = NULL WHERE codigo_familia = 2;
INSERT INTO korva_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho) VALUES
  (2, 1, 31010002), (2, 1, 31010003), (2, 2, 31010002), (2, 2, 31010003);
UPDATE korva_mat.grupo SET permite_todas_contas_consumo = 1 WHERE codigo_familia = 5;

INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES
  (nextval('korva_ven.sq_entidade'), 201, 'Rafael Teixeira Lima', 1);
INSERT INTO korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username, observacao_sigilosa)
SELECT 1, id_entidade, 1, 'PR', nome, 'comprador', 1 FROM korva_ven.entidade WHERE codigo_entidade = 201;
INSERT INTO korva_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) VALUES (101, 1), (102, 1), (103, 1);
INSERT INTO korva_ger.empenho_conta (codigo_empenho, codigo_objeto_custo, codigo_empresa)
SELECT e.codigo_empenho, o.codigo_objeto_custo, 1
  FROM korva_ger.empenho e, korva_ger.objeto_custo o
 WHERE e.codigo_empenho BETWEEN 31010001 AND 31010005 AND o.codigo_objeto_custo IN (101, 102, 103);

------------------------------------------------------------------------------
-- Approval and printing.
------------------------------------------------------------------------------
-- The buyer approves up to R$ 50.000,00; the manager signs above it.
INSERT INTO korva_mat.alcada (sequencial_alcada, codigo_empresa, numero_assinatura_eletronica, valor_limite, imprime) VALUES
  (1, 1, 1, 50000.00, 1), (2, 1, 2, 0, 1);
INSERT INTO korva_mat.usuario_alcada (sequencial_alcada, codigo_usuario, prioridade) VALUES (1, 'comprador', 1);
-- Uniform orders print the purchase conditions as well.
INSERT INTO korva_mat.alcada_especial (codigo_empresa, codigo_familia, codigo_grupo, valor_limite, imprime_condicoes)
VALUES (1, 5, 1, 20000.00, 1);

INSERT INTO korva_mat.condicoes_compra (codigo_empresa, codigo_condicao_compra, descricao) VALUES
  (1, 1, 'Informar o número desta ordem de compra na nota fiscal; notas sem o número serão recusadas no recebimento.'),
  (1, 2, 'Entregas de segunda a sexta, das 7h às 16h, no local de entrega indicado.'),
  (1, 3, 'Materiais em contato com alimentos devem vir acompanhados do laudo de aptidão sanitária do lote.'),
  (1, 4, 'Divergências de quantidade ou de preço suspendem o pagamento até a regularização.');

------------------------------------------------------------------------------
-- A survey of Triângulo EPI for the lab coat: half at 30 days, half at a date
-- agreed for the month after (one payment method, two due dates).
------------------------------------------------------------------------------
INSERT INTO korva_mat.pesquisa_preco_fornecedor (id_pesquisa_preco_fornecedor, data, codigo_fornecedor, data_validade, tipo_pesquisa_preco,
                                                 vendedor, tipo_frete, observacao, sequencial_transportadora)
VALUES (nextval('korva_mat.sq_pesquisa_preco_fornecedor'), current_date - 4, 4, current_date + 26, 'C', 'Ana', 'F',
        'Jalecos - cotação do semestre', 2);
INSERT INTO korva_mat.item_pesquisa_preco_fornecedor (id_item_pesq_preco_fornecedor, id_pesquisa_preco_fornecedor, codigo_material,
                                                      preco, desconto, icms, ipi, unidade_medida, fator_conversao, compra_minima,
                                                      desconto_promocional, desconto_outros)
SELECT nextval('korva_mat.sq_item_pesq_preco_fornecedor'), p.id_pesquisa_preco_fornecedor, 5001, 54.80, 4, 12, 5, 'UN', 1, 50, 0, 0
  FROM korva_mat.pesquisa_preco_fornecedor p WHERE p.observacao = 'Jalecos - cotação do semestre';
INSERT INTO korva_mat.pagamento_pes_preco_fornecedor (id_pag_pes_preco_fornecedor, id_pesquisa_preco_fornecedor, codigo_forma_pagamento, data, percentual)
SELECT nextval('korva_mat.sq_pag_pes_preco_fornecedor'), p.id_pesquisa_preco_fornecedor, 4, v.data, 50.0
  FROM korva_mat.pesquisa_preco_fornecedor p, (VALUES (current_date + 30), (current_date + 60)) v(data)
 WHERE p.observacao = 'Jalecos - cotação do semestre';

------------------------------------------------------------------------------
-- Saved orders for the reprint list: an open size-grid order, a pending one
-- and a fulfilled one, each with its payment terms and cost distribution.
------------------------------------------------------------------------------
DO $$
DECLARE
  v_ano    integer := extract(year FROM current_date)::int;
  v_numero bigint;
  v_item   bigint;
  v_total  numeric;
  v_ipi    numeric;
  v_produtos bigint[];
BEGIN
  SELECT array_agg(sequencial_produto ORDER BY codigo_produto) INTO v_produtos
    FROM korva_ven.produto WHERE codigo_material = 5001;

  -- 1. Lab coats, approved and sent, nothing received yet: 170 to the central
  -- store and 60 to the wardrobe.
  v_numero := nextval('korva_mat.sq_numero_ordem_compra');
  INSERT INTO korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao, previsao_entrega,
                                      codigo_fornecedor, codigo_empresa, codigo_empenho, codigo_indice, tipo_frete,
                                      sequencial_transportadora, sequencial_local_entrega, observacao, enviada, aprovado,
                                      workflow, usuario_aprovacao, data_aprovacao)
  VALUES (v_ano, v_numero, v_ano || '/' || v_numero, current_date - 3, current_date + 12, 4, 1, 31010005, 1, 'F', 2, 1,
          'Bordar o logotipo no bolso esquerdo.', 1, 'S', 1, 'comprador', current_date - 3);
  v_item := nextval('korva_mat.sq_item_compra');
  -- 54.80 less 4%, plus 5% IPI
  v_total := 230 * 54.80 * 0.96 * 1.05;
  v_ipi := 230 * 54.80 * 0.96 * 0.05;
  INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, codigo_unidade_medida,
                                     quantidade, quantidade_recebida, valor_unitario, valor_total, desconto_percentual,
                                     desconto_promocional, desconto_outros, percentual_ipi, aprovado, usuario, tipo_aplicacao)
  VALUES (v_item, v_ano, v_numero, 5001, 'UN', 230, 0, 54.80, v_total, 4, 0, 0, 5, 1, 'comprador', 'E');
  INSERT INTO korva_mat.item_compra_grade (id_item_compra_grade, id_item_compra, t1, t2, t3, t4, t5, destino, tipo, complemento, valor_unitario)
  VALUES (nextval('korva_mat.sq_item_compra_grade'), v_item, v_produtos[1], v_produtos[2], v_produtos[3], v_produtos[4], v_produtos[5],
          '1', 1, NULL, NULL),
         (nextval('korva_mat.sq_item_compra_grade'), v_item, 10, 30, 60, 50, 20, '1', 2, 'Reposição do estoque', 54.80),
         (nextval('korva_mat.sq_item_compra_grade'), v_item, 0, 20, 20, 20, 0, '3', 2, 'Vestiário', 54.80);
  INSERT INTO korva_mat.item_compra_custo (id_item_compra_custo, id_item_compra, codigo_objeto_custo, codigo_empenho, valor) VALUES
    (nextval('korva_mat.sq_item_compra_custo'), v_item, 101, 31010005, round(v_total * 0.6, 2)),
    (nextval('korva_mat.sq_item_compra_custo'), v_item, 102, 31010005, round(v_total, 2) - round(v_total * 0.6, 2));
  UPDATE korva_mat.ordem_compra SET valor_total = v_total, ipi = v_ipi
   WHERE ano_ordem_compra = v_ano AND numero_ordem_compra = v_numero;
  INSERT INTO korva_mat.pagamento_ordem (ano_ordem_compra, numero_ordem_compra, codigo_forma_pagamento, data, percentual_pagamento) VALUES
    (v_ano, v_numero, 4, current_date + 30, 50), (v_ano, v_numero, 4, current_date + 60, 50);

  -- 2. Packaging from Serra Azul, half of the boxes delivered.
  v_numero := nextval('korva_mat.sq_numero_ordem_compra');
  INSERT INTO korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao, previsao_entrega,
                                      codigo_fornecedor, codigo_empresa, codigo_empenho, codigo_indice, tipo_frete,
                                      sequencial_transportadora, sequencial_local_entrega, enviada, aprovado,
                                      workflow, usuario_aprovacao, data_aprovacao)
  VALUES (v_ano, v_numero, v_ano || '/' || v_numero, current_date - 18, current_date - 4, 1, 1, 31010001, 1, 'C', 1, 1,
          1, 'S', 1, 'comprador', current_date - 18);
  INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, codigo_unidade_medida,
                                     quantidade, quantidade_recebida, valor_unitario, valor_total, desconto_percentual,
                                     percentual_ipi, aprovado, usuario, tipo_aplicacao)
  SELECT nextval('korva_mat.sq_item_compra'), v_ano, v_numero, v.material, m.codigo_unidade_medida, v.quantidade, v.recebida,
         v.preco, v.quantidade * v.preco * (1 - v.desconto / 100) * (1 + v.ipi / 100), v.desconto, v.ipi, 1, 'comprador', 'E'
    FROM (VALUES (1002, 800, 400, 3.08, 3.0, 5.0), (1005, 60, 60, 37.90, 2.0, 0.0)) v(material, quantidade, recebida, preco, desconto, ipi)
    JOIN korva_mat.material m ON m.codigo_material = v.material;
  INSERT INTO korva_mat.pagamento_ordem (ano_ordem_compra, numero_ordem_compra, codigo_forma_pagamento, data, percentual_pagamento)
  VALUES (v_ano, v_numero, 3, current_date + 12, 100);

  -- 3. Sanitizer from Paranaíba, delivered in full (not yet written off).
  v_numero := nextval('korva_mat.sq_numero_ordem_compra');
  INSERT INTO korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao, previsao_entrega,
                                      codigo_fornecedor, codigo_empresa, codigo_empenho, codigo_indice, tipo_frete,
                                      sequencial_local_entrega, enviada, aprovado, workflow, usuario_aprovacao, data_aprovacao)
  VALUES (v_ano, v_numero, v_ano || '/' || v_numero, current_date - 25, current_date - 15, 3, 1, 31010002, 1, 'F', 2,
          1, 'S', 1, 'comprador', current_date - 25);
  INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, codigo_unidade_medida,
                                     quantidade, quantidade_recebida, valor_unitario, valor_total, percentual_ipi, aprovado, usuario, tipo_aplicacao)
  VALUES (nextval('korva_mat.sq_item_compra'), v_ano, v_numero, 3002, 'L', 200, 200, 22.10, 200 * 22.10, 0, 1, 'comprador', 'E');
  INSERT INTO korva_mat.pagamento_ordem (ano_ordem_compra, numero_ordem_compra, codigo_forma_pagamento, data, percentual_pagamento)
  VALUES (v_ano, v_numero, 1, current_date - 25, 100);
END
$$;

-- Orders without a value get the sum of their items.
UPDATE korva_mat.ordem_compra o
   SET valor_total = s.total
  FROM (SELECT ano_ordem_compra, numero_ordem_compra, sum(valor_total) total
          FROM korva_mat.item_compra GROUP BY ano_ordem_compra, numero_ordem_compra) s
 WHERE s.ano_ordem_compra = o.ano_ordem_compra AND s.numero_ordem_compra = o.numero_ordem_compra
   AND o.valor_total = 0;
