// DrawTextW: text formatted into a rectangle. The string is split into lines (at CR, LF and
// CR LF unless DT_SINGLELINE; at spaces where a word would pass the right edge with
// DT_WORDBREAK), '&' prefixes are removed (the marked character is drawn plainly, not
// underlined), tabs expand to stops every eight average character widths with
// DT_EXPANDTABS, lines are the font's height apart (plus its external leading with
// DT_EXTERNALLEADING), and each line is aligned and drawn through ExtTextOutW, clipped to the
// rectangle unless DT_NOCLIP. DT_CALCRECT only measures and resizes the rectangle. The
// layout uses the public measuring calls so it agrees with GetTextExtentPoint32W exactly.
// Coordinates are logical units with y growing downwards (MM_TEXT-style mapping).
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Layout {
  HDC dc;
  UINT format;
  LONG tab_width;  // logical units between tab stops
};

bool expand_tabs(const Layout &l) { return (l.format & DT_EXPANDTABS) && l.tab_width > 0; }

// The pieces of a line between tabs, each with the x (from the line's start) it starts at;
// returns the width of the whole line, or -1 when measuring fails.
LONG place_line(const Layout &l, const std::u16string &line, std::vector<std::pair<LONG, std::u16string>> *pieces) {
  LONG x = 0;
  size_t start = 0;
  for (;;) {
    size_t end = expand_tabs(l) ? line.find(u'\t', start) : std::u16string::npos;
    std::u16string piece = line.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!piece.empty()) {
      SIZE sz{};
      if (!GetTextExtentPoint32W(l.dc, piece.c_str(), static_cast<int>(piece.size()), &sz)) return -1;
      if (pieces) pieces->emplace_back(x, piece);
      x += sz.cx;
    }
    if (end == std::u16string::npos) break;
    x = (x / l.tab_width + 1) * l.tab_width;  // the next stop strictly after the text
    start = end + 1;
  }
  return x;
}

// Removes the '&' prefix marks: "&&" stands for one '&', a lone trailing '&' vanishes.
std::u16string strip_prefixes(const std::u16string &s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size()) out.push_back(s[++i]);
      continue;
    }
    out.push_back(s[i]);
  }
  return out;
}

// Splits one paragraph (no line breaks in it) at spaces so each line fits `width` where a
// word boundary allows; a word wider than the rectangle keeps a line of its own. The
// spaces a line breaks at belong to no line.
bool break_words(const Layout &l, const std::u16string &p, LONG width, std::vector<std::u16string> *lines) {
  size_t start = 0;
  if (p.empty()) {
    lines->push_back(p);
    return true;
  }
  while (start < p.size()) {
    size_t best = std::u16string::npos;  // end of the longest fitting line so far
    size_t i = start;
    // The first candidate end skips leading spaces so a line always holds one word.
    while (i < p.size() && p[i] == u' ') ++i;
    for (;;) {
      while (i < p.size() && p[i] != u' ') ++i;  // the end of this word
      LONG w = place_line(l, p.substr(start, i - start), nullptr);
      if (w < 0) return false;
      if (w > width && best != std::u16string::npos) break;
      best = i;
      if (w > width || i >= p.size()) break;
      while (i < p.size() && p[i] == u' ') ++i;
      if (i >= p.size()) break;  // only spaces remain: they end the paragraph
    }
    lines->push_back(p.substr(start, best - start));
    start = best;
    while (start < p.size() && p[start] == u' ') ++start;
  }
  return true;
}

}  // namespace

WINUSERAPI int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (!rect || count < -1 || (!text && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string s;
  if (count == -1) {
    s = text;
  } else if (count > 0) {
    s.assign(text, static_cast<size_t>(count));
  }
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) return 0;  // the DC's error stands
  if (s.empty()) {
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    SetLastError(ERROR_SUCCESS);
    return 0;
  }
  Layout l{dc, format, 8 * tm.tmAveCharWidth};
  if (!(format & DT_NOPREFIX)) s = strip_prefixes(s);

  // Lines: hard breaks first, then words within each paragraph.
  std::vector<std::u16string> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(s);
  } else {
    std::vector<std::u16string> paragraphs;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == u'\r' || s[i] == u'\n') {
        if (i == s.size() && start == i && !paragraphs.empty()) break;  // a final break adds no line
        paragraphs.push_back(s.substr(start, i - start));
        if (i < s.size() && s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        start = i + 1;
      }
    }
    const LONG width = rect->right - rect->left;
    for (const std::u16string &p : paragraphs) {
      if (format & DT_WORDBREAK) {
        if (!break_words(l, p, width, &lines)) return 0;
      } else {
        lines.push_back(p);
      }
    }
  }

  std::vector<LONG> widths;
  LONG widest = 0;
  for (const std::u16string &line : lines) {
    LONG w = place_line(l, line, nullptr);
    if (w < 0) return 0;
    widths.push_back(w);
    widest = std::max(widest, w);
  }
  // DT_EXTERNALLEADING adds the font's external leading to every line.
  const LONG line_height = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const LONG height = line_height * static_cast<LONG>(lines.size());

  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return static_cast<int>(height);
  }

  // Vertical placement applies to a single line only, as documented.
  LONG top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM)
      top = rect->bottom - height;
    else if (format & DT_VCENTER)
      top = rect->top + (rect->bottom - rect->top - height) / 2;
  }

  const UINT old_align = GetTextAlign(dc);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  bool ok = true;
  for (size_t n = 0; n < lines.size() && ok; ++n) {
    LONG x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (rect->right - rect->left - widths[n]) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - widths[n];
    const LONG y = top + line_height * static_cast<LONG>(n);
    std::vector<std::pair<LONG, std::u16string>> pieces;
    if (place_line(l, lines[n], &pieces) < 0) {
      ok = false;
      break;
    }
    for (const auto &piece : pieces) {
      if (!ExtTextOutW(dc, x + piece.first, y, options, rect, piece.second.c_str(),
                       static_cast<UINT>(piece.second.size()), nullptr)) {
        ok = false;
        break;
      }
    }
  }
  if (old_align != GDI_ERROR) SetTextAlign(dc, old_align);
  if (!ok) return 0;
  if (format & DT_SINGLELINE && format & (DT_BOTTOM | DT_VCENTER)) return static_cast<int>(top + height - rect->top);
  return static_cast<int>(height);
}
