// The local screen as an interpreter test starts from: the fake clock and a
// speaker of the test's choice in place, CRT and interpreter fresh, and
// the door's 23-row window.
#pragma once

#include <gtest/gtest.h>

#include "localterm/ansi_music.h"
#include "localterm/local_terminal.h"
#include "platform/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_screen.h"

namespace vek::testing_support {

template <class SpeakerType, class Base = ::testing::Test>
class LocalScreenFixture : public Base {
 protected:
  void SetUp() override {
    platform::SetClock(&clock_);
    platform::SetSpeaker(&speaker_);
    platform::CrtReset();
    platform::VideoMemory().Clear(0x07);
    StartLocalTerminal();
    StartMusic();
    platform::CrtSetWindow(1, 1, 80, 23);
  }
  void TearDown() override {
    platform::SetSpeaker(nullptr);
    platform::SetClock(nullptr);
    platform::CrtReset();
    StartLocalTerminal();
    StartMusic();
  }
  platform::FakeClock clock_;
  SpeakerType speaker_;
};

}  // namespace vek::testing_support
