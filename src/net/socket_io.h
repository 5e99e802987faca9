#pragma once
#include <cstdarg>
#include <cstdint>

#include "platform/socket.h"

struct LineReader {
  char buffer[32768];
  uint32_t count;
};

typedef void (*LineHandler)(int32_t context, char* line);

int net_send_all(net_socket sock, const char* bytes, int length);
int net_sendf(net_socket sock, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int irc_sendf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int line_reader_poll(net_socket sock, char* buffer, uint32_t* count, LineHandler handler,
                     int32_t context);
// The splitting half of line_reader_poll, for bytes already appended to the buffer: hands
// every complete non-empty line to the handler (one CR before the LF removed) and keeps
// the unfinished rest at the start of the buffer.
void line_reader_split(char* buffer, uint32_t* count, LineHandler handler, int32_t context);
// Waits for a connect in progress in short slices, keeping the window answering: 1
// connected, 0 failed or timed out (*error_code; net_code_timed_out() after the wait).
int net_wait_connect(net_socket sock, int timeout_ms, int* error_code);

// Formats one line into line (24576 bytes) with its line end; returns its length or -1.
int net_format_line(char* line, int irc_line, const char* fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));

// Formats one line and sends it: the shared body of net_sendf (LF, 24574-byte bound) and
// irc_sendf (CR LF, 597-byte bound). CR and LF inside the text become spaces.
int net_vsendf_line(net_socket sock, int irc_line, const char* fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));
