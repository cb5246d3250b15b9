#pragma once

#include "product/pad/pad_upload.h"

namespace product::ui {

// What the PAD upload needs from its owner: the upload's settings, and storing them with the
// other settings.
class IPadUploadHost {
  public:
    virtual ~IPadUploadHost() = default;
    virtual PadUploadSettings UploadSettings() { return {}; }
    virtual void StoreUploadSettings(const PadUploadSettings& /*settings*/) {}
};

}  // namespace product::ui
