/*
 * Builds one map panel while binding controls, keeps it in the list from which OnInit picks the
 * current map, and passes frame time on to that map. Binding has to run before OnInit, which
 * otherwise finds an empty list and leaves no current map. The view owns the panel; the list, the
 * current map pointer and the focus callback only borrow it. Message arguments are untyped, so two
 * local helpers turn them into numbers first.
 */
#include "ui/battle/map/BattleMapView.h"

#include <cstdint>

#include "core/Log.h"
#include "engine/Time.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {
/// A player index sent as any whole number type; none for other values or out of range.
std::optional<uint8_t> PlayerIndex(const std::any& value) {
  int64_t v = -1;
  if (const auto* b = std::any_cast<uint8_t>(&value)) v = *b;
  else if (const auto* i = std::any_cast<int>(&value)) v = *i;
  else if (const auto* l = std::any_cast<int64_t>(&value)) v = *l;
  else if (const auto* d = std::any_cast<double>(&value)) v = static_cast<int64_t>(*d);
  // Checked before narrowing, so 256 is refused instead of wrapping to player 0. An unsupported
  // type keeps the initial -1 and fails here too.
  if (v < 0 || v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

std::optional<int> Code(const std::any& value) {
  if (const auto* i = std::any_cast<int>(&value)) return *i;
  if (const auto* l = std::any_cast<int64_t>(&value)) return static_cast<int>(*l);
  if (const auto* d = std::any_cast<double>(&value)) return static_cast<int>(*d);
  return std::nullopt;
}
}  // namespace

BattleMapView::BattleMapView() { SetName(kPrefabName); }

void BattleMapView::OnBindControls() {
  const engine::Ref<engine::Transform> root = gameObject()->transform();
  engine::Ref<engine::Transform> frame = BindChild(root, kFramePath);
  engine::Ref<engine::Transform> map = BindChild(frame, kMapRectPath);
  engine::Ref<engine::Transform> dock = BindChild(root, kDockPath);
  panel_ = std::make_unique<BattleMapPanel>(engine::RectTransform::Of(map->gameObject()),
                                            engine::RectTransform::Of(dock->gameObject()));
  BattleMapPanel* panel = panel_.get();
  // Captures the raw panel pointer, so the callback is valid only while panel_ holds this panel.
  focusPlayer_ = [panel](uint8_t index) { panel->FollowPlayer(index); };
  maps_.push_back(panel);
}

void BattleMapView::OnInit() {
  currentMap_ = maps_.empty() ? nullptr : maps_.front();
  if (currentMap_) currentMap_->Open();
}

void BattleMapView::OnUpdate() {
  BaseView::OnUpdate();
  if (currentMap_) currentMap_->Update(engine::Time::deltaTime());
}

void BattleMapView::OnMessage(BaseView*, const ViewArgs& args) {
  if (args.empty()) {
    Log::Error("battle map view: a message without its code");
    return;
  }
  const std::optional<int> code = Code(args[0]);
  // An empty optional never equals 0, so a code of an unsupported type is dropped here without a
  // log.
  if (code != kFocusPlayerCode) return;
  if (args.size() < 2) {
    Log::Error("battle map view: a focus message without its player");
    return;
  }
  const std::optional<uint8_t> index = PlayerIndex(args[1]);
  if (!index) {
    Log::Error("battle map view: a focus message whose player is not an index");
    return;
  }
  if (focusPlayer_) focusPlayer_(*index);
}

}  // namespace kestrel::ui
