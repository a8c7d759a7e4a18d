#pragma once
// MusicOnEnable: a screen's music. On a screen's root it starts that screen's list (a random
// game song, looping, or a random home song) each time the screen is shown, unless a song of the
// same list already plays, so going back and forth does not restart the tune.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug {

class MusicOnEnable : public Component {
  public:
    static void Reflect(TypeBuilder<MusicOnEnable>& t);

    /// The gameplay songs when true, the home songs when false.
    bool Game = true;

    void OnEnable() override;
};

}  // namespace tug
