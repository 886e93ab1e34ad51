// The leak checker's default suppressions, built into the test program: one-
// time caches of the font, GL and windowing stacks that the program does not
// own (the same list as tests/lsan.supp, which needs LSAN_OPTIONS to reach
// each test process).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libQt6\n"
           "leak:libGLX\n"
           "leak:libEGL\n"
           "leak:libgallium\n"
           "leak:swrast\n"
           "leak:libdbus\n"
           "leak:libglib\n";
}
