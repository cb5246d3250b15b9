#pragma once

#include <QIcon>
#include <QPixmap>

// A style icon as a picture of the given size, enlarged when the style has it only smaller
// (Fusion keeps some of its icons at 16 or 32 px).
QPixmap StylePicture(const QIcon& icon, int size);
