#pragma once

#include <QDialog>

namespace sitedb::ui {

// "Legend": what each icon of the Sites list means. Not modal; hidden by a double click or
// its close box, after which `Hidden` is emitted.
class TLegendForm : public QDialog {
    Q_OBJECT
  public:
    explicit TLegendForm(QWidget* parent = nullptr);
    // Top edge at the main window's top, right edge at its right edge.
    void PlaceBeside(const QWidget* mainWindow);

  signals:
    void Hidden();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace sitedb::ui
