#pragma once
// The two views shown while the death replay plays: the image view shows the
// replay's capture with a zoom-and-tilt tween chain, a title and the followed
// character's info; the track view drives a tracker and a marker along the
// replay. Both close (or finish) once their open data's predicate holds, and
// the skip button finishes the main game's replay. Main thread only.

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/BaseView.h"

namespace kestrel::battle {
class IBattleCharacter;
}
namespace kestrel::render {
class ReplayTracker;
class ReplayMarker;
}  // namespace kestrel::render

namespace kestrel::ui {

/// A character's card on a child object: shown by scale, its "Id" and "Side" labels filled on refresh.
class CharacterInfoWidget {
 public:
  static constexpr const char* kIdPath = "Id";
  static constexpr const char* kSidePath = "Side";
  explicit CharacterInfoWidget(engine::Ref<engine::Transform> root) : root_(std::move(root)) {}
  void SetShown(bool shown);
  /// Keeps what the card shows of the character (none clears it).
  void SetInfo(const battle::IBattleCharacter* character);
  void Refresh();
  bool IsShown() const { return shown_; }

 private:
  engine::Ref<engine::Transform> root_;
  bool shown_ = true;
  bool hasInfo_ = false;
  int characterId_ = 0;
  int side_ = 0;
};

/// The killer's picture on its way to the image view. The view takes it when it
/// shows and gives it back when it goes; a picture no view took (the open was
/// refused, queued and dropped, or the view never showed) goes back to the pool
/// when the last copy of its open record goes.
class ReplayPicture {
 public:
  ReplayPicture() = default;
  ReplayPicture(std::nullptr_t) {}
  ReplayPicture(engine::Ref<engine::RenderTexture> texture);
  /// The picture, from now the taker's to give back; none once taken.
  engine::Ref<engine::RenderTexture> Take() const;
  bool IsHeld() const { return held_ && held_->texture; }

 private:
  struct Held {
    explicit Held(engine::Ref<engine::RenderTexture> t) : texture(std::move(t)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held();
    engine::Ref<engine::RenderTexture> texture;
  };
  std::shared_ptr<Held> held_;
};

struct ReplayImageData {
  std::string title;
  int playerId = 0;
  ReplayPicture texture;
  std::function<bool()> isFinished;
};

struct ReplayTrackData {
  /// The replay's start on the session clock, as the scripts gave it.
  float startTime = 0.0f;
  float trackFirst = 0.0f;
  float trackSecond = 0.0f;
  float markerFirst = 0.0f;
  float markerSecond = 0.0f;
  std::function<bool()> isFinished;
};

/// Closes itself through its view id when it has one, else through its manager.
class ReplayViewBase : public BaseView {
 protected:
  void CloseSelf();
  /// The first open argument of type T; none (logged) for no or another argument.
  template <class T>
  const T* FirstArgument(const std::any& data, const char* view) const {
    const ViewArgs* args = std::any_cast<ViewArgs>(&data);
    const T* first = args && !args->empty() ? std::any_cast<T>(&(*args)[0]) : nullptr;
    if (!first) LogMissingData(view);
    return first;
  }
  static void LogMissingData(const char* view);
  /// The skip button finishes the main game's replay.
  void BindSkip(const engine::Ref<engine::Button>& skip);
};

class ReplayImageView final : public ReplayViewBase {
 public:
  static constexpr const char* kPrefabName = "ReplayImageView";
  static constexpr const char* kTitlePath = "Title";
  static constexpr const char* kSkipPath = "Skip";
  static constexpr const char* kImagePath = "Image";
  static constexpr const char* kInfoPath = "Info";
  /// The view that takes the replay's info refresh, and the battle settings' refresh number it sends.
  static constexpr int kInfoViewId = 5;
  static constexpr size_t kInfoRefreshIndex = 5;

  ReplayImageView() { SetName(kPrefabName); }
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnShow(const std::any& data) override;
  void OnUpdate() override;
  void OnDestroying() override;

  const engine::Ref<engine::Text>& title() const { return title_; }
  const engine::Ref<engine::Button>& skip() const { return skip_; }
  const engine::Ref<engine::RawImage>& image() const { return image_; }
  CharacterInfoWidget* info() const { return info_.get(); }
  bool IsDone() const { return done_; }

 private:
  void StartTweens();
  engine::Ref<engine::Text> title_;
  engine::Ref<engine::Button> skip_;
  engine::Ref<engine::Transform> imageObject_;
  engine::Ref<engine::RawImage> image_;
  engine::Ref<engine::RenderTexture> texture_;
  std::function<bool()> isFinished_;
  std::unique_ptr<CharacterInfoWidget> info_;
  bool done_ = true;
};

class ReplayTrackView final : public ReplayViewBase {
 public:
  static constexpr const char* kPrefabName = "ReplayTrackView";
  static constexpr const char* kSkipPath = "Skip";
  static constexpr const char* kMarkerPath = "Marker";

  ReplayTrackView() { SetName(kPrefabName); }
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnShow(const std::any& data) override;
  void OnUpdate() override;

  const engine::Ref<render::ReplayTracker>& tracker() const { return tracker_; }
  const engine::Ref<render::ReplayMarker>& marker() const { return marker_; }
  const engine::Ref<engine::Button>& skip() const { return skip_; }
  bool IsDone() const { return done_; }

 private:
  engine::Ref<render::ReplayTracker> tracker_;
  engine::Ref<render::ReplayMarker> marker_;
  engine::Ref<engine::Button> skip_;
  std::function<bool()> isFinished_;
  bool done_ = true;
};

}  // namespace kestrel::ui
