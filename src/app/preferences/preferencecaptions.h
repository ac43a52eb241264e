#pragma once

#include "core/settings/settingsschema.h"

#include <QString>

// What the preferences dialog shows for each preference: the caption of its
// control (or of its label, for text boxes, lists and colour buttons) and
// the tooltip. A text box's tooltip belongs to its label; a check box's or
// option button's to the control itself.
struct PreferenceCaption
{
    SettingKey key;
    const char *caption;
    const char *toolTip;
};

namespace PreferenceCaptions {

const PreferenceCaption &of(SettingKey key);
// The caption as a sentence would name it: without its "&" and final colon.
QString plainCaption(SettingKey key);

} // namespace PreferenceCaptions
