#pragma once
// The rating dialog: a title, a message and three answers ("Rate Now",
// "Later" and an unlabelled decline button). "Rate Now" opens the app link
// first. Whoever subscribed hears the outcome.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace zd {

enum class RateOutcome { Rated = 0, Remind = 1, Declined = 2 };

class RatingPrompt : public Service {
  public:
    using Listener = std::function<void(RateOutcome)>;
    using LinkOpener = std::function<void(const std::string&)>;
    // Told when the dialog opens (true) and closes (false): its visuals follow.
    using OpenHook = std::function<void(bool open)>;

    explicit RatingPrompt(LinkOpener open_link = {}) : open_link_(std::move(open_link)) {}

    void show(std::string title, std::string message, std::string app_link);
    bool is_open() const { return open_; }
    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::string& app_link() const { return link_; }
    // Button labels, in order: rate, later, decline.
    static constexpr const char* kRateLabel = "Rate Now";
    static constexpr const char* kLaterLabel = "Later";
    static constexpr const char* kDeclineLabel = "";

    // A button of the dialog was pressed: closes it and tells every listener.
    void answer(RateOutcome outcome);

    int subscribe(Listener l);
    void unsubscribe(int id);

    void set_open_hook(OpenHook hook) { open_hook_ = std::move(hook); }
    void set_link_opener(LinkOpener open_link) { open_link_ = std::move(open_link); }

  private:
    LinkOpener open_link_;
    OpenHook open_hook_;
    bool open_ = false;
    std::string title_, message_, link_;
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int next_id_ = 1;
};

}  // namespace zd
