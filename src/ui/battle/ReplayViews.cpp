/*
 * Runs both replay views on one pattern: OnShow stores the open data's predicate and clears done_,
 * OnUpdate polls the predicate until it holds, and done_ then stays set so that the ending runs
 * once per showing. The image view also owns a pooled render texture, taken from ReplayPicture on
 * show and released on the next show or on destruction. The skip button only tells the session to
 * finish the replay; the views notice the end through their predicate.
 */
#include "ui/battle/ReplayViews.h"

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "render/ReplayTracking.h"
#include "settings/BattleSettings.h"
#include "ui/UIHelper.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {
void SetLabel(const engine::Ref<engine::Transform>& root, const char* path, const std::string& text) {
  engine::Ref<engine::Transform> child = root ? root->Find(path) : nullptr;
  engine::Ref<engine::Text> label = child ? child->gameObject()->GetComponent<engine::Text>() : nullptr;
  if (label) label->SetText(text);
}
}  // namespace

// ---- character card ----

void CharacterInfoWidget::SetShown(bool shown) {
  shown_ = shown;
  UIHelper::SetShownByScale(root_, shown);
}

// Copies the numbers instead of keeping the pointer, so Refresh does not need the character to
// exist any more. The labels change only at Refresh.
void CharacterInfoWidget::SetInfo(const battle::IBattleCharacter* character) {
  hasInfo_ = character != nullptr;
  characterId_ = character ? character->GetCharacterId() : 0;
  side_ = character ? character->GetTeamId() : 0;
}

void CharacterInfoWidget::Refresh() {
  SetLabel(root_, kIdPath, hasInfo_ ? std::to_string(characterId_) : std::string());
  SetLabel(root_, kSidePath, hasInfo_ ? std::to_string(side_) : std::string());
}

// ---- the picture's hand-off ----

ReplayPicture::ReplayPicture(engine::Ref<engine::RenderTexture> texture)
    : held_(texture ? std::make_shared<Held>(std::move(texture)) : nullptr) {}

// Const, yet it empties the record shared by all copies, because the view receives its open data
// as const. The first caller owns the texture, later ones get null, and clearing the field keeps
// ~Held from releasing it as well.
engine::Ref<engine::RenderTexture> ReplayPicture::Take() const {
  if (!held_) return nullptr;
  engine::Ref<engine::RenderTexture> texture = held_->texture;
  held_->texture = nullptr;
  return texture;
}

ReplayPicture::Held::~Held() {
  if (texture) engine::RenderTexture::ReleaseTemporary(texture);
}

// ---- shared ----

void ReplayViewBase::CloseSelf() {
  // typeid(*this) yields the concrete view's type, so this one base method serves both views.
  const int id = ViewTypeMap::GetId(typeid(*this));
  if (id != ViewTypeMap::kAbsent && ViewCommands::GetTarget()) {
    ViewCommands::Close(id);
  } else if (GetManager()) {
    GetManager()->Close(typeid(*this));
  }
}

void ReplayViewBase::LogMissingData(const char* view) {
  Log::ErrorFormat("{0}: opened without its replay data; nothing shown", view);
}

void ReplayViewBase::BindSkip(const engine::Ref<engine::Button>& skip) {
  if (!skip) return;
  skip->onClick.AddListener([] {
    // The session is looked up at the click, not at binding, so the button acts on whichever
    // session is active then.
    if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->FinishReplay();
  });
}

// ---- image view ----

void ReplayImageView::OnBindControls() {
  const engine::Ref<engine::Transform> root = gameObject()->transform();
  title_ = BindChild<engine::Text>(root, kTitlePath);
  skip_ = BindChild<engine::Button>(root, kSkipPath);
  imageObject_ = BindChild(root, kImagePath);
  imageObject_->gameObject()->SetActive(false);
  image_ = BindChild<engine::RawImage>(root, kImagePath);
  const auto& shared = settings::BattleSettings::GetInstance().SharedGroupA.Values;
  ViewCommands::Refresh(kInfoViewId, {true, shared[kInfoRefreshIndex]});
  info_ = std::make_unique<CharacterInfoWidget>(BindChild(root, kInfoPath));
}

void ReplayImageView::OnAddListeners() { BindSkip(skip_); }

void ReplayImageView::OnShow(const std::any& data) {
  const ReplayImageData* d = FirstArgument<ReplayImageData>(data, kPrefabName);
  // Returning before done_ is cleared leaves a view first opened with bad data idle: done_ starts
  // as true, so OnUpdate neither polls nor closes it.
  if (!d) return;
  isFinished_ = d->isFinished;
  done_ = false;
  title_->SetText(d->title);
  // A re-shown view gives the last replay's picture back before it takes the new one.
  if (texture_) engine::RenderTexture::ReleaseTemporary(texture_);
  texture_ = d->texture.Take();
  imageObject_->gameObject()->SetActive(texture_ != nullptr);
  image_->texture = texture_ ? engine::Ref<engine::Object>(texture_.get()) : nullptr;
  if (texture_) {
    StartTweens();
  } else {
    engine::Tween::Kill(imageObject_.get());
  }
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (!session) return;
  const battle::IBattleCharacter* character = session->FindCharacter(d->playerId);
  // A player the session cannot find hides the card; with no session at all the card stays as it
  // was.
  info_->SetShown(character != nullptr);
  if (!character) return;
  info_->SetInfo(character);
  info_->Refresh();
}

// Chains three tweens, each started when the one before completes: zoom, second zoom, tilt. All
// carry the transform as target, so the Kill here prevents two chains on one object after a
// re-show, and the Kill in OnDestroying ends the use of the raw pointer t.
void ReplayImageView::StartTweens() {
  const auto& s = settings::BattleSettings::GetInstance().InterfaceSettings;
  engine::Transform* t = imageObject_.get();
  engine::Tween::Kill(t);
  auto scale = [t] { return t->localScale().x; };
  auto setScale = [t](float v) { t->SetLocalScale({v, v, v}); };
  const float secondEnd = s.SecondZoomEnd, secondTime = s.SecondZoomTime;
  // Whatever their names suggest, these two drive the third step: the z angle it ends at and its
  // duration.
  const float thirdZ = s.FreezeAngle, thirdTime = s.FreezeHold;
  engine::Tween::To(scale, setScale, s.FirstZoomEnd, s.FirstZoomTime)
      ->SetTarget(t)
      ->OnComplete([=] {
        engine::Tween::To(scale, setScale, secondEnd, secondTime)->SetTarget(t)->OnComplete([=] {
          // The tilt towards (0, 0, z) goes by its z angle alone.
          auto angle = [t] {
            const float z = t->localEulerAngles().z;
            // Angles over 180 are made negative so that the tilt takes the short way: from 350 to
            // 5 it runs from -10 to 5, 15 degrees instead of 345.
            return z > 180.0f ? z - 360.0f : z;
          };
          auto setAngle = [t](float z) { t->SetLocalEulerAngles({0, 0, z}); };
          engine::Tween::To(angle, setAngle, thirdZ, thirdTime)->SetTarget(t);
        });
      });
}

void ReplayImageView::OnUpdate() {
  BaseView::OnUpdate();
  if (done_) return;
  // An empty predicate counts as not finished, so such a view stays until something else closes
  // it.
  done_ = isFinished_ && isFinished_();
  if (done_) CloseSelf();
}

void ReplayImageView::OnDestroying() {
  BaseView::OnDestroying();
  if (imageObject_) engine::Tween::Kill(imageObject_.get());
  if (texture_) engine::RenderTexture::ReleaseTemporary(texture_);
  texture_ = nullptr;
  if (image_) image_->texture = nullptr;
}

// ---- track view ----

void ReplayTrackView::OnBindControls() {
  const engine::Ref<engine::Transform> root = gameObject()->transform();
  skip_ = BindChild<engine::Button>(root, kSkipPath);
  tracker_ = gameObject()->AddComponent<render::ReplayTracker>();
  marker_ = BindChild(root, kMarkerPath)->gameObject()->AddComponent<render::ReplayMarker>();
}

void ReplayTrackView::OnAddListeners() { BindSkip(skip_); }

void ReplayTrackView::OnShow(const std::any& data) {
  const ReplayTrackData* d = FirstArgument<ReplayTrackData>(data, kPrefabName);
  if (!d) return;
  isFinished_ = d->isFinished;
  done_ = false;
  // Started on engine time, the same clock that OnUpdate passes to Advance; the two calls must
  // keep sharing it.
  tracker_->Start(engine::Time::time(), d->trackFirst, d->trackSecond, true);
  marker_->Set(d->markerFirst, d->markerSecond);
  if (GetManager()) GetManager()->BringToFront(typeid(*this));
}

void ReplayTrackView::OnUpdate() {
  BaseView::OnUpdate();
  if (done_) return;
  done_ = isFinished_ && isFinished_();
  if (!done_) {
    tracker_->Advance(engine::Time::time());
    marker_->Refresh();
    return;
  }
  // Unlike the image view, this one does not close itself at the end: it stops its parts and stays
  // open.
  tracker_->Stop();
  skip_->gameObject()->SetActive(false);
  marker_->Finish();
}

}  // namespace kestrel::ui
