// A test stand-in for the dialog engine, built under the engine's file name into a driver
// directory of its own: its "GetUIFuncTable" answers a table whose property-sheet entry (10)
// plays the user: it sets N-up to 2-up through the driver-configuration table and answers OK
// or Cancel as the test chose. The printer interface DLL patches entries 0 to 8.
#include <windows.h>

#include "uiconfig.h"

#define TESTENGINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

LONG g_answer = 1;
LONG g_sheets = 0;
const MDLCONFIG *g_table = nullptr;

LONG DoPropertySheets(const MDLCONFIG *table, DO_UI_DATA *record) {
  ++g_sheets;
  g_table = table;
  CDEVMODE *working = table->DoUIGetUICB(record);
  if (working) working->iMultiImage = 1;
  return g_answer;
}

UIFUNCTABLE g_engine = [] {
  UIFUNCTABLE t{};
  t.infDoPropertySheets = DoPropertySheets;
  return t;
}();

}  // namespace

TESTENGINE_EXPORT UIFUNCTABLE *GetUIFuncTable() { return &g_engine; }
TESTENGINE_EXPORT void TestEngineSetAnswer(LONG answer) { g_answer = answer; }
TESTENGINE_EXPORT const MDLCONFIG *TestEngineLastTable() { return g_table; }
TESTENGINE_EXPORT LONG TestEngineSheets() { return g_sheets; }
