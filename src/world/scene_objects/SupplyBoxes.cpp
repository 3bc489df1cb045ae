/*
 * Keeps a supply box's piece count and derives from it what the view shows and what the retrieve
 * check is told. The wrapper owns the model and reaches the view through it; an accepted use runs
 * TakePiece, which plays the take action and lowers the count. The view does not follow the count
 * by itself: Refresh reads it from the model and switches the piece objects. Most queries fall
 * back to zero or empty values when the model or view is absent.
 */
#include "world/scene_objects/SupplyBoxes.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "battle/DelayedCall.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "core/Log.h"
#include "core/StateRegistry.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "world/queries/PhysicsQuery.h"
#include "world/scene_objects/ObjectSupport.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

namespace {
// Process-wide totals and latest values shared by all boxes, so the "last" ones belong to
// whichever box acted most recently.
int refreshed = 0;
int lastShown = 0;
int taken = 0;
int lastLeft = 0;
}  // namespace

int SupplyBoxWrapper::TakenCount() { return taken; }
int SupplyBoxWrapper::LastPiecesLeft() { return lastLeft; }

int SupplyBoxView::RefreshedCount() { return refreshed; }
int SupplyBoxView::LastShownPieces() { return lastShown; }

void SupplyBoxModel::SetPieces(int32_t pieces) {
  if (pieces == pieces_) return;
  // Taking from an empty box asks for -1 and stores 0.
  pieces_ = std::max(0, pieces);
}

ISupplyView* SupplyBoxModel::GetSupplyView() const {
  battle::ISceneObjectView* view = GetView();
  if (!view) return nullptr;
  // ISupplyView is not derived from ISceneObjectView, so this is a run-time cast across the view's
  // bases. The pointer form gives null on a mismatch, hence the explicit throw.
  auto* supply = dynamic_cast<ISupplyView*>(view);
  if (!supply) throw std::bad_cast();
  return supply;
}

SupplyBoxWrapper::SupplyBoxWrapper(ecs::PackedId id, int32_t configId, int32_t team)
    : SceneObjectWrapper(std::make_unique<SupplyBoxModel>(id, support::RowOf(configId), team)) {}

void SupplyBoxWrapper::OnRemoved() {
  // The base removal runs first, so handlers of Removed are called once it is done.
  SceneObjectWrapper::OnRemoved();
  Removed.Raise();
}

Vector3 SupplyBoxWrapper::GetTargetPos() const {
  SupplyBoxModel* model = GetSupplyModel();
  if (!model) return {};
  // The check box's center is an offset in the box's own space and is turned with the model. An
  // unturned box at (10, 0, 5) with center (0, 0.5, 0) gives (10, 0.5, 5).
  return model->GetPosition() + model->GetRotation() * GetGetBackCheckData().GetBackCheckBox.center;
}

Vector3 SupplyBoxWrapper::GetMarkerPointA() const {
  SupplyBoxModel* model = GetSupplyModel();
  const float h = model && model->GetData() ? model->GetData()->GetColumn23() : 0.0f;
  // The height is added along world Y, not the box's own up axis, so a tilted box still has its
  // marker straight above the target point. Without a row the height is 0 and the marker sits on
  // the target point.
  return GetTargetPos() + Vector3(0, h, 0);
}

Vector3 SupplyBoxWrapper::GetMarkerPointB() const {
  SupplyBoxModel* model = GetSupplyModel();
  const float h = model && model->GetData() ? model->GetData()->GetColumn24() : 0.0f;
  return GetTargetPos() + Vector3(0, h, 0);
}

int32_t SupplyBoxWrapper::GetPiecesLeft() const {
  SupplyBoxModel* model = GetSupplyModel();
  return model ? model->GetPieces() : 0;
}

GetBackCheckInput SupplyBoxWrapper::GetGetBackCheckInput() const {
  std::optional<GetBackCheckInput> input = GetBackCheckInput::ForLocalAgent("SupplyBox");
  SupplyBoxModel* model = GetSupplyModel();
  if (!input || !model) return GetBackCheckInput::Zero();
  auto* agent = dynamic_cast<character::CharacterAgent*>(battle::BattleSession::GetLocalAgent());
  // The anchor set is shared through the registry, so it is moved onto this box before its pose is
  // asked for. Without a registered set, standPos_ keeps its earlier value and that is what gets
  // reported.
  if (engine::Ref<AnchorSet> anchors = StateRegistry::Get<AnchorSet>(kAnchorStateId)) {
    anchors->transform()->SetPosition(model->GetPosition());
    anchors->transform()->SetRotation(model->GetRotation());
    Quaternion rotation;
    PhysicsQuery::GetAnchorPose(*anchors, GetBackChecker::Tuning().SupplyStandAnchor, standPos_, rotation,
                                agent->GetCharacterRef()->GetViewRotation());
  }
  // standPos_ is mutable so that this const query can keep the result for GetStandPos.
  input->StandPos = standPos_;
  ISupplyView* view = model->GetSupplyView();
  input->GetbackCheckTrans = view ? view->GetSupplyTransform() : nullptr;
  // The turn comes from the view's transform here, whereas GetTargetPos uses the model's rotation.
  // Without a view the center offset is added unturned.
  const Quaternion turn = input->GetbackCheckTrans ? input->GetbackCheckTrans->rotation() : Quaternion::identity();
  input->TargetPos = model->GetPosition() + turn * input->CheckData.GetBackCheckBox.center;
  return *input;
}

engine::Ref<engine::Object> SupplyBoxWrapper::GetLinkedViewObject() const {
  const PhysicsObjectView* view = BaseView();
  return view ? engine::Ref<engine::Object>(view->gameObject().get()) : nullptr;
}

void SupplyBoxWrapper::TakePiece() {
  SupplyBoxModel* model = GetSupplyModel();
  if (!model) return;
  // GetSupplyView throws for a view of another kind, and it is called before the count changes, so
  // a throw leaves the pieces and totals untouched.
  if (ISupplyView* view = model->GetSupplyView()) view->PlayTake();
  model->SetPieces(model->GetPieces() - 1);
  ++taken;
  // Read back from the model rather than computed, because SetPieces clamps at 0.
  lastLeft = model->GetPieces();
  Log::Info("supply box: a piece taken, " + std::to_string(lastLeft) + " left");
}

const PhysicsObjectView* SupplyBoxWrapper::BaseView() const {
  SupplyBoxModel* model = GetSupplyModel();
  // Unlike GetSupplyView, a view of another type gives null here instead of throwing, and the
  // callers then return empty results.
  return model ? dynamic_cast<const PhysicsObjectView*>(model->GetView()) : nullptr;
}

std::vector<engine::Ref<engine::GameObject>> SupplyBoxWrapper::GetViewParts() const {
  const PhysicsObjectView* view = BaseView();
  return view ? view->parts : std::vector<engine::Ref<engine::GameObject>>{};
}

std::vector<engine::Ref<engine::Collider>> SupplyBoxWrapper::GetViewColliders() const {
  const PhysicsObjectView* view = BaseView();
  return view ? view->colliders : std::vector<engine::Ref<engine::Collider>>{};
}

void SupplyBoxView::Start() {
  // Without piece objects or a model no refresh is scheduled.
  if (pieceObjects.empty() || !GetModel()) return;
  engine::Ref<SupplyBoxView> self(this);
  battle::DelayedCall::Run(
      [self] {
        // The call runs later, so the reference is tested again before the view is used.
        if (self) self->Refresh();
      },
      kFirstRefresh);
}

void SupplyBoxView::Refresh() {
  SupplyBoxModel* model = GetSupplyModel();
  if (!model) return;
  const int32_t pieces = model->GetPieces();
  const int32_t n = static_cast<int32_t>(pieceObjects.size());
  if (n < pieces) Log::ErrorFormat("SupplyBox: {0} pieces but only {1} piece objects to show", pieces, n);
  // refreshed_ is needed because shownPieces_ starts at the initial 5: a first refresh of a full
  // box would otherwise look unchanged and log nothing.
  if (pieces != shownPieces_ || !refreshed_)
    Log::Info("supply box: " + std::to_string(pieces) + " of its " + std::to_string(n) + " piece(s) shown");
  refreshed_ = true;
  ++refreshed;
  // Limited to the objects that exist, while shownPieces_ keeps the model's count. With 7 pieces
  // and 5 objects, lastShown is 5 and shownPieces_ is 7.
  lastShown = std::min(pieces, n);
  shownPieces_ = pieces;
  for (int32_t i = 0; i < n; ++i) {
    // With 5 objects and 3 pieces, indices 2 to 4 are active and 0 and 1 are hidden, so pieces
    // vanish from the front of the list. With more pieces than objects the bound is negative and
    // all are shown.
    if (pieceObjects[static_cast<size_t>(i)]) pieceObjects[static_cast<size_t>(i)]->SetActive(i >= n - pieces);
  }
}

void SupplyBoxView::PlayTake() {
  if (!animatedRoot) return;
  if (engine::Ref<engine::Animator> animator = animatedRoot->GetComponent<engine::Animator>()) {
    animator->SetTrigger(kTakeTrigger);
  }
}

std::unique_ptr<engine::Component> SupplyBoxView::Clone() const {
  // A member-wise copy: its piece references still name the source's objects until RemapReferences
  // runs.
  return std::unique_ptr<SupplyBoxView>(new SupplyBoxView(*this));
}

void SupplyBoxView::RemapReferences(const engine::CloneMap& map) {
  PhysicsObjectView::RemapReferences(map);
  // Without this, refreshing the clone would switch the pieces of the box it was copied from.
  for (auto& p : pieceObjects) p = map.Remap(p);
}

int SupplyBoxInfo::GetOwnerCharacterId() const {
  character::Character* owner = model_ ? model_->GetOwner() : nullptr;
  const battle::CharacterSpawnInfo* spawn = owner ? owner->GetSpawnInfo() : nullptr;
  // 0 stands for no owner: a cleared info, a model without an owner, or an owner without spawn
  // info.
  return spawn ? spawn->GetCharacterId() : 0;
}

}  // namespace kestrel::world
