// The process entry of the frame: sysWinMain with the game's hooks, and the
// program start that chooses the platform back end first.

#include <cstdio>
#include <string>

#include "engine/app/app_frame.h"

int sysWinMain(void *instance, void *previousInstance, const char *commandLine, int showCommand) {
    (void)instance;
    (void)previousInstance;
    (void)commandLine;
    (void)showCommand;
    if (sysInit(&OnAppMessage) != 0) {
        return 0; // another instance runs and has been raised
    }
    OnAppStart();
    sysMainLoop(&OnAppFrame);
    OnAppExit();
    sysDone();
    return 0;
}

int sysRunProgram(int argc, const char *const *argv) {
    std::string error;
    if (platStart(argc, argv, &error) == 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const int result = sysWinMain(nullptr, nullptr, "", 0);
    // An output of the run that failed (a screenshot) fails the run.
    const int finished = platShutdown();
    return result != 0 ? result : finished;
}
