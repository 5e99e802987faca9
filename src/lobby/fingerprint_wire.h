#pragma once
#include <cstddef>

#include "lobby/fingerprint.h"

// FINGERPRINT <index> <exe> <grp> <grp size> <map>: a player's files. Each digest field is
// 40 hex digits, "-" for no such file or "x" for a file that could not be read; the size
// is the GRP's bytes (0 without one). A client sends its own (the host reads the index
// as the sender's slot whatever it says); the host relays each player's to everyone.
constexpr char FINGERPRINT_WORD[] = "FINGERPRINT";

// Formats the argument after the word. out needs FINGERPRINT_ARG_SIZE bytes.
constexpr size_t FINGERPRINT_ARG_SIZE = 160;
void fingerprint_format(int index, const GameFingerprints& fp, char* out, size_t size);

// True only for exactly the five fields, each well-formed (digits, lengths, a size from 0
// to 2^40, an index from -1 to 7); nothing of out is meaningful otherwise.
bool fingerprint_parse(const char* arg, int* index, GameFingerprints* out);
