/*
 * Shows the buffs of the focused character, one handler per buff id. OnUpdate notices a new focus,
 * moves the three event subscriptions to its BuffSet and rebuilds the handlers; between such
 * changes the added and removed events create and end them one by one. CreateHandler finds the
 * display row, then the factory registered under that row's class name, and gives it a widget from
 * the pool. Detach brings the widget back to the pool, so handlers must be detached before they
 * are dropped.
 */
#include "ui/battle/StatusEffectView.h"

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/session/ActiveBattle.h"
#include "battle/buffs/BuffSet.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/buff_tables.gen.h"
#include "core/Log.h"

namespace kestrel::ui {

namespace {
// A function-local static is built on first use, so handlers can be registered during static
// initialisation of other units.
std::map<std::string, StatusEffectView::HandlerFactory>& Factories() {
  static std::map<std::string, StatusEffectView::HandlerFactory> factories;
  return factories;
}
// Shown grows with each handler created, rebuilds included, while ended grows only on removal
// events. Their difference is therefore not the number of effects on screen.
int g_effectsShown = 0;
int g_effectsEnded = 0;
}  // namespace

void StatusEffectHandler::Attach(StatusEffectView&) {
  if (widget_) widget_->SetActive(true);
}

// Clearing widget_ makes a second call harmless; otherwise the same widget would enter the pool
// twice and be given to two handlers.
void StatusEffectHandler::Detach(StatusEffectView& view) {
  if (!widget_) return;
  widget_->SetActive(false);
  view.ReturnWidget(poolKey_, widget_);
  widget_ = nullptr;
}

// Registering a class name again replaces its earlier factory.
void StatusEffectView::RegisterHandler(const std::string& className, HandlerFactory factory) {
  Factories()[className] = std::move(factory);
}

void StatusEffectView::ClearHandlers() { Factories().clear(); }

bool StatusEffectView::HasHandler(const std::string& className) {
  auto it = Factories().find(className);
  return it != Factories().end() && it->second;
}

int StatusEffectView::EffectsShown() { return g_effectsShown; }
int StatusEffectView::EffectsEnded() { return g_effectsEnded; }

StatusEffectView::StatusEffectView() { SetName(kPrefabName); }

// Hands out the oldest pooled widget for the key and drops references whose object is gone. Only
// an exhausted pool loads and instantiates the prefab, and null comes back if that fails to load.
engine::Ref<engine::GameObject> StatusEffectView::TakeWidget(int key, const config::ConfigRow14& row) {
  auto& pool = widgetPool_[key];
  while (!pool.empty()) {
    engine::Ref<engine::GameObject> w = pool.front();
    pool.erase(pool.begin());
    if (w) return w;
  }
  engine::Ref<engine::GameObject> prefab = GetAssets().Load<engine::GameObject>(kWidgetPrefix + row.GetColumn2());
  if (!prefab) {
    Log::Error("status effects: no widget prefab " + row.GetColumn2());
    return nullptr;
  }
  engine::Ref<engine::GameObject> widget = engine::Object::Instantiate(prefab, gameObject()->transform(), false);
  widget->SetName(row.GetColumn2());
  return widget;
}

void StatusEffectView::ReturnWidget(int key, engine::Ref<engine::GameObject> widget) {
  widgetPool_[key].push_back(std::move(widget));
}

size_t StatusEffectView::pooledWidgets(int key) const {
  auto it = widgetPool_.find(key);
  return it == widgetPool_.end() ? 0 : it->second.size();
}

void StatusEffectView::CreateHandler(battle::Buff* buff) {
  const config::BuffEffectRow* effect = buff ? buff->GetEffectRow() : nullptr;
  // A buff without a display id is skipped quietly, and so is one whose id already has a handler,
  // so a repeated added event can't create a second one.
  if (!effect || effect->GetColumn2() <= 0 || handlers_.count(buff->GetId())) return;
  const std::shared_ptr<config::ConfigTable14> table = config::ConfigTables::GetConfigTable14();
  const config::ConfigRow14* row = table ? table->GetRow(effect->GetColumn2()) : nullptr;
  if (!row) {
    Log::Error("status effects: no display row " + std::to_string(effect->GetColumn2()));
    return;
  }
  auto factory = Factories().find(row->GetColumn6());
  if (factory == Factories().end() || !factory->second) {
    Log::Error("status effects: no handler class " + row->GetColumn6());
    return;
  }
  // The pool key is the buff's config id, so buffs with the same config share widgets; a buff
  // without a config uses key 0.
  const int key = buff->GetConfig() ? buff->GetConfig()->GetId() : 0;
  // A null widget is still passed on: the factory decides whether it can work without one, and the
  // base Attach and Detach accept it.
  engine::Ref<engine::GameObject> widget = TakeWidget(key, *row);
  std::unique_ptr<StatusEffectHandler> handler = factory->second(buff, row, widget);
  if (!handler) {
    Log::Error("status effects: the class " + row->GetColumn6() + " made no handler");
    if (widget) ReturnWidget(key, widget);
    return;
  }
  handler->SetPoolKey(key);
  handler->Attach(*this);
  handlers_[buff->GetId()] = std::move(handler);
  ++g_effectsShown;
  Log::Info("status effects: effect " + std::to_string(buff->GetId()) + " shows as '" + row->GetColumn6() + "'");
}

void StatusEffectView::OnBuffRemoved(uint32_t id) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return;
  // Taken out of the map before Detach, so the map no longer lists the effect while its handler is
  // closing.
  std::unique_ptr<StatusEffectHandler> handler = std::move(it->second);
  handlers_.erase(it);
  handler->Detach(*this);
  ++g_effectsEnded;
  Log::Info("status effects: effect " + std::to_string(id) + " ended");
}

void StatusEffectView::Rebuild() {
  ++rebuilds_;
  // Detaching the old handlers first fills the pool, so the new ones can reuse those widgets
  // instead of instantiating more.
  auto old = std::move(handlers_);
  handlers_.clear();
  for (auto& [id, handler] : old) handler->Detach(*this);
  if (!focused_) return;
  // The pointers are gathered first, so handlers aren't created while the set's buffs are being
  // iterated.
  std::vector<battle::Buff*> buffs;
  for (const auto& [id, buff] : focused_->GetBuffs()) buffs.push_back(const_cast<battle::Buff*>(&buff));
  for (battle::Buff* buff : buffs) CreateHandler(buff);
}

void StatusEffectView::Subscribe(battle::BuffSet* set) {
  addedHandler_ = decltype(addedHandler_)([this](battle::Buff* const& b) { CreateHandler(b); });
  removedHandler_ = decltype(removedHandler_)([this](const uint32_t& id) { OnBuffRemoved(id); });
  updatedHandler_ = decltype(updatedHandler_)([this](battle::Buff* const& b) { OnBuffUpdated(b); });
  set->BuffAdded.Add(addedHandler_);
  set->BuffRemoved.Add(removedHandler_);
  set->BuffUpdated.Add(updatedHandler_);
}

// Relies on focused_ and focusedId_ still describing the old character, so it has to run before
// either is overwritten.
void StatusEffectView::Unsubscribe() {
  if (!focused_) return;
  // The followed character may be gone with its buff set: only a set its owner still holds is touched.
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleObject* owner = context ? context->FindBuffOwner(focusedId_) : nullptr;
  if (!owner || owner->GetBuffSet() != focused_) return;
  focused_->BuffAdded.Remove(addedHandler_);
  focused_->BuffRemoved.Remove(removedHandler_);
  focused_->BuffUpdated.Remove(updatedHandler_);
}

void StatusEffectView::OnUpdate() {
  BaseView::OnUpdate();
  if (!tick_.empty()) {
    // Iterates over a copy, because a handler may add or remove entries in tick_. One removed
    // during the pass still runs in it.
    const auto hold = tick_;
    for (const auto& [id, handler] : hold) handler();
  }
  if (!battle::BattleManager::GetInstance()) return;
  const ecs::PackedId id = battle::BuffSet::GetFocusedId();
  battle::BuffSet* target = battle::BuffSet::GetFocusedSet();
  bool stale = false;
  // Going from id 5 to id 8 unsubscribes here, then subscribes and rebuilds in the next block. If
  // the focus disappears instead, that block is skipped and the Rebuild at the end runs with
  // focused_ null, which only detaches the handlers.
  if (focused_ && (!target || id != focusedId_)) {
    Unsubscribe();
    stale = true;
  }
  if (target && (!focused_ || id != focusedId_ || stale)) {
    Subscribe(target);
    focused_ = target;
    focusedId_ = id;
    Rebuild();
    return;
  }
  focused_ = target;
  focusedId_ = target ? id : ecs::PackedId();
  if (stale) Rebuild();
}

void StatusEffectView::OnDestroying() {
  // Comes before focused_ is cleared, since Unsubscribe returns at once when it is null.
  Unsubscribe();
  focused_ = nullptr;
  for (auto& [id, handler] : handlers_) handler->Detach(*this);
  handlers_.clear();
  BaseView::OnDestroying();
}

}  // namespace kestrel::ui
