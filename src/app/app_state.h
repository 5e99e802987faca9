#pragma once

// Opaque handles: the core never includes SDL, it only carries the pointers.
struct SDL_Window;
struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;
struct Theme;

enum Screen {
  MENU = 0,
  HOST_CFG = 1,
  JOIN_CFG = 2,
  LOBBY = 3,
  IRC_CFG = 5,
  IRC_LOBBY = 6,
};

struct AppState {
  int running = 1;
  Screen screen = MENU;
  const Theme* theme = nullptr;  // the window layer points it at the default theme
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  TTF_Font* font_large = nullptr;
  TTF_Font* font_ui = nullptr;
  TTF_Font* font_small = nullptr;
  int mouse_x = 0;
  int mouse_y = 0;
  int clicked = 0;
  int right_clicked = 0;
  int credits_shown = 0;
  char code_keys[7] = {0};
  int matrix_fx = 0;
  int console_attached = 0;
  int cli_host_request = 0;
  int cli_join_request = 0;
  int cli_auto_ready = 0;
  int cli_ready_done = 0;
  int link_join_request = 0;  // an invite link started the program: join from the window
  char console_line[64] = {0};
  int console_len = 0;
  int return_to_irc = 0;
  int exit_code = 0;  // the process's, once the frame loop has ended
};

extern AppState g_app;

// The status-bar name of the current screen ("MENU", "HOSTING/LOBBY", ...).
const char* screen_status_name(Screen screen, int hosting);
