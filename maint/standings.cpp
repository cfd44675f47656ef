// Ranking the users for the standings bulletins.
#include "maint/standings.h"

#include <algorithm>

namespace vek {
namespace {

std::vector<StandingsPlace> TopTen(const std::vector<StandingUser>& users, int64_t StandingUser::*figure) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < users.size(); ++i)
    if (users[i].listed) order.push_back(i);
  // Stable: of two users with the same figure the one earlier in the file
  // stands first, the same on every run.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return users[a].*figure > users[b].*figure; });
  std::vector<StandingsPlace> places;
  for (std::size_t i = 0; i < order.size() && i < Standings::kPlaces; ++i) {
    const StandingUser& u = users[order[i]];
    StandingsPlace p{static_cast<int>(i) + 1, u.name, u.*figure};
    if (i > 0 && places.back().k == p.k) p.rank = places.back().rank;
    places.push_back(p);
  }
  return places;
}

}  // namespace

Standings RankUsers(const std::vector<StandingUser>& users) {
  Standings s;
  s.uploads = TopTen(users, &StandingUser::uploads_k);
  s.available = TopTen(users, &StandingUser::k_available);
  for (const StandingUser& u : users) {
    ++s.users;
    if (u.listed) ++s.listed;
    if (u.hidden) ++s.hidden;
    s.uploads_k += u.uploads_k;
    s.downloads_k += u.downloads_k;
    if (u.within_ratio) ++s.within_ratio;
    if (u.in_grace) ++s.in_grace;
  }
  return s;
}

}  // namespace vek
