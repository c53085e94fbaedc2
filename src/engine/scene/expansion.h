#pragma once
// Content a component class writes into its object when a scene is compiled
// (a trail's pieces from its waypoints, a fence's model and colliders from its
// length), so an author writes a few numbers and the game, the validator and
// the walking-mesh bake all see the objects as if written out by hand.
//
// The compiler gives the expansion a copy of the component holding the plain
// fields as written (references and assets are not filled) and applies the
// keys it returns (components, children) the way a prefab instance's keys
// are applied: a component of a class the object has updates it, children
// are added after its own. Children it adds are expanded in turn.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace zd {

// What refuses an expansion: a message, and the field it is about if one.
struct ExpansionError {
    std::string field;
    std::string message;
};

// Fills keys (a JSON object); an error refuses the expansion and is reported
// at the component, or at the field it names as the content wrote it.
using Expansion = std::function<void(const Component&, nlohmann::json& keys, ExpansionError& error)>;

// Registers cls's expansion (replacing an earlier one), before the first load.
void set_expansion(std::string_view cls, Expansion fn);
const Expansion* find_expansion(std::string_view cls);

template <class C>
void set_expansion(std::string_view cls,
                   void (*fn)(const C&, nlohmann::json& keys, ExpansionError& error)) {
    set_expansion(cls,
                  Expansion([fn](const Component& c, nlohmann::json& keys, ExpansionError& error) {
                      fn(static_cast<const C&>(c), keys, error);
                  }));
}

}  // namespace zd
