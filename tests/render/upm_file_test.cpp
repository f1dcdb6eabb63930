// The graphics driver's user-paper store over a user-paper file: the file the printer data
// names, read whole and never written, re-read, the failures that leave a printer without
// papers; and the generic callback the render-side model control block carries.
#include "upm_fixture.h"

namespace {

using upmtest::Bytes;
using upmtest::Paper;
using upmtest::RenderUserPapers;
using render::UPMhandler;

class RenderUserPaperFile : public RenderUserPapers {
 protected:
  void SetUp() override {
    RenderUserPapers::SetUp();
    const UPMCONFIG cfg = {16, UPM_STORAGE_FILE, 0, SREF_DOC(szSettingName)};
    ::UPMhandler::SetConfigurationOverride(&cfg);
    // a name in the settings that must not be used: the file is the one the printer data names
    const char16_t setting[] = u"SETTINGNAME";
    std::memcpy(rec()->szSettingName, setting, sizeof(setting));
  }
  void NameFile(const char16_t *name) {
    const size_t n = std::char_traits<char16_t>::length(name) + 1;
    std::vector<BYTE> b(n * 2);
    std::memcpy(b.data(), name, b.size());
    StoreValue(REG_SZ, b);
  }
  std::u16string PathOf(const char16_t *name) {
    WCHAR path[MAX_PATH];
    EXPECT_TRUE(::UPMhandler::BuildDataBaseFileName(name, path));
    return path;
  }
  void WriteFileBytes(const std::u16string &path, const std::vector<BYTE> &bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(f);
  }
  std::vector<BYTE> FileBytes(const std::u16string &path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::vector<BYTE> b(4096);
    DWORD got = 0;
    ReadFile(f, b.data(), static_cast<DWORD>(b.size()), &got, nullptr);
    CloseHandle(f);
    b.resize(got);
    return b;
  }
};

TEST_F(RenderUserPaperFile, ThreePapersFromTheNamedFile) {
  NameFile(u"Shop/Floor");
  const std::vector<BYTE> bytes =
      Bytes({Paper(u"F1", 1000, 2000), Paper(u"F2", 1100, 2100), Paper(u"F3", 1200, 2200)});
  ASSERT_EQ(bytes.size(), 564u);
  WriteFileBytes(PathOf(u"Shop/Floor"), bytes);
  ASSERT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  const render::UPMRECORD *r = Record();
  EXPECT_EQ(r->storageKind, UPM_STORAGE_FILE);
  EXPECT_EQ(r->fileNameRef, SREF_DOC(szSettingName));
  EXPECT_EQ(r->numUserPapers, 3);
  EXPECT_EQ(r->capacity, 3);
  EXPECT_EQ(std::u16string(r->papers[2].szName), u"F3");
  PAPERMETRICS m{};
  ASSERT_EQ(AskMetrics(base_ + 2, &m), 1);
  EXPECT_EQ(m.iWidth, 1200);
  // neither the file nor the printer data was touched
  EXPECT_EQ(FileBytes(PathOf(u"Shop/Floor")), bytes);
  EXPECT_EQ(StoredValue().first, static_cast<DWORD>(REG_SZ));
}

TEST_F(RenderUserPaperFile, FileRereadAndTornSize) {
  NameFile(u"PAPERS");
  WriteFileBytes(PathOf(u"PAPERS"), Bytes({Paper(u"F1", 1000, 2000)}));
  ASSERT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  EXPECT_EQ(UPMhandler::GetPaperCount(mcb_, rec()), 1);
  WriteFileBytes(PathOf(u"PAPERS"), Bytes({Paper(u"G1", 1000, 2000), Paper(u"G2", 1000, 2000)}, 187));
  EXPECT_EQ(UPMhandler::Restore(mcb_, rec()), 1);
  EXPECT_EQ(Record()->numUserPapers, 2);
  EXPECT_EQ(std::u16string(Record()->papers[0].szName), u"G1");
}

TEST_F(RenderUserPaperFile, FailuresAnswerZero) {
  // no name in the printer data: nothing is registered here, and no default file is tried
  WriteFileBytes(PathOf(u"PAPERDEF"), Bytes({Paper(u"D", 1000, 2000)}));
  WriteFileBytes(PathOf(u"SETTINGNAME"), Bytes({Paper(u"S", 1000, 2000)}));
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 0);
  EXPECT_EQ(StoredValue().first, 0u);
  // a name whose file does not exist, then an empty file
  NameFile(u"NOWHERE");
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 0);
  WriteFileBytes(PathOf(u"NOWHERE"), {});
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 0);
  // a file held open for writing by its editor without read sharing cannot be opened
  WriteFileBytes(PathOf(u"NOWHERE"), Bytes({Paper(u"N", 1000, 2000)}));
  HANDLE writer = CreateFileW(PathOf(u"NOWHERE").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 0);
  CloseHandle(writer);
  // once readable, the next call loads it
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  EXPECT_EQ(UPMhandler::GetPaperCount(mcb_, rec()), 1);
}

// The render-side block built over the stand-in PCL core carries this side's callback.
class RenderUserPaperMcb : public plattest::MachineTest {
 protected:
  static void SetUpTestSuite() {
    HMODULE module = LoadLibraryW(rendertest::ModulePath("withpcl", "VARKO5P.DLL").c_str());
    ASSERT_NE(module, nullptr);
    render::AttachDriverModule(module);
    render::InitMCBList();
  }
};

TEST_F(RenderUserPaperMcb, BlockUsesThisSidesGenericCallback) {
  MCB *mcb = render::CreateModelControlBlock(0);
  ASSERT_NE(mcb, nullptr);
  EXPECT_EQ(mcb->pfnGenericCallBack, &render::ModelGenericCallBack);
}

}  // namespace
