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

    // "scenes/Main_Menu.json: /Canvas/Play: Button.onClick: <message>"
    std::string text() const;
};

using ContentErrors = std::vector<ContentError>;

// All messages joined by newlines.
std::string join_errors(const ContentErrors& errors);

}  // namespace zd
