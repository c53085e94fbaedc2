#pragma once
// The names a registered class offers to scenes and buttons: its fields in
// declaration order, its operations and its sequences, spelled exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace zd::test {

struct ClassContract {
    const char* cls;
    std::vector<std::string> fields, ops, sequences;
};

inline std::vector<std::string> names_of(const auto& items) {
    std::vector<std::string> out;
    for (auto& i : items) out.push_back(i.name);
    return out;
}

inline void expect_contracts(const std::vector<ClassContract>& contracts) {
    for (const ClassContract& c : contracts) {
        const ClassInfo* info = Registry::global().find(c.cls);
        ASSERT_NE(info, nullptr) << c.cls;
        EXPECT_EQ(names_of(info->fields), c.fields) << c.cls;
        EXPECT_EQ(names_of(info->operations), c.ops) << c.cls;
        EXPECT_EQ(names_of(info->sequences), c.sequences) << c.cls;
    }
}

}  // namespace zd::test
