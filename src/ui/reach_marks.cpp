/*
 * Fetches the reachability matrix anew on each call, has reach_mark_text turn it into a text and a
 * kind for the slot, and lets the kind pick the colour; REACH_MARK_NONE draws nothing and returns
 * 0.
 */
#include "ui/reach_marks.h"

#include "lobby/reach_marks_text.h"
#include "lobby/reach_ops.h"
#include "ui/kit.h"

int draw_reach_marks(int x, int y, int slot, int max_w) {
  ReachRow m[MAX_PLAYERS];
  reach_matrix_now(m);
  char text[200];
  ReachMarkKind kind = reach_mark_text(m, slot, text, sizeof text);
  ui_cut_to_width(g_app.font_small, text, sizeof text, max_w);
  const Theme& t = theme_current();
  switch (kind) {
    case REACH_MARK_NONE: return 0;
    case REACH_MARK_ALL: return ui_text(g_app.font_small, x, y, t.ok, text);
    case REACH_MARK_SOME: return ui_text(g_app.font_small, x, y, t.error, text);
    default: return ui_text(g_app.font_small, x, y, t.dim, text);
  }
}
