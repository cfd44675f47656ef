// The operator's text: standard output now, or held while the sysop's
// terminal shows the window.
#include "maint/operator_text.h"

#include <string>

#include "maint/start_warnings.h"
#include "platform/stop_signals.h"

namespace vek {
namespace {

constexpr char kProgressMark = static_cast<char>(254);

bool g_hold_operator_text = false;
std::string g_held_text;
// Progress marks end standard output without a line end; the next text
// starts on a line of its own.
bool g_line_open = false;

void EmitOperatorText(std::string_view cp437) {
  if (cp437.empty()) return;
  if (g_line_open) {
    g_line_open = false;
    std::string text = "\n";
    text += cp437;
    platform::WriteStdoutChecked(text);
    return;
  }
  platform::WriteStdoutChecked(cp437);
}

}  // namespace

void SetHoldOperatorText(bool hold) { g_hold_operator_text = hold; }

void OperatorText(std::string_view cp437) {
  if (g_hold_operator_text) {
    g_held_text += cp437;
    return;
  }
  EmitOperatorText(cp437);
}

void FlushOperatorText() {
  // The warnings of the start went under the window: they are said again.
  if (g_hold_operator_text) RepeatWarnings();
  g_hold_operator_text = false;
  if (g_held_text.empty()) return;
  std::string text;
  text.swap(g_held_text);
  EmitOperatorText(text);
}

void OperatorProgressMark() {
  if (g_hold_operator_text) {
    g_held_text += kProgressMark;
  } else {
    platform::WriteStdoutChecked(std::string_view(&kProgressMark, 1));
    g_line_open = true;
  }
}

void EndOperatorProgressLine() {
  if (g_hold_operator_text) {
    if (!g_held_text.empty() && g_held_text.back() == kProgressMark) g_held_text += '\n';
  } else if (g_line_open) {
    g_line_open = false;
    platform::WriteStdoutChecked("\n");
  }
}

}  // namespace vek
