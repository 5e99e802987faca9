#pragma once
#include <cstddef>

// The next nick to offer when the server refuses one during registration. limit is the
// server's NICKLEN (9 when it has not said). An erroneous nick (432) is first cut to the
// limit; a taken one (433/436), or a cut one refused again, gets a tail of digits in place
// of its last characters so that it still fits: "DukePlayer" with 9 and "12" -> "DukePla12".
void irc_fallback_nick(const char* wanted, const char* refused, int limit, bool taken,
                       const char* digits, char* out, size_t out_size);
