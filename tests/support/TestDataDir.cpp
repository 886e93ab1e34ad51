/*
 * Returns the fixtures path that the build supplies as a macro.
 */
#include "support/TestDataDir.h"

const char* fernoTestDataDir() { return FERNO_TEST_DATA_PATH; }
