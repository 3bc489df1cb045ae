/*
 * Packs an id pair into one 32-bit key that all its ordering goes through, copies a pose change
 * into its wire message, and hands out the shared conditions. Equality compares the two ids
 * directly and does not use the key.
 */
#include "character/core/CharacterValues.h"

#include <limits>
#include <stdexcept>

namespace kestrel::character {

const IdPair IdPair::Empty{0, 0};

bool IdPair::Equals(const std::any& other) const {
  const IdPair* p = std::any_cast<IdPair>(&other);
  return p && Equals(p->First, p->Second);
}

int32_t IdPair::GetHashCode() const {
  // Computed unsigned so that a large id wraps instead of overflowing a signed int; (1, 2) gives
  // 397 ^ 2 = 399.
  return static_cast<int32_t>((static_cast<uint32_t>(First) * 397u) ^ static_cast<uint32_t>(Second));
}

namespace {
int32_t KeyOf(int32_t first, int32_t second) {
  // Second fills the high half and so decides first: (5, 1) gives 65541 and sorts above (9, 0),
  // which gives 9. First must fit 16 bits, or it runs into Second's half.
  return static_cast<int32_t>((static_cast<uint32_t>(second) << 16) | static_cast<uint32_t>(first));
}
}  // namespace

int32_t IdPair::Key() const { return KeyOf(First, Second); }

int32_t IdPair::CompareTo(int32_t first, int32_t second) const {
  const int32_t a = Key();
  const int32_t b = KeyOf(first, second);
  return a < b ? -1 : (a > b ? 1 : 0);
}

int32_t IdPair::CompareTo(const std::any& other) const {
  if (!other.has_value()) return 1;
  const IdPair* p = std::any_cast<IdPair>(&other);
  if (!p) throw std::invalid_argument("IdPair: compared with a value that is not an IdPair");
  return CompareTo(p->First, p->Second);
}

IdPair IdPair::FromRecord(const net::BattleData10& record) {
  // Going through uint16_t turns a field of -1 into 65535; sign extension would fill the other
  // id's half of the key.
  return IdPair(static_cast<int32_t>(static_cast<uint16_t>(record.Field1)),
                static_cast<int32_t>(static_cast<uint16_t>(record.Field2)));
}

namespace {
template <class Out>
void Fill(std::optional<Out>& out, const std::optional<engine::Vector3>& v) {
  if (!v) return;
  out = Out{v->x, v->y, v->z};
}
template <class Out>
void Fill(std::optional<Out>& out, const std::optional<engine::Quaternion>& q) {
  if (!q) return;
  out = Out{q->x, q->y, q->z, q->w};
}
}  // namespace

net::NetPoseDelta PoseDelta::ToNetPoseDelta(const PoseDelta& p) {
  net::NetPoseDelta m;
  m.Field1 = p.Duration;
  // The field numbers carry the meaning: swapping two targets of the same shape would still
  // compile. Absent targets stay absent in the message.
  Fill(m.Field2, p.PositionB);
  Fill(m.Field3, p.RotationB);
  Fill(m.Field4, p.LookRotationB);
  Fill(m.Field5, p.ViewPoint);
  Fill(m.Field6, p.AimRotationB);
  Fill(m.Field7, p.Position);
  Fill(m.Field8, p.Rotation);
  Fill(m.Field9, p.LookRotation);
  Fill(m.Field10, p.StateHeight);
  Fill(m.Field11, p.AimRotation);
  return m;
}

const std::function<bool(uint64_t)>& CharacterSharedCallbacks::EmitterCondition() {
  static const std::function<bool(uint64_t)> always = [](uint64_t) { return true; };
  return always;
}

const std::function<bool(uint64_t)>& CharacterSharedCallbacks::SecondaryCondition() {
  static const std::function<bool(uint64_t)> always = [](uint64_t) { return true; };
  return always;
}

}  // namespace kestrel::character
