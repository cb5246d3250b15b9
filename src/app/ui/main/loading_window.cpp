#include "app/ui/main/loading_window.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/main/style_picture.h"

namespace {

constexpr int kPictureSize = 48;
constexpr int kWidth = 400;
constexpr qint64 kPaintIntervalMs = 40;

}  // namespace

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
    image->setPixmap(StylePicture(style()->standardIcon(QStyle::SP_DirIcon), kPictureSize));
    image->setFixedSize(kPictureSize, kPictureSize);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    for (QLabel* label : {label1_, label2_}) {
        // Site names come from the site database: shown as they are, never as markup. A long
        // one runs past the window's edge and is cut there; the window keeps its width.
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label);
    }
    label1_->setObjectName("Label1");
    label2_->setObjectName("Label2");
    setFixedWidth(kWidth);
}

void TForm23::Open() {
    painted_.invalidate();
    label2_->clear();
    show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm23::SetLabel1(const std::string& text) {
    label1_->setText(QString::fromStdString(text));
    PaintLabels();
}

void TForm23::SetLabel2(const std::string& text) {
    label2_->setText(QString::fromStdString(text));
    PaintLabels();
}

void TForm23::PaintLabels() {
    if (painted_.isValid() && painted_.elapsed() < kPaintIntervalMs)
        return;
    label1_->repaint();
    label2_->repaint();
    painted_.start();
}

void TForm23::Close() {
    hide();
}

void TForm23::ShowFirstPage() {
    if (showFirstPage_)
        showFirstPage_();
}
