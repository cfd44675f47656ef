// vek_prg's start-up, options, run window, the pass over USERS.BBS and the
// fatal-error routine.
#include "maint/maint_run.h"
#include "maint/board_check.h"
#include "maint/dry_run.h"
#include "maint/grace.h"
#include "maint/letter_journal.h"
#include "maint/maint_state.h"
#include "maint/run_log.h"
#include "maint/verdict.h"

#include <algorithm>
#include <string>

#include "board/board_files.h"
#include "board/message_areas.h"
#include "common/text_helpers.h"
#include "console/direct_video.h"
#include "msgbase/jam_base.h"
#include "msgbase/msg_base.h"
#include "msgbase/msg_error.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/pc/keyboard.h"
#include "platform/program_exit.h"
#include "platform/pc/speaker.h"
#include "platform/stop_signals.h"
#include "platform/terminal/sysop_terminal.h"
#include "platform/pc/text_screen.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

constexpr uint8_t kYellow = 14, kBlue = 1, kBlack = 0;
constexpr char kBarFull = static_cast<char>(219);
constexpr char kBarEmpty = static_cast<char>(176);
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

void MaintModulesStart() {
  ScreenStart();
  MsgBaseStart();
  JamBaseStart();
  MouseReset();
}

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
  if (!Maint().HoldsTerminal) ClearScreen();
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

const std::vector<std::string>* LetterTemplate(const Text& name) {
  auto& cache = Maint().Templates;
  auto it = cache.find(name.str());
  if (it == cache.end()) {
    const std::optional<Text> found = FindLetterFile(name);
    it = cache.emplace(name.str(), found ? platform::ReadTextLines(found->view(), om::kRead) : std::nullopt).first;
  }
  return it->second ? &*it->second : nullptr;
}

namespace {

// A template found, or said missing the first time its name comes up.
bool TemplateFound(const Text& name) {
  const bool asked_before = Maint().Templates.count(name.str()) != 0;
  const bool found = LetterTemplate(name) != nullptr;
  if (!found && !asked_before) OperatorText("Cannot find " + name.str() + "!\n");
  return found;
}

}  // namespace

bool LetterPairComplete() {
  MaintState& m = Maint();
  const bool up = TemplateFound(m.UpLetterFile);
  const bool down = TemplateFound(m.DownLetterFile);
  return up && down;
}

void CheckLetterFiles() {
  // Both or neither: with one missing, the built-in letters stand in for
  // both kinds rather than the run failing at the first letter of that kind.
  Maint().LetterFilesOk = LetterPairComplete();
}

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
  for (int row = 7; row <= 13; ++row)
    WriteAt(6, row, kYellow, kBlack, m.Dossier[static_cast<std::size_t>(row - 7)].view());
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
  if (!m.SilentRun) {
    for (int row = 7; row <= 13; ++row)
      WriteAt(6, row, kYellow, kBlack, m.Dossier[static_cast<std::size_t>(row - 7)].view());
  }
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

uint64_t UserRecordOffset(int32_t record_number) {
  return static_cast<uint64_t>(record_number - 1) * Maint().User.Size();
}

namespace {

// The marks' line ends with the pass, whole or cut short: what follows
// (the totals, a stop's line, the next night's banner in a log) starts on
// a line of its own, and a file of the marks ends as a text file does.
void EndProgressLine() {
  MaintState& m = Maint();
  if (!m.SilentRun || m.ProgressCell == 1) return;
  if (g_hold_operator_text) {
    if (!g_held_text.empty() && g_held_text.back() == kProgressMark) g_held_text += '\n';
  } else if (g_line_open) {
    g_line_open = false;
    platform::WriteStdoutChecked("\n");
  }
}

void DrawProgress() {
  MaintState& m = Maint();
  if (!ProgressCellDue(m.ProgressCell, m.ProgressStep, m.RecordNumber)) return;
  if (m.SilentRun) {
    if (g_hold_operator_text) {
      g_held_text += kProgressMark;
    } else {
      platform::WriteStdoutChecked(std::string_view(&kProgressMark, 1));
      g_line_open = true;
    }
  } else {
    WriteAt(25 - m.ProgressCell, 20, kYellow, kBlue, std::string_view(&kBarEmpty, 1));
  }
  ++m.ProgressCell;
}

}  // namespace

void WriteUserBack() {
  MaintState& m = Maint();
  if (!m.UsersFile || m.DryRun) return;
  // Positioned: one call per record, and the pass reads on from where it was.
  if (!m.UsersFile->WriteAt(UserRecordOffset(m.RecordNumber), m.User.bytes.data(), m.User.bytes.size()))
    IoFailure(101, "writing USERS.BBS");
}

void OpenUsersFile() {
  MaintState& m = Maint();
  // A dry run reads the users and writes none of them back.
  const uint8_t access = m.DryRun ? om::kRead : om::kReadWrite;
  Text name("users.bbs");
  auto users = platform::DosFile::Open(name.view(), access | om::kDenyNone);
  if (!users) {
    name = m.MsgBasePath + "users.bbs";
    users = platform::DosFile::Open(name.view(), access | om::kDenyNone);
  }
  if (!users) FatalError((m.MsgBasePath + "Users.bbs not found !").view(), {}, UsersFileNextStep());
  // The run's lock is taken on the same file first: a second run refuses
  // before it has created a log or opened the message base.
  m.UsersName = name;
  if (m.UsersLock.Take(name.view()) == platform::RunLock::Result::Busy)
    FatalError(("another run of vek_prg is in progress on " + name).view(), {},
               "wait for that run to end: its hold on the file goes with it");
  auto size = users->Size();
  if (!size) IoFailure(100, "reading USERS.BBS");
  if (const std::optional<BoardFileError> error = CheckUsersFileSize(name.view(), *size, m.Config))
    EndWithBoardError(*error);
  m.CountColumn = CountColumn(*size / UserRecordSize(m.Config.Layout()));
  m.UsersFile = std::move(users);
}

void RunPass() {
  MaintState& m = Maint();
  if (!m.UsersFile) OpenUsersFile();
  auto size = m.UsersFile->Size();
  if (!size || !m.UsersFile->Seek(0)) IoFailure(100, "reading USERS.BBS");
  m.User = UserRecord(m.Config.Layout());
  // A file of records ends at its last whole record: a cut tail (a copy or
  // a disk that filled up) is no user and is left as it is.
  const uint64_t records = *size / m.User.Size();
  if (const uint64_t tail = *size % m.User.Size(); tail != 0)
    OperatorText("USERS.BBS ends in " + std::to_string(tail) + " bytes that are no whole record: ignored\n");
  m.ProgressStep = static_cast<int32_t>(std::min<uint64_t>(records / 20, INT32_MAX));
  if (!m.SilentRun) {
    WriteAt(5, 19, kYellow, kBlue, "100%");
    WriteAt(23, 19, kYellow, kBlue, "0%");
    WriteAt(5, 20, kYellow, kBlue, RepeatChar(kBarFull, 20));
  }
  m.ProgressCell = 1;
  m.DossierSeen = !m.SilentRun || m.LogRun;

  m.RecordNumber = 1;
  for (uint64_t done = 0; done < records; ++done) {
    // Between two records nothing is half done: the place to stop.
    if (platform::StopRequested()) {
      m.Stopped = true;
      break;
    }
    if (!m.UsersFile->ReadExact(m.User.bytes.data(), m.User.bytes.size()))
      IoFailure(100, "reading USERS.BBS");
    EvaluateUser();
    PauseCheck(57);
    DrawProgress();
    WriteUserBack();
    ++m.RecordNumber;
  }
  EndProgressLine();
  m.UsersFile->Close();
  m.UsersFile.reset();
  if (m.Stopped) return;

  for (int i = 0; i < 5; ++i) AddDossierLine("");
  AddDossierLine("      The Vekmark System ended...");
  for (int i = 0; i < 9; ++i) AddDossierLine("");
  platform::GetClock().WaitMs(800);
}

// A JAM area's base as MESSAGES.RA names it: a full DOS or Linux name as it
// stands, a relative one in the system directory, where the board keeps
// its files.
Text JamBaseName(const Text& jam_base) {
  const bool full = !jam_base.empty() &&
                    (jam_base[0] == '\\' || jam_base[0] == '/' || (jam_base.size() >= 2 && jam_base[1] == ':'));
  return full ? jam_base : Maint().SystemDir + jam_base;
}

std::vector<Text> MessageAreaPlaces() { return {Text("MESSAGES.RA"), Maint().SystemDir + "MESSAGES.RA"}; }

namespace {

// Said at the start (standard error, and the log after its header).
void WarnAboutUnnamedBoard(const std::vector<MessageArea>& areas) {
  const int board = Maint().LetterBoard;
  std::string boards;
  for (const MessageArea* a : NamedBoards(areas))
    boards += (boards.empty() ? "" : ", ") + ("/M" + std::to_string(a->Number)) + " " + a->Name.str();
  Warn("Warning: /M" + std::to_string(board) + ": MESSAGES.RA names no board " + std::to_string(board) +
       ", so the letters go into a board no reader shows (\"Posting msg in\" with no name); " +
       (boards.empty() ? std::string("MESSAGES.RA names no board at all") : "the boards it names are " + boards) +
       "\n");
}

}  // namespace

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

std::string LetterBaseTrouble(int16_t code) {
  const MaintState& m = Maint();
  // The Hudson base says more than its code: the numbers it found wrong.
  if (code != msg_error::kLocked && !m.LetterAreaIsJam) return MsgBase().ErrorText;
  std::string text =
      MsgErrorText(code, m.LetterAreaIsJam ? MsgBaseKind::kJam : MsgBaseKind::kHudson, m.LetterJamBase.view());
  return MsgIoError(code) ? platform::WithFileErrorWords(std::move(text)) : text;
}

int RunMaintenance(const std::vector<std::string_view>& params) {
  MaintState& m = Maint();
  // 1.
  m.UpLetterFile = "VEK_PRG.UP";
  m.DownLetterFile = "VEK_PRG.DOW";
  MsgTextFree(m.Letter);
  // 2. The board-file errors go to standard output, as everything here does.
  if (const std::optional<BoardFileError> error = LoadSystemConfig(m.Config, m.SystemDir)) EndWithBoardError(*error);
  // 3.
  m.MsgBasePath = m.Config.MessageBaseDir();
  m.MsgBasePath = DirectoryWithSeparator(m.MsgBasePath);
  // 4.
  ReadParameters(params);
  platform::SetLockWaitNotice(1000, SayWaitingForBase);
  // Every reason to refuse the run is settled before its first write, so
  // that a run that stops at start leaves every file as it was: MESSAGES.RA
  // (6.), the control file (7.) and USERS.BBS (12.) are read first, and the
  // message base, whose open may put right or make files, is opened last,
  // before the log is cut (5.).
  if (m.PostRun) {
    SetMsgBasePath(m.MsgBasePath);
    if (const std::optional<BoardFileError> error = CheckMessageAreasLayout()) EndWithBoardError(*error);
    auto areas = ReadMessageAreas(MessageAreaPlaces(), m.Config.VersionID());
    if (!areas) FatalError((m.SystemDir + "messages.ra not found").view(), {}, MessageAreasNextStep());
    m.BoardNames = BoardNamesByNumber(*areas);
    // A JAM area's letters go into its own base instead of the Hudson one.
    const MessageArea* area = FindMessageArea(*areas, m.LetterBoard);
    // A batch line may rely on posting to such a board, so the run still
    // does; but nobody reads letters in a board no area names.
    if (!area || area->Name.empty()) WarnAboutUnnamedBoard(*areas);
    m.LetterAreaIsJam = area && area->Jam;
    if (m.LetterAreaIsJam) m.LetterJamBase = JamBaseName(area->JamBase);
  }
  ReadMaintControlFile();
  OpenUsersFile();
  ReadGraceFile();  // beside USERS.BBS
  // A dry run names the board but leaves its base alone: an open puts
  // right what a cut post left, and that is a write.
  if (m.PostRun && !m.DryRun) {
    int16_t e = m.LetterAreaIsJam ? OpenJamBase(m.LetterJamBase.view()) : OpenMsgBase();
    if (e == msg_error::kLocked)
      FatalError(LetterBaseTrouble(e), {},
                 "run vek_prg again when the program that holds the base (a tosser, a reader) is done with it");
    if (e) FatalError("Cannot open message base", LetterBaseTrouble(e));
  }
  // 5.
  if (m.LogRun) CreateLogFiles();
  // With the base open and put right, a letter an earlier run was cut off
  // after gets its level, before this run could weigh that user again.
  if (m.PostRun && !m.DryRun) OpenLetterJournal();
  // 8., 9. The check closes what it opened itself.
  if (m.PostRun) CheckLetterFiles();
  if (m.PostRun) WarnAboutLetters(m.Control);
  // 10.
  if (!m.SilentRun && m.ShowScreen && m.ShowScreen()) {
    m.HoldsTerminal = true;
    SetHoldOperatorText(true);
  }
  HideCursor();
  if (!m.SilentRun) ClearScreen();
  // 11.
  DrawRunWindow();
  if (m.LogRun) WriteLogHeader();
  // 12.
  RunPass();
  FinishGrace(m.RecordNumber - 1, !m.Stopped);
  // 13.
  RunReport();
  // 14.
  if (m.PostRun && !m.DryRun) CloseLetterJournal();
  if (m.PostRun && !m.DryRun && (m.LetterAreaIsJam ? CloseJamBase() : CloseMsgBase()) != 0)
    FatalError("Cannot close message base");
  // 15.
  if (m.LogRun) m.LogFile.reset();
  // 16.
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
