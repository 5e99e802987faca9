#pragma once

// The byte stream to the IRC server over g_irc.socket: plain, or TLS on top of it.

// >0 bytes read, 0 when nothing is waiting, -1 when the server closed or the link failed.
int irc_link_read(char* buf, int n);
// Hands the queue's released bytes to the connection without waiting. -1 on a failed link,
// -2 when more than IRC_UNSENT_LIMIT bytes are left unsent.
int irc_link_flush();
// With the TLS switch on, once TCP is up: starts the handshake (-1 when it cannot begin,
// logged); irc_link_handshake steps it each frame: 1 done, 0 going, -1 failed (logged with
// the reason, such as the certificate problem). Never falls back to plain text.
int irc_link_start_tls();
int irc_link_handshake();
// Closes the connection (and its TLS state); g_irc.socket becomes NET_NO_SOCKET.
void irc_link_close();
