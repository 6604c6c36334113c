-- Numbers of staff rows drawn as the highest plus one. A save takes the
-- numbering lock first (of the row's company and of the numeric references),
-- held until its transaction ends, then checks and posts its numbers: two
-- users saving at once get distinct ones. Proposals shown while the user
-- types are drawn without it.

CREATE OR REPLACE FUNCTION korva_rh.trava_numeracao_funcionario(p_empresa numeric)
RETURNS void LANGUAGE sql VOLATILE AS $$
  SELECT pg_advisory_xact_lock(hashtext('korva_rh.funcionario.codigo_re'), coalesce(p_empresa, 0)::int);
  SELECT pg_advisory_xact_lock(hashtext('korva_rh.funcionario.referencia_numerica'), 0);
$$;

-- The next registration number of a company (0: over the whole table).
CREATE OR REPLACE FUNCTION korva_rh.proximo_codigo_re(p_empresa numeric)
RETURNS bigint LANGUAGE sql STABLE AS $$
  SELECT coalesce(max(codigo_re) + 1, 1) FROM korva_rh.funcionario
   WHERE coalesce(p_empresa, 0) = 0 OR codigo_empresa = p_empresa::bigint;
$$;

-- The next numeric reference, over the whole table.
CREATE OR REPLACE FUNCTION korva_rh.proxima_referencia_numerica()
RETURNS bigint LANGUAGE sql STABLE AS $$
  SELECT coalesce(max(referencia_numerica), 0) + 1 FROM korva_rh.funcionario;
$$;
