/*
 * Keeps expansions by class name in a function-local static map, built on first use, so a
 * registration during static initialisation would find it ready.
 */
#include "engine/scene/expansion.h"

#include <map>

namespace zd {

namespace {
std::map<std::string, Expansion, std::less<>>& expansions() {
    static std::map<std::string, Expansion, std::less<>> all;
    return all;
}
}  // namespace

void set_expansion(std::string_view cls, Expansion fn) {
    expansions()[std::string(cls)] = std::move(fn);
}

const Expansion* find_expansion(std::string_view cls) {
    auto it = expansions().find(cls);
    return it == expansions().end() ? nullptr : &it->second;
}

}  // namespace zd
