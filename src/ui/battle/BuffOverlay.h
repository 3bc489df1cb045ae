#pragma once
// Three small pieces of the battle interface. A buff's screen overlay, one of
// the status panel's handlers: while attached, every frame its graphic's alpha
// follows the buff's value, capped and faded in by the overlay's row, and
// vanishes while the suppress flag is set for rows that allow it. The side of
// a result record relative to the local player, and a component that shows one
// of two objects by it. And a view whose prefab is all it shows. Main thread
// only.

#include <functional>
#include <map>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"
#include "ui/battle/StatusEffectView.h"

namespace kestrel::net {
class LobbyRecord111;
}

namespace kestrel::ui {

/// A status-effect handler of the followed character's buffs, made for display rows naming `kClassName`.
class BuffOverlay : public StatusEffectHandler {
 public:
  static constexpr const char* kClassName = "BuffOverlay";
  /// Makes the status panel create overlays for rows naming the class.
  static void Register();
  /// The battle's shared suppress flag (an equipment state of a character switches it); none reads false.
  static void SetSuppressSource(std::function<bool()> source);
  /// What an overlay last showed before it was taken down: the capped value and the fade-in progress.
  struct Shown {
    float value = 0;
    float progress = 0;
  };
  /// The last showing of each display row's overlays in this process, by row id (the run's summary).
  static const std::map<int, Shown>& LastShown();
  /// Ticks, across overlays, that the suppress flag hid an overlay with a buff to show (for the run's summary).
  static int SuppressedTicks();

  /// The row's column 3 caps the alpha, column 4 is the fade-in in seconds, column 5 > 0 lets the flag suppress it.
  BuffOverlay(battle::Buff* buff, const config::ConfigRow14* row, engine::Ref<engine::GameObject> widget);

  /// Shows the widget, sets its alpha at once and ticks with the view.
  void Attach(StatusEffectView& view) override;
  /// Stops ticking and hands the widget back to the view's pool.
  void Detach(StatusEffectView& view) override;
  virtual void Tick();
  bool IsSuppressed() const;

  const engine::Ref<engine::Graphic>& graphic() const { return graphic_; }
  /// The last tick's value and progress (a suppressed tick keeps them: only its alpha is 0).
  const Shown& shown() const { return shown_; }

 private:
  engine::Ref<engine::Graphic> graphic_;
  Shown shown_;
  int tickId_ = 0;
};

struct SideResolver {
  /// The local player's side (1 or 2).
  static int GetLocalSide();
  /// The local side when field 0 >= field 1, else the other side.
  static int ResolveSide(const net::LobbyRecord111& record);
  static bool IsSideOne(const net::LobbyRecord111& record) { return ResolveSide(record) == 1; }
  static int OtherSide(int side) { return side == 1 ? 2 : 1; }
};

class SideSwitch final : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> first;   ///< shown for side 1
  engine::Ref<engine::GameObject> second;  ///< shown otherwise

  /// Registers the component by type name, with its two objects as paths from it.
  static void Register();
  void Apply(const net::LobbyRecord111& record) { SetFirst(SideResolver::ResolveSide(record) == 1); }
  void SetFirst(bool flag);
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SideSwitch(*this));
  }
};

/// A view that shows its prefab and nothing else.
class PlainInfoView final : public BaseView {
 public:
  static constexpr const char* kPrefab = "PlainInfoView";
  PlainInfoView() { SetName(kPrefab); }
};

}  // namespace kestrel::ui
