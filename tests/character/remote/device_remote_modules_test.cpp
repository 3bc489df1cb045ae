// Another player's placed tools: their place timings from the tool configs,
// the floor tools' preview box ahead of the character, and which second
// actions hide the item.

#include <gtest/gtest.h>

#include <functional>

#include "battle/commands/CommandCenter.h"
#include "character/RemoteAgentWorld.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/remote/DeviceRemoteModules.h"
#include "settings/PlacedToolConfigs.h"

namespace kestrel::character {
namespace {

// Holds one config for each tool. The tests lend them in turn to the world's grenade and build the
// module under test on that same item, so every module here works with the grenade's slot and
// rate.
class RemoteDevices : public testing::RemoteAgentWorld {
 protected:
  void SetUp() override {
    RemoteAgentWorld::SetUp();
    interceptor_.PlaceTime = 2.0f;
    // Marks and factors are shares of the place time, not seconds: the pack's 0.25 of 1.0 s is
    // 0.25 s before the item's rate is applied.
    interceptor_.ObjectMark = 0.5f;
    interceptor_.RecallTime = 3.0f;
    pack_.PlaceTime = 1.0f;
    pack_.ObjectFactor = 0.25f;
    pack_.RecallTime = 0.5f;
    pack_.CheckBox.Centre = {0, 0, 1};
    pack_.CheckBox.Size = {0.4f, 0.2f, 0.6f};
  }
  void TearDown() override {
    // The configs are fixture members, so the grenade drops its reference before the world is
    // taken down.
    grenade_->SetAsset({});
    RemoteAgentWorld::TearDown();
  }
  template <class T>
  T* Module(engine::ScriptableObject& config) {
    // The config goes onto the item first, so the module finds it there from its construction on.
    grenade_->SetAsset(engine::Ref<engine::Object>(&config));
    return agent_->MakeModule<T>(*grenade_);
  }
  void Play(uint8_t action) { battle::CommandCenter::PlayActionWith(c_.get(), action, 1, 1); }

  settings::InterceptorConfig interceptor_;
  settings::SupplyPackConfig pack_;
  settings::WireObstacleConfig wire_;
};

TEST_F(RemoteDevices, ThePlaceTimesComeFromTheConfigAndTheItemsRate) {
  auto* m = Module<InterceptorRemoteModule>(interceptor_);
  // Taken from the module because it belongs to the item and not to the tool's config. The release
  // delay is place time * rate * mark, so the interceptor's comes to 2.0 * rate * 0.5.
  const float rate = m->GetThrowTimes().Second;
  EXPECT_FLOAT_EQ(m->GetThrowTimes().First, 2.0f);
  EXPECT_FLOAT_EQ(m->GetReleaseDelay(), 2.0f * rate * 0.5f);
  EXPECT_FLOAT_EQ(m->GetUseTimes().First, 3.0f);
  EXPECT_FLOAT_EQ(m->GetUseTimes().Second, 1.0f);

  auto* p = Module<SupplyPackRemoteModule>(pack_);
  // The pack's module sits on the same grenade, so the rate read above holds for it too.
  EXPECT_FLOAT_EQ(p->GetReleaseDelay(), 1.0f * rate * 0.25f);
  engine::Vector3 position, scale;
  p->GetReleasePose(position, scale);
  // The box centre is an offset in the character's own space: it is turned by the character's
  // rotation and then added to its position, which puts the preview one unit ahead whichever way
  // the character faces.
  const engine::Vector3 expected = c_->GetPosition() + c_->GetRotation() * engine::Vector3{0, 0, 1};
  EXPECT_NEAR((position - expected).magnitude(), 0, 1e-4f);
  EXPECT_EQ(scale, (engine::Vector3{0.4f, 0.2f, 0.6f}));
}

TEST_F(RemoteDevices, TheInterceptorHidesOn13And23TheWireOn23AndThePackNever) {
  struct Case {
    const char* name;
    uint8_t action;
    bool hidden;
  };
  // Every tool is tried with both actions, which shows the wire staying visible on 13 as well as
  // hiding on 23.
  for (const Case& c : {Case{"interceptor", 13, true}, Case{"interceptor", 23, true}, Case{"wire", 13, false},
                        Case{"wire", 23, true}, Case{"pack", 23, false}, Case{"pack", 13, false}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.action));
    // The cast gives the conditional a common type; without it the wire's and the pack's pointers
    // are unrelated and the expression doesn't compile.
    RemoteEquipmentModule* m = std::string(c.name) == "interceptor" ? Module<InterceptorRemoteModule>(interceptor_)
                               : std::string(c.name) == "wire"      ? static_cast<RemoteEquipmentModule*>(
                                                                     Module<WireObstacleRemoteModule>(wire_))
                                                                    : Module<SupplyPackRemoteModule>(pack_);
    // All the cases share one grenade, so it is shown again in case the previous one hid it.
    battle::CommandCenter::SetActive(grenade_, true);
    Play(c.action);
    m->ApplyCurrentAction();
    EXPECT_EQ(!grenade_->IsEnabled(), c.hidden);
  }
}

TEST_F(RemoteDevices, EachToolsStemMakesItsModuleAndItsController) {
  struct Case {
    const char* stem;
    std::function<bool(RemoteEquipmentModule*)> isModule;
  };
  for (const Case& c : {Case{"Interceptor", [](auto* m) { return dynamic_cast<InterceptorRemoteModule*>(m) != nullptr; }},
                        Case{"SupplyPack", [](auto* m) { return dynamic_cast<SupplyPackRemoteModule*>(m) != nullptr; }},
                        Case{"WireObstacle",
                             [](auto* m) { return dynamic_cast<WireObstacleRemoteModule*>(m) != nullptr; }}}) {
    SCOPED_TRACE(c.stem);
    const ItemClass* kind = ItemClasses::Find(c.stem);
    ASSERT_NE(kind, nullptr);
    // A stem needs all three makers: the item, the local player's controller and the remote
    // module. The module is made only after this check, as calling an empty maker would fail.
    ASSERT_TRUE(kind->MakeItem && kind->MakeController && kind->MakeRemote);
    kestrel::testing::LogCapture quiet;  // every module files itself under the grenade's slot
    EXPECT_TRUE(c.isModule(agent_->AdoptModule(kind->MakeRemote(*agent_, *grenade_))));
  }
}

}  // namespace
}  // namespace kestrel::character
