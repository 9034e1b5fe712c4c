// Headers every test program includes, compiled once per program instead of
// once per file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
