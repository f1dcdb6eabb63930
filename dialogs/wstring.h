// WString: a reference-counted string of 16-bit characters on the engine heap. Copies share
// one buffer until one of them changes (copy-on-write); counts change atomically, contents are
// not guarded. Every empty string shares one static header whose count (-1) marks it as never
// freed.
#pragma once

#include <windows.h>

struct WStringData {
  LONG nRefs;         // -1: the shared empty string
  LONG nDataLength;   // characters, without the terminator
  LONG nAllocLength;  // characters the buffer holds, without the terminator
  WCHAR *data() { return reinterpret_cast<WCHAR *>(this + 1); }
};

class WString {
 public:
  WString();
  WString(const WString &other);
  WString(const WCHAR *text);
  ~WString();

  WString &operator=(const WCHAR *text);
  WString &operator=(const WString &other);
  WString &operator+=(const WCHAR *text);
  WString &operator+=(const WString &other);

  LONG GetLength() const { return GetData()->nDataLength; }
  operator const WCHAR *() const { return m_pchData; }
  // Whether this string shares its buffer (for tests and diagnostics).
  LONG GetRefCount() const { return GetData()->nRefs; }

  static WStringData *tmpDataNil();
  static const WCHAR *tmpPchNil();

 private:
  WStringData *GetData() const { return reinterpret_cast<WStringData *>(m_pchData) - 1; }
  // A buffer of n characters plus terminator with one reference; n 0 gives the empty string.
  // False when memory is short (the string is then empty).
  bool AllocBuffer(LONG n);
  void Release();
  void AssignCopy(const WCHAR *text, LONG length);
  void Append(const WCHAR *text, LONG length);

  WCHAR *m_pchData;
};
