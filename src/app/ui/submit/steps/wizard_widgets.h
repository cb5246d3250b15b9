#pragma once

#include <QHeaderView>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <string>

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

inline QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace wizard_widgets
