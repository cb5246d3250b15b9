/*
 * Shows the product pages' notices and confirmations as modal message boxes over the parent,
 * titled with the application name; each method picks an icon and a button set, and the
 * confirmations turn the pressed button into a bool.
 */
#include "product/ui/dialogs/ask.h"

#include <QApplication>
#include <QMessageBox>

namespace product::ui {

namespace {

QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const std::string& text,
                                 QMessageBox::StandardButtons buttons) {
    QString shown = QString::fromStdString(text);
    // Windows line breaks are folded to plain newlines before display.
    shown.replace("\r\n", "\n");
    QMessageBox box(icon, QApplication::applicationName(), shown, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void MessageBoxAsk::Information(const std::string& text) {
    Show(parent_, QMessageBox::Information, text, QMessageBox::Ok);
}

void MessageBoxAsk::Error(const std::string& text) {
    Show(parent_, QMessageBox::Critical, text, QMessageBox::Ok);
}

bool MessageBoxAsk::YesNo(const std::string& text) {
    // Any answer other than Yes, including closing the box, yields false.
    return Show(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool MessageBoxAsk::OkCancel(const std::string& text) {
    return Show(parent_, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

}  // namespace product::ui
