-- Routines of the purchase orders: approval, account tree, batch conversion
-- and the rate-table distribution of an item. None of them commits: the
-- caller does, right after the call.

-- 1 when the ledger account has accounts below it.
CREATE OR REPLACE FUNCTION pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil numeric)
RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM korva_fis.conta_contabil c
                            WHERE c.codigo_conta_pai = p_codigo_conta_contabil::bigint)
              THEN 1 ELSE 0 END
$$;

-- A batch quantity in the product's unit, converted to the material's unit
-- by the product's units per box.
CREATE OR REPLACE FUNCTION pkg_conta_corrente_produto.quantidade_convertida(p_sequencial_produto numeric,
                                                                            p_quantidade numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(p_quantidade, 0) * coalesce((SELECT p.quantidade_caixa FROM korva_ven.produto p
                                                WHERE p.sequencial_produto = p_sequencial_produto::bigint), 1)
$$;

-- Distributes what is still undistributed of the item's value over the rate
-- table's shares, in proportion to their percentages; rounding to the cent
-- leaves the remainder to the last share, so the rows add up to the value.
CREATE OR REPLACE FUNCTION pkg_tabela_rateio_item.incluir_distribuicao_compra(p_id_tabela_rateio numeric,
                                                                               p_id_item_compra numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_total      numeric;
  v_resto      numeric;
  v_soma_perc  numeric;
  v_lancado    numeric := 0;
  v_parcela    numeric;
  v_qtde       integer;
  v_n          integer := 0;
  r            record;
BEGIN
  SELECT ic.valor_total INTO v_total
    FROM korva_mat.item_compra ic
   WHERE ic.id_item_compra = p_id_item_compra::bigint;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Item de compra % não encontrado.', p_id_item_compra;
  END IF;
  SELECT coalesce(sum(percentual), 0), count(*) INTO v_soma_perc, v_qtde
    FROM korva_ger.tabela_rateio_item
   WHERE id_tabela_rateio = p_id_tabela_rateio::bigint;
  IF v_qtde = 0 THEN
    RAISE EXCEPTION 'A tabela de rateio % não tem itens.', p_id_tabela_rateio;
  END IF;
  v_resto := v_total - coalesce((SELECT sum(valor) FROM korva_mat.item_compra_custo
                                  WHERE id_item_compra = p_id_item_compra::bigint), 0);
  IF v_resto <= 0 THEN
    RAISE EXCEPTION 'Não há valor a distribuir neste item.';
  END IF;
  FOR r IN SELECT * FROM korva_ger.tabela_rateio_item
            WHERE id_tabela_rateio = p_id_tabela_rateio::bigint
            ORDER BY sequencia LOOP
    v_n := v_n + 1;
    IF v_n = v_qtde THEN
      v_parcela := v_resto - v_lancado;
    ELSE
      v_parcela := round(v_resto * r.percentual / v_soma_perc, 2);
    END IF;
    IF v_parcela > 0 THEN
      INSERT INTO korva_mat.item_compra_custo (id_item_compra_custo, id_item_compra, codigo_objeto_custo,
                                               codigo_empenho, valor)
      VALUES (nextval('korva_mat.sq_item_compra_custo'), p_id_item_compra::bigint, r.codigo_objeto_custo,
              r.codigo_empenho, v_parcela);
    END IF;
    v_lancado := v_lancado + v_parcela;
  END LOOP;
END
$$;

-- Money to the cent with halves to the even cent, as the screens round it
-- (0.125 gives 0.12, 0.375 gives 0.38); numeric is decimal, so 1.005 is the
-- half it reads.
CREATE OR REPLACE FUNCTION pkg_ordem_compra.arredonda_centavos(p_valor numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN abs(p_valor * 100 - trunc(p_valor * 100)) = 0.5 AND mod(trunc(p_valor * 100), 2) = 0
              THEN round(trunc(p_valor * 100) / 100, 2)
              ELSE round(p_valor, 2) END
$$;

-- The value an order is approved for: its stored items' values summed, each
-- header discount in turn, plus the freight, to the cent. The purchasing
-- screen stores the same figure as the order's value and compares the same
-- figure with the buyer's level before it asks for the approval.
CREATE OR REPLACE FUNCTION pkg_ordem_compra.valor_aprovacao(p_ano numeric, p_numero numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT pkg_ordem_compra.arredonda_centavos(
           coalesce((SELECT sum(ic.valor_total) FROM korva_mat.item_compra ic
                      WHERE ic.ano_ordem_compra = oc.ano_ordem_compra
                        AND ic.numero_ordem_compra = oc.numero_ordem_compra), 0)
           * (1 - coalesce(oc.desconto, 0) / 100) * (1 - coalesce(oc.desconto2, 0) / 100)
           * (1 - coalesce(oc.desconto3, 0) / 100) * (1 - coalesce(oc.desconto4, 0) / 100)
           * (1 - coalesce(oc.desconto5, 0) / 100) * (1 - coalesce(oc.desconto6, 0) / 100)
           + coalesce(oc.frete, 0))
    FROM korva_mat.ordem_compra oc
   WHERE oc.ano_ordem_compra = p_ano::integer AND oc.numero_ordem_compra = p_numero::bigint;
$$;

-- Approves an order through the approval level of the connected user (the
-- login, whatever the caller names) for the order's company: the level with
-- the best priority must be of priority 1 and cover the order's value (a
-- limit of 0 covers any value), the value computed from the order's items.
-- Marks the order and its items approved and
-- records who approved it and when. Runs with the owner's rights: the
-- application role cannot mark an order approved by itself.
CREATE OR REPLACE FUNCTION korva_mat.aprova_ordem_compra(p_ano numeric, p_numero numeric, p_usuario varchar,
                                                         p_tipo numeric, p_empresa numeric)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_aprovador  varchar := session_user;
  v_ordem      record;
  v_valor      numeric;
  v_limite     numeric;
  v_prioridade integer;
BEGIN
  IF nullif(trim(p_usuario), '') IS NOT NULL AND trim(p_usuario) <> v_aprovador THEN
    RAISE EXCEPTION 'A ordem de compra é aprovada pelo usuário conectado (%), não por %.', v_aprovador, trim(p_usuario)
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT oc.frete, oc.desconto, oc.desconto2, oc.desconto3, oc.desconto4, oc.desconto5, oc.desconto6 INTO v_ordem
    FROM korva_mat.ordem_compra oc
   WHERE oc.ano_ordem_compra = p_ano::integer
     AND oc.numero_ordem_compra = p_numero::bigint
     AND oc.codigo_empresa = p_empresa::bigint
   FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ordem de compra %/% não encontrada na empresa %.', p_ano, p_numero, p_empresa;
  END IF;
  -- The value approved is the items', as the screen totals them (each
  -- discount in turn, then the freight, to the cent), never the stored
  -- total, which the application role writes.
  PERFORM 1 FROM korva_mat.item_compra ic
   WHERE ic.ano_ordem_compra = p_ano::integer AND ic.numero_ordem_compra = p_numero::bigint
   FOR UPDATE;
  v_valor := pkg_ordem_compra.valor_aprovacao(p_ano, p_numero);
  SELECT a.valor_limite, ua.prioridade INTO v_limite, v_prioridade
    FROM korva_mat.alcada a
    JOIN korva_mat.usuario_alcada ua ON ua.sequencial_alcada = a.sequencial_alcada
   WHERE a.codigo_empresa = p_empresa::bigint
     AND ua.codigo_usuario = v_aprovador
   ORDER BY ua.prioridade, a.sequencial_alcada
   LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'O usuário % não possui alçada de aprovação na empresa %.', v_aprovador, p_empresa
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF v_prioridade <> 1 THEN
    RAISE EXCEPTION 'A alçada do usuário % na empresa % não aprova ordens de compra (prioridade %).',
      v_aprovador, p_empresa, v_prioridade
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF v_limite > 0 AND v_valor > v_limite THEN
    RAISE EXCEPTION 'O valor da ordem de compra (%) ultrapassa o limite da alçada do usuário (%).',
      to_char(v_valor, 'FM999G999G990D00'), to_char(v_limite, 'FM999G999G990D00');
  END IF;
  UPDATE korva_mat.ordem_compra
     SET aprovado = 'S',
         usuario_aprovacao = v_aprovador,
         data_aprovacao = CAST(statement_timestamp() AS timestamp(0))
   WHERE ano_ordem_compra = p_ano::integer
     AND numero_ordem_compra = p_numero::bigint;
  UPDATE korva_mat.item_compra
     SET aprovado = 1
   WHERE ano_ordem_compra = p_ano::integer
     AND numero_ordem_compra = p_numero::bigint;
END
$$;
