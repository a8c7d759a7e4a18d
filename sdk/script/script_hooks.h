#pragma once
// Script hooks: the simulated services register handlers for `sdk SERVICE COMMAND ...` lines, so
// a script can steer them (fill or fail the next ad load, grant a reward, close an ad).
#include <functional>
#include <string>
#include <vector>

namespace tug::SdkScript {

/// Handles the words after the service name; returns false with a message for a bad command.
using Handler = std::function<bool(const std::vector<std::string>& words, std::string& error)>;

/// Registers (or replaces) the handler of `service`.
void Register(const std::string& service, Handler handler);
void Unregister(const std::string& service);
/// Runs `words` = {service, command, args...}; an unknown service is an error naming it.
bool Run(const std::vector<std::string>& words, std::string& error);

}  // namespace tug::SdkScript
