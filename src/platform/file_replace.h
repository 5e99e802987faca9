#pragma once
#include <cstddef>
#include <cstdio>

// Replacing a file as a whole: the new content goes into a uniquely named temporary file in
// the same folder, which is renamed over the target only once it was written completely.
// A failure at any step leaves the old file as it was and removes the temporary file.

// Opens the temporary file for binary writing; null when it cannot be created.
FILE* file_replace_begin(const char* target, char* temp_path, size_t temp_size);

// Flushes and closes the file and renames it over the target: 0, or -1 after cleaning up.
int file_replace_commit(FILE* file, const char* temp_path, const char* target);

// Gives up: closes and removes the temporary file.
void file_replace_abort(FILE* file, const char* temp_path);
