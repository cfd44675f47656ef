// The chain of signal parts: one handler per signal that walks the parts
// newest first, and what the process had before for the end of the chain.
#include "platform/signal_chain.h"

#include <signal.h>

#include <array>
#include <cstddef>

namespace vek::platform {
namespace {

constexpr std::size_t kMostParts = 6;

struct Entry {
  SignalPart part;
  bool restart;
};

struct Chain {
  int sig = 0;
  std::array<Entry, kMostParts> parts{};  // oldest first
  std::size_t count = 0;
  struct sigaction before {};  // what the process had before the first part
};

// The signals that have parts; a slot is taken for good by the first part
// of a signal.
std::array<Chain, 8> g_chains;

Chain* ChainOf(int sig, bool take) {
  for (Chain& c : g_chains)
    if (c.sig == sig) return &c;
  if (!take) return nullptr;
  for (Chain& c : g_chains) {
    if (c.sig == 0) {
      c.sig = sig;
      return &c;
    }
  }
  return nullptr;
}

// Gives `sig` to the handler the process had before.
void PassOn(const struct sigaction& previous, int sig, siginfo_t* info, void* context) {
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) {
      previous.sa_sigaction(sig, info, context);
      return;
    }
  } else if (previous.sa_handler == SIG_IGN) {
    return;
  } else if (previous.sa_handler != SIG_DFL) {
    previous.sa_handler(sig);
    return;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnSignal(int sig, siginfo_t* info, void* context) {
  Chain* c = ChainOf(sig, false);
  if (!c) return;
  for (std::size_t i = c->count; i-- > 0;)
    if (c->parts[i].part(sig)) return;
  PassOn(c->before, sig, info, context);
}

// The handler as the newest part wants it, or what was there before.
void Install(Chain& c) {
  if (c.count == 0) {
    sigaction(c.sig, &c.before, nullptr);
    return;
  }
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | (c.parts[c.count - 1].restart ? SA_RESTART : 0);
  sigemptyset(&action.sa_mask);
  sigaction(c.sig, &action, nullptr);
}

// The chains change with their signals held back, so that no handler ever
// walks a chain half changed.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

void AddSignalPart(SignalPart part, std::initializer_list<int> signals, bool restart) {
  HeldSignals held;
  for (int sig : signals) {
    Chain* c = ChainOf(sig, true);
    if (!c) continue;
    bool there = false;
    for (std::size_t i = 0; i < c->count; ++i) there = there || c->parts[i].part == part;
    if (there || c->count == kMostParts) continue;
    if (c->count == 0) sigaction(sig, nullptr, &c->before);
    c->parts[c->count++] = {part, restart};
    Install(*c);
  }
}

void RemoveSignalPart(SignalPart part) {
  HeldSignals held;
  for (Chain& c : g_chains) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < c.count; ++i)
      if (c.parts[i].part != part) c.parts[kept++] = c.parts[i];
    if (kept == c.count) continue;
    c.count = kept;
    Install(c);
  }
}

void IgnoreSignal(int sig) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(sig, &ignore, nullptr);
}

}  // namespace vek::platform
