// The module loader: entry-point calls and their order, reference counts and handles, failed
// loads, export lookup by name and ordinal within one module, data-file loads, module file
// names near the 260-unit limit, unloading from inside a detach, and detach at process exit
// before the module's static destructors.
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

using plattest::MachineTest;

std::string module_path(const char *file) { return std::string(LDRTEST_DIR) + "/" + file; }
std::u16string win(const std::string &posix) { return plattest::MapToWindows(posix); }
std::u16string module_win(const char *file) { return win(module_path(file)); }
std::string narrow(const std::u16string &w) { return std::string(w.begin(), w.end()); }

template <class F>
F proc(HMODULE m, const char *name) {
  FARPROC p = GetProcAddress(m, name);
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

class LoaderTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    log_ = root() + "/loader.log";
    setenv("LDRTEST_LOG", log_.c_str(), 1);
    const char *d = std::getenv("VARKO_DRIVER_DIR");
    saved_driver_dir_ = d ? d : "";
  }
  void TearDown() override {
    unsetenv("LDRTEST_LOG");
    if (saved_driver_dir_.empty()) unsetenv("VARKO_DRIVER_DIR");
    else setenv("VARKO_DRIVER_DIR", saved_driver_dir_.c_str(), 1);
    MachineTest::TearDown();
  }
  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void clear_log() { std::ofstream(log_, std::ios::trunc); }
  std::string log_;
  std::string saved_driver_dir_;
};

using Lines = std::vector<std::string>;

TEST_F(LoaderTest, AttachAndDetachRunOnceWithReferenceCounting) {
  HMODULE a = LoadLibraryW(module_win("LDRTESTA.DLL").c_str());
  ASSERT_NE(a, nullptr) << GetLastError();
  EXPECT_GE(reinterpret_cast<uintptr_t>(a), 32u);
  EXPECT_LT(reinterpret_cast<uintptr_t>(a), 0x80000000u);
  // A second load, also by another spelling of the same file, gives the same handle.
  std::u16string lower = module_win("ldrtesta.dll");
  HMODULE again = LoadLibraryW(lower.c_str());
  EXPECT_EQ(again, a);
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach"}));
  auto attach_handle = proc<HINSTANCE (*)()>(a, "AttachHandle");
  ASSERT_NE(attach_handle, nullptr);
  EXPECT_EQ(attach_handle(), a);  // the entry received the handle LoadLibraryW answers
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach"}));  // still referenced
  EXPECT_EQ(GetModuleHandleW(u"LDRTESTA.DLL"), a);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach", "A detach", "A dtor"}));
  EXPECT_EQ(GetModuleHandleW(u"LDRTESTA.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(LoaderTest, AHardLinkToALoadedFileGivesTheSameHandle) {
  std::string link = root() + "/Other.dll";
  ASSERT_EQ(::link(module_path("LDRTESTC.DLL").c_str(), link.c_str()), 0);
  HMODULE c = LoadLibraryW(module_win("LDRTESTC.DLL").c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(LoadLibraryW(win(link).c_str()), c);
  EXPECT_TRUE(FreeLibrary(c));
  EXPECT_TRUE(FreeLibrary(c));
}

TEST_F(LoaderTest, AFileReplacedUnderALoadedModuleStillGivesThatModule) {
  // Another process installing the same driver renames a fresh copy over the loaded file;
  // loading the path again is the loaded module, attached once, and one release keeps it.
  const std::string path = root() + "/LDRTESTA.DLL";
  const std::string copy = root() + "/LDRTESTA.new";
  {
    std::ifstream in(module_path("LDRTESTA.DLL"), std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf();
  }
  HMODULE a = LoadLibraryW(win(path).c_str());
  ASSERT_NE(a, nullptr);
  {
    std::ifstream in(module_path("LDRTESTA.DLL"), std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
  }
  ASSERT_EQ(::rename(copy.c_str(), path.c_str()), 0);
  EXPECT_EQ(LoadLibraryW(win(path).c_str()), a);
  EXPECT_EQ(GetModuleHandleW(win(path).c_str()), a);
  EXPECT_EQ(proc<int (*)()>(a, "AttachCount")(), 1);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach"})) << "the first release leaves the module attached";
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach", "A detach", "A dtor"}));
}

TEST_F(LoaderTest, ReloadRebuildsTheModulesGlobals) {
  HMODULE a = LoadLibraryW(module_win("LDRTESTA.DLL").c_str());
  ASSERT_NE(a, nullptr);
  auto bump = proc<int (*)()>(a, "Bump");
  ASSERT_NE(bump, nullptr);
  EXPECT_EQ(bump(), 2);
  EXPECT_EQ(bump(), 3);
  ASSERT_TRUE(FreeLibrary(a));
  a = LoadLibraryW(module_win("LDRTESTA.DLL").c_str());
  ASSERT_NE(a, nullptr);
  bump = proc<int (*)()>(a, "Bump");
  EXPECT_EQ(bump(), 2);
  EXPECT_EQ(proc<int (*)()>(a, "AttachCount")(), 1);
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach", "A detach", "A dtor", "A ctor", "A attach"}));
  FreeLibrary(a);
}

TEST_F(LoaderTest, UnloadFreesTheLocksOfTheModulesStaticSections) {
  const size_t before = plattest::CriticalSectionLocks();
  for (int round = 0; round < 5; ++round) {
    HMODULE c = LoadLibraryW(module_win("LDRTESTC.DLL").c_str());
    ASSERT_NE(c, nullptr);
    auto locked = proc<int (*)()>(c, "Locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked(), 3);
    EXPECT_EQ(plattest::CriticalSectionLocks(), before + 1);
    ASSERT_TRUE(FreeLibrary(c));
    EXPECT_EQ(plattest::CriticalSectionLocks(), before) << "round " << round;
  }
  // A section of the program itself is not touched by any unload.
  CRITICAL_SECTION own;
  InitializeCriticalSection(&own);
  HMODULE c = LoadLibraryW(module_win("LDRTESTC.DLL").c_str());
  ASSERT_NE(c, nullptr);
  FreeLibrary(c);
  EXPECT_TRUE(TryEnterCriticalSection(&own));
  LeaveCriticalSection(&own);
  EXPECT_EQ(plattest::CriticalSectionLocks(), before + 1);
  DeleteCriticalSection(&own);
  EXPECT_EQ(plattest::CriticalSectionLocks(), before);
}

TEST_F(LoaderTest, TheKeepModulesSettingKeepsAModuleLoadedAfterItsLastRelease) {
  setenv("VARKO_KEEP_MODULES", "1", 1);
  HMODULE a = LoadLibraryW(module_win("LDRTESTA.DLL").c_str());
  ASSERT_NE(a, nullptr);
  auto bump = proc<int (*)()>(a, "Bump");
  EXPECT_EQ(bump(), 2);
  EXPECT_TRUE(FreeLibrary(a));
  // Still loaded: no detach, the same module with its globals answers the next load.
  EXPECT_EQ(GetModuleHandleW(u"LDRTESTA.DLL"), a);
  EXPECT_EQ(LoadLibraryW(module_win("LDRTESTA.DLL").c_str()), a);
  EXPECT_EQ(bump(), 3);
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach"}));
  unsetenv("VARKO_KEEP_MODULES");
  // The kept reference and the second load's: the last release unloads it as usual.
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandleW(u"LDRTESTA.DLL"), a);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandleW(u"LDRTESTA.DLL"), nullptr);
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach", "A detach", "A dtor"}));
}

TEST_F(LoaderTest, AttachAnswerOfZeroFailsTheLoadWithoutDetach) {
  SetLastError(0);
  HMODULE f = LoadLibraryW(module_win("LDRFAIL.DLL").c_str());
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
  // Unloaded again (its static object is destroyed), and no detach was sent.
  EXPECT_EQ(log(), (Lines{"F ctor", "F attach", "F dtor"}));
  EXPECT_EQ(GetModuleHandleW(u"LDRFAIL.DLL"), nullptr);
}

TEST_F(LoaderTest, FilesThatAreNoLibraryFailCleanly) {
  std::string text = root() + "/NOTES.DLL";
  std::ofstream(text) << "This is a help file, not a module.\n";
  std::string empty = root() + "/EMPTY.DLL";
  std::ofstream(empty).flush();
  std::string dir = root() + "/FOLDER.DLL";
  ::mkdir(dir.c_str(), 0700);
  char self[4096] = {0};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  struct Case {
    std::u16string name;
    DWORD error;
  } cases[] = {
      {win(root() + "/MISSING.DLL"), ERROR_MOD_NOT_FOUND},
      {win(text), ERROR_BAD_EXE_FORMAT},
      {win(empty), ERROR_BAD_EXE_FORMAT},
      {win(self), ERROR_BAD_EXE_FORMAT},  // a position-independent executable
      {win(LDRTEST_EXIT_PROGRAM), ERROR_BAD_EXE_FORMAT},
      {win(dir), ERROR_ACCESS_DENIED},
      {u"HHCTRL.OCX", ERROR_MOD_NOT_FOUND},
      {u"VARKO5WU.DLL", ERROR_MOD_NOT_FOUND},
  };
  for (auto &c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(c.name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(LoaderTest, AnArmedFailureFailsTheLoad) {
  plattest::FailCall("LoadLibraryW", 0, 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(LoadLibraryW(module_win("LDRTESTC.DLL").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(log().empty());
}

TEST_F(LoaderTest, ExportsAreFoundByNameAndOrdinalOnlyInTheirModule) {
  HMODULE a = LoadLibraryW(module_win("LDRTESTA.DLL").c_str());
  ASSERT_NE(a, nullptr);
  FARPROC by_name = GetProcAddress(a, "Bump");
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCEA(2)), by_name);
  EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCEA(1)), GetProcAddress(a, "Isolated"));
  struct Missing {
    const char *name;
  } missing[] = {
      {"LoadLibraryW"},       // in the layer, which the module links: not the module's export
      {"internal_answer"},    // hidden inside the module
      {"NoSuchFunction"},
      {"malloc"},
  };
  for (auto &m : missing) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(a, m.name), nullptr) << m.name;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCEA(77)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(uintptr_t(0x7777770)), "Bump"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  FreeLibrary(a);
}

TEST_F(LoaderTest, SameNamedFunctionsOfTwoModulesNeverBindToEachOther) {
  HMODULE a = LoadLibraryW(module_win("LDRTESTA.DLL").c_str());
  HMODULE b = LoadLibraryW(module_win("LDRTESTB.DLL").c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a, b);
  auto shared_a = proc<int (*)()>(a, "Shared");
  auto shared_b = proc<int (*)()>(b, "Shared");
  ASSERT_NE(shared_a, nullptr);
  ASSERT_NE(shared_b, nullptr);
  EXPECT_NE(reinterpret_cast<void *>(shared_a), reinterpret_cast<void *>(shared_b));
  EXPECT_EQ(shared_a(), 1);
  EXPECT_EQ(shared_b(), 2);
  // Each module's export calls its own copies of the exported and the internal function.
  EXPECT_EQ(proc<int (*)()>(a, "Isolated")(), 11);
  EXPECT_EQ(proc<int (*)()>(b, "Isolated")(), 22);
  FreeLibrary(b);
  FreeLibrary(a);
}

TEST_F(LoaderTest, EntryPointsLoadAndFreeModulesFromInsideAttachAndDetach) {
  unsetenv("VARKO_DRIVER_DIR");  // B finds C in its own folder
  HMODULE b = LoadLibraryW(module_win("LDRTESTB.DLL").c_str());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(log(), (Lines{"B ctor", "B attach", "C ctor", "C attach", "B loaded C"}));
  HMODULE c = GetModuleHandleW(u"ldrtestc");
  ASSERT_NE(c, nullptr);
  clear_log();
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(log(), (Lines{"B detach", "C detach", "C dtor", "B dtor"}));
  EXPECT_EQ(GetModuleHandleW(u"LDRTESTC.DLL"), nullptr);
}

TEST_F(LoaderTest, BareNamesSearchTheDriverDirectoryButNeverTheWorkingDirectory) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(LDRTEST_DIR), 0);
  unsetenv("VARKO_DRIVER_DIR");
  EXPECT_EQ(LoadLibraryW(u"LDRTESTC.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  ASSERT_EQ(::chdir(cwd), 0);
  setenv("VARKO_DRIVER_DIR", LDRTEST_DIR, 1);
  HMODULE c = LoadLibraryW(u"ldrtestc");  // ".DLL" implied, case ignored
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(LoadLibraryA("LdrTestC.dll"), c);
  EXPECT_EQ(GetModuleHandleA("LDRTESTC"), c);
  EXPECT_EQ(GetModuleHandleW(module_win("LDRTESTC.DLL").c_str()), c);
  FreeLibrary(c);
  FreeLibrary(c);
}

TEST_F(LoaderTest, BuiltInModulesAnswerFromTheirTables) {
  HMODULE k = GetModuleHandleW(u"KERNEL32");
  ASSERT_NE(k, nullptr);
  EXPECT_GE(reinterpret_cast<uintptr_t>(k), 32u);
  EXPECT_EQ(GetModuleHandleW(u"kernel32.dll"), k);
  EXPECT_EQ(LoadLibraryW(u"KERNEL32.DLL"), k);
  EXPECT_TRUE(FreeLibrary(k));
  EXPECT_EQ(GetProcAddress(k, "GetLastError"),
            reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetLastError)));
  EXPECT_EQ(GetProcAddress(k, "CreateActCtxW"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(k, buf, MAX_PATH);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::u16string(buf, n).substr(n - 13), u"\\KERNEL32.DLL");
  EXPECT_TRUE(DisableThreadLibraryCalls(k));
}

TEST_F(LoaderTest, TheProgramIsAModule) {
  HMODULE p = GetModuleHandleW(nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_GE(reinterpret_cast<uintptr_t>(p), 32u);
  EXPECT_EQ(GetModuleHandleW(nullptr), p);
  char self[4096] = {0};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  EXPECT_EQ(std::u16string(buf, n), win(self));
  EXPECT_EQ(GetModuleFileNameW(p, buf, MAX_PATH), n);
  EXPECT_TRUE(FreeLibrary(p));  // the program is never unloaded
  EXPECT_EQ(GetModuleHandleW(nullptr), p);
}

TEST_F(LoaderTest, ModuleFileNamesNearTheLimit) {
  // A folder whose copy of module C has a Windows path of exactly 259 units.
  std::string dir = root();
  const std::string file = "LDRTESTC.DLL";
  while (win(dir).size() + 1 + 40 + 1 + file.size() < 259) {
    dir += "/" + std::string(40, 'd');
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  }
  size_t pad = 259 - (win(dir).size() + 1 + file.size()) - 1;
  dir += "/" + std::string(pad, 'e');
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  std::string path = dir + "/" + file;
  {
    std::ifstream in(module_path(file.c_str()), std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf();
  }
  std::u16string wpath = win(path);
  ASSERT_EQ(wpath.size(), 259u);
  HMODULE c = LoadLibraryW(wpath.c_str());
  ASSERT_NE(c, nullptr) << GetLastError();

  WCHAR buf[300];
  EXPECT_EQ(GetModuleFileNameW(c, buf, 300), 259u);
  EXPECT_EQ(std::u16string(buf), wpath);
  EXPECT_EQ(GetModuleFileNameW(c, buf, 260), 259u);
  EXPECT_EQ(buf[259], 0);
  struct Truncated {
    DWORD size;
  } cases[] = {{259}, {100}, {1}};
  for (auto &t : cases) {
    std::fill(std::begin(buf), std::end(buf), u'#');
    SetLastError(77);
    EXPECT_EQ(GetModuleFileNameW(c, buf, t.size), t.size);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(buf), wpath.substr(0, t.size - 1));  // terminated inside the buffer
    EXPECT_EQ(buf[t.size], u'#');                                    // nothing written past it
  }
  EXPECT_EQ(GetModuleFileNameW(c, buf, 0), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  char abuf[300];
  EXPECT_EQ(GetModuleFileNameA(c, abuf, 300), 259u);
  EXPECT_EQ(GetModuleFileNameA(c, abuf, 10), 10u);
  EXPECT_EQ(std::string(abuf).size(), 9u);
  // What the function answers is what LoadLibraryW accepts.
  GetModuleFileNameW(c, buf, 300);
  EXPECT_EQ(LoadLibraryW(buf), c);
  FreeLibrary(c);
  FreeLibrary(c);
}

TEST_F(LoaderTest, DataFileLoadsRunNoCodeButGiveResources) {
  HMODULE r = LoadLibraryExW(module_win("LDRRES.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(r, nullptr) << GetLastError();
  EXPECT_GE(reinterpret_cast<uintptr_t>(r), 32u);
  EXPECT_TRUE(log().empty());  // neither its constructors nor its entry ran
  EXPECT_EQ(GetProcAddress(r, "Shared"), nullptr);
  WCHAR buf[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(r, buf, MAX_PATH), 0u);
  EXPECT_NE(FindResourceW(r, u"AboutBox", RT_DIALOG), nullptr);
  EXPECT_EQ(LoadStringW(r, 1, buf, MAX_PATH), 12);
  EXPECT_EQ(GetModuleHandleW(u"LDRRES.DLL"), nullptr);  // data files are not modules by name
  EXPECT_TRUE(FreeLibrary(r));
  EXPECT_TRUE(log().empty());
}

TEST_F(LoaderTest, ModulesAreDetachedAtExitBeforeTheirStaticDestructors) {
  std::string a = std::string(LDRTEST_DIR) + "/LDRTESTA.DLL";
  std::string b = std::string(LDRTEST_DIR) + "/LDRTESTB.DLL";
  std::string wa = narrow(win(a)), wb = narrow(win(b));
  std::vector<char *> argv = {const_cast<char *>(LDRTEST_EXIT_PROGRAM), &wa[0], &wb[0], nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, LDRTEST_EXIT_PROGRAM, nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(log(), (Lines{"A ctor", "A attach", "B ctor", "B attach", "C ctor", "C attach", "B loaded C",
                          // reverse load order, each detach before its module's destructors
                          "C detach", "C dtor", "B detach", "B dtor", "A detach", "A dtor"}));
}

}  // namespace
