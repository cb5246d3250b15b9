#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QFont>
#include <string>
#include <vector>

#include "product/editor/editor_pages.h"
#include "sitedb/sitelist/site_rows.h"

class QTreeView;

namespace product::ui {

// The "Affiliates" page's list of affiliate sites: the rows the Sites list's rebuild makes,
// the reseller columns as the index gives them, the site's mark after the support boxes
// (the mark's image number also under Qt::UserRole) and "Required" in bold red.
class AffiliateSitesModel : public QAbstractTableModel {
  public:
    explicit AffiliateSitesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The rows are shared with the Sites list's rebuild that made them.
    void SetRows(sitedb::AffSiteRows rows);
    void SetBoxes(const AffiliateBoxes& boxes);
    void SetBoldFont(const QFont& font) { bold_ = font; }
    const std::vector<sitedb::AffSiteRow>& Rows() const { return *rows_; }
    // The text of a cell, as the list shows it.
    static const std::string& CellText(const sitedb::AffSiteRow& row, int column);
    // Rows whose text in the column is among the longest (by characters), the plain and the
    // bold ones apart, each longest first.
    std::vector<int> LongestRows(int column, std::size_t count) const;
    // "Required" in the Affiliate column.
    static bool Bold(const sitedb::AffSiteRow& row, int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    sitedb::AffSiteRows rows_ = std::make_shared<const std::vector<sitedb::AffSiteRow>>();
    AffiliateBoxes boxes_;
    QFont bold_;
};

// Each column as wide as its caption and its widest text, measuring only the rows with
// the longest texts, so a long list costs no more than a short one.
void FitAffiliateColumns(QTreeView& view, const AffiliateSitesModel& model);

// The "Back link" page's list of sites that ask for a back link.
class BackLinkSitesModel : public QAbstractListModel {
  public:
    explicit BackLinkSitesModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void SetSites(std::vector<std::string> sites);
    const std::vector<std::string>& Sites() const { return sites_; }
    // The first row showing exactly this text; -1 when none.
    int RowOf(const std::string& site) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::vector<std::string> sites_;
};

}  // namespace product::ui
