-- KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL: records what the accounting found in
-- this session, and clears it. The module commits after the calls.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
LANGUAGE sql AS $$
  INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro,
                                                        sessao)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro, korva.sessao_atual()
    FROM korva_fis.inconsistencia_pendente
   WHERE sessao = korva.sessao_atual();
$$;

CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
LANGUAGE sql AS $$
  DELETE FROM korva_fis.inconsistencia_pendente WHERE sessao = korva.sessao_atual();
$$;
