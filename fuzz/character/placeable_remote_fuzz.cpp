// Another player's placeable device hears aim, deploy and recall reports with
// arbitrary slots, object ids and poses (non-finite ones too), through its
// remote agent, between clock steps that run the delayed model hide; the
// agent may be released part way, after which only the clock runs. Nothing
// may crash, the preview shows exactly while an aim is held, the attached
// object is always one of the device's own, and a hide pending at the
// release never reaches the model.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzCharacterWorld.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/items/PlaceableDeviceController.h"
#include "character/remote/PlaceableDeviceRemoteModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "settings/PlaceableDeviceConfig.h"
#include "character/StubPlacedObject.h"

namespace {

using namespace kestrel;
using character::RemoteItemNotice;
using fuzzing::Check;
using fuzzing::Read;

class Model final : public battle::IProperty<battle::prop::SetActive>,
                    public battle::IProperty<battle::prop::SetRotation> {
 public:
  bool Get(battle::prop::SetActive) const override { return active; }
  void Set(battle::prop::SetActive, const bool& v) override {
    Check(live);
    active = v;
  }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& v) override {
    Check(live);
    rotation = v;
  }
  bool live = true, active = true;
  engine::Quaternion rotation = engine::Quaternion::identity();
};

using Placed = character::testing::StubPlacedObject;

class Device final : public character::Equipment, public character::IPlaceableDevice {
 public:
  using Equipment::Equipment;
  const settings::PlaceableDeviceConfig* GetDeviceConfig() const override { return &config; }
  ecs::PackedId GetDeviceId() override { return {}; }
  character::IPlacedObject* GetHeldObject() const override { return nullptr; }
  const std::vector<character::IPlacedObject*>& GetPlacedObjects() const override { return placed; }
  character::IPlacementProgressView* GetProgressView() const override { return nullptr; }
  engine::Ref<engine::GameObject> GetPreviewObject() const override { return preview; }
  battle::IProperty<battle::prop::SetActive>* GetCarriedModel() const override { return model; }
  bool IsSearchEnabled() const override { return true; }
  const config::EquipmentRowC* GetHintRow() const override { return nullptr; }
  int32_t GetItemId() const override { return 7; }
  settings::PlaceableDeviceConfig config;
  std::vector<character::IPlacedObject*> placed;
  engine::Ref<engine::GameObject> preview;
  Model* model = nullptr;
};

float AnyFloat(const uint8_t*& p, const uint8_t* end) {
  // Mostly small finite values; a marker byte lets raw bits (NaN, infinities, huge) through.
  const uint8_t how = Read<uint8_t>(p, end);
  if (how == 0xFF) return Read<float>(p, end);
  return static_cast<float>(Read<int16_t>(p, end)) / 64.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::CharacterFuzzWorld& world = *new fuzzing::CharacterFuzzWorld(2);
  // Engine time on a manual clock, so the delayed hide falls due by the input alone.
  static auto& clock = *new std::shared_ptr<engine::ManualClock>(std::make_shared<engine::ManualClock>());
  static engine::Player& player = *new engine::Player(clock);
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  battle::DelayedCall::Clear();
  auto c = character::Character::Create(*world.spawn, false);
  Check(c != nullptr);
  auto* agent = dynamic_cast<character::RemoteCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kRemote, c.get(), {}, "RemoteAgent"));
  Check(agent != nullptr);
  Check(!c->GetItems().empty());

  const uint8_t* p = data;
  const uint8_t* end = data + size;
  Device device(c->GetItems().begin()->second->GetItemConfigId(), c.get());
  device.config.RecallActionTime = static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
  device.config.RecallHideFactor = static_cast<float>(Read<int8_t>(p, end)) / 64.0f;
  device.preview = engine::GameObject::Create("Preview");
  device.preview->SetActive(false);
  auto model = std::make_unique<Model>();
  device.model = model.get();
  std::vector<std::unique_ptr<Placed>> placed;
  for (uint64_t i = 1; i <= 3; ++i) {
    placed.push_back(std::make_unique<Placed>(0x1234000000000000ull | i));
    device.placed.push_back(placed.back().get());
  }
  // Filed under the device's slot before the agent builds the loadout's modules.
  auto* module = agent->MakeModule<character::PlaceableDeviceRemoteModule>(device);
  agent->Initialise();
  const uint16_t slot = device.GetSlotId();
  Check(agent->FindModule(slot) == module);

  float now = 1;
  bool released = false;
  while (p < end) {
    const uint8_t op = *p++;
    switch (op % 6) {
      case 0:
      case 5: {  // a clock step; an agent tick while there is one
        const float step = static_cast<float>(Read<uint8_t>(p, end)) / 16.0f;
        now += step;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        for (float left = step; left > 0; left -= 0.1f) {
          clock->AdvanceSeconds(left < 0.1f ? left : 0.1f);
          player.Tick();
        }
        battle::DelayedCall::Tick();
        if (released) break;
        agent->TickAgent();
        Check(device.preview->activeSelf() == module->GetPlacementPose().has_value());
        break;
      }
      case 4: {  // the agent released: a hide pending now must never reach the model
        if (released) break;
        agent->Release();
        released = true;
        model->live = false;
        break;
      }
      default: {
        if (released) break;
        RemoteItemNotice n;
        n.NoticeKind = op % 6 == 1   ? RemoteItemNotice::kPlaceableAim
                       : op % 6 == 2 ? RemoteItemNotice::kPlaceableDeploy
                                     : RemoteItemNotice::kPlaceableRecall;
        const uint8_t flags = Read<uint8_t>(p, end);
        n.Slot = flags & 1 ? Read<uint16_t>(p, end) : slot;
        n.Flag = flags & 2;
        if (flags & 4) n.Position = engine::Vector3{AnyFloat(p, end), AnyFloat(p, end), AnyFloat(p, end)};
        if (flags & 8)
          n.Rotation = engine::Quaternion{AnyFloat(p, end), AnyFloat(p, end), AnyFloat(p, end), AnyFloat(p, end)};
        const uint8_t which = Read<uint8_t>(p, end);
        n.ObjectId = which < 3 ? placed[which]->GetId().value : which == 3 ? 0 : Read<uint64_t>(p, end);
        agent->Dispatch(n);
        break;
      }
    }
    if (!released) {
      character::IPlacedObject* attached = module->GetAttached();
      bool own = attached == nullptr;
      for (auto* o : device.placed) own = own || o == attached;
      Check(own);
    }
  }
  if (!released) agent->Release();
  model->live = false;
  clock->AdvanceSeconds(1000);
  player.Tick();
  battle::DelayedCall::Tick();
  c->Destroy();
  engine::Object::DestroyImmediate(device.preview.get());
  battle::DelayedCall::Clear();
  session.ClearTimeline();
  return 0;
}
