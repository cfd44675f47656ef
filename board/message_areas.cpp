/*
 * Turns the board's MESSAGES.RA into a list of areas and answers questions from that list.
 * ReadMessageAreas takes records one after another until one cannot be read whole, and the lookups
 * work on the vector it returned without going back to the file. FindMessageArea and NamedBoards
 * hand out pointers into that vector, so it must outlive them and must not grow or be reordered
 * meanwhile.
 */
#include "board/message_areas.h"

#include "platform/dos/dos_file.h"

namespace vek {

namespace om = platform::open_mode;

std::optional<std::vector<MessageArea>> ReadMessageAreas(const std::vector<Text>& places, uint16_t version_id) {
  const BoardLayout layout = LayoutOfVersionID(version_id);
  const bool numbered = version_id >= kFirstAreaNumVersionID;
  for (const Text& place : places) {
    auto file = platform::DosFile::Open(place.view(), om::kRead | om::kDenyNone);
    // Only a failed open moves on to the next place; a file that opens without a whole record
    // gives an empty list.
    if (!file) continue;
    std::vector<MessageArea> areas;
    if (layout == BoardLayout::Ra1x) {
      BoardRecord record;
      while (areas.size() < static_cast<std::size_t>(BoardRecord::kBoards) &&
             file->ReadExact(record.bytes.data(), record.bytes.size())) {
        MessageArea a;
        a.Number = static_cast<uint16_t>(areas.size() + 1);
        a.Name = record.Name();
        areas.push_back(a);
      }
      return areas;
    }
    MessageAreaRecord record;
    // The limit keeps the counted number, areas.size() + 1, within 16 bits.
    while (areas.size() < 0xFFFF && file->ReadExact(record.bytes.data(), record.bytes.size())) {
      MessageArea a;
      a.Number = numbered ? record.AreaNum() : static_cast<uint16_t>(areas.size() + 1);
      a.Name = record.Name();
      a.Kind = record.IsJam() ? AreaKind::kJam : AreaKind::kHudson;
      if (a.Kind == AreaKind::kJam) a.JamBase = record.JamBase();
      areas.push_back(a);
    }
    return areas;
  }
  return std::nullopt;
}

const MessageArea* FindMessageArea(const std::vector<MessageArea>& areas, int number) {
  for (const MessageArea& a : areas)
    if (a.Number == number) return &a;
  return nullptr;
}

std::vector<const MessageArea*> NamedBoards(const std::vector<MessageArea>& areas) {
  std::vector<const MessageArea*> named;
  // A nameless first record still hides a later named one of the same number.
  for (const MessageArea& a : areas)
    if (a.Number >= 1 && a.Number <= 199 && !a.Name.empty() && FindMessageArea(areas, a.Number) == &a)
      named.push_back(&a);
  return named;
}

std::vector<Text> BoardNamesByNumber(const std::vector<MessageArea>& areas) {
  std::vector<Text> names;
  std::vector<bool> named;
  for (const MessageArea& a : areas) {
    if (a.Number == 0) continue;
    if (names.size() < a.Number) {
      names.resize(a.Number);
      named.resize(a.Number, false);
    }
    // The flag marks a number as taken even when its name is empty. Areas 3 "A", 1 "B", 3 "C" give
    // "B", "", "A".
    if (named[a.Number - 1u]) continue;
    names[a.Number - 1u] = a.Name;
    named[a.Number - 1u] = true;
  }
  return names;
}

}  // namespace vek
