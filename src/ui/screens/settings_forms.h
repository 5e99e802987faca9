#pragma once
// Pieces the join and host forms share.

// BACK from either form: to the IRC lobby when the player came from there and IRC is
// still in a channel, else to the menu. from_host also drops the host role that the IRC
// lobby's HOST GAME set.
void settings_form_back(int from_host);
// Escape on a settings form (nothing focused): back to the menu.
void settings_form_escape();

// Opens the maps-folder picker (any file inside the folder; the folder is kept).
void browse_maps_folder();
// The picker's answer: the path up to its last separator becomes maps_dir.
void maps_folder_chosen(const char* path);
