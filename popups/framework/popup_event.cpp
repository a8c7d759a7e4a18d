/*
 * Keeps one event's handlers in a flat list scanned by key, so they run in the order they
 * subscribed.
 */
#include "popups/framework/popup_event.h"

#include <algorithm>

namespace tug::PopupSystem {

void PopupEventList::Subscribe(std::uint64_t key, PopupEvent handler) {
    // An empty handler is refused here because Invoke calls its entries unchecked, and calling an
    // empty std::function throws.
    if (!handler || IsSubscribed(key)) return;
    handlers_.emplace_back(key, std::move(handler));
}

void PopupEventList::Unsubscribe(std::uint64_t key) {
    std::erase_if(handlers_, [key](const auto& h) { return h.first == key; });
}

bool PopupEventList::IsSubscribed(std::uint64_t key) const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [key](const auto& h) { return h.first == key; });
}

void PopupEventList::Invoke(BasePopup* popup) const {
    if (handlers_.empty()) return;
    // A handler may change the list (a popup hiding itself unsubscribes): call a copy.
    const auto snapshot = handlers_;
    for (const auto& [key, handler] : snapshot) handler(popup);
}

}  // namespace tug::PopupSystem
