// The system formatter's engine (see format.h), written once for both text widths.
#include "kernel32/format.h"

#include <cstring>

#include "kernel32/ansi_text.h"

namespace plat {
namespace {

template <class C>
struct Text;
template <>
struct Text<char16_t> {
  static constexpr bool wide = true;
  static std::u16string from_narrow(const char *s, size_t n) { return mb_to_u16(s, n); }
  static std::u16string from_wide(const char16_t *s, size_t n) { return std::u16string(s, n); }
};
template <>
struct Text<char> {
  static constexpr bool wide = false;
  static std::string from_narrow(const char *s, size_t n) { return std::string(s, n); }
  static std::string from_wide(const char16_t *s, size_t n) { return u16_to_mb(s, n); }
};

template <class C>
class Writer {
 public:
  explicit Writer(size_t limit) : limit_(limit) {}
  void put(C c) {
    if (out_.size() < limit_) out_ += c;
    else full_ = true;
  }
  void put(const std::basic_string<C> &s) {
    for (C c : s) put(c);
  }
  void pad(size_t n, C c) {
    for (size_t i = 0; i < n && !full_; ++i) put(c);
  }
  bool full() const { return full_; }
  std::basic_string<C> &out() { return out_; }

 private:
  size_t limit_;
  bool full_ = false;
  std::basic_string<C> out_;
};

struct Spec {
  bool left = false, zero = false, alt = false;
  size_t width = 0;
  bool has_precision = false;
  size_t precision = 0;
  int size = 0;  // -1 'h', 1 'l', 2 64-bit
};

// Widths and precisions beyond the output's cap only pad; they are clamped so the loop stays
// bounded whatever digits the format carries.
constexpr size_t kMaxField = 1 << 16;

template <class C>
size_t read_number(const C *&f) {
  size_t n = 0;
  while (*f >= C('0') && *f <= C('9')) {
    if (n < kMaxField) n = n * 10 + size_t(*f - C('0'));
    ++f;
  }
  return n < kMaxField ? n : kMaxField;
}

template <class C>
void emit_field(Writer<C> &w, const Spec &s, const std::basic_string<C> &body, size_t sign_prefix_len) {
  size_t pad = s.width > body.size() ? s.width - body.size() : 0;
  if (s.left) {
    w.put(body);
    w.pad(pad, C(' '));
  } else if (s.zero) {
    // Zeros go between the sign (or 0x) and the digits.
    w.put(body.substr(0, sign_prefix_len));
    w.pad(pad, C('0'));
    w.put(body.substr(sign_prefix_len));
  } else {
    w.pad(pad, C(' '));
    w.put(body);
  }
}

template <class C>
void emit_integer(Writer<C> &w, Spec s, C type, FormatArgs &args) {
  bool is_signed = type == C('d') || type == C('i');
  uint64_t magnitude;
  bool negative = false;
  if (s.size == 2) {
    int64_t v = args.next_int64();
    if (is_signed && v < 0) negative = true, magnitude = uint64_t(0) - uint64_t(v);
    else magnitude = uint64_t(v);
  } else {
    int32_t v = args.next_int();
    if (s.size == -1) v = is_signed ? int32_t(int16_t(v)) : int32_t(uint16_t(v));
    if (is_signed && v < 0) negative = true, magnitude = uint64_t(0) - uint64_t(int64_t(v));
    else magnitude = uint64_t(uint32_t(v));
  }
  std::basic_string<C> digits;
  unsigned base = (type == C('x') || type == C('X') || type == C('p')) ? 16 : 10;
  const char *set = type == C('x') ? "0123456789abcdef" : "0123456789ABCDEF";
  do {
    digits.insert(digits.begin(), C(set[magnitude % base]));
    magnitude /= base;
  } while (magnitude);
  if (s.has_precision && digits.size() < s.precision) digits.insert(0, s.precision - digits.size(), C('0'));
  std::basic_string<C> prefix;
  if (negative) prefix += C('-');
  if (s.alt && base == 16 && type != C('p') && !(digits.size() == 1 && digits[0] == C('0'))) {
    prefix += C('0');
    prefix += type;
  }
  if (s.has_precision) s.zero = false;  // the precision already set the digits
  emit_field(w, s, prefix + digits, prefix.size());
}

template <class C>
std::basic_string<C> run(const C *f, FormatArgs &args, size_t limit, bool *truncated) {
  Writer<C> w(limit);
  while (*f && !w.full()) {
    if (*f != C('%')) {
      w.put(*f++);
      continue;
    }
    ++f;
    if (*f == C('%')) {
      w.put(*f++);
      continue;
    }
    Spec s;
    for (;; ++f) {
      if (*f == C('-')) s.left = true;
      else if (*f == C('0')) s.zero = true;
      else if (*f == C('#')) s.alt = true;
      else break;
    }
    s.width = read_number(f);
    if (*f == C('.')) {
      ++f;
      s.has_precision = true;
      s.precision = read_number(f);
    }
    if (*f == C('h')) {
      s.size = -1;
      ++f;
    } else if (*f == C('l') || *f == C('w')) {
      s.size = 1;
      ++f;
      if (*f == C('l')) s.size = 2, ++f;
    } else if (*f == C('I') && f[1] == C('6') && f[2] == C('4')) {
      s.size = 2;
      f += 3;
    } else if (*f == C('I') && f[1] == C('3') && f[2] == C('2')) {
      s.size = 1;
      f += 3;
    }
    C type = *f;
    if (!type) break;
    ++f;
    switch (type) {
      case C('d'):
      case C('i'):
      case C('u'):
      case C('x'):
      case C('X'):
        emit_integer(w, s, type, args);
        break;
      case C('p'): {
        // The full address in upper-case hexadecimal, every digit shown.
        Spec p = s;
        p.size = 2;
        p.has_precision = true;
        p.precision = 2 * sizeof(void *);
        struct One : FormatArgs {
          int64_t v;
          int32_t next_int() override { return int32_t(v); }
          int64_t next_int64() override { return v; }
          const void *next_pointer() override { return nullptr; }
        } one;
        one.v = int64_t(reinterpret_cast<uintptr_t>(args.next_pointer()));
        emit_integer(w, p, C('p'), one);
        break;
      }
      case C('c'):
      case C('C'): {
        bool lower = type == C('c');
        bool wide_arg = s.size == -1 ? false : s.size >= 1 ? true : (lower == Text<C>::wide);
        int32_t v = args.next_int();
        std::basic_string<C> body;
        if (wide_arg) {
          char16_t ch = char16_t(v);
          body = Text<C>::from_wide(&ch, 1);
        } else {
          char ch = char(v);
          body = Text<C>::from_narrow(&ch, 1);
        }
        s.has_precision = false;
        emit_field(w, s, body, 0);
        break;
      }
      case C('s'):
      case C('S'): {
        bool lower = type == C('s');
        bool wide_arg = s.size == -1 ? false : s.size >= 1 ? true : (lower == Text<C>::wide);
        const void *p = args.next_pointer();
        std::basic_string<C> body;
        if (!p) {
          const char *null_text = "(null)";
          body = Text<C>::from_narrow(null_text, std::strlen(null_text));
        } else if (wide_arg) {
          // Only as many units as the precision allows are read from the argument.
          auto *t = static_cast<const char16_t *>(p);
          size_t n = 0;
          while (t[n] && (!s.has_precision || n < s.precision)) ++n;
          body = Text<C>::from_wide(t, n);
        } else {
          auto *t = static_cast<const char *>(p);
          size_t n = 0;
          while (t[n] && (!s.has_precision || n < s.precision)) ++n;
          body = Text<C>::from_narrow(t, n);
        }
        if (s.has_precision && body.size() > s.precision) body.resize(s.precision);
        emit_field(w, s, body, 0);
        break;
      }
      default:
        w.put(type);  // not a conversion: the letter itself
        break;
    }
  }
  if (truncated) *truncated = w.full() || *f != 0;
  return std::move(w.out());
}

}  // namespace

std::u16string format_wide(const char16_t *format, FormatArgs &args, size_t limit, bool *truncated) {
  return run(format, args, limit, truncated);
}

std::string format_narrow(const char *format, FormatArgs &args, size_t limit, bool *truncated) {
  return run(format, args, limit, truncated);
}

}  // namespace plat
