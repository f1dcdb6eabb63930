// The job-finishing side of the document events: at STARTDOC the output and document names and
// a new journal file in the user's temporary folder go to the job-finishing core, and the
// journal becomes the job's output; at the first page the manual-duplex instruction page; at
// the end the journal player is started on the journal, or an aborted journal is deleted.
// Both act only on the file this DLL created: a name that comes back changed is never deleted
// or handed on. A journal that nobody took over goes with the device context at the latest.
#include <cstring>

#include "docevents.h"
#include "globals.h"

namespace {

// The folder of this DLL with its trailing backslash (at most 1300 units).
std::u16string OwnFolder() {
  WCHAR path[1301] = {};
  const DWORD n = GetModuleFileNameW(UiModule(), path, 1300);
  if (n == 0 || n >= 1300) return {};
  std::u16string p(path, n);
  const size_t slash = p.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : p.substr(0, slash + 1);
}

const WCHAR *ModuleName(const MCB *mcb, int entry) {
  const MODULES *modules = ModelDataTable<MODULES>(mcb->pModelData, MDT_MODULES);
  if (!modules || entry >= ModelDataValue(mcb->pModelData, MDT_NUM_MODULES)) return nullptr;
  return ModuleHasFile(modules[entry]) ? modules[entry].pszFileName : nullptr;
}

// The journal name the core holds, when it is exactly the one this DLL created.
bool JournalIsOurs(HDC hdc, DCJOB *job) {
  if (!job->fJournal) return false;
  const int size = ExtEscape(hdc, ESC_GETJOURNALNAME, 0, nullptr, 0, nullptr);
  if (size <= 0 || size > static_cast<int>(JOURNAL_NAME_BYTES)) return false;
  BYTE name[JOURNAL_NAME_BYTES] = {};
  if (ExtEscape(hdc, ESC_GETJOURNALNAME, 0, nullptr, size, reinterpret_cast<LPSTR>(name)) != size) return false;
  size_t ours = 0;
  while (ours + 1 < JOURNAL_NAME_BYTES && (job->abJournal[ours] || job->abJournal[ours + 1])) ours += 2;
  return static_cast<size_t>(size) == ours && std::memcmp(name, job->abJournal, ours) == 0;
}

void DeleteJournal(DCJOB *job) {
  if (!job->fJournal) return;
  DeleteFileW(reinterpret_cast<const WCHAR *>(job->abJournal));
  job->fJournal = false;
}

int SendName(HDC hdc, int escape, const WCHAR *name) {
  size_t n = 0;
  while (name && name[n]) ++n;
  if (n == 0) return 0;
  return ExtEscape(hdc, escape, static_cast<int>(n * sizeof(WCHAR)), reinterpret_cast<LPCSTR>(name), 0, nullptr);
}

}  // namespace

bool PlayerCommandLine(const MCB *mcb, const WCHAR *journal, std::u16string *application, std::u16string *line) {
  const WCHAR *player = ModuleName(mcb, MODULE_ENTRY_PLAYER);
  const WCHAR *language = ModuleName(mcb, MODULE_ENTRY_LANGUAGE);
  const std::u16string folder = OwnFolder();
  if (!player || !language || folder.empty() || !journal) return false;
  *application = folder + player;
  // The player's path is quoted: the driver's folder may hold spaces.
  *line = u"\"" + *application + u"\" -j\"" + journal + u"\" -l" + language + u" -d";
  return true;
}

int JFStartDocEvent(MCB *, HDC hdc, DOCINFOW *doc) {
  if (!doc || !QueryEscape(hdc, ESC_JOBFINISHING)) return DOCUMENTEVENT_SUCCESS;
  SendName(hdc, ESC_SETOUTPUTNAME, doc->lpszOutput);
  SendName(hdc, ESC_SETDOCNAME, doc->lpszDocName);
  DCJOB *job = LockDcJob(hdc);
  if (!job) return DOCUMENTEVENT_FAILURE;
  // A journal left from an earlier document of the device context that nobody took over.
  DeleteJournal(job);
  std::memset(job->abJournal, 0, sizeof(job->abJournal));
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  auto *name = reinterpret_cast<WCHAR *>(job->abJournal);
  // The system makes the file (owner-only) with a unique name.
  if (n == 0 || n >= MAX_PATH || GetTempFileNameW(folder, u"Q4K", 0, name) == 0) {
    UnlockDcJob();
    return DOCUMENTEVENT_FAILURE;
  }
  job->fJournal = true;
  if (ExtEscape(hdc, ESC_SETJOURNALNAME, JOURNAL_NAME_BYTES, reinterpret_cast<LPCSTR>(job->abJournal), 0, nullptr) !=
      static_cast<int>(JOURNAL_NAME_BYTES)) {
    DeleteJournal(job);
    UnlockDcJob();
    return DOCUMENTEVENT_FAILURE;
  }
  // The spooler writes the job, the journal, into that file. The buffer lives with the
  // device context's record until DELETEDC.
  doc->lpszOutput = name;
  UnlockDcJob();
  return DOCUMENTEVENT_SUCCESS;
}

int JFEndDocEvent(MCB *mcb, HDC hdc, bool startPlayer) {
  if (!QueryEscape(hdc, ESC_JOBFINISHING)) return DOCUMENTEVENT_SUCCESS;
  const int size = ExtEscape(hdc, ESC_GETJOURNALNAME, 0, nullptr, 0, nullptr);
  if (size <= 0) return DOCUMENTEVENT_SUCCESS;
  DCJOB *job = LockDcJob(hdc);
  if (!job) return DOCUMENTEVENT_FAILURE;
  int answer = DOCUMENTEVENT_SUCCESS;
  if (!JournalIsOurs(hdc, job)) {
    // Not the file this DLL made: nothing is deleted or handed on.
    UnlockDcJob();
    return DOCUMENTEVENT_SUCCESS;
  }
  if (!startPlayer) {
    DeleteJournal(job);
  } else {
    std::u16string application, line;
    const WCHAR *journal = reinterpret_cast<const WCHAR *>(job->abJournal);
    bool started = false;
    if (PlayerCommandLine(mcb, journal, &application, &line)) {
      STARTUPINFOW si{};
      si.cb = sizeof(si);
      si.dwFlags = STARTF_USESHOWWINDOW;
      si.wShowWindow = SW_HIDE;
      PROCESS_INFORMATION pi{};
      std::u16string mutableLine = line;
      started = CreateProcessW(application.c_str(), &mutableLine[0], nullptr, nullptr, FALSE,
                               CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi) != 0;
      if (started) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
      }
    }
    if (started) {
      job->fJournal = false;  // the player owns it now
    } else {
      DeleteJournal(job);
      answer = DOCUMENTEVENT_FAILURE;
    }
  }
  UnlockDcJob();
  return answer;
}

void ReleaseDcJob(HDC hdc) {
  if (DCJOB *job = LockDcJob(hdc)) {
    DeleteJournal(job);
    UnlockDcJob();
  }
  ForgetDcJob(hdc);
}

void JobFinishingDrawInstructionPage(MCB *mcb, HDC hdc) {
  if (!mcb || !mcb->pfnJobFinishCallBack) return;
  DWORD size = 0;
  BYTE *rec = GetDevmodeFromHDC(hdc, &size);
  if (!rec) return;
  LONG type = 0;
  RecordItem(mcb, rec, size, ITEM_iJobFinishType, &type);
  if (type == 1) {
    ExtEscape(hdc, ESC_BEGININSTRUCTIONPAGE, 0, nullptr, 0, nullptr);
    DWORD result = 0;
    const LONG r = mcb->pfnJobFinishCallBack(mcb, hdc, reinterpret_cast<CDEVMODE *>(rec), sizeof(result), 1, &result);
    if (r != 0 && result != 0)
      ExtEscape(hdc, ESC_ENDINSTRUCTIONPAGE, sizeof(result), reinterpret_cast<LPCSTR>(&result), 0, nullptr);
  }
  FreeDevmodeCopy(rec);
}
