// The telnet layer of the caller's line.
#include "platform/line/line_telnet.h"

#include <libtelnet.h>

#include <cstring>

namespace vek::platform {

TelnetFilter::TelnetFilter(Outlet to_line, Outlet to_door, void* context, bool negotiate)
    : to_line_(to_line), to_door_(to_door), context_(context) {
  static const telnet_telopt_t kOptions[] = {
      {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
      {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
      {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
      {-1, 0, 0}};
  telnet_ = telnet_init(kOptions, &TelnetFilter::Event, 0, this);
  if (negotiate) {
    // Binary both ways, character at a time, and the door echoes.
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  }
}

TelnetFilter::~TelnetFilter() {
  if (telnet_) telnet_free(telnet_);
}

void TelnetFilter::Send(const uint8_t* bytes, std::size_t n) {
  // Only IAC changes on the way out: a run without one goes on as it is,
  // without libtelnet's look at every byte.
  if (std::memchr(bytes, 0xFF, n) == nullptr) {
    if (n > 0) to_line_(context_, bytes, n);
    return;
  }
  telnet_send(telnet_, reinterpret_cast<const char*>(bytes), n);
}

void TelnetFilter::Receive(const uint8_t* bytes, std::size_t n) {
  telnet_recv(telnet_, reinterpret_cast<const char*>(bytes), n);
}

void TelnetFilter::Event(telnet_t*, telnet_event_t* ev, void* user) {
  auto* self = static_cast<TelnetFilter*>(user);
  switch (ev->type) {
    case TELNET_EV_DATA:
      self->Text(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
      break;
    case TELNET_EV_SEND:
      self->to_line_(self->context_, reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
      break;
    case TELNET_EV_ERROR:
      self->broken_ = true;
      break;
    default:
      break;  // commands and subnegotiations are not the caller's text
  }
}

// CR NUL and CR LF arrive as CR: the byte after a CR is dropped when it is
// one of those, and the runs between go on whole.
void TelnetFilter::Text(const uint8_t* bytes, std::size_t n) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool after_cr = after_cr_;
    after_cr_ = bytes[i] == 13;
    if (after_cr && (bytes[i] == 0 || bytes[i] == 10)) {
      if (i > run) to_door_(context_, bytes + run, i - run);
      run = i + 1;
    }
  }
  if (n > run) to_door_(context_, bytes + run, n - run);
}

}  // namespace vek::platform
