// The pass over USERS.BBS: the file found and locked, each record read,
// weighed and written back where it came from, and the run's stop between
// two records.
#include "maint/users_pass.h"

#include <string>

#include "board/board_files.h"
#include "maint/fatal_end.h"
#include "maint/maint_state.h"
#include "maint/operator_text.h"
#include "maint/run_window.h"
#include "maint/verdict.h"
#include "platform/clock.h"
#include "platform/dos/dos_file.h"
#include "platform/stop_signals.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

}  // namespace

uint64_t UserRecordOffset(int32_t record_number) {
  return static_cast<uint64_t>(record_number - 1) * Maint().User.Size();
}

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
  StartProgress(records);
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
  EndProgress();
  m.UsersFile->Close();
  m.UsersFile.reset();
  if (m.Stopped) return;

  for (int i = 0; i < 5; ++i) AddDossierLine("");
  AddDossierLine("      The Vekmark System ended...");
  for (int i = 0; i < 9; ++i) AddDossierLine("");
  platform::GetClock().WaitMs(platform::PauseForTheEyeMs(800));
}

}  // namespace vek
