// Asking the terminal something: a query written to it, and its answer read back from standard
// input, where the terminal puts it as if it had been typed. Whatever the user types meanwhile
// arrives among the answers; it stays input: given back to standard input's buffer, to be read
// as typed, and shown as the terminal would have echoed it had it not been asked.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace console {

enum class asked {
  answered,    ///< `take` said the last answer is in
  timed_out,   ///< the time given passed first (or standard input ended)
  cannot_ask,  ///< standard input and output are not one terminal, or it refuses key mode: nothing was written
};

/// Takes the next bytes that came back in order, appends those that belong to no answer to
/// `typed`, and says whether the last answer awaited is in.
using answer_taker = std::function<bool(std::string_view bytes, std::string& typed)>;
/// At the end: appends to `typed` what was held as the start of an answer, which was none.
using answer_finisher = std::function<void(std::string& typed)>;

/// Writes `query` to the terminal in key mode (no line editing, no echo), so that the answer
/// comes in at once and is not shown, and hands what comes back to `take` for at most
/// `timeout_ms`. The terminal's settings are back when it returns.
asked ask_terminal(std::string_view query, const answer_taker& take, const answer_finisher& finish, int timeout_ms);

}  // namespace console
