#pragma once
// The advertising network client, as the game sees it, and the consent
// service. There is no real network here: requests are answered from an
// AdConfig, outcomes drawn from a seeded generator in the order requests are
// made, so a headless run is repeatable. Everything runs in real (unscaled)
// frame time: ads load and close while the game stands still.
//
// Threading. Every call into the network is made on the main thread. With
// worker_thread set, every callback (load results, ad events, rewards, the
// initialisation, the app state, the consent flow) is run on a thread of the
// network's own while the game's frame goes on; the caller must bring it to
// the main thread with run_on_main_thread before it touches anything of the
// game. Jobs posted so are run at the start of the next frame.
//
// Each call and outcome is an "adnet" event {call, format, result} in the
// event stream.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/adnet/ad_config.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

namespace zd::adnet {

struct AdError {
    int code = 0;
    std::string message;
    // "Code: 3, Message: No fill." - how the network writes an error out.
    std::string to_string() const;
};

struct AdValue {
    std::int64_t micros = 0;  // the value in millionths of the currency
    std::string currency;
};

struct Reward {
    std::string type;
    double amount = 0;
};

enum class AppState { Background, Foreground };
const char* app_state_name(AppState s);  // "Background", "Foreground"

enum class ChildDirected { Unspecified = -1, False = 0, True = 1 };

struct RequestConfiguration {
    ChildDirected child_directed = ChildDirected::Unspecified;
    std::string max_ad_content_rating;  // "G", "PG", "T", "MA" or empty (unset)
    std::vector<std::string> test_device_ids;
};

struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdSize {
    int width = 320, height = 50;  // density-independent pixels
    bool full_width = false;       // as wide as the screen, height by the screen
    static AdSize banner() { return {320, 50, false}; }
    static AdSize smart() { return {0, 50, true}; }
    static AdSize medium_rectangle() { return {300, 250, false}; }
};

enum class AdPosition { Top, Bottom, Custom };
enum class Orientation { LandscapeLeft, LandscapeRight, Portrait };

class AdNetwork;

// One loaded full-screen ad. The event hooks are set by whoever holds the ad;
// they are read when an event happens, on the main thread.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    AdFormat format() const { return format_; }
    const std::string& unit_id() const { return unit_; }
    // Loaded, never shown, not destroyed.
    bool can_show() const { return !shown_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }
    // Shows it once; the reward hook (rewarded formats) is told when the
    // viewer has watched it through.
    void show(std::function<void(Reward)> on_reward = {});
    void destroy();
    std::string response_info() const;

    std::function<void()> opened, closed, impression, clicked;
    std::function<void(AdError)> failed_to_show;
    std::function<void(AdValue)> paid;

  private:
    friend class AdNetwork;
    AdNetwork* net_ = nullptr;
    AdFormat format_ = AdFormat::Interstitial;
    std::string unit_;
    std::string response_id_;
    bool shown_ = false;
    bool destroyed_ = false;
    std::function<void(Reward)> reward_;
};
using AdHandle = std::shared_ptr<FullScreenAd>;

class BannerView {
  public:
    const std::string& unit_id() const { return unit_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    // For AdPosition::Custom: the top-left corner in screen pixels.
    int x() const { return x_; }
    int y() const { return y_; }
    void load(const AdRequest& request);
    void show();
    void hide();
    void destroy();
    bool loaded() const { return loaded_; }
    bool hidden() const { return hidden_; }
    bool destroyed() const { return destroyed_; }
    // On screen: loaded, not hidden, not destroyed.
    bool visible() const { return loaded_ && !hidden_ && !destroyed_; }
    int id() const { return id_; }

  private:
    friend class AdNetwork;
    AdNetwork* net_ = nullptr;
    int id_ = 0;
    std::string unit_;
    AdSize size_;
    AdPosition position_ = AdPosition::Top;
    int x_ = 0, y_ = 0;
    bool loaded_ = false, hidden_ = false, destroyed_ = false;
};
using BannerHandle = std::shared_ptr<BannerView>;

// --- consent ---
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> test_device_hashed_ids;
};

struct ConsentRequestParameters {
    bool tag_for_under_age_of_consent = false;
    ConsentDebugSettings debug;
};

struct FormError {
    int code = 0;
    std::string message;
    std::string to_string() const;
};

class ConsentForm {
  public:
    // Shows the form; the callback comes when the player has answered it.
    void show(std::function<void(std::optional<FormError>)> done);

  private:
    friend class AdNetwork;
    AdNetwork* net_ = nullptr;
};
using ConsentFormHandle = std::shared_ptr<ConsentForm>;

class AdNetwork : public Service {
  public:
    using LoadCallback = std::function<void(AdHandle, std::optional<AdError>)>;

    AdNetwork(World& world, AdConfig config);
    ~AdNetwork() override;

    const AdConfig& config() const { return config_; }
    bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

    // --- the client's calls ---
    void initialize(std::function<void()> done);
    void set_request_configuration(RequestConfiguration c);
    const RequestConfiguration& request_configuration() const { return request_config_; }
    // On, a full-screen ad holds the game's play (World::set_held) while it
    // covers the window, as the option pauses the app on a phone.
    void set_ios_app_pause_on_background(bool on);
    // Interstitial, rewarded, rewarded interstitial or app-open (orientation
    // only for the last). Exactly one of ad and error comes back.
    void load(AdFormat format, const std::string& unit, const AdRequest& request, LoadCallback done,
              Orientation orientation = Orientation::LandscapeLeft);
    BannerHandle create_banner(const std::string& unit, AdSize size, AdPosition position);
    BannerHandle create_banner(const std::string& unit, AdSize size, int x, int y);
    // Told on every change of the application's state; never unsubscribed.
    void subscribe_app_state(std::function<void(AppState)> listener);
    void open_ad_inspector(std::function<void(std::optional<AdError>)> closed);
    // Runs job on the main thread at the start of the next frame. Safe from any thread.
    void run_on_main_thread(std::function<void()> job);

    // --- consent service ---
    void update_consent_info(const ConsentRequestParameters& params,
                             std::function<void(std::optional<FormError>)> done);
    bool is_consent_form_available() const {
        return consent_updated_ && config_.consent_form_available;
    }
    ConsentStatus consent_status() const { return consent_status_; }
    void load_consent_form(std::function<void(ConsentFormHandle, std::optional<FormError>)> done);

    // --- what the screen shows, and the viewer's answers ---
    // The full-screen ad on screen, or null; shown_at is the real time it opened.
    const FullScreenAd* showing() const { return showing_.get(); }
    double shown_at() const { return shown_at_; }
    // Seconds a shown ad stays before it may be closed (a build setting).
    void set_close_delay(double seconds) { close_delay_ = seconds; }
    double close_delay() const { return close_delay_; }
    bool may_close() const;
    // The viewer closes the ad on screen (a no-op before may_close()).
    void close_showing();
    // Closes it whatever the delay (a script, or the headless viewer).
    void dismiss_showing();
    void click_showing();
    // Every banner view created, in order (destroyed ones too, for the views).
    const std::vector<BannerHandle>& banners() const { return banners_; }
    // The consent form is up; like a full-screen ad it holds play (always: the
    // game underneath cannot be played until it is answered).
    bool consent_form_open() const { return consent_open_; }
    // Somebody answers what is shown (a window, or a replay of a window's run):
    // no full-screen ad closes and no consent form answers by itself.
    void set_viewer_answers(bool on) { viewer_answers_ = on; }
    bool viewer_answers() const { return viewer_answers_; }
    void answer_consent(bool consent);
    // Whoever draws the network on screen: told once a frame, after the
    // frame's deliveries, so it can follow what is shown.
    void set_view(std::function<void(AdNetwork&)> view) { view_ = std::move(view); }

    // Service
    void begin_frame(World& world) override;
    void app_state(World& world, bool foreground) override;

    // Emits an "adnet" event (main thread).
    void emit(const char* call, const char* format, const std::string& result,
              nlohmann::json extra = {});

  private:
    friend class FullScreenAd;
    friend class BannerView;
    friend class ConsentForm;

    struct Due {
        double at;
        std::uint64_t order;
        std::function<void()> run;  // main thread, when due
    };
    void after(double seconds, std::function<void()> run);
    // A callback of the game: run now, or handed to the worker.
    void deliver(std::function<void()> callback);
    void show(FullScreenAd& ad);
    void finish_showing(bool by_viewer);
    // Holds the game's play while an ad or the form covers the window.
    void cover_changed();
    void worker_main();
    nlohmann::json request_fields(const std::string& unit) const;

    World& world_;
    AdConfig config_;
    Random random_;
    std::thread::id main_thread_;
    RequestConfiguration request_config_;
    bool pause_on_background_ = false;
    std::vector<Due> due_;
    std::uint64_t order_ = 0;
    std::vector<std::function<void(AppState)>> app_state_listeners_;
    int next_response_ = 1;

    AdHandle showing_;
    bool viewer_answers_ = false;
    double shown_at_ = 0;
    double close_delay_ = 3.0;
    std::vector<BannerHandle> banners_;

    bool consent_updated_ = false;
    ConsentStatus consent_status_ = ConsentStatus::Unknown;
    bool consent_open_ = false;
    double consent_opened_at_ = 0;
    std::function<void(std::optional<FormError>)> consent_done_;

    std::function<void(AdNetwork&)> view_;

    // Jobs for the main thread (from any thread).
    std::mutex main_mutex_;
    std::vector<std::function<void()>> main_jobs_;

    // The worker: a batch of callbacks handed over at the start of a frame
    // runs while that frame goes on; the next frame waits for it to be done.
    std::vector<std::function<void()>> batch_;  // main thread: collected this frame
    std::mutex worker_mutex_;
    std::condition_variable worker_cv_;
    std::vector<std::function<void()>> worker_jobs_;
    bool worker_busy_ = false;
    bool worker_stop_ = false;
    std::thread worker_;
};

}  // namespace zd::adnet
