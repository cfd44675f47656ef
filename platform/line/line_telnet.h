// Telnet as a layer over any endpoint, spoken through libtelnet: 0xFF is
// doubled on the way out; commands and subnegotiations are taken out of the
// way in, and CR NUL and CR LF arrive as CR. The layer moves blocks and
// hands what it makes to the two sides it was given.
#pragma once

#include <cstddef>
#include <cstdint>

struct telnet_t;
union telnet_event_t;

namespace vek::platform {

class TelnetFilter {
 public:
  // Where bytes go: toward the line (the door's text, escaped, and the
  // protocol's own answers) and toward the door (the caller's text).
  using Outlet = void (*)(void* context, const uint8_t* bytes, std::size_t n);

  // With `negotiate` the door asks at once for binary mode both ways,
  // character at a time, and its own echo.
  TelnetFilter(Outlet to_line, Outlet to_door, void* context, bool negotiate);
  ~TelnetFilter();
  TelnetFilter(const TelnetFilter&) = delete;
  TelnetFilter& operator=(const TelnetFilter&) = delete;

  // The door's bytes on their way to the caller.
  void Send(const uint8_t* bytes, std::size_t n);
  // The caller's bytes as the line delivered them.
  void Receive(const uint8_t* bytes, std::size_t n);
  // A stream that cannot be read any more (libtelnet's fatal errors).
  bool Broken() const { return broken_; }

 private:
  static void Event(telnet_t*, telnet_event_t* ev, void* user);
  void Text(const uint8_t* bytes, std::size_t n);

  telnet_t* telnet_ = nullptr;
  Outlet to_line_, to_door_;
  void* context_;
  bool after_cr_ = false;
  bool broken_ = false;
};

}  // namespace vek::platform
