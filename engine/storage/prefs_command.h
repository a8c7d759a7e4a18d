#pragma once
// `tug prefs`: list, read and change the preference store from the command line, also while the
// game is running.
//
//   tug prefs list                                   key, type and value per line, sorted
//   tug prefs get KEY                                the value alone
//   tug prefs set [--int|--float|--string] KEY VALUE
//   tug prefs delete KEY
//
// Without a type option `set` stores an int when VALUE is an integer, a float when it is a
// finite number, else a string. `list` separates the three columns by tabs and writes a
// backslash, tab, newline or carriage return inside a key or value as \\, \t, \n or \r.
// `list` and `get` also work on a store in a read-only folder. `set` and `delete` wait up to five
// seconds for another process's lock and return once the change is on disk.
// Exit codes: 0 done, 1 the key does not exist, 2 usage error (one usage line on `err`),
// 3 the store cannot be opened or cannot take the change (the line on `err` says why).
#include <ostream>
#include <string>
#include <vector>

namespace tug {

class PreferenceStore;

inline constexpr int kPrefsOk = 0;
inline constexpr int kPrefsMissingKey = 1;
inline constexpr int kPrefsUsage = 2;
inline constexpr int kPrefsStoreError = 3;

/// Runs the command on "prefs.sqlite" in the data folder (creating the folder when missing).
/// `args` are the words after "prefs" (a leading "prefs" is skipped as well).
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
/// Runs the command on `store`.
int RunPrefsCommand(const std::vector<std::string>& args, PreferenceStore& store, std::ostream& out,
                    std::ostream& err);

}  // namespace tug
