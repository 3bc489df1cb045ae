#pragma once
// Interface components that show language texts and keep them current.
//
// LocalizedText sits beside a label and shows the text of an id, optionally
// formatted with literal arguments or with the texts of other ids (those are
// looked up again at every display, so they follow a language switch). After
// a switch the refresh queue re-shows it; one disabled during the switch
// catches up when it is enabled. Nothing is shown before its Awake.
//
// LocalizationLoader (in the main scene) brings the language manager up by
// itself, outside the module manager, and raises `languagesReady` once the
// languages are loaded; its destruction unloads them.
// CountdownTextView shows a float value of an entity through a LocalizedText,
// with a text of its own for zero and below. The view is a component object
// of its entity beside the entity's RemainingTime, which RemainingTimeSystem
// counts down by the unscaled frame time; CountdownTextSystem
// refreshes every entity that has both, once a frame.

#include <string>
#include <vector>

#include "core/IModule.h"
#include "ecs/ComponentTypes.h"
#include "ecs/EntityId.h"
#include "ecs/EntitySystem.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"
#include "ui/LanguageManager.h"

namespace kestrel::ui {

class LocalizedText final : public engine::Behaviour {
 public:
  /// With `replaceMarker`, each display turns this literal into a line break.
  static constexpr std::string_view kMarker = "\\n";
  static constexpr std::string_view kMarkerReplacement = "\n";

  int GetTextId() const { return textId_; }
  bool IsActive() const { return isActive_; }
  bool replaceMarker = false;

  /// Shows the text of `id` unless it is the id already set.
  void SetTextId(int id);
  void SetArgs(std::vector<engine::FormatArg> args);
  /// Resolves the texts now (they do not follow a later switch); a negative id throws.
  void SetArgIds(const std::vector<int>& ids);
  void SetTextIdWithArgs(int id, std::vector<engine::FormatArg> args);
  /// The ids are resolved at every display, so they follow language switches.
  void SetTextIdWithArgIds(int id, std::vector<int> ids);
  void Display(const std::string& text);
  void SetColor(engine::Color color);
  void RestoreColor();

  /// The refresh queue's step: re-shows the text when enabled and showing another language.
  void Refresh();
  LanguagePtr GetShownLanguage() const { return shownLanguage_; }
  engine::Ref<engine::Text> GetLabel() const { return label_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Text> label_;
  int textId_ = 0;
  std::vector<engine::FormatArg> args_;
  std::vector<int> argIds_;
  engine::Color originalColor_ = engine::Color::white();
  bool initialized_ = false;
  int registration_ = 0;
  LanguagePtr shownLanguage_;
  bool isActive_ = false;
};

class LocalizationLoader final : public engine::Behaviour {
 public:
  engine::UiEvent<> languagesReady;
  /// Asks the refresh queue to run its pending refreshes.
  static void RefreshTexts() { TextRefreshQueue::GetInstance().Run(); }

 protected:
  void Start() override;
  void Update() override { RefreshTexts(); }
  void OnDestroy() override;

 private:
  engine::Routine RunLoaders();
  std::vector<IModule*> loaders_;
};

/// Registers the loader and the language highlight for scene files (idempotent).
void RegisterLanguageComponents();

/// The value a countdown view shows: a value component of its entity.
/// An entity component without data, declared with the countdown view.
class CountdownTextComponent final : public ecs::ComponentBase {};

class CountdownTextView final : public engine::Behaviour {
 public:
  static constexpr std::string_view kDefaultFormat = "F0";

  /// The component set of the entities a countdown view refreshes: their
  /// RemainingTime and the view itself (made once).
  static const ecs::ComponentBitSet& GetMatcher();
  /// Shows the entity's value on the entity's view; an entity without both does nothing.
  static void Refresh(const ecs::EntityId& entity);

  engine::Ref<LocalizedText> text;
  int zeroTextId = 0;
  int textId = 0;
  std::string valueFormat{kDefaultFormat};
  bool IsShowingZero() const { return showingZero_; }

  /// Shows `value`: the zero text at 0 or less, else the text with the formatted value.
  void Refresh(float value);

 private:
  bool showingZero_ = false;
};

/// Counts every running countdown down by the unscaled frame time, once a frame, before its views
/// read it; one at zero or below has run out and stays.
class RemainingTimeSystem final : public ecs::EntitySystem<ecs::RemainingTime> {
 public:
  void ExecuteWith(ecs::EntityId entity, ecs::RemainingTime& left) override;
};

/// Refreshes the countdown view of every entity that has one and a value.
class CountdownTextSystem final : public ecs::EntitySystem<> {
 public:
  const ecs::ComponentBitSet& GetAllOfMask() const override { return CountdownTextView::GetMatcher(); }
  void Execute(ecs::EntityId entity) override { CountdownTextView::Refresh(entity); }
};

/// The countdown systems, in their order (the count down before the views): before the first entity world.
void RegisterCountdownSystems();

}  // namespace kestrel::ui
