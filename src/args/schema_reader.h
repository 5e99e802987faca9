#pragma once
#include <cstddef>

#include "args/args_schema.h"

// The reading steps of the schema reader. Each works on a position in a NUL-terminated
// text and returns the position after what it consumed, or nullptr for failure. None
// ever reads past the terminator.

// TAB, LF, CR and SPACE are the only whitespace.
const char* json_skip_space(const char* pos);

// One quoted string into dst (size bytes, terminator included; the rest is dropped but
// still consumed). dst may be nullptr with size 0 to consume without storing.
const char* json_read_string(const char* pos, char* dst, size_t size);

// One value of any kind, unstored. The end of the text is not a failure here, except
// inside a string.
const char* json_skip_value(const char* pos);

// An "options" array, appended to the entry's options; up to 48 are kept.
const char* json_read_options(const char* pos, ArgEntry* entry);

// Reads one member value of an object whose key has been read; returns the position
// after the value or nullptr.
typedef const char* (*JsonMemberReader)(const char* pos, const char* key, void* ctx);

// An object at pos: key, ":", value, with commas required between members and allowed
// before the closing brace. The key keeps 31 characters.
const char* json_read_members(const char* pos, JsonMemberReader read_member, void* ctx);

// An array element past the kept ones, skipped as a value. A stray "}" is a failure:
// skipping it would consume nothing and the array would never end.
const char* json_skip_element(const char* pos);
