#pragma once

// The product code, the main bar code generated from the company's EAN
// contract, and the length and digit check of a product's GTIN codes.
#include <QString>
#include <QVariant>
#include <optional>

namespace korva::materials {

// True when every character is a digit or one of the control characters
// 8, 13 and 27 (backspace, return, escape); true for an empty text.
bool SomenteDigitos(const QString& Texto);

// The check digit the database computes for a code ("KORVA.GERA_DIGITO_BARCODE").
QString GeraDigitoBarcode(int Tipo, const QString& Codigo);

// The product part of a generated bar code: the code with at least three
// digits, its last three ("7" 007, "12345" 345). Empty for a code that is no
// whole number.
QString ParteProdutoBarras(const QString& CodigoProduto);

// The bar code the contract covering this product code grants: the contract,
// the product part and the check digit. Nothing when no contract covers the
// code (a code that is no number is covered by none); the first contract found
// wins when several do.
std::optional<QString> CodigoBarrasDoContrato(const QString& CodigoProduto);

// The GTIN check of a standard ("8", "12", "13", "14"; anything else is
// internal use and passes) on the trimmed code: the length first, then the
// digits. The message of the failure, empty when it passes. The check digit
// is not verified.
QString VerificaGtin(const QString& Padrao, const QString& Codigo);

// The description a standard is listed with ("GTIN-13"; "Uso Interno" for the rest).
QString DescricaoPadraoGtin(const QString& Padrao);

// Whether another product has this code (compared as text).
bool CodigoProdutoExiste(const QString& CodigoProduto, const QVariant& excetoSequencial = {});

} // namespace korva::materials
