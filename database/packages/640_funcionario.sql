-- Numbers of staff rows drawn as the highest plus one. Each waits for the
-- numbering lock (of the company, or of the references), held until the
-- caller's transaction ends: the caller draws and posts in one transaction,
-- and two users saving at once get distinct numbers.

-- The next registration number of a company (0: over the whole table).
CREATE OR REPLACE FUNCTION korva_rh.proximo_codigo_re(p_empresa numeric)
RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM pg_advisory_xact_lock(hashtext('korva_rh.funcionario.codigo_re'), coalesce(p_empresa, 0)::int);
  RETURN (SELECT coalesce(max(codigo_re) + 1, 1) FROM korva_rh.funcionario
           WHERE coalesce(p_empresa, 0) = 0 OR codigo_empresa = p_empresa::bigint);
END
$$;

-- The next numeric reference, over the whole table.
CREATE OR REPLACE FUNCTION korva_rh.proxima_referencia_numerica()
RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM pg_advisory_xact_lock(hashtext('korva_rh.funcionario.referencia_numerica'), 0);
  RETURN (SELECT coalesce(max(referencia_numerica), 0) + 1 FROM korva_rh.funcionario);
END
$$;
