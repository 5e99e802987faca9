#pragma once
#include <string>
#include <vector>

// The font files the window tries, best first: font.ttf (from the launcher's read-only
// folders: the working folder and the executable's when portable), then the system's monospaced faces. The list does not change within a
// run and is worked out once.
const std::vector<std::string>& font_candidates();

// This system's list, found anew on each call (font_candidates keeps the first answer).
std::vector<std::string> font_find_candidates();

// The places font_candidates looks, in this system's terms, for a message when none of
// them held a usable font.
std::string font_search_text();

// "font.ttf in <the read-only folders>", the start of font_search_text.
std::string font_own_places();
