// Calendar helpers of the clock (clock.cpp) for the layer's own use.
#pragma once

#include <windows.h>

#include <cstdint>

namespace plat {

unsigned days_in_month(unsigned year, unsigned month);  // 0 for a month outside 1..12
unsigned day_of_week(unsigned year, unsigned month, unsigned day);  // 0 = Sunday
void to_system_time(uint64_t file_time, SYSTEMTIME *st);
bool from_system_time(const SYSTEMTIME &st, uint64_t *file_time);  // false for a bad date

// The layer clock that GetTickCount, the window manager's timers, message times and double-
// click detection read. Real: the tick count (or the test tick clock that advances while
// polled). Manual and AutoAdvance: a time that moves only when the window manager or a test
// moves it (AutoAdvance: a modal loop that would wait jumps it to the next due timer).
enum class LayerClockMode { Real = 0, Manual = 1, AutoAdvance = 2 };
void layer_clock_set_mode(LayerClockMode mode);
LayerClockMode layer_clock_mode();
uint64_t layer_clock_now();  // milliseconds
// Moves a manual clock forward to `ms` (never back); no effect on the real clock.
void layer_clock_advance_to(uint64_t ms);

}  // namespace plat
