// A compile-time builder of dependency programs: a rule written as an ordinary C++ expression
// over settings references (comparisons, !, && and ||, In() for a set of values) becomes the
// postfix word array the evaluators run. C++ gives the operators the precedence the model's
// rules are written in (not, then comparison, then and, then or), so a long rule is written
// once, in its readable form, and no hand-encoded operator order can slip.
//
//   constexpr auto kRule = DepProgram(DepField(SREF_DOC(iDuplex)) != 3 && In(paper, 1, 4, 6));
//   kRule.data() is a DEPENDENCY program ended by DEP_END.
#pragma once

#include <array>
#include <cstddef>

#include "modeldata.h"

template <size_t N>
struct DepExpr {
  std::array<DEPENDENCY, N> w;
};

// A field of the settings record (a SETTINGREF word).
constexpr DepExpr<1> DepField(SETTINGREF ref) { return {{static_cast<DEPENDENCY>(ref)}}; }

// A literal word: only values that read as literals (bits 14 and 15 clear, not negative).
// Anything else is refused at compile time, since it would be read as a reference or an
// operator.
constexpr DepExpr<1> DepLit(LONG v) {
  return (v >= 0 && (v & 0xC000) == 0) ? DepExpr<1>{{v}} : throw "literal out of range";
}

template <size_t A, size_t B>
constexpr DepExpr<A + B + 1> DepJoin(const DepExpr<A> &a, const DepExpr<B> &b, DEPENDENCY op) {
  DepExpr<A + B + 1> r{};
  for (size_t i = 0; i < A; ++i) r.w[i] = a.w[i];
  for (size_t i = 0; i < B; ++i) r.w[A + i] = b.w[i];
  r.w[A + B] = op;
  return r;
}

#define DEPBUILDER_COMPARISON(sym, code)                                              \
  template <size_t A, size_t B>                                                       \
  constexpr DepExpr<A + B + 1> operator sym(const DepExpr<A> &a, const DepExpr<B> &b) { \
    return DepJoin(a, b, code);                                                       \
  }                                                                                   \
  template <size_t A>                                                                 \
  constexpr DepExpr<A + 2> operator sym(const DepExpr<A> &a, int v) {                 \
    return DepJoin(a, DepLit(v), code);                                               \
  }
DEPBUILDER_COMPARISON(==, DEP_EQ)
DEPBUILDER_COMPARISON(!=, DEP_NE)
DEPBUILDER_COMPARISON(>, DEP_GT)
DEPBUILDER_COMPARISON(<, DEP_LT)
DEPBUILDER_COMPARISON(>=, DEP_GE)
DEPBUILDER_COMPARISON(<=, DEP_LE)
#undef DEPBUILDER_COMPARISON

template <size_t A, size_t B>
constexpr DepExpr<A + B + 1> operator&&(const DepExpr<A> &a, const DepExpr<B> &b) {
  return DepJoin(a, b, DEP_AND);
}
template <size_t A, size_t B>
constexpr DepExpr<A + B + 1> operator||(const DepExpr<A> &a, const DepExpr<B> &b) {
  return DepJoin(a, b, DEP_OR);
}
template <size_t A>
constexpr DepExpr<A + 1> operator!(const DepExpr<A> &a) {
  DepExpr<A + 1> r{};
  for (size_t i = 0; i < A; ++i) r.w[i] = a.w[i];
  r.w[A] = DEP_NOT;
  return r;
}

// "x in {a, b, ...}": the equalities joined by "or", as one operand.
template <size_t A>
constexpr auto In(const DepExpr<A> &x, int v) {
  return x == v;
}
template <size_t A, class... Rest>
constexpr auto In(const DepExpr<A> &x, int v, Rest... rest) {
  return (x == v) || In(x, rest...);
}
// "lo <= x <= hi".
template <size_t A>
constexpr auto Between(const DepExpr<A> &x, int lo, int hi) {
  return x >= lo && x <= hi;
}

// The finished program: the expression's words, then DEP_END.
template <size_t N>
constexpr std::array<DEPENDENCY, N + 1> DepProgram(const DepExpr<N> &e) {
  std::array<DEPENDENCY, N + 1> r{};
  for (size_t i = 0; i < N; ++i) r[i] = e.w[i];
  r[N] = DEP_END;
  return r;
}
