/*
 * Asks a LAN for its rooms in two ways: by running a launcher to its end and keeping its output,
 * or by sending the bare query from a plain UDP socket. room_lines reduces launcher output to
 * sorted lines, so that a comparison does not depend on the order of printing. The socket way
 * returns the datagrams as they came, unparsed.
 */
#include "support/lan_rooms_asker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "lan/lan_wire.h"

#include "support/wait_until.h"

std::vector<std::string> room_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    if (line.rfind("ROOM ", 0) == 0) lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string ask_rooms(LauncherProcess* p, RoomsStart start, const std::vector<std::string>& wrapper,
                      int ceiling_ms, int* exit_status) {
  if (!start(p, {"rooms", "1"}, {"TALVEX_LAN=1"}, wrapper)) return "";
  wait_until([&] { return !p->running(); }, ceiling_ms);
  *exit_status = p->stop(9, 1000);
  return p->stdout_text();
}

std::string rooms_on(const NetnsLan& lan, int i, int* exit_status) {
  LauncherProcess asker;
  auto start = [](LauncherProcess* p, const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::vector<std::string>& wrapper) { return p->start(args, env, wrapper); };
  return ask_rooms(&asker, start, lan.wrapper(i), 15000, exit_status);
}

std::vector<std::string> ask_unicast(const char* address, int wait_ms) {
  constexpr int kLanPort = 23515;
  std::vector<std::string> answers;
  int family = std::strchr(address, ':') ? AF_INET6 : AF_INET;
  int fd = socket(family, SOCK_DGRAM, 0);
  sockaddr_storage ss{};
  socklen_t len = 0;
  if (family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    a->sin_family = AF_INET;
    a->sin_port = htons(kLanPort);
    inet_pton(AF_INET, address, &a->sin_addr);
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(kLanPort);
    inet_pton(AF_INET6, address, &a->sin6_addr);
    len = sizeof *a;
  }
  sendto(fd, LAN_QUERY, LAN_QUERY_LEN, 0, reinterpret_cast<sockaddr*>(&ss), len);
  pollfd p{fd, POLLIN, 0};
  // The wait starts afresh after each datagram: wait_ms limits the silence, not the whole call.
  while (poll(&p, 1, wait_ms) > 0) {
    char buf[600];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) answers.emplace_back(buf, static_cast<size_t>(n));
  }
  close(fd);
  return answers;
}
