#include "app/ui/loading_window.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

TForm23::TForm23(std::function<void()> showFirstPage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      showFirstPage_(std::move(showFirstPage)),
      label1_(new QLabel),
      label2_(new QLabel) {
    setObjectName("Form23");
    setWindowTitle("Loading necessary files");
    setModal(false);
    auto* image = new QLabel;
    image->setObjectName("Image1");
    image->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    image->setAlignment(Qt::AlignCenter);
    label1_->setObjectName("Label1");
    label2_->setObjectName("Label2");
    // Site names come from the site database: shown as they are, never as markup.
    label1_->setTextFormat(Qt::PlainText);
    label2_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(image);
    layout->addWidget(label1_);
    layout->addWidget(label2_);
    setMinimumWidth(360);
}

void TForm23::Open() {
    label2_->clear();
    show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm23::SetLabel1(const std::string& text) {
    label1_->setText(QString::fromStdString(text));
    label1_->repaint();
}

void TForm23::SetLabel2(const std::string& text) {
    label2_->setText(QString::fromStdString(text));
    label2_->repaint();
}

void TForm23::Close() {
    hide();
}

void TForm23::ShowFirstPage() {
    if (showFirstPage_)
        showFirstPage_();
}
