// The resource compiler: scripts are compiled by the real varko_rc program and the resources
// in its output are compared byte for byte with the standard layouts, written out here field
// by field; bad scripts fail with a file:line message.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Bytes = std::vector<uint8_t>;

// Expected bytes, spelled out field by field.
struct Expect {
  Bytes b;
  Expect &w16(uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    return *this;
  }
  Expect &w32(uint32_t v) { return w16(v & 0xFFFF).w16(v >> 16); }
  Expect &w8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Expect &ws(const std::u16string &s) {  // UTF-16 and a NUL
    for (char16_t c : s) w16(c);
    return w16(0);
  }
  Expect &pad(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

std::string read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Entry {
  uint32_t type_id, type_off, name_id, name_off;
  uint16_t language;
  Bytes data;
};

class RcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/varko-rc-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  void write(const std::string &name, const std::string &text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  // Runs varko_rc on `script`; returns its exit status, leaves its messages in errors_.
  int run(const std::string &script, std::vector<std::string> extra = {}) {
    write("script.rc", script);
    std::vector<std::string> args = {VARKO_RC_PROGRAM, "-o", dir_ + "/out.cpp"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(dir_ + "/script.rc");
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string err = dir_ + "/stderr.txt";
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    int rc = posix_spawn(&pid, VARKO_RC_PROGRAM, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    errors_ = read(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The container bytes of the generated source, and its entries.
  bool load() {
    std::string cpp = read(dir_ + "/out.cpp");
    if (cpp.find("section(\".varko_rsrc\")") == std::string::npos) return false;
    if (cpp.find("const BYTE PlatformModuleResources[") == std::string::npos) return false;
    size_t p = cpp.find("= {");
    if (p == std::string::npos) return false;
    container_.clear();
    for (size_t k = cpp.find("0x", p); k != std::string::npos; k = cpp.find("0x", k + 2))
      container_.push_back(uint8_t(std::strtoul(cpp.c_str() + k, nullptr, 16)));
    entries_.clear();
    if (container_.size() < 16 || std::memcmp(container_.data(), "VRSC", 4) != 0) return false;
    if (rd32(4) != container_.size()) return false;
    for (uint32_t i = 0; i < rd32(8); ++i) {
      size_t e = 16 + size_t(i) * 28;
      Entry en{rd32(e), rd32(e + 4), rd32(e + 8), rd32(e + 12), uint16_t(rd32(e + 16) & 0xFFFF), {}};
      uint32_t off = rd32(e + 20), size = rd32(e + 24);
      if (off % 8 != 0 || off + size > container_.size()) return false;
      en.data.assign(container_.begin() + off, container_.begin() + off + size);
      entries_.push_back(en);
    }
    return true;
  }
  std::u16string str(uint32_t off) const {
    std::u16string s;
    for (size_t k = off; k + 1 < container_.size(); k += 2) {
      char16_t c = char16_t(container_[k] | (container_[k + 1] << 8));
      if (!c) break;
      s += c;
    }
    return s;
  }
  const Entry *find(uint32_t type, uint32_t name) const {
    for (auto &e : entries_)
      if (!e.type_off && !e.name_off && e.type_id == type && e.name_id == name) return &e;
    return nullptr;
  }
  const Entry *find(const std::u16string &type, const std::u16string &name) const {
    for (auto &e : entries_)
      if ((type.empty() ? true : (e.type_off && str(e.type_off) == type)) && e.name_off && str(e.name_off) == name)
        return &e;
    return nullptr;
  }
  uint32_t rd32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, container_.data() + at, 4);
    return v;
  }
  std::string dir_;
  std::string errors_;
  Bytes container_;
  std::vector<Entry> entries_;
};

TEST_F(RcTest, ClassicDialogTemplate) {
  ASSERT_EQ(run("1 DIALOG 10, 20, 100, 50\n"
                "STYLE 0x80000000 | 0x00C00000\n"
                "CAPTION \"Hi\"\n"
                "FONT 8, \"MS\"\n"
                "BEGIN\n"
                "  PUSHBUTTON \"OK\", 7, 1, 2, 30, 12\n"
                "  CONTROL \"\", 8, \"msctls_x\", 0x1, 3, 4, 5, 6\n"
                "END\n"),
            0)
      << errors_;
  ASSERT_TRUE(load());
  const Entry *d = find(5, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->language, 0x0409);
  Expect x;
  x.w32(0x80C00040).w32(0).w16(2).w16(10).w16(20).w16(100).w16(50);  // DLGTEMPLATE
  x.w16(0).w16(0).ws(u"Hi").w16(8).ws(u"MS");                        // menu, class, title, font
  // PUSHBUTTON: WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, class 0x80
  x.w32(0x50010000).w32(0).w16(1).w16(2).w16(30).w16(12).w16(7).w16(0xFFFF).w16(0x80).ws(u"OK").w16(0);
  x.pad(2);  // the next item starts on a DWORD
  x.w32(0x50000001).w32(0).w16(3).w16(4).w16(5).w16(6).w16(8).ws(u"msctls_x").ws(u"").w16(0);
  EXPECT_EQ(d->data, x.b);
}

TEST_F(RcTest, ExtendedDialogTemplate) {
  ASSERT_EQ(run("2 DIALOGEX 0, 0, 40, 30, 99\n"
                "STYLE 0x40000000\n"
                "EXSTYLE 0x8\n"
                "CAPTION \"E\"\n"
                "FONT 9, \"F\", 700, 1, 2\n"
                "BEGIN\n"
                "  EDITTEXT 300, 1, 1, 20, 10, 0x80, 0x200, 55\n"
                "END\n"),
            0)
      << errors_;
  ASSERT_TRUE(load());
  const Entry *d = find(5, 2);
  ASSERT_NE(d, nullptr);
  Expect x;
  x.w16(1).w16(0xFFFF).w32(99).w32(0x8).w32(0x40C00040).w16(1).w16(0).w16(0).w16(40).w16(30);
  x.w16(0).w16(0).ws(u"E").w16(9).w16(700).w8(1).w8(2).ws(u"F");
  // EDITTEXT: WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT, plus the given style
  x.w32(55).w32(0x200).w32(0x50810080).w16(1).w16(1).w16(20).w16(10).w32(300).w16(0xFFFF).w16(0x81).ws(u"").w16(0);
  EXPECT_EQ(d->data, x.b);
}

TEST_F(RcTest, ControlDefaultStylesAndClasses) {
  ASSERT_EQ(run("3 DIALOG 0,0,10,10\nBEGIN\n"
                " LTEXT \"a\",1,0,0,1,1\n RTEXT \"a\",2,0,0,1,1\n CTEXT \"a\",3,0,0,1,1\n"
                " DEFPUSHBUTTON \"a\",4,0,0,1,1\n CHECKBOX \"a\",5,0,0,1,1\n AUTOCHECKBOX \"a\",6,0,0,1,1\n"
                " RADIOBUTTON \"a\",7,0,0,1,1\n AUTORADIOBUTTON \"a\",8,0,0,1,1\n GROUPBOX \"a\",9,0,0,1,1\n"
                " COMBOBOX 10,0,0,1,1\n LISTBOX 11,0,0,1,1\n SCROLLBAR 12,0,0,1,1\n ICON 100,13,0,0\n"
                " PUSHBUTTON \"a\",14,0,0,1,1, NOT 0x10000\n CONTROL \"a\",15,\"Button\",3,0,0,1,1\n"
                "END\n"),
            0)
      << errors_;
  ASSERT_TRUE(load());
  const Entry *d = find(5, 3);
  ASSERT_NE(d, nullptr);
  struct Want {
    uint32_t style;
    uint16_t cls;
  } want[] = {{0x50020000, 0x82}, {0x50020002, 0x82}, {0x50020001, 0x82}, {0x50010001, 0x80}, {0x50010002, 0x80},
              {0x50010003, 0x80}, {0x50010004, 0x80}, {0x50010009, 0x80}, {0x50000007, 0x80}, {0x50010001, 0x85},
              {0x50800001, 0x83}, {0x50000000, 0x84}, {0x50000003, 0x82}, {0x50000000, 0x80}, {0x50000003, 0x80}};
  // Walk the items: each starts on a DWORD, its class follows the 18 fixed bytes.
  const Bytes &b = d->data;
  ASSERT_EQ(b[8] | (b[9] << 8), 15);
  size_t p = 18 + 2 + 2 + 2;  // no menu, class, title; no font
  for (auto &w : want) {
    p = (p + 3) & ~size_t(3);
    ASSERT_LT(p + 22, b.size());
    uint32_t style = uint32_t(b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (uint32_t(b[p + 3]) << 24));
    EXPECT_EQ(style, w.style) << "item at " << p;
    EXPECT_EQ(b[p + 18] | (b[p + 19] << 8), 0xFFFF);
    EXPECT_EQ(b[p + 20] | (b[p + 21] << 8), w.cls);
    p += 22;
    if ((b[p] | (b[p + 1] << 8)) == 0xFFFF) {
      EXPECT_EQ(b[p + 2] | (b[p + 3] << 8), 100);  // the icon control names its icon by id
      p += 4;
    } else {
      while (b[p] | (b[p + 1] << 8)) p += 2;
      p += 2;
    }
    p += 2;  // creation data size
  }
  EXPECT_EQ(p, b.size());
}

TEST_F(RcTest, StringBlocks) {
  ASSERT_EQ(run("STRINGTABLE\nBEGIN\n"
                "  16 \"A\\tB\"\n"
                "  18, L\"\\x263A\"\"q\"\"\"\n"
                "  31 \"\xe9\"\n"
                "  1 \"\x80\"\n"
                "END\n"),
            0)
      << errors_;
  ASSERT_TRUE(load());
  const Entry *b2 = find(6, 2);
  ASSERT_NE(b2, nullptr);
  Expect x;
  x.w16(3).w16('A').w16('\t').w16('B');
  x.w16(0);
  x.w16(4).w16(0x263A).w16('"').w16('q').w16('"');
  for (int i = 3; i < 15; ++i) x.w16(0);
  x.w16(1).w16(0xE9);  // code page 1252
  EXPECT_EQ(b2->data, x.b);
  const Entry *b1 = find(6, 1);
  ASSERT_NE(b1, nullptr);
  Expect y;
  y.w16(0).w16(1).w16(0x20AC);  // 0x80 is the euro sign in 1252
  for (int i = 2; i < 16; ++i) y.w16(0);
  EXPECT_EQ(b1->data, y.b);
  EXPECT_EQ(find(6, 3), nullptr);
}

TEST_F(RcTest, CodePage65001) {
  ASSERT_EQ(run("#pragma code_page(65001)\nLANGUAGE 7, 1\nSTRINGTABLE { 5 \"\xc3\xa9\xe2\x82\xac\" }\n"), 0) << errors_;
  ASSERT_TRUE(load());
  const Entry *b = find(6, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->language, 0x0407);
  Expect x;
  for (int i = 0; i < 5; ++i) x.w16(0);
  x.w16(2).w16(0xE9).w16(0x20AC);
  for (int i = 6; i < 16; ++i) x.w16(0);
  EXPECT_EQ(b->data, x.b);
}

TEST_F(RcTest, VersionBlock) {
  ASSERT_EQ(run("1 VERSIONINFO\n"
                "FILEVERSION 1,2,3,4\n"
                "PRODUCTVERSION 5,6\n"
                "FILEFLAGSMASK 0x3F\n"
                "FILEFLAGS 0\n"
                "FILEOS 0x40004\n"
                "FILETYPE 1\n"
                "FILESUBTYPE 0\n"
                "BEGIN\n"
                "  BLOCK \"StringFileInfo\"\n"
                "  BEGIN\n"
                "    BLOCK \"040904E4\"\n"
                "    BEGIN\n"
                "      VALUE \"A\", \"xy\"\n"
                "    END\n"
                "  END\n"
                "  BLOCK \"VarFileInfo\"\n"
                "  BEGIN\n"
                "    VALUE \"Translation\", 0x409, 1252\n"
                "  END\n"
                "END\n"),
            0)
      << errors_;
  ASSERT_TRUE(load());
  const Entry *v = find(16, 1);
  ASSERT_NE(v, nullptr);
  Expect x;
  x.w16(240).w16(52).w16(0).ws(u"VS_VERSION_INFO").pad(2);  // 38 bytes, padded to 40
  x.w32(0xFEEF04BD).w32(0x00010000).w32(0x00010002).w32(0x00030004).w32(0x00050006).w32(0);
  x.w32(0x3F).w32(0).w32(0x40004).w32(1).w32(0).w32(0).w32(0);  // ends at 92
  x.w16(78).w16(0).w16(1).ws(u"StringFileInfo");                 // 92..128
  x.w16(42).w16(0).w16(1).ws(u"040904E4");                       // 128..152
  x.w16(18).w16(3).w16(1).ws(u"A").pad(2).ws(u"xy");             // 152..170
  x.pad(2);                                                      // 172
  x.w16(68).w16(0).w16(1).ws(u"VarFileInfo").pad(2);             // 172..204
  x.w16(36).w16(4).w16(0).ws(u"Translation").pad(2).w16(0x409).w16(1252);  // 204..240
  EXPECT_EQ(v->data, x.b);
}

TEST_F(RcTest, MenuTemplates) {
  ASSERT_EQ(run("3 MENU\nBEGIN\n"
                "  POPUP \"&F\"\n  BEGIN\n"
                "    MENUITEM \"O\", 10, CHECKED GRAYED\n"
                "    MENUITEM SEPARATOR\n"
                "  END\n"
                "  MENUITEM \"H\", 11, HELP\n"
                "END\n"
                "4 MENUEX\nBEGIN\n"
                "  POPUP \"P\", 20, 0, 0, 77\n  BEGIN\n"
                "    MENUITEM \"I\", 21, 0, 3\n"
                "  END\n"
                "END\n"),
            0)
      << errors_;
  ASSERT_TRUE(load());
  const Entry *m = find(4, 3);
  ASSERT_NE(m, nullptr);
  Expect x;
  x.w16(0).w16(0);
  x.w16(0x10).ws(u"&F");                 // MF_POPUP
  x.w16(0x09).w16(10).ws(u"O");          // MF_CHECKED | MF_GRAYED
  x.w16(0x80).w16(0).ws(u"");            // separator, MF_END
  x.w16(0x4080).w16(11).ws(u"H");        // MF_HELP | MF_END
  EXPECT_EQ(m->data, x.b);
  const Entry *e = find(4, 4);
  ASSERT_NE(e, nullptr);
  Expect y;
  y.w16(1).w16(4).w32(0);
  y.w32(0).w32(0).w32(20).w16(0x81).ws(u"P").pad(2).w32(77);  // pop-up, last; help id
  y.w32(0).w32(3).w32(21).w16(0x80).ws(u"I");
  EXPECT_EQ(e->data, y.b);
}

TEST_F(RcTest, IconsBitmapsAndData) {
  Expect bih;  // BITMAPINFOHEADER of a 16 x 16 4-bit image (height doubled for the mask)
  bih.w32(40).w32(16).w32(32).w16(1).w16(4).w32(0).w32(8).w32(0).w32(0).w32(0).w32(0);
  Bytes image = bih.b;
  image.insert(image.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  Expect ico;
  ico.w16(0).w16(1).w16(1).w8(16).w8(16).w8(0).w8(0).w16(1).w16(4).w32(uint32_t(image.size())).w32(22);
  ico.b.insert(ico.b.end(), image.begin(), image.end());
  write("pic.ico", std::string(ico.b.begin(), ico.b.end()));
  Expect cur;
  cur.w16(0).w16(2).w16(1).w8(16).w8(16).w8(0).w8(0).w16(3).w16(5).w32(uint32_t(image.size())).w32(22);
  cur.b.insert(cur.b.end(), image.begin(), image.end());
  write("arrow.cur", std::string(cur.b.begin(), cur.b.end()));
  Expect bmp;
  bmp.w8('B').w8('M').w32(14 + uint32_t(image.size())).w32(0).w32(54);
  bmp.b.insert(bmp.b.end(), image.begin(), image.end());
  write("pic.bmp", std::string(bmp.b.begin(), bmp.b.end()));
  ASSERT_EQ(run("MyIcon ICON \"pic.ico\"\n"
                "200 CURSOR \"arrow.cur\"\n"
                "5 BITMAP DISCARDABLE \"pic.bmp\"\n"
                "X METAFILE { \"ab\", L\"c\", 1, 0x10000L }\n"
                "6 256 \"pic.bmp\"\n"),
            0)
      << errors_;
  ASSERT_TRUE(load());
  const Entry *i = find(3, 1);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->data, image);
  const Entry *g = find(14, 0);
  EXPECT_EQ(g, nullptr);
  const Entry *group = nullptr;
  for (auto &e : entries_)
    if (e.type_id == 14 && e.name_off && str(e.name_off) == u"MyIcon") group = &e;
  ASSERT_NE(group, nullptr);
  Expect gx;
  gx.w16(0).w16(1).w16(1).w8(16).w8(16).w8(0).w8(0).w16(1).w16(4).w32(uint32_t(image.size())).w16(1);
  EXPECT_EQ(group->data, gx.b);
  const Entry *c = find(1, 1);
  ASSERT_NE(c, nullptr);
  Expect cx;
  cx.w16(3).w16(5);  // hot spot before the image
  cx.b.insert(cx.b.end(), image.begin(), image.end());
  EXPECT_EQ(c->data, cx.b);
  const Entry *cg = find(12, 200);
  ASSERT_NE(cg, nullptr);
  Expect cgx;
  cgx.w16(0).w16(2).w16(1).w16(16).w16(32).w16(1).w16(4).w32(uint32_t(image.size()) + 4).w16(1);
  EXPECT_EQ(cg->data, cgx.b);
  const Entry *b = find(2, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->data, image);  // the file without its 14-byte header
  const Entry *meta = find(u"METAFILE", u"X");
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->data, (Bytes{'a', 'b', 'c', 0, 1, 0, 0, 0, 1, 0}));
  const Entry *custom = find(256, 6);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->data, bmp.b);
}

TEST_F(RcTest, PreprocessorAndExpressions) {
  write("ids.h",
        "#ifndef IDS_H\n#define IDS_H\n#define BASE 0x10\n#define FLAG_A 0x1\n#define FLAG_B 0x4\n"
        "#define TWICE(x) ((x) * 2)\nint ignored_declaration(void);\n#endif\n");
  ASSERT_EQ(run("#include \"ids.h\"\n"
                "#include \"ids.h\"\n"
                "/* a comment\n   over lines */\n"
                "#ifdef FROM_COMMAND_LINE\n"
                "1 RCDATA { FROM_COMMAND_LINE }\n"
                "#else\n"
                "1 RCDATA { 999 }\n"
                "#endif\n"
                "#if defined(BASE) && BASE > 8\n"
                "BASE+1 RCDATA { (FLAG_A | FLAG_B) + 1, -1, FLAG_A | FLAG_B | NOT FLAG_A, 7 - 2 - 1 } // tail\n"
                "#elif 1\n"
                "2 RCDATA { 0 }\n"
                "#endif\n",
                {"-D", "FROM_COMMAND_LINE=0x42"}),
            0)
      << errors_;
  ASSERT_TRUE(load());
  ASSERT_EQ(entries_.size(), 2u);
  const Entry *one = find(10, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->data, (Bytes{0x42, 0}));
  const Entry *r = find(10, 0x11);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->data, (Bytes{6, 0, 0xFF, 0xFF, 4, 0, 4, 0}));
}

TEST_F(RcTest, BadScriptsFailWithFileAndLine) {
  struct Case {
    const char *script;
    int line;
    const char *words;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n  1 \"open\nEND\n", 3, "unterminated string"},
      {"1 DIALOG 0,0,1,1\nBEGIN\n  FOO \"x\", 1, 0,0,1,1\nEND\n", 3, "unknown control"},
      {"\n1 RCDATA { NOT_DEFINED }\n", 2, "undefined symbol 'NOT_DEFINED'"},
      {"1 MENU\nBEGIN\n  MENUITEM \"x\", 1\n", 3, "END"},
      {"1 RCDATA { 1 }\n\n1 RCDATA { 2 }\n", 3, "duplicate resource"},
      {"1 BITMAP \"missing.bmp\"\n", 1, "cannot find file"},
      {"\n\n#ifdef X\n1 RCDATA { 1 }\n", 3, "#if without #endif"},
      {"#frobnicate\n", 1, "unknown directive"},
      {"STRINGTABLE { 1 \"a\" 1 \"b\" }\n", 1, "duplicate string id"},
      {"#include \"nowhere.h\"\n", 1, "cannot find include file"},
      {"1 RCDATA { 1 / 0 }\n", 1, "division by zero"},
      {"#define F(x) x\n1 RCDATA { F(1) }\n", 2, "function-like macro"},
      {"1 DIALOG 0, 0, 1\nBEGIN\nEND\n", 2, "expected"},
  };
  for (auto &c : cases) {
    EXPECT_EQ(run(c.script), 1) << c.script;
    std::string want = dir_ + "/script.rc:" + std::to_string(c.line) + ": error:";
    EXPECT_NE(errors_.find(want), std::string::npos) << c.script << " -> " << errors_;
    EXPECT_NE(errors_.find(c.words), std::string::npos) << c.script << " -> " << errors_;
  }
}

TEST_F(RcTest, UsageErrors) {
  std::vector<char *> argv = {const_cast<char *>(VARKO_RC_PROGRAM), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, VARKO_RC_PROGRAM, nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
