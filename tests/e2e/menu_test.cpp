// From launch to gameplay on a fresh data folder: the splash, the rating
// prompt, the main menu's panels, chapter unlocking and the loading screens,
// judged by the event stream of the real game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using e2e::run_script;
using nlohmann::json;

// At 50 frames a second every frame is exactly one physics step.
const std::vector<std::string> kOneStepFrames = {"--fps", "50"};

const std::string kLater = "/RatingDialog/Modal/Panel/Later";
// The prompt arrives at 2.5 s and the menu at 8 s.
const std::string kToMenu = "wait 3\npress " + kLater + "\nwait 5.2\n";
// Play's interstitial holds the menu for the second it covers it (headless).
const std::string kToModes = kToMenu + "press @Main_Menu.Play_Button\nwait 8\n";
// Continues from the mode selection: the first press picks the chapter mode, without which Next
// takes no press, and the second opens the chapter cards.
const std::string kToChapters =
    kToModes + "press @Main_Menu.Chapter_Button\npress @Main_Menu.Next_Button\nframes 2\n";

// The frame of the first event of kind ev with key == value; -1 when absent.
long frame_of(const e2e::Run& r, const std::string& ev, const std::string& key, const json& value) {
    // A null here means that no event matched. It becomes -1, which no real frame equals, so
    // callers can compare frames without a null test of their own.
    json e = r.first(ev, key, value);
    return e.is_null() ? -1 : e["frame"].get<long>();
}

// Finds the first time path was switched to the given state, not its latest state. An object that
// never changed gives -1, the same as one that does not exist, so pass on = false to ask when
// something was hidden.
long activation_frame(const e2e::Run& r, const std::string& path, bool on = true) {
    for (auto& e : r.where("active", "path", path))
        if (e["on"] == on) return e["frame"];
    return -1;
}

std::vector<std::string> lock_icons_hidden(const e2e::Run& r) {
    std::vector<std::string> out;
    for (int n = 1; n <= 4; ++n) {
        std::string lock = "/Canvas/ChapterSelection/Chapter" + std::to_string(n) + "/Lock";
        // A lock counts as hidden only through an event that switched it off. One that stays as
        // the scene has it leaves no event and is left out, so an empty result means that no card
        // was unlocked.
        if (activation_frame(r, lock, false) >= 0) out.push_back(std::to_string(n));
    }
    return out;
}

TEST(Menu, SplashHandsOverToTheMenuAfterEightSecondsAndTheFacadeStays) {
    // Nine seconds take the run past the handover at 8 s, with the rating prompt left unanswered:
    // the scene change does not wait for it.
    e2e::Run r = run_script("wait 9\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto scenes = r.of("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "Splash");
    EXPECT_EQ(scenes[1]["name"], "Main_Menu");
    // A scene can change only on a frame, so it may come up to one frame of 1/60 s late; the rest
    // is slack for rounding.
    EXPECT_NEAR(scenes[1]["gt"].get<double>(), 8.0, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(r.where("destroy", "path", "/Ads").empty()) << "the facade survives the load";
    EXPECT_FALSE(r.where("destroy", "path", "/Splash").empty());
    EXPECT_EQ(r.stored("banner"), 1) << "the build's default banner kind, written at start";
    // Both times are on the game's own clock, so equal values mean that the music starts in the
    // very frame the menu scene arrives.
    EXPECT_EQ(r.first("sound", "path", "/Audio/Music")["gt"], scenes[1]["gt"])
        << "music with the menu";
}

TEST(Menu, RatingPromptAtEveryLaunchAndItsThreeAnswers) {
    struct Case {
        const char* button;
        const char* line;
        bool opens_store;
    } cases[] = {
        {"RateNow", "Rate Button pressed", true},
        {"Later", "Remind Button pressed", false},
        {"Decline", "Declined Button pressed", false},
    };
    const std::string store_page = "https://play.google.com/store/apps/details?id=org.zooday.game";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::string dir = e2e::fresh_data_dir();
        std::string script = std::string("wait 3\npress /RatingDialog/Modal/Panel/") + c.button +
                             "\nframes 2\nquit\n";
        // Both launches share one data folder, so whatever the first answer stored is there for
        // the second, and the prompt still has to appear.
        for (int launch = 0; launch < 2; ++launch) {
            e2e::Run r = run_script(script, {}, dir);
            ASSERT_EQ(r.exit_code, 0) << r.err;
            json shown = r.first("trace", "what", "Ads.OnRatePopUp");
            ASSERT_FALSE(shown.is_null()) << "launch " << launch;
            EXPECT_NEAR(shown["gt"].get<double>(), 2.5, 1.0 / 60 + 1e-6);
            EXPECT_EQ(activation_frame(r, "/RatingDialog/Modal"), shown["frame"]);
            EXPECT_EQ(r.first("text", "path", "/RatingDialog/Modal/Panel/Title")["text"],
                      "Like this game?");
            // The answer's line is the prompt's only one; the ad service logs its own.
            std::vector<json> logs;
            // Keeps just the lines with the ending that all three answers share, so a second
            // answer logged by mistake would make the count 2.
            for (auto& l : r.where("log", "level", "info"))
                if (l["text"].get<std::string>().ends_with("Button pressed")) logs.push_back(l);
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0]["text"], c.line);
            // Also fails when the prompt was never closed, as the frame is then -1.
            EXPECT_GT(activation_frame(r, "/RatingDialog/Modal", false),
                      shown["frame"].get<long>());
            std::vector<json> urls;
            for (auto& u : r.of("url")) urls.push_back(u["url"]);
            // Compares the whole list: RateNow opens the page exactly once, and the other two
            // answers open nothing.
            EXPECT_EQ(urls, c.opens_store ? std::vector<json>{store_page} : std::vector<json>{});
        }
    }
}

TEST(Menu, TheOpenPromptCoversTheMenu) {
    // The prompt opened at 2.5 s and nobody answers it, so at 8.5 s it lies over the menu that
    // loaded at 8 s. The press is refused, which ends the script with exit code 3.
    e2e::Run r = run_script("wait 8.5\npress @Main_Menu.Play_Button\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("covered by /RatingDialog"), std::string::npos) << r.err;
}

TEST(Menu, PlayResetsTheTaskCountRequestsAnAdAndRunsTheBarFor334Steps) {
    // TAsk starts at 5 so that the reset to 0 shows as a change. One physics step a frame lets the
    // frame numbers below be counted as steps.
    e2e::Run r =
        run_script("store TAsk 5\n" + kToMenu + "press @Main_Menu.Play_Button\nwait 8\nquit\n",
                   kOneStepFrames);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    long play = frame_of(r, "trace", "what", "Main_Menu.Play_Button");
    // Stops here if the press left no trace: play would be -1, and so would the frame of any other
    // absent event, making the comparisons below pass for nothing.
    ASSERT_GE(play, 0);
    EXPECT_EQ(activation_frame(r, "/Canvas/Loading"), play);
    EXPECT_EQ(r.stored("TAsk"), 0);
    EXPECT_EQ(r.where("store", "key", "TAsk").back()["frame"], play);
    EXPECT_EQ(frame_of(r, "trace", "what", "Ads.ShowAds"), play);
    EXPECT_EQ(frame_of(r, "trace", "what", "Ads.ShowInterstitial"), play);
    // The touch is answered as the finger goes down, the frame before the click acts.
    json click = r.first("sound", "path", "/Canvas/MainPanel/Play");
    ASSERT_FALSE(click.is_null());
    EXPECT_EQ(click["frame"], play - 1);
    EXPECT_EQ(click["clip"], "sounds/ui/click");
    // The rating dialog over the menu answered the press that closed it the same way.
    json later = r.first("sound", "path", "/RatingDialog/Modal/Panel/Later");
    ASSERT_FALSE(later.is_null());
    EXPECT_EQ(later["clip"], "sounds/ui/click");
    // The step of the press frame is the first; 334 fill the bar, the next
    // switches; none is taken while the ad covers the menu.
    auto held = r.of("held");
    // One event as the hold begins and one as it ends; their distance is the number of frames the
    // ad took from the bar.
    ASSERT_EQ(held.size(), 2u);
    const long covered = held[1]["frame"].get<long>() - held[0]["frame"].get<long>();
    EXPECT_EQ(held[0]["frame"], play) << "held from the press on";
    long modes = activation_frame(r, "/Canvas/ModeSelection");
    // The + 1 counts the press frame itself. If the ad covers 50 frames, the modes open at play +
    // 384, and 384 + 1 - 50 gives 335: 334 steps to fill the bar and one to switch.
    EXPECT_EQ(modes - play + 1 - covered, 335);
    EXPECT_EQ(activation_frame(r, "/Canvas/Loading", false), modes);
    EXPECT_EQ(activation_frame(r, "/Canvas/MainPanel", false), modes);
}

TEST(Menu, StoryModeOnAFreshInstallStoresChapterOneAndLoadsWithARisingBar) {
    // Next's interstitial covers the first second: the load goes on after it.
    e2e::Run r = run_script(
        kToModes + "press @Main_Menu.Story_Button\npress @Main_Menu.Next_Button\nwait 2\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    long next = frame_of(r, "trace", "what", "Main_Menu.Next_Button");
    // The highlight must answer the Story press itself, in the same frame, not the later Next.
    EXPECT_EQ(activation_frame(r, "/Canvas/ModeSelection/StoryHighlight"),
              frame_of(r, "trace", "what", "Main_Menu.Story_Button"));
    EXPECT_EQ(r.stored("Level"), 1);
    EXPECT_EQ(r.where("store", "key", "Level").back()["frame"], next);
    EXPECT_EQ(activation_frame(r, "/Canvas/LoadingScreen"), next);
    // Play has already asked for an ad on the way here, so the last request is the one that
    // belongs to Next.
    EXPECT_EQ(r.where("trace", "what", "Ads.ShowAds").back()["frame"], next);
    std::vector<int> shown;
    for (auto& t : r.where("text", "path", "/Canvas/LoadingScreen/Percent")) {
        std::string s = t["text"];
        // Takes the number after the first space; stoi stops at the first character that is no
        // digit, so a text ending in "57%" gives 57.
        shown.push_back(std::stoi(s.substr(s.find(' ') + 1)));
    }
    ASSERT_GE(shown.size(), 3u);
    // Strictly rising: a percentage written twice fails as well as one that falls back.
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
    EXPECT_EQ(shown.back(), 100);
    json gameplay = r.first("scene", "name", "Main_Gameplay");
    ASSERT_FALSE(gameplay.is_null());
    EXPECT_TRUE(r.first("scene", "name", "Main_Menu").is_object());
}

TEST(Menu, StoryModeLaterKeepsTheChapterReached) {
    std::string dir = e2e::fresh_data_dir();
    e2e::Run r = run_script(
        "store Level 3\n" + kToModes +
            "press @Main_Menu.Story_Button\npress @Main_Menu.Next_Button\nwait 2\nquit\n",
        {}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Counting writes catches what the stored value could not: the game writing 3 over the 3
    // already there, or a 1 corrected later.
    EXPECT_EQ(r.where("store", "key", "Level").size(), 1u) << "only the script's own write";
    EXPECT_FALSE(r.first("scene", "name", "Main_Gameplay").is_null());
}

TEST(Menu, NextWaitsForAModeAndTheBackButtonsReturn) {
    e2e::Run locked = run_script(kToModes + "press /Canvas/ModeSelection/Next\n");
    // This press goes by path to the Next button with no mode chosen, and has to fail because the
    // button is disabled, not because something covers it.
    EXPECT_EQ(locked.exit_code, 3);
    EXPECT_NE(locked.err.find("not interactable"), std::string::npos) << locked.err;

    e2e::Run r = run_script(
        kToChapters +
        "press @Main_Menu.Chapter_Back\npress @Main_Menu.ModeSel_Back\nframes 2\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto opened = r.where("active", "path", "/Canvas/ChapterSelection");
    // Opened once by Next and closed once by its back button; a further event would mean that the
    // panel flickered.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1]["on"], false);
    auto modes = r.where("active", "path", "/Canvas/ModeSelection");
    ASSERT_EQ(modes.size(), 4u);  // bar done, chapters opened, back, back again
    EXPECT_EQ(modes.back()["on"], false);
    // The main panel was hidden when the bar finished, so its last event must be the second back
    // button showing it again.
    EXPECT_EQ(r.where("active", "path", "/Canvas/MainPanel").back()["on"], true);
}

TEST(Menu, ChapterCardsOpenUpToTheStoredLevel) {
    struct Case {
        const char* level;              // nullptr: a fresh install
        std::vector<std::string> open;  // lock icons hidden
    } cases[] = {
        {nullptr, {}},          {"1", {}}, {"2", {"2"}}, {"3", {"2", "3"}},
        {"4", {"2", "3", "4"}}, {"5", {}}, {"-2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level ? c.level : "absent");
        // On a fresh install no store line is written at all, which tests the absent key and not a
        // stored 0.
        std::string store = c.level ? std::string("store Level ") + c.level + "\n" : "";
        e2e::Run r = run_script(store + kToChapters + "quit\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // A stored level from 2 to 4 opens every card from 2 up to it: 3 opens 2 and 3. Values
        // outside 1 to 4, such as 5 and -2, open none instead of being clamped.
        EXPECT_EQ(lock_icons_hidden(r), c.open);
        // The first locked card takes no press.
        std::string locked = "Chapter" + std::to_string(c.open.size() + 2);
        // The open cards run on from 2, so the first locked one is their count plus 2: with only
        // card 2 open it is Chapter3. With three open there is no locked card left to press.
        if (c.open.size() < 3) {
            e2e::Run press =
                run_script(store + kToChapters + "press /Canvas/ChapterSelection/" + locked + "\n");
            EXPECT_EQ(press.exit_code, 3);
            EXPECT_NE(press.err.find("not interactable"), std::string::npos) << press.err;
        }
    }
}

TEST(Menu, EachChapterCardStoresItsChapterAndLoadsTheGame) {
    struct Case {
        int chapter;
        const char* is_ad_off;
        bool ad;
    } cases[] = {
        {1, "0", true}, {2, "0", true},  {3, "0", true},
        {4, "0", true}, {2, "1", false},  // only the chapter 2 card asks about play without
                                          // interruptions
        {3, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chapter) + " IsAdOff " + c.is_ad_off);
        // Level 4 unlocks all the cards, so each can be pressed whatever the chapter under test.
        std::string script = std::string("store Level 4\nstore IsAdOff ") + c.is_ad_off + "\n" +
                             kToChapters + "press @Main_Menu.Chap" + std::to_string(c.chapter) +
                             "\nwait 2\nquit\n";
        e2e::Run r = run_script(script);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        long pressed = frame_of(r, "trace", "what", "Main_Menu.Chap" + std::to_string(c.chapter));
        // The card overwrites the 4 stored above, even with a lower chapter.
        EXPECT_EQ(r.stored("Level"), c.chapter);
        EXPECT_EQ(activation_frame(r, "/Canvas/LoadingScreen"), pressed);
        // Play's earlier request is in the list too. When the card asks for no ad, the last
        // request is therefore an older one and its frame differs from the press.
        EXPECT_EQ(r.where("trace", "what", "Ads.ShowAds").back()["frame"] == pressed, c.ad);
        EXPECT_FALSE(r.first("scene", "name", "Main_Gameplay").is_null());
    }
}

TEST(Menu, ChoosingALowerChapterLocksTheHigherOnesOnTheNextVisit) {
    std::string dir = e2e::fresh_data_dir();
    e2e::Run first = run_script(
        "store Level 3\n" + kToChapters + "press @Main_Menu.Chap1\nwait 1\nquit\n", {}, dir);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // The locks are judged by the level stored before the visit, as the cards are shown before
    // Chap1 writes its 1.
    EXPECT_EQ(lock_icons_hidden(first), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(first.stored("Level"), 1);

    e2e::Run next = run_script(kToChapters + "quit\n", {}, dir);
    ASSERT_EQ(next.exit_code, 0) << next.err;
    // The second run reads the 1 left in the shared folder. No lock is hidden, so chapters 2 and 3
    // are closed again.
    EXPECT_TRUE(lock_icons_hidden(next).empty());
}

TEST(Menu, SoundToggleMutesEverythingAndTwiceRestoresIt) {
    e2e::Run r = run_script(
        kToMenu + "press @Main_Menu.Sound_Button\npress @Main_Menu.Sound_Button\nframes 2\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto presses = r.where("trace", "what", "Main_Menu.Sound_Button");
    ASSERT_EQ(presses.size(), 2u);
    // Each press is heard (the first one's click starts before the mute), the
    // frame its finger goes down.
    for (auto& p : presses) {
        bool clicked = false;
        // Looks for a click from the Sound button itself, exactly one frame before the press acts;
        // clicks of other buttons on the way do not count.
        for (auto& s : r.where("sound", "clip", "sounds/ui/click"))
            clicked = clicked || (s["frame"] == p["frame"].get<long>() - 1 &&
                                  s["path"] == "/Canvas/MainPanel/Sound");
        EXPECT_TRUE(clicked) << p.dump();
    }
    std::size_t muted = r.err.find("mixer: muted");
    ASSERT_NE(muted, std::string::npos) << r.err;
    // The search starts at the mute line, so an unmute logged before it would not pass.
    EXPECT_NE(r.err.find("mixer: unmuted", muted), std::string::npos) << r.err;
}

TEST(Menu, RateAndMoreGamesOpenTheStoreAndPrivacyItsDocument) {
    e2e::Run r = run_script(kToMenu +
                            "press @Main_Menu.RateUs_Button\npress @Main_Menu.MoreGames_Button\n"
                            "press /Canvas/MainPanel/Privacy\nframes 2\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<json> urls;
    for (auto& u : r.of("url")) urls.push_back(u["url"]);
    // Comparing the full list fixes the order as well: one address for each press, as pressed, and
    // no others.
    EXPECT_EQ(urls,
              (std::vector<json>{"https://play.google.com/store/apps/details?id=org.zooday.game",
                                 "https://play.google.com/store/apps/dev?id=7413520968231175",
                                 "https://zooday.example.org/privacy-policy.html"}));
}

}  // namespace
