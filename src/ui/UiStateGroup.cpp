/*
 * Keeps one integer state for a list entry or tab and pushes it to the elements that show it.
 * Changes enter through SetState, which calls Apply on the elements; one that joins later gets the
 * current state from Add. The colour, sprite and text elements switch at once between three stored
 * values, while the fade starts a tween that runs on after Apply returns.
 */
#include "ui/UiStateGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Tween.h"

namespace kestrel::ui {

UiStateGroup::UiStateGroup(engine::Ref<PointerEventListener> listener) : listener_(listener) {}

// A component that is not alive leaves the listener empty; adding elements and changing state
// still work, as neither touches it.
UiStateGroup::UiStateGroup(const engine::Component* component)
    : UiStateGroup(engine::IsAlive(component) ? PointerEventListener::Get(component->gameObject())
                                              : engine::Ref<PointerEventListener>()) {}

void UiStateGroup::Add(std::shared_ptr<IUiStateElement> element) {
  if (!element) return;
  elements_.push_back(element);
  element->Apply(state_);
}

// Elements match by pointer and Add accepts duplicates, so one added twice needs two calls to
// leave.
bool UiStateGroup::Remove(const std::shared_ptr<IUiStateElement>& element) {
  auto it = std::find(elements_.begin(), elements_.end(), element);
  if (it == elements_.end()) return false;
  elements_.erase(it);
  return true;
}

void UiStateGroup::SetState(int state) {
  // Repeating the current state does nothing, so a running fade is not restarted.
  if (state == state_) return;
  // Stored before the loop: an element added from inside an Apply is not in the copy and gets the
  // new state through Add.
  state_ = state;
  auto copy = elements_;  // an element may change the group while applied
  for (auto& e : copy) e->Apply(state);
}

UiStateColor::UiStateColor(engine::Ref<engine::Graphic> target, std::optional<engine::Color> normal,
                           std::optional<engine::Color> selected, std::optional<engine::Color> unavailable)
    : normal_(normal.value_or(engine::Color::white())),
      selected_(selected.value_or(engine::Color::white())),
      unavailable_(unavailable.value_or(engine::Color::white())),
      target_(target) {}

void UiStateColor::Apply(int state) {
  // Other numbers keep the last colour, though the group stores them: state 3 changes nothing
  // here, yet fades a canvas group in.
  if (state < 0 || state > 2) return;
  target_->SetColor(state == 0 ? unavailable_ : state == 1 ? normal_ : selected_);
}

UiStateSprite::UiStateSprite(engine::Ref<engine::Image> target, engine::Ref<engine::Sprite> normal,
                             engine::Ref<engine::Sprite> selected, engine::Ref<engine::Sprite> unavailable)
    : normal_(normal), selected_(selected), unavailable_(unavailable), target_(target) {}

void UiStateSprite::Apply(int state) {
  if (state < 0 || state > 2) return;
  target_->SetSprite(state == 0 ? unavailable_ : state == 1 ? normal_ : selected_);
}

UiStateText::UiStateText(engine::Ref<engine::Text> target, std::string normal, std::string selected,
                         std::string unavailable)
    : unavailable_(std::move(unavailable)), normal_(std::move(normal)), selected_(std::move(selected)), target_(target) {}

void UiStateText::Apply(int state) {
  if (state < 0 || state > 2) return;
  target_->SetText(state == 0 ? unavailable_ : state == 1 ? normal_ : selected_);
}

namespace {
engine::Ref<engine::CanvasGroup> GroupOf(const engine::Component* c) {
  if (!engine::IsAlive(c)) return nullptr;
  engine::Ref<engine::CanvasGroup> g = c->GetComponent<engine::CanvasGroup>();
  return g ? g : c->gameObject()->AddComponent<engine::CanvasGroup>();
}
}  // namespace

UiStateFade::UiStateFade(const engine::Component* component, float fadeIn, float fadeOut)
    : UiStateFade(GroupOf(component), fadeIn, fadeOut) {}

UiStateFade::UiStateFade(engine::Ref<engine::CanvasGroup> group, float fadeIn, float fadeOut)
    : group_(group), fadeIn_(fadeIn), fadeOut_(fadeOut) {}

UiStateFade::~UiStateFade() {
  // Running fades write through this element's group handle; stop them with it.
  engine::Tween::Kill(this);
}

void UiStateFade::Apply(int state) {
  engine::CanvasGroup* g = group_.get();
  // The new fade replaces any running one, whichever target it was filed under.
  engine::Tween::Kill(g);
  engine::Tween::Kill(this);
  if (!g) throw engine::MissingReferenceError("the faded canvas group has been destroyed");
  engine::Ref<engine::CanvasGroup> group = group_;
  float end = state != 0 ? 1.0f : 0.0f;
  // The start is read from the group, so a fade-out cut off at alpha 0.4 turns back from 0.4. The
  // lambdas hold their own handle and test it on each call, as the group may be destroyed
  // meanwhile.
  engine::TweenPtr t = engine::Tween::To([group] { return group ? group->alpha() : 0.0f; },
                                         [group](float a) {
                                           if (group) group->SetAlpha(a);
                                         },
                                         end, state != 0 ? fadeIn_ : fadeOut_);
  // Filing the tween under this element lets the next Apply and the destructor find and stop it.
  t->SetLink(group)->SetTarget(this);
}

}  // namespace kestrel::ui
