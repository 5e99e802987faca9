#pragma once
// Winsock is started once, by the first socket call of any thread, and cleaned up at exit.
#include <winsock2.h>

void winsock_start();

// A new socket (Winsock started first) that no child process inherits.
SOCKET winsock_socket(int af, int type, int protocol);
