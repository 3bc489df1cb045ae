#pragma once
// Adapts the interface to the screen: Setup reads the current screen metrics
// (in this least form, the resolution), Clear forgets them.

#include "core/Singleton.h"

namespace kestrel::ui {

class ScreenAdapter final : public Singleton<ScreenAdapter> {
 public:
  void Setup();
  void Clear();
  bool IsSetUp() const { return setUp_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  friend class Singleton<ScreenAdapter>;
  ScreenAdapter() = default;
  bool setUp_ = false;
  int width_ = 0, height_ = 0;
};

/// The interface's list of held entries, emptied when the hub attaches and releases.
class InterfaceListHolder final : public Singleton<InterfaceListHolder> {
 public:
  void Add() { ++count_; }
  int Count() const { return count_; }
  void Reset() { count_ = 0; }

 private:
  friend class Singleton<InterfaceListHolder>;
  InterfaceListHolder() = default;
  int count_ = 0;
};

}  // namespace kestrel::ui
