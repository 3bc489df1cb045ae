#pragma once
// Has-bits of a message: one bit per declared field, indexed by the field's
// position in the type's field list (not by its tag).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel::net {

class FieldBitSet {
 public:
  static constexpr int BitsPerWord = 32;

  explicit FieldBitSet(int fieldCount);

  /// Whether bit index is set; an index outside the set raises std::out_of_range.
  bool Get(int index) const {
    CheckIndex(index);
    return (words_[static_cast<size_t>(index) / BitsPerWord] >> (index % BitsPerWord)) & 1u;
  }
  void Set(int index, bool on) {
    CheckIndex(index);
    uint32_t mask = 1u << (index % BitsPerWord);
    uint32_t& w = words_[static_cast<size_t>(index) / BitsPerWord];
    w = on ? (w | mask) : (w & ~mask);
  }
  void ClearAll();
  bool Any() const;
  int WordCount() const { return static_cast<int>(words_.size()); }
  uint32_t Word(int i) const { return words_.at(static_cast<size_t>(i)); }

 private:
  void CheckIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= words_.size() * BitsPerWord) ThrowRange(index);
  }
  [[noreturn]] static void ThrowRange(int index);

  std::vector<uint32_t> words_;
};

}  // namespace kestrel::net
