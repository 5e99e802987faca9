#pragma once
#include <cstddef>
#include <cstdio>

// Paths are UTF-8 everywhere in the program; these calls take them to the system as it
// wants them (UTF-16 on Windows).

// std::fopen for a UTF-8 path.
FILE* file_open(const char* path, const char* mode);

// True when the path names an existing entry that is not a directory.
bool file_exists(const char* path);

// Reads up to size bytes from the start of the file; returns how many (-1 when it cannot
// be opened).
int file_read_prefix(const char* path, unsigned char* out, int size);

// The launcher's current directory ("." when it cannot be read).
void current_dir(char* out, size_t size);

// The player's home folder, as "~" means it in a typed path; "" when the system names none.
void home_dir(char* out, size_t size);

// The path as seen from anywhere: a relative one is joined to the launcher's current
// directory (".." and "." are left for the system to follow). False when out is too
// small.
bool path_absolute(const char* path, char* out, size_t size);

// Finds an executable file by name in the PATH directories; a name with a slash is taken
// as a path. Returns 1 and fills out with the path, 0 when none was found.
int find_program(const char* name, char* out, size_t size);

// "dir" and "name" joined with the system's own separator, as players read paths on
// their system; false when out is too small (a cut path would name some other file).
bool path_join(char* out, size_t size, const char* dir, const char* name);
