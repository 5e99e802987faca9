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
// The socket is closed: its handle may come back as another.
void wake_event_forget_socket(SOCKET s);

// Reads the frames need not make. Under Wine each look at an empty socket is a round trip
// to its server, and an idle lobby looks at several every frame: a socket found empty may
// be passed over after a wait that ended without news (it ran out, or only the window's
// messages woke it), once per such wait, since whatever comes for it sets the event.
// Whatever else ends a wait, and every plain sleep, is news for every socket.
void wake_event_wait_ended(bool news);
void wake_event_news();
// True when the read of all n sockets may be passed over now (and counts it as done).
bool wake_event_skip_read(const SOCKET* sockets, int n);
// What a real read found: empty or not. Only a socket tied to the event is ever passed over.
void wake_event_found(SOCKET s, bool empty);

// The console input handle to wait on too, nullptr for none.
void wake_event_watch_console(HANDLE console_input);
HANDLE wake_event_console();
