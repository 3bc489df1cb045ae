/*
 * Drives a graphic's alpha from a buff, and picks one of two objects by the local player's side.
 * An overlay ticks once when attached and then through a handler registered with the status view;
 * detaching removes that handler and records the last values by row id. The suppress source and
 * the recorded values are statics shared by the overlays of the process.
 */
#include "ui/battle/BuffOverlay.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"
#include "battle/buffs/BuffSet.h"
#include "config/tables/TableRules.h"
#include "config/tables/buff_tables.gen.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::ui {

namespace {

// Allocated once and not freed, so the function stays usable while other statics are destroyed at
// exit.
std::function<bool()>& SuppressSource() {
  static auto* source = new std::function<bool()>();
  return *source;
}

std::map<int, BuffOverlay::Shown>& LastShownByRow() {
  static auto* shown = new std::map<int, BuffOverlay::Shown>();
  return *shown;
}

}  // namespace

const std::map<int, BuffOverlay::Shown>& BuffOverlay::LastShown() { return LastShownByRow(); }

int& SuppressedTickCount() {
  static int ticks = 0;
  return ticks;
}

int BuffOverlay::SuppressedTicks() { return SuppressedTickCount(); }

void BuffOverlay::SetSuppressSource(std::function<bool()> source) { SuppressSource() = std::move(source); }

void SideSwitch::Register() {
  engine::ComponentRegistry::Register<SideSwitch>("SideSwitch");
  auto object = [](engine::Ref<engine::GameObject> SideSwitch::*member) {
    return [member](SideSwitch& s, const engine::FieldValue& v) {
      std::string path;
      if (!v.Get(path)) return false;
      engine::Ref<SideSwitch> self(&s);
      // The path is resolved after the build, since it may lead to an object that does not exist
      // yet while fields are read. The component may be gone by then, hence the test of `self`.
      engine::SerializedFields::AfterBuild([self, member, path] {
        if (!self) return;
        engine::Transform* t = engine::SerializedFields::ResolvePath(*self, path);
        (*self).*member = t ? t->gameObject() : nullptr;
      });
      return true;
    };
  };
  engine::SerializedFields::Of<SideSwitch>("SideSwitch")
      .Custom("first", object(&SideSwitch::first))
      .Custom("second", object(&SideSwitch::second));
}

void BuffOverlay::Register() {
  StatusEffectView::RegisterHandler(
      kClassName, [](battle::Buff* buff, const config::ConfigRow14* row, engine::Ref<engine::GameObject> widget) {
        return std::make_unique<BuffOverlay>(buff, row, std::move(widget));
      });
}

BuffOverlay::BuffOverlay(battle::Buff* buff, const config::ConfigRow14* row, engine::Ref<engine::GameObject> widget)
    : StatusEffectHandler(buff, row, std::move(widget)),
      graphic_(widget_ ? widget_->GetComponent<engine::Graphic>() : nullptr) {}

void BuffOverlay::Attach(StatusEffectView& view) {
  StatusEffectHandler::Attach(view);
  // Sets the alpha now, so the widget does not keep its previous one until the view's next tick.
  Tick();
  // The view keeps one handler per buff id, so the id names this overlay's tick; kept for a detach after the buff.
  tickId_ = buff_ ? static_cast<int>(buff_->GetId()) : 0;
  view.AddTickHandler(tickId_, [this] { Tick(); });
}

void BuffOverlay::Detach(StatusEffectView& view) {
  view.RemoveTickHandler(tickId_);
  // When several overlays share a row, the last one detached is the one recorded.
  if (row_ && graphic_) LastShownByRow()[row_->GetColumn0()] = shown_;
  StatusEffectHandler::Detach(view);
  // The widget has been handed back by now; with the graphic cleared, a late Tick() returns at
  // once.
  graphic_ = nullptr;
}

bool BuffOverlay::IsSuppressed() const {
  // The source is tested before the call because calling an empty std::function throws.
  return row_ && row_->GetColumn5() > 0 && SuppressSource() && SuppressSource()();
}

void BuffOverlay::Tick() {
  if (!graphic_) return;
  engine::Color c = graphic_->color();
  if (buff_ && row_) {
    battle::BattleManager* manager = battle::BattleManager::GetInstance();
    battle::BattleSession* session = manager ? manager->GetSession() : nullptr;
    // Without a session the buff's start time stands in for the current time.
    const float now = session ? session->GetNow() : buff_->GetStartTime();
    shown_.progress = std::max(0.0f, config::BuffProgress(*row_, now, buff_->GetStartTime(), buff_->GetEndTime()));
    shown_.value = config::ShownBuffValue(*row_, buff_->GetCurrentValue());
  } else if (buff_) {
    // Without a row there is no fade-in and the cap is 1: a value of 2.5 shows as 1, a value of
    // 0.4 as 0.4.
    shown_ = {std::min(buff_->GetCurrentValue(), 1.0f), 1.0f};
  }
  float alpha = 0;
  // The fade-in scales the capped value, so the cap holds throughout.
  if (buff_ && IsSuppressed()) ++SuppressedTickCount();
  else if (buff_) alpha = shown_.progress * shown_.value;
  // Progress 0.5 and value 0.6 give an alpha of 0.3; the graphic's other colour channels are kept.
  c.a = alpha;
  graphic_->SetColor(c);
}

int SideResolver::GetLocalSide() {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetSide() : 0;
}

int SideResolver::ResolveSide(const net::LobbyRecord111& record) {
  const int local = GetLocalSide();
  // With local side 2, fields 3 and 1 give side 2, and fields 1 and 3 give side 1. A tie goes to
  // the local side.
  return record.GetField0() >= record.GetField1() ? local : OtherSide(local);
}

void SideSwitch::SetFirst(bool flag) {
  if (first) first->SetActive(flag);
  if (second) second->SetActive(!flag);
}

}  // namespace kestrel::ui
