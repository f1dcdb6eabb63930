// The printer interface DLL's evaluator of dependency programs over one or two settings
// records (slot 1 of the driver-configuration table, so the dialog engine and add-ons run the
// same evaluator), the helpers that resolve settings references and count value maps, and the
// Enumeration walker over a setting's items through the model's optional query callback.
#pragma once

#include <windows.h>

#include "evaluator_core.h"
#include "mcb.h"

// The value stack of one evaluation: a count, then 50 values.
struct CONS_STACK {
  LONG count;
  LONG values[DEP_STACK_SIZE];
};
static_assert(sizeof(CONS_STACK) == 204, "count and 50 values");
// A push onto a full stack is ignored; a pop from an empty stack gives 0 and leaves it empty.
void uiPushStack(CONS_STACK *stack, LONG value);
LONG uiPopStack(CONS_STACK *stack);

// The operator table of this evaluator (codes -1 to -22, -31, -41, -42).
extern const DEPOPTABLE MdlDependencyOperators;

// Evaluates `program` over `first` (current at the start) and `second`. No program: 1. With an
// override in the MCB (field 48) the override answers. References resolve through the MCB's
// part offsets and are bounded by its record size; without an MCB the model's own layout
// (no add-on blocks) applies. A record that is absent reads as zeros and takes no stores.
LONG MdlEvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first,
                             CDEVMODE *second, LONG argument);
// What the model library calls: slot 1 of the MCB's driver-configuration table, else the
// evaluator this DLL registered for its copy of the library, else this DLL's own evaluator.
LONG EvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first,
                          CDEVMODE *second, LONG argument);
// Registers the evaluator that EvaluateDependencies uses for MCBs without a driver-
// configuration table (the graphics driver runs every program on its output module's
// evaluator); nullptr returns to this DLL's own.
void ModelSetDependencyEvaluator(PFN_EVALUATEDEPENDENCIES evaluator);

// Address of the field `ref` names in `record` (section 1 adds the MCB's printer-sticky
// offset, section 3 its run-time offset); nullptr for section 0 or a field past the record.
BYTE *GetDevmodeOffset(const MCB *mcb, CDEVMODE *record, SETTINGREF ref);
// Pairs before the first pair whose setting value is VALUEMAP_END; 0 for no map.
int NumberOfMapEntries(const VALUEMAP *map);
// The built-in paper the record's iPaperSize names; nullptr for a user paper or out of range.
const DMPAPER *ModelGetPaperSize(const MCB *mcb, const CDEVMODE *record);

// A walker over the items of one setting through the model's query callback (MCB field 47).
// Without a callback it is empty and IsOK is false: callers then read the model tables.
class Enumeration {
 public:
  Enumeration(MCB *mcb, CDEVMODE *record, DWORD itemId);
  ~Enumeration();
  Enumeration(const Enumeration &) = delete;
  Enumeration &operator=(const Enumeration &) = delete;

  bool IsOK() const { return m_pfnQuery != nullptr && m_pSetting != nullptr; }
  LONG GetCount() const { return m_count; }
  LONG GetIndex() const { return m_index; }
  bool Next();
  bool SetValue(LONG index);
  LONG_PTR GetData(DWORD request);
  bool IsValid();

  static constexpr DWORD REQUEST_COUNT = 0xB;
  static constexpr DWORD REQUEST_PROGRAM = 7;

 private:
  void WriteIndex();

  MCB *m_mcb;
  CDEVMODE *m_record;
  LONG m_index;
  PFN_MODELQUERY m_pfnQuery;
  SETTINGREF m_ref;
  BYTE *m_pSetting;
  LONG m_count;
  LONG m_savedValue;
};
