// The host and join settings screens draw nothing until they are built.
#include "ui/config_screens.h"

void draw_host_settings_screen() {}
void draw_join_settings_screen() {}
