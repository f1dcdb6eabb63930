// System message texts through FormatMessage, the debug output and the error mode.
#include <machine_test.h>
#include <windows.h>

#include <string>

using plattest::MachineTest;

class ErrorsTest : public MachineTest {};

namespace {

const DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

std::u16string Message(DWORD code) {
  LPWSTR text = nullptr;
  DWORD n = FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, 0,
                           reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (!n) return std::u16string();
  std::u16string s(text, n);
  EXPECT_EQ(text[n], 0);
  EXPECT_EQ(LocalFree(text), nullptr);
  return s;
}

}  // namespace

TEST_F(ErrorsTest, SystemTextsEndInCrLf) {
  struct Case {
    DWORD code;
    const char16_t *text;
  } cases[] = {
      {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
      {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
      {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
      {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
      {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
      {ERROR_NOT_ENOUGH_MEMORY, u"Not enough storage is available to process this command.\r\n"},
      {ERROR_OUTOFMEMORY, u"Not enough storage is available to complete this operation.\r\n"},
      {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process.\r\n"},
      {ERROR_HANDLE_DISK_FULL, u"The disk is full.\r\n"},
      {ERROR_PRINT_CANCELLED, u"Your file waiting to be printed was deleted.\r\n"},
      {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
      {ERROR_DISK_FULL, u"There is not enough space on the disk.\r\n"},
      {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
      {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
      {ERROR_CANCELLED, u"The operation was canceled by the user.\r\n"},
      {ERROR_INVALID_PRINTER_NAME, u"The printer name is invalid.\r\n"},
      {0x80070005u, u"Access is denied.\r\n"},  // an HRESULT wrapping a system code
  };
  for (auto &c : cases) EXPECT_EQ(Message(c.code), c.text) << c.code;
}

TEST_F(ErrorsTest, CodesWithoutTextGetTheGenericOneOrNone) {
  std::u16string generic = Message(9999);
  EXPECT_EQ(generic, u"The operation could not be completed (system error 9999).\r\n");
  // Beyond the system's codes there is no message at all.
  LPWSTR text = reinterpret_cast<LPWSTR>(1);
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 0x20001234, 0,
                           reinterpret_cast<LPWSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));
  EXPECT_EQ(GetLastError(), 317u);
}

TEST_F(ErrorsTest, CallerBufferSizeRules) {
  WCHAR buf[64];
  const std::u16string want = u"Access is denied.\r\n";
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, buf, 64, nullptr), want.size());
  EXPECT_EQ(std::u16string(buf), want);
  // Exactly room for the text and its terminator.
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, buf, DWORD(want.size() + 1), nullptr),
            want.size());
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, buf, DWORD(want.size()), nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  // The narrow form counts bytes of the active code page.
  char narrow[64];
  EXPECT_EQ(FormatMessageA(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, narrow, 64, nullptr), want.size());
  EXPECT_STREQ(narrow, "Access is denied.\r\n");
  // A language the system has no texts in, and no source at all.
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, 5, MAKELANGID(0x07, SUBLANG_DEFAULT), buf, 64, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_LANG_NOT_FOUND));
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 5, 0, buf, 64, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(ErrorsTest, AllocatedBufferComesFromLocalAllocAndCanFail) {
  LPWSTR text = nullptr;
  DWORD n = FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_FILE_NOT_FOUND, 0,
                           reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  ASSERT_GT(n, 0u);
  EXPECT_GE(LocalSize(text), (n + 1) * sizeof(WCHAR));
  EXPECT_EQ(LocalFree(text), nullptr);
  // The minimum size asked for is honoured.
  n = FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_FILE_NOT_FOUND, 0,
                     reinterpret_cast<LPWSTR>(&text), 500, nullptr);
  EXPECT_GE(LocalSize(text), 500 * sizeof(WCHAR));
  LocalFree(text);
  plattest::FailCall("LocalAlloc");
  text = nullptr;
  EXPECT_EQ(FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_FILE_NOT_FOUND, 0,
                           reinterpret_cast<LPWSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(text, nullptr);
}

TEST_F(ErrorsTest, InsertsFromStringsAndArrays) {
  WCHAR buf[128];
  DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"LPT1:"), 42};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"Port %1 job %2!04d!%n%%", 0,
                           0, buf, 128, reinterpret_cast<va_list *>(args));
  EXPECT_EQ(std::u16string(buf), u"Port LPT1: job 0042\r\n%");
  EXPECT_EQ(n, 22u);
  // Ignored inserts pass through unchanged, system text included.
  EXPECT_GT(FormatMessageW(kSystem, nullptr, ERROR_BAD_EXE_FORMAT, 0, buf, 128, nullptr), 0u);
  EXPECT_EQ(std::u16string(buf), u"%1 is not a valid Win32 application.\r\n");
  // Inserts without arguments cannot be filled.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_BAD_EXE_FORMAT, 0, buf, 128, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // The width mask folds the text's own line breaks into spaces.
  EXPECT_GT(FormatMessageW(kSystem | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, ERROR_ACCESS_DENIED, 0, buf, 128, nullptr),
            0u);
  EXPECT_EQ(std::u16string(buf), u"Access is denied. ");
}

TEST_F(ErrorsTest, DebugOutputIsCaptured) {
  plattest::TakeDebugOutput();
  OutputDebugStringW(u"ASSERT paper.c 12\r\n");
  OutputDebugStringA("narrow \xe9\r\n");  // through the active code page
  OutputDebugStringW(nullptr);
  EXPECT_EQ(plattest::TakeDebugOutput(), "ASSERT paper.c 12\r\nnarrow \xc3\xa9\r\n");
  EXPECT_EQ(plattest::TakeDebugOutput(), "");
}

TEST_F(ErrorsTest, ErrorModeReturnsThePreviousMode) {
  UINT first = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(SetErrorMode(0), UINT(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
  EXPECT_EQ(SetErrorMode(first), 0u);
  EXPECT_EQ(SEM_NOOPENFILEERRORBOX, 0x8000);
}
