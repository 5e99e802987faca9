#pragma once
// What an idle window waits on besides its own messages: one event that the frames'
// sockets set when they have something to say (data, a connection, a close, room to send)
// and that standard input's reader sets when a line came, plus the console's input when
// standard input is one. Waiting on them all replaces waking sixty times a second to look.
#include <winsock2.h>
#include <windows.h>

// The event, or nullptr when it could not be made.
HANDLE wake_event();
// Sets it from any thread.
void wake_event_set();

// Makes the socket non-blocking and ties it to the event; false when it could not be made
// non-blocking. (Should the tie fail, the window finds the socket's news on its next timed
// frame.)
bool wake_event_watch_socket(SOCKET s);
// Unties the socket, so that it may be made blocking again.
void wake_event_unwatch_socket(SOCKET s);

// The console input handle to wait on too, nullptr for none.
void wake_event_watch_console(HANDLE console_input);
HANDLE wake_event_console();
