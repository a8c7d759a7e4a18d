#pragma once
// The component reference (docs/components.md), generated from the type registry by
// `tug validate --reference`: every component a level or an icon may use, each field with its
// type, its default and one line of meaning. The meanings live beside the generator
// (reference_descriptions.cpp); a field without one is an error, so a new field is documented
// when it is added.
#include <map>
#include <string>
#include <vector>

namespace tug {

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

struct ReferenceResult {
    std::string markdown;
    std::vector<std::string> problems;  ///< types or fields the generator could not document
};

/// The reference as Markdown. The type registry must hold every type (RegisterAllTypes).
ReferenceResult GenerateReference();

}  // namespace tug
