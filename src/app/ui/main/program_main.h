#pragma once

// The main routine: one instance, the main window, the message loop.
int ProgramMain(int argc, char** argv);

class QApplication;

// Names the application. No display name is set: on X11 Qt appends it to every window
// title, and the windows' own titles already name the program.
void NameApplication(QApplication& application);
