#include "ui/UIRoot.h"

#include <array>
#include <memory>

#include "core/Log.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::ui {

namespace {
engine::Ref<UIRoot>& Instance() {
  static engine::Ref<UIRoot> instance;
  return instance;
}
}  // namespace

namespace {
// Stable keys: callers and stored data refer to them by index.
constexpr std::array<const char*, UIRoot::kTextCount> kTexts = {
    "ui_root_text_000",
    "ui_root_text_001",
    "ui_root_text_002",
    "ui_root_text_003",
    "ui_root_text_004",
    "ui_root_text_005",
    "ui_root_text_006",
    "ui_root_text_007",
    "ui_root_text_008",
    "ui_root_text_009",
    "ui_root_text_010",
    "ui_root_text_011",
    "ui_root_text_012",
    "ui_root_text_013",
    "ui_root_text_014",
    "ui_root_text_015",
    "ui_root_text_016",
    "ui_root_text_017",
    "ui_root_text_018",
    "ui_root_text_019",
    "ui_root_text_020",
    "ui_root_text_021",
    "ui_root_text_022",
    "ui_root_text_023",
    "ui_root_text_024",
    "ui_root_text_025",
    "ui_root_text_026",
    "ui_root_text_027",
    "ui_root_text_028",
    "ui_root_text_029",
    "ui_root_text_030",
    "ui_root_text_031",
    "ui_root_text_032",
    "ui_root_text_033",
    "ui_root_text_034",
    "ui_root_text_035",
    "ui_root_text_036",
    "ui_root_text_037",
    "ui_root_text_038",
    "ui_root_text_039",
    "ui_root_text_040",
    "ui_root_text_041",
    "ui_root_text_042",
    "ui_root_text_043",
    "ui_root_text_044",
    "ui_root_text_045",
    "ui_root_text_046",
    "ui_root_text_047",
    "ui_root_text_048",
    "ui_root_text_049",
    "ui_root_text_050",
    "ui_root_text_051",
    "ui_root_text_052",
    "ui_root_text_053",
    "ui_root_text_054",
    "ui_root_text_055",
    "ui_root_text_056",
    "ui_root_text_057",
    "ui_root_text_058",
    "ui_root_text_059",
    "ui_root_text_060",
    "ui_root_text_061",
    "ui_root_text_062",
    "ui_root_text_063",
    "ui_root_text_064",
    "ui_root_text_065",
    "ui_root_text_066",
    "ui_root_text_067",
    "ui_root_text_068",
    "ui_root_text_069",
    "ui_root_text_070",
    "ui_root_text_071",
    "ui_root_text_072",
    "ui_root_text_073",
    "ui_root_text_074",
    "ui_root_text_075",
    "ui_root_text_076",
    "ui_root_text_077",
    "ui_root_text_078",
    "ui_root_text_079",
    "ui_root_text_080",
    "ui_root_text_081",
    "ui_root_text_082",
    "ui_root_text_083",
    "ui_root_text_084",
    "ui_root_text_085",
    "ui_root_text_086",
    "ui_root_text_087",
    "ui_root_text_088",
    "ui_root_text_089",
    "ui_root_text_090",
    "ui_root_text_091",
    "ui_root_text_092",
    "ui_root_text_093",
    "ui_root_text_094",
    "ui_root_text_095",
    "ui_root_text_096",
    "ui_root_text_097",
    "ui_root_text_098",
    "ui_root_text_099",
    "ui_root_text_100",
    "ui_root_text_101",
    "ui_root_text_102",
    "ui_root_text_103",
    "ui_root_text_104",
    "ui_root_text_105",
    "ui_root_text_106",
    "ui_root_text_107",
    "ui_root_text_108",
    "ui_root_text_109",
    "ui_root_text_110",
    "ui_root_text_111",
    "ui_root_text_112",
    "ui_root_text_113",
};
}  // namespace

std::string_view UIRoot::GetText(int index) {
  if (index < 0 || index >= kTextCount) {
    Log::ErrorFormat("UIRoot: no fixed text at index {0} (0 to {1}).", index, kTextCount - 1);
    return {};
  }
  return kTexts[static_cast<size_t>(index)];
}

engine::Ref<UIRoot> UIRoot::Find() { return Instance(); }

engine::Ref<UIRoot> UIRoot::Get() {
  if (!Instance()) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(kObjectName);
    go->AddComponent<UIRoot>();
  }
  return Instance();
}

void UIRoot::Awake() {
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject().get()));
  Instance() = engine::Ref<UIRoot>(this);
}

void UIRoot::OnDestroy() {
  if (Instance().get() == this) Instance() = nullptr;
}

void UIRoot::ShowTransitionCover() {
  if (hiding_) {
    StopCoroutine(hiding_);
    hiding_ = nullptr;
  }
  if (!cover_) {
    cover_ = engine::GameObject::Create(kCoverName);
    cover_->SetLayer(kCoverLayer);
    cover_->transform()->SetParent(transform(), false);
  }
  cover_->SetActive(true);
}

void UIRoot::HideTransitionCoverAfter(float seconds) {
  if (hiding_) StopCoroutine(hiding_);
  hiding_ = StartCoroutine(HideLater(seconds));
}

engine::Routine UIRoot::HideLater(float seconds) {
  co_yield std::make_shared<engine::WaitForSeconds>(seconds);
  if (cover_) cover_->SetActive(false);
  hiding_ = nullptr;
}

bool UIRoot::TransitionCoverVisible() const { return cover_ && cover_->activeSelf(); }

}  // namespace kestrel::ui
