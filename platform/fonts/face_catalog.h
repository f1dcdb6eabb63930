// The faces the font mapper chooses from: the installed faces (found through fontconfig, or
// in the folders named by VARKO_FONT_DIRS, colon-separated, when a test sets it) and the faces
// this process added (AddFontResourceExW, AddFontResourceW, AddFontMemResourceEx). Each face
// carries what the mapper, the metrics and enumeration need, read once from its tables in
// font units.
//
// Faces a process adds live in that process only: a second process of the same machine does
// not see them, whether or not FR_PRIVATE was given (a documented deviation for the public
// form, which on the real system reaches every process of the session).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font_file.h"

namespace plat::fonts {

struct FaceInfo {
  std::shared_ptr<FontFile> file;
  uint32_t index = 0;  // member of a collection
  std::u16string family, style, full_name, postscript_name;

  int weight = FW_NORMAL;        // OS/2 usWeightClass
  bool italic = false;
  bool fixed_pitch = false;
  BYTE family_class = FF_DONTCARE;  // FF_* from the panose or the OS/2 class
  bool symbol = false;           // has a Windows symbol (3,0) cmap
  BYTE charset = ANSI_CHARSET;   // the face's own character set
  std::vector<BYTE> charsets;    // every character set the face covers, its own first
  bool truetype_outlines = true; // glyf outlines (false for CFF)

  // Metrics in font units.
  int units_per_em = 2048;
  int win_ascent = 0, win_descent = 0;         // OS/2 (positive below the baseline)
  int hhea_ascender = 0, hhea_descender = 0, hhea_line_gap = 0;
  int typo_ascender = 0, typo_descender = 0, typo_line_gap = 0;
  int avg_char_width = 0, max_advance = 0;
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int cap_height = 0, x_height = 0;
  int sub_x_size = 0, sub_y_size = 0, sub_x_offset = 0, sub_y_offset = 0;
  int sup_x_size = 0, sup_y_size = 0, sup_x_offset = 0, sup_y_offset = 0;
  int underline_position = 0, underline_thickness = 0;
  int strikeout_position = 0, strikeout_size = 0;
  int lowest_ppem = 8;
  int caret_rise = 1, caret_run = 0;
  int italic_angle = 0;  // tenths of a degree
  uint16_t fs_selection = 0, fs_type = 0;
  uint16_t first_char = 0x20, last_char = 0xFFFC;
  BYTE panose[10] = {};
  char vendor[4] = {' ', ' ', ' ', ' '};
  uint32_t unicode_ranges[4] = {};
  uint32_t codepage_ranges[2] = {};
  uint32_t num_glyphs = 0;

  // Where the face came from.
  bool added = false;          // added by this process
  bool not_enum = false;       // FR_NOT_ENUM
  uint64_t resource = 0;       // the resource (file or memory block) that added it
};

using FacePtr = std::shared_ptr<const FaceInfo>;

// Every face: the installed ones, then the process's own in the order they were added.
std::vector<FacePtr> all_faces();
// A number that changes whenever the set all_faces() answers changes (faces added or removed,
// the installed faces read again), so that a font mapping can be kept until then.
uint64_t faces_generation();

// Reads the faces of one file (every member of a collection); empty when it is no font.
std::vector<std::shared_ptr<FaceInfo>> read_faces(const std::shared_ptr<FontFile> &file);

// Adds the faces of a file for this process (AddFontResourceExW); the number of faces added,
// 0 when the file holds none. Adding the same file again counts the resource once more.
int add_font_file(const std::string &posix_path, bool not_enum);
// Drops one count of the file; false when it was not added.
bool remove_font_file(const std::string &posix_path);
// Faces from memory (AddFontMemResourceEx): the resource id (never 0) and the face count.
uint64_t add_font_memory(const void *data, size_t size, int *count);
bool remove_font_memory(uint64_t id);

}  // namespace plat::fonts
