#pragma once
// The language chooser: one item per language of the language manager, each
// showing the language's display name; a click switches the language, tells
// the scripts and shows the language-changed hint. Main thread only.

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrel::app {

class LanguageListItem final : public engine::Behaviour {
 public:
  static constexpr int kChangedHint = 114;
  static constexpr const char* kLabelPath = "Label";

  void SetLanguage(const std::string& name);
  const std::string& GetLanguage() const { return language_; }
  void OnClick();
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Bind();
  void RefreshLabel();
  std::string language_;
  engine::Ref<engine::Button> button_;
  engine::Ref<engine::Text> label_;
  int token_ = 0;
};

class LanguageList final : public engine::Behaviour {
 public:
  static constexpr float kItemStep = 100.0f;
  static constexpr float kItemX = 10.0f;
  /// The item prefab (a button with a "Label" text child; the item is added when missing).
  engine::Ref<engine::GameObject> itemPrefab;
  void Populate();
  std::unique_ptr<engine::Component> Clone() const override;
};

}  // namespace kestrel::app
