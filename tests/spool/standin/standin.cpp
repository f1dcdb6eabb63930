// A stand-in printer interface DLL for the spooler shim's tests: the five spooler hooks,
// writing through the WritePrinter of the spooler-function table it is handed, and a test
// export that reports how often each hook was called. Built twice: once complete, once
// without SPLWritePrinter (STANDIN_NO_WRITE), each as VARKO5U.DLL in a folder of its own.
#include <windows.h>

#include <cstring>

#include "splfunc.h"

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

struct StandInJob {
  HANDLE hPrinter;
};

SPLFUNC g_functions{};
// [0] SPLStartDoc, [1] SPLEndDoc, [2] SPLAbortDoc, [3] SPLWritePrinter, [4] SPLGetPrinter,
// [5] the size word of the last table received, [6] jobs alive.
LONG g_counts[8] = {};

}  // namespace

// Declared with the hooks' own types, so each definition below must match them.
STANDIN_EXPORT SPLSTARTDOC_FN SPLStartDoc;
STANDIN_EXPORT SPLWRITEPRINTER_FN SPLWritePrinter;
STANDIN_EXPORT SPLGETPRINTER_FN SPLGetPrinter;
STANDIN_EXPORT SPLJOB_FN SPLEndDoc;
STANDIN_EXPORT SPLJOB_FN SPLAbortDoc;

STANDIN_EXPORT HANDLE WINAPI SPLStartDoc(HANDLE printer, DWORD, const SPLFUNC *functions) {
  ++g_counts[0];
  if (!functions || functions->cbSize < sizeof(DWORD)) return nullptr;
  g_counts[5] = static_cast<LONG>(functions->cbSize);
  g_functions = SPLFUNC{};
  const DWORD bytes = functions->cbSize < sizeof(SPLFUNC) ? functions->cbSize : sizeof(SPLFUNC);
  memcpy(&g_functions, functions, bytes);
  auto *job = static_cast<StandInJob *>(GlobalAlloc(GPTR, sizeof(StandInJob)));
  if (!job) return nullptr;
  job->hPrinter = printer;
  ++g_counts[6];
  return job;
}

#ifndef STANDIN_NO_WRITE
STANDIN_EXPORT BOOL WINAPI SPLWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written) {
  ++g_counts[3];
  if (!job || !g_functions.pfnWritePrinter) return FALSE;
  return g_functions.pfnWritePrinter(static_cast<StandInJob *>(job)->hPrinter, buffer, size, written);
}
#endif

STANDIN_EXPORT HANDLE WINAPI SPLGetPrinter(HANDLE job) {
  ++g_counts[4];
  return job ? static_cast<StandInJob *>(job)->hPrinter : nullptr;
}

STANDIN_EXPORT BOOL WINAPI SPLEndDoc(HANDLE job) {
  ++g_counts[1];
  if (job) {
    GlobalFree(job);
    --g_counts[6];
  }
  return TRUE;
}

STANDIN_EXPORT BOOL WINAPI SPLAbortDoc(HANDLE job) {
  ++g_counts[2];
  if (job) {
    GlobalFree(job);
    --g_counts[6];
  }
  return TRUE;
}

STANDIN_EXPORT const LONG *WINAPI StandInCounts() { return g_counts; }
