// The common controls' shared pieces inside the layer.
#pragma once

#include <windows.h>

namespace plat::ui {
// Adds a class to the window manager's system set (user32/classes.cpp).
void add_system_class(const WNDCLASSEXW &wc);
// PropertySheetW, leaving the header's page handles alive when `release_pages` is false (the
// property-sheet host releases them itself after its destroy reason).
INT_PTR run_property_sheet(const struct _PROPSHEETHEADERW *hdr, bool release_pages);
}  // namespace plat::ui
