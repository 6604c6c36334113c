-- The host's routines the rancher, the credit requests and the credit
-- simulator rely on. None of them commits.

-- The check digit of a Paraguayan RUC (the tax authority's published
-- modulus-11 rule): the digits from the right weighted 2, 3, ... up to the
-- base and again from 2; remainder of the sum by 11; above 1 the digit is
-- 11 minus it, else 0. Anything but digits is ignored.
CREATE OR REPLACE FUNCTION pkg_entidade.pa_calcular_dv_11_a(p_numero text, p_basemax integer DEFAULT 11) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  d text := regexp_replace(coalesce(p_numero, ''), '[^0-9]', '', 'g');
  k integer := 2;
  total integer := 0;
  resto integer;
BEGIN
  FOR i IN REVERSE length(d)..1 LOOP
    total := total + substr(d, i, 1)::integer * k;
    k := CASE WHEN k < p_basemax THEN k + 1 ELSE 2 END;
  END LOOP;
  resto := total % 11;
  RETURN CASE WHEN resto > 1 THEN 11 - resto ELSE 0 END;
END
$$;

-- The customer's credit limit, open receivables and orders not yet invoiced.
CREATE OR REPLACE FUNCTION pkg_cliente.limite_credito(p_codigo_cliente bigint) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT limite_credito FROM korva_fin.cliente WHERE codigo_cliente = p_codigo_cliente;
$$;

CREATE OR REPLACE FUNCTION pkg_cliente.valor_debito(p_codigo_cliente bigint) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(valor), 0) FROM korva_fin.debito_cliente WHERE codigo_cliente = p_codigo_cliente;
$$;

-- The two further arguments (an order to leave out, a category) narrow the
-- sum in the host; 0 and 0 take every pending order.
CREATE OR REPLACE FUNCTION pkg_cliente.pedidos_pendentes(p_codigo_cliente bigint, p_pedido bigint DEFAULT 0,
                                                         p_categoria bigint DEFAULT 0) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(valor), 0) FROM korva_ven.pedido_pendente_cliente WHERE codigo_cliente = p_codigo_cliente;
$$;

-- A value in units of the crop: the value divided by the crop's price in
-- force at the base date (the latest price starting on or before that day).
CREATE OR REPLACE FUNCTION pkg_cpr.converte_valor_unidade(p_id_cultura bigint, p_valor numeric, p_data_base timestamp)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_preco numeric;
  v_cultura text;
BEGIN
  SELECT p.preco INTO v_preco
    FROM korva_agr.cultura_preco p
   WHERE p.id_cultura = p_id_cultura AND p.data_inicio < date_trunc('day', p_data_base) + interval '1 day'
   ORDER BY p.data_inicio DESC
   LIMIT 1;
  IF v_preco IS NULL THEN
    SELECT codigo_cultura || ' - ' || descricao INTO v_cultura FROM korva_agr.cultura WHERE id_cultura = p_id_cultura;
    RAISE EXCEPTION 'Não há preço da cultura % em vigor em %.', coalesce(v_cultura, p_id_cultura::text),
      to_char(p_data_base, 'DD/MM/YYYY');
  END IF;
  RETURN coalesce(p_valor, 0) / v_preco;
END
$$;
