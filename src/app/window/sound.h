#pragma once

// Sound cues: the start-up jingle and the chat and alert cues.
void sound_startup();
void sound_open_chat_cues();
void sound_close_all();  // closes the cue channels ("ndchat0", "ndchat1", "startupsnd")
