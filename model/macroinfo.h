// The model's overlay configuration (NewMacroInfo, MODELDATA id 67): the strings, settings
// fields and callback ids the overlay manager works with. Its presence also tells the graphics
// driver that overlay jobs need EMF spooling off. The 32 words keep their order; the two
// tables are pointers of the platform's size.
#pragma once

#include <windows.h>

// A settings field: section (1 document part, 2 printer-sticky part, 3 run-time part, any
// other: none) and byte offset inside that section.
struct MACROFIELD {
  LONG iSection;
  LONG iOffset;
};
constexpr LONG MACROFIELD_DOCUMENT = 1;
constexpr LONG MACROFIELD_PRINTER_STICKY = 2;
constexpr LONG MACROFIELD_RUN_TIME = 3;

// A destination: the field of its delete mark and the string id of its name.
struct MACRODEST {
  MACROFIELD delete_mark;
  LONG idName;
};

// An overlay list box: the fields of the overlay id, the destination and the path, and the
// list box's callback id.
struct MACROLISTBOX {
  MACROFIELD id;
  MACROFIELD destination;
  MACROFIELD path;
  LONG iCallback;
};

struct NEWMACROINFO {
  LONG idFirstLine;          // 1
  LONG idFilter;             // 2: its last character separates the parts
  LONG idOpenTitle;          // 3
  LONG idDialogFailure;      // 4
  LONG idLoadFailure;        // 5
  LONG idCreateFailure;      // 6
  LONG idSaveTitle;          // 7
  LONG idExtension;          // 8: followed by the separator
  LONG idRemoveCaption;      // 9: one %s for the destination name
  LONG idDeleteCaption;      // 10
  LONG idDownloadCaption;    // 11
  LONG idCaptureCaption;     // 12
  LONG idStatusLabel;        // 13
  LONG idPendingHeading;     // 14
  LONG idCancelCreate;       // 15
  LONG idNotCreating;        // 16
  LONG idCreate;             // 17
  LONG cDestinations;        // 18
  const MACRODEST *pDestinations;    // 19
  LONG cListBoxes;           // 20
  const MACROLISTBOX *pListBoxes;    // 21
  LONG iPageCallback;        // 22
  LONG iSelectedStatus;      // 23
  LONG iCreationStatus;      // 24
  LONG iLoad;                // 25
  LONG iCreateButton;        // 26
  LONG iDelete;              // 27
  LONG iDownload;            // 28
  LONG iDeleteAll;           // 29
  DWORD dwOptions;           // 30: MACRO_OPTION_*
  LONG iDeleteMark1;         // 31
  LONG iDeleteMark2;         // 32
};
constexpr DWORD MACRO_OPTION_CAPTURE_CANCEL = 0x1;    // the capture question offers Cancel
constexpr DWORD MACRO_OPTION_FORGET_DECLINED = 0x2;   // a declined capture forgets the pending name
constexpr DWORD MACRO_OPTION_DELETE_YES_NO = 0x4;     // the delete-file question offers Yes and No

extern const NEWMACROINFO NewMacroInfo;
