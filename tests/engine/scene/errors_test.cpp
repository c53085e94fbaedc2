// Broken content gives one clear error naming the file, object, component and
// field, and never a crash or a half-built scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/scene/scene_compiler.h"
#include "engine/scene/validate.h"
#include "test_classes.h"

namespace zd::test {
namespace {

// One row is one broken fixture scene and the single error it must give. The scene name also
// becomes the test's name suffix, so it must be unique and hold just letters, digits and
// underscores.
struct BadCase {
    const char* scene;
    const char* where;    // the start of the message: file, line and column, and place
    const char* message;  // part of the rest
};

// The table is used twice: ErrorsTest compiles each scene alone, and the Validate test looks for
// the same places in a check of the whole folder. The numbers in the places are line and column,
// so reformatting a fixture means updating its row. Rows may name a prefab file instead of the
// scene when the fault lies there, as bad_inside does.
const BadCase kBad[] = {
    {"bad_json", "scenes/bad_json.json: ", "malformed JSON"},
    {"bad_class", "scenes/bad_class.json:7:20: /A: Nope: ", "unknown component class 'Nope'"},
    {"bad_field", "scenes/bad_field.json:9:23: /A: Holder.speeed: ", "unknown field"},
    {"bad_type", "scenes/bad_type.json:9:22: /A: Holder.count: ", "expects an integer, got string"},
    {"bad_array", "scenes/bad_array.json:11:15: /A: Holder.numbers[1]: ", "expects an integer"},
    {"bad_child_type", "scenes/bad_child_type.json:12:25: /A/C: Holder.flag: ", "expects true or false"},
    {"bad_enum", "scenes/bad_enum.json:9:21: /A: Holder.mode: ", "'Sideways' is not one of: Walk, Run"},
    {"bad_ref", "scenes/bad_ref.json:9:23: /A: Holder.target: ", "dangling reference '/A/Missing'"},
    {"bad_relative_ref", "scenes/bad_relative_ref.json:9:23: /A: Holder.target: ", "dangling reference '../../Up'"},
    {"bad_comp_ref", "scenes/bad_comp_ref.json:9:24: /A: Holder.counter: ", "no Counter component on /A"},
    {"bad_asset", "scenes/bad_asset.json:9:21: /A: Holder.icon: ", "missing asset 'sprites/missing'"},
    {"bad_asset_kind", "scenes/bad_asset_kind.json:9:21: /A: Holder.icon: ", "'models/cube' is a model, not a sprite"},
    {"bad_binding", "scenes/bad_binding.json:9:25: /A: Holder.on_click: ", "no component on /A has the operation 'Nope'"},
    {"bad_binding_arg", "scenes/bad_binding_arg.json:17:25: /A: Holder.on_click: ", "argument of 'Add': expects an integer"},
    // The cycle is reported where it closes.
    {"bad_cycle", "prefabs/loop_b.json: /B/(loop_a): ", "prefab cycle: loop_a -> loop_b -> loop_a"},
    {"bad_prefab", "scenes/bad_prefab.json: /G: ", "missing prefab 'ghost'"},
    {"bad_override", "scenes/bad_override.json:7:20: /S: ", "override target 'Nothing' is not in the prefab"},
    {"bad_inside", "prefabs/broken_inside.json:7:17: /Inst: Holder.nope: ", "unknown field"},
};

class ErrorsTest : public ::testing::TestWithParam<BadCase> {
protected:
    // The fixtures name classes such as Holder and Counter, so these must be registered before a
    // scene is compiled. This runs before each parameter, so registering again in the same process
    // has to work.
    void SetUp() override { register_test_classes(); }
};

TEST_P(ErrorsTest, NamesWhereAndWhat) {
    const BadCase& c = GetParam();
    // The asset database is built on the store and the compiler on both, so the order of
    // declaration matters. Destruction runs in reverse and takes the compiler down first.
    ContentStore store(fixtures());
    AssetDatabase assets(store);
    SceneCompiler compiler(store, assets);
    ContentErrors errors;
    EXPECT_EQ(compiler.scene(c.scene, errors), nullptr);
    // Exactly one error is wanted, so a single fault must not set off follow-up errors. The check
    // is fatal because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << join_errors(errors);
    std::string text = errors[0].text();
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a prefix test. A plain find would accept the place in the middle of the text.
    EXPECT_EQ(text.rfind(c.where, 0), 0u) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // The compiler is new for each case, so a count of zero speaks for this scene alone.
    EXPECT_EQ(compiler.cached_scenes(), 0u) << "a failed scene is not cached";
}

// The lambda replaces the default numeric suffixes with scene names, giving for example
// Fixtures/ErrorsTest.NamesWhereAndWhat/bad_json, so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Fixtures, ErrorsTest, ::testing::ValuesIn(kBad),
                         [](const auto& param_info) { return std::string(param_info.param.scene); });

TEST(Validate, ReportsEveryBrokenFileAndNothingElse) {
    register_test_classes();
    ContentErrors errors = validate_content(fixtures());
    std::string all = join_errors(errors);
    // The errors are searched as one joined text, so their order does not matter. Just the place
    // is looked for here; the wording after it is checked by ErrorsTest.
    for (const BadCase& c : kBad) EXPECT_NE(all.find(c.where), std::string::npos) << c.scene << "\n" << all;
    EXPECT_NE(all.find("build.json: scenes: scene 'Gone' is listed but scenes/Gone.json does not exist"), std::string::npos) << all;
    EXPECT_NE(all.find("sprites/bad_icon.json: unknown icon 'kettle'"), std::string::npos) << all;
    // The prefab cycle is also reported on the prefab files themselves.
    EXPECT_NE(all.find("prefabs/loop_a.json"), std::string::npos) << all;
    // A good file must not be mentioned at all, not even inside another file's error. This is a
    // substring search, so a broken fixture named block.json would trip the entry lock.json.
    for (const char* good : {"First.json", "Second.json", "station.json", "lock.json", "cube.json", "red.json"})
        EXPECT_EQ(all.find(good), std::string::npos) << good << "\n" << all;
}

// The chain p0 to p6 has no cycle, so it is the limit on the number of objects that has to stop
// it. Ten placements on each of six levels give 10^6 leaves, four times the 250000 named in the
// error.
TEST(Prefabs, PlacingEachOtherTooOftenIsAnErrorNotAnOutOfMemory) {
    register_test_classes();
    // The folder does not exist; the documents come from the put calls below.
    ContentStore store("/nonexistent");
    // Each level places the next ten times: a million objects from seven small files.
    for (int i = 0; i < 6; ++i) {
        nlohmann::json children = nlohmann::json::array();
        // In the braces, each pair whose first element is a string makes nlohmann build an object
        // with the keys prefab and name, not a nested array.
        for (int k = 0; k < 10; ++k) children.push_back({{"prefab", "p" + std::to_string(i + 1)}, {"name", "C" + std::to_string(k)}});
        store.put("prefabs/p" + std::to_string(i) + ".json", nlohmann::json{{"name", "L"}, {"children", children}}.dump());
    }
    // The leaf places nothing and ends the chain that p5 leads into.
    store.put("prefabs/p6.json", R"({"name": "Leaf"})");
    store.put("scenes/Boom.json", R"({"objects": [{"prefab": "p0"}]})");
    AssetDatabase assets(store);
    SceneCompiler compiler(store, assets);
    ContentErrors errors;
    EXPECT_EQ(compiler.scene("Boom", errors), nullptr);
    // The number of errors is left open here; it is enough that the limit is named among them.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(join_errors(errors).find("more than 250000 objects"), std::string::npos) << join_errors(errors);
}

// A typo in a prefab is one fault wherever the prefab stands; the same typo
// written in two places is two.
TEST(Validate, AMistakeInAPrefabIsReportedOnceForAllItsInstances) {
    register_test_classes();
    ContentStore store("/nonexistent");
    store.put("prefabs/lamp.json", "{\"name\": \"Lamp\",\n \"components\": [{\"class\": \"Holder\", \"fields\": {\"speeed\": 1}}]}");
    // Three instances share the lamp's mistake and Own repeats it in the scene itself. The spaces
    // inside this raw string count towards the column 81 expected below, so indenting it
    // differently breaks the test.
    store.put("scenes/Street.json", R"({"objects": [
        {"prefab": "lamp", "name": "L1"}, {"prefab": "lamp", "name": "L2"}, {"prefab": "lamp", "name": "L3"},
        {"name": "Own", "components": [{"class": "Holder", "fields": {"speeed": 2}}]}]})");
    AssetDatabase assets(store);
    SceneCompiler compiler(store, assets);
    ContentErrors errors;
    EXPECT_EQ(compiler.scene("Street", errors), nullptr);
    // Before merging there is one error per object: L1, L2, L3 and Own.
    ASSERT_EQ(errors.size(), 4u) << join_errors(errors);

    // Errors from the same place in a file fold into the first of them, which keeps its object
    // path and counts the others. Three lamp errors become /L1 with "2 more", and the one from Own
    // stays as it was.
    ContentErrors faults = one_per_fault(errors);
    ASSERT_EQ(faults.size(), 2u) << join_errors(faults);
    EXPECT_EQ(faults[0].text(),
              "prefabs/lamp.json:2:58: /L1: Holder.speeed: unknown field (and in 2 more objects made from the same lines)");
    EXPECT_EQ(faults[1].text(), "scenes/Street.json:3:81: /Own: Holder.speeed: unknown field");
    // Errors with no place in a file stay apart unless they read the same.
    ContentErrors placeless = one_per_fault({{"a.json", "/X", "", "", "bad"}, {"a.json", "/Y", "", "", "bad"},
                                             {"a.json", "/X", "", "", "bad"}});
    // The first and third entries are identical and merge, while /Y differs in its path and stays,
    // so three become two.
    EXPECT_EQ(placeless.size(), 2u) << join_errors(placeless);
}

TEST(ContentStore, AKeyGivenTwiceOrAnOverlongArrayIsAnErrorSayingWhere) {
    std::string many = "[";
    // The loop runs up to and including the limit, so the array has one element more than is
    // allowed. The first element goes in without a comma.
    for (std::size_t i = 0; i <= kMaxJsonArrayElements; ++i) many += i ? ",0" : "0";
    many += "]";
    struct Case {
        const char* text;
        const char* message;
    };
    // Places are written as JSON pointers that count from 0, so /objects/1 is the second object. A
    // null text marks the case whose document is put together at run time from the long array.
    const Case cases[] = {
        {R"({"name": "A", "name": "B"})", "at /: the key \"name\" is given twice"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"class": "Holder", "count": 1, "count": 2}]}]})",
         "at /objects/1/components/0: the key \"count\" is given twice"},
        {nullptr, "at /objects/0/components/0/numbers: an array of more than 100000 elements"},
    };
    for (const Case& c : cases) {
        ContentStore store("/nonexistent");
        std::string text = c.text ? c.text
                                  : R"({"objects": [{"components": [{"class": "Holder", "numbers": )" + many + "}]}]}";
        store.put("scenes/Bad.json", text);
        std::string error;
        EXPECT_EQ(store.document("scenes/Bad.json", error), nullptr) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The same keys in different objects are fine.
    ContentStore store("/nonexistent");
    // The key name appears three times, once in each of three objects, so a check that remembered
    // keys across objects would wrongly refuse this.
    store.put("scenes/Good.json", R"({"name": "A", "objects": [{"name": "B"}, {"name": "C"}]})");
    std::string error;
    EXPECT_NE(store.document("scenes/Good.json", error), nullptr) << error;
}

// The same value down to the kind of every number (unsigned, signed, float).
bool same_json(const nlohmann::json& a, const nlohmann::json& b) {
    // The kinds are compared first because nlohmann's == converts between numbers: 1 and 1.0 would
    // pass as equal.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Both iterators move together, which the size check above makes safe for ib. The objects
        // keep their keys sorted, so equal objects meet the same key at each step.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !same_json(ia.value(), ib.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_json(a[i], b[i])) return false;
        return true;
    }
    // What is left are scalars of the same kind. Floats are compared exactly, so a conversion that
    // is off by the last bit shows.
    return a == b;
}

std::string plain_parse_error(const std::string& text) {
    try {
        nlohmann::json ignored = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The catch takes the base class because not every failure is a parse_error: a number too
        // large, such as 1e400, throws out_of_range.
        return e.what();
    }
    // Valid text gives this marker, so an entry of the bad list that in fact parses cannot match
    // the expected message.
    return "(no error)";
}

// The strict reading checks more but builds the very document the plain parser does.
TEST(ContentStore, ADocumentIsWhatThePlainParserReads) {
    // 300 nested arrays show that deep nesting is read the same way too.
    std::string deep = std::string(300, '[') + std::string(300, ']');
    // The large integers sit on the edges of 64 bits: 18446744073709551615 still fits an unsigned
    // number, and one more becomes a float. In the same way -9223372036854775808 is the lowest
    // signed value, and one less becomes a float.
    const std::string texts[] = {
        R"({"objects": [{"name": "A", "position": [1, -2.5, 3e2], "components": [{"class": "Holder",
            "fields": {"count": 18446744073709551615, "neg": -9223372036854775808, "f": 0.1, "s": "\u00e9\n",
                       "big": 18446744073709551616, "small": -9223372036854775809, "zero": -0, "e": 1E-3,
                       "b": [true, false, null], "nested": [[], {}, [[{"x": {"y": [0]}}]]]}}]}], "_note": ""})",
        R"([1, {"a": [2, {"b": 3}], "c": 4}, "five", "\"\\\/\b\f\n\r\t", "\ud83d\ude00 \u0000 caf\u00c3"])",
        "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x98\", \"\x7f\"]",  // UTF-8 as written
        "\xef\xbb\xbf{\"bom\": 1}",
        "[0.1234567890123456789012345678901234567890123456789012345678901234567890]",
        // Numbers where a conversion that is not correctly rounded, or gives up out of range, shows.
        R"([1e-400, 4.9e-324, 2.2250738585072011e-308, 2.2250738585072012e-308, 1.7976931348623157e308,
            0.1e1, 3.14159265358979323846264338327950288, 9007199254740993, 9007199254740993.0,
            123456789012345678901234567890, -123456789012345678901234567890, 5e-1, 1E+2, -0.0, 0e0])",
        deep,
        R"("only a string")",
        " \t\r\n 42 \n",
    };
    for (const std::string& text : texts) {
        ContentStore store("/nonexistent");
        store.put("a.json", text);
        std::string error;
        DocumentPtr doc = store.document("a.json", error);
        ASSERT_NE(doc, nullptr) << error;
        EXPECT_TRUE(same_json(doc->value, nlohmann::json::parse(text))) << text;
    }
    // A malformed file reads as the plain parser words it.
    const std::string bad[] = {
        R"({"a": [1, 2,]})", R"({"a": 1} x)", R"({"a": tru})", "", R"([01])", R"([1.])", R"([-])", R"([1e400])",
        R"(["\ud800"])", R"(["\udc00"])", R"(["\x"])", "[\"a\x01\"]", "[\"\xc3\x28\"]", "[\"\xed\xa0\x80\"]",
        "\xef\xbb{}", R"({"a" 1})", R"({"a": 1,})", R"(["unterminated)", R"([1 2])", "[1]\n//",
    };
    for (const std::string& text : bad) {
        ContentStore store("/nonexistent");
        store.put("a.json", text);
        std::string error;
        EXPECT_EQ(store.document("a.json", error), nullptr) << text;
        // The whole message is compared, so the position and wording must match nlohmann's and not
        // just the fact of failing.
        EXPECT_EQ(error, "malformed JSON: " + plain_parse_error(text)) << text;
    }
}

// Every file of the game reads into the same document either way.
TEST(ContentStore, TheGamesContentReadsAsThePlainParserReadsIt) {
    ContentStore store(ZD_CONTENT_DIR);
    std::size_t files = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(ZD_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") continue;
        // The store takes names relative to its folder with forward slashes, and generic_string
        // gives those on Windows as well; a backslash would be refused as an unsafe name.
        std::string name = std::filesystem::relative(entry.path(), ZD_CONTENT_DIR).generic_string();
        // Binary mode keeps line endings as they are, so both readings start from the same bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being read as a function
        // declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        DocumentPtr doc = store.document(name, error);
        ASSERT_NE(doc, nullptr) << name << ": " << error;
        EXPECT_TRUE(same_json(doc->value, nlohmann::json::parse(text))) << name;
        ++files;
    }
    // Without this an empty or wrong folder would pass, since the loop would have nothing to
    // compare.
    EXPECT_GT(files, 100u);
}

// The newline comes out as the four characters \x0a and the escape byte as \x1b. Printed raw, the
// first would split one error over two lines and the second would start a terminal colour code.
TEST(ContentError, ControlCharactersInNamesArePrintedEscaped) {
    ContentError e{"scenes/A.json", "/Evil\nerror: forged\x1b[31m", "Holder", "count", "expects an integer"};
    EXPECT_EQ(e.text(), "scenes/A.json: /Evil\\x0aerror: forged\\x1b[31m: Holder.count: expects an integer");
}

TEST(Validate, AMissingFolderIsOneError) {
    ContentErrors errors = validate_content("/nonexistent/content");
    // The check is fatal because the next line reads the first error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text().find("does not exist"), std::string::npos);
}

TEST(ContentStore, NamesCannotLeaveTheFolder) {
    // Going up is refused wherever it stands in the name: a/../../b.json starts inside the folder
    // and still ends above it.
    for (const char* bad : {"../secret.json", "/etc/passwd", "a/../../b.json", "a//b.json", "a\\b.json", "", "c:x"})
        EXPECT_FALSE(ContentStore::safe_name(bad)) << bad;
    EXPECT_TRUE(ContentStore::safe_name("sprites/ui/lock.json"));
    ContentStore store(fixtures());
    std::string err;
    // The store here has a real folder behind it, so the wording checked next shows that the name
    // itself was refused, not that a file was missing.
    EXPECT_EQ(store.document("../content/build.json", err), nullptr);
    EXPECT_NE(err.find("not a path inside"), std::string::npos);
}

}  // namespace
}  // namespace zd::test
