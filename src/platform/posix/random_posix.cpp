/*
 * Fills a buffer with random bytes from the kernel, using getrandom first and /dev/urandom for
 * whatever is still missing. On false the buffer may be only partly filled, so its content must
 * not be used.
 */
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "platform/random.h"

namespace {

bool read_urandom(unsigned char* out, size_t n) {
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  close(fd);
  return got == n;
}

}  // namespace

bool platform_random_bytes(void* buf, size_t n) {
  unsigned char* out = static_cast<unsigned char*>(buf);
  size_t got = 0;
  while (got < n) {
    ssize_t r = getrandom(out + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    // A kernel without getrandom ends up here; bytes already received are kept.
    if (r <= 0) return read_urandom(out + got, n - got);
    got += static_cast<size_t>(r);
  }
  return true;
}
