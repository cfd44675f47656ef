// The board's standings: its users ranked by K uploaded and by the K their
// account still allows, and the board's totals, as the bulletins show them.
// Worked out from the users as the bulletin writer found them, so that the
// ranking is tested apart from any file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

// One record of USERS.BBS as the standings weigh it.
struct StandingUser {
  std::string name;
  bool listed = true;  // neither hidden from the user list nor the sysop
  bool hidden = false;  // hidden from the user list
  int64_t uploads_k = 0, downloads_k = 0;
  int64_t k_available = 0;  // what the door's report calls still available (less: too much)
  bool within_ratio = false;
  bool in_grace = false;
};

struct StandingsPlace {
  int rank = 0;  // equal figures share a rank: 1, 2, 2, 4
  std::string name;
  int64_t k = 0;
};

struct Standings {
  static constexpr std::size_t kPlaces = 10;
  std::vector<StandingsPlace> uploads;    // most K uploaded first
  std::vector<StandingsPlace> available;  // most K still available first
  int32_t users = 0;   // every user counted, listed or not
  int32_t listed = 0;  // users who may be shown by name
  int32_t hidden = 0;  // users hidden from the user list
  int64_t uploads_k = 0, downloads_k = 0;
  int32_t within_ratio = 0, in_grace = 0;
  // By the last run; unknown when no run has said.
  std::optional<int32_t> raised, lowered;
};

// The ten of each table, ties in the order of USERS.BBS (the older user
// first), and the totals of all users.
Standings RankUsers(const std::vector<StandingUser>& users);

}  // namespace vek
