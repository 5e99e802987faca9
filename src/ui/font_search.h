#pragma once
#include <cstddef>

// The places font_open (kit.h) looks, in its order, for a message when none was found.
void font_search_text(char* out, size_t size);
