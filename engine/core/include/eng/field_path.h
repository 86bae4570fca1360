#pragma once
// Field paths: "Type.field", "Type[k].field[i]", "Type.field.inner[j]"... name a component by its type
// (the k-th live one in hierarchy order, the first when no [k] is given) and the reference fields its
// reflect() lists, followed one after another. Scripts press buttons by them; so do the key shortcuts.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Component;
class Engine;

struct PathStep {
    std::string name;
    int index = -1;  // -1: no [i]
};

// Parses a path of a type and at least one field; false when it is malformed (a name that is not an
// identifier, an index that is not a whole number >= 0, a missing ']').
bool parseFieldPath(std::string_view text, std::vector<PathStep>& out);

// The component a parsed path names, or null with the reason in *why.
Component* resolveFieldPath(Engine& engine, const std::vector<PathStep>& path, std::string* why);

// Follows reference fields from a component: a list field needs an index, a single one takes none.
// Null with the reason in *why when a field is missing, out of range, empty or destroyed.
Component* followFields(Component& from, std::span<const PathStep> fields, std::string* why);

// A path of one field naming target, as a script would write it: "Type.field", "Type.field[i]",
// "Type[k].field..." (the first live component in hierarchy order holding it wins); empty when no
// live component's field holds it.
std::string fieldPathTo(Engine& engine, const Component& target);

}  // namespace eng
