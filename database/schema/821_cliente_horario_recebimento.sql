-- The customer's receiving hours take 50 characters, as the form lets them be
-- typed. The customer view reads the column: it goes and comes back as it was.
DO $$
DECLARE
  definicao text := pg_get_viewdef('korva_fin.v_cliente'::regclass);
BEGIN
  DROP VIEW korva_fin.v_cliente;
  ALTER TABLE korva_fin.cliente ALTER COLUMN horario_recebimento TYPE varchar(50);
  EXECUTE 'CREATE VIEW korva_fin.v_cliente AS ' || definicao;
END $$;
