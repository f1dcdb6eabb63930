// A recording spooler shim: named in the printer data instead of VARKO5S.DLL, it keeps every
// buffer the PCL core hands it (the record stream, byte for byte) and a log of the entry
// calls, and forwards each call to the package's shim in its own folder, so the job still
// reaches the printer's port. A test keeps the module loaded with its own reference and reads
// what was recorded through RecShimLog.
#include <windows.h>

#include <string>

#define RECSHIM_EXPORT extern "C" __declspec(dllexport)

namespace {

typedef HANDLE(WINAPI *PFN_START)(HANDLE, DWORD);
typedef BOOL(WINAPI *PFN_WRITE)(HANDLE, LPVOID, DWORD, LPDWORD);
typedef BOOL(WINAPI *PFN_JOB)(HANDLE);
typedef void(WINAPI *PFN_CLOSE)(HANDLE);

HMODULE g_shim = nullptr;
std::string g_stream;  // every buffer handed to DrvSplWritePrinter
std::string g_calls;   // one letter per entry call: S start, P page start, E page end, D end, A abort, C close

template <class F>
F Entry(const char *name) {
  if (!g_shim) {
    WCHAR path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(GetModuleHandleW(u"RECSHIM.DLL"), path, MAX_PATH);
    while (n > 0 && path[n - 1] != u'\\') --n;
    const char16_t shim[] = u"VARKO5S.DLL";
    for (size_t i = 0; i < sizeof shim / sizeof shim[0] && n < MAX_PATH; ++i) path[n++] = shim[i];
    g_shim = LoadLibraryW(path);
  }
  return g_shim ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(g_shim, name))) : nullptr;
}

}  // namespace

RECSHIM_EXPORT HANDLE WINAPI DrvSplStartDoc(HANDLE printer, DWORD jobId) {
  g_calls += 'S';
  auto f = Entry<PFN_START>("DrvSplStartDoc");
  return f ? f(printer, jobId) : nullptr;
}

RECSHIM_EXPORT BOOL WINAPI DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written) {
  if (buffer && size) g_stream.append(static_cast<const char *>(buffer), size);
  auto f = Entry<PFN_WRITE>("DrvSplWritePrinter");
  return f ? f(job, buffer, size, written) : FALSE;
}

namespace {

// A job entry: logged as `letter`, then forwarded.
BOOL ForwardJob(char letter, const char *name, HANDLE job, BOOL without) {
  g_calls += letter;
  auto f = Entry<PFN_JOB>(name);
  return f ? f(job) : without;
}

}  // namespace

RECSHIM_EXPORT BOOL WINAPI DrvSplStartPage(HANDLE job) { return ForwardJob('P', "DrvSplStartPage", job, TRUE); }
RECSHIM_EXPORT BOOL WINAPI DrvSplEndPage(HANDLE job) { return ForwardJob('E', "DrvSplEndPage", job, TRUE); }
RECSHIM_EXPORT BOOL WINAPI DrvSplEndDoc(HANDLE job) { return ForwardJob('D', "DrvSplEndDoc", job, FALSE); }
RECSHIM_EXPORT BOOL WINAPI DrvSplAbort(HANDLE job) { return ForwardJob('A', "DrvSplAbort", job, FALSE); }

RECSHIM_EXPORT void WINAPI DrvSplClose(HANDLE job) {
  g_calls += 'C';
  if (auto f = Entry<PFN_CLOSE>("DrvSplClose")) f(job);
}

// What was recorded since the last call; `clear` starts afresh.
RECSHIM_EXPORT void WINAPI RecShimLog(const std::string **stream, const std::string **calls, BOOL clear) {
  if (clear) {
    g_stream.clear();
    g_calls.clear();
  }
  if (stream) *stream = &g_stream;
  if (calls) *calls = &g_calls;
}
