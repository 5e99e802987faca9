#include "lobby/map_stream.h"

#include <cstring>

#include "app/message_log.h"
#include "app/redraw.h"
#include "lobby/base64.h"
#include "lobby/link_out.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "platform/clock.h"
#include "platform/file_store.h"
#include "platform/text_copy.h"

namespace {

constexpr char kChunkPrefix[] = "MAPCHUNK ";
constexpr size_t kPrefixLength = sizeof(kChunkPrefix) - 1;
// Prefix, Base64 text and line feed (the encoder puts its terminator where the feed goes).
constexpr size_t kChunkLineMax = kPrefixLength + base64_encoded_length(MAP_CHUNK_BYTES) + 1;
constexpr int kChunkLinesPerBatch = 32;
constexpr size_t kWindow = 65536;
// One pump keeps topping up a link whose socket takes everything, up to this much.
constexpr size_t kPumpBudget = 4u << 20;
// How long an upload whose bytes all left waits for the host to take or refuse it.
constexpr uint32_t kVerdictWaitMs = 30000;

// An upload to the host is only done when the host says so: it may refuse the map (busy,
// too much received) after the socket took every byte. AWAITING is that wait.
enum StreamState { IDLE, SENDING, DRAINING, AWAITING };

struct MapStream {
  StreamState state = IDLE;
  FILE* file = nullptr;
  long size = 0;
  long read = 0;
  char name[MAP_NAME_MAX + 1] = {0};
  char who[24] = {0};
  bool then_map = false;
  int round = 0;
  FileStamp stamp = {-1, 0};  // the file as the stream began; a change stops it
  bool changed = false;
  uint32_t awaiting_since = 0;
  uint64_t wire_start = 0;  // the queue's appended count before MAPSTART
  uint64_t wire_total = 0;  // every byte of the stream on the wire
  int last_percent = -1;
};

struct Round {
  int number = 0;
  int peers = 0;
  int served = 0;
  int ended = 0;
};

MapStream g_streams[LINK_COUNT];
Round g_round;

bool valid_link(int link) { return link >= 0 && link < LINK_COUNT; }

size_t chunk_line_length(size_t n) { return kPrefixLength + base64_encoded_length(n) + 1; }

uint64_t stream_wire_bytes(const char* name, long size) {
  char start[128];
  int head = std::snprintf(start, sizeof start, "MAPSTART %s %ld\n", name, size);
  uint64_t full = static_cast<uint64_t>(size) / MAP_CHUNK_BYTES;
  size_t rest = static_cast<size_t>(size) % MAP_CHUNK_BYTES;
  return static_cast<uint64_t>(head) + full * chunk_line_length(MAP_CHUNK_BYTES) +
         (rest ? chunk_line_length(rest) : 0) + sizeof("MAPEND\n") - 1;
}

size_t write_chunk_line(char* out, const unsigned char* bytes, size_t n) {
  std::memcpy(out, kChunkPrefix, kPrefixLength);
  int text = base64_encode(bytes, n, out + kPrefixLength, kChunkLineMax - kPrefixLength);
  out[kPrefixLength + static_cast<size_t>(text)] = '\n';
  return kPrefixLength + static_cast<size_t>(text) + 1;
}

void queue_line(int link, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void queue_line(int link, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  link_vqueue_line(link, fmt, ap);
  va_end(ap);
}

void close_file(MapStream& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void count_in_round(int round, bool ok) {
  if (round == 0 || round != g_round.number) return;
  g_round.served += ok ? 1 : 0;
  if (++g_round.ended == g_round.peers) {
    g_round.number = 0;
    map_send_round_result(g_round.served, g_round.peers);
  }
}

void finish(int link, bool ok) {
  MapStream& s = g_streams[link];
  close_file(s);
  if (ok) {
    chat_log_add("    [OK] %s received %s", s.who, s.name);
  } else {
    chat_log_add("    [FAILED] %s did not get %s", s.who, s.name);
  }
  int round = s.round;
  s = MapStream{};
  redraw_request();
  count_in_round(round, ok);
}

// MAPEND or MAPABORT, and the selection after it when the round announces one.
void queue_ending(int link, bool complete) {
  MapStream& s = g_streams[link];
  if (complete) {
    queue_line(link, "MAPEND");
  } else {
    queue_line(link, "MAPABORT %s", MAPABORT_SEND_FAILED);
  }
  if (s.then_map) queue_line(link, "MAP %s", s.name);
  close_file(s);
}

// One batch of chunk lines from the file; false when the file no longer holds the
// announced bytes.
bool queue_batch(int link) {
  MapStream& s = g_streams[link];
  char batch[kChunkLineMax * kChunkLinesPerBatch];
  unsigned char piece[MAP_CHUNK_BYTES];
  size_t used = 0;
  for (int i = 0; i < kChunkLinesPerBatch && s.read < s.size; ++i) {
    long left = s.size - s.read;
    size_t want = static_cast<size_t>(left < MAP_CHUNK_BYTES ? left : MAP_CHUNK_BYTES);
    size_t got = std::fread(piece, 1, want, s.file);
    if (got == 0) break;
    used += write_chunk_line(batch + used, piece, got);
    s.read += static_cast<long>(got);
  }
  if (used == 0) return false;
  // Bytes read after the file changed would mix two versions: the whole stream fails.
  FileStamp now;
  if (!fs_file_stamp(s.file, &now) || !fs_same_stamp(now, s.stamp)) {
    s.changed = true;
    return false;
  }
  send_queue_append(link_queue(link), batch, used);
  return true;
}
}  // namespace

void map_stream_begin(int link, FILE* file, const char* name, long size, const char* who,
                      bool then_map, int round) {
  if (!valid_link(link)) {
    if (file) std::fclose(file);
    return;
  }
  MapStream& s = g_streams[link];
  if (s.state == SENDING) {
    queue_line(link, "MAPABORT %s", MAPABORT_SEND_FAILED);
    finish(link, false);
  } else if (s.state == DRAINING || s.state == AWAITING) {
    // Its last byte is already queued ahead of the new map: it will arrive complete.
    finish(link, true);
  }
  s.state = SENDING;
  s.file = file;
  s.size = size;
  s.read = 0;
  text_copy(s.name, sizeof s.name, name);
  text_copy(s.who, sizeof s.who, who);
  s.then_map = then_map;
  s.round = round;
  if (!fs_file_stamp(file, &s.stamp)) s.stamp = FileStamp{-1, 0};
  SendQueue* q = link_queue(link);
  s.wire_start = q->appended;
  s.wire_total = stream_wire_bytes(name, size);
  queue_line(link, "MAPSTART %s %ld", name, size);
  redraw_request();
}

void map_stream_refill(int link) {
  if (!valid_link(link) || g_streams[link].state != SENDING) return;
  MapStream& s = g_streams[link];
  SendQueue* q = link_queue(link);
  net_socket sock = link_socket(link);
  size_t spent = 0;
  while (s.state == SENDING && send_queue_pending(q) < kWindow && spent < kPumpBudget) {
    size_t before = send_queue_pending(q);
    if (!queue_batch(link)) {
      if (s.changed) chat_log_add("!! send: %s changed while it was being sent - stopped", s.name);
      queue_ending(link, false);
      finish(link, false);
      return;
    }
    if (s.read == s.size) {
      queue_ending(link, true);
      s.state = DRAINING;
    }
    spent += send_queue_pending(q) - before;
    // A socket with room takes the batch at once, so one frame can carry more than the
    // window on a fast link.
    if (send_queue_pending(q) >= kWindow && sock != NET_NO_SOCKET) send_queue_flush(sock, q);
  }
}

void map_stream_check_end(int link) {
  if (!valid_link(link)) return;
  MapStream& s = g_streams[link];
  if (s.state == IDLE) return;
  if (s.state == DRAINING && link_queue(link)->taken >= s.wire_start + s.wire_total) {
    if (link != LINK_TO_HOST) {
      finish(link, true);
      return;
    }
    s.state = AWAITING;
    s.awaiting_since = clock_ms();
  }
  if (s.state == AWAITING && clock_ms() - s.awaiting_since >= kVerdictWaitMs) {
    finish(link, false);
    return;
  }
  int p = map_stream_percent(link);
  if (p != s.last_percent) {
    s.last_percent = p;
    redraw_request();
  }
}

void map_stream_stop(int link) {
  if (!valid_link(link) || g_streams[link].state == IDLE) return;
  finish(link, false);
}

bool map_stream_active(int link) { return valid_link(link) && g_streams[link].state != IDLE; }

void map_stream_confirmed(int link, const char* stored_name) {
  if (!valid_link(link)) return;
  const MapStream& s = g_streams[link];
  if (s.state != DRAINING && s.state != AWAITING) return;
  if (map_name_is_stored_form(s.name, stored_name)) finish(link, true);
}

size_t map_stream_window() { return kWindow + kChunkLineMax * kChunkLinesPerBatch + 256; }

int map_stream_new_round(int peers) {
  static int counter = 0;
  if (++counter <= 0) counter = 1;
  g_round = Round{};
  g_round.number = counter;
  g_round.peers = peers;
  return counter;
}

void map_stream_round_failed(int round) { count_in_round(round, false); }

int map_stream_percent(int link) {
  if (!valid_link(link) || g_streams[link].state == IDLE) return -1;
  const MapStream& s = g_streams[link];
  if (s.state == AWAITING) return 100;
  uint64_t taken = link_queue(link)->taken;
  if (taken <= s.wire_start || s.wire_total == 0) return 0;
  uint64_t done = taken - s.wire_start;
  if (done >= s.wire_total) return 100;
  return static_cast<int>(done * 100 / s.wire_total);
}
