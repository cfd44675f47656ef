// The caller's account by the door's reading of VEK.CTL.
#include "rules/door_account.h"

#include "common/text_helpers.h"

namespace vek {

DoorAccount WorkOutAccount(const ControlFile& ctl, ConstUserRef user) {
  return WorkOutAccount(ctl, RuleBook(ctl), user);
}

DoorAccount WorkOutAccount(const ControlFile& ctl, const RuleBook& book, ConstUserRef user) {
  DoorAccount d;
  d.Rule = FindRule(book, user.Security());
  if (d.Rule.Slot != 0) d.Settings = &ctl.Settings(d.Rule.Slot);
  const RuleInForce rule{d.Rule.Ratio, d.Rule.RuleApplies, d.Rule.AtTargetLevel, book.FreeK(), d.Settings};
  d.Account = WeighAccount(rule, CountersOf(user));
  // A rule's own free download is shown as the number it is; VEK.CTL's
  // first line as it is written.
  d.FreeText = d.Settings && d.Settings->FreeK ? NumberText(*d.Settings->FreeK) : LeftPart(ctl.Slot(1), 7);
  return d;
}

int64_t KStillAvailable(const RatioAccount& a) {
  const int64_t balance = a.Balance;
  if (a.KShort) return -balance;
  return balance < 0 ? -balance : balance;
}

}  // namespace vek
