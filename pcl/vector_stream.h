// The HP-GL/2 command buffer of the vector graphics: a path's commands (pen moves, encoded
// polyline runs, curves, polygon mode) collect in a small buffer on the stack and go to the
// channel in a few large writes instead of one write per coordinate.
#pragma once

#include <windows.h>

#include "channel.h"
#include "pdev.h"

struct HPGLBUF {
  PDEV *pdev;
  DWORD cb;
  BYTE ab[480];
};

inline void pdlHpglFlush(HPGLBUF *buf) {
  if (buf->cb) pdlOutput(buf->pdev, LANG_HPGL2, buf->ab, buf->cb);
  buf->cb = 0;
}

inline void pdlHpglBytes(HPGLBUF *buf, const void *data, DWORD size) {
  const BYTE *p = static_cast<const BYTE *>(data);
  while (size) {
    if (buf->cb == sizeof buf->ab) pdlHpglFlush(buf);
    DWORD room = static_cast<DWORD>(sizeof buf->ab) - buf->cb;
    DWORD n = size < room ? size : room;
    for (DWORD i = 0; i < n; ++i) buf->ab[buf->cb + i] = p[i];
    buf->cb += n;
    p += n;
    size -= n;
  }
}

inline void pdlHpglText(HPGLBUF *buf, const char *text) {
  DWORD n = 0;
  while (text[n]) ++n;
  pdlHpglBytes(buf, text, n);
}

template <class... A>
void pdlHpglFormat(HPGLBUF *buf, const char *format, A... args) {
  char text[128];
  const DWORD n = pdlFormat(text, sizeof text, format, args...);
  pdlHpglBytes(buf, text, n);
}

// One coordinate pair in the encoded polyline form.
void pdlHpglPoint(HPGLBUF *buf, LONG x, LONG y);
