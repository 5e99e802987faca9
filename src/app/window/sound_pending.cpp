// The sound cues stay silent until they are built.
#include "app/window/sound.h"

void sound_startup() {}
void sound_open_chat_cues() {}
void sound_close_all() {}
