#include "ui/panels/PanelComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/panels/widgets/SmallValueTypes.h"
#include "ui/panels/widgets/TimedVisibility.h"

namespace kestrel::ui {

void RegisterPanelComponents() {
  engine::ComponentRegistry::Register<DelayedActivator>("DelayedActivator");
  engine::SerializedFields::Of<DelayedActivator>("DelayedActivator").Field("delay", &DelayedActivator::delay);
  engine::ComponentRegistry::Register<AutoHideTimer>("AutoHideTimer");
  engine::ComponentRegistry::Register<EnumLogger>("EnumLogger");
  engine::ComponentRegistry::Register<AtlasImage>("AtlasImage");
}

}  // namespace kestrel::ui
