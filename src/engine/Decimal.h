#pragma once
// The class library's decimal number: a 96-bit coefficient, a sign and a
// scale of 0 to 28 (value = coefficient / 10^scale). Results that need more
// digits are rounded half to even; a value whose integer part does not fit
// raises DecimalOverflowError. Texts are the invariant form ("-12.50"): the
// scale is kept, so trailing zeros of the fraction stay.

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel::engine {

class DecimalOverflowError : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

class Decimal {
 public:
  static constexpr int kMaxScale = 28;

  Decimal() = default;
  Decimal(int64_t value);  // NOLINT: implicit, as the class library converts integers

  /// Optional blanks, an optional sign, digits with at most one '.', optional
  /// blanks. Raises FormatError (engine/Text.h) or DecimalOverflowError.
  static Decimal Parse(std::string_view text);
  static bool TryParse(std::string_view text, Decimal& out);

  std::string ToString() const;

  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  Decimal operator-() const;
  /// Numeric comparison: 1.5 equals 1.50.
  bool operator==(const Decimal& other) const { return Compare(other) == 0; }
  std::strong_ordering operator<=>(const Decimal& other) const;

  int Scale() const { return scale_; }
  bool IsNegative() const { return negative_ && !IsZero(); }
  bool IsZero() const { return hi_ == 0 && lo_ == 0; }
  /// The coefficient's high 32 and low 64 bits.
  uint32_t High() const { return hi_; }
  uint64_t Low() const { return lo_; }

 private:
  int Compare(const Decimal& other) const;
  uint64_t lo_ = 0;
  uint32_t hi_ = 0;
  uint8_t scale_ = 0;
  bool negative_ = false;
  friend struct DecimalAccess;
};

}  // namespace kestrel::engine
