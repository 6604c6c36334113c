-- The material list's kept rows are read by one backend. They are wide (135
-- columns), and a sort of them in parallel (a title click orders 49 000 by
-- name) passed every row from the worker through shared memory: about 19 ms
-- slower than the same sort in one backend (bench/materials).
ALTER TABLE korva_mat.lista_material_guardada SET (parallel_workers = 0);
