#pragma once
#include <cstddef>

// Bounded copy into a fixed text field: keeps at most size - 1 bytes and always
// terminates. Truncation is silent, as everywhere in the program's text fields.
void text_copy(char* dst, size_t size, const char* src);

// Bounded append; same rules.
void text_append(char* dst, size_t size, const char* src);
