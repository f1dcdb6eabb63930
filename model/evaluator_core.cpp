// The shared machine of the dependency evaluators: stack, cursor, bounded field access and the
// operators common to every evaluator.
#include "evaluator_core.h"

#include <climits>
#include <cstring>

#include "settingref.h"

namespace {

LONG Wrap(long long v) { return static_cast<LONG>(static_cast<DWORD>(static_cast<unsigned long long>(v))); }

bool Binary(DEPEVAL &ev, LONG (*op)(LONG, LONG)) {
  const LONG right = DepPop(ev);
  const LONG left = DepPop(ev);
  DepPush(ev, op(left, right));
  return true;
}

}  // namespace

void DepInit(DEPEVAL &ev, const DEPRECORD &first, const DEPRECORD &second, LONG argument,
             int capacity, void *context) {
  std::memset(&ev, 0, sizeof(ev));
  ev.records[0] = first;
  ev.records[1] = second;
  ev.argument = argument;
  ev.capacity = capacity < 1 ? 1 : capacity > DEP_MAX_STACK ? DEP_MAX_STACK : capacity;
  ev.context = context;
}

void DepPush(DEPEVAL &ev, LONG value) {
  if (ev.count < ev.capacity) ev.values[ev.count++] = value;
}

LONG DepPop(DEPEVAL &ev) { return ev.count > 0 ? ev.values[--ev.count] : 0; }

bool DepOperand(DEPEVAL &ev, LONG *word) {
  if (ev.wordsRead >= DEP_MAX_PROGRAM_WORDS) return false;
  ++ev.wordsRead;
  *word = *ev.pc++;
  return true;
}

LONG DepRun(DEPEVAL &ev, const DEPENDENCY *program, const DEPOPTABLE &ops) {
  ev.pc = program;
  ev.wordsRead = 0;
  ev.result = 0;
  for (;;) {
    LONG word = 0;
    if (!DepOperand(ev, &word)) return 0;
    if ((word & 0xC000) == 0) {
      DepPush(ev, word);  // a literal, whatever its sign
      continue;
    }
    if (word >= 0) {  // a SETTINGREF
      DepPush(ev, DepReadField(ev, ev.current, word));
      continue;
    }
    const long long code = -static_cast<long long>(word);
    const DEPOPFN op = code <= DEP_MAX_OPCODE ? ops[code] : nullptr;
    if (!op) return 0;  // not an operator of this evaluator: nothing more is read
    if (!op(ev)) return ev.result;
  }
}

BYTE *DepFieldAddress(DEPEVAL &ev, int which, LONG ref, DWORD width) {
  if (which < 0 || which > 1 || ref < 0) return nullptr;
  const DEPRECORD &r = ev.records[which];
  if (!r.base) return nullptr;
  return ResolveSettingRef(r.base, r.size, static_cast<SETTINGREF>(ref), r.offsetPS, r.offsetSS, width);
}

LONG DepReadField(DEPEVAL &ev, int which, LONG ref) {
  const BYTE *p = DepFieldAddress(ev, which, ref, 4);
  LONG v = 0;
  if (p) std::memcpy(&v, p, sizeof(v));
  return v;
}

void DepWriteField(DEPEVAL &ev, int which, LONG ref, LONG value) {
  BYTE *p = DepFieldAddress(ev, which, ref, 4);
  if (p) std::memcpy(p, &value, sizeof(value));
}

LONG DepTextLength(DEPEVAL &ev, int which, LONG ref) {
  const BYTE *p = DepFieldAddress(ev, which, ref, 2);
  if (!p) return 0;
  const DEPRECORD &r = ev.records[which];
  const size_t room = static_cast<size_t>(r.base + r.size - p) / sizeof(WCHAR);
  LONG n = 0;
  for (size_t i = 0; i < room; ++i, ++n) {
    WCHAR c;
    std::memcpy(&c, p + i * sizeof(WCHAR), sizeof(c));
    if (!c) break;
  }
  return n;
}

LONG DepDivide(LONG left, LONG right) {
  if (right == 0 || (left == INT_MIN && right == -1)) return 0;
  return left / right;
}

LONG DepRemainder(LONG left, LONG right) {
  if (right == 0 || right == -1) return 0;
  return left % right;
}

bool DepOpEq(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l == r; }); }
bool DepOpNe(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l != r; }); }
bool DepOpAnd(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l && r; }); }
bool DepOpOr(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l || r; }); }
bool DepOpGt(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l > r; }); }
bool DepOpLt(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l < r; }); }
bool DepOpGe(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l >= r; }); }
bool DepOpLe(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l <= r; }); }
bool DepOpBitAnd(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l & r; }); }
bool DepOpBitOr(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l | r; }); }
bool DepOpBitXor(DEPEVAL &ev) { return Binary(ev, [](LONG l, LONG r) -> LONG { return l ^ r; }); }
bool DepOpAdd(DEPEVAL &ev) {
  return Binary(ev, [](LONG l, LONG r) -> LONG { return Wrap(static_cast<long long>(l) + r); });
}
bool DepOpSub(DEPEVAL &ev) {
  return Binary(ev, [](LONG l, LONG r) -> LONG { return Wrap(static_cast<long long>(l) - r); });
}
bool DepOpMul(DEPEVAL &ev) {
  return Binary(ev, [](LONG l, LONG r) -> LONG { return Wrap(static_cast<long long>(l) * r); });
}
bool DepOpDiv(DEPEVAL &ev) { return Binary(ev, DepDivide); }
bool DepOpMod(DEPEVAL &ev) { return Binary(ev, DepRemainder); }

bool DepOpNot(DEPEVAL &ev) {
  DepPush(ev, DepPop(ev) == 0);
  return true;
}

bool DepOpEnd(DEPEVAL &ev) {
  ev.result = DepPop(ev);
  return false;
}

bool DepOpSecond(DEPEVAL &ev) {
  ev.current = 1;
  return true;
}

bool DepOpFirst(DEPEVAL &ev) {
  ev.current = 0;
  return true;
}

bool DepOpStrLen(DEPEVAL &ev) {
  LONG ref = 0;
  if (!DepOperand(ev, &ref)) return false;
  DepPush(ev, DepTextLength(ev, ev.current, ref));
  return true;
}

bool DepOpStore(DEPEVAL &ev) {
  LONG ref = 0;
  if (!DepOperand(ev, &ref)) return false;
  DepWriteField(ev, ev.current, ref, DepPop(ev));
  return true;
}

bool DepOpArgument(DEPEVAL &ev) {
  DepPush(ev, ev.argument);
  return true;
}

bool DepOpLiteral(DEPEVAL &ev) {
  LONG word = 0;
  if (!DepOperand(ev, &word)) return false;
  DepPush(ev, word);
  return true;
}

bool DepOpOne(DEPEVAL &ev) {
  DepPush(ev, 1);
  return true;
}

bool DepOpZero(DEPEVAL &ev) {
  DepPush(ev, 0);
  return true;
}
