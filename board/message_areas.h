// The board's message areas from MESSAGES.RA, in either layout: 1.x keeps
// 200 records of 128 bytes (record n is board n, every area Hudson); 2.x
// keeps any number of 224-byte records, each a Hudson or a JAM area, naming
// its own board number from VersionID 0210h on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/board_records.h"
#include "common/lenstr.h"

namespace vek {

// Where an area keeps its messages: the board's one Hudson base, or a JAM
// base of its own.
enum class AreaKind : uint8_t { kHudson, kJam };

struct MessageArea {
  uint16_t Number = 0;  // the board number "/M" and the Hudson base use
  Text Name;
  AreaKind Kind = AreaKind::kHudson;
  Text JamBase;  // a JAM area's path and base name, without an extension
};

// The first VersionID whose MESSAGES.RA records carry their board number.
constexpr uint16_t kFirstAreaNumVersionID = 0x0210;

// The areas of the first place that opens, in file order; the layout is
// that of CONFIG.RA's VersionID word (LayoutOfVersionID). A cut last
// record is no area; a 1.x file's records past the 200th have no board.
// nullopt when no place opens.
std::optional<std::vector<MessageArea>> ReadMessageAreas(const std::vector<Text>& places, uint16_t version_id);

// The area of board `number`, or null. Where two records name the same
// board, the first counts, as on the board itself.
const MessageArea* FindMessageArea(const std::vector<MessageArea>& areas, int number);

// The boards a run can post its letters to, in file order: numbers 1 to
// 199 with a name, each number by its first record.
std::vector<const MessageArea*> NamedBoards(const std::vector<MessageArea>& areas);

// The names by board number: board n is names[n - 1], empty where no area
// has that number; as long as the highest number.
std::vector<Text> BoardNamesByNumber(const std::vector<MessageArea>& areas);

}  // namespace vek
