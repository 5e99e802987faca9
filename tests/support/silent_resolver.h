#pragma once
// A name server gone silent: while installed, every lookup through name_lookup_start hangs
// on its worker until the test releases it, then answers as net_resolve would.
#include <atomic>

#include "net/name_lookup.h"
#include "platform/sleep.h"

class SilentResolver {
 public:
  SilentResolver() {
    released_ = false;
    calls_ = 0;
    name_lookup_set_resolver(resolve);
  }
  ~SilentResolver() { release(); }
  // New lookups use the real resolver again; the hanging ones go on hanging.
  void stop_catching() { name_lookup_set_resolver(nullptr); }
  // Lets the hanging lookups answer, and new lookups use the real resolver.
  void release() {
    stop_catching();
    released_ = true;
  }
  int calls() const { return calls_.load(); }

 private:
  static int resolve(const char* host, const char* port, int family, NetAddressList* out) {
    calls_++;
    while (!released_.load()) platform_sleep_ms(1);
    return net_resolve(host, port, family, out);
  }
  static inline std::atomic<bool> released_{false};
  static inline std::atomic<int> calls_{0};
};
