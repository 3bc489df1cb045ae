#include "ui/framework/PanelSwitcher.h"

#include "config/ConfigTables.h"
#include "config/tables/item_tables.gen.h"
#include "core/Log.h"
#include "engine/Object.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

// ---- SwitchedPanel

void SwitchedPanel::Close(const PanelState&) { ++closes_; }

void SwitchedPanel::SetShown(bool shown) {
  shown_ = shown;
  ++(shown ? shows_ : hides_);
  if (object_) UIHelper::SetShownByScale(object_->transform(), shown);
}

void SwitchedPanel::Apply(const PanelState&) { ++applies_; }

// ---- PanelSwitcher

PanelSwitcher::PanelSwitcher(session::AssetHolder& assets, PanelStateSource* source,
                             const engine::Ref<engine::GameObject>& parent, std::function<void(const PanelState&)> callback,
                             PanelFactory factory)
    : assets_(assets),
      parent_(parent ? engine::RectTransform::Of(parent) : nullptr),
      callback_(std::move(callback)),
      factory_(std::move(factory)) {
  Listen(source);
}

void PanelSwitcher::Listen(PanelStateSource* source) {
  // The listener of a source this switcher followed before is dropped with a new token: a source that
  // outlives its turn (or went first) reaches nothing.
  self_ = std::make_shared<PanelSwitcher*>(this);
  if (!source) return;
  std::weak_ptr<PanelSwitcher*> self = self_;
  source->SetListener(
      [self](const PanelState& state) {
        if (auto s = self.lock()) (*s)->OnState(state);
      },
      [self] {
        if (auto s = self.lock()) (*s)->OnClose();
      });
}

void PanelSwitcher::Place(const engine::Ref<engine::GameObject>& object, const engine::Ref<engine::RectTransform>& parent) {
  engine::Ref<engine::Transform> t = object->transform();
  if (parent) t->SetParent(parent->transform(), false);
  t->SetLocalScale({1, 1, 1});
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalRotation(engine::Quaternion::identity());
}

void PanelSwitcher::Preload(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (preloaded_.count(name)) {
      Log::ErrorFormat("panel switcher: the panel {0} is preloaded twice", name);
      continue;
    }
    engine::Ref<engine::GameObject> prefab = assets_.Load<engine::GameObject>(kPanelFolder + name);
    if (!prefab) {
      Log::ErrorFormat("panel switcher: no panel prefab {0}", name);
      continue;
    }
    engine::Ref<engine::GameObject> object = engine::Object::Instantiate(prefab);
    Place(object, parent_);
    UIHelper::SetShownByScale(object->transform(), false);
    preloaded_[name] = object;
  }
}

void PanelSwitcher::OnState(const PanelState& state) {
  if (callback_) callback_(state);
  if (state.close) {
    if (current_) current_->Close(state);
    current_ = nullptr;
    return;
  }
  if (state.kind) Show(*state.kind);
  if (current_) current_->Apply(state);
}

void PanelSwitcher::OnClose() {
  if (current_) current_->Close(PanelState{});
  current_ = nullptr;
}

void PanelSwitcher::Show(int kind) {
  if (SwitchedPanel* panel = Find(kind)) {
    Switch(panel);
    return;
  }
  if (SwitchedPanel* panel = Create(kind)) Switch(panel);
}

SwitchedPanel* PanelSwitcher::Find(int kind) const {
  auto it = panels_.find(kind);
  return it == panels_.end() ? nullptr : it->second.get();
}

SwitchedPanel* PanelSwitcher::Create(int kind) {
  const config::ConfigTable30* table = config::ConfigTables::GetConfigTable30().get();
  const config::ConfigRow30* row = table ? table->GetRow(kind) : nullptr;
  if (!row) {
    // The kind comes from battle state: report it once and keep what is shown.
    if (reported_.insert(kind).second) Log::ErrorFormat("panel switcher: no panel row for kind {0}", kind);
    return nullptr;
  }
  const std::string& name = row->GetColumn4();
  engine::Ref<engine::GameObject> object;
  if (auto it = preloaded_.find(name); it != preloaded_.end()) {
    object = it->second;
    UIHelper::SetShownByScale(object->transform(), true);
  } else {
    engine::Ref<engine::GameObject> prefab = assets_.Load<engine::GameObject>(kPanelFolder + name);
    if (!prefab) {
      if (reported_.insert(kind).second) Log::ErrorFormat("panel switcher: no panel prefab {0} for kind {1}", name, kind);
      return nullptr;
    }
    object = engine::Object::Instantiate(prefab);
  }
  object->SetName(name);
  Place(object, parent_);
  std::unique_ptr<SwitchedPanel> panel;
  if (factory_)
    panel = factory_(kind, object);
  else if (kind == kDetailKind)
    panel = std::make_unique<DetailPanel>(object);
  else
    panel = std::make_unique<KindPanel>(object);
  if (!panel) {
    if (reported_.insert(kind).second) Log::ErrorFormat("panel switcher: no panel for kind {0}", kind);
    return nullptr;
  }
  panel->kind = kind;
  Log::InfoFormat("panel switcher: kind {0} shows the panel {1}", kind, name);
  SwitchedPanel* made = panel.get();
  panels_[kind] = std::move(panel);
  return made;
}

void PanelSwitcher::Switch(SwitchedPanel* panel) {
  if (current_) current_->SetShown(false);
  current_ = panel;
  if (current_) current_->SetShown(true);
}

engine::Ref<engine::GameObject> PanelSwitcher::preloaded(const std::string& name) const {
  auto it = preloaded_.find(name);
  return it == preloaded_.end() ? nullptr : it->second;
}

void PanelSwitcher::Close(const PanelState& state) {
  if (current_) current_->Close(state);
}
void PanelSwitcher::SetOn(bool on) {
  if (current_) current_->SetOn(on);
}
void PanelSwitcher::SetSize(float size) {
  if (current_) current_->SetSize(size);
}
void PanelSwitcher::Redraw() {
  if (current_) current_->Redraw();
}
void PanelSwitcher::Reset() {
  if (current_) current_->Reset();
}

}  // namespace kestrel::ui
