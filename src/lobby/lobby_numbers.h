#pragma once
#include <cstdint>

// Decimal scanning shared by the lobby's number and field readers.

// C-locale white space: space, tab, LF, VT, FF, CR.
inline bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads an optional sign and at least one digit at *p, advancing *p past them. Magnitudes
// beyond 10^17 saturate. False (and *p unchanged) without a digit.
bool scan_signed_decimal(const char** p, int64_t* value);

int32_t clamp_to_int32(int64_t value);
