// Stop signals as a flag, SIGPIPE ignored, standard output written with its
// errors seen.
#include "platform/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/charset.h"
#include "platform/signal_chain.h"

namespace vek::platform {
namespace {

volatile sig_atomic_t g_stop_cause = 0;
bool g_stdout_gone = false;

// Dealt with: the run stops where it can.
bool OnStopSignal(int sig) {
  if (g_stop_cause == 0) g_stop_cause = sig;
  return true;
}

}  // namespace

void InstallStopSignals(bool hangup) {
  IgnoreSignal(SIGPIPE);
  // Reads and waits go on after the signal; the run looks at the flag.
  if (hangup) AddSignalPart(OnStopSignal, {SIGTERM, SIGINT, SIGHUP}, true);
  else AddSignalPart(OnStopSignal, {SIGTERM, SIGINT}, true);
}

bool StopRequested() { return g_stop_cause != 0; }

int StopCause() { return g_stop_cause; }

void RequestStop(int cause) {
  if (g_stop_cause == 0) g_stop_cause = cause;
}

void ClearStopRequest() { g_stop_cause = 0; }

std::string StopCauseText(int cause) {
  switch (cause) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case kStopOutputClosed: return "a closed standard output";
    default: return "signal " + std::to_string(cause);
  }
}

bool WriteStdoutChecked(std::string_view cp437) {
  if (g_stdout_gone) return false;
  const std::string bytes = LocaleIsUtf8() ? Cp437TextToUtf8(cp437) : std::string(cp437);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t put = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      g_stdout_gone = true;
      RequestStop(kStopOutputClosed);
      return false;
    }
    rest.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace vek::platform
