/*
 * Runs Lua scripts against atlas image and config icon components and checks the effect on the
 * engine objects behind them. The fixture installs an asset source that knows one sprite,
 * "icon_b". A test pushes a component into the Lua state as a global, the script calls its
 * methods, and the C++ side then reads the image, the returned value and the count of released
 * assets.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/Graphic.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "support/AssetTableSource.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/panels/widgets/DisplayWidgets.h"
#include "ui/widgets/WidgetsBinding.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

class AtlasBinding : public UiTestBase {
 protected:
  AtlasBinding() {
    source_->assets["icon_b"] = engine::Ref<engine::Object>(sprite_.get());
    session::AssetProvider::GetInstance().SetSource(source_);
  }
  // The provider is a singleton, so the source is taken out again before the fixture's members are
  // destroyed.
  ~AtlasBinding() override { session::AssetProvider::GetInstance().SetSource(nullptr); }
  engine::Ref<engine::Sprite> Sprite(size_t) const { return engine::Ref<engine::Sprite>(sprite_.get()); }

  // Owns the sprite that the source refers to. Declared before the source, it is destroyed after
  // it.
  std::unique_ptr<engine::Sprite> sprite_ = std::make_unique<engine::Sprite>("icon_b");
  std::shared_ptr<kestrel::testing::AssetTableSource> source_ = std::make_shared<kestrel::testing::AssetTableSource>();
};

TEST_F(AtlasBinding, ScriptsSetAnAtlasImage) {
  auto go = Child("Icon");
  auto image = go->AddComponent<engine::Image>();
  auto atlas = go->AddComponent<AtlasImage>();
  script::LuaEnv env;
  // The binding has to be opened before the push, so that the component's methods are known when
  // the script calls them.
  OpenWidgetsBinding(env.State());
  script::binding::Stack<engine::Ref<AtlasImage>>::Push(env.State(), atlas);
  lua_setglobal(env.State(), "Icon");
  script::LuaArgs r = env.DoString(R"(
    Icon:SetSpriteName("icon_b")
    Icon:SetColor(Color.New(0, 1, 0, 1))
    Icon:SetImageEnabled(false)
    local c = Icon:GetColor()
    return c.g
  )",
                                   "=atlas");
  // The sprite name was resolved through the installed source and set on the Image of the same
  // object, which the script never touched directly.
  EXPECT_EQ(image->sprite(), Sprite(0));
  EXPECT_FALSE(image->enabled());
  ASSERT_EQ(r.size(), 1u);
  // The green part of the color set from the script comes back through GetColor, which checks both
  // directions of the conversion.
  EXPECT_EQ(r[0].AsNumber(), 1);
  // A portrait by config id (no table loaded here: the id is kept and logged).
  auto icon = go->AddComponent<ConfigIcon>();
  script::binding::Stack<engine::Ref<ConfigIcon>>::Push(env.State(), icon);
  lua_setglobal(env.State(), "Portrait");
  env.DoString("Portrait:SetIconId(5)", "=portrait");
  EXPECT_EQ(icon->iconId(), 5);
  engine::Object::DestroyImmediate(go.get());  // gives its sprite back while the source lives
  EXPECT_EQ(source_->released, 1);
}

}  // namespace
}  // namespace kestrel::ui::testing
