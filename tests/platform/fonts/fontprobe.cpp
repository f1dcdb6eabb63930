// A second process for the private-face tests: maps the face named on its command line on a
// memory DC and prints the face it got. Exit code 0 when it got that face, 1 when another,
// 2 when it could not ask.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  std::u16string want;
  for (const char *p = argv[1]; *p; ++p) want += static_cast<char16_t>(static_cast<unsigned char>(*p));
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 2;
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfCharSet = DEFAULT_CHARSET;
  for (size_t i = 0; i < want.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = want[i];
  HFONT f = CreateFontIndirectW(&lf);
  if (!f) return 2;
  HGDIOBJ old = SelectObject(dc, f);
  WCHAR got[LF_FACESIZE] = {};
  if (GetTextFaceW(dc, LF_FACESIZE, got) <= 0) return 2;
  std::string narrow;
  for (const WCHAR *p = got; *p; ++p) narrow += *p < 0x80 ? static_cast<char>(*p) : '?';
  std::printf("%s\n", narrow.c_str());
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteDC(dc);
  return std::u16string(got) == want ? 0 : 1;
}
