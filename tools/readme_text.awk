# README.md as plain text for the Windows zip: the player's sections only (those named in
# the variable developer are left out, as are pictures and notes on build folders and
# scripts), without markdown marks.
function plain(s,   n, parts, i, out, t, link) {
  # Code spans keep their text as it is; marks count only outside them.
  n = split(s, parts, /`/)
  out = ""
  for (i = 1; i <= n; i++) {
    t = parts[i]
    if (i % 2 == 1) {
      gsub(/!\[[^]]*\]\([^)]*\)/, "", t)           # pictures
      while (match(t, /\[[^]]*\]\([^)]*\)/)) {     # links: their text
        link = substr(t, RSTART, RLENGTH)
        sub(/\]\(.*/, "", link)
        t = substr(t, 1, RSTART - 1) substr(link, 2) substr(t, RSTART + RLENGTH)
      }
      while (match(t, /\*\*[^ *]([^*]*[^ *])?\*\*/))  # strong emphasis: its text
        t = substr(t, 1, RSTART - 1) substr(t, RSTART + 2, RLENGTH - 4) substr(t, RSTART + RLENGTH)
    }
    out = out t
  }
  return out
}
# Prints text in lines of at most 80 columns, each after indent.
function wrap(text, indent,   n, words, i, line) {
  n = split(text, words, / +/)
  line = ""
  for (i = 1; i <= n; i++) {
    if (line != "" && length(indent line " " words[i]) > 80) { print indent line; line = "" }
    line = line (line == "" ? "" : " ") words[i]
  }
  if (line != "") print indent line
}
function underline(s, c,   u) { u = s; gsub(/./, c, u); return u }
function flush_table(   i, n, cells, j, line, k) {
  if (table_rows == 0) return
  if (!table_has_picture) {
    for (i = 2; i <= table_rows; i++) {
      n = split(table[i], cells, /[ ]*\|[ ]*/)
      # cells[1] and cells[n] are the empty ends of "| a | b |"
      print "  " plain(cells[2])
      line = ""
      for (j = 3; j < n; j++) {
        k = (j == 3) ? plain(cells[j]) : header[j] ": " plain(cells[j])
        line = line (line == "" ? "" : "; ") k
      }
      if (line != "") wrap(line, "      ")
    }
    blank = 0
  }
  table_rows = 0; table_has_picture = 0
}
BEGIN { skipping = 0; in_code = 0; table_rows = 0; blank = 1 }
/^```/ { in_code = !in_code; next }
in_code { if (!skipping) { print "    " $0; blank = 0 }; next }
/^#+ / {
  flush_table()
  title = $0; sub(/^#+ /, "", title)
  level = length($0) - length(title) - 1
  # A left-out section takes its subsections with it.
  if (level <= 2) skipping = (title ~ ("^(" developer ")$"))
  else if (skip_level == 2 && skipping) skipping = 1
  else skipping = (title ~ ("^(" developer ")$"))
  skip_level = level
  if (skipping) next
  if (level == 1) next
  if (!blank) print ""
  print plain(title); print underline(plain(title), level == 2 ? "=" : "-"); print ""
  blank = 1
  next
}
skipping { next }
/^\|/ {
  if (/^\|[-| :]+\|$/) next
  table[++table_rows] = $0
  if (table_rows == 1) split($0, header, /[ ]*\|[ ]*/)
  if ($0 ~ /!\[/) table_has_picture = 1
  next
}
{ flush_table() }
/^!\[/ { next }
# Notes for whoever builds or measures the program, not for players.
/^`(tools|build-bench|bench)\// { in_dev_paragraph = 1 }
/^$/ { if (in_dev_paragraph) { in_dev_paragraph = 0; next } }
in_dev_paragraph { next }
/^$/ { if (!blank) print ""; blank = 1; next }
{ print plain($0); blank = 0 }
END { flush_table() }
