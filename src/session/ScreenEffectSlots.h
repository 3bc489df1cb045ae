#pragma once
// Which full-screen effects are shown: two banks of 16 slots, each holding at
// most one effect id (0 or less is empty), with a priority rule when two
// effects want the same slot. Effects leave only through Clear. The camera
// effect reads the banks in slot order each frame; the private material
// copies it draws with belong to the rendering side.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "config/tables/tables_fwd.gen.h"
#include "core/Singleton.h"
#include "engine/Color.h"
#include "engine/Material.h"

namespace kestrel::session {

/// A shown effect as the compositor draws it: its private material and its row.
struct ScreenEffect {
  engine::Ref<engine::Material> material;
  const config::ConfigRow65* row = nullptr;
};

class ScreenEffectSlots final : public Singleton<ScreenEffectSlots> {
 public:
  static constexpr int kSlotCount = 16;
  using Bank = std::array<int32_t, kSlotCount>;

  ScreenEffectSlots() = default;

  /// Shows an effect by its ConfigTable65 id: in the bank of column 3 (0 the
  /// first, another value the second), in the slot of column 4. An empty slot
  /// takes it; an occupied one only when the new priority (column 5) is
  /// higher than the occupant's, which then leaves. An id already shown
  /// changes nothing; an id without a row and a slot outside 0..15 are
  /// logged and change nothing. An effect that takes its slot has its
  /// private material made. Returns whether the effect took its slot.
  bool Add(int32_t id);
  /// Empties both banks and the ids in use.
  void Clear();
  /// A property of the effect's private material (made when missing, shown or not).
  static void SetFloat(int32_t id, int propertyId, float value);
  static void SetColor(int32_t id, int propertyId, engine::Color colour);
  /// The private materials of a bank's occupied slots, in slot order, into the list (cleared first).
  static void Fill(std::vector<engine::Ref<engine::Material>>& list, const Bank& bank);
  void FillFirst(std::vector<engine::Ref<engine::Material>>& list) const { Fill(list, first_); }
  void FillSecond(std::vector<engine::Ref<engine::Material>>& list) const { Fill(list, second_); }

  /// The shown effects of the second bank (the filters, which may lower the render scale) and of
  /// the first (the overlays), in slot order, into the list (cleared first; its storage is kept).
  /// Ids whose row is gone since they came are passed over.
  void CopyFilters(std::vector<ScreenEffect>& list) const { Copy(list, second_); }
  void CopyOverlays(std::vector<ScreenEffect>& list) const { Copy(list, first_); }
  static void Copy(std::vector<ScreenEffect>& list, const Bank& bank);

  const Bank& FirstBank() const { return first_; }
  const Bank& SecondBank() const { return second_; }
  const std::set<int32_t>& Active() const { return active_; }
  bool IsActive(int32_t id) const { return active_.count(id) != 0; }

  /// The rows of a bank's occupied slots, in slot order (ids whose row is
  /// gone since they were added are passed over).
  static std::vector<const config::ConfigRow65*> Fill(const Bank& bank);

  /// "first: a,b,...; second: a,b,..." with all 32 slot values, for logs.
  std::string ToString() const;

 private:
  Bank first_{};
  Bank second_{};
  std::set<int32_t> active_;
};

}  // namespace kestrel::session
