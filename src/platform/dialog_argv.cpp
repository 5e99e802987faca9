// The argument lists of the zenity- and kdialog-style dialog programs; plain text work,
// kept apart from starting the program so the rules can be tested anywhere.
#include <cstdio>
#include <cstring>

#include "platform/file_dialog.h"
#include "platform/text_copy.h"

namespace {
// Copies the text into the struct's own row and points argv at it, so the request's strings may go
// away afterwards. A plain copy of the struct would still point into the source's rows. Arguments
// beyond kDialogMaxArgs are dropped; the extra slot in argv leaves room for the closing null even
// when all rows are used.
void arg_add(DialogArgv* out, const char* text) {
  if (out->argc >= kDialogMaxArgs) return;
  text_copy(out->text[out->argc], sizeof out->text[0], text);
  out->argv[out->argc] = out->text[out->argc];
  out->argc++;
  out->argv[out->argc] = nullptr;
}

void arg_addf(DialogArgv* out, const char* a, const char* b) {
  char joined[kDialogArgBytes];
  text_copy(joined, sizeof joined, a);
  text_append(joined, sizeof joined, b);
  arg_add(out, joined);
}

bool present(const char* text) { return text && text[0]; }

// Resets the count first, so a struct used for an earlier dialog can be filled again.
void argv_start(DialogArgv* out, const char* program) {
  out->argc = 0;
  out->argv[0] = nullptr;
  arg_add(out, program);
}

}  // namespace

void dialog_argv_zenity(const char* program, const FileDialogRequest& request, DialogArgv* out) {
  argv_start(out, program);
  arg_add(out, "--file-selection");
  if (request.pick_folder) arg_add(out, "--directory");
  if (present(request.title)) arg_addf(out, "--title=", request.title);
  if (present(request.initial_path)) {
    // zenity opens a folder it is given only with a separator after it; else on its parent.
    char start[kDialogArgBytes];
    size_t n = strlen(request.initial_path);
    // When picking a folder, "/home/a/maps" is sent as "--filename=/home/a/maps/"; a path that
    // already ends in a slash, or one for picking a file, goes unchanged.
    bool add_slash = request.pick_folder && n > 0 && request.initial_path[n - 1] != '/';
    snprintf(start, sizeof start, "%s%s", request.initial_path, add_slash ? "/" : "");
    arg_addf(out, "--filename=", start);
  }
  if (present(request.filter_pattern)) {
    char filter[kDialogArgBytes];
    // "Map files" and "*.map" give "Map files | *.map"; without a label the pattern serves as its
    // own label.
    snprintf(filter, sizeof filter, "%s | %s",
             present(request.filter_label) ? request.filter_label : request.filter_pattern,
             request.filter_pattern);
    arg_addf(out, "--file-filter=", filter);
    if (request.all_files_filter) arg_add(out, "--file-filter=All files | *");
  }
}

void dialog_argv_kdialog(const char* program, const FileDialogRequest& request, DialogArgv* out) {
  argv_start(out, program);
  arg_add(out, request.pick_folder ? "--getexistingdirectory" : "--getopenfilename");
  // kdialog takes the start path and the filter by position, so "." holds the first place when no
  // path is given; otherwise the filter would be read as the path.
  arg_add(out, present(request.initial_path) ? request.initial_path : ".");
  if (!request.pick_folder && present(request.filter_pattern)) {
    char filter[kDialogArgBytes];
    // The order is the reverse of zenity's, pattern before label, with a newline between filters:
    // "*.map|Map files", then "*|All files".
    snprintf(filter, sizeof filter, "%s|%s%s", request.filter_pattern,
             present(request.filter_label) ? request.filter_label : request.filter_pattern,
             request.all_files_filter ? "\n*|All files" : "");
    arg_add(out, filter);
  }
  if (present(request.title)) {
    arg_add(out, "--title");
    arg_add(out, request.title);
  }
}
