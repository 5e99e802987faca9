#pragma once
#include <cstddef>
#include <cstdio>

// Directory and file-replacement calls for storing received files.

bool fs_is_directory(const char* path);

// Creates one directory level; true when it was created.
bool fs_make_directory(const char* path);

// Creates a new, empty file whose name is base_path followed by a unique suffix, in the
// same directory, and opens it for binary writing. out_path receives its name. Null when
// it cannot be created or the name does not fit.
FILE* fs_create_unique_file(const char* base_path, char* out_path, size_t out_size);

// Renames from to to in one step, replacing an existing file named to.
bool fs_rename_replace(const char* from, const char* to);

bool fs_remove_file(const char* path);
