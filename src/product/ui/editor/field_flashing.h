#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <vector>

class QEvent;
class QTabWidget;
class QWidget;

namespace product::ui {

// The failed fields of the editor: each carries its error text, blinks yellow once a second,
// and the tab of every page that holds it, at any depth, blinks its tab image.
class TFieldFlashing : public QObject {
    Q_OBJECT
  public:
    explicit TFieldFlashing(QObject* parent = nullptr);

    // A field's error text, "" while it is valid.
    static QString ErrorText(const QWidget* field);
    static void SetErrorText(QWidget* field, const QString& text);
    // Whether the event tells that a field's error text was set.
    static bool IsErrorTextChange(const QEvent* event);

    // Whether the field is not yet listed.
    bool CheckIfExists(const QWidget* field) const;
    void AddFlashingField(QWidget* field);
    // Unlists the field (its tabs lose their image, its background returns) and clears its
    // error text, listed or not.
    void DeleteFlashingField(QWidget* field);
    // Every listed field unlisted, the last first.
    void DeleteAll();
    // Empties the list without touching the fields.
    void Forget();

    bool Empty() const;
    std::vector<QWidget*> Fields() const;

    // The blink step; the timer calls it every second.
    void FlashTimerTimer();

    // The tab image of a tab page (-1 none, 0 or 1).
    static int TabImage(const QWidget* page);
    // Whether the field shows the blink colour now.
    static bool Highlighted(const QWidget* field);

  private:
    static std::vector<std::pair<QTabWidget*, QWidget*>> TabPagesOf(QWidget* field);
    void SetTabImage(QTabWidget* tabs, QWidget* page, int image);
    static void SetHighlight(QWidget* field, bool on);

    std::vector<QPointer<QWidget>> fields_;
    QTimer timer_;
    QIcon images_[2];
};

}  // namespace product::ui
