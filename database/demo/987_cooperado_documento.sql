-- The cooperative member gets a CPF of his own (he repeated that of
-- partner 17).
UPDATE korva_ven.entidade SET cpf_cnpj = '314.159.265-90' WHERE codigo_entidade = 985;
