/*
 * Implements decimal arithmetic, parsing and printing on exact integer coefficients. Each
 * operation widens its operands to a Wide, brings them to a common scale where needed and computes
 * without loss. Results of parsing, addition, subtraction and multiplication then pass through
 * DecimalAccess::Make, the one place that rounds, detects overflow and clears the sign of zero.
 * Comparison needs no rounding and stops at the widened values.
 */
#include "engine/Decimal.h"

#include <algorithm>

#include "engine/Text.h"

namespace kestrel::engine {

// Coefficients are worked on as 192-bit unsigned numbers (three 64-bit
// limbs, least significant first): wide enough for a 96-bit coefficient
// scaled by 10^28 and for the product of two coefficients.
struct Wide {
  uint64_t w[3] = {0, 0, 0};

  bool IsZero() const { return (w[0] | w[1] | w[2]) == 0; }
  bool Fits96() const { return w[2] == 0 && (w[1] >> 32) == 0; }

  // A carry out of the top limb is dropped, so callers must stay below 2^192. They do: scaling
  // multiplies a 96-bit value by at most 10^28 (about 190 bits), and parsing stops at 50 digits.
  void MulSmall(uint32_t m) {
    unsigned __int128 carry = 0;
    for (uint64_t& limb : w) {
      unsigned __int128 t = static_cast<unsigned __int128>(limb) * m + carry;
      limb = static_cast<uint64_t>(t);
      carry = t >> 64;
    }
  }
  void AddSmall(uint64_t a) {
    for (uint64_t& limb : w) {
      uint64_t before = limb;
      limb += a;
      // A limb that did not wrap ends the carry; a wrapped one passes 1 upwards. Adding 1 to a
      // limb of 2^64 - 1 leaves 0 and adds 1 to the next.
      if (limb >= before) return;
      a = 1;
    }
  }
  /// Divides in place, returning the remainder.
  uint32_t DivSmall(uint32_t d) {
    unsigned __int128 rem = 0;
    for (int i = 2; i >= 0; --i) {
      // The remainder is below d, so this quotient always fits one limb. That holds only when
      // going from the top limb down.
      unsigned __int128 cur = (rem << 64) | w[i];
      w[i] = static_cast<uint64_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<uint32_t>(rem);
  }
  int Compare(const Wide& o) const {
    for (int i = 2; i >= 0; --i)
      if (w[i] != o.w[i]) return w[i] < o.w[i] ? -1 : 1;
    return 0;
  }
  void Add(const Wide& o) {
    unsigned __int128 carry = 0;
    for (int i = 0; i < 3; ++i) {
      unsigned __int128 t = static_cast<unsigned __int128>(w[i]) + o.w[i] + carry;
      w[i] = static_cast<uint64_t>(t);
      carry = t >> 64;
    }
  }
  /// this - o, with this >= o.
  void Sub(const Wide& o) {
    uint64_t borrow = 0;
    for (int i = 0; i < 3; ++i) {
      uint64_t a = w[i], b = o.w[i];
      uint64_t r = a - b - borrow;
      // The second test catches equal limbs with a borrow pending, where a < b alone would miss
      // the new borrow.
      borrow = (a < b || (a - b) < borrow) ? 1 : 0;
      w[i] = r;
    }
  }
  void ScaleUp(int digits) {
    for (; digits > 0; --digits) MulSmall(10);
  }
};

struct DecimalAccess {
  static Wide Coef(const Decimal& d) {
    Wide r;
    r.w[0] = d.lo_;
    r.w[1] = d.hi_;
    return r;
  }
  /// Rounds (half to even) until the value fits 96 bits and the scale is at most 28.
  static Decimal Make(Wide v, int scale, bool negative, bool sticky = false) {
    uint32_t lastRem = 0;
    bool dropped = false;
    while (!v.Fits96() || scale > Decimal::kMaxScale) {
      // Only fraction digits may be dropped; at scale 0 the next one would belong to the integer
      // part.
      if (scale <= 0) throw DecimalOverflowError("value was either too large or too small for a decimal");
      // The digit dropped last decides the rounding, and earlier nonzero ones only mark it as
      // inexact. Coefficient 251 at scale 30 drops 1, then 5: the leftover 1 makes it more than
      // half, so 2 becomes 3. Plain 25 at scale 29 is an exact tie and stays at the even 2.
      if (dropped) sticky = sticky || lastRem != 0;
      lastRem = v.DivSmall(10);
      dropped = true;
      --scale;
    }
    if (dropped) {
      bool odd = (v.w[0] & 1) != 0;
      if (lastRem > 5 || (lastRem == 5 && (sticky || odd))) {
        v.AddSmall(1);
        // Rounding up can only overflow from 2^96 - 1 to 2^96. That number ends in 6, so it rounds
        // up again whatever was dropped before, and sticky need not be passed on. At scale 0 the
        // second call throws.
        if (!v.Fits96()) return Make(v, scale, negative);
      }
    }
    Decimal d;
    d.lo_ = v.w[0];
    d.hi_ = static_cast<uint32_t>(v.w[1]);
    d.scale_ = static_cast<uint8_t>(scale);
    d.negative_ = negative && !v.IsZero();
    return d;
  }
  static Decimal AddSigned(const Decimal& a, const Decimal& b, bool negateB) {
    int scale = std::max<int>(a.scale_, b.scale_);
    Wide x = Coef(a), y = Coef(b);
    x.ScaleUp(scale - a.scale_);
    y.ScaleUp(scale - b.scale_);
    bool na = a.IsNegative();
    // Subtraction is addition with b's sign flipped, except that a zero b never counts as
    // negative.
    bool nb = b.IsNegative() != negateB && !b.IsZero();
    if (na == nb) {
      x.Add(y);
      return Make(x, scale, na);
    }
    // With opposite signs the smaller magnitude is taken from the larger, as Sub requires, and the
    // larger one gives the sign. 1.5 - 2.00 aligns to 150 and 200 and yields -0.50.
    if (x.Compare(y) >= 0) {
      x.Sub(y);
      return Make(x, scale, na);
    }
    y.Sub(x);
    return Make(y, scale, nb);
  }
};

Decimal::Decimal(int64_t value) {
  negative_ = value < 0;
  // Negating in unsigned arithmetic keeps the smallest int64_t valid: its magnitude 2^63 has no
  // signed counterpart.
  lo_ = negative_ ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Bad format returns false and leaves out untouched, but a value too large throws even here.
bool Decimal::TryParse(std::string_view text, Decimal& out) {
  size_t i = 0, n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < n && blank(text[i])) ++i;
  while (n > i && blank(text[n - 1])) --n;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Wide v;
  int scale = 0, significant = 0, digits = 0;
  bool sawDot = false, sticky = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '.') {
      if (sawDot) return false;
      sawDot = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    // Leading zeros use up no significant digits, yet after the point they still count towards the
    // scale: "0.050" becomes coefficient 50 at scale 3.
    if (significant == 0 && c == '0') {
      if (sawDot) ++scale;
      continue;
    }
    // Past 50 significant digits only the fraction can go on; those digits
    // decide rounding alone.
    if (significant >= 50) {
      if (!sawDot) throw DecimalOverflowError("value was either too large or too small for a decimal");
      sticky = sticky || c != '0';
      continue;
    }
    ++significant;
    v.MulSmall(10);
    v.AddSmall(static_cast<uint64_t>(c - '0'));
    if (sawDot) ++scale;
  }
  if (digits == 0) return false;
  // Dropping digits leaves at least 50 kept, so Make always divides and
  // sees the dropped ones as the sticky part of its rounding.
  out = DecimalAccess::Make(v, scale, negative, sticky);
  return true;
}

Decimal Decimal::Parse(std::string_view text) {
  Decimal d;
  if (!TryParse(text, d)) throw FormatError("input string was not in a correct format: '" + std::string(text) + "'");
  return d;
}

std::string Decimal::ToString() const {
  Wide v = DecimalAccess::Coef(*this);
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + v.DivSmall(10)));
  } while (!v.IsZero());
  while (static_cast<int>(digits.size()) <= scale_) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  if (scale_ > 0) digits.insert(digits.size() - scale_, 1, '.');
  if (IsNegative()) digits.insert(0, 1, '-');
  return digits;
}

Decimal Decimal::operator+(const Decimal& other) const { return DecimalAccess::AddSigned(*this, other, false); }
Decimal Decimal::operator-(const Decimal& other) const { return DecimalAccess::AddSigned(*this, other, true); }

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.negative_ = !negative_ && !IsZero();
  return d;
}

Decimal Decimal::operator*(const Decimal& other) const {
  // 96 x 96 bits in 32-bit pieces.
  const uint32_t a[3] = {static_cast<uint32_t>(lo_), static_cast<uint32_t>(lo_ >> 32), hi_};
  const uint32_t b[3] = {static_cast<uint32_t>(other.lo_), static_cast<uint32_t>(other.lo_ >> 32), other.hi_};
  uint32_t r[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 3; ++j) {
      // Cannot overflow: (2^32 - 1)^2 plus two more 32-bit values is at most 2^64 - 1.
      uint64_t t = static_cast<uint64_t>(a[i]) * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    r[i + 3] = static_cast<uint32_t>(carry);
  }
  Wide v;
  for (int k = 0; k < 3; ++k) v.w[k] = static_cast<uint64_t>(r[2 * k]) | (static_cast<uint64_t>(r[2 * k + 1]) << 32);
  // The scales add up, so 1.50 * 2.0 is 3000 at scale 3, or 3.000. A sum above 28 is rounded back
  // by Make.
  return DecimalAccess::Make(v, scale_ + other.scale_, IsNegative() != other.IsNegative());
}

int Decimal::Compare(const Decimal& other) const {
  bool na = IsNegative(), nb = other.IsNegative();
  if (na != nb) return na ? -1 : 1;
  int scale = std::max<int>(scale_, other.scale_);
  Wide x = DecimalAccess::Coef(*this), y = DecimalAccess::Coef(other);
  x.ScaleUp(scale - scale_);
  y.ScaleUp(scale - other.scale_);
  int c = x.Compare(y);
  // Among negatives the larger magnitude is the smaller number: -2 against -1.5 compares 20 with
  // 15, and the 1 turns into -1.
  return na ? -c : c;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  int c = Compare(other);
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace kestrel::engine
