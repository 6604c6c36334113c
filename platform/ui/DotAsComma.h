#pragma once

class QWidget;

// A "." typed into the edit comes in as "," (the decimal comma), for number
// edits that hold no thousands: rates typed as 1.5 read 1,5.
namespace korva::platform::ui {

void DotAsComma(QWidget* edit);

} // namespace korva::platform::ui
