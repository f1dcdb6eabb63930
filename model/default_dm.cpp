// The default settings record of a model control block, built from the model's initial parts,
// and the locale test that decides between A4 and Letter.
#include "default_dm.h"

#include <cstring>

namespace {

template <size_t N>
void CopyName(WCHAR (&dst)[N], const WCHAR *src) {
  size_t i = 0;
  for (; src && i < N - 1 && src[i]; ++i) dst[i] = src[i];
  for (; i < N; ++i) dst[i] = 0;
}

}  // namespace

bool IsMetricCountryCode(long code) {
  if (code == 1 || code == 2) return false;
  if (code >= 50 && code <= 59) return false;
  if (code >= 500 && code <= 599) return false;
  return true;
}

bool bIsMetric() {
  const int needed = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0);
  if (needed <= 0) return false;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(needed) * sizeof(WCHAR));
  if (!block) return false;
  WCHAR *text = static_cast<WCHAR *>(GlobalLock(block));
  bool metric = false;
  if (text && GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, needed) > 0) {
    // Read as a decimal number the way the C library would: blanks, a sign, digits.
    const WCHAR *p = text;
    while (*p == u' ' || *p == u'\t') ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    long code = 0;
    for (; *p >= u'0' && *p <= u'9' && code < 100000; ++p) code = code * 10 + (*p - u'0');
    metric = IsMetricCountryCode(negative ? -code : code);
  }
  if (text) GlobalUnlock(block);
  GlobalFree(block);
  return metric;
}

LONG ModelWindowsVersionWord() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) return WINVER_WORD_W2K;
  return info.dwMajorVersion < 5 ? WINVER_WORD_NT4 : WINVER_WORD_W2K;
}

bool CreateDefaultDM(BYTE *record, DWORD recordSize, const DEFAULTDM_LAYOUT &l) {
  if (!record || !l.root || !l.device) return false;
  const MODELDATA &m = *l.root;
  if (!m.pDocInitial || !m.pPrtInitial) return false;
  const long long modelPS = m.iOffsetPS;
  const long long modelSticky = static_cast<long long>(m.iOffsetSS) - m.iOffsetPS;
  const long long modelRunTime = static_cast<long long>(m.iFullSize) - m.iOffsetSS;
  // The model's own parts must be what its initial blocks hold, and the layout must place
  // them inside the buffer in order.
  if (modelPS < static_cast<long long>(CDM_HEADER_END) || modelPS > static_cast<long long>(CDM_DOCUMENT_END) ||
      modelSticky < 0 || modelSticky > static_cast<long long>(sizeof(CDEVMODE_PS)) ||
      modelRunTime < 8)
    return false;
  if (l.offsetPS < modelPS || l.offsetSS < l.offsetPS + modelSticky ||
      l.fullSize < l.offsetSS + modelRunTime || l.fullSize > recordSize ||
      l.offsetPS - CDM_PUBLIC_SIZE > 0xFFFF)
    return false;

  // 1. the initial document part
  std::memcpy(record, m.pDocInitial, static_cast<size_t>(modelPS));
  CDEVMODE *r = reinterpret_cast<CDEVMODE *>(record);  // header fields: all below modelPS

  // 2. the paper by the locale when the model leaves it open
  if (r->dm.dmPaperSize == 0) r->dm.dmPaperSize = bIsMetric() ? DMPAPER_A4 : DMPAPER_LETTER;

  // 3. the device name, in the public part and repeated in the header
  CopyName(r->dm.dmDeviceName, l.device->szName);
  CopyName(r->szDeviceName, l.device->szName);

  // 4. index, sizes and offsets of this printer's layout
  r->iPrinterIndex = l.printerIndex;
  r->iPublicDevmodeSize = static_cast<LONG>(l.offsetPS);
  r->iPrivateDevmodeSize = static_cast<LONG>(l.fullSize);
  r->iOffsetPS = static_cast<LONG>(l.offsetPS);
  r->iOffsetSS = static_cast<LONG>(l.offsetSS);
  r->dm.dmDriverVersion = static_cast<WORD>(m.iDriverVersion);
  r->dm.dmDriverExtra = static_cast<WORD>(l.offsetPS - CDM_PUBLIC_SIZE);

  // 5. the initial printer-sticky part
  std::memcpy(record + l.offsetPS, m.pPrtInitial, static_cast<size_t>(modelSticky));

  // 6. printer class and Windows version word
  CDEVMODE_SS *ss = CdmRunTime(record, l.offsetSS);
  ss->iPrinterClass = m.iPrinterClass;
  ss->iWinVersion = l.winVersion;

  // 7. the defaults of every present add-on
  if (l.addOns && l.numAddOns > 0) CopyAddOnDefaults(l.addOns, l.numAddOns, record, l.fullSize);
  return true;
}
