-- Routines of the supplier role. None commits: where the screen's block
-- commits, the module commits after the call.

-- Grants a supplier the active groups it lacks: one group, every group of a
-- family (group 0) or every group (family 0).
CREATE OR REPLACE FUNCTION pkg_grupo_fornecedor.incluir(p_codigo_familia numeric, p_codigo_fornecedor numeric,
                                                        p_codigo_grupo numeric)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
  n integer;
BEGIN
  INSERT INTO korva_mat.grupo_fornecedor (codigo_familia, codigo_grupo, codigo_fornecedor)
  SELECT g.codigo_familia, g.codigo_grupo, p_codigo_fornecedor::bigint
    FROM korva_mat.grupo g
   WHERE g.ativo = 1
     AND (coalesce(p_codigo_familia, 0) = 0 OR g.codigo_familia = p_codigo_familia::bigint)
     AND (coalesce(p_codigo_grupo, 0) = 0 OR g.codigo_grupo = p_codigo_grupo::bigint)
  ON CONFLICT ON CONSTRAINT mat0148_0005 DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  RETURN n;
END;
$$;
