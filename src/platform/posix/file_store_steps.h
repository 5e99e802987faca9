#pragma once

// The steps behind fs_rename_no_replace on POSIX systems, for the tests that show each
// one on a file system that lacks the ones before it.

// True when errno value error says the file system does not offer the step tried (as
// opposed to: the name is taken, the folder is gone).
bool fs_step_unsupported(int error);

// Stores the file at from under the name to by creating to exclusively and copying the
// bytes into it; from goes once they all arrived. False when to exists or a step failed
// (then to is not left behind and from stays).
bool fs_store_by_copy(const char* from, const char* to);
