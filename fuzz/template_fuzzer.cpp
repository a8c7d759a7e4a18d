// The template and scene loader: any bytes build a checked template or throw one ContentError
// naming the file. A small component type gives the field readers something to read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content_error.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/vector.h"
#include "engine/time/time.h"

namespace tug {

// Field kinds the loader reads, under names the seed documents use.
class Probe : public Component {
  public:
    int count = 0;
    float speed = 0.0f;
    bool on = false;
    std::string label;
    Vector2 size;
    Vector3 offset;
    Color color;
    std::vector<int> steps;
    Ref<GameObject> target;
    Event OnDone;

    static void Reflect(TypeBuilder<Probe>& t) {
        t.field("count", &Probe::count)
            .field("speed", &Probe::speed)
            .field("on", &Probe::on)
            .field("label", &Probe::label)
            .field("size", &Probe::size)
            .field("offset", &Probe::offset)
            .field("color", &Probe::color)
            .field("steps", &Probe::steps)
            .field("target", &Probe::target)
            .field("OnDone", &Probe::OnDone)
            .method("Done", &Probe::Done);
    }
    void Done() {}
};
TUG_COMPONENT(Probe, Component)

}  // namespace tug

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tug::World* world = [] {
        tug::Log::SetConsoleEnabled(false);
        auto* w = new tug::World(std::make_unique<tug::FixedStepClock>());
        w->SetContentRoot(TUG_SOURCE_DIR "/content");
        return w;
    }();
    (void)world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        tug::Template::Parse(text, "fuzz.json");
    } catch (const tug::ContentError& e) {
        // Errors name the file they are in: this one, or a template it includes.
        if (std::string(e.what()).find(".json") == std::string::npos) __builtin_trap();
    }
    tug::Template::ClearCache();
    return 0;
}
