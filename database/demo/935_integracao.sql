-- The webhook endpoint of the demo has no address: the resources are there,
-- nothing is announced and nothing is logged. Give the API a URL (with its
-- user and password) to announce families, groups and materials to it, for
-- instance to build/bin/korva-standin-ok.
INSERT INTO korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) VALUES
  (nextval('korva_mat.sq_integracao_api'), 'VelmorraWebhooks', NULL, NULL, NULL);
INSERT INTO korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
SELECT nextval('korva_mat.sq_integracao_recurso'), a.id_integracao_api, r.nome, r.caminho
  FROM korva_mat.integracao_api a,
       (VALUES (1, 'Familia', 'webhooks/familia'), (2, 'Grupos', 'webhooks/grupo'), (3, 'Produtos', 'webhooks/produto'))
         AS r (ordem, nome, caminho)
 WHERE a.nome = 'VelmorraWebhooks'
 ORDER BY r.ordem;
