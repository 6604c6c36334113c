-- A family/group pair as one bigint: the family times 2^32 plus the group,
-- for a family from 0 to 2^31 - 1 and a group from 0 to 2^32 - 1, where no
-- two pairs share it; null for any other pair, which is then compared whole
-- (KORVA_MAT.FAMILIA_GRUPO). The material list keeps the rows of the pairs
-- the user maintains by these keys: a hashed look-up of one bigint a row
-- costs about a third of building and hashing the pair's composite (3
-- against 10 ms on 49 000 rows, bench/materials). Both functions are plain
-- SQL, which the planner writes into the statement that calls them.
CREATE FUNCTION korva_mat.chave_familia_grupo(p_familia bigint, p_grupo bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN p_familia BETWEEN 0 AND 2147483647 AND p_grupo BETWEEN 0 AND 4294967295
              THEN p_familia * 4294967296 + p_grupo END
$$;

-- Whether a row's pair is one of the given ones: by its key among the keys
-- (p_chaves), or whole among the pairs that have none (p_pares). The key is
-- the one above, written out so that a row computes it once.
CREATE FUNCTION korva_mat.par_mantido(p_familia bigint, p_grupo bigint, p_chaves bigint[],
                                      p_pares korva_mat.familia_grupo[]) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN p_familia BETWEEN 0 AND 2147483647 AND p_grupo BETWEEN 0 AND 4294967295
              THEN p_familia * 4294967296 + p_grupo = ANY (p_chaves)
              ELSE CAST(ROW(p_familia, p_grupo) AS korva_mat.familia_grupo) = ANY (p_pares) END
$$;
