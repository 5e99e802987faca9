#pragma once
#include <cstddef>
#include <cstdint>

// What a player's game runs, by content: the SHA-1 of its executable, of DUKE3D.GRP in
// the executable's folder and of the selected map. Two players run the same thing when
// the digests are equal; sizes and names only make the difference readable.

// One file's fingerprint. hex holds 40 lower-case hex digits when state is FP_HASHED.
enum FingerprintState { FP_UNKNOWN = 0, FP_HASHED, FP_MISSING, FP_UNREADABLE };
struct FileFingerprint {
  int state;
  long long size;
  char hex[41];
};

// Hashes the file at path with the project's SHA-1, again when its size or change time
// moved while it was read (up to a few times; a file that never holds still is
// "unreadable"). A missing file is FP_MISSING, one that cannot be read FP_UNREADABLE.
// Results are kept in memory by path, size and change time: an unchanged file is not read
// again. Safe to call from a worker thread.
FileFingerprint fingerprint_file(const char* path);
// Forgets every cached digest.
void fingerprint_cache_clear();

// The name of a DUKE3D.GRP of that size ("Atomic 1.4/1.5"), else "GRP of N bytes".
void grp_name_for_size(long long size, char* out, size_t out_size);
// Test seam: the size table the names come from; null restores the built-in one. The
// environment variable TALVEX_GRP_TABLE ("SIZE=NAME,SIZE=NAME") replaces it for a whole
// process, so tests with real launcher processes use small files.
struct GrpName {
  long long size;
  const char* name;
};
void grp_names_use(const GrpName* table, size_t count);

// The three fingerprints a player reports.
struct GameFingerprints {
  FileFingerprint exe;
  FileFingerprint grp;
  FileFingerprint map;
};
// Two players hold the same file: both hashed with the same digest, or both without it.
// An unreadable file is the same as none, not even another unreadable one.
bool fingerprint_same_file(const FileFingerprint& a, const FileFingerprint& b);
// The same report (same states, same digests): nothing new to tell or to act on.
bool game_fingerprints_equal(const GameFingerprints& a, const GameFingerprints& b);
