#include <QApplication>

#include "app/ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvolen");
    TForm1 window;
    window.show();
    return app.exec();
}
