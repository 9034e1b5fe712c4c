/*
 * Hands the process arguments to run and exits with its status.
 */
#include "app/application.hpp"

int main(int argc, char** argv) {
    return store::app::run(argc, argv);
}
