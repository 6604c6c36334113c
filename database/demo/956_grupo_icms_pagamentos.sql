-- The ICMS rule form's payable pages for the demo: the retention of presumed
-- credit ("Crédito Presumido (MS)") and FUNDERSUL; and a presumed-credit
-- benefit on the rule to "DE", whose observation a new benefit can reuse.
UPDATE korva.config_korva SET utiliza_fundersul = 1, utiliza_credito_presumido = 1;

INSERT INTO korva_ven.grupo_icms_beneficio_fiscal (id_grupo_icms_beneficio_fiscal, sequencial_item_grupo_icms, beneficio_fiscal,
                                                   codigo_empresa, uf, aliquota_credito_presumido, aliquota_retencao,
                                                   aliquota_custo_icms, decreto, codigo_ajuste, codigo_ajuste_apuracao,
                                                   id_historico_icms, observacao, gerar_titulo_pagar_retencao,
                                                   possui_resolucao_sefaz_33)
SELECT nextval('korva_ven.sq_grupo_icms_beneficio_fiscal'), i.sequencial_item_grupo_icms, 'CP', 1, 'MT', 7, 0, 0,
       'Decreto 2.212/2014', 'MT020001', 'MT02', h.id_historico_icms,
       'Crédito presumido de #VALOR_CREDITO# conforme #DECRETO#, anexo VII do RICMS-MT.', 0, 0
  FROM korva_ven.item_grupo_icms i
  JOIN korva_ven.grupo_icms g ON g.sequencial_grupo_icms = i.sequencial_grupo_icms AND g.codigo_grupo_icms = 10
  JOIN korva_fis.historico_icms h ON h.codigo_historico = 'MT020001'
 WHERE i.destino = 'DE'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.grupo_icms_beneficio_fiscal b
                    WHERE b.sequencial_item_grupo_icms = i.sequencial_item_grupo_icms AND b.beneficio_fiscal = 'CP');
