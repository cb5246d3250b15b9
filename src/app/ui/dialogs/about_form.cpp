#include "app/ui/dialogs/about_form.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/build_info.h"
#include "app/ui/main/style_picture.h"

namespace {

QString LinkHtml(const QString& href, const QString& text) {
    return QString("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace

TAboutForm::TAboutForm(QString website, QString contactAddress,
                       std::function<void(const QString&)> openLink, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      website_(std::move(website)),
      contact_(std::move(contactAddress)),
      openLink_(std::move(openLink)),
      line_(new QLabel),
      websiteLink_(new QLabel) {
    setObjectName("AboutForm");
    setWindowTitle("About Tarvolen");
    auto* picture = new QLabel;
    picture->setObjectName("Image1");
    picture->setPixmap(StylePicture(style()->standardIcon(QStyle::SP_MessageBoxInformation), 64));
    picture->setAlignment(Qt::AlignCenter);
    line_->setObjectName("VersionLabel");
    line_->setTextFormat(Qt::PlainText);
    line_->setAlignment(Qt::AlignCenter);

    auto* contactLink = new QLabel;
    contactLink->setObjectName("ContactLink");
    if (contact_.isEmpty()) {
        contactLink->setTextFormat(Qt::PlainText);
        contactLink->setText("(not set)");
    } else {
        contactLink->setTextFormat(Qt::RichText);
        contactLink->setText(LinkHtml("mailto:" + contact_, contact_));
    }
    websiteLink_->setObjectName("WebsiteLink");
    for (QLabel* link : {contactLink, websiteLink_}) {
        link->setOpenExternalLinks(false);
        connect(link, &QLabel::linkActivated, this, [this](const QString& href) {
            if (openLink_)
                openLink_(href);
        });
    }

    auto* greeting = new QGroupBox("From Developers:");
    auto* greetingText = new QPlainTextEdit(
        "Thank you for choosing Tarvolen. We hope it saves you many hours of filling in "
        "forms, and we are glad to hear what would make it better.");
    greetingText->setReadOnly(true);
    greetingText->setFixedHeight(70);
    (new QVBoxLayout(greeting))->addWidget(greetingText);

    auto* ok = new QPushButton("OK");
    ok->setObjectName("Button1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(line_);
    layout->addWidget(new QLabel("Contact Orvane:"));
    layout->addWidget(contactLink);
    layout->addWidget(new QLabel("Official Tarvolen website:"));
    layout->addWidget(websiteLink_);
    layout->addWidget(greeting);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}

void TAboutForm::FormShow() {
    line_->setText(QString::fromStdString(app::AboutLine()));
    if (website_.isEmpty()) {
        websiteLink_->setTextFormat(Qt::PlainText);
        websiteLink_->setText("(not set)");
    } else {
        websiteLink_->setTextFormat(Qt::RichText);
        websiteLink_->setText(LinkHtml(website_, website_));
    }
}

void TAboutForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TAboutForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormShow();
    QDialog::changeEvent(event);
}
