// The public-address fetch, off the frame loop: the HTTP requests can take seconds each.
#include <string>

#include "app/message_log.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "net/worker_task.h"

namespace {
// Both texts start empty, and fetch_public_ip empties its output before trying, so a failed lookup
// reaches public_address_adopt as "" without a separate flag.
struct PublicAnswers {
  char v4[64] = {0};
  char v6[96] = {0};
};
WorkerTask<PublicAnswers> g_fetch;
}  // namespace

void public_address_lookup_start() {
  // The services are read here: the environment is not the worker's to read.
  std::string v4_service = discovery_service(SERVICE_PUBLIC_IP_V4);
  std::string v6_service = discovery_service(SERVICE_PUBLIC_IP_V6);
  // With both services empty no worker starts; with just one empty the task still runs and calls
  // fetch_public_ip for both families.
  if (v4_service.empty() && v6_service.empty()) {
    chat_log_add("-- public address lookup is off (TALVEX_PUBLIC_IP_V4 and _V6 empty) --");
    return;
  }
  if (v6_service.empty()) {
    chat_log_add("-- fetching public IPv4 from %s (IPv6 lookup off) --", v4_service.c_str());
  } else if (v4_service.empty()) {
    chat_log_add("-- fetching public IPv6 from %s (IPv4 lookup off) --", v6_service.c_str());
  } else {
    chat_log_add("-- fetching public IP from %s and %s --", v4_service.c_str(), v6_service.c_str());
  }
  // The strings are captured by value because the worker may still run after this function's
  // locals are gone. The fetches run one after the other, so a slow IPv4 service also delays the
  // IPv6 answer.
  g_fetch.start([v4_service, v6_service]() {
    PublicAnswers a;
    fetch_public_ip(v4_service.c_str(), ADDR_FAMILY_V4, a.v4, sizeof(a.v4));
    fetch_public_ip(v6_service.c_str(), ADDR_FAMILY_V6, a.v6, sizeof(a.v6));
    return a;
  });
}

bool public_address_lookup_poll() {
  PublicAnswers a;
  // The answers are adopted here, on the polling thread, so the worker touches just its own
  // PublicAnswers.
  if (!g_fetch.take(&a)) return false;
  public_address_adopt(a.v4, a.v6);
  return true;
}

bool public_address_lookup_pending() { return g_fetch.running(); }

void public_address_lookup_cancel() { g_fetch.abandon(); }
