// The spinner class: its template text, its API, stepping by mouse with auto-repeat on the
// layer clock and by keys, the buddy editors typing real keys into a real edit, and its look.
#include "spinner_fixture.h"

using namespace spintest;

namespace {

class Spinners : public SpinnerTest {};

TEST_F(Spinners, TemplateTextGivesRangeStepDecimalsAndTheEditLimit) {
  struct Case {
    const char16_t *text;
    LONG minimum, maximum, step, decimals, value;
    bool clamps;
  };
  const Case cases[] = {
      {u"", 0, 100, 1, 0, 1, false},                  // defaults, no clamping
      {u"0,5000,5,2,0,101", 0, 5000, 5, 2, 1, true},  // the buddy's numbers
      {u"1,10,0,0,0,0", 1, 10, 1, 0, 1, true},        // a step of 0 becomes 1
      {u"-5,x,3", -5, 0, 3, 0, 1, true},              // missing and bad numbers read 0
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).c_str());
    HWND s = Spinner(c.text);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SendMessageW(s, SPM_GETMIN, 0, 0), c.minimum);
    EXPECT_EQ(SendMessageW(s, SPM_GETMAX, 0, 0), c.maximum);
    EXPECT_EQ(SendMessageW(s, SPM_GETSTEP, 0, 0), c.step);
    EXPECT_EQ(SendMessageW(s, SPM_GETDECIMALS, 0, 0), c.decimals);
    EXPECT_EQ(Value(s), c.value);
    SendMessageW(s, SPM_SETVALUE, 5000000, 0);
    EXPECT_EQ(Value(s), c.clamps ? c.maximum : 5000000);
    DestroyWindow(s);
  }
}

TEST_F(Spinners, BuddyShowsTheScaledValueAndStepsByTheStep) {
  for (const char16_t *sep : {u".", u","}) {
    WriteProfileStringW(u"Intl", u"sDecimal", sep);
    HWND e = Edit();
    HWND s = Spinner(u"0,5000,5,2,0,101");
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 5);
    SendMessageW(s, SPM_SETVALUE, 1234, 1);
    EXPECT_EQ(Text(e), std::u16string(u"12") + sep + u"34");
    platui::MouseDown(s, 6, 3);
    platui::MouseUp(s, 6, 3);
    platui::PumpUntilIdle();
    EXPECT_EQ(Value(s), 1239);
    EXPECT_EQ(Text(e), std::u16string(u"12") + sep + u"39");
    for (const auto &c : Commands()) EXPECT_NE(c.first, kSpinnerId);  // the buddy's change is its own notification
    DestroyWindow(s);
    DestroyWindow(e);
  }
}

TEST_F(Spinners, ApiRoundTrips) {
  HWND e = Edit();
  HWND s = Spinner(u"0,100,1,0,0,101", SPS_MASKED);
  const LPARAM packed = MAKELONG(static_cast<WORD>(-5), 20);
  SendMessageW(s, SPM_SETVALUERANGE, 100, packed);
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(s, SPM_GETRANGE, 0, 0)), static_cast<DWORD>(packed));
  EXPECT_EQ(SendMessageW(s, SPM_GETMIN, 0, 0), -5);
  EXPECT_EQ(SendMessageW(s, SPM_GETMAX, 0, 0), 20);
  EXPECT_EQ(Value(s), 20);  // clamped
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 3);  // two digits and the sign
  SendMessageW(s, SPM_SETVALUERANGE, 7, 0);  // value only
  EXPECT_EQ(Value(s), 7);
  SendMessageW(s, SPM_SETRANGE, 10, 5);  // minimum above maximum: clamping off
  SendMessageW(s, SPM_SETVALUE, 50, 0);
  EXPECT_EQ(Value(s), 50);
  SendMessageW(s, SPM_SETRANGE, 0, 30);
  EXPECT_EQ(Value(s), 30);
  SendMessageW(s, SPM_SETFREETYPING, 1, 0);
  EXPECT_EQ(SendMessageW(s, SPM_GETFREETYPING, 0, 0), 1);
  SendMessageW(s, SPM_SETFILLED, 1, 0);
  EXPECT_EQ(SendMessageW(s, SPM_GETFILLED, 0, 0), 1);
  SendMessageW(s, SPM_SETDECIMALS, 1, 1);
  EXPECT_EQ(SendMessageW(s, SPM_GETDECIMALS, 0, 0), 1);
  EXPECT_EQ(Text(e), u"3.0");
  EXPECT_EQ(SendMessageW(s, SPM_GETMASKED, 0, 0), 1);
  EXPECT_EQ(SendMessageW(s, SPM_GETUPDOWN, 0, 0), 0);
  SendMessageW(s, SPM_SETSTEP, 4, 0);
  EXPECT_EQ(SendMessageW(s, SPM_GETSTEP, 0, 0), 4);
  EXPECT_EQ(SendMessageW(s, 1027, 0, 0), 0);
  EXPECT_EQ(SendMessageW(s, 0x7FFF, 0, 0), 0);
}

TEST_F(Spinners, HoldingAnArrowRepeatsFasterAndPausesOffTheButton) {
  HWND s = Spinner(u"0,1000,1,0,0,0");
  SendMessageW(s, SPM_SETVALUE, 0, 0);
  platui::MouseDown(s, 6, 3);
  platui::PumpUntilIdle();
  std::vector<uint64_t> steps;
  const uint64_t start = platui::ClockNow();
  LRESULT last = Value(s);
  EXPECT_EQ(last, 1);  // the press itself steps
  steps.push_back(0);
  for (int ms = 0; ms < 2200; ++ms) {
    platui::AdvanceClock(1);
    if (Value(s) != last) {
      last = Value(s);
      steps.push_back(platui::ClockNow() - start);
    }
  }
  ASSERT_GE(steps.size(), 25u);
  const std::vector<uint64_t> first = {0, 200, 390, 570, 740};
  EXPECT_EQ(std::vector<uint64_t>(steps.begin(), steps.begin() + 5), first);
  EXPECT_EQ(steps[steps.size() - 1] - steps[steps.size() - 2], 10u);
  // Off the pressed half: no steps, and the gap is 200 again on return.
  platui::MouseMove(s, 6, 16);
  platui::PumpUntilIdle();
  const LRESULT held = Value(s);
  platui::AdvanceClock(500);
  EXPECT_EQ(Value(s), held);
  platui::MouseMove(s, 6, 3);
  platui::PumpUntilIdle();
  const uint64_t back = platui::ClockNow();
  std::vector<uint64_t> after;
  for (int ms = 0; ms < 400 && after.size() < 2; ++ms) {
    platui::AdvanceClock(1);
    if (Value(s) != last) {
      last = Value(s);
      after.push_back(platui::ClockNow() - back);
    }
  }
  ASSERT_EQ(after.size(), 2u);
  EXPECT_LE(after[0], 200u);
  EXPECT_EQ(after[1] - after[0], 190u);  // counted from 200 again
  platui::MouseUp(s, 6, 3);
  platui::PumpUntilIdle();
  platui::AdvanceClock(1000);
  EXPECT_EQ(Value(s), held + 2);
  // Without a buddy the spinner keeps its value in its text and tells its parent.
  WCHAR expect[16];
  const std::string n = std::to_string(held + 2);
  for (size_t i = 0; i <= n.size(); ++i) expect[i] = static_cast<WCHAR>(i < n.size() ? n[i] : 0);
  EXPECT_EQ(Text(s), std::u16string(expect));
  ASSERT_FALSE(Commands().empty());
  EXPECT_EQ(Commands().back(), std::make_pair(kSpinnerId, 0));
}

TEST_F(Spinners, AtALimitAPressChangesNothing) {
  HWND s = Spinner(u"0,10,1,0,0,0");
  SendMessageW(s, SPM_SETVALUE, 10, 0);
  platui::Click(s, 6, 3);
  platui::PumpUntilIdle();
  EXPECT_EQ(Value(s), 10);
  platui::Click(s, 6, 16);
  platui::PumpUntilIdle();
  EXPECT_EQ(Value(s), 9);
}

TEST_F(Spinners, ArrowKeysOfTheBuddyStepTheSpinner) {
  HWND e = Edit();
  HWND s = Spinner(u"0,50,2,0,0,101");
  SendMessageW(s, SPM_SETVALUE, 10, 1);
  SetFocus(e);
  platui::PressKey(VK_UP);
  platui::PumpUntilIdle();
  EXPECT_EQ(Value(s), 12);
  EXPECT_EQ(Text(e), u"12");
  platui::PressKey(VK_DOWN);
  platui::PressKey(VK_DOWN);
  platui::PumpUntilIdle();
  EXPECT_EQ(Text(e), u"8");
}

TEST_F(Spinners, ABuddyIdOfNoWindowLeavesTheSpinnerOnItsOwn) {
  HWND e = Edit();
  SetWindowTextW(e, u"keep");
  HWND s = Spinner(u"0,50,1,0,0,999");
  platui::Click(s, 6, 3);
  platui::PumpUntilIdle();
  EXPECT_EQ(Value(s), 2);
  EXPECT_EQ(Text(e), u"keep");
}

// A typing scenario: the edit's text and selection, the spinner's range and decimals, what
// is typed, and the text and selection that result.
struct Typing {
  const char16_t *name;
  LONG minimum, maximum, decimals;
  bool masked;
  const char16_t *setText;  // through WM_SETTEXT
  DWORD selStart, selEnd;   // -1: leave as WM_SETTEXT left it
  const char16_t *typed;    // '\b' for backspace
  const char16_t *text;
  DWORD resultStart, resultEnd;  // -1: not checked
  bool corrected;
  size_t beeps;
};

std::u16string WithSeparator(const char16_t *t, const char16_t *sep) {
  std::u16string s;
  for (const char16_t *p = t; *p; ++p)
    if (*p == u'.') s += sep;
    else s += *p;
  return s;
}

class Typed : public SpinnerTest, public ::testing::WithParamInterface<const char16_t *> {};

TEST_P(Typed, EditorsKeepTheNumberValid) {
  const char16_t *sep = GetParam();
  WriteProfileStringW(u"Intl", u"sDecimal", sep);
  constexpr DWORD kKeep = static_cast<DWORD>(-1);
  const Typing cases[] = {
      {u"simple: sign on", -50, 50, 0, false, u"12", 0, 0, u"-", u"-12", 1, 1, false, 0},
      {u"simple: sign off", -50, 50, 0, false, u"-12", 3, 3, u"-", u"12", 2, 2, false, 0},
      {u"simple: letter refused", 0, 50, 0, false, u"12", 2, 2, u"a", u"12", 2, 2, false, 1},
      {u"simple: separator without decimals", 0, 50, 0, false, u"12", 2, 2, u".", u"12", 2, 2, false, 1},
      {u"simple: separator with decimals", 0, 5000, 2, false, u"12", 2, 2, u".5", u"12.5", 4, 4, false, 0},
      {u"simple: over the maximum corrected", 0, 45, 0, false, u"4", 1, 1, u"9", u"45", 0, 2, false, 0},
      {u"masked: out of range text corrected", 100, 999, 0, true, u"5", kKeep, kKeep, u"", u"100", 0, 3, true, 0},
      {u"masked: digit raised to the minimum", 100, 999, 0, true, u"5", kKeep, kKeep, u"7", u"700", 1, 3, false, 0},
      {u"masked: leading zero refused", 0, 999, 0, true, u"12", 0, 0, u"0", u"12", 0, 0, false, 0},
      {u"masked: negative keeps its sign", -50000, 50000, 3, true, u"-1.250", 1, 1, u"2", u"-21.250", 2, 7, false, 0},
      {u"masked: separator stepped over", 0, 9999, 2, true, u"12.34", 2, 2, u".", u"12.34", 3, 3, false, 0},
      {u"masked: backspace after the separator", 0, 9999, 2, true, u"12.34", 3, 3, u"\b", u"12.34", 2, 2, false, 0},
      {u"masked: sign on", -50, 50, 0, true, u"12", 0, 0, u"-", u"-12", 1, 1, false, 0},
      {u"masked: letter beeps", 0, 50, 0, true, u"12", 2, 2, u"x", u"12", 2, 2, false, 1},
  };
  for (const Typing &c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    HWND e = Edit();
    HWND s = Spinner(u"0,1,1,0,0,101", c.masked ? SPS_MASKED : 0);
    SendMessageW(s, SPM_SETDECIMALS, static_cast<WPARAM>(c.decimals), 0);
    SendMessageW(s, SPM_SETRANGE, static_cast<WPARAM>(c.minimum), c.maximum);
    SendMessageW(e, EM_LIMITTEXT, 20, 0);
    SetWindowTextW(e, WithSeparator(c.setText, sep).c_str());
    SetFocus(e);
    if (c.selStart != kKeep) SendMessageW(e, EM_SETSEL, c.selStart, c.selEnd);
    const size_t beeps = plattest::MessageBeeps().size();
    for (const char16_t *p = c.typed; *p; ++p) {
      if (*p == u'\b') platui::PressKey(VK_BACK);
      else if (*p == u'.') SendMessageW(e, WM_CHAR, sep[0], 0);
      else platui::TypeText(std::u16string(1, *p));
      platui::PumpUntilIdle();
    }
    EXPECT_EQ(Text(e), WithSeparator(c.text, sep));
    if (c.resultStart != kKeep) {
      EXPECT_EQ(Sel(e), std::make_pair(c.resultStart, c.resultEnd));
    }
    if (c.masked) {
      auto *state = EditSpinner(e);
      ASSERT_NE(state, nullptr);
      EXPECT_EQ(state->corrected != 0, c.corrected);
    }
    EXPECT_EQ(plattest::MessageBeeps().size() - beeps, c.beeps);
    DestroyWindow(s);
    DestroyWindow(e);
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, Typed, ::testing::Values(u".", u","));

TEST_F(Spinners, AtTheMaximumTheUpArrowIsInTheHighlightColour) {
  HWND s = Spinner(u"0,10,1,0,0,0");
  SendMessageW(s, SPM_SETVALUE, 10, 0);
  const platui::Picture p = platui::CaptureWindow(s, false);
  const uint32_t hi = GetSysColor(COLOR_BTNHIGHLIGHT), text = GetSysColor(COLOR_BTNTEXT);
  auto rgb = [](COLORREF c) -> uint32_t { return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); };
  // The apex row of each arrow: the middle pixel of the 7-wide triangle.
  int upHi = 0, upText = 0, downText = 0;
  for (int y = 1; y < p.height / 2; ++y)
    for (int x = 2; x < p.width - 2; ++x) {
      upHi += p.at(x, y) == rgb(hi) && y > 2;
      upText += p.at(x, y) == rgb(text);
    }
  for (int y = p.height / 2 + 1; y < p.height - 1; ++y)
    for (int x = 1; x < p.width - 1; ++x) downText += p.at(x, y) == rgb(text);
  EXPECT_EQ(upText, 0);
  EXPECT_GE(upHi, 16);  // the 16 pixels of the triangle
  EXPECT_EQ(downText, 16);
}

TEST_F(Spinners, LooksOfItsStates) {
  HWND normal = Spinner(u"0,10,1,0,0,0", 0, 10, 110);
  HWND atMax = Spinner(u"0,10,1,0,0,0", 0, 30, 111);
  SendMessageW(atMax, SPM_SETVALUE, 10, 0);
  HWND disabled = Spinner(u"0,10,1,0,0,0", 0, 50, 112);
  EnableWindow(disabled, FALSE);
  HWND pressed = Spinner(u"0,10,1,0,0,0", 0, 70, 113);
  platui::MouseDown(pressed, 6, 16);
  platui::PumpUntilIdle();
  (void)normal;
  const platui::Picture p = platui::CaptureWindow(parent_, false);
  platui::MouseUp(pressed, 6, 16);
  platui::PumpUntilIdle();
  EXPECT_TRUE(plattest::ComparePng(p, std::string(VARKO_TEST_SRC_DIR) + "/golden/spinner_states.png",
                                   std::string(VARKO_TEST_BIN_DIR) + "/spinner_out"));
}

TEST_F(Spinners, RegisteringTwiceSucceedsAndUnregisteringRemovesTheClass) {
  EXPECT_TRUE(RegisterSpinnerClass(nullptr, u"VARKO5C"));
  EXPECT_TRUE(UnRegisterSpinnerClass(nullptr, u"VARKO5C"));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  EXPECT_FALSE(GetClassInfoExW(nullptr, kSpinnerClass, &wc));
  EXPECT_TRUE(UnRegisterSpinnerClass(nullptr, u"VARKO5C"));
  EXPECT_TRUE(RegisterSpinnerClass(nullptr, u"VARKO5C"));
  EXPECT_EQ(wc.cbWndExtra, 0);
  ASSERT_TRUE(GetClassInfoExW(nullptr, kSpinnerClass, &wc));
  EXPECT_EQ(wc.cbWndExtra, static_cast<int>(sizeof(void *)));
}

}  // namespace
