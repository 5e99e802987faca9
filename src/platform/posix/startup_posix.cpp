/*
 * No setup is done here, so the argument pointers stay untouched.
 */
#include "platform/startup.h"

void platform_startup(int*, char***) {}
