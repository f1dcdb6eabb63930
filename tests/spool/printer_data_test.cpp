// The set-printer-data record: stored as REG_BINARY on the job's own printer with the job
// user's rights; a record naming another printer, or a user without the right to administer
// the printer, changes nothing; the job's output goes on either way.
#include "spool_fixture.h"

namespace spooltest {
namespace {

class PrinterDataTest : public ShimTest {
 protected:
  void SetUp() override {
    ShimTest::SetUp();
    ASSERT_TRUE(modeltest::InstallPrinter(kOther, u"Other Test Driver"));
  }
  // The value on a printer: its type and bytes; false when it is not there.
  bool Value(const char16_t *printer, const std::u16string &name, DWORD *type, std::vector<BYTE> *data) {
    std::u16string p = printer, n = name;
    HANDLE h = nullptr;
    if (!OpenPrinterW(p.data(), &h, nullptr)) return false;
    data->assign(256, 0);
    DWORD needed = 0;
    const DWORD rc = GetPrinterDataW(h, n.data(), type, data->data(), 256, &needed);
    ClosePrinter(h);
    if (rc != ERROR_SUCCESS) return false;
    data->resize(needed);
    return true;
  }
};

const std::vector<BYTE> kData = {0x01, 0x00, 0xFF, 0x7F, 0x20};

TEST_F(PrinterDataTest, StoredOnTheJobsOwnPrinterAsTheJobsUser) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // The printer name compares without regard to case, as the spooler's names do.
  EXPECT_TRUE(Write(Stream().Data("a").PrinterData(u"ShimValue", u"shim PRINTER", kData).Data("b")));
  EXPECT_EQ(Finish(), "ab");
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(Value(kPrinter, u"ShimValue", &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(data, kData);
  // Never with the spooler's own identity.
  EXPECT_TRUE(plattest::SpoolerCalls("RevertToPrinterSelf").empty());
  const auto writes = plattest::SpoolerCalls("SetPrinterDataW");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].printer, std::u16string(kPrinter));
  EXPECT_EQ(writes[0].detail, u"ShimValue");
}

TEST_F(PrinterDataTest, RecordNamingAnotherPrinterChangesNothing) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Write(Stream().PrinterData(u"ShimValue", kOther, kData).Data("b")));
  EXPECT_EQ(Finish(), "b");
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_FALSE(Value(kOther, u"ShimValue", &type, &data));
  EXPECT_FALSE(Value(kPrinter, u"ShimValue", &type, &data));
  EXPECT_TRUE(plattest::SpoolerCalls("SetPrinterDataW").empty());
}

TEST_F(PrinterDataTest, UserWithoutAdministerRightsChangesNothing) {
  plattest::DenyPrinterAdminister(kPrinter, u"");
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Write(Stream().PrinterData(u"ShimValue", kPrinter, kData).Data("b")));
  EXPECT_EQ(Finish(), "b");
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_FALSE(Value(kPrinter, u"ShimValue", &type, &data));
  EXPECT_TRUE(plattest::SpoolerCalls("RevertToPrinterSelf").empty());
}

TEST_F(PrinterDataTest, MalformedPayloadsChangeNothing) {
  LoadShim();
  auto names = [](const std::u16string &a, const std::u16string &b) {
    std::vector<BYTE> v = Stream::Name(a), w = Stream::Name(b);
    v.insert(v.end(), w.begin(), w.end());
    return v;
  };
  std::vector<BYTE> noPrinterTerminator = Stream::Name(u"ShimValue");
  noPrinterTerminator.push_back('S');
  noPrinterTerminator.push_back(0);
  const std::vector<BYTE> cases[] = {
      {},                                   // no payload at all
      {'S', 0, 'h', 0},                     // value name without terminator
      noPrinterTerminator,                  // printer name without terminator
      names(u"ShimValue", u""),             // no printer
  };
  for (const auto &payload : cases) {
    bool ok = false;
    EXPECT_EQ(RunJob(Stream().Payload(SPLOP_SETPRINTERDATA, payload).Data("b"), &ok), "b");
    EXPECT_TRUE(ok);
  }
  // A value with no data is still a value.
  EXPECT_EQ(RunJob(Stream().Payload(SPLOP_SETPRINTERDATA, names(u"Empty", kPrinter))), "");
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_FALSE(Value(kPrinter, u"ShimValue", &type, &data));
  ASSERT_TRUE(Value(kPrinter, u"Empty", &type, &data));
  EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace spooltest
