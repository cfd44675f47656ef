// The account arithmetic and the verdict.
#include "rules/ratio_account.h"

namespace vek {
namespace {

// Signed overflow is undefined in C++, so Sub, Add and Mul compute in uint32_t, where results are
// taken modulo 2^32, and convert back here: Add(2147483647, 1) gives -2147483648.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
int32_t Sub(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Mul(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// A quotient that never traps: -2147483648 / -1 wraps as the rest does.
int32_t Div(int32_t a, int32_t b) { return b == -1 ? Sub(0, a) : a / b; }

}  // namespace

RatioAccount WeighAccount(const RuleInForce& rule, const AccountCounters& user) {
  // With every optional empty, it stands in for missing settings, so the steps below need no null
  // test.
  static const RuleSettings kNone;
  const RuleSettings& s = rule.Settings ? *rule.Settings : kNone;
  RatioAccount a;
  a.FreeDownloadK = s.FreeK.value_or(rule.FreeK);
  const int32_t diff = Sub(user.DownloadsK, a.FreeDownloadK);
  a.DistanceK = diff > 0 ? diff : Sub(a.FreeDownloadK, user.DownloadsK);
  a.WithinFreeDownload = user.DownloadsK <= a.FreeDownloadK;
  a.Credit = Mul(user.UploadsK, rule.Ratio);
  a.MsgCredit = s.PostsK ? Mul(user.MsgsPosted, *s.PostsK) : 0;
  const int32_t earned = Add(a.Credit, a.MsgCredit);
  // With 100 K free, 500 K downloaded and 50 K uploaded at ratio 3, the distance is 400, the
  // credit 150 and the balance 250, which is short. With 40 K downloaded it is 60 + 150 = 210, to
  // the good.
  a.Balance = a.WithinFreeDownload ? Add(a.DistanceK, earned) : Sub(a.DistanceK, earned);
  a.KShort = !a.WithinFreeDownload && a.Balance > 0;
  a.UploadNeededK = rule.Ratio == 0 ? 0 : Div(a.Balance, rule.Ratio);
  // Taking 1 off before dividing and adding it after rounds up: a balance of 250 at ratio 3 gives
  // 249 / 3 + 1 = 84, where UploadNeededK has 83.
  if (a.KShort && rule.Ratio > 0) a.UploadToKeepK = Add(Div(Sub(a.Balance, 1), rule.Ratio), 1);

  if (s.FileRatio) {
    a.FilesInForce = true;
    a.FileRatio = *s.FileRatio;
    a.FreeFiles = s.FreeFilesOrZero();
    a.FilesAllowed = Add(a.FreeFiles, Mul(user.Uploads, a.FileRatio));
    a.FilesOver = Sub(user.Downloads, a.FilesAllowed);
    a.FilesShort = a.FilesOver > 0;
    if (a.FilesShort && a.FileRatio > 0) a.FilesNeeded = Add(Div(Sub(a.FilesOver, 1), a.FileRatio), 1);
  }
  a.ExemptFlag = HeldExemptFlag(s.ExemptFlags, user.Flags);
  a.GraceDays = s.GraceDays.value_or(0);

  const bool highest = !rule.RuleApplies || rule.AtTargetLevel;
  if (a.RatioKept()) {
    a.Verdict = highest ? RatioVerdict::HighestOk : RatioVerdict::Raise;
  } else if (!rule.RuleApplies) {
    a.Verdict = RatioVerdict::HighestNotOk;
  } else {
    // No upload lifts a user whose ratio of K is below 2 (as the run has
    // always had it) or whose file ratio earns no file.
    const bool lower =
        rule.AtTargetLevel || (a.KShort && rule.Ratio < 2) || (a.FilesShort && a.FileRatio < 1);
    // The exempt flag matters only once lowering is decided; a user who can still upload gets
    // UploadMore even when holding one.
    a.Verdict = !lower ? RatioVerdict::UploadMore
                       : a.ExemptFlag >= 0 ? RatioVerdict::Exempt : RatioVerdict::Lower;
  }
  return a;
}

}  // namespace vek
