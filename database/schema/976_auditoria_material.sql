-- The creation and change columns of materials and products are kept by the
-- triggers material_auditoria and produto_auditoria (420_material.sql). A
-- database loaded before the change log had triggers of its own names holds
-- the log under those two names and no trigger filling the columns: the two
-- are made again on the columns' function; the log's triggers
-- (material_registra_alteracao, produto_registra_alteracao) come with the
-- routines of the material form.
DROP TRIGGER IF EXISTS material_auditoria ON korva_mat.material;
CREATE TRIGGER material_auditoria BEFORE INSERT OR UPDATE ON korva_mat.material
  FOR EACH ROW EXECUTE FUNCTION korva_mat.mantem_auditoria();
DROP TRIGGER IF EXISTS produto_auditoria ON korva_ven.produto;
CREATE TRIGGER produto_auditoria BEFORE INSERT OR UPDATE ON korva_ven.produto
  FOR EACH ROW EXECUTE FUNCTION korva_mat.mantem_auditoria();
