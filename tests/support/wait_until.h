// Tests' wait for what they expect: a condition looked at again and again
// until it holds or a deadline by the steady clock passes. The deadline is
// generous (other work may load the machine); a test waits for a thing,
// never for a fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace vek::testing_support {

// Long enough for a loaded two-core machine; only a fault waits it out.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

// The step of a wait with nothing else to do between looks.
inline void Rest() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// True once `done()` holds; `step()` runs between looks (a read, a driver's
// wait, or Rest). False when `patience` has passed by the clock first.
template <class Done, class Step>
bool WaitUntil(Done&& done, Step&& step, std::chrono::milliseconds patience = kPatience) {
  const auto end = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    step();
  }
  return true;
}

}  // namespace vek::testing_support
