#pragma once

// A pasted "host", "host:port", "[v6]", "[v6]:port" or invite link for the join screen: the address
// goes into the field of its own family (join_ipv4 or join_ipv6, selecting that family),
// the port (the current join port when none is given) into join_lobby_port, and the
// address becomes the lobby's last target. Reports the result on the status line.
// Returns 0 when the text held no address or was a refused link (the status line says
// what was refused): then nothing changes, unless port_anyway is
// set (the join screen's PASTE button), which still takes a pasted ":port".
int join_paste_endpoint(const char* pasted, bool port_anyway = false);

// The focused buffer is one of the join screen's two address fields.
bool join_address_focused();
