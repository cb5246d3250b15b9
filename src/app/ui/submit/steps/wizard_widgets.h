#pragma once

#include <QHeaderView>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

// The small pieces the wizard's step pages are built and filled with.
namespace wizard_widgets {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

inline std::string S(const QString& text) {
    return text.toStdString();
}

inline QTreeWidget* List(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 150);
    return list;
}

// The list's texts read whole: from `firstColumn` on, each column widens to its longest text
// (never below its minimum width), and the list scrolls sideways when they pass its width.
inline void WidenColumnsToTexts(QTreeWidget* list, int firstColumn,
                                const std::vector<int>& minimumWidths) {
    const int margins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QFontMetrics metrics = list->fontMetrics();
    std::vector<int> widths = minimumWidths;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const QString text = item->text(firstColumn + static_cast<int>(c));
            widths[c] = std::max(
                widths[c], metrics.boundingRect(QRect(), Qt::TextSingleLine, text).width() + margins);
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        list->setColumnWidth(firstColumn + static_cast<int>(c), widths[c]);
}

inline QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace wizard_widgets
