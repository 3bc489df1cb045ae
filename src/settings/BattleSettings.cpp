#include "settings/BattleSettings.h"

#include <utility>

#include "core/Log.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"

namespace kestrel::settings {

void BattleSettings::Register() {
  engine::ScriptableObjectRegistry::Register<BattleSettings>(kTypeName);
  engine::SerializedFields::Of<BattleSettings>(kTypeName)
      .Custom("MarkButton", [](BattleSettings& s, const engine::FieldValue& v) {
        if (!v.IsObject()) return false;
        MarkButtonSettings m = s.MarkButton;
        engine::FieldValue alpha = v.Member("CooldownAlpha");
        if (!alpha.IsNull() && !alpha.Get(m.CooldownAlpha)) return false;
        s.MarkButton = m;
        return true;
      })
      .Custom("SlotColors", [](BattleSettings& s, const engine::FieldValue& v) {
        if (!v.IsObject()) return false;
        HudSlotColors c = s.SlotColors;
        auto read = [&v](const char* key, auto& out) {
          engine::FieldValue field = v.Member(key);
          return field.IsNull() || field.Get(out);
        };
        if (!read("UnavailableBackground", c.unavailableBackground) ||
            !read("UnavailableForeground", c.unavailableForeground) ||
            !read("SwitchableBackground", c.switchableBackground) ||
            !read("SwitchableForeground", c.switchableForeground) ||
            !read("CurrentBackground", c.currentBackground) || !read("CurrentForeground", c.currentForeground) ||
            !read("UnavailableAlpha", c.unavailableAlpha))
          return false;
        s.SlotColors = c;
        return true;
      })
      .Custom("Replay", [](BattleSettings& s, const engine::FieldValue& v) {
        if (!v.IsObject()) return false;
        ReplaySettings r = s.Replay;
        for (auto [name, field] : {std::pair{"DeathReplayRewind", &r.DeathReplayRewind},
                                   std::pair{"RoundReplayRewind", &r.RoundReplayRewind}}) {
          engine::FieldValue value = v.Member(name);
          if (!value.IsNull() && !value.Get(*field)) return false;
        }
        s.Replay = r;
        return true;
      });
}

const BattleSettings& BattleSettings::GetInstance() {
  static engine::Ref<BattleSettings> loaded;
  static bool missingLogged = false;
  if (!loaded) {
    Register();
    loaded = engine::Resources::Load<BattleSettings>(kResourcePath);
  }
  if (const BattleSettings* s = loaded.get()) return *s;
  static const BattleSettings defaults;
  if (!missingLogged) {
    missingLogged = true;
    Log::WarningFormat("BattleSettings: no asset at {0}; the defaults are used", kResourcePath);
  }
  return defaults;
}

}  // namespace kestrel::settings
