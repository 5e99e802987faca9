#pragma once

struct SDL_Window;

// The system's handle of an SDL window (kept apart: the system headers that SDL's
// window-manager info pulls in clash with the program's own names).
void* native_handle_of(SDL_Window* window);
