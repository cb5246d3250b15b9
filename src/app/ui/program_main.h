#pragma once

// The main routine: one instance, the main window, the message loop.
int ProgramMain(int argc, char** argv);
