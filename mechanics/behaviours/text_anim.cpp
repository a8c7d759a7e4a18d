/*
 * Awake finds the label and Start launches an endless coroutine that writes the strings to it in
 * turn.
 */
#include "mechanics/behaviours/text_anim.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"

namespace tug {

TUG_COMPONENT(TextAnim, Component)

void TextAnim::Reflect(TypeBuilder<TextAnim>& t) {
    t.field("_contents", &TextAnim::_contents)
        .field("_timeInterval", &TextAnim::_timeInterval)
        .field("_id", &TextAnim::_id);
}

void TextAnim::Awake() {
    _tmp = GetComponent<Text>();
    if (!_tmp) Log::Warning("TextAnim on '" + name() + "' has no Text on its object");
}

void TextAnim::Start() {
    if (_contents.empty()) {
        Log::Warning("TextAnim on '" + name() + "' has no strings to show");
        // Cycle must not run on an empty list, where even index 0 is out of range.
        return;
    }
    StartCoroutine(Cycle());
}

Routine TextAnim::Cycle() {
    for (;;) {
        // `_id` can be set from outside: with 3 strings, 7 or -1 becomes 0.
        if (_id < 0 || _id >= static_cast<int>(_contents.size())) _id = 0;
        if (Text* label = _tmp.get()) label->setText(_contents[static_cast<std::size_t>(_id)]);
        // Moves on before the wait: with 3 strings, 2 becomes 3 and wraps to 0.
        _id += 1;
        if (_id >= static_cast<int>(_contents.size())) _id = 0;
        co_await WaitForSeconds{_timeInterval};
    }
}

}  // namespace tug
