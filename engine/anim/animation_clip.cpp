/*
 * Turns clip documents into AnimationClip objects and samples their tracks. Load maps a path to a
 * file, consults a process-wide cache and hands the JSON to Parse, which checks the header fields
 * and then has ReadTrack build the tracks one by one. Evaluate relies on what that reading
 * enforces, namely key times that strictly increase. Problems found while parsing are raised
 * through the LoadContext, whose scopes record the place in the document; Load turns a
 * ContentError into a null result with error text.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/content.h"
#include "engine/core/world.h"

namespace tug {

namespace {

struct PropertyName {
    AnimatedProperty property;
    const char* name;
};
// Serves both directions: ReadTrack searches by name, AnimatedPropertyName by value, and the error
// texts list the names. A new property needs a row here, a case in ReadValue and one in
// Animator::Apply.
constexpr PropertyName kPropertyNames[] = {
    {AnimatedProperty::LocalPosition, "localPosition"},
    {AnimatedProperty::LocalScale, "localScale"},
    {AnimatedProperty::AnchoredPosition, "anchoredPosition"},
    {AnimatedProperty::RotationZ, "rotationZ"},
    {AnimatedProperty::Alpha, "alpha"},
};

std::string KnownProperties() {
    std::string known;
    for (const auto& p : kPropertyNames) known += (known.empty() ? "" : ", ") + std::string(p.name);
    return known;
}

// Rejects keys outside the allowed list, so a misspelt optional key such as "eas" is an error
// instead of being silently ignored. The scope entered for the bad key makes the reported place
// point at it.
void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> allowed,
               LoadContext& ctx, const char* what) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const char* k) { return it.key() == k; });
        if (!known) {
            LoadContext::Scope s(ctx, it.key());
            std::string list;
            for (const char* k : allowed) list += (list.empty() ? "" : ", ") + std::string(k);
            ctx.Fail("unknown key '" + it.key() + "' in " + what + "; expected " + list);
        }
    }
}

// Packs the value of any property into a Vector3 so that tracks can share one key type; unused
// components stay 0. For localScale, 0.8 becomes (0.8, 0.8, 0.8) and [2, 3] becomes (2, 3, 1).
Vector3 ReadValue(const nlohmann::json& j, AnimatedProperty property, LoadContext& ctx) {
    switch (property) {
        case AnimatedProperty::Alpha:
        case AnimatedProperty::RotationZ: {
            float v = 0.0f;
            FieldCodec<float>::Read(j, v, ctx);
            return {v, 0.0f, 0.0f};
        }
        case AnimatedProperty::AnchoredPosition: {
            Vector2 v{};
            FieldCodec<Vector2>::Read(j, v, ctx);
            return {v.x, v.y, 0.0f};
        }
        case AnimatedProperty::LocalScale:
            if (j.is_number()) {
                const float s = j.get<float>();
                return {s, s, s};
            }
            if (j.is_array() && j.size() == 2) {
                // A 2D scale keeps z at 1 (a 0 would flatten the object).
                Vector2 v{};
                FieldCodec<Vector2>::Read(j, v, ctx);
                return {v.x, v.y, 1.0f};
            }
            // Scales in other forms, such as three numbers, are read exactly like a position.
            [[fallthrough]];
        case AnimatedProperty::LocalPosition: {
            Vector3 v{};
            FieldCodec<Vector3>::Read(j, v, ctx);
            return v;
        }
    }
    return {};
}

// Reads one track. The property has to be known before the keys are read, because it decides how
// ReadValue interprets a value. The length must be the clip's final one, as key times are checked
// against it.
AnimationTrack ReadTrack(const nlohmann::json& j, float length, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("wrong type: expected a track object" + detail::Got(j));
    CheckKeys(j, {"path", "property", "keys"}, ctx, "a track");
    AnimationTrack track;
    if (j.contains("path")) {
        LoadContext::Scope s(ctx, "path");
        FieldCodec<std::string>::Read(j["path"], track.path, ctx);
        // Both spellings of "the object itself" are stored as an empty path, the only form
        // Animator::Bind tests for.
        if (track.path == ".") track.path.clear();
    }
    {
        if (!j.contains("property"))
            ctx.Fail("missing key 'property' (one of " + KnownProperties() + ")");
        LoadContext::Scope s(ctx, "property");
        std::string name;
        FieldCodec<std::string>::Read(j["property"], name, ctx);
        const auto* found = std::find_if(std::begin(kPropertyNames), std::end(kPropertyNames),
                                         [&](const PropertyName& p) { return name == p.name; });
        // The lookup result is dereferenced just below, so this relies on Fail not returning.
        if (found == std::end(kPropertyNames)) {
            ctx.Fail("unknown property '" + name + "'; expected one of " + KnownProperties());
        }
        track.property = found->property;
    }
    if (!j.contains("keys")) ctx.Fail("missing key 'keys'");
    LoadContext::Scope keysScope(ctx, "keys");
    const auto& keys = j["keys"];
    if (!keys.is_array() || keys.empty()) {
        ctx.Fail("wrong type: expected an array of at least one key" + detail::Got(keys));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        const auto& k = keys[i];
        if (!k.is_object()) ctx.Fail("wrong type: expected a key object" + detail::Got(k));
        CheckKeys(k, {"time", "value", "ease"}, ctx, "a key");
        AnimationKey key;
        {
            if (!k.contains("time")) ctx.Fail("missing key 'time'");
            LoadContext::Scope t(ctx, "time");
            FieldCodec<float>::Read(k["time"], key.time, ctx);
            if (key.time < 0.0f || key.time > length) {
                ctx.Fail("key time " + std::to_string(key.time) + " is outside the clip (0 to " +
                         std::to_string(length) + " s)");
            }
            // Equal times are refused as well as decreasing ones: Evaluate divides by the gap
            // between two neighbouring keys, which must not be 0.
            if (!track.keys.empty() && key.time <= track.keys.back().time) {
                ctx.Fail("key times must increase");
            }
        }
        {
            if (!k.contains("value")) ctx.Fail("missing key 'value'");
            LoadContext::Scope v(ctx, "value");
            key.value = ReadValue(k["value"], track.property, ctx);
        }
        if (k.contains("ease")) {
            LoadContext::Scope e(ctx, "ease");
            std::string name;
            FieldCodec<std::string>::Read(k["ease"], name, ctx);
            if (!Easing::Parse(name, key.ease)) ctx.Fail("unknown ease '" + name + "'");
        }
        track.keys.push_back(key);
    }
    return track;
}

// The map is created on first use. Its entries share ownership, so a loaded clip stays alive until
// ClearCache even when nothing else holds it.
std::map<std::string, std::shared_ptr<AnimationClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AnimationClip>> cache;
    return cache;
}

}  // namespace

const char* AnimatedPropertyName(AnimatedProperty property) {
    for (const auto& p : kPropertyNames) {
        if (p.property == property) return p.name;
    }
    return "?";
}

// Holds the end values outside the key range and eases between the two surrounding keys inside it.
// With keys 0.8 at 0 s and 1 at 0.25 s, time 0.125 gives u = 0.5, and a linear ease returns 0.9. A
// track without keys yields a zero vector.
Vector3 AnimationTrack::Evaluate(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Few keys per track: a linear walk is as fast as a search.
    std::size_t next = 1;
    while (next < keys.size() && keys[next].time < time) ++next;
    // The early returns leave only times strictly between the first and last key, so the walk
    // stops at a valid index: the first key at or after the time.
    const AnimationKey& a = keys[next - 1];
    const AnimationKey& b = keys[next];
    const float u = (time - a.time) / (b.time - a.time);
    const float e = Easing::Evaluate(a.ease, u);
    // An ease that overshoots, such as OutBack, can make e exceed 1; the result then passes b's
    // value for a while, and nothing clamps it.
    return a.value + (b.value - a.value) * e;
}

// Builds a clip from a parsed document. The length is read before the tracks because each key time
// is checked against it; a document without tracks gives a valid clip that animates nothing.
std::shared_ptr<AnimationClip> AnimationClip::Parse(const nlohmann::json& document,
                                                    const std::string& source,
                                                    const std::string& defaultName) {
    LoadContext ctx(source);
    if (!document.is_object())
        ctx.Fail("wrong type: expected a clip object" + detail::Got(document));
    CheckKeys(document, {"name", "length", "loop", "tracks"}, ctx, "a clip");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = defaultName;
    if (document.contains("name")) {
        LoadContext::Scope s(ctx, "name");
        FieldCodec<std::string>::Read(document["name"], clip->name, ctx);
    }
    if (clip->name.empty()) ctx.Fail("a clip needs a name (its animator state)");
    {
        if (!document.contains("length")) ctx.Fail("missing key 'length' (seconds)");
        LoadContext::Scope s(ctx, "length");
        FieldCodec<float>::Read(document["length"], clip->length, ctx);
        // Written as a negated comparison so that a NaN length fails too.
        if (!(clip->length >= 0.0f)) ctx.Fail("the length must be 0 or more seconds");
    }
    if (document.contains("loop")) {
        LoadContext::Scope s(ctx, "loop");
        FieldCodec<bool>::Read(document["loop"], clip->loop, ctx);
    }
    if (document.contains("tracks")) {
        LoadContext::Scope s(ctx, "tracks");
        const auto& tracks = document["tracks"];
        if (!tracks.is_array()) ctx.Fail("wrong type: expected an array" + detail::Got(tracks));
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            LoadContext::Scope t(ctx, i);
            clip->tracks.push_back(ReadTrack(tracks[i], clip->length, ctx));
        }
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& path, std::string& error) {
    std::filesystem::path file = World::ContentRoot() / path;
    // The extension is appended, not substituted: "animations/PopupShow" becomes
    // "animations/PopupShow.json", and "a.b" becomes "a.b.json".
    if (file.extension() != ".json") file += ".json";
    // Normalising makes spellings such as "x/../a" and "a" share one cache entry, which comparing
    // clips by pointer depends on.
    const std::string key = file.lexically_normal().string();
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // With an error code, a failing file query counts as "not a file" here instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no animation clip file " + file.string();
        return nullptr;
    }
    try {
        auto clip = Parse(ReadJsonFile(file), file.string(), file.stem().string());
        // Stored only after a successful parse, so a failed load is tried again on the next call.
        cache[key] = clip;
        return clip;
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    }
}

// Clips still held elsewhere survive, but a later Load of the same path creates a new object that
// no longer compares equal to them by pointer.
void AnimationClip::ClearCache() {
    Cache().clear();
}

void UseAnimationClipFiles() {
    AssetResolver<AnimationClip>::Set([](const std::string& path, std::string& error) {
        return AnimationClip::Load(path, error);
    });
}

}  // namespace tug
