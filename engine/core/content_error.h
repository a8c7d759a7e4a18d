#pragma once
// The error raised by bad authored content (scenes, templates). Its message names the file, the
// place in it (a JSON pointer, or a line and column for malformed JSON) and the problem; the
// program stops with it rather than running half-built.
#include <stdexcept>
#include <string>

namespace tug {

class ContentError : public std::runtime_error {
  public:
    ContentError(std::string file, std::string where, std::string problem)
        : std::runtime_error(Compose(file, where, problem)),
          file_(std::move(file)),
          where_(std::move(where)),
          problem_(std::move(problem)) {}

    /// The document's path or source name.
    const std::string& file() const { return file_; }
    /// JSON pointer of the offending value ("" for the whole document).
    const std::string& where() const { return where_; }
    const std::string& problem() const { return problem_; }

  private:
    static std::string Compose(const std::string& file, const std::string& where,
                               const std::string& problem) {
        return file + ": " + (where.empty() ? std::string("/") : where) + ": " + problem;
    }
    std::string file_;
    std::string where_;
    std::string problem_;
};

}  // namespace tug
