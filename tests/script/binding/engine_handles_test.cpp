/*
 * Runs scripts against engine objects held in Lua globals and checks what they see while the
 * object lives, right after an immediate destroy, and across a deferred one. The fixture binds a
 * small component and two functions that return its own handles, so C++ and the scripts work on
 * the same object. The deferred case relies on the player's tick to finish the frame.
 */
#include "script/binding/EngineHandles.h"

#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"

namespace kestrel::script::binding {
namespace {

class Lamp : public engine::Behaviour {
 public:
  int brightness = 5;
  int Brighten(int by) { return brightness += by; }
};

class EngineHandlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua_State* L = env.State();
    Class<engine::GameObject>(L, "GameObject");
    Class<Lamp>(L, "Lamp").Property("Brightness", &Lamp::brightness).Method("Brighten", &Lamp::Brighten);
    go = engine::GameObject::Create("lamp");
    lamp = go->AddComponent<Lamp>();
    // The lambda reads the field at each call, so after a destroy it returns the stale handle
    // rather than one captured while the object lived.
    Function(L, "Scene.Lamp", [this]() { return lamp; });
    Function(L, "Scene.Object", [this]() { return go; });
  }

  // Gives the fixed marker when nothing is thrown, so a search for the expected text fails instead
  // of passing by accident.
  std::string ErrorOf(const std::string& code) {
    try {
      env.DoString(code, "=test");
    } catch (const LuaError& e) {
      return e.what();
    }
    return "(no error)";
  }

  engine::Player player;
  LuaEnv env;
  engine::Ref<engine::GameObject> go;
  engine::Ref<Lamp> lamp;
};

TEST_F(EngineHandlesTest, LiveComponentIsUsableFromScripts) {
  // Starts at 5 and adds 2, so both sides must read 7 from the one object.
  auto r = env.DoString("local l = Scene.Lamp(); l:Brighten(2); return l.Brightness", "=test");
  EXPECT_EQ(r[0].AsInteger(), 7);
  EXPECT_EQ(lamp->brightness, 7);
}

TEST_F(EngineHandlesTest, DestroyedEngineObjectReadsAsNullAndUseIsAnError) {
  // These globals keep values pushed while the object lived. They are tested with IsNull, whereas
  // a fresh call after the destroy compares equal to nil.
  env.DoString("held = Scene.Lamp(); heldObject = Scene.Object()", "=test");
  engine::Object::DestroyImmediate(go);
  auto r = env.DoString("return IsNull(held), IsNull(heldObject), Scene.Lamp() == nil", "=test");
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_TRUE(r[2].AsBoolean()) << "a destroyed handle is pushed as nil";
  EXPECT_NE(ErrorOf("held:Brighten(1)").find("destroyed"), std::string::npos) << ErrorOf("held:Brighten(1)");
  EXPECT_NE(ErrorOf("return held.Brightness").find("destroyed"), std::string::npos);
}

TEST_F(EngineHandlesTest, DeferredDestroyTakesEffectAtTheEndOfTheFrame) {
  env.DoString("held = Scene.Lamp()", "=test");
  engine::Object::Destroy(go);
  EXPECT_FALSE(env.DoString("return IsNull(held)", "=test")[0].AsBoolean());
  // Until this tick the object is only marked for destruction and the held handle still reads as
  // live.
  player.Tick();
  EXPECT_TRUE(env.DoString("return IsNull(held)", "=test")[0].AsBoolean());
}

}  // namespace
}  // namespace kestrel::script::binding
