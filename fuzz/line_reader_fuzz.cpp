// The line reader over a real socket pair, fed in pieces. The first bytes choose a pre-filled
// unfinished line (to reach the full-buffer path) and the piece sizes; without an overflow the
// delivered lines must match a plain reference split of the same stream.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/socket_io.h"

namespace {

std::vector<std::string> g_lines;

void collect(int32_t context, char* line) {
  if (context != 42 || line[0] == '\0' || std::strchr(line, '\n')) std::abort();
  g_lines.push_back(line);
}

std::vector<std::string> reference_split(const std::string& stream) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf = stream.find('\n'); lf != std::string::npos; lf = stream.find('\n', start)) {
    std::string line = stream.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.c_str();  // a zero byte ends the text
    if (!line.empty()) lines.push_back(line);
    start = lf + 1;
  }
  return lines;
}

int pending_bytes(int fd) {
  int n = 0;
  return ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

LineReader g_reader;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fds[2] = {-1, -1};
  if (fds[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0) return 0;
  if (size < 3) return 0;
  uint32_t prefill = (static_cast<uint32_t>(data[0]) << 8 | data[1]) % 32768u;
  uint8_t piece_seed = data[2];
  data += 3;
  size -= 3;

  std::memset(g_reader.buffer, 'p', prefill);
  g_reader.count = prefill;
  g_reader.buffer[prefill] = '\0';
  g_lines.clear();

  size_t off = 0;
  for (int round = 0; off < size && round < 4096; ++round) {
    size_t piece = 1 + (piece_seed + round * 37) % 257;
    if (piece > size - off) piece = size - off;
    if (send(fds[0], data + off, piece, 0) != static_cast<ssize_t>(piece)) std::abort();
    off += piece;
    for (int i = 0; i < 64 && pending_bytes(fds[1]) > 0; ++i) {
      if (line_reader_poll(fds[1], g_reader.buffer, &g_reader.count, collect, 42) != 0) std::abort();
      if (g_reader.count > 32767 || g_reader.buffer[g_reader.count] != '\0') std::abort();
      if (std::memchr(g_reader.buffer, '\n', g_reader.count)) std::abort();
    }
  }
  if (pending_bytes(fds[1]) > 0) std::abort();

  if (prefill + size < 32767) {
    std::string stream(prefill, 'p');
    stream.append(reinterpret_cast<const char*>(data), size);
    if (reference_split(stream) != g_lines) std::abort();
  }
  return 0;
}
