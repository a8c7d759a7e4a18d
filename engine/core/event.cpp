/*
 * Runs an event's two kinds of callbacks: persistent calls, stored as a target plus component and
 * method names, and listeners, stored as functions under an id. Persistent calls come from a
 * document or from AddPersistentCall, and RunCall looks their names up again on each Invoke.
 * Reading checks names and arguments at once but leaves the target to the LoadContext, which fills
 * it in when references are resolved. Cloning carries over persistent calls only.
 */
#include "engine/core/event.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace tug {

namespace {
void WarnOnce(const std::string& text) {
    // With no current World, the text goes straight to the log on each call.
    if (World* w = World::CurrentOrNull()) {
        w->Misuse(text);
    } else {
        Log::Warning(text);
    }
}

void RunCall(const PersistentCall& call) {
    GameObject* target = call.target.get();
    if (target == nullptr) return;  // the target died: skip quietly
    // "GameObject" is not looked up as a component; it stands for the target itself, and SetActive
    // is its one method.
    if (call.component == "GameObject") {
        if (call.method == "SetActive") {
            // An argument that is not a bool counts as false, so such a call deactivates the
            // target.
            target->SetActive(std::holds_alternative<bool>(call.arg) && std::get<bool>(call.arg));
        } else {
            WarnOnce("Event: GameObject has no method '" + call.method + "' (only SetActive)");
        }
        return;
    }
    // Looked up on each call, so a component removed since loading leads to a warning instead of a
    // stale pointer.
    Component* component = target->GetComponent(call.component);
    if (component == nullptr) {
        WarnOnce("Event: '" + target->name() + "' has no " + call.component + " for '" +
                 call.method + "'");
        return;
    }
    const MethodInfo* method = component->type()->FindMethod(call.method);
    if (method == nullptr) {
        WarnOnce("Event: " + call.component + " has no method '" + call.method + "'");
        return;
    }
    method->call(*component, call.arg);
}
}  // namespace

int Event::AddListener(std::function<void()> listener) {
    // Ids only count up, so removing a listener does not free its id for a later one.
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Event::RemoveListener(int id) {
    // An unknown or already removed id matches nothing and changes nothing.
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Event::RemoveAllListeners() {
    // Persistent calls stay in place.
    listeners_.clear();
}

void Event::AddPersistentCall(GameObject* target, std::string component, std::string method,
                              MethodArg arg) {
    // Names and argument are stored unchecked, unlike those read from a document; a wrong name
    // shows up as a warning from RunCall.
    persistent_.push_back({target, std::move(component), std::move(method), std::move(arg)});
}

void Event::Invoke() {
    // Work on copies: a call may change this event or destroy the component that owns it.
    if (!persistent_.empty()) {
        const auto calls = persistent_;
        for (const auto& call : calls) RunCall(call);
    }
    if (!listeners_.empty()) {
        // Because of the copy, a listener removed by an earlier one still runs this time, and one
        // added during the loop waits for the next Invoke.
        const auto listeners = listeners_;
        for (const auto& [id, fn] : listeners) {
            // Calling an empty std::function would throw, so empty ones are skipped.
            if (fn) fn();
        }
    }
}

void FieldCodec<Event>::Read(const nlohmann::json& j, Event& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("wrong type: expected an array of calls" + detail::Got(j));
    // The document's list replaces earlier persistent calls instead of adding to them.
    out.persistent_.clear();
    out.persistent_.resize(j.size());  // sized first: deferred targets keep element addresses
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope at(ctx, i);
        const auto& c = j[i];
        if (!c.is_object()) {
            ctx.Fail("wrong type: expected a call {\"ref\", \"component\", \"method\"}" +
                     detail::Got(c));
        }
        // Unknown keys are rejected here because DeferReference is called with strict off and
        // would let them pass.
        for (auto it = c.begin(); it != c.end(); ++it) {
            const auto& k = it.key();
            if (k != "ref" && k != "path" && k != "component" && k != "method" && k != "arg") {
                LoadContext::Scope key(ctx, k);
                ctx.Fail("unknown key '" + k +
                         "' in a call; expected ref or path, component, "
                         "method, arg");
            }
        }
        PersistentCall& call = out.persistent_[i];
        auto text = [&](const char* key) {
            LoadContext::Scope s(ctx, key);
            auto it = c.find(key);
            if (it == c.end()) ctx.Fail(std::string("missing '") + key + "'");
            if (!it->is_string()) ctx.Fail("wrong type: expected a string" + detail::Got(*it));
            return it->get<std::string>();
        };
        call.component = text("component");
        call.method = text("method");
        // Holds the argument kind the method takes, against which "arg" is checked below: required
        // for a method that takes one, refused for one that does not.
        MethodInfo::Arg wanted = MethodInfo::Arg::None;
        if (call.component == "GameObject") {
            LoadContext::Scope s(ctx, "method");
            if (call.method != "SetActive") {
                ctx.Fail("unknown method '" + call.method + "' of GameObject (only SetActive)");
            }
            wanted = MethodInfo::Arg::Bool;
        } else {
            const TypeInfo* type = TypeRegistry::Find(call.component);
            if (type == nullptr) {
                LoadContext::Scope s(ctx, "component");
                ctx.Fail("unknown type '" + call.component + "'");
            }
            const MethodInfo* method = type->FindMethod(call.method);
            if (method == nullptr) {
                LoadContext::Scope s(ctx, "method");
                ctx.Fail("unknown method '" + call.method + "' of " + call.component);
            }
            wanted = method->arg;
        }
        if (auto a = c.find("arg"); a != c.end()) {
            LoadContext::Scope s(ctx, "arg");
            const auto& v = *a;
            switch (wanted) {
                case MethodInfo::Arg::None:
                    // Relies on Fail not returning; there is no break before the next case.
                    ctx.Fail("'" + call.method + "' takes no argument");
                case MethodInfo::Arg::Bool:
                    if (!v.is_boolean()) ctx.Fail("wrong type: expected a bool" + detail::Got(v));
                    call.arg = v.get<bool>();
                    break;
                case MethodInfo::Arg::Int: {
                    int value = 0;
                    FieldCodec<int>::Read(v, value, ctx);
                    call.arg = value;
                    break;
                }
                case MethodInfo::Arg::Float:
                    // Whole numbers are accepted too, so 3 is stored as 3.0f.
                    if (!v.is_number()) ctx.Fail("wrong type: expected a number" + detail::Got(v));
                    call.arg = v.get<float>();
                    break;
                case MethodInfo::Arg::String:
                    if (!v.is_string()) ctx.Fail("wrong type: expected a string" + detail::Got(v));
                    call.arg = v.get<std::string>();
                    break;
            }
        } else if (wanted != MethodInfo::Arg::None) {
            ctx.Fail("missing 'arg': '" + call.method + "' takes " + MethodInfo::ArgName(wanted));
        }
        if (c.find("ref") == c.end() && c.find("path") == c.end()) {
            ctx.Fail("missing 'ref' (or 'path'): the call needs a target object");
        }
        const std::string component = call.component;
        // Whether the target has the component can be checked only once the objects exist, so the
        // test runs inside the callback. The callback keeps a reference to this call, so the event
        // must stay alive and its list must not be resized or replaced before ResolveAll.
        ctx.DeferReference(
            c,
            [&call, component](GameObject* target) -> std::string {
                if (component != "GameObject" && target->GetComponent(component) == nullptr) {
                    return "dangling reference: object '" + target->name() + "' has no " +
                           component;
                }
                call.target = target;
                return {};
            },
            false);
    }
}

void FieldCodec<Event>::Clone(Event& out, const Event& source, const CloneContext& ctx) {
    out.persistent_ = source.persistent_;
    // The copied targets still point at the source's objects, so each is passed through the clone
    // context's mapping.
    for (auto& call : out.persistent_) call.target = ctx.MapAs<GameObject>(call.target.get());
}

}  // namespace tug
