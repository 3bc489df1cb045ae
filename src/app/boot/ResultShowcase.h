#pragma once
// After a match: one model per listed player, the first five placed on fixed
// anchors with their entry animation and sounds, then the result sequence:
// music by the result, the result view and an event after 1 s, and the first
// player's event 8 s later.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "render/ModelLoader.h"
#include "world/ShowcaseEntry.h"

namespace kestrel::app {

class ResultShowcase : public engine::Behaviour {
 public:
  static constexpr const char* kEntryTrigger = "Show";
  static constexpr int kAnchorCount = 5;
  static constexpr float kFirstStepDelay = 1.0f;
  static constexpr float kSecondStepDelay = 8.0f;
  static constexpr int kWinMusic = 8;
  static constexpr int kOtherMusic = 9;
  /// The showcase a battle raises when the lobby's result of its match arrives.
  static constexpr const char* kPrefab = "stages/ResultShowcase";

  static int EntryTriggerHash();
  /// The showcase of the loaded battle scene; null when there is none.
  static engine::Ref<ResultShowcase> GetInstance();
  /// Event 30001 with the empty text, listeners optional.
  static void BroadcastClosed();
  /// Places the showcase prefab in the loaded scene, where its start shows the
  /// main game module's result; one already there is kept and returned. Null,
  /// logged, when the prefab cannot be loaded or carries no showcase.
  static engine::Ref<ResultShowcase> Raise();

  engine::Ref<engine::Transform> anchor1, anchor2, anchor3, anchor4, anchor5;
  engine::Ref<engine::Transform> stageRoot;
  /// Anchor `i` (0 to 4) of the five above.
  engine::Ref<engine::Transform>& Anchor(int i);

  /// Builds from the main game module's result and entries, then runs the sequence.
  void Show();
  const std::vector<engine::Ref<engine::GameObject>>& GetModels() const { return models_; }
  int GetFocusIndex() const { return 0; }
  engine::Ref<engine::GameObject> GetStage() const { return stage_; }

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override { Show(); }

 private:
  void ShowEntry(world::ShowcaseEntry& entry);
  void PlaceStage(const world::ShowcaseEntry& first);

  std::vector<engine::Ref<engine::GameObject>> models_;
  engine::Ref<engine::GameObject> stage_;
  int soundsPosted_ = 0;
};

}  // namespace kestrel::app
