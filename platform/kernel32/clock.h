// Calendar helpers of the clock (clock.cpp) for the layer's own use.
#pragma once

#include <windows.h>

#include <cstdint>

namespace plat {

unsigned days_in_month(unsigned year, unsigned month);  // 0 for a month outside 1..12
unsigned day_of_week(unsigned year, unsigned month, unsigned day);  // 0 = Sunday
void to_system_time(uint64_t file_time, SYSTEMTIME *st);
bool from_system_time(const SYSTEMTIME &st, uint64_t *file_time);  // false for a bad date

}  // namespace plat
