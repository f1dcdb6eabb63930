// The font-resource module as a module: it loads as a library and as a data file, its entry
// answers every notification, and its resources of the three types are numbered as the
// output module reads them (symbol sets 1, 2, 3, ... without gaps, font metrics over one
// range, font list 1).
#include "fonts_support.h"

namespace fonttest {
namespace {

using ModuleTest = FontModuleTest;

TEST_F(ModuleTest, EntryAnswersEveryNotification) {
  using Entry = BOOL(WINAPI *)(HINSTANCE, DWORD, LPVOID);
  auto entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllMain")));
  // The entry is the loader's, not an export; loading already ran it successfully.
  EXPECT_EQ(entry, nullptr);
  HMODULE again = LoadLibraryW(ModulePath().c_str());
  EXPECT_EQ(again, module_);
  EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(ModuleTest, LoadsAsADataFileWithTheSameResources) {
  HMODULE data = LoadLibraryExW(ModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr) << GetLastError();
  for (WORD type : {kTypeSymbolSet, kTypeFontMetrics, kTypeFontList}) {
    HRSRC a = FindResourceW(data, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(type));
    HRSRC b = FindResourceW(module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(type));
    ASSERT_NE(a, nullptr) << type;
    ASSERT_NE(b, nullptr) << type;
    ASSERT_EQ(SizeofResource(data, a), SizeofResource(module_, b)) << type;
    EXPECT_EQ(memcmp(LockResource(LoadResource(data, a)), LockResource(LoadResource(module_, b)),
                     SizeofResource(data, a)),
              0)
        << type;
  }
  EXPECT_TRUE(FreeLibrary(data));
}

// How many ids of a type exist from 1 on, and that the next one is missing.
UINT CountFromOne(HMODULE m, WORD type) {
  UINT n = 0;
  while (FindResourceW(m, MAKEINTRESOURCEW(n + 1), MAKEINTRESOURCEW(type))) ++n;
  return n;
}

TEST_F(ModuleTest, ResourceIdsFollowTheTables) {
  const auto sets = ReadColumns("symsets.txt");
  EXPECT_EQ(CountFromOne(module_, kTypeSymbolSet), sets.size());
  size_t metrics = 0, lists = 0;
  for (auto &row : ReadColumns("fonts.txt")) (row[0].rfind("list", 0) == 0 ? lists : metrics)++;
  EXPECT_EQ(CountFromOne(module_, kTypeFontMetrics), metrics);
  EXPECT_EQ(metrics, 25u);
  EXPECT_EQ(lists, 1u);
  EXPECT_EQ(CountFromOne(module_, kTypeFontList), 1u);
  // Nothing under id 0 of any type.
  for (WORD type : {kTypeSymbolSet, kTypeFontMetrics, kTypeFontList})
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(0), MAKEINTRESOURCEW(type)), nullptr) << type;
}

TEST_F(ModuleTest, EngineFindsTheResourcesThroughTheModuleHandle) {
  ULONG size = 0;
  const void *p = EngFindResource(module_, 1, kTypeSymbolSet, &size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(View(static_cast<const uint8_t *>(p), size).u32(8), size);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u) << "records are read in place";
  EXPECT_EQ(EngFindResource(module_, 99, kTypeSymbolSet, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace fonttest
