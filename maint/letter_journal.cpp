// The letter note VEK_PRG.JRN beside USERS.BBS: written before each post, settled by the next run.
#include "maint/letter_journal.h"

#include <array>
#include <cstring>

#include "board/grace_file.h"
#include "common/record_bytes.h"
#include "maint/fatal_end.h"
#include "maint/grace.h"
#include "maint/maint_state.h"
#include "maint/run_log.h"
#include "maint/start_warnings.h"
#include "platform/dos/dos_file.h"

namespace vek {

namespace {

namespace om = platform::open_mode;

// The note's layout is kLetterNoteHead's and kLetterNoteTail's.
constexpr const LetterNoteHeadTable& kH = kLetterNoteHead;
constexpr const LetterNoteTailTable& kT = kLetterNoteTail;
constexpr uint8_t kPending = 'P';
constexpr std::size_t kHead = kH.Size;
constexpr std::size_t kTail = kT.Size;
constexpr std::size_t kMaxNote = kHead + UserRecord::kMaxSize + kTail;
// The state is the note's first byte: it is written alone, and the check
// covers everything after it.
static_assert(kH.State.at == 0 && kH.State.width == 1);
constexpr std::size_t kChecked = kH.State.at + kH.State.width;

uint32_t NoteCheck(const uint8_t* bytes, std::size_t n) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

Text JournalName() { return BesideUsersFile(Maint().UsersName.view(), "VEK_PRG.JRN"); }

void WriteNote(const uint8_t* bytes, std::size_t n) {
  platform::DosFile& note = *Maint().JournalFile;
  if (!note.WriteAt(0, bytes, n)) IoFailure(101, "writing VEK_PRG.JRN");
}

// The record the note speaks of gets its new level when the letter is in
// the base and the record is otherwise as the note has it (the board may
// have changed it since: then it is left alone).
void FinishRecord(const uint8_t* note, std::size_t record_size) {
  MaintState& m = Maint();
  const auto record_number = static_cast<int32_t>(LoadNumber(note, kH.Record));
  UserRecord noted(m.Config.Layout());
  if (noted.Size() != record_size || record_number < 1) return;
  std::memcpy(noted.bytes.data(), note + kHead, record_size);
  auto users = platform::DosFile::Open(m.UsersName.view(), om::kReadWrite | om::kDenyNone);
  if (!users) IoFailure(100, "reading USERS.BBS");
  auto size = users->Size();
  const uint64_t at = static_cast<uint64_t>(record_number - 1) * record_size;
  if (!size || at + record_size > *size) return;
  UserRecord found(m.Config.Layout());
  if (!users->Seek(at) || !users->ReadExact(found.bytes.data(), record_size)) IoFailure(100, "reading USERS.BBS");
  if (found.Security() == noted.Security()) return;
  found.SetSecurity(noted.Security());
  if (!(found.bytes == noted.bytes)) return;
  if (!users->Seek(at) || !users->Write(noted.bytes.data(), record_size)) IoFailure(101, "writing USERS.BBS");
}

}  // namespace

void OpenLetterJournal() {
  MaintState& m = Maint();
  const Text name = JournalName();
  auto note = platform::DosFile::Open(name.view(), om::kReadWrite | om::kDenyNone);
  if (!note) return;
  std::array<uint8_t, kMaxNote> bytes{};
  const long got = note->Read(bytes.data(), bytes.size());
  if (got >= static_cast<long>(kHead) && LoadNumber(bytes.data(), kH.State) == kPending) {
    const std::size_t record_size = LoadNumber(bytes.data(), kH.RecordLength);
    // A note for another base waits for a run that posts there, and this
    // run posts without one rather than lose it.
    if (!m.Letters->HoldsNote(static_cast<uint8_t>(LoadNumber(bytes.data(), kH.Kind)),
                              LoadNumber(bytes.data(), kH.Board))) {
      m.JournalBlocked = true;
      return;
    }
    const std::size_t body = kHead + record_size;
    const auto length = static_cast<std::size_t>(got);
    const bool tailed = length >= body + kTail && record_size <= UserRecord::kMaxSize;
    const uint8_t* tail = bytes.data() + body;
    const bool whole = tailed ? LoadNumber(tail, kT.Check) ==
                                    NoteCheck(bytes.data() + kChecked, body + kT.Check.at - kChecked)
                              : length == body;
    if (whole && Maint().Letters->MessageCount() > LoadNumber(bytes.data(), kH.Count)) {
      const auto grace = static_cast<NoteGrace>(tailed ? LoadNumber(tail, kT.Grace) : 0);
      const auto record_number = static_cast<int32_t>(LoadNumber(bytes.data(), kH.Record));
      UserRecord noted(m.Config.Layout());
      const bool ours = noted.Size() == record_size;
      if (ours) std::memcpy(noted.bytes.data(), bytes.data() + kHead, record_size);
      if (grace != NoteGrace::kWarning) FinishRecord(bytes.data(), record_size);
      // The letter is out: the grace file says what it meant.
      if (ours && grace == NoteGrace::kWarning)
        NoteGraceWarning(record_number, static_cast<int32_t>(LoadNumber(tail, kT.Day)), noted.Name().str(),
                         true);
      if (ours && grace == NoteGrace::kEnd) NoteGraceEnd(record_number, noted.Name().str());
    }
  }
  // Settled: should the note outlive its removal (a directory that takes no
  // change any more), no later run settles it again over newer levels.
  const uint8_t settled = 0;
  if (note->Seek(kH.State.at)) note->Write(&settled, kH.State.width);
  note->Close();
  platform::DeleteFile(name.view());
}

void JournalLetter(NoteGrace grace, int32_t day) {
  MaintState& m = Maint();
  if (m.JournalBlocked) return;
  // Made at the first letter, so that a run that posts nothing, or stops
  // before its first letter, leaves nothing behind.
  if (m.JournalUnwritable) return;
  if (!m.JournalFile) {
    auto note = platform::DosFile::Create(JournalName().view());
    if (!note) {
      // The directory of USERS.BBS may be closed to the run while its
      // files are not: the letters and levels are still right, only a
      // kill between the two is no longer put right. Said once.
      m.JournalUnwritable = true;
      const std::string line = platform::WithFileErrorWords("The letter note " + JournalName().str() +
                                                            " cannot be written") +
                               ": a run killed between a letter and its level may send that "
                               "letter again; the run goes on without the note";
      Warn(line + "\n");
      if (m.LogRun) WriteLogNote(line);
      return;
    }
    m.JournalFile = std::move(*note);
  }
  std::array<uint8_t, kMaxNote> bytes{};
  StoreNumber(bytes.data(), kH.State, kPending);
  StoreNumber(bytes.data(), kH.Board, static_cast<uint16_t>(m.LetterBoard));
  StoreNumber(bytes.data(), kH.Kind, m.Letters->NoteKind());
  StoreNumber(bytes.data(), kH.Record, static_cast<uint32_t>(m.RecordNumber));
  m.JournalCount = Maint().Letters->MessageCount();
  StoreNumber(bytes.data(), kH.Count, m.JournalCount);
  StoreNumber(bytes.data(), kH.RecordLength, static_cast<uint16_t>(m.User.Size()));
  std::memcpy(bytes.data() + kHead, m.User.bytes.data(), m.User.Size());
  const std::size_t body = kHead + m.User.Size();
  uint8_t* tail = bytes.data() + body;
  StoreNumber(tail, kT.Grace, static_cast<uint8_t>(grace));
  StoreNumber(tail, kT.Day, static_cast<uint32_t>(day));
  // Everything after the state byte, up to the check itself.
  StoreNumber(tail, kT.Check, NoteCheck(bytes.data() + kChecked, body + kT.Check.at - kChecked));
  WriteNote(bytes.data(), body + kTail);
}

void JournalLetterDone() {
  if (!Maint().JournalFile) return;
  const uint8_t done = 0;
  WriteNote(&done, kH.State.width);
}

void JournalLetterRefused() {
  MaintState& m = Maint();
  if (m.JournalFile && Maint().Letters->MessageCount() == m.JournalCount) CloseLetterJournal();
}

void CloseLetterJournal() {
  MaintState& m = Maint();
  if (!m.JournalFile) return;
  m.JournalFile->Close();
  m.JournalFile.reset();
  platform::DeleteFile(JournalName().view());
}

}  // namespace vek
