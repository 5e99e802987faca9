// netlist.txt: the game's own peer list, written by every player right before launch.
#include <cstdio>
#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "launch/launch_ops.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "platform/files.h"
#include "platform/text_copy.h"
#include "platform/udp_probe.h"

namespace {

// In the client's table "self" on a slot that is not local marks the host, whose real address is
// the one this client joined by.
bool is_placeholder_address(const char* address) {
  return address[0] == '\0' || std::strcmp(address, "self") == 0 ||
         std::strcmp(address, "?") == 0;
}

// Link-local addresses are refused because they need an interface scope, which a netlist entry
// does not carry.
bool is_direct_ipv6(const char* text) {
  return is_usable_ipv6(text) && !is_link_local_ipv6(text);
}

// The host's address as this client reaches it; empty on the host.
void host_address(char* out, size_t size) {
  // Emptied before the early return, so on the host callers read an empty string as "no host
  // address".
  out[0] = '\0';
  if (g_lobby.hosting) return;
  if (g_lobby.host_link != NET_NO_SOCKET) {
    char peer[96];
    if (socket_peer_text(g_lobby.host_link, peer, sizeof peer)) {
      text_copy(out, size, peer);
    } else {
      // Without a readable peer address the target given at join time stands in for it.
      text_copy(out, size, g_lobby.last_target);
    }
  } else {
    text_copy(out, size, g_lobby.last_target);
  }
  // The bare form is what the address checks expect; peer_entry adds its own brackets around IPv6.
  strip_brackets(out);
}

// Leaves out this player twice over, by index and by the local flag, so that the game is never
// told to allow itself.
bool is_remote(int i) {
  const PlayerSlot& s = g_players.slots[i];
  return slot_is_player(s) && i != g_lobby.my_index && !s.is_local;
}

// May return an empty string, since host_addr is empty on the host.
const char* candidate_of(const PlayerSlot& s, const char* host_addr) {
  return is_placeholder_address(s.address) ? host_addr : s.address;
}

// The first IPv4 text that applies: the announced one, the tail of a mapped candidate,
// the candidate itself. Null when none does.
const char* ipv4_source(const PlayerSlot& s, const char* candidate) {
  if (is_valid_ipv4(s.ipv4)) return s.ipv4;
  // The prefix "::ffff:" is 7 characters, so the dotted IPv4 starts at offset 7. The length test
  // comes first to keep the pointer inside the text.
  if (is_mapped_ipv4_text(candidate) && std::strlen(candidate) > 7 &&
      is_valid_ipv4(candidate + 7)) {
    return candidate + 7;
  }
  if (is_valid_ipv4(candidate)) return candidate;
  return nullptr;
}

// Which family the game is told to use: IPv6 as soon as one peer can be reached by it.
bool choose_ipv6(const char* host_addr, bool* any_remote) {
  *any_remote = false;
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    if (!is_remote(i)) continue;
    const char* candidate = candidate_of(g_players.slots[i], host_addr);
    if (is_direct_ipv6(candidate)) {
      *any_remote = true;
      // One direct IPv6 peer settles the family for the whole list, so the remaining slots need no
      // look.
      return true;
    }
    // An address of any other kind still counts as a remote peer; the flag only decides a log line
    // in write_header.
    if (candidate[0] != '\0') *any_remote = true;
  }
  return false;
}

void write_header(FILE* f, bool ipv6_first, bool any_remote) {
  int port = g_lobby.game_port;
  if (ipv6_first) {
    // Without a direct IPv6 of its own the game listens on "::", the IPv6 wildcard, so the
    // interface line keeps the family that the allow lines use.
    const char* iface = is_direct_ipv6(own_ipv6) ? own_ipv6 : "::";
    std::fprintf(f, "interface [%s]:%d\r\n", iface, port);
    chat_log_add("-- netlist interface: [%s]:%d --", iface, port);
    chat_log_add("-- netlist mode: IPv6 FIRST --");
  } else {
    std::fprintf(f, "interface 0.0.0.0:%d\r\n", port);
    chat_log_add("-- netlist interface: 0.0.0.0:%d --", port);
    chat_log_add("-- netlist mode: IPv4 FALLBACK --");
  }
  std::fputs("mode peer\r\n", f);
  if (!ipv6_first && !any_remote) chat_log_add("-- netlist: no remote peers yet --");
}

// Builds the allow entry of one remote player; false (after logging) when it has none.
bool peer_entry(int i, const char* host_addr, bool ipv6_first, char* entry, size_t size) {
  const PlayerSlot& s = g_players.slots[i];
  // A placeholder can only be replaced by the host's address, so it is a dead end on the host
  // itself and on a client that has no such address.
  if (is_placeholder_address(s.address) && (g_lobby.hosting || host_addr[0] == '\0')) {
    chat_log_add("!! warn: peer P%d has no usable IP, skip", i);
    return false;
  }
  const char* candidate = candidate_of(s, host_addr);
  const char* v4 = ipv4_source(s, candidate);
  if (ipv6_first && is_direct_ipv6(candidate)) {
    // Brackets keep the colons of the address apart from the one before the port.
    std::snprintf(entry, size, "[%s]:%d", candidate, s.game_port);
  } else if (ipv6_first && v4) {
    // In IPv6 mode an IPv4 peer is written in mapped form, so both families fit under the single
    // IPv6 interface line.
    std::snprintf(entry, size, "[::ffff:%s]:%d", v4, s.game_port);
  } else if (!ipv6_first && v4) {
    std::snprintf(entry, size, "%s:%d", v4, s.game_port);
  } else {
    chat_log_add(ipv6_first ? "!! peer P%d has no usable IPv6/IPv4 address, skip"
                            : "!! peer P%d has no usable IPv4 address, skip",
                 i);
    return false;
  }
  return true;
}

// Returns how many peers were written. A skipped peer does not stop the others, but a total of 0
// makes write_peer_list abort the launch.
int write_allow_lines(FILE* f, const char* host_addr, bool ipv6_first) {
  int written = 0;
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    if (!is_remote(i)) continue;
    char entry[96];
    if (!peer_entry(i, host_addr, ipv6_first, entry, sizeof entry)) continue;
    std::fprintf(f, "allow %s\r\n", entry);
    chat_log_add("-- netlist allow: %s --", entry);
    ++written;
  }
  return written;
}

}  // namespace

// The family must be chosen before anything is written, because the header and each allow line
// depend on it. out_path is filled only on success.
bool write_peer_list(char* out_path, size_t out_size) {
  char dir[260];
  game_workdir(g_settings.exe_path, dir, sizeof dir);
  // An executable given without a folder puts the list in the current directory.
  if (dir[0] == '\0') current_dir(dir, sizeof dir);
  char path[260];
  // Binary mode keeps the explicit "\r\n" endings as they are; text mode on Windows would add a
  // second carriage return.
  FILE* f = path_join(path, sizeof path, dir, "netlist.txt") ? file_open(path, "wb") : nullptr;
  if (!f) {
    status_set("ERROR: COULD NOT WRITE %s", path);
    return false;
  }
  char host_addr[96];
  host_address(host_addr, sizeof host_addr);
  bool any_remote = false;
  bool ipv6_first = choose_ipv6(host_addr, &any_remote);
  write_header(f, ipv6_first, any_remote);
  int allowed = write_allow_lines(f, host_addr, ipv6_first);
  if (allowed == 0) {
    std::fclose(f);
    chat_log_add("!! no valid peers to allow \xE2\x80\x94 the game would hang waiting !!");
    status_set("ABORTED: no peers in netlist.txt");
    return false;
  }
  // Buffered text may reach the disk only at this close, so a full disk can show up here and must
  // count as failure.
  if (std::fclose(f) != 0) {
    chat_log_add("!! ERROR: failed to close/flush netlist.txt !!");
    status_set("ERROR: netlist.txt was not flushed.");
    return false;
  }
  chat_log_add("-- netlist written: %s --", path);
  text_copy(out_path, out_size, path);
  return true;
}
