/*
 * Builds the "Registration code" page: three radio buttons, each followed by its own form of code
 * fields, then two review-site code fields. OptionCaption is a label that wraps a radio button's
 * long caption and forwards a left click on it to the button. The radio buttons are pushed into
 * codeTypes_ in CodeTypes() order, and LoadEditor and StoreEditor rely on that order to map the
 * checked button to Code_Type.
 */
#include "product/ui/editor/product_editor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "product/product_lists.h"
#include "product/ui/editor/pages/editor_widgets.h"

namespace product::ui {

using namespace editor_widgets;

namespace {

// A radio button whose caption wraps to the page's width; a click on the caption picks it.
class OptionCaption : public QLabel {
  public:
    // The button itself has no text, so its accessible name comes from the caption; plain text
    // keeps the caption from being read as rich text.
    OptionCaption(const QString& text, QRadioButton* option) : QLabel(text), option_(option) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        option->setAccessibleName(text);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // As with a button, the click counts only when the left button is released inside the
        // label.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            option_->click();
        QLabel::mouseReleaseEvent(event);
    }

  private:
    QRadioButton* option_;
};

QHBoxLayout* WrappedOption(QRadioButton* option, const char* caption) {
    auto* row = new QHBoxLayout;
    // Aligning the button to the top keeps it beside the first line of a caption that wraps.
    row->addWidget(option, 0, Qt::AlignTop);
    row->addWidget(new OptionCaption(caption, option), 1);
    return row;
}

}  // namespace

QWidget* TProductInformation::RegistrationPage() {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    using R = ProductRecord;
    static const char* const kOptions[] = {
        "Registration code does not depend on Regsitration name.",
        "Registration code is generated for each name individually.",
        "Product registration requires more than 1 code or other complicated method is used. "
        "Describe it below and enter codes in one line."};
    auto* single = new QFormLayout;
    auto* personal = new QFormLayout;
    auto* complex = new QFormLayout;
    QFormLayout* forms[] = {single, personal, complex};
    // The three passes pair kOptions[i], forms[i] and CodeTypes()[i]; CodeTypes() must list at
    // least three entries, in the order of the captions.
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton;
        option->setObjectName(QString("Code_Type_") + Q(CodeTypes()[static_cast<std::size_t>(i)]));
        // A switch between the auto-exclusive buttons toggles two of them, so Modified can run
        // twice; during LoadEditor filling_ makes both calls do nothing.
        connect(option, &QRadioButton::toggled, this, &TProductInformation::Modified);
        codeTypes_.push_back(option);
        layout->addLayout(WrappedOption(option, kOptions[i]));
        layout->addLayout(forms[i]);
    }
    Text(single, "Registration Code:", "Single_Registration_Code", &R::Single_Registration_Code);
    Text(personal, "Registration Name:", "Registration_Name", &R::Registration_Name);
    Text(personal, "Registration Code:", "Registration_Code", &R::Registration_Code);
    Text(complex, "Description:", "Complex_Code", &R::Complex_Code);
    auto* reviews = new QFormLayout;
    reviews->addRow(new QLabel("Winpicks Review"));
    Text(reviews, "Registration Code:", "WinPicks_Code", &R::WinPicks_Code);
    reviews->addRow(new QLabel("fdepot"));
    Text(reviews, "Registration Code:", "FDepot_Code", &R::FDepot_Code);
    layout->addLayout(reviews);
    layout->addStretch();
    return Scrolled(inner);
}

}  // namespace product::ui
