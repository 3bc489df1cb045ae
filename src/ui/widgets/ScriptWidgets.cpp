/*
 * Turns clicks and lifecycle messages into stored callbacks, and writes a relay with its named
 * references into a Lua table. Scene references are parsed while the component is read, looked up
 * once the build is over, remapped for clones and finally walked by the export. The command runner
 * holds one pending command kind, set by Push, Pop and the Send calls and acted on by Execute, so
 * a second such call before Execute replaces the first. The remaining components copy positions,
 * rewrite label text or pass text to the native clipboard.
 */
#include "ui/widgets/ScriptWidgets.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/CollectionErrors.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/SerializedFields.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "platform/sdk/core/NativeEntries.h"
#include "ui/framework/SmallUtilities.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"

namespace kestrel::ui {

// ---------------------------------------------------------------- click binder

void ClickBinder::Bind() {
  if (!button) return;
  // The button may outlive the binder: a click after the binder went runs nothing.
  engine::Ref<ClickBinder> self(this);
  // The callback is read at click time, so it may be set or replaced after Bind. Each Bind adds
  // another listener, so binding twice runs the callback twice per click.
  button->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
}

void ClickBinder::Unbind() {
  // Cleared before the button check, so whatever the callback captured is released even when the
  // button is already gone.
  callback = nullptr;
  if (!button) return;
  button->onClick.RemoveAllListeners();
  button = nullptr;
}

// ---------------------------------------------------------------- event relay

void ScriptEventRelay::SetHandlers(std::function<void()> h1, std::function<void()> h2, std::function<void()> h3,
                                   std::function<void()> h4, std::function<void()> h5) {
  // Pointers to the by-value parameters let one loop move them. Slot k lives at index k - 1:
  // passing only h3 changes handlers_[2] and keeps the other four.
  std::function<void()>* given[] = {&h1, &h2, &h3, &h4, &h5};
  for (int i = 0; i < 5; ++i)
    if (*given[i]) handlers_[i] = std::move(*given[i]);
}

void ScriptEventRelay::Run(int slot) const {
  // Slots count from 1 and the index is not range-checked, so callers must pass 1 to 5. An empty
  // slot is skipped.
  if (const Handler& handler = handlers_[slot - 1]) handler();
}

void ScriptEventRelay::OnDestroy() {
  // Slot 5 has to run before the loop empties the slots. Emptying them also releases the script
  // functions and arguments they captured.
  Run(5);
  for (Handler& handler : handlers_) handler = nullptr;
}

namespace {

// table[key] = value on top of the stack (popped).
void SetField(const script::LuaTableRef& table, const char* key) {
  // The value must already be on this same state's stack. The insert turns [value, table] into
  // [table, value], lua_setfield pops the value and the last pop removes the table, leaving the
  // stack one shorter than on entry.
  lua_State* L = table.RawTable().State();
  table.RawTable().Push(L);
  lua_insert(L, -2);
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

script::LuaTableRef ChildTable(const script::LuaFunctionRef& childTable, const script::LuaTableRef& parent,
                               const std::string& key) {
  // The script function receives (parent, key), and only its first result is used. Anything but a
  // table throws with the key in the message.
  script::LuaArgs result = const_cast<script::LuaFunctionRef&>(childTable).Call({parent.RawTable(), key});
  if (result.empty() || !result[0].IsTable())
    throw std::runtime_error("ScriptEventRelay.ExportToTable: the child-table function gave no table for '" + key + "'");
  return script::LuaTableRef(result[0].AsRef());
}

}  // namespace

void ScriptEventRelay::Register() {
  engine::ComponentRegistry::Register<ScriptEventRelay>("ScriptEventRelay");
  engine::SerializedFields::Of<ScriptEventRelay>("ScriptEventRelay")
      .Custom("references", [](ScriptEventRelay& relay, const engine::FieldValue& v) {
        if (!v.IsArray()) return false;
        struct Entry {
          std::string name, path, component;
        };
        // Entries are collected locally, so a malformed one rejects the whole list and leaves the
        // relay's references as they were.
        std::vector<Entry> entries;
        for (size_t i = 0; i < v.size(); ++i) {
          const engine::FieldValue e = v.At(i);
          Entry entry;
          if (!e.IsObject() || !e.Member("name").Get(entry.name) || !e.Member("path").Get(entry.path)) return false;
          // A null component leaves the string empty, which later selects the game object itself.
          if (!e.Member("component").IsNull() && !e.Member("component").Get(entry.component)) return false;
          entries.push_back(std::move(entry));
        }
        engine::Ref<ScriptEventRelay> self(&relay);
        // Paths can only be resolved once the object tree stands, so the lookup is deferred. The
        // closure owns a copy of the entries and a Ref, which is tested because the relay may be
        // destroyed in between.
        engine::SerializedFields::AfterBuild([self, entries] {
          if (!self) return;
          self->references.clear();
          for (const Entry& e : entries) {
            engine::Ref<engine::Object> object;
            if (engine::Transform* t = engine::SerializedFields::ResolvePath(*self, e.path)) {
              if (e.component.empty()) {
                object = t->gameObject();
              } else {
                object = t->gameObject()->GetComponent(e.component);
              }
            }
            // Kept without an object: the export then fails on it by name.
            if (!object) {
              Log::Error("ScriptEventRelay.references: nothing" +
                         (e.component.empty() ? std::string() : " of type " + e.component) + " at '" + e.path +
                         "' for '" + e.name + "' from '" + self->gameObject()->name() + "'");
            }
            self->references.push_back({e.name, object});
          }
        });
        return true;
      });
}

void ScriptEventRelay::RemapReferences(const engine::CloneMap& map) {
  for (NamedReference& reference : references) reference.object = map.Remap(reference.object);
}

void ScriptEventRelay::ExportToTable(const script::LuaTableRef& table, const script::LuaFunctionRef& childTable) {
  std::vector<const ScriptEventRelay*> visiting;
  Export(table, childTable, visiting);
}

// A relay A with a plain reference "title" and a relay B under "sub" gives {relay = A, name = ...,
// refs = {title = ..., sub = {isRelay = true, relay = B, name = ..., refs = {...}}}}. A throw
// part-way leaves the fields already written in the table.
void ScriptEventRelay::Export(const script::LuaTableRef& table, const script::LuaFunctionRef& childTable,
                              std::vector<const ScriptEventRelay*>& visiting) {
  if (table.IsNull()) throw NullReferenceError("ScriptEventRelay.ExportToTable: the table is null");
  visiting.push_back(this);
  lua_State* L = table.RawTable().State();
  script::binding::Stack<ScriptEventRelay*>::Push(L, this);
  SetField(table, kSelfKey);
  lua_pushstring(L, gameObject()->name().c_str());
  SetField(table, kNameKey);
  script::LuaTableRef refs = ChildTable(childTable, table, kReferencesKey);
  for (const NamedReference& reference : references) {
    if (!reference.object)
      throw NullReferenceError("ScriptEventRelay.ExportToTable: the reference '" + reference.name + "' has no object");
    auto* nested = dynamic_cast<ScriptEventRelay*>(reference.object.get());
    // dynamic_cast also accepts derived classes; the exact type test sends those down the
    // plain-object path below.
    if (nested && typeid(*nested) == typeid(ScriptEventRelay)) {
      // A relay met again in this export would recurse without end.
      if (std::find(visiting.begin(), visiting.end(), nested) != visiting.end()) {
        Log::Error("ScriptEventRelay.ExportToTable: '" + reference.name + "' leads back to a relay being exported");
        continue;
      }
      script::LuaTableRef child = ChildTable(childTable, refs, reference.name);
      lua_pushboolean(L, 1);
      SetField(child, kNestedFlag);
      nested->Export(child, childTable, visiting);
      continue;
    }
    script::binding::Stack<engine::Ref<engine::Object>>::Push(L, reference.object);
    // Plain references sharing a name share a key, so the later one wins.
    SetField(refs, reference.name.c_str());
  }
  // The list holds only the path from the first relay down to this one. Popping lets two siblings
  // refer to the same relay, while A to B to A is still caught.
  visiting.pop_back();
}

// ---------------------------------------------------------------- command runner

bool ScriptCommandHandler::HasFinish() const {
  lua_State* L = table_.RawTable().State();
  if (!L) return false;
  table_.RawTable().Push(L);
  lua_getfield(L, -1, "Finish");
  const bool has = lua_isfunction(L, -1);
  // lua_getfield pushes a value even for a missing field (nil), so two pops, field and table,
  // balance the stack either way.
  lua_pop(L, 2);
  return has;
}

void ScriptCommandHandler::Call(const char* name, const script::LuaArgs& args) {
  std::shared_ptr<script::LuaFunctionRef> fn = table_.GetFunction(name);
  if (!fn || fn->IsNull()) throw std::runtime_error(std::string("ScriptCommandHandler: the handler has no ") + name);
  // The table goes first, as a Lua method expects its self: TakeInt(12) calls the function with
  // (table, 12).
  script::LuaArgs withSelf{table_.RawTable()};
  withSelf.insert(withSelf.end(), args.begin(), args.end());
  fn->Call(withSelf);
}

const std::vector<std::string>& ScriptCommandRunner::NotImplementedNames() {
  static const std::vector<std::string> names = {
      "Clone",  "Dispose",  "Reset", "MoveNext", "GetCurrent", "Equals", "CompareTo", "Serialize",
      "Deserialize", "Validate", "Merge", "Split", "Undo", "Redo", "Pause", "Resume"};
  return names;
}

void ScriptCommandRunner::NotImplemented(const std::string& name) {
  throw std::logic_error("ScriptCommandRunner." + name + " is not implemented");
}

void ScriptCommandRunner::Push(std::shared_ptr<ICommandHandler> handler) {
  // The stack does not change until Execute runs; a null handler is accepted here and rejected
  // there.
  kind_ = 3;
  pushed_ = std::move(handler);
}

ICommandHandler& ScriptCommandRunner::Top() const {
  if (stack_.empty()) throw std::out_of_range("ScriptCommandRunner: the handler stack is empty");
  return *stack_.back();
}

bool ScriptCommandRunner::Execute() {
  // Only kind 3 resets itself, to 0, so the next Execute steps the new handler; the others repeat.
  // With A and B stacked, Pop and Execute removes B and steps A; another Execute removes A,
  // finishes it and returns false.
  switch (kind_) {
    case 0:
      Top().Step();
      return true;
    case 1:
      Top().TakeInt(kFixedInt);
      return true;
    case 2:
      if (!text_ || text_->empty()) {
        engine::Debug::LogWarning(kEmptyTextWarning);
        return false;
      }
      Top().TakeText(*text_);
      return true;
    case 3:
      if (!pushed_) throw NullReferenceError("ScriptCommandRunner: the pushed handler is null");
      stack_.push_back(pushed_);
      kind_ = 0;
      return true;
    case 4: {
      if (stack_.empty()) throw std::out_of_range("ScriptCommandRunner: the handler stack is empty");
      // This copy keeps the handler alive past pop_back, for Finish. HasFinish is asked first
      // because a script handler without that function throws when called.
      std::shared_ptr<ICommandHandler> popped = stack_.back();
      stack_.pop_back();
      if (stack_.empty()) {
        if (popped->HasFinish()) popped->Finish();
        return false;
      }
      Top().Step();
      return true;
    }
    default:
      return true;
  }
}

// ---------------------------------------------------------------- followers and blends

void RectFollower::LateUpdate() {
  if (!target) return;
  // Only the position is copied; size and rotation stay the follower's own.
  transform()->SetPosition(target->gameObject()->transform()->position());
}

void PositionBlend::Update() {
  if (!from || !to) return;
  // The blend is not clamped: between x = 0 and x = 8, 0.25 gives 2 and 1.5 overshoots to 12.
  transform()->SetPosition(from->position() * (1 - blend) + to->position() * blend);
}

// ---------------------------------------------------------------- text replacer

void TextReplacer::Awake() {
  label = gameObject()->GetComponent<engine::Text>();
  // The callback captures a bare this, so OnDestroy must unregister it; a token of -1 means
  // nothing was registered.
  if (label) token_ = label->RegisterDirtyLayoutCallback([this] { OnTextChanged(); });
}

void TextReplacer::OnDestroy() {
  if (label && token_ >= 0) label->UnregisterDirtyLayoutCallback(token_);
}

void TextReplacer::OnTextChanged() {
  if (!enabled() || !label) return;
  const std::string search = kSearch;
  std::string text = label->text();
  // This return also ends the recursion if SetText below triggers the callback again, since the
  // replaced text no longer contains the search string.
  if (text.find(search) == std::string::npos) return;
  // The search resumes behind the inserted text: "a{br}b{br}" is replaced at 1, resumes at 2 and
  // finds the next match at 3.
  for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + std::strlen(kReplacement)))
    text.replace(at, search.size(), kReplacement);
  label->SetText(std::move(text));
}

// ---------------------------------------------------------------- clipboard

// Both go through the native plug-in, as the clipboard service does.
void ClipboardText::SetText(const std::string& text) { sdk_clipboard_set(text.c_str()); }
std::string ClipboardText::GetText() { return NativeClipboard().GetText(); }

void ClipboardText::SetTextOnDevice(const std::string& text) {
  // Returns before any native call, so the clipboard keeps its content there.
  if (engine::Application::platformCode() == 0) return;
  SetText(text);
}

}  // namespace kestrel::ui
