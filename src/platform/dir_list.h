#pragma once
#include <string>
#include <vector>

// The names of the files (not directories) in a directory, sorted by byte value so the
// order is the same on every run. An empty directory text means the working directory.
// Returns false when the directory cannot be read.
bool dir_list_files(const char* dir, std::vector<std::string>* names);

// The same for the directories in it, without "." and "..".
bool dir_list_folders(const char* dir, std::vector<std::string>* names);
