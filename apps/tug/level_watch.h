#pragma once
// LevelWatch: reloads the level being played when its JSON or its icon is saved (`--watch`).
//
// The files are looked at once a second of real time, from the frame (no thread). A saved file is
// checked with the same rules as `tug validate`; a good level replaces the one on screen, in the
// state it was in (start screen or playing field); a file with problems is not loaded: its
// problems go to the log and stay on screen until a good version is saved, and the last good
// level keeps running.
#include <filesystem>
#include <string>
#include <vector>

namespace tug {

class LevelWatch {
  public:
    /// Once per frame with the real time in seconds; looks at the files once a second.
    void Update(double realSeconds);

    /// The problems of the last save that did not load (empty once a good version loaded).
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    struct File {
        std::filesystem::path path;
        std::filesystem::file_time_type written{};
    };

    /// Finds the level's files once the level is up; false while there is none.
    bool FindFiles();
    void ReloadLevel();
    void ReloadIcon();
    /// Logs the problems and puts them on screen; true when there were none.
    bool Accept(const std::vector<std::string>& problems, const std::string& what);
    void ShowProblems();

    bool found_ = false;
    double nextLook_ = 0.0;
    File level_;
    File icon_;
    int levelNumber_ = 0;  ///< the catalogue number of a normal level (shape checks); 0 for bonus
    int index_ = 0;        ///< 0-based place in its list
    bool bonus_ = false;
    std::vector<std::string> problems_;
};

}  // namespace tug
