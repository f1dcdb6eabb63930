// The clocks: GetTickCount, the system and local time, file-time conversion, the time zone
// and the performance counter, with the test clock behind them.
//
// The test clock belongs to a machine: it is set through the test-support header, handed to
// child processes in the environment (VARKO_TICK_CLOCK "start,advance", VARKO_FIXED_TIME as a
// file time, VARKO_TZ_BIAS in minutes), and forgotten when the layer moves to another state
// directory, so one test's clock never leaks into the next.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include <platform_test.h>

#include "core/state.h"
#include "kernel32/clock.h"

namespace plat {
namespace {

constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kEpochDelta = 11644473600ull;  // seconds from 1601-01-01 to 1970-01-01

struct Clock {
  std::mutex lock;
  bool loaded = false;
  std::string root;  // the machine the settings belong to
  bool tick_set = false;
  DWORD tick_next = 0;
  DWORD tick_advance = 0;
  bool fixed = false;
  uint64_t fixed_time = 0;
  LONG bias = 0;
  LayerClockMode mode = LayerClockMode::Real;
  uint64_t manual_ms = 0;
};

Clock &clock_state() {
  static Clock *c = new Clock;
  return *c;
}

void clear(Clock &c) {
  c.tick_set = c.fixed = false;
  c.tick_next = c.tick_advance = 0;
  c.fixed_time = 0;
  c.bias = 0;
  c.mode = LayerClockMode::Real;
  c.manual_ms = 0;
}

// Returns the clock locked and current for the machine in use.
std::unique_lock<std::mutex> current(Clock &c) {
  std::string root = state_root();
  std::unique_lock<std::mutex> g(c.lock);
  if (!c.loaded) {
    c.loaded = true;
    c.root = root;
    if (const char *v = std::getenv("VARKO_TICK_CLOCK")) {
      unsigned start = 0, adv = 0;
      if (std::sscanf(v, "%u,%u", &start, &adv) == 2) {
        c.tick_set = true;
        c.tick_next = start;
        c.tick_advance = adv;
      }
    }
    if (const char *v = std::getenv("VARKO_FIXED_TIME")) {
      c.fixed = true;
      c.fixed_time = std::strtoull(v, nullptr, 10);
    }
    if (const char *v = std::getenv("VARKO_TZ_BIAS")) c.bias = LONG(std::strtol(v, nullptr, 10));
  } else if (c.root != root) {
    c.root = root;
    clear(c);
    unsetenv("VARKO_TICK_CLOCK");
    unsetenv("VARKO_FIXED_TIME");
    unsetenv("VARKO_TZ_BIAS");
  }
  return g;
}

uint64_t real_now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (uint64_t(ts.tv_sec) + kEpochDelta) * kTicksPerSecond + uint64_t(ts.tv_nsec) / 100;
}

uint64_t utc_now() {
  Clock &c = clock_state();
  auto g = current(c);
  return c.fixed ? c.fixed_time : real_now();
}

LONG bias_now() {
  Clock &c = clock_state();
  auto g = current(c);
  return c.bias;
}

// Days since 1601-01-01 of a civil date, and back (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468 + 134774;  // 1970 -> 1601 origin
}

void civil_from_days(int64_t z, int64_t &y, unsigned &m, unsigned &d) {
  z += 719468 - 134774;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

unsigned days_in_month(unsigned year, unsigned month) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && leap(year) ? 29 : days[month - 1];
}

// 0 = Sunday, as wDayOfWeek counts.
unsigned day_of_week(unsigned year, unsigned month, unsigned day) {
  // 1601-01-01 was a Monday.
  return unsigned((days_from_civil(year, month, day) + 1) % 7);
}

void to_system_time(uint64_t ft, SYSTEMTIME *st) {
  uint64_t ms_total = ft / kTicksPerMs;
  int64_t days = int64_t(ms_total / 86400000ull);
  uint64_t ms = ms_total % 86400000ull;
  int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  st->wYear = WORD(y);
  st->wMonth = WORD(m);
  st->wDay = WORD(d);
  st->wDayOfWeek = WORD((days + 1) % 7);
  st->wHour = WORD(ms / 3600000);
  st->wMinute = WORD(ms / 60000 % 60);
  st->wSecond = WORD(ms / 1000 % 60);
  st->wMilliseconds = WORD(ms % 1000);
}

bool from_system_time(const SYSTEMTIME &st, uint64_t *ft) {
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > days_in_month(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  uint64_t days = uint64_t(days_from_civil(st.wYear, st.wMonth, st.wDay));
  uint64_t ms = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000ull + st.wSecond * 1000ull + st.wMilliseconds;
  *ft = ms * kTicksPerMs;
  return true;
}

}  // namespace plat

using namespace plat;

DWORD WINAPI GetTickCount(void) {
  Clock &c = clock_state();
  {
    auto g = current(c);
    if (c.mode != LayerClockMode::Real) return static_cast<DWORD>(c.manual_ms);
    if (c.tick_set) {
      DWORD now = c.tick_next;
      c.tick_next += c.tick_advance;  // wraps after 49.7 days, as the real count does
      return now;
    }
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return DWORD(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}

void WINAPI GetSystemTime(LPSYSTEMTIME time) {
  if (time) to_system_time(utc_now(), time);
}

void WINAPI GetLocalTime(LPSYSTEMTIME time) {
  if (!time) return;
  // local = UTC - bias
  int64_t t = int64_t(utc_now()) - int64_t(bias_now()) * 60 * int64_t(kTicksPerSecond);
  to_system_time(uint64_t(t < 0 ? 0 : t), time);
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME time) {
  if (!time) return;
  uint64_t t = utc_now();
  time->dwLowDateTime = DWORD(t);
  time->dwHighDateTime = DWORD(t >> 32);
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *system_time, LPFILETIME file_time) {
  uint64_t t = 0;
  if (!system_time || !file_time || !from_system_time(*system_time, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  file_time->dwLowDateTime = DWORD(t);
  file_time->dwHighDateTime = DWORD(t >> 32);
  return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME *file_time, LPSYSTEMTIME system_time) {
  if (!file_time || !system_time || (file_time->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  to_system_time((uint64_t(file_time->dwHighDateTime) << 32) | file_time->dwLowDateTime, system_time);
  return TRUE;
}

DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  *info = TIME_ZONE_INFORMATION{};
  info->Bias = bias_now();
  const char16_t name[] = u"Local Standard Time";
  for (size_t i = 0; i < sizeof name / sizeof name[0]; ++i) info->StandardName[i] = name[i];
  // The machine's zone keeps no daylight saving time, so the answer is "unknown".
  return TIME_ZONE_ID_UNKNOWN;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count) {
  if (!count) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  count->QuadPart = LONGLONG(ts.tv_sec) * LONGLONG(kTicksPerSecond) + ts.tv_nsec / 100;
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
  if (!frequency) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  frequency->QuadPart = LONGLONG(kTicksPerSecond);
  return TRUE;
}

// ---- test support ---------------------------------------------------------------------------

namespace plattest {

void SetTickClock(DWORD start_ms, DWORD advance_ms) {
  Clock &c = clock_state();
  auto g = current(c);
  c.tick_set = true;
  c.tick_next = start_ms;
  c.tick_advance = advance_ms;
  setenv("VARKO_TICK_CLOCK", (std::to_string(start_ms) + "," + std::to_string(advance_ms)).c_str(), 1);
}

void SetFixedTime(const SYSTEMTIME &utc) {
  uint64_t t = 0;
  if (!from_system_time(utc, &t)) return;
  Clock &c = clock_state();
  auto g = current(c);
  c.fixed = true;
  c.fixed_time = t;
  setenv("VARKO_FIXED_TIME", std::to_string(t).c_str(), 1);
}

void SetTimeZoneBias(LONG bias_minutes) {
  Clock &c = clock_state();
  auto g = current(c);
  c.bias = bias_minutes;
  setenv("VARKO_TZ_BIAS", std::to_string(bias_minutes).c_str(), 1);
}

void ResetClock() {
  Clock &c = clock_state();
  auto g = current(c);
  clear(c);
  unsetenv("VARKO_TICK_CLOCK");
  unsetenv("VARKO_FIXED_TIME");
  unsetenv("VARKO_TZ_BIAS");
}

}  // namespace plattest

namespace plat {

void layer_clock_set_mode(LayerClockMode mode) {
  uint64_t now = layer_clock_now();
  Clock &c = clock_state();
  auto g = current(c);
  if (c.mode == LayerClockMode::Real && mode != LayerClockMode::Real) c.manual_ms = now;
  c.mode = mode;
}

LayerClockMode layer_clock_mode() {
  Clock &c = clock_state();
  auto g = current(c);
  return c.mode;
}

uint64_t layer_clock_now() {
  Clock &c = clock_state();
  {
    auto g = current(c);
    if (c.mode != LayerClockMode::Real) return c.manual_ms;
  }
  return GetTickCount();
}

void layer_clock_advance_to(uint64_t ms) {
  Clock &c = clock_state();
  auto g = current(c);
  if (c.mode != LayerClockMode::Real && ms > c.manual_ms) c.manual_ms = ms;
}

}  // namespace plat
