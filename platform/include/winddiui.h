// The interface between the spooler and a printer interface (configuration) DLL: the records
// and constants of the calls the spooler makes into it (printer events, DEVMODE conversion,
// the print-ability query, driver upgrade, capabilities and the property-sheet entries).
// Layouts are the documented ones with native pointer sizes; on a 64-bit build every record
// with a handle or pointer is 8-aligned.
#pragma once

#include "windef.h"
#include "wingdi.h"

// The common property-sheet library's information record; this interface only passes its
// address (NULL for the modes that show no sheets).
typedef struct _PROPSHEETUI_INFO *PPROPSHEETUI_INFO;

// DrvPrinterEvent events and flags.
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
#define PRINTER_EVENT_FLAG_NO_UI 0x00000001

// DrvConvertDevMode modes.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// Given to DevQueryPrintEx before a job is printed. Offsets (64-bit): cbSize 0, Level 2,
// hPrinter 8, pDevMode 16, pszErrorStr 24, cchErrorStr 32, cchNeeded 36; size 40.
typedef struct _DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;  // 1
  HANDLE hPrinter;
  DEVMODEW *pDevMode;
  LPWSTR pszErrorStr;  // the driver's reason when it answers FALSE
  DWORD cchErrorStr;   // characters available in pszErrorStr
  DWORD cchNeeded;     // characters the reason needs, terminator included
} DEVQUERYPRINT_INFO, *PDEVQUERYPRINT_INFO;

// Given to DrvUpgradePrinter (level 1) when the driver of an existing printer is replaced.
typedef struct _DRIVER_UPGRADE_INFO_1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
} DRIVER_UPGRADE_INFO_1, *PDRIVER_UPGRADE_INFO_1;

// Header of a document-properties request (DocumentPropertiesW). Offsets (64-bit): cbSize 0,
// Reserved 2, hPrinter 8, pszPrinterName 16, pdmIn 24, pdmOut 32, cbOut 40, fMode 44,
// lParam 48; size 56.
typedef struct _DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;  // bytes available at pdmOut
  DWORD fMode;  // DM_* modes of DocumentPropertiesW
  LPARAM lParam;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;

// Header of a printer-properties request. Offsets (64-bit): cbSize 0, Flags 2, hPrinter 8,
// pszPrinterName 16; size 24.
typedef struct _DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;  // DPS_*
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;
#define DPS_NOPERMISSION 0x0001  // the user may not change the printer's settings

#ifdef __cplusplus
static_assert(sizeof(void *) != 8 || sizeof(DEVQUERYPRINT_INFO) == 40, "DEVQUERYPRINT_INFO layout");
static_assert(sizeof(void *) != 8 || offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 36, "DEVQUERYPRINT_INFO layout");
static_assert(sizeof(void *) != 8 || sizeof(DOCUMENTPROPERTYHEADER) == 56, "DOCUMENTPROPERTYHEADER layout");
static_assert(sizeof(void *) != 8 || offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44, "DOCUMENTPROPERTYHEADER layout");
static_assert(sizeof(void *) != 8 || sizeof(DEVICEPROPERTYHEADER) == 24, "DEVICEPROPERTYHEADER layout");
#endif

// The exports the spooler looks up in the DLL, as pointer types.
typedef BOOL(WINAPI *PFN_DrvPrinterEvent)(LPWSTR printer_name, INT event, DWORD flags, LPARAM param);
typedef BOOL(WINAPI *PFN_DrvConvertDevMode)(LPWSTR printer_name, PDEVMODEW in, PDEVMODEW out, PLONG size,
                                            DWORD mode);
typedef BOOL(WINAPI *PFN_DevQueryPrintEx)(PDEVQUERYPRINT_INFO info);
typedef BOOL(WINAPI *PFN_DrvUpgradePrinter)(DWORD level, LPBYTE info);
typedef DWORD(WINAPI *PFN_DrvDeviceCapabilities)(HANDLE printer, LPWSTR device_name, WORD capability, void *output,
                                                 PDEVMODEW devmode);
typedef LONG(WINAPI *PFN_DrvDocumentPropertySheets)(PPROPSHEETUI_INFO info, LPARAM param);
typedef LONG(WINAPI *PFN_DrvDevicePropertySheets)(PPROPSHEETUI_INFO info, LPARAM param);

// ---- Document events (DrvDocumentEvent), raised by GDI's printer-driver host ----
#include "docevent.h"
