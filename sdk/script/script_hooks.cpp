/*
 * Keeps a process-wide table from service name to handler and passes script lines to it. Run looks
 * up the first word and gives the handler the rest.
 */
#include "sdk/script/script_hooks.h"

#include <map>

namespace tug::SdkScript {
namespace {
std::map<std::string, Handler>& Handlers() {
    // Built on first use, so registering during static initialisation works.
    static std::map<std::string, Handler> handlers;
    return handlers;
}
}  // namespace

void Register(const std::string& service, Handler handler) {
    Handlers()[service] = std::move(handler);
}

void Unregister(const std::string& service) {
    Handlers().erase(service);
}

bool Run(const std::vector<std::string>& words, std::string& error) {
    if (words.empty()) {
        error = "sdk needs a service name";
        return false;
    }
    auto it = Handlers().find(words[0]);
    if (it == Handlers().end()) {
        std::string known;
        // The map is sorted, so names are listed alphabetically.
        for (const auto& [name, fn] : Handlers()) known += (known.empty() ? "" : ", ") + name;
        error = "unknown service '" + words[0] + "'" +
                (known.empty() ? std::string() : " (known: " + known + ")");
        return false;
    }
    return it->second(std::vector<std::string>(words.begin() + 1, words.end()), error);
}

}  // namespace tug::SdkScript
