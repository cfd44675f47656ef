// Who needs a look while the program waits: each screen the program keeps
// up to date (the sysop's terminal, an attached console) registers how to
// bring itself up to date and when it next needs to. Waits on the real
// clock, the line's waits for room and the keyboard's waits ask here, and
// so never need to know which screens there are.
#pragma once

#include <cstdint>

namespace vek::platform {

struct WaitWatcher {
  // Shows what changed, at the watcher's own pace unless forced.
  void (*look)(bool force);
  // Milliseconds until the watcher needs a look again, -1 for none.
  int (*attention_ms)();
};

// A watcher is added once however often it is added; it must outlive its
// registration. While any is registered, real clock waits call them.
void AddWaitWatcher(const WaitWatcher* watcher);
void RemoveWaitWatcher(const WaitWatcher* watcher);

// Gives every watcher its look.
void LookDuringWait(bool force = false);
// The soonest any watcher needs a look again; -1 when none does.
int WaitAttentionMs();

}  // namespace vek::platform
