#pragma once
// Growable set of component type indices on 64-bit words. Keys the world's map
// of groups, so it carries content equality (whatever the lengths) and a hash
// cached until the content changes; `Version` moves on every change so the world
// can tell in O(1) that a component operation changed nothing.
//
// Up to 128 bits live inline: entity masks never touch the heap in practice.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace kestrel::ecs {

class ComponentBitSet {
 public:
  static constexpr int kInlineWords = 2;
  /// Limits of the byte and word constructors.
  static constexpr size_t kMaxBytes = size_t{1} << 28;
  static constexpr size_t kMaxWords = size_t{1} << 25;

  ComponentBitSet() : ComponentBitSet(0) {}
  /// n bits, all clear. Throws std::out_of_range for n < 0.
  explicit ComponentBitSet(int length);
  /// 8 bits per byte, byte k in bits 8k..8k+7 lowest first. Throws std::invalid_argument at 2^28 bytes.
  static ComponentBitSet FromBytes(std::span<const uint8_t> bytes);
  static ComponentBitSet FromBools(std::span<const bool> bits);
  /// 64 bits per word. Throws std::invalid_argument at 2^25 words.
  static ComponentBitSet FromWords(std::span<const uint64_t> words);

  ComponentBitSet(const ComponentBitSet& other);
  ComponentBitSet& operator=(const ComponentBitSet& other);
  ComponentBitSet(ComponentBitSet&& other) noexcept;
  ComponentBitSet& operator=(ComponentBitSet&& other) noexcept;
  ~ComponentBitSet() = default;

  static int WordCountFor(int n, int d) { return n <= 0 ? 0 : (n - 1) / d + 1; }

  bool Get(int i) const {
    if (i < 0 || i >= length_) return false;
    return (words_[i >> 6] >> (i & 63)) & 1u;
  }
  /// Throws std::out_of_range for i < 0. Setting a bit at or past the length grows the set.
  void Set(int i, bool value);
  bool operator[](int i) const { return Get(i); }

  int Length() const { return length_; }
  /// Throws std::out_of_range for a negative length. Growing keeps content, version and hash.
  void SetLength(int value);
  /// Number of bits (not of set bits), as the collection count.
  int Count() const { return length_; }
  int WordCount() const { return wordCount_; }
  int Version() const { return version_; }
  void SetVersion(int v) { version_ = v; }

  void SetAll(bool value);
  ComponentBitSet& And(const ComponentBitSet& other);
  ComponentBitSet& Or(const ComponentBitSet& other);
  ComponentBitSet& Xor(const ComponentBitSet& other);
  ComponentBitSet& Not();

  bool ContainsAll(const ComponentBitSet& other) const;
  bool Intersects(const ComponentBitSet& other) const;
  /// Same bits, whatever the lengths. A null `other` equals a set with no bit set.
  bool ContentEquals(const ComponentBitSet* other) const;
  bool ContentEquals(const ComponentBitSet& other) const { return ContentEquals(&other); }
  friend bool operator==(const ComponentBitSet& a, const ComponentBitSet& b) { return a.ContentEquals(b); }

  int GetHashCode() const;
  /// 16 lower-case hex digits per word in use, lowest nibble first, words separated by a space.
  std::string ToString() const;
  ComponentBitSet Clone() const { return *this; }

  /// Copies the words (or halves, bytes, bits) in use to `out` from `start`.
  /// Throws std::out_of_range for a negative start, std::invalid_argument when `out` is too short.
  void CopyTo(std::span<uint64_t> out, int start) const;
  void CopyTo(std::span<uint32_t> out, int start) const;
  void CopyTo(std::span<int32_t> out, int start) const;
  void CopyTo(std::span<uint8_t> out, int start) const;
  void CopyTo(std::span<bool> out, int start) const;

  bool IsReadOnly() const { return false; }
  bool IsSynchronized() const { return false; }
  /// A lock for callers that want one tied to this set; the set itself never locks.
  std::mutex& SyncRoot() const;

  /// Walks the bits from 0 to length - 1; fails fast (std::logic_error) once the set changes.
  class Enumerator {
   public:
    explicit Enumerator(const ComponentBitSet& set) : set_(&set), version_(set.version_) {}
    bool MoveNext();
    bool Current() const;
    void Reset();

   private:
    const ComponentBitSet* set_;
    int position_ = -1;
    int version_;
    bool current_ = false;
  };
  Enumerator GetEnumerator() const { return Enumerator(*this); }

  /// Raw words in use (read-only), for word-wise callers.
  const uint64_t* Words() const { return words_; }

 private:
  void Resize(int newWordCount);
  void ClearTail();
  void Changed() {
    hash_.reset();
    version_ = NextVersion(version_);
  }
  static int NextVersion(int v) { return static_cast<int>(static_cast<uint32_t>(v) + 1u); }  // wraps
  void CopyFrom(const ComponentBitSet& other);

  uint64_t inline_[kInlineWords] = {0, 0};
  std::unique_ptr<uint64_t[]> heap_;
  uint64_t* words_ = inline_;
  int capacity_ = kInlineWords;  // length of the words array
  int length_ = 0;
  int wordCount_ = 0;
  mutable std::optional<int> hash_;
  int version_ = 0;
  mutable std::unique_ptr<std::mutex> lock_;
};

struct ComponentBitSetHash {
  size_t operator()(const ComponentBitSet& s) const { return static_cast<size_t>(static_cast<uint32_t>(s.GetHashCode())); }
};

}  // namespace kestrel::ecs

template <>
struct std::hash<kestrel::ecs::ComponentBitSet> : kestrel::ecs::ComponentBitSetHash {};
