/*
 * Builds a table file in memory: the constructor writes the header with column types and names,
 * then chained calls append the row count and the cells. Nothing checks the calls against the
 * columns, so the caller must write Rows first and then the cells in column order, row by row.
 */
#pragma once
// Writes table files byte by byte for the tests, so that every shape a file
// may take (odd column orders, missing flags, unknown columns) can be made.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::config::testing {

class TableWriter {
 public:
  struct Column {
    std::string name;
    uint8_t type;
  };

  explicit TableWriter(std::vector<Column> columns, uint8_t format = 0) {
    Raw({'T', 'B', 'L', format});
    Varint(columns.size());
    for (const Column& c : columns) bytes_.push_back(c.type);
    Raw({0, 0, 0, 0});
    for (const Column& c : columns) Text(c.name);
  }

  TableWriter& Rows(uint64_t n) { return Varint(n); }
  // Scalar cells start with a marker byte, 0 for a value and 1 for an empty cell with nothing
  // after it. Strings and arrays carry a length instead.
  TableWriter& Int(int32_t v) {
    bytes_.push_back(0);
    return Le32(static_cast<uint32_t>(v));
  }
  TableWriter& EmptyCell() {
    bytes_.push_back(1);
    return *this;
  }
  TableWriter& Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    bytes_.push_back(0);
    return Le32(bits);
  }
  TableWriter& Text(std::string_view s) {
    Varint(s.size());
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  TableWriter& Ints(std::initializer_list<int32_t> v) {
    Varint(v.size());
    for (int32_t x : v) Le32(static_cast<uint32_t>(x));
    return *this;
  }
  TableWriter& Floats(std::initializer_list<float> v) {
    Varint(v.size());
    for (float x : v) {
      uint32_t bits;
      std::memcpy(&bits, &x, 4);
      Le32(bits);
    }
    return *this;
  }
  TableWriter& Texts(std::initializer_list<std::string_view> v) {
    Varint(v.size());
    for (auto x : v) Text(x);
    return *this;
  }
  TableWriter& Raw(std::initializer_list<uint8_t> v) {
    bytes_.insert(bytes_.end(), v.begin(), v.end());
    return *this;
  }
  // The count of leading one bits in the first byte gives the number of further bytes, highest
  // first: 127 is 7F, and 300 is 81 2C.
  TableWriter& Varint(uint64_t v) {
    int n = 0;
    while (n < 8 && v >= (uint64_t{1} << (7 + 7 * n))) ++n;
    // Eight further bytes leave no value bits in the lead, and the general path would shift by 64,
    // which is undefined.
    if (n == 8) {
      bytes_.push_back(0xFF);
      for (int i = 7; i >= 0; --i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
      return *this;
    }
    uint8_t lead = static_cast<uint8_t>(0xFF00 >> n);
    bytes_.push_back(static_cast<uint8_t>(lead | (v >> (8 * n))));
    for (int i = n - 1; i >= 0; --i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  TableWriter& Le32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

// An array code is its element code plus 0x40; kKey is a separate bit to be combined with a type.
constexpr uint8_t kInt = 0x01, kFloat = 0x02, kString = 0x03, kIntArray = 0x41, kFloatArray = 0x42,
                  kStringArray = 0x43, kKey = 0x80;

}  // namespace kestrel::config::testing
