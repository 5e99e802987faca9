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

bool fs_remove_file(const char* path);

// Gives the file at from the name to only when no entry of that name exists; false
// otherwise (from is left as it was). Never replaces a file: where the file system can
// neither rename without replacing nor link (exFAT through FUSE, some network shares), the
// name is created exclusively and the bytes are copied into it.
bool fs_rename_no_replace(const char* from, const char* to);

// What tells that an open file changed under its reader: its size and the time of its
// last change, to the finest step the system keeps.
struct FileStamp {
  long long size;
  long long modified_ns;
};
bool fs_file_stamp(FILE* file, FileStamp* out);
bool fs_same_stamp(const FileStamp& a, const FileStamp& b);
