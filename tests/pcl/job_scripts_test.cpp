// The model's job and page scripts run by the PCL core's interpreter, checked against the
// command texts the printer must receive: the whole job header of the defaults, every entry
// of every command table, every conditional branch of the header, the page set-up that sends
// only what changed, the job end and abort, and the overlay scripts. The expected texts are
// written out here, apart from the model's tables, so a typo in a table fails a test.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "channel.h"
#include "pcl_fixture.h"
#include "script_records.h"
#include "scripts.h"

namespace {

std::string g_text;
LONG Keep(void *, LONG language, const void *data, DWORD size) {
  if (language == LANG_FLUSH) return 1;
  if (size) g_text.append(static_cast<const char *>(data), size);
  return size ? static_cast<LONG>(size) : 1;
}

const std::string kEsc = "\x1b";
std::string Pjl(const std::string &line) { return "@PJL " + line + "\r\n"; }

using Setter = std::function<void(CDEVMODE *)>;

class JobScripts : public pcltest::PclTest {
 protected:
  void SetUp() override {
    PclTest::SetUp();
    pdev_ = Enable();
    ASSERT_NE(pdev_, nullptr);
    pdev_->pfnWriteDev = Keep;
    strcpy(pdev_->szDocName, "Doc");
    // the scripts run on their own here: the page counts as begun
    pdev_->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGESCRIPT;
    defaults_.assign(reinterpret_cast<BYTE *>(PdevSettings(pdev_)),
                     reinterpret_cast<BYTE *>(PdevSettings(pdev_)) + pdev_->cbSettings);
  }
  void TearDown() override {
    if (pdev_) Disable(pdev_);
    PclTest::TearDown();
  }
  // The script's text for the device context's defaults changed by `set`. The page set-up
  // compares with the last-sent copy: `sentAs` changes a copy of the defaults into it, or
  // nothing was sent yet (all 0xFF). `pages` pages have begun.
  std::string Run(const ACTION *script, const Setter &set, const Setter *sentAs = nullptr, LONG pages = 0) {
    CDEVMODE *rec = PdevSettings(pdev_);
    memcpy(rec, defaults_.data(), defaults_.size());
    if (sentAs) {
      memcpy(PdevLastSent(pdev_), defaults_.data(), defaults_.size());
      (*sentAs)(reinterpret_cast<CDEVMODE *>(PdevLastSent(pdev_)));
    } else {
      memset(PdevLastSent(pdev_), 0xFF, pdev_->cbSettings);
    }
    if (set) set(rec);
    pdev_->cPages = pages;
    g_text.clear();
    pdlRunScript(pdev_, script);
    return g_text;
  }
  std::string Header(const Setter &set) { return Run(ScriptJobStart, set); }

  PDEV *pdev_ = nullptr;
  std::vector<BYTE> defaults_;
};

TEST_F(JobScripts, TheJobHeaderOfTheDefaults) {
  const std::string expected = kEsc + "%-12345X" + Pjl("COMMENT Version Description lives here") +
                               Pjl("JOB NAME=\"Doc\"") + Pjl("SET DRIVERNAME=\"\"") + Pjl("SET JOBNAME=\"\"") +
                               Pjl("SET USERNAME=\"\"") + Pjl("SET NOTIFYJOBEND=OFF") + Pjl("SET SUSPEND=OFF") +
                               Pjl("SET OUTTRAY=TRAY1") + Pjl("SET MEDIASOURCE=AUTOMATIC") + Pjl("SET DUPLEX=OFF") +
                               Pjl("SET JOBBOOKLET=OFF") + Pjl("SET BINDING=SHORTEDGE") +
                               Pjl("SET ORIENTATION=PORTRAIT") + Pjl("SET MARGINSHIFT=0") +
                               Pjl("SET PAPERTYPE=NONE") + Pjl("SET INTERLEAVE=OFF") + Pjl("SET RET=ON") +
                               Pjl("SET JOBSTAPLE=STAPLENON") + Pjl("SET PUNCH=OFF") + Pjl("SET ECONOMODE=OFF") +
                               Pjl("SET RESOLUTION=600") + Pjl("SET REVERSEIMAGE=OFF") + kEsc + "E";
  const std::string got = Header([](CDEVMODE *r) {
    r->iDuplex = 0;
    r->iBindingEdge = 0;
    r->iETech = 1;
  });
  EXPECT_EQ(got, expected);
}

// ---- every entry of every command table ------------------------------------------------------

struct TableCase {
  const char *table;
  size_t field;                        // the LONG that indexes it
  std::vector<const char *> entries;   // the whole command per index ("" sends nothing)
  const ACTION *script;
  Setter context;                      // what makes the table's line appear
};

TEST_F(JobScripts, EveryCommandTableEntry) {
  auto none = [](CDEVMODE *) {};
  const std::vector<const char *> paperTypes = {"NONE", "PLAIN", "LETTERHEAD", "PREPRINT", "PREPUNCH", "RECYCLE",
                                                "COLOR", "LABEL", "BOND", "TRANSPARENCY", "NONE", "NONE", ""};
  auto typed = [&](const char *prefix, std::vector<const char *> types, std::vector<std::string> *keep) {
    std::vector<const char *> out;
    for (const char *t : types) {
      keep->push_back(*t ? Pjl(std::string(prefix) + t) : std::string());
      out.push_back(keep->back().c_str());
    }
    return out;
  };
  std::vector<std::string> texts;
  texts.reserve(200);
  auto pjl = [&](const char *prefix, std::vector<const char *> values) { return typed(prefix, values, &texts); };
  auto pcl = [&](std::vector<const char *> commands) {
    std::vector<const char *> out;
    for (const char *c : commands) {
      texts.push_back(kEsc + c);
      out.push_back(texts.back().c_str());
    }
    return out;
  };
  std::vector<const char *> interleaveTypes = paperTypes;
  interleaveTypes[10] = "ENVELOPE";
  interleaveTypes[11] = "POSTCARD";
  const TableCase cases[] = {
      {"OUTTRAY", offsetof(CDEVMODE, iPaperOutput),
       pjl("SET OUTTRAY=", {"TRAY1", "TRAY2", "TRAY4", "TRAY5", "TRAY2", "TRAY3", "TRAY4", "TRAY5", "TRAY6",
                            "TRAY7", "TRAY8", "TRAY9", "TRAY10", "TRAY11"}),
       ScriptJobStart, none},
      {"MEDIASOURCE", offsetof(CDEVMODE, iPaperSource),
       pjl("SET MEDIASOURCE=", {"AUTOMATIC", "", "MANUALFEED", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "LCC"}),
       ScriptJobStart, none},
      {"PAPERTYPE", offsetof(CDEVMODE, iMediaType), pjl("SET PAPERTYPE=", paperTypes), ScriptJobStart, none},
      {"FIRSTPAPERTYPE", offsetof(CDEVMODE, iDiffFirstPaperType), pjl("SET FIRSTPAPERTYPE=", paperTypes),
       ScriptJobStart, [](CDEVMODE *r) { r->fDiffFirstPaperCheckBox = 1; }},
      {"INTERLEAVETYPE", offsetof(CDEVMODE, iInterleaveType), pjl("SET INTERLEAVETYPE=", interleaveTypes),
       ScriptJobStart, [](CDEVMODE *r) { r->fIleaveCheckBox = 1; }},
      {"DUPLEX", offsetof(CDEVMODE, iDuplex), pjl("SET DUPLEX=", {"OFF", "ON", "ON", "OFF"}), ScriptJobStart, none},
      {"BINDING", offsetof(CDEVMODE, iBindingEdge), pjl("SET BINDING=", {"SHORTEDGE", "RIGHTEDGE", "LONGEDGE"}),
       ScriptJobStart, none},
      {"BINDING of a portrait pamphlet", offsetof(CDEVMODE, iBindingEdge),
       pjl("SET BINDING=", {"SHORTEDGE", "RIGHTEDGE", "SHORTEDGE"}), ScriptJobStart,
       [](CDEVMODE *r) {
         r->iJFOption = 2;
         r->iOrientation = 0;
       }},
      {"SUSPEND", offsetof(CDEVMODE, iRetentionList), pjl("SET SUSPEND=", {"OFF", "HOLD", "CONFIDENTIAL", "SAMPLE"}),
       ScriptJobStart, none},
      {"NOTIFYJOBEND", offsetof(CDEVMODE, iJobEndNotify), pjl("SET NOTIFYJOBEND=", {"OFF", "ON", ""}),
       ScriptJobStart, [](CDEVMODE *r) { r->iIPAddressEnable[0] = 2; }},
      {"INTERLEAVE", offsetof(CDEVMODE, iInterRadioList), pjl("SET INTERLEAVE=", {"ON", "BLANK"}), ScriptJobStart,
       [](CDEVMODE *r) { r->fIleaveCheckBox = 1; }},
      {"FIRSTPAPERDUPLEX", offsetof(CDEVMODE, fDiffFirstDuplex), pjl("SET FIRSTPAPERDUPLEX=", {"OFF", "ON"}),
       ScriptJobStart,
       [](CDEVMODE *r) {
         r->fDiffFirstPaperCheckBox = 1;
         r->iDuplex = 1;
       }},
      {"RET", offsetof(CDEVMODE, iETech), pjl("SET RET=", {"OFF", "ON"}), ScriptJobStart, none},
      {"PUNCH", offsetof(CDEVMODE, iPunch), pjl("SET PUNCH=", {"OFF", "ON"}), ScriptJobStart, none},
      {"ECONOMODE", offsetof(CDEVMODE, iEconomode), pjl("SET ECONOMODE=", {"OFF", "ON"}), ScriptJobStart, none},
      {"REVERSEIMAGE", offsetof(CDEVMODE, fRotate180), pjl("SET REVERSEIMAGE=", {"OFF", "ON"}), ScriptJobStart,
       none},
      {"RESOLUTION", offsetof(CDEVMODE, iResolution), pjl("SET RESOLUTION=", {"600", "300"}), ScriptJobStart, none},
      {"ORIENTATION", offsetof(CDEVMODE, iOrientation), pjl("SET ORIENTATION=", {"PORTRAIT", "LANDSCAPE"}),
       ScriptJobStart, none},
      {"MARGINSHIFT", offsetof(CDEVMODE, iMarginShift), pjl("SET MARGINSHIFT=", {"0", "240", "472", "708"}),
       ScriptJobStart, none},
      {"PCL paper size", offsetof(CDEVMODE, iPaperSize),
       pcl({"&l27A", "&l26A", "&l25A", "&l46A", "&l45A", "&l6A", "&l2A", "&l3A", "&l1A", "&l5A", "&l23A",
            "&l119A", "&l118A", "&l90A", "&l91A", "&l81A", "&l80A", "&l71A", "&l100A", "&l101A"}),
       ScriptPageStart, none},
      {"PCL paper source", offsetof(CDEVMODE, iPaperSource),
       pcl({"&l7H", "&l8H", "&l2H", "&l1H", "&l4H", "&l5H", "&l20H", "&l22H"}), ScriptPageStart, none},
      {"unit of measure", offsetof(CDEVMODE, iResolution), pcl({"&u600D", "&u300D"}), ScriptPageStart, none},
      {"PCL orientation", offsetof(CDEVMODE, iOrientation), pcl({"&l0o6d1E", "&l1o6d1E"}), ScriptPageStart, none},
      {"edge to edge", offsetof(CDEVMODE, fEdge2Edge), pcl({"&l1E", "&l0E"}), ScriptPageStart, none},
      {"graphics resolution at 600 dpi", offsetof(CDEVMODE, iGraphicsQuality), pcl({"*t600R", "*t300R", "*t150R"}),
       ScriptPageStart, [](CDEVMODE *r) { r->iResolution = 0; }},
      {"graphics resolution at 300 dpi", offsetof(CDEVMODE, iGraphicsQuality), pcl({"*t300R", "*t150R", "*t75R"}),
       ScriptPageStart, [](CDEVMODE *r) { r->iResolution = 1; }},
  };
  for (const TableCase &c : cases) {
    for (size_t i = 0; i < c.entries.size(); ++i) {
      SCOPED_TRACE(testing::Message() << c.table << " " << i);
      const std::string got = Run(c.script, [&](CDEVMODE *r) {
        c.context(r);
        const LONG v = static_cast<LONG>(i);
        memcpy(reinterpret_cast<BYTE *>(r) + c.field, &v, 4);
      });
      const std::string want = c.entries[i];
      if (!want.empty()) {
        EXPECT_NE(got.find(want), std::string::npos) << "missing " << want;
      } else {
        // an empty entry sends no line at all: the table's other lines are all absent
        for (const char *other : c.entries) {
          const std::string line = other;
          if (!line.empty()) {
            EXPECT_EQ(got.find(line.substr(0, line.find('=') + 1)), std::string::npos);
          }
        }
      }
    }
  }
  // the HP-GL/2 scaling of the page set-up, by resolution
  const char *const scaling[] = {"SC0,1.693333,0,-1.693333,2IR0,100,0,100;", "SC0,3.386667,0,-3.386667,2IR0,100,0,100;"};
  for (LONG i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::string got = Run(ScriptPageStart, [&](CDEVMODE *r) { r->iResolution = i; });
    EXPECT_NE(got.find(scaling[i]), std::string::npos);
  }
}

// ---- the branches of the job header -----------------------------------------------------------

struct BranchCase {
  const char *name;
  Setter set;
  std::vector<std::string> present;
  std::vector<std::string> absent;  // beginnings of lines that must not be sent
};

TEST_F(JobScripts, EveryBranchOfTheJobHeader) {
  auto text = [](CHAR *field, size_t size, const char *value) {
    memset(field, 0, size);
    strncpy(field, value, size - 1);
  };
#define SET_TEXT(r, f, v) text((r)->f, sizeof((r)->f), v)
  const BranchCase cases[] = {
      {"2-sided on a booklet paper", [](CDEVMODE *r) { r->iDuplex = 1; r->iPaperSize = 9; },
       {Pjl("SET DUPLEX=ON"), Pjl("SET JOBBOOKLET=OFF")}, {}},
      {"pamphlet on a booklet paper, whatever the duplex", [](CDEVMODE *r) { r->iJFOption = 2; r->iPaperSize = 9; r->iDuplex = 0; },
       {Pjl("SET DUPLEX=ON"), Pjl("SET JOBBOOKLET=ON"), Pjl("SET BINDING=SHORTEDGE"), Pjl("SET JOBSTAPLE=STAPLENON")},
       {}},
      {"booklet option 7 on paper 12", [](CDEVMODE *r) { r->iJFOption = 7; r->iPaperSize = 12; r->iDuplex = 0; },
       {Pjl("SET DUPLEX=ON"), Pjl("SET JOBBOOKLET=ON")}, {}},
      {"pamphlet on a paper that is no booklet paper",
       [](CDEVMODE *r) { r->iJFOption = 2; r->iPaperSize = 0; r->iDuplex = 0; r->iBindingEdge = 1; },
       {Pjl("SET DUPLEX=OFF"), Pjl("SET JOBBOOKLET=OFF"), Pjl("SET BINDING=RIGHTEDGE")}, {}},
      {"landscape pamphlet", [](CDEVMODE *r) { r->iJFOption = 2; r->iPaperSize = 9; r->iOrientation = 1; },
       {Pjl("SET JOBBOOKLET=ON")}, {"@PJL SET BINDING="}},
      {"envelope", [](CDEVMODE *r) { r->iPaperSize = 14; r->iMediaType = 1; }, {Pjl("SET PAPERTYPE=ENVELOPE")}, {}},
      {"every envelope paper", [](CDEVMODE *r) { r->iPaperSize = 18; }, {Pjl("SET PAPERTYPE=ENVELOPE")}, {}},
      {"first envelope paper", [](CDEVMODE *r) { r->iPaperSize = 13; }, {Pjl("SET PAPERTYPE=ENVELOPE")}, {}},
      {"post card", [](CDEVMODE *r) { r->iPaperSize = 17; }, {Pjl("SET PAPERTYPE=POSTCARD")}, {}},
      {"custom paper typed envelope", [](CDEVMODE *r) { r->iPaperSize = 19; r->iMediaType = 10; },
       {Pjl("SET PAPERTYPE=ENVELOPE")}, {}},
      {"custom paper typed post card", [](CDEVMODE *r) { r->iPaperSize = 19; r->iMediaType = 11; },
       {Pjl("SET PAPERTYPE=POSTCARD")}, {}},
      {"custom paper of another type", [](CDEVMODE *r) { r->iPaperSize = 19; r->iMediaType = 2; },
       {Pjl("SET PAPERTYPE=LETTERHEAD")}, {}},
      {"a table paper typed envelope", [](CDEVMODE *r) { r->iPaperSize = 9; r->iMediaType = 10; }, {Pjl("SET PAPERTYPE=NONE")},
       {}},
      {"fit to page onto an envelope", [](CDEVMODE *r) { r->fFitToPageCheckBox = 1; r->iPaperSize = 9; r->iMultiPaperInd = 15; },
       {Pjl("SET PAPERTYPE=ENVELOPE")}, {}},
      {"fit to page onto the post card",
       [](CDEVMODE *r) { r->fFitToPageCheckBox = 1; r->iPaperSize = 9; r->iMultiPaperInd = 17; },
       {Pjl("SET PAPERTYPE=POSTCARD")}, {}},
      {"fit to page from an envelope onto A4",
       [](CDEVMODE *r) { r->fFitToPageCheckBox = 1; r->iPaperSize = 14; r->iMultiPaperInd = 9; r->iMediaType = 3; },
       {Pjl("SET PAPERTYPE=PREPRINT")}, {}},
      {"bypass tray", [](CDEVMODE *r) { r->iPaperSource = 1; }, {}, {"@PJL SET MEDIASOURCE="}},
      {"address and computer name",
       [&](CDEVMODE *r) {
         r->iIPAddressEnable[0] = 1;
         r->iJobEndNotify = 1;
         SET_TEXT(r, szPCName, "PC-7");
         SET_TEXT(r, szIPAddress, "10.1.2.3");
       },
       {Pjl("JOB NAME=\"Doc\"") + Pjl("SET PCNAME=\"PC-7\"") + Pjl("SET DRIVERNAME=\"\""),
        Pjl("SET USERNAME=\"\"") + Pjl("SET IPADDRESS=\"10.1.2.3\"") + Pjl("SET NOTIFYJOBEND=ON")},
       {}},
      {"computer name without the address",
       [&](CDEVMODE *r) {
         r->iIPAddressEnable[0] = 2;
         r->iJobEndNotify = 2;
         SET_TEXT(r, szPCName, "PC-7");
         SET_TEXT(r, szIPAddress, "10.1.2.3");
       },
       {Pjl("SET PCNAME=\"PC-7\"")}, {"@PJL SET IPADDRESS=", "@PJL SET NOTIFYJOBEND="}},
      {"no address: no notice whatever it says", [&](CDEVMODE *r) {
         r->iJobEndNotify = 1;
         SET_TEXT(r, szPCName, "PC-7");
       },
       {Pjl("SET NOTIFYJOBEND=OFF")}, {"@PJL SET PCNAME=", "@PJL SET IPADDRESS="}},
      {"account number and PIN",
       [&](CDEVMODE *r) {
         r->iRetentionList = 2;
         SET_TEXT(r, szAccountNumber, "4711");
         SET_TEXT(r, szPinNumber, "0042");
       },
       {Pjl("SET NOTIFYJOBEND=OFF") + Pjl("SET ACCOUNTNUMBER=\"4711\"") + Pjl("SET SUSPEND=CONFIDENTIAL") +
        Pjl("SET SUSPENDKEY=\"0042\"") + Pjl("SET OUTTRAY=TRAY1")},
       {}},
      {"no account number, no PIN", [](CDEVMODE *) {}, {}, {"@PJL SET ACCOUNTNUMBER=", "@PJL SET SUSPENDKEY="}},
      {"names lose quotes and line ends",
       [&](CDEVMODE *r) {
         SET_TEXT(r, szUserName, "Ann\"\r\n@PJL X");
         SET_TEXT(r, szJobName, "Job");
         SET_TEXT(r, szDriverName, "Drv");
       },
       {Pjl("SET DRIVERNAME=\"Drv\"") + Pjl("SET JOBNAME=\"Job\"") + Pjl("SET USERNAME=\"Ann@PJL X\"")}, {}},
      {"spool time line", [&](CDEVMODE *r) { SET_TEXT(r, szStartTime, "@PJL SET SPOOLTIME=\"10:00\"\r\n"); },
       {Pjl("SET JOBNAME=\"\"") + Pjl("SET SPOOLTIME=\"10:00\"") + Pjl("SET USERNAME=\"\"")}, {}},
      {"a spool time that is no spool-time line", [&](CDEVMODE *r) { SET_TEXT(r, szStartTime, "@PJL RESET\r\n"); },
       {Pjl("SET JOBNAME=\"\"") + Pjl("SET USERNAME=\"\"")}, {"@PJL RESET"}},
      {"transparency inserts", [](CDEVMODE *r) { r->fIleaveCheckBox = 1; r->iInterRadioList = 1; r->iInterleaveType = 9; },
       {Pjl("SET INTERLEAVE=BLANK") + Pjl("SET INTERLEAVETYPE=TRANSPARENCY")}, {"@PJL SET INTERLEAVE=OFF"}},
      {"no different first page", [](CDEVMODE *r) { r->iDuplex = 1; r->fDiffFirstDuplex = 1; },
       {}, {"@PJL SET FIRSTPAPERDUPLEX=", "@PJL SET FIRSTPAPERTYPE="}},
      {"different first page, 1-sided", [](CDEVMODE *r) { r->fDiffFirstPaperCheckBox = 1; r->iDuplex = 0; r->iDiffFirstPaperType = 5; },
       {Pjl("SET INTERLEAVE=OFF") + Pjl("SET FIRSTPAPERTYPE=RECYCLE")}, {"@PJL SET FIRSTPAPERDUPLEX="}},
      {"different first page, 2-sided",
       [](CDEVMODE *r) { r->fDiffFirstPaperCheckBox = 1; r->iDuplex = 1; r->fDiffFirstDuplex = 1; r->iDiffFirstPaperType = 5; },
       {Pjl("SET FIRSTPAPERDUPLEX=ON") + Pjl("SET FIRSTPAPERTYPE=RECYCLE")}, {}},
      {"different first page on envelopes", [](CDEVMODE *r) { r->fDiffFirstPaperCheckBox = 1; r->iPaperSize = 16; },
       {Pjl("SET FIRSTPAPERTYPE=ENVELOPE")}, {}},
      {"different first page on post cards", [](CDEVMODE *r) { r->fDiffFirstPaperCheckBox = 1; r->iPaperSize = 17; },
       {Pjl("SET FIRSTPAPERTYPE=POSTCARD")}, {}},
      {"staple left", [](CDEVMODE *r) { r->iStaple = 1; }, {Pjl("SET JOBSTAPLE=STAPLELEFT")}, {}},
      {"staple both", [](CDEVMODE *r) { r->iStaple = 2; }, {Pjl("SET JOBSTAPLE=STAPLEBOTH")}, {}},
      {"staple of another kind", [](CDEVMODE *r) { r->iStaple = 3; }, {Pjl("SET JOBSTAPLE=STAPLEBOTH")}, {}},
      {"saddle stitch of a pamphlet", [](CDEVMODE *r) { r->iStaple = 2; r->iJFOption = 2; },
       {Pjl("SET JOBSTAPLE=SADDLE")}, {}},
      {"saddle stitch of a booklet", [](CDEVMODE *r) { r->iStaple = 3; r->iJFOption = 7; },
       {Pjl("SET JOBSTAPLE=SADDLE")}, {}},
      {"left staple of a pamphlet", [](CDEVMODE *r) { r->iStaple = 1; r->iJFOption = 2; },
       {Pjl("SET JOBSTAPLE=STAPLELEFT")}, {}},
      {"punch and margin shift", [](CDEVMODE *r) { r->iPunch = 1; r->iMarginShift = 2; },
       {Pjl("SET ORIENTATION=PORTRAIT") + Pjl("SET MARGINSHIFT=472"), Pjl("SET PUNCH=ON") + Pjl("SET ECONOMODE=OFF")},
       {}},
  };
#undef SET_TEXT
  for (const BranchCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = Header(c.set);
    EXPECT_EQ(got.rfind(kEsc + "%-12345X" + Pjl("COMMENT Version Description lives here"), 0), 0u);
    EXPECT_EQ(got.substr(got.size() - 2), kEsc + "E");
    for (const std::string &p : c.present) EXPECT_NE(got.find(p), std::string::npos) << "missing " << p;
    for (const std::string &a : c.absent) EXPECT_EQ(got.find(a), std::string::npos) << "unexpected " << a;
  }
}

// ---- the page set-up ----------------------------------------------------------------------------

TEST_F(JobScripts, ThePageSetUpSendsWhatChanged) {
  const std::string hpglInit =
      "INWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5UL3,40,25,10,25UL4,35,15,10,15,10,15LT0,"
      "10,1LTLA1,4,2,1SP1TD1LO21TR0CF2";
  const std::string scale600 = "SC0,1.693333,0,-1.693333,2IR0,100,0,100;";
  auto a4 = [](CDEVMODE *r) {
    r->iPaperSize = 9;
    r->iPaperSource = 0;
    r->iOrientation = 0;
    r->fEdge2Edge = 0;
    r->iResolution = 0;
    r->iGraphicsQuality = 0;
    r->iCopies = 1;
  };
  // the first page: everything, in order
  const std::string first = Run(ScriptPageStart, a4);
  const std::string frame = kEsc + "*pxY";
  const size_t at = first.find(frame);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(first.substr(0, at), kEsc + "&u600D" + hpglInit + kEsc + "&l1X" + kEsc + "&l7H" + kEsc + "&l5A" + kEsc +
                                     "&l0o6d1E" + kEsc + "&l1E" + kEsc + "*t600R" + kEsc + "*v1onT" + kEsc + "&l0U");
  EXPECT_EQ(first.substr(first.size() - scale600.size()), scale600);

  struct Case {
    const char *name;
    Setter set, sent;
    LONG pages;
    std::string expected;  // "*" stands for the picture frame
  };
  const std::string f = "*";
  const Case cases[] = {
      {"unchanged second page", a4, a4, 1, kEsc + "&l0U"},
      {"custom paper in landscape", [&](CDEVMODE *r) { a4(r); r->iPaperSize = 19; r->iOrientation = 1; r->iCPshift = 42; },
       [&](CDEVMODE *r) { a4(r); r->iPaperSize = 19; r->iOrientation = 1; }, 1, kEsc + "&l42U"},
      {"custom paper upright", [&](CDEVMODE *r) { a4(r); r->iPaperSize = 19; r->iCPshift = 42; },
       [&](CDEVMODE *r) { a4(r); r->iPaperSize = 19; }, 1, kEsc + "&l0U"},
      {"copies", [&](CDEVMODE *r) { a4(r); r->iCopies = 3; }, a4, 1, kEsc + "&l3X" + kEsc + "&l0U"},
      {"source", [&](CDEVMODE *r) { a4(r); r->iPaperSource = 6; }, a4, 1, kEsc + "&l20H" + kEsc + "&l0U"},
      {"graphics quality", [&](CDEVMODE *r) { a4(r); r->iGraphicsQuality = 2; }, a4, 1, kEsc + "*t150R" + kEsc + "&l0U"},
      {"resolution", [&](CDEVMODE *r) { a4(r); r->iResolution = 1; }, a4, 1,
       kEsc + "&u300D" + kEsc + "*t300R" + kEsc + "&l0U" + "SC0,3.386667,0,-3.386667,2IR0,100,0,100;"},
      {"paper", [&](CDEVMODE *r) { a4(r); r->iPaperSize = 8; }, a4, 1,
       kEsc + "&l1A" + kEsc + "&l0o6d1E" + kEsc + "&l1E" + kEsc + "&l0U" + f + scale600},
      {"orientation", [&](CDEVMODE *r) { a4(r); r->iOrientation = 1; r->fEdge2Edge = 1; }, a4, 1,
       kEsc + "&l1o6d1E" + kEsc + "&l0E" + kEsc + "&l0U" + f + scale600},
      {"edge to edge alone sends nothing", [&](CDEVMODE *r) { a4(r); r->fEdge2Edge = 1; }, a4, 1, kEsc + "&l0U"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string got = Run(ScriptPageStart, c.set, &c.sent, c.pages);
    // the picture frame's numbers come from the geometry: only its place is compared
    const size_t fs = got.find(frame);
    if (fs != std::string::npos) {
      const size_t fe = got.find("yT", fs);
      ASSERT_NE(fe, std::string::npos);
      got.replace(fs, fe + 2 - fs, f);
    }
    EXPECT_EQ(got, c.expected);
  }
}

// ---- job end, abort and the overlays -------------------------------------------------------------

TEST_F(JobScripts, JobEndAbortAndOverlays) {
  const std::string trailer = Pjl("EOJ NAME=\"Doc\"") + kEsc + "%-12345X";
  auto mode = [](LONG m, LONG id = 0) {
    return Setter([=](CDEVMODE *r) {
      r->iMacroMode = m;
      r->iMacroID = id;
    });
  };
  struct Case {
    const char *name;
    const ACTION *script;
    Setter set;
    LONG pages;
    std::string expected;
  };
  const Case cases[] = {
      {"job end", ScriptJobEnd, mode(0), 1, trailer},
      {"job end of an overlay being created", ScriptJobEnd, mode(1), 1, ""},
      {"job end of a deletion", ScriptJobEnd, mode(2), 1, trailer},
      {"abort", ScriptAbort, mode(0), 1, trailer},
      {"abort of an overlay being created", ScriptAbort, mode(1), 1, ""},
      {"no job header while an overlay is created", ScriptJobStart, mode(1, 5), 0, ""},
      {"delete the overlay", ScriptPageStart, mode(2, 5), 0, kEsc + "&f5Y" + kEsc + "&f8X"},
      {"delete all overlays", ScriptPageStart, mode(4, 5), 0, kEsc + "&f6X"},
      {"download the overlay", ScriptPageStart, mode(3, 5), 0, kEsc + "&f5Y" + kEsc + "&f0X" + kEsc + "&f1X" + kEsc + "&f10X"},
      {"page end of an ordinary job", ScriptPageEnd, mode(0), 1, "\x0c"},
      {"page end of an overlay job", ScriptPageEnd, mode(3, 5), 1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.script, c.set, nullptr, c.pages), c.expected);
  }
  // the first page of an overlay being created names it in an HP-GL/2 comment; later ones not
  EXPECT_EQ(Run(ScriptPageStart, mode(1, 5), nullptr, 0), "CO\"Doc (600 dpi)\"");
  EXPECT_EQ(Run(ScriptPageStart, [](CDEVMODE *r) { r->iMacroMode = 1; r->iResolution = 1; }, nullptr, 0),
            "CO\"Doc (300 dpi)\"");
  EXPECT_EQ(Run(ScriptPageStart, mode(1, 5), nullptr, 1), "");
  // an ordinary page with an overlay runs it after the page set-up
  const std::string run = Run(ScriptPageStart, mode(0, 7), nullptr, 0);
  EXPECT_EQ(run.substr(run.size() - 10), kEsc + "&f7Y" + kEsc + "&f3X");
  // the temporary download at the job start, with a file in the overlay folder
  const std::string start = Run(ScriptJobStart, [](CDEVMODE *r) {
    r->iMacroMode = 0;
    r->iMacroID = 7;
    r->iMacroDest = 0;
    memcpy(r->szMacro, u"C:\\PAGEOVER\\a.prn", sizeof u"C:\\PAGEOVER\\a.prn");
  });
  EXPECT_EQ(start.substr(start.size() - 22), kEsc + "E" + kEsc + "&f7Y" + kEsc + "&f0X" + kEsc + "&f1X" + kEsc + "&f9X");
  // only on the first page, and only for the printer as its destination
  EXPECT_EQ(Run(ScriptJobStart, [](CDEVMODE *r) {
              r->iMacroID = 7;
              r->iMacroDest = 1;
              memcpy(r->szMacro, u"C:\\PAGEOVER\\a.prn", sizeof u"C:\\PAGEOVER\\a.prn");
            }).find(kEsc + "&f9X"),
            std::string::npos);
}

// ---- font-download jobs ------------------------------------------------------------------------

TEST_F(JobScripts, TheSoftFontScripts) {
  const MCB *mcb = pdev_->head.pMCB;
  auto fields = [this](LONG id, LONG size, LONG code) {
    return Setter([=](CDEVMODE *) {
      CDEVMODE_SS *ss = PdevRunTime(pdev_);
      ss->iSoftFontID = id;
      ss->iSoftFontSize = size;
      ss->iSoftFontChar = code;
      ss->iSoftFontDest = 3;  // every destination is the printer's memory
    });
  };
  const std::string trailer = Pjl("EOJ NAME=\"Doc\"") + kEsc + "%-12345X";
  struct Case {
    LONG index;
    Setter set;
    std::string expected;
  };
  const Case cases[] = {
      {SOFTFONT_SCRIPT_JOBSTART, fields(0, 0, 0), Header(Setter())},
      {SOFTFONT_SCRIPT_HEADERSTART, fields(5000, 1234, 0), kEsc + "*c5000D" + kEsc + ")s1234W"},
      {SOFTFONT_SCRIPT_HEADEREND, fields(5000, 1234, 0), kEsc + "*c5F"},
      {SOFTFONT_SCRIPT_CHARSTART, fields(5000, 100, 65), kEsc + "*c65E" + kEsc + "(s100W"},
      // a component without a code of its own, and code 0 (the printer's default value)
      {SOFTFONT_SCRIPT_CHARSTART, fields(5000, 7, 0xFFFF), kEsc + "*c65535E" + kEsc + "(s7W"},
      {SOFTFONT_SCRIPT_CHARSTART, fields(5000, 7, 0), kEsc + "*cE" + kEsc + "(s7W"},
      {SOFTFONT_SCRIPT_CHAREND, fields(5000, 100, 65), ""},
      {SOFTFONT_SCRIPT_PAGEEND, fields(5000, 0, 0), trailer},
      {SOFTFONT_SCRIPT_DELETE, fields(4321, 0, 0), kEsc + "*c4321D" + kEsc + "*c2F"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    const ACTION *script = pdlGetSoftFontScript(mcb, c.index);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(Run(script, c.set), c.expected);
  }
  EXPECT_EQ(pdlGetSoftFontScript(mcb, -1), nullptr);
  EXPECT_EQ(pdlGetSoftFontScript(mcb, SOFTFONT_SCRIPT_COUNT), nullptr);
  EXPECT_EQ(pdlGetSoftFontScript(nullptr, 0), nullptr);
}

}  // namespace
