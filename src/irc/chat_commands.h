#pragma once

// What Return does with the text of the two chat inputs; both empty the input.

// The IRC lobby's input: slash commands, else a message to the viewed channel.
void irc_chat_submit(char* input);

// The game lobby's input: "/alert", else a lobby chat line, or a message to the first
// lobby channel while the chat panel shows the IRC channel.
void lobby_chat_submit(char* input, int to_irc_channel);
