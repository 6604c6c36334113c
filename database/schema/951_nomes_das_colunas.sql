-- The columns under the names the host's own schema gives them, so that the
-- module's statements run there unchanged: the agent's block history is keyed
-- by ID_HISTORICO_BLOQUEIO, and a company's CNPJ is its CGC (the column the
-- order print and the registry look-up read already; CNPJ was a second copy).
ALTER TABLE korva_fin.hist_bloqueio_representante RENAME COLUMN id_hist_bloqueio_representante TO id_historico_bloqueio;
UPDATE korva_fis.empresa SET cgc = cnpj WHERE cgc IS NULL AND cnpj IS NOT NULL;
ALTER TABLE korva_fis.empresa DROP COLUMN cnpj;
