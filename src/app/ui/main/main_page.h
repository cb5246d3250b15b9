#pragma once

#include <QString>
#include <QWidget>

// One page of the main page control. Each page names the layout rule that applies while it
// is in front and may refuse to be left.
class MainPage : public QWidget {
    Q_OBJECT
  public:
    MainPage(const QString& caption, const QString& objectName, QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    // The layout key while this page is in front.
    virtual QString LayoutKey() const = 0;
    // Lays the page out for the key (called only for keys other than "ProductsPage").
    virtual void ApplyLayout(const QString& key) { (void)key; }
    // Whether the user may move from this page to another one.
    virtual bool CanLeave() const { return true; }
    // The page came to the front / went behind another.
    virtual void PageShown() {}
    virtual void PageHidden() {}

  private:
    QString caption_;
};
