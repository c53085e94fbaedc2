/*
 * Puts the ad network's state on a canvas of its own and sends button presses back to it.
 * build_ad_views makes the object tree once, keeps handles to the changing parts in a shared Views
 * record, and gives the network a callback that runs follow. Each run of follow reads the network
 * and brings the banners, the card and the consent form into line with it. The buttons only call
 * the network, so what they change appears at the next follow. The callback and the buttons hold
 * plain pointers to the world and the network, which must outlive them.
 */
#include "engine/adnet/ad_views.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace zd::adnet {

// A value outside the enumerators falls through to the empty string, never to null.
const char* format_title(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded";
        case AdFormat::RewardedInterstitial:
            return "Rewarded interstitial";
        case AdFormat::AppOpen:
            return "App open";
    }
    return "";
}

// Sizes come in dp and leave in pixels. A 320 x 50 banner at dpi 2 on a 1080 x 1920 screen becomes
// 640 x 100; at the bottom it lands at x = (1080 - 640) / 2 = 220, y = 1920 - 100 = 1820.
PixelRect banner_rect(const BannerView& b, int w, int h, float dpi) {
    // The height rule below divides by dpi, so zero or less is replaced by 1.
    dpi = dpi > 0 ? dpi : 1.0f;
    AdSize s = b.size();
    float bw = s.width * dpi, bh = s.height * dpi;
    if (s.full_width) {
        // The network picks a full-width banner's height by the screen's.
        float h_dp = h / dpi;
        // With h = 1920 and dpi 2 the screen is 960 dp high, so the banner is 90 dp, or 180
        // pixels. Both limits belong to the smaller size: exactly 400 dp still gives 32.
        bh = (h_dp <= 400 ? 32.0f : h_dp <= 720 ? 50.0f : 90.0f) * dpi;
        bw = float(w);
    }
    switch (b.position()) {
        case AdPosition::Top:
            return {(w - bw) / 2, 0, bw, bh};
        case AdPosition::Bottom:
            return {(w - bw) / 2, h - bh, bw, bh};
        case AdPosition::Custom:
            break;
    }
    // Custom coordinates are used as pixels; only the size has been multiplied by dpi.
    return {float(b.x()), float(b.y()), bw, bh};
}

namespace {

// Above the game's canvases and the rating dialog: a full-screen ad covers all.
constexpr int kSortOrder = 1100;

// What follow needs between frames. The widgets are held as handles and looked up on each use, so
// one that has gone is skipped. last_hint is the countdown last written: seconds left, -1 for "can
// close", -2 for nothing written yet.
struct Views {
    ObjectRef banners, card, close, consent;
    CompRef<Text> format, unit, hint;
    CompRef<Canvas> canvas;
    std::unordered_map<int, ObjectRef> banner_objects;
    int last_hint = -2;
};

Object* make_banner(World& world, Object& parent, const BannerView& b) {
    Object* o = world.create_object("Banner" + std::to_string(b.id()), &parent);
    auto* r = o->add_component<UiRect>();
    // With both anchors and the pivot on one corner, follow can write a position and a size
    // directly, with no share of the parent's size mixed in.
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    o->add_component<UiImage>()->sprite =
        rounded_sprite("adnet/banner", {1.0f, 0.93f, 0.55f, 1}, 0.15f, {320, 50});
    Object* text = world.create_object("Label", o);
    text->add_component<UiRect>()->stretch();
    // The label is picked by height alone and only when the object is made; follow later changes
    // the rect but not the text.
    const bool medium = b.size().height >= 250;
    add_label(*text, medium ? "Test ad 300 x 250" : "Test banner", medium ? 30 : 22,
              {0.35f, 0.25f, 0.1f, 1});
    return o;
}

// Safe to repeat with unchanged state: the position and size are recomputed from scratch, and the
// card, close button and consent form are switched only when their state differs.
void follow(World& world, AdNetwork& net, Views& v) {
    ScreenSize sz = screen_size(world);
    const Screen* screen = world.service<Screen>();
    float dpi = screen ? screen->dpi_scale : 1.0f;
    Canvas* canvas = v.canvas.try_get();
    // Canvas units and pixels differ by this factor. At scale 1.5 a strip 960 pixels wide gets a
    // sizeDelta of 640.
    float scale = canvas ? canvas->scale_factor(sz.w, sz.h) : 1.0f;

    if (Object* parent = v.banners.try_get()) {
        for (const BannerHandle& b : net.banners()) {
            // An id seen for the first time gets an empty handle here, which leads to make_banner
            // below.
            ObjectRef& ref = v.banner_objects[b->id()];
            if (b->destroyed()) {
                if (Object* o = ref.try_get()) world.destroy(o);
                // Skipping the rest matters: the handle is now empty, and the code below would
                // build the banner again.
                continue;
            }
            Object* o = ref.try_get();
            if (!o) ref = o = make_banner(world, *parent, *b);
            o->set_active(b->visible());
            // Worked out every time, so a resized window or a new dpi moves the banners too.
            PixelRect px = banner_rect(*b, sz.w, sz.h, dpi);
            if (auto* r = o->get_component<UiRect>()) {
                r->anchoredPosition = {px.x / scale, px.y / scale};
                r->sizeDelta = {px.w / scale, px.h / scale};
            }
        }
    }

    const FullScreenAd* ad = net.showing();
    if (Object* card = v.card.try_get(); card && card->active_self() != (ad != nullptr))
        card->set_active(ad);
    if (ad) {
        if (Text* t = v.format.try_get()) t->set_text(format_title(ad->format()));
        if (Text* t = v.unit.try_get()) t->set_text("Ad unit " + ad->unit_id());
        // With a delay of 5, shown at 10.0 and the clock at 12.3, 2.7 seconds are left and the
        // hint says 3. The network's shown_at must be on the same clock as time().real.
        double left = net.close_delay() - (world.time().real - net.shown_at());
        // may_close decides, not the countdown: if the time is up but closing is still refused,
        // the hint stays at 0.
        int secs = net.may_close() ? -1 : int(std::ceil(std::max(0.0, left)));
        // The text is rebuilt only when the whole second changes, not on every frame.
        if (secs != v.last_hint) {
            v.last_hint = secs;
            if (Text* t = v.hint.try_get())
                t->set_text(secs < 0 ? "You can close the ad now"
                                     : "You can close it in " + std::to_string(secs) + " s");
        }
        if (Object* c = v.close.try_get(); c && c->active_self() != net.may_close())
            c->set_active(net.may_close());
    } else {
        // Forgets the last countdown, so the next ad writes its hint even if it starts at the same
        // number.
        v.last_hint = -2;
    }
    if (Object* c = v.consent.try_get(); c && c->active_self() != net.consent_form_open())
        c->set_active(net.consent_form_open());
}

Object* child(World& world, Object& parent, const char* name, vec2 at, vec2 size) {
    Object* o = world.create_object(name, &parent);
    place(*o, at, size);
    return o;
}

}  // namespace

// The root stays unborn until the tree is complete and the callback is set; the card, the close
// button and the consent form are switched off before that.
Object* build_ad_views(World& world, AdNetwork& net) {
    Object* root = world.create_unborn("AdNet");
    world.mark_persistent(root);
    // Shared because the callback needs the record long after this function returns.
    auto views = std::make_shared<Views>();
    views->canvas = root->add_component<Canvas>();
    views->canvas.try_get()->sortOrder = kSortOrder;

    Object* banners = world.create_object("Banners", root);
    banners->add_component<UiRect>()->stretch();
    views->banners = banners;

    // --- the full-screen test card ---
    Object* card = world.create_object("Card", root);
    card->set_active(false);
    card->add_component<UiRect>()->stretch();
    card->add_component<UiImage>()->color = {0.12f, 0.14f, 0.22f, 0.8f};  // the game glimmers through
    views->card = card;
    Object* panel = child(world, *card, "Panel", {0, 0}, {860, 520});
    panel->add_component<UiImage>()->sprite =
        rounded_sprite("adnet/card", {0.98f, 0.96f, 0.9f, 1}, 0.08f, {860, 520});
    Object* badge = child(world, *panel, "Badge", {0, -200}, {220, 54});
    badge->add_component<UiImage>()->sprite =
        rounded_sprite("adnet/badge", {1.0f, 0.55f, 0.1f, 1}, 0.5f, {220, 54});
    Object* badge_text = world.create_object("Label", badge);
    badge_text->add_component<UiRect>()->stretch();
    add_label(*badge_text, "TEST AD", 30, {1, 1, 1, 1});
    // Format, unit and hint start blank; follow fills them while an ad is showing.
    views->format = add_label(*child(world, *panel, "Format", {0, -110}, {800, 80}), "", 60,
                              {0.2f, 0.3f, 0.55f, 1});
    views->unit = add_label(*child(world, *panel, "Unit", {0, -40}, {800, 40}), "", 26,
                            {0.35f, 0.35f, 0.4f, 1});
    add_label(*child(world, *panel, "Note", {0, 20}, {800, 40}),
              "A stand-in for a real ad, from the test network", 24, {0.35f, 0.35f, 0.4f, 1});
    views->hint =
        add_label(*child(world, *panel, "Hint", {0, 80}, {800, 40}), "", 26, {0.5f, 0.4f, 0.3f, 1});
    // The lambdas copy this pointer, not the network.
    AdNetwork* n = &net;
    Button* learn = add_button(
        world, *panel, "LearnMore", {0, 180}, {300, 80},
        rounded_sprite("adnet/learn", {0.25f, 0.55f, 0.9f, 1}, 0.45f, {300, 80}), "Learn more");
    learn->clicked.add([n] { n->click_showing(); });
    Button* close =
        add_button(world, *panel, "Close", {380, -210}, {72, 72},
                   rounded_sprite("adnet/close", {0.45f, 0.45f, 0.5f, 1}, 0.5f, {72, 72}), "");
    Object* icon = world.create_object("Icon", &close->object());
    icon->add_component<UiRect>()->stretch({14, 14}, {-14, -14});
    icon->add_component<UiImage>()->sprite =
        icon_sprite("adnet/cross", SpriteIcon::Cross, {1, 1, 1, 1});
    // Does not hide the card itself. The card goes when follow finds that showing() returns null.
    close->clicked.add([n] { n->close_showing(); });
    // Hidden until follow sees may_close() turn true.
    close->object().set_active(false);
    views->close = &close->object();

    // --- the consent form ---
    Object* consent = world.create_object("Consent", root);
    consent->set_active(false);
    consent->add_component<UiRect>()->stretch();
    consent->add_component<UiImage>()->color = {0.05f, 0.1f, 0.2f, 0.6f};
    views->consent = consent;
    Object* cpanel = child(world, *consent, "Panel", {0, 0}, {760, 440});
    cpanel->add_component<UiImage>()->sprite =
        rounded_sprite("adnet/consent", {1, 1, 1, 1}, 0.1f, {760, 440});
    add_label(*child(world, *cpanel, "Title", {0, -160}, {700, 60}), "Your privacy", 42,
              {0.2f, 0.3f, 0.55f, 1});
    add_label(*child(world, *cpanel, "Message", {0, -60}, {680, 120}),
              "This game shows ads. May our ad partners use data from this device to choose them?",
              26, {0.25f, 0.25f, 0.3f, 1});
    Button* agree = add_button(
        world, *cpanel, "Agree", {-160, 130}, {280, 90},
        rounded_sprite("adnet/agree", {0.2f, 0.72f, 0.35f, 1}, 0.45f, {280, 90}), "Consent");
    Button* disagree =
        add_button(world, *cpanel, "Disagree", {160, 130}, {280, 90},
                   rounded_sprite("adnet/disagree", {0.55f, 0.55f, 0.62f, 1}, 0.45f, {280, 90}),
                   "Do not consent", 26);
    // Both answers go to the network, and the form stays up for as long as consent_form_open()
    // says so.
    agree->clicked.add([n] { n->answer_consent(true); });
    disagree->clicked.add([n] { n->answer_consent(false); });

    World* w = &world;
    net.set_view([w, views](AdNetwork& net_) { follow(*w, net_, *views); });
    world.bring_to_life(root);
    return root;
}

}  // namespace zd::adnet
