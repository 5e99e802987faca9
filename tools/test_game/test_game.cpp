// A stand-in for the game in tests: reads netlist.txt from its working directory, binds
// the interface address and port, and exchanges UDP datagrams with every allowed peer.
// Exits 0 once it has heard from every peer and every peer has heard from it, 2 on a bad
// netlist, 1 when the time runs out (10 s, or TEST_GAME_TIMEOUT_MS). It also writes its
// arguments and working directory to test_game_args.txt, one per line. It builds for
// Linux and, with the same source, for Windows (Winsock), as the Windows tests' game.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <direct.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Peer {
  sockaddr_storage addr;
  socklen_t len;
  bool heard_from;
  bool heard_us;
};

#ifdef _WIN32
using Socket = SOCKET;
using IoSize = int;
long now_ms() { return static_cast<long>(GetTickCount64()); }
int poll(WSAPOLLFD* fds, ULONG n, int timeout_ms) { return WSAPoll(fds, n, timeout_ms); }
using pollfd = WSAPOLLFD;
bool bad_socket(Socket s) { return s == INVALID_SOCKET; }
#else
using Socket = int;
using IoSize = ssize_t;
long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}
const char* current_dir(char* buf, int size) { return getcwd(buf, size); }
bool bad_socket(Socket s) { return s < 0; }
#endif

// "[v6]:port", "v4:port"; v4 addresses become mapped when the socket is IPv6.
bool parse_endpoint(const std::string& text, bool v6_socket, sockaddr_storage* out,
                    socklen_t* len) {
  std::string host;
  std::string port;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  int p = std::atoi(port.c_str());
  if (p <= 0 || p > 65535) return false;
  std::memset(out, 0, sizeof *out);
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1 && !v6_socket) {
    auto* a = reinterpret_cast<sockaddr_in*>(out);
    a->sin_family = AF_INET;
    a->sin_addr = v4;
    a->sin_port = htons(static_cast<uint16_t>(p));
    *len = sizeof *a;
    return true;
  }
  if (!v6_socket) return false;
  auto* a = reinterpret_cast<sockaddr_in6*>(out);
  a->sin6_family = AF_INET6;
  a->sin6_port = htons(static_cast<uint16_t>(p));
  if (inet_pton(AF_INET6, host.c_str(), &a->sin6_addr) == 1) {
    *len = sizeof *a;
    return true;
  }
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    std::string mapped = "::ffff:" + host;
    inet_pton(AF_INET6, mapped.c_str(), &a->sin6_addr);
    *len = sizeof *a;
    return true;
  }
  return false;
}

bool same_endpoint(const sockaddr_storage& a, const sockaddr_storage& b) {
  if (a.ss_family != b.ss_family) return false;
  if (a.ss_family == AF_INET) {
    auto& x = reinterpret_cast<const sockaddr_in&>(a);
    auto& y = reinterpret_cast<const sockaddr_in&>(b);
    return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
  }
  auto& x = reinterpret_cast<const sockaddr_in6&>(a);
  auto& y = reinterpret_cast<const sockaddr_in6&>(b);
  return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, 16) == 0;
}

#ifdef _WIN32
std::string utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, &out[0], n, nullptr, nullptr);
  return out;
}

// The narrow argv and working directory pass through the ANSI code page, which loses any
// letter outside it: the wide ones are written, as UTF-8.
void record_arguments(int, char**) {
  std::ofstream out("test_game_args.txt", std::ios::trunc | std::ios::binary);
  wchar_t cwd[4096];
  out << (_wgetcwd(cwd, 4096) ? utf8(cwd) : "?") << "\n";
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 0; argv && i < argc; ++i) out << utf8(argv[i]) << "\n";
  LocalFree(argv);
}
#else
void record_arguments(int argc, char** argv) {
  std::ofstream out("test_game_args.txt", std::ios::trunc | std::ios::binary);
  char cwd[4096];
  const char* dir = current_dir(cwd, sizeof cwd);
  out << (dir ? dir : "?") << "\n";
  for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
}
#endif

bool read_netlist(std::string* iface, std::vector<std::string>* allow) {
  std::ifstream in("netlist.txt", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("interface ", 0) == 0) *iface = line.substr(10);
    if (line.rfind("allow ", 0) == 0) allow->push_back(line.substr(6));
  }
  return !iface->empty() && !allow->empty();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 2;
#endif
  record_arguments(argc, argv);
  std::string iface;
  std::vector<std::string> allow;
  if (!read_netlist(&iface, &allow)) return 2;
  bool v6 = !iface.empty() && iface[0] == '[';
  sockaddr_storage local{};
  socklen_t local_len = 0;
  if (!parse_endpoint(iface, v6, &local, &local_len)) return 2;
  Socket fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
  if (bad_socket(fd)) return 2;
  int off = 0;
  if (v6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), local_len) != 0) return 2;
  std::vector<Peer> peers;
  for (const std::string& a : allow) {
    Peer p{};
    if (!parse_endpoint(a, v6, &p.addr, &p.len)) return 2;
    peers.push_back(p);
  }
  const char* limit_text = std::getenv("TEST_GAME_TIMEOUT_MS");
  long limit = limit_text ? std::atol(limit_text) : 10000;
  long start = now_ms();
  long done_at = 0;
  while (now_ms() - start < limit) {
    bool all = true;
    for (Peer& p : peers) {
      char msg[16];
      std::snprintf(msg, sizeof msg, "TG %d", p.heard_from ? 1 : 0);
      sendto(fd, msg, std::strlen(msg), 0, reinterpret_cast<sockaddr*>(&p.addr), p.len);
      all = all && p.heard_from && p.heard_us;
    }
    // Once everyone is heard both ways, keep answering briefly so the last peers hear us.
    if (all && done_at == 0) done_at = now_ms();
    if (done_at && now_ms() - done_at > 500) return 0;
    pollfd pfd{fd, POLLIN, 0};
    long wait_until = now_ms() + 50;
    while (poll(&pfd, 1, static_cast<int>(wait_until - now_ms() > 0 ? wait_until - now_ms() : 0)) > 0) {
      char buf[64];
      sockaddr_storage from{};
      socklen_t from_len = sizeof from;
      IoSize n = recvfrom(fd, buf, sizeof buf - 1, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
      if (n <= 0) continue;
      buf[n] = '\0';
      for (Peer& p : peers) {
        if (!same_endpoint(p.addr, from)) continue;
        p.heard_from = true;
        if (std::strcmp(buf, "TG 1") == 0) p.heard_us = true;
      }
    }
  }
  return 1;
}
