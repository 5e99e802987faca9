#pragma once
// UTF-8 inside the program, UTF-16 at every Win32 call: the one conversion of this folder.
#include <string>

// An invalid UTF-8 sequence becomes U+FFFD rather than failing the whole text.
std::wstring utf8_to_utf16(const char* text);
std::string utf16_to_utf8(const wchar_t* text);
