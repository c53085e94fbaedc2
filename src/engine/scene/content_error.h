#pragma once
// One problem found in the content: where it is and what is wrong. Every
// loader and the validator report through this, so messages look the same.
#include <string>
#include <vector>

namespace zd {

struct ContentError {
    std::string file;       // relative to the content folder, e.g. "scenes/Main_Menu.json"
    std::string object;     // object path, e.g. "/Canvas/Play"
    std::string component;  // class name
    std::string field;      // scene name of the field
    std::string message;
    int line = 0;    // where in the file, when known (1-based; 0: not known)
    int column = 0;

    // "scenes/Main_Menu.json:12:7: /Canvas/Play: Button.onClick: <message>"
    std::string text() const;
};

using ContentErrors = std::vector<ContentError>;

// One error per fault: the same message about the same place in a file (a
// mistake in a prefab, met once per instance) is kept at its first object
// only, saying how many more objects it was met in. Errors without a line
// are the same fault only when their whole text is.
ContentErrors one_per_fault(const ContentErrors& errors);

// All messages joined by newlines.
std::string join_errors(const ContentErrors& errors);

}  // namespace zd
