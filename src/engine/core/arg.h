#pragma once
// The optional argument of a named operation or message.
#include <string>
#include <variant>

namespace zd {

class Object;

using Arg = std::variant<std::monostate, bool, int, float, std::string, Object*>;

inline bool arg_empty(const Arg& a) { return std::holds_alternative<std::monostate>(a); }

}  // namespace zd
