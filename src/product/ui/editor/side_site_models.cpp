#include "product/ui/editor/side_site_models.h"

#include <QColor>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>
#include <numeric>

#include "sitedb/ui/site_icons.h"

namespace product::ui {

namespace {

constexpr const char* kAffiliateCaptions[] = {"Site",     "RegNow",     "RegSoft",
                                              "ShareIt!", "eSellerate", "Affiliate"};
constexpr int kAffiliateColumns = 6;
constexpr int kAffiliateColumn = 5;
// Texts of nearly the same length may differ in width: a few of the longest are measured.
constexpr std::size_t kMeasuredRows = 16;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::size_t Characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

void AffiliateSitesModel::SetRows(sitedb::AffSiteRows rows) {
    beginResetModel();
    rows_ = rows ? std::move(rows) : std::make_shared<const std::vector<sitedb::AffSiteRow>>();
    endResetModel();
}

void AffiliateSitesModel::SetBoxes(const AffiliateBoxes& boxes) {
    boxes_ = boxes;
    if (!rows_->empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole, Qt::UserRole});
}

const std::string& AffiliateSitesModel::CellText(const sitedb::AffSiteRow& row, int column) {
    switch (column) {
        case 1:
            return row.RegNow;
        case 2:
            return row.RegSoft;
        case 3:
            return row.ShareIt;
        case 4:
            return row.ESellerate;
        case 5:
            return row.Affiliate;
        default:
            return row.Site;
    }
}

bool AffiliateSitesModel::Bold(const sitedb::AffSiteRow& row, int column) {
    return column == kAffiliateColumn && row.Affiliate == kRequiredCell;
}

std::vector<int> AffiliateSitesModel::LongestRows(int column, std::size_t count) const {
    // Bold texts are measured apart from plain ones: a bold text is wider at the same length.
    std::vector<int> result;
    for (const bool bold : {false, true}) {
        std::vector<int> order;
        const std::vector<sitedb::AffSiteRow>& rows = *rows_;
        std::vector<std::size_t> lengths(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (Bold(rows[i], column) != bold)
                continue;
            lengths[i] = CellText(rows[i], column).size();
            order.push_back(static_cast<int>(i));
        }
        const auto longer = [&lengths](int a, int b) {
            return lengths[static_cast<std::size_t>(a)] > lengths[static_cast<std::size_t>(b)];
        };
        // Bytes pick the candidates cheaply; characters order them.
        const std::size_t kept = std::min(order.size(), count * 4);
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept),
                          order.end(), longer);
        order.resize(kept);
        for (const int r : order)
            lengths[static_cast<std::size_t>(r)] =
                Characters(CellText(rows[static_cast<std::size_t>(r)], column));
        std::stable_sort(order.begin(), order.end(), longer);
        order.resize(std::min(order.size(), count));
        result.insert(result.end(), order.begin(), order.end());
    }
    return result;
}

int AffiliateSitesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int AffiliateSitesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kAffiliateColumns;
}

QVariant AffiliateSitesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const sitedb::AffSiteRow& row = (*rows_)[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return Q(CellText(row, column));
        case Qt::DecorationRole:
            if (column == 0)
                return sitedb::ui::SiteIcon(AffiliateRowImage(row, boxes_));
            break;
        case Qt::UserRole:
            if (column == 0)
                return AffiliateRowImage(row, boxes_);
            break;
        // AffSitesCustomDrawSubItem: "Required" stands out in bold red.
        case Qt::FontRole:
            if (Bold(row, column))
                return bold_;
            break;
        case Qt::ForegroundRole:
            if (Bold(row, column))
                return QColor(Qt::red);
            break;
        default:
            break;
    }
    return {};
}

QVariant AffiliateSitesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kAffiliateColumns)
        return QString(kAffiliateCaptions[section]);
    return {};
}

void FitAffiliateColumns(QTreeView& view, const AffiliateSitesModel& model) {
    for (int column = 0; column < model.columnCount(); ++column) {
        int width = view.header()->sectionSizeHint(column);
        for (const int row : model.LongestRows(column, kMeasuredRows))
            width = std::max(width, view.sizeHintForIndex(model.index(row, column)).width());
        view.setColumnWidth(column, width);
    }
}

void BackLinkSitesModel::SetSites(std::vector<std::string> sites) {
    beginResetModel();
    sites_ = std::move(sites);
    endResetModel();
}

int BackLinkSitesModel::RowOf(const std::string& site) const {
    const auto it = std::find(sites_.begin(), sites_.end(), site);
    return it == sites_.end() ? -1 : static_cast<int>(it - sites_.begin());
}

int BackLinkSitesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sites_.size());
}

QVariant BackLinkSitesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    return Q(sites_[static_cast<std::size_t>(index.row())]);
}

}  // namespace product::ui
