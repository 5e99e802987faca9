// Console mode that does nothing until it is built.
#include "app/console.h"

void console_start() {}
void console_poll() {}
void console_auto_ready() {}
void console_stop() {}
