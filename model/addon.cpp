// The add-on module loader: binds an add-on's table through its export, finds the module-table
// entry of each slot, lays the add-on blocks out in the settings record and copies their
// defaults.
#include "addon.h"

#include <cstring>

const ADDONTABLE *LoadAddOnTable(HMODULE module) {
  if (!module) return nullptr;
  FARPROC proc = GetProcAddress(module, ADDON_EXPORT_NAME);
  if (!proc) return nullptr;
  auto getTable = reinterpret_cast<PFN_ADDON_GETFUNCTABLE>(reinterpret_cast<void (*)()>(proc));
  return getTable();
}

int AddOnModuleEntry(const MODELDATA *root, int slot, AddOnSide side) {
  const MODULES *modules = ModelDataTable<MODULES>(root, MDT_MODULES);
  const LONG count = ModelDataValue(root, MDT_NUM_MODULES);
  if (!modules || slot < 0 || slot >= GetNumAddOns(root)) return -1;
  const bool single = count > MODULE_ENTRY_UI_ADDON && ModuleHasFile(modules[MODULE_ENTRY_UI_ADDON]);
  // The single user-interface add-on is one entry that both sides name alike.
  if (single && slot == 0) return MODULE_ENTRY_UI_ADDON;
  const long long pair = static_cast<long long>(modules[0].iModuleId) + 2LL * (single ? slot - 1 : slot);
  const long long entry = pair + (side == AddOnSide::PrinterInterface ? 1 : 0);
  return (entry < 0 || entry >= count) ? -1 : static_cast<int>(entry);
}

bool LayoutAddOnBlocks(ADDONENTRY *entries, int count, DWORD *offsetPS, DWORD *offsetSS,
                       DWORD *fullSize) {
  if (!offsetPS || !offsetSS || !fullSize) return false;
  unsigned long long ps = *offsetPS, ss = *offsetSS, full = *fullSize;
  struct Place { DWORD doc, sticky, run; };
  Place places[64];
  if (count < 0 || count > 64 || (count > 0 && !entries)) return false;
  for (int i = 0; i < count; ++i) places[i] = {0, 0, 0};
  // Document blocks go at the end of the document part and push the two parts behind it.
  for (int i = 0; i < count; ++i) {
    const ADDONTABLE *t = entries[i].pTable;
    if (!t) continue;
    places[i].doc = static_cast<DWORD>(ps);
    ps += t->cbDocument; ss += t->cbDocument; full += t->cbDocument;
  }
  for (int i = 0; i < count; ++i) {
    const ADDONTABLE *t = entries[i].pTable;
    if (!t) continue;
    places[i].sticky = static_cast<DWORD>(ss);
    ss += t->cbPrinterSticky; full += t->cbPrinterSticky;
  }
  for (int i = 0; i < count; ++i) {
    const ADDONTABLE *t = entries[i].pTable;
    if (!t) continue;
    places[i].run = static_cast<DWORD>(full);
    full += t->cbRunTime;
  }
  // Every part must stay addressable by a SETTINGREF (14-bit offset within its part) and the
  // DEVMODE part must fit dmDriverExtra.
  const unsigned long long limit = SREF_OFFSET_MASK + 1;
  if (ps > limit || ss - ps > limit || full - ss > limit) return false;
  for (int i = 0; i < count; ++i) {
    if (!entries[i].pTable) continue;
    entries[i].dwDocumentOffset = places[i].doc;
    entries[i].dwPrinterStickyOffset = places[i].sticky;
    entries[i].dwRunTimeOffset = places[i].run;
  }
  *offsetPS = static_cast<DWORD>(ps);
  *offsetSS = static_cast<DWORD>(ss);
  *fullSize = static_cast<DWORD>(full);
  return true;
}

void CopyAddOnDefaults(const ADDONENTRY *entries, int count, BYTE *record, DWORD recordSize) {
  if (!entries || !record) return;
  for (int i = 0; i < count; ++i) {
    const ADDONTABLE *t = entries[i].pTable;
    if (!t) continue;
    const struct { DWORD offset, size; const BYTE *defaults; } blocks[3] = {
        {entries[i].dwDocumentOffset, t->cbDocument, t->pDocumentDefaults},
        {entries[i].dwPrinterStickyOffset, t->cbPrinterSticky, t->pPrinterStickyDefaults},
        {entries[i].dwRunTimeOffset, t->cbRunTime, t->pRunTimeDefaults},
    };
    for (const auto &b : blocks) {
      if (!b.size || !b.defaults) continue;
      if (static_cast<unsigned long long>(b.offset) + b.size > recordSize) continue;
      std::memcpy(record + b.offset, b.defaults, b.size);
    }
  }
}

const ADDONENTRY *FindAddOnById(const ADDONENTRY *entries, int count, LONG moduleId) {
  if (!entries) return nullptr;
  for (int i = 0; i < count; ++i)
    if (entries[i].pTable && entries[i].pTable->iModuleId == moduleId) return &entries[i];
  return nullptr;
}
