// Supply boxes: the count never goes below zero, the view shows the last
// piece objects for the pieces left, and a take lowers the count; the server's
// grant of a use of the box takes a piece, its refusal none.

#include <gtest/gtest.h>

#include <vector>

#include "battle/routing/MessageRoutes.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "net/battle/messages/messages_events.gen.h"
#include "support/LogCapture.h"
#include "world/BattleServerFixture.h"
#include "world/scene_objects/SceneObjectFixture.h"
#include "world/scene_objects/SupplyBoxes.h"

namespace kestrel::world::testing {
namespace {

using SupplyBoxes = SceneObjectTest;

// Follows a supply box's piece count through its three layers: the model holds it, the bound view
// shows it, and the wrapper lowers it when a piece is taken. The view draws only on Refresh, so a
// count set on the model is not expected on screen before that call. A take can be made directly
// or come as a server result, which needs installed routes, a session and a box filed in the
// context. Hand-made views are unbound before their game objects are destroyed.
TEST_F(SupplyBoxes, PiecesNeverGoBelowZeroAndTheViewShowsTheLastOnes) {
  SupplyBoxModel model(Id(14), Row(kPlain), 1);
  EXPECT_EQ(model.GetPieces(), 5);
  model.SetPieces(-3);
  EXPECT_EQ(model.GetPieces(), 0);

  auto box = engine::GameObject::Create("Box");
  auto view = box->AddComponent<SupplyBoxView>();
  std::vector<engine::Ref<engine::GameObject>> pieces;
  for (int i = 0; i < 5; ++i) {
    pieces.push_back(engine::GameObject::Create("Piece"));
    view->pieceObjects.push_back(pieces.back());
  }
  model.BindView(view.get());
  model.SetPieces(2);
  view->Refresh();
  EXPECT_EQ(view->GetShownPieces(), 2);
  // With 2 of 5 pieces left, the first 5 - 2 = 3 objects are hidden and indexes 3 and 4 stay on.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pieces[static_cast<size_t>(i)]->activeSelf(), i >= 3) << i;

  model.SetPieces(7);  // more than it can show: logged, all shown
  kestrel::testing::LogCapture log;
  view->Refresh();
  EXPECT_TRUE(log.Contains("piece objects to show"));
  for (const auto& p : pieces) EXPECT_TRUE(p->activeSelf());

  // The view is let go while it and the model both still exist.
  model.BindView(nullptr);
  for (auto& p : pieces) engine::Object::DestroyImmediate(p);
  engine::Object::DestroyImmediate(box);
}

TEST_F(SupplyBoxes, ATakeLowersTheCountAndTheBoxIsATakeFromSupplyTarget) {
  LiveAt(1);
  auto* box = dynamic_cast<SupplyBoxWrapper*>(
      ObjectFactory::Create(Id(14), {0, 0, 0}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetGetBackCheckMode(), IGetBackTarget::kTakeFromSupply);
  EXPECT_FALSE(box->IsGetBackOwnerOnly());
  // The fixture's row spawns a view of another type, so the cast to a supply view fails by
  // throwing.
  EXPECT_THROW(box->TakePiece(), std::bad_cast) << "its row's view is not a supply view";
  box->GetSupplyModel()->BindView(nullptr);
  box->TakePiece();
  // The box started with 5 and two takes were tried, yet 4 are left: the one that threw took
  // nothing. Without a view a take lowers the count and skips the display.
  EXPECT_EQ(box->GetPiecesLeft(), 4);
  EXPECT_TRUE(box->GetViewParts().empty() && box->GetViewColliders().empty()) << "no view";

  auto go = engine::GameObject::Create("Box");
  auto view = go->AddComponent<SupplyBoxView>();
  view->parts.push_back(engine::GameObject::Create("Part"));
  view->colliders.push_back(go->AddComponent<engine::BoxCollider>());
  box->GetSupplyModel()->BindView(view.get());
  EXPECT_EQ(box->GetViewParts(), view->parts);
  EXPECT_EQ(box->GetViewColliders(), view->colliders);
  box->GetSupplyModel()->BindView(nullptr);
  // The part is reached through the view, so it must be destroyed before the object that carries
  // the view.
  engine::Object::DestroyImmediate(view->parts[0]);
  engine::Object::DestroyImmediate(go);
}

TEST_F(SupplyBoxes, TheServersGrantOfAUseTakesAPieceAndItsRefusalNone) {
  BattleServer server;
  server.Connect();
  battle::routing::MessageRoutes::Install(server.Client());
  server.Client().SetSession(&Session());
  LiveAt(1);
  auto* box = dynamic_cast<SupplyBoxWrapper*>(
      ObjectFactory::Create(Id(14), {0, 0, 0}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_NE(box, nullptr);
  // The message names the box by id alone, so the box must be filed in the context to be found.
  Context().AddWorldObject(box);
  auto go = engine::GameObject::Create("Box");
  auto view = go->AddComponent<SupplyBoxView>();
  box->GetSupplyModel()->BindView(view.get());
  // Sends one use result for this box; Field4 carries the grant or refusal. The return value tells
  // whether the message was delivered, not whether a piece was taken.
  const auto result = [&](bool accepted) {
    net::BattleMessage375 m;
    m.Data.Field1 = 3;
    m.Data.Field2.value = 6865;
    m.Data.Field3 = net::NetU64{box->GetId().value};
    m.Data.Field4.value = accepted;
    const bool delivered = server.Deliver(m);
    Session().Update();  // the received command runs with the session's frame
    return delivered;
  };
  // The counter is static and may already hold takes from earlier tests, so the difference is
  // checked: the refusal adds 0 and the two grants add 2.
  const int takenBefore = SupplyBoxWrapper::TakenCount();
  ASSERT_TRUE(result(false));
  EXPECT_EQ(box->GetPiecesLeft(), 5) << "refused";
  ASSERT_TRUE(result(true));
  ASSERT_TRUE(result(true));
  EXPECT_EQ(box->GetPiecesLeft(), 3);
  EXPECT_EQ(SupplyBoxWrapper::TakenCount() - takenBefore, 2);
  EXPECT_EQ(SupplyBoxWrapper::LastPiecesLeft(), 3);
  box->GetSupplyModel()->BindView(nullptr);
  Context().RemoveWorldObject(box->GetId());
  engine::Object::DestroyImmediate(go);
}

}  // namespace
}  // namespace kestrel::world::testing
