#pragma once
// Where hits on the local character come from: a marker on a circle round
// the screen centre turned towards each source (hits from nearly the same
// direction refresh one marker), a second marker kind for other directional
// events, the hit flash (opaque, fading, transparent, then hidden) and a hit
// animation played on request. Markers are pooled per kind. Main thread only.

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"
#include "ui/battle/BattleWidgets.h"

namespace kestrel {
class ActionHandle;
}
namespace kestrel::engine {
class Animation;
}
namespace kestrel::battle {
class IBattleCharacter;
class IBattleAgent;
}  // namespace kestrel::battle

namespace kestrel::ui {

class DirectionMarker {
 public:
  static constexpr float kPopInTime = 0.26666668f;
  static constexpr float kRestartTime = 0.27666667f;

  DirectionMarker(engine::Ref<engine::GameObject> object, int kind);
  /// Elapsed 0, scale 0; switched off it is parked far out of sight.
  void SetActive(bool on);
  void Advance(float dt);
  /// The source in the victim's own frame turned into a place on the circle.
  void Place();
  void Restart() { elapsed_ = kRestartTime; }
  float Lifetime() const { return kind_ == 0 ? 2.0f : 1.0f; }

  float elapsed() const { return elapsed_; }
  bool active() const { return active_; }
  int kind() const { return kind_; }
  const engine::Ref<engine::GameObject>& object() const { return object_; }
  const engine::Ref<engine::Transform>& transform() const { return transform_; }
  battle::IBattleCharacter* victim() const { return victim_; }
  void SetVictim(battle::IBattleCharacter* v) { victim_ = v; }
  engine::Vector3 source() const { return source_; }
  void SetSource(engine::Vector3 s) { source_ = s; }

 private:
  float elapsed_ = 0;
  engine::Ref<engine::GameObject> object_;
  bool active_ = false;
  engine::Ref<engine::Transform> transform_;
  battle::IBattleCharacter* victim_ = nullptr;
  engine::Vector3 source_;
  int kind_ = -1;
};

class HitFlashWidget {
 public:
  static constexpr const char* kImagePath = "Image";
  explicit HitFlashWidget(engine::Ref<engine::GameObject> object);
  void SetShown(bool on);
  /// Starts the phases from now; a running flash is replaced. Fewer than three phases: logged, no flash.
  void Play();
  void SetAlpha(float a);
  void Stop();
  bool shown() const { return shown_; }
  bool running() const { return tick_ != nullptr; }
  float lastAlpha() const { return lastAlpha_; }
  const engine::Ref<engine::Image>& image() const { return image_; }

 private:
  void Step();
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::RectTransform> root_;
  bool shown_ = false;
  engine::Ref<engine::Image> image_;
  ActionHandle* tick_ = nullptr;
  float lastAlpha_ = 0;
  std::array<float, 6> bounds_{};
  std::array<float, 3> lengths_{};
};

class HitAnimWidget {
 public:
  static constexpr const char* kClip = "HitAnim";
  explicit HitAnimWidget(engine::Ref<engine::GameObject> object);
  void Play(bool on);
  const engine::Ref<engine::RectTransform>& root() const { return root_; }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::RectTransform> root_;
  engine::Ref<engine::Animation> animation_;
};

class DamageDirectionView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "DamageDirectionView";
  static constexpr const char* kParentPaths[2] = {"Markers0", "Markers1"};
  static constexpr const char* kTemplateName = "Template";
  static constexpr const char* kFlashPath = "Effects/Flash";
  static constexpr const char* kHitAnimPath = "Effects/HitAnim";
  static constexpr const char* kTipPaths[2] = {"TipSilent", "TipTimed"};
  static constexpr float kMarkerRadius = 230.0f;
  static constexpr float kHitAngleCosine = 0.9659258f;
  static constexpr float kKindOneThreshold = 0.1f;
  static constexpr int kPreparedMarkers = 10;
  /// The second kind of the data hook's first element: only its play is read.
  enum class AnimCommand { kPlay = 1 };

  DamageDirectionView();
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnInit() override;
  void OnUpdate() override;
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnDestroying() override;

  void OnHit(battle::IBattleCharacter* victim, const std::optional<engine::Vector3>& source);
  void OnHitKindOne(battle::IBattleCharacter* victim, engine::Vector3 source);
  /// The hits so far, over the process, that came with their source (each marked).
  static int GetSourcedHits();
  /// The other directional events so far, over the process: shots of the other side passing close by.
  static int GetNearShots();
  /// The hit indicator's animations played so far, over the process (each a hit the client landed).
  static int GetHitAnimations();
  void PlayHitAnimation(bool on);
  static bool IsSameDirection(engine::Vector3 a, engine::Vector3 b, float threshold);
  void ShowTip(int key);
  void Tick(float step) { UpdateMarkers(step); }
  void ClearAll();

  const std::vector<DirectionMarker*>& activeMarkers() const { return active_; }
  size_t poolSize(int kind) const { return pools_[kind].size(); }
  HitFlashWidget& flash() { return *flash_; }
  HitAnimWidget& hitAnimation() { return *hitAnimation_; }

 private:
  void UpdateMarkers(float dt);
  void Mark(int kind, float threshold, battle::IBattleCharacter* victim, engine::Vector3 source);
  DirectionMarker* TakeMarker(int kind);
  DirectionMarker* MakeMarker(int kind);
  void ActivateMarker(DirectionMarker* m);
  void RecycleMarker(DirectionMarker* m);
  void UnregisterHandlers();

  std::array<engine::Ref<engine::RectTransform>, 2> parents_;
  std::array<engine::Ref<engine::GameObject>, 2> templates_;
  std::vector<std::unique_ptr<DirectionMarker>> owned_;
  std::vector<DirectionMarker*> active_;
  bool activeChanged_ = false;
  std::vector<DirectionMarker*> snapshot_;
  std::array<std::vector<DirectionMarker*>, 2> pools_;
  std::unique_ptr<HitFlashWidget> flash_;
  std::unique_ptr<HitAnimWidget> hitAnimation_;
  std::map<int, std::unique_ptr<TipEntry>> tips_;
  battle::IBattleAgent* localAgent_ = nullptr;
  battle::ContextEvent<battle::IBattleCharacter*, std::optional<engine::Vector3>>::HandlerType hitHandler_;
  battle::ContextEvent<battle::IBattleCharacter*, engine::Vector3>::HandlerType sourceHandler_;
  battle::ContextEvent<int32_t>::HandlerType animHandler_;
};

}  // namespace kestrel::ui
