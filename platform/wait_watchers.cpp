// The watchers of the program's waits, and the clock's wait hook that
// serves them all.
#include "platform/wait_watchers.h"

#include <algorithm>
#include <array>

#include "platform/clock_wait_hook.h"

namespace vek::platform {
namespace {

// Room for every screen there is; no allocation in a wait.
std::array<const WaitWatcher*, 4> g_watchers{};
std::size_t g_count = 0;

uint32_t WaitHook(uint32_t remaining_ms) {
  LookDuringWait();
  const int due = WaitAttentionMs();
  return due >= 0 && static_cast<uint32_t>(due) < remaining_ms ? static_cast<uint32_t>(due) : remaining_ms;
}

}  // namespace

void AddWaitWatcher(const WaitWatcher* watcher) {
  const auto end = g_watchers.begin() + g_count;
  if (std::find(g_watchers.begin(), end, watcher) == end && g_count < g_watchers.size()) g_watchers[g_count++] = watcher;
  SetClockWaitHook(WaitHook);
}

void RemoveWaitWatcher(const WaitWatcher* watcher) {
  const auto end = g_watchers.begin() + g_count;
  const auto at = std::find(g_watchers.begin(), end, watcher);
  if (at == end) return;
  std::copy(at + 1, end, at);
  --g_count;
  if (g_count == 0) SetClockWaitHook(nullptr);
}

void LookDuringWait(bool force) {
  for (std::size_t i = 0; i < g_count; ++i) g_watchers[i]->look(force);
}

int WaitAttentionMs() {
  int soonest = -1;
  for (std::size_t i = 0; i < g_count; ++i) {
    const int due = g_watchers[i]->attention_ms();
    if (due >= 0 && (soonest < 0 || due < soonest)) soonest = due;
  }
  return soonest;
}

}  // namespace vek::platform
