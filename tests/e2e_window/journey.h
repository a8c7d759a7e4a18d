#pragma once
// Journeys: scripts that act on the game only as a player can, through controls on the screen.
// Journey::Touch waits until the control at a path can be pressed (shown, interactable, not
// covered) and then presses it with the `touch` step, which taps the pointer at the control's
// middle and stops the run when, in that frame, the middle is not the control's (covered by an
// ad, a popup or a panel; faded out; hidden). No step clicks a button by its path.
#include <sstream>
#include <string>

namespace tug::e2e {

class Journey {
  public:
    /// Seconds from a control becoming pressable to the touch: a player looks first, and a
    /// popup's show clip (0.25 s) has ended by then.
    static constexpr double kLook = 0.4;

    /// Waits at most `within` seconds for the control at `path`, then touches it once the
    /// player has had a look.
    Journey& Touch(const std::string& path, double within = 10.0) {
        return Line("+0 await \"" + path + "\" within " + Number(within))
            .Line("+" + Number(kLook) + " touch \"" + path + "\"");
    }
    /// Any other step, e.g. "+0.5 screenshot FILE" or "+0 key escape".
    Journey& Line(const std::string& line) {
        text_ << line << "\n";
        return *this;
    }
    std::string Script() const { return text_.str(); }

  private:
    static std::string Number(double v) {
        std::ostringstream out;
        out << v;
        return out.str();
    }
    std::ostringstream text_;
};

}  // namespace tug::e2e
