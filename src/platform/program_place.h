#pragma once
#include <string>

// Facts about the running program that only the system knows.

// The folder of the running executable, without a trailing separator; empty when the
// system does not say.
std::string program_folder();

// An environment variable as UTF-8; false when it is not set.
bool env_text(const char* name, std::string* out);

// Makes the folder and any missing parents; folders made here are readable by their owner
// only when owner_only is set (the system's per-user folders are already on Windows).
// True when the folder exists afterwards.
bool fs_make_directories(const std::string& path, bool owner_only);
