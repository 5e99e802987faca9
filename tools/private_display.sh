# A private X display for the scripts that draw the window (sourced): Xvfb picks a free
# display number itself, so runs beside each other never meet. Sets XPID and DISPLAY.
private_display_start() {
  local n
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
  XPID=$!
  read -r -t 10 n <&3 || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
}
