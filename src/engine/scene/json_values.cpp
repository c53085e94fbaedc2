/*
 * Converts single JSON values into the engine's own types, checking type and range first. On
 * failure each reader leaves its target as it was and gives a message without a location, which
 * the caller adds. Vectors are built on read_float, while rotations, colours and scales build on
 * read_vec and accept more than one notation. read_plain sits on top: it picks the reader by a
 * field's kind and stores the result through an untyped pointer.
 */
#include "engine/scene/json_values.h"

#include <cmath>
#include <limits>

namespace zd {

namespace {

std::string got(const nlohmann::json& j) { return std::string(", got ") + j.type_name(); }

// The value of a hex digit, or -1 for any other character, so callers need only test the sign.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool read_float(const nlohmann::json& j, float& out, std::string& error) {
    if (!j.is_number()) {
        error = "expects a number" + got(j);
        return false;
    }
    double d = j.get<double>();
    // Tested as a double, before narrowing: 1e39 is a fine double but doesn't fit a float. Digits
    // beyond a float's precision are rounded without an error.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        error = "number out of range";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool read_int(const nlohmann::json& j, std::int32_t& out, std::string& error) {
    if (j.is_number_integer()) {
        // Unsigned values need their own branch, since is_number_integer is true for them too.
        // Read as a signed 64-bit number, 18446744073709551615 would turn into -1 and pass the
        // range test below.
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                error = "integer out of the 32-bit range";
                return false;
            }
            out = static_cast<std::int32_t>(u);
            return true;
        }
        auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
            error = "integer out of the 32-bit range";
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Whole floats count as integers: 2.0 and 1e3 are accepted, 2.5 is not. The bound keeps
        // the cast within the 32-bit range, outside which its result is undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2147483648.0) {
            out = static_cast<std::int32_t>(d);
            return true;
        }
        error = "expects an integer, got " + j.dump();
        return false;
    }
    error = "expects an integer" + got(j);
    return false;
}

// n may be at most 4, the size of tmp, and out needs room for n floats. The length must match
// exactly; a longer array isn't cut short.
bool read_vec(const nlohmann::json& j, float* out, int n, std::string& error) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(n)) {
        error = "expects an array of " + std::to_string(n) + " numbers" + (j.is_array() ? ", got " + std::to_string(j.size()) : got(j));
        return false;
    }
    // Elements are gathered here first, so a bad third element doesn't leave out with two new
    // values and one old.
    float tmp[4];
    for (int i = 0; i < n; ++i)
        if (!read_float(j[static_cast<std::size_t>(i)], tmp[i], error)) return false;
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

bool read_rotation(const nlohmann::json& j, quat& out, std::string& error) {
    if (j.is_array() && j.size() == 4) {
        float q[4];
        if (!read_vec(j, q, 4, error)) return false;
        // The file puts w last, while the constructor takes it first: [0, 0, 0, 1] becomes quat(1,
        // 0, 0, 0), no rotation.
        quat r(q[3], q[0], q[1], q[2]);
        // normalize divides by the length, so a quaternion of almost no length has no usable
        // direction. Other lengths are fine: [0, 0, 0, 2] ends up the same as [0, 0, 0, 1].
        if (glm::length(r) < 1e-6f) {
            error = "a rotation quaternion cannot be zero";
            return false;
        }
        out = glm::normalize(r);
        return true;
    }
    vec3 e;
    if (!read_vec(j, &e.x, 3, error)) {
        // Replaces read_vec's message, which would speak only of three numbers and hide that four
        // are accepted too.
        error = "expects euler degrees [x, y, z] or a quaternion [x, y, z, w]" + (j.is_array() ? std::string() : got(j));
        return false;
    }
    out = euler_degrees(e);
    return true;
}

bool read_colour(const nlohmann::json& j, Colour& out, std::string& error) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // A '#' with three or four pairs of digits. Text with the right length but a bad digit
        // falls through to the same error as a wrong length.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // i steps over pairs of digits and k over channels. "#ff8000" gives 255/255 = 1,
            // 128/255 = about 0.5 and 0, and alpha keeps its 1.
            for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
                if (hi < 0 || lo < 0) ok = false;
                else c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {c[0], c[1], c[2], c[3]};
                return true;
            }
        }
        error = "expects a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"";
        return false;
    }
    // Components are taken as they are, without scaling or clamping, so [2, 0, 0] keeps its 2.
    // With three of them alpha is 1.
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        if (!read_vec(j, c, static_cast<int>(j.size()), error)) return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    error = "expects a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"" + got(j);
    return false;
}

bool read_scale(const nlohmann::json& j, vec3& out, std::string& error) {
    if (j.is_number()) {
        float s;
        if (!read_float(j, s, error)) return false;
        // One number scales all axes alike: 2 becomes (2, 2, 2).
        out = vec3(s);
        return true;
    }
    return read_vec(j, &out.x, 3, error);
}

// Must agree with the switch in read_plain: a kind let through here without a case there ends in
// its default error.
bool is_plain_kind(FieldKind k) {
    return k != FieldKind::ObjectRef && k != FieldKind::ComponentRef && k != FieldKind::Asset &&
           k != FieldKind::Binding;
}

// With a null dst the value is only checked. Otherwise dst must point at an object of the type
// that f.kind stands for, since the casts can't verify it.
bool read_plain(const FieldInfo& f, const nlohmann::json& j, void* dst, std::string& error) {
    switch (f.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) {
                error = "expects true or false" + got(j);
                return false;
            }
            if (dst) *static_cast<bool*>(dst) = j.get<bool>();
            return true;
        case FieldKind::Int: {
            std::int32_t v;
            if (!read_int(j, v, error)) return false;
            if (dst) *static_cast<std::int32_t*>(dst) = v;
            return true;
        }
        case FieldKind::Float: {
            float v;
            if (!read_float(j, v, error)) return false;
            if (dst) *static_cast<float*>(dst) = v;
            return true;
        }
        case FieldKind::String:
            if (!j.is_string()) {
                error = "expects a string" + got(j);
                return false;
            }
            if (dst) *static_cast<std::string*>(dst) = j.get<std::string>();
            return true;
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Vec4: {
            int n = f.kind == FieldKind::Vec2 ? 2 : f.kind == FieldKind::Vec3 ? 3 : 4;
            float v[4];
            if (!read_vec(j, v, n, error)) return false;
            // The vector field is written as n floats in a row, so its components must be
            // contiguous.
            if (dst)
                for (int i = 0; i < n; ++i) static_cast<float*>(dst)[i] = v[i];
            return true;
        }
        case FieldKind::Quat: {
            quat q;
            if (!read_rotation(j, q, error)) return false;
            if (dst) *static_cast<quat*>(dst) = q;
            return true;
        }
        case FieldKind::Colour: {
            Colour c;
            if (!read_colour(j, c, error)) return false;
            if (dst) *static_cast<Colour*>(dst) = c;
            return true;
        }
        case FieldKind::Enum: {
            if (!j.is_string()) {
                error = "expects one of the names of the enum" + got(j);
                return false;
            }
            const std::string& s = j.get_ref<const std::string&>();
            // What gets stored is the name's position, so enum_names must follow the enumerators'
            // values from 0 up: with names {"Left", "Right"}, "Right" stores 1. Names must match
            // exactly, including case.
            for (std::size_t i = 0; i < f.enum_names.size(); ++i)
                if (f.enum_names[i] == s) {
                    // Registered enums have int's size (checked where they are registered).
                    if (dst) *static_cast<int*>(dst) = static_cast<int>(i);
                    return true;
                }
            std::string names;
            for (auto& n : f.enum_names) names += (names.empty() ? "" : ", ") + n;
            error = "'" + s + "' is not one of: " + names;
            return false;
        }
        default:
            error = std::string("not a plain field kind: ") + field_kind_name(f.kind);
            return false;
    }
}

}  // namespace zd
