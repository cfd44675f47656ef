// The version the system shows as its own: the door's banner, the run's
// window, end screen and log, the letters' tear line and vek_prg's --help.
// It stays at what callers and letters have always been shown, apart from
// the build's version (common/version.h.in) that every --version prints.
#pragma once

// A literal, so that each text is joined with it where it is written.
#define VEK_SYSTEM_VERSION "2.51"
