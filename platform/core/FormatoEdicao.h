#pragma once

#include <QString>

// The decimals of a numeric picture, and the picture an editor shows a value
// in so that editing never rounds what is stored.
namespace korva::platform {

// The decimals a picture shows (of its first section): ",0.0000" 4, "#0.000" 3, "0" 0.
int DecimalsOf(const QString& picture);
// The display picture's first section with optional decimals up to maxDecimals
// ("#,##0.00" gives "#,##0.00######"; a picture without decimals gains them too).
QString EditPictureOf(const QString& displayPicture, int maxDecimals = 8);

} // namespace korva::platform
