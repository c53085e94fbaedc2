/*
 * Vets a link before it is opened, returning the reason from the first check that fails, or an
 * empty string when all pass.
 */
#include "engine/system/links.h"

#include <fmt/format.h>

#include <cctype>

namespace zd {
namespace {

constexpr std::size_t kMaxLinkLength = 8192;
constexpr std::string_view kSchemes[] = {"http", "https", "market", "amzn"};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string link_refusal(std::string_view url) {
    if (url.empty()) return "the link is empty";
    if (url.size() > kMaxLinkLength) return "the link is too long";
    // Bytes from 0x80 up pass. A NUL is refused here, since spawn_process hands the link on
    // through c_str(), which would end at it.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "the link contains control characters";
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return "the link has no scheme";
    std::string scheme = lower(url.substr(0, colon));
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return "the link has no scheme";
    bool known = false;
    for (std::string_view s : kSchemes) known = known || scheme == s;
    if (!known) return fmt::format("the scheme \"{}\" is not opened", scheme);
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/')
        return "the link names no host or store page";
    return {};
}

}  // namespace zd
