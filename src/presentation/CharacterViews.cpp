#include "presentation/CharacterViews.h"

#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "config/tables/character_tables.gen.h"
#include "engine/LODGroup.h"

namespace kestrel::presentation {

namespace {
engine::Vector3 ViewPointOf(character::Character* c) { return c ? c->GetViewPoint() : engine::Vector3(); }
}  // namespace

engine::Vector3 CharacterViewBase::GetMarkerPoint() { return ViewPointOf(character_); }
engine::Vector3 CharacterViewBase::GetEyePosition() { return ViewPointOf(character_); }
engine::Quaternion CharacterViewBase::GetEyeRotation() {
  return character_ ? character_->GetAimRotationValue() : engine::Quaternion::identity();
}
engine::Vector3 CharacterViewBase::GetFocusPoint() { return ViewPointOf(character_); }
engine::Vector3 CharacterViewBase::GetAuxPoint() { return ViewPointOf(character_); }

void InstallCharacterViews() {
  character::Character::SetViewMaker([](character::Character& c, bool first) -> engine::Ref<engine::Component> {
    std::string name = first ? "FirstView" : "SecondView";
    if (const battle::CharacterSpawnInfo* spawn = c.GetSpawnInfo()) name += " " + spawn->GetDisplayName();
    if (const config::CharacterRow* row = c.GetCharacterRow()) name += " (" + row->GetName() + ")";
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
    // The body's three detail levels, which the appearance parts fill.
    object->AddComponent<engine::LODGroup>()->SetLODCount(3);
    if (first) {
      auto view = object->AddComponent<FirstCharacterView>();
      object->SetActive(false);
      return view;
    }
    return object->AddComponent<SecondCharacterView>();
  });
}

}  // namespace kestrel::presentation
