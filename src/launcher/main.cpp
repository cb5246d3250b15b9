#include <QApplication>

#include "launcher/launcher_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvolen launcher");
    QApplication::setApplicationDisplayName("Tarvolen launcher");
    TLauncherForm form;
    form.show();
    return app.exec();
}
