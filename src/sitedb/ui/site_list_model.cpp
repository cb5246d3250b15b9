/*
 * Shows the controller's current rows and captions to a Qt view. Every call reads controller_
 * directly, so the model holds no rows of its own. Column 0 shows the row caption with its tick
 * and icon, and view column n shows cell n−1. Reset recomputes the masked password column inside a
 * model reset. Updated only reports that all cells and the horizontal headers may have new values.
 */
#include "sitedb/ui/site_list_model.h"

#include "sitedb/ui/site_icons.h"

namespace sitedb::ui {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString MaskedPassword(std::string_view cell) {
    // Any other text becomes one asterisk per UTF-16 unit of the decoded text, so "abc" gives
    // "***".
    if (cell == "-" || cell == "n/a" || cell.empty())
        return Q(cell);
    return QString(Q(cell).size(), '*');
}

SiteListModel::SiteListModel(SiteListController& controller, QObject* parent)
    : QAbstractTableModel(parent), controller_(controller) {}

int SiteListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(controller_.List.Rows.size());
}

int SiteListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(controller_.Captions.size());
}

QVariant SiteListModel::data(const QModelIndex& index, int role) const {
    // Rows past the controller's current count give an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SiteRow& row = controller_.List.Rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (column == 0)
            return Q(row.Caption);
        // View column n reads cell n−1, because column 0 holds the caption.
        const auto cell = static_cast<std::size_t>(column - 1);
        // A row with fewer cells than there are columns shows blanks in the rest.
        if (cell >= row.Cells.size())
            return QString();
        if (column == passwordColumn_)
            return MaskedPassword(row.Cells[cell]);
        return Q(controller_.List.CellText(row, cell));
    }
    if (column == 0 && role == Qt::CheckStateRole)
        return row.Checked ? Qt::Checked : Qt::Unchecked;
    if (column == 0 && role == Qt::DecorationRole)
        return SiteIcon(row.Icon);
    return {};
}

bool SiteListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // The tick is stored in the controller first; the view is then told about this one cell only.
    controller_.SetChecked(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant SiteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Q(controller_.Captions[static_cast<std::size_t>(section)]);
    // Only the header of the controller's sort column gets an arrow, which points up or down with
    // SortAscending.
    if (role == Qt::DecorationRole && section == controller_.Sort.SortColumn)
        return SiteIcon(controller_.Sort.SortAscending ? kIconSortUp : kIconSortDown);
    return {};
}

Qt::ItemFlags SiteListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void SiteListModel::Reset() {
    beginResetModel();
    passwordColumn_ = -1;
    // Positions gives the password's cell index, or a negative value when there is none. Adding 1
    // turns the cell index into a view column, so cell 2 becomes column 3.
    const int at = controller_.Positions[CellField::Password];
    if (at >= 0)
        passwordColumn_ = at + 1;
    endResetModel();
}

void SiteListModel::Updated() {
    // With no rows or no columns there is no valid index range to report.
    if (rowCount() == 0 || columnCount() == 0)
        return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

}  // namespace sitedb::ui
