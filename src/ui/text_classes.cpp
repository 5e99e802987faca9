// What may be typed into the focused buffer: each settings field that holds an address,
// a port or a name takes only the characters that can belong there.
#include "app/settings.h"
#include "ui/text_entry.h"

namespace {
enum FieldKind { KIND_FREE, KIND_IPV4, KIND_IPV6, KIND_PORT, KIND_NAME };

FieldKind focused_kind() {
  const char* f = g_focus.field;
  if (!f) return KIND_FREE;
  Settings& s = g_settings;
  if (f == s.join_ipv4 || f == s.override_ipv4) return KIND_IPV4;
  if (f == s.join_ipv6 || f == s.override_ipv6) return KIND_IPV6;
  if (f == s.host_lobby_port || f == s.join_lobby_port || f == s.game_port || f == s.irc_port) {
    return KIND_PORT;
  }
  if (f == s.player_name || f == s.irc_nick) return KIND_NAME;
  return KIND_FREE;
}

bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }
bool is_letter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool is_hex_letter(unsigned char b) { return (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F'); }
}  // namespace

int field_accepts(unsigned char byte) {
  if (byte < 32) return 0;
  switch (focused_kind()) {
    case KIND_IPV4: return is_digit(byte) || byte == '.';
    case KIND_IPV6: return is_digit(byte) || byte == ':' || is_hex_letter(byte) || byte == '%';
    case KIND_PORT: return is_digit(byte);
    case KIND_NAME:
      return is_letter(byte) || is_digit(byte) || byte == '_' || byte == '-' || byte == ' ';
    case KIND_FREE: return byte != 127;
  }
  return 0;
}
