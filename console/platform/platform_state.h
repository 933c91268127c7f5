// The program-wide state of the platform, one part for the text console
// and one for the DOS services. One instance per program run; a headless
// console installs a fresh one for every test.
#pragma once

#include <memory>

#include "console/dos/dos_state.h"
#include "console/screen/screen_state.h"

namespace dos {

struct PlatformState {
  ScreenState screen;
  DosState dos;
};

namespace detail {
inline constinit std::unique_ptr<PlatformState> installed_platform;
}  // namespace detail

inline PlatformState& platform() { return *detail::installed_platform; }
// Replaces the platform state and ties the DOS services' file work to the
// screen's redraws; yields the one that was there.
std::unique_ptr<PlatformState> install_platform(std::unique_ptr<PlatformState> state);

}  // namespace dos
