-- Every demo product has its Portuguese description and a GTIN code: the
-- product form refuses to be left without them, so a product made by the
-- earlier demo files without these rows could not be closed on the walk.
-- A product without a bar code takes a GTIN-13 of the demo's EAN contract.

INSERT INTO korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
SELECT nextval('korva_ven.sq_produto_pcp'), p.sequencial_produto, 1, coalesce(p.descricao, m.nome)
  FROM korva_ven.produto p
  JOIN korva_mat.material m ON m.codigo_material = p.codigo_material
 WHERE NOT EXISTS (SELECT 1 FROM korva_ven.produto_pcp x WHERE x.sequencial_produto = p.sequencial_produto)
 ORDER BY p.sequencial_produto;

INSERT INTO korva_ven.produto_ean (id_produto_ean, sequencial_produto, codigo_empresa, empresa, codigo_ean, padrao)
SELECT nextval('korva_ven.sq_produto_ean'), s.sequencial_produto, 1, 'Vale do Korva',
       CASE WHEN s.codigo_barra ~ '^[0-9]{13,14}$' THEN s.codigo_barra
            ELSE s.base || korva.gera_digito_barcode(13, s.base) END,
       CASE WHEN length(s.codigo_barra) = 14 AND s.codigo_barra ~ '^[0-9]+$' THEN '14' ELSE '13' END
  FROM (SELECT p.sequencial_produto, p.codigo_barra,
               '789012345' || lpad((900 + row_number() OVER (ORDER BY p.sequencial_produto))::text, 3, '0') AS base
          FROM korva_ven.produto p
         WHERE NOT EXISTS (SELECT 1 FROM korva_ven.produto_ean x WHERE x.sequencial_produto = p.sequencial_produto)) s
 ORDER BY s.sequencial_produto;
