// The model's job and page command scripts (MODELDATA ids 11 to 15): the PJL job header and
// trailer, the PCL page set-up that sends only what changed since the printer was last brought
// up to date, and the overlay (macro) variants, with the command tables they pick from.
// Conditions run with the job's settings first, the last-sent copy second and the number of
// pages already begun as the argument. Every "@PJL" line ends in CR LF, except where a quoted
// value follows; quoted texts come from settings and are filtered by the interpreter.
#include "depbuilder.h"
#include "fontres.h"
#include "script_records.h"

namespace {

// The length is sizeof minus the closing NUL, so the text must be a string literal; a pointer
// would yield the pointer's own size. An empty literal gives length 0, which the tables use where
// a setting calls for no command.
#define CMD(lang, s) COMMAND{0, reinterpret_cast<const BYTE *>(s), static_cast<LONG>(sizeof(s) - 1), lang}
#define PJL(s) CMD(CMD_LANG_PJL, s)
// The escape byte is a literal of its own because a hex escape takes in as many hex digits as
// follow it. Written as one literal, the "E" of kReset would be read as part of the number instead
// of as the reset command.
#define PCL(s) CMD(CMD_LANG_PCL, "\x1b" s)
#define HPGL(s) CMD(CMD_LANG_HPGL2, s)

// Taking the array by reference lets the compiler deduce N, so a table's length follows its
// initialiser and a plain pointer is refused at compile time.
template <size_t N>
constexpr LONG Count(const COMMAND (&)[N]) {
  return static_cast<LONG>(N);
}

// ---- fields --------------------------------------------------------------------------------
constexpr auto F(SETTINGREF r) { return DepField(r); }
#define FD(field) F(SREF_DOC(field))

// "Changed": the field differs between the job's record and the last-sent copy.
constexpr DepExpr<5> Changed(SETTINGREF r) {
  return {{static_cast<DEPENDENCY>(r), DEP_SECOND, static_cast<DEPENDENCY>(r), DEP_FIRST, DEP_NE}};
}
// No page has begun yet in the job.
constexpr DepExpr<3> FirstPage() { return {{DEP_ARGUMENT, 0, DEP_EQ}}; }
// An 8-bit text field of the job's record is not empty.
constexpr DepExpr<4> TextSet(size_t offset) { return {{-32, static_cast<DEPENDENCY>(offset), 0, DEP_GT}}; }
// A UTF-16 text field of the job's record is not empty.
constexpr DepExpr<4> WideTextSet(SETTINGREF r) { return {{DEP_STRLEN, static_cast<DEPENDENCY>(r), 0, DEP_GT}}; }

// With fit-to-page off the document's own size decides: 13 to 18, or size 19 with media type 10 or
// 11. With it on, iMultiPaperInd decides instead. Size 14 with fit-to-page off passes here but
// fails kPostCard, so dPaperType sends ENVELOPE; size 17 passes both and sends POSTCARD.
constexpr auto kEnvelopeOrPostCard = DepProgram(
    (FD(fFitToPageCheckBox) == 0 &&
     (Between(FD(iPaperSize), 13, 18) || (FD(iPaperSize) == 19 && In(FD(iMediaType), 10, 11)))) ||
    (FD(fFitToPageCheckBox) == 1 && Between(FD(iMultiPaperInd), 13, 18)));
// It is consulted only after kEnvelopeOrPostCard has held, so a false result there means envelope
// rather than ordinary paper.
constexpr auto kPostCard = DepProgram((FD(iPaperSize) == 17 && FD(fFitToPageCheckBox) == 0) ||
                                      (FD(iMultiPaperInd) == 17 && FD(fFitToPageCheckBox) == 1) ||
                                      (FD(iMediaType) == 11 && FD(iPaperSize) == 19));
// In tests membership of a list, unlike Between, so iJFOption must be exactly 2 or 7 and sizes
// such as 3 or 5 do not count. kPamphlet drops the paper test: a pamphlet on another size still
// gets pamphlet binding and stapling, but JOBBOOKLET=OFF.
constexpr auto kBookletPaper = DepProgram(In(FD(iJFOption), 2, 7) && In(FD(iPaperSize), 1, 2, 4, 6, 9, 12));
constexpr auto kPamphlet = DepProgram(In(FD(iJFOption), 2, 7));
constexpr auto kPortrait = DepProgram(FD(iOrientation) == 0);
constexpr auto kAddressOn = DepProgram(FD(iIPAddressEnable) != 0);
constexpr auto kAddressOne = DepProgram(FD(iIPAddressEnable) == 1);
constexpr auto kAddressOff = DepProgram(FD(iIPAddressEnable) == 0);
constexpr auto kAccountSet = DepProgram(TextSet(offsetof(CDEVMODE, szAccountNumber)));
constexpr auto kPinSet = DepProgram(TextSet(offsetof(CDEVMODE, szPinNumber)));
constexpr auto kNoInserts = DepProgram(FD(fIleaveCheckBox) == 0);
constexpr auto kDiffFirst = DepProgram(FD(fDiffFirstPaperCheckBox) != 0);
constexpr auto kIsDuplex = DepProgram(FD(iDuplex) != 0);
constexpr auto kIsStapleNone = DepProgram(FD(iStaple) == 0);
constexpr auto kIsStapleLeft = DepProgram(FD(iStaple) == 1);
constexpr auto kNotCreatingOverlay = DepProgram(FD(iMacroMode) != 1);
constexpr auto kCreatingOverlay = DepProgram(FD(iMacroMode) == 1);
constexpr auto kOrdinaryJob = DepProgram(FD(iMacroMode) == 0);
constexpr auto kIsOverlayRun = DepProgram(FD(iMacroMode) == 0 && FD(iMacroID) != 0);
constexpr auto kOverlayMode2 = DepProgram(FD(iMacroMode) == 2);
constexpr auto kOverlayMode3 = DepProgram(FD(iMacroMode) == 3);
constexpr auto kOverlayMode4 = DepProgram(FD(iMacroMode) == 4);
constexpr auto kCreateFirstPage = DepProgram(FD(iMacroMode) == 1 && FirstPage());
// This is kIsOverlayRun narrowed to the start of the job, with a macro file named and iMacroDest
// 0. With another destination the overlay is still called on the pages, but nothing is downloaded
// for it, so it has to be in the printer already.
constexpr auto kTemporaryDownload =
    DepProgram(FirstPage() && FD(iMacroMode) == 0 && FD(iMacroID) != 0 &&
               WideTextSet(SREF_DOC(szMacro)) && FD(iMacroDest) == 0);
constexpr auto kFirstPage = DepProgram(FirstPage());
constexpr auto kResolutionChanged = DepProgram(Changed(SREF_DOC(iResolution)));
constexpr auto kCopiesChanged = DepProgram(Changed(SREF_DOC(iCopies)));
constexpr auto kSourceChanged = DepProgram(Changed(SREF_DOC(iPaperSource)));
constexpr auto kPaperChanged = DepProgram(Changed(SREF_DOC(iPaperSize)));
constexpr auto kPaperOrOrientationChanged =
    DepProgram(Changed(SREF_DOC(iPaperSize)) || Changed(SREF_DOC(iOrientation)));
constexpr auto kResolutionOrQualityChanged =
    DepProgram(Changed(SREF_DOC(iResolution)) || Changed(SREF_DOC(iGraphicsQuality)));
constexpr auto kResolution600 = DepProgram(FD(iResolution) == 0);
constexpr auto kCustomLandscape = DepProgram(FD(iPaperSize) == 19 && FD(iOrientation) == 1);
constexpr auto kScalingChanged = DepProgram(Changed(SREF_DOC(iPaperSize)) || Changed(SREF_DOC(iOrientation)) ||
                                            Changed(SREF_DOC(iResolution)));

// ---- command tables ------------------------------------------------------------------------
const COMMAND kOutTray[] = {
    PJL("@PJL SET OUTTRAY=TRAY1\r\n"),  PJL("@PJL SET OUTTRAY=TRAY2\r\n"),  PJL("@PJL SET OUTTRAY=TRAY4\r\n"),
    PJL("@PJL SET OUTTRAY=TRAY5\r\n"),  PJL("@PJL SET OUTTRAY=TRAY2\r\n"),  PJL("@PJL SET OUTTRAY=TRAY3\r\n"),
    PJL("@PJL SET OUTTRAY=TRAY4\r\n"),  PJL("@PJL SET OUTTRAY=TRAY5\r\n"),  PJL("@PJL SET OUTTRAY=TRAY6\r\n"),
    PJL("@PJL SET OUTTRAY=TRAY7\r\n"),  PJL("@PJL SET OUTTRAY=TRAY8\r\n"),  PJL("@PJL SET OUTTRAY=TRAY9\r\n"),
    PJL("@PJL SET OUTTRAY=TRAY10\r\n"), PJL("@PJL SET OUTTRAY=TRAY11\r\n")};
// The order matches kPclPaperSource, since iPaperSource indexes both. Source 1 sends no PJL line
// here but still selects its tray in the page set-up with "&l8H".
const COMMAND kMediaSource[] = {
    PJL("@PJL SET MEDIASOURCE=AUTOMATIC\r\n"), PJL(""),  // the bypass tray: no line
    PJL("@PJL SET MEDIASOURCE=MANUALFEED\r\n"), PJL("@PJL SET MEDIASOURCE=TRAY1\r\n"),
    PJL("@PJL SET MEDIASOURCE=TRAY2\r\n"),      PJL("@PJL SET MEDIASOURCE=TRAY3\r\n"),
    PJL("@PJL SET MEDIASOURCE=TRAY4\r\n"),      PJL("@PJL SET MEDIASOURCE=LCC\r\n")};
// Entries are picked by media type, so their order is fixed; the last one, 12, sends nothing.
// Types 10 and 11 are parameters because the plain paper types handle them through
// kEnvelopeOrPostCard and fall back to NONE here, while the interleave type has no such condition
// and names ENVELOPE and POSTCARD directly.
#define PAPERTYPES(prefix, t10, t11)                                                                       \
  {PJL(prefix "NONE\r\n"),         PJL(prefix "PLAIN\r\n"),   PJL(prefix "LETTERHEAD\r\n"),                \
   PJL(prefix "PREPRINT\r\n"),     PJL(prefix "PREPUNCH\r\n"), PJL(prefix "RECYCLE\r\n"),                 \
   PJL(prefix "COLOR\r\n"),        PJL(prefix "LABEL\r\n"),   PJL(prefix "BOND\r\n"),                     \
   PJL(prefix "TRANSPARENCY\r\n"), PJL(prefix t10 "\r\n"),    PJL(prefix t11 "\r\n"),                     \
   PJL("")}
const COMMAND kPaperType[] = PAPERTYPES("@PJL SET PAPERTYPE=", "NONE", "NONE");
const COMMAND kFirstPaperType[] = PAPERTYPES("@PJL SET FIRSTPAPERTYPE=", "NONE", "NONE");
const COMMAND kInterleaveType[] = PAPERTYPES("@PJL SET INTERLEAVETYPE=", "ENVELOPE", "POSTCARD");
const COMMAND kDuplex[] = {PJL("@PJL SET DUPLEX=OFF\r\n"), PJL("@PJL SET DUPLEX=ON\r\n"),
                           PJL("@PJL SET DUPLEX=ON\r\n"), PJL("@PJL SET DUPLEX=OFF\r\n")};
const COMMAND kBinding[] = {PJL("@PJL SET BINDING=SHORTEDGE\r\n"), PJL("@PJL SET BINDING=RIGHTEDGE\r\n"),
                            PJL("@PJL SET BINDING=LONGEDGE\r\n")};
// It differs from kBinding only at index 2, where a portrait pamphlet gets SHORTEDGE instead of
// LONGEDGE.
const COMMAND kBindingPortraitPamphlet[] = {PJL("@PJL SET BINDING=SHORTEDGE\r\n"),
                                            PJL("@PJL SET BINDING=RIGHTEDGE\r\n"),
                                            PJL("@PJL SET BINDING=SHORTEDGE\r\n")};
const COMMAND kSuspend[] = {PJL("@PJL SET SUSPEND=OFF\r\n"), PJL("@PJL SET SUSPEND=HOLD\r\n"),
                            PJL("@PJL SET SUSPEND=CONFIDENTIAL\r\n"), PJL("@PJL SET SUSPEND=SAMPLE\r\n")};
const COMMAND kNotifyJobEnd[] = {PJL("@PJL SET NOTIFYJOBEND=OFF\r\n"), PJL("@PJL SET NOTIFYJOBEND=ON\r\n"), PJL("")};
// There is no entry for OFF: dInterleave sends kInterleaveOff by itself when inserts are not
// wanted, and index 0 here already means ON.
const COMMAND kInterleave[] = {PJL("@PJL SET INTERLEAVE=ON\r\n"), PJL("@PJL SET INTERLEAVE=BLANK\r\n")};
const COMMAND kFirstPaperDuplex[] = {PJL("@PJL SET FIRSTPAPERDUPLEX=OFF\r\n"), PJL("@PJL SET FIRSTPAPERDUPLEX=ON\r\n")};
const COMMAND kRet[] = {PJL("@PJL SET RET=OFF\r\n"), PJL("@PJL SET RET=ON\r\n")};
const COMMAND kPunch[] = {PJL("@PJL SET PUNCH=OFF\r\n"), PJL("@PJL SET PUNCH=ON\r\n")};
const COMMAND kEconomode[] = {PJL("@PJL SET ECONOMODE=OFF\r\n"), PJL("@PJL SET ECONOMODE=ON\r\n")};
const COMMAND kReverseImage[] = {PJL("@PJL SET REVERSEIMAGE=OFF\r\n"), PJL("@PJL SET REVERSEIMAGE=ON\r\n")};
// Resolution index 0 means 600 and 1 means 300. The same order is kept in kUnitOfMeasure,
// kHpglResolution and kOverlayDpi and is assumed by kResolution600, so a new resolution has to be
// added to them together.
const COMMAND kPjlResolution[] = {PJL("@PJL SET RESOLUTION=600\r\n"), PJL("@PJL SET RESOLUTION=300\r\n")};
const COMMAND kPjlOrientation[] = {PJL("@PJL SET ORIENTATION=PORTRAIT\r\n"), PJL("@PJL SET ORIENTATION=LANDSCAPE\r\n")};
const COMMAND kMarginShift[] = {PJL("@PJL SET MARGINSHIFT=0\r\n"), PJL("@PJL SET MARGINSHIFT=240\r\n"),
                                PJL("@PJL SET MARGINSHIFT=472\r\n"), PJL("@PJL SET MARGINSHIFT=708\r\n")};
// The positions are the iPaperSize values that the conditions above test by number. Size 17 picks
// "&l71A" and is the one kPostCard looks for; size 19 picks "&l101A" and is the one
// kCustomLandscape looks for. Inserting an entry in the middle would shift the meaning of those
// conditions.
const COMMAND kPclPaperSize[] = {
    PCL("&l27A"), PCL("&l26A"), PCL("&l25A"),  PCL("&l46A"),  PCL("&l45A"), PCL("&l6A"),  PCL("&l2A"),
    PCL("&l3A"),  PCL("&l1A"),  PCL("&l5A"),   PCL("&l23A"),  PCL("&l119A"), PCL("&l118A"), PCL("&l90A"),
    PCL("&l91A"), PCL("&l81A"), PCL("&l80A"),  PCL("&l71A"),  PCL("&l100A"), PCL("&l101A")};
const COMMAND kPclPaperSource[] = {PCL("&l7H"), PCL("&l8H"), PCL("&l2H"), PCL("&l1H"),
                                   PCL("&l4H"), PCL("&l5H"), PCL("&l20H"), PCL("&l22H")};
const COMMAND kUnitOfMeasure[] = {PCL("&u600D"), PCL("&u300D")};
// A lower-case letter ends one parameter and keeps the PCL sequence open, so this is orientation,
// then 6 lines per inch, then a top margin of 1 line. The line spacing precedes the margin because
// the margin is counted in lines.
const COMMAND kPaperOrientation[] = {PCL("&l0o6d1E"), PCL("&l1o6d1E")};
// It sets the top margin again right after kPaperOrientation: flag 0 leaves 1 line, flag 1 brings
// it down to 0. It therefore has to be sent after the orientation, whose own "1E" would otherwise
// win.
const COMMAND kEdgeToEdge[] = {PCL("&l1E"), PCL("&l0E")};
// Quality is a step relative to the resolution, so there is one table for each: quality 1 means
// 300 at 600 dpi but 150 at 300 dpi.
const COMMAND kGraphicsResolution600[] = {PCL("*t600R"), PCL("*t300R"), PCL("*t150R")};
const COMMAND kGraphicsResolution300[] = {PCL("*t300R"), PCL("*t150R"), PCL("*t75R")};
// Scaling type 2 gives plotter units per user unit. A plotter unit is 1/1016 inch, so one dot is
// 1016 / 600 = 1.693333 units, or 1016 / 300 = 3.386667. The minus sign makes y grow downwards,
// and IR puts P1 at 0 and 100 percent of the picture frame, its upper left corner, so HP-GL/2
// coordinates are dots counted from there.
const COMMAND kHpglResolution[] = {HPGL("SC0,1.693333,0,-1.693333,2IR0,100,0,100;"),
                                   HPGL("SC0,3.386667,0,-3.386667,2IR0,100,0,100;")};
const COMMAND kOverlayDpi[] = {HPGL("600"), HPGL("300")};

// The name is built by pasting, and INDEXED pastes the same suffix, so a command array has to be
// listed here before an INDEXED node can use it.
#define TABLE(name) const COMMANDTABLE name##Table = {name, Count(name)}
TABLE(kOutTray);
TABLE(kMediaSource);
TABLE(kPaperType);
TABLE(kFirstPaperType);
TABLE(kInterleaveType);
TABLE(kDuplex);
TABLE(kBinding);
TABLE(kBindingPortraitPamphlet);
TABLE(kSuspend);
TABLE(kNotifyJobEnd);
TABLE(kInterleave);
TABLE(kFirstPaperDuplex);
TABLE(kRet);
TABLE(kPunch);
TABLE(kEconomode);
TABLE(kReverseImage);
TABLE(kPjlResolution);
TABLE(kPjlOrientation);
TABLE(kMarginShift);
TABLE(kPclPaperSize);
TABLE(kPclPaperSource);
TABLE(kUnitOfMeasure);
TABLE(kPaperOrientation);
TABLE(kEdgeToEdge);
TABLE(kGraphicsResolution600);
TABLE(kGraphicsResolution300);
TABLE(kHpglResolution);
TABLE(kOverlayDpi);

// ---- literals ------------------------------------------------------------------------------
const COMMAND kUel = PJL("\x1b%-12345X");
const COMMAND kComment = PJL("@PJL COMMENT Version Description lives here\r\n");
const COMMAND kJobName = PJL("@PJL JOB NAME=\"");
const COMMAND kEojName = PJL("@PJL EOJ NAME=\"");
const COMMAND kQuoteEnd = PJL("\"\r\n");
const COMMAND kPcName = PJL("@PJL SET PCNAME=\"");
const COMMAND kDriverName = PJL("@PJL SET DRIVERNAME=\"");
const COMMAND kJobNameSet = PJL("@PJL SET JOBNAME=\"");
const COMMAND kUserName = PJL("@PJL SET USERNAME=\"");
const COMMAND kIpAddress = PJL("@PJL SET IPADDRESS=\"");
const COMMAND kNotifyOff = PJL("@PJL SET NOTIFYJOBEND=OFF\r\n");
const COMMAND kAccount = PJL("@PJL SET ACCOUNTNUMBER=\"");
const COMMAND kSuspendKey = PJL("@PJL SET SUSPENDKEY=\"");
const COMMAND kDuplexOn = PJL("@PJL SET DUPLEX=ON\r\n");
const COMMAND kBookletOn = PJL("@PJL SET JOBBOOKLET=ON\r\n");
const COMMAND kBookletOff = PJL("@PJL SET JOBBOOKLET=OFF\r\n");
const COMMAND kPaperTypePostCard = PJL("@PJL SET PAPERTYPE=POSTCARD\r\n");
const COMMAND kPaperTypeEnvelope = PJL("@PJL SET PAPERTYPE=ENVELOPE\r\n");
const COMMAND kInterleaveOff = PJL("@PJL SET INTERLEAVE=OFF\r\n");
const COMMAND kFirstPostCard = PJL("@PJL SET FIRSTPAPERTYPE=POSTCARD\r\n");
const COMMAND kFirstEnvelope = PJL("@PJL SET FIRSTPAPERTYPE=ENVELOPE\r\n");
// The line is left open on purpose. The staple value that follows supplies the rest and the CR LF,
// so nothing may be sent between the two.
const COMMAND kJobStaple = PJL("@PJL SET JOBSTAPLE=");
const COMMAND kStapleNone = PJL("STAPLENON\r\n");
const COMMAND kStapleLeft = PJL("STAPLELEFT\r\n");
const COMMAND kSaddle = PJL("SADDLE\r\n");
const COMMAND kStapleBoth = PJL("STAPLEBOTH\r\n");
const COMMAND kReset = PCL("E");
// It has no bytes and carries only its language tag, so sending it adds no text to the output.
const COMMAND kPclEmpty = CMD(CMD_LANG_PCL, "");
// IN comes first because it resets the HP-GL/2 state, user scaling included, and would undo
// whatever stood before it. The UL commands redefine line types 1 to 4, with the dash and gap
// shares of each adding up to 100, for example 40 + 25 + 10 + 25 for type 3.
const COMMAND kHpglInit = HPGL(
    "INWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5UL3,40,25,10,25UL4,35,15,10,15,10,15LT0,"
    "10,1LTLA1,4,2,1SP1TD1LO21TR0CF2");
// The start, the number and the end are three sends that form one escape sequence: 3 copies become
// ESC "&l3X". Anything sent in between would break the sequence.
const COMMAND kCopiesStart = PCL("&l");
const COMMAND kCopiesEnd = CMD(CMD_LANG_PCL, "X");
const COMMAND kNumberPcl = CMD(CMD_LANG_PCL, "");
const COMMAND kShiftStart = PCL("&l");
const COMMAND kShiftEnd = CMD(CMD_LANG_PCL, "U");
const COMMAND kNoShift = PCL("&l0U");
// Parameters without a number count as 0 in PCL, so this is pattern transparency 1 (opaque),
// source transparency 0 (transparent) and pattern 0 (solid black).
const COMMAND kFirstPageRaster = PCL("*v1onT");
// Escape templates are written without the escape byte, and the number goes in before the last
// letter: macro 5 is selected with ESC "&f5Y". The PCL macro must not be used for them, because it
// would add the escape byte to the template.
const COMMAND kOverlaySelect = CMD(CMD_LANG_PCL, "&fY");  // escape template
// Control 3 calls the macro, and the printer restores its modified print environment afterwards,
// so settings changed inside the overlay do not carry over to the page printed over it.
const COMMAND kOverlayRun = PCL("&f3X");
const COMMAND kOverlayDelete = PCL("&f8X");
const COMMAND kOverlayStart = PCL("&f0X");
const COMMAND kOverlayStop = PCL("&f1X");
const COMMAND kOverlayPermanent = PCL("&f10X");
const COMMAND kOverlayTemporary = PCL("&f9X");
const COMMAND kOverlayDeleteAll = PCL("&f6X");
const COMMAND kFormFeed = CMD(CMD_LANG_PCL, "\x0c");
const COMMAND kCommentStart = HPGL("CO\"");
const COMMAND kCommentDpi = HPGL(" (");
const COMMAND kCommentEnd = HPGL(" dpi)\"");
const COMMAND kHpglText = HPGL("");
const COMMAND kPictureFrame = CMD(CMD_LANG_PCL, "");

// ---- node helpers ----------------------------------------------------------------------------
constexpr ACTION Send(const COMMAND &c) { return {ACT_SEND, &c}; }
// These helpers keep the address of what they are given, so the argument has to be an object that
// lives as long as the scripts, such as the namespace-scope constants here, and not a temporary.
constexpr ACTION Call(const ACTION *list) { return {ACT_CALL, list}; }
// An ACTDEP holds the condition, the list for true and the list for false, in that order. Where
// one side has nothing to do it points to kNothing, so both pointers are filled.
constexpr ACTION If(const ACTDEP &d) { return {ACT_IF, &d}; }
// Return closes a list entered through Call or If, so that the calling list goes on; End closes a
// top-level script.
constexpr ACTION Return() { return {ACT_RETURN, nullptr}; }
constexpr ACTION End() { return {ACT_END, nullptr}; }

#define DOC(field) ACT_AREA_RECORD, static_cast<LONG>(offsetof(CDEVMODE, field))
// The field's value picks the table entry, counting from 0. The table and the field are tied
// together only here, so a change to the order of a table has to follow the values of this field.
#define INDEXED(name, table, field) const ACTCMD name = {&table##Table, DOC(field), 0}
// The field's size in bytes goes along with its offset, so the length limit follows the
// declaration in CDEVMODE when that changes.
#define TEXT(name, field) \
  const ACTCMD name = {&kPjlText, DOC(field), static_cast<LONG>(sizeof(CDEVMODE::field))}

const COMMAND kPjlText = PJL("");

INDEXED(aOutTray, kOutTray, iPaperOutput);
INDEXED(aMediaSource, kMediaSource, iPaperSource);
INDEXED(aPaperType, kPaperType, iMediaType);
INDEXED(aFirstPaperType, kFirstPaperType, iDiffFirstPaperType);
INDEXED(aInterleaveType, kInterleaveType, iInterleaveType);
INDEXED(aDuplex, kDuplex, iDuplex);
INDEXED(aBinding, kBinding, iBindingEdge);
INDEXED(aBindingPamphlet, kBindingPortraitPamphlet, iBindingEdge);
INDEXED(aSuspend, kSuspend, iRetentionList);
INDEXED(aNotifyJobEnd, kNotifyJobEnd, iJobEndNotify);
INDEXED(aInterleave, kInterleave, iInterRadioList);
INDEXED(aFirstPaperDuplex, kFirstPaperDuplex, fDiffFirstDuplex);
INDEXED(aRet, kRet, iETech);
INDEXED(aPunch, kPunch, iPunch);
INDEXED(aEconomode, kEconomode, iEconomode);
INDEXED(aReverseImage, kReverseImage, fRotate180);
INDEXED(aPjlResolution, kPjlResolution, iResolution);
INDEXED(aPjlOrientation, kPjlOrientation, iOrientation);
INDEXED(aMarginShift, kMarginShift, iMarginShift);
INDEXED(aPclPaperSize, kPclPaperSize, iPaperSize);
INDEXED(aPclPaperSource, kPclPaperSource, iPaperSource);
INDEXED(aUnitOfMeasure, kUnitOfMeasure, iResolution);
INDEXED(aPaperOrientation, kPaperOrientation, iOrientation);
INDEXED(aEdgeToEdge, kEdgeToEdge, fEdge2Edge);
INDEXED(aGraphicsResolution600, kGraphicsResolution600, iGraphicsQuality);
INDEXED(aGraphicsResolution300, kGraphicsResolution300, iGraphicsQuality);
INDEXED(aHpglResolution, kHpglResolution, iResolution);
INDEXED(aOverlayDpi, kOverlayDpi, iResolution);

TEXT(aPcName, szPCName);
TEXT(aDriverName, szDriverName);
TEXT(aJobName, szJobName);
TEXT(aUserName, szUserName);
TEXT(aIpAddress, szIPAddress);
TEXT(aAccount, szAccountNumber);
TEXT(aPin, szPinNumber);
// Unlike the other texts this one is sent without an opening command or closing quote around it.
// The flag is combined with the size in one number, so the size has to stay clear of the flag's
// bit.
const ACTCMD aSpoolTime = {&kPjlText, DOC(szStartTime),
                           static_cast<LONG>(sizeof(CDEVMODE::szStartTime)) | ACT_TEXT_PJL_LINE};
// The document name comes from the device's data, not from the settings record, hence the other
// area and no size. aDocNameHpgl reads the same name for use inside an HP-GL/2 comment.
const ACTCMD aDocName = {&kPjlText, ACT_AREA_PDEV, ACT_PDEV_DOCNAME, 0};
const ACTCMD aDocNameHpgl = {&kHpglText, ACT_AREA_PDEV, ACT_PDEV_DOCNAME, 0};
const ACTCMD aCopies = {&kNumberPcl, DOC(iCopies), 0};
const ACTCMD aShift = {&kNumberPcl, DOC(iCPshift), 0};
const ACTCMD aOverlaySelect = {&kOverlaySelect, DOC(iMacroID), 0};
// Offset 0 points at the start of the settings record instead of at one field.
const ACTCMD aFrame = {&kPictureFrame, ACT_AREA_RECORD, 0, 0};

constexpr ACTION SendIndexed(const ACTCMD &a) { return {ACT_SEND_INDEXED, &a}; }
constexpr ACTION SendText(const ACTCMD &a) { return {ACT_SEND_TEXT, &a}; }
constexpr ACTION SendNumber(const ACTCMD &a) { return {ACT_SEND_NUMBER, &a}; }

const ACTION kNothing[] = {Return()};

// ---- the job header ----------------------------------------------------------------------
const ACTION lPcName[] = {Send(kPcName), SendText(aPcName), Send(kQuoteEnd), Return()};
const ACTDEP dPcName = {kAddressOn.data(), lPcName, kNothing};
const ACTION lIpAddress[] = {Send(kIpAddress), SendText(aIpAddress), Send(kQuoteEnd), Return()};
const ACTDEP dIpAddress = {kAddressOne.data(), lIpAddress, kNothing};
const ACTION lNotifyOff[] = {Send(kNotifyOff), Return()};
const ACTION lNotifyBySetting[] = {SendIndexed(aNotifyJobEnd), Return()};
// iIPAddressEnable steers three parts of the header. At 0 neither PCNAME nor IPADDRESS is sent and
// notification is forced off, whatever iJobEndNotify says. At 1 both are sent, and at any other
// value only PCNAME; in these cases iJobEndNotify decides.
const ACTDEP dNotify = {kAddressOff.data(), lNotifyOff, lNotifyBySetting};
const ACTION lAccount[] = {Send(kAccount), SendText(aAccount), Send(kQuoteEnd), Return()};
const ACTDEP dAccount = {kAccountSet.data(), lAccount, kNothing};
const ACTION lPin[] = {Send(kSuspendKey), SendText(aPin), Send(kQuoteEnd), Return()};
const ACTDEP dPin = {kPinSet.data(), lPin, kNothing};
const ACTION lDuplexOn[] = {Send(kDuplexOn), Return()};
const ACTION lDuplexBySetting[] = {SendIndexed(aDuplex), Return()};
// A booklet needs both sides of the sheet, so it overrides the setting: iJFOption 2 with paper
// size 1 sends DUPLEX=ON even when iDuplex is 0. dBooklet tests the same condition, which keeps
// the two lines in agreement.
const ACTDEP dDuplex = {kBookletPaper.data(), lDuplexOn, lDuplexBySetting};
const ACTION lBookletOn[] = {Send(kBookletOn), Return()};
const ACTION lBookletOff[] = {Send(kBookletOff), Return()};
const ACTDEP dBooklet = {kBookletPaper.data(), lBookletOn, lBookletOff};
const ACTION lBindingPamphlet[] = {SendIndexed(aBindingPamphlet), Return()};
const ACTDEP dPortraitPamphlet = {kPortrait.data(), lBindingPamphlet, kNothing};
const ACTION lPamphletBinding[] = {If(dPortraitPamphlet), Return()};
const ACTION lBinding[] = {SendIndexed(aBinding), Return()};
// A landscape pamphlet sends no BINDING line at all, because dPortraitPamphlet then ends in
// kNothing. With iBindingEdge 2 a portrait pamphlet sends SHORTEDGE and an ordinary job LONGEDGE.
const ACTDEP dBinding = {kPamphlet.data(), lPamphletBinding, lBinding};
const ACTION lPostCard[] = {Send(kPaperTypePostCard), Return()};
const ACTION lEnvelope[] = {Send(kPaperTypeEnvelope), Return()};
const ACTDEP dPostCard = {kPostCard.data(), lPostCard, lEnvelope};
const ACTION lSpecialPaper[] = {If(dPostCard), Return()};
const ACTION lPaperType[] = {SendIndexed(aPaperType), Return()};
const ACTDEP dPaperType = {kEnvelopeOrPostCard.data(), lSpecialPaper, lPaperType};
const ACTION lInterleaveOff[] = {Send(kInterleaveOff), Return()};
const ACTION lInterleave[] = {SendIndexed(aInterleave), SendIndexed(aInterleaveType), Return()};
const ACTDEP dInterleave = {kNoInserts.data(), lInterleaveOff, lInterleave};
const ACTION lFirstDuplex[] = {SendIndexed(aFirstPaperDuplex), Return()};
const ACTDEP dFirstDuplex = {kIsDuplex.data(), lFirstDuplex, kNothing};
const ACTION lFirstPostCard[] = {Send(kFirstPostCard), Return()};
const ACTION lFirstEnvelope[] = {Send(kFirstEnvelope), Return()};
const ACTDEP dFirstPostCard = {kPostCard.data(), lFirstPostCard, lFirstEnvelope};
const ACTION lFirstSpecial[] = {If(dFirstPostCard), Return()};
const ACTION lFirstType[] = {SendIndexed(aFirstPaperType), Return()};
// Envelope and postcard jobs override iDiffFirstPaperType with the same test as the main paper
// type, so the first sheet is then declared as the same special paper.
const ACTDEP dFirstType = {kEnvelopeOrPostCard.data(), lFirstSpecial, lFirstType};
// The first sheet's duplex line is sent only when the job has a duplex setting; its paper type is
// sent in either case.
const ACTION lDiffFirst[] = {If(dFirstDuplex), If(dFirstType), Return()};
const ACTDEP dDiffFirst = {kDiffFirst.data(), lDiffFirst, kNothing};
const ACTION lStapleNone[] = {Send(kStapleNone), Return()};
const ACTION lStapleLeft[] = {Send(kStapleLeft), Return()};
const ACTION lSaddle[] = {Send(kSaddle), Return()};
const ACTION lStapleBoth[] = {Send(kStapleBoth), Return()};
const ACTDEP dSaddle = {kPamphlet.data(), lSaddle, lStapleBoth};
const ACTION lStapleOther[] = {If(dSaddle), Return()};
const ACTDEP dStapleLeft = {kIsStapleLeft.data(), lStapleLeft, lStapleOther};
const ACTION lStapleSome[] = {If(dStapleLeft), Return()};
// Each branch must end in a value with CR LF, since "JOBSTAPLE=" has already gone out. Staple 0
// and 1 have their own words; a value such as 2 gives SADDLE for a pamphlet and STAPLEBOTH
// otherwise.
const ACTDEP dStaple = {kIsStapleNone.data(), lStapleNone, lStapleSome};

// The JOB line has to precede the SET lines, because it puts the PJL environment back to the user
// defaults and would discard settings made earlier. The printer reset comes last: it is PCL, so a
// PJL line after it would no longer be read as PJL. The document name goes into JOB NAME, while
// JOBNAME takes its text from the settings.
const ACTION ActStartDoc[] = {
    Send(kUel),
    Send(kComment),
    Send(kJobName), SendText(aDocName), Send(kQuoteEnd),
    If(dPcName),
    Send(kDriverName), SendText(aDriverName), Send(kQuoteEnd),
    Send(kJobNameSet), SendText(aJobName), Send(kQuoteEnd),
    SendText(aSpoolTime),
    Send(kUserName), SendText(aUserName), Send(kQuoteEnd),
    If(dIpAddress),
    If(dNotify),
    If(dAccount),
    SendIndexed(aSuspend),
    If(dPin),
    SendIndexed(aOutTray),
    SendIndexed(aMediaSource),
    If(dDuplex),
    If(dBooklet),
    If(dBinding),
    SendIndexed(aPjlOrientation),
    SendIndexed(aMarginShift),
    If(dPaperType),
    If(dInterleave),
    If(dDiffFirst),
    SendIndexed(aRet),
    Send(kJobStaple), If(dStaple),
    SendIndexed(aPunch),
    SendIndexed(aEconomode),
    SendIndexed(aPjlResolution),
    SendIndexed(aReverseImage),
    Send(kReset),
    Return(),
};

// The name comes through the same node as in the header, so the JOB and EOJ lines match as long as
// the device keeps its document name during the job.
const ACTION ActEndDoc[] = {Send(kEojName), SendText(aDocName), Send(kQuoteEnd), Send(kUel), Return()};

// ---- overlays ------------------------------------------------------------------------------
#define MACRO_NAME ACT_AREA_RECORD, static_cast<LONG>(offsetof(CDEVMODE, szMacro))
constexpr LONG kMacroUnits = static_cast<LONG>(sizeof(CDEVMODE::szMacro) / sizeof(WCHAR));
const ACTSPOOL sSetMacroFile = {SPOOLKIND_SETFILE, MACRO_NAME, 0, nullptr, kMacroUnits};
// The offset of -1 stands in place of a field, so this names no file, where sSetMacroFile names
// the one in szMacro.
const ACTSPOOL sClearFile = {SPOOLKIND_SETFILE, ACT_AREA_RECORD, -1, 0, nullptr, 0};
const ACTSPOOL sDirectLevel0 = {SPOOLKIND_DIRECTLEVEL, 0, 0, 0, nullptr, 0};
const ACTSPOOL sEndCaptureLevel0 = {SPOOLKIND_ENDCAPTURELEVEL, 0, 0, 0, nullptr, 0};
const ACTSPOOL sStartCaptureLevel0 = {SPOOLKIND_STARTCAPTURELEVEL, 0, 0, 0, nullptr, 0};
const ACTSPOOL sReplayLevel0 = {SPOOLKIND_REPLAYLEVEL, 0, 0, 0, nullptr, 0};
const ACTSPOOL sStartCapture = {SPOOLKIND_STARTCAPTURE, 0, 0, 0, nullptr, 0};
const ACTSPOOL sEndCapture = {SPOOLKIND_ENDCAPTURE, 0, 0, 0, nullptr, 0};
const ACTSPOOL sCopyMacro = {SPOOLKIND_COPYFILE, MACRO_NAME, 0, nullptr, kMacroUnits};
constexpr ACTION Spool(const ACTSPOOL &s) { return {ACT_SPOOL_RECORD, &s}; }

// The file is named before capturing starts, and the comment is sent after the start so that it
// belongs to what is captured. For a document called Form at resolution index 0 it reads CO"Form
// (600 dpi)", which records the resolution the overlay was made for.
const ACTION lCreateFirst[] = {
    Spool(sSetMacroFile), Spool(sDirectLevel0), Spool(sEndCaptureLevel0), Spool(sStartCaptureLevel0),
    Spool(sReplayLevel0), Spool(sStartCapture),
    Send(kCommentStart), SendText(aDocNameHpgl), Send(kCommentDpi), SendIndexed(aOverlayDpi), Send(kCommentEnd),
    Return()};
// Pages after the first start a capture with no file named, so they are kept apart from the
// overlay made from page one.
const ACTION lCreateLater[] = {Spool(sClearFile), Spool(sStartCapture), Return()};
const ACTDEP dCreateFirst = {kCreateFirstPage.data(), lCreateFirst, kNothing};

const ACTION lMode2[] = {{ACT_SEND_ESCAPE, &aOverlaySelect}, Send(kOverlayDelete), Return()};
// The id must be selected first, because the start, stop and permanent commands act on the current
// macro id. The file's contents are copied between start and stop, which makes them the macro's
// definition, and the file is named just before the copy.
const ACTION lMode3[] = {{ACT_SEND_ESCAPE, &aOverlaySelect}, Send(kOverlayStart), Spool(sSetMacroFile),
                         Spool(sCopyMacro), Send(kOverlayStop), Send(kOverlayPermanent), Return()};
// Deleting acts on the whole set of macros, so no id is selected first, unlike mode 2, which
// deletes the one in iMacroID.
const ACTION lMode4[] = {Send(kOverlayDeleteAll), Return()};
// This is the mode 3 download with a temporary macro at the end instead of a permanent one, so a
// later printer reset removes it.
const ACTION lTemporaryDownload[] = {{ACT_SEND_ESCAPE, &aOverlaySelect}, Send(kOverlayStart), Spool(sSetMacroFile),
                                     Spool(sCopyMacro), Send(kOverlayStop), Send(kOverlayTemporary), Return()};
constexpr auto kCreateLaterPage = DepProgram(FD(iMacroMode) == 1 && !FirstPage());
const ACTDEP dCreateLaterPage = {kCreateLaterPage.data(), lCreateLater, kNothing};
const ACTDEP dMode2 = {kOverlayMode2.data(), lMode2, kNothing};
const ACTDEP dMode3 = {kOverlayMode3.data(), lMode3, kNothing};
const ACTDEP dMode4 = {kOverlayMode4.data(), lMode4, kNothing};
// The conditions exclude one another: they test different values of iMacroMode, and the two for
// mode 1 split on the page count. At most one list runs for a page, so their order does not
// matter.
const ACTION ActMacroStartPage[] = {If(dCreateFirst), If(dCreateLaterPage), If(dMode2), If(dMode3), If(dMode4),
                                    Return()};

// ---- the page set-up ---------------------------------------------------------------------
const ACTION lUnitOfMeasure[] = {SendIndexed(aUnitOfMeasure), Return()};
const ACTDEP dUnitOfMeasure = {kResolutionChanged.data(), lUnitOfMeasure, kNothing};
const ACTION lHpglInit[] = {Send(kHpglInit), Return()};
const ACTDEP dHpglInit = {kFirstPage.data(), lHpglInit, kNothing};
const ACTION lCopies[] = {Send(kCopiesStart), SendNumber(aCopies), Send(kCopiesEnd), Return()};
const ACTDEP dCopies = {kCopiesChanged.data(), lCopies, kNothing};
const ACTION lSource[] = {SendIndexed(aPclPaperSource), Return()};
const ACTDEP dSource = {kSourceChanged.data(), lSource, kNothing};
const ACTION lPaperSize[] = {SendIndexed(aPclPaperSize), Return()};
const ACTDEP dPaperSize = {kPaperChanged.data(), lPaperSize, kNothing};
// Orientation and margin are sent even if only the size changed, because selecting a page size
// puts the margins back to their defaults. For the same reason the size has to come first.
const ACTION lPaper[] = {If(dPaperSize), SendIndexed(aPaperOrientation), SendIndexed(aEdgeToEdge), Return()};
const ACTDEP dPaper = {kPaperOrOrientationChanged.data(), lPaper, kNothing};
const ACTION lGraphics600[] = {SendIndexed(aGraphicsResolution600), Return()};
const ACTION lGraphics300[] = {SendIndexed(aGraphicsResolution300), Return()};
// The resolution picks the table and the quality picks the entry, so a change of either one has to
// send the command again, which is what kResolutionOrQualityChanged covers.
const ACTDEP dGraphicsBy = {kResolution600.data(), lGraphics600, lGraphics300};
const ACTION lGraphics[] = {If(dGraphicsBy), Return()};
const ACTDEP dGraphics = {kResolutionOrQualityChanged.data(), lGraphics, kNothing};
const ACTION lFirstRaster[] = {Send(kFirstPageRaster), Return()};
const ACTDEP dFirstRaster = {kFirstPage.data(), lFirstRaster, kNothing};
const ACTION lShift[] = {Send(kShiftStart), SendNumber(aShift), Send(kShiftEnd), Return()};
const ACTION lNoShift[] = {Send(kNoShift), Return()};
// This step has no changed test, so one of the two commands goes out for each page set up. The
// explicit 0 cancels a shift left by an earlier custom landscape page.
const ACTDEP dShift = {kCustomLandscape.data(), lShift, lNoShift};
const ACTION lFrame[] = {{ACT_PICTURE_FRAME, &aFrame}, Return()};
const ACTDEP dFrame = {kPaperOrOrientationChanged.data(), lFrame, kNothing};
const ACTION lScaling[] = {SendIndexed(aHpglResolution), Return()};
// Paper and orientation are among the triggers because the scaling point is a percentage of the
// picture frame, which dFrame sets again on the same two changes. Resolution is there because it
// alters the factor.
const ACTDEP dScaling = {kScalingChanged.data(), lScaling, kNothing};

// Order matters within the list: dHpglInit must precede dScaling, since its IN switches user
// scaling off, and dFrame must precede dScaling, which is measured from the frame. On a later page
// of unshifted paper where only the copies went from 1 to 2, the list sends ESC "&l2X" and ESC
// "&l0U" and nothing else.
const ACTION ActStartPage[] = {If(dUnitOfMeasure), If(dHpglInit), If(dCopies), If(dSource), If(dPaper),
                               If(dGraphics), If(dFirstRaster), If(dShift), If(dFrame), If(dScaling), Return()};

// ---- top-level scripts -----------------------------------------------------------------------
const ACTION lJobHeader[] = {Call(ActStartDoc), Return()};
const ACTDEP dJobHeader = {kNotCreatingOverlay.data(), lJobHeader, kNothing};
const ACTDEP dTemporaryDownload = {kTemporaryDownload.data(), lTemporaryDownload, kNothing};
const ACTION lOnlyPcl[] = {Send(kPclEmpty), Return()};
const ACTION lTrailer[] = {Call(ActEndDoc), Return()};
// While an overlay is being created no job header was sent, so there is no job to close and only
// the empty PCL command is used. The other modes get the EOJ line.
const ACTDEP dJobEnd = {kCreatingOverlay.data(), lOnlyPcl, lTrailer};
// It mirrors dJobHeader: an aborted job is closed with the trailer exactly in those modes in which
// a header was sent.
const ACTDEP dAbort = {kNotCreatingOverlay.data(), lTrailer, kNothing};
const ACTION lPageSetUp[] = {Call(ActStartPage), Return()};
const ACTION lOverlayPage[] = {Call(ActMacroStartPage), Return()};
// Any iMacroMode other than 0 goes to the overlay lists, so the page set-up is not sent in those
// modes, creation included.
const ACTDEP dPageKind = {kOrdinaryJob.data(), lPageSetUp, lOverlayPage};
const ACTION lRunOverlay[] = {{ACT_SEND_ESCAPE, &aOverlaySelect}, Send(kOverlayRun), Return()};
const ACTDEP dRunOverlay = {kIsOverlayRun.data(), lRunOverlay, kNothing};
const ACTION lFormFeed[] = {Send(kFormFeed), Return()};
const ACTION lEndCapture[] = {Spool(sEndCapture), Return()};
// The choice is the same as in dPageKind, which keeps the start and end of a page in step:
// ordinary pages are ejected with a form feed, while in overlay modes none is sent.
const ACTDEP dPageEnd = {kOrdinaryJob.data(), lFormFeed, lEndCapture};

// ---- font-download jobs -------------------------------------------------------------------
// A font-download job installs one font permanently in the printer. Its scripts frame what the
// PCL core writes itself (the font header's and each character's descriptor and data) with the
// commands a PCL 5e printer takes for a permanent download:
//   0 job start:       the ordinary PJL job header (ending in the printer reset), so the job is
//                      named and accounted like any other;
//   1 header start:    "\e*c<id>D" assigns the font id, "\e)s<size>W" announces the header;
//   2 header end:      "\e*c5F" makes the font permanent in the printer's memory, the one
//                      destination these printers have for fonts, so every iSoftFontDest value
//                      means it (a permanent font survives the resets of later jobs);
//   3 character start: "\e*c<code>E" names the character, "\e(s<size>W" announces its data;
//   4 character end:   nothing: the data carry their own size;
//   5 page end:        the PJL job trailer, the job has its one page only;
//   6 delete:          "\e*c<id>D" selects the font, "\e*c2F" deletes it.
#define SS(field) ACT_AREA_RUN_TIME, static_cast<LONG>(offsetof(CDEVMODE_SS, field))
// In these templates the number goes in before the last letter, so "*cD" with font id 12 becomes
// ESC "*c12D".
const COMMAND kFontIdEscape = CMD(CMD_LANG_PCL, "*cD");
const COMMAND kHeaderSizeEscape = CMD(CMD_LANG_PCL, ")sW");
const COMMAND kCharCodeEscape = CMD(CMD_LANG_PCL, "*cE");
const COMMAND kCharSizeEscape = CMD(CMD_LANG_PCL, "(sW");
const COMMAND kFontDelete = PCL("*c2F");
const COMMAND kMakePermanent = PCL("*c5F");
const ACTCMD aSoftFontId = {&kFontIdEscape, SS(iSoftFontID), 0};
const ACTCMD aHeaderSize = {&kHeaderSizeEscape, SS(iSoftFontSize), 0};
const ACTCMD aCharCode = {&kCharCodeEscape, SS(iSoftFontChar), 0};
// It reads iSoftFontSize, the same field as aHeaderSize, so the field has to hold the header's
// size when script 1 runs and the character's size when script 3 runs.
const ACTCMD aCharSize = {&kCharSizeEscape, SS(iSoftFontSize), 0};
#undef SS
constexpr ACTION SendEscape(const ACTCMD &a) { return {ACT_SEND_ESCAPE, &a}; }

// The header is called directly, without the kNotCreatingOverlay test that guards it in
// ScriptJobStart, so iMacroMode does not keep it out of a font job.
const ACTION ActSoftFontJobStart[] = {Call(ActStartDoc), End()};
// The size command must be last, because the printer takes the bytes right after its "W" as the
// font header. The id comes first so that the header is stored under it.
const ACTION ActSoftFontHeaderStart[] = {SendEscape(aSoftFontId), SendEscape(aHeaderSize), End()};
// It acts on the current font id, so it relies on the id set by the header start script and must
// run before another id is chosen.
const ACTION ActSoftFontHeaderEnd[] = {Send(kMakePermanent), End()};
// As with the header, the character's data follow the final "W" directly, so the code has to be
// named before the size is announced.
const ACTION ActSoftFontCharStart[] = {SendEscape(aCharCode), SendEscape(aCharSize), End()};
const ACTION ActSoftFontCharEnd[] = {End()};
const ACTION ActSoftFontPageEnd[] = {Call(ActEndDoc), End()};
const ACTION ActSoftFontDelete[] = {SendEscape(aSoftFontId), Send(kFontDelete), End()};

}  // namespace

// A const object at namespace scope has internal linkage unless it was declared extern before, so
// this table and the five scripts below can be reached from other sources only through such a
// declaration. The seven scripts are told apart by position, in the order of the numbered list
// above.
const PCLSOFTFONTDATA SoftFontData = {
    0,  // downloads keep their Unicode mapping
    {ActSoftFontJobStart, ActSoftFontHeaderStart, ActSoftFontHeaderEnd, ActSoftFontCharStart, ActSoftFontCharEnd,
     ActSoftFontPageEnd, ActSoftFontDelete}};

// The temporary overlay must come after the header, because the header ends in a printer reset and
// a reset deletes temporary macros. Its condition includes the first-page test, which holds here
// as long as no page has begun.
const ACTION ScriptJobStart[] = {If(dJobHeader), If(dTemporaryDownload), End()};
const ACTION ScriptJobEnd[] = {If(dJobEnd), End()};
const ACTION ScriptAbort[] = {If(dAbort), End()};
// The overlay is called after the set-up, so it prints with the paper, orientation and resolution
// chosen for this page. kIsOverlayRun requires mode 0, so it does not fire on pages that took the
// overlay branch of dPageKind.
const ACTION ScriptPageStart[] = {If(dPageKind), If(dRunOverlay), End()};
const ACTION ScriptPageEnd[] = {If(dPageEnd), End()};
