/*
 * Reads optional members of an asset's JSON object into typed variables. Each getter hands
 * with_key a small reader for its type; with_key finds the member, runs the reader and puts the
 * key's name in front of its message. The getters can't notice a member they weren't asked for, so
 * check_keys makes its own pass over the object to find those.
 */
#include "engine/scene/asset_json.h"

#include "engine/scene/json_values.h"

namespace zd {

namespace {

// Success without calling read means the key is absent, so the caller's default stands. A key
// holding null is present and goes to read like any other value. On a j that isn't an object, find
// gives end(), so each key looks absent; check_keys is what refuses such a j.
template <class F>
bool with_key(const nlohmann::json& j, const char* key, std::string& error, F&& read) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    std::string e;
    if (read(*it, e)) return true;
    error = std::string("\"") + key + "\": " + e;
    return false;
}

}  // namespace

bool check_keys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed, std::string& error) {
    if (!j.is_object()) {
        error = std::string("expects a JSON object, got ") + j.type_name();
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // A key such as "_note" passes unchecked, which leaves room for remarks in the file.
        if (!k.empty() && k[0] == '_') continue;
        bool known = false;
        for (auto a : allowed) known = known || a == k;
        if (!known) {
            error = "unknown key '" + k + "'";
            return false;
        }
    }
    return true;
}

bool get_float(const nlohmann::json& j, const char* key, float& out, std::string& error) {
    return with_key(j, key, error, [&](const nlohmann::json& v, std::string& e) { return read_float(v, out, e); });
}

bool get_int(const nlohmann::json& j, const char* key, int& out, std::string& error) {
    return with_key(j, key, error, [&](const nlohmann::json& v, std::string& e) {
        // read_int takes a std::int32_t, so the value goes through a local and reaches out only on
        // success.
        std::int32_t i;
        if (!read_int(v, i, e)) return false;
        out = i;
        return true;
    });
}

bool get_bool(const nlohmann::json& j, const char* key, bool& out, std::string& error) {
    return with_key(j, key, error, [&](const nlohmann::json& v, std::string& e) {
        if (!v.is_boolean()) {
            e = "expects true or false";
            return false;
        }
        out = v.get<bool>();
        return true;
    });
}

bool get_string(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    return with_key(j, key, error, [&](const nlohmann::json& v, std::string& e) {
        if (!v.is_string()) {
            e = "expects a string";
            return false;
        }
        out = v.get<std::string>();
        return true;
    });
}

bool get_vec3(const nlohmann::json& j, const char* key, vec3& out, std::string& error) {
    // read_vec writes three floats from &out.x on, so x, y and z must lie next to each other in
    // vec3.
    return with_key(j, key, error, [&](const nlohmann::json& v, std::string& e) { return read_vec(v, &out.x, 3, e); });
}

bool get_rotation(const nlohmann::json& j, const char* key, quat& out, std::string& error) {
    return with_key(j, key, error, [&](const nlohmann::json& v, std::string& e) { return read_rotation(v, out, e); });
}

bool get_scale(const nlohmann::json& j, const char* key, vec3& out, std::string& error) {
    return with_key(j, key, error, [&](const nlohmann::json& v, std::string& e) { return read_scale(v, out, e); });
}

bool get_colour(const nlohmann::json& j, const char* key, Colour& out, std::string& error) {
    return with_key(j, key, error, [&](const nlohmann::json& v, std::string& e) { return read_colour(v, out, e); });
}

}  // namespace zd
