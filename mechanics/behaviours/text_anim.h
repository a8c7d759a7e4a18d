#pragma once
// TextAnim: a label that cycles through its strings. Before its first frame it starts a routine
// that shows _contents[_id], moves _id on (back to 0 after the last), waits _timeInterval
// seconds of game time and repeats for as long as the object is active.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"

namespace tug {

class TextAnim : public Component {
  public:
    static void Reflect(TypeBuilder<TextAnim>& t);

    std::vector<std::string> _contents;
    /// Seconds each string stays.
    float _timeInterval = 0.5f;
    /// The label on the same object, taken when created.
    Ref<Text> _tmp;
    /// Index of the next string.
    int _id = 0;

    void Awake() override;
    void Start() override;

  private:
    Routine Cycle();
};

}  // namespace tug
