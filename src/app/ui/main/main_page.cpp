#include "app/ui/main/main_page.h"

MainPage::MainPage(const QString& caption, const QString& objectName, QWidget* parent)
    : QWidget(parent), caption_(caption) {
    setObjectName(objectName);
}
