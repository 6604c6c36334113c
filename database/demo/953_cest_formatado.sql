-- The CEST table holds its codes as the official table prints them ("28.038.00"),
-- like the classifications do, so a suggested CEST reads and is stored alike.
UPDATE korva_fis.cest
   SET codigo_cest = substr(codigo_cest, 1, 2) || '.' || substr(codigo_cest, 3, 3) || '.' || substr(codigo_cest, 6, 2)
 WHERE codigo_cest ~ '^[0-9]{7}$';
