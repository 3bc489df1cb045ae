/*
 * Registers the item displays with a Lua state so that scripts can create, fill and release them.
 * The engine exports open first, then the base display, then the derived kinds, each naming the
 * class it extends. The calls bound on the base do the work for the derived kinds through virtual
 * methods.
 */
#include "script/display/DisplayBinding.h"

#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/display/ItemDisplay.h"
#include "script/exports/Exports.h"

namespace kestrel::script {

void OpenDisplayBinding(lua_State* L) {
  using binding::Class;
  exports::OpenEngineExports(L);
  // ItemDisplay has pure virtual methods, so it is registered without a factory. RowId and Level
  // have a getter only; scripts change them through the setters, which also redraw.
  Class<ItemDisplay>(L, "ItemDisplay")
      .Static("Create", &ItemDisplay::Create)
      .Static("CreateOn", &ItemDisplay::CreateOn)
      .Static("GetItemName", &ItemDisplay::GetItemName)
      .Method("SetId", [](ItemDisplay& d, int64_t id) { d.SetId(id); })
      .Method("SetPair", [](ItemDisplay& d, int32_t row, int32_t level) { d.SetPair(row, level); })
      .Method("PlayCurrentStar", [](ItemDisplay& d) { d.PlayCurrentStar(); })
      .Method("PlayNextStar", [](ItemDisplay& d) { d.PlayNextStar(); })
      .Method("PlayAllStars", [](ItemDisplay& d) { d.PlayAllStars(); })
      .Method("Release", [](ItemDisplay& d) { d.Release(); })
      .Method("SetTime", [](ItemDisplay& d, int64_t ms) { d.SetTime(ms); })
      .Method("SetValuePair", [](ItemDisplay& d, int32_t a, int32_t b) { d.SetValuePair(a, b); })
      .Static("GetTimeText", &ItemDisplay::GetTimeText)
      .Method("GetMode", &ItemDisplay::GetMode)
      .Method("SetMode", &ItemDisplay::SetMode)
      .Property("LevelVisible", [](const ItemDisplay& d) { return d.LevelVisible; },
                [](ItemDisplay& d, bool on) { d.LevelVisible = on; })
      .Property("RowId", [](const ItemDisplay& d) { return d.RowId(); })
      .Property("Level", [](const ItemDisplay& d) { return d.Level(); });
  // The factory must hand out a shared_ptr: LoadAsync takes weak_from_this, which is empty without
  // one, and the finished load would be dropped.
  Class<ItemIconDisplay, ItemDisplay>(L, "ItemIconDisplay").Factory([] { return std::make_shared<ItemIconDisplay>(); });
  Class<ItemLevelDisplay, ItemIconDisplay>(L, "ItemLevelDisplay").Factory([] {
    return std::make_shared<ItemLevelDisplay>();
  });
  Class<ScriptIconSlot, ItemIconDisplay>(L, "ScriptIconSlot").Factory([] { return std::make_shared<ScriptIconSlot>(); });
  Class<CountLabelSlot, ItemDisplay>(L, "CountLabelSlot").Factory([] { return std::make_shared<CountLabelSlot>(); });
}

}  // namespace kestrel::script
