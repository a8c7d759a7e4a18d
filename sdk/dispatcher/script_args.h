#pragma once
// Reading the words of `sdk SERVICE COMMAND ARGS...` script lines. Each reader returns false and
// sets `error` to a message naming the word and what was expected.
#include <string>
#include <vector>

namespace tug::ScriptArgs {

/// A finite number written in full ("1.5", "-2", "3e2").
bool ParseNumber(const std::string& word, double& out);
/// A number of seconds, 0 or more.
bool ReadSeconds(const std::string& word, double& out, std::string& error);
/// A probability from 0 to 1.
bool ReadProbability(const std::string& word, double& out, std::string& error);
/// A whole number, 0 or more.
bool ReadCount(const std::string& word, int& out, std::string& error);
/// Checks that `words` has from `min` to `max` words (the command included); `usage` goes in the
/// error ("usage: fill-rate P [FORMAT]").
bool ExpectWords(const std::vector<std::string>& words, std::size_t min, std::size_t max,
                 const std::string& usage, std::string& error);
/// The words from `from` on, joined by spaces.
std::string Join(const std::vector<std::string>& words, std::size_t from);

}  // namespace tug::ScriptArgs
