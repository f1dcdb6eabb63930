// WString's buffers and copy-on-write.
#include "wstring.h"

#include <cstring>

#include "engine_heap.h"

namespace {

struct alignas(16) NilData {
  WStringData header;
  WCHAR terminator[4];
};
NilData rgInitData = {{-1, 0, 0}, {0, 0, 0, 0}};

LONG TextLength(const WCHAR *text) {
  LONG n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

}  // namespace

WStringData *WString::tmpDataNil() { return &rgInitData.header; }
const WCHAR *WString::tmpPchNil() { return rgInitData.header.data(); }

WString::WString() : m_pchData(tmpDataNil()->data()) {}

WString::WString(const WString &other) : m_pchData(tmpDataNil()->data()) {
  if (other.GetData()->nRefs >= 0) {
    m_pchData = other.m_pchData;
    InterlockedIncrement(&GetData()->nRefs);
  } else {
    AssignCopy(other.m_pchData, other.GetLength());
  }
}

WString::WString(const WCHAR *text) : m_pchData(tmpDataNil()->data()) { AssignCopy(text, TextLength(text)); }

WString::~WString() { Release(); }

bool WString::AllocBuffer(LONG n) {
  if (n <= 0) {
    m_pchData = tmpDataNil()->data();
    return true;
  }
  auto *d = static_cast<WStringData *>(dlgheap::_malloc(sizeof(WStringData) + (static_cast<size_t>(n) + 1) * sizeof(WCHAR)));
  if (!d) {
    m_pchData = tmpDataNil()->data();
    return false;
  }
  d->nRefs = 1;
  d->nDataLength = n;
  d->nAllocLength = n;
  d->data()[n] = 0;
  m_pchData = d->data();
  return true;
}

void WString::Release() {
  WStringData *d = GetData();
  if (d != tmpDataNil() && d->nRefs >= 0 && InterlockedDecrement(&d->nRefs) <= 0) dlgheap::_free(d);
  m_pchData = tmpDataNil()->data();
}

void WString::AssignCopy(const WCHAR *text, LONG length) {
  WStringData *d = GetData();
  if (d->nRefs == 1 && length <= d->nAllocLength && length > 0) {
    std::memmove(m_pchData, text, static_cast<size_t>(length) * sizeof(WCHAR));
    d->nDataLength = length;
    m_pchData[length] = 0;
    return;
  }
  WString old;
  old.m_pchData = m_pchData;  // released once the text (which may live in it) is copied
  if (AllocBuffer(length) && length > 0) std::memcpy(m_pchData, text, static_cast<size_t>(length) * sizeof(WCHAR));
}

void WString::Append(const WCHAR *text, LONG length) {
  if (length <= 0) return;
  WStringData *d = GetData();
  const LONG have = d->nDataLength;
  if (d->nRefs == 1 && have + length <= d->nAllocLength) {
    std::memmove(m_pchData + have, text, static_cast<size_t>(length) * sizeof(WCHAR));
    d->nDataLength = have + length;
    m_pchData[have + length] = 0;
    return;
  }
  WString old;
  old.m_pchData = m_pchData;
  if (!AllocBuffer(have + length)) {
    m_pchData = old.m_pchData;  // memory is short: the string stays as it was
    old.m_pchData = tmpDataNil()->data();
    return;
  }
  std::memcpy(m_pchData, old.m_pchData, static_cast<size_t>(have) * sizeof(WCHAR));
  std::memcpy(m_pchData + have, text, static_cast<size_t>(length) * sizeof(WCHAR));
}

WString &WString::operator=(const WCHAR *text) {
  AssignCopy(text, TextLength(text));
  return *this;
}

WString &WString::operator=(const WString &other) {
  if (m_pchData == other.m_pchData) return *this;
  if (other.GetData()->nRefs < 0) {
    AssignCopy(other.m_pchData, other.GetLength());
    return *this;
  }
  InterlockedIncrement(&other.GetData()->nRefs);
  Release();
  m_pchData = other.m_pchData;
  return *this;
}

WString &WString::operator+=(const WCHAR *text) {
  Append(text, TextLength(text));
  return *this;
}

WString &WString::operator+=(const WString &other) {
  if (&other == this) {
    WString copy(other);
    Append(copy.m_pchData, copy.GetLength());
  } else {
    Append(other.m_pchData, other.GetLength());
  }
  return *this;
}
