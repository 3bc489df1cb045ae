#pragma once
// Shows one sub-panel of a parent rect at a time, chosen by the kind carried
// in the states a state source publishes (the local character's aim state
// picks the crosshair, say). A kind's panel is built on first use from the
// prefab its config row names, or taken from the prefabs loaded in advance,
// and then kept and only shown and hidden. The panel operations called on the
// switcher go to the current panel. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/ports/PanelStates.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "session/AssetProvider.h"

namespace kestrel::ui {

using battle::PanelState;
using battle::PanelStateSource;

/// A panel over one instantiated prefab.
class SwitchedPanel {
 public:
  explicit SwitchedPanel(engine::Ref<engine::GameObject> object) : object_(std::move(object)) {}
  virtual ~SwitchedPanel() = default;

  virtual void Close(const PanelState& state);
  /// The owner's switch (a crosshair turned on or off).
  virtual void SetOn(bool on) { on_ = on; }
  virtual void SetSize(float size) { size_ = size; }
  virtual void Redraw() { ++redraws_; }
  /// Shown and hidden by scale.
  virtual void SetShown(bool shown);
  virtual void Apply(const PanelState& state);
  virtual void Reset() { ++resets_; }

  int kind = 0;
  const engine::Ref<engine::GameObject>& object() const { return object_; }
  bool shown() const { return shown_; }
  bool on() const { return on_; }
  float size() const { return size_; }
  int redraws() const { return redraws_; }
  int applies() const { return applies_; }
  int closes() const { return closes_; }
  int shows() const { return shows_; }
  int hides() const { return hides_; }
  int resets() const { return resets_; }

 private:
  engine::Ref<engine::GameObject> object_;
  bool shown_ = false;
  bool on_ = true;
  float size_ = 0;
  int redraws_ = 0, applies_ = 0, closes_ = 0, shows_ = 0, hides_ = 0, resets_ = 0;
};

/// The panel of kind 11.
class DetailPanel final : public SwitchedPanel {
 public:
  using SwitchedPanel::SwitchedPanel;
};
/// The panel of every other kind.
class KindPanel final : public SwitchedPanel {
 public:
  using SwitchedPanel::SwitchedPanel;
};

class PanelSwitcher {
 public:
  static constexpr const char* kPanelFolder = "ui/panels/";
  static constexpr int kDetailKind = 11;

  /// Wraps a placed panel object of a kind (the owner's panels: the crosshairs, say).
  using PanelFactory = std::function<std::unique_ptr<SwitchedPanel>(int kind, const engine::Ref<engine::GameObject>&)>;

  /// Registers with the source (which publishes its current state at once). Without a factory a
  /// kind's panel is a DetailPanel (kind 11) or a KindPanel.
  PanelSwitcher(session::AssetHolder& assets, PanelStateSource* source, const engine::Ref<engine::GameObject>& parent,
                std::function<void(const PanelState&)> callback = nullptr, PanelFactory factory = nullptr);
  PanelSwitcher(const PanelSwitcher&) = delete;
  PanelSwitcher& operator=(const PanelSwitcher&) = delete;

  /// Follows another source (null: none); it publishes its current state at once.
  void Listen(PanelStateSource* source);
  /// Loads, places and hides each named prefab; a name given twice is logged and skipped.
  void Preload(const std::vector<std::string>& names);
  void OnState(const PanelState& state);
  void OnClose();
  /// The kind's panel, built when first asked; a kind without a row keeps the current panel.
  void Show(int kind);
  /// Null (logged once per kind) when the kind has no row or its prefab does not load.
  SwitchedPanel* Create(int kind);
  void Switch(SwitchedPanel* panel);

  // Forwarded to the current panel.
  void Close(const PanelState& state);
  void SetOn(bool on);
  void SetSize(float size);
  void Redraw();
  void Reset();

  SwitchedPanel* current() const { return current_; }
  SwitchedPanel* Find(int kind) const;
  int panelCount() const { return static_cast<int>(panels_.size()); }
  engine::Ref<engine::GameObject> preloaded(const std::string& name) const;

 private:
  static void Place(const engine::Ref<engine::GameObject>& object, const engine::Ref<engine::RectTransform>& parent);

  session::AssetHolder& assets_;
  std::map<int, std::unique_ptr<SwitchedPanel>> panels_;
  SwitchedPanel* current_ = nullptr;
  engine::Ref<engine::RectTransform> parent_;
  std::function<void(const PanelState&)> callback_;
  PanelFactory factory_;
  std::map<std::string, engine::Ref<engine::GameObject>> preloaded_;
  std::set<int> reported_;
  // The source's listener checks this, so either side may go first.
  std::shared_ptr<PanelSwitcher*> self_ = std::make_shared<PanelSwitcher*>(this);
};

}  // namespace kestrel::ui
