-- A family/group pair as one value. The material list filters its kept rows
-- by the pairs the user maintains given as one array of these (read just
-- before each opening): planned for that array, the filter is one hashed
-- look-up a row, where the join to KORVA_MAT.GRUPO_USUARIO it replaces
-- made the list's read about 60 ms slower on 49 000 materials.
CREATE TYPE korva_mat.familia_grupo AS (codigo_familia bigint, codigo_grupo bigint);
