// The three cues, as SDL_mixer chunks on reserved channels: the chat cue alternates
// between two channels so a new cue overlaps the one still sounding, the alert restarts
// on its own channel. The audio device is opened only when a cue file exists, so a
// launcher without them opens no device at all. Nothing here waits for playback, and a
// missing or unreadable file silences its cue without a word.
#include "window/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "platform/app_folders.h"
#include "platform/clock.h"

namespace {
enum Channel { CHAT_0 = 0, CHAT_1 = 1, STARTUP = 2, ALERT = 3, CHANNELS = 4 };
const uint32_t kChatCueGapMs = 500;

struct Cues {
  int audio_open = 0;
  Mix_Chunk* startup = nullptr;
  Mix_Chunk* chat = nullptr;  // both chat channels play the same sound
  Mix_Chunk* alert = nullptr;
  int chat_cue_open[2] = {0, 0};
  int chat_cue_next = 0;
  uint32_t chat_cue_last_ms = 0;
};
Cues g_cues;

bool open_audio() {
  if (g_cues.audio_open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(CHANNELS);
  Mix_ReserveChannels(CHANNELS);
  g_cues.audio_open = 1;
  return true;
}

// The decoded file from the read-only folders, or null when it is missing or cannot be
// decoded.
Mix_Chunk* load_cue(const char* file) {
  std::string path = app_find_file(file);
  if (path.empty() || !open_audio()) return nullptr;
  return Mix_LoadWAV(path.c_str());
}

void free_chunk(Mix_Chunk** chunk) {
  if (*chunk) Mix_FreeChunk(*chunk);
  *chunk = nullptr;
}

// Closing and reopening the cue restarts it even while it still sounds.
void replay(Channel channel, Mix_Chunk** chunk, const char* file) {
  if (g_cues.audio_open) Mix_HaltChannel(channel);
  free_chunk(chunk);
  *chunk = load_cue(file);
  if (*chunk) Mix_PlayChannel(channel, *chunk, 0);
}
}  // namespace

void sound_startup() { replay(STARTUP, &g_cues.startup, "startup.mp3"); }

void sound_open_chat_cues() {
  free_chunk(&g_cues.chat);
  g_cues.chat = load_cue("notify.mp3");
  g_cues.chat_cue_open[0] = g_cues.chat_cue_open[1] = g_cues.chat ? 1 : 0;
}

void sound_chat_play() {
  uint32_t now = clock_ms();
  if (g_cues.chat_cue_last_ms != 0 && now - g_cues.chat_cue_last_ms < kChatCueGapMs) return;
  g_cues.chat_cue_last_ms = now;
  int alias = g_cues.chat_cue_next;
  g_cues.chat_cue_next = 1 - alias;
  if (g_cues.chat_cue_open[alias]) Mix_PlayChannel(alias == 0 ? CHAT_0 : CHAT_1, g_cues.chat, 0);
}

void sound_alert_play() { replay(ALERT, &g_cues.alert, "alert.mp3"); }

void sound_close_all() {
  if (g_cues.audio_open) {
    Mix_HaltChannel(-1);
    free_chunk(&g_cues.startup);
    free_chunk(&g_cues.chat);
    free_chunk(&g_cues.alert);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  g_cues = Cues();
}

int sound_chat_channel_last() { return 1 - g_cues.chat_cue_next; }
