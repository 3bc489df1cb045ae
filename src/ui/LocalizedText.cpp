/*
 * Shows language texts on labels, brings the languages up, and counts entity timers down on
 * screen. The text setters store an id with its arguments and hand over to Display, which formats
 * the text and writes the label. A language switch arrives through the refresh queue instead,
 * whose Refresh looks the stored id up again. Display does nothing before Awake, so values set
 * earlier wait in the fields until OnEnable queues a refresh. The countdown systems build on this:
 * one lowers the seconds, the next passes them to CountdownTextView, which calls the same setters.
 */
#include "ui/LocalizedText.h"

#include <exception>
#include <utility>

#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/Time.h"

namespace kestrel::ui {

void LocalizedText::Awake() {
  label_ = GetComponent<engine::Text>();
  // Saved while the label still has its own colour: SetColor has no effect until label_ is set, so
  // RestoreColor can bring this one back.
  if (label_) originalColor_ = label_->color();
  registration_ = LanguageManager::GetInstance().RegisterText(this);
  initialized_ = true;
}

void LocalizedText::OnEnable() {
  isActive_ = true;
  // Catches up on a switch that happened while disabled.
  TextRefreshQueue::GetInstance().Add(engine::Ref<LocalizedText>(this));
}

void LocalizedText::OnDisable() { isActive_ = false; }

void LocalizedText::OnDestroy() {
  label_ = nullptr;
  args_.clear();
  argIds_.clear();
  // Awake sets initialized_ right after registering, so without it there is no registration to
  // give back.
  if (initialized_) LanguageManager::GetInstance().UnregisterText(registration_);
  shownLanguage_.reset();
}

void LocalizedText::SetTextId(int id) {
  if (id == textId_) return;
  textId_ = id;
  Display(LanguageManager::GetInstance().GetText(id));
}

void LocalizedText::SetArgs(std::vector<engine::FormatArg> args) {
  args_ = std::move(args);
  Display(LanguageManager::GetInstance().GetText(textId_));
}

void LocalizedText::SetArgIds(const std::vector<int>& ids) {
  args_.clear();
  // Finished texts go into args_, which Display prefers over argIds_; that is why they stay in the
  // language of this call.
  for (int id : ids) args_.emplace_back(LanguageManagerExt::GetText(id));
  Display(LanguageManager::GetInstance().GetText(textId_));
}

void LocalizedText::SetTextIdWithArgs(int id, std::vector<engine::FormatArg> args) {
  textId_ = id;
  argIds_.clear();
  args_ = std::move(args);
  Display(LanguageManager::GetInstance().GetText(id));
}

void LocalizedText::SetTextIdWithArgIds(int id, std::vector<int> ids) {
  textId_ = id;
  args_.clear();
  argIds_ = std::move(ids);
  Display(LanguageManager::GetInstance().GetText(id));
}

void LocalizedText::Display(const std::string& text) {
  if (!initialized_) return;
  engine::Text* label = label_.get();
  try {
    std::string shown;
    // Literal arguments win: argIds_ is used only while args_ is empty, and with both empty the
    // text is shown unformatted.
    if (!args_.empty()) {
      shown = engine::FormatArgs(text, args_.data(), args_.size());
    } else if (!argIds_.empty()) {
      std::vector<engine::FormatArg> texts;
      texts.reserve(argIds_.size());
      for (int id : argIds_) texts.emplace_back(LanguageManagerExt::GetText(id));
      shown = engine::FormatArgs(text, texts.data(), texts.size());
    } else {
      shown = text;
    }
    if (label) label->SetText(std::move(shown));
  } catch (const std::exception& e) {
    Log::Error("LocalizedText on " + gameObject()->name() + ": cannot show text " + std::to_string(textId_) + ": " +
               e.what());
  }
  // Also recorded when formatting threw, so Refresh does not retry the same text, and log again,
  // until the language changes.
  shownLanguage_ = LanguageManager::GetInstance().GetCurrentLanguage();
  if (replaceMarker && label) {
    std::string s = label->text();
    // The search resumes behind each replacement. In A\nB the two-character marker is found at 1,
    // one line break takes its place, and the next search starts at 2.
    for (size_t at = s.find(kMarker); at != std::string::npos; at = s.find(kMarker, at + kMarkerReplacement.size())) {
      s.replace(at, kMarker.size(), kMarkerReplacement);
    }
    label->SetText(std::move(s));
  }
}

void LocalizedText::SetColor(engine::Color color) {
  if (label_) label_->SetColor(color);
}

void LocalizedText::RestoreColor() {
  if (label_) label_->SetColor(originalColor_);
}

void LocalizedText::Refresh() {
  if (!isActive_) return;
  auto& manager = LanguageManager::GetInstance();
  // shownLanguage_ starts unset, so a component that has not displayed yet passes this test once a
  // language is current.
  if (shownLanguage_ == manager.GetCurrentLanguage()) return;
  Display(manager.GetText(textId_));
}

void LocalizationLoader::Start() {
  auto& manager = LanguageManager::GetInstance();
  loaders_.push_back(&manager);
  engine::Ref<LocalizationLoader> self(this);
  manager.Reset();
  // The callback holds a reference rather than `this` and checks it when called, because the
  // manager may become ready after the loader is gone.
  manager.AddReadyCallback([self] {
    if (LocalizationLoader* loader = self.get()) loader->languagesReady.Invoke();
  });
  TextRefreshQueue::GetInstance().Start();
  StartCoroutine(RunLoaders());
}

engine::Routine LocalizationLoader::RunLoaders() {
  // Iterates over a copy because the routine can be suspended at a yield while OnDestroy clears
  // loaders_, which would invalidate the loop's iterators.
  std::vector<IModule*> loaders = loaders_;
  for (IModule* m : loaders) {
    engine::EnumeratorPtr init = m->Init();
    // A module that returns no enumerator has nothing to wait for, and the loop goes straight on.
    if (init) co_yield init;
  }
}

void LocalizationLoader::OnDestroy() {
  loaders_.clear();
  LanguageManager::GetInstance().Unload();
  TextRefreshQueue::GetInstance().Clear();
}

void RegisterLanguageComponents() {
  engine::ComponentRegistry::Register<LocalizationLoader>("LocalizationLoader");
  engine::ComponentRegistry::Register<LanguageHighlight>("LanguageHighlight");
  engine::SerializedFields::Of<LanguageHighlight>("LanguageHighlight")
      .Field("languageName", &LanguageHighlight::languageName)
      .Field("firstColor", &LanguageHighlight::firstColor)
      .Field("secondColor", &LanguageHighlight::secondColor);
}

void RemainingTimeSystem::ExecuteWith(ecs::EntityId, ecs::RemainingTime& left) {
  // The last step may pass zero: 0.01 left minus a 0.016 frame gives -0.006, which then stays.
  // Readers must therefore test for zero or below, not for equality.
  if (left.seconds > 0) left.seconds -= engine::Time::unscaledDeltaTime();
}

void RegisterCountdownSystems() {
  // Once the set of system types is fixed, the call leaves it unchanged.
  if (ecs::EntitySystemTypes::Fixed()) return;
  ecs::EntitySystemTypes::Register<RemainingTimeSystem>().Before<CountdownTextSystem>();
  ecs::EntitySystemTypes::Register<CountdownTextSystem>();
}

const ecs::ComponentBitSet& CountdownTextView::GetMatcher() {
  return ecs::ComponentTypeRegistry::GetMask<ecs::RemainingTime, CountdownTextView>();
}

void CountdownTextView::Refresh(const ecs::EntityId& entity) {
  if (!ecs::EntityWorldHost::IsAlive(entity)) return;
  bool exists = false;
  const ecs::RemainingTime& left = ecs::EntityWorldHost::TryGetComponentValue<ecs::RemainingTime>(entity, exists);
  CountdownTextView* view = ecs::EntityWorldHost::TryGetComponent<CountdownTextView>(entity);
  // The value reference is read only when `exists` confirms that the entity has the component.
  if (exists && view) view->Refresh(left.seconds);
}

void CountdownTextView::Refresh(float value) {
  LocalizedText* t = text.get();
  if (!t) return;
  // showingZero_ makes the zero text a one-time change. Values 0.4, -0.1, -0.1 show the formatted
  // text, then the zero text, then return here without another display; a later positive value
  // clears the flag and formatting resumes.
  if (showingZero_) {
    if (value <= 0) return;
    showingZero_ = false;
  } else if (value <= 0) {
    t->SetTextIdWithArgs(zeroTextId, {});
    showingZero_ = true;
    return;
  }
  std::vector<engine::FormatArg> args;
  args.emplace_back(engine::FormatArg(value).ToString(valueFormat));
  t->SetTextIdWithArgs(textId, std::move(args));
}

}  // namespace kestrel::ui
