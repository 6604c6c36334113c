-- The supervisor and the two sellers get CPFs of their own (they repeated
-- those of other demo partners).
UPDATE korva_ven.entidade e SET cpf_cnpj = v.documento
  FROM (VALUES (986, '286.431.890-30'), (987, '374.159.026-61'), (988, '418.263.507-80')) v (codigo, documento)
 WHERE e.codigo_entidade = v.codigo;
UPDATE korva_fin.representante r SET cgc_cpf = e.cpf_cnpj
  FROM korva_ven.entidade e
 WHERE e.id_entidade = r.id_entidade AND e.codigo_entidade BETWEEN 986 AND 988;
