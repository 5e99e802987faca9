#pragma once

// Sound cues: the start-up jingle and the chat and alert cues. The core reaches the two
// cues through the hooks record (sound_chat_cue, sound_alert), which points at the two
// players below.
void sound_startup();
void sound_open_chat_cues();
void sound_chat_play();
void sound_alert_play();
void sound_close_all();  // closes the cue channels ("ndchat0", "ndchat1", "startupsnd")

// The chat channel (0 or 1) the last chat cue took its turn on; for tests.
int sound_chat_channel_last();
