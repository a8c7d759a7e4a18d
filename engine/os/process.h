#pragma once
// Starting helper programs (the browser opener, settings screens) without a shell.
#include <string>
#include <string_view>
#include <vector>

namespace tug {
namespace os_detail {

/// Starts `argv[0]` (looked up on PATH) with `argv` as its whole argument list, through
/// posix_spawnp: no shell, so no argument is ever interpreted. Does not wait; the child is reaped
/// in the background. Returns false and fills `error` when it cannot be started.
bool SpawnDetached(const std::vector<std::string>& argv, std::string* error);

/// The full path of `program` in the colon-separated `path` list when it is an executable file
/// there; empty when it is not found.
std::string FindOnPath(std::string_view program, std::string_view path);

/// The PATH of this process ("" when unset).
std::string EnvironmentPath();

/// `text` with control characters shown as '?', for log lines.
std::string Printable(std::string_view text);

}  // namespace os_detail
}  // namespace tug
