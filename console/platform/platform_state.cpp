#include "console/platform/platform_state.h"

namespace dos {

std::unique_ptr<PlatformState> install_platform(std::unique_ptr<PlatformState> state) {
  std::swap(detail::installed_platform, state);
  PlatformState* installed = detail::installed_platform.get();
  detail::installed_screen = installed ? &installed->screen : nullptr;
  detail::installed_dos = installed ? &installed->dos : nullptr;
  detail::paid_polls = 0;
  if (installed) {
    ScreenState& screen = installed->screen;
    installed->dos.work_done = [&screen] { note_work(screen); };
  }
  return state;
}

}  // namespace dos
