#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "script/LuaEnv.h"
#include "script/binding/Binding.h"
#include "../ScriptTestSupport.h"

namespace kestrel::script::binding {

// A weak handle as the engine's object handles work: the object can be
// destroyed while scripts still hold it.
struct Thing {
  explicit Thing(std::string n) : name(std::move(n)) {}
  virtual ~Thing() = default;
  std::string name;
  bool destroyed = false;
  virtual std::string Kind() const { return "thing"; }
};
struct ThingHandle {
  Thing* ptr = nullptr;
};
template <>
struct HandleTraits<ThingHandle> {
  using Type = Thing;
  static Thing* Resolve(const ThingHandle& h) { return h.ptr && !h.ptr->destroyed ? h.ptr : nullptr; }
  static ThingHandle FromPointer(Thing* p) { return ThingHandle{p}; }
};

struct Crate : Thing {
  explicit Crate(std::string n) : Thing(std::move(n)) {}
  std::string Kind() const override { return "crate"; }
  int weight = 3;
};

struct Counter {
  Counter() = default;
  explicit Counter(int start) : value(start) {}
  Counter(int a, int b) : value(a * b) {}
  int value = 0;
  std::string label = "c";
  int Add(int n) { return value += n; }
  std::string Describe(const std::string& s) const { return label + ":" + s; }
  std::string Describe(double d) const { return label + "#" + std::to_string(static_cast<int>(d)); }
  int Twice() const { return value * 2; }
  void Fail() { throw std::runtime_error("counter jammed"); }
  static int Sum(int a, int b) { return a + b; }
  Event<int> changed;
  void Fire(int v) { changed.Invoke(v); }
};

enum class Color { Red = 1, Green = 2 };

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua_State* L = env.State();
    Class<Counter>(L, "Counter")
        .Constructor<>()
        .Constructor<int>()
        .Constructor<int, int>()
        .Method("Add", &Counter::Add)
        .Method("Describe", static_cast<std::string (Counter::*)(const std::string&) const>(&Counter::Describe))
        .Method("Describe", static_cast<std::string (Counter::*)(double) const>(&Counter::Describe))
        .Method("Fail", &Counter::Fail)
        .Method("Fire", &Counter::Fire)
        .Property("Value", &Counter::value)
        .Property("Label", &Counter::label)
        .Property("Twice", &Counter::Twice)
        .Static("Sum", &Counter::Sum)
        .Constant("Max", 99)
        .Enum<Color>("Color", {{"Red", Color::Red}, {"Green", Color::Green}})
        .Event("Changed", &Counter::changed);
    Class<Thing>(L, "Thing").Property("Name", &Thing::name).Method("Kind", &Thing::Kind);
    Class<Crate, Thing>(L, "Crate").Constructor<std::string>().Property("Weight", &Crate::weight);
    Function(L, "Game.Keep", [this](std::shared_ptr<Thing> t) { kept = std::move(t); });
    Function(L, "Game.Find", [this](const std::string& n) -> ThingHandle {
      if (n == "box") return ThingHandle{&crate};
      if (n == "rock") return ThingHandle{&rock};
      return ThingHandle{};
    });
    Function(L, "Game.NameOf", [](Thing* t) { return t ? t->name : std::string("<nil>"); });
    Function(L, "Game.Weigh", [](Crate& c) { return c.weight; });
    Function(L, "Game.Paint", [](Color c) { return static_cast<int>(c); });
    Function(L, "Game.Label", [](const std::string& s, std::optional<int> n, std::optional<std::string> tail) {
      return s + std::to_string(n.value_or(-1)) + tail.value_or("~");
    });
  }

  LuaArgs Run(const std::string& code) { return env.DoString(code, "=test"); }
  std::string ErrorOf(const std::string& code) {
    return testing::LuaErrorOf([&] { Run(code); });
  }

  LuaEnv env;
  Crate crate{"box"};
  Thing rock{"rock"};
  std::shared_ptr<Thing> kept;
};

TEST_F(BindingTest, ConstructCallReadAndWrite) {
  auto r = Run(R"(
    local c = Counter(5)
    c:Add(2)
    c.Value = c.Value + 10
    c.Label = "x"
    return c.Value, c.Twice, c:Describe("a"), Counter.New(3, 4).Value, Counter().Value,
           Counter.Sum(2, 3), Counter.Max, Counter.Color.Green, Game.Paint(Counter.Color.Red))");
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[0].AsInteger(), 17);
  EXPECT_EQ(r[1].AsInteger(), 34);
  EXPECT_EQ(r[2].AsString(), "x:a");
  EXPECT_EQ(r[3].AsInteger(), 12);
  EXPECT_EQ(r[4].AsInteger(), 0);
  EXPECT_EQ(r[5].AsInteger(), 5);
  EXPECT_EQ(r[6].AsInteger(), 99);
  EXPECT_EQ(r[7].AsInteger(), 2);
  EXPECT_EQ(r[8].AsInteger(), 1);
}

TEST_F(BindingTest, OverloadChosenByArgumentTypes) {
  auto r = Run(R"(local c = Counter(); return c:Describe("s"), c:Describe(7.9))");
  EXPECT_EQ(r[0].AsString(), "c:s");
  EXPECT_EQ(r[1].AsString(), "c#7");
  std::string err = ErrorOf("Counter():Describe(true)");
  EXPECT_NE(err.find("no overload of 'Counter.Describe' takes (boolean)"), std::string::npos) << err;
  EXPECT_NE(err.find("(string)"), std::string::npos) << err;
}

TEST_F(BindingTest, WrongArgumentsNameClassAndMember) {
  struct Case {
    const char* code;
    const char* expected;
  };
  const Case cases[] = {
      {"Counter():Add('x')", "bad argument #1 to 'Counter.Add' (integer expected, got string)"},
      {"Counter():Add(1.5)", "bad argument #1 to 'Counter.Add' (integer expected, got number)"},
      {"Counter():Add()", "'Counter.Add' expects 1 argument, got 0"},
      {"Counter():Add(1, 2)", "'Counter.Add' expects 1 argument, got 2"},
      {"local c = Counter(); c.Add(Thing, 1)", "bad self to 'Counter.Add' (Counter expected, got table)"},
      {"Counter(true)", "no overload of 'Counter.New' takes (boolean)"},
      {"Counter().Value = 'x'", "bad argument #1 to 'Counter.Value' (integer expected, got string)"},
      {"Counter().Twice = 1", "property 'Counter.Twice' is read-only"},
      {"Counter().Nope = 1", "'Counter' has no writable member 'Nope'"},
      {"Game.Weigh(Counter())", "bad argument #1 to 'Game.Weigh' (Crate expected, got Counter)"},
      {"Game.Paint(2^40)", "integer in range expected"},
      {"Game.Label()", "'Game.Label' expects 1 to 3 arguments, got 0"},
      {"Game.Label('a', 1, 'b', 2)", "'Game.Label' expects 1 to 3 arguments, got 4"},
  };
  for (const auto& c : cases) {
    std::string err = ErrorOf(c.code);
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.code << " -> " << err;
  }
  // The position of the calling script line is part of the message.
  EXPECT_EQ(ErrorOf("\nCounter():Add('x')").rfind("test:2:", 0), 0u);
}

TEST_F(BindingTest, TrailingOptionalArgumentsMayBeLeftOut) {
  auto r = Run(R"(return Game.Label("a"), Game.Label("a", 2), Game.Label("a", nil, "!"), Game.Label("a", 3, "?"))");
  EXPECT_EQ(r[0].AsString(), "a-1~");
  EXPECT_EQ(r[1].AsString(), "a2~");
  EXPECT_EQ(r[2].AsString(), "a-1!");
  EXPECT_EQ(r[3].AsString(), "a3?");
}

TEST_F(BindingTest, ExceptionInBoundCallBecomesLuaError) {
  auto r = Run(R"(
    local ok, err = pcall(function() Counter():Fail() end)
    return ok, err)");
  EXPECT_FALSE(r[0].AsBoolean());
  EXPECT_NE(r[1].AsString().find("'Counter.Fail': counter jammed"), std::string::npos) << r[1].AsString();
  // The state stays usable afterwards.
  EXPECT_EQ(Run("return Counter(1):Add(1)")[0].AsInteger(), 2);
}

TEST_F(BindingTest, InheritanceAndDynamicType) {
  auto r = Run(R"(
    local b = Game.Find("box")
    return b.Name, b.Weight, b:Kind(), Game.NameOf(b), Game.Weigh(b), Game.Find("rock"):Kind(),
           Game.Find("box") == b, rawequal(Game.Find("box"), b))");
  EXPECT_EQ(r[0].AsString(), "box");
  EXPECT_EQ(r[1].AsInteger(), 3);
  EXPECT_EQ(r[2].AsString(), "crate");
  EXPECT_EQ(r[3].AsString(), "box");
  EXPECT_EQ(r[4].AsInteger(), 3);
  EXPECT_EQ(r[5].AsString(), "thing");
  EXPECT_TRUE(r[6].AsBoolean());
  EXPECT_TRUE(r[7].AsBoolean()) << "the same object pushes the same userdata";
  EXPECT_NE(ErrorOf("Game.Weigh(Game.Find('rock'))").find("Crate expected, got Thing"), std::string::npos);
}

// An object the script made, taken as its base and kept, outlives the
// script's own reference to it.
TEST_F(BindingTest, AScriptMadeObjectKeptAsItsBaseIsSharedNotBorrowed) {
  Run("Game.Keep(Crate.New('made')); collectgarbage(); collectgarbage()");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, "made");
  EXPECT_EQ(kept->Kind(), "crate");
  EXPECT_GE(kept.use_count(), 1);
  std::weak_ptr<Thing> watch = kept;
  Run("Game.Keep(nil)");
  kept.reset();
  EXPECT_TRUE(watch.expired()) << "the shared owner is let go with the last reference";
}

TEST_F(BindingTest, DestroyedObjectIsCaught) {
  Run("held = Game.Find('box')");
  crate.destroyed = true;
  auto r = Run("return Game.NameOf(held), IsNull(held), IsNull(Game.Find('box')), Game.Find('box') == nil");
  EXPECT_EQ(r[0].AsString(), "<nil>") << "a destroyed object passes as null";
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_TRUE(r[3].AsBoolean()) << "a destroyed handle pushes nil";
  EXPECT_NE(ErrorOf("return held.Name").find("bad self to 'Thing.Name' (Thing (the object has been destroyed)"),
            std::string::npos)
      << ErrorOf("return held.Name");
  EXPECT_NE(ErrorOf("Game.Weigh(held)").find("destroyed"), std::string::npos);
  EXPECT_NE(ErrorOf("held:Kind()").find("destroyed"), std::string::npos);
  // A tick sweeps the dead entry; the script's value stays safely dead.
  env.Tick();
  EXPECT_TRUE(Run("return IsNull(held)")[0].AsBoolean());
}

TEST_F(BindingTest, ForeignValuesAreNeverReadAsObjects) {
  // A light userdata points at a lone int and a file handle is a small full
  // userdata: neither may be read as an object, even under a class metatable.
  static int lone = 0;
  env.Protected([](lua_State* L) {
    lua_pushlightuserdata(L, &lone);
    lua_setglobal(L, "light");
  });
  Run("debug.setmetatable(light, getmetatable(Counter())); debug.setmetatable(io.stdout, getmetatable(Counter()))");
  struct Case {
    const char* code;
    const char* expected;
  };
  const Case cases[] = {
      {"return light.Value", "bad self to 'Counter.Value' (Counter expected, got userdata)"},
      {"return light:Add(1)", "bad self to 'Counter.Add' (Counter expected, got userdata)"},
      {"return io.stdout.Twice", "bad self to 'Counter.Twice' (Counter expected, got userdata)"},
      {"return Game.Weigh(light)", "bad argument #1 to 'Game.Weigh' (Crate expected, got userdata)"},
      {"return Game.NameOf(io.stdout)", "bad argument #1 to 'Game.NameOf' (Thing expected, got userdata)"},
  };
  for (const auto& c : cases) {
    std::string err = ErrorOf(c.code);
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.code << " -> " << err;
  }
  EXPECT_FALSE(Run("debug.setmetatable(light, nil); return IsNull(light)")[0].AsBoolean());
}

TEST_F(BindingTest, BaseMembersAddedAfterTheSubclassAreInherited) {
  Class<Thing>(env.State(), "Thing")
      .Method("Shout", [](Thing& t) { return t.name + "!"; })
      .Property("Loud", [](const Thing& t) { return t.name.size() > 2; });
  auto r = Run("local b = Game.Find('box'); return b:Shout(), b.Loud, b.Weight, b.Missing");
  EXPECT_EQ(r[0].AsString(), "box!");
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsInteger(), 3);
  EXPECT_TRUE(r[3].IsNil());
}

// A subclass's member of a name its base already binds is its own: the subclass's wins on the subclass,
// and the base keeps only its own.
TEST_F(BindingTest, SubclassMembersOfAnInheritedNameAreTheSubclasss) {
  lua_State* L = env.State();
  Class<Thing>(L, "Thing")
      .Static("Make", [] { return std::string("thing"); })
      .Method("Tag", [](Thing&) { return std::string("thing"); });
  Class<Crate, Thing>(L, "Crate")
      .Static("Make", [] { return std::string("crate"); })
      .Method("Tag", [](Crate&) { return std::string("crate"); });
  auto r = Run("return Crate.Make(), Thing.Make(), Game.Find('box'):Tag(), Game.Find('rock'):Tag()");
  EXPECT_EQ(r[0].AsString(), "crate");
  EXPECT_EQ(r[1].AsString(), "thing") << "the base's static is not changed by its subclass";
  EXPECT_EQ(r[2].AsString(), "crate");
  EXPECT_EQ(r[3].AsString(), "thing");
  // Overloads of one class still add up.
  Class<Crate, Thing>(L, "Crate").Static("Make", [](int n) { return std::string("crates ") + std::to_string(n); });
  r = Run("return Crate.Make(), Crate.Make(2), Thing.Make()");
  EXPECT_EQ(r[0].AsString(), "crate");
  EXPECT_EQ(r[1].AsString(), "crates 2");
  EXPECT_EQ(r[2].AsString(), "thing");
}

TEST_F(BindingTest, EventFiresIntoLuaAndStopsAfterRemoval) {
  auto r = Run(R"(
    local c = Counter()
    local seen = {}
    local function h(v) seen[#seen + 1] = v end
    c.Changed:Add(h)
    c:Fire(1)
    c:Fire(2)
    local n = c.Changed:Count()
    local removed = c.Changed:Remove(h)
    c:Fire(3)
    return #seen, seen[1], seen[2], n, removed, c.Changed:Count(), c.Changed:Remove(h))");
  EXPECT_EQ(r[0].AsInteger(), 2);
  EXPECT_EQ(r[1].AsInteger(), 1);
  EXPECT_EQ(r[2].AsInteger(), 2);
  EXPECT_EQ(r[3].AsInteger(), 1);
  EXPECT_TRUE(r[4].AsBoolean());
  EXPECT_EQ(r[5].AsInteger(), 0);
  EXPECT_FALSE(r[6].AsBoolean());
}

TEST_F(BindingTest, EventHandlerErrorReachesTheFiringCode) {
  Counter* c = nullptr;
  Function(env.State(), "Expose", [&c](Counter& x) { c = &x; });
  Run("keep = Counter(); keep.Changed:Add(function(v) error('handler says ' .. v) end); Expose(keep)");
  ASSERT_NE(c, nullptr);
  try {
    c->Fire(4);
    FAIL() << "no error";
  } catch (const LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("handler says 4"), std::string::npos) << e.what();
  }
}

TEST_F(BindingTest, ScriptTablesFunctionsAndDelegates) {
  lua_State* L = env.State();
  LuaTableRef kept;
  std::function<int(int)> fn;
  Function(L, "Keep", [&](LuaTableRef t, std::function<int(int)> f) {
    kept = std::move(t);
    fn = std::move(f);
  });
  Function(L, "MakeAdder", [](int n) { return std::function<int(int)>([n](int x) { return x + n; }); });
  Function(L, "Join", [](std::vector<std::string> parts, Rest rest) {
    std::string out;
    for (auto& p : parts) out += p;
    return out + "/" + std::to_string(rest.values.size());
  });
  auto r = Run(R"(
    t = { greet = function() return "hi" end }
    Keep(t, function(x) return x * 3 end)
    return MakeAdder(10)(5), Join({"a", "b"}, 1, 2, 3))");
  EXPECT_EQ(r[0].AsInteger(), 15);
  EXPECT_EQ(r[1].AsString(), "ab/3");
  EXPECT_EQ(fn(4), 12);
  EXPECT_EQ(kept.GetFunction("greet")->Call({})[0].AsString(), "hi");
  EXPECT_EQ(kept, LuaTableRef(env.GetGlobal("t")));
  EXPECT_NE(ErrorOf("Keep(1, print)").find("bad argument #1 to 'Keep' (table expected, got number)"),
            std::string::npos);
}

TEST_F(BindingTest, ValueObjectsOutliveNothingTheyPointInto) {
  // An object-typed member reads as a copy: changing it leaves the owner alone.
  struct Point {
    int x = 7;
  };
  struct Holder {
    Point inner;
  };
  Class<Point>(env.State(), "Point").Property("X", &Point::x);
  Class<Holder>(env.State(), "Holder").Constructor<>().Property("Inner", &Holder::inner);
  auto r = Run(R"(local h = Holder(); local i = h.Inner; i.X = 1
                  local again = h.Inner.X; h = nil; collectgarbage(); return i.X, again)");
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), 7);
}

}  // namespace kestrel::script::binding
