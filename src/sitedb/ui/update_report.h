#pragma once

#include <functional>

#include <QDialog>

#include "sitedb/update/site_update.h"

class QCheckBox;
class QLabel;
class QListWidget;

// The report of a finished site database update: what was added, updated and removed.
class TForm22 : public QDialog {
    Q_OBJECT
  public:
    // `skipChanged` stores the check box "Do not show this window anymore" and saves it.
    explicit TForm22(std::function<void(bool skip)> skipChanged, QWidget* parent = nullptr);

    // The three lists.
    void ShowUpdateResults(const sitedb::UpdateLists& lists);
    bool HasEntries() const;
    // The labels with their counts, before the report is shown.
    void SetCounts();
    void Button1Click();  // "OK"

  private:
    std::function<void(bool)> skipChanged_;
    QLabel* labels_[3];
    QListWidget* lists_[3];
    QCheckBox* checkBox1_;
};
