// The sound cues of the real program, heard through SDL's disk audio driver: a chat line
// arriving in the lobby puts non-silent samples into the driver's output file; without
// the cue files no audio device is opened at all and nothing is said about it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/launcher_process.h"
#include "support/line_peer.h"

namespace {
// A short MP3 tone made with lame from a generated sine wave; false when lame is missing.
bool make_tone_mp3(const std::string& dir, const std::string& name) {
  std::string raw = dir + "/tone.raw";
  std::vector<int16_t> samples(44100 / 4);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 880.0 * i / 44100.0));
  }
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size() * 2));
  std::string cmd = "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m m '" +
                    raw + "' '" + dir + "/" + name + "' 2>/dev/null";
  bool made = std::system(cmd.c_str()) == 0;
  unlink(raw.c_str());
  return made;
}

bool has_loud_sample(const std::string& path) {
  std::string bytes = read_file(path);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                     (static_cast<uint8_t>(bytes[i + 1]) << 8));
    if (s > 1000 || s < -1000) return true;
  }
  return false;
}

// A scripted host on loopback that the launcher joins; it sends one chat line.
struct ChatHost {
  LineServer server;
  LinePeer link;
  int port = server.listen("127.0.0.1");

  bool greet_and_chat(const std::string& text) {
    link = server.accept(10000);
    if (!link.connected() || !link.wait_line("HELLO", nullptr, 10000)) return false;
    return link.send_line("CHAT Ann " + text);
  }
};

std::vector<std::string> disk_audio_env(const LauncherProcess& p) {
  return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + p.dir() + "/audio.raw"};
}

TEST(E2eSound, ChatLineSoundsTheNotifyCue) {
  LauncherProcess p;
  if (!make_tone_mp3(p.dir(), "notify.mp3")) GTEST_SKIP() << "lame is not installed";
  ChatHost host;
  ASSERT_GT(host.port, 0);
  ASSERT_TRUE(p.start({"join", "127.0.0.1:" + std::to_string(host.port), "duke3d", "-name", "Bo"},
                      disk_audio_env(p)));
  ASSERT_TRUE(host.greet_and_chat("ding")) << p.log();
  ASSERT_TRUE(p.wait_log("ding", 10000)) << p.log();
  bool loud = false;
  for (int waited = 0; waited < 10000 && !loud; waited += 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    loud = has_loud_sample(p.dir() + "/audio.raw");
  }
  EXPECT_TRUE(loud);
  p.stop();
}

TEST(E2eSound, WithoutCueFilesNoDeviceOpensAndNothingIsSaid) {
  LauncherProcess p;
  ChatHost host;
  ASSERT_GT(host.port, 0);
  ASSERT_TRUE(p.start({"join", "127.0.0.1:" + std::to_string(host.port), "duke3d", "-name", "Bo"},
                      disk_audio_env(p)));
  ASSERT_TRUE(host.greet_and_chat("quiet")) << p.log();
  ASSERT_TRUE(p.wait_log("quiet", 10000)) << p.log();
  host.link.send_line("ALERT Ann");
  ASSERT_TRUE(p.wait_log("ALERT by Ann", 10000)) << p.log();
  EXPECT_EQ(p.stop(), 0);
  EXPECT_NE(access((p.dir() + "/audio.raw").c_str(), F_OK), 0);
  for (const char* word : {"mp3", "sound", "audio", "Mix_"}) {
    EXPECT_EQ(p.log().find(word), std::string::npos) << word;
    EXPECT_EQ(p.stderr_text().find(word), std::string::npos) << word;
  }
}
}  // namespace
