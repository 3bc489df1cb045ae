#pragma once
// Bit-field helpers of the game-wide 64-bit object id:
//   bits 54-63 kind (10 bits), 32-53 owner (22 bits, low byte = player index),
//   bits 16-31 a caller-chosen 16-bit value, bits 0-15 the owner's item slot.
// Every field is masked to its width on the way in, so no field can spill
// into its neighbours.

#include <cstdint>

namespace kestrel {

class PackedIdUtil {
 public:
  static constexpr uint64_t kKindMask = 0x3FF;
  static constexpr uint64_t kOwnerMask = 0x3FFFFF;
  static constexpr uint64_t kValueMask = 0xFFFF;

  static constexpr uint64_t Compose(uint32_t kind, uint32_t owner, uint32_t a, uint64_t b) {
    return ((kind & kKindMask) << 54) | ((owner & kOwnerMask) << 32) | ((a & kValueMask) << 16) | (b & kValueMask);
  }
  static constexpr uint64_t ComposeNoSlot(uint32_t kind, uint32_t owner, uint32_t a) { return Compose(kind, owner, a, 0); }
  static constexpr uint64_t ComposeKindOwner(uint32_t kind, uint32_t owner) {
    return ((kind & kKindMask) << 54) | ((owner & kOwnerMask) << 32);
  }

  static constexpr void Split(uint64_t id, uint16_t& kind, uint32_t& owner, uint16_t& a, uint16_t& b) {
    kind = static_cast<uint16_t>(id >> 54);
    owner = static_cast<uint32_t>((id >> 32) & kOwnerMask);
    a = static_cast<uint16_t>((id >> 16) & kValueMask);
    b = static_cast<uint16_t>(id & kValueMask);
  }

  static constexpr uint32_t GetKind(uint64_t id) { return static_cast<uint32_t>(id >> 54); }
  static constexpr uint32_t GetOwner(uint64_t id) { return static_cast<uint32_t>((id >> 32) & kOwnerMask); }
  static constexpr uint32_t GetSlot(uint64_t id) { return static_cast<uint32_t>(id & kValueMask); }
  static constexpr uint32_t GetLow32(uint64_t id) { return static_cast<uint32_t>(id); }
  static constexpr uint8_t LowByte(uint32_t value) { return static_cast<uint8_t>(value); }
};

}  // namespace kestrel
