// The journal writer: the 16384-byte buffer in front of the spooler's WritePrinter on the
// job's printer handle, record type bytes with lazy page opening, page nodes and the page
// directory, the document header with its deferred escapes, and the end-of-job sections.
// The first failure is kept as the sticky error and silences every later write, so a journal
// that lost bytes never gets a trailer and is never played.
#include <cstring>

#include "recorder.h"
#include "winspool.h"

namespace {

// The job's DEVMODE (public and private part) and its length.
DEVMODEW *JobDevmode(PDEV *pdev, DWORD *length) {
  CDEVMODE *rec = pdev->head.pSettings;
  *length = rec ? static_cast<DWORD>(rec->dm.dmSize) + rec->dm.dmDriverExtra : 0;
  if (rec && *length > pdev->cbSettings) *length = pdev->cbSettings;
  return rec ? &rec->dm : nullptr;
}

DWORD Emit(PDEV *pdev, JFSTATE *s, const void *data, DWORD n) {
  DWORD written = 0;
  if (!WritePrinter(pdev->hPrinter, const_cast<void *>(data), n, &written)) {
    // A failure that reports no error must still stop the journal.
    const DWORD error = GetLastError();
    return jfSetError(s, error ? error : ERROR_WRITE_FAULT);
  }
  if (written != n) return jfSetError(s, ERROR_WRITE_FAULT);
  return 0;
}

DWORD WriteByte(PDEV *pdev, BYTE b) { return jfWriteJournal(pdev, &b, 1); }

DWORD Write16(PDEV *pdev, WORD v) {
  BYTE b[2] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
  return jfWriteJournal(pdev, b, 2);
}

DWORD Write32(PDEV *pdev, DWORD v) {
  BYTE b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<BYTE>(v >> (8 * i));
  return jfWriteJournal(pdev, b, 4);
}

// The port name of the settings record as UTF-16 bytes without terminator.
DWORD PortNameBytes(const CDEVMODE *rec) {
  DWORD units = 0;
  const DWORD capacity = sizeof(rec->szPortName) / sizeof(WCHAR);
  while (units < capacity && rec->szPortName[units]) ++units;
  return units * sizeof(WCHAR);
}

void FreeNode(JFPAGENODE *node) {
  jfFree(node->pDevmode);
  jfFree(node);
}

// Request 3's record, request 7's, request 5's and request 9's, as the model fills them.
struct PRINTORDERQUERY {
  DWORD dwPages;
  DWORD dwOrder;
  DWORD dwCopies;
};
struct BOOKLETQUERY {
  WORD wGutter, wCreep, wSignature, wZero;
  DWORD dwFillSignature;
};
static_assert(sizeof(BOOKLETQUERY) == 12 && offsetof(BOOKLETQUERY, dwFillSignature) == 8, "request 7");
struct USERORDERQUERY {
  DWORD dwColumns;
  DWORD dwRows;
  DWORD *pdwOrder;
  DWORD *pdwCompanion;
};
struct MESSAGEQUERY {
  DWORD cbText;
  DWORD dwId;
  BYTE *pText;
};

// Completes the settings block from the model's answers at the end of the job (record 4's
// extras land in `record`).
void CompleteSettings(PDEV *pdev, MCB *mcb, JFSTATE *s, JOBFINISHREC *record) {
  JFSETTINGS &js = s->settings;
  CDEVMODE *rec = pdev->head.pSettings;
  if (js.wPrintOrder == 5) {
    PRINTORDERQUERY q{s->cPages, 1, 1};
    if (jfAskModel(mcb, pdev, rec, 3, &q, sizeof(q)) != 0 && q.dwOrder != 5) {
      js.wPrintOrder = static_cast<WORD>(q.dwOrder);
      if (q.dwCopies != 1) {
        js.wFlags |= JFS_COPIES;
        record->dwCopies = q.dwCopies;
      }
    } else {
      js.wPrintOrder = 1;
    }
  }
  if (js.wBooklet == 1) {
    BOOKLETQUERY q{};
    if (jfAskModel(mcb, pdev, rec, 7, &q, sizeof(q)) != 0) {
      js.wGutter = q.wGutter;
      js.wCreep = q.wCreep;
      js.wSignature = q.wSignature;
      if (q.dwFillSignature & 1) js.wFlags |= JFS_FILLSIGNATURE;
      else js.wFlags &= static_cast<WORD>(~JFS_FILLSIGNATURE);
    } else {
      js.wGutter = js.wCreep = js.wSignature = 0;
      js.wFlags &= static_cast<WORD>(~JFS_FILLSIGNATURE);
    }
  }
  if ((js.wFlags & JFS_NUP) && js.wNupOrder == 4) {
    USERORDERQUERY q{};
    const LONG first = jfAskModel(mcb, pdev, rec, 5, &q, sizeof(q));
    if (first != 0 && q.dwColumns != 0 && q.dwRows != 0 && q.dwColumns <= 0xFFFF && q.dwRows <= 0xFFFF &&
        static_cast<unsigned long long>(q.dwColumns) * q.dwRows <= 0x10000) {
      const size_t cells = static_cast<size_t>(q.dwColumns) * q.dwRows;
      bool ok = false;
      try {
        record->userOrder.assign(cells, 0);
        record->companionOrder.assign(cells, 0);
        USERORDERQUERY again{q.dwColumns, q.dwRows, record->userOrder.data(), record->companionOrder.data()};
        ok = jfAskModel(mcb, pdev, rec, 5, &again, sizeof(again)) != 0 && again.dwColumns == q.dwColumns &&
             again.dwRows == q.dwRows;
      } catch (...) {
        ok = false;
      }
      if (ok) {
        js.wColumns = static_cast<WORD>(q.dwColumns);
        js.wRows = static_cast<WORD>(q.dwRows);
      } else {
        js.wNupOrder = 1;
        record->userOrder.clear();
        record->companionOrder.clear();
      }
    } else {
      js.wFlags &= static_cast<WORD>(~(JFS_NUP | JFS_BORDERS | JFS_SCALES));
      js.wColumns = js.wRows = 1;
      js.wLayout = 1;
    }
  }
  if ((js.wFlags & JFS_NUP) && js.rotation.wKind == 3) {
    JFROTATIONRECORD answer{};
    if (jfAskModel(mcb, pdev, rec, 10, &answer, sizeof(answer)) != 0)
      jfMakeRotationRule(&answer, &js.rotation, TRUE);
    else
      jfDefaultRotationRule(&js.rotation);
  }
  if (js.wFlags & JFS_MANUALDUPLEX) {
    MESSAGEQUERY q{};
    if (jfAskModel(mcb, pdev, rec, 9, &q, sizeof(q)) != 0) {
      if (q.cbText != 0 && q.cbText <= 0x10000) {
        try {
          record->message.assign(q.cbText, 0);
          MESSAGEQUERY again{q.cbText, q.dwId, record->message.data()};
          if (jfAskModel(mcb, pdev, rec, 9, &again, sizeof(again)) != 0) js.wFlags |= JFS_MESSAGETEXT;
          else record->message.clear();
        } catch (...) {
          record->message.clear();
        }
      } else if (q.cbText == 0 && q.dwId != 0) {
        js.wFlags |= JFS_MESSAGEID;
        record->dwMessageId = q.dwId;
      }
    }
  }
  js.wFlags &= static_cast<WORD>(~JFS_REPEAT);
  if (js.wRepeatMode == 2) {
    WORD count = 0;
    if (jfAskRepeatCount(mcb, pdev, &count)) {
      js.wFlags |= JFS_REPEAT;
      record->wRepeatCount = count;
    }
  }
}

}  // namespace

DWORD jfSetError(JFSTATE *s, DWORD error) {
  if (s && s->dwError == 0) s->dwError = error ? error : ERROR_WRITE_FAULT;
  return s ? s->dwError : error;
}

DWORD jfBufferWrite(PDEV *pdev, JFSTATE *s, const void *data, DWORD n) {
  if (s->dwError) return s->dwError;
  // Ids are offsets below 2^31: the journal ends before one would not fit.
  if (n >= JF_MAX_OFFSET - s->dwOffset) return jfSetError(s, ERROR_NOT_ENOUGH_MEMORY);
  if (!s->pBuffer) s->pBuffer = static_cast<BYTE *>(jfAlloc(JF_BUFFER_SIZE));
  s->dwOffset += n;
  // Without a buffer every write goes straight through.
  if (!s->pBuffer) return Emit(pdev, s, data, n);
  const BYTE *p = static_cast<const BYTE *>(data);
  if (n > JF_BUFFER_SIZE) {
    if (jfFlushJournal(pdev)) return s->dwError;
    return Emit(pdev, s, p, n);
  }
  while (n > JF_BUFFER_SIZE - s->cbBuffer) {
    const DWORD room = JF_BUFFER_SIZE - s->cbBuffer;
    std::memcpy(s->pBuffer + s->cbBuffer, p, room);
    s->cbBuffer = JF_BUFFER_SIZE;
    p += room;
    n -= room;
    if (jfFlushJournal(pdev)) return s->dwError;
  }
  std::memcpy(s->pBuffer + s->cbBuffer, p, n);
  s->cbBuffer += n;
  return 0;
}

DWORD jfWriteJournal(PDEV *pdev, const void *data, DWORD n) {
  JFSTATE *s = JfState(pdev);
  if (!s) return ERROR_INVALID_PARAMETER;
  if (!data || n == 0) return s->dwError;
  return jfBufferWrite(pdev, s, data, n);
}

DWORD jfFlushJournal(PDEV *pdev) {
  JFSTATE *s = JfState(pdev);
  if (!s) return ERROR_INVALID_PARAMETER;
  const DWORD n = s->cbBuffer;
  s->cbBuffer = 0;  // emptied whether or not the write succeeds
  if (n == 0 || s->dwError) return s->dwError;
  return Emit(pdev, s, s->pBuffer, n);
}

LONG jfWriteOpcode(PDEV *pdev, BYTE type) {
  JFSTATE *s = JfState(pdev);
  if (!s) return ERROR_INVALID_PARAMETER;
  if (s->dwError) return static_cast<LONG>(s->dwError);
  if (!s->fPageOpen && (type == JR_DEBUG || type > JR_JOBFINISH)) {
    const LONG r = jfOpenPageNode(pdev);
    if (r) return r;
  }
  return static_cast<LONG>(WriteByte(pdev, type));
}

LONG jfOpenPageNode(PDEV *pdev) {
  JFSTATE *s = JfState(pdev);
  if (!s) return ERROR_INVALID_PARAMETER;
  if (s->cPages >= JF_MAX_PAGES) return static_cast<LONG>(jfSetError(s, ERROR_NOT_ENOUGH_MEMORY));
  auto *node = static_cast<JFPAGENODE *>(jfAlloc(sizeof(JFPAGENODE)));
  if (!node) return JF_ERROR_NO_MEMORY;
  JNLPAGEENTRY e;
  e.dwStart = s->dwOffset;
  JnlEncodePageEntry(e, node->abEntry);
  node->pDevmode = s->pPendingDevmode;
  node->cbDevmode = s->cbPendingDevmode;
  s->pPendingDevmode = nullptr;
  s->cbPendingDevmode = 0;
  if (s->pLastPage) s->pLastPage->pNext = node;
  else s->pFirstPage = node;
  s->pLastPage = node;
  s->fPageOpen = 1;
  jfRunActionList(pdev, jfGetActionList(pdev->head.pMCB, 2), pdev->head.pSettings);
  return 0;
}

LONG jfClosePageNode(PDEV *pdev, MCB *mcb) {
  JFSTATE *s = JfState(pdev);
  if (!s) return ERROR_INVALID_PARAMETER;
  if (s->dwError) return static_cast<LONG>(s->dwError);
  // A page on which nothing was recorded is still a page: its record 5 opens it.
  if (!s->fPageOpen) {
    const LONG r = jfOpenPageNode(pdev);
    if (r) return r;
  }
  jfRunActionList(pdev, jfGetActionList(mcb, 3), pdev->head.pSettings);
  ++s->cPagesClosed;
  ++pdev->cPages;
  const LONG r = static_cast<LONG>(WriteByte(pdev, JR_ENDPAGE));
  JFPAGENODE *node = s->pLastPage;
  JNLPAGEENTRY e;
  JnlDecodePageEntry(node->abEntry, &e);
  e.wPage = static_cast<WORD>(++s->cPages);
  s->fPageOpen = 0;
  e.cbPage = s->dwOffset - e.dwStart;
  const CDEVMODE *rec = pdev->head.pSettings;
  e.wPaper = static_cast<WORD>(rec->dm.dmPaperSize);
  e.wOrientation = static_cast<WORD>(rec->dm.dmOrientation);
  const JFSETTINGS &js = s->settings;
  WORD paper, orientation;
  if (js.wBooklet == 1 && jfMapBookletPaper(mcb, &rec->dm, (js.wFlags & JFS_SCALES) != 0, e.wPaper, &paper,
                                            e.wOrientation, &orientation)) {
    e.wPaper = paper;
    e.wOrientation = orientation;
  } else if (js.wLayout == 2 || js.wLayout == 7 || js.wLayout == 8 || js.wLayout == 9) {
    e.wPaper = jfGetLayoutPaper(pdev, mcb);
  }
  JnlEncodePageEntry(e, node->abEntry);
  jfFlushJournal(pdev);
  return r;
}

void jfFreePageNodes(PDEV *pdev, MCB *) {
  JFSTATE *s = JfState(pdev);
  if (!s) return;
  for (JFPAGENODE *n = s->pFirstPage; n;) {
    JFPAGENODE *next = n->pNext;
    FreeNode(n);
    n = next;
  }
  s->pFirstPage = s->pLastPage = nullptr;
}

DWORD jfWriteDocHead(PDEV *pdev, MCB *mcb, BOOL forced) {
  JFSTATE *s = JfState(pdev);
  if (!s) return ERROR_INVALID_PARAMETER;
  CDEVMODE *rec = pdev->head.pSettings;
  const JFDATA *jf = jfGetData(mcb);
  DOCHEAD h;
  if (forced) h.wFlags |= DOCHEAD_FLAG_FORCED;
  if (jf && jfDependency(mcb, jf->pDepHidePlayer, rec)) h.wFlags |= DOCHEAD_FLAG_HIDE;
  const BYTE *port = reinterpret_cast<const BYTE *>(rec->szPortName);
  const DWORD portBytes = PortNameBytes(rec);
  const JFSTRING &output = s->strings[JFSTR_OUTPUT];
  const BYTE *strings[DOCHEAD_STRINGS] = {nullptr, s->strings[JFSTR_PRINTER].pData, port,
                                          output.cb ? output.pData : port, s->strings[JFSTR_DOCUMENT].pData};
  const DWORD lengths[DOCHEAD_STRINGS] = {0, s->strings[JFSTR_PRINTER].cb, portBytes,
                                          output.cb ? output.cb : portBytes, s->strings[JFSTR_DOCUMENT].cb};
  for (int i = 0; i < DOCHEAD_STRINGS; ++i) h.acbString[i] = static_cast<WORD>(lengths[i]);
  DWORD cbDevmode = 0;
  DEVMODEW *dm = JobDevmode(pdev, &cbDevmode);
  h.cbDevmode = static_cast<WORD>(cbDevmode > 0xFFFF ? 0xFFFF : cbDevmode);
  h.cbEscapes = s->cbEscapes;
  BYTE head[DOCHEAD_SIZE];
  JnlEncodeDocHead(h, head);

  JOURNALMARKSAVE save;
  jfMarkDevmode(dm, &save);
  DWORD r = WriteByte(pdev, JR_DOCHEAD);
  if (!r) r = jfWriteJournal(pdev, head, sizeof(head));
  for (int i = 0; i < DOCHEAD_STRINGS && !r; ++i) r = jfWriteJournal(pdev, strings[i], lengths[i]);
  if (!r) r = jfWriteJournal(pdev, dm, h.cbDevmode);
  if (!r) r = jfWriteDeferredEscapes(pdev, s);
  jfFreeDeferredEscapes(s);
  jfRestoreDevmode(dm, &save);
  return r;
}

BOOL jfEnsureDocHead(PDEV *pdev, BOOL forced) {
  JFSTATE *s = JfState(pdev);
  if (!s) return FALSE;
  if (!(s->dwFlags & JFST_HEADER_WRITTEN)) {
    s->dwFlags |= JFST_HEADER_WRITTEN;
    jfResetJobCounters(pdev);
    pdev->counters.iPhysicalPage = 1;
    if (jfWriteDocHead(pdev, pdev->head.pMCB, forced)) return FALSE;
  }
  // The PCL core's scripts see nothing to send: its last-sent copy is the job's settings.
  std::memcpy(PdevLastSent(pdev), pdev->head.pSettings, pdev->cbSettings);
  return TRUE;
}

DWORD jfSetBitmapLength(PDEV *pdev, DWORD number, DWORD length) {
  JFSTATE *s = JfState(pdev);
  if (!s) return ERROR_INVALID_PARAMETER;
  if (s->dwError) return s->dwError;
  if (number >= s->cBitmapCapacity) {
    // Capacity in steps of 32 entries; the journal holds it as a u32 count of u32 entries.
    const unsigned long long capacity = (static_cast<unsigned long long>(number) / 32 + 1) * 32;
    if (capacity * sizeof(DWORD) > JF_MAX_OFFSET) return jfSetError(s, ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(0);
    void *grown = jfHeapRealloc(s->pdwBitmapLengths, static_cast<size_t>(capacity * sizeof(DWORD)));
    if (!grown) {
      // The table keeps what it had; the journal can no longer be completed.
      const DWORD error = GetLastError();
      return jfSetError(s, error ? error : ERROR_NOT_ENOUGH_MEMORY);
    }
    auto *table = static_cast<DWORD *>(grown);
    for (unsigned long long i = s->cBitmapCapacity; i < capacity; ++i) table[i] = 0;
    s->pdwBitmapLengths = table;
    s->cBitmapCapacity = static_cast<DWORD>(capacity);
  }
  s->pdwBitmapLengths[number] = length;
  if (number >= s->cBitmaps) s->cBitmaps = number + 1;
  return 0;
}

void jfFreeJobBuffers(JFSTATE *s) {
  jfFree(s->pPendingDevmode);
  s->pPendingDevmode = nullptr;
  s->cbPendingDevmode = 0;
  jfFree(s->pdwBitmapLengths);
  s->pdwBitmapLengths = nullptr;
  s->cBitmapCapacity = s->cBitmaps = 0;
}

void jfResetJobCounters(PDEV *pdev) {
  JFSTATE *s = JfState(pdev);
  if (!s) return;
  s->fPageOpen = 0;
  s->dwOffset = 0;
  s->cPages = 0;
  s->cPagesClosed = 0;
  jfFreePageNodes(pdev, pdev->head.pMCB);
  jfFreeJobBuffers(s);
  s->iPhysicalPage = 1;
  s->iJobPage = 1;
  s->iInstructionPage = 0;
  s->cPagesAtInstruction = -1;
  jfSetUICBValue(pdev, ITEM_iCopyNumber, 1);
  jfSetUICBValue(pdev, ITEM_iInsertedBlankPage, 0);
  jfSetUICBValue(pdev, ITEM_iInstructionPageNumber, 0);
  jfSetUICBValue(pdev, ITEM_iJobPageNumber, 1);
  jfSetUICBValue(pdev, ITEM_iPhysicalPageNumber, 1);
  jfSetUICBValue(pdev, ITEM_iTotalPhysicalPages, 0);
  jfSetUICBValue(pdev, ITEM_iTotalJobPages, 0);
  jfSetUICBValue(pdev, ITEM_iRepeatNumber, 1);
}

DWORD jfWriteJobTrailer(PDEV *pdev, MCB *mcb) {
  JFSTATE *s = JfState(pdev);
  if (!s) return ERROR_INVALID_PARAMETER;
  if (s->fPageOpen) jfClosePageNode(pdev, mcb);
  if (s->cPages == 0) {
    jfFreePageNodes(pdev, mcb);
    return s->dwError;
  }
  JNLTRAILER t;
  t.cPages = s->cPages;
  if (s->pdwBitmapLengths) {
    t.dwBitmapTable = s->dwOffset;
    Write32(pdev, s->cBitmapCapacity);
    for (DWORD i = 0; i < s->cBitmapCapacity; ++i) Write32(pdev, s->pdwBitmapLengths[i]);
  }
  t.dwDirectory = s->dwOffset;
  for (JFPAGENODE *n = s->pFirstPage; n && !s->dwError; n = n->pNext) {
    if (n->pDevmode) {
      jfMarkDevmode(reinterpret_cast<DEVMODEW *>(n->pDevmode), nullptr);
      WriteByte(pdev, JR_PAGEDEVMODE);
      Write16(pdev, static_cast<WORD>(n->cbDevmode));
      jfWriteJournal(pdev, n->pDevmode, n->cbDevmode);
    }
    WriteByte(pdev, JR_PAGEENTRY);
    jfWriteJournal(pdev, n->abEntry, sizeof(n->abEntry));
  }
  JOBFINISHREC record;
  CompleteSettings(pdev, mcb, s, &record);
  record.settings = s->settings;
  std::vector<BYTE> payload;
  t.dwJobFinish = s->dwOffset;
  WriteByte(pdev, JR_JOBFINISH);
  bool encoded = false;
  try {
    encoded = JnlEncodeJobFinish(record, &payload);
  } catch (...) {
    encoded = false;
  }
  if (!encoded) jfSetError(s, ERROR_NOT_ENOUGH_MEMORY);
  jfWriteJournal(pdev, payload.data(), static_cast<DWORD>(payload.size()));
  if (!s->dwError) {
    t.cbTotal = s->dwOffset + static_cast<DWORD>(JNLTRAILER_SIZE);
    BYTE tr[JNLTRAILER_SIZE];
    JnlEncodeTrailer(t, tr);
    jfWriteJournal(pdev, tr, sizeof(tr));
  }
  return s->dwError;
}
