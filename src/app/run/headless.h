#pragma once
#include "app/run/session.h"

namespace zd::app {

// Steps the session at a fixed rate, driven by the script when there is one.
// Returns the process exit code.
int run_headless(Session& session);

}  // namespace zd::app
