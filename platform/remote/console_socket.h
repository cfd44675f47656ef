// The door's local console offered on a UNIX-domain stream socket in the
// node directory, so that vek_console can show a headless node's screen and
// send the sysop's keys. The door never waits on it: frames that the peer
// cannot take are dropped (a whole frame goes again when it can), and with
// nothing attached the listening socket only joins the wait the door makes
// anyway.
// The stream's messages are in console_stream.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/remote/console_stream.h"
#include "platform/pc/keyboard.h"

namespace vek::platform {

// The socket's name in the node directory; VEK_CONSOLE_SOCKET names another
// path.
inline constexpr const char* kConsoleSocketName = "vek_door.sock";

// The socket path for a node directory: VEK_CONSOLE_SOCKET when set, else
// kConsoleSocketName inside the directory (an absolute path).
std::string ConsoleSocketPath(const std::string& node_dir);

// Offers the console on the socket for this node directory: replaces a
// stale socket left by a killed door, leaves a live one of another door
// alone. False (with the reason on standard error) when it cannot be
// offered; the door runs on without it. The socket is removed at every end
// of the program. While it is offered the socket is a wait watcher: every
// wait, and every RefreshSysopTerminal, sends an attached console the
// screen when it changed, at most about 30 frames a second unless forced.
bool StartConsoleSocket(const std::string& node_dir);

// Sends the last frame, tells the console the door ends, closes and
// removes the socket. Also runs at every program end.
void StopConsoleSocket();

// True while a console is attached.
bool ConsoleAttached();

// The door's keyboard: the keys of `terminal` (the sysop's terminal, or none
// when headless) and of an attached console, one key at a time, an extended
// key's two bytes always together. Its WaitDescriptor covers the terminal
// and the socket, so the door's one wait watches both.
Keyboard& ConsoleKeyboard(Keyboard& terminal);

}  // namespace vek::platform
