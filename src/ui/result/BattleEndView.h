#pragma once
// The heads-up view of a battle's end: the result panel (the battle result
// view's steps), a killer group with its own music, a side group saying
// which side won, and a layer of name tags floating over the featured
// players. One button continues to the result screen, the other runs the
// scripts' action while only the scene rig's first object stays visible.
// Main thread only.

#include <any>
#include <memory>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "core/Callback.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/BaseView.h"
#include "ui/result/BattleResultView.h"
#include "world/ShowcaseEntry.h"

namespace kestrel::engine {
class Animator;
}

namespace kestrel::ui {

class ConfigIcon;
class SideSwitch;

/// A name tag over one featured player.
class FeaturedPlayerMarker {
 public:
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kIconPath = "Icon";

  FeaturedPlayerMarker(engine::Ref<engine::GameObject> object, world::ShowcaseEntry entry)
      : object_(std::move(object)), entry_(std::move(entry)) {}
  void Init();
  /// Shown and placed while the player is in the rig camera's view, else hidden.
  void Tick();
  void Place(const engine::Ref<engine::Camera>& camera);

  const engine::Ref<engine::GameObject>& object() const { return object_; }
  float lastScale() const { return lastScale_; }
  const world::ShowcaseEntry& entry() const { return entry_; }
  /// The player moves with the scene: its entry's position is the marker's world point.
  world::ShowcaseEntry& entry() { return entry_; }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Text> name_;
  engine::Ref<ConfigIcon> icon_;
  world::ShowcaseEntry entry_;
  float lastScale_ = -1;
};

class BattleEndView final : public BaseView {
 public:
  static constexpr const char* kPrefab = "BattleEndView";
  static constexpr const char* kPanelPath = "Result";
  static constexpr const char* kKillerPath = "Killer";
  static constexpr const char* kKillerNamePath = "Killer/Info/Name";
  static constexpr const char* kKillerIconPath = "Killer/Info/Icon";
  static constexpr const char* kSidePath = "Side";
  static constexpr const char* kSideScoreAPath = "Side/ScoreA";
  static constexpr const char* kSideScoreBPath = "Side/ScoreB";
  static constexpr const char* kMarkersPath = "Featured/Template";
  static constexpr const char* kPartnerPath = "IntroPartner";
  static constexpr const char* kIntroPath = "Intro";
  static constexpr const char* kIntroState = "Play";
  static constexpr const char* kContinuePath = "Continue";
  static constexpr const char* kScriptActionPath = "ScriptAction";
  static constexpr const char* kBadgePath = "ScriptAction/Badge";
  static constexpr const char* kBadgeValuePath = "ScriptAction/Badge/Value";
  static constexpr const char* kBadgeImagePath = "ScriptAction/Badge/Image";
  static constexpr const char* kBadgeSprite = "ui/result/badge";
  static constexpr int kKillerMusicState = 11;
  static constexpr int kSideGroupEvent = 86;
  static constexpr int kFeaturedEvent = 87;
  static constexpr float kRewardDelay = 1.0f;

  BattleEndView();
  ~BattleEndView() override;

  /// args[0]: the battle's result record.
  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  void OnDestroying() override;

  void ShowFeaturedMarkers();
  /// The showcase's announcement of its first player (display name, character config id).
  void ShowSideGroup(const std::string& name, int32_t configId);
  void ShowKillerPanel(const std::string& name, int32_t configId);
  void PlayIntro();
  void OnContinue();
  void RunScriptAction();

  const ResultPanel& panel() const { return panel_; }
  const std::vector<std::shared_ptr<FeaturedPlayerMarker>>& markers() const { return markers_; }
  const engine::Ref<engine::GameObject>& killerGroup() const { return killer_; }
  const engine::Ref<engine::GameObject>& sideGroup() const { return side_; }
  const engine::Ref<engine::GameObject>& badge() const { return badge_; }
  const engine::Ref<engine::GameObject>& scriptActionObject() const { return scriptActionObject_; }
  const engine::Ref<engine::Button>& continueButton() const { return continue_; }
  SideSwitch* sideSwitch() const { return sideSwitch_.get(); }
  /// How often the showcase announced its first player here.
  int sideGroupShows() const { return sideGroupShows_; }

 protected:
  void OnBindControls() override;
  void OnAddListeners() override;

 private:
  void BuildMarkers();
  void SetBadgeFromScripts();

  ResultPanel panel_;
  bool bound_ = false;
  engine::Ref<engine::GameObject> partner_;
  engine::Ref<engine::Animator> intro_;
  engine::Ref<engine::Button> continue_;
  engine::Ref<engine::Button> scriptAction_;
  engine::Ref<engine::GameObject> scriptActionObject_;
  engine::Ref<engine::GameObject> badge_;
  bool markersDirty_ = false;
  std::vector<std::shared_ptr<FeaturedPlayerMarker>> markers_;
  std::vector<std::shared_ptr<FeaturedPlayerMarker>> tickMarkers_;
  engine::Ref<engine::GameObject> template_;
  engine::Ref<SideSwitch> sideSwitch_;
  std::shared_ptr<net::LobbyRecord111> record_;
  engine::Ref<engine::GameObject> killer_;
  engine::Ref<engine::GameObject> side_;
  int sideGroupShows_ = 0;
  engine::Ref<engine::Text> sideScoreA_, sideScoreB_;

  Callback<std::string, int> sideGroupListener_;
  Callback<> featuredListener_;
  battle::ContextEvent<std::string, int32_t>::HandlerType killerHandler_;
  battle::ContextEvent<>::HandlerType introHandler_;
  /// Lets the delayed reward step and the scripts' completion see that the view is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrel::ui
