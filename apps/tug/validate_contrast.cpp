/*
 * Measures whether the sprites that matter to a level's puzzle stand out from what is drawn
 * beneath them. The LevelContrast constructor walks the JSON tree once and flattens it into a list
 * of nodes with world transforms and a list of drawn sprites with world boxes, draw order and mean
 * colour. Run then picks the pieces, the sprites around goals and those under joint anchors, and
 * hands their sprites to Check, which finds the background and adds a ContentProblem when the
 * ratio is too low. Nodes and sprites name one another by index into these lists, so entries must
 * not be removed or reordered.
 */
#include "apps/tug/validate_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "engine/core/content_error.h"
#include "engine/core/field_codec.h"
#include "engine/render/affine2.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite.h"
#include "engine/render/svg_drawing.h"

namespace tug {

using nlohmann::json;

namespace {

/// How far around a goal's area, and around a joint's anchor, a sprite still belongs to it.
constexpr float kGoalMargin = 0.2f;
constexpr float kAnchorMargin = 0.15f;

// One of these on a node is enough for Run to count it as a piece. HasType compares the names
// exactly.
const char* const kDragTypes[] = {"DraggableObject", "DraggableObjectNoReback", "RotateByDrag",
                                  "TargetJoint2D"};
// Joints whose anchors AnchorSprites looks at. Of these only HingeJoint2D also makes its node a
// piece by itself.
const char* const kJointTypes[] = {"FixedJoint2D", "HingeJoint2D", "SpringJoint2D",
                                   "DistanceJoint2D", "SliderJoint2D"};

// An axis-aligned rectangle in world units. For a turned sprite it is the rectangle around it, so
// it is larger than the sprite.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(Vector2 p, float margin = 0.0f) const {
        return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
    }
    // Shared edges count, so a backdrop of exactly the same size still covers.
    bool Covers(const Box& o) const { return x0 <= o.x0 && o.x1 <= x1 && y0 <= o.y0 && o.y1 <= y1; }
    bool Overlaps(const Box& o, float margin) const {
        return x0 - margin <= o.x1 && o.x0 <= x1 + margin && y0 - margin <= o.y1 &&
               o.y0 <= y1 + margin;
    }
};

// One active object of the level. `j` points into the caller's document, which must stay alive and
// unchanged while the nodes are in use.
struct Node {
    const json* j = nullptr;
    std::string path;
    std::string pointer;
    Affine2 world;
    // Index into nodes_, or -1 for a top-level object, which is where InPiece stops climbing.
    int parent = -1;
    std::vector<int> children;
};

struct Drawn {
    int node = 0;
    std::string pointer;  // of the SpriteRenderer component
    Box box;
    Vector2 centre;
    // Compared from left to right, so (0, 5, 2) is drawn before (0, 5, 7) and both before (1, 0,
    // 0). The last part differs for every sprite, so there are no ties.
    std::tuple<int, int, int> order;  // sorting layer, order in layer, place in the document
    Color mean;                       // alpha: how much of what is behind shows through
};

float Number(const json& v, float fallback) {
    return v.is_number() ? v.get<float>() : fallback;
}

// Reads a vector leniently: a plain number fills both parts (2 gives {2, 2}), and a part that is
// no number takes its own fallback ([3, "x"] gives {3, fallback.y}).
Vector2 Pair(const json& node, const char* key, Vector2 fallback) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (it->is_number()) return {it->get<float>(), it->get<float>()};
    if (!it->is_array() || it->size() < 2) return fallback;
    return {Number((*it)[0], fallback.x), Number((*it)[1], fallback.y)};
}

Affine2 LocalAffine(const json& node) {
    auto t = node.find("transform");
    if (t == node.end() || !t->is_object()) return Affine2::Identity();
    float degrees = 0.0f;
    if (auto r = t->find("rotation"); r != t->end()) {
        if (r->is_number()) degrees = r->get<float>();
        // For a list of angles only the last one turns the object in the plane: [0, 0, 90] gives
        // 90 degrees.
        if (r->is_array() && !r->empty()) degrees = Number(r->back(), 0.0f);
    }
    return Affine2::TRS(Pair(*t, "position", {0, 0}), degrees, Pair(*t, "scale", {1, 1}));
}

bool HasType(const json& node, const char* type) {
    auto comps = node.find("components");
    if (comps == node.end() || !comps->is_array()) return false;
    return std::any_of(comps->begin(), comps->end(), [type](const json& c) {
        return c.is_object() && c.value("type", "") == type;
    });
}

template <std::size_t N>
bool HasAnyType(const json& node, const char* const (&types)[N]) {
    return std::any_of(std::begin(types), std::end(types),
                       [&node](const char* t) { return HasType(node, t); });
}

/// Every id named by a {"ref": ...} inside `value`.
void RefsIn(const json& value, std::set<std::string>& out) {
    if (value.is_array()) {
        for (const json& v : value) RefsIn(v, out);
    } else if (value.is_object()) {
        if (auto r = value.find("ref"); r != value.end() && r->is_string()) {
            out.insert(r->get<std::string>());
        }
        // The search goes on below an object that has a "ref" itself, since its other members may
        // hold more. The set drops repeats.
        for (auto it = value.begin(); it != value.end(); ++it) RefsIn(it.value(), out);
    }
}

/// The mean colour a sprite shows, tint included; alpha 0 when it shows nothing.
Color MeanColour(const json& renderer, const std::string& file) {
    Color tint = Color::white();
    if (auto c = renderer.find("color"); c != renderer.end() && c->is_string()) {
        // An unreadable colour returns alpha 0, which makes AddSprite leave the sprite out
        // altogether.
        if (!Color::FromHex(c->get<std::string>().c_str(), tint)) return {0, 0, 0, 0};
    }
    auto s = renderer.find("sprite");
    if (s == renderer.end() || s->is_null()) return {0, 0, 0, 0};
    std::shared_ptr<Sprite> sprite;
    try {
        LoadContext ctx(file);
        FieldCodec<std::shared_ptr<Sprite>>::Read(*s, sprite, ctx);
    } catch (const std::exception&) {
        return {0, 0, 0, 0};  // the field checks report it
    }
    if (!sprite) return {0, 0, 0, 0};
    // A sprite that is neither a drawing nor a valid image keeps this white, so its tint alone
    // decides the colour.
    Color base = Color::white();
    if (sprite->shape == SpriteShape::Drawing && sprite->drawing) {
        const Color32 m = sprite->drawing->MeanColour();
        base = {m.r / 255.0f, m.g / 255.0f, m.b / 255.0f, 1.0f};
    } else if (sprite->shape == SpriteShape::Image && sprite->image && sprite->image->valid()) {
        // Each pixel counts by its alpha, so clear areas do not darken the mean. One opaque red
        // pixel and one fully clear black one give sum 255 and weight 1, which is pure red and not
        // half of it.
        double sum[3] = {0, 0, 0}, weight = 0;
        const auto& px = sprite->image->pixels;
        // The i + 3 bound keeps a cut-off last pixel from being read past the end.
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
            const double a = px[i + 3] / 255.0;
            for (int k = 0; k < 3; ++k) sum[k] += px[i + k] * a;
            weight += a;
        }
        // A fully clear image shows nothing, and going on would divide by zero.
        if (weight <= 0.0) return {0, 0, 0, 0};
        base = {static_cast<float>(sum[0] / weight / 255.0),
                static_cast<float>(sum[1] / weight / 255.0),
                static_cast<float>(sum[2] / weight / 255.0), 1.0f};
    }
    return base * tint;
}

std::string Hex(Color32 c) {
    // Room for '#', six digits and the closing zero, exactly 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

class LevelContrast {
  public:
    // Collects everything Run needs. When the second child is not an object named "Gameplay",
    // nodes_ stays empty and Run reports nothing.
    LevelContrast(const json& doc, std::string file, std::vector<ContentProblem>& out)
        : file_(std::move(file)), out_(out) {
        auto kids = doc.find("children");
        if (kids == doc.end() || !kids->is_array() || kids->size() < 2) return;
        if (!(*kids)[1].is_object() || (*kids)[1].value("name", "") != "Gameplay") return;
        const std::string rootPath = doc.value("name", "");
        // The playing field (stored inactive, shown in play) and what follows it, such as the
        // backdrop; the start screen is a picture, not the puzzle.
        for (std::size_t i = 1; i < kids->size(); ++i) {
            Add((*kids)[i], "/children/" + std::to_string(i), rootPath, Affine2::Identity(), -1,
                i == 1);
        }
        // The field root is the first node added: the loop starts with it, it is known to be an
        // object, and forceActive keeps it from being skipped. Its index is therefore 0.
        field_ = 0;
    }

    // Needs two passes over the nodes, because a component may call a detector that comes later in
    // the document; all detector ids must be known before any piece is chosen.
    void Run() {
        if (nodes_.empty()) return;
        std::set<int> pieces;
        std::set<std::string> refs;
        std::set<std::string> detectorIds;
        std::vector<Box> goals;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const json& j = *nodes_[i].j;
            if (j.value("tag", "") == "Detector") {
                if (auto id = j.find("id"); id != j.end() && id->is_string()) {
                    detectorIds.insert(id->get<std::string>());
                }
                Box area;
                // A detector without a trigger box adds no goal area, but its id still marks the
                // objects that call it.
                if (TriggerArea(static_cast<int>(i), area)) goals.push_back(area);
            }
        }
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const json& j = *nodes_[i].j;
            std::set<std::string> named;
            if (auto comps = j.find("components"); comps != j.end()) RefsIn(*comps, named);
            const bool callsDetector = std::any_of(
                named.begin(), named.end(), [&](auto& id) { return detectorIds.count(id) != 0; });
            // A body on a hinge (a seesaw, a swinging beam) is a moving part the puzzle turns on.
            if (HasAnyType(j, kDragTypes) || HasType(j, "HingeJoint2D") || callsDetector) {
                pieces.insert(static_cast<int>(i));
                // Only the references of pieces found in this loop are kept. Objects added through
                // them below do not pass on their own, so the search goes one step and no further.
                refs.insert(named.begin(), named.end());
            }
        }
        for (const std::string& id : refs) {
            auto it = ids_.find(id);
            // Ids of objects that were skipped as inactive are not in ids_ and drop out here.
            // Detectors are kept out too, since being called does not make one a piece.
            if (it != ids_.end() && detectorIds.count(id) == 0) pieces.insert(it->second);
        }
        std::set<int> fixed;  // single sprites that matter: around goals and under anchors
        for (const Box& goal : goals) {
            for (std::size_t s = 0; s < drawn_.size(); ++s) {
                if (InField(drawn_[s].node) && drawn_[s].box.Overlaps(goal, kGoalMargin) &&
                    !InAny(drawn_[s].node, pieces)) {
                    fixed.insert(static_cast<int>(s));
                }
            }
        }
        for (int piece : pieces) AnchorSprites(piece, fixed);

        // Pieces go before the fixed sprites. Check takes each sprite once, so one found both ways
        // is judged with its piece's whole subtree left out of the background.
        for (int piece : pieces) {
            std::vector<int> own = SpritesOf(piece);
            // Only direct children are asked, and only when the piece draws nothing itself.
            if (own.empty()) {
                for (int child : nodes_[piece].children) {
                    std::vector<int> more = SpritesOf(child);
                    own.insert(own.end(), more.begin(), more.end());
                }
            }
            for (int s : own) Check(s, piece);
        }
        // A fixed sprite belongs to no piece, so its own node stands in for one.
        for (int s : fixed) Check(s, drawn_[s].node);
    }

  private:
    // Adds a node and then its children, depth first. A parent's sprites thus enter drawn_ before
    // its children's, which gives the last part of the draw order.
    void Add(const json& node, const std::string& pointer, const std::string& parentPath,
             const Affine2& parentWorld, int parent, bool forceActive) {
        if (!node.is_object()) return;
        // Returning here leaves out the whole subtree, as an inactive parent hides its children.
        if (!forceActive && node.value("active", true) == false) return;
        const int index = static_cast<int>(nodes_.size());
        Node n;
        n.j = &node;
        n.pointer = pointer;
        n.path = (parentPath.empty() ? "" : parentPath + "/") + node.value("name", "");
        n.world = parentWorld * LocalAffine(node);
        n.parent = parent;
        nodes_.push_back(n);
        if (parent >= 0) nodes_[parent].children.push_back(index);
        if (auto id = node.find("id"); id != node.end() && id->is_string()) {
            // If an id occurs twice, the later object wins.
            ids_[id->get<std::string>()] = index;
        }
        if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
            for (std::size_t c = 0; c < comps->size(); ++c) {
                const json& r = (*comps)[c];
                if (!r.is_object() || r.value("type", "") != "SpriteRenderer") continue;
                if (r.value("enabled", true) == false) continue;
                AddSprite(index, r, pointer + "/components/" + std::to_string(c));
            }
        }
        if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
            // Copies, not references: the recursive calls push into nodes_, which may move its
            // elements while `world` and `path` are still needed.
            const Affine2 world = nodes_[index].world;
            const std::string path = nodes_[index].path;
            for (std::size_t i = 0; i < kids->size(); ++i) {
                Add((*kids)[i], pointer + "/children/" + std::to_string(i), path, world, index,
                    false);
            }
        }
    }

    void AddSprite(int node, const json& r, const std::string& pointer) {
        const Color mean = MeanColour(r, file_);
        // An invisible sprite is neither checked nor used as a background.
        if (mean.a <= 0.0f) return;
        const std::string mode = r.value("drawMode", "Simple");
        // In Simple mode the sprite is a unit square sized by the transform alone; the other modes
        // take their own "size" before the transform.
        const Vector2 size = mode == "Simple" ? Vector2{1, 1} : Pair(r, "size", {1, 1});
        const Affine2& m = nodes_[node].world;
        Drawn d;
        d.node = node;
        d.pointer = pointer;
        d.centre = m.Apply({0, 0});
        // Starts inside out so that the first corner sets all four sides.
        d.box = {1e9f, 1e9f, -1e9f, -1e9f};
        // All four corners are needed once the object is turned: a unit square at scale 2 and 45
        // degrees reaches from about -1.41 to 1.41 on both axes.
        for (float sx : {-0.5f, 0.5f}) {
            for (float sy : {-0.5f, 0.5f}) {
                const Vector2 p = m.Apply({sx * size.x, sy * size.y});
                d.box.x0 = std::min(d.box.x0, p.x);
                d.box.y0 = std::min(d.box.y0, p.y);
                d.box.x1 = std::max(d.box.x1, p.x);
                d.box.y1 = std::max(d.box.y1, p.y);
            }
        }
        const std::string layer = r.value("sortingLayerName", "Default");
        d.order = {SortingLayer::GetLayerValueFromName(layer), r.value("sortingOrder", 0),
                   static_cast<int>(drawn_.size())};
        d.mean = mean;
        drawn_.push_back(d);
    }

    // Gives the world area of the node's first trigger box and returns false, with `out`
    // untouched, when it has none.
    bool TriggerArea(int node, Box& out) const {
        const json& j = *nodes_[node].j;
        for (const json& c : j.value("components", json::array())) {
            if (!c.is_object() || c.value("type", "") != "BoxCollider2D" ||
                !c.value("isTrigger", false)) {
                continue;
            }
            const Vector2 size = Pair(c, "size", {1, 1});
            const Vector2 offset = Pair(c, "offset", {0, 0});
            const Vector2 a = nodes_[node].world.Apply(offset - size * 0.5f);
            const Vector2 b = nodes_[node].world.Apply(offset + size * 0.5f);
            // A negative scale can swap the corners, so they are sorted again.
            out = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            return true;
        }
        return false;
    }

    /// The sprite each joint of `piece` hangs from when it is joined to the world.
    void AnchorSprites(int piece, std::set<int>& fixed) const {
        const json& j = *nodes_[piece].j;
        for (const json& c : j.value("components", json::array())) {
            if (!c.is_object()) continue;
            const std::string type = c.value("type", "");
            if (std::none_of(std::begin(kJointTypes), std::end(kJointTypes),
                             [&](const char* t) { return type == t; }) ||
                c.contains("connectedBody")) {
                continue;
            }
            Vector2 anchor = nodes_[piece].world.Apply(Pair(c, "anchor", {0, 0}));
            // A connected anchor given by hand is already in world space here, so it replaces the
            // transformed one without passing through the node's matrix.
            if (!c.value("autoConfigureConnectedAnchor", true) && c.contains("connectedAnchor")) {
                anchor = Pair(c, "connectedAnchor", anchor);
            }
            int best = -1;
            for (std::size_t s = 0; s < drawn_.size(); ++s) {
                const Drawn& d = drawn_[s];
                if (!InField(d.node) || InPiece(d.node, piece) ||
                    !d.box.Contains(anchor, kAnchorMargin)) {
                    continue;
                }
                // The smallest sprite there is the post or hook, not the backdrop.
                if (best < 0 || Area(d.box) < Area(drawn_[best].box)) best = static_cast<int>(s);
            }
            if (best >= 0) fixed.insert(best);
        }
    }

    static float Area(const Box& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

    std::vector<int> SpritesOf(int node) const {
        std::vector<int> out;
        for (std::size_t s = 0; s < drawn_.size(); ++s) {
            if (drawn_[s].node == node) out.push_back(static_cast<int>(s));
        }
        return out;
    }

    // Climbs from `node` towards the root, so a node counts as part of itself and of every
    // ancestor.
    bool InPiece(int node, int piece) const {
        for (int n = node; n >= 0; n = nodes_[n].parent) {
            if (n == piece) return true;
        }
        return false;
    }
    bool InAny(int node, const std::set<int>& pieces) const {
        return std::any_of(pieces.begin(), pieces.end(), [&](int p) { return InPiece(node, p); });
    }
    bool InField(int node) const { return InPiece(node, field_); }

    // Compares sprite `s` with its background. `piece` names the subtree whose sprites cannot
    // serve as that background.
    void Check(int s, int piece) {
        const Drawn& d = drawn_[s];
        if (!checked_.insert(s).second) return;
        int behind = -1;
        for (std::size_t t = 0; t < drawn_.size(); ++t) {
            const Drawn& o = drawn_[t];
            if (o.order >= d.order || InPiece(o.node, piece) || !o.box.Covers(d.box)) continue;
            if (behind < 0 || o.order > drawn_[behind].order) behind = static_cast<int>(t);
        }
        // With nothing covering the whole box there is no single background to compare with, so no
        // problem is added.
        if (behind < 0) return;
        const Color back = drawn_[behind].mean;
        // A see-through piece is judged by the blend the player sees: white at alpha 0.5 over
        // black counts as mid grey. The background's own alpha is ignored.
        const Color shown = Color::Lerp(back, d.mean, d.mean.a);
        const Color32 front32 = Color{shown.r, shown.g, shown.b, 1.0f}.to32();
        const Color32 back32 = Color{back.r, back.g, back.b, 1.0f}.to32();
        const double ratio = ContrastRatio(front32, back32);
        if (ratio >= kMinimumPieceContrast) return;
        char text[64];
        std::snprintf(text, sizeof text, "%.2f : 1", ratio);
        out_.push_back({file_, nodes_[d.node].path, d.pointer,
                        "a puzzle piece of mean colour " + Hex(front32) + " stands out only " +
                            text + " from " + Hex(back32) + " behind it (" +
                            nodes_[drawn_[behind].node].path + "); it needs at least 3 : 1"});
    }

    std::string file_;
    std::vector<ContentProblem>& out_;
    std::vector<Node> nodes_;
    std::vector<Drawn> drawn_;
    std::map<std::string, int> ids_;
    std::set<int> checked_;
    int field_ = 0;
};

// Turns an sRGB byte into linear light: a straight line near black, a power curve above it. 10
// gives about 0.003 and 128 about 0.216.
double Channel(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Color32 colour) {
    return 0.2126 * Channel(colour.r) + 0.7152 * Channel(colour.g) + 0.0722 * Channel(colour.b);
}

// The order of the arguments does not matter. The 0.05 keeps black from dividing by zero: white on
// black is 1.05 / 0.05 = 21, white on grey 128 about 1.05 / 0.266 = 3.9.
double ContrastRatio(Color32 a, Color32 b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void CheckPieceContrast(const json& doc, const std::string& file,
                        std::vector<ContentProblem>& out) {
    if (!doc.is_object()) return;
    LevelContrast check(doc, file, out);
    check.Run();
}

}  // namespace tug
