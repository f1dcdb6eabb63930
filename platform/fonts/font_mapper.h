// The font mapper: chooses, for a LOGFONTW, the face that realises it among the installed and
// added TrueType faces and the device's own fonts, with the simulations it needs.
//
// Rules, in order of weight:
// - A face name that names an installed family (or a device font) exactly, without regard to
//   case, chooses that family. A leading '@' (vertical writing) is ignored.
// - Otherwise the names applications use for the faces of the real system are substituted:
//   Arial, Helvetica, MS Sans Serif, MS Shell Dlg (2), Microsoft Sans Serif, Tahoma, Verdana,
//   Segoe UI and System by Liberation Sans; Arial Narrow by Liberation Sans Narrow; Times New
//   Roman, Times, Tms Rmn, MS Serif and Georgia by Liberation Serif; Courier New, Courier,
//   Lucida Console, Fixedsys and Terminal by Liberation Mono; Symbol, Wingdings (2, 3) and
//   Webdings by OpenSymbol. Each has DejaVu fallbacks (Sans, Serif, Sans Mono; DejaVu Sans for
//   the symbol faces) when the first choice is not installed.
// - SYMBOL_CHARSET without a matching name asks for a face with a symbol cmap (OpenSymbol,
//   then any symbol face), else the name or family rules below.
// - No usable name: FIXED_PITCH or FF_MODERN gives the monospaced default (Liberation Mono),
//   FF_ROMAN the serif one (Liberation Serif), FF_SWISS, FF_DECORATIVE, FF_SCRIPT and
//   FF_DONTCARE the sans-serif one (Liberation Sans); DejaVu fallbacks as above, and finally
//   the first installed face.
// - Within the family: the face of the nearest weight (a heavier face wins a tie), then the
//   requested slant. Bold is simulated when weight >= FW_SEMIBOLD is asked for and the face
//   is lighter than FW_SEMIBOLD; italic when asked for and the face is upright.
// - Device fonts take part on a printer DC: an exact name match prefers the device font unless
//   OUT_TT_PRECIS or OUT_TT_ONLY_PRECIS is asked for and a TrueType family of that name exists;
//   OUT_TT_ONLY_PRECIS never chooses a device font; OUT_DEVICE_PRECIS prefers a device font of
//   the requested pitch when the name matches none.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "fonts/face_catalog.h"

namespace plat::fonts {

// A device font as the mapper sees it (from the driver's IFIMETRICS).
struct DeviceFace {
  ULONG iface = 0;  // 1-based
  std::u16string family;
  int weight = FW_NORMAL;
  bool italic = false;
  BYTE charset = ANSI_CHARSET;
  BYTE pitch_family = 0;  // FIXED_PITCH / VARIABLE_PITCH | FF_*
};

struct MapResult {
  FacePtr face;          // the TrueType face, or null when a device font was chosen
  ULONG device_face = 0; // the device font's iface (1-based), 0 for TrueType
  bool sim_bold = false;
  bool sim_italic = false;
};

MapResult map_font(const LOGFONTW &lf, const std::vector<DeviceFace> &device_faces);
MapResult map_font(const LOGFONTW &lf, const std::vector<DeviceFace> &device_faces, const std::vector<FacePtr> &faces);

// The family a face name is substituted by (the first installed alternative), or empty.
std::u16string substitute_family(const std::u16string &name, const std::vector<FacePtr> &faces);

}  // namespace plat::fonts
