// Class registration: fields with their kinds in declaration order, named
// operations and sequences, inheritance, and named messages.
#include <gtest/gtest.h>

#include "engine/core/runner.h"

namespace zd::test {
namespace {

// Checks what class registration makes reachable at run time: fields, operations, sequences,
// inherited members and messages. The component classes up here describe themselves through a
// ClassBuilder, and the fixture enters them once in the global Registry, which all tests in the
// binary share. Tests then look up a ClassInfo by name or type, act through it or through
// name-based calls on live components, and compare the outcome with the plain C++ members. Objects
// belong to a World that is new for each test, so only the registrations carry over from one test
// to the next.
struct Clip : Asset {
    static constexpr const char* kKind = "sound";
};

enum class Mood { Calm, Hungry, Asleep };

class Later;  // registered after the class that refers to it

// Has a member for every row of the expected table in the first test. Vector members report the
// kind of their element and differ from single ones only in is_array.
class Everything : public Component {
  public:
    bool flag = false;
    std::int32_t number = 0;
    float speed = 0;
    std::string words;
    vec2 v2{0};
    vec3 v3{0};
    vec4 v4{0};
    quat turn{1, 0, 0, 0};
    Colour tint;
    ObjectRef target;
    CompRef<Runner> runner;
    // Later is only forward-declared here, so this reference has to be registrable with an
    // incomplete type. Its target name becomes known when Later is added and resolve_targets runs.
    CompRef<Later> later;
    std::shared_ptr<Clip> clip;
    Mood mood = Mood::Calm;
    Binding on_press;
    std::vector<ObjectRef> stations;
    std::vector<std::int32_t> counts;
    std::vector<std::shared_ptr<Clip>> clips;

    // The order of these calls is under test: the expected table is compared by position, so a
    // field added here needs a row at the same place there.
    static void describe(ClassBuilder<Everything>& c) {
        c.field("flag", &Everything::flag)
            .field("number", &Everything::number)
            .field("speed", &Everything::speed)
            .field("words", &Everything::words)
            .field("v2", &Everything::v2)
            .field("v3", &Everything::v3)
            .field("v4", &Everything::v4)
            .field("turn", &Everything::turn)
            .field("tint", &Everything::tint)
            .field("target", &Everything::target)
            .field("runner", &Everything::runner)
            .field("later", &Everything::later)
            .field("clip", &Everything::clip)
            .enum_field("mood", &Everything::mood, {"Calm", "Hungry", "Asleep"})
            .field("onPress", &Everything::on_press)
            .field("stations", &Everything::stations)
            .field("counts", &Everything::counts)
            .field("clips", &Everything::clips);
    }
};

class Later : public Component {};

class Door : public Component {
  public:
    // Open and the first step of Swing raise it, Close lowers it, so one number shows which calls
    // arrived.
    int opened = 0;
    float speed = 1;
    // Starts at -1, a value no test passes, so a door that was never called differs from one
    // called with the default argument 0.
    int last = -1;
    void Open() { ++opened; }
    void OpenBy(int n) { last = n; }
    // The wait keeps the sequence alive after its first step, so start_sequence returns true; one
    // that ends in its first step returns false.
    Sequence Swing() {
        ++opened;
        co_await next_frame();
    }
    static void describe(ClassBuilder<Door>& c) {
        c.field("speed", &Door::speed)
            .op("Open", &Door::Open)
            .op("OpenBy", &Door::OpenBy)
            .sequence("Swing", &Door::Swing);
    }
};

class SlidingDoor : public Door {
  public:
    float travel = 2;
    std::string label;
    void Close() { --opened; }
    void Say(std::string_view s) { label = s; }
    // Only travel is added as a field. The label member stays unregistered, and the inheritance
    // test relies on that when it expects exactly two fields.
    static void describe(ClassBuilder<SlidingDoor>& c) {
        c.inherit("Door")
            .field("travel", &SlidingDoor::travel)
            .op("Close", &SlidingDoor::Close)
            .op("Say", &SlidingDoor::Say);
    }
};

class Registration : public ::testing::Test {
  protected:
    // Runs before each test, but the static initialiser registers the classes only the first time.
    // Door is added before SlidingDoor, whose description inherits from it by name.
    void SetUp() override {
        static bool once = [] {
            register_runner();
            auto& r = Registry::global();
            r.add<Everything>("Everything");
            r.add<Later>("Later");
            r.resolve_targets();
            r.add<Door>("Door");
            r.add<SlidingDoor>("SlidingDoor");
            return true;
        }();
        (void)once;
    }
    World world;
};

TEST_F(Registration, FieldsInDeclarationOrderWithTheirKinds) {
    const ClassInfo* info = Registry::global().find("Everything");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, std::type_index(typeid(Everything)));
    EXPECT_EQ(Registry::global().find(typeid(Everything)), info);

    struct Expect {
        const char* name;
        FieldKind kind;
        bool array;
        const char* target;
    };
    const Expect expected[] = {
        {"flag", FieldKind::Bool, false, ""},
        {"number", FieldKind::Int, false, ""},
        {"speed", FieldKind::Float, false, ""},
        {"words", FieldKind::String, false, ""},
        {"v2", FieldKind::Vec2, false, ""},
        {"v3", FieldKind::Vec3, false, ""},
        {"v4", FieldKind::Vec4, false, ""},
        {"turn", FieldKind::Quat, false, ""},
        {"tint", FieldKind::Colour, false, ""},
        {"target", FieldKind::ObjectRef, false, ""},
        {"runner", FieldKind::ComponentRef, false, "Runner"},
        {"later", FieldKind::ComponentRef, false, "Later"},  // filled in by resolve_targets
        {"clip", FieldKind::Asset, false, "sound"},
        {"mood", FieldKind::Enum, false, ""},
        {"onPress", FieldKind::Binding, false, ""},
        {"stations", FieldKind::ObjectRef, true, ""},
        {"counts", FieldKind::Int, true, ""},
        {"clips", FieldKind::Asset, true, "sound"},
    };
    // Must stop the test on a mismatch, because the loop below indexes the expected table with the
    // field count of the class.
    ASSERT_EQ(info->fields.size(), std::size(expected));
    for (std::size_t i = 0; i < info->fields.size(); ++i) {
        const FieldInfo& f = info->fields[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(f.name, expected[i].name);
        EXPECT_EQ(f.kind, expected[i].kind) << field_kind_name(f.kind);
        EXPECT_EQ(f.is_array, expected[i].array);
        EXPECT_EQ(f.target, expected[i].target);
    }
    EXPECT_EQ(info->field("mood")->enum_names,
              (std::vector<std::string>{"Calm", "Hungry", "Asleep"}));
    EXPECT_EQ(info->field("nope"), nullptr);
}

TEST_F(Registration, FieldAccessReachesTheMembers) {
    Object* o = world.create_object("O");
    auto* e = o->add_component<Everything>();
    Runner* r = add_runner(o);
    const ClassInfo* info = e->class_info();
    ASSERT_EQ(info, Registry::global().find("Everything"));

    const FieldInfo* counts = info->field("counts");
    void* m = counts->access->member(*e);
    // Resizing comes before the element address is taken, since growing a vector can move its
    // storage. The two untouched elements stay zero, giving {0, 0, 42}.
    counts->access->resize(m, 3);
    *static_cast<std::int32_t*>(counts->access->element(m, 2)) = 42;
    EXPECT_EQ(e->counts, (std::vector<std::int32_t>{0, 0, 42}));
    EXPECT_EQ(counts->access->size(m), 3u);

    const FieldInfo* runner = info->field("runner");
    EXPECT_TRUE(runner->access->accepts(r));
    EXPECT_FALSE(runner->access->accepts(e));
    // A single field goes through the same element call as an array, with index 0.
    runner->access->comp_ref(runner->access->element(runner->access->member(*e), 0))->assign(r);
    EXPECT_EQ(e->runner.try_get(), r);

    const FieldInfo* clip = info->field("clip");
    auto sound = std::make_shared<Clip>();
    EXPECT_TRUE(clip->access->set_asset(clip->access->member(*e), sound));
    EXPECT_EQ(e->clip, sound);
    struct Picture : Asset {};
    // Picture is also an Asset, so the pointer converts and compiles; the refusal has to come from
    // a check at run time. The field keeps the earlier clip.
    EXPECT_FALSE(clip->access->set_asset(clip->access->member(*e), std::make_shared<Picture>()))
        << "an asset of another kind is refused";
    EXPECT_EQ(e->clip, sound);
}

TEST_F(Registration, OperationsAndSequencesByName) {
    const ClassInfo* door = Registry::global().find("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->operation("Open")->arg, ArgKind::None);
    EXPECT_EQ(door->operation("OpenBy")->arg, ArgKind::Int);
    EXPECT_EQ(door->operation("open"), nullptr) << "names compare with case";
    ASSERT_NE(door->sequence("Swing"), nullptr);

    Door* d = world.create_object("D")->add_component<Door>();
    EXPECT_TRUE(d->call("Open"));
    EXPECT_TRUE(d->call("OpenBy", 5));
    EXPECT_EQ(d->last, 5);
    // Conversion to int drops the fraction, so 2.9 arrives as 2 and is not rounded to 3.
    EXPECT_TRUE(d->call("OpenBy", 2.9f));  // converted to the parameter type
    EXPECT_EQ(d->last, 2);
    EXPECT_TRUE(d->call("OpenBy"));  // absent argument: the default value
    EXPECT_EQ(d->last, 0);
    EXPECT_TRUE(d->start_sequence("Swing"));
    // One from Open and one from Swing, whose first step runs inside start_sequence; no frame is
    // stepped in this test.
    EXPECT_EQ(d->opened, 2);

    LogCatcher errors(LogLevel::Error);
    EXPECT_FALSE(d->call("Shut"));
    EXPECT_EQ(errors.lines.size(), 1u);

    // Every call through the registration shows in the event stream.
    world.trace().set_capture(true);
    // The earlier successful calls were made before capture was on, so exactly one trace is
    // expected.
    d->call("Open");
    auto traces = world.trace().of_kind("trace");
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0]["what"], "Door.Open");
}

TEST_F(Registration, InheritTakesOverTheBaseAndAddsItsOwn) {
    const ClassInfo* sliding = Registry::global().find("SlidingDoor");
    ASSERT_NE(sliding, nullptr);
    ASSERT_EQ(sliding->fields.size(), 2u);
    // Inherited fields come first, followed by the class's own.
    EXPECT_EQ(sliding->fields[0].name, "speed");
    EXPECT_EQ(sliding->fields[1].name, "travel");
    EXPECT_TRUE(sliding->is_a("SlidingDoor"));
    EXPECT_TRUE(sliding->is_a("Door"));
    EXPECT_FALSE(Registry::global().find("Door")->is_a("SlidingDoor"));
    EXPECT_EQ(sliding->operation("Say")->arg, ArgKind::String);

    Object* o = world.create_object("O");
    auto* s = o->add_component<SlidingDoor>();
    EXPECT_EQ(o->get_component("Door"), s);
    EXPECT_EQ(o->get_component("SlidingDoor"), s);
    EXPECT_EQ(o->get_component<Door>(), s);
    EXPECT_EQ(s->class_name(), "SlidingDoor");
    EXPECT_TRUE(s->call("Open"));
    EXPECT_TRUE(s->call("Close"));
    EXPECT_TRUE(s->call("Say", std::string("shut")));
    EXPECT_EQ(s->label, "shut");
    // Open raised the counter to 1 and Close took it back to 0; the inherited Swing then makes it
    // 1 again.
    EXPECT_EQ(s->opened, 0);
    EXPECT_TRUE(s->start_sequence("Swing"));
    EXPECT_EQ(s->opened, 1);

    // A registered class can be made by name, as scene loading does.
    Component* made = o->add_component(*sliding);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<SlidingDoor*>(made), nullptr);
}

TEST_F(Registration, MessagesReachEveryComponentThatHasTheOperation) {
    Object* o = world.create_object("Cupboard");
    Door* a = o->add_component<Door>();
    SlidingDoor* b = o->add_component<SlidingDoor>();
    Runner* r = add_runner(o);
    Object* inner = world.create_object("Inner", o);
    Door* not_here = inner->add_component<Door>();

    LogCatcher errors(LogLevel::Error);
    // The result is the number of components that took the message: both doors, the second through
    // its inherited operation, while Runner has no OpenBy.
    EXPECT_EQ(o->send_message("OpenBy", 4), 2);
    EXPECT_EQ(a->last, 4);
    EXPECT_EQ(b->last, 4);
    EXPECT_EQ(not_here->last, -1) << "children are not asked";
    EXPECT_EQ(o->send_message("Ping"), 1);
    EXPECT_EQ(r->pings, 1);
    EXPECT_EQ(o->send_message("Nobody"), 0);
    EXPECT_TRUE(errors.lines.empty()) << "a message nobody takes is not an error";

    // A binding is a message with a chosen target, optionally to one class.
    Binding to_all{o, "", "OpenBy", 9};
    EXPECT_EQ(to_all.invoke(), 2);
    EXPECT_EQ(a->last, 9);
    Binding to_one{o, "SlidingDoor", "OpenBy", 1};
    // The argument given here replaces the stored 1, so b gets 3. The class name keeps the plain
    // Door out, and a still holds 9.
    EXPECT_EQ(to_one.invoke_with(3), 1);
    EXPECT_EQ(b->last, 3);
    EXPECT_EQ(a->last, 9);
    Binding missing{o, "", "Nobody", {}};
    EXPECT_EQ(missing.invoke(), 0);
    // Unlike send_message, a binding that reaches nobody logs an error. The catcher has been
    // listening since before the messages, so this one line is the only error of them all.
    EXPECT_EQ(errors.lines.size(), 1u);
}

}  // namespace
}  // namespace zd::test
