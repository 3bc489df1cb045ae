#pragma once
// The player's custom battle-interface layout: per widget key an opacity and a
// size multiplier and a position offset. The store holds the active layout,
// the use-custom-layout flag and the layout scheme whose file is active;
// every change of the layout or the flag is broadcast as the layout-changed
// event (entry 73) for the widgets to re-read their values. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "core/PlainVector2.h"
#include "core/Singleton.h"
#include "engine/Vector.h"

namespace kestrel::util {

struct HudLayoutValue {
  float alpha = 1.0f;
  float scale = 1.0f;
  PlainVector2 offset;

  static constexpr HudLayoutValue Default() { return {}; }
  /// Alpha and scale equal within 0.00001 (strictly less); the offsets exactly.
  bool Equals(const HudLayoutValue& other) const;
  int32_t GetHashCode() const;
  friend bool operator==(const HudLayoutValue& a, const HudLayoutValue& b) { return a.Equals(b); }

  template <class A>
  void Fields(A& a) {
    a("alpha", alpha);
    a("scale", scale);
    a("offsetX", offset.x);
    a("offsetY", offset.y);
  }
};

/// One saved layout: the values by widget key.
struct HudLayoutData {
  std::map<int32_t, HudLayoutValue> values;

  /// The stored value, or the default.
  HudLayoutValue Get(int32_t key) const;
  void Set(int32_t key, const HudLayoutValue& value) { values[key] = value; }

  template <class A>
  void Fields(A& a) {
    a("values", values);
  }
};

/// A layout file: the record it holds; the empty record when the file is
/// missing, and (one error logged) when it cannot be read or holds no layout.
HudLayoutData ReadHudLayoutFile(const std::filesystem::path& path);

class HudLayoutStore final : public Singleton<HudLayoutStore> {
 public:
  static constexpr int kChangedEvent = 73;

  /// The active layout's value when the flag is on and a layout is set, else the default.
  HudLayoutValue Get(int32_t key) const;
  /// Replaces the layout (null allowed) and broadcasts the change.
  void SetData(std::shared_ptr<HudLayoutData> data);
  const std::shared_ptr<HudLayoutData>& GetData() const { return data_; }
  bool IsEnabled() const { return enabled_; }
  /// Broadcasts only when the flag changes.
  void SetEnabled(bool enabled);
  int32_t GetScheme() const { return scheme_; }
  void SetScheme(int32_t scheme) { scheme_ = scheme; }
  /// A layout is set and holds at least one value.
  bool HasCustomLayout() const { return data_ && !data_->values.empty(); }
  /// Back to the state after construction (no event).
  void Reset();

  /// What saves a layout the editor made (the layout files, filled at
  /// start-up): it makes the layout the active one and writes it.
  using Saver = std::function<bool(const HudLayoutData&)>;
  void SetSaver(Saver saver) { saver_ = std::move(saver); }
  /// Through the saver; without one the layout only becomes the active one.
  bool Save(const HudLayoutData& layout);

 private:
  friend class Singleton<HudLayoutStore>;
  HudLayoutStore() = default;
  void Broadcast() const;

  std::shared_ptr<HudLayoutData> data_;
  bool enabled_ = true;
  int32_t scheme_ = 0;
  Saver saver_;
};

}  // namespace kestrel::util
