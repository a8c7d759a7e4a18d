/*
 * Appends each header to a list, repeats included, and looks names up by a linear scan, so Get
 * returns a copy of the earliest match.
 */
#include <algorithm>
#include <cctype>

#include "sdk/http/http_client.h"

namespace tug {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads b for the full length of a.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void HttpHeaders::Add(std::string name, std::string value) {
    headers_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
    for (const auto& [key, value] : headers_) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

}  // namespace tug
