/*
 * Dialog reporting a finished site database update as three columns, each a caption above a list:
 * added, updated and removed sites. A caller fills the lists with ShowUpdateResults, adds the
 * counts to the captions with SetCounts, and can use HasEntries to see whether anything was
 * listed. OK passes the check box state to the skipChanged callback and closes.
 */
#include "sitedb/ui/update_report.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the constructor and SetCounts; SetCounts builds each caption from this base, so
// repeated calls give "Sites added: 3" rather than appending counts.
constexpr const char* kCaptions[] = {"Sites added:", "Sites updated:", "Obsolete sites deleted:"};

}  // namespace

TForm22::TForm22(std::function<void(bool)> skipChanged, QWidget* parent)
    : QDialog(parent), skipChanged_(std::move(skipChanged)) {
    setObjectName("Form22");
    setWindowTitle("Site database updated!");
    auto* layout = new QVBoxLayout(this);
    auto* headline = new QLabel("The site database has been updated successfully!");
    headline->setObjectName("Label4");
    layout->addWidget(headline);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new QLabel(kCaptions[i]);
        labels_[i]->setObjectName(QString("Label%1").arg(i + 1));
        lists_[i] = new QListWidget;
        lists_[i]->setObjectName(QString("ListBox%1").arg(i + 1));
        lists_[i]->setMinimumSize(170, 180);
        grid->addWidget(labels_[i], 0, i);
        grid->addWidget(lists_[i], 1, i);
    }
    layout->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    checkBox1_ = new QCheckBox("Do not show this window anymore");
    checkBox1_->setObjectName("CheckBox1");
    auto* ok = new QPushButton("OK");
    ok->setObjectName("Button1");
    ok->setDefault(true);
    bottom->addWidget(checkBox1_);
    bottom->addStretch();
    bottom->addWidget(ok);
    layout->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, &TForm22::Button1Click);
}

void TForm22::ShowUpdateResults(const sitedb::UpdateLists& lists) {
    // The order matches kCaptions and lists_; each list is cleared first, so a second call
    // replaces rather than adds.
    const std::vector<std::string>* names[] = {&lists.NewSites, &lists.UpdatedSites,
                                               &lists.OutdatedSites};
    for (int i = 0; i < 3; ++i) {
        lists_[i]->clear();
        // Site names come from the server: items show them as plain text.
        for (const std::string& name : *names[i])
            lists_[i]->addItem(QString::fromStdString(name));
    }
}

bool TForm22::HasEntries() const {
    // Counts the items shown, so the answer reflects the last ShowUpdateResults.
    return lists_[0]->count() + lists_[1]->count() + lists_[2]->count() > 0;
}

void TForm22::SetCounts() {
    for (int i = 0; i < 3; ++i)
        labels_[i]->setText(QString("%1 %2").arg(kCaptions[i]).arg(lists_[i]->count()));
}

void TForm22::Button1Click() {
    // The callback is optional and is called with the box's state even when it was not changed.
    if (skipChanged_)
        skipChanged_(checkBox1_->isChecked());
    accept();
}
