#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/app_state.h"
#include "args/exe_choice.h"
#include "console/console.h"
#include "app/settings.h"
#include "app/window_size.h"
#include "window/app_window.h"
#include "window/sound.h"
#include "app/window_hooks.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/gpu_probe.h"
#include "platform/font_files.h"
#include "ui/kit.h"

namespace {
// There may be no display to show the box on, so the text also goes to stderr. Without a
// real video driver the box is not tried: SDL would fall back to starting zenity, which
// only adds its own complaint about the missing display.
int startup_fail(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
  }
  return 1;
}

// Without a GPU the choice is made before the window exists: trying a GL renderer first
// would load a software GL stack (most of the peak memory) only to throw it away.
void choose_renderer_before_window() {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || gpu_render_device_present()) return;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool software_renderer_requested() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return driver && SDL_strcasecmp(driver, "software") == 0;
}

// An "accelerated" GL renderer on a machine without a GPU runs on a CPU rasteriser
// (llvmpipe and kin): several times the CPU and memory of the plain software renderer.
bool runs_on_software_gl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned int kGlRenderer = 0x1F01;
  const char* name = get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* word : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (SDL_strstr(name, word)) return true;
  }
  return false;
}

// Software frames would otherwise also be pushed through a software GL; the plain
// framebuffer path costs a tenth of the CPU and far less memory.
SDL_Renderer* create_software_renderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

SDL_Renderer* create_renderer(SDL_Window* window) {
  if (software_renderer_requested()) return create_software_renderer(window);
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer && runs_on_software_gl(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  return renderer ? renderer : create_software_renderer(window);
}

bool open_fonts() {
  g_app.font_large = font_open(22);
  g_app.font_ui = font_open(16);
  g_app.font_small = font_open(13);
  return g_app.font_large && g_app.font_ui && g_app.font_small;
}

void pump_events() { SDL_PumpEvents(); }

// The usable area of the first display (the desktop less panels and docks); a zero size
// when the system tells neither it nor the display's size.
ScreenBox usable_area() {
  SDL_Rect r = {};
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return ScreenBox{};
  return ScreenBox{r.x, r.y, r.w, r.h};
}

// Opened hidden at a size that leaves room for a guessed frame; where the system knows
// the real title bar and borders before the window is shown, the place is worked out
// again with them, so the whole window is on the screen from its first appearance.
SDL_Window* create_window() {
  ScreenBox usable = usable_area();
  ScreenBox place = window_start_place(g_settings.window_w, g_settings.window_h, usable, kWindowFrameGuess);
  bool placed = usable.w > 0;
  SDL_Window* window = SDL_CreateWindow("Talvex Launcher v2.0",
                                        placed ? place.x : SDL_WINDOWPOS_CENTERED,
                                        placed ? place.y : SDL_WINDOWPOS_CENTERED, place.w, place.h,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window) return nullptr;
  SDL_SetWindowMinimumSize(window, kWindowMinW, kWindowMinH);
  WindowFrame frame = {};
  if (placed &&
      SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
      frame.top > 0) {
    place = window_start_place(g_settings.window_w, g_settings.window_h, usable, frame);
    SDL_SetWindowSize(window, place.w, place.h);
    SDL_SetWindowPosition(window, place.x, place.y);
  }
  SDL_ShowWindow(window);
  return window;
}

// An invite link opens the join screen with its address and joins at once; a host with
// a password asks for it through the usual challenge.
void start_link_request() {
  if (!g_app.link_join_request) return;
  g_app.link_join_request = 0;
  g_app.screen = JOIN_CFG;
  client_connect();
}

void start_console_request() {
  if (!g_app.cli_host_request && !g_app.cli_join_request) return;
  console_start();
  if (g_app.cli_host_request) {
    host_start();
    g_app.cli_host_request = 0;
  } else {
    client_connect();
    g_app.cli_join_request = 0;
  }
}
}  // namespace

int startup_run(int argc, char** argv) {
  table_init();
  // Quit signals are the launcher's own (they end through the normal shutdown).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
    return startup_fail("SDL_Init failed", SDL_GetError());
  }
  if (TTF_Init() != 0) return startup_fail("TTF_Init failed", SDL_GetError());
  choose_renderer_before_window();
  config_load();  // the window opens at the size it had last time
  g_app.window = create_window();
  if (!g_app.window) return startup_fail("CreateWindow failed", SDL_GetError());
  g_app.renderer = create_renderer(g_app.window);
  if (!g_app.renderer) return startup_fail("CreateRenderer failed", SDL_GetError());
  // The picture stays 900 x 620, scaled to the window and letterboxed; SDL maps the
  // pointer's window coordinates back onto the picture.
  SDL_RenderSetLogicalSize(g_app.renderer, kPictureW, kPictureH);
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_NONE);
  if (!g_app.theme) g_app.theme = &theme_yellow_black;
  if (!open_fonts()) {
    char text[1200];
    std::snprintf(text, sizeof text, "Could not load a font. Tried: %s.", font_search_text().c_str());
    return startup_fail("Font error", text);
  }
  window_hooks_install(WindowHooks{pump_events, sound_chat_play, sound_alert_play});
  sound_startup();
  sound_open_chat_cues();
  SDL_StartTextInput();
  char refusal[200];
  if (!command_line_apply(argc, argv, refusal, sizeof refusal)) {
    return startup_fail("Talvex Launcher", refusal);
  }
  executable_schema_follow();  // a console host announces its mode from the start
  start_console_request();
  start_link_request();
  return 0;
}
