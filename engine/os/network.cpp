/*
 * Answers reachability from a forced value if one is set, otherwise from Probe. DesktopNetwork
 * keeps the last probe result and renews it by its clock; the default probe walks the interface
 * list, or asks the browser under Emscripten. No traffic is sent, so a usable interface counts as
 * reachable even when nothing beyond it answers.
 */
#include "engine/os/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#ifdef __EMSCRIPTEN__
#include "engine/os/web/browser_online.h"
#endif

namespace tug {

NetworkReachability Network::internetReachability() {
    if (forced_) {
        return *forced_ ? NetworkReachability::ReachableViaLocalAreaNetwork
                        : NetworkReachability::NotReachable;
    }
    return Probe();
}

bool AnyUsableInterface(const ifaddrs* list) {
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        // The null test comes first because getifaddrs may list interfaces without an address, and
        // sa_family is read below.
        if (i->ifa_addr == nullptr || (flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 ||
            (flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        if (i->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            const std::uint32_t host = ntohl(in->sin_addr.s_addr);
            const bool linkLocal = (host >> 16) == 0xA9FE;  // 169.254.0.0/16
            const bool loopback = (host >> 24) == 127;
            if (!linkLocal && !loopback && host != 0) return true;
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            const auto* b = in6->sin6_addr.s6_addr;
            const bool linkLocal = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;  // fe80::/10
            if (!linkLocal && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
        }
    }
    return false;
}

namespace {

bool ProbeInterfaces() {
#ifdef __EMSCRIPTEN__
    return BrowserOnline();  // a page sees no interfaces, only what the browser reports
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const bool usable = AnyUsableInterface(list);
    freeifaddrs(list);
    return usable;
#endif
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

DesktopNetwork::DesktopNetwork(std::function<double()> clock, std::function<bool()> probe)
    : clock_(clock ? std::move(clock) : std::function<double()>(SteadySeconds)),
      probe_(probe ? std::move(probe) : std::function<bool()>(ProbeInterfaces)) {}

NetworkReachability DesktopNetwork::Probe() {
    const double now = clock_();
    // Checked at 10.0, a call at 10.9 reuses the answer and one at 11.0 probes again. A clock that
    // reads earlier than the last check also probes; otherwise the old answer would last until the
    // clock caught up.
    if (!checkedAt_ || now - *checkedAt_ >= 1.0 || now < *checkedAt_) {
        reachable_ = probe_();
        checkedAt_ = now;
    }
    return reachable_ ? NetworkReachability::ReachableViaLocalAreaNetwork
                      : NetworkReachability::NotReachable;
}

}  // namespace tug
