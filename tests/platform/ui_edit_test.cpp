// Edits: typing with the limit and the digits-only style, the notifications and the modified
// flag, selection by keys, undo, cut, copy and paste through the clipboard, the password
// character, a subclass in front of the edit, EM_GETLINE's size word, and the fault paths.
#include "ui_controls_fixture.h"

#include <platform_dialogs.h>
#include <platform_test.h>

using namespace uitest;

namespace {

// Tests compare the text with the codes Codes(id) reports, so they call recorder().clear() right
// before the step under test wherever earlier typing or creation could leave codes behind.
class Edits : public ControlTest {
 protected:
  // The default id 100 is the one most tests pass to Codes(). A test holding two edits at once
  // gives them different ids to keep their notifications apart.
  HWND Edit(DWORD style = ES_AUTOHSCROLL, int id = 100, const char16_t *text = u"") {
    return Make(u"edit", WS_BORDER | style, id, 10, 10, 200, 24, text);
  }
  // Keys go to the window with the focus, so it is set first. Pumping until idle delivers the
  // queued input before return, so callers can check the text at once.
  void Type(HWND e, const std::u16string &t) {
    SetFocus(e);
    platui::TypeText(t);
    platui::PumpUntilIdle();
  }
  // A clipboard that can't be opened gives "<closed>", which no test expects, while one without
  // Unicode text gives an empty string. The handle stays the clipboard's property, so the text is
  // copied before closing and the handle is not freed.
  static std::u16string ClipboardText() {
    std::u16string t;
    if (!OpenClipboard(nullptr)) return u"<closed>";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      t = static_cast<const char16_t *>(GlobalLock(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return t;
  }
  static void SetClipboard(const std::u16string &t) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // SetClipboardData needs movable memory. The size is in bytes and includes the terminator:
    // "before" takes (6 + 1) * 2 = 14.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (t.size() + 1) * 2);
    auto *p = static_cast<char16_t *>(GlobalLock(h));
    std::copy(t.begin(), t.end(), p);
    p[t.size()] = 0;
    GlobalUnlock(h);
    // On success the system owns the block, so it is unlocked beforehand and never freed here.
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
  }
};

TEST_F(Edits, NumberEditWithLimitTakesDigitsOnly) {
  HWND e = Edit(ES_AUTOHSCROLL | ES_NUMBER);
  SendMessageW(e, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 3);
  recorder().clear();
  // Beeps are compared with a starting count, so earlier ones don't matter.
  size_t beeps = plattest::MessageBeeps().size();
  Type(e, u"12a3");
  EXPECT_EQ(Text(e), u"123");
  EXPECT_EQ(plattest::MessageBeeps().size(), beeps + 1) << "the letter is refused with one beep";
  EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), TRUE);
  std::vector<WORD> codes = Codes(100);
  std::vector<WORD> edits;
  // The first Type also moves the focus, which sends EN_SETFOCUS; only the text codes are kept.
  // Three accepted digits give three pairs, and the refused letter adds none.
  for (WORD c : codes)
    if (c == EN_UPDATE || c == EN_CHANGE) edits.push_back(c);
  EXPECT_EQ(edits, (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  // The limit holds: a fourth digit is refused with EN_MAXTEXT.
  recorder().clear();
  // The edit already has the focus, so no focus code appears and the whole list can be compared.
  Type(e, u"4");
  EXPECT_EQ(Text(e), u"123");
  EXPECT_EQ(Codes(100), (std::vector<WORD>{EN_MAXTEXT}));
}

TEST_F(Edits, SetTextNotifiesAndClearsTheModifiedFlag) {
  HWND e = Edit();
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 32767);
  Type(e, u"ab");
  // Without this check the later FALSE would prove nothing, since the flag might never have been
  // set.
  ASSERT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), TRUE);
  recorder().clear();
  SetWindowTextW(e, u"set");
  EXPECT_EQ(Codes(100), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), FALSE);
  EXPECT_EQ(Text(e), u"set");
}

TEST_F(Edits, MessageTable) {
  // Each row runs on a new edit whose caret is at 0, and the text and selection are checked even
  // for plain queries, to show that they change nothing. An end of -1 means the text's end, 4 to 1
  // is reported as 1 to 4, and 99 is cut to the length 5. Replacing the empty selection inserts
  // "XY" at 0 and leaves the caret at 2.
  struct Row {
    const char16_t *text;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT answer;
    const char16_t *text_after;
    DWORD sel_after;  // MAKELONG(start, end)
  } rows[] = {
      {u"hello", EM_SETSEL, 0, -1, 0, u"hello", MAKELONG(0, 5)},
      {u"hello", EM_SETSEL, 1, 3, 0, u"hello", MAKELONG(1, 3)},
      {u"hello", EM_SETSEL, 4, 1, 0, u"hello", MAKELONG(1, 4)},
      {u"hello", EM_SETSEL, 2, 99, 0, u"hello", MAKELONG(2, 5)},
      {u"hello", EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"XY"), 0, u"XYhello", MAKELONG(2, 2)},
      {u"hello", EM_LINELENGTH, 0, 0, 5, u"hello", MAKELONG(0, 0)},
      {u"hello", EM_GETLINECOUNT, 0, 0, 1, u"hello", MAKELONG(0, 0)},
      {u"hello", EM_GETFIRSTVISIBLELINE, 0, 0, 0, u"hello", MAKELONG(0, 0)},
      {u"hello", EM_CANUNDO, 0, 0, FALSE, u"hello", MAKELONG(0, 0)},
      {u"hello", WM_GETDLGCODE, 0, 0, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS, u"hello", MAKELONG(0, 0)},
  };
  for (auto &r : rows) {
    HWND e = Edit(ES_AUTOHSCROLL, 100, r.text);
    EXPECT_EQ(SendMessageW(e, r.msg, r.wp, r.lp), r.answer) << "msg " << r.msg;
    EXPECT_EQ(Text(e), r.text_after) << "msg " << r.msg;
    DWORD a = 0, b = 0;
    // EM_GETSEL answers twice, packed in the result and through both pointers; the two must agree.
    LRESULT both = SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(static_cast<DWORD>(both), r.sel_after) << "msg " << r.msg;
    EXPECT_EQ(MAKELONG(a, b), static_cast<LONG>(r.sel_after)) << "msg " << r.msg;
    DestroyWindow(e);
  }
  // EM_SETSEL -1 removes the selection and leaves the caret.
  HWND e = Edit(ES_AUTOHSCROLL, 100, u"hello");
  SendMessageW(e, EM_SETSEL, 1, 4);
  // The selection 1 to 4 collapses to its end, so both halves read 4.
  SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), MAKELONG(4, 4));
}

TEST_F(Edits, GetLineHonoursTheSizeInTheFirstWord) {
  HWND e = Edit(ES_AUTOHSCROLL, 100, u"abcdef");
  WCHAR buf[16];
  // The filler shows which cells the call wrote: after four characters, the fifth must still be
  // '#'.
  std::fill(std::begin(buf), std::end(buf), static_cast<WCHAR>(u'#'));
  buf[0] = 4;
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(buf), 5), u"abcd#") << "no terminator";
  // The first call overwrote the size with 'a', so it is set again. A size beyond the line's
  // length yields just its six characters.
  buf[0] = 40;
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 6);
}

TEST_F(Edits, ShiftHomeThenDeleteRemovesTheSelection) {
  HWND e = Edit();
  Type(e, u"abc def");
  // The caret goes from 7 to 5, so Shift+Home selects "abc d" and Delete leaves "ef".
  platui::PressKey(VK_LEFT);
  platui::PressKey(VK_LEFT);
  platui::KeyDown(VK_SHIFT);
  platui::PressKey(VK_HOME);
  // Shift is released before Delete because Shift+Delete is a cut and would touch the clipboard.
  platui::KeyUp(VK_SHIFT);
  platui::PressKey(VK_DELETE);
  platui::PumpUntilIdle();
  EXPECT_EQ(Text(e), u"ef");
  // Control+Left moves by words; Backspace deletes before the caret; undo brings it back.
  SetWindowTextW(e, u"one two three");
  // Control+Left goes from 13 to 8, the start of "three", so Backspace removes the space at 7.
  SendMessageW(e, EM_SETSEL, 13, 13);
  platui::KeyDown(VK_CONTROL);
  platui::PressKey(VK_LEFT);
  platui::KeyUp(VK_CONTROL);
  platui::PressKey(VK_BACK);
  platui::PumpUntilIdle();
  EXPECT_EQ(Text(e), u"one twothree");
  EXPECT_EQ(SendMessageW(e, EM_CANUNDO, 0, 0), TRUE);
  SendMessageW(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), u"one two three");
}

TEST_F(Edits, CutAndPasteMoveTextThroughTheClipboard) {
  HWND a = Edit(ES_AUTOHSCROLL, 101, u"moved");
  HWND b = Make(u"edit", ES_AUTOHSCROLL, 102, 10, 50, 200, 24, u"x");
  SendMessageW(a, EM_SETSEL, 0, -1);
  SendMessageW(a, WM_CUT, 0, 0);
  EXPECT_EQ(Text(a), u"");
  EXPECT_EQ(ClipboardText(), u"moved");
  // The paste lands at the caret, behind the "x", and leaves the caret after it, so the later
  // Control+V appends.
  SendMessageW(b, EM_SETSEL, 1, 1);
  SendMessageW(b, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(b), u"xmoved");
  // Control+V types the same paste; the clipboard's text converts to CF_TEXT on request.
  SetFocus(b);
  platui::KeyDown(VK_CONTROL);
  platui::PressKey('V');
  platui::KeyUp(VK_CONTROL);
  platui::PumpUntilIdle();
  EXPECT_EQ(Text(b), u"xmovedmoved");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE ansi = GetClipboardData(CF_TEXT);
  ASSERT_NE(ansi, nullptr);
  EXPECT_STREQ(static_cast<const char *>(GlobalLock(ansi)), "moved");
  GlobalUnlock(ansi);
  CloseClipboard();
  // A paste that exceeds the limit is cut to it.
  SendMessageW(b, EM_LIMITTEXT, 13, 0);
  recorder().clear();
  // The edit holds 11 characters, so a limit of 13 leaves room for "mo". EN_MAXTEXT comes before
  // the pair for the part that fits.
  SendMessageW(b, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(b), u"xmovedmovedmo");
  EXPECT_EQ(Codes(102), (std::vector<WORD>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));
}

TEST_F(Edits, PasswordEditShowsOnlyItsCharacterAndRefusesCopy) {
  // Known contents make a refused copy visible: the clipboard must still hold them afterwards.
  SetClipboard(u"before");
  HWND e = Edit(ES_AUTOHSCROLL | ES_PASSWORD, 103);
  Type(e, u"secret");
  EXPECT_EQ(Text(e), u"secret");
  EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'*');
  // With nothing selected, copy and cut would do nothing anyway, so everything is selected first.
  SendMessageW(e, EM_SETSEL, 0, -1);
  SendMessageW(e, WM_COPY, 0, 0);
  SendMessageW(e, WM_CUT, 0, 0);
  EXPECT_EQ(ClipboardText(), u"before");
  EXPECT_EQ(Text(e), u"secret");
  // The picture is the same as that of a plain edit holding six asterisks.
  SendMessageW(e, EM_SETSEL, 6, 6);
  HWND plain = Make(u"edit", WS_BORDER | ES_AUTOHSCROLL, 104, 10, 10, 200, 24, u"******");
  // Both edits occupy the same rectangle, so only one is visible per capture. Each is focused with
  // its caret at 6, leaving the masking as the only thing that could differ.
  ShowWindow(e, SW_HIDE);
  SetFocus(plain);
  SendMessageW(plain, EM_SETSEL, 6, 6);
  platui::Picture want = platui::CaptureWindow(parent_, false);
  ShowWindow(plain, SW_HIDE);
  ShowWindow(e, SW_SHOW);
  SetFocus(e);
  SendMessageW(e, EM_SETSEL, 6, 6);
  platui::Picture got = platui::CaptureWindow(parent_, false);
  EXPECT_TRUE(got == want);
}

// A window procedure carries no state of its own, so the previous procedure and the log of
// messages are globals. The test must set the procedure before any message reaches the subclass.
WNDPROC g_edit_proc = nullptr;
std::vector<UINT> g_sub_seen;
LRESULT CALLBACK SpinnerShape(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Logging comes before filtering, so swallowed messages are counted too.
  if (m == WM_CHAR || m == WM_KEYDOWN || m == WM_PASTE) g_sub_seen.push_back(m);
  if (m == WM_CHAR && wp == u'x') return 0;                                         // swallowed
  if (m == WM_CHAR && wp == u'a') return CallWindowProcW(g_edit_proc, h, m, u'b', lp);  // changed
  if (m == WM_PASTE) return 0;
  return CallWindowProcW(g_edit_proc, h, m, wp, lp);
}

TEST_F(Edits, SubclassSeesKeysAndPasteFirst) {
  HWND e = Edit();
  g_sub_seen.clear();
  // The call returns the procedure it replaces, which the subclass needs to pass messages on.
  g_edit_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SpinnerShape)));
  SetClipboard(u"pasted");
  // 'a' arrives as 'b', 'x' is dropped and 'c' passes, giving "bc" from three logged WM_CHARs. The
  // swallowed paste adds no text but is logged last.
  Type(e, u"axc");
  SendMessageW(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), u"bc");
  EXPECT_NE(std::find(g_sub_seen.begin(), g_sub_seen.end(), static_cast<UINT>(WM_KEYDOWN)), g_sub_seen.end());
  EXPECT_EQ(std::count(g_sub_seen.begin(), g_sub_seen.end(), static_cast<UINT>(WM_CHAR)), 3);
  EXPECT_EQ(g_sub_seen.back(), static_cast<UINT>(WM_PASTE));
}

TEST_F(Edits, ReadOnlyAndCaseStyles) {
  HWND up = Edit(ES_AUTOHSCROLL | ES_UPPERCASE, 105);
  Type(up, u"abC");
  EXPECT_EQ(Text(up), u"ABC");
  HWND ro = Make(u"edit", ES_AUTOHSCROLL | ES_READONLY, 106, 10, 50, 200, 24, u"fixed");
  Type(ro, u"zz");
  EXPECT_EQ(Text(ro), u"fixed");
  SendMessageW(ro, EM_SETREADONLY, FALSE, 0);
  EXPECT_EQ(GetWindowLongW(ro, GWL_STYLE) & ES_READONLY, 0);
  // Without ES_AUTOHSCROLL typing stops at the control's width.
  HWND narrow = Make(u"edit", 0, 107, 10, 90, 40, 24);
  // How many letters fit depends on the font, so the checks only require some of the sixteen, not
  // all.
  Type(narrow, u"wwwwwwwwwwwwwwww");
  EXPECT_LT(Text(narrow).size(), 16u);
  EXPECT_GT(Text(narrow).size(), 0u);
}

TEST_F(Edits, FailedOpenClipboardMakesPasteDoNothing) {
  // The clipboard is filled before the failure is armed, because this helper calls OpenClipboard
  // too.
  SetClipboard(u"data");
  HWND e = Edit(ES_AUTOHSCROLL, 100, u"keep");
  plattest::FailCall("OpenClipboard");
  recorder().clear();
  SendMessageW(e, WM_PASTE, 0, 0);
  plattest::ClearFailures();
  EXPECT_EQ(Text(e), u"keep");
  EXPECT_TRUE(Codes(100).empty());
}

TEST_F(Edits, BufferThatCannotGrowRefusesTheTextWithErrSpace) {
  HWND e = Edit(ES_AUTOHSCROLL, 100, u"");
  // The failure is armed after creation, so it is the typing that meets it.
  plattest::FailCall("EditBuffer", 0, -1);
  recorder().clear();
  Type(e, u"x");
  plattest::ClearFailures();
  EXPECT_EQ(Text(e), u"");
  std::vector<WORD> codes = Codes(100);
  // Taking the focus also sends a code, so the list is searched rather than compared whole.
  EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<WORD>(EN_ERRSPACE)), codes.end());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), static_cast<WORD>(EN_CHANGE)), codes.end());
}

TEST_F(Edits, FocusNotifications) {
  HWND a = Edit(ES_AUTOHSCROLL, 108);
  HWND b = Make(u"edit", ES_AUTOHSCROLL, 109, 10, 50, 200, 24);
  SetFocus(a);
  SetFocus(b);
  // The lists are exact without clearing the recorder, so this also checks that creating the edits
  // sends no codes.
  EXPECT_EQ(Codes(108), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
  EXPECT_EQ(Codes(109), (std::vector<WORD>{EN_SETFOCUS}));
}

}  // namespace
