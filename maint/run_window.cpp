// The run window, drawn into the video memory the sysop's terminal shows.
#include "maint/run_window.h"

#include <algorithm>
#include <string>

#include "common/system_version.h"
#include "common/text_helpers.h"
#include "maint/maint_state.h"
#include "maint/operator_text.h"
#include "platform/clock.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/text_screen.h"
#include "platform/terminal/sysop_terminal.h"
#include "window/direct_video.h"

namespace vek {
namespace {

constexpr uint8_t kYellow = 14, kBlue = 1, kBlack = 0;
constexpr char kBarFull = static_cast<char>(219);
constexpr char kBarEmpty = static_cast<char>(176);

// The dossier's seven lines in their rows of the window.
void DrawDossier() {
  const MaintState& m = Maint();
  for (int row = 7; row <= 13; ++row)
    WriteAt(6, row, kYellow, kBlack, m.Dossier[static_cast<std::size_t>(row - 7)].view());
}

}  // namespace

void DrawRunWindow() {
  MaintState& m = Maint();
  if (m.SilentRun) {
    OperatorText(std::string(kMaintBanner) + "\n");
    return;
  }
  OpenWindow(3, 2, 74, 22, kYellow, kBlue, 1);
  WriteCentred(3, kYellow, kBlue, kMaintBanner);
  WriteCentred(5, kYellow, kBlue, kMaintNotice);
  WriteAt(6, 14, kYellow, kBlue, "Press the long one to pause/delay");
  if (m.LetterFilesOk && m.PostRun && m.LogRun) WriteAt(59, 16, kYellow, kBlue, "External Msg");
  if (m.LetterFilesOk && m.PostRun && !m.LogRun) WriteAt(59, 17, kYellow, kBlue, "External msg");
  if (m.LogRun && m.PostRun) WriteAt(59, 17, kYellow, kBlue, "Loglist");
  if (m.LogRun && !m.PostRun) WriteAt(59, 18, kYellow, kBlue, "Loglist");
  if (m.PostRun) WriteAt(59, 18, kYellow, kBlue, "Posting Msg");
  WriteAt(m.CountColumn - 13, 19, kYellow, kBlue, "Upgraded   : 0");
  WriteAt(m.CountColumn - 13, 20, kYellow, kBlue, "Downgraded : 0");
  DrawDossier();
  m.WindowDrawn = true;
}

int CountColumn(uint64_t records) {
  int digits = 1;
  for (uint64_t n = records; n >= 10; n /= 10) ++digits;
  return 74 - std::max(digits, 2);
}

void ShowCounts() {
  MaintState& m = Maint();
  if (m.SilentRun) return;
  WriteAt(m.CountColumn, 19, kYellow, kBlue, NumberText(m.UpgradedCount));
  WriteAt(m.CountColumn, 20, kYellow, kBlue, NumberText(m.DowngradedCount));
  // The users left for the next run, once there is one.
  if (m.OnLineCount > 0)
    WriteAt(m.CountColumn - 13, 21, kYellow, kBlue, "On line    : " + NumberText(m.OnLineCount).str());
}

namespace {

// Short enough to stand left of the on-line count on the same row, however
// far left a big board's counts stand.
constexpr std::string_view kWaitingForBase = "Waiting: message base held by another program";
constexpr int kWaitRow = 21, kWaitColumn = 6;

}  // namespace

void SayWaitingForBase(bool waiting) {
  MaintState& m = Maint();
  if (m.WindowDrawn) {
    WriteAt(kWaitColumn, kWaitRow, kYellow, kBlue,
            waiting ? Text(kWaitingForBase) : RepeatChar(' ', static_cast<int>(kWaitingForBase.size())));
    platform::RefreshSysopTerminal(true);
  }
  // Nobody sees a window that no terminal shows: the text goes where the
  // run's other words go.
  if (waiting && !m.HoldsTerminal) OperatorText(std::string(kWaitingForBase) + "\n");
}

void AddDossierLine(std::string_view text) {
  if (!Maint().DossierSeen) return;
  // One blank, then the text, padded or cut to exactly 50 characters.
  char line[kDossierWidth];
  std::fill(line, line + kDossierWidth, ' ');
  const std::size_t take = std::min<std::size_t>(text.size(), kDossierWidth - 1);
  std::copy_n(text.data(), take, line + 1);
  AddDossierLaidOut(std::string_view(line, kDossierWidth));
}

void AddDossierLaidOut(std::string_view line) {
  MaintState& m = Maint();
  if (!m.DossierSeen) return;
  m.Dossier.Push(line);
  if (!m.SilentRun) DrawDossier();
  PauseCheck(110);
}

void PauseCheck(uint32_t ms) {
  if (Maint().SilentRun) return;
  // Asking a terminal whether a key waits is a system call; a run does
  // thousands of users a second, so the keyboard is asked at most once a
  // millisecond of the clock. A key pressed is still seen at once to a
  // person's eye, and none is lost: it waits in the terminal's queue.
  static uint64_t last_look = UINT64_MAX;
  const uint64_t now = platform::GetClock().MonotonicMs();
  if (now == last_look) return;
  last_look = now;
  platform::Keyboard& keys = platform::GetKeyboard();
  if (!keys.KeyWaiting()) return;
  // Whole keys: Alt-D's scan code is 32, and read alone it would pause.
  const platform::PcKey key = platform::ReadPcKey(keys);
  if (key.extended || key.code != ' ') return;
  platform::GetClock().WaitMs(ms);
  platform::ReadPcKey(keys);
}

bool ProgressCellDue(int32_t cell, int32_t step, int32_t record_number) {
  return cell <= 20 && static_cast<int64_t>(cell) * step == record_number;
}

void StartProgress(uint64_t records) {
  MaintState& m = Maint();
  m.ProgressStep = static_cast<int32_t>(std::min<uint64_t>(records / 20, INT32_MAX));
  if (!m.SilentRun) {
    WriteAt(5, 19, kYellow, kBlue, "100%");
    WriteAt(23, 19, kYellow, kBlue, "0%");
    WriteAt(5, 20, kYellow, kBlue, RepeatChar(kBarFull, 20));
  }
  m.ProgressCell = 1;
}

void DrawProgress() {
  MaintState& m = Maint();
  if (!ProgressCellDue(m.ProgressCell, m.ProgressStep, m.RecordNumber)) return;
  if (m.SilentRun)
    OperatorProgressMark();
  else
    WriteAt(25 - m.ProgressCell, 20, kYellow, kBlue, std::string_view(&kBarEmpty, 1));
  ++m.ProgressCell;
}

// The marks' line ends with the pass, whole or cut short: what follows
// (the totals, a stop's line, the next night's banner in a log) starts on
// a line of its own, and a file of the marks ends as a text file does.
void EndProgress() {
  const MaintState& m = Maint();
  if (!m.SilentRun || m.ProgressCell == 1) return;
  EndOperatorProgressLine();
}

void ShowEndScreen() {
  const MaintState& m = Maint();
  // A run cut short keeps its window: the end screen says every user was done.
  if (!m.SilentRun && !m.Stopped) {
    ClearVideoMemory();
    platform::TextScreen& video = platform::VideoMemory();
    // The 23 line ends leave the cursor at the bottom. On the sysop's
    // terminal they are the cursor's move on the kept screen; standard
    // output without a terminal gets them as they are.
    if (m.HoldsTerminal) {
      video.cursor_column = 1;
      video.cursor_row = 24;
    } else {
      OperatorText(std::string(23, '\n'));
    }
    Text banner = PadRight("  The Vekmark System v" VEK_SYSTEM_VERSION "  -  ratio maintenance for RemoteAccess boards", 80);
    WriteAt(1, 2, 14, 4, banner);
    WriteCentred(5, 7, 0, "Every user has been weighed against the ratio rules.");
    WriteCentred(6, 7, 0,
                 m.DryRun ? "Dry run: nothing was written, USERS.BBS is as it was."
                          : "Lowered and raised users have their levels in USERS.BBS.");
    WriteCentred(8, 7, 0, "Thank you for using The Vekmark System.");
  }
}

}  // namespace vek
