#include "product/ui/editor/description_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <limits>

#include "product/description_languages.h"

namespace product::ui {

platform::Lines EditorLines(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    platform::Lines lines;
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

void SetEditorLines(QPlainTextEdit* memo, const platform::Lines& lines) {
    QStringList list;
    for (const std::string& line : lines)
        list.push_back(QString::fromStdString(line));
    memo->setPlainText(list.join('\n'));
}

namespace {

constexpr int kLimits[] = {kDesc45Limit, kDesc80Limit, kDesc250Limit, kDesc450Limit,
                           kDesc2000Limit};

const char* const kEnglishNames[] = {"Keywords", "Edit16", "Edit20", "Memo1", "Memo2", "Memo3"};
const char* const kRoleNames[] = {"Keywords", "Desc45", "Desc80", "Desc250", "Desc450", "Desc2000"};
const char* const kCaptions[] = {"Keywords:",
                                 "45 Char. Description:",
                                 "80 Char. Description:",
                                 "250 Char. Description:",
                                 "450 Char. Description:",
                                 "2000 Char. Description:"};

// A short field's length limit stops typing only: a longer text put in keeps all of it.
void SetLimitedText(QLineEdit* edit, const QString& text, int limit) {
    edit->setMaxLength(std::max<int>(limit, static_cast<int>(text.size())));
    edit->setText(text);
}

}  // namespace

TDescriptionPanel::TDescriptionPanel(bool english, QWidget* parent)
    : QWidget(parent),
      Keywords(new QLineEdit(this)),
      Desc45(new QLineEdit(this)),
      Desc80(new QLineEdit(this)),
      Desc250(new QPlainTextEdit(this)),
      Desc450(new QPlainTextEdit(this)),
      Desc2000(new QPlainTextEdit(this)),
      Button12(new QPushButton("Add Language", this)),
      Button22(new QPushButton("Delete Language", this)) {
    SetUpFields(english);
    BuildLayout(english ? kEnglishNames : kRoleNames);
    Wire();
}

// Limits, scrolling and, for an extra language, the frameless Tahoma look.
void TDescriptionPanel::SetUpFields(bool english) {
    QWidget* fields[] = {Keywords, Desc45, Desc80, Desc250, Desc450, Desc2000};
    Button12->setObjectName("Button12");
    Button22->setObjectName("Button22");
    Keywords->setMaxLength(std::numeric_limits<int>::max());  // keywords have no limit
    Desc45->setMaxLength(kLimits[0]);
    Desc80->setMaxLength(kLimits[1]);
    for (QPlainTextEdit* memo : {Desc250, Desc450, Desc2000}) {
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
    if (!english) {
        QFont tahoma("Tahoma");
        for (QWidget* field : fields)
            field->setFont(tahoma);
        for (QLineEdit* edit : {Keywords, Desc45, Desc80})
            edit->setFrame(false);
        for (QPlainTextEdit* memo : {Desc250, Desc450, Desc2000})
            memo->setFrameShape(QFrame::NoFrame);
    }
}

void TDescriptionPanel::BuildLayout(const char* const* names) {
    QWidget* fields[] = {Keywords, Desc45, Desc80, Desc250, Desc450, Desc2000};
    auto* grid = new QGridLayout;
    grid_ = grid;
    for (int i = 0; i < 6; ++i) {
        fields[i]->setObjectName(names[i]);
        grid->addWidget(new QLabel(kCaptions[i], this), i, 0, Qt::AlignTop);
        grid->addWidget(fields[i], i, 1);
        if (i == 0)
            continue;
        auto* counter = new QLineEdit(this);
        counter->setObjectName(QString("Counter%1").arg(kLimits[i - 1]));
        counter->setReadOnly(true);
        counter->setAlignment(Qt::AlignCenter);
        counter->setFixedWidth(50);
        counter->setFocusPolicy(Qt::NoFocus);
        Counters[i - 1] = counter;
        SetCounter(i - 1, kLimits[i - 1]);
        grid->addWidget(counter, i, 2, Qt::AlignTop);
    }
    auto* buttons = new QHBoxLayout;
    buttons_ = buttons;
    buttons->addStretch();
    buttons->addWidget(Button12);
    buttons->addWidget(Button22);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TDescriptionPanel::Wire() {
    connect(Keywords, &QLineEdit::textChanged, this, &TDescriptionPanel::Changed);
    for (QLineEdit* edit : {Desc45, Desc80}) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            CheckDescriptions(edit);
            emit Changed();
        });
    }
    for (QPlainTextEdit* memo : {Desc250, Desc450, Desc2000}) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            CheckDescriptions(memo);
            emit Changed();
        });
    }
    connect(Button12, &QPushButton::clicked, this, &TDescriptionPanel::AddLanguage);
    connect(Button22, &QPushButton::clicked, this, &TDescriptionPanel::DeleteLanguage);
}

void TDescriptionPanel::Compact(int height250, int height450, int height2000) {
    Desc250->setFixedHeight(height250);
    Desc450->setFixedHeight(height450);
    Desc2000->setFixedHeight(height2000);
    if (!buttons_)
        return;
    // The two buttons go beside the two lower boxes, under their counters, saving a row.
    const std::pair<int, QPushButton*> places[] = {{4, Button12}, {5, Button22}};
    for (const auto& [row, button] : places) {
        QLineEdit* counter = Counters[static_cast<std::size_t>(row - 1)];
        grid_->removeWidget(counter);
        buttons_->removeWidget(button);
        auto* cell = new QVBoxLayout;
        cell->addWidget(counter, 0, Qt::AlignLeft);
        cell->addStretch();
        cell->addWidget(button);
        grid_->addLayout(cell, row, 2);
    }
    delete buttons_;
    buttons_ = nullptr;
}

void TDescriptionPanel::SetCounter(int role, int left) {
    QLineEdit* counter = Counters[static_cast<std::size_t>(role)];
    counter->setText(QString::number(left));
    counter->setStyleSheet(left < 0 ? "background-color: red;" : QString());
}

void TDescriptionPanel::CheckDescriptions(QWidget* field) {
    const std::size_t limitCount = std::size(kLimits);
    QWidget* const roles[] = {Desc45, Desc80, Desc250, Desc450, Desc2000};
    for (std::size_t role = 0; role < limitCount; ++role) {
        if (roles[role] != field)
            continue;
        const int limit = kLimits[role];
        int left = limit;
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            left = CharactersLeft(limit, edit->text().toStdString());
            // Typing stops at the limit again once a long text was shortened.
            edit->setMaxLength(std::max<int>(limit, static_cast<int>(edit->text().size())));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
            left = CharactersLeft(limit, EditorLines(memo));
        }
        SetCounter(static_cast<int>(role), left);
    }
}

void TDescriptionPanel::SetTexts(const DescriptionTab& tab) {
    Keywords->setText(QString::fromStdString(tab.Keywords));
    SetLimitedText(Desc45, QString::fromStdString(tab.Desc45), kLimits[0]);
    SetLimitedText(Desc80, QString::fromStdString(tab.Desc80), kLimits[1]);
    SetEditorLines(Desc250, tab.Desc250);
    SetEditorLines(Desc450, tab.Desc450);
    SetEditorLines(Desc2000, tab.Desc2000);
    for (QWidget* field :
         std::initializer_list<QWidget*>{Desc45, Desc80, Desc250, Desc450, Desc2000}) {
        CheckDescriptions(field);
    }
}

void TDescriptionPanel::GetTexts(DescriptionTab& tab) const {
    tab.Keywords = Keywords->text().toStdString();
    tab.Desc45 = Desc45->text().toStdString();
    tab.Desc80 = Desc80->text().toStdString();
    tab.Desc250 = EditorLines(Desc250);
    tab.Desc450 = EditorLines(Desc450);
    tab.Desc2000 = EditorLines(Desc2000);
}

}  // namespace product::ui
