#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "product/editor/quick_help.h"

class QTabWidget;
class QTextEdit;

namespace product::ui {

class TDescriptionPanel;
class TProductInformation;

// The quick-help balloon: a child of the main window that floats over its pages beside the
// editor field under the pointer, with the field's help and its error text in red. It never
// takes the focus, so typing goes on in the editor.
class TForm18 : public QWidget {
    Q_OBJECT
  public:
    // `quickTips` says whether every field gets its help or only fields with an error text.
    TForm18(QWidget& window, std::function<bool()> quickTips);

    // The balloon follows the pointer over the editor's fields; another inner page of the
    // editor or another main page in front makes it idle.
    void Attach(TProductInformation& editor, QTabWidget* mainPages);

    // The pointer is over an editor field.
    void Edit1MouseMove(QWidget* field);
    // The pointer is over the panels around the fields, or over the balloon.
    void Panel18MouseMove();
    // A page change, or the main window lost the focus.
    void GoIdle();
    // The application lost the focus.
    void Blank();
    // Both areas filled for the field: its help lines, then its error line.
    void AddQuickHelp(QWidget* field);

    // The editor field that holds the widget (the widget itself or one of its parents).
    QWidget* FieldAt(QWidget* widget);

    QTextEdit* HelpArea;
    QTextEdit* ErrorArea;
    const QuickHelpState& State() const { return state_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Field {
        QPointer<QWidget> Widget;
        std::string Tag;
    };
    void RefreshFields();
    // The last field moved, its page changed or it changed its check result.
    bool AboutLastField(QWidget* widget, QEvent* event);
    const Field* Find(const QWidget* widget) const;
    bool OverEditor(const QWidget* widget) const;
    void Render();
    QPixmap PictureFor(BalloonPicture picture) const;

    QWidget& window_;
    std::function<bool()> quickTips_;
    QPointer<TProductInformation> editor_;
    QPointer<QWidget> lastField_;
    std::vector<Field> fields_;
    std::vector<TDescriptionPanel*> knownTabs_;
    QuickHelpState state_;
    QPixmap picture_;
};

}  // namespace product::ui
