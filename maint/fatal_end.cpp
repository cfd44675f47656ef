// The run's fatal ends: what the operator hears and reads, then the exit.
#include "maint/fatal_end.h"

#include "maint/maint_state.h"
#include "maint/operator_text.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"
#include "platform/pc/speaker.h"
#include "platform/program_exit.h"
#include "window/direct_video.h"

namespace vek {

void FatalError(std::string_view message, std::string_view why, std::string_view next_step) {
  platform::Speaker& speaker = platform::GetSpeaker();
  // Without a speaker there is nothing to hear, so nothing to wait for.
  if (speaker.Audible()) {
    platform::Clock& clock = platform::GetClock();
    for (int i = 0; i < 6; ++i) {
      speaker.Sound(600);
      clock.WaitMs(150);
      speaker.NoSound();
      clock.WaitMs(5);
    }
    speaker.Sound(600);
    clock.WaitMs(400);
    speaker.NoSound();
  }
  // No fatal error of either program clears the terminal: what it says
  // stands below what was there (the command, the warnings of the start,
  // the run window as it last stood), so that none of that is lost. The
  // screen the terminal does not show is cleared as it always was.
  if (!Maint().HoldsTerminal) ClearVideoMemory();
  std::string text = "Error: " + std::string(message) + "\n";
  if (!why.empty()) text += std::string(why) + "\n";
  if (!next_step.empty()) text += std::string(next_step) + "\n";
  if (const std::string problem = platform::TakeSpeakerProblem(); !problem.empty()) text += problem + "\n";
  OperatorText(text);
  ShowCursor();
  platform::ExitProgram(1);
}

void EndWithBoardError(const BoardFileError& error) {
  for (const std::string& line : BoardErrorLines(error)) OperatorText(line + "\n");
  platform::ExitProgram(1);
}

void IoFailure(int code, std::string_view what) {
  // The file's words, then the system's: a full disk and a permission read
  // differently.
  OperatorText(platform::WithFileErrorWords("I/O error " + std::to_string(code) + " " + std::string(what)) + "\n");
  platform::ExitProgram(code);
}

void ReplaceWhole(const Text& fresh, const Text& target, const std::string& bytes, std::string_view fresh_shown,
                  std::string_view target_shown) {
  auto file = platform::DosFile::Create(fresh.view());
  if (!file || !file->Write(bytes) || !file->Flush()) IoFailure(101, "writing " + std::string(fresh_shown));
  file->Close();
  if (!platform::ReplaceFile(fresh.view(), target.view()))
    IoFailure(101, "renaming " + std::string(fresh_shown) + " to " + std::string(target_shown));
}

std::string UsersFileNextStep() {
  return "USERS.BBS is looked for in the current directory, then in CONFIG.RA's message base directory (" +
         Maint().MsgBasePath.str() + ")";
}

std::string ControlFileNextStep() {
  const MaintState& m = Maint();
  return "VEK.CTL is looked for in the current directory, then in the system directory RA names (" +
         m.SystemDir.str() + "), then in CONFIG.RA's message base directory (" + m.MsgBasePath.str() + ")";
}

std::string MessageAreasNextStep() {
  return "MESSAGES.RA is looked for in the current directory, then in the system directory RA names (" +
         Maint().SystemDir.str() + ")";
}

}  // namespace vek
