#include "engine/storage/kept_copies.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/log/log.h"

namespace tug {

namespace {

/// True when something (a file, a folder, a link, even a dangling one) is at `path`.
bool Taken(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

KeptCopy Failure(const std::string& path, const std::string& copy, const std::string& why) {
    KeptCopy result;
    result.error = "cannot keep " + path + " aside as " + copy + ": " + why;
    return result;
}

}  // namespace

std::string KeptCopyPath(const std::string& path, int number) {
    return number <= 1 ? path + ".bad" : path + ".bad." + std::to_string(number);
}

KeptCopy KeepAside(const std::string& path, int maxCopies) {
    if (maxCopies < 1) maxCopies = 1;
    if (!Taken(path)) return Failure(path, KeptCopyPath(path, 1), "there is nothing to keep");

    std::vector<int> kept;  // the numbers in use, oldest first
    for (int n = 1; n <= maxCopies; ++n) {
        if (Taken(KeptCopyPath(path, n))) kept.push_back(n);
    }

    KeptCopy result;
    int next = kept.empty() ? 1 : kept.back() + 1;
    if (next > maxCopies) {
        // The last number is taken: when every one is, the oldest goes; the rest close up,
        // oldest first, so the order of the numbers stays the order of the damage.
        if (static_cast<int>(kept.size()) >= maxCopies) {
            const std::string oldest = KeptCopyPath(path, kept.front());
            std::error_code ec;
            std::filesystem::remove_all(oldest, ec);
            if (ec) {
                return Failure(path, KeptCopyPath(path, next),
                               "cannot drop " + oldest + ": " + ec.message());
            }
            result.dropped = oldest;
            Log::Warningf("Dropped {}, the oldest kept copy of {}: at most {} are kept", oldest,
                          path, maxCopies);
            kept.erase(kept.begin());
        }
        int to = 1;
        for (int from : kept) {
            if (from != to) {
                const std::string source = KeptCopyPath(path, from);
                const std::string target = KeptCopyPath(path, to);
                if (std::rename(source.c_str(), target.c_str()) != 0) {
                    return Failure(path, target,
                                   "cannot move " + source + ": " + std::strerror(errno));
                }
            }
            ++to;
        }
        next = to;
    }

    const std::string copy = KeptCopyPath(path, next);
    if (std::rename(path.c_str(), copy.c_str()) != 0) {
        const int error = errno;
        KeptCopy failed = Failure(path, copy, std::strerror(error));
        failed.dropped = result.dropped;
        return failed;
    }
    result.ok = true;
    result.path = copy;
    return result;
}

}  // namespace tug
