#pragma once
// The wire value types of the battle protocol. Each holds one value and knows
// how to write it into a NetWriter, how to read it back (resumably from the
// received-byte queue, or directly from one buffer) and how to show it as
// text. Fixed-width values are little-endian; NetVarUInt and NetVarInt use the
// prefix varint; NetString is a varint byte count and UTF-8; NetArray<T> a
// varint element count and the elements; NetFixedArray<T, N> the elements
// only; NetEnum<TWire> an enumeration value travelling as TWire.
//
// Types of a fixed wire size offer WireSize, Encode and Decode, which records
// use to read and write runs of them in one piece. Types read without a frame
// of their own offer ReadInPlace.

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/CollectionErrors.h"
#include "net/battle/runtime/NetReader.h"
#include "net/battle/runtime/NetWriter.h"

namespace kestrel::net {

/// The one way a fixed-width value can be malformed.
inline constexpr const char* kNetBoolError = "NetBool byte other than 0 or 1";

template <class T>
concept FixedWire = requires(T& t, const T& ct, uint8_t* out, const uint8_t* in) {
  { T::WireSize } -> std::convertible_to<size_t>;
  ct.Encode(out);
  { t.Decode(in) } -> std::same_as<bool>;
};

template <class T>
concept InPlaceReadable = requires(T& t, ReadContext& c) {
  { t.ReadInPlace(c) } -> std::same_as<ReadStep>;
};

/// The 64-bit integer view that NetEnum needs of its wire type.
template <class T>
concept NetInteger = requires(T& t, const T& ct, int64_t v) {
  { ct.Value() } -> std::same_as<int64_t>;
  t.SetValue(v);
};

namespace detail {

bool IsValidUtf8(std::string_view text);
/// Replaces `out` by the bytes as UTF-8, each ill-formed part as U+FFFD.
void AssignUtf8(std::string& out, const uint8_t* bytes, size_t n);
void AppendFloat(std::string& out, double value, bool single);
void AppendQuoted(std::string& out, std::string_view text);

template <class T>
ReadStep StepInPlace(NetReader& r, ReadContext& c) {
  return static_cast<T*>(r.target)->ReadInPlace(c);
}

template <FixedWire T>
ReadStep ReadFixedInPlace(T& value, ReadContext& c) {
  const uint8_t* p = c.Peek(T::WireSize);
  if (!p) return ReadStep::NeedMore;
  if (!value.Decode(p)) return c.Fail(T::DecodeError);
  c.Consume(T::WireSize);
  return ReadStep::Done;
}

template <FixedWire T>
bool ReadFixedDirect(T& value, DirectReader& r) {
  const uint8_t* p = r.Take(T::WireSize);
  return p && (value.Decode(p) || r.Fail(T::DecodeError));
}

template <FixedWire T>
void WriteFixed(const T& value, NetWriter& w) {
  if constexpr (T::WireSize > 0) {
    uint8_t bytes[T::WireSize];
    value.Encode(bytes);
    w.WriteBytes(bytes, T::WireSize);
  }
}

template <class U>
inline void StoreLittle(uint8_t* p, U v) {
  for (size_t i = 0; i < sizeof(U); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
template <class U>
inline U LoadLittle(const uint8_t* p) {
  U v = 0;
  for (size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>(v | (static_cast<U>(p[i]) << (8 * i)));
  return v;
}

template <class V>
using Bits = std::conditional_t<sizeof(V) == 1, uint8_t,
                                std::conditional_t<sizeof(V) == 2, uint16_t,
                                                   std::conditional_t<sizeof(V) == 4, uint32_t, uint64_t>>>;

template <class V>
constexpr const char* NumberName() {
  if constexpr (std::is_same_v<V, int8_t>) return "NetS8";
  else if constexpr (std::is_same_v<V, uint8_t>) return "NetU8";
  else if constexpr (std::is_same_v<V, int16_t>) return "NetS16";
  else if constexpr (std::is_same_v<V, uint16_t>) return "NetU16";
  else if constexpr (std::is_same_v<V, int32_t>) return "NetS32";
  else if constexpr (std::is_same_v<V, uint32_t>) return "NetU32";
  else if constexpr (std::is_same_v<V, int64_t>) return "NetS64";
  else if constexpr (std::is_same_v<V, uint64_t>) return "NetU64";
  else if constexpr (std::is_same_v<V, float>) return "NetF32";
  else return "NetF64";
}

}  // namespace detail

/// A fixed-width number: NetS8 ... NetU64, NetF32, NetF64.
template <class V>
class NetNumber {
 public:
  using ValueType = V;
  static constexpr size_t WireSize = sizeof(V);
  static constexpr const char* TypeName = detail::NumberName<V>();
  static constexpr const char* DecodeError = kNetBoolError;  // numbers never fail

  constexpr NetNumber() = default;
  constexpr NetNumber(V v) : value(v) {}  // NOLINT: converts like the value
  constexpr operator V() const { return value; }

  /// The value widened to 64 bits (integers of up to 32 bits).
  int64_t Value() const
    requires(std::is_integral_v<V> && sizeof(V) <= 4)
  {
    return static_cast<int64_t>(value);
  }
  /// Stores the low bits of v.
  void SetValue(int64_t v)
    requires(std::is_integral_v<V> && sizeof(V) <= 4)
  {
    value = static_cast<V>(static_cast<detail::Bits<V>>(static_cast<uint64_t>(v)));
  }

  void Encode(uint8_t* out) const {
    detail::Bits<V> bits;
    std::memcpy(&bits, &value, sizeof(V));
    detail::StoreLittle(out, bits);
  }
  bool Decode(const uint8_t* in) {
    const auto bits = detail::LoadLittle<detail::Bits<V>>(in);
    std::memcpy(&value, &bits, sizeof(V));
    return true;
  }
  void Write(NetWriter& w) const { detail::WriteFixed(*this, w); }
  ReadStep ReadInPlace(ReadContext& c) { return detail::ReadFixedInPlace(*this, c); }
  NetReader CreateReader() { return {&detail::StepInPlace<NetNumber>, this, TypeName}; }
  bool ReadDirect(DirectReader& r) { return detail::ReadFixedDirect(*this, r); }

  void AppendText(std::string& out) const {
    if constexpr (std::is_floating_point_v<V>) {
      detail::AppendFloat(out, value, sizeof(V) == 4);
    } else {
      char buf[24];
      auto res = std::to_chars(buf, buf + sizeof buf, value);
      out.append(buf, res.ptr);
    }
  }
  std::string ToString() const {
    std::string s;
    AppendText(s);
    return s;
  }
  template <class U>
    requires std::is_arithmetic_v<U>
  bool operator==(U other) const {
    if constexpr (std::is_integral_v<U> && std::is_integral_v<V>) {
      return std::cmp_equal(value, other);
    } else {
      return value == other;
    }
  }
  /// Floats compare by their bits, so a value read back equals what was written.
  bool operator==(const NetNumber& o) const {
    if constexpr (std::is_floating_point_v<V>) {
      return std::memcmp(&value, &o.value, sizeof(V)) == 0;
    } else {
      return value == o.value;
    }
  }

  V value{};
};

using NetS8 = NetNumber<int8_t>;
using NetU8 = NetNumber<uint8_t>;
using NetS16 = NetNumber<int16_t>;
using NetU16 = NetNumber<uint16_t>;
using NetS32 = NetNumber<int32_t>;
using NetU32 = NetNumber<uint32_t>;
using NetS64 = NetNumber<int64_t>;
using NetU64 = NetNumber<uint64_t>;
using NetF32 = NetNumber<float>;
using NetF64 = NetNumber<double>;

/// One byte, 0x01 true and 0x00 false; any other byte is a format error that
/// leaves the value unchanged.
class NetBool {
 public:
  static constexpr size_t WireSize = 1;
  static constexpr const char* TypeName = "NetBool";
  static constexpr const char* DecodeError = kNetBoolError;

  constexpr NetBool() = default;
  constexpr NetBool(bool v) : value(v) {}  // NOLINT: converts like the value
  constexpr operator bool() const { return value; }

  void Encode(uint8_t* out) const { out[0] = value ? 1 : 0; }
  bool Decode(const uint8_t* in) {
    if (in[0] > 1) return false;
    value = in[0] == 1;
    return true;
  }
  void Write(NetWriter& w) const { w.WriteBool(value); }
  ReadStep ReadInPlace(ReadContext& c) { return detail::ReadFixedInPlace(*this, c); }
  NetReader CreateReader() { return {&detail::StepInPlace<NetBool>, this, TypeName}; }
  bool ReadDirect(DirectReader& r) { return detail::ReadFixedDirect(*this, r); }
  void AppendText(std::string& out) const { out += value ? "true" : "false"; }
  bool operator==(const NetBool&) const = default;
  bool operator==(bool other) const { return value == other; }

  bool value = false;
};

/// A 32-bit value as a prefix varint: written in at most five bytes, read in
/// any form up to nine, keeping the low 32 bits.
template <class V>
class NetVarNumber {
 public:
  static_assert(std::is_same_v<V, uint32_t> || std::is_same_v<V, int32_t>);
  static constexpr const char* TypeName = std::is_signed_v<V> ? "NetVarInt" : "NetVarUInt";

  constexpr NetVarNumber() = default;
  constexpr NetVarNumber(V v) : value(v) {}  // NOLINT: converts like the value
  constexpr operator V() const { return value; }

  int64_t Value() const { return static_cast<int64_t>(value); }
  void SetValue(int64_t v) { value = static_cast<V>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

  void Write(NetWriter& w) const {
    if constexpr (std::is_signed_v<V>) {
      w.WriteVarInt(value);
    } else {
      w.WriteVarUInt(value);
    }
  }
  ReadStep ReadInPlace(ReadContext& c) {
    if constexpr (std::is_signed_v<V>) {
      int64_t v = 0;
      const ReadStep s = c.ReadVarInt(v);
      if (s == ReadStep::Done) SetValue(v);
      return s;
    } else {
      uint64_t v = 0;
      const ReadStep s = c.ReadVarUInt(v);
      if (s == ReadStep::Done) value = static_cast<uint32_t>(v);
      return s;
    }
  }
  NetReader CreateReader() { return {&detail::StepInPlace<NetVarNumber>, this, TypeName}; }
  bool ReadDirect(DirectReader& r) {
    if constexpr (std::is_signed_v<V>) {
      int64_t v = 0;
      if (!r.ReadVarInt(v)) return false;
      SetValue(v);
    } else {
      uint64_t v = 0;
      if (!r.ReadVarUInt(v)) return false;
      value = static_cast<uint32_t>(v);
    }
    return true;
  }
  void AppendText(std::string& out) const { out += std::to_string(value); }
  bool operator==(const NetVarNumber&) const = default;
  template <class U>
    requires std::is_integral_v<U>
  bool operator==(U other) const {
    return std::cmp_equal(value, other);
  }

  V value{};
};

using NetVarUInt = NetVarNumber<uint32_t>;
using NetVarInt = NetVarNumber<int32_t>;

/// A varint byte count, then UTF-8. Empty text is the count 0; a received
/// text is never absent, only empty. Ill-formed UTF-8 reads as U+FFFD.
class NetString {
 public:
  static constexpr const char* TypeName = "NetString";

  NetString() = default;
  NetString(std::string v) : value(std::move(v)) {}  // NOLINT: converts like the value
  NetString(std::string_view v) : value(v) {}        // NOLINT
  NetString(const char* v) : value(v ? v : "") {}    // NOLINT
  operator const std::string&() const { return value; }

  void Write(NetWriter& w) const { w.WriteString(value); }
  ReadStep ReadInPlace(ReadContext& c);
  NetReader CreateReader() { return {&detail::StepInPlace<NetString>, this, TypeName}; }
  bool ReadDirect(DirectReader& r);
  void AppendText(std::string& out) const { detail::AppendQuoted(out, value); }
  bool operator==(const NetString&) const = default;
  bool operator==(std::string_view other) const { return value == other; }

  std::string value;
};

namespace detail {

template <class T>
void AppendValueText(std::string& out, const T& v) {
  v.AppendText(out);
}

}  // namespace detail

/// A varint element count, then every element. An array may be absent (sent
/// as count 0); a received array is always present, empty or not.
template <class T>
class NetArray {
 public:
  static constexpr const char* TypeName = "NetArray";

  NetArray() = default;
  explicit NetArray(int count) : items_(static_cast<size_t>(count < 0 ? 0 : count)), present_(true) {}
  NetArray(std::vector<T> items) : items_(std::move(items)), present_(true) {}  // NOLINT: converts like the list
  NetArray(std::initializer_list<T> items) : items_(items), present_(true) {}

  /// 0 when there is no array.
  int GetCount() const { return static_cast<int>(items_.size()); }
  bool HasArray() const { return present_; }
  T& GetItem(int index) { return items_[Check(index)]; }
  const T& GetItem(int index) const { return items_[Check(index)]; }
  void SetItem(int index, T value) { items_[Check(index)] = std::move(value); }
  std::vector<T> CopyItems() const { return items_; }
  const std::vector<T>& Items() const { return items_; }
  /// The list for filling; the array is present from then on.
  std::vector<T>& MutableItems() {
    present_ = true;
    return items_;
  }
  void Add(T value) { MutableItems().push_back(std::move(value)); }
  /// No array again.
  void Clear() {
    items_.clear();
    present_ = false;
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void Write(NetWriter& w) const {
    w.WriteVarUInt(items_.size());
    for (const T& e : items_) e.Write(w);
  }
  NetReader CreateReader() { return {&Step, this, TypeName}; }
  bool ReadDirect(DirectReader& r) {
    uint32_t count = 0;
    if (!r.ReadCount(count, r.Limits().maxArrayCount, "array count")) return false;
    Start(count, r.Remaining());
    for (uint32_t i = 0; i < count; ++i) {
      if (!items_.emplace_back().ReadDirect(r)) return false;
    }
    return true;
  }
  void AppendText(std::string& out) const {
    out += '[';
    for (size_t i = 0; i < items_.size(); ++i) {
      if (i) out += ", ";
      detail::AppendValueText(out, items_[i]);
    }
    out += ']';
  }
  /// Absent and empty arrays are equal: both travel as the count 0.
  bool operator==(const NetArray& o) const { return items_ == o.items_; }

 private:
  size_t Check(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) {
      throw IndexOutOfRangeError("NetArray index " + std::to_string(index) + " outside 0.." +
                                 std::to_string(static_cast<int>(items_.size()) - 1));
    }
    return static_cast<size_t>(index);
  }
  // `queued`: the bytes already received after the count. A list that
  // arrived whole is allocated once rather than grown through a dozen copies;
  // room goes no further than those bytes can fill, and to at most 16 times
  // their size, so a large count from a peer costs little until its bytes come.
  void Start(uint32_t count, size_t queued) {
    items_.clear();
    constexpr size_t kLeast = [] {
      if constexpr (FixedWire<T>) {
        return T::WireSize > 0 ? size_t{T::WireSize} : size_t{1};
      } else {
        return size_t{1};
      }
    }();
    const size_t room = std::max<size_t>(64, std::min(queued / kLeast, queued * 16 / sizeof(T)));
    items_.reserve(std::min<size_t>(count, room));
    present_ = true;
  }

  // state 0: the count; 1: the next element; 2: an element's own reader is running.
  static ReadStep Step(NetReader& r, ReadContext& c) {
    auto& self = *static_cast<NetArray*>(r.target);
    if (r.state == 0) {
      const ReadStep s = c.ReadCount(r.count, c.Limits().maxArrayCount, "array count");
      if (s != ReadStep::Done) return s;
      self.Start(r.count, c.Available());
      r.index = 0;
      r.state = 1;
    }
    for (;;) {
      if (r.state == 2) {
        r.state = 1;
        ++r.index;
      }
      if (r.index >= r.count) return ReadStep::Done;
      if (self.items_.size() == r.index) self.items_.emplace_back();
      T& e = self.items_[r.index];
      if constexpr (InPlaceReadable<T>) {
        const ReadStep s = e.ReadInPlace(c);
        if (s != ReadStep::Done) return s;
        ++r.index;
      } else {
        r.state = 2;
        return c.Nested(e.CreateReader());
      }
    }
  }

  std::vector<T> items_;
  bool present_ = false;
};

/// Elements only: both ends know the count N.
template <FixedWire T, size_t N>
class NetFixedArray {
 public:
  static constexpr size_t WireSize = T::WireSize * N;
  static constexpr const char* TypeName = "NetFixedArray";
  static constexpr const char* DecodeError = T::DecodeError;

  NetFixedArray() = default;
  NetFixedArray(const std::array<T, N>& items) : items(items) {}  // NOLINT: converts like the array

  static constexpr int GetCount() { return static_cast<int>(N); }
  T& GetItem(int index) { return items[Check(index)]; }
  const T& GetItem(int index) const { return items[Check(index)]; }
  void SetItem(int index, T value) { items[Check(index)] = value; }
  std::array<T, N> CopyItems() const { return items; }

  void Encode(uint8_t* out) const {
    for (size_t i = 0; i < N; ++i) items[i].Encode(out + i * T::WireSize);
  }
  bool Decode(const uint8_t* in) {
    for (size_t i = 0; i < N; ++i) {
      if (!items[i].Decode(in + i * T::WireSize)) return false;
    }
    return true;
  }
  void Write(NetWriter& w) const { detail::WriteFixed(*this, w); }
  ReadStep ReadInPlace(ReadContext& c) { return detail::ReadFixedInPlace(*this, c); }
  NetReader CreateReader() { return {&detail::StepInPlace<NetFixedArray>, this, TypeName}; }
  bool ReadDirect(DirectReader& r) { return detail::ReadFixedDirect(*this, r); }
  void AppendText(std::string& out) const {
    out += '[';
    for (size_t i = 0; i < N; ++i) {
      if (i) out += ", ";
      items[i].AppendText(out);
    }
    out += ']';
  }
  bool operator==(const NetFixedArray&) const = default;

  std::array<T, N> items{};

 private:
  static size_t Check(int index) {
    if (index < 0 || static_cast<size_t>(index) >= N) {
      throw IndexOutOfRangeError("NetFixedArray index " + std::to_string(index) + " outside 0.." +
                                 std::to_string(static_cast<int>(N) - 1));
    }
    return static_cast<size_t>(index);
  }
};

/// An enumeration value (32-bit) that travels exactly as TWire: a value too
/// wide for the wire type is sent as its low bits.
template <class TWire, class TEnum = int32_t>
class NetEnum {
 public:
  static_assert(FixedWire<TWire> && NetInteger<TWire>, "an enumeration travels as a fixed-width integer");
  using Enum = TEnum;
  static constexpr size_t WireSize = TWire::WireSize;
  static constexpr const char* TypeName = "NetEnum";
  static constexpr const char* DecodeError = TWire::DecodeError;

  constexpr NetEnum() = default;
  constexpr NetEnum(int32_t v) : value(v) {}  // NOLINT: converts like the value
  constexpr NetEnum(TEnum v)                  // NOLINT
    requires(!std::is_same_v<TEnum, int32_t>)
      : value(static_cast<int32_t>(v)) {}
  constexpr operator int32_t() const { return value; }
  constexpr TEnum Get() const { return static_cast<TEnum>(value); }

  void Encode(uint8_t* out) const {
    TWire wire;
    wire.SetValue(static_cast<int64_t>(value));
    wire.Encode(out);
  }
  bool Decode(const uint8_t* in) {
    TWire wire;
    if (!wire.Decode(in)) return false;
    value = static_cast<int32_t>(wire.Value());
    return true;
  }
  void Write(NetWriter& w) const { detail::WriteFixed(*this, w); }
  ReadStep ReadInPlace(ReadContext& c) { return detail::ReadFixedInPlace(*this, c); }
  NetReader CreateReader() { return {&detail::StepInPlace<NetEnum>, this, TypeName}; }
  bool ReadDirect(DirectReader& r) { return detail::ReadFixedDirect(*this, r); }
  void AppendText(std::string& out) const { out += std::to_string(value); }
  bool operator==(const NetEnum&) const = default;
  bool operator==(int32_t other) const { return value == other; }

  int32_t value = 0;
};

}  // namespace kestrel::net
