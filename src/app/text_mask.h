#pragma once

// Makes peer-supplied text safe to print on a terminal or write to a log file: control
// characters (below 32, ESC among them, and 127) become '?', and so does each byte
// 0x80..0x9F that is not part of a valid UTF-8 character and each C1 control written as
// UTF-8 (U+0080..U+009F, bytes C2 80..C2 9F, one '?' for the pair): terminals read either
// as the start of an escape sequence. Other valid UTF-8 is kept. The text can only get
// shorter. keep_newline leaves '\n' alone.
void text_mask_controls(char* text, bool keep_newline);
