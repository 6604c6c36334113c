-- Routines of the material group register.

-- A CNPJ as it is printed (00.000.000/0000-00), punctuated or bare, its
-- letters kept in capitals (12.ABC.345/01DE-35); other texts as they are.
CREATE OR REPLACE FUNCTION korva.formata_cnpj(p_cnpj text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d ~ '^[0-9A-Z]{12}[0-9]{2}$'
              THEN substr(d, 1, 2) || '.' || substr(d, 3, 3) || '.' || substr(d, 6, 3) || '/' || substr(d, 9, 4) || '-' || substr(d, 13, 2)
              ELSE p_cnpj END
    FROM (SELECT upper(translate(coalesce(p_cnpj, ''), './- ', '')) AS d) x;
$$;

-- Gives a user the six purchase permissions in one group: a new row, or the
-- flags of the row he holds replaced. Runs with the caller's rights: only
-- whoever may write the permissions table grants.
CREATE OR REPLACE FUNCTION pkg_grupo_usuario.adiciona_permissao(
  p_codigo_familia numeric, p_codigo_grupo numeric, p_usuario text,
  p_autoriza_requisicao numeric, p_confirma_compra numeric, p_requisitar numeric,
  p_manutencao numeric, p_permite_compra_direta numeric, p_solicita_compra numeric)
RETURNS void LANGUAGE sql AS $$
  INSERT INTO korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, autoriza_requisicao, confirma_compra,
                                       requisitar, manutencao, permite_compra_direta, solicita_compra)
  VALUES (p_usuario, p_codigo_familia, p_codigo_grupo, coalesce(p_autoriza_requisicao, 0), coalesce(p_confirma_compra, 0),
          coalesce(p_requisitar, 0), coalesce(p_manutencao, 0), coalesce(p_permite_compra_direta, 0),
          coalesce(p_solicita_compra, 0))
  ON CONFLICT (usuario, codigo_familia, codigo_grupo) DO UPDATE
     SET autoriza_requisicao = EXCLUDED.autoriza_requisicao, confirma_compra = EXCLUDED.confirma_compra,
         requisitar = EXCLUDED.requisitar, manutencao = EXCLUDED.manutencao,
         permite_compra_direta = EXCLUDED.permite_compra_direta, solicita_compra = EXCLUDED.solicita_compra;
$$;

-- Adds to a group each cost object of this session's IN-list key 0 combined
-- with each commitment of key 1; combinations the group has already are skipped.
CREATE OR REPLACE FUNCTION pkg_grupo.gera_grupo_empenho(p_grupo numeric, p_familia numeric)
RETURNS void LANGUAGE sql AS $$
  INSERT INTO korva_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_objeto_custo, codigo_empenho)
  SELECT DISTINCT p_familia, p_grupo, o.numero, e.numero
    FROM korva.clausula_in o, korva.clausula_in e
   WHERE o.chave = 0 AND e.chave = 1 AND o.numero IS NOT NULL AND e.numero IS NOT NULL
  ON CONFLICT DO NOTHING;
$$;
