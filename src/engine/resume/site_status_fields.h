#pragma once

#include "sitedb/site_status_file.h"

namespace engine {

using sitedb::SiteStatusFields;
using sitedb::StatusFieldsOf;

}  // namespace engine
