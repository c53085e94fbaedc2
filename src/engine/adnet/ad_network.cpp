/*
 * Answers ad and consent requests from an AdConfig instead of a server. Asking queues a closure in
 * due_ under a real-time deadline, and begin_frame runs it once that time has come, so nothing is
 * answered unless begin_frame keeps being called. Callbacks go through deliver, which runs them on
 * the spot or collects them in batch_ for the worker thread; jobs the worker posts back wait in
 * main_jobs_ for the next begin_frame. showing_ and consent_open_ record what covers the game, and
 * cover_changed turns them into the world's hold on play.
 */
#include "engine/adnet/ad_network.h"

#include <algorithm>

#include "engine/core/screen.h"

namespace zd::adnet {

std::string AdError::to_string() const {
    return "Code: " + std::to_string(code) + ", Message: " + message;
}

std::string FormError::to_string() const {
    return "Code: " + std::to_string(code) + ", Message: " + message;
}

const char* app_state_name(AppState s) {
    return s == AppState::Foreground ? "Foreground" : "Background";
}

namespace {

const char* child_directed_name(ChildDirected c) {
    switch (c) {
        case ChildDirected::True:
            return "true";
        case ChildDirected::False:
            return "false";
        case ChildDirected::Unspecified:
            break;
    }
    return "unspecified";
}

// fill 1 always fills and 0 never does; a draw is made either way so that
// one format's setting does not shift every later outcome.
bool roll(Random& r, double p) {
    float v = r.value();
    return p >= 1.0 || (p > 0.0 && v < p);
}

// A window shows the ad and the viewer closes it; headless it closes by itself.
bool windowed(const World& world) {
    // A world without a Screen service counts as headless, so ads and forms then close on their
    // timers.
    const Screen* s = world.service<Screen>();
    return s && !s->headless;
}

}  // namespace

// --- FullScreenAd ---

void FullScreenAd::show(std::function<void(Reward)> on_reward) {
    // A second show, or one after destroy, returns silently: no event is emitted and
    // failed_to_show is not told.
    if (!net_ || !can_show()) return;
    reward_ = std::move(on_reward);
    net_->show(*this);
}

// Destroying an ad that is on screen does not close it; it only bars a later show. A repeated call
// emits no second event.
void FullScreenAd::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (net_) net_->emit("destroy", format_name(format_), "ok");
}

std::string FullScreenAd::response_info() const {
    return "{ ResponseId: " + response_id_ + ", AdUnit: " + unit_ + ", Adapter: simulated }";
}

// --- BannerView ---

void BannerView::load(const AdRequest& request) {
    if (!net_ || destroyed_) return;
    AdNetwork& n = *net_;
    nlohmann::json extra = n.request_fields(unit_);
    extra["keywords"] = request.keywords;
    extra["banner"] = id_;
    n.emit("load", "banner", "requested", extra);
    const FormatBehaviour& b = n.config_.of(AdFormat::Banner);
    // The outcome is drawn when the load is requested, not when it falls due, so differing
    // latencies cannot change which request gets which draw.
    bool filled = roll(n.random_, b.fill);
    // The view finds its own shared handle in the network's list, because the class has no
    // shared_from_this. Holding it weakly lets the pending answer lapse if the view is gone.
    std::weak_ptr<BannerView> self;
    for (auto& v : n.banners_)
        if (v.get() == this) self = v;
    n.after(b.latency, [&n, self, filled, b] {
        auto v = self.lock();
        if (!v || v->destroyed_) return;
        // A reload without fill also clears an earlier success, so a banner that was visible
        // disappears.
        v->loaded_ = filled;
        n.emit("loaded", "banner", filled ? "filled" : "error: " + b.error_text,
               {{"banner", v->id_}});
    });
}

// A new banner starts unhidden and appears as soon as it is loaded; this is needed only to undo
// hide.
void BannerView::show() {
    if (!net_ || destroyed_) return;
    hidden_ = false;
    net_->emit("banner_show", "banner", "ok", {{"banner", id_}});
}

void BannerView::hide() {
    if (!net_ || destroyed_) return;
    hidden_ = true;
    net_->emit("banner_hide", "banner", "ok", {{"banner", id_}});
}

void BannerView::destroy() {
    if (!net_ || destroyed_) return;
    destroyed_ = true;
    net_->emit("destroy", "banner", "ok", {{"banner", id_}});
}

// --- ConsentForm ---

void ConsentForm::show(std::function<void(std::optional<FormError>)> done) {
    if (!net_) return;
    AdNetwork& n = *net_;
    // Only one form can be open. The second caller gets its own error, while the first caller's
    // callback stays stored and still waits for the answer.
    if (n.consent_open_) {
        n.emit("consent_show", "consent", "error: already open");
        if (done) n.deliver([done] { done(FormError{1, "A consent form is already showing."}); });
        return;
    }
    n.consent_open_ = true;
    n.consent_opened_at_ = n.world_.time().real;
    n.consent_done_ = std::move(done);
    n.emit("consent_show", "consent", "opened");
    n.cover_changed();
}

// --- AdNetwork ---

AdNetwork::AdNetwork(World& world, AdConfig config)
    : world_(world),
      config_(std::move(config)),
      random_(config_.seed),
      main_thread_(std::this_thread::get_id()) {
#ifdef __EMSCRIPTEN__
    // A page has one thread: the callbacks run on the frame loop, as they do
    // natively without the worker, and the game hears the same.
    config_.worker_thread = false;
#endif
    // Started in the body, when all members are constructed, because worker_main uses the mutex,
    // the condition variable and the job list straight away.
    if (config_.worker_thread) worker_ = std::thread([this] { worker_main(); });
}

AdNetwork::~AdNetwork() {
    if (worker_.joinable()) {
        {
            // The flag is set under the lock so that the worker cannot miss it between testing its
            // condition and going to sleep. The join then waits for jobs already handed over;
            // callbacks still in batch_ or due_ are dropped.
            std::lock_guard lock(worker_mutex_);
            worker_stop_ = true;
        }
        worker_cv_.notify_all();
        worker_.join();
    }
}

void AdNetwork::emit(const char* call, const char* format, const std::string& result,
                     nlohmann::json extra) {
    Trace& t = world_.trace();
    if (!t.enabled()) return;
    // Anything but an object, such as the null default, becomes an empty object. The three
    // standard fields are written afterwards and replace any of the same name in extra.
    nlohmann::json fields = extra.is_object() ? std::move(extra) : nlohmann::json::object();
    fields["call"] = call;
    fields["format"] = format;
    fields["result"] = result;
    t.emit("adnet", std::move(fields));
}

nlohmann::json AdNetwork::request_fields(const std::string& unit) const {
    nlohmann::json j{{"unit", unit},
                     {"child_directed", child_directed_name(request_config_.child_directed)}};
    if (!request_config_.max_ad_content_rating.empty())
        j["max_rating"] = request_config_.max_ad_content_rating;
    return j;
}

void AdNetwork::after(double seconds, std::function<void()> run) {
    // A negative delay counts as zero. The running number keeps answers with equal times in the
    // order they were asked for.
    due_.push_back({world_.time().real + std::max(0.0, seconds), order_++, std::move(run)});
}

void AdNetwork::deliver(std::function<void()> callback) {
    // Unset hooks may be passed in directly, but a lambda wrapped around an empty function would
    // pass this test, so callers that wrap one check it first.
    if (!callback) return;
    // Without the worker the callback runs before deliver returns and may call back into the
    // network. With it, the callback waits for the handover near the end of begin_frame.
    if (config_.worker_thread)
        batch_.push_back(std::move(callback));
    else
        callback();
}

void AdNetwork::run_on_main_thread(std::function<void()> job) {
    std::lock_guard lock(main_mutex_);
    main_jobs_.push_back(std::move(job));
}

void AdNetwork::initialize(std::function<void()> done) {
    emit("initialize", "", "requested");
    // Initialisation has no latency setting of its own and borrows the banner's.
    after(config_.of(AdFormat::Banner).latency, [this, done = std::move(done)] {
        emit("initialize", "", "complete");
        if (done) deliver(done);
    });
}

void AdNetwork::set_request_configuration(RequestConfiguration c) {
    request_config_ = std::move(c);
    emit("request_configuration", "", "applied",
         {{"child_directed", child_directed_name(request_config_.child_directed)},
          {"max_rating", request_config_.max_ad_content_rating},
          {"test_devices", request_config_.test_device_ids}});
}

void AdNetwork::load(AdFormat format, const std::string& unit, const AdRequest& request,
                     LoadCallback done, Orientation) {
    const char* name = format_name(format);
    nlohmann::json extra = request_fields(unit);
    extra["keywords"] = request.keywords;
    emit("load", name, "requested", extra);
    const FormatBehaviour& b = config_.of(format);
    bool filled = roll(random_, b.fill);
    // The behaviour b is copied into the closure along with the outcome. With a latency of 0.3, a
    // load at 10.0 is answered in the first frame whose real time reaches 10.3.
    after(b.latency, [this, format, unit, filled, b, done = std::move(done)] {
        const char* fname = format_name(format);
        if (!filled) {
            emit("loaded", fname, "error: " + b.error_text, {{"unit", unit}});
            if (done)
                deliver([done, e = AdError{b.error_code, b.error_text}] { done(nullptr, e); });
            return;
        }
        // The ad must be owned by a shared_ptr, since show takes a handle with shared_from_this.
        // The callback receives the only lasting handle; if the game does not keep it, the ad is
        // freed.
        auto ad = std::make_shared<FullScreenAd>();
        ad->net_ = this;
        ad->format_ = format;
        ad->unit_ = unit;
        // Only filled loads use up a number: a fill, a miss and a fill give sim-1 and sim-2.
        ad->response_id_ = "sim-" + std::to_string(next_response_++);
        emit("loaded", fname, "filled", {{"unit", unit}, {"response", ad->response_id_}});
        if (done) deliver([done, ad] { done(ad, std::nullopt); });
    });
}

void AdNetwork::show(FullScreenAd& ad) {
    const char* name = format_name(ad.format_);
    // Set before the outcome is known, so an ad whose show fails is used up too and another must
    // be loaded.
    ad.shown_ = true;
    const FormatBehaviour& b = config_.of(ad.format_);
    // While another ad is up the show fails without a draw, and the generator does not advance.
    bool fails = showing_ != nullptr || roll(random_, b.show_failure);
    if (fails) {
        std::string text = showing_ ? std::string("Another ad is showing.") : b.show_error_text;
        emit("show", name, "failed: " + text, {{"unit", ad.unit_}});
        if (ad.failed_to_show) deliver([fn = ad.failed_to_show, text] { fn(AdError{1, text}); });
        return;
    }
    // On screen until closed, even if its holder destroys or drops it meanwhile.
    showing_ = ad.shared_from_this();
    shown_at_ = world_.time().real;
    emit("show", name, "opened", {{"unit", ad.unit_}, {"close_after", close_delay_}});
    // Play is held before the hooks are told. They are then delivered in the order opened,
    // impression, paid.
    cover_changed();
    deliver(ad.opened);
    deliver(ad.impression);
    if (ad.paid)
        deliver([fn = ad.paid, v = AdValue{config_.paid_micros, config_.currency}] { fn(v); });
}

void AdNetwork::set_ios_app_pause_on_background(bool on) {
    pause_on_background_ = on;
    // Reapplied at once, so the option also affects an ad already on screen.
    cover_changed();
}

void AdNetwork::cover_changed() {
    // Recomputed from the current state, so call this after changing showing_, consent_open_ or
    // the option. Closing an ad while the form is open therefore keeps play held.
    world_.set_held((showing_ && pause_on_background_) || consent_open_);
}

bool AdNetwork::may_close() const {
    // The small margin absorbs rounding: an ad opened at 10.0 with a delay of 3.0 may be closed at
    // 13.0 even if the difference comes out a hair short.
    return showing_ && world_.time().real - shown_at_ + 1e-9 >= close_delay_;
}

void AdNetwork::finish_showing(bool by_viewer) {
    // Callers make sure an ad is showing. Moving the handle out empties showing_ before any
    // callback runs, so a callback can show the next ad, and the local handle keeps this one alive
    // to the end.
    AdHandle ad = std::move(showing_);
    showing_.reset();
    const char* name = format_name(ad->format_);
    bool rewarded =
        ad->format_ == AdFormat::Rewarded || ad->format_ == AdFormat::RewardedInterstitial;
    // The reward goes out before the closed hook and however the ad was closed. For other formats
    // a reward hook passed to show is ignored.
    if (rewarded && ad->reward_)
        deliver(
            [fn = ad->reward_, r = Reward{config_.reward_type, config_.reward_amount}] { fn(r); });
    emit("close", name, by_viewer ? "closed" : "closed by itself", {{"unit", ad->unit_}});
    cover_changed();
    deliver(ad->closed);
}

void AdNetwork::close_showing() {
    if (!may_close()) return;
    finish_showing(true);
}

void AdNetwork::dismiss_showing() {
    if (showing_) finish_showing(false);
}

// A click leaves the ad on screen, and each further click is reported again.
void AdNetwork::click_showing() {
    if (!showing_) return;
    emit("click", format_name(showing_->format_), "ok", {{"unit", showing_->unit_}});
    deliver(showing_->clicked);
}

BannerHandle AdNetwork::create_banner(const std::string& unit, AdSize size, AdPosition position) {
    auto v = std::make_shared<BannerView>();
    v->net_ = this;
    // Numbers start at 1 and stay unique because views are never removed from banners_, not even
    // destroyed ones. The list also keeps a view alive after the game drops its handle.
    v->id_ = static_cast<int>(banners_.size()) + 1;
    v->unit_ = unit;
    v->size_ = size;
    v->position_ = position;
    banners_.push_back(v);
    emit("banner_create", "banner", "ok",
         {{"banner", v->id_},
          {"width", size.width},
          {"height", size.height},
          {"full_width", size.full_width},
          {"position", position == AdPosition::Top      ? "top"
                       : position == AdPosition::Bottom ? "bottom"
                                                        : "custom"}});
    return v;
}

BannerHandle AdNetwork::create_banner(const std::string& unit, AdSize size, int x, int y) {
    // The creation event goes out before the corner is stored, so it says custom without
    // coordinates.
    BannerHandle v = create_banner(unit, size, AdPosition::Custom);
    v->x_ = x;
    v->y_ = y;
    return v;
}

void AdNetwork::subscribe_app_state(std::function<void(AppState)> listener) {
    app_state_listeners_.push_back(std::move(listener));
}

void AdNetwork::app_state(World&, bool foreground) {
    AppState s = foreground ? AppState::Foreground : AppState::Background;
    emit("app_state", "", app_state_name(s));
    // The state is copied into each closure, so a listener run later on the worker hears the
    // change it was queued for.
    for (auto& l : app_state_listeners_) deliver([l, s] { l(s); });
}

void AdNetwork::open_ad_inspector(std::function<void(std::optional<AdError>)> closed) {
    emit("ad_inspector", "", "opened");
    after(0, [this, closed = std::move(closed)] {
        emit("ad_inspector", "", "closed");
        if (closed) deliver([closed] { closed(std::nullopt); });
    });
}

void AdNetwork::update_consent_info(const ConsentRequestParameters& params,
                                    std::function<void(std::optional<FormError>)> done) {
    emit("consent_update", "consent", "requested",
         {{"under_age", params.tag_for_under_age_of_consent},
          {"debug_geography", static_cast<int>(params.debug.geography)},
          {"test_devices", params.debug.test_device_hashed_ids}});
    after(config_.consent_latency, [this, done = std::move(done)] {
        // A failed update leaves the status and consent_updated_ as they were, so an earlier
        // success still counts.
        if (!config_.consent_error.empty()) {
            emit("consent_update", "consent", "error: " + config_.consent_error);
            if (done) deliver([done, e = FormError{2, config_.consent_error}] { done(e); });
            return;
        }
        consent_updated_ = true;
        // Only the first successful update picks a status from the configuration. Once the form is
        // answered the status is Obtained, and a later update does not put it back to Required.
        if (consent_status_ == ConsentStatus::Unknown)
            consent_status_ =
                config_.consent_required ? ConsentStatus::Required : ConsentStatus::NotRequired;
        emit("consent_update", "consent",
             "status " + std::to_string(static_cast<int>(consent_status_)));
        if (done) deliver([done] { done(std::nullopt); });
    });
}

void AdNetwork::load_consent_form(
    std::function<void(ConsentFormHandle, std::optional<FormError>)> done) {
    emit("consent_load", "consent", "requested");
    after(config_.consent_latency, [this, done = std::move(done)] {
        // Tested when the answer falls due, not when asked. An update and a form load requested in
        // that order in one frame share the same latency, so the update runs first and the load
        // finds it done.
        if (!config_.consent_form_error.empty() || !consent_updated_) {
            std::string why = consent_updated_ ? config_.consent_form_error
                                               : "Consent information is not up to date.";
            emit("consent_load", "consent", "error: " + why);
            if (done) deliver([done, e = FormError{3, why}] { done(nullptr, e); });
            return;
        }
        auto form = std::make_shared<ConsentForm>();
        form->net_ = this;
        emit("consent_load", "consent", "loaded");
        if (done) deliver([done, form] { done(form, std::nullopt); });
    });
}

void AdNetwork::answer_consent(bool consent) {
    if (!consent_open_) return;
    // Cleared before cover_changed reads it, so that play is released unless an ad still holds it.
    consent_open_ = false;
    // Either answer settles the question; the player's choice is the network's to keep.
    consent_status_ = ConsentStatus::Obtained;
    emit("consent_answer", "consent", consent ? "consent" : "no consent");
    cover_changed();
    if (auto done = std::move(consent_done_)) deliver([done] { done(std::nullopt); });
    consent_done_ = nullptr;
}

void AdNetwork::worker_main() {
    std::unique_lock lock(worker_mutex_);
    for (;;) {
        worker_cv_.wait(lock, [this] { return worker_stop_ || !worker_jobs_.empty(); });
        // Stops only when the queue is empty, so jobs handed over before the stop still run.
        if (worker_jobs_.empty() && worker_stop_) return;
        std::vector<std::function<void()>> jobs = std::move(worker_jobs_);
        worker_jobs_.clear();
        // Callbacks run without the lock, so the main thread can take it meanwhile.
        lock.unlock();
        for (auto& j : jobs) j();
        jobs.clear();  // the captures die here, off the main thread
        lock.lock();
        // Cleared only after the whole batch has run and its captures are gone; this is what
        // begin_frame waits for. One condition variable serves both directions.
        worker_busy_ = false;
        worker_cv_.notify_all();
    }
}

void AdNetwork::begin_frame(World& world) {
    const double now = world.time().real;
    if (config_.worker_thread) {
        // Last frame's batch has run (and posted its jobs) before this frame reads them.
        std::unique_lock lock(worker_mutex_);
        // A slow callback delays the frame here. A callback must not wait for a job it posted with
        // run_on_main_thread, because those jobs run only after this wait and both threads would
        // hang.
        worker_cv_.wait(lock, [this] { return !worker_busy_; });
    }
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(main_mutex_);
        // Swapping the list out lets jobs run without the lock, so a job may post another, which
        // then waits for the next frame.
        jobs.swap(main_jobs_);
    }
    for (auto& j : jobs) j();

    // Due answers, oldest first; running one may schedule more.
    for (;;) {
        // Searched afresh each time, as an answer may have added entries. At 10.06, entries for
        // 10.05, 10.05 and 10.02 run as the third, then the first, then the second.
        auto it = std::min_element(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
            return a.at != b.at ? a.at < b.at : a.order < b.order;
        });
        if (it == due_.end() || it->at > now + 1e-9) break;
        // Moved out and erased before it runs, since running it may grow due_ and invalidate the
        // iterator.
        std::function<void()> run = std::move(it->run);
        due_.erase(it);
        run();
    }
    // The headless timer bypasses may_close: with the defaults an ad closes after 1 second
    // although the close delay is 3.
    if (showing_ && config_.headless_close_after > 0 && !windowed(world) && !viewer_answers_ &&
        now - shown_at_ + 1e-9 >= config_.headless_close_after)
        finish_showing(false);
    if (consent_open_ && config_.consent_answer_after > 0 && !windowed(world) && !viewer_answers_ &&
        now - consent_opened_at_ + 1e-9 >= config_.consent_answer_after)
        answer_consent(true);

    // Handed over after the jobs, due answers and timed closings, so callbacks they raised start
    // in this frame.
    if (config_.worker_thread && !batch_.empty()) {
        {
            std::lock_guard lock(worker_mutex_);
            for (auto& b : batch_) worker_jobs_.push_back(std::move(b));
            // Set under the same lock as the jobs; otherwise the next frame could find the worker
            // idle before it had picked them up.
            worker_busy_ = true;
        }
        batch_.clear();
        worker_cv_.notify_all();
    }
    if (view_) view_(*this);
}

}  // namespace zd::adnet
