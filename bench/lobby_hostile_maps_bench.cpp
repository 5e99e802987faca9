// Hostile peers against a real console host: 5,000 one-byte maps as fast as the link
// takes them, 200,000 MYEXE lines, 50,000 MAPABORT lines with no reception running,
// 2,000 MAPSTART lines, and an upload trickling one byte every 20 s with an honest upload
// 70 s after it began. Prints what the host stored, logged and printed for each.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "lobby_bench_support.h"

namespace {
using Clock = std::chrono::steady_clock;

// A failed stat counts as 0 bytes, so a log that does not exist yet measures as empty and growth
// is counted from there.
long file_size(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// Counts regular files at the top level only. The iterator throws when dir is missing, which is
// why main creates the maps folder before the host starts.
int files_in(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// Counts newlines, so a last line still being written is left out until it ends.
long lines_in(const std::string& text) {
  long n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Sends the lines while reading what comes back, so that neither side stalls.
int send_reading(LinePeer& peer, const std::string& lines, const std::string& counted) {
  int seen = 0;
  // The reader runs until a read_line call fails, so a caller's timing around this function
  // includes that last wait for input. Only this thread touches seen until the join, which makes
  // the plain int enough.
  std::thread reader([&] {
    std::string l;
    while (peer.read_line(&l, 3000)) seen += l.rfind(counted, 0) == 0;
  });
  peer.send_raw(lines);
  reader.join();
  return seen;
}

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// What the host wrote while one hostile run went on: log lines with needle, log bytes,
// terminal lines.
struct Mark {
  // Held by reference, so print reads the same host again and subtracts the sizes taken at
  // construction. The host must outlive the Mark.
  const LauncherProcess& host;
  long log_bytes, out_lines;
  explicit Mark(const LauncherProcess& h)
      : host(h), log_bytes(file_size(h.log_path())), out_lines(lines_in(h.stdout_text())) {}
  void print(const char* run, const char* needle, int count_before, double secs) const {
    std::printf("%-26s %6.1f s  log lines \"%s\": %d  log +%ld bytes  terminal +%ld lines\n", run,
                secs, needle, host.count_log(needle) - count_before,
                file_size(host.log_path()) - log_bytes, lines_in(host.stdout_text()) - out_lines);
  }
};

// Waits for the WELCOME so that the lines a caller sends next come from a player who has been let
// in.
LinePeer greet(const std::string& name) {
  LinePeer p;
  if (!p.connect("127.0.0.1", 23514)) return p;
  p.send_line("HELLO DUKE3DLOBBY/2 " + name + " 23513 - duke3d_w32.exe");
  p.wait_line("WELCOME", nullptr, 3000);
  return p;
}
}  // namespace

int main() {
  lobby_bench::quiet_services();
  PrivateNetwork net;
  if (!net.ok()) {
    std::printf("needs a private network namespace (root)\n");
    return 1;
  }
  LauncherProcess host;
  std::string maps = host.dir() + "/maps";
  std::filesystem::create_directories(maps);
  // The temporary stream closes at the end of this statement, so the setting is on disk before the
  // host process is launched.
  std::ofstream(host.dir() + "/launcher.cfg") << "mapsdir=" << maps << "\n";
  host.start({"host", "duke3d_w32.exe", "-name", "Hal"});
  if (!host.wait_log("*** HOSTING ON", 5000)) return 1;

  {
    LinePeer mal = greet("Mal");
    std::string lines;
    for (int i = 0; i < 5000; ++i) {
      // Each map gets its own name, t0.map to t4999.map, so the number of files in the folder
      // shows how many were stored.
      lines += "MAPSTART t" + std::to_string(i) + ".map 1\nMAPCHUNK eA==\nMAPEND\n";
    }
    // Taken after the greeting and after the text is built, so neither the wait for WELCOME nor
    // the string building is measured.
    Mark m(host);
    auto t = Clock::now();
    int refused = send_reading(mal, lines, "MAPABORT refused");
    std::printf("5,000 one-byte maps        %6.1f s  stored %d files, refused %d, log +%ld bytes\n",
                seconds_since(t), files_in(maps), refused, file_size(host.log_path()) - m.log_bytes);
  }
  struct Flood {
    const char* run;
    const char* line;
    int count;
    const char* needle;
  } floods[] = {
      {"200,000 MYEXE", "MYEXE other.exe", 200000, "switched port"},
      {"50,000 MAPABORT (idle)", "MAPABORT x", 50000, "ABORTED BY SENDER"},
      {"2,000 MAPSTART", "MAPSTART s.map 1000", 2000, "-- receiving .map file"},
  };
  for (const Flood& f : floods) {
    LinePeer mal = greet("Mal");
    std::string lines;
    for (int i = 0; i < f.count; ++i) lines += std::string(f.line) + "\n";
    Mark m(host);
    // The host's log keeps growing across the runs, so the earlier matches are counted here and
    // subtracted in print.
    int before = host.count_log(f.needle);
    auto t = Clock::now();
    send_reading(mal, lines, "");
    m.print(f.run, f.needle, before, seconds_since(t));
  }

  LinePeer ann = greet("Ann");
  LinePeer bob = greet("Bob");
  auto t = Clock::now();
  ann.send_line("MAPSTART slow.map 100000");
  bool cut = false;
  // Chunks go out at 0, 20, 40 and 60 s. Between them the log is checked about every 100 ms, and
  // the first "too slow" line ends the trickle.
  for (int s = 0; s < 70; s += 20) {
    ann.send_line("MAPCHUNK dA==");
    for (int i = 0; i < 200 && !cut; ++i) {
      cut = host.count_log("too slow") > 0;
      if (seconds_since(t) >= s + 20) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Deadlines are counted from t, not from the previous chunk, so delays in the polling do not
    // add up over the rounds.
    if (!cut) std::this_thread::sleep_until(t + std::chrono::seconds(s + 20));
    if (cut) break;
  }
  double cut_at = seconds_since(t);
  // After an early cut this holds the honest upload back: a cut at 45 s leaves 25 s to wait.
  std::this_thread::sleep_until(t + std::chrono::seconds(70));
  bob.send_line("MAPSTART honest.map 6");
  bob.send_line("MAPCHUNK YWJjZGVm");
  bob.send_line("MAPEND");
  bool stored = host.wait_log(">>> .MAP RECEIVED  |  honest.map", 5000);
  std::printf("trickle 1 byte / 20 s      cut after %.1f s: %s; honest upload at 70 s: %s\n", cut_at,
              cut ? "yes" : "no", stored ? "stored" : "NOT stored");
  // The exit status is 1 only when the setup fails; what the host did in each run has to be read
  // from the printed lines.
  host.stop();
  return 0;
}
