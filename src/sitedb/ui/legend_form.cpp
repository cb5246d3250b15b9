#include "sitedb/ui/legend_form.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>

#include "sitedb/sitelist/suitability.h"
#include "sitedb/ui/site_icons.h"

namespace sitedb::ui {

TLegendForm::TLegendForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LegendForm");
    setWindowTitle("Legend");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->installEventFilter(this);
    auto* grid = new QGridLayout(panel);
    int row = 0;
    for (const LegendRow& legend : LegendRows()) {
        auto* icon = new QLabel(panel);
        icon->setPixmap(SiteIcon(legend.Icon).pixmap(16, 16));
        auto* text = new QLabel(legend.Text, panel);
        text->setObjectName(QString("LegendText%1").arg(row));
        grid->addWidget(icon, row, 0);
        grid->addWidget(text, row, 1);
        ++row;
    }
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TLegendForm::PlaceBeside(const QWidget* mainWindow) {
    if (!mainWindow)
        return;
    adjustSize();
    const QRect frame = mainWindow->frameGeometry();
    move(frame.right() - frameGeometry().width() + 1, frame.top());
}

void TLegendForm::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    hide();
    emit Hidden();
}

void TLegendForm::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    emit Hidden();
}

bool TLegendForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        hide();
        emit Hidden();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace sitedb::ui
