-- The customer's package: a product-line preference's SIF black list as one
-- text, the numbers in key order separated by ", ".
CREATE SCHEMA IF NOT EXISTS pkg_cliente;
GRANT USAGE ON SCHEMA pkg_cliente TO korva_user;

CREATE OR REPLACE FUNCTION pkg_cliente.sif_bloqueado(p_id_linha_cliente bigint) RETURNS varchar
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT string_agg(r.codigo_sif::text, ', ' ORDER BY r.id_restricao_sif_cliente)
    FROM korva_ven.restricao_sif_cliente r
   WHERE r.id_linha_cliente = p_id_linha_cliente
$$;
GRANT EXECUTE ON FUNCTION pkg_cliente.sif_bloqueado(bigint) TO korva_user;

-- The end-consumer flag a customer's economic activities give: 1 when it has
-- activities and none of them is a resale one, else 0.
CREATE OR REPLACE FUNCTION pkg_cliente.atualiza_consumidor_final(p_codigo_cliente bigint) RETURNS integer
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
  v integer;
BEGIN
  SELECT CASE WHEN count(*) = 0 THEN 0 WHEN max(c.revenda) = 1 THEN 0 ELSE 1 END INTO v
    FROM korva_ven.cnae_cliente cc JOIN korva_ven.cnae c ON c.id_cnae = cc.id_cnae
   WHERE cc.codigo_cliente = p_codigo_cliente;
  UPDATE korva_fin.cliente SET consumidor_final = v WHERE codigo_cliente = p_codigo_cliente;
  RETURN v;
END
$$;
GRANT EXECUTE ON FUNCTION pkg_cliente.atualiza_consumidor_final(bigint) TO korva_user;
