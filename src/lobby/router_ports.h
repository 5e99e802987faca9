#pragma once

// The lobby's use of router port mappings: asked for when a lobby starts (UDP game port
// for every player, TCP lobby port for the host), removed when it ends, outcome logged.
// Called once per frame from the lobby's poll.
void router_ports_tick();
// The lobby ended: the mappings go (on the worker).
void router_ports_stop();
