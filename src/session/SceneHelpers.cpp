#include "session/SceneHelpers.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/ui/Slider.h"

namespace kestrel::session {

void PlayAnimatorState(const engine::Ref<engine::GameObject>& object, const std::string& state) {
  if (!object) return;
  if (engine::Ref<engine::Animator> animator = object->GetComponent<engine::Animator>()) animator->Play(state);
}

void SetSliderValue(const engine::Ref<engine::GameObject>& object, float value) {
  if (!object) return;
  if (engine::Ref<engine::Slider> slider = object->GetComponent<engine::Slider>()) slider->SetValue(value);
}

}  // namespace kestrel::session
