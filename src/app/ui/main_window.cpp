#include "app/ui/main_window.h"

#include <QStatusBar>
#include <QTabWidget>

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), Product(new QTabWidget(this)) {
    setObjectName("Form1");
    setWindowTitle("Tarvolen");
    Product->setObjectName("Product");
    static const char* const kPages[] = {"Product", "Product Information", "Accounts",
                                         "Category", "Sites", "Submit"};
    for (const char* caption : kPages) Product->addTab(new QWidget(Product), caption);
    setCentralWidget(Product);
    statusBar()->setObjectName("StatusBar1");
    resize(800, 600);
}

void TForm1::ShowStatus(const QString& text) { statusBar()->showMessage(text); }
