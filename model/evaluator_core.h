// The machine every evaluator of dependency programs shares: a bounded value stack, the program
// cursor, one or two records with bounds-checked field access, and the common operators.
// Each evaluator (the printer interface DLL's, the PCL core's, the option-constraint rules')
// keeps its own operator table (indexed by the negated operator code) where their operator
// sets differ; the machine runs a program against such a table.
//
// Behaviour on malformed input is defined, because programs also reach the evaluator from
// add-on modules: a push onto a full stack is dropped, a pop from an empty stack gives 0, a
// division or remainder by zero gives 0 (as does INT_MIN / -1), arithmetic wraps, a reference
// outside its record reads 0 and writes nothing, an operator the table does not list ends the
// evaluation with 0, and a program that runs past DEP_MAX_PROGRAM_WORDS without ending gives 0.
#pragma once

#include <windows.h>

#include "modeldata.h"

constexpr int DEP_MAX_STACK = 100;          // room for the widest evaluator's stack
constexpr int DEP_MAX_OPCODE = 47;          // operator codes run from -1 to -47
constexpr int DEP_MAX_PROGRAM_WORDS = 4096; // no model program comes near this

// One record a program reads: its bytes and the part offsets that resolve a SETTINGREF.
struct DEPRECORD {
  BYTE *base;       // none: every reference reads 0
  DWORD size;       // bytes of the record
  DWORD offsetPS;
  DWORD offsetSS;
};

struct DEPEVAL;
// An operator: acts on the machine; false ends the evaluation with ev.result.
typedef bool (*DEPOPFN)(DEPEVAL &ev);
// Operator table: entry k serves the code -k (entry 0 unused); nullptr = not an operator of
// this evaluator.
typedef DEPOPFN DEPOPTABLE[DEP_MAX_OPCODE + 1];

struct DEPEVAL {
  const DEPENDENCY *pc;       // next word
  int wordsRead;
  DEPRECORD records[2];
  int current;                // index of the current record
  LONG argument;
  LONG values[DEP_MAX_STACK];
  int count;
  int capacity;               // the evaluator's stack size (<= DEP_MAX_STACK)
  LONG result;
  void *context;              // the evaluator's own data (model control block, device context)
};

// A fresh machine: first record current, empty stack of `capacity` values.
void DepInit(DEPEVAL &ev, const DEPRECORD &first, const DEPRECORD &second, LONG argument,
             int capacity, void *context = nullptr);
// Runs `program` (non-null) to its end; the result of the end operator, or 0 (unknown
// operator, runaway program).
LONG DepRun(DEPEVAL &ev, const DEPENDENCY *program, const DEPOPTABLE &ops);

// ---- stack and cursor ----------------------------------------------------------------------------
void DepPush(DEPEVAL &ev, LONG value);
LONG DepPop(DEPEVAL &ev);
// The word after the operator; false (and the evaluation should end) past the word bound.
bool DepOperand(DEPEVAL &ev, LONG *word);

// ---- field access through a SETTINGREF in a record (bounds-checked) ------------------------------
// Address of `width` bytes named by `ref` in record `which` (0 first, 1 second); nullptr for a
// section-0 word, a record without bytes, or a field reaching past the record.
BYTE *DepFieldAddress(DEPEVAL &ev, int which, LONG ref, DWORD width);
LONG DepReadField(DEPEVAL &ev, int which, LONG ref);
void DepWriteField(DEPEVAL &ev, int which, LONG ref, LONG value);
// UTF-16 units before the terminator of the text at `ref`, counting no further than the end of
// the record.
LONG DepTextLength(DEPEVAL &ev, int which, LONG ref);

// ---- common operators ------------------------------------------------------------------------------
bool DepOpEq(DEPEVAL &ev);        // -1
bool DepOpNe(DEPEVAL &ev);        // -2
bool DepOpAnd(DEPEVAL &ev);       // -3
bool DepOpOr(DEPEVAL &ev);        // -4
bool DepOpNot(DEPEVAL &ev);       // -5
bool DepOpGt(DEPEVAL &ev);        // -6
bool DepOpLt(DEPEVAL &ev);        // -7
bool DepOpGe(DEPEVAL &ev);        // -8
bool DepOpLe(DEPEVAL &ev);        // -9
bool DepOpEnd(DEPEVAL &ev);       // -10: pop the result
bool DepOpSecond(DEPEVAL &ev);    // -11
bool DepOpFirst(DEPEVAL &ev);     // -12
bool DepOpStrLen(DEPEVAL &ev);    // -13
bool DepOpBitAnd(DEPEVAL &ev);    // -14
bool DepOpBitOr(DEPEVAL &ev);     // -15
bool DepOpBitXor(DEPEVAL &ev);    // -16
bool DepOpAdd(DEPEVAL &ev);       // -17
bool DepOpSub(DEPEVAL &ev);       // -18
bool DepOpMul(DEPEVAL &ev);       // -19
bool DepOpDiv(DEPEVAL &ev);       // -20
bool DepOpMod(DEPEVAL &ev);       // -21
bool DepOpStore(DEPEVAL &ev);     // -22: 32-bit store into the current record
bool DepOpArgument(DEPEVAL &ev);  // -31
bool DepOpLiteral(DEPEVAL &ev);   // -41
bool DepOpOne(DEPEVAL &ev);       // -42 in the user-interface evaluators: push 1
bool DepOpZero(DEPEVAL &ev);      // -42 in the PCL core's evaluator: push 0

// Integer division and remainder with the results defined for every operand pair.
LONG DepDivide(LONG left, LONG right);
LONG DepRemainder(LONG left, LONG right);
