#include "VersionOption.h"

#include "app/FileVersion.h"

#include <cstdio>
#include <cstring>

bool PrintVersionWhenAsked(int argc, char* argv[])
{
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0)
        return false;
    std::printf("Quillon %s\n", GetFileVersion().text().toLatin1().constData());
    std::fflush(stdout);
    return true;
}
