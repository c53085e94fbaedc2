#pragma once
// A generated picture: a shape or pattern in colours, rasterised to
// width x height RGBA on first use. UI images, icons and textures are all
// sprites, so the game ships no picture files.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace zd {

enum class SpriteShape { Solid, RoundedRect, Circle, Icon, Gradient, Stripes };
enum class SpriteIcon { None, Lock, Sound, SoundOff, Pause, Play, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Check, Cross, Star, Gear, Picture, Camera };

bool sprite_shape_from_name(const std::string& name, SpriteShape& out);
bool sprite_icon_from_name(const std::string& name, SpriteIcon& out);
// Every icon's name, joined by ", ", for error messages.
std::string sprite_icon_names();

struct SpriteAsset : Asset {
    static constexpr const char* kKind = "sprite";

    int width = 64;
    int height = 64;
    SpriteShape shape = SpriteShape::Solid;
    SpriteIcon icon = SpriteIcon::None;
    Colour colour;                 // the fill, the icon, a gradient's start, the first stripe
    Colour colour2{0, 0, 0, 1};    // a gradient's end, the second stripe
    Colour background{0, 0, 0, 0}; // around a shape or icon
    float radius = 0.25f;          // rounded corners, as a fraction of the shorter side
    bool disc = false;             // an icon's background only fills a circle (a round button)
    bool vertical = false;         // gradient top to bottom instead of left to right
    float stripe_width = 8;        // pixels
    float stripe_angle = 45;       // degrees

    // A sprite of a picture already decoded (a selfie): width * height RGBA.
    static std::shared_ptr<SpriteAsset> from_pixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Unique for the life of the program, so a renderer's cache never takes a
    // new sprite at a freed one's address for the old one.
    const std::uint64_t serial = next_serial();

    // The colour at u, v in 0..1 (v down), without antialiasing.
    Colour sample(float u, float v) const;
    // width * height * 4 bytes, rows top to bottom; made on first call.
    const std::vector<std::uint8_t>& pixels() const;

private:
    static std::uint64_t next_serial() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
    mutable std::vector<std::uint8_t> pixels_;
};

}  // namespace zd
