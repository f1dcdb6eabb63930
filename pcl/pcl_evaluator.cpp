// The PCL core's dependency evaluator (module slot 29): the common operators of the shared
// machine plus byte-offset reads of the first, second and default records, 8-bit string
// lengths, stores into the first record and the argument; -42 pushes 0 here.
#include <cstring>

#include "evaluator_core.h"
#include "scripts.h"

namespace {

constexpr int kStack = 50;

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

// `width` bytes at a byte offset of a record, or nullptr when they do not lie inside it.
const BYTE *At(const DEPRECORD &r, LONG offset, DWORD width) {
  if (!r.base || offset < 0 || static_cast<unsigned long long>(offset) + width > r.size) return nullptr;
  return r.base + offset;
}

LONG Read(const DEPRECORD &r, LONG offset, DWORD width) {
  const BYTE *p = At(r, offset, width);
  if (!p) return 0;
  if (width == 1) return p[0];
  if (width == 2) {
    WORD w;
    memcpy(&w, p, 2);
    return w;
  }
  LONG v;
  memcpy(&v, p, 4);
  return v;
}

DEPRECORD DefaultRecord(DEPEVAL &ev) {
  MCB *mcb = static_cast<MCB *>(ev.context);
  return RecordOf(mcb, mcb ? mcb->pDefaultDM : nullptr);
}

template <int Which, DWORD Width>
bool OpRead(DEPEVAL &ev) {
  LONG offset = 0;
  if (!DepOperand(ev, &offset)) return false;
  DepPush(ev, Read(ev.records[Which], offset, Width));
  return true;
}

template <DWORD Width>
bool OpReadDefault(DEPEVAL &ev) {
  LONG offset = 0;
  if (!DepOperand(ev, &offset)) return false;
  DepPush(ev, Read(DefaultRecord(ev), offset, Width));
  return true;
}

bool OpReadDefaultDword(DEPEVAL &ev) {
  DepPop(ev);
  return OpReadDefault<4>(ev);
}

template <int Which>
bool OpText8(DEPEVAL &ev) {
  LONG offset = 0;
  if (!DepOperand(ev, &offset)) return false;
  const DEPRECORD &r = ev.records[Which];
  LONG n = 0;
  if (r.base && offset >= 0 && static_cast<DWORD>(offset) < r.size)
    while (static_cast<DWORD>(offset + n) < r.size && r.base[offset + n]) ++n;
  DepPush(ev, n);
  return true;
}

template <DWORD Width>
bool OpStore(DEPEVAL &ev) {
  LONG offset = 0;
  if (!DepOperand(ev, &offset)) return false;
  const LONG value = DepPop(ev);
  BYTE *p = const_cast<BYTE *>(At(ev.records[0], offset, Width));
  if (p) {
    BYTE bytes[4];
    memcpy(bytes, &value, 4);  // little-endian: the low bytes first
    memcpy(p, bytes, Width);
  }
  return true;
}

}  // namespace

// Operators of the PCL core's evaluator, by negated code.
extern const DEPOPTABLE PclDependencyOperators;
const DEPOPTABLE PclDependencyOperators = {
    nullptr,       DepOpEq,       DepOpNe,       DepOpAnd,      DepOpOr,      DepOpNot,      // 0 .. -5
    DepOpGt,       DepOpLt,       DepOpGe,       DepOpLe,       DepOpEnd,                    // -6 .. -10
    DepOpSecond,   DepOpFirst,    DepOpStrLen,   DepOpBitAnd,   DepOpBitOr,   DepOpBitXor,   // -11 .. -16
    DepOpAdd,      DepOpSub,      DepOpMul,      DepOpDiv,      DepOpMod,                    // -17 .. -21
    nullptr,       nullptr,                                                                  // -22, -23
    OpRead<1, 1>,  OpRead<1, 2>,  OpRead<1, 4>,  nullptr,                                    // -24 .. -27
    OpRead<0, 1>,  OpRead<0, 2>,  OpRead<0, 4>,  DepOpArgument,                              // -28 .. -31
    OpText8<0>,    OpText8<1>,                                                               // -32, -33
    OpStore<1>,    OpStore<2>,    OpStore<4>,    nullptr,                                    // -34 .. -37
    OpReadDefault<1>, OpReadDefault<2>, OpReadDefaultDword,                                  // -38 .. -40
    DepOpLiteral,  DepOpZero,                                                                // -41, -42
    nullptr,       nullptr,       nullptr,       nullptr,       nullptr,                     // -43 .. -47
};

LONG pdlEvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first, CDEVMODE *second,
                             LONG argument) {
  if (!program) return 1;
  DEPEVAL ev;
  DepInit(ev, RecordOf(mcb, first), RecordOf(mcb, second), argument, kStack, mcb);
  return DepRun(ev, program, PclDependencyOperators);
}

LONG pdlEvaluateCondition(PDEV *pdev, const DEPENDENCY *program, CDEVMODE *settings) {
  return pdlEvaluateDependencies(pdev->head.pMCB, program, settings,
                                 reinterpret_cast<CDEVMODE *>(PdevLastSent(pdev)), pdev->cPages);
}
