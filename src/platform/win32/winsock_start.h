#pragma once
// Winsock is started once, by the first socket call of any thread, and cleaned up at exit.
void winsock_start();
