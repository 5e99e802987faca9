#pragma once
// Pieces the join and host forms share.

// BACK from either form: to the IRC lobby when the player came from there and IRC is
// still in a channel, else to the menu. from_host also drops the host role that the IRC
// lobby's HOST GAME set.
void settings_form_back(int from_host);
// Escape on a settings form (nothing focused): back to the menu.
void settings_form_escape();

// Opens the system's folder picker on the maps folder (the typed-path box without one).
void browse_maps_folder();
// The picker's answer, a folder, becomes maps_dir; an existing file gives its folder.
void maps_folder_chosen(const char* path);
