#pragma once
// The game's way to open, refresh and close the interface's views. Views are
// addressed by their small integer id (0 to 47, the ids the scripts use);
// the four prompt views, which have no id, by their kind. The interface
// implements the port and installs it at start-up; before that every command
// does nothing and no view is visible. Main thread only.

#include <any>
#include <vector>

namespace kestrel::battle {

/// What a refresh hands to a view.
using ViewArgs = std::vector<std::any>;

/// The views without an id; each opens with its record from Prompts.h.
enum class PromptView { Player, Timed, DeathNotice, KillerCamera };

class ViewPort {
 public:
  virtual ~ViewPort() = default;
  virtual void Open(int id, int layer, bool bringToFront, const std::any& data) = 0;
  virtual void Hide(int id) = 0;
  virtual void Close(int id) = 0;
  /// Closes every view but the kept one, after clearing the hints.
  virtual void CloseAll() = 0;
  /// A view that is not open is ignored unless `ignoreMissing` is false.
  virtual void Refresh(int id, bool ignoreMissing, const ViewArgs& data) = 0;
  virtual bool IsVisible(int id) = 0;
  /// Loads the views of a battle mode in advance.
  virtual void PreloadViews(int mode) = 0;

  virtual void OpenPrompt(PromptView kind, const std::any& record) = 0;
  virtual void HidePrompt(PromptView kind) = 0;
  virtual void ClosePrompt(PromptView kind) = 0;
  /// Hides the open player, timed and death-notice prompts.
  virtual void HidePrompts() = 0;
};

class Views {
 public:
  /// Installs the interface's side; null uninstalls it.
  static void Install(ViewPort* port);
  static ViewPort* Installed();

  static void Open(int id, int layer, const std::any& data) { Open(id, layer, true, data); }
  static void Open(int id, int layer, bool bringToFront, const std::any& data);
  static void Hide(int id);
  static void Close(int id);
  static void CloseAll();
  static void Refresh(int id, const ViewArgs& data) { Refresh(id, true, data); }
  static void Refresh(int id, bool ignoreMissing, const ViewArgs& data);
  static bool IsVisible(int id);
  static void PreloadViews(int mode);

  static void OpenPrompt(PromptView kind, const std::any& record);
  static void HidePrompt(PromptView kind);
  static void ClosePrompt(PromptView kind);
  static void HidePrompts();
};

}  // namespace kestrel::battle
