#pragma once
// The match result view: opened over the result showcase with the result
// record as its data (a one-element argument array).

#include <any>

#include "ui/BaseView.h"

namespace kestrel::ui {

class MatchResultView : public BaseView {
 public:
  static constexpr const char* kPrefab = "MatchResultView";
  static constexpr int kLayer = 5;

  void OnShow(const std::any& data) override { data_ = data; }
  /// The data of the last open.
  const std::any& GetData() const { return data_; }

 private:
  std::any data_;
};

}  // namespace kestrel::ui
