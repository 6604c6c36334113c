-- A stored file's size as the attached-file lists show it: kilobytes below
-- one megabyte (1048575 bytes is "1,024.00 KB"), megabytes from it on
-- (1048576 bytes is "1.00 MB"), two decimals with a thousands comma.
CREATE OR REPLACE FUNCTION korva_rh.tamanho_arquivo(p_bytes numeric)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_bytes IS NULL THEN NULL
              WHEN p_bytes < 1048576 THEN trim(to_char(p_bytes / 1024.0, '999,990.00')) || ' KB'
              ELSE trim(to_char(p_bytes / 1048576.0, '999,990.00')) || ' MB' END;
$$;
