#pragma once
// Storage of one value component type: values addressed by slot numbers that
// the storage hands out and takes back (oldest freed slot first). It knows
// nothing about entities; records keep their slots.
//
// Values live in blocks of doubling size (1, 1, 2, 4, 8, ... elements), so the
// capacity grows 1, 2, 4, 8 like a doubling array but values never move: a
// reference from Get stays valid across later adds of the same type.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ecs/ComponentTypes.h"
#include "ecs/IndexQueue.h"

namespace kestrel::ecs {

class ComponentPoolBase {
 public:
  virtual ~ComponentPoolBase() = default;
  /// Gives a slot back for reuse.
  virtual void Free(int32_t slot) = 0;

  /// Every storage by component type index; null where a type has none.
  static std::vector<ComponentPoolBase*>& Pools();
  /// Puts a storage at a type index (an earlier entry there is replaced).
  static void Register(int32_t typeIndex, ComponentPoolBase* pool);

  /// Where the value of a slot ever handed out lives (null outside the range).
  /// Values never move, so the address holds for the life of the process.
  void* Address(int32_t slot) const {
    if (slot < 0 || slot >= count_) return nullptr;
    auto s = static_cast<uint32_t>(slot);
    int b = std::bit_width(s);
    uint32_t offset = b == 0 ? 0 : s - (uint32_t{1} << (b - 1));
    return blockBytes_[static_cast<size_t>(b)] + static_cast<size_t>(offset) * elementSize_;
  }

  size_t ElementSize() const { return elementSize_; }

 protected:
  explicit ComponentPoolBase(size_t elementSize) : elementSize_(elementSize) {}
  // Block 0 holds slot 0; block b >= 1 holds slots [2^(b-1), 2^b).
  std::array<unsigned char*, 33> blockBytes_{};
  size_t elementSize_;
  int32_t count_ = 0;

  static void SlotError(int32_t slot);
  static void DoubleFreeError(int32_t slot);
  [[noreturn]] static void ThrowSlotError(int32_t slot);
};

template <class T>
class ComponentPool final : public ComponentPoolBase {
  static_assert(!IsClassComponent<T>, "class components are kept by the record, not in a pool");

 public:
  /// The one storage of T, created and registered on first use.
  static ComponentPool& Instance() {
    static ComponentPool* instance = Create();  // never destroyed: records may free slots at exit
    return *instance;
  }
  /// A zero-initialised T.
  static const T& Default() {
    static const T value{};
    return value;
  }
  /// What a read of a missing component hands out: a scratch value reset to
  /// Default on every such read, so a stray write cannot leak into later reads.
  static T& MissingValue() {
    static T scratch{};
    scratch = Default();
    return scratch;
  }

  int32_t Add(const T& value) {
    int32_t slot;
    if (!freeSlots_.Empty()) {
      slot = freeSlots_.Pop();
      isFree_[static_cast<size_t>(slot)] = 0;
    } else {
      slot = count_;
      EnsureCapacity(count_ + 1);
      ++count_;
      isFree_.push_back(0);
    }
    At(slot) = value;
    return slot;
  }

  void Set(int32_t slot, const T& value) {
    if (slot < 0 || slot >= count_) return SlotError(slot);
    At(slot) = value;
  }

  /// Throws std::out_of_range for a slot never handed out. A freed slot still reads its old value.
  T& Get(int32_t slot) {
    if (slot < 0 || slot >= count_) ThrowSlotError(slot);
    return At(slot);
  }

  void Free(int32_t slot) override {
    if (slot < 0 || slot >= count_) return SlotError(slot);
    if (isFree_[static_cast<size_t>(slot)]) return DoubleFreeError(slot);
    isFree_[static_cast<size_t>(slot)] = 1;
    freeSlots_.Push(slot);
  }

  bool IsFree(int32_t slot) const { return slot >= 0 && slot < count_ && isFree_[static_cast<size_t>(slot)]; }

  /// Grows the storage to hold at least `needed` values.
  void EnsureCapacity(int32_t needed) {
    while (capacity_ < needed) {
      int32_t size = blockCount_ == 0 ? 1 : BlockSize(blockCount_);
      blocks_[static_cast<size_t>(blockCount_)] = std::make_unique<T[]>(static_cast<size_t>(size));
      blockBytes_[static_cast<size_t>(blockCount_)] = reinterpret_cast<unsigned char*>(blocks_[static_cast<size_t>(blockCount_)].get());
      ++blockCount_;
      capacity_ += size;
    }
  }

  /// Number of slots ever handed out.
  int32_t Count() const { return count_; }
  /// Number of values the storage can hold before it grows.
  int32_t Capacity() const { return capacity_; }
  size_t FreeSlotCount() const { return freeSlots_.Size(); }

 private:
  ComponentPool() : ComponentPoolBase(sizeof(T)) {}
  static ComponentPool* Create() {
    auto* pool = new ComponentPool();
    Register(ComponentTypeRegistry::IndexOf<T>(), pool);
    return pool;
  }
  static int32_t BlockSize(int b) { return int32_t{1} << (b - 1); }
  T& At(int32_t slot) {
    auto s = static_cast<uint32_t>(slot);
    int b = std::bit_width(s);
    uint32_t offset = b == 0 ? 0 : s - (uint32_t{1} << (b - 1));
    return blocks_[static_cast<size_t>(b)][offset];
  }

  std::array<std::unique_ptr<T[]>, 33> blocks_;
  int blockCount_ = 0;
  int32_t capacity_ = 0;
  IndexQueue freeSlots_;
  std::vector<uint8_t> isFree_;
};

}  // namespace kestrel::ecs
