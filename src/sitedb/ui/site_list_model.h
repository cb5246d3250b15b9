#pragma once

#include <QAbstractTableModel>
#include <string_view>

#include "sitedb/sitelist/site_list_controller.h"

namespace sitedb::ui {

// The Sites list over the controller's rows: column 0 carries the tick and the icon; password
// cells are masked.
class SiteListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit SiteListModel(SiteListController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Reset();
    void Updated();

  private:
    SiteListController& controller_;
    int passwordColumn_ = -1;
};

// What the list shows for a password cell: one asterisk per character, "-" and "n/a" as they are.
QString MaskedPassword(std::string_view cell);

}  // namespace sitedb::ui
