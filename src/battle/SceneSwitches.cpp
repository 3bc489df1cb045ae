/*
 * Switches scene objects by name or by variant id. SceneObjectSwitch fills its name map in Start,
 * so SetActive finds nothing before that. VariantSwitcher builds its id table on first use; Select
 * records the chosen id, and Update reads that variant's level into the animator each frame.
 * Bodies and the animator are looked up lazily and kept until RemapReferences drops them.
 */
#include "battle/SceneSwitches.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "battle/context/VariantRule.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"

namespace kestrel::battle {

// Defined here because the cast needs the complete IVariantRule type, which the header only
// declares.
IVariantRule* IVariantBody::GetRule() { return dynamic_cast<IVariantRule*>(this); }

namespace {
IVariantBody* BodyUnder(const engine::Ref<engine::GameObject>& object) {
  if (!object) return nullptr;
  for (const engine::Ref<engine::Component>& c : object->GetComponentsInChildren<engine::Component>(true)) {
    if (auto* source = dynamic_cast<IVariantBodySource*>(c.get())) {
      // A source that gives no body is passed over and the search goes on.
      if (IVariantBody* body = source->GetVariantBody()) return body;
    }
  }
  return nullptr;
}
}  // namespace

void SceneObjectSwitch::Start() {
  children_.clear();
  engine::Ref<engine::Transform> root = gameObject() ? gameObject()->transform() : nullptr;
  if (!root) return;
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Ref<engine::Transform> child = root->GetChild(i);
    engine::Ref<engine::GameObject> object = child ? child->gameObject() : nullptr;
    if (!object) continue;
    // A repeated name keeps its first object in the map, but the later child still gets its
    // trigger handler below.
    children_.emplace(object->name(), object);
    engine::Ref<engine::Collider> collider = object->GetComponent<engine::Collider>();
    if (collider && collider->isTrigger() && !object->GetComponent<SwitchTriggerHandler>()) {
      object->AddComponent<SwitchTriggerHandler>();
    }
  }
}

void SceneObjectSwitch::SetActive(const std::string& name, bool active) {
  auto it = children_.find(name);
  if (it != children_.end() && it->second) it->second->SetActive(active);
}

VariantSwitcher::VariantSwitcher() : parameterHash_(engine::Animator::StringToHash(kLevelParameter)) {}

const std::map<uint32_t, VariantEntry>& VariantSwitcher::GetVariantTable() {
  if (!tableBuilt_) {
    for (VariantEntry& entry : Entries) {
      if (!entry.Body) entry.Body = BodyUnder(entry.Object);
    }
    // Filled locally first: a repeated id throws before table_ and tableBuilt_ change, so the next
    // call tries again. The table holds copies, so later edits to Entries do not reach it.
    std::map<uint32_t, VariantEntry> table;
    for (const VariantEntry& entry : Entries) {
      if (!table.emplace(entry.Id, entry).second) {
        throw std::invalid_argument("VariantSwitcher: variant id " + std::to_string(entry.Id) + " is listed twice");
      }
    }
    table_ = std::move(table);
    tableBuilt_ = true;
  }
  return table_;
}

void VariantSwitcher::Select(uint32_t id) {
  const auto& table = GetVariantTable();
  auto it = table.find(id);
  if (it == table.end()) return;
  // The lookup comes first so that an unknown id leaves the shown variant alone. The chosen entry
  // is switched off here too, then on again below.
  for (const VariantEntry& entry : Entries) {
    if (entry.Body) entry.Body->SetEnabled(false);
    if (entry.Object) entry.Object->SetActive(false);
  }
  selectedId_ = id;
  const VariantEntry& selected = it->second;
  if (Anchor && selected.Body) Anchor->SetPositionAndRotation(selected.Body->GetAnchorPosition(), selected.Body->GetAnchorRotation());
  if (selected.Body) selected.Body->SetEnabled(true);
  if (selected.Object) selected.Object->SetActive(true);
  hasSelection_ = true;
}

IVariantBody* VariantSwitcher::GetSelectedVariant() {
  // selectedId_ starts at 1, so hasSelection_ is what tells a real choice from the default.
  if (!selectedBody_ && hasSelection_) {
    const auto& table = GetVariantTable();
    auto it = table.find(selectedId_);
    if (it != table.end()) selectedBody_ = it->second.Body;
  }
  return selectedBody_;
}

engine::Ref<engine::Animator> VariantSwitcher::GetAnimator() {
  if (!animator_ && GetSelectedVariant() && gameObject()) animator_ = gameObject()->GetComponentInChildren<engine::Animator>();
  return animator_;
}

void VariantSwitcher::MarkInactiveVariants() {
  // Called for its side effect: it fills in the missing bodies that the loop tests.
  GetVariantTable();
  for (const VariantEntry& entry : Entries) {
    if (entry.Body && !entry.Body->IsEnabled()) entry.Body->MarkInactive();
  }
}

void VariantSwitcher::RequestUnfinished() {
  GetVariantTable();
  for (const VariantEntry& entry : Entries) {
    if (entry.Body && !entry.Body->IsDone()) entry.Body->RequestStart();
  }
}

void VariantSwitcher::RemapReferences(const engine::CloneMap& map) {
  for (VariantEntry& entry : Entries) {
    const engine::Ref<engine::GameObject> object = map.Remap(entry.Object);
    // The raw body pointer belongs to the old object, so it goes only when the object was really
    // replaced.
    if (object.get() != entry.Object.get()) entry.Body = nullptr;
    entry.Object = object;
  }
  Anchor = map.Remap(Anchor);
  // The copied table and pointers may still lead to the source's tree; the selected id stays, so
  // the same variant is found again.
  table_.clear();
  tableBuilt_ = false;
  selectedBody_ = nullptr;
  animator_ = nullptr;
}

void VariantSwitcher::Update() {
  IVariantBody* body = GetSelectedVariant();
  engine::Ref<engine::Animator> animator = body ? GetAnimator() : nullptr;
  if (!body || !animator) return;
  // Level 0 gives 1.0, level 25 gives 0.75 and level 100 gives about 0.
  animator->SetFloat(parameterHash_, 1.0f + body->GetLevel() * -0.01f);
}

}  // namespace kestrel::battle
