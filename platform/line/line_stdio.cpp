// The caller on standard input and output (a board that runs the door on a
// pty): a terminal there is made raw for the call and given back after it;
// hanging up closes both.
#include <termios.h>
#include <unistd.h>

#include "platform/line/line_endpoint.h"

namespace vek::platform {
namespace {

class StandardStreams final : public LineEndpoint {
 public:
  StandardStreams() {
    in_fd_ = 0;
    out_fd_ = 1;
    if (!isatty(in_fd_) || tcgetattr(in_fd_, &saved_) != 0) return;
    termios raw = saved_;
    cfmakeraw(&raw);
    if (tcsetattr(in_fd_, TCSANOW, &raw) == 0) changed_ = true;
  }
  ~StandardStreams() override { GiveBack(); }

  bool SetDtr(bool on) override {
    if (on) return false;
    GiveBack();
    if (in_fd_ >= 0) close(in_fd_);
    if (out_fd_ >= 0) close(out_fd_);
    in_fd_ = out_fd_ = -1;
    return true;
  }

 private:
  void GiveBack() {
    if (changed_ && in_fd_ >= 0) tcsetattr(in_fd_, TCSANOW, &saved_);
    changed_ = false;
  }
  termios saved_{};
  bool changed_ = false;
};

}  // namespace

std::unique_ptr<LineEndpoint> OpenStdioEndpoint() { return std::make_unique<StandardStreams>(); }

}  // namespace vek::platform
