// vek_prg's start-up and the run's phases in their order: the board's
// files read, the letter base opened, the pass, the end. Also the
// parameters, the control file and MESSAGES.RA's areas as the run reads
// them.
#include "maint/maint_run.h"

#include <string>

#include "board/board_files.h"
#include "board/message_areas.h"
#include "common/text_helpers.h"
#include "maint/board_check.h"
#include "maint/dry_run.h"
#include "maint/fatal_end.h"
#include "maint/grace.h"
#include "maint/letter_base.h"
#include "maint/letter_journal.h"
#include "maint/letters.h"
#include "maint/maint_state.h"
#include "maint/operator_text.h"
#include "maint/run_log.h"
#include "maint/run_window.h"
#include "maint/start_warnings.h"
#include "maint/users_pass.h"
#include "maint/verdict.h"
#include "msgbase/msg_error.h"
#include "platform/charset.h"
#include "platform/dos/dos_file.h"
#include "platform/stop_signals.h"
#include "window/direct_video.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

}  // namespace

void MaintModulesStart() {
  ScreenStart();
  LetterBasesStart();
  MouseReset();
}

void ReadParameters(const std::vector<std::string_view>& params) {
  MaintState& m = Maint();
  m.SilentRun = m.LogRun = m.PostRun = m.LetterFilesOk = m.DryRun = false;
  static const char* const kBadBoard[3] = {"unknown msg board number ",
                                           "Unknown msg board number ", "Unknown msg board "};
  for (std::size_t i = 0; i < params.size(); ++i) {
    Text option = UpperCase(LeftPart(params[i], 2));
    // /N is newer than the three places: it counts wherever it stands.
    if (option == "/N") {
      m.DryRun = true;
    } else if (i >= 3) {
      WarnAboutParameter(params[i], true);
    } else if (option == "/S") {
      m.SilentRun = true;
    } else if (option == "/L") {
      m.LogRun = true;
    } else if (option == "/M") {
      m.PostRun = true;
      Text rest = params[i].size() > 2 ? Text(params[i].substr(2)) : Text();
      m.LetterBoard = TextToInt16(rest);
      if (m.LetterBoard < 1 || m.LetterBoard > 199)
        FatalError(kBadBoard[i] + NumberText(m.LetterBoard).str(), {}, kBoardNumberNextStep);
    } else {
      WarnAboutParameter(params[i], false);
    }
  }
}

void ReadMaintControlFile() {
  MaintState& m = Maint();
  // Read as the door reads it too, so that what the two read differently
  // can be said.
  auto files = ReadControlFiles(RunControlPlaces());
  if (!files) FatalError("vek.ctl not found !", {}, ControlFileNextStep());
  SetControlPlace(files->place);
  WarnAboutControlFile(*files);
  SetControl(files->run);
  m.DoorControl = std::move(files->door);
  m.Dossier.Clear();
  m.UpgradedCount = m.DowngradedCount = 0;
}

std::vector<Text> MessageAreaPlaces() { return {Text("MESSAGES.RA"), Maint().SystemDir + "MESSAGES.RA"}; }

// MESSAGES.RA of the other layout would be read as records of the wrong
// size: no board name found, letters to a board of no name. It stops the
// run before anything is written, as USERS.BBS does.
std::optional<BoardFileError> CheckMessageAreasLayout() {
  const MaintState& m = Maint();
  const BoardLayout layout = m.Config.Layout();
  for (const Text& name : MessageAreaPlaces()) {
    auto areas = platform::DosFile::Open(name.view(), om::kRead | om::kDenyNone);
    if (!areas) continue;
    if (auto size = areas->Size())
      return CheckLayoutFileSize(name.view(), *size, m.Config, MessageAreaRecordSize(layout),
                                 MessageAreaRecordSize(OtherLayout(layout)));
    return std::nullopt;
  }
  return std::nullopt;
}


int RunMaintenance(const std::vector<std::string_view>& params) {
  MaintState& m = Maint();
  // Start-up: the default letter pair, no letter yet.
  m.UpLetterFile = "VEK_PRG.UP";
  m.DownLetterFile = "VEK_PRG.DOW";
  MsgTextFree(m.Letter);
  // The board: CONFIG.RA and its message base directory. The board-file
  // errors go to standard output, as everything here does.
  if (const std::optional<BoardFileError> error = LoadSystemConfig(m.Config, m.SystemDir)) EndWithBoardError(*error);
  m.MsgBasePath = m.Config.MessageBaseDir();
  m.MsgBasePath = DirectoryWithSeparator(m.MsgBasePath);
  // The parameters.
  ReadParameters(params);
  platform::SetLockWaitNotice(1000, SayWaitingForBase);
  // The files read before anything is written: every reason to refuse the
  // run is settled before its first write, so that a run that stops at
  // start leaves every file as it was. MESSAGES.RA, the control file,
  // USERS.BBS and the grace file are read first, and the message base,
  // whose open may put right or make files, is opened last, before the log
  // is cut.
  if (m.PostRun) {
    if (const std::optional<BoardFileError> error = CheckMessageAreasLayout()) EndWithBoardError(*error);
    auto areas = ReadMessageAreas(MessageAreaPlaces(), m.Config.VersionID());
    if (!areas) FatalError((m.SystemDir + "messages.ra not found").view(), {}, MessageAreasNextStep());
    m.BoardNames = BoardNamesByNumber(*areas);
    const MessageArea* area = FindMessageArea(*areas, m.LetterBoard);
    // A batch line may rely on posting to such a board, so the run still
    // does; but nobody reads letters in a board no area names.
    if (!area || area->Name.empty()) WarnAboutUnnamedBoard(*areas);
    m.Letters = MakeLetterBase(area, m.LetterBoard, {m.MsgBasePath, m.SystemDir});
  }
  ReadMaintControlFile();
  OpenUsersFile();
  ReadGraceFile();  // beside USERS.BBS
  // A dry run names the board but leaves its base alone: an open puts
  // right what a cut post left, and that is a write.
  if (m.PostRun && !m.DryRun) {
    const MsgResult opened = m.Letters->Open();
    if (opened.code == msg_error::kLocked)
      FatalError(opened.words, {},
                 "run vek_prg again when the program that holds the base (a tosser, a reader) is done with it");
    if (!opened.Ok()) FatalError("Cannot open message base", opened.words);
  }
  // The log cut, the letters made ready.
  if (m.LogRun) CreateLogFiles();
  // With the base open and put right, a letter an earlier run was cut off
  // after gets its level, before this run could weigh that user again.
  if (m.PostRun && !m.DryRun) OpenLetterJournal();
  // The templates' check closes what it opened itself.
  if (m.PostRun) CheckLetterFiles();
  if (m.PostRun) WarnAboutLetters(m.Control);
  // The screen: the sysop's terminal shows it from here on, and the window.
  if (!m.SilentRun && m.ShowScreen && m.ShowScreen()) {
    m.HoldsTerminal = true;
    SetHoldOperatorText(true);
  }
  HideCursor();
  if (!m.SilentRun) ClearVideoMemory();
  DrawRunWindow();
  if (m.LogRun) WriteLogHeader();
  // The pass over USERS.BBS, then what it leaves behind: the grace file,
  // the log's totals and records, the end screen.
  RunPass();
  FinishGrace(m.RecordNumber - 1, !m.Stopped);
  if (m.LogRun) FinishLog();
  ShowEndScreen();
  // The letters' note and base closed, then the log.
  if (m.PostRun && !m.DryRun) CloseLetterJournal();
  if (m.PostRun && !m.DryRun && !m.Letters->Close().Ok())
    FatalError("Cannot close message base");
  if (m.LogRun) m.LogFile.reset();
  // The end: the cursor back, the dry run's list, a stop's reason.
  ShowCursor();
  if (m.DryRun) ShowDryRunChanges();
  if (m.Stopped) {
    const std::string line = "Run cut short by " + platform::StopCauseText(platform::StopCause()) + " after " +
                             std::to_string(m.RecordNumber - 1) + " users; their records" +
                             (m.LogRun ? " and the log" : "") + " are written\n";
    OperatorText(line);
    // With standard output gone, the reason still reaches someone.
    if (platform::StopCause() == platform::kStopOutputClosed) platform::WriteStderr(line);
    return kExitCutShort;
  }
  return 0;
}

}  // namespace vek
