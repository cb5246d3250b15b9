#pragma once

#include <QApplication>

namespace product::ui {

// The one application object of the test program, whichever test file needs it first.
inline QApplication& TestApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static char name[] = "product_ui_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: Qt's input devices must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace product::ui
