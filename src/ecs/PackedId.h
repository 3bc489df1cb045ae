#pragma once
// The game-wide 64-bit object id. Bits 54-63 kind, 32-53 number (its low byte
// the owner player's index), 16-31 a 16-bit value, 0-15 the owner's item slot;
// composing and splitting is the core's job, this type never looks inside.
// Converts to and from plain 64-bit integers at no cost.

#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>

namespace kestrel::ecs {

struct PackedId {
  uint64_t value = 0;

  constexpr PackedId() = default;
  constexpr explicit PackedId(uint64_t v) : value(v) {}

  static constexpr PackedId FromInt64(int64_t v) { return PackedId(static_cast<uint64_t>(v)); }
  constexpr int64_t ToInt64() const { return static_cast<int64_t>(value); }
  constexpr uint64_t ToUInt64() const { return value; }

  /// From a wire field (any type that converts to uint64_t); a missing one gives 0.
  template <class W>
    requires std::convertible_to<const W&, uint64_t>
  static PackedId FromNetU64(const W* wire) {
    return wire ? PackedId(static_cast<uint64_t>(*wire)) : PackedId();
  }
  /// A new wire field holding the value.
  template <class W>
    requires std::constructible_from<W, uint64_t>
  W ToNetU64() const {
    return W(value);
  }

  constexpr bool Equals(PackedId other) const { return value == other.value; }
  /// -1, 0 or 1 by unsigned comparison.
  constexpr int CompareTo(PackedId other) const { return value < other.value ? -1 : (value > other.value ? 1 : 0); }
  constexpr int32_t GetHashCode() const { return static_cast<int32_t>(static_cast<uint32_t>(value) ^ static_cast<uint32_t>(value >> 32)); }
  std::string ToString() const { return std::to_string(value); }

  friend constexpr bool operator==(PackedId, PackedId) = default;
  friend constexpr std::strong_ordering operator<=>(PackedId a, PackedId b) { return a.value <=> b.value; }
};

/// A packed id with a small number that tells several entries of one id apart
/// (the game always passes 0). Keys the battle's registry of entities.
struct IdIndexPair {
  PackedId id;
  int32_t index = 0;

  constexpr IdIndexPair() = default;
  constexpr IdIndexPair(PackedId i, int32_t n) : id(i), index(n) {}

  constexpr PackedId GetId() const { return id; }
  constexpr bool Is(PackedId i, int32_t n) const { return id == i && index == n; }
  constexpr int CompareTo(const IdIndexPair& o) const {
    int c = id.CompareTo(o.id);
    if (c != 0) return c;
    return index < o.index ? -1 : (index > o.index ? 1 : 0);
  }
  constexpr int32_t GetHashCode() const {
    return static_cast<int32_t>((static_cast<uint32_t>(id.GetHashCode()) * 397u) ^ static_cast<uint32_t>(index));
  }
  /// "(<id>, <index>)"
  std::string ToString() const {
    std::string text("(");
    text.append(id.ToString()).append(", ").append(std::to_string(index)).append(")");
    return text;
  }

  friend constexpr bool operator==(const IdIndexPair&, const IdIndexPair&) = default;
  friend constexpr std::strong_ordering operator<=>(const IdIndexPair& a, const IdIndexPair& b) {
    if (auto c = a.id <=> b.id; c != 0) return c;
    return a.index <=> b.index;
  }
};

}  // namespace kestrel::ecs

template <>
struct std::hash<kestrel::ecs::PackedId> {
  size_t operator()(kestrel::ecs::PackedId p) const { return static_cast<uint32_t>(p.GetHashCode()); }
};
template <>
struct std::hash<kestrel::ecs::IdIndexPair> {
  size_t operator()(const kestrel::ecs::IdIndexPair& p) const { return static_cast<uint32_t>(p.GetHashCode()); }
};
