// The rule evaluator IsDepend that runs the constraint programs (constraint_programs.h) over
// the three parts of a settings record, and the rule table by name.
#include <cstring>

#include "constraints.h"
#include "constraint_programs.h"
#include "settingref.h"

namespace {

using namespace rules;

struct RULEENTRY {
  const DEPENDENCY *program;
  size_t length;
};
#define RULE(p) {p.data(), p.size()}
const RULEENTRY kRules[RULE_COUNT] = {
    RULE(kStaple1On),   RULE(kStaple2On),     RULE(kPunchDisable),    RULE(kPunch),
    RULE(kPortStyle),   RULE(kLandStyle),     RULE(kCenterTray),      RULE(kLeftTray),
    RULE(kFinisherTopTray), RULE(kOffsetBTray), RULE(kOffsetSTray),   RULE(kMailBinTop),
    RULE(kMailBin1234567), RULE(kBypass),     RULE(kTray1),           RULE(kTray2),
    RULE(kTray34),      RULE(kTrayLCT),       RULE(kTypePlain),       RULE(kTypeEnvelope),
    RULE(kTypeJPost),   RULE(kTypeIgnore),
};
#undef RULE

constexpr int kStackSize = 100;
// No rule of the model comes near this; a program without an end stops here.
constexpr int kMaxWords = 4096;

LONG ReadPart(const void *part, DWORD partSize, DWORD offset) {
  if (!part || offset > partSize || partSize - offset < sizeof(LONG)) return 0;
  LONG v = 0;
  std::memcpy(&v, static_cast<const BYTE *>(part) + offset, sizeof(v));
  return v;
}

}  // namespace

const DEPENDENCY *ConstraintProgram(int rule) {
  return rule >= 0 && rule < RULE_COUNT ? kRules[rule].program : nullptr;
}

size_t ConstraintProgramLength(int rule) {
  return rule >= 0 && rule < RULE_COUNT ? kRules[rule].length : 0;
}

LONG IsDepend(const DEPENDENCY *program, const CDEVMODE *record, const CDEVMODE_PS *ps,
              const CDEVMODE_SS *ss) {
  if (!program) return 0;
  LONG stack[kStackSize];
  int count = 0;
  auto push = [&](LONG v) {
    if (count < kStackSize) stack[count++] = v;
  };
  auto pop = [&]() -> LONG { return count > 0 ? stack[--count] : 0; };
  for (int i = 0; i < kMaxWords; ++i) {
    const LONG word = program[i];
    if (word == DEP_END) return count > 0 ? stack[0] : 0;
    if (word <= -11 && word >= -47) return 0;
    if (word <= -1 && word >= -9) {
      if (word == DEP_NOT) {
        push(pop() == 0 ? 1 : 0);
        continue;
      }
      const LONG right = pop();
      const LONG left = pop();
      LONG r = 0;
      switch (word) {
        case DEP_EQ: r = left == right; break;
        case DEP_NE: r = left != right; break;
        case DEP_GT: r = left > right; break;
        case DEP_LT: r = left < right; break;
        case DEP_GE: r = left >= right; break;
        case DEP_LE: r = left <= right; break;
        case DEP_AND: r = left != 0 && right != 0; break;
        default: r = left != 0 || right != 0; break;  // DEP_OR
      }
      push(r);
      continue;
    }
    // Any other word: bits 14-15 give the part, bits 0-13 the byte offset.
    const DWORD section = (static_cast<DWORD>(word) >> 14) & 3;
    const DWORD offset = static_cast<DWORD>(word) & SREF_OFFSET_MASK;
    switch (section) {
      case SREF_SECTION_PS: push(ReadPart(ps, sizeof(CDEVMODE_PS), offset)); break;
      case SREF_SECTION_DOC: push(ReadPart(record, CDM_DOCUMENT_END, offset)); break;
      case SREF_SECTION_SS: push(ReadPart(ss, sizeof(CDEVMODE_SS), offset)); break;
      default: push(word); break;
    }
  }
  return 0;
}

LONG IsDependEvaluate(int rule, const CDEVMODE *record, const CDEVMODE_PS *ps,
                      const CDEVMODE_SS *ss) {
  if (rule < RULE_STAPLE1_ON || rule > RULE_PUNCH) return 0;
  return IsDepend(ConstraintProgram(rule), record, ps, ss) != 0 ? 1 : 0;
}
