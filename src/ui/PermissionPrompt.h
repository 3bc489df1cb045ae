#pragma once
// The blocking panel shown when a permission is missing: it offers the
// system settings or quitting, and finishes when the application regains
// focus after the player went to the settings. Its texts are built in, in two
// language sets, because it may show before the language files are loaded.

#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

class PermissionPromptView;

class PermissionPrompt {
 public:
  /// The language whose built-in texts are the first table.
  static constexpr const char* kFirstTableLanguage = "ChineseSimplified";
  static constexpr const char* kFixedText = "permission";
  static constexpr int kDeniedKind = 8;
  static constexpr int kUndecidedKind = 7;

  /// Entry index (1 to 8) of the first table for kFirstTableLanguage, of the second for any other; empty outside.
  static std::string GetText(int index, const std::string& language);

  void Bind(PermissionPromptView* view);
  /// Granted: done, nothing shown; otherwise the view shows kind 8 (denied) or 7 (any other state).
  void Show(int state);
  void GoToSettings();
  void OnFocus(bool hasFocus);
  void Close();
  bool IsDone() const { return done_; }
  bool IsWaiting() const { return waiting_; }

 private:
  PermissionPromptView* view_ = nullptr;
  bool waiting_ = false;
  bool done_ = false;
  std::string fixedText_ = kFixedText;
};

class PermissionPromptView final : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> groupA;
  engine::Ref<engine::Text> textA;
  engine::Ref<engine::Text> message1;
  engine::Ref<engine::Text> textB;
  engine::Ref<engine::Text> textC;
  engine::Ref<engine::Button> confirm1;
  engine::Ref<engine::Button> quit;
  engine::Ref<engine::GameObject> groupB;
  engine::Ref<engine::Text> message2;
  engine::Ref<engine::Button> confirm2;
  engine::Ref<engine::Text> textD;
  std::string languageName;
  PermissionPrompt* owner = nullptr;

  void Init(PermissionPrompt* prompt);
  void ShowKind(int kind, std::function<void()> action);
  void Hide();
  void OnApplicationFocus(bool hasFocus) override {
    if (owner) owner->OnFocus(hasFocus);
  }
};

}  // namespace kestrel::ui
