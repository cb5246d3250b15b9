#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "platform/files/tag_line_file.h"
#include "support/temp_folder.h"

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "app_ui_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: Qt's input devices must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A left click at `at`, as the user gives it.
inline void Click(QWidget* widget, const QPoint& at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// A program folder with quick tips off and the company "Xco"; given product lines, also its one
// product "Alpha" with them as its "product.dat".
inline void WriteXcoFolder(const std::filesystem::path& folder, const std::string& product = {}) {
    const std::filesystem::path company = folder / "Products" / "Xco";
    std::filesystem::create_directories(company);
    platform::SaveStringToFile(folder / "Prefs.ini", "<Quick_Tips>N</Quick_Tips>");
    platform::SaveStringToFile(company / "Company.dat", "<Company_Name>Xco</Company_Name>\r\n");
    if (product.empty())
        return;
    std::filesystem::create_directories(company / "Alpha");
    platform::SaveStringToFile(company / "products.dat", "Alpha\r\n");
    platform::SaveStringToFile(company / "Alpha" / "product.dat", product);
}

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// When the next modal window opens, `act` runs on it (polled, so no loop is nested).
inline void OnNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && ++*tries < 250)
            return;
        timer->stop();
        timer->deleteLater();
        if (modal != nullptr)
            act(modal);
    });
    timer->start(20);
}

using TempFolder = support::TempFolder;
