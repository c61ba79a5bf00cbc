// Codec warnings: ignored, shown in a box with OK or OK and Cancel, or turned into a failure.
#include "formats/CodecWarning.h"

#include "pgraphic/Messages.h"
#include "platform/MessageBox.h"

namespace pg {

// Ignore returns at once without a box, and raise returns the prefixed text; both box kinds fall
// through the switch to show a warning box.
std::optional<std::string> CodecWarningOutcome(TPGWarningAction action, std::string_view format,
                                               const std::string& text) {
    // For format "JPG" and text "x", the failure message is "JPG: x"; a cancel uses the same
    // prefix.
    const std::string prefix = std::string(format) + ": ";
    switch (action) {
    case pgwaIgnore:
        return std::nullopt;
    case pgwaRaise:
        return prefix + text;
    case pgwaOKBox:
    case pgwaOKCancelBox:
        break;
    }
    platform::TMessageBoxRequest box{
        .Caption = std::string(format) + " " + PGMessage(msg::Warning),
        .Text = text,
        .Type = platform::TMsgDlgType::mtWarning,
        .Buttons = {platform::TMsgDlgBtn::mbOK},
    };
    if (action == pgwaOKBox) {
        platform::ShowMessageBox(box);
        return std::nullopt;
    }
    box.Buttons.push_back(platform::TMsgDlgBtn::mbCancel);
    // Only Cancel fails the read; OK or any other result lets it continue.
    if (platform::ShowMessageBox(box) == platform::TModalResult::mrCancel)
        return prefix + PGMessage(msg::AbortedByUser);
    return std::nullopt;
}

} // namespace pg
