#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace product {

// The help lines of an editor field, by the tag it holds (description fields by their tag in
// every language). A field without help (the registration codes) has none.
const std::vector<std::string>& QuickHelpLines(std::string_view tag);

// Every tag of an editor field the balloon explains or shows the error line of: the fields
// of the help table, then the fields that have no help.
const std::vector<std::string>& QuickHelpFields();

// The balloon's pictures. A balloon names where the pointed field lies from it: the field to
// the left and above it, and so on.
enum class BalloonPicture {
    FieldLeftAbove,
    FieldLeftBelow,
    FieldRightAbove,
    FieldRightBelow,
    Idle,
    Empty,
};

// The balloon's size and the left edges of its two text areas.
inline constexpr int kBalloonWidth = 245;
inline constexpr int kBalloonHeight = 220;
inline constexpr int kAreaLeftPointingLeft = 43;  // balloon right of the field
inline constexpr int kAreaLeftPointingRight = 7;  // balloon left of the field

// A rectangle in the main window's coordinates.
struct WindowRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

struct BalloonPlacement {
    int Left = 0;
    int Top = 0;
    bool LeftOfField = false;  // flipped to the field's left
    bool AboveField = false;   // flipped above the field's top
    BalloonPicture Picture = BalloonPicture::FieldLeftAbove;
    int AreaLeft = kAreaLeftPointingLeft;
};

// Where the balloon of a field goes inside a window of the given size: right of the field
// with its top at the field's top, flipped to the left or above where it would pass the
// window's edge, moved off the field when the left flip passes the left edge, and kept
// inside the window.
BalloonPlacement PlaceBalloon(const WindowRect& field, int windowWidth, int windowHeight,
                              int balloonWidth = kBalloonWidth, int balloonHeight = kBalloonHeight);

// What the pointer and the window tell the balloon, and what it shows. Fields are told
// apart by an identity the caller chooses (the field's widget).
using QuickHelpField = const void*;

struct PointedField {
    QuickHelpField Field = nullptr;
    WindowRect Rect;
    bool HasErrorText = false;
};

struct QuickHelpEnvironment {
    bool QuickTips = true;
    bool ApplicationActive = true;
    int WindowWidth = 0;
    int WindowHeight = 0;
};

enum class QuickHelpMode { NotCreated, Pointing, Idle, Blank };

class QuickHelpState {
  public:
    // The pointer is over an editor field. True when the texts must be filled for it.
    bool Edit1MouseMove(const PointedField& pointed, const QuickHelpEnvironment& environment);
    // The pointer is over the panels around the fields, or over the balloon itself.
    void Panel18MouseMove(bool quickTips);
    // A page change or the main window's deactivation; nothing while Quick Tips is off.
    void GoIdle(bool quickTips);
    // The last field moved in the window, or the window changed size: the balloon or the idle
    // sign goes beside it again.
    void Follow(const WindowRect& field, int windowWidth, int windowHeight);
    // The field's check result changed. True when the balloon shows that field, so its error
    // line must be filled again; with Quick Tips off a field that became valid leaves the
    // balloon idle.
    bool FieldChecked(QuickHelpField field, bool hasErrorText, bool quickTips);
    // The application lost the focus: nothing is visible.
    void Blank();

    QuickHelpMode Mode() const { return mode_; }
    bool Created() const { return mode_ != QuickHelpMode::NotCreated; }
    bool Visible() const { return visible_; }
    bool Placed() const { return placed_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    BalloonPicture Picture() const { return picture_; }
    // The last balloon shown, for where the idle picture sits.
    BalloonPicture LastBalloon() const { return lastBalloon_; }
    int AreaLeft() const { return areaLeft_; }
    bool Refill() const { return refill_; }
    QuickHelpField LastField() const { return lastField_; }

  private:
    void Create();
    void ShowIdle();
    void Place(const BalloonPlacement& placement);

    QuickHelpMode mode_ = QuickHelpMode::NotCreated;
    bool visible_ = false;
    bool placed_ = false;
    int left_ = 0;
    int top_ = 0;
    BalloonPicture picture_ = BalloonPicture::Empty;
    BalloonPicture lastBalloon_ = BalloonPicture::FieldLeftAbove;
    int areaLeft_ = kAreaLeftPointingLeft;
    bool refill_ = false;
    QuickHelpField lastField_ = nullptr;
};

}  // namespace product
