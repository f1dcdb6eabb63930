// The face catalog: installed faces listed through fontconfig and read with FreeType once per
// process (again when VARKO_FONT_DIRS changes), and the faces the process added itself.
#include "fonts/face_catalog.h"

#include <fontconfig/fontconfig.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_IDS_H

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "core/text.h"
#include "fonts/freetype_lib.h"

namespace plat::fonts {

namespace {

// The name of `id` from the Windows platform (UTF-16BE), US English first; empty if none.
std::u16string windows_name(FT_Face face, FT_UShort id) {
  std::u16string best;
  int best_rank = -1;
  FT_UInt n = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < n; ++i) {
    FT_SfntName nm;
    if (FT_Get_Sfnt_Name(face, i, &nm) != 0) continue;
    if (nm.platform_id != TT_PLATFORM_MICROSOFT || nm.name_id != id) continue;
    if (nm.encoding_id != TT_MS_ID_UNICODE_CS && nm.encoding_id != TT_MS_ID_SYMBOL_CS) continue;
    int rank = nm.language_id == 0x409 ? 2 : 1;
    if (rank <= best_rank) continue;
    std::u16string s;
    for (FT_UInt k = 0; k + 1 < nm.string_len; k += 2)
      s.push_back(static_cast<char16_t>(nm.string[k] << 8 | nm.string[k + 1]));
    best = s;
    best_rank = rank;
  }
  return best;
}

// Character sets from the OS/2 code-page bits, in the order enumeration reports them.
void charsets_from_codepages(FaceInfo &f) {
  static const struct {
    int bit;
    BYTE charset;
  } kMap[] = {{0, ANSI_CHARSET},        {1, EASTEUROPE_CHARSET}, {2, RUSSIAN_CHARSET},  {3, GREEK_CHARSET},
              {4, TURKISH_CHARSET},     {5, HEBREW_CHARSET},     {6, ARABIC_CHARSET},   {7, BALTIC_CHARSET},
              {8, VIETNAMESE_CHARSET},  {16, THAI_CHARSET},      {17, SHIFTJIS_CHARSET}, {18, GB2312_CHARSET},
              {19, HANGUL_CHARSET},     {20, CHINESEBIG5_CHARSET}, {21, JOHAB_CHARSET}, {31, SYMBOL_CHARSET}};
  f.charsets.clear();
  f.charsets.push_back(f.charset);
  for (auto &m : kMap)
    if (f.codepage_ranges[0] & (1u << m.bit))
      if (std::find(f.charsets.begin(), f.charsets.end(), m.charset) == f.charsets.end())
        f.charsets.push_back(m.charset);
}

BYTE family_class_of(const FaceInfo &f, int os2_class) {
  if (f.panose[0] == 2) {                     // Latin text
    if (f.panose[3] == 9) return FF_MODERN;   // monospaced
    if (f.panose[1] >= 11 && f.panose[1] <= 13) return FF_SWISS;
    if (f.panose[1] >= 2) return FF_ROMAN;
  }
  if (f.panose[0] == 3) return FF_SCRIPT;
  if (f.panose[0] == 4 || f.panose[0] == 5) return FF_DECORATIVE;
  if (f.fixed_pitch) return FF_MODERN;
  switch (os2_class >> 8) {
    case 1: case 2: case 3: case 4: case 5: case 7: return FF_ROMAN;
    case 8: return FF_SWISS;
    case 10: return FF_SCRIPT;
    case 9: case 12: return FF_DECORATIVE;
    default: return FF_DONTCARE;
  }
}

std::shared_ptr<FaceInfo> read_face(FT_Face face, const std::shared_ptr<FontFile> &file, uint32_t index) {
  if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face)) return nullptr;
  auto f = std::make_shared<FaceInfo>();
  f->file = file;
  f->index = index;
  f->family = windows_name(face, TT_NAME_ID_FONT_FAMILY);
  if (f->family.empty() && face->family_name) f->family = from_utf8(face->family_name);
  if (f->family.empty()) return nullptr;
  if (f->family.size() >= LF_FACESIZE) f->family.resize(LF_FACESIZE - 1);
  f->style = windows_name(face, TT_NAME_ID_FONT_SUBFAMILY);
  if (f->style.empty() && face->style_name) f->style = from_utf8(face->style_name);
  f->full_name = windows_name(face, TT_NAME_ID_FULL_NAME);
  if (f->full_name.empty()) f->full_name = f->family + u" " + f->style;
  f->postscript_name = windows_name(face, TT_NAME_ID_PS_NAME);
  f->num_glyphs = static_cast<uint32_t>(face->num_glyphs);
  f->truetype_outlines = true;
  {
    const uint8_t *t;
    uint32_t len;
    f->truetype_outlines = find_table(file->data(), file->size(), index, 0x676C7966 /* glyf */, &t, &len);
  }
  for (int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) f->symbol = true;

  auto *head = static_cast<TT_Header *>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  if (!head || !hhea || head->Units_Per_EM < 16) return nullptr;
  f->units_per_em = head->Units_Per_EM;
  f->x_min = head->xMin;
  f->y_min = head->yMin;
  f->x_max = head->xMax;
  f->y_max = head->yMax;
  f->lowest_ppem = head->Lowest_Rec_PPEM;
  f->hhea_ascender = hhea->Ascender;
  f->hhea_descender = hhea->Descender;
  f->hhea_line_gap = hhea->Line_Gap;
  f->max_advance = hhea->advance_Width_Max;
  f->caret_rise = hhea->caret_Slope_Rise;
  f->caret_run = hhea->caret_Slope_Run;
  f->fixed_pitch = FT_IS_FIXED_WIDTH(face);
  int os2_class = 0;
  if (post) {
    f->underline_position = post->underlinePosition;
    f->underline_thickness = post->underlineThickness;
    f->italic_angle = static_cast<int>(post->italicAngle * 10 / 65536);
    if (post->isFixedPitch) f->fixed_pitch = true;
  }
  if (os2 && os2->version != 0xFFFF) {
    f->weight = os2->usWeightClass;
    if (f->weight > 0 && f->weight < 10) f->weight *= 100;  // old fonts store 1..9
    f->avg_char_width = os2->xAvgCharWidth;
    f->fs_type = os2->fsType;
    f->fs_selection = os2->fsSelection;
    f->sub_x_size = os2->ySubscriptXSize;
    f->sub_y_size = os2->ySubscriptYSize;
    f->sub_x_offset = os2->ySubscriptXOffset;
    f->sub_y_offset = os2->ySubscriptYOffset;
    f->sup_x_size = os2->ySuperscriptXSize;
    f->sup_y_size = os2->ySuperscriptYSize;
    f->sup_x_offset = os2->ySuperscriptXOffset;
    f->sup_y_offset = os2->ySuperscriptYOffset;
    f->strikeout_size = os2->yStrikeoutSize;
    f->strikeout_position = os2->yStrikeoutPosition;
    os2_class = os2->sFamilyClass;
    std::memcpy(f->panose, os2->panose, 10);
    std::memcpy(f->vendor, os2->achVendID, 4);
    f->unicode_ranges[0] = static_cast<uint32_t>(os2->ulUnicodeRange1);
    f->unicode_ranges[1] = static_cast<uint32_t>(os2->ulUnicodeRange2);
    f->unicode_ranges[2] = static_cast<uint32_t>(os2->ulUnicodeRange3);
    f->unicode_ranges[3] = static_cast<uint32_t>(os2->ulUnicodeRange4);
    f->codepage_ranges[0] = static_cast<uint32_t>(os2->ulCodePageRange1);
    f->codepage_ranges[1] = static_cast<uint32_t>(os2->ulCodePageRange2);
    f->first_char = os2->usFirstCharIndex;
    f->last_char = os2->usLastCharIndex;
    f->typo_ascender = os2->sTypoAscender;
    f->typo_descender = os2->sTypoDescender;
    f->typo_line_gap = os2->sTypoLineGap;
    f->win_ascent = os2->usWinAscent;
    f->win_descent = os2->usWinDescent;
    if (os2->version >= 2) {
      f->x_height = os2->sxHeight;
      f->cap_height = os2->sCapHeight;
    }
    f->italic = (os2->fsSelection & 1) != 0;
  } else {
    f->weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
    f->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    f->win_ascent = f->hhea_ascender;
    f->win_descent = -f->hhea_descender;
    f->typo_ascender = f->hhea_ascender;
    f->typo_descender = f->hhea_descender;
    f->typo_line_gap = f->hhea_line_gap;
    f->strikeout_size = f->underline_thickness;
    f->strikeout_position = f->units_per_em / 4;
  }
  if (f->win_ascent + f->win_descent <= 0) {
    f->win_ascent = f->y_max;
    f->win_descent = -f->y_min;
  }
  if (f->avg_char_width <= 0) f->avg_char_width = f->units_per_em / 2;
  if (f->x_height <= 0) f->x_height = f->units_per_em / 2;
  if (f->cap_height <= 0) f->cap_height = f->units_per_em * 7 / 10;
  if (f->strikeout_size <= 0) f->strikeout_size = std::max(1, f->units_per_em / 20);
  if (f->underline_thickness <= 0) f->underline_thickness = std::max(1, f->units_per_em / 20);
  if (f->weight <= 0) f->weight = FW_NORMAL;
  f->charset = f->symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
  if (f->symbol) f->codepage_ranges[0] |= 1u << 31;
  f->family_class = family_class_of(*f, os2_class);
  charsets_from_codepages(*f);
  return f;
}

struct Catalog {
  std::mutex mu;
  bool scanned = false;
  std::string scanned_dirs;  // the VARKO_FONT_DIRS value of the last scan
  std::vector<FacePtr> installed;

  struct Added {
    std::string path;  // empty for memory resources
    uint64_t id = 0;
    int count = 0;     // AddFontResource calls not yet undone
    std::vector<FacePtr> faces;
  };
  std::vector<Added> added;
  uint64_t next_id = 1;
  uint64_t generation = 1;  // bumped on every change of the face set
};

Catalog &catalog() {
  static auto *c = new Catalog;
  return *c;
}

std::vector<std::pair<std::string, int>> list_font_files(const char *dirs) {
  std::vector<std::pair<std::string, int>> out;
  if (dirs) {
    // The folders themselves, without fontconfig (whose caches need not be writable): every
    // file whose name ends in .ttf, .ttc or .otf, all faces of each (index -1).
    std::string all = dirs;
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      std::string d = all.substr(start, end - start);
      start = end + 1;
      DIR *dir = d.empty() ? nullptr : opendir(d.c_str());
      if (!dir) continue;
      while (dirent *e = readdir(dir)) {
        std::string n = e->d_name;
        if (n.size() < 5) continue;
        std::string ext = n.substr(n.size() - 4);
        for (auto &ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") out.emplace_back(d + "/" + n, -1);
      }
      closedir(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  if (!FcInit()) return out;
  FcConfig *config = FcConfigReference(nullptr);
  if (!config) return out;
  FcPattern *pat = FcPatternCreate();
  FcObjectSet *os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
  FcFontSet *set = pat && os ? FcFontList(config, pat, os) : nullptr;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8 *file = nullptr, *format = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
          std::strcmp(reinterpret_cast<const char *>(format), "TrueType") != 0 &&
          std::strcmp(reinterpret_cast<const char *>(format), "CFF") != 0)
        continue;
      if (index < 0 || index > 0xFFFF) continue;  // variable-font instances
      out.emplace_back(reinterpret_cast<const char *>(file), index);
    }
    FcFontSetDestroy(set);
  }
  if (os) FcObjectSetDestroy(os);
  if (pat) FcPatternDestroy(pat);
  FcConfigDestroy(config);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void scan_installed(Catalog &c) {
  const char *dirs = std::getenv("VARKO_FONT_DIRS");
  std::string key = dirs ? std::string("D:") + dirs : std::string("fontconfig");
  if (c.scanned && key == c.scanned_dirs) return;
  ++c.generation;
  c.installed.clear();
  for (auto &[path, index] : list_font_files(dirs)) {
    auto file = FontFile::open(path);
    if (!file) continue;
    if (index < 0) {
      for (auto &f : read_faces(file)) c.installed.push_back(f);
      continue;
    }
    std::lock_guard<std::recursive_mutex> g(ft_mutex());
    FT_Face face = nullptr;
    if (!ft_library() ||
        FT_New_Memory_Face(ft_library(), file->data(), static_cast<FT_Long>(file->size()), index, &face) != 0)
      continue;
    if (auto f = read_face(face, file, static_cast<uint32_t>(index))) c.installed.push_back(f);
    FT_Done_Face(face);
  }
  std::stable_sort(c.installed.begin(), c.installed.end(), [](const FacePtr &a, const FacePtr &b) {
    if (a->family != b->family) return a->family < b->family;
    if (a->weight != b->weight) return a->weight < b->weight;
    return a->italic < b->italic;
  });
  c.scanned = true;
  c.scanned_dirs = key;
}

}  // namespace

std::vector<std::shared_ptr<FaceInfo>> read_faces(const std::shared_ptr<FontFile> &file) {
  std::vector<std::shared_ptr<FaceInfo>> out;
  if (!file) return out;
  std::lock_guard<std::recursive_mutex> g(ft_mutex());
  if (!ft_library()) return out;
  FT_Long count = 1;
  for (FT_Long i = 0; i < count && i < 256; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft_library(), file->data(), static_cast<FT_Long>(file->size()), i, &face) != 0) break;
    count = face->num_faces;
    if (auto f = read_face(face, file, static_cast<uint32_t>(i))) out.push_back(f);
    FT_Done_Face(face);
  }
  return out;
}

uint64_t faces_generation() {
  Catalog &c = catalog();
  std::lock_guard<std::mutex> g(c.mu);
  scan_installed(c);
  return c.generation;
}

std::vector<FacePtr> all_faces() {
  Catalog &c = catalog();
  std::lock_guard<std::mutex> g(c.mu);
  scan_installed(c);
  std::vector<FacePtr> out = c.installed;
  for (auto &a : c.added) out.insert(out.end(), a.faces.begin(), a.faces.end());
  return out;
}

int add_font_file(const std::string &posix_path, bool not_enum) {
  Catalog &c = catalog();
  {
    std::lock_guard<std::mutex> g(c.mu);
    for (auto &a : c.added)
      if (!a.path.empty() && a.path == posix_path) {
        ++a.count;
        ++c.generation;
        return static_cast<int>(a.faces.size());
      }
  }
  auto file = FontFile::open(posix_path);
  auto faces = read_faces(file);
  if (faces.empty()) return 0;
  std::lock_guard<std::mutex> g(c.mu);
  Catalog::Added a;
  a.path = posix_path;
  a.id = c.next_id++;
  a.count = 1;
  for (auto &f : faces) {
    f->added = true;
    f->not_enum = not_enum;
    f->resource = a.id;
    a.faces.push_back(f);
  }
  c.added.push_back(std::move(a));
  ++c.generation;
  return static_cast<int>(faces.size());
}

bool remove_font_file(const std::string &posix_path) {
  Catalog &c = catalog();
  std::lock_guard<std::mutex> g(c.mu);
  for (auto it = c.added.begin(); it != c.added.end(); ++it)
    if (!it->path.empty() && it->path == posix_path) {
      if (--it->count <= 0) c.added.erase(it);
      ++c.generation;
      return true;
    }
  return false;
}

uint64_t add_font_memory(const void *data, size_t size, int *count) {
  *count = 0;
  auto file = FontFile::from_memory(data, size);
  auto faces = read_faces(file);
  if (faces.empty()) return 0;
  Catalog &c = catalog();
  std::lock_guard<std::mutex> g(c.mu);
  Catalog::Added a;
  a.id = c.next_id++;
  a.count = 1;
  // Memory faces are private to the process and never enumerated, as documented.
  for (auto &f : faces) {
    f->added = true;
    f->not_enum = true;
    f->resource = a.id;
    a.faces.push_back(f);
  }
  *count = static_cast<int>(faces.size());
  uint64_t id = a.id;
  c.added.push_back(std::move(a));
  ++c.generation;
  return id;
}

bool remove_font_memory(uint64_t id) {
  Catalog &c = catalog();
  std::lock_guard<std::mutex> g(c.mu);
  for (auto it = c.added.begin(); it != c.added.end(); ++it)
    if (it->path.empty() && it->id == id) {
      c.added.erase(it);
      ++c.generation;
      return true;
    }
  return false;
}

}  // namespace plat::fonts
