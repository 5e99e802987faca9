// The router conversation runs on one worker thread; the main thread only queues jobs and
// collects lines.
#include "net/port_mapping.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "net/address_text.h"
#include "net/port_mapping_natpmp.h"
#include "platform/text_copy.h"

namespace {
// One UPnP search (the library waits at least a second for it) and then NAT-PMP, together
// under the 2 s allowed without a router.
constexpr int DISCOVER_DELAY_MS = 1000;
constexpr int NATPMP_FIND_MS = 700;
constexpr int NATPMP_CALL_MS = 2000;
// Mappings lapse on their own if the launcher dies without removing them; the worker
// renews them well before.
constexpr int LEASE_SECONDS = 3600;
// A third of the lease, so 2400 s remain when a renewal falls due.
constexpr int RENEW_SECONDS = 1200;

struct Mapping {
  char protocol[4];
  int port;
};

// While found is true, urls owns strings allocated by the library, which free_router releases; a
// copy of a found Router would share them.
struct Router {
  UPNPUrls urls{};
  IGDdatas data{};
  char lan[64] = "";
  bool found = false;
};

struct Job {
  enum Kind { ADD, REMOVE, QUIT } kind;
  int udp_port;
  int tcp_port;
};

// Shared by the main thread and the worker. lock guards the queue, the flags, the posted lines and
// the external address; wake announces jobs, and idle tells port_mapping_finish that a job has
// ended. held copies the worker's own count for port_mapping_held.
struct Worker {
  std::mutex lock;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<Job> jobs;
  bool busy = false;
  std::deque<std::string> lines;
  std::string external;
  bool external_new = false;
  int held = 0;
  std::thread thread;
  bool started = false;
};

// Allocated and not deleted, so a thread that port_mapping_finish had to detach can still use it.
Worker& worker() {
  static Worker* w = new Worker();  // lives until exit; the thread is joined before that
  return *w;
}

// Takes the lock, which is not recursive, so the caller must not hold it; the same goes for
// set_held.
void post_line(const std::string& line) {
  std::lock_guard<std::mutex> g(worker().lock);
  worker().lines.push_back(line);
}

void free_router(Router* r) {
  if (r->found) FreeUPNPUrls(&r->urls);
  *r = Router();
}

bool find_router(Router* r) {
  // Gateways of the second version answer searches for the first as well.
  static const char* const types[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                                      nullptr};
  int error = 0;
  UPNPDev* devices =
      upnpDiscoverDevices(types, DISCOVER_DELAY_MS, nullptr, nullptr, 0, 0, 2, &error, 0);
  if (!devices) return false;
  int status = UPNP_GetValidIGD(devices, &r->urls, &r->data, r->lan, sizeof r->lan);
  freeUPNPDevlist(devices);
  if (status == 0) return false;
  r->found = true;
  // Only status 1, a connected gateway, is used. found is set before this test because other
  // nonzero statuses may have filled urls too, and free_router frees them only when found is true.
  if (status != 1) {
    free_router(r);
    return false;
  }
  return true;
}

std::string external_address(Router* r) {
  char ext[40] = "";
  if (UPNP_GetExternalIPAddress(r->urls.controlURL, r->data.first.servicetype, ext) != 0) return "";
  return is_valid_ipv4(ext) ? ext : "";
}

void post_outcome(const Mapping& m, const std::string& ext, int rc, const char* why) {
  char line[200];
  if (rc == 0) {
    std::snprintf(line, sizeof line, "-- router opened %s %d (external %s) --", m.protocol, m.port,
                  ext.empty() ? "unknown" : ext.c_str());
  } else {
    std::snprintf(line, sizeof line, "-- router did not open %s %d: %s (%d) --", m.protocol,
                  m.port, why, rc);
  }
  post_line(line);
}

// The router answered UPnP (found) or NAT-PMP (natpmp).
bool add_mapping(Router* r, bool natpmp, const Mapping& m, const std::string& ext) {
  bool udp = m.protocol[0] == 'U';
  if (natpmp) {
    int rc = natpmp_map(udp, m.port, LEASE_SECONDS, NATPMP_CALL_MS);
    post_outcome(m, ext, rc, "NAT-PMP refused");
    return rc == 0;
  }
  char port[12];
  std::snprintf(port, sizeof port, "%d", m.port);
  char lease[12];
  std::snprintf(lease, sizeof lease, "%d", LEASE_SECONDS);
  int rc = UPNP_AddPortMapping(r->urls.controlURL, r->data.first.servicetype, port, port, r->lan,
                               "Talvex Launcher", m.protocol, nullptr, lease);
  post_outcome(m, ext, rc, rc ? strupnperror(rc) : "");
  return rc == 0;
}

void remove_mapping(Router* r, bool natpmp, const Mapping& m) {
  if (natpmp) {
    // A lifetime of 0 asks for removal. The result is ignored, as in the UPnP branch; a mapping
    // that stays behind ends with its lease.
    natpmp_map(m.protocol[0] == 'U', m.port, 0, NATPMP_CALL_MS);
    return;
  }
  char port[12];
  std::snprintf(port, sizeof port, "%d", m.port);
  UPNP_DeletePortMapping(r->urls.controlURL, r->data.first.servicetype, port, m.protocol, nullptr);
}

// The worker's own record of what it holds on which router.
struct Held {
  Router router;
  bool natpmp = false;  // the router speaks NAT-PMP, not UPnP
  Mapping maps[2];
  int count = 0;
  Job request{};
  std::chrono::steady_clock::time_point renew_at{};
};

void set_held(int n) {
  std::lock_guard<std::mutex> g(worker().lock);
  worker().held = n;
}

// The mappings are deleted while the router's URLs still exist, and only then is the router freed.
void remove_all(Held* h) {
  for (int i = 0; i < h->count; ++i) remove_mapping(&h->router, h->natpmp, h->maps[i]);
  if (h->count) post_line("-- router mappings removed --");
  h->count = 0;
  h->natpmp = false;
  set_held(0);
  free_router(&h->router);
}

// Finds a router that speaks UPnP-IGD or else NAT-PMP; its external address goes to ext.
bool find_any_router(Held* h, std::string* ext) {
  // A router is already known here only on a renewal, since run_worker clears the record before
  // each new request; the search is then skipped.
  if (h->natpmp) {
    natpmp_external(ext, NATPMP_CALL_MS);
    return true;
  }
  if (h->router.found || find_router(&h->router)) {
    *ext = external_address(&h->router);
    return true;
  }
  h->natpmp = natpmp_external(ext, NATPMP_FIND_MS);
  // A NAT-PMP router without a usable address still counts as found, so ports are opened and only
  // the address is left out.
  if (!is_valid_ipv4(ext->c_str())) ext->clear();
  return h->natpmp;
}

void add_all(Held* h, const Job& job, bool renewal) {
  std::string ext;
  if (!find_any_router(h, &ext)) {
    if (!renewal) post_line("-- no UPnP or NAT-PMP router answered: ports not opened on the router --");
    return;
  }
  // Published for a new request only, so a renewal does not make the main thread take the address
  // again.
  if (!renewal && !ext.empty()) {
    std::lock_guard<std::mutex> g(worker().lock);
    worker().external = ext;
    worker().external_new = true;
  }
  Mapping wanted[2] = {{"UDP", job.udp_port}, {"TCP", job.tcp_port}};
  // Counted anew from the requested ports, so a renewal also retries one that failed before. If
  // TCP alone opens, maps[0] is TCP and the count is 1.
  h->count = 0;
  for (const Mapping& m : wanted) {
    if (m.port <= 0) continue;
    // Some routers refuse to extend a lease in place.
    if (renewal) remove_mapping(&h->router, h->natpmp, m);
    if (add_mapping(&h->router, h->natpmp, m, ext)) h->maps[h->count++] = m;
  }
  set_held(h->count);
  h->request = job;
  h->renew_at = std::chrono::steady_clock::now() + std::chrono::seconds(RENEW_SECONDS);
}

void run_worker() {
  Worker& w = worker();
  Held held;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> g(w.lock);
      w.busy = false;
      w.idle.notify_all();
      bool renew_due = false;
      while (w.jobs.empty() && !renew_due) {
        if (held.count) {
          // A timeout counts as due only with an empty queue, so a job that came in at the same
          // moment goes first.
          renew_due = w.wake.wait_until(g, held.renew_at) == std::cv_status::timeout &&
                      w.jobs.empty();
        } else {
          w.wake.wait(g);
        }
      }
      if (renew_due) {
        w.busy = true;
        job = held.request;
        job.kind = Job::ADD;
        // Released because the router calls can take seconds and add_all takes the lock itself.
        g.unlock();
        add_all(&held, job, true);
        continue;
      }
      job = w.jobs.front();
      w.jobs.pop_front();
      w.busy = true;
    }
    if (job.kind == Job::QUIT) {
      remove_all(&held);
      std::lock_guard<std::mutex> g(w.lock);
      w.busy = false;
      w.idle.notify_all();
      return;
    }
    // Each request starts with nothing held: an ADD with new ports first closes the old ones, and
    // a REMOVE does just this.
    if (held.count || held.router.found || held.natpmp) remove_all(&held);
    if (job.kind == Job::ADD) add_all(&held, job, false);
  }
}

// The first job starts the thread, which waits for the lock until that job is queued. With REMOVE
// and ADD a waiting, a new ADD b leaves REMOVE and ADD b.
void queue_job(const Job& job) {
  Worker& w = worker();
  {
    std::lock_guard<std::mutex> g(w.lock);
    if (!w.started) {
      w.started = true;
      w.thread = std::thread(run_worker);
      // At normal exit the worker gets up to 2.5 s to remove its mappings.
      std::atexit([] { port_mapping_finish(2500); });
    }
    // A newer request makes older ones pointless, except that removals must not be lost.
    if (job.kind == Job::ADD) {
      while (!w.jobs.empty() && w.jobs.back().kind == Job::ADD) w.jobs.pop_back();
    }
    w.jobs.push_back(job);
  }
  w.wake.notify_all();
}
}  // namespace

bool port_mapping_enabled() {
  const char* v = std::getenv("TALVEX_UPNP");
  // Unset, empty or any value other than "0" leaves mapping on.
  return !(v && std::strcmp(v, "0") == 0);
}

void port_mapping_start(int udp_port, int tcp_port) {
  queue_job({Job::ADD, udp_port, tcp_port});
}

void port_mapping_stop() {
  Worker& w = worker();
  {
    std::lock_guard<std::mutex> g(w.lock);
    // Without a worker nothing is held, so no thread is started just to remove nothing.
    if (!w.started) return;
  }
  queue_job({Job::REMOVE, 0, 0});
}

void port_mapping_finish(int timeout_ms) {
  Worker& w = worker();
  std::unique_lock<std::mutex> g(w.lock);
  if (!w.started || !w.thread.joinable()) return;
  w.jobs.push_back({Job::QUIT, 0, 0});
  w.wake.notify_all();
  // The worker sets busy in the same locked step that pops a job, so an empty queue with busy
  // false means QUIT has been carried out.
  bool done = w.idle.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] {
    return w.jobs.empty() && !w.busy;
  });
  g.unlock();
  if (done) {
    w.thread.join();
  } else {
    w.thread.detach();  // a router that stopped answering must not hold the exit
  }
}

bool port_mapping_take_line(char* out, size_t size) {
  Worker& w = worker();
  std::lock_guard<std::mutex> g(w.lock);
  if (w.lines.empty()) return false;
  text_copy(out, size, w.lines.front().c_str());
  w.lines.pop_front();
  return true;
}

// Hands out a found address once: external_new is cleared here and set again by the next new
// request that finds one.
bool port_mapping_take_external(char* out, size_t size) {
  Worker& w = worker();
  std::lock_guard<std::mutex> g(w.lock);
  if (!w.external_new) return false;
  w.external_new = false;
  text_copy(out, size, w.external.c_str());
  return true;
}

int port_mapping_held() {
  Worker& w = worker();
  std::lock_guard<std::mutex> g(w.lock);
  return w.held;
}
