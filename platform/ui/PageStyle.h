#pragma once

// A page control whose pages are chosen with buttons instead of tabs; a page
// whose tab is hidden has no button and is brought to front by code only.
namespace korva::platform::ui {

class PageControl;

void SetButtonStyle(PageControl& pages, bool buttons);

} // namespace korva::platform::ui
