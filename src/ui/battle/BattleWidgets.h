#pragma once
// Small pieces of the battle screen: tips a view shows by index, the battle
// notice's text list (a settings asset), the badge on a character marker and
// a shortcut that spawns a pooled copy of an object in its own place.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ScriptableObject.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

/// A tip a view keeps by index and shows on demand.
class TipEntry {
 public:
  virtual ~TipEntry() = default;
  virtual void Show() = 0;
  virtual void Hide() {}
};

/// A tip slot with nothing to show.
class SilentTip final : public TipEntry {
 public:
  explicit SilentTip(engine::Ref<engine::Transform> transform) : transform_(std::move(transform)) {}
  void Show() override {}
  void Hide() override {}
  const engine::Ref<engine::Transform>& transform() const { return transform_; }

 private:
  engine::Ref<engine::Transform> transform_;
};

/// Shows its content (the root's child named kContentName) for one second of
/// game time. Every Show schedules its own hide, so a second Show within the
/// second does not extend the first one.
class TimedTip final : public TipEntry {
 public:
  static constexpr const char* kContentName = "Content";
  static constexpr float kShowSeconds = 1.0f;

  /// Hides the content by scale at once; a root without the child has no content.
  explicit TimedTip(engine::Ref<engine::Transform> root);
  void Show() override;
  void Hide() override;
  const engine::Ref<engine::Transform>& root() const { return root_; }
  const engine::Ref<engine::Transform>& content() const { return content_; }

 private:
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Transform> content_;
};

/// The texts the battle notice picks from, loaded once from the resources.
class BattleTextList final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "BattleTextList";
  static constexpr const char* kAssetPath = "settings/BattleTextList";

  struct Entry {
    std::string name;
    template <class A>
    void Fields(A& a) {
      a("name", name);
    }
  };

  std::vector<Entry> entries;

  /// The loaded list (loaded again when the kept one was destroyed); null,
  /// logged, when the asset is missing.
  static BattleTextList* Instance();
  static void Register();
  /// Forgets the kept list (tests).
  static void ResetInstance();

  float GetValue() const { return value_; }
  void SetValue(float value) { value_ = value; }

  template <class A>
  void Fields(A& a) {
    a("entries", entries);
    a("value", value_);
  }

 private:
  float value_ = 0;
};

/// The badge over a character marker: shown or hidden by scale.
class StatusBadge final : public engine::Behaviour {
 public:
  void Awake() override;
  void Show(bool show);
  /// Badges of this kind follow no target and have one mode.
  void SetTarget(const engine::Ref<engine::Object>& target) { (void)target; }
  void SetMode(int mode) { (void)mode; }

  const engine::Ref<engine::GameObject>& cachedObject() const { return object_; }
  const engine::Ref<engine::RectTransform>& cachedRect() const { return rect_; }

  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::RectTransform> rect_;
};

/// Registers the badge component, the state widget map, the movement stick and the text list's asset type.
void RegisterBattleWidgets();

}  // namespace kestrel::ui
