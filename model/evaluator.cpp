// The printer interface DLL's dependency evaluator, its reference and map helpers, and the
// Enumeration walker.
#include "evaluator.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<PFN_EVALUATEDEPENDENCIES> g_dllEvaluator{nullptr};

DEPRECORD RecordOf(const MCB *mcb, CDEVMODE *record) {
  DEPRECORD r = {reinterpret_cast<BYTE *>(record), CDM_COMPLETE_SIZE, CDM_DOCUMENT_END,
                 CDM_DOCUMENT_END + CDM_PRINTER_STICKY_SIZE};
  if (mcb) {
    r.size = mcb->iFullSize;
    r.offsetPS = mcb->iOffsetPS;
    r.offsetSS = mcb->iOffsetSS;
  }
  if (!record) r.size = 0;
  return r;
}

}  // namespace

const DEPOPTABLE MdlDependencyOperators = {
    nullptr,      DepOpEq,     DepOpNe,     DepOpAnd,    DepOpOr,     DepOpNot,    // 0 .. -5
    DepOpGt,      DepOpLt,     DepOpGe,     DepOpLe,     DepOpEnd,                 // -6 .. -10
    DepOpSecond,  DepOpFirst,  DepOpStrLen, DepOpBitAnd, DepOpBitOr,  DepOpBitXor, // -11 .. -16
    DepOpAdd,     DepOpSub,    DepOpMul,    DepOpDiv,    DepOpMod,    DepOpStore,  // -17 .. -22
    nullptr,      nullptr,     nullptr,     nullptr,     nullptr,     nullptr,     // -23 .. -28
    nullptr,      nullptr,     DepOpArgument,                                      // -29 .. -31
    nullptr,      nullptr,     nullptr,     nullptr,     nullptr,     nullptr,     // -32 .. -37
    nullptr,      nullptr,     nullptr,     DepOpLiteral, DepOpOne,                // -38 .. -42
    nullptr,      nullptr,     nullptr,     nullptr,     nullptr,                  // -43 .. -47
};

void uiPushStack(CONS_STACK *stack, LONG value) {
  if (!stack || stack->count < 0 || stack->count >= DEP_STACK_SIZE) return;
  stack->values[stack->count++] = value;
}

LONG uiPopStack(CONS_STACK *stack) {
  if (!stack || stack->count <= 0 || stack->count > DEP_STACK_SIZE) return 0;
  return stack->values[--stack->count];
}

LONG MdlEvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first,
                             CDEVMODE *second, LONG argument) {
  if (!program) return 1;
  if (mcb && mcb->pfnEvaluator && mcb->pfnEvaluator != MdlEvaluateDependencies)
    return mcb->pfnEvaluator(mcb, program, first, second, argument);
  DEPEVAL ev;
  DepInit(ev, RecordOf(mcb, first), RecordOf(mcb, second), argument, DEP_STACK_SIZE, mcb);
  return DepRun(ev, program, MdlDependencyOperators);
}

void ModelSetDependencyEvaluator(PFN_EVALUATEDEPENDENCIES evaluator) {
  g_dllEvaluator.store(evaluator);
}

LONG EvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first,
                          CDEVMODE *second, LONG argument) {
  if (mcb && mcb->apfnDrvConfig && mcb->apfnDrvConfig[1]) {
    auto slot = reinterpret_cast<PFN_EVALUATEDEPENDENCIES>(
        reinterpret_cast<void (*)()>(mcb->apfnDrvConfig[1]));
    return slot(mcb, program, first, second, argument);
  }
  if (PFN_EVALUATEDEPENDENCIES dll = g_dllEvaluator.load())
    return dll(mcb, program, first, second, argument);
  return MdlEvaluateDependencies(mcb, program, first, second, argument);
}

BYTE *GetDevmodeOffset(const MCB *mcb, CDEVMODE *record, SETTINGREF ref) {
  const DEPRECORD r = RecordOf(mcb, record);
  return ResolveSettingRef(r.base, r.size, ref, r.offsetPS, r.offsetSS, 4);
}

int NumberOfMapEntries(const VALUEMAP *map) {
  if (!map) return 0;
  int n = 0;
  while (map[n].settingValue != VALUEMAP_END && n < 0x10000) ++n;
  return n;
}

const DMPAPER *ModelGetPaperSize(const MCB *mcb, const CDEVMODE *record) {
  if (!mcb || !record) return nullptr;
  const DMPAPER *papers = ModelDataTable<DMPAPER>(mcb->pModelData, MDT_PAPERS);
  const LONG count = ModelDataValue(mcb->pModelData, MDT_NUM_PAPERS);
  // The list is indexed as the array it is; the record-size id is not a stride on this build.
  if (!papers || record->iPaperSize < 0 || record->iPaperSize >= count) return nullptr;
  return &papers[record->iPaperSize];
}

// ---- Enumeration ---------------------------------------------------------------------------------

Enumeration::Enumeration(MCB *mcb, CDEVMODE *record, DWORD itemId)
    : m_mcb(mcb), m_record(record), m_index(-1), m_pfnQuery(mcb ? mcb->pfnQuery : nullptr),
      m_ref(0), m_pSetting(nullptr), m_count(0), m_savedValue(0) {
  if (!m_pfnQuery || !record) return;
  m_ref = mcb->pfnGetOffsetUICB ? mcb->pfnGetOffsetUICB(itemId) : ModelGetOffsetUICB(itemId);
  m_pSetting = GetDevmodeOffset(mcb, record, m_ref);
  if (!m_pSetting) return;
  m_count = static_cast<LONG>(m_pfnQuery(mcb, record, (REQUEST_COUNT << 16) + m_ref));
  if (m_count < 0) m_count = 0;
  std::memcpy(&m_savedValue, m_pSetting, sizeof(m_savedValue));
}

Enumeration::~Enumeration() {
  if (m_pSetting) std::memcpy(m_pSetting, &m_savedValue, sizeof(m_savedValue));
}

bool Enumeration::Next() {
  if (m_index < m_count) ++m_index;
  return m_index < m_count;
}

bool Enumeration::SetValue(LONG index) {
  if (index < 0 || index >= m_count) return false;
  m_index = index;
  return true;
}

void Enumeration::WriteIndex() {
  if (m_pSetting) std::memcpy(m_pSetting, &m_index, sizeof(m_index));
}

LONG_PTR Enumeration::GetData(DWORD request) {
  if (!IsOK()) return 0;
  WriteIndex();
  return m_pfnQuery(m_mcb, m_record, request);
}

bool Enumeration::IsValid() {
  if (!IsOK()) return false;
  WriteIndex();
  const LONG_PTR answer = m_pfnQuery(m_mcb, m_record, (REQUEST_PROGRAM << 16) + m_ref);
  const auto *program = reinterpret_cast<const DEPENDENCY *>(answer);
  return EvaluateDependencies(m_mcb, program, m_record, m_record, 0) != 0;
}
