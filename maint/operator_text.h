// The run's words to the operator on standard output, held back while the
// sysop's terminal shows the window, and a silent run's progress marks
// among them.
#pragma once

#include <string_view>

namespace vek {

// Text for the operator on standard output. While the sysop's terminal
// shows the screen it is held back and written when the terminal is given
// back, so that it is neither lost nor drawn over the window.
void OperatorText(std::string_view cp437);
void FlushOperatorText();
// main sets this while the sysop's terminal is active.
void SetHoldOperatorText(bool hold);

// A silent run's progress mark: written without a line end, so that the
// marks stand on one line; the next text starts on a line of its own.
void OperatorProgressMark();
// The marks' line ends: a file of them ends as a text file does.
void EndOperatorProgressLine();

}  // namespace vek
