#pragma once
// The interface root: a persistent object that carries the interface layers
// and the transition cover shown while the scene flow changes scenes.

#include <string_view>

#include "engine/Behaviour.h"

namespace kestrel::ui {

class UIRoot final : public engine::Behaviour {
 public:
  static constexpr const char* kObjectName = "UIRoot";
  static constexpr const char* kCoverName = "TransitionCover";
  static constexpr int kCoverLayer = 10;
  /// Size of the root's fixed text table.
  static constexpr int kTextCount = 114;

  /// The fixed text at `index` (0 to kTextCount - 1); empty, and logged, outside that range.
  static std::string_view GetText(int index);

  /// The live root, created (and made persistent) on first use.
  static engine::Ref<UIRoot> Get();
  /// The live root or null; never creates one.
  static engine::Ref<UIRoot> Find();

  /// Shows the cover, creating it on first use.
  void ShowTransitionCover();
  /// Hides the cover once `seconds` of game time have passed.
  void HideTransitionCoverAfter(float seconds);
  bool TransitionCoverVisible() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine HideLater(float seconds);
  engine::Ref<engine::GameObject> cover_;
  engine::CoroutinePtr hiding_;
};

}  // namespace kestrel::ui
