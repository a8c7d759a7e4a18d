#pragma once
// The component reference (docs/components.md), generated from the type registry by
// `tug validate --reference`: every component content may name, each field with its type, its
// default and one line of meaning. The groups and meanings live beside the generator
// (reference_descriptions.cpp); a usable type in no group, or a field without a meaning, is an
// error, so a new component or field is documented when it is added.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tug {

class TypeInfo;

/// One group of the reference: a heading and the component types under it, in order.
struct ReferenceGroup {
    std::string heading;
    std::vector<std::string> types;
};

/// The groups of the reference, in order.
const std::vector<ReferenceGroup>& ReferenceGroups();

/// One line of meaning per type ("DraggableObject") and per field ("DraggableObject.maxForce").
/// A field may be described on a base type ("Collider2D.isTrigger").
const std::map<std::string, std::string>& ReferenceDescriptions();
/// The tables it joins: what levels use (mechanics, physics, drawing, sound), the interface
/// widgets and other drawing types, and the screens, popups and services.
const std::map<std::string, std::string>& LevelDescriptions();
const std::map<std::string, std::string>& WidgetDescriptions();
const std::map<std::string, std::string>& AppDescriptions();

/// How the page names a value type the registry only knows by its C++ name (a particle module):
/// the words for its type, and its default in its data form, read from a default-made value.
struct ReadableType {
    std::string name;
    std::function<nlohmann::json()> defaults;
};

/// Readable names by the C++ name the registry gives ("ParticleSystem::MainModule").
const std::map<std::string, ReadableType>& ReferenceTypeNames();

/// True for the types a scene, popup, resource or template may name: registered (not implicit),
/// not abstract, and not the transforms (set with a node's "transform" and "rect" keys).
bool ContentMayName(const TypeInfo& type);

struct ReferenceResult {
    std::string markdown;
    std::vector<std::string> problems;  ///< types or fields the generator could not document
};

/// The reference as Markdown, over `groups`. Every type content may name must be in exactly one
/// group. The type registry must hold every type (RegisterAllTypes).
ReferenceResult GenerateReference(const std::vector<ReferenceGroup>& groups);
ReferenceResult GenerateReference();

}  // namespace tug
