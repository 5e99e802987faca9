# Reads a GoogleTest log (normal, not brief, output) and prints what test.sh shows:
# the output of every failed test, one "SKIP<TAB>name<TAB>reason" line per skipped test,
# and last "COUNTS passed failed skipped". Variables: label (the step), rc (the runner's
# exit status; 124 when the hang guard stopped it).
function ended(result) {
  cur = ""
  buf = ""
  return result
}
function skip_reason(text,    lines, n, i, seen, reason) {
  n = split(text, lines, "\n")
  reason = ""
  seen = 0
  for (i = 1; i <= n; ++i) {
    if (seen && lines[i] != "") reason = reason (reason == "" ? "" : " ") lines[i]
    if (lines[i] ~ /: Skipped$/) seen = 1
  }
  return reason == "" ? "(no reason given)" : reason
}
# A Windows test binary under Wine ends its lines with CR LF.
{ sub(/\r$/, "") }
/^\[ RUN      \] / { cur = substr($0, 14); buf = ""; next }
cur != "" && index($0, "[       OK ] " cur) == 1 { passed++; ended(); next }
cur != "" && index($0, "[  FAILED  ] " cur) == 1 {
  failed++
  print "---- " label ": FAILED " cur
  printf "%s", buf
  ended()
  next
}
cur != "" && index($0, "[  SKIPPED ] " cur) == 1 {
  skipped++
  print "SKIP\t" cur "\t" skip_reason(buf)
  ended()
  next
}
cur != "" { buf = buf $0 "\n" }
END {
  if (cur != "") {
    failed++
    print "---- " label ": " (rc == 124 ? "HUNG (the run's ceiling was reached)" : "the runner stopped (exit " rc ")") " in " cur
    n = split(buf, lines, "\n")
    for (i = (n > 40 ? n - 40 : 1); i <= n; ++i) if (lines[i] != "") print lines[i]
  } else if (rc != 0 && failed == 0) {
    failed++
    print "---- " label ": the runner exited " rc " outside any test"
  }
  printf "COUNTS %d %d %d\n", passed, failed, skipped
}
