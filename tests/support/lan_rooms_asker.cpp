#include "support/lan_rooms_asker.h"

#include <algorithm>
#include <sstream>

#include "support/wait_until.h"

std::vector<std::string> room_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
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
