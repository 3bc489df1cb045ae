/*
 * Moves, shows and animates a character's model through a replaceable view, and hangs two items on
 * that view's anchors. The rig keeps the items and their anchor choice itself, so they can be set
 * before a view exists and are attached once one arrives. For the pose, control goes back the
 * other way: the rig passes itself to the view's Attach, which reads the pose kind from it and
 * fires the animator.
 */
#include "character/CharacterModelRig.h"

#include "core/TransformUtil.h"

namespace kestrel::character {

// One value shared by all rigs: writing through the reference changes every head position. At 1.6,
// a model at y = 2 has its head at 3.6.
float& CharacterModelRig::HeadHeight() {
  static float height = 1.6f;
  return height;
}

void CharacterModelRig::Init(ICharacterModelView* v, engine::Ref<engine::GameObject> a, int aOnSecond,
                             engine::Ref<engine::GameObject> b, int bOnSecond) {
  view = v;
  itemA = std::move(a);
  itemAOnSecondAnchor = aOnSecond;
  itemB = std::move(b);
  itemBOnSecondAnchor = bOnSecond;
  AttachItem(itemA, itemAOnSecondAnchor);
  AttachItem(itemB, itemBOnSecondAnchor);
  if (view) view->Attach(*this);
}

// Rehangs both items but sends no pose; that waits for SetActive(true). A null view leaves the
// items where they are.
void CharacterModelRig::SetView(ICharacterModelView* v) {
  view = v;
  AttachItem(itemA, itemAOnSecondAnchor);
  AttachItem(itemB, itemBOnSecondAnchor);
}

void CharacterModelRig::SetItemA(engine::Ref<engine::GameObject> item, int onSecondAnchor) {
  itemA = std::move(item);
  itemAOnSecondAnchor = onSecondAnchor;
  AttachItem(itemA, itemAOnSecondAnchor);
}

void CharacterModelRig::SetItemB(engine::Ref<engine::GameObject> item, int onSecondAnchor) {
  itemB = std::move(item);
  itemBOnSecondAnchor = onSecondAnchor;
  AttachItem(itemB, itemBOnSecondAnchor);
}

void CharacterModelRig::SetActive(bool active) {
  if (view) view->SetActive(active);
  if (itemA) itemA->SetActive(active);
  if (itemB) itemB->SetActive(active);
  // Each activation sends the pose again, after the view is switched on.
  if (active && view) view->Attach(*this);
}

engine::Vector3 CharacterModelRig::GetPosition() const { return view ? view->GetPosition() : engine::Vector3{}; }
void CharacterModelRig::SetPosition(const engine::Vector3& position) {
  if (view) view->SetPosition(position);
}
void CharacterModelRig::SetRotation(const engine::Quaternion& rotation) {
  if (view) view->SetRotation(rotation);
}
engine::Vector3 CharacterModelRig::GetHeadPosition() const { return GetPosition() + engine::Vector3(0, HeadHeight(), 0); }
void CharacterModelRig::PlayAction() {
  if (view) view->PlaySpecialAction();
}
engine::Ref<engine::GameObject> CharacterModelRig::GetGameObject() const { return view ? view->GetGameObject() : nullptr; }

void CharacterModelRig::AttachItem(const engine::Ref<engine::GameObject>& item, int onSecondAnchor) const {
  if (!view || !item) return;
  // Any non-zero value picks the second anchor.
  engine::Ref<engine::Transform> anchor = onSecondAnchor != 0 ? view->GetSecondAnchor() : view->GetFirstAnchor();
  engine::Transform* t = item->transform().get();
  // With false the item keeps its local values, which the next two lines reset so that it sits
  // exactly on the anchor; its local scale is untouched.
  t->SetParent(anchor, false);
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalRotation(engine::Quaternion::identity());
}

int CharacterModelView::TriggerId() {
  static const int id = engine::Animator::StringToHash("ModelAction");
  return id;
}

int CharacterModelView::KindId() {
  static const int id = engine::Animator::StringToHash("ModelActionKind");
  return id;
}

// Until this has run there is no animator, so Attach and PlaySpecialAction return early.
void CharacterModelView::Awake() {
  animator = GetComponent<engine::Animator>();
  firstAnchor = TransformUtil::FindDeep(transform(), kFirstAnchorName);
  secondAnchor = TransformUtil::FindDeep(transform(), kSecondAnchorName);
}

void CharacterModelView::Attach(const CharacterModelRig& rig) {
  engine::Animator* a = animator.get();
  if (!a) return;
  const int kind = rig.GetPoseKind();
  // Kinds 2 to 5 share animator value 3. Any other kind, such as 0, leaves the last value in
  // place, yet the trigger still fires.
  if (kind == 1) a->SetInteger(KindId(), 1);
  else if (kind >= 2 && kind <= 5) a->SetInteger(KindId(), 3);
  a->SetTrigger(TriggerId());
}

void CharacterModelView::PlaySpecialAction() {
  engine::Animator* a = animator.get();
  if (!a) return;
  // This 5 is an animator value, not a pose kind: pose kind 5 becomes 3 in Attach.
  a->SetInteger(KindId(), 5);
  a->SetTrigger(TriggerId());
}

std::unique_ptr<engine::Component> CharacterModelView::Clone() const {
  return std::unique_ptr<engine::Component>(new CharacterModelView(*this));
}

}  // namespace kestrel::character
