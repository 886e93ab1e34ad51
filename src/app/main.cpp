#include "app/FernoApplication.h"

int main(int argc, char** argv)
{
    return ferno::runFerno(argc, argv);
}
