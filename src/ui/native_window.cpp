#include "ui/native_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

// The platform file pickers run as separate programs, so only a Windows build has a
// use for the handle; elsewhere there is none to give.
void* native_handle_of(SDL_Window* window) {
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return nullptr;
#if defined(SDL_VIDEO_DRIVER_WINDOWS) && defined(_WIN32)
  if (info.subsystem == SDL_SYSWM_WINDOWS) return info.info.win.window;
#endif
  return nullptr;
}
