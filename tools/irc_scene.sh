# A busy IRC lobby for screenshots, sourced by tools/screenshots.sh: a private ngircd on
# loopback and plain IRC clients (bash's /dev/tcp) that sit in #TalvexLauncher and
# announce rooms the way launchers do, repeating their announcements for a while so
# that a launcher joining later hears them.
#
#   irc_scene_start WORKDIR   starts the server and the clients; sets IRC_SCENE_PORT
#   irc_scene_stop            ends them

IRC_SCENE_PID=""
IRC_SCENE_FEED=""
IRC_SCENE_PORT=""

irc_scene_rooms=(
  "Nukem 203.0.113.10 - 23514 1 Atomic Team_Dukematch"
  "Rex - 2001:db8:4a1f:77::10 23514 0 eduke32 Dukematch"
  "Mira 198.51.100.7 2001:db8:51::7 23600 0 duke3d_w32.exe Cooperative"
  "Tank 203.0.113.44 - 23514 0 ? -"
  "Vex 192.0.2.80 - 23520 1 E1L1 -"
  "Ozzy 198.51.100.99 - 23514 0 duke3d_w32.exe Dukematch_(no_spawn)"
  "Lune 203.0.113.201 - 23514 0 eduke32 -"
)

irc_scene_start() {
  local dir=$1
  command -v ngircd >/dev/null || [ -x /usr/sbin/ngircd ] || { echo "missing ngircd" >&2; return 1; }
  IRC_SCENE_PORT=$(( 20000 + RANDOM % 20000 ))
  cat >"$dir/ngircd.conf" <<EOF
[Global]
  Name = irc.scene.local
  Info = screenshots
  Listen = 127.0.0.1
  Ports = $IRC_SCENE_PORT
[Limits]
  MaxConnectionsIP = 0
  MaxPenaltyTime = 0
  MaxNickLength = 30
[Options]
  Ident = no
  DNS = no
  PAM = no
EOF
  local ngircd
  ngircd=$(command -v ngircd || echo /usr/sbin/ngircd)
  "$ngircd" --nodaemon --passive --config "$dir/ngircd.conf" >"$dir/ngircd.log" 2>&1 &
  IRC_SCENE_PID=$!
  for _ in $(seq 100); do
    grep -q "Now listening" "$dir/ngircd.log" 2>/dev/null && break
    sleep 0.05
  done
  irc_scene_feed "$dir/feed.ready" &
  IRC_SCENE_FEED=$!
  for _ in $(seq 300); do  # every client is in the channel before the launcher comes
    [ -e "$dir/feed.ready" ] && break
    sleep 0.05
  done
}

# Runs in the background: a crowd of users, and the room hosts repeating themselves.
irc_scene_feed() {
  local ready=$1 fds=() fd i
  for i in $(seq 1 40); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$IRC_SCENE_PORT" || continue
    printf 'NICK player%02d\r\nUSER p 0 * :p\r\nJOIN #TalvexLauncher\r\n' "$i" >&"$fd"
    fds+=("$fd")
  done
  local hosts=()
  for entry in "${irc_scene_rooms[@]}"; do
    exec {fd}<>"/dev/tcp/127.0.0.1/$IRC_SCENE_PORT" || continue
    printf 'NICK %s\r\nUSER h 0 * :h\r\nJOIN #TalvexLauncher\r\n' "${entry%% *}" >&"$fd"
    hosts+=("$fd")
  done
  touch "$ready"
  local chat=("anyone up for a round on E1L1?" "Nukem's room is passworded, ask in here"
              "brb, updating eduke32" "gg last round, rematch at 9?")
  for round in $(seq 60); do
    sleep 1
    if [ "$round" -le "${#chat[@]}" ]; then
      printf 'PRIVMSG #TalvexLauncher :%s\r\n' "${chat[$((round - 1))]}" >&"${fds[$((round * 7))]}"
    fi
    i=0
    for entry in "${irc_scene_rooms[@]}"; do
      printf 'PRIVMSG #TalvexLauncher :!ROOM %s\r\n' "${entry#* }" >&"${hosts[$i]}"
      i=$((i + 1))
    done
  done
}

irc_scene_stop() {
  local pid
  for pid in "$IRC_SCENE_FEED" "$IRC_SCENE_PID"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  IRC_SCENE_FEED=""
  IRC_SCENE_PID=""
  return 0
}
