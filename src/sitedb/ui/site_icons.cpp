#include "sitedb/ui/site_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <array>

namespace sitedb::ui {

namespace {

struct Look {
    QColor Fill;
    char Mark;  // drawn in the middle; 0 for none
};

QIcon Draw(int index) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 6 || index == 7) {
        p.setBrush(QColor(90, 90, 90));
        p.setPen(Qt::NoPen);
        QPolygon arrow = index == 6 ? QPolygon({QPoint(3, 11), QPoint(13, 11), QPoint(8, 4)})
                                    : QPolygon({QPoint(3, 5), QPoint(13, 5), QPoint(8, 12)});
        p.drawPolygon(arrow);
        return QIcon(pixmap);
    }
    if (index == 11 || index == 12) {
        // The glyphs of a start and stop button: stop while a run is on, play when idle.
        p.setPen(Qt::NoPen);
        if (index == 11) {
            p.setBrush(QColor(200, 40, 40));
            p.drawRoundedRect(QRectF(3, 3, 10, 10), 1.5, 1.5);
        } else {
            p.setBrush(QColor(46, 160, 67));
            p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(4, 14), QPoint(13, 8)}));
        }
        return QIcon(pixmap);
    }
    static const std::array<Look, 15> kLooks{{
        {QColor(46, 160, 67), 0},      // 0 ready
        {QColor(128, 128, 128), 'F'},  // 1 fast category
        {QColor(220, 120, 20), 'T'},   // 2 type
        {QColor(200, 40, 40), '$'},    // 3 affiliate
        {QColor(70, 110, 200), '>'},   // 4 being worked on
        {QColor(200, 40, 40), 'X'},    // 5 failed
        {},
        {},
        {QColor(70, 110, 200), 'O'},  // 8 OS
        {QColor(150, 70, 170), 'L'},  // 9 back link
        {QColor(200, 40, 40), 'V'},   // 10 version
        {},
        {},
        {QColor(200, 160, 20), 'S'},  // 13 same version too early
        {QColor(200, 160, 20), 'U'},  // 14 update too early
    }};
    const Look& look = kLooks[static_cast<std::size_t>(index)];
    if (!look.Fill.isValid())
        return QIcon();
    p.setPen(look.Fill.darker(130));
    p.setBrush(look.Fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    if (index == 0) {
        QPen pen(Qt::white, 2);
        p.setPen(pen);
        p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 5)}));
    } else {
        QFont font = p.font();
        font.setPixelSize(index >= 13 ? 7 : 10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        const QString text = index == 13 ? "25" : index == 14 ? "10" : QString(QChar(look.Mark));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    }
    return QIcon(pixmap);
}

}  // namespace

QIcon SiteIcon(int index) {
    if (index < 0 || index > 14)
        return QIcon();
    // Kept to the end of the process: icons must not be freed after the application object.
    static auto* cache = new std::array<QIcon, 15>;
    static std::array<bool, 15> made{};
    const auto i = static_cast<std::size_t>(index);
    if (!made[i]) {
        (*cache)[i] = Draw(index);
        made[i] = true;
    }
    return (*cache)[i];
}

}  // namespace sitedb::ui
