#pragma once
#include "net/socket_ops.h"
#include "net/worker_task.h"

// A name lookup (net_resolve) on a worker thread, for callers inside the frame loop.
struct NameLookupResult {
  int code = 0;  // 0, or the negative resolver code
  NetAddressList list{};
};
using NameLookup = WorkerTask<NameLookupResult>;

// Starts the lookup of host and port (family 0 = any, 4 or 6) on the task.
void name_lookup_start(NameLookup* task, const char* host, const char* port, int family);

// Tests replace the resolver (with one that never answers, say); null restores net_resolve.
using NameResolver = int (*)(const char* host, const char* port, int family, NetAddressList* out);
void name_lookup_set_resolver(NameResolver resolver);
