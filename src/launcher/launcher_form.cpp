#include "launcher/launcher_form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "launcher/launcher_core.h"
#include "launcher/titlebar.h"

TLauncherForm::TLauncherForm() : Titlebar1(new TTitlebar(this)) {
    setObjectName("TLauncherForm");
    setWindowTitle("Form1");
    resize(123, 34);
    setWindowOpacity(0.0);
    Titlebar1->SetVisible(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    FormCreate();
}

void TLauncherForm::FormCreate() {
    launcher::RunLauncher(QCoreApplication::applicationDirPath().toStdString());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
