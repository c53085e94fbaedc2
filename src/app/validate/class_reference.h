#pragma once
// The reference of every registered class, as Markdown: what content authors
// read to learn the names a scene file may use. docs/classes.md is this text;
// a test regenerates it and compares, so the page can't drift from the code.
#include <string>

namespace zd::app {

// Every class in the global registry (register_all_classes() first), by name:
// its bases, fields with their kinds and defaults, operations and sequences.
std::string class_reference();

}  // namespace zd::app
