#include <gtest/gtest.h>

#include "anim_fixture.h"

namespace zd::test {
namespace {

using nlohmann::json;

}  // namespace
}  // namespace zd::test
