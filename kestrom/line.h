// The caller's line: the thin layer over the FOSSIL driver that the rest of
// the library uses. In local mode nothing touches the driver and every
// status query answers as if nothing were there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/line/fossil.h"

namespace vek {

// The parameter byte of function 00h for a speed: 8N1 with the speed code.
uint8_t SpeedParameter(uint16_t speed);

// Speed 0 is a local call; otherwise opens the line, or ends the program
// with the missing-driver message when the endpoint does not answer.
void FossilOpen(uint32_t speed);
// What the sysop is told to do when the port's line cannot be opened.
std::string LineNextStep(uint8_t port);
// Normal end of a remote call: drain while the caller is there, release: a
// serial line after the modem's 200 ms, a socket once what was sent has
// left (at most a second), any other line at once.
void FossilClose();

// The caller's terminal as the line was told it or found it out at the
// opening: CP437 or UTF-8, and whether it answered when asked.
platform::CallerTerminal LineTerminal();

bool CarrierPresent();
bool CharReady();
bool OutputEmpty();
// Room in the output buffer for a run of platform::fossil_status::
// kOutputRoomBytes: a write of that much does not wait.
bool OutputRoom();
void SendChar(uint8_t ch);
// SendChar of each byte in turn, in runs: how many were sent, up to and
// including the one after which the carrier was found gone.
std::size_t SendBlock(std::string_view bytes);
// A character when one comes within the driver's patience; false otherwise.
bool ReceiveChar(uint8_t& ch);
void SetDtr(bool on);
void PurgeOutput();
// The DTR pulse that makes the modem hang up; DTR stays low. A line without
// a DTR wire (socket, telnet, stdio, pipe) is dropped at once, unpulsed.
void DropLine();

// Waits while queued output still goes to a caller who is there, but no
// longer than the board's inactivity time: a peer that has stopped taking
// bytes must not hold the door for ever. `between`, when given, runs before
// each wait and returns true when it took input (the wait is then skipped);
// without it the sysop's keys are left waiting for later.
void DrainOutput(const std::function<bool()>& between = nullptr);
// DrainOutput's wait, until the output buffer has room rather than until it
// is empty: a writer that has the sysop's keys to watch waits here rather
// than inside the driver, which watches none.
void WaitForRoom(const std::function<bool()>& between);

// True when the call is to end whatever the line does: a stop asked for
// (SIGTERM, SIGINT; SIGHUP of a local call), the sysop's terminal gone.
// Output that waits for room, and a drain, give up then.
bool CallCutOff();

// Blocks in the kernel for up to `ms` until the line or the local keyboard
// has something (the line's output moves meanwhile).
void WaitLineOrKeyboard(uint32_t ms);
// A pause of `ms` during which queued output still reaches the caller.
void LineDelay(uint32_t ms);

}  // namespace vek
