/*
 * Builds the modal "PAD File Generation" window, with a read-only explanation above the Generate,
 * Upload and Continue buttons. The first two run callbacks that the caller sets, and the window
 * stays open after them. Continue and Escape both end it as accepted. ShowPadFileGeneration reuses
 * the window of a parent and returns whether its modal run was accepted.
 */
#include "product/ui/dialogs/pad_generation_form.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace product::ui {

TForm37::TForm37(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Memo1(new QPlainTextEdit),
      Button1(new QPushButton("&Generate PAD")),
      Button2(new QPushButton("&Upload to FTP")),
      Button3(new QPushButton("&Continue")) {
    setObjectName("Form37");
    setWindowTitle("PAD File Generation");
    setModal(true);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Button1->setObjectName("Button1");
    Button2->setObjectName("Button2");
    Button3->setObjectName("Button3");
    Button3->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);
    resize(460, 200);
    setMinimumSize(minimumSizeHint().expandedTo(QSize(400, 160)));

    connect(Button1, &QPushButton::clicked, this, &TForm37::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm37::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm37::Button3Click);
}

void TForm37::Button1Click() {
    // An unset callback leaves the button without effect.
    if (Generate)
        Generate();
}

void TForm37::Button2Click() {
    if (Upload)
        Upload();
}

void TForm37::Button3Click() {
    accept();
}

// Escape ends the window as accepted, just like Continue.
void TForm37::reject() {
    accept();
}

void TForm37::showEvent(QShowEvent* event) {
    // Centres the window over the owner's top-level window at each showing; without a parent it
    // keeps its own position.
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->geometry();
        move(frame.center() - rect().center());
    }
    QDialog::showEvent(event);
}

bool ShowPadFileGeneration(QWidget* parent, const std::string& explanation,
                           std::function<void()> generate, std::function<void()> upload) {
    // A window already made as a direct child of this parent is reused with new callbacks and
    // text; without a parent, each call makes a new one.
    TForm37* form =
        parent ? parent->findChild<TForm37*>("Form37", Qt::FindDirectChildrenOnly) : nullptr;
    if (!form)
        form = new TForm37(parent);
    form->Generate = std::move(generate);
    form->Upload = std::move(upload);
    form->Memo1->setPlainText(QString::fromStdString(explanation));
    return form->exec() == QDialog::Accepted;
}

}  // namespace product::ui
