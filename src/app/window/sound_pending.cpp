// The sound cues stay silent until they are built.
#include "app/window/sound.h"

void sound_startup() {}
void sound_open_chat_cues() {}
void sound_chat_play() {}
void sound_alert_play() {}
void sound_close_all() {}
