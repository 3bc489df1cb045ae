#pragma once
// Small components the scripts attach to interface objects: a button click
// binder, a relay of five component messages to script functions that also
// exports its named references into a script table, a command runner over a
// stack of handlers, a follower of another rectangle, a position blend
// between two transforms, a text replacer and the clipboard text.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "script/LuaRefs.h"

namespace kestrel::ui {

class ClickBinder final : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> button;
  std::function<void()> callback;

  /// Adds the click listener to a live button.
  void Bind();
  void OnClick() const {
    if (callback) callback();
  }
  /// Forgets the callback, and removes every click listener of a live button and forgets it.
  void Unbind();
};

class ScriptEventRelay : public engine::Behaviour {
 public:
  static constexpr const char* kSelfKey = "relay";
  static constexpr const char* kNameKey = "name";
  static constexpr const char* kReferencesKey = "refs";
  static constexpr const char* kNestedFlag = "isRelay";

  struct NamedReference {
    std::string name;
    engine::Ref<engine::Object> object;
  };
  std::vector<NamedReference> references;

  /// Registers the relay for scene files: `references` is a list of
  /// {name, path, component}, each path seen from the relay's object and the
  /// component a type name on it (the object itself without one).
  static void Register();
  /// A clone's references point into the clone's tree, as the prefab's point into its own.
  void RemapReferences(const engine::CloneMap& map) override;

  using Handler = std::function<void()>;
  /// Slot k (1 to 5) calls function k with the argument; an empty function leaves its slot.
  void SetHandlers(std::function<void()> h1, std::function<void()> h2, std::function<void()> h3,
                   std::function<void()> h4, std::function<void()> h5);
  bool HasHandler(int slot) const { return slot >= 1 && slot <= 5 && static_cast<bool>(handlers_[slot - 1]); }

  /// Exports the relay, its name and its references into the script table; a
  /// nested relay exports itself into a child table flagged kNestedFlag. The
  /// child-table function makes (or finds) a table under a key of a table.
  virtual void ExportToTable(const script::LuaTableRef& table, const script::LuaFunctionRef& childTable);

  // The five messages: enable runs slot 1, disable 2, start 4, focus 3, destroy 5 and then empties every slot.
  void OnEnable() override { Run(1); }
  void OnDisable() override { Run(2); }
  void Start() override { Run(4); }
  void OnApplicationFocus(bool) override { Run(3); }
  void OnDestroy() override;

 private:
  void Run(int slot) const;
  void Export(const script::LuaTableRef& table, const script::LuaFunctionRef& childTable,
              std::vector<const ScriptEventRelay*>& visiting);
  Handler handlers_[5];
};

/// What the command runner's stack holds.
class ICommandHandler {
 public:
  virtual ~ICommandHandler() = default;
  virtual void Step() = 0;
  virtual void TakeInt(int value) = 0;
  virtual void TakeText(const std::string& text) = 0;
  /// Whether the handler offers the finish operation the last pop runs.
  virtual bool HasFinish() const = 0;
  virtual void Finish() = 0;
};

/// A script table as a handler: its functions Step, TakeInt, TakeText and (optional) Finish.
class ScriptCommandHandler final : public ICommandHandler {
 public:
  explicit ScriptCommandHandler(script::LuaTableRef table) : table_(std::move(table)) {}
  void Step() override { Call("Step", {}); }
  void TakeInt(int value) override { Call("TakeInt", {value}); }
  void TakeText(const std::string& text) override { Call("TakeText", {text}); }
  bool HasFinish() const override;
  void Finish() override { Call("Finish", {}); }

 private:
  void Call(const char* name, const script::LuaArgs& args);
  script::LuaTableRef table_;
};

class ScriptCommandRunner {
 public:
  static constexpr const char* kFixedText = "next";
  static constexpr const char* kEmptyTextWarning = "ScriptCommandRunner: the text command has no text";
  static constexpr int kFixedInt = 12;
  /// The names of the operations that are not implemented.
  static const std::vector<std::string>& NotImplementedNames();

  void Push(std::shared_ptr<ICommandHandler> handler);
  void Pop() { kind_ = 4; }
  void SendText() {
    kind_ = 2;
    text_ = kFixedText;
  }
  void SendInt() { kind_ = 1; }
  /// Runs the pending command (it stays pending); false to stop.
  bool Execute();
  size_t Depth() const { return stack_.size(); }
  int Kind() const { return kind_; }
  [[noreturn]] static void NotImplemented(const std::string& name);

 private:
  ICommandHandler& Top() const;
  int kind_ = 0;
  std::shared_ptr<ICommandHandler> pushed_;
  std::optional<std::string> text_;
  std::vector<std::shared_ptr<ICommandHandler>> stack_;
};

/// Keeps its rectangle on another one (the follower MountInUiPath points at the path's last object).
class RectFollower final : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> target;
  void LateUpdate() override;
};

class PositionBlend final : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> from;
  engine::Ref<engine::Transform> to;
  float blend = 0;
  void Update() override;
};

class TextReplacer final : public engine::Behaviour {
 public:
  static constexpr const char* kSearch = "{br}";
  static constexpr const char* kReplacement = "\n";
  engine::Ref<engine::Text> label;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnTextChanged();
  int token_ = -1;
};

/// The system clipboard's text (UTF-8), through the platform clipboard.
struct ClipboardText {
  static void SetText(const std::string& text);
  static std::string GetText();
  /// Nothing on platform id 0 (the desktop editor).
  static void SetTextOnDevice(const std::string& text);
};

}  // namespace kestrel::ui
