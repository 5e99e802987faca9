// Hashing a whole file off the frame loop, with a cache that knows when a file changed.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "lobby/fingerprint.h"
#include "lobby/sha1.h"
#include "platform/file_store.h"
#include "platform/files.h"

namespace {
// Stamps the opened file, looks path and stamp up in the cache, and on a miss reads the file
// through and stamps it again. Only a digest whose two stamps agree is remembered and returned;
// otherwise the file is opened anew, for at most this many passes. The cache lock is held for each
// access to the map but not while reading, so two threads may hash the same file at once.
constexpr int HASH_TRIES = 3;

struct CachedDigest {
  FileStamp stamp;
  char hex[41];
};

std::mutex g_cache_lock;
std::map<std::string, CachedDigest> g_cache;

void to_hex(const unsigned char* digest, char* out41) {
  static const char digits[] = "0123456789abcdef";
  for (size_t i = 0; i < SHA1_DIGEST_BYTES; ++i) {
    out41[2 * i] = digits[digest[i] >> 4];
    out41[2 * i + 1] = digits[digest[i] & 15];
  }
  out41[40] = '\0';
}

FileFingerprint with_state(int state, long long size) {
  FileFingerprint fp{};
  fp.state = state;
  fp.size = size;
  return fp;
}

bool cached(const std::string& path, const FileStamp& stamp, char* hex41) {
  std::lock_guard<std::mutex> hold(g_cache_lock);
  auto it = g_cache.find(path);
  if (it == g_cache.end() || !fs_same_stamp(it->second.stamp, stamp)) return false;
  std::memcpy(hex41, it->second.hex, 41);
  return true;
}

void remember(const std::string& path, const FileStamp& stamp, const char* hex41) {
  std::lock_guard<std::mutex> hold(g_cache_lock);
  // Reuses the path's old entry if there is one, so a changed file replaces its stale digest and
  // the cache holds one digest per path.
  CachedDigest& entry = g_cache[path];
  entry.stamp = stamp;
  std::memcpy(entry.hex, hex41, 41);
}

// One pass over the open file; false when reading failed.
bool digest_stream(FILE* file, unsigned char digest[SHA1_DIGEST_BYTES]) {
  Sha1Context ctx;
  sha1_init(&ctx);
  // One buffer per thread keeps 64 KB off the stack and stops files hashed at the same time from
  // overwriting each other's data.
  static thread_local unsigned char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) sha1_update(&ctx, buffer, n);
  // fread returns 0 at the end and on an error alike; without this check a half-read file would
  // get a digest.
  if (std::ferror(file)) return false;
  sha1_final(&ctx, digest);
  return true;
}
}  // namespace

FileFingerprint fingerprint_file(const char* path) {
  if (!path || !path[0] || !file_exists(path)) return with_state(FP_MISSING, 0);
  std::string key(path);
  for (int attempt = 0; attempt < HASH_TRIES; ++attempt) {
    FILE* file = file_open(path, "rb");
    FileStamp before{};
    if (!file) return with_state(FP_UNREADABLE, 0);
    if (!fs_file_stamp(file, &before)) {
      std::fclose(file);
      return with_state(FP_UNREADABLE, 0);
    }
    FileFingerprint fp = with_state(FP_HASHED, before.size);
    if (cached(key, before, fp.hex)) {
      std::fclose(file);
      return fp;
    }
    unsigned char digest[SHA1_DIGEST_BYTES];
    bool read_ok = digest_stream(file, digest);
    FileStamp after{};
    // Taken before the close, from the same open file as the first stamp, so the two can be
    // compared.
    bool stamped = fs_file_stamp(file, &after);
    std::fclose(file);
    if (!read_ok || !stamped) return with_state(FP_UNREADABLE, 0);
    // Written to while it was read: the digest belongs to no version of the file.
    if (!fs_same_stamp(before, after)) continue;
    to_hex(digest, fp.hex);
    remember(key, after, fp.hex);
    return fp;
  }
  return with_state(FP_UNREADABLE, 0);
}

void fingerprint_cache_clear() {
  std::lock_guard<std::mutex> hold(g_cache_lock);
  g_cache.clear();
}

namespace {
bool same_report(const FileFingerprint& a, const FileFingerprint& b) {
  if (a.state != b.state) return false;
  // hex counts only for a hashed file. Two missing files are therefore equal here, and so are two
  // unreadable ones, which fingerprint_same_file rules out beforehand.
  return a.state != FP_HASHED || std::strcmp(a.hex, b.hex) == 0;
}
}  // namespace

bool fingerprint_same_file(const FileFingerprint& a, const FileFingerprint& b) {
  // Two files nobody could read may hold anything.
  return a.state != FP_UNREADABLE && same_report(a, b);
}

bool game_fingerprints_equal(const GameFingerprints& a, const GameFingerprints& b) {
  return same_report(a.exe, b.exe) && same_report(a.grp, b.grp) && same_report(a.map, b.map);
}
