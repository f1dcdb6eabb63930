// The printer interface DLL's job-finishing callback and the manual-duplex instruction page it
// draws: one of the language module's eight instruction pictures, chosen by orientation,
// output tray and binding edge, centred at nine tenths of the printable area with its own
// aspect ratio and clipping removed; the device context is left as it was found.
#include <cstring>

#include "docevents.h"

namespace {

// 3:4 for portrait pictures, 4:3 for landscape ones.
RECT PictureRect(LONG cx, LONG cy, bool landscape) {
  const LONG rw = landscape ? 4 : 3, rh = landscape ? 3 : 4;
  LONG w, h;
  // The area is wider than the picture when cx/cy exceeds rw/rh (compared in thousandths).
  if (cy > 0 && cx * 1000 / cy > rw * 1000 / rh) {
    h = cy * 900 / 1000;
    w = h * rw / rh;
  } else {
    w = cx * 900 / 1000;
    h = w * rh / rw;
  }
  RECT r;
  r.left = (cx - w) / 2;
  r.top = (cy - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

LONG DrawInstructionPage(MCB *mcb, HDC hdc, const CDEVMODE *rec) {
  HMODULE language = mcb->hLanguage;
  if (!language) return 0;
  const bool landscape = rec->dm.dmOrientation == DMORIENT_LANDSCAPE;
  WCHAR name[16];
  wsprintfW(name, u"%sFace%s%s", landscape ? u"L" : u"P", rec->iFaceUpTray ? u"Up" : u"Dn",
            rec->iDuplex == 1 ? u"LE" : u"SE");
  HRSRC res = FindResourceW(language, name, u"METAFILE");
  HGLOBAL loaded = res ? LoadResource(language, res) : nullptr;
  const BYTE *bits = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
  const DWORD size = res ? SizeofResource(language, res) : 0;
  if (!bits || size == 0) return 0;

  POINT offset{}, page{};
  ExtEscape(hdc, GETPRINTINGOFFSET, 0, nullptr, sizeof(offset), reinterpret_cast<LPSTR>(&offset));
  ExtEscape(hdc, GETPHYSPAGESIZE, 0, nullptr, sizeof(page), reinterpret_cast<LPSTR>(&page));
  const LONG cx = page.x - 2 * offset.x, cy = page.y - 2 * offset.y;
  if (cx <= 0 || cy <= 0) return 0;
  const int oldMode = SetMapMode(hdc, MM_ANISOTROPIC);
  SIZE oldWindow{}, oldViewport{};
  POINT oldWindowOrg{}, oldViewportOrg{};
  SetWindowExtEx(hdc, cx, cy, &oldWindow);
  SetViewportExtEx(hdc, cx, cy, &oldViewport);
  SetWindowOrgEx(hdc, 0, 0, &oldWindowOrg);
  SetViewportOrgEx(hdc, 0, 0, &oldViewportOrg);
  LONG result = 0;
  if (HENHMETAFILE emf = SetWinMetaFileBits(size, bits, hdc, nullptr)) {
    const int saved = SaveDC(hdc);
    SelectClipRgn(hdc, nullptr);
    const RECT r = PictureRect(cx, cy, landscape);
    // The page is drawn whatever the device makes of single records of the picture.
    PlayEnhMetaFile(hdc, emf, &r);
    result = 1;
    RestoreDC(hdc, saved);
    DeleteEnhMetaFile(emf);
  }
  SetMapMode(hdc, oldMode);
  SetWindowExtEx(hdc, oldWindow.cx, oldWindow.cy, nullptr);
  SetViewportExtEx(hdc, oldViewport.cx, oldViewport.cy, nullptr);
  SetWindowOrgEx(hdc, oldWindowOrg.x, oldWindowOrg.y, nullptr);
  SetViewportOrgEx(hdc, oldViewportOrg.x, oldViewportOrg.y, nullptr);
  return result;
}

}  // namespace

LONG ModelJobFinishCallBack(MCB *mcb, void *context, CDEVMODE *record, LONG reserved, LONG request, void *data) {
  if (request != 1 || !mcb || !context || !record || !data || reserved < static_cast<LONG>(sizeof(DWORD))) return 0;
  if (!record->fInstructionPage) return 0;
  const DWORD drawn = static_cast<DWORD>(DrawInstructionPage(mcb, static_cast<HDC>(context), record));
  std::memcpy(data, &drawn, sizeof(drawn));
  return drawn ? 1 : 0;
}
