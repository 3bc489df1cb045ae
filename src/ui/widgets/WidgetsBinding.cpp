#include "ui/widgets/WidgetsBinding.h"

#include <functional>

#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"
#include "ui/ItemIdView.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/panels/widgets/DisplayWidgets.h"
#include "ui/widgets/CountdownButton.h"

namespace kestrel::ui {

void OpenWidgetsBinding(lua_State* L) {
  using script::binding::Class;
  script::exports::OpenEngineExports(L);
  Class<CountdownButton, engine::Behaviour>(L, "CountdownButton")
      .Static("StartOn", &CountdownButton::StartOn)
      .Static("FinishOn", &CountdownButton::FinishOn)
      .Method("SetCount", &CountdownButton::SetCount)
      .Method("Reset", &CountdownButton::Reset)
      .Method("IsCounting", &CountdownButton::IsCounting)
      .Method("CheckFinished", &CountdownButton::CheckFinished)
      .Method("CheckFinishedIfCounting", &CountdownButton::CheckFinishedIfCounting)
      .Method("SetReverse", &CountdownButton::SetReverse)
      .Method("SetOnFinished", [](CountdownButton& b, std::function<void()> fn) { b.onFinished = std::move(fn); })
      .Method("SetOnClick", [](CountdownButton& b, std::function<void()> fn) { b.onClick = std::move(fn); })
      .Property("State", &CountdownButton::state)
      .Property("Progress", &CountdownButton::progress)
      .Property("Remaining", &CountdownButton::remaining)
      .Property("TriggerKind", &CountdownButton::triggerKind);
  Class<AtlasImage, engine::Behaviour>(L, "AtlasImage")
      .Method("SetSpriteName", &AtlasImage::SetSpriteName)
      .Method("SetColor", [](AtlasImage& a, engine::Color c) { a.SetColor(c); })
      .Method("GetColor", &AtlasImage::GetColor)
      .Method("SetImageEnabled", &AtlasImage::SetImageEnabled);
  Class<ConfigIcon, engine::Behaviour>(L, "ConfigIcon").Method("SetIconId", &ConfigIcon::SetIconId);
  Class<ItemIdView, engine::Behaviour>(L, "ItemIdView").Method("SetId", [](ItemIdView& v, int64_t id) { v.SetId(id); });
}

}  // namespace kestrel::ui
