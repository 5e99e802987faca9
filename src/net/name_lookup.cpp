/*
 * Runs a host name lookup on a worker task, using net_resolve or the resolver that was set in its
 * place.
 */
#include "net/name_lookup.h"

#include <atomic>
#include <string>

namespace {
std::atomic<NameResolver> g_resolver{nullptr};
}  // namespace

void name_lookup_start(NameLookup* task, const char* host, const char* port, int family) {
  // Copies: the caller's buffers may change or vanish while the worker runs.
  std::string host_copy = host ? host : "";
  std::string port_copy = port ? port : "";
  // Read once here, so a resolver set later does not affect a lookup already started.
  NameResolver resolver = g_resolver.load();
  if (!resolver) resolver = net_resolve;
  task->start([host_copy, port_copy, family, resolver]() {
    NameLookupResult r;
    r.code = resolver(host_copy.c_str(), port_copy.c_str(), family, &r.list);
    return r;
  });
}

void name_lookup_set_resolver(NameResolver resolver) { g_resolver.store(resolver); }
