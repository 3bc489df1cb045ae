/*
 * Clones one button per option from a template, then turns the source's answers into visible
 * states frame by frame. Init has to run first: it finds the containers, makes the copies and
 * attaches the click handlers. After that, Tick picks between the row and the single button and
 * pushes the current states into them. A click goes straight to the source and changes no look
 * here; the new look appears when a later Tick reads the source again.
 */
#include "ui/battle/OptionLetterPanel.h"

#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kYellow{1, 0.9215686f, 0.01568627f, 1};
constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};

void SetContainerShown(const engine::Ref<engine::Transform>& container, bool shown) {
  if (container) container->gameObject()->SetActive(shown);
}

void AddColour(UiStateGroup& group, const engine::Ref<engine::GameObject>& go) {
  if (engine::Ref<engine::Image> image = go->GetComponent<engine::Image>()) {
    group.Add(std::make_shared<UiStateColor>(image, kWhite, kYellow, kGrey));
  }
}

// The normal and selected states share the text `on`; only the unavailable state swaps to `off`. A
// copy without a label child gets no text state.
void AddText(UiStateGroup& group, const engine::Ref<engine::GameObject>& go, const std::string& on,
             const std::string& off) {
  auto label = TransformFinder::FindChildComponent<engine::Text>(go->transform(), OptionLetterPanel::kLabelName);
  if (label) group.Add(std::make_shared<UiStateText>(label, on, on, off));
}

void OnClick(const engine::Ref<engine::GameObject>& go, std::function<void()> f) {
  PointerEventListener::Get(go)->AddClickHandler([f = std::move(f)](engine::PointerEventData&) { f(); });
}

}  // namespace

void OptionLetterRow::SetShown(bool shown) {
  shown_ = shown;
  SetContainerShown(container, shown);
}

void OptionLetterRow::UpdateStates(const std::vector<OptionLetterRef>& options, const OptionLetterRef& chosen) {
  // This runs every frame, so the flag keeps options added after Init from logging each time. The
  // loop's second bound then keeps the index inside `buttons`.
  if (options.size() > buttons.size() && !complainedAboutGrowth_) {
    complainedAboutGrowth_ = true;
    Log::ErrorFormat("option letters: {0} options, {1} buttons built", options.size(), buttons.size());
  }
  for (size_t i = 0; i < options.size() && i < buttons.size(); ++i) {
    const OptionLetterRef& option = options[i];
    // Availability is tested first, so a chosen option that becomes unavailable turns grey, not
    // yellow. The match with `chosen` compares pointers, so the source has to hand out the same
    // object for the same option on every call.
    const int state = !option || !option->IsAvailable() ? UiStateGroup::Unavailable
                      : option == chosen              ? UiStateGroup::Selected
                                                      : UiStateGroup::Normal;
    buttons[i]->SetState(state);
  }
}

void OptionSingleButton::SetShown(bool shown) {
  shown_ = shown;
  SetContainerShown(container, shown);
}

void OptionSingleButton::UpdateState(IOptionLetterSource& source) {
  if (!button) return;
  if (source.IsBlocked()) {
    button->SetState(UiStateGroup::Unavailable);
    return;
  }
  const OptionLetterRef fixed = source.GetFixed();
  // Without the null test, having neither a fixed nor a chosen option would compare equal and show
  // the button as selected.
  button->SetState(fixed && fixed == source.GetChosen() ? UiStateGroup::Selected : UiStateGroup::Normal);
}

engine::Ref<engine::GameObject> OptionLetterPanel::Copy(const engine::Ref<engine::Transform>& under, float x) const {
  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(template_, under, false);
  copy->SetActive(true);
  copy->transform()->SetLocalPosition({x, 0, 0});
  return copy;
}

void OptionLetterPanel::Init(const engine::Ref<engine::Transform>& root) {
  root_ = root;
  if (!root_) return;
  engine::Ref<engine::Transform> found = TransformFinder::FindChild(root_, kTemplateName);
  template_ = found ? found->gameObject() : nullptr;
  row_.container = root_->Find(kRowPath);
  single_.container = root_->Find(kSinglePath);
  // Leaving here keeps `buttons` empty and the single button null, which the state updates in Tick
  // tolerate.
  if (!template_) {
    Log::Error("option letters: the panel has no option template");
    return;
  }
  const std::vector<OptionLetterRef> options = source_ ? source_->GetOptions() : std::vector<OptionLetterRef>();
  const size_t n = options.size();
  for (size_t i = 0; row_.container && i < n; ++i) {
    const OptionLetterRef option = options[i];
    // Centres the row on x = 0: three options get the factors -1, 0 and 1, so -250, 0 and 250; two
    // get -125 and 125.
    const float x = ((1.0f - static_cast<float>(n)) * 0.5f + static_cast<float>(i)) * kSpacing;
    engine::Ref<engine::GameObject> copy = Copy(row_.container, x);
    auto group = std::make_unique<UiStateGroup>(copy->transform().get());
    const int64_t number = option ? option->GetNumber() : 0;
    const std::string letter(1, LetterOf(number));
    AddText(*group, copy, letter + " " + (source_ ? source_->GetCaption(number) : std::string()), letter);
    AddColour(*group, copy);
    group->Add(std::make_shared<UiStateFade>(copy->transform().get(), UiStateFade::kFadeIn, UiStateFade::kFadeOut));
    // The handler keeps the option from build time alive and selects that one, whatever stands at
    // its index later. It also holds a raw `this`, so the panel must stay at its address while the
    // copies can be clicked.
    OnClick(copy, [this, option] {
      if (source_) source_->Select(option);
    });
    row_.buttons.push_back(std::move(group));
  }
  if (single_.container) {
    engine::Ref<engine::GameObject> copy = Copy(single_.container, 0);
    single_.button = std::make_unique<UiStateGroup>(copy->transform().get());
    AddColour(*single_.button, copy);
    AddText(*single_.button, copy, kSingleText, kSingleBlockedText);
    OnClick(copy, [this] {
      // Without a fixed option the button selects nothing.
      if (OptionLetterRef fixed = source_ ? source_->GetFixed() : nullptr) source_->Select(fixed);
    });
  }
  // Both flags are already false, but the calls bring the scene objects in line with them; Tick
  // later touches a container only when its flag differs.
  row_.SetShown(false);
  single_.SetShown(false);
  template_->SetActive(false);
}

void OptionLetterPanel::Show() {
  shown_ = true;
  if (root_) root_->gameObject()->SetActive(true);
}

void OptionLetterPanel::Hide() {
  shown_ = false;
  if (root_) root_->gameObject()->SetActive(false);
}

void OptionLetterPanel::Tick() {
  if (!source_) return;
  if (!source_->IsOpen()) {
    if (shown_) Hide();
    return;
  }
  if (!shown_) Show();
  // Hide leaves the row and single flags as they were, so a choice that reopens in the other mode
  // is switched over here.
  if (source_->IsSingleMode()) {
    if (row_.IsShown()) row_.SetShown(false);
    if (!single_.IsShown()) single_.SetShown(true);
    single_.UpdateState(*source_);
  } else {
    if (!row_.IsShown()) row_.SetShown(true);
    if (single_.IsShown()) single_.SetShown(false);
    row_.UpdateStates(source_->GetOptions(), source_->GetChosen());
  }
}

}  // namespace kestrel::ui
