#pragma once

namespace store::app {

// Sets up logging and translations, runs the single-instance application and
// gives the process exit status.
int run(int argc, char** argv);

}  // namespace store::app
