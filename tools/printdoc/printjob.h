// The sample application's printing: the options a user gives, the installation of the
// driver package and the default printer on a fresh machine, and one print job through the
// platform's GDI exactly as an application prints (CreateDCW with a DEVMODE, StartDocW, pages,
// EndDoc). Shared by the printdoc program, the end-to-end tests and the benchmark.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace printdoc {

constexpr char16_t kDefaultPrinter[] = u"ZORVA VT-K820 PCL5e";

struct Options {
  std::u16string printer = kDefaultPrinter;
  std::string output;                      // POSIX path of the file the job goes to; empty: the port
  int copies = 0;                          // 0: the driver's default
  int duplex = 0;                          // 0 unchanged, 1 none, 2 long edge, 3 short edge
  int paper = 0;                           // DEVMODE paper number, 0 unchanged
  bool landscape = false;
  int resolution = 0;                      // dpi, 0 unchanged
  int trueType = 0;                        // DEVMODE dmTTOption (DMTT_BITMAP ...), 0 unchanged
  std::vector<std::pair<std::string, long>> settings;  // number settings by name or item id
  std::vector<std::pair<std::string, std::string>> values;  // --set NAME=VALUE, numbers and texts
  bool sample = false;
  std::vector<std::string> files;
  std::u16string documentName = u"Sample document";
  int pages = -1;                          // sample document: pages to print (-1: all)
};

struct Result {
  int pages = 0;
  unsigned long long bytes = 0;
};

// The driver directory of the build (VARKO_DRIVER_DIR, else the one the program was built with).
std::string DriverDirectory();
// Installs the driver package from the driver directory and adds `printer` (a device of the
// model) on a file port, when the machine has no printer of that name. False with a message
// when it cannot.
bool EnsurePrinter(const std::u16string &printer, const std::string &portFile, std::string *error);
// The driver's DEVMODE for the printer with the options applied. False with a message for an
// unknown setting name or a value the record cannot hold.
bool BuildDevmode(const Options &options, std::vector<BYTE> *devmode, std::string *error);
// Prints the document. False with a message when the job fails; the result counts the pages
// and the bytes the job left in its output file.
bool Print(const Options &options, Result *result, std::string *error);

// The documents.
int SamplePageCount();
void DrawSamplePage(HDC dc, int page);
// Where the sample document draws its bitmaps on `page` (device pixels of `dc`), with their
// bits per pixel; none on pages without bitmaps.
struct SampleBitmap {
  RECT rect;
  int bitsPerPixel;
};
std::vector<SampleBitmap> SampleBitmaps(HDC dc, int page);
// Where the sample document draws its styled one-pixel lines on `page` (device pixels of
// `dc`; `to` is the end point LineTo leaves out), with their pen style; none on other pages.
struct SampleStyledLine {
  POINT from, to;
  int style;
};
std::vector<SampleStyledLine> SampleStyledLines(HDC dc, int page);
// Plain-text pages of `text` in a monospaced face.
std::vector<std::vector<std::string>> Paginate(const std::string &text, int linesPerPage);

// Settings of the driver by field name or item id: the byte offset in the record, its width,
// what it holds (a number, signed or not, 8-bit text, UTF-16 text).
enum class SettingKind { None, Number, Text8, Text16 };
struct SettingField {
  DWORD offset;
  DWORD width;
  SettingKind kind;
  bool isSigned;
};
bool FindSetting(const std::string &name, SettingField *field);
// Writes a setting's value (a number, or UTF-8 text for the text fields) into a DEVMODE of the
// driver. False with a message naming the setting when it is unknown or the value does not fit.
bool ApplySetting(std::vector<BYTE> *devmode, const std::string &name, const std::string &value,
                  std::string *error);

// A POSIX path as the layer's Windows path (Z: is the POSIX root).
std::u16string WindowsPath(const std::string &posix);

}  // namespace printdoc
