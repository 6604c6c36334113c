-- Routines of the ICMS groups.

-- Presumed credit of a rule: rate - (rate x reduction / 100, to 2 places,
-- half away from zero) - retention; an empty reduction or retention counts 0.
-- In numeric, so 18 / 10 / 3 gives 13.2, not 13.199999.
CREATE OR REPLACE FUNCTION pkg_grupo_icms.calcula_presumido(p_aliquota numeric, p_reducao numeric, p_retencao numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(p_aliquota, 0) - round(coalesce(p_aliquota, 0) * coalesce(p_reducao, 0) / 100, 2) - coalesce(p_retencao, 0);
$$;

-- The formula of a benefit kind for a state; with p_lista 'N' (the list) the
-- same. Null when none is defined.
CREATE OR REPLACE FUNCTION pkg_grupo_icms_beneficiofiscal.formula_beneficio(p_beneficio varchar, p_uf varchar,
                                                                            p_lista varchar DEFAULT NULL)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT formula FROM korva_ven.formula_beneficio_fiscal WHERE beneficio_fiscal = p_beneficio AND uf = p_uf;
$$;

-- The substitution fields an EFD observation of the benefit kind may hold.
CREATE OR REPLACE FUNCTION pkg_grupo_icms_beneficiofiscal.ppl_variaveis_dados_inf_efd()
RETURNS TABLE (beneficio_fiscal varchar, campo varchar, significado varchar) LANGUAGE sql STABLE AS $$
  SELECT beneficio_fiscal, campo, significado FROM korva_ven.variavel_dados_inf_efd ORDER BY campo;
$$;
