-- The material list ordered by name (a click on the title "Material", the
-- column its search takes first) reads its kept rows of one kind and
-- situation in that order, instead of sorting them: 49 000 names compared
-- in the database's collation took about 45 ms of a 190 ms read
-- (bench/materials). The other titles still sort.
CREATE INDEX lista_material_guardada_nome ON korva_mat.lista_material_guardada (tipo_material, situacao, nome);
ANALYZE korva_mat.lista_material_guardada;
