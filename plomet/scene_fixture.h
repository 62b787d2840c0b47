// What the scene's tests and its benchmark share: plomet's grid and point as plomet fills them,
// and key waits that are answered at once.
#pragma once

#include <functional>
#include <utility>

#include "console/keyboard.h"

/// Fills z with x^1.75 + y^1.75 at the nodes (0.5 i, 0.5 j), sets the point to (1.3, 2.7) and
/// its interpolated value to `height`.
void fill_scene(float height);

/// Answers every key wait at once, calling `on_wait` first (to look at the picture).
class answering_keys final : public console::key_source {
 public:
  explicit answering_keys(std::function<void()> on_wait = {}) : on_wait_(std::move(on_wait)) {}
  void begin_wait() override {
    if (on_wait_) on_wait_();
  }
  int descriptor() const override { return -1; }
  int poll_interval_ms() const override { return -1; }
  support::key_news pump() override { return support::key_news::key; }
  bool delivers_keys() const override { return true; }
  const char* lost_message() const override { return ""; }

 private:
  std::function<void()> on_wait_;
};
