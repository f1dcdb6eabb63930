// The engine's core with a page fixture: the value store, the constraint extraction, the
// custom-type tree, the dispatchers' empty-slot rules, the show/hide step, tooltip texts, the
// control-event record, strings with redirection, and the setting changes of entries 25 to 27.
#include <avl.h>
#include <control_events.h>
#include <dispatch.h>
#include <engine_heap.h>
#include <engine_strings.h>
#include <platform_test.h>
#include <replaced_resources.h>
#include <show_hide.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine_fixture.h"

using namespace enginetest;

// ---- value store ----------------------------------------------------------------------------------
TEST_F(EngineTest, ValueStoreCodesByPartAndBound) {
  // One row per code with the byte offset it must resolve to. A value takes four bytes, so the
  // last usable offset lies four before the end of the copy, and a code that fails the bound has
  // to be refused by all the accessors alike.
  struct Case {
    SETTINGREF code;
    LONG offset;  // -1: reads 0 and writes nothing
  } cases[] = {
      {0, -1},
      {SREF_NONE, -1},
      {MakeSettingRef(SREF_SECTION_DOC, 4), 4},
      {MakeSettingRef(SREF_SECTION_DOC, 996), 996},
      {MakeSettingRef(SREF_SECTION_DOC, kCopySize - 4), kCopySize - 4},  // ends at the copy's end
      {MakeSettingRef(SREF_SECTION_DOC, kCopySize - 3), -1},             // straddles it
      {MakeSettingRef(SREF_SECTION_DOC, kCopySize), -1},
      {MakeSettingRef(SREF_SECTION_NONE, 8), 8},  // part 0 reads as the document part
      {MakeSettingRef(SREF_SECTION_PS, 0), kOffsetPS},
      {MakeSettingRef(SREF_SECTION_PS, 496), kOffsetPS + 496},
      {MakeSettingRef(SREF_SECTION_PS, 997), -1},
      {MakeSettingRef(SREF_SECTION_SS, 0), kOffsetSS},
      {MakeSettingRef(SREF_SECTION_SS, 496), kOffsetSS + 496},
      {MakeSettingRef(SREF_SECTION_SS, 497), -1},
      {MakeSettingRef(SREF_SECTION_SS, 9000), -1},
  };
  for (const Case &c : cases) {
    // The two copies get different fill bytes, so a read or write that hits the wrong copy shows
    // in the value: untouched fields read 0xABABABAB in the current copy and 0xCDCDCDCD in the old
    // one.
    std::memset(di_->pCurrent, 0xAB, kCopySize);
    std::memset(di_->pOld, 0xCD, kCopySize);
    // Keeps the contents from before the writes, for the byte-by-byte check that a refused code
    // changes nothing.
    std::vector<BYTE> current(kCopySize), old(kCopySize);
    std::memcpy(current.data(), di_->pCurrent, kCopySize);
    std::memcpy(old.data(), di_->pOld, kCopySize);
    EXPECT_EQ(GetUICBOffset(di_, c.code) < 0 || c.offset < 0 ? -1 : GetUICBOffset(di_, c.code), c.offset) << c.code;
    // The setters answer the value they replace, here the fill pattern, or 0 for a refused code.
    EXPECT_EQ(SetDICurrent(di_, c.code, 0x11223344), c.offset < 0 ? 0 : static_cast<LONG>(0xABABABAB)) << c.code;
    EXPECT_EQ(SetDIOld(di_, c.code, 0x55667788), c.offset < 0 ? 0 : static_cast<LONG>(0xCDCDCDCD)) << c.code;
    EXPECT_EQ(GetDICurrent(di_, c.code), c.offset < 0 ? 0 : 0x11223344) << c.code;
    EXPECT_EQ(GetDIOld(di_, c.code), c.offset < 0 ? 0 : 0x55667788) << c.code;
    if (c.offset < 0) {
      EXPECT_EQ(std::memcmp(current.data(), di_->pCurrent, kCopySize), 0) << c.code;
      EXPECT_EQ(std::memcmp(old.data(), di_->pOld, kCopySize), 0) << c.code;
      EXPECT_EQ(SetDICurrentString(di_, c.code, "abcd", 4), nullptr);
    } else {
      // The string accessor answers an address inside the copy itself, so a caller reads the live
      // bytes.
      EXPECT_EQ(GetDICurrentString(di_, c.code), reinterpret_cast<BYTE *>(di_->pCurrent) + c.offset);
    }
  }
  // A range must lie inside the copy.
  const SETTINGREF last = MakeSettingRef(SREF_SECTION_SS, 490);
  EXPECT_NE(SetDICurrentString(di_, last, "0123456789", 10), nullptr);
  EXPECT_EQ(SetDICurrentString(di_, last, "0123456789a", 11), nullptr);
  // A null DI is accepted: reads and writes answer 0.
  EXPECT_EQ(GetDICurrent(nullptr, last), 0);
  EXPECT_EQ(SetDICurrent(nullptr, last, 1), 0);
  CopyDICurrentToOld(di_);
  EXPECT_EQ(std::memcmp(di_->pCurrent, di_->pOld, kCopySize), 0);
}

// ---- constraint extraction ---------------------------------------------------------------------
TEST(EngineConstraints, BuildFromDependency) {
  // One reference from each part of the settings, so the extraction is tried with document, PS and
  // SS codes.
  const SETTINGREF a = MakeSettingRef(SREF_SECTION_DOC, 40), b = MakeSettingRef(SREF_SECTION_PS, 8),
                   c = MakeSettingRef(SREF_SECTION_SS, 12);
  const DEPENDENCY A = DEP_REF(a), B = DEP_REF(b), C = DEP_REF(c);
  const DEPENDENCY end[] = {DEP_END};
  // Numbers such as 5 and 17 and the operators between them are passed over; the two references
  // remain.
  const DEPENDENCY literals[] = {A, 5, DEP_EQ, 17, B, DEP_NE, DEP_AND, DEP_END};
  const DEPENDENCY strlen[] = {DEP_STRLEN, B, 0, DEP_GT, DEP_END};
  // The setting that a program stores into counts as well, since C after DEP_STORE ends up in the
  // list.
  const DEPENDENCY store[] = {A, DEP_STORE, C, DEP_END};
  const DEPENDENCY pushed[] = {DEP_LITERAL, static_cast<DEPENDENCY>(0xC005), DEP_ARGUMENT, DEP_EQ, A, DEP_END};
  // Each of these four operators takes the next word as its operand, so the four Bs are skipped
  // and C, which follows no such operator, is the one reference collected.
  const DEPENDENCY skipNext[] = {-46, B, -45, B, -44, B, -43, B, C, DEP_END};
  // C occurs four times, among others right after DEP_SECOND and DEP_FIRST; the unique flag
  // reduces it to one entry.
  const DEPENDENCY counter[] = {DEP_SECOND, C, DEP_FIRST, C, C, DEP_SECOND, DEP_STORE, C, DEP_FIRST, DEP_NE, DEP_END};
  const DEPENDENCY dup[] = {A, B, A, C, B, DEP_OR, DEP_END};
  struct Case {
    const DEPENDENCY *program;
    BOOL unique;
    std::vector<SETTINGREF> want;
  } cases[] = {
      {end, TRUE, {}},
      {nullptr, TRUE, {}},
      {UIDEP_ALWAYS, TRUE, {}},
      {literals, FALSE, {a, b}},
      {strlen, FALSE, {b}},       // the text whose length is read
      {store, FALSE, {a, c}},
      {pushed, FALSE, {a}},       // neither the pushed literal nor the argument
      {skipNext, FALSE, {c}},
      {counter, TRUE, {c}},
      {dup, FALSE, {a, b, a, c, b}},
      {dup, TRUE, {a, b, c}},
  };
  for (const Case &k : cases) {
    SETTINGREF *list = nullptr;
    // The count includes the end mark, so an empty, null or UIDEP_ALWAYS program still gives a
    // list of one entry, and the caller has to free it. The memory comes from the engine's heap
    // and must go back through dlgheap::_free.
    const LONG n = BuildConstraintsFromDependency(k.program, &list, 4096, k.unique);
    ASSERT_NE(list, nullptr);
    std::vector<SETTINGREF> want = k.want;
    want.push_back(CONSTRAINT_END);
    EXPECT_EQ(std::vector<SETTINGREF>(list, list + n), want);
    dlgheap::_free(list);
  }
  // Appending to an existing list, and the 1023-entry limit.
  SETTINGREF *list = nullptr;
  BuildConstraintsFromDependency(store, &list, 4096, FALSE);
  // The first call leaves a, c and the end mark. The second one writes b over that mark and adds a
  // new one: a, c, b, end, which makes 4.
  EXPECT_EQ(BuildConstraintsFromDependency(strlen, &list, 4096, FALSE), 4);
  EXPECT_EQ(list[2], b);
  dlgheap::_free(list);
  // Of 2000 references 1023 are kept, at indices 0 to 1022; the end mark takes index 1023, so the
  // count is 1024.
  std::vector<DEPENDENCY> longProgram(2000, A);
  longProgram.push_back(DEP_END);
  list = nullptr;
  EXPECT_EQ(BuildConstraintsFromDependency(longProgram.data(), &list, 4096, FALSE), 1024);
  EXPECT_EQ(list[1022], a);
  EXPECT_EQ(list[1023], CONSTRAINT_END);
  dlgheap::_free(list);
}

// ---- custom types -------------------------------------------------------------------------------
namespace {
int g_registered = 0, g_unregistered = 0;
// The comma expression counts the call and then answers TRUE, so registration itself succeeds.
BOOL CountRegister(HMODULE, const WCHAR *) { return ++g_registered, TRUE; }
BOOL CountUnregister(HMODULE, const WCHAR *) { return ++g_unregistered, TRUE; }
LONG g_customInit = 0;
// Answers its own running count: the first dispatch gives 1, and a counter still at 1 later shows
// that the procedure was not called again.
LONG CustomInit(HWND, const Control *, DI *, BOOL) { return ++g_customInit; }
}  // namespace

// Runs the tree beside a std::set that serves as the reference: after each step both must hold the
// same types in the same order. The fixed seed makes a failing step repeatable.
TEST_F(EngineTest, CustomTypeTreeUnderRandomInsertsAndDeletes) {
  InitCustomTypes();
  std::mt19937 rng(11);
  std::set<LONG> model;
  for (int step = 0; step < 600; ++step) {
    MessageDispatch e{};
    // Types run from 1001 to 1300. So few keys over 600 steps bring many duplicate inserts and
    // removals of absent types.
    e.type = 1001 + static_cast<LONG>(rng() % 300);
    // Two of three steps insert on average, so the tree grows large enough for removals to need
    // rebalancing.
    if (rng() % 3) {
      // Whether the reference already holds the type decides the expected answer: 0 for a
      // duplicate, 1 for a new one.
      const bool had = model.count(static_cast<LONG>(e.type)) != 0;
      EXPECT_EQ(infAddCustomControl(&e, nullptr, u"B"), had ? 0 : 1);
      model.insert(static_cast<LONG>(e.type));
    } else {
      const bool had = model.erase(static_cast<LONG>(e.type)) != 0;
      EXPECT_EQ(infRemoveCustomControl(&e, nullptr, u"B"), had ? 1 : 0);
    }
    LONG types[400];
    int count = 0;
    // Fills types in ascending order and answers the tree's height, or a negative number when a
    // balance mark is wrong. At most 300 types can exist, so 400 places are enough.
    const int height = CustomTypesCheck(types, 400, &count);
    ASSERT_GE(height, 0) << "balance marks at step " << step;
    ASSERT_EQ(count, static_cast<int>(model.size()));
    ASSERT_TRUE(std::equal(model.begin(), model.end(), types));
    // The height limit of a balanced tree, about 1.44 times the binary logarithm of the node count
    // plus 2, with some room. For 300 types the bound is about 12.9, so a height of 12 passes and
    // 13 fails.
    EXPECT_LE(height, 1.45 * std::log2(count + 2.0) + 1);
  }
  // Empties the tree one type at a time, which also tries the removals down to the last node.
  for (LONG t : std::vector<LONG>(model.begin(), model.end())) {
    MessageDispatch e{};
    e.type = t;
    EXPECT_EQ(infRemoveCustomControl(&e, nullptr, u"B"), 1);
  }
  // A duplicate answers 0 without calling its registration; an unknown type's removal 0.
  MessageDispatch e{};
  e.type = 5000;
  e.RegisterClass = CountRegister;
  e.UnRegisterClass = CountUnregister;
  g_registered = g_unregistered = 0;
  EXPECT_EQ(infAddCustomControl(&e, nullptr, u"B"), 1);
  EXPECT_EQ(infAddCustomControl(&e, nullptr, u"B"), 0);
  // Still 1 after the second add: the duplicate was found before the registration was called.
  EXPECT_EQ(g_registered, 1);
  MessageDispatch unknown{};
  unknown.type = 5001;
  EXPECT_EQ(infRemoveCustomControl(&unknown, nullptr, u"B"), 0);
  // A DI that remembers the type's entry keeps nothing dangling once it is removed.
  e.Init = CustomInit;
  EXPECT_EQ(infRemoveCustomControl(&e, nullptr, u"B"), 1);
  EXPECT_EQ(g_unregistered, 1);
  // Added again now that Init is set, so that the dispatch below has something to call.
  EXPECT_EQ(infAddCustomControl(&e, nullptr, u"B"), 1);
  Control c = MakeControl(5000, 10);
  g_customInit = 0;
  // This first dispatch finds the entry and gives the DI its chance to remember it, which the
  // removal that follows has to undo.
  EXPECT_EQ(DispatchInit(nullptr, &c, di_, TRUE), 1);
  EXPECT_EQ(infRemoveCustomControl(&e, nullptr, u"B"), 1);
  EXPECT_EQ(DispatchInit(nullptr, &c, di_, TRUE), 0) << "the removed type dispatches to nothing";
  EXPECT_EQ(g_customInit, 1);
  DeleteCustomTypes();
}

// ---- empty-slot rules -----------------------------------------------------------------------------
namespace {
// The stubs answer 7, a number that none of the empty-slot rules below yields, so a 7 proves that
// the slot was called.
LONG Ret7(HWND, const Control *, DI *) { return 7; }
LONG Default7(HWND, const Control *, DI *, LONG, CDEVMODE *) { return 7; }
// Claims every control id, including ones that are not the control's own.
BOOL IsAny(const Control *, LONG) { return TRUE; }
BOOL Changed(const Control *, DI *) { return TRUE; }
void Destroyed(HWND, const Control *, DI *) {}
}  // namespace

TEST_F(EngineTest, EmptySlotRules) {
  InitCustomTypes();
  MessageDispatch full{};
  full.type = 2001;
  full.Update = Ret7;
  full.Apply = Ret7;
  full.Default = Default7;
  full.IsControl = IsAny;
  full.HasChanged = Changed;
  full.Destroy = Destroyed;
  full.Disable = Ret7;
  // A registered type with no slot filled: the tree finds an entry, yet each dispatcher has to
  // fall back on its rule.
  MessageDispatch bare{};
  bare.type = 2002;
  ASSERT_EQ(infAddCustomControl(&full, nullptr, u"B"), 1);
  ASSERT_EQ(infAddCustomControl(&bare, nullptr, u"B"), 1);
  HWND page = MakePage({10, 11});
  const SETTINGREF s = MakeSettingRef(SREF_SECTION_DOC, 100);
  const CONSTRAINTLIST constraints[] = {s, CONSTRAINT_END};
  // Two flags choose the expected answers. The second one matters in a single place,
  // DispatchIsControl, where a type without any entry claims nothing.
  struct Kind {
    const char *name;
    LONG type;
    bool slots;  // the entry fills the slots
    bool entry;  // the type has an entry
  } kinds[] = {{"type with the slots", 2001, true, true},
               {"row without them", UICT_CHECKBOX, false, true},
               {"no row", 16, false, false},
               {"custom type without them", 2002, false, true}};
  for (const Kind &k : kinds) {
    Control c = MakeControl(k.type, 10);
    c.pConstraints = constraints;
    // Equal values in both copies make the fallback of DispatchHasChanged answer no at first; the
    // current value becomes 2 later in the round.
    SetDICurrent(di_, s, 1);
    SetDIOld(di_, s, 1);
    // The round before may have left the window disabled by the fallback, so it is enabled again
    // first.
    EnableWindow(GetDlgItem(page, 10), TRUE);
    EXPECT_EQ(DispatchUpdate(page, &c, di_), k.slots ? 7 : 0) << k.name;
    EXPECT_EQ(DispatchApply(page, &c, di_), k.slots ? 7 : 0) << k.name;
    // None of the kinds fills the slots from here to DispatchCtlColor, so all four must answer 0
    // or null.
    EXPECT_EQ(DispatchInit(page, &c, di_, TRUE), 0) << k.name;
    EXPECT_EQ(DispatchCheck(page, &c, di_, 10, 0, 0), 0) << k.name;
    EXPECT_EQ(DispatchNotify(page, &c, di_, nullptr), 0) << k.name;
    EXPECT_EQ(DispatchDeActivate(page, &c, di_), 0) << k.name;
    EXPECT_EQ(DispatchMeasure(page, &c, di_, 10, nullptr), 0) << k.name;
    EXPECT_EQ(DispatchCtlColor(page, &c, di_, nullptr, WM_CTLCOLORBTN), nullptr) << k.name;
    // Without a slot, DispatchDefault hands back the number it was given, 1 and then 0; the filled
    // slot answers 7 both times.
    EXPECT_EQ(DispatchDefault(page, &c, di_, 1, nullptr), k.slots ? 7 : 1) << k.name;
    EXPECT_EQ(DispatchDefault(page, &c, di_, 0, nullptr), k.slots ? 7 : 0) << k.name;
    // Id 11 is not the control's own, so it is claimed by the IsAny slot and not by the fallback,
    // which compares with id 10.
    EXPECT_EQ(DispatchIsControl(&c, di_, 11), k.slots ? TRUE : FALSE) << k.name;
    EXPECT_EQ(DispatchIsControl(&c, di_, 10), k.entry ? TRUE : FALSE) << k.name << ": never claims without an entry";
    EXPECT_EQ(DispatchDestroy(page, &c, di_), k.slots ? TRUE : FALSE) << k.name;
    EXPECT_EQ(DispatchHasChanged(&c, di_), k.slots ? TRUE : FALSE) << k.name;
    SetDICurrent(di_, s, 2);
    // The current value is now 2 against an old 1. The fallback compares the settings in the
    // constraint list, and this holds even for the type without an entry.
    EXPECT_TRUE(DispatchHasChanged(&c, di_)) << k.name;
    // The slot answers 7 and leaves the window alone; the fallback disables the window itself and
    // answers 1. The enabled state below therefore has to equal the slots flag.
    EXPECT_EQ(DispatchDisable(page, &c, di_), k.slots ? 7 : 1) << k.name;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 10)) != FALSE, k.slots) << k.name;
    // With no callback slot in play, the last argument comes back as the answer.
    EXPECT_EQ(DispatchDefaultCallback(page, &c, di_, 4, 0, nullptr, 33), 33) << k.name;
  }
  infRemoveCustomControl(&full, nullptr, u"B");
  infRemoveCustomControl(&bare, nullptr, u"B");
  DeleteCustomTypes();
  for (LONG t : {15, 16, 17, 18, 34}) EXPECT_EQ(StandardFindDispatch(t), nullptr) << t;
  // The five types without a row are left out; each of the others up to 46 must sit at its own
  // type number.
  for (LONG t = 0; t <= 46; ++t)
    if (t < 15 || (t > 18 && t != 34)) {
      EXPECT_EQ(StandardFindDispatch(t)->type, t);
    }
  EXPECT_TRUE(RegisterControls(nullptr, u"VARKO5C")) << "empty class slots count as success";
}

// ---- show / hide ------------------------------------------------------------------------------------
TEST_F(EngineTest, ControlHideDisableStateMachine) {
  HWND page = MakePage({20});
  HWND w = GetDlgItem(page, 20);
  // Separate settings drive hiding and disabling, and the control's own value lies apart from
  // both, so a forced value cannot disturb the two conditions.
  const SETTINGREF hideRef = MakeSettingRef(SREF_SECTION_DOC, 200), disRef = MakeSettingRef(SREF_SECTION_DOC, 204);
  const SETTINGREF value = MakeSettingRef(SREF_SECTION_DOC, 300);
  const DEPENDENCY hideProgram[] = {DEP_REF(hideRef), DEP_END};
  const DEPENDENCY disableProgram[] = {DEP_REF(disRef), DEP_END};
  Control c = MakeControl(UICT_CHECKBOX, 20);
  c.iCallbackId = 9;
  c.setting = value;
  c.pHide = hideProgram;
  c.pDisable = disableProgram;
  // Hiding forces the value 5, while UI_NONE means that disabling forces nothing.
  c.iHideValue = 5;
  c.iDisableValue = UI_NONE;
  // Returns the logged reasons and empties the log, so each check sees just the events since the
  // one before.
  auto reasons = [] {
    std::vector<LONG> r;
    for (const Recorded &e : g_events) r.push_back(e.event.iReason);
    g_events.clear();
    return r;
  };
  // Writes both conditions and clears the flags before the call, so DIF_CHANGED afterwards can
  // come from this step alone.
  auto step = [&](LONG hide, LONG disable) {
    SetDICurrent(di_, hideRef, hide);
    SetDICurrent(di_, disRef, disable);
    di_->dwFlags = 0;
    ControlHideDisable(page, &c, di_);
  };
  step(0, 0);
  EXPECT_EQ(reasons(), std::vector<LONG>{}) << "no change, no reason";
  step(1, 0);
  EXPECT_EQ(reasons(), std::vector<LONG>{UIREASON_HIDDEN});
  EXPECT_EQ(GetDICurrent(di_, value), 5) << "forced hide value";
  EXPECT_EQ(di_->dwFlags & DIF_CHANGED, DIF_CHANGED);
  // Tests the style bit and not IsWindowVisible, which would also depend on whether the parent
  // page is shown.
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE);
  step(1, 0);
  EXPECT_EQ(reasons(), std::vector<LONG>{}) << "no second reason 5";
  EXPECT_EQ(di_->dwFlags & DIF_CHANGED, 0u) << "the value already is the forced one";
  // Two changes in one step: showing is reported before disabling.
  step(0, 1);
  EXPECT_EQ(reasons(), (std::vector<LONG>{UIREASON_SHOWN, UIREASON_DISABLED}));
  EXPECT_EQ(di_->dwFlags & DIF_CHANGED, 0u) << "disable value -1 forces nothing";
  EXPECT_FALSE(IsWindowEnabled(w));
  step(0, 0);
  EXPECT_EQ(reasons(), std::vector<LONG>{UIREASON_ENABLED});
  // An already-disabled window is not forced.
  c.iDisableValue = 8;
  // The window is disabled from outside beforehand, so the step sees no change of state: no reason
  // is sent, and the value stays 5 instead of becoming 8.
  EnableWindow(w, FALSE);
  step(0, 1);
  EXPECT_EQ(reasons(), std::vector<LONG>{});
  EXPECT_EQ(GetDICurrent(di_, value), 5);
  // A deferred batch: the window stays as it is until the batch ends.
  step(0, 0);
  reasons();
  di_->hDefer = BeginDeferWindowPos(1);
  ASSERT_NE(di_->hDefer, nullptr);
  // The model is told at once, although the window itself changes when the batch ends.
  step(1, 0);
  EXPECT_EQ(reasons(), std::vector<LONG>{UIREASON_HIDDEN});
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) << "old state until the batch ends";
  EXPECT_TRUE(EndDeferWindowPos(di_->hDefer));
  // The batch handle is used up by EndDeferWindowPos, so it is cleared before the next step could
  // defer into it.
  di_->hDefer = nullptr;
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE);
  // Without a callback id the model hears nothing.
  c.iCallbackId = 0;
  step(0, 0);
  EXPECT_EQ(reasons(), std::vector<LONG>{});
}

// ---- tooltips and the event record ------------------------------------------------------------------
TEST_F(EngineTest, TooltipTextResolution) {
  HWND page = MakePage({30});
  HMODULE lang = LoadLibraryW(plattest::MapToWindows(std::string(STRING_MODULE_DIR) + "/TESTLANG.DLL").c_str());
  ASSERT_NE(lang, nullptr);
  // Numeric string ids from a callback or a control are looked up in this module.
  di_->hLangInstance = lang;
  static const WCHAR kText[] = u"from the model";
  const WCHAR *slotText = u"from the slot";
  // A lambda converted to a function pointer cannot capture, so the text reaches it through a
  // static.
  static const WCHAR *s_slot;
  s_slot = slotText;
  MessageDispatch withSlot{};
  withSlot.type = 3001;
  withSlot.GetTooltipText = [](HWND, const Control *, DI *, LONG, POINT) { return s_slot; };
  InitCustomTypes();
  ASSERT_EQ(infAddCustomControl(&withSlot, nullptr, u"B"), 1);
  // The rows fix the order of the sources: the callback's answer, then the type's slot, then the
  // control's tooltip id. An answer is taken as a string id or as a text pointer. 65535 ends the
  // search without a text even when the control names 812, and the 700 is ignored because a
  // callback id of 0 means nobody is asked.
  struct Case {
    LONG callback;
    LONG_PTR answer;
    LONG type;
    LONG tooltipId;
    const WCHAR *want;
  } cases[] = {
      {9, 812, UICT_CHECKBOX, UI_NONE, u"eight-twelve"},
      {9, 65535, UICT_CHECKBOX, 812, nullptr},
      {9, reinterpret_cast<LONG_PTR>(kText), UICT_CHECKBOX, UI_NONE, kText},
      {9, 0, UICT_CHECKBOX, 812, u"eight-twelve"},
      {9, 0, 3001, 812, slotText},
      {0, 700, 3001, 812, slotText},
      {0, 0, UICT_CHECKBOX, 0, nullptr},
      {0, 0, UICT_CHECKBOX, -1, nullptr},
      {0, 0, UICT_CHECKBOX, 65534, u"last"},
      {0, 0, UICT_CHECKBOX, 65535, nullptr},
  };
  for (const Case &k : cases) {
    Control c = MakeControl(k.type, 30);
    c.iCallbackId = k.callback;
    c.iTooltipId = k.tooltipId;
    g_answer = k.answer;
    g_events.clear();
    // The negative coordinate checks that the sign survives the way to the callback.
    const WCHAR *got = DispatchGetTooltipText(page, &c, di_, 30, POINT{12, -7});
    if (!k.want) {
      EXPECT_EQ(got, nullptr) << k.tooltipId << " " << k.answer;
    } else if (k.want == kText || k.want == slotText) {
      // Compares addresses: a text given by pointer is handed on as it is and not copied.
      EXPECT_EQ(got, k.want);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(std::u16string(got), k.want);
    }
    // One event with a callback id and none without, whichever source gave the text in the end.
    EXPECT_EQ(g_events.size(), k.callback ? 1u : 0u);
    if (!g_events.empty()) {
      const Recorded &r = g_events[0];
      EXPECT_TRUE(r.tooltip);
      EXPECT_EQ(r.point.x, 12);
      EXPECT_EQ(r.point.y, -7);
      EXPECT_EQ(r.event.hWnd, GetDlgItem(page, 30));
    }
  }
  infRemoveCustomControl(&withSlot, nullptr, u"B");
  DeleteCustomTypes();
  FreeLibrary(lang);
}

TEST_F(EngineTest, ControlEventRecordFieldByField) {
  HWND page = MakePage({40});
  Control c = MakeControl(UICT_CHECKBOX, 40);
  c.iCallbackId = 77;
  int data = 0;
  // Four flag combinations, so that the read-only field is seen to follow its own bit and not the
  // others.
  for (DWORD flags : {0u, static_cast<DWORD>(DIF_READ_ONLY), static_cast<DWORD>(DIF_READ_ONLY | DIF_CHANGED), 0x1Fu}) {
    di_->dwFlags = flags;
    g_events.clear();
    g_answer = 42;
    // The model's answer 42 is returned to the caller, while the record's own result field is
    // checked to start at 0.
    EXPECT_EQ(ControlCallback(GetDlgItem(page, 40), di_, 40, 3, 77, UIREASON_NOTIFY, &c, &data), 42);
    ASSERT_EQ(g_events.size(), 1u);
    const messageCallback &m = g_events[0].event;
    EXPECT_EQ(m.iCallbackId, 77);
    EXPECT_EQ(m.hWnd, GetDlgItem(page, 40));
    EXPECT_EQ(m.iControlId, 40);
    EXPECT_EQ(m.iReason, UIREASON_NOTIFY);
    EXPECT_EQ(m.iCode, 3);
    EXPECT_EQ(m.lResult, 0) << "0 on entry";
    EXPECT_EQ(m.pSettings, di_->pCurrent);
    // Read-only is passed as -1 and not as 1, so a comparison with TRUE would fail.
    EXPECT_EQ(m.fReadOnly, (flags & DIF_READ_ONLY) ? -1 : 0);
    EXPECT_EQ(m.pControl, &c);
    EXPECT_EQ(m.pTab, nullptr);
    EXPECT_EQ(m.pData, &data);
  }
  // Measure and draw: the item structure in word 6, never read-only.
  int item = 0;
  g_events.clear();
  MeasureDrawCallback(page, di_, 40, 5, 77, UIREASON_DRAW, &c, &item);
  EXPECT_EQ(g_events[0].event.pSettings, &item);
  EXPECT_EQ(g_events[0].event.iCode, 5);
  EXPECT_EQ(g_events[0].event.fReadOnly, 0);
  // A page event: the page's callback and template id, its TAB, no control, not read-only.
  TAB tab{};
  tab.iTemplateId = 1500;
  tab.iCallbackId = 12;
  di_->dwFlags = DIF_READ_ONLY;
  g_events.clear();
  // The DI is marked read-only on purpose: the page record below still has to say 0.
  PageCallback(page, di_, &tab, UIREASON_INIT, 0, nullptr);
  const messageCallback &p = g_events[0].event;
  EXPECT_EQ(p.iCallbackId, 12);
  EXPECT_EQ(p.iControlId, 1500);
  EXPECT_EQ(p.hWnd, page);
  EXPECT_EQ(p.pControl, nullptr);
  EXPECT_EQ(p.pTab, &tab);
  EXPECT_EQ(p.fReadOnly, 0);
  // Item text: the control's own callback id and id, the index as code, the buffer as data.
  WCHAR buffer[8];
  g_events.clear();
  GetItemDataCallback(page, &c, di_, 6, buffer);
  EXPECT_EQ(g_events[0].event.iReason, UIREASON_ITEM_TEXT);
  EXPECT_EQ(g_events[0].event.iCode, 6);
  EXPECT_EQ(g_events[0].event.pData, buffer);
}

// ---- strings --------------------------------------------------------------------------------------
TEST_F(EngineTest, StringsWithRedirection) {
  HMODULE fall = LoadLibraryW(plattest::MapToWindows(std::string(STRING_MODULE_DIR) + "/TESTFALL.DLL").c_str());
  HMODULE lang = LoadLibraryW(plattest::MapToWindows(std::string(STRING_MODULE_DIR) + "/TESTLANG.DLL").c_str());
  ASSERT_TRUE(fall && lang);
  static const WCHAR kReplacement[] = u"replaced";
  // The size is in bytes and includes the terminator.
  ASSERT_TRUE(AddReplacedResource(di_, RT_KIND_TEXT, 107, kReplacement, sizeof kReplacement));
  // With a fallback module its text is taken first, and the language module serves what it lacks,
  // as for 104. The replacement for 107 comes before both modules. An id found nowhere, such as
  // 999, gives an empty string and not null.
  struct Case {
    HMODULE fallback;
    LONG id;
    const char16_t *want;
  } cases[] = {
      {fall, 100, u"word,eight-twelve"},
      {fall, 101, u"eight-twelve"},
      {fall, 102, u"word,0"},
      {fall, 103, u"A4, 210 x 297"},
      {fall, 104, u"language only"},  // the fallback lacks it
      {fall, 105, u"fallback only"},
      {fall, 106, u"12abc"},
      {fall, 107, u"replaced"},
      {nullptr, 100, u"language 100"},
      {fall, 65536 + 9, u"fall,long eight-twelve"},  // long strings redirect to long strings
      {fall, 65536 + 7, u"long seven"},
      {nullptr, 65536 + 812, u"long eight-twelve"},
      {nullptr, 105, u""},
      {fall, 999, u""},
  };
  for (const Case &k : cases) {
    WCHAR *slot = StringSlot(di_, 3);
    ASSERT_NE(slot, nullptr);
    // Fills the slot with old text first: six characters with the terminator, 12 bytes. A lookup
    // that finds nothing must therefore clear the slot for the empty result to appear.
    std::memcpy(slot, u"stale", 12);
    const WCHAR *got = GetStringEx(di_, k.fallback, lang, k.id, 3);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::u16string(got), k.want) << k.id;
  }
  // Slots 0 to 2 do not overwrite each other.
  const WCHAR *s0 = GetString(di_, lang, 812, 0);
  const WCHAR *s1 = GetString(di_, lang, 210, 1);
  const WCHAR *s2 = GetString(di_, lang, 0, 2);
  EXPECT_EQ(std::u16string(s0), u"eight-twelve");
  EXPECT_EQ(std::u16string(s1), u"two-ten");
  EXPECT_EQ(std::u16string(s2), u"");
  // Ids above 65536 name long strings, here number 7.
  EXPECT_EQ(std::u16string(GetString(di_, lang, 65536 + 7, 0)), u"long seven");
  EXPECT_EQ(std::u16string(GetString(di_, lang, 65536, 0)), u"") << "65536 itself is an ordinary id";
  WCHAR small[5];
  // Five places hold four characters and the terminator, so "long seven" becomes "long" and the
  // count leaves the terminator out.
  EXPECT_EQ(LoadLongString(lang, 65536 + 7, small, 5), 4) << "cut at the maximum";
  EXPECT_EQ(std::u16string(small), u"long");
  // A replacement longer than a slot is cut at the slot.
  std::u16string huge(5000, u'x');
  ASSERT_TRUE(AddReplacedResource(di_, RT_KIND_TEXT, 108, huge.c_str(), static_cast<LONG>((huge.size() + 1) * 2)));
  // One character less than the slot's size, because the terminator has to fit inside the slot
  // too.
  EXPECT_EQ(std::u16string(GetString(di_, lang, 108, 0)).size(), size_t(DI_STRING_SLOT_CHARS - 1));
  EXPECT_EQ(std::u16string(GetString(di_, lang, 210, 1)), u"two-ten") << "the neighbour slot is intact";
  EXPECT_TRUE(FindString(lang, 812));
  EXPECT_FALSE(FindString(lang, 5000));
  // This overload allocates the text, and the caller frees it on the engine's heap. Unlike the
  // slot version it answers null, not an empty string, when the id is missing.
  WCHAR *own = GetString(lang, 812);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(std::u16string(own), u"eight-twelve");
  dlgheap::_free(own);
  EXPECT_EQ(GetString(lang, 999), nullptr);
  FreeReplacedResources(di_);
  dlgheap::_free(di_->pStrings);
  FreeLibrary(fall);
  FreeLibrary(lang);
}

TEST(EngineStrings, DecimalParsers) {
  const WCHAR *p = u"-12";
  EXPECT_EQ(GetInt(&p, 0), -12);
  p = u"1,5";
  // The separator is consumed as well, so the pointer stands on the 5 and the next call can go
  // straight on.
  EXPECT_EQ(GetUInt(&p, u','), 1u);
  EXPECT_EQ(*p, u'5');
  EXPECT_EQ(GetUInt(&p, u','), 5u);
  p = u"3 4,7";
  // The 3 is read, the space skipped and the 4 appended, which gives 3 * 10 + 4 = 34.
  EXPECT_EQ(GetUInt(&p, u','), 34u) << "other characters are skipped up to the separator";
  p = u"42x";
  EXPECT_EQ(GetUInt(&p, 0), 42u);
  // With a separator of 0 the parser stops at the first character that is no digit and leaves it
  // for the caller.
  EXPECT_EQ(*p, u'x');
}

TEST_F(EngineTest, AListedControlStaysDisabledWithoutReasons) {
  HWND page = MakePage({21});
  HWND w = GetDlgItem(page, 21);
  Control c = MakeControl(UICT_CHECKBOX, 21);
  c.iCallbackId = 4;
  HGLOBAL bits = GlobalAlloc(GHND, 8);
  ASSERT_NE(bits, nullptr);
  // The list is a bit field indexed by control id: 21 / 8 is byte 2 and 21 % 8 is bit 5, so that
  // byte becomes 0x20.
  static_cast<BYTE *>(GlobalLock(bits))[21 / 8] = 1 << (21 % 8);
  GlobalUnlock(bits);
  di_->hDisabledList = bits;
  // The size counts bytes, matching the 8 allocated above; that covers the ids 0 to 63.
  di_->iDisabledListSize = 8;
  g_events.clear();
  ControlHideDisable(page, &c, di_);
  EXPECT_FALSE(IsWindowEnabled(w));
  // The second call meets a window that is already disabled and has no disable program. Without
  // the list it would be enabled here, as the last part of the test shows.
  ControlHideDisable(page, &c, di_);
  EXPECT_FALSE(IsWindowEnabled(w)) << "its disable dependency does not hold, yet it stays disabled";
  EXPECT_TRUE(g_events.empty()) << "no reason 3 or 4";
  // Taken out of the DI before the memory is freed, so the next call does not read a freed list.
  di_->hDisabledList = nullptr;
  GlobalFree(bits);
  ControlHideDisable(page, &c, di_);
  EXPECT_TRUE(IsWindowEnabled(w));
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].event.iReason, UIREASON_ENABLED);
}

// A setting enters the defaults list when its owner carries the defaults flag and also names a
// setting; the controls and groups here miss one or the other condition in turn.
TEST_F(EngineTest, DefaultsListAndTheRunsRecord) {
  const SETTINGREF a = MakeSettingRef(SREF_SECTION_DOC, 40), b = MakeSettingRef(SREF_SECTION_DOC, 44),
                   g1 = MakeSettingRef(SREF_SECTION_SS, 8), g2 = MakeSettingRef(SREF_SECTION_SS, 12);
  Group groups[3] = {};
  groups[0].setting = g1;
  groups[0].fDefaults = 1;
  groups[1].setting = g2;  // not flagged
  groups[2].setting = SREF_NONE;
  groups[2].fDefaults = 1;
  Control controls[4] = {MakeControl(UICT_CHECKBOX, 1), MakeControl(UICT_EDIT, 2), MakeControl(UICT_HTMLCONTROL, 3),
                         MakeControl(UICT_TEXT, 4)};
  controls[0].setting = a;
  controls[0].fDefaults = 1;
  controls[1].setting = b;  // no defaults flag
  // The entries of this control type are groups, so their settings are gathered as well: g1
  // qualifies, g2 has no flag and the third group no setting.
  controls[2].iNumEntries = 3;
  controls[2].pEntries = groups;
  controls[3].fDefaults = 1;  // no setting
  SETTINGREF list[16];
  EXPECT_EQ(DefaultsList(4, controls, list, 16), 2);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], g1);
  // The array was not initialised, so this zero was written by DefaultsList as the end of its two
  // results.
  EXPECT_EQ(list[2], 0u);
  // GetDICopyDI reads the run's settings record of the first page, 0 without one.
  std::vector<BYTE> runRecord(kCopySize, 0);
  const LONG seven = 7;
  // Puts a 7 at offset 40, the offset of a, in a record apart from the DI's own copies; reading 7
  // later shows which record was used.
  std::memcpy(runRecord.data() + 40, &seven, 4);
  PageInit first{};
  first.pSettings = reinterpret_cast<CDEVMODE *>(runRecord.data());
  EXPECT_EQ(GetDICopyDI(di_, a), 0);
  di_->pFirstPage = &first;
  EXPECT_EQ(GetDICopyDI(di_, a), 7);
  // The bound of the copies holds for this record too: an offset at its end reads as 0.
  EXPECT_EQ(GetDICopyDI(di_, MakeSettingRef(SREF_SECTION_DOC, kCopySize)), 0);
}

namespace {
std::vector<int> g_classCalls;
// N tells the calls apart in the log and R is the answer given. Registering logs the entry's
// index, and unregistering logs the index plus 10.
template <int N, BOOL R>
BOOL ClassCall(HMODULE, const WCHAR *base) {
  EXPECT_EQ(std::u16string(base), u"VARKO5C");
  g_classCalls.push_back(N);
  return R;
}
}  // namespace

// Registration stops at the first class that fails (an empty slot counts as success);
// unregistration goes through every entry, so no class keeps a procedure of an unloaded module.
TEST(EngineClasses, RegisterStopsUnregisterGoesThroughEvery) {
  // Entry 1 keeps both slots empty, so the walk has to pass over it without taking it for a
  // failure.
  MessageDispatch table[4] = {};
  table[0].RegisterClass = ClassCall<0, TRUE>;
  table[0].UnRegisterClass = ClassCall<10, TRUE>;
  table[2].RegisterClass = ClassCall<2, FALSE>;
  table[2].UnRegisterClass = ClassCall<12, FALSE>;
  table[3].RegisterClass = ClassCall<3, TRUE>;
  table[3].UnRegisterClass = ClassCall<13, TRUE>;
  // Entry 0 succeeds, entry 1 is empty and entry 2 fails, so entry 3 is not reached and the log
  // holds 0 and 2.
  EXPECT_FALSE(RegisterControlsIn(table, 4, nullptr, u"VARKO5C"));
  EXPECT_EQ(g_classCalls, (std::vector<int>{0, 2}));
  g_classCalls.clear();
  // Entry 2 fails again, yet entry 3 is still called; the failure shows in the overall answer
  // alone.
  EXPECT_FALSE(UnRegisterControlsIn(table, 4, nullptr, u"VARKO5C"));
  EXPECT_EQ(g_classCalls, (std::vector<int>{10, 12, 13}));
  g_classCalls.clear();
  // The first two entries contain no failing class, so both directions succeed over the same
  // table.
  EXPECT_TRUE(RegisterControlsIn(table, 2, nullptr, u"VARKO5C"));
  EXPECT_TRUE(UnRegisterControlsIn(table, 2, nullptr, u"VARKO5C"));
}
