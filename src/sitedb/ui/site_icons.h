#pragma once

#include <QIcon>

namespace sitedb::ui {

// The program's icon list: entries 0 to 14 (the suitability marks and the sort arrows).
QIcon SiteIcon(int index);

}  // namespace sitedb::ui
