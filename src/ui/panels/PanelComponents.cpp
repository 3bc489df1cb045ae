/*
 * Ties the names used in scene and prefab data to the panels' component types and their loadable
 * members, and builds the two objects of the update prompt. A component is first registered by
 * name; its plain values are then mapped as fields, while links to other objects or components are
 * mapped as references. This has to run before data naming these components is loaded.
 */
#include "ui/panels/PanelComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/panels/widgets/DisplayWidgets.h"
#include "ui/panels/widgets/OpenUrlButton.h"
#include "ui/panels/widgets/PromptDialog.h"
#include "ui/panels/widgets/SmallValueTypes.h"
#include "ui/panels/widgets/TimedVisibility.h"

namespace kestrel::ui {

app::UpdatePromptParts MakeUpdatePromptParts(const engine::Ref<engine::GameObject>& parent) {
  // Without a parent both parts come back empty. Otherwise the order counts: the dialog fills the
  // first member of the result, the button the second.
  if (!parent) return {};
  return {PromptDialog::Create(parent)->gameObject(), OpenUrlButton::Create(parent)->gameObject()};
}

void RegisterPanelComponents() {
  engine::ComponentRegistry::Register<DelayedActivator>("DelayedActivator");
  // The quoted names are the keys to stored data, so renaming the C++ member is harmless while
  // changing the string cuts existing data off from it.
  engine::SerializedFields::Of<DelayedActivator>("DelayedActivator").Field("delay", &DelayedActivator::delay);
  engine::RefMember<DelayedActivator, engine::GameObject>("DelayedActivator", "target", &DelayedActivator::target);
  engine::ComponentRegistry::Register<AutoHideTimer>("AutoHideTimer");
  // Types with just a Register line can be named in data, but none of their members is mapped
  // here.
  engine::ComponentRegistry::Register<EnumLogger>("EnumLogger");
  engine::ComponentRegistry::Register<AtlasImage>("AtlasImage");
  engine::ComponentRegistry::Register<ConfigIcon>("ConfigIcon");
  engine::ComponentRegistry::Register<BatteryLevelSource>("BatteryLevelSource");
  engine::SerializedFields::Of<BatteryLevelSource>("BatteryLevelSource")
      .Field("interval", &BatteryLevelSource::interval);
  // A list, unlike the single references below: one source can hold several indicators.
  engine::RefList<BatteryLevelSource, BatteryIndicator, BatteryLevelSource>("BatteryLevelSource", "indicators",
                                                                            &BatteryLevelSource::indicators);
  engine::ComponentRegistry::Register<BatteryIndicator>("BatteryIndicator");
  engine::SerializedFields::Of<BatteryIndicator>("BatteryIndicator")
      .Field("high", &BatteryIndicator::high)
      .Field("middle", &BatteryIndicator::middle)
      .Field("low", &BatteryIndicator::low);
  engine::RefMember<BatteryIndicator, engine::Slider>("BatteryIndicator", "slider", &BatteryIndicator::slider);
  engine::RefMember<BatteryIndicator, engine::Graphic>("BatteryIndicator", "graphic", &BatteryIndicator::graphic);
  engine::ComponentRegistry::Register<AnimatorSignSwitch>("AnimatorSignSwitch");
  engine::ComponentRegistry::Register<DimToggleWidget>("DimToggleWidget");
  engine::ComponentRegistry::Register<OpenUrlButton>("OpenUrlButton");
  engine::ComponentRegistry::Register<PromptDialog>("PromptDialog");
}

}  // namespace kestrel::ui
