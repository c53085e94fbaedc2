#pragma once
// The parental gate: a modal question that a grown-up answers at once and a
// pre-reader cannot ("What is seven plus five?", numbers in words), typed on
// a number pad. Every opening and every wrong answer draws a new question
// from the run's seeded randomness; the third wrong answer closes it, like
// Cancel, and then nothing happens. The pad's layout never changes with the
// question, so nothing on screen points at the answer.
//
// It lives over every scene (built by the session, like the rating dialog);
// a script answers it by path:
//
//   press /ParentalGate/Modal/Panel/Pad/Key1
//   press /ParentalGate/Modal/Panel/Pad/Done
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "game/core/grownup_gate.h"

namespace zd::game {

struct ParentalGatePaths {
    static constexpr const char* kRoot = "/ParentalGate";
    static constexpr const char* kModal = "/ParentalGate/Modal";
    static constexpr const char* kQuestion = "/ParentalGate/Modal/Panel/Question";
    static constexpr const char* kEntry = "/ParentalGate/Modal/Panel/Entry/Digits";
    static constexpr const char* kFeedback = "/ParentalGate/Modal/Panel/Feedback";
    static constexpr const char* kPad = "/ParentalGate/Modal/Panel/Pad";  // Key0..Key9, Erase, Done
    static constexpr const char* kCancel = "/ParentalGate/Modal/Panel/Cancel";
};

class Parental_Gate : public Component, public Grownup_Gate {
  public:
    ObjectRef modal;
    CompRef<Text> question;
    CompRef<Text> entry;
    CompRef<Text> feedback;

    // Wrong answers before the gate gives up.
    static constexpr int kTries = 3;
    // Each number of a sum is drawn from kLowest..kHighest.
    static constexpr int kLowest = 2;
    static constexpr int kHighest = 12;
    // Long enough for any sum, and for a wrong guess of any length a child types.
    static constexpr std::size_t kMaxDigits = 3;

    void ask(std::function<void()> passed) override;
    bool is_open() const override { return open_; }

    void Digit(std::int32_t d);
    void Erase();
    void Done();
    void Cancel();

    static void describe(ClassBuilder<Parental_Gate>& c);

  protected:
    void on_created() override;
    void on_destroyed() override;

  private:
    void new_question();
    void show_typed();
    void close();

    std::function<void()> passed_;
    bool open_ = false;
    int a_ = 0, b_ = 0;
    int wrong_ = 0;
    std::string typed_;
};

// "zero" to "twenty"; other numbers as digits.
std::string number_in_words(int n);

// Builds the hidden gate over every scene and registers it as the run's gate.
Object* build_parental_gate(World& world);

}  // namespace zd::game
