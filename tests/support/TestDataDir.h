// The fixtures folder, for every test file (included by the compiler for each
// one). The path is compiled into one file only, so the other test objects do
// not depend on where the checkout lies and the compiler cache can share them.
#pragma once

const char* fernoTestDataDir();

#define FERNO_TEST_DATA_DIR (fernoTestDataDir())
