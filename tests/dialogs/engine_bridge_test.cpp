// The driver bridge: every wrapper against a recording driver-configuration table, the
// entries that reach a sheet's copies from any of its windows, the page's control handles,
// and the setting changes of entries 25 to 30 over private copies of the model's controls.
#include <replaced_resources.h>

#include <algorithm>
#include <string>

#include "engine_fixture.h"

using namespace enginetest;

namespace {

// Every slot records its index; the answer is the index too, so a wrapper that reached the
// wrong slot shows it.
std::vector<int> g_slots;

// The primary template has no body, so a slot type that is not a plain function pointer stops the
// build instead of getting a recorder with the wrong signature.
template <int N, typename F>
struct Recorder;
// Takes the function pointer type apart, which gives Call exactly the slot's signature; its
// address then fits the table member without a cast.
template <int N, typename R, typename... A>
struct Recorder<N, R (*)(A...)> {
  static R Call(A...) {
    g_slots.push_back(N);
    // Pointer answers are shifted by 0x1000 so they are never null: slot 81 would answer 0x1051 as
    // a pointer and 81 as a number. The tests accept either form, because a wrapper's return type
    // decides which one arrives.
    if constexpr (std::is_pointer_v<R>) return reinterpret_cast<R>(static_cast<uintptr_t>(0x1000 + N));
    else return static_cast<R>(N);
  }
};

// MDLCONFIG_SLOTS expands FILL once per listed slot with its index, type and member name, so index
// and member come from the same list. The table starts zeroed; a member outside the list stays
// null.
MDLCONFIG RecordingTable() {
  MDLCONFIG t{};
#define FILL(slot, type, name) t.name = &Recorder<slot, type>::Call;
  MDLCONFIG_SLOTS(FILL)
#undef FILL
  return t;
}

}  // namespace

TEST_F(EngineTest, EveryWrapperReachesItsSlot) {
  MDLCONFIG table = RecordingTable();
  // A made-up run address. The recorders ignore their arguments, so it is passed along and not
  // read by them.
  DO_UI_DATA *run = reinterpret_cast<DO_UI_DATA *>(static_cast<uintptr_t>(0x77));
  // The wrapper runs while the arguments of this call are evaluated, so its slot is already logged
  // when the body starts. Exactly one entry must be there, and it is cleared at the end so that
  // the next wrapper is counted from an empty log.
  auto expect = [&](const char *name, int slot, LONG_PTR answer) {
    ASSERT_EQ(g_slots.size(), 1u) << name;
    EXPECT_EQ(g_slots[0], slot) << name;
    EXPECT_TRUE(answer == slot || answer == 0x1000 + slot) << name;
    g_slots.clear();
  };
  // The wrappers with their arguments, one call each: slot and answer.
  expect("DoUIDriverCallback", 56, DoUIDriverCallback(&table, run, static_cast<void *>(nullptr), static_cast<void *>(nullptr)));
  expect("DoUIAddPage", 57, DoUIAddPage(&table, run, 1u, LPARAM(2), LPARAM(3)));
  expect("DoUIPropSheet", 58, DoUIPropSheet(&table, run, static_cast<CDEVMODE *>(nullptr), 1L));
  // The lambdas capture nothing and so convert to plain function pointers; the cast to LONG_PTR
  // gives wrappers with pointer, handle and number results one common signature.
  const struct {
    const char *name;
    int slot;
    LONG_PTR (*call)(const MDLCONFIG *, DO_UI_DATA *);
  } plain[] = {
#define P(n, s) {#n, s, [](const MDLCONFIG *c, DO_UI_DATA *r) { return (LONG_PTR)n(c, r); }},
      P(DoUIGetTabList, 59) P(DoUIGetDialogList, 60) P(DoUIGetWarningList, 61) P(DoUIGetPageChangeWarningList, 62)
      P(DoUIGetOKOrApplyWarningList, 63) P(DoUIGetHTMLResourceList, 64) P(DoUIGetMCB, 65)
      P(DoUIGetLangInstance, 66) P(DoUIGetConfigInstance, 67) P(DoUIGetApplicationTitle, 68)
      P(DoUIGetApplicationCaption, 69) P(DoUIGetAboutCaption, 70) P(DoUIGetParentWindow, 71)
      P(DoUIGetPropSheetInstance, 72) P(DoUIGetComPropSheetInstance, 73) P(DoUIGetExtraPages, 74)
      P(DoUIGetNumberOfExtraPages, 75) P(DoUIGetUICBSize, 76) P(DoUIGetSaveUICBSize, 77)
      P(DoUIGetFullUICBSize, 78) P(DoUIGetOffsetPS, 79) P(DoUIGetOffsetSS, 80) P(DoUIGetUICB, 81)
      P(DoUIGetDefaultUICB, 82) P(DoUIIsAddPageValid, 88) P(DoUIIsPropSheetValid, 89) P(DoUIIsOK, 90)
      P(DoUIIsDocumentSticky, 91) P(DoUIIsPrinterSticky, 92) P(DoUIIsDIReferenced, 93)
      P(DoUIAreAllDisabled, 94) P(DoUIUseStartDocDialogs, 95) P(DoUIUseFontDownLoader, 96)
#undef P
  };
  for (const auto &p : plain) expect(p.name, p.slot, p.call(&table, run));
  expect("DoUISetOK", 83, DoUISetOK(&table, run, 1L));
  expect("DoUISetPropSheetInstance", 84, DoUISetPropSheetInstance(&table, run, static_cast<HANDLE>(nullptr)));
  expect("DoUIAdjustDIReference", 85, DoUIAdjustDIReference(&table, run, 1L));
  expect("DoUISetExtraPages", 86, DoUISetExtraPages(&table, run, static_cast<void *>(nullptr)));
  expect("DoUISetNumberOfExtraPages", 87, DoUISetNumberOfExtraPages(&table, run, 2L));

  // The model queries take a DI and find the table through pConfig. The table is a local of this
  // test, and pConfig is set back to null further down for the checks without a table.
  di_->pConfig = &table;
  // In M the extra arguments follow d directly, without a comma of their own. An entry with
  // arguments therefore starts them with an empty one: ", DWORD(5), 0L" turns into n(d , DWORD(5),
  // 0L), while a trailing empty argument leaves n(d).
  const struct {
    const char *name;
    int slot;
    LONG_PTR (*call)(DI *);
  } model[] = {
#define M(n, s, ...) {#n, s, [](DI *d) { return (LONG_PTR)n(d __VA_ARGS__); }},
      M(ModelGetItemCount, 10, , DWORD(5), 0L) M(ModelIsOrientationPortrait, 18, ) M(ModelIsMirror, 19, )
      M(ModelIsNegative, 20, ) M(ModelIsEdgeToEdge, 21, ) M(ModelIsPaperEnvelope, 22, ) M(ModelIsUnitsImperial, 23, )
      M(ModelIsPaperSizeValid, 24, , 1L) M(ModelIsOrientationValid, 25, , 1L) M(ModelHasSeparators, 26, )
      M(ModelGetMinWidth, 27, ) M(ModelGetMinLength, 28, ) M(ModelGetMaxWidth, 29, ) M(ModelGetMaxLength, 30, )
      M(ModelGetScale, 31, ) M(ModelGetRotation, 32, ) M(ModelGetPaperResolutionUnits, 33, ) M(ModelGetMultiUp, 34, )
      M(ModelGetMultiUpRows, 35, ) M(ModelGetMultiUpColumns, 36, ) M(ModelGetPaperMarginTop, 37, )
      M(ModelGetPaperMarginLeft, 38, ) M(ModelGetPaperMarginBottom, 39, ) M(ModelGetPaperMarginRight, 40, )
      M(ModelGetPaperWidth, 41, ) M(ModelGetPaperLength, 42, ) M(ModelGetPaperUnits, 43, )
      M(ModelGetPaperSizeCount, 44, ) M(ModelGetOrientationCount, 45, ) M(ModelIsDefaultUICBValid, 12, )
      M(ModelGetNumModules, 13, ) M(ModelGetModuleOffset, 14, , 0L) M(ModelGetModuleDescriptionID, 15, , 0L)
      M(ModelGetModuleName, 16, , 0L) M(ModelIsModuleKernelMode, 17, , 0L) M(ModelGetPaperSizeOffset, 46, )
      M(ModelGetOrientationOffset, 47, )
#undef M
  };
  for (const auto &m : model) {
    const LONG_PTR answer = m.call(di_);
    // Model queries first ask the run for its MCB (slot 65).
    ASSERT_EQ(g_slots.size(), 2u) << m.name;
    // The order counts: the MCB has to be asked for before the query itself, so index 0 is slot 65
    // and index 1 the query's own slot.
    EXPECT_EQ(g_slots[0], 65) << m.name;
    EXPECT_EQ(g_slots[1], m.slot) << m.name;
    EXPECT_TRUE(answer == m.slot || answer == 0x1000 + m.slot) << m.name;
    g_slots.clear();
  }
  // The recorder answers its slot number, so 48 instead of the 7 passed in shows that the caller's
  // default gives way once a table is present.
  EXPECT_EQ(GetApplicationInt(&table, u"App", u"Popup", 7), 48);
  g_slots.clear();
  EXPECT_EQ(SetApplicationInt(&table, u"App", u"Popup", 3), 49);
  g_slots.clear();
  EXPECT_EQ(ModelEvaluateDependencies(di_, kTrue), 1);
  // Looks at the last logged slot alone, so other slots reached on the way to slot 1 would not
  // fail this check.
  EXPECT_EQ(g_slots.back(), 1);
  g_slots.clear();
  // Without a table every wrapper answers 0 and reaches nothing.
  EXPECT_EQ(DoUIGetOffsetPS(nullptr, run), 0);
  // The exception to the zero answer: without a table the caller's default, here 7, comes back.
  EXPECT_EQ(GetApplicationInt(nullptr, u"App", u"Popup", 7), 7);
  // A DI whose pConfig is null has to behave like a null table.
  di_->pConfig = nullptr;
  EXPECT_EQ(ModelIsMirror(di_), 0);
  EXPECT_EQ(ModelEvaluateDependencies(di_, kTrue), 0);
  // Success is reported although no table was asked, and the caller's value keeps its 5; a caller
  // must therefore set the value before the call.
  LONG v = 5;
  EXPECT_TRUE(ModelGetDefaultValue(di_, 4, &v));
  EXPECT_EQ(v, 5);
  // The log was cleared before the first call without a table, so an empty log here covers that
  // whole group of calls.
  EXPECT_TRUE(g_slots.empty());
  // With no program, or with UIDEP_ALWAYS, the answer is 1 even though pConfig is null at this
  // point.
  EXPECT_EQ(uiProcessDependencies(nullptr, di_), 1);
  EXPECT_EQ(uiProcessDependencies(UIDEP_ALWAYS, di_), 1);
}

// ---- windows of a sheet ----------------------------------------------------------------------------
namespace {

// Builds a chain of four windows, frame, page, control and inner, over one DI block. The frame
// alone carries the block's handle as a property, so an entry called with a deeper window has to
// climb the parents to find it.
class SheetWindows : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // GHND gives a zeroed, movable block, whose address holds while it is locked. The lock below
    // is kept until TearDown, which keeps sheet_ and its two copies valid for the whole test.
    handle_ = GlobalAlloc(GHND, DIBlockSize(kCopySize));
    ASSERT_NE(handle_, nullptr);
    DI *d = DIFormat(GlobalLock(handle_), kCopySize);
    d->pConfig = &config_;
    g_di = d;
    sheet_ = d;
    frame_ = CreateWindowExW(0, u"static", u"frame", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    page_ = CreateWindowExW(0, u"static", u"page", WS_CHILD, 0, 0, 300, 200, frame_, nullptr, nullptr, nullptr);
    // For a child window the menu parameter is the control id, here 40; PageHandles finds this
    // window by that id.
    control_ = CreateWindowExW(0, u"button", u"c", WS_CHILD, 0, 0, 50, 20, page_, reinterpret_cast<HMENU>(INT_PTR(40)),
                               nullptr, nullptr);
    inner_ = CreateWindowExW(0, u"static", u"x", WS_CHILD, 0, 0, 5, 5, control_, nullptr, nullptr, nullptr);
    // The property holds the global handle and not the locked address, which is why lookups are
    // compared with handle_.
    ASSERT_TRUE(SetPropW(frame_, u"QL_UI_PS", handle_));
  }
  // The windows go first, since the frame still carries the handle as a property; then the block
  // is unlocked and freed, and the base fixture cleans up last.
  void TearDown() override {
    DestroyWindow(frame_);
    GlobalUnlock(handle_);
    GlobalFree(handle_);
    EngineTest::TearDown();
  }
  HGLOBAL handle_ = nullptr;
  DI *sheet_ = nullptr;
  HWND frame_ = nullptr, control_ = nullptr, inner_ = nullptr;
};

}  // namespace

TEST_F(SheetWindows, EntriesReachTheCopiesFromAnyWindowOfTheSheet) {
  // Offset 16 in the PS part, so the value is expected at kOffsetPS + 16 of the chosen copy.
  const SETTINGREF code = MakeSettingRef(SREF_SECTION_PS, 16);
  EXPECT_EQ(GetDIHandleFromFrame(inner_), handle_) << "two levels below the page";
  // Copy 1 selects the old settings, while 0 and 2 both select the current ones. Both copies are
  // zeroed in each round so that a value left by the round before cannot pass for a fresh write.
  for (LONG copy : {0L, 1L, 2L}) {
    CDEVMODE *target = copy == 1 ? sheet_->pOld : sheet_->pCurrent;
    CDEVMODE *other = copy == 1 ? sheet_->pCurrent : sheet_->pOld;
    std::memset(sheet_->pOld, 0, kCopySize);
    std::memset(sheet_->pCurrent, 0, kCopySize);
    // The setter answers the value it replaces, which is 0 in a freshly cleared copy.
    EXPECT_EQ(infSetUICBIndex(inner_, static_cast<LONG>(code), 1234 + copy, copy), 0);
    EXPECT_EQ(infGetUICBIndex(inner_, static_cast<LONG>(code), copy), 1234 + copy);
    EXPECT_EQ(infGetUICBIndex(inner_, static_cast<LONG>(code), copy == 1 ? 0 : 1), 0) << "the other copy";
    EXPECT_EQ(infGetUICBPointer(inner_, static_cast<LONG>(code), copy), reinterpret_cast<BYTE *>(target) + kOffsetPS + 16);
    // Adding 8 to the code moves the offset from 16 to 24 within the same part. The length of 4
    // takes in the terminator of "abc", and the answer is the address written to.
    BYTE *p = static_cast<BYTE *>(infSetUICBPointer(control_, static_cast<LONG>(code) + 8, "abc", 4, copy));
    EXPECT_EQ(p, reinterpret_cast<BYTE *>(target) + kOffsetPS + 24);
    EXPECT_EQ(std::memcmp(p, "abc", 4), 0);
    EXPECT_EQ(reinterpret_cast<BYTE *>(other)[kOffsetPS + 24], 0);
  }
  // A popup without a parent and without the property belongs to no sheet: the getters answer 0 or
  // null and the setter writes nothing, reporting 0.
  HWND outside = CreateWindowExW(0, u"static", u"other", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDIHandleFromFrame(outside), nullptr);
  EXPECT_EQ(infGetUICBIndex(outside, static_cast<LONG>(code), 0), 0);
  EXPECT_EQ(infSetUICBIndex(outside, static_cast<LONG>(code), 5, 0), 0);
  EXPECT_EQ(infGetUICBPointer(outside, static_cast<LONG>(code), 0), nullptr);
  EXPECT_EQ(infGetDoUIData(outside), nullptr);
  DestroyWindow(outside);
}

// The page's TAB is found through a property on the page window, and each of its controls gives
// one pair in array order.
TEST_F(SheetWindows, PageHandles) {
  Control controls[3] = {MakeControl(UICT_CHECKBOX, 40), MakeControl(UICT_TEXT, 41), MakeControl(UICT_EDIT, 42)};
  controls[0].iCallbackId = 5;
  controls[2].iCallbackId = 6;
  TAB tab{};
  tab.iTemplateId = 500;
  tab.iNumControls = 3;
  tab.pControls = controls;
  ASSERT_TRUE(SetPropW(page_, u"QL_UI_TB", &tab));
  // A null array asks for the count alone, so a caller can size its buffer before the second call.
  EXPECT_EQ(infEnumPageHandles(page_, nullptr), 3);
  PAGEHANDLEPAIR pairs[3];
  EXPECT_EQ(infEnumPageHandles(page_, pairs), 3);
  EXPECT_EQ(pairs[0].iCallbackId, 5);
  EXPECT_EQ(pairs[0].hWnd, control_);
  // No window with id 41 was created, yet the control keeps its place in the array with a null
  // handle; that is why the third pair still belongs to control 42.
  EXPECT_EQ(pairs[1].hWnd, nullptr);
  EXPECT_EQ(pairs[2].iCallbackId, 6);
  EXPECT_EQ(infEnumPageHandles(frame_, pairs), 0) << "no page";
}

// ---- entries 22 to 30 over private copies ---------------------------------------------------------
namespace {

const SETTINGREF kA = MakeSettingRef(SREF_SECTION_DOC, 40), kB = MakeSettingRef(SREF_SECTION_DOC, 44),
                 kC = MakeSettingRef(SREF_SECTION_DOC, 48), kD = MakeSettingRef(SREF_SECTION_DOC, 52);
// Each program names a single setting, so whatever a dependency adds to a constraint list shows as
// one recognisable reference.
const DEPENDENCY kDepA[] = {DEP_REF(kA), DEP_END}, kDepB[] = {DEP_REF(kB), DEP_END}, kDepC[] = {DEP_REF(kC), DEP_END},
                 kDepD[] = {DEP_REF(kD), DEP_END};
const Setting kItems[] = {{10, nullptr}, {11, kDepA}, {12, nullptr}};
// Both groups point at this one array, so a change meant for group 1 would show in group 0 if it
// were made in place.
const Setting kGroupItems[] = {{1, kDepB}, {2, nullptr}};
const CONSTRAINTLIST kNoConstraints[] = {CONSTRAINT_END};
const Group kGroups[] = {
    {2, kGroupItems, SREF_NONE, nullptr, kNoConstraints, 0, nullptr, nullptr, nullptr, 1, 0},
    {2, kGroupItems, SREF_NONE, kDepC, kNoConstraints, 0, nullptr, nullptr, nullptr, 1, 0},
};
// Control 60 holds settings directly and control 61 holds groups of settings, the two shapes that
// a change has to handle.
const Control kControls[] = {
    {UICT_LISTBOX, 60, UI_NONE, UI_NONE, 0, 3, kItems, kNoConstraints, kDepD, UI_NONE, nullptr, UI_NONE, 1, 1, kA},
    {UICT_IMAGECTRL, 61, UI_NONE, UI_NONE, 0, 2, kGroups, kNoConstraints, nullptr, UI_NONE, nullptr, UI_NONE, 0, 1, kB},
};
const TAB kTabs[] = {{700, 0, 0, 0, 0, nullptr, 2, kControls, 0, 0, {0, 0}}};
const tabList kTabList = {1, kTabs, 0, 0, 0, 0, 0, 0};
const void *TabListOf(DO_UI_DATA *) { return &kTabList; }

// Copies the raw bytes of the model's arrays, so a redirected pointer is noticed as well as a
// changed value.
std::vector<BYTE> Snapshot() {
  std::vector<BYTE> b;
  auto add = [&b](const void *p, size_t n) { b.insert(b.end(), static_cast<const BYTE *>(p), static_cast<const BYTE *>(p) + n); };
  add(kItems, sizeof kItems);
  add(kGroupItems, sizeof kGroupItems);
  add(kGroups, sizeof kGroups);
  add(kControls, sizeof kControls);
  return b;
}

// A null list reads as empty, and the end mark is left out of the result.
std::vector<SETTINGREF> List(const CONSTRAINTLIST *l) {
  std::vector<SETTINGREF> v;
  while (l && *l != CONSTRAINT_END) v.push_back(*l++);
  return v;
}

// Reads the entries as settings, so it suits control 60; the entries of control 61 are groups.
std::vector<LONG> Values(const Control &c) {
  std::vector<LONG> v;
  for (LONG i = 0; i < c.iNumEntries; ++i) v.push_back(static_cast<const Setting *>(c.pEntries)[i].iValue);
  return v;
}

}  // namespace

TEST_F(SheetWindows, SettingChangesOverPrivateCopies) {
  config_.DoUIGetTabList = TabListOf;
  const std::vector<BYTE> before = Snapshot();
  // Carries kDepC, which no item or program of control 60 uses, so the new entry's arrival in the
  // constraint list can be seen.
  const Setting added{99, kDepC};
  // Over three items, adding at -1, 3 or 4 appends, and adding at 2 inserts before the item 12.
  // Updating and removing are stricter: -1 and 3 answer 0 and leave the list as it was.
  struct Case {
    int op;
    LONG position;
    LONG result;
    std::vector<LONG> values;
  } cases[] = {
      {SETTING_ADD, -1, 1, {10, 11, 12, 99}}, {SETTING_ADD, 0, 1, {99, 10, 11, 12}},
      {SETTING_ADD, 3, 1, {10, 11, 12, 99}},  {SETTING_ADD, 4, 1, {10, 11, 12, 99}},
      {SETTING_ADD, 2, 1, {10, 11, 99, 12}},  {SETTING_UPDATE, 0, 1, {99, 11, 12}},
      {SETTING_UPDATE, -1, 0, {10, 11, 12}},  {SETTING_UPDATE, 3, 0, {10, 11, 12}},
      {SETTING_REMOVE, 1, 1, {10, 12}},       {SETTING_REMOVE, 3, 0, {10, 11, 12}},
      {SETTING_REMOVE, -1, 0, {10, 11, 12}},
  };
  for (const Case &k : cases) {
    // Drops the private copy of the round before, so each case starts from the model's items 10,
    // 11 and 12.
    FreeReplacedResources(sheet_);
    EXPECT_EQ(ChangeSetting(sheet_, 700, 60, 0, k.position, &added, k.op), k.result) << k.op << " " << k.position;
    const Control *controls = nullptr;
    ASSERT_EQ(GetControlsForTab(sheet_, &kTabs[0], &controls), 2);
    EXPECT_EQ(Values(controls[0]), k.values) << k.op << " " << k.position;
    if (k.result) {
      EXPECT_NE(controls, kControls) << "a private copy";
      // The disable program's setting, then each entry's availability, first occurrences kept.
      std::vector<SETTINGREF> want = {kD};
      // Adding at 0 gives 99, 10, 11, 12 and so kD, kC, kA; appending gives kD, kA, kC. Removing
      // item 11 leaves kD alone.
      for (LONG v : Values(controls[0])) {
        const SETTINGREF r = v == 11 ? kA : v == 99 ? kC : 0;
        if (r && std::find(want.begin(), want.end(), r) == want.end()) want.push_back(r);
      }
      std::vector<SETTINGREF> got = List(controls[0].pConstraints);
      EXPECT_EQ(got, want) << k.op << " " << k.position;
    }
    EXPECT_EQ(Snapshot(), before) << "the model's arrays are never written";
  }
  // Groups: 0 the own list, inside, negative and beyond.
  FreeReplacedResources(sheet_);
  // Index 1 addresses groups[1]; with two groups, -1 and 2 are both out of range.
  EXPECT_EQ(ChangeSetting(sheet_, 700, 61, 1, -1, &added, SETTING_ADD), 1);
  EXPECT_EQ(ChangeSetting(sheet_, 700, 61, -1, -1, &added, SETTING_ADD), 0);
  EXPECT_EQ(ChangeSetting(sheet_, 700, 61, 2, -1, &added, SETTING_ADD), 0);
  EXPECT_EQ(ChangeSetting(sheet_, 700, 62, 0, -1, &added, SETTING_ADD), 0) << "no such control";
  EXPECT_EQ(ChangeSetting(sheet_, 701, 60, 0, -1, &added, SETTING_ADD), 0) << "no such page";
  const Control *controls = nullptr;
  GetControlsForTab(sheet_, &kTabs[0], &controls);
  const auto *groups = static_cast<const Group *>(controls[1].pEntries);
  EXPECT_NE(groups, kGroups);
  EXPECT_EQ(groups[1].iNumEntries, 3);
  EXPECT_EQ(static_cast<const Setting *>(groups[1].pEntries)[2].iValue, 99);
  // kC comes from the group's own program and kB from its first item; the added item's kC is a
  // repeat and is dropped.
  EXPECT_EQ(List(groups[1].pConstraints), (std::vector<SETTINGREF>{kC, kB})) << "the group's own list";
  EXPECT_EQ(List(groups[0].pConstraints), (std::vector<SETTINGREF>{kB}));
  // Gathered over the groups in order: kB from group 0, then kC from group 1, whose kB is already
  // listed.
  std::vector<SETTINGREF> all = List(controls[1].pConstraints);
  EXPECT_EQ(all, (std::vector<SETTINGREF>{kB, kC}));
  EXPECT_EQ(Snapshot(), before);

  // Entries 28 to 30 through a window of the sheet; the model's tables stay as they were.
  EXPECT_EQ(infAddHideDependency(inner_, 700, 61, 0, kDepA), 1);
  GetControlsForTab(sheet_, &kTabs[0], &controls);
  // The caller's program is stored by address and not copied, so it has to outlive the sheet's use
  // of it.
  EXPECT_EQ(controls[1].pHide, kDepA);
  all = List(controls[1].pConstraints);
  // The list is built again after the change, and the hide program's setting comes first.
  EXPECT_EQ(all.front(), kA);
  EXPECT_EQ(infAddDisableDependency(inner_, 700, 60, 0, kDepB), 1);
  // Read through the pointer fetched earlier, as are the checks after the removal: they count on
  // the changes being made inside the same private copy.
  const CONSTRAINTLIST *kept = controls[0].pConstraints;
  // The control stays in the array. Its hide and disable programs become UIDEP_ALWAYS, so the
  // positions and the count of the page's controls do not shift.
  EXPECT_EQ(infRemoveControl(inner_, 700, 60), 1);
  EXPECT_EQ(controls[0].pHide, UIDEP_ALWAYS);
  EXPECT_EQ(controls[0].pDisable, UIDEP_ALWAYS);
  EXPECT_EQ(controls[0].pConstraints, kept) << "its constraint list is kept";
  EXPECT_EQ(infRemoveControl(inner_, 700, 99), 0);
  EXPECT_EQ(Snapshot(), before);

  // Strings: add, a second add, update, update with null, remove.
  static const WCHAR kOne[] = u"one", kTwo[] = u"two";
  EXPECT_EQ(infAddString(inner_, 5, kOne), 1);
  // A second add for the same id is refused; replacing the text takes an update.
  EXPECT_EQ(infAddString(inner_, 5, kTwo), 0);
  EXPECT_EQ(infUpdateString(inner_, 5, kTwo), 1);
  WCHAR out[8];
  // The answer is a size in bytes with the terminator: "two" is four characters of two bytes, so
  // 8.
  EXPECT_EQ(GetReplacedString(sheet_, 5, out, 8), static_cast<LONG>(sizeof kTwo));
  EXPECT_EQ(std::u16string(out), u"two");
  // An update with null takes the replacement away, and the lookup after it answers 0.
  EXPECT_EQ(infUpdateString(inner_, 5, nullptr), 1);
  EXPECT_EQ(GetReplacedString(sheet_, 5, out, 8), 0);
  EXPECT_EQ(infUpdateString(inner_, 6, kOne), 1) << "no entry yet: added";
  EXPECT_EQ(infRemoveString(inner_, 6), 1);
  EXPECT_EQ(infRemoveString(inner_, 6), 0);
  FreeReplacedResources(sheet_);
}
