#pragma once
// Small loopback fixtures shared by the socket tests.
#include <string>
#include <vector>

#include "net/socket_io.h"

// Collects the lines a LineReader delivers.
struct LineSink {
  static std::vector<std::string>& lines();
  static void handler(int32_t context, char* line);
};

// A connected pair of non-blocking stream descriptors (AF_UNIX), closed on destruction.
struct StreamPair {
  int a = -1;
  int b = -1;
  StreamPair();
  ~StreamPair();
  std::string read_all_available();  // bounded drain of b
};
