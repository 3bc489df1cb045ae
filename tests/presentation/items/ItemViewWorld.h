#pragma once
// The item view tests' world: the character world with player 4's character
// (its local view, the second view variant) made before each test, and the
// item views a test makes, destroyed before the character after it.

#include <memory>
#include <vector>

#include "character/CharacterFixture.h"
#include "presentation/items/EquipmentView.h"

namespace kestrel::presentation::testing {

class ItemViewWorld : public character::testing::CharacterWorld {
 protected:
  void SetUp() override {
    spawn_ = Spawn(4);
    c_ = character::Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    for (auto& v : views_) {
      if (v) engine::Object::DestroyImmediate(engine::Ref<engine::Object>(v->gameObject().get()));
    }
    if (c_) c_->Destroy();
  }
  /// A new action record (parameters 1 and 1).
  void SetAction(uint8_t id, uint8_t previous = 0, float start = 0) {
    battle::ActionRecord r;
    r.ActionId = id;
    r.PreviousActionId = previous;
    r.StartTime = start;
    r.Params = {1, 1};
    c_->SetAction(r);
  }

  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<character::Character> c_;
  std::vector<engine::Ref<EquipmentView>> views_;
};

}  // namespace kestrel::presentation::testing
