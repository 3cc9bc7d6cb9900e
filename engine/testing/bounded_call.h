#pragma once
// Runs a piece of a test that might hang (an open of a FIFO, a read that never ends) in a child
// process with a time limit, so that a regression fails its test instead of stopping the suite.

#include <chrono>
#include <functional>
#include <string>

namespace velmora::engine::testing {

/// What became of the child.
struct BoundedCall {
  bool finished = false;  ///< false: still running at the limit (killed) or died of a signal
  std::string result;     ///< what `body` returned, when it finished
};

/// Runs `body` in a forked child and waits at most `limit` for it. The child shares nothing with
/// the test after the fork: only its returned text comes back (files it writes stay).
BoundedCall CallWithin(std::chrono::milliseconds limit, const std::function<std::string()>& body);

}  // namespace velmora::engine::testing
