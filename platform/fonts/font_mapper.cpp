// The font mapper's choice of face: name, substitution, character set, pitch and family,
// weight and slant, and the device fonts of a printer.
#include "fonts/font_mapper.h"

#include <cstdlib>

#include "core/text.h"

namespace plat::fonts {

namespace {

struct Substitution {
  const char16_t *name;
  const char16_t *families[3];
};

const Substitution kSubstitutions[] = {
    {u"Arial", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"Helvetica", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"Helv", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"MS Sans Serif", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"MS Shell Dlg", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"MS Shell Dlg 2", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"Microsoft Sans Serif", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"Tahoma", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"Verdana", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"Segoe UI", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"System", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"Arial Narrow", {u"Liberation Sans Narrow", u"DejaVu Sans Condensed", u"Liberation Sans"}},
    {u"Times New Roman", {u"Liberation Serif", u"DejaVu Serif", nullptr}},
    {u"Times", {u"Liberation Serif", u"DejaVu Serif", nullptr}},
    {u"Tms Rmn", {u"Liberation Serif", u"DejaVu Serif", nullptr}},
    {u"MS Serif", {u"Liberation Serif", u"DejaVu Serif", nullptr}},
    {u"Georgia", {u"Liberation Serif", u"DejaVu Serif", nullptr}},
    {u"Courier New", {u"Liberation Mono", u"DejaVu Sans Mono", nullptr}},
    {u"Courier", {u"Liberation Mono", u"DejaVu Sans Mono", nullptr}},
    {u"Lucida Console", {u"Liberation Mono", u"DejaVu Sans Mono", nullptr}},
    {u"Fixedsys", {u"Liberation Mono", u"DejaVu Sans Mono", nullptr}},
    {u"Terminal", {u"Liberation Mono", u"DejaVu Sans Mono", nullptr}},
    {u"Symbol", {u"OpenSymbol", u"DejaVu Sans", nullptr}},
    {u"Wingdings", {u"OpenSymbol", u"DejaVu Sans", nullptr}},
    {u"Wingdings 2", {u"OpenSymbol", u"DejaVu Sans", nullptr}},
    {u"Wingdings 3", {u"OpenSymbol", u"DejaVu Sans", nullptr}},
    {u"Webdings", {u"OpenSymbol", u"DejaVu Sans", nullptr}},
};

const char16_t *const kSansDefaults[] = {u"Liberation Sans", u"DejaVu Sans", nullptr};
const char16_t *const kSerifDefaults[] = {u"Liberation Serif", u"DejaVu Serif", nullptr};
const char16_t *const kMonoDefaults[] = {u"Liberation Mono", u"DejaVu Sans Mono", nullptr};
const char16_t *const kSymbolDefaults[] = {u"OpenSymbol", nullptr};

bool has_family(const std::vector<FacePtr> &faces, const std::u16string &name) {
  for (auto &f : faces)
    if (iequals(f->family, name)) return true;
  return false;
}

std::u16string first_installed(const std::vector<FacePtr> &faces, const char16_t *const *names, size_t n) {
  for (size_t i = 0; i < n && names[i]; ++i)
    if (has_family(faces, names[i])) return names[i];
  return {};
}

std::u16string requested_name(const LOGFONTW &lf) {
  std::u16string name;
  for (size_t i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) name.push_back(lf.lfFaceName[i]);
  if (!name.empty() && name[0] == u'@') name.erase(0, 1);
  while (!name.empty() && name.back() == u' ') name.pop_back();
  return name;
}

// Weight and slant distance of a face from the request; lower is better.
int style_penalty(int want_weight, bool want_italic, int weight, bool italic) {
  int p = std::abs(want_weight - weight) * 2;
  if (weight < want_weight) p += 1;  // a heavier face wins a tie
  if (want_italic != italic) p += 10000;
  return p;
}

int request_weight(const LOGFONTW &lf) {
  if (lf.lfWeight <= 0) return FW_NORMAL;
  return lf.lfWeight > 1000 ? 1000 : static_cast<int>(lf.lfWeight);
}

MapResult pick_in_family(const std::vector<FacePtr> &faces, const std::u16string &family, const LOGFONTW &lf) {
  MapResult r;
  int want_w = request_weight(lf);
  bool want_i = lf.lfItalic != 0;
  int best = 0;
  for (auto &f : faces) {
    if (!iequals(f->family, family)) continue;
    int p = style_penalty(want_w, want_i, f->weight, f->italic);
    if (!r.face || p < best) {
      r.face = f;
      best = p;
    }
  }
  if (r.face) {
    r.sim_bold = want_w >= FW_SEMIBOLD && r.face->weight < FW_SEMIBOLD;
    r.sim_italic = want_i && !r.face->italic;
  }
  return r;
}

const DeviceFace *device_by_name(const std::vector<DeviceFace> &dev, const std::u16string &name, const LOGFONTW &lf) {
  const DeviceFace *best = nullptr;
  int best_p = 0;
  for (auto &d : dev) {
    if (!iequals(d.family, name)) continue;
    int p = style_penalty(request_weight(lf), lf.lfItalic != 0, d.weight, d.italic);
    if (!best || p < best_p) {
      best = &d;
      best_p = p;
    }
  }
  return best;
}

}  // namespace

std::u16string substitute_family(const std::u16string &name, const std::vector<FacePtr> &faces) {
  for (auto &s : kSubstitutions)
    if (iequals(name, s.name)) return first_installed(faces, s.families, 3);
  return {};
}

MapResult map_font(const LOGFONTW &lf, const std::vector<DeviceFace> &device_faces) {
  return map_font(lf, device_faces, all_faces());
}

MapResult map_font(const LOGFONTW &lf, const std::vector<DeviceFace> &device_faces, const std::vector<FacePtr> &faces) {
  const bool tt_only = lf.lfOutPrecision == OUT_TT_ONLY_PRECIS;
  const bool tt_pref = tt_only || lf.lfOutPrecision == OUT_TT_PRECIS;
  std::vector<FacePtr> usable;
  usable.reserve(faces.size());
  for (auto &f : faces) usable.push_back(f);

  std::u16string name = requested_name(lf);
  if (!name.empty()) {
    // Full face names ("Liberation Sans Bold") choose their family and style too.
    bool tt_family = has_family(usable, name);
    if (!tt_only) {
      if (const DeviceFace *d = device_by_name(device_faces, name, lf))
        if (!(tt_pref && tt_family)) {
          MapResult r;
          r.device_face = d->iface;
          r.sim_bold = request_weight(lf) >= FW_SEMIBOLD && d->weight < FW_SEMIBOLD;
          r.sim_italic = lf.lfItalic && !d->italic;
          return r;
        }
    }
    if (tt_family) return pick_in_family(usable, name, lf);
    for (auto &f : usable)
      if (iequals(f->full_name, name)) {
        MapResult r;
        r.face = f;
        r.sim_bold = request_weight(lf) >= FW_SEMIBOLD && f->weight < FW_SEMIBOLD;
        r.sim_italic = lf.lfItalic && !f->italic;
        return r;
      }
    std::u16string sub = substitute_family(name, usable);
    if (!sub.empty()) return pick_in_family(usable, sub, lf);
  }

  if (lf.lfCharSet == SYMBOL_CHARSET) {
    std::u16string fam = first_installed(usable, kSymbolDefaults, 2);
    if (fam.empty())
      for (auto &f : usable)
        if (f->symbol) {
          fam = f->family;
          break;
        }
    if (!fam.empty()) return pick_in_family(usable, fam, lf);
  }

  BYTE pitch = lf.lfPitchAndFamily & 0x3, family = lf.lfPitchAndFamily & 0xF0;
  if (lf.lfOutPrecision == OUT_DEVICE_PRECIS && !tt_only) {
    for (auto &d : device_faces) {
      bool fixed = (d.pitch_family & 0x3) == FIXED_PITCH;
      if (pitch == DEFAULT_PITCH || fixed == (pitch == FIXED_PITCH)) {
        MapResult r;
        r.device_face = d.iface;
        return r;
      }
    }
  }
  const char16_t *const *defaults = kSansDefaults;
  if (pitch == FIXED_PITCH || family == FF_MODERN)
    defaults = kMonoDefaults;
  else if (family == FF_ROMAN)
    defaults = kSerifDefaults;
  std::u16string fam = first_installed(usable, defaults, 3);
  if (fam.empty()) {
    for (auto &f : usable)
      if (!f->symbol && (pitch != FIXED_PITCH || f->fixed_pitch)) {
        fam = f->family;
        break;
      }
  }
  if (fam.empty() && !usable.empty()) fam = usable.front()->family;
  if (!fam.empty()) return pick_in_family(usable, fam, lf);
  MapResult none;
  if (!device_faces.empty() && !tt_only) none.device_face = device_faces.front().iface;
  return none;
}

}  // namespace plat::fonts
