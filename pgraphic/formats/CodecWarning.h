// What a codec library's warning does, as the image's ReadWarningAction says.
#pragma once

#include "pgraphic/Types.h"

#include <optional>
#include <string>
#include <string_view>

namespace pg {

// Shows or ignores `text` from the format named `format` ("JPG", "PNG"). Returns the message the
// read must fail with (prefix included) when the action raises or the user cancels, else nothing.
std::optional<std::string> CodecWarningOutcome(TPGWarningAction action, std::string_view format,
                                               const std::string& text);

} // namespace pg
