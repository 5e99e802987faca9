/*
 * Turns an invite link into an address and a port, or into one sentence saying why it was refused,
 * and builds links the other way. The parser trims blanks, checks every character, then walks from
 * left to right over scheme, slashes, action, address, port and rest. The text between the blanks
 * is not copied or cut, so each step is bounded by an end pointer and not by a terminator. Each
 * refusal goes through refuse, whose false is passed straight up to the caller. invite_link_make
 * runs its own result through the parser, so both directions share one set of rules.
 */
#include "lobby/invite_link.h"

#include <cstdio>
#include <cstring>

#include "app/ascii_text.h"
#include "net/address_text.h"
#include "platform/text_copy.h"

namespace {

// Stops at the colon, so a link without its two slashes is still claimed and gets a refusal of its
// own.
const char kScheme[] = "talvex:";
const char kDefaultPort[] = "23514";
constexpr size_t kShownMax = 40;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The refused part as the error shows it: printable ASCII only, cut with "...".
void shown(const char* begin, size_t length, char* out, size_t size) {
  size_t n = 0;
  for (size_t i = 0; i < length && i < kShownMax && n + 1 < size; ++i) {
    unsigned char c = static_cast<unsigned char>(begin[i]);
    out[n++] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  out[n] = '\0';
  if (length > kShownMax) text_append(out, size, "...");
}

bool refuse(char* error, size_t size, const char* what, const char* part, size_t length) {
  // Room for 40 characters, the three dots and the terminator.
  char text[kShownMax + 8];
  shown(part, length, text, sizeof text);
  if (length == 0) {
    size_t shown_what = std::strlen(what);
    // With no part to quote, the colon that would introduce it is dropped: "it is too long:" would
    // end as "it is too long".
    if (shown_what > 0 && what[shown_what - 1] == ':') --shown_what;
    std::snprintf(error, size, "invite link refused: %.*s", static_cast<int>(shown_what), what);
  } else {
    std::snprintf(error, size, "invite link refused: %s \"%s\"", what, text);
  }
  return false;
}

// What follows the address and port: nothing, or one "/".
bool check_rest(const char* rest, const char* end, char* error, size_t size) {
  if (rest == end || (rest + 1 == end && *rest == '/')) return true;
  size_t length = static_cast<size_t>(end - rest);
  if (*rest == '?') return refuse(error, size, "it carries a query", rest, length);
  if (*rest == '#') return refuse(error, size, "it carries a fragment", rest, length);
  if (*rest == '/') return refuse(error, size, "it carries a path", rest, length);
  return refuse(error, size, "unexpected text after the address", rest, length);
}

bool read_port(const char* begin, const char* end, char* out16, char* error, size_t size) {
  size_t length = static_cast<size_t>(end - begin);
  long value = 0;
  // At most five digits keep value at 99999 or less, so it cannot overflow. The loop ends at the
  // first other character, and the value is then ignored because digits is false.
  bool digits = length >= 1 && length <= 5;
  for (const char* p = begin; digits && p < end; ++p) {
    digits = ascii_is_digit(*p);
    value = value * 10 + (*p - '0');
  }
  if (!digits || value < 1 || value > 65535) {
    return refuse(error, size, "the port is not a number from 1 to 65535:", begin, length);
  }
  // Leading zeros go: the port is the number, as the join field and the host show it.
  std::snprintf(out16, 16, "%ld", value);
  return true;
}

// The address with its optional port, up to end; fills out.
bool read_target(const char* p, const char* end, InviteTarget* out, char* error, size_t size) {
  const char* address_end = nullptr;
  const char* after = nullptr;
  bool bracketed = *p == '[';
  if (bracketed) {
    const char* close = static_cast<const char*>(std::memchr(p, ']', static_cast<size_t>(end - p)));
    if (!close) return refuse(error, size, "the IPv6 address has no closing bracket:", p,
                                static_cast<size_t>(end - p));
    ++p;
    address_end = close;
    after = close + 1;
  } else {
    // Without brackets the first colon starts the port, so a bare "::1" gives an empty address and
    // is refused.
    address_end = p;
    while (address_end < end && *address_end != ':' && *address_end != '/' && *address_end != '?' &&
           *address_end != '#') {
      ++address_end;
    }
    after = address_end;
  }
  size_t length = static_cast<size_t>(address_end - p);
  if (length == 0) return refuse(error, size, "it names no address", p, 0);
  // An address of exactly the array's size is refused as well, since the terminator needs the last
  // byte: 95 characters fit.
  if (length >= sizeof out->address) return refuse(error, size, "the address is too long:", p, length);
  std::memcpy(out->address, p, length);
  out->address[length] = '\0';
  bool usable = bracketed ? is_usable_ipv6(out->address) || is_mapped_ipv4_text(out->address)
                          : is_valid_ipv4(out->address);
  if (!usable) {
    const char* what = bracketed ? "not an IPv6 address:"
                                 : "not an IPv4 address or a bracketed IPv6 address (names are "
                                   "not looked up):";
    return refuse(error, size, what, p, length);
  }
  // The default goes in first and read_port overwrites it when a port is given. A colon with
  // nothing after it is an empty port and is refused, not defaulted.
  text_copy(out->port, sizeof out->port, kDefaultPort);
  if (after < end && *after == ':') {
    const char* port_end = after + 1;
    while (port_end < end && *port_end != '/' && *port_end != '?' && *port_end != '#') ++port_end;
    if (!read_port(after + 1, port_end, out->port, error, size)) return false;
    after = port_end;
  }
  return check_rest(after, end, error, size);
}

}  // namespace

bool invite_link_claims(const char* text) {
  if (!text) return false;
  while (is_blank(*text)) ++text;
  return ascii_starts_with_nocase(text, kScheme);
}

bool invite_link_parse(const char* text, InviteTarget* out, char* error, size_t error_size) {
  if (error_size > 0) error[0] = '\0';
  // Emptied before the first check, so a caller sees no old target after a refusal.
  out->address[0] = out->port[0] = '\0';
  if (!text) text = "";
  while (is_blank(*text)) ++text;
  const char* end = text + std::strlen(text);
  while (end > text && is_blank(end[-1])) --end;
  size_t length = static_cast<size_t>(end - text);
  if (!invite_link_claims(text)) {
    return refuse(error, error_size, "it is not a talvex: link:", text, length);
  }
  if (length > INVITE_LINK_MAX) return refuse(error, error_size, "it is too long:", text, length);
  // This runs before the link is split, so the later steps meet printable ASCII only. A percent
  // sign is refused because nothing here decodes it.
  for (const char* p = text; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 32 || c >= 127) {
      return refuse(error, error_size, "it holds a blank, a control or a non-ASCII character:", text,
                    length);
    }
    if (c == '%') return refuse(error, error_size, "it holds encoded characters:", p, static_cast<size_t>(end - p));
  }
  // sizeof counts the terminator, hence the minus one: p lands just after the colon.
  const char* p = text + sizeof kScheme - 1;
  if (end - p < 2 || p[0] != '/' || p[1] != '/') {
    return refuse(error, error_size, "it does not start with talvex://:", text, length);
  }
  p += 2;
  const char* action_end = p;
  while (action_end < end && *action_end != '/') ++action_end;
  size_t action_length = static_cast<size_t>(action_end - p);
  if (std::memchr(p, '@', action_length)) {
    return refuse(error, error_size, "it carries a user name or password:", p, action_length);
  }
  // The length test makes the prefix test an exact match: "JOIN" passes, "joins" does not.
  if (action_length != 4 || !ascii_starts_with_nocase(p, "join")) {
    return refuse(error, error_size, "the only action is join, not", p, action_length);
  }
  if (action_end == end) return refuse(error, error_size, "it names no address", action_end, 0);
  if (read_target(action_end + 1, end, out, error, error_size)) return true;
  // read_target may have stored the address before the port or the rest was refused.
  out->address[0] = out->port[0] = '\0';
  return false;
}

bool invite_link_make(const char* address, int port, char* out, size_t size) {
  bool v6 = std::strchr(address, ':') != nullptr;
  int n = std::snprintf(out, size, v6 ? "talvex://join/[%s]:%d" : "talvex://join/%s:%d", address, port);
  // snprintf returns the length the whole link needs, so a value of size or more means it was cut.
  if (n < 0 || static_cast<size_t>(n) >= size) return false;
  // Reading the link back catches what the format lets through, such as port 0 or 70000. On false,
  // out may still hold the refused text.
  InviteTarget back;
  char error[8];
  return invite_link_parse(out, &back, error, sizeof error);
}
