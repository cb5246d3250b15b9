#pragma once

#include <QListWidget>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <limits>
#include <string>
#include <vector>

#include "product/product_record.h"

// Small helpers the product editor's pages share.
namespace product::ui::editor_widgets {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Single-line fields hold whatever the product files hold; only typing limits may apply.
constexpr int kNoLengthLimit = std::numeric_limits<int>::max();

// The inner pages filled when they come to the front; "Back link" is the last.
constexpr int kAffiliatesPage = 5;
constexpr int kBackLinkPage = 7;

inline QStringList QList(const std::vector<std::string>& entries) {
    QStringList list;
    for (const std::string& entry : entries)
        list.push_back(Q(entry));
    return list;
}

// A page that scrolls when the window is small.
inline QWidget* Scrolled(QWidget* inner) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(inner);
    return area;
}

inline void FillCheckList(QListWidget* list, const std::vector<std::string>& entries,
                          const std::vector<std::string>& ticked) {
    list->clear();
    for (const std::string& entry : entries) {
        auto* item = new QListWidgetItem(Q(entry), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(IsTicked(ticked, entry) ? Qt::Checked : Qt::Unchecked);
    }
}

inline std::vector<std::string> TickedEntries(const QListWidget* list) {
    std::vector<std::string> ticked;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            ticked.push_back(list->item(i)->text().toStdString());
    }
    return ticked;
}

}  // namespace product::ui::editor_widgets
