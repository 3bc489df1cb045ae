// The attachment holder tells its objects when they come and go; the
// component detaches through its holder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "battle/features/Attachments.h"

namespace kestrel::settings {
namespace {

// Writes each callback into a log owned by the test, so that both the calls and their order can be
// compared. Two such objects share one log, which shows that the old object is told before the new
// one.
struct Attachable final : IAttachable {
  Attachable(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  std::string name;
  std::vector<std::string>* log;
  void OnAttached(AttachmentHolder&) override { log->push_back("attached " + name); }
  void OnDetached() override { log->push_back("detached " + name); }
};

TEST(Attachments, TheHolderTellsTheOldAndTheNewObjectOnlyOnAChange) {
  std::vector<std::string> log;
  Attachable a{"a", &log}, b{"b", &log};
  AttachmentHolder holder;
  holder.SetAttached(&a);
  // Adds no entry. The first call logs one, this one none and the next one two, which makes the
  // three expected.
  holder.SetAttached(&a);
  holder.SetAttached(&b);
  EXPECT_EQ(log, (std::vector<std::string>{"attached a", "detached a", "attached b"}));
  engine::Player player;
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("attachment");
  AttachmentComponent& component = *object->AddComponent<AttachmentComponent>();
  component.Detach();  // no holder: nothing
  component.SetHolder(&holder);
  component.Detach();
  EXPECT_EQ(holder.GetAttached(), nullptr);
  // Detaching through the component reaches the object the holder still had, b.
  EXPECT_EQ(log.back(), "detached b");
  engine::Object::DestroyImmediate(object.get());
}

}  // namespace
}  // namespace kestrel::settings
