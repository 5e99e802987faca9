#pragma once

// Makes peer-supplied text safe to print on a terminal or write to a log file: control
// characters (below 32, and 127) become '?', and so does each byte 0x80..0x9F that is not
// part of a valid UTF-8 character (some terminals read such a lone byte as the start of
// an escape sequence). Valid UTF-8 is kept. keep_newline leaves '\n' alone.
void text_mask_controls(char* text, bool keep_newline);
