#pragma once
// A developer screen for sending any lobby request or battle message by hand:
// a column of drop-down levels walks the message catalogue, a chosen leaf
// shows one row per parameter (name, type, input), and the message goes out
// once or repeatedly with an interval. Nothing in the game opens it; it sits
// in developer content.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace kestrel {
struct TypeDescription;
}

namespace kestrel::engine {
class Button;
class Dropdown;
class GameObject;
class InputField;
class Text;
class Transform;
}  // namespace kestrel::engine

namespace kestrel::render {

class BattleMessageEntry;
class CatalogNode;
class MessageCatalog;
class RequestEntry;

/// One shown level: its node and the drop-down that offers the node's visible children.
class CatalogLevel {
 public:
  using Callback = std::function<void(int level, int option)>;

  /// Fills the object's drop-down with a placeholder and the node's visible names
  /// and listens to it; an object without a drop-down is left alone.
  CatalogLevel(int level, CatalogNode* node, Callback callback, engine::Ref<engine::GameObject> object);
  ~CatalogLevel();
  CatalogLevel(const CatalogLevel&) = delete;
  CatalogLevel& operator=(const CatalogLevel&) = delete;

  void OnOptionChanged(int option);

  static constexpr const char* kPlaceholder = "-";

  int Level;
  CatalogNode* Node;
  Callback OnSelected;

 private:
  engine::Ref<engine::Dropdown> dropdown_;
  int token_ = -1;
};

/// One parameter row: the name and type labels and the value input.
class ParamRow {
 public:
  static constexpr const char* kNamePart = "Name";
  static constexpr const char* kTypePart = "Type";
  static constexpr const char* kValuePart = "Value";

  ParamRow(const std::string& name, const std::string& valueType, engine::Ref<engine::GameObject> row);

  engine::Ref<engine::Text> NameLabel;
  std::string ValueType;
  engine::Ref<engine::Text> TypeLabel;
  engine::Ref<engine::InputField> ValueInput;
};

class MessageTestPanel : public engine::Behaviour {
 public:
  MessageTestPanel() = default;
  // Its sheets and tree of levels belong to this instance: a copy starts with none.
  MessageTestPanel(const MessageTestPanel&) = delete;
  MessageTestPanel& operator=(const MessageTestPanel&) = delete;
  // Set in the content.
  engine::Ref<engine::Transform> levelsContainer;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Transform> paramsContainer;
  engine::Ref<engine::Button> sendButton;
  engine::Ref<engine::GameObject> levelPrefab;
  engine::Ref<engine::GameObject> paramRowPrefab;
  engine::Ref<engine::Button> repeatButton;
  engine::Ref<engine::InputField> repeatCountInput;
  /// Milliseconds between repeated sends.
  engine::Ref<engine::InputField> repeatIntervalInput;
  engine::Ref<engine::Button> traceButton;
  engine::Ref<engine::Button> rebuildButton;

  /// The catalogue the panel walks (the shared one unless set before Start).
  void SetCatalog(MessageCatalog* catalog) { catalog_ = catalog; }

  void Rebuild();
  void OnLevelSelected(int level, int option);
  void ShowRequestParams(const RequestEntry& entry);
  void ShowBattleMessageParams(const BattleMessageEntry& entry);
  engine::Ref<engine::GameObject> GetLevelObject(int index);
  engine::Ref<engine::GameObject> GetParamRowObject(int index);
  void SendSelected();
  /// Builds the selected message from the rows and sends it; false (logged) when
  /// nothing went out.
  bool Send(const TypeDescription* type);
  /// A new object of the selected type with the rows' texts stored (the family
  /// base as in TypeDescription::create); null (logged) when a text does not parse.
  std::shared_ptr<void> ComposeSelected();
  void StartRepeat();
  void ToggleEventTrace();

  const TypeDescription* SelectedType() const { return selectedType_; }
  int SelectedTag() const { return selectedTag_; }
  int DeepestLevel() const { return deepestLevel_; }
  const std::vector<std::unique_ptr<CatalogLevel>>& Levels() const { return levels_; }
  const std::vector<ParamRow>& Rows() const { return rows_; }
  /// The repeat run still going, if any.
  bool IsRepeating() const;

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  friend class RepeatSendRun;
  MessageCatalog& Catalog();
  static engine::Ref<engine::GameObject> ObjectAt(const engine::Ref<engine::Transform>& container,
                                                  const engine::Ref<engine::GameObject>& prefab, int index);
  void ClearRows();
  bool SendRequest();
  bool SendBattleMessage();

  MessageCatalog* catalog_ = nullptr;
  std::vector<std::unique_ptr<CatalogLevel>> levels_;
  int deepestLevel_ = 0;
  std::vector<ParamRow> rows_;
  const TypeDescription* selectedType_ = nullptr;
  int selectedTag_ = 0;
  std::vector<std::pair<engine::Ref<engine::Button>, int>> clicks_;
  // The loaded prefabs stay through an unload of unused assets while the panel draws from them.
  std::vector<engine::AssetHold> prefabHolds_;
  engine::CoroutinePtr repeat_;
  std::shared_ptr<bool> repeatDone_;
};

/// The state of one repeated send, stepped once per frame as the panel's coroutine.
class RepeatSendRun final : public engine::IEnumerator {
 public:
  explicit RepeatSendRun(MessageTestPanel* panel, std::shared_ptr<bool> done);

  bool MoveNext() override;
  const engine::YieldValue& Current() const override { return current_; }
  void Reset() override { throw engine::NotSupportedError("a repeat run cannot restart"); }

 private:
  bool Finish();

  MessageTestPanel* panel_;
  std::shared_ptr<bool> done_;
  const TypeDescription* type_ = nullptr;
  bool started_ = false;
  int remaining_ = 0;
  int64_t intervalMs_ = 0;
  bool ready_ = false;
  double stopwatchStart_ = 0;  // real seconds; the stopwatch runs once started
  bool stopwatchRunning_ = false;
  engine::YieldValue current_;
};

}  // namespace kestrel::render
