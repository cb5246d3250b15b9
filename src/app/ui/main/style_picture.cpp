#include "app/ui/main/style_picture.h"

QPixmap StylePicture(const QIcon& icon, int size) {
    QPixmap picture = icon.pixmap(size, size);
    if (picture.deviceIndependentSize().width() < size) {
        picture = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(1.0);
    }
    return picture;
}
