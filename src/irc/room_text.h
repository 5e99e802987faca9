#pragma once
// The room text a "!ROOM" announcement carries after its command word, also the body of an
// answer to a query on the local network: "IPV4 IPV6 PORT LOCKED LABEL MODE", each field one
// word ("-" for an absent address, spaces in label and mode sent as "_").
#include <cstddef>

struct RoomText {
  char ipv4[64] = "-";
  char ipv6[96] = "-";
  long port = 0;
  long locked = 0;
  char label[64] = "?";
  char mode[64] = "-";
};

// Reads up to the six fields into out (defaults stay where a field is missing) and returns
// how many were read; *rest, when given, points after the last field read. Label and mode
// keep their "_" (room_text_unwire turns them back into spaces).
int room_text_read(const char* text, RoomText* out, const char** rest);

// Addresses that parse, a port in 1..65535 and at least one address.
bool room_text_plausible(const RoomText& room);

// "_" back into spaces in label and mode.
void room_text_unwire(RoomText* room);

// Writes the six fields; label and mode go out as one word each.
void room_text_write(char* out, size_t size, const char* ipv4, const char* ipv6, int port,
                     int locked, const char* label, const char* mode);

// One field of free text as one word: at most 63 characters, every space as "_", "-"
// for an empty one.
void room_wire_word(char* out64, const char* text);

// The next whitespace-separated word of p into out (cut to size - 1); returns where the
// reading stopped.
const char* room_text_word(const char* p, char* out, size_t size);

// A decimal field: an optional sign and at least one digit; values far outside any port
// saturate.
bool room_text_decimal(const char* text, long* out);
