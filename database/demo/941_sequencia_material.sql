-- The demo's materials carry their own codes: the material sequence starts
-- past the highest, so that a copy or a new material draws the next code
-- rather than filling the first gap.
SELECT setval('korva_mat.sq_codigo_material', greatest((SELECT max(codigo_material) FROM korva_mat.material), 1));
