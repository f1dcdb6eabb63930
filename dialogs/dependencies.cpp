// Dependency-triggered pop-up dialogs, run modally from the language module's templates, and the extraction of the settings a program reads.
//
// Settled here for the extraction: the operand of -41 (a pushed literal) and the operator -31
// (the caller's argument) read no setting and add nothing; the operand of -13 (the length of
// a text setting) is a setting the program reads and is added, so a control that depends on a
// text's length is evaluated again when the text changes.
#include <cstring>

#include "bridge.h"
#include "engine_heap.h"
#include "value_store.h"

void EvaluateDIChangedDependencies(DI *di) {
  if (!di || !di->pConfig) return;
  const auto *list = static_cast<const DialogList *>(DoUIGetDialogList(di->pConfig, di->pDoUIData));
  if (!list || list->iNumDialogs <= 0 || !list->pDialogs) return;
  for (LONG i = 0; i < list->iNumDialogs; ++i) {
    const Dialogs &d = list->pDialogs[i];
    if (!d.pOpen || !uiProcessDependencies(d.pOpen, di)) continue;
    CopyDICurrentToOld(di);  // the present state counts as accepted
    // The owner is the frame, or the pop-up that is open, so a nested dialog never re-enables
    // the frame under an open one.
    DialogBoxParamW(di->hLangInstance, MAKEINTRESOURCEW(d.tab.iTemplateId), di->hOwner, DialogProc,
                    reinterpret_cast<LPARAM>(&d));
    return;
  }
}

LONG BuildConstraintsFromDependency(const DEPENDENCY *program, SETTINGREF **list, LONG size, BOOL unique) {
  if (!list) return 0;
  const LONG capacity = size / static_cast<LONG>(sizeof(SETTINGREF));
  if (capacity < 1) return 0;
  SETTINGREF *out = *list;
  LONG n = 0;
  if (!out) {
    out = static_cast<SETTINGREF *>(dlgheap::_malloc(static_cast<size_t>(capacity) * sizeof(SETTINGREF)));
    if (!out) return 0;
  } else {
    while (n < capacity - 1 && out[n] != CONSTRAINT_END) ++n;
  }
  auto add = [&](DEPENDENCY word) {
    if (n < capacity - 1) out[n++] = static_cast<SETTINGREF>(word);
  };
  if (program && program != UIDEP_ALWAYS) {
    for (const DEPENDENCY *p = program; *p != DEP_END && n < capacity - 1; ++p) {
      const DEPENDENCY w = *p;
      if (w >= 0 && (w & 0xC000) == 0) continue;  // a literal
      if (w == DEP_STRLEN || w == DEP_STORE) {    // the field named by the next word is read
        if (p[1] == DEP_END) break;
        add(*++p);
        continue;
      }
      if (w == DEP_LITERAL || (w >= -46 && w <= -43)) {  // the next word is an operand
        if (p[1] == DEP_END) break;
        ++p;
        continue;
      }
      if ((w >= -12 && w <= -11) || (w >= -9 && w <= -1) || (w >= -21 && w <= -14) || w == DEP_HOSTFLAG ||
          w == -23 || w == DEP_ARGUMENT)
        continue;
      add(w);
    }
  }
  if (unique) {
    LONG kept = 0;
    for (LONG i = 0; i < n; ++i) {
      bool seen = false;
      for (LONG j = 0; j < kept && !seen; ++j) seen = out[j] == out[i];
      if (!seen) out[kept++] = out[i];
    }
    n = kept;
  }
  out[n] = CONSTRAINT_END;
  *list = out;
  return n + 1;
}
