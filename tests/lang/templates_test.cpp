// The dialog templates of the language module: each parses as a standard template of its
// kind, style, caption, font and size; its controls come in the expected order with their
// ids, classes, kinds and texts; the encoded texts of spinners and pictures name what they
// should; and no two visible controls overlap, nothing lies outside the template, and a
// control lies wholly inside or wholly outside each group box.
#include <algorithm>
#include <set>
#include <sstream>

#include "lang_support.h"
#include "template_fixture.h"
#include "template_parser.h"

namespace langtest {
namespace {

constexpr uint32_t WS_POPUP_ = 0x80000000, WS_CHILD_ = 0x40000000, WS_VISIBLE_ = 0x10000000,
                   WS_DISABLED_ = 0x08000000, WS_CAPTION_ = 0x00C00000, WS_SYSMENU_ = 0x00080000,
                   DS_MODALFRAME_ = 0x80, DS_CONTEXTHELP_ = 0x2000;
constexpr uint16_t BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82, LISTBOX = 0x83, SCROLLBAR = 0x84, COMBOBOX = 0x85;

std::string describe(const TemplateItem &it) {
  std::ostringstream s;
  s << "control " << it.id << " (" << it.x << "," << it.y << " " << it.cx << "x" << it.cy << ")";
  return s.str();
}

bool is_frame(const TemplateItem &it) { return it.class_ordinal == BUTTON && (it.style & 0xF) == 7; }

// Whether the parsed item is of the expected kind: its class and the kind bits of its style.
bool kind_matches(const TemplateItem &it, Kind k) {
  uint32_t type = it.style & 0xF;
  switch (k) {
    case Kind::Image: return it.class_name == u"VARKO5C_IMAGE";
    case Kind::Spinner: return it.class_name == u"VARKO5C_SPINNER";
    case Kind::Text: return it.class_ordinal == STATIC && (it.style & 0x1F) == 0;
    case Kind::CText: return it.class_ordinal == STATIC && (it.style & 0x1F) == 1;
    case Kind::RText: return it.class_ordinal == STATIC && (it.style & 0x1F) == 2;
    case Kind::Edit: return it.class_ordinal == EDIT && !(it.style & 0x20);
    case Kind::MaskedEdit: return it.class_ordinal == EDIT && (it.style & 0x20);
    case Kind::Group: return it.class_ordinal == BUTTON && type == 7;
    case Kind::Radio: return it.class_ordinal == BUTTON && (type == 4 || type == 9);
    case Kind::Check: return it.class_ordinal == BUTTON && (type == 2 || type == 3 || type == 5 || type == 6);
    case Kind::Button: return it.class_ordinal == BUTTON && (type == 0 || type == 7 || type == 11);
    case Kind::DefButton: return it.class_ordinal == BUTTON && type == 1;
    case Kind::OwnerDraw: return it.class_ordinal == BUTTON && type == 11;
    case Kind::DropList: return it.class_ordinal == COMBOBOX && (it.style & 3) == 3;
    case Kind::List: return it.class_ordinal == LISTBOX;
    case Kind::HScroll: return it.class_ordinal == SCROLLBAR && !(it.style & 1);
    case Kind::VScroll: return it.class_ordinal == SCROLLBAR && (it.style & 1);
  }
  return false;
}

struct Box {
  int l, t, r, b;
};
// The area a control covers on the dialog: a combo box's height in the template includes its
// dropped-down list, so only its closed field counts.
Box box_of(const TemplateItem &it) {
  int h = it.cy;
  if (it.class_ordinal == COMBOBOX) h = std::min<int>(h, 12);
  return {it.x, it.y, it.x + it.cx, it.y + h};
}
bool intersects(const Box &a, const Box &b) { return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b; }
bool contains(const Box &outer, const Box &inner) {
  return inner.l >= outer.l && inner.r <= outer.r && inner.t >= outer.t && inner.b <= outer.b;
}

// Geometry every template keeps, whatever its kind.
void check_geometry(const DialogTemplate &t, const std::string &name) {
  for (const TemplateItem &it : t.items) {
    Box b = box_of(it);
    EXPECT_TRUE(it.cx >= 0 && it.cy >= 0 && b.l >= 0 && b.t >= 0 && b.r <= t.cx && b.b <= t.cy)
        << name << ": " << describe(it) << " lies outside " << t.cx << "x" << t.cy;
  }
  for (size_t i = 0; i < t.items.size(); ++i) {
    const TemplateItem &a = t.items[i];
    if (!(a.style & WS_VISIBLE_)) continue;
    for (size_t j = i + 1; j < t.items.size(); ++j) {
      const TemplateItem &b = t.items[j];
      if (!(b.style & WS_VISIBLE_)) continue;
      Box ba = box_of(a), bb = box_of(b);
      if (is_frame(a) && is_frame(b)) {
        EXPECT_TRUE(!intersects(ba, bb) || contains(ba, bb) || contains(bb, ba))
            << name << ": group boxes " << describe(a) << " and " << describe(b) << " cross";
      } else if (is_frame(a) || is_frame(b)) {
        EXPECT_TRUE(!intersects(ba, bb) || contains(is_frame(a) ? ba : bb, is_frame(a) ? bb : ba))
            << name << ": " << describe(is_frame(a) ? b : a) << " straddles the group box "
            << describe(is_frame(a) ? a : b);
      } else {
        EXPECT_FALSE(intersects(ba, bb)) << name << ": " << describe(a) << " overlaps " << describe(b);
      }
    }
  }
}

class TemplatesTest : public LangModuleTest {
 protected:
  bool load(LPCWSTR name, DialogTemplate &t) {
    Bytes data = resource(name, RT_DIALOG);
    if (data.empty()) return false;
    std::string why;
    bool ok = parse_template(data, t, why);
    EXPECT_TRUE(ok) << why;
    return ok;
  }
};

TEST_F(TemplatesTest, EveryTemplateHasItsKindCaptionFontAndSize) {
  for (const TemplateSpec &spec : templates()) {
    SCOPED_TRACE("template " + std::to_string(spec.id));
    DialogTemplate t;
    ASSERT_TRUE(load(MAKEINTRESOURCEW(spec.id), t));
    EXPECT_EQ(t.cx, spec.cx);
    EXPECT_EQ(t.cy, spec.cy);
    EXPECT_EQ(t.title, std::u16string(spec.caption));
    if (spec.caption_id >= 0) {
      EXPECT_EQ(string(UINT(spec.caption_id)), std::u16string(spec.caption));
    }
    EXPECT_TRUE(t.style & kDS_SETFONT);
    EXPECT_EQ(t.point_size, 8);
    EXPECT_EQ(t.face, u"MS Shell Dlg");
    EXPECT_TRUE(t.menu.empty());
    EXPECT_TRUE(t.window_class.empty());
    uint32_t page = WS_CHILD_ | WS_DISABLED_ | WS_CAPTION_;
    uint32_t popup = WS_POPUP_ | DS_MODALFRAME_ | WS_CAPTION_ | WS_SYSMENU_ | DS_CONTEXTHELP_;
    switch (spec.kind) {
      case TemplateKind::Page:
        EXPECT_EQ(t.style & page, page);
        EXPECT_FALSE(t.style & WS_POPUP_);
        break;
      case TemplateKind::Popup:
        EXPECT_EQ(t.style & popup, popup);
        break;
      case TemplateKind::Wait:
        EXPECT_EQ(t.style & (WS_POPUP_ | WS_CAPTION_), WS_POPUP_ | WS_CAPTION_);
        break;
      case TemplateKind::Pool:
        for (const TemplateItem &it : t.items) EXPECT_TRUE(it.cx <= 1 && it.cy <= 1) << describe(it);
        break;
    }
  }
}

TEST_F(TemplatesTest, ControlsComeInOrderWithTheirIdsKindsAndTexts) {
  for (const TemplateSpec &spec : templates()) {
    SCOPED_TRACE("template " + std::to_string(spec.id));
    DialogTemplate t;
    ASSERT_TRUE(load(MAKEINTRESOURCEW(spec.id), t));
    ASSERT_EQ(t.items.size(), spec.controls.size());
    for (size_t i = 0; i < spec.controls.size(); ++i) {
      const ControlSpec &want = spec.controls[i];
      const TemplateItem &got = t.items[i];
      EXPECT_EQ(got.id, want.id) << "item " << i;
      EXPECT_TRUE(kind_matches(got, want.kind)) << describe(got) << ": class " << got.class_ordinal << " "
                                                << narrow(got.class_name) << ", style 0x" << std::hex << got.style;
      EXPECT_FALSE(got.text_is_ordinal) << describe(got);
      EXPECT_EQ(got.text, std::u16string(want.text)) << describe(got);
      EXPECT_TRUE(got.style & WS_CHILD_) << describe(got);
    }
  }
}

// A spinner's buddy is an edit of the same template, and every printer picture names the
// printer bitmap 1004.
TEST_F(TemplatesTest, EncodedControlTextsNameTheirPartners) {
  for (const TemplateSpec &spec : templates()) {
    SCOPED_TRACE("template " + std::to_string(spec.id));
    DialogTemplate t;
    ASSERT_TRUE(load(MAKEINTRESOURCEW(spec.id), t));
    for (const TemplateItem &it : t.items) {
      if (it.class_name == u"VARKO5C_SPINNER") {
        std::vector<long> fields;
        std::istringstream in(narrow(it.text));
        std::string f;
        while (std::getline(in, f, ',')) fields.push_back(std::stol(f));
        ASSERT_EQ(fields.size(), 6u) << describe(it);
        if (fields[0] != 0 || fields[1] != 0) {
          EXPECT_LE(fields[0], fields[1]) << describe(it);
        }
        auto buddy = std::find_if(t.items.begin(), t.items.end(), [&](const TemplateItem &e) { return e.id == fields[5]; });
        ASSERT_NE(buddy, t.items.end()) << describe(it);
        EXPECT_EQ(buddy->class_ordinal, EDIT) << describe(it);
        EXPECT_LT(buddy - t.items.begin(), &it - t.items.data()) << "the buddy comes first";
      }
      if (it.id == 1031) {
        EXPECT_EQ(it.text, u"1004");
      }
    }
  }
  DialogTemplate junk;
  ASSERT_TRUE(load(MAKEINTRESOURCEW(10500), junk));
  auto bar = std::find_if(junk.items.begin(), junk.items.end(), [](const TemplateItem &e) { return e.id == 10531; });
  ASSERT_NE(bar, junk.items.end());
  EXPECT_EQ(bar->text, u"-50,50,10,10532,0,0,0,0,32");
}

TEST_F(TemplatesTest, NoControlOverlapsAnotherOrLeavesItsTemplate) {
  for (const TemplateSpec &spec : templates()) {
    DialogTemplate t;
    ASSERT_TRUE(load(MAKEINTRESOURCEW(spec.id), t));
    check_geometry(t, "template " + std::to_string(spec.id));
  }
  DialogTemplate about;
  ASSERT_TRUE(load(u"ABOUTBOX", about));
  check_geometry(about, "About box");
}

TEST_F(TemplatesTest, AboutBoxHoldsTitlePictureModuleListAndOk) {
  DialogTemplate t;
  ASSERT_TRUE(load(u"AboutBox", t));  // names compare without case
  EXPECT_EQ(t.x, 16);
  EXPECT_EQ(t.y, 16);
  EXPECT_EQ(t.cx, 230);
  EXPECT_EQ(t.cy, 170);
  EXPECT_EQ(t.face, u"MS Shell Dlg");
  EXPECT_EQ(t.point_size, 8);
  ASSERT_EQ(t.items.size(), 12u);
  auto find = [&](int id) {
    auto p = std::find_if(t.items.begin(), t.items.end(), [&](const TemplateItem &e) { return e.id == id; });
    return p == t.items.end() ? nullptr : &*p;
  };
  ASSERT_TRUE(find(750) && find(751) && find(752) && find(1));
  EXPECT_EQ(find(750)->class_ordinal, STATIC);
  EXPECT_EQ(find(751)->class_name, u"VARKO5C_IMAGE");
  EXPECT_EQ(find(752)->class_ordinal, LISTBOX);
  EXPECT_EQ(find(1)->text, u"Ok");
  auto group = std::find_if(t.items.begin(), t.items.end(), [](const TemplateItem &e) { return is_frame(e); });
  ASSERT_NE(group, t.items.end());
  EXPECT_EQ(group->text, u"Version Information");
  EXPECT_TRUE(contains(box_of(*group), box_of(*find(752))));
}

// The module holds exactly the templates the driver's dialogs name.
TEST_F(TemplatesTest, TheModuleHoldsExactlyTheseTemplates) {
  std::set<std::string> names;
  ASSERT_TRUE(EnumResourceNamesW(
      module_, RT_DIALOG,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        auto *set = reinterpret_cast<std::set<std::string> *>(param);
        set->insert(IS_INTRESOURCE(name) ? "#" + std::to_string(ULONG_PTR(name)) : narrow(name));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names)));
  std::set<std::string> want = {"ABOUTBOX"};
  for (const TemplateSpec &spec : templates()) want.insert("#" + std::to_string(spec.id));
  EXPECT_EQ(names, want);
}

}  // namespace
}  // namespace langtest
