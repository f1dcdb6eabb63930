// Process attach and detach of the printer interface DLL.
#include "globals.h"

#include <atomic>

#include "docevents.h"
#include "mcb.h"
#include "sheet_record.h"
#include "userpaper.h"

namespace {

std::atomic<HINSTANCE> g_module{nullptr};

// The model's hook at unload: the user paper store goes with the DLL.
void ModelTerminateCallBack() { UPMFreeStorage(); }

}  // namespace

void UiProcessAttach(HINSTANCE module) {
  g_module.store(module);
  ModelSetDriverModule(module);
  // Every MCB built from now on carries this DLL's driver-configuration table, and its
  // engine table is patched with the table's first nine slots.
  ModelSetDriverConfigTable(reinterpret_cast<void *const *>(GetDrvFuncTable()));
  ModelSetJobFinishCallBack(ModelJobFinishCallBack);
  ModelInitializeCallBack();
}

void UiProcessDetach() {
  // The cached blocks hold the language module, the dialog engine and the add-ons; they are
  // released here because nothing else in the process owns them. The platform's loader takes
  // FreeLibrary calls from a detaching module.
  ModelFreeControlBlocks();
  ModelTerminateCallBack();
}

HINSTANCE UiModule() { return g_module.load(); }
