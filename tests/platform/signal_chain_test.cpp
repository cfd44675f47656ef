// The signal chain: the newest part first, a part that deals with the
// signal ends the chain, one that passes it on reaches the parts before it
// and what the process had before them; taking a part out leaves the others,
// and the last one out gives back what was there.
#include "platform/signal_chain.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vek::platform {
namespace {

std::string g_ran;  // which parts ran, in order (only written in handlers here)

bool Passes(int) {
  g_ran += 'p';
  return false;
}
bool Deals(int) {
  g_ran += 'd';
  return true;
}
bool AlsoPasses(int) {
  g_ran += 'a';
  return false;
}
void Before(int) { g_ran += 'b'; }

struct sigaction Now(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now;
}

class SignalChain : public ::testing::Test {
 protected:
  void SetUp() override {
    struct sigaction before {};
    before.sa_handler = Before;
    sigemptyset(&before.sa_mask);
    sigaction(SIGUSR1, &before, &saved_);
    g_ran.clear();
  }
  void TearDown() override {
    RemoveSignalPart(Passes);
    RemoveSignalPart(Deals);
    RemoveSignalPart(AlsoPasses);
    sigaction(SIGUSR1, &saved_, nullptr);
  }
  static std::string Raise() {
    g_ran.clear();
    raise(SIGUSR1);
    return g_ran;
  }
  struct sigaction saved_ {};
};

TEST_F(SignalChain, NewestFirstUntilAPartDealsWithIt) {
  AddSignalPart(Deals, {SIGUSR1}, false);
  AddSignalPart(Passes, {SIGUSR1}, false);
  AddSignalPart(AlsoPasses, {SIGUSR1}, false);
  AddSignalPart(Passes, {SIGUSR1}, false);  // once is enough
  EXPECT_EQ(Raise(), "apd") << "the handler from before is not reached past a part that deals";
}

TEST_F(SignalChain, PartsThatPassReachWhatWasThereBefore) {
  AddSignalPart(Passes, {SIGUSR1}, false);
  AddSignalPart(AlsoPasses, {SIGUSR1}, false);
  EXPECT_EQ(Raise(), "apb");
}

TEST_F(SignalChain, TakingAPartOutLeavesTheOthersAndTheLastGivesBack) {
  AddSignalPart(Deals, {SIGUSR1}, false);
  AddSignalPart(Passes, {SIGUSR1}, false);
  RemoveSignalPart(Deals);  // an older one goes: the newer stays
  EXPECT_EQ(Raise(), "pb");
  RemoveSignalPart(Passes);
  EXPECT_EQ(Now(SIGUSR1).sa_handler, Before);
  EXPECT_EQ(Raise(), "b");
}

TEST_F(SignalChain, TheNewestPartSaysWhetherCallsGoOn) {
  AddSignalPart(Deals, {SIGUSR1}, true);
  EXPECT_TRUE(Now(SIGUSR1).sa_flags & SA_RESTART);
  AddSignalPart(Passes, {SIGUSR1}, false);
  EXPECT_FALSE(Now(SIGUSR1).sa_flags & SA_RESTART);
  RemoveSignalPart(Passes);
  EXPECT_TRUE(Now(SIGUSR1).sa_flags & SA_RESTART);
}

// With nothing before (the default action), a signal every part passes on
// ends the process as it would have without them, after they have run.
TEST(SignalChainEnd, DefaultActionAfterTheParts) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static int out = pipe_fds[1];
    signal(SIGTERM, SIG_DFL);
    AddSignalPart([](int) {
      (void)!write(out, "x", 1);
      return false;
    }, {SIGTERM}, false);
    raise(SIGTERM);
    _exit(0);  // not reached
  }
  close(pipe_fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  char got = 0;
  EXPECT_EQ(read(pipe_fds[0], &got, 1), 1);
  close(pipe_fds[0]);
  EXPECT_EQ(got, 'x');
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace vek::platform
