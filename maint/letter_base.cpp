// The letter bases: the Hudson base and a JAM area's base behind one
// interface.
#include "maint/letter_base.h"

#include <optional>

#include "common/text_helpers.h"
#include "msgbase/hudson_base.h"
#include "msgbase/jam_base.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"

namespace vek {
namespace {

namespace om = platform::open_mode;

// The whole records of an index file as it is now; 0 when it cannot be
// looked at.
uint32_t RecordsIn(platform::DosFile& index, std::size_t record) {
  auto size = index.Size();
  return size ? static_cast<uint32_t>(*size / record) : 0;
}

// The board's one Hudson base in CONFIG.RA's message base directory, which
// every Hudson area shares.
class HudsonLetterBase : public LetterBase {
 public:
  HudsonLetterBase(int board, Text dir) : board_(board), dir_(std::move(dir)) {}

  MsgResult Open() override {
    SetHudsonBasePath(dir_.view());
    return OpenHudsonBase();
  }
  MsgResult Post(const LetterHead& head, const MsgText& text) override {
    MsgHeader header;
    header.SetMsgNum(static_cast<int16_t>(HudsonBase().Info.HighMsg() + 1));
    header.SetWhoFrom(head.From.view());
    header.SetWhoTo(head.To.view());
    header.SetSubject(head.Subject.view());
    header.SetPostTime((TwoDigits(head.Time.hour) + ":" + TwoDigits(head.Time.minute)).view());
    header.SetPostDate((TwoDigits(head.Date.month) + "-" + TwoDigits(head.Date.day) + "-" +
                        TwoDigits(static_cast<uint16_t>(head.Date.year % 100)))
                           .view());
    header.SetBoard(static_cast<uint8_t>(board_));
    header.SetMsgAttr(static_cast<uint8_t>(MsgHeader::kAttrLocal | (head.Private ? MsgHeader::kAttrPrivate : 0)));
    header.SetNetAttr(0);
    return PostHudsonMessage(header, text);
  }
  MsgResult Close() override { return CloseHudsonBase(); }
  uint32_t MessageCount() override {
    return RecordsIn(HudsonBase().files[kMsgIdx], MsgIdxEntry::kSize);
  }

  // All Hudson boards share one base: a note of any of them is this one's.
  uint8_t NoteKind() const override { return 0; }
  bool HoldsNote(uint8_t kind, uint32_t) const override { return kind == 0; }

  bool Serves(const MessageArea& area) const override { return area.Kind == AreaKind::kHudson; }
  // Judged as a run's open judges it: the words to say of it, and its
  // counters for the board list when a run would take it.
  void CheckBefore(CheckReport& out) override {
    bool any = false;
    for (int f = 0; f < kHudsonBaseFiles; ++f)
      any = any || platform::FileExists((dir_ + HudsonFileName(static_cast<HudsonBaseFile>(f))).view());
    const std::string where = platform::ShownHostPath(dir_.view());
    if (!any) {
      said_ = "not there yet in " + where + " (the first letter makes it)";
      return;
    }
    SetHudsonBasePath(dir_.view());
    const MsgResult refused = JudgeHudsonBase();
    if (!refused.Ok()) {
      out.Warn(std::string(HudsonBaseIsFull(refused.code) ? "" : "Cannot open message base: ") + refused.words +
               ": a run with /M on a Hudson board stops there");
      said_ = where + ", refused (see the warnings)";
      return;
    }
    info_ = HudsonBase().Info;
    said_ = where + ", " + Plural(info_->TotalMsgs(), "message", "messages");
    if (info_->TotalMsgs() != 0) said_ += ", the highest number " + std::to_string(info_->HighMsg());
  }
  std::string CheckArea(const MessageArea& area, CheckReport&) override {
    std::string line = "Hudson";
    if (info_) line += ", " + Plural(info_->ActiveMsgs(area.Number), "message", "messages");
    return line;
  }
  void CheckAfter(CheckReport& out) override { out.Found("Hudson base", said_); }

 private:
  int board_;
  Text dir_;
  std::string said_;
  std::optional<MsgInfo> info_;
};

// A JAM area's own base: its four files under the name MESSAGES.RA gives.
class JamLetterBase : public LetterBase {
 public:
  JamLetterBase(int board, Text base) : board_(board), base_(std::move(base)) {}

  MsgResult Open() override { return OpenJamBase(base_.view()); }
  MsgResult Post(const LetterHead& head, const MsgText& text) override {
    JamLetter letter;
    letter.From = head.From;
    letter.To = head.To;
    letter.Subject = head.Subject;
    letter.Private = head.Private;
    letter.DateWritten = JamLocalSeconds(head.Date, head.Time);
    return PostJamMessage(letter, text);
  }
  MsgResult Close() override { return CloseJamBase(); }
  uint32_t MessageCount() override {
    return RecordsIn(JamBase().files[kJamIdx], JamIndexEntry::kSize);
  }

  // A JAM area has its own base: only a note of its own board is its.
  uint8_t NoteKind() const override { return 1; }
  bool HoldsNote(uint8_t kind, uint32_t board) const override {
    return kind != 0 && board == static_cast<uint32_t>(board_);
  }

  bool Serves(const MessageArea& area) const override {
    return area.Kind == AreaKind::kJam && area.Number == board_;
  }
  // As a run would open it, read only: its header, if it is there.
  std::string CheckArea(const MessageArea& area, CheckReport& out) override {
    return "JAM base " + platform::ShownHostPath(base_.view()) + ", " + State(out, area.Number);
  }

 private:
  std::string State(CheckReport& out, int board) const {
    auto hdr = platform::DosFile::Open((base_ + ".jhr").view(), om::kRead | om::kDenyNone);
    if (!hdr) return "not there yet (the first letter makes it)";
    JamBaseHeader info;
    if (!hdr->ReadExact(info.bytes.data(), info.bytes.size()) || !info.SignatureOk()) {
      out.Warn("the JAM base " + platform::ShownHostPath((base_ + ".jhr").view()) + " of board " +
               std::to_string(board) + " is no JAM base (no \"JAM\" signature at its start): a run with /M" +
               std::to_string(board) + " stops with \"Cannot open message base\"");
      return "no JAM base";
    }
    return Plural(info.ActiveMsgs(), "message", "messages");
  }

  int board_;
  Text base_;
};

}  // namespace

Text JamBaseName(const Text& jam_base, const Text& system_dir) {
  const bool full = !jam_base.empty() &&
                    (jam_base[0] == '\\' || jam_base[0] == '/' || (jam_base.size() >= 2 && jam_base[1] == ':'));
  return full ? jam_base : system_dir + jam_base;
}

void LetterBasesStart() {
  HudsonBaseStart();
  JamBaseStart();
}

std::unique_ptr<LetterBase> MakeLetterBase(const MessageArea* area, int board, const LetterBasePlaces& places) {
  switch (area ? area->Kind : AreaKind::kHudson) {
    case AreaKind::kJam:
      return std::make_unique<JamLetterBase>(board, JamBaseName(area->JamBase, places.SystemDir));
    case AreaKind::kHudson:
      break;
  }
  return std::make_unique<HudsonLetterBase>(board, places.HudsonDir);
}

LetterBase& LetterBases::For(const MessageArea& area) {
  for (const auto& base : bases_)
    if (base->Serves(area)) return *base;
  bases_.push_back(MakeLetterBase(&area, area.Number, places_));
  return *bases_.back();
}

}  // namespace vek
