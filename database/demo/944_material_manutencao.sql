-- The demo buyer keeps the materials of every demo group: without the
-- maintenance right the material list ("A&diciona" on the purchasing screen)
-- shows none of them and no material can be made or changed.
INSERT INTO korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)
SELECT 'comprador', g.codigo_familia, g.codigo_grupo, 1
  FROM korva_mat.grupo g
  ON CONFLICT (usuario, codigo_familia, codigo_grupo) DO UPDATE SET manutencao = 1;

-- Every demo material saves as it stands: an EFD item type ("00" mercadoria
-- para revenda) and a default purchase conversion in its own unit.
UPDATE korva_mat.material SET id_tipo_item_efd = (SELECT id_tipo_item_efd FROM korva_fis.tipo_item_efd WHERE codigo_tipo_efd = '00')
 WHERE id_tipo_item_efd IS NULL;
INSERT INTO korva_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
SELECT m.codigo_material, m.codigo_unidade_medida, 1, 1
  FROM korva_mat.material m
 WHERE NOT EXISTS (SELECT 1 FROM korva_mat.conversao_unidade c WHERE c.codigo_material = m.codigo_material AND c.unidade_default = 1)
   AND NOT EXISTS (SELECT 1 FROM korva_mat.conversao_unidade c
                    WHERE c.codigo_material = m.codigo_material AND c.unidade_medida_conversao = m.codigo_unidade_medida);
