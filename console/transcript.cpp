#include "transcript.h"

#include <utility>

namespace console::transcript {
namespace {

std::function<void(std::string_view)> shown;

}  // namespace

void add(std::string_view cp866) {
  if (shown && !cp866.empty()) shown(cp866);
}

void subscribe(std::function<void(std::string_view cp866)> subscriber) { shown = std::move(subscriber); }

}  // namespace console::transcript
