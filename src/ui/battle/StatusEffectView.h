#pragma once
// The buffs of the character the camera follows: one handler per shown buff,
// made by the class name in the buff's display row from a registry of
// handler factories, with a widget from the row's prefab (pooled by buff
// config). A change of focus rebuilds the panel; a removed buff detaches its
// handler at once. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "ui/BaseView.h"

namespace kestrel::battle {
class Buff;
class BuffSet;
}  // namespace kestrel::battle
namespace kestrel::config {
class ConfigRow14;
}

namespace kestrel::ui {

class StatusEffectView;

/// Base of the buff display handlers.
class StatusEffectHandler {
 public:
  StatusEffectHandler(battle::Buff* buff, const config::ConfigRow14* row, engine::Ref<engine::GameObject> widget)
      : buff_(buff), row_(row), widget_(std::move(widget)) {}
  virtual ~StatusEffectHandler() = default;
  /// Starts showing; the base shows the widget.
  virtual void Attach(StatusEffectView& view);
  /// Stops and gives the widget back to the view. The buff may be gone by then (its removal detaches).
  virtual void Detach(StatusEffectView& view);
  battle::Buff* buff() const { return buff_; }
  /// The widget pool it returns to (the buff's config id, kept from the start).
  void SetPoolKey(int key) { poolKey_ = key; }
  const engine::Ref<engine::GameObject>& widget() const { return widget_; }

 protected:
  battle::Buff* buff_;
  const config::ConfigRow14* row_;
  engine::Ref<engine::GameObject> widget_;
  int poolKey_ = 0;
};

class StatusEffectView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "StatusEffectView";
  /// The buff display folder, where the preload list and the bundles keep the widgets.
  static constexpr const char* kWidgetPrefix = "ui/buffs/";
  using HandlerFactory = std::function<std::unique_ptr<StatusEffectHandler>(
      battle::Buff*, const config::ConfigRow14*, engine::Ref<engine::GameObject>)>;

  /// The handler class of a display row's class name; a second registration replaces the first.
  static void RegisterHandler(const std::string& className, HandlerFactory factory);
  static void ClearHandlers();
  static bool HasHandler(const std::string& className);
  /// Effects the panels of this process showed and saw end (the run's summary).
  static int EffectsShown();
  static int EffectsEnded();

  StatusEffectView();
  void OnUpdate() override;
  void OnDestroying() override;

  void AddTickHandler(int id, std::function<void()> handler) { tick_[id] = std::move(handler); }
  void RemoveTickHandler(int id) { tick_.erase(id); }
  engine::Ref<engine::GameObject> TakeWidget(int key, const config::ConfigRow14& row);
  void ReturnWidget(int key, engine::Ref<engine::GameObject> widget);
  void CreateHandler(battle::Buff* buff);
  void OnBuffRemoved(uint32_t id);
  void OnBuffUpdated(battle::Buff* buff) { (void)buff; }
  void Rebuild();

  const std::map<uint32_t, std::unique_ptr<StatusEffectHandler>>& handlers() const { return handlers_; }
  size_t pooledWidgets(int key) const;
  int rebuilds() const { return rebuilds_; }

 private:
  void Subscribe(battle::BuffSet* set);
  void Unsubscribe();

  std::map<int, std::function<void()>> tick_;
  std::map<uint32_t, std::unique_ptr<StatusEffectHandler>> handlers_;
  ecs::PackedId focusedId_;
  battle::BuffSet* focused_ = nullptr;
  std::map<int, std::vector<engine::Ref<engine::GameObject>>> widgetPool_;
  battle::ContextEvent<battle::Buff*>::HandlerType addedHandler_;
  battle::ContextEvent<uint32_t>::HandlerType removedHandler_;
  battle::ContextEvent<battle::Buff*>::HandlerType updatedHandler_;
  int rebuilds_ = 0;
};

}  // namespace kestrel::ui
