#pragma once

// Registers the story's widget kinds with the game's widget factory and puts
// the book and the comics into the application's seams table (the other
// entries are kept).
void InstallStoryWindows();
