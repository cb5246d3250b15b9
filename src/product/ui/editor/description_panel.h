#pragma once

#include <QWidget>
#include <array>

#include "product/product_record.h"

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace product::ui {

// One language of the "Descriptions" page: keywords, the five descriptions with their
// counters of characters left, and the "Add Language" / "Delete Language" buttons.
class TDescriptionPanel : public QWidget {
    Q_OBJECT
  public:
    // The English panel's fields carry the editor's own names; an extra language's carry
    // their role ("Keywords", "Desc45", ... "Counter45", ...).
    TDescriptionPanel(bool english, QWidget* parent = nullptr);

    QLineEdit* Keywords;
    QLineEdit* Desc45;
    QLineEdit* Desc80;
    QPlainTextEdit* Desc250;
    QPlainTextEdit* Desc450;
    QPlainTextEdit* Desc2000;
    std::array<QLineEdit*, 5> Counters{};  // 45, 80, 250, 450, 2000
    QPushButton* Button12;                 // "Add Language"
    QPushButton* Button22;                 // "Delete Language"

    // Texts set here are kept whole, even beyond a field's limit.
    void SetTexts(const DescriptionTab& tab);
    // Language left as the caller keeps it.
    void GetTexts(DescriptionTab& tab) const;

    // Updates the counter of one description field.
    void CheckDescriptions(QWidget* field);

    // The small-screen form: lower description boxes, the buttons beside them.
    void Compact(int height250, int height450, int height2000);

  signals:
    void Changed();
    void AddLanguage();
    void DeleteLanguage();

  private:
    void SetUpFields(bool english);
    void BuildLayout(const char* const* names);
    void Wire();
    void SetCounter(int role, int left);

    QGridLayout* grid_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
};

// Lines of a multi-line field and back: "" is no line at all.
platform::Lines EditorLines(const QPlainTextEdit* memo);
void SetEditorLines(QPlainTextEdit* memo, const platform::Lines& lines);

}  // namespace product::ui
