-- The IPI of a purchase order, one rule for the screens and both print
-- styles: per item, the unit value after its three discounts times the
-- quantity times the item's rate, rounded to the cent as every amount of the
-- orders is (halves to the even cent); the order's IPI is their sum. Item totals
-- already hold the IPI, so it is never charged on them.
CREATE OR REPLACE FUNCTION pkg_ordem_compra.valor_ipi_item(p_id_item_compra numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT pkg_ordem_compra.arredonda_centavos(coalesce(pkg_ordem_compra.valor_unitario_desconto_item(i.id_item_compra), 0)
                                             * coalesce(i.quantidade, 0) * coalesce(i.percentual_ipi, 0) / 100)
    FROM korva_mat.item_compra i
   WHERE i.id_item_compra = p_id_item_compra::bigint;
$$;

CREATE OR REPLACE FUNCTION pkg_ordem_compra.valor_ipi_ordem(p_ano numeric, p_numero numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(pkg_ordem_compra.valor_ipi_item(i.id_item_compra)), 0)
    FROM korva_mat.item_compra i
   WHERE i.ano_ordem_compra = p_ano::integer
     AND i.numero_ordem_compra = p_numero::bigint;
$$;
