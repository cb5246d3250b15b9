#pragma once

#include <QIcon>

namespace sitedb::ui {

// The program's icon list: entries 0 to 14 (the suitability marks, the sort arrows, the
// marks of a site being worked on or failed, and the stop and start glyphs).
QIcon SiteIcon(int index);

}  // namespace sitedb::ui
